#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <optional>

enum class Language { Chinese, English };

// The language named on the command line: "zh_TW" or "en".
std::optional<Language> LanguageNamed(const QString& name);

// The interface speaks Traditional Chinese unless the locale names another
// language; a locale that names none (C, POSIX) keeps Chinese, as many
// service laptops and build machines run without one. A choice made on the
// command line wins over the locale.
Language ChooseLanguage(std::optional<Language> chosen, const QLocale& locale);

// The program's own translation and Qt's (standard buttons and dialogs) for
// one language, installed on the application. Qt's own texts are English,
// so only Chinese needs Qt's translation and only English the program's.
class Translations {
public:
    // Replaces whatever language was installed before; false when a
    // translation could not be loaded (the texts stay in the source language).
    bool use(Language language);

private:
    QTranslator m_program;
    QTranslator m_qt;
};
