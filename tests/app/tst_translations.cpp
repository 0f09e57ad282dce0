/*
 * Checks the Chinese-to-English translation file and how the program switches language. A small
 * XML walker reads the .ts file into TsMessage entries. One test checks that every entry is
 * finished and keeps its placeholders, and another compares the file with a fresh lupdate run over
 * the sources. The remaining tests switch a Translations object between Chinese and English. They
 * check that Qt's standard texts follow the switch, while parameter files and traffic direction
 * words stay the same in both languages.
 */
#include "language.h"
#include "parameterfile.h"
#include "registertables.h"
#include "traffic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// One message of the .ts file, tagged with the name of the context it was read under.
struct TsMessage {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty when done
};

// Walks the file's start elements in document order. A file that cannot be opened gives an empty
// list, so callers check the size before trusting the result.
QList<TsMessage> ReadTs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QList<TsMessage> messages;
    QString context;
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        // A context's name element comes before its messages, so it sets the context of every
        // message read until the next name.
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // A message starts an empty entry; the source and translation elements inside it then
            // fill in this last entry.
            messages.append({context, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source")) {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The type attribute is taken first, because readElementText leaves the reader on the
            // end element, whose attributes are empty.
            messages.last().type = xml.attributes().value(QLatin1String("type")).toString();
            messages.last().translation = xml.readElementText();
        }
    }
    return messages;
}

// Collects the percent-and-digit markers as a set, so order and repetition do not count: "%2 of
// %1" and "%1 of %2" both give {%1, %2}. Only one digit is taken, so %12 counts as %1.
QSet<QString> Placeholders(const QString& text) {
    QSet<QString> found;
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    for (const auto& match : placeholder.globalMatch(text))
        found.insert(match.captured());
    return found;
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void everyTextIsTranslatedWithItsPlaceholders();
    void everyTextOfTheCodeIsInTheFile();
    void languageFollowsTheLocaleUnlessChosen_data();
    void languageFollowsTheLocaleUnlessChosen();
    void standardButtonsFollowTheLanguage();
    void parameterFileIsTheSameInBothLanguages();
    void traceWordsAreTheSameInBothLanguages();
};

void TranslationsTest::everyTextIsTranslatedWithItsPlaceholders() {
    const QList<TsMessage> messages = ReadTs(QStringLiteral(QXCOMM_TS_FILE));
    // A file that failed to open reads as no messages at all, and the loop below would then pass
    // without checking anything.
    QVERIFY(messages.size() > 200);
    for (const TsMessage& m : messages) {
        const QString where = m.context + QLatin1String(": ") + m.source;
        // An unfinished, vanished or obsolete mark fails, reporting the mark together with the
        // context and source it is on.
        QVERIFY2(m.type.isEmpty(), qPrintable(m.type + QLatin1String(" ") + where));
        QVERIFY2(!m.translation.trimmed().isEmpty(), qPrintable(where));
        // The translation must use exactly the markers of its source; otherwise an argument would
        // be dropped or shown raw.
        QVERIFY2(Placeholders(m.translation) == Placeholders(m.source), qPrintable(where));
    }
}

// lupdate run over the sources into a copy of the file marks a text the file
// lacks as unfinished and one the code no longer has as vanished.
void TranslationsTest::everyTextOfTheCodeIsInTheFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("copy.ts"));
    // lupdate works on a copy, so the file under test is left as it is.
    QVERIFY(QFile::copy(QStringLiteral(QXCOMM_TS_FILE), copy));
    QProcess lupdate;
    // With -locations none, source lines moving in the code do not change the copy.
    lupdate.start(QStringLiteral(QXCOMM_LUPDATE),
                  {QStringLiteral(QXCOMM_SOURCE_DIR), QStringLiteral("-ts"), copy,
                   QStringLiteral("-locations"), QStringLiteral("none")});
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);
    const QList<TsMessage> updated = ReadTs(copy);
    // An equal count means lupdate added no entries for texts the file lacked.
    QCOMPARE(updated.size(), ReadTs(QStringLiteral(QXCOMM_TS_FILE)).size());
    for (const TsMessage& m : updated)
        QVERIFY2(m.type.isEmpty(), qPrintable(m.type + QLatin1String(" ") + m.context +
                                              QLatin1String(": ") + m.source));
}

