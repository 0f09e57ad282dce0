// qxctl as a user runs it: the real program, the real serial port, and the
// simulated drive on a pseudo-terminal served by this test.

#include "channels.h"
#include "fakeprompter.h"
#include "faultplan.h"
#include "frames.h"
#include "language.h"
#include "mainwindow.h"
#include "parameterfile.h"
#include "ptyendpoint.h"
#include "qtserialport.h"
#include "replywatch.h"
#include "waituntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Runs the qxctl program as a user would, against simulated drives on pseudo-terminals served
// inside this test process, and checks its exit codes, output and the drive's registers
// afterwards. Each test builds a SimulatedDrive or FakeFarEnd, optionally writes a parameter file
// with driveFile, starts qxctl through qxctl() and inspects the returned Run. Run holds the exit
// code, the decoded standard output and error, and the wall time; exitCode stays -1 when the
// process was killed for running too long or did not exit normally. Two tests drive ReplyWatch
// directly instead of the program.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

// The locale qxctl runs under: nothing but LANG=`locale`. The tests read
// qxctl in English unless they are about the language.
QProcessEnvironment localeEnvironment(const QString& locale = QStringLiteral("en_US.UTF-8")) {
    // LC_ALL, LC_MESSAGES and LANGUAGE would take precedence over LANG, so all of them are
    // cleared; only the LANG passed in decides qxctl's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), locale);
    return environment;
}

// Starts qxctl, waits up to timeoutMs for it to end, and collects what it printed. The output is
// read only once the process has stopped.
Run qxctl(const QStringList& arguments, int timeoutMs = 30000,
          const QProcessEnvironment& environment = localeEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(QXCTL_PATH), arguments);
    process.waitForStarted();
    // Waiting is done with waitUntil rather than a blocking waitForFinished; the simulated drive
    // and fake far ends that qxctl talks to live in this same process.
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    Run run;
    run.ms = clock.elapsed();
    // A run that outlives the timeout is killed and returned with exitCode -1 and empty output, so
    // a hanging qxctl fails the caller's exit-code check instead of blocking the suite.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash counts as -1 too, which no test expects as an exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A simulated drive answering at once, so the tests take seconds.
struct SimulatedDrive {
    SimulatedDrive() {
        // opened records whether the pseudo-terminal came up; each test checks it before doing
        // anything else.
        opened = pty.open();
        // Turning pacing off is what lets the drive answer at once.
        pty.setPaced(false);
    }
    QString path() const { return pty.slavePath(); }
    QStringList port() const { return {QStringLiteral("--port"), path()}; }
    sim::PtyEndpoint pty;
    bool opened = false;
};

// A parameter file holding the drive's parameters, with some values changed.
QString driveFile(sim::PtyEndpoint& pty, const QString& path,
                  const std::map<int, quint16>& changes = {}) {
    // Starts from the register tables the program itself builds, so the file has the same names
    // and layout as one the window writes.
    RegisterTables tables;
    BuildRegisterTables(tables);
    // k runs over the 128 parameter slots; address is 0x2F + k, so k = 1 is register 0x30 and k =
    // 128 is 0xAF.
    for (int k = 1; k <= 128; ++k) {
        const int address = 0x2F + k;
        const auto changed = changes.find(address);
        const quint16 value =
            changed != changes.end() ? changed->second : pty.model().word(address);
        // Values are written as four upper-case hex digits: 0x1F4 becomes "1F4" and then "01F4".
        tables.RegisterTable[k].ValueText = PadLeftZeros(QString::number(value, 16).toUpper(), 4);
    }
    // The header carries the current time, so two files written moments apart differ only there;
    // withoutTime removes that difference.
    WriteParameterFile(path, FormatParameterFile(path, tables, QDateTime::currentDateTime()));
    return path;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The header's time and date are the moment of writing; everything else must match.
QByteArray withoutTime(QByteArray bytes) {
    // Only the first line, up to its CRLF, is rewritten; the rest of the bytes are kept as they
    // are.
    const qsizetype end = bytes.indexOf("\r\n");
    QString header = QString::fromLocal8Bit(bytes.left(end));
    // Everything from the first hh:mm:ss followed by three spaces to the end of the header becomes
    // "TIME". For example "…  12:34:56   …rest" becomes "…  TIME".
    header.replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d   .*$")),
                   QStringLiteral("TIME"));
    return header.toLocal8Bit() + bytes.mid(end);
}

// Returns, in order, the frames a trace file records as sent: lines of the form "<stamp> <marker>
// W5…". Only W5 frames match, so read requests and replies are left out.
QStringList writtenFrames(const QString& tracePath) {
    QStringList frames;
    const QStringList lines = QString::fromUtf8(fileBytes(tracePath)).split(QLatin1Char('\n'));
    static const QRegularExpression sent(QStringLiteral("^\\S+ 送出 (W5\\w+)$"));
    for (const QString& line : lines)
        if (const auto match = sent.match(line); match.hasMatch())
            frames << match.captured(1);
    return frames;
}

// The far end of a port that is no drive: an adapter that echoes what it is
// sent, or a device that answers every request with text of the wrong shape.
class FakeFarEnd {
public:
    enum class Kind { Echo, Garbage };

