/*
 * Maps a command-line name or the system locale to one of the two interface languages, and
 * installs the matching translators on the application.
 */
#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

std::optional<Language> LanguageNamed(const QString& name) {
    if (name == QLatin1String("zh_TW"))
        return Language::Chinese;
    if (name == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

Language ChooseLanguage(std::optional<Language> chosen, const QLocale& locale) {
    if (chosen)
        return *chosen;
    const QLocale::Language spoken = locale.language();
    // A locale that names no language keeps Chinese, as does a Chinese one; any other, say German,
    // gives English.
    return spoken == QLocale::C || spoken == QLocale::AnyLanguage || spoken == QLocale::Chinese
               ? Language::Chinese
               : Language::English;
}

bool Translations::use(Language language) {
    // Both translators come off first, so switching languages leaves nothing of the previous one
    // installed.
    QCoreApplication::removeTranslator(&m_program);
    QCoreApplication::removeTranslator(&m_qt);
    if (language == Language::English)
        return m_program.load(QStringLiteral(":/i18n/qxcomm_en.qm")) &&
               QCoreApplication::installTranslator(&m_program);
    return m_qt.load(QStringLiteral("qtbase_zh_TW"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(&m_qt);
}
