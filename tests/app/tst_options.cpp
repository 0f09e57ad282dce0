/*
 * Tests the command-line parsing, the option help text and the help page lookup as plain
 * functions, without a window. ParseOptions is given a program name followed by the arguments and
 * returns an Options value whose error text is empty on success; the port paths and the simulate,
 * help and splash flags are read from it. HelpPagePath is given a bin directory and is checked in
 * a temporary tree as help files are created one after another.
 */
#include "options.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class OptionsTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void helpListsEveryOption();
    void helpPageFoundBesideOrInstalled();
};

void OptionsTest::parse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("com1");
    QTest::addColumn<QString>("com2");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<bool>("error");
    // With no options the ports default to /dev/ttyS0 and /dev/ttyS1 and simulation is off.
    QTest::newRow("defaults") << QStringList{} << "/dev/ttyS0" << "/dev/ttyS1" << false << false;
    QTest::newRow("adapter on COM1") << QStringList{"--com1", "/dev/ttyUSB0"} << "/dev/ttyUSB0"
                                     << "/dev/ttyS1" << false << false;
    // Both the --com1=path and the --com2 path forms are accepted.
    QTest::newRow("both ports") << QStringList{"--com1=/dev/ttyUSB0", "--com2", "/dev/ttyACM0"}
                                << "/dev/ttyUSB0" << "/dev/ttyACM0" << false << false;
    QTest::newRow("simulate") << QStringList{"--simulate"} << "/dev/ttyS0" << "/dev/ttyS1"
                              << true << false;
    QTest::newRow("simulate with COM2") << QStringList{"--simulate", "--com2", "/dev/ttyUSB1"}
                                        << "/dev/ttyS0" << "/dev/ttyUSB1" << true << false;
    // --simulate together with --com1 is an error; the port columns of error rows are never
    // compared.
    QTest::newRow("simulate and com1 clash") << QStringList{"--simulate", "--com1", "/dev/x"}
                                             << "/dev/x" << "/dev/ttyS1" << true << true;
    QTest::newRow("unknown option") << QStringList{"--baud", "19200"} << "/dev/ttyS0"
                                    << "/dev/ttyS1" << false << true;
    QTest::newRow("missing path") << QStringList{"--com1"} << "/dev/ttyS0" << "/dev/ttyS1"
                                  << false << true;
    // Any argument that is not an option is rejected.
    QTest::newRow("stray argument") << QStringList{"COM3"} << "/dev/ttyS0" << "/dev/ttyS1"
                                    << false << true;
}

void OptionsTest::parse() {
    QFETCH(QStringList, args);
    QFETCH(QString, com1);
    QFETCH(QString, com2);
    QFETCH(bool, simulate);
    QFETCH(bool, error);
    // The program name is prepended as the first argument, as it would be from main.
    const Options options = ParseOptions(QStringList{"qxcomm"} + args);
    QCOMPARE(!options.error.isEmpty(), error);
    // For error rows only the presence of an error text is checked.
    if (error)
        return;
    QCOMPARE(options.ports.device(1), com1);
    QCOMPARE(options.ports.device(2), com2);
    QCOMPARE(options.simulate, simulate);
}

void OptionsTest::helpListsEveryOption() {
    const QString help = OptionsHelpText();
    for (const char* option : {"--com1", "--com2", "--simulate", "--no-splash", "--help"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    QVERIFY(ParseOptions({"qxcomm", "--help"}).help);
    // The splash is on unless --no-splash is given, even alongside --simulate.
    QVERIFY(ParseOptions({"qxcomm"}).splash);
    QVERIFY(!ParseOptions({"qxcomm", "--no-splash", "--simulate"}).splash);
}

// A build tree has the page beside the program; an installed (or unpacked)
// tree has it under share/qxcomm next to bin.
void OptionsTest::helpPageFoundBesideOrInstalled() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath("usr/bin") && dir.mkpath("usr/share/qxcomm"));
    const QString bin = dir.filePath("usr/bin");
    const QString installed = dir.filePath("usr/share/qxcomm/qxcomm-help.html");
    const QString beside = dir.filePath("usr/bin/qxcomm-help.html");

    QCOMPARE(HelpPagePath(bin), beside); // neither exists: the message names the usual place
    QFile page(installed);
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    // Only the installed copy exists, so it is found under share/qxcomm.
    QCOMPARE(HelpPagePath(bin), installed);
    QFile local(beside);
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.close();
    // Once both copies exist, the one beside the program wins.
    QCOMPARE(HelpPagePath(bin), beside);
}

QTEST_GUILESS_MAIN(OptionsTest)
#include "tst_options.moc"