    // Opens a raw pseudo-terminal and answers from its master side whenever qxctl writes to the
    // slave path. If openpty fails, m_path stays empty and opened() reports false.
    explicit FakeFarEnd(Kind kind) : m_kind(kind) {
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
            return;
        m_path = QString::fromLocal8Bit(name);
        // The notifier fires on the event loop of this process each time bytes are waiting on the
        // master side.
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { answer(); });
    }
    ~FakeFarEnd() {
        // The notifier is removed before the descriptor it watches is closed.
        m_notifier.reset();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    QString path() const { return m_path; }
    bool opened() const { return !m_path.isEmpty(); }

private:
    // Answers one read of up to 256 bytes at a time. An echo end returns exactly those bytes. A
    // garbage end returns one fixed five-byte answer per read, however many requests that read
    // held.
    void answer() {
        char bytes[256];
        const ssize_t n = ::read(m_master, bytes, sizeof bytes);
        if (n <= 0)
            return;
        if (m_kind == Kind::Echo) {
            [[maybe_unused]] const ssize_t written = ::write(m_master, bytes, std::size_t(n));
            return;
        }
        // Starts like a reply, but its digits are no hexadecimal.
        [[maybe_unused]] const ssize_t written = ::write(m_master, "%QRST", 5);
    }

    Kind m_kind;
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

bool hasChineseCharacters(const QString& text) {
    // Matches any character from U+3000 to U+9FFF (CJK punctuation, kana and ideographs) or U+FF00
    // to U+FFEF (fullwidth and halfwidth forms).
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return cjk.match(text).hasMatch();
}

// Gives the register name that qxctl prints for an address. It uses the same index rule as
// driveFile: 0x45 is index 0x45 − 0x2F = 22.
QString nameOf(int address) {
    RegisterTables tables;
    BuildRegisterTables(tables);
    // Surrounding spaces are trimmed so the name can be matched inside qxctl's messages.
    return tables.RegisterTable[address - 0x2F].RegisterName.trimmed();
}

} // namespace

// Every test case is a private slot; the _data slots supply rows to the slot of the same name.
class QxctlTest : public QObject {
    Q_OBJECT
private slots:
    void readAllWritesWhatTheWindowWrites();
    void writeAllVerifyOverANoisyLine();
    void verifyNamesARegisterThatKeepsItsValue_data();
    void verifyNamesARegisterThatKeepsItsValue();
    void onlyChangedWritesOnlyTheDifferences();
    void compare_data();
    void compare();
    void failures_data();
    void failures();
    void setReadsEachRegisterBack_data();
    void setReadsEachRegisterBack();
    void alarmsClearEmptiesTheHistory();
    void monitorPrintsScaledChannels();
    void linksNoWidgetsAndNoCharts();
    void portInUseUnderAnotherNameNamesItsHolder();
    void watchWaitsOnlyForUsableReplies_data();
    void watchWaitsOnlyForUsableReplies();
    void watchBoundsTheWholeCommand();
    void endsWhenNoUsableReplyComes_data();
    void endsWhenNoUsableReplyComes();
    void refusesATargetItCannotWrite_data();
    void refusesATargetItCannotWrite();
    void jsonWhereverItIsAccepted();
    void jsonRefusedWhereItCannotApply_data();
    void jsonRefusedWhereItCannotApply();
    void oneLanguagePerRun_data();
    void oneLanguagePerRun();
    void brokenOffWriteAllSaysWhatTheDriveHolds();
    void versionIsTheProjectVersion();
};

void QxctlTest::readAllWritesWhatTheWindowWrites() {
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("master.HDT"));
    // The header's time follows the locale: qxctl runs in the window's.
    const Run run = qxctl(drive.port() + QStringList{QStringLiteral("read-all"), path}, 30000,
                          QProcessEnvironment::systemEnvironment());
    QCOMPARE(run.exitCode, 0);
    // The CLI's file is read and then removed, so the waitUntil on QFile::exists below only sees
    // the file the window writes to the same path.
    const QByteArray fromCli = fileBytes(path);
    QVERIFY(QFile::remove(path));

    QtSerialPort port;
    FakePrompter prompter;
    prompter.fileAnswers = {path};
    MainWindow window(port, prompter, PortMap{drive.path(), drive.path()}, QString());
    window.Form_Load();
    // The window is given the drive's path for both port entries and answers its file dialog with
    // the same path.
    QVERIFY(waitUntil([&] { return window.line().IsConnected; }, 5000));
    window.Read_Click();
    QVERIFY(waitUntil([&] { return QFile::exists(path); }, 20000));
    window.Exit_Click();

    const QByteArray fromWindow = fileBytes(path);
    // Comparing sizes first catches a difference in the time text's length, which withoutTime
    // would hide.
    QCOMPARE(fromCli.size(), fromWindow.size());
    QCOMPARE(withoutTime(fromCli), withoutTime(fromWindow));
    // And what both wrote is the drive's contents.
    const ParameterFileResult read = ParseParameterFile(path, fromCli);
    QVERIFY2(read.file, qPrintable(read.error));
    // Register 0x45 is checked against the drive itself, so the two files agree and are also
    // correct.
    QCOMPARE(read.file->FileValues[RegisterIndexOf(0x45)].toUpper(),
             PadLeftZeros(QString::number(drive.pty.model().word(0x45), 16).toUpper(), 4));
}