void TranslationsTest::languageFollowsTheLocaleUnlessChosen_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("english");
    // Without an option the locale decides: Chinese locales, and the C and POSIX ones, give
    // Chinese, while other locales give English. A language given as an option wins over the
    // locale either way.
    QTest::newRow("Taiwan") << ""
                            << "zh_TW" << false;
    QTest::newRow("Hong Kong") << ""
                               << "zh_HK" << false;
    QTest::newRow("no locale") << ""
                               << "C" << false;
    QTest::newRow("POSIX") << ""
                           << "POSIX" << false;
    QTest::newRow("US English") << ""
                                << "en_US" << true;
    QTest::newRow("German") << ""
                            << "de_DE" << true;
    QTest::newRow("--lang en on Chinese") << "en"
                                          << "zh_TW" << true;
    QTest::newRow("--lang en without locale") << "en"
                                              << "C" << true;
    QTest::newRow("--lang zh_TW on German") << "zh_TW"
                                            << "de_DE" << false;
}

void TranslationsTest::languageFollowsTheLocaleUnlessChosen() {
    QFETCH(QString, option);
    QFETCH(QString, locale);
    QFETCH(bool, english);
    // An empty option must name no language, so the locale alone decides.
    const std::optional<Language> chosen = LanguageNamed(option);
    QCOMPARE(chosen.has_value(), !option.isEmpty());
    QCOMPARE(ChooseLanguage(chosen, QLocale(locale)) == Language::English, english);
}

// Qt's own texts are English; in Chinese its translation makes Yes read 是.
void TranslationsTest::standardButtonsFollowTheLanguage() {
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    // use reports whether the language could be put in place; each call replaces the language set
    // by the one before.
    Translations translations;
    QVERIFY(translations.use(Language::Chinese));
    QVERIFY2(yes().contains(QStringLiteral("是")), qPrintable(yes()));
    QVERIFY(translations.use(Language::English));
    QCOMPARE(yes(), QStringLiteral("&Yes"));
    // The program's own source texts are Chinese: English translates them, while Chinese returns
    // the source unchanged.
    QCOMPARE(QCoreApplication::translate("MainWindow", "離開"), QStringLiteral("Exit"));
    QVERIFY(translations.use(Language::Chinese));
    QCOMPARE(QCoreApplication::translate("MainWindow", "離開"), QStringLiteral("離開"));
}

// Register names and layout of the file never follow the interface.
void TranslationsTest::parameterFileIsTheSameInBothLanguages() {
    RegisterTables tables;
    BuildRegisterTables(tables);
    // Entries 1 to 128 get their number in four hex digits, entry 10 as 000a, so every value in
    // the file differs.
    for (int entry = 1; entry <= 128; ++entry)
        tables.RegisterTable[entry].ValueText =
            QStringLiteral("%1").arg(entry, 4, 16, QLatin1Char('0'));
    // A fixed time and path make the two formatted files comparable byte for byte.
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString path = QStringLiteral("/tmp/drive.HDT");
    Translations translations;
    QVERIFY(translations.use(Language::Chinese));
    const QByteArray chinese = FormatParameterFile(path, tables, now);
    QVERIFY(translations.use(Language::English));
    QCOMPARE(FormatParameterFile(path, tables, now), chinese);
    // A file written under one language must read back under either.
    const ParameterFileResult read = ParseParameterFile(path, chinese);
    QVERIFY2(read.file, qPrintable(read.error));
    QVERIFY(translations.use(Language::Chinese));
    QVERIFY(ParseParameterFile(path, chinese).file);
}

// A trace written by the English window reads like one written by qxctl,
// while a window can still show the direction in English.
void TranslationsTest::traceWordsAreTheSameInBothLanguages() {
    Translations translations;
    QVERIFY(translations.use(Language::English));
    // Even in English the direction words come out in Chinese, as a trace file holds them.
    const QString sent = DirectionText(TrafficEntry::Direction::Sent);
    QCOMPARE(sent, QStringLiteral("送出"));
    QCOMPARE(DirectionText(TrafficEntry::Direction::Received), QStringLiteral("接收"));
    // Only where a window shows the word does the Traffic context turn the Chinese word into
    // English.
    QCOMPARE(QCoreApplication::translate("Traffic", sent.toUtf8().constData()),
             QStringLiteral("Sent"));
    QVERIFY(translations.use(Language::Chinese));
}

QTEST_GUILESS_MAIN(TranslationsTest)
#include "tst_translations.moc"