void QxctlTest::writeAllVerifyOverANoisyLine() {
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    std::map<int, quint16> values;
    for (int address = 0x30; address <= 0xAF; ++address)
        values[address] = quint16(0x4000 + address);
    const QString file = driveFile(drive.pty, dir.filePath(QStringLiteral("new.HDT")), values);
    // The drop, garble and hexgarble rates make some frames vanish or arrive corrupted; write-all
    // --verify still has to end with exit code 0 and every value in place.
    sim::FaultRates rates;
    rates.drop = 0.05;
    rates.garble = 0.05;
    rates.hexgarble = 0.03;
    drive.pty.setFaultPlan(sim::FaultPlan(rates, 11));

    const Run run = qxctl(
        drive.port() + QStringList{QStringLiteral("write-all"), file, QStringLiteral("--verify")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    for (int address = 0x30; address <= 0xAF; ++address)
        QCOMPARE(drive.pty.model().word(address), quint16(0x4000 + address));
}

// With --verify, a register the drive ignores makes qxctl exit with 5 and name it. Without
// --verify, the same write ends with 0.
void QxctlTest::verifyNamesARegisterThatKeepsItsValue_data() {
    QTest::addColumn<bool>("verify");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("--verify finds it") << true << 5;
    QTest::newRow("unchecked write ends well") << false << 0;
}

void QxctlTest::verifyNamesARegisterThatKeepsItsValue() {
    QFETCH(bool, verify);
    QFETCH(int, exitCode);
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    // The file asks for kept + 1 at 0x45, which always differs from what the drive holds. At
    // 0xFFFF it wraps to 0.
    const quint16 kept = drive.pty.model().word(0x45);
    const QString file = driveFile(drive.pty, dir.filePath(QStringLiteral("f.HDT")),
                                   {{0x45, quint16(kept + 1)}, {0x46, 0x0123}});
    // The responder ignores writes to 0x45, so the register keeps its old value while 0x46 takes
    // 0x0123.
    drive.pty.responder().setIgnoredWrite(0x45);

    QStringList args = drive.port() + QStringList{QStringLiteral("write-all"), file};
    if (verify)
        args << QStringLiteral("--verify");
    const Run run = qxctl(args);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(drive.pty.model().word(0x46), quint16(0x0123));
    QCOMPARE(drive.pty.model().word(0x45), kept);
    // The error line starts with the four-digit address, two spaces and the register name, for
    // example "0045  <name>". Register 0x46 was written as asked and must not appear.
    QCOMPARE(run.err.contains(QStringLiteral("0045  %1").arg(nameOf(0x45))), verify);
    QVERIFY(!run.err.contains(QStringLiteral("0046")));
}

void QxctlTest::onlyChangedWritesOnlyTheDifferences() {
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    // Only 0x31 and 0x50 differ from the drive's values; every other slot is copied from the
    // model.
    const QString file = driveFile(drive.pty, dir.filePath(QStringLiteral("f.HDT")),
                                   {{0x31, 0x0002}, {0x50, 0x00C8}});
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    const Run run = qxctl(drive.port() + QStringList{QStringLiteral("--trace"), trace,
                                                     QStringLiteral("write-all"), file,
                                                     QStringLiteral("--only-changed")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Each expected frame is W5 followed by the four-digit address and value (0x31 = 0x0002 gives
    // W5310002), passed through FrameChecksum. Nothing else may be written, and the writes must
    // come in address order.
    QCOMPARE(writtenFrames(trace), (QStringList{FrameChecksum(QStringLiteral("W5310002")),
                                                FrameChecksum(QStringLiteral("W55000C8"))}));
    QCOMPARE(drive.pty.model().word(0x50), quint16(0x00C8));
}

void QxctlTest::compare_data() {
    // Address 0 stands for "no change". It can be used that way because the parameter registers
    // start at 0x30.
    QTest::addColumn<int>("changedAddress"); // 0: none
    QTest::addColumn<int>("exitCode");
    QTest::newRow("equal") << 0 << 0;
    QTest::newRow("one register differs") << 0x52 << 1;
}

void QxctlTest::compare() {
    QFETCH(int, changedAddress);
    QFETCH(int, exitCode);
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    std::map<int, quint16> changes;
    // For the "equal" row this reads word 0, which is never used.
    const quint16 driveValue = drive.pty.model().word(changedAddress);
    if (changedAddress != 0)
        changes[changedAddress] = quint16(driveValue ^ 0x0101);
    const QString file = driveFile(drive.pty, dir.filePath(QStringLiteral("f.HDT")), changes);
    const Run run = qxctl(drive.port() + QStringList{QStringLiteral("compare"), file});
    QCOMPARE(run.exitCode, exitCode);
    const auto hex = [](int v) { return PadLeftZeros(QString::number(v, 16).toUpper(), 4); };
    // compare prints one line per difference to standard output and nothing when all registers
    // match; exit code 1 means at least one line.
    const QString expected = changedAddress == 0
                                 ? QString()
                                 : QStringLiteral("%1  %2  file %3  drive %4\n")
                                       .arg(hex(changedAddress), nameOf(changedAddress),
                                            hex(driveValue ^ 0x0101), hex(driveValue));
    QCOMPARE(run.out, expected);
}

void QxctlTest::failures_data() {
    // PORT and DIR are replaced in each argument by the drive's path and the temporary folder;
    // said is filled in the same way.
    QTest::addColumn<QStringList>("arguments"); // PORT and DIR are filled in
    QTest::addColumn<bool>("silentDrive");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("withinMs");
    QTest::newRow("nothing answering")
        << QStringList{"--port", "PORT", "--timeout", "1", "info"} << true << 3 << "PORT" << 2000;
    QTest::newRow("missing device") << QStringList{"--port", "DIR/ttyNONE", "info"} << false << 3
                                    << "cannot open DIR/ttyNONE: no such device" << 10000;
    QTest::newRow("bad file") << QStringList{"--port", "PORT", "write-all", "DIR/bad.HDT"} << false
                              << 4 << "Line 2:" << 10000;
    QTest::newRow("bad file to compare") << QStringList{"--port", "PORT", "compare", "DIR/bad.HDT"}
                                         << false << 4 << "Line 2:" << 10000;
    QTest::newRow("missing argument") << QStringList{"--port", "PORT", "read-all"} << false << 2
                                      << "Usage: qxctl [options] read-all FILE" << 10000;
    QTest::newRow("unknown option") << QStringList{"compare", "--fast", "DIR/x"} << false << 2
                                    << "Usage: qxctl [options] compare FILE" << 10000;
    QTest::newRow("unknown command") << QStringList{"clone"} << false << 2 << "Commands:" << 10000;
    QTest::newRow("bad timeout") << QStringList{"--timeout", "soon", "info"} << false << 2
                                 << "--timeout" << 10000;
}

void QxctlTest::failures() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, silentDrive);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(int, withinMs);
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    drive.pty.setSilent(silentDrive);
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.HDT")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(";header\r\n          .DATA.W    H'00G0    ;0030       ;CTRL_MODE\r\n");
    bad.close();
    // replace changes the copy taken by value and returns it, so the fill lambda works on its own
    // copy of each argument.
    const auto fill = [&](QString text) {
        return text.replace(QStringLiteral("PORT"), drive.path())
            .replace(QStringLiteral("DIR"), dir.path());
    };
    for (QString& argument : arguments)
        argument = fill(argument);

    const Run run = qxctl(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(fill(said)), qPrintable(run.err));
    QVERIFY2(run.ms < withinMs, qPrintable(QString::number(run.ms)));
    // Except when the drive was silent by design, every failure here has to be found before a
    // single byte reaches the port.
    if (!silentDrive)
        QCOMPARE(drive.pty.bytesReceived(), 0);
}

void QxctlTest::setReadsEachRegisterBack_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // 0 means "0x45 must be unchanged", so a row cannot expect 0x45 to end up as 0.
    QTest::addColumn<quint16>("word45"); // what 0x45 holds afterwards
    QTest::addColumn<QString>("said");
    QTest::newRow("hex") << QStringList{"set", "45=1F4", "0x46=2"} << 0 << quint16(0x1F4) << "";
    QTest::newRow("decimal") << QStringList{"set", "--dec", "45=-2"} << 0 << quint16(0xFFFE) << "";
    // 0x47 is written as asked, but the drive ignores 0x48. The read-back shows the mismatch,
    // giving exit code 5 and a message naming register 48.
    QTest::newRow("kept value") << QStringList{"set", "47=5", "48=6"} << 5 << quint16(0)
                                << "register 48 (";
    // Addresses 10 and 20 are refused with exit code 2 before anything is sent.
    QTest::newRow("read-only") << QStringList{"set", "10=1"} << 2 << quint16(0)
                               << "Read-only address: it cannot be changed!";
    QTest::newRow("reserved") << QStringList{"set", "20=1"} << 2 << quint16(0)
                              << "Reserved address";
}

void QxctlTest::setReadsEachRegisterBack() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(quint16, word45);
    QFETCH(QString, said);
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    const quint16 before = drive.pty.model().word(0x45);
    // Set in every row; only the "kept value" row writes 0x48.
    drive.pty.responder().setIgnoredWrite(0x48);
    const Run run = qxctl(drive.port() + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QCOMPARE(drive.pty.model().word(0x45), word45 != 0 ? word45 : before);
    if (exitCode == 5)
        QCOMPARE(drive.pty.model().word(0x47), quint16(5));
    if (exitCode == 2)
        QCOMPARE(drive.pty.bytesReceived(), 0);
}

void QxctlTest::alarmsClearEmptiesTheHistory() {
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    // The test needs a non-empty history, or the clear would prove nothing.
    QVERIFY(drive.pty.model().word(0x80) != 0);
    const Run before = qxctl(drive.port() + QStringList{QStringLiteral("alarms")});
    QCOMPARE(before.exitCode, 0);
    // alarms prints 10 non-empty lines.
    QCOMPARE(before.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 10);
    const Run run =
        qxctl(drive.port() + QStringList{QStringLiteral("alarms"), QStringLiteral("--clear")});
    QCOMPARE(run.exitCode, 0);
    // Clearing zeroes 0x80 through 0x84.
    for (int address = 0x80; address <= 0x84; ++address)
        QCOMPARE(drive.pty.model().word(address), quint16(0));
    QVERIFY(before.out != run.out);
    // After the clear, the first line begins "1", a tab, "0", a tab.
    QVERIFY2(run.out.startsWith(QStringLiteral("1\t0\t")), qPrintable(run.out));
}

void QxctlTest::monitorPrintsScaledChannels() {
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    const Run run =
        qxctl(drive.port() + QStringList{QStringLiteral("monitor"), QStringLiteral("--count"),
                                         QStringLiteral("3"), QStringLiteral("--csv")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header line plus the three rounds asked for with --count 3.
    QCOMPARE(lines.size(), 4);
    const QStringList header = lines.first().split(QLatin1Char(','));
    // 15 columns: the time, then 14 channels.
    QCOMPARE(header.size(), 15);
    QCOMPARE(header.at(1), QStringLiteral("Motor speed"));
    QCOMPARE(header.at(14), QStringLiteral("Encoder pulse count"));
    // The limits stay put in the simulator: 32768 counts are 6000 rpm, 24576 are 300 %.
    const double rpm = SignedWord(drive.pty.model().word(0x0D)) * 6000.0 / 32768.0;
    const double torque = SignedWord(drive.pty.model().word(0x0E)) * 300.0 / 24576.0;
    static const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"));
    static const QRegularExpression twoDecimals(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    for (int row = 1; row <= 3; ++row) {
        const QStringList cells = lines.at(row).split(QLatin1Char(','));
        QCOMPARE(cells.size(), 15);
        QVERIFY(iso.match(cells.at(0)).hasMatch());
        // Columns 9 and 10 hold speed and torque, scaled as above and formatted with two decimals.
        QCOMPARE(cells.at(9), FormatTwoDecimals(rpm));
        QCOMPARE(cells.at(10), FormatTwoDecimals(torque));
        QVERIFY2(twoDecimals.match(cells.at(1)).hasMatch(), qPrintable(cells.at(1)));
        // Every pulse count of the round, the last channel's too, is in its row.
        for (int pulse : {12, 13, 14}) {
            bool whole = false;
            // Columns 12, 13 and 14 must be whole numbers.
            cells.at(pulse).toLongLong(&whole);
            QVERIFY2(whole, qPrintable(lines.at(row)));
        }
    }
}

void QxctlTest::linksNoWidgetsAndNoCharts() {
    QProcess ldd;
    // ldd lists the shared libraries the binary loads; this test therefore needs ldd on the PATH.
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(QXCTL_PATH)});
    QVERIFY(ldd.waitForFinished());
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY(libraries.contains(QStringLiteral("libQt6Core")));
    // Any Qt Widgets or Charts library in that list fails the test; libQt6Core must be present.
    QVERIFY(!libraries.contains(QStringLiteral("Widgets")));
    QVERIFY(!libraries.contains(QStringLiteral("Charts")));
}

// One program reads through the adapter's by-id link while another asks
// by its device name: the second is told the port is in use, and by whom.
void QxctlTest::portInUseUnderAnotherNameNamesItsHolder() {
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    QtSerialPort holder;
    // This test process holds the port, so the message must name this process's own pid.
    QVERIFY2(holder.open(drive.path()), qPrintable(holder.failureText()));
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("usb-adapter-port0"));
    // qxctl is given a symbolic link, not the device path the holder opened.
    QVERIFY(QFile::link(drive.path(), link));
    const Run run =
        qxctl({QStringLiteral("--port"), link, QStringLiteral("get"), QStringLiteral("30")});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(QStringLiteral("cannot open %1: the device is in use by another "
                                             "program (process %2)")
                                  .arg(link)
                                  .arg(QCoreApplication::applicationPid())),
             qPrintable(run.err));
    // A port that is already in use must not receive a single byte.
    QCOMPARE(drive.pty.bytesReceived(), 0);
}

// What the line saw, as the watch is fed it: (time in ms, counters).
struct Seen {
    // Time since the start of the watch, in milliseconds.
    qint64 atMs;
    LineCounters counters;
};

// Arguments are taken in the order requests, replies, received, echoes, unusable, late. The last
// three default to 0.
LineCounters counted(qint64 requests, qint64 replies, qint64 received, qint64 echoes = 0,
                     qint64 unusable = 0, qint64 late = 0) {
    LineCounters c;
    c.requests = requests;
    c.replies = replies;
    c.received = received;
    c.echoes = echoes;
    c.unusable = unusable;
    c.late = late;
    return c;
}

void QxctlTest::watchWaitsOnlyForUsableReplies_data() {
    // The first entry starts the watch; each later one is checked, and only the last may give a
    // verdict.
    QTest::addColumn<QList<Seen>>("history"); // fed in order; the last one decides
    QTest::addColumn<QString>("verdict");     // empty: go on
    const QList<Seen> start{{0, counted(1, 0, 0)}};
    QTest::newRow("silent, within the limit")
        << start + QList<Seen>{{999, counted(9, 0, 0)}} << QString();
    // Requests are counted from the start: 10 − 1 = 9. The verdict falls exactly at 1000 ms, while
    // 999 ms still goes on.
    QTest::newRow("silent at the limit")
        << start + QList<Seen>{{1000, counted(10, 0, 0)}}
        << "no usable reply for 1 s: nothing at all came back (9 requests sent)";
    QTest::newRow("echo keeps nothing alive")
        << start + QList<Seen>{{500, counted(5, 0, 30, 5)}, {1000, counted(10, 0, 60, 10)}}
        << "no usable reply for 1 s: only echo: the adapter sent the 10 requests back, no drive "
           "answered";
    QTest::newRow("garbage keeps nothing alive")
        << start + QList<Seen>{{1000, counted(10, 0, 50, 0, 10)}}
        << "no usable reply for 1 s: replies that never fit: 10 of the wrong shape or not "
           "hexadecimal, 0 after the reply window of 100 ms (50 characters received)";
    QTest::newRow("late replies keep nothing alive")
        << start + QList<Seen>{{1000, counted(8, 0, 56, 0, 0, 8)}}
        << "no usable reply for 1 s: replies that never fit: 0 of the wrong shape or not "
           "hexadecimal, 8 after the reply window of 100 ms (56 characters received)";
    // The usable reply at 900 ms restarts the 1 s wait, so 1899 ms is only 999 ms later.
    QTest::newRow("a usable reply starts the wait again")
        << start + QList<Seen>{{900, counted(9, 1, 7)}, {1899, counted(19, 1, 7)}} << QString();
    // Counts are taken against the state at the last usable reply. Echoes and unusable replies did
    // not grow after 900, so the verdict is "nothing at all", and 19 − 9 = 10 requests were sent
    // since.
    QTest::newRow("what counts is what came since the last usable reply")
        << start + QList<Seen>{{900, counted(9, 1, 7, 3, 4)}, {1900, counted(19, 1, 7, 3, 4)}}
        << "no usable reply for 1 s: nothing at all came back (10 requests sent)";
}

void QxctlTest::watchWaitsOnlyForUsableReplies() {
    QFETCH(QList<Seen>, history);
    QFETCH(QString, verdict);
    Translations english;
    QVERIFY(english.use(Language::English));
    // The constructor's 1000 is the quiet limit in ms that the verdicts call "1 s". The 100'000
    // passed to check is the reply window that the messages report as 100 ms.
    ReplyWatch watch(1000);
    watch.start(history.first().counters, history.first().atMs);
    std::optional<QString> said;
    for (const Seen& seen : history.mid(1)) {
        QVERIFY2(!said, qPrintable(*said));
        // A verdict before the last entry fails the test through the QVERIFY2 at the top of the
        // next iteration.
        said = watch.check(seen.counters, 100'000, seen.atMs);
    }
    QCOMPARE(said.value_or(QString()), verdict);
}

// Usable replies that keep coming do not keep a command alive for ever: it
// may take as long as its exchanges would on a slow line, and that grows
// with the reply window the line has learnt.
void QxctlTest::watchBoundsTheWholeCommand() {
    Translations english;
    QVERIFY(english.use(Language::English));
    ReplyWatch watch(3000);
    watch.expectExchanges(266);
    watch.start({}, 0);
    // 266 exchanges × (100'000 + 21 × 1'042) = 32'420'612; × 3 / 1000 = 97'261 ms, plus the 3000
    // ms limit, gives 100'261 ms.
    const qint64 bound = watch.totalBoundMs(100'000);
    // 266 exchanges, each (100 ms window + 21 characters) twice and half again.
    QCOMPARE(bound, 3000 + qint64(266 * (100'000 + 21 * 1'042) * 3.0 / 1000.0));
    // With a 400'000 window the bound is 339'661 ms. That is more than the 100'261 + 266 × 300 × 2
    // = 259'861 the test asks for.
    QVERIFY(watch.totalBoundMs(400'000) > bound + 266 * 300 * 2);
    qint64 replies = 0;
    // A usable reply every 500 ms keeps the quiet limit from firing, so only the total bound can
    // end the run.
    for (qint64 t = 500; t < bound; t += 500)
        QVERIFY(!watch.check(counted(t, ++replies, t), 100'000, t));
    const auto said = watch.check(counted(bound, ++replies, bound), 100'000, bound);
    QVERIFY(said);
    QVERIFY2(said->startsWith(QStringLiteral("gave up after")), qPrintable(*said));
    // The same moment is well inside the bound of a slower line.
    ReplyWatch slower(3000);
    slower.expectExchanges(266);
    slower.start({}, 0);
    // The same moment, checked against the bound of a 400'000 window, gives no verdict.
    QVERIFY(!slower.check(counted(1, 1, 1), 400'000, bound));
    // A monitor without an end has no bound of its own.
    ReplyWatch endless(3000);
    endless.start({}, 0);
    // Without expectExchanges the watch has no total bound: ten times the bound passes with no
    // verdict.
    QVERIFY(!endless.check(counted(1, 1, 1), 100'000, 10 * bound));
}

void QxctlTest::endsWhenNoUsableReplyComes_data() {
    QTest::addColumn<int>("farEnd"); // 0: a silent drive, 1: echo, 2: garbage
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("withinMs");
    const QStringList quick{"--timeout", "1"};
    QTest::newRow("silent: info") << 0 << quick + QStringList{"info"} << "nothing at all" << 2500;
    QTest::newRow("silent: read-all")
        << 0 << quick + QStringList{"read-all", "-"} << "nothing at all" << 2500;
    QTest::newRow("echo: info") << 1 << quick + QStringList{"info"} << "only echo" << 2500;
    QTest::newRow("echo: read-all")
        << 1 << quick + QStringList{"read-all", "-"} << "only echo" << 2500;
    QTest::newRow("echo: monitor") << 1 << quick + QStringList{"monitor"} << "only echo" << 2500;
    QTest::newRow("garbage: info")
        << 2 << quick + QStringList{"info"} << "replies that never fit" << 2500;
    QTest::newRow("garbage: get") << 2 << quick + QStringList{"get", "30"}
                                  << "replies that never fit" << 2500;
    // Without --timeout the quiet limit is 3 s, so the verdict says "for 3 s" and the run ends
    // within 4.5 s.
    QTest::newRow("default timeout: 3 s") << 1 << QStringList{"info"} << "for 3 s" << 4500;
}

void QxctlTest::endsWhenNoUsableReplyComes() {
    QFETCH(int, farEnd);
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QFETCH(int, withinMs);
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    drive.pty.setSilent(true);
    // Both fake ends are built in every row; only the path chosen below is handed to qxctl.
    FakeFarEnd echo(FakeFarEnd::Kind::Echo);
    FakeFarEnd garbage(FakeFarEnd::Kind::Garbage);
    QVERIFY(echo.opened() && garbage.opened());
    const QString port = farEnd == 0 ? drive.path() : farEnd == 1 ? echo.path() : garbage.path();

    // The process timeout is 3 s longer than withinMs, so a slow qxctl fails on run.ms instead of
    // being killed.
    const Run run = qxctl(QStringList{QStringLiteral("--port"), port} + arguments, withinMs + 3000);
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(QStringLiteral("the drive on %1: no usable reply").arg(port)),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY2(run.ms < withinMs, qPrintable(QString::number(run.ms)));
}

void QxctlTest::refusesATargetItCannotWrite_data() {
    QTest::addColumn<QString>("target"); // DIR is the test's folder
    QTest::addColumn<QString>("said");
    QTest::newRow("folder missing") << "DIR/gone/f.HDT"
                                    << "The folder DIR/gone does not exist";
    // DIR itself is a folder and /dev/null is a device, so both are refused as not regular files.
    QTest::newRow("a folder") << "DIR"
                              << "This is not a regular file";
    QTest::newRow("a device") << "/dev/null"
                              << "This is not a regular file";
    // /proc/version exists, but the folder it lives in does not accept new files.
    QTest::newRow("a system file") << "/proc/version"
                                   << "The folder /proc takes no new files";
}

// Checked before the first frame: nothing is read that could not be saved.
void QxctlTest::refusesATargetItCannotWrite() {
    QFETCH(QString, target);
    QFETCH(QString, said);
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    target.replace(QStringLiteral("DIR"), dir.path());
    said.replace(QStringLiteral("DIR"), dir.path());
    const Run run = qxctl(drive.port() + QStringList{QStringLiteral("read-all"), target});
    // A target that cannot be written ends with exit code 4, before anything is read from the
    // drive.
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // The file is there; the folder is what refuses.
    QVERIFY2(!run.err.contains(QStringLiteral("no such file or device")), qPrintable(run.err));
    QCOMPARE(drive.pty.bytesReceived(), 0);
    QVERIFY(run.ms < 2000);
}

void QxctlTest::jsonWhereverItIsAccepted() {
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    const Run monitor =
        qxctl(drive.port() + QStringList{"--json", "monitor", "--count", "2", "--channels", "1,2"});
    QVERIFY2(monitor.exitCode == 0, qPrintable(monitor.err));
    const QStringList lines = monitor.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonDocument round = QJsonDocument::fromJson(line.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
        const QJsonArray channels = round.object().value(QStringLiteral("channels")).toArray();
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels.at(1).toObject().value(QStringLiteral("channel")).toInt(), 2);
        QVERIFY(channels.at(0).toObject().value(QStringLiteral("value")).isDouble());
        QVERIFY(!round.object().value(QStringLiteral("time")).toString().isEmpty());
    }

    const Run set = qxctl(drive.port() + QStringList{"--json", "set", "45=1F4"});
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    // For set, the output is a JSON array with one object per register. Its "address" is the
    // address as typed, and "readBack" is the four-digit value read back.
    const QJsonArray written = QJsonDocument::fromJson(set.out.toUtf8()).array();
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).toObject().value(QStringLiteral("address")).toString(),
             QStringLiteral("45"));
    QCOMPARE(written.at(0).toObject().value(QStringLiteral("readBack")).toString(),
             QStringLiteral("01F4"));
    QCOMPARE(drive.pty.model().word(0x45), quint16(0x1F4));
}

void QxctlTest::jsonRefusedWhereItCannotApply_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("read-all") << QStringList{"--json", "read-all", "-"};
    // --json is refused wherever it is placed, here after the file name. The file f.HDT does not
    // exist, and that refusal comes before the file could be read.
    QTest::newRow("write-all") << QStringList{"write-all", "f.HDT", "--json"};
}

void QxctlTest::jsonRefusedWhereItCannotApply() {
    QFETCH(QStringList, arguments);
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    const Run run = qxctl(drive.port() + arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("--json does not apply")), qPrintable(run.err));
    // A refused option prints nothing to standard output.
    QVERIFY(run.out.isEmpty());
    QCOMPARE(drive.pty.bytesReceived(), 0);
}

void QxctlTest::oneLanguagePerRun_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English locale") << "en_US.UTF-8" << QStringList{} << false;
    QTest::newRow("Chinese locale") << "zh_TW.UTF-8" << QStringList{} << true;
    // The plain C locale gives Chinese, the same as the window.
    QTest::newRow("no locale: Chinese, as the window") << "C" << QStringList{} << true;
    QTest::newRow("--lang en wins") << "zh_TW.UTF-8" << QStringList{"--lang", "en"} << false;
}

void QxctlTest::oneLanguagePerRun() {
    QFETCH(QString, locale);
    QFETCH(QStringList, options);
    QFETCH(bool, chinese);
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    drive.pty.model().setWord(0x10, 3); // an alarm with a text
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.HDT")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(";header\r\n          .DATA.W    H'00G0    ;0030       ;CTRL_MODE\r\n");
    bad.close();
    const QProcessEnvironment environment = localeEnvironment(locale);
    // These five runs reach the drive's texts, an alarm text, a file error, a refused target and a
    // read-only refusal. Each is checked for one language only.
    const QList<QStringList> runs = {
        {"info"},
        {"monitor", "--count", "1"},
        {"write-all", bad.fileName()},
        {"read-all", "/proc/version"},
        {"set", "10=1"},
    };
    for (const QStringList& arguments : runs) {
        const Run run = qxctl(drive.port() + options + arguments, 30000, environment);
        // The only check is that the run ended on its own; several of these runs are expected to
        // fail.
        QVERIFY2(run.exitCode >= 0, qPrintable(arguments.join(' ')));
        const QString said = run.out + run.err;
        QVERIFY2(hasChineseCharacters(said) == chinese,
                 qPrintable(arguments.join(' ') + QStringLiteral(": ") + said));
        // Nor are qxctl's own words left in English around the Chinese texts.
        static const QRegularExpression englishWords(
            QStringLiteral("\\b(cannot|link|mode|alarm|time|register|Line)\\b"));
        if (chinese)
            QVERIFY2(!englishWords.match(said).hasMatch(),
                     qPrintable(arguments.join(' ') + QStringLiteral(": ") + said));
    }
}

// The drive stops answering part-way: the user learns what it now holds and
// what to run again.
void QxctlTest::brokenOffWriteAllSaysWhatTheDriveHolds() {
    SimulatedDrive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    std::map<int, quint16> values;
    for (int address = 0x30; address <= 0xAF; ++address)
        values[address] = quint16(0x2000 + address);
    const QString file = driveFile(drive.pty, dir.filePath(QStringLiteral("new.HDT")), values);
    int writes = 0;
    // Counts the W characters arriving at the drive and makes it go silent once 40 of them have
    // come.
    QObject::connect(&drive.pty, &sim::PtyEndpoint::bytesArrived, [&](const QByteArray& bytes) {
        writes += int(bytes.count('W'));
        if (writes >= 40)
            drive.pty.setSilent(true);
    });
    const Run run = qxctl(drive.port() + QStringList{"--timeout", "1", "write-all", file}, 10000);
    QCOMPARE(run.exitCode, 3);
    static const QRegularExpression confirmed(
        QStringLiteral("partly written: it confirmed (\\d+) of 128 registers \\(0030–(\\w{4})\\)"));
    const auto match = confirmed.match(run.err);
    QVERIFY2(match.hasMatch(), qPrintable(run.err));
    const int count = match.captured(1).toInt();
    // The drive went silent at the 40th W, and the test accepts between 30 and 39 registers as
    // confirmed.
    QVERIFY(count >= 30 && count < 40);
    // The confirmed range ends at 0x2F + count: count 35 gives 0052.
    QCOMPARE(match.captured(2), PadLeftZeros(QString::number(0x2F + count, 16).toUpper(), 4));
    for (int address = 0x30; address < 0x30 + count; ++address)
        QCOMPARE(drive.pty.model().word(address), quint16(0x2000 + address));
    // The message includes the write-all command with the same file, for the user to run again.
    QVERIFY2(run.err.contains(QStringLiteral("write-all %1").arg(file)), qPrintable(run.err));
}

void QxctlTest::versionIsTheProjectVersion() {
    const Run run = qxctl({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("qxctl %1\n").arg(QStringLiteral(QXCOMM_PROJECT_VERSION)));
    // The version must have three dot-separated parts, such as 1.2.3.
    QVERIFY(QStringLiteral(QXCOMM_PROJECT_VERSION).count(QLatin1Char('.')) == 2);
}

QTEST_MAIN(QxctlTest)
#include "tst_qxctl.moc"
