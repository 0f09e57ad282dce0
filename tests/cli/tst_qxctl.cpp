// qxctl as a user runs it: the real program, the real serial port, and the
// simulated drive on a pseudo-terminal served by this test.

#include "channels.h"
#include "fakeprompter.h"
#include "faultplan.h"
#include "frames.h"
#include "mainwindow.h"
#include "parameterfile.h"
#include "ptyendpoint.h"
#include "qtserialport.h"
#include "waituntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

Run qxctl(const QStringList& arguments, int timeoutMs = 30000) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(QXCTL_PATH), arguments);
    process.waitForStarted();
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    Run run;
    run.ms = clock.elapsed();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A simulated drive answering at once, so the tests take seconds.
struct Drive {
    Drive() {
        opened = pty.open();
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
    RegisterTables tables;
    BuildRegisterTables(tables);
    for (int k = 1; k <= 128; ++k) {
        const int address = 0x2F + k;
        const auto changed = changes.find(address);
        const quint16 value =
            changed != changes.end() ? changed->second : pty.model().word(address);
        tables.RegisterTable[k].ValueText = PadLeftZeros(QString::number(value, 16).toUpper(), 4);
    }
    WriteParameterFile(path, FormatParameterFile(path, tables, QDateTime::currentDateTime()));
    return path;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The header's time and date are the moment of writing; everything else must match.
QByteArray withoutTime(QByteArray bytes) {
    const qsizetype end = bytes.indexOf("\r\n");
    QString header = QString::fromLocal8Bit(bytes.left(end));
    header.replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d   .*$")),
                   QStringLiteral("TIME"));
    return header.toLocal8Bit() + bytes.mid(end);
}

QStringList writtenFrames(const QString& tracePath) {
    QStringList frames;
    const QStringList lines = QString::fromUtf8(fileBytes(tracePath)).split(QLatin1Char('\n'));
    static const QRegularExpression sent(QStringLiteral("^\\S+ 送出 (W5\\w+)$"));
    for (const QString& line : lines)
        if (const auto match = sent.match(line); match.hasMatch())
            frames << match.captured(1);
    return frames;
}

QString nameOf(int address) {
    RegisterTables tables;
    BuildRegisterTables(tables);
    return tables.RegisterTable[address - 0x2F].RegisterName.trimmed();
}

} // namespace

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
};

void QxctlTest::readAllWritesWhatTheWindowWrites() {
    Drive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("master.HDT"));
    const Run run = qxctl(drive.port() + QStringList{QStringLiteral("read-all"), path});
    QCOMPARE(run.exitCode, 0);
    const QByteArray fromCli = fileBytes(path);
    QVERIFY(QFile::remove(path));

    QtSerialPort port;
    FakePrompter prompter;
    prompter.fileAnswers = {path};
    MainWindow window(port, prompter, PortMap{drive.path(), drive.path()}, QString());
    window.Form_Load();
    QVERIFY(waitUntil([&] { return window.line().IsConnected; }, 5000));
    window.Read_Click();
    QVERIFY(waitUntil([&] { return QFile::exists(path); }, 20000));
    window.Exit_Click();

    const QByteArray fromWindow = fileBytes(path);
    QCOMPARE(fromCli.size(), fromWindow.size());
    QCOMPARE(withoutTime(fromCli), withoutTime(fromWindow));
    // And what both wrote is the drive's contents.
    const ParameterFileResult read = ParseParameterFile(path, fromCli);
    QVERIFY2(read.file, qPrintable(read.error));
    QCOMPARE(read.file->FileValues[RegisterIndexOf(0x45)].toUpper(),
             PadLeftZeros(QString::number(drive.pty.model().word(0x45), 16).toUpper(), 4));
}

void QxctlTest::writeAllVerifyOverANoisyLine() {
    Drive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    std::map<int, quint16> values;
    for (int address = 0x30; address <= 0xAF; ++address)
        values[address] = quint16(0x4000 + address);
    const QString file = driveFile(drive.pty, dir.filePath(QStringLiteral("new.HDT")), values);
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

void QxctlTest::verifyNamesARegisterThatKeepsItsValue_data() {
    QTest::addColumn<bool>("verify");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("--verify finds it") << true << 5;
    QTest::newRow("unchecked write ends well") << false << 0;
}

void QxctlTest::verifyNamesARegisterThatKeepsItsValue() {
    QFETCH(bool, verify);
    QFETCH(int, exitCode);
    Drive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    const quint16 kept = drive.pty.model().word(0x45);
    const QString file = driveFile(drive.pty, dir.filePath(QStringLiteral("f.HDT")),
                                   {{0x45, quint16(kept + 1)}, {0x46, 0x0123}});
    drive.pty.responder().setIgnoredWrite(0x45);

    QStringList args = drive.port() + QStringList{QStringLiteral("write-all"), file};
    if (verify)
        args << QStringLiteral("--verify");
    const Run run = qxctl(args);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(drive.pty.model().word(0x46), quint16(0x0123));
    QCOMPARE(drive.pty.model().word(0x45), kept);
    QCOMPARE(run.err.contains(QStringLiteral("0045  %1").arg(nameOf(0x45))), verify);
    QVERIFY(!run.err.contains(QStringLiteral("0046")));
}

void QxctlTest::onlyChangedWritesOnlyTheDifferences() {
    Drive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    const QString file = driveFile(drive.pty, dir.filePath(QStringLiteral("f.HDT")),
                                   {{0x31, 0x0002}, {0x50, 0x00C8}});
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    const Run run = qxctl(drive.port() + QStringList{QStringLiteral("--trace"), trace,
                                                     QStringLiteral("write-all"), file,
                                                     QStringLiteral("--only-changed")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(writtenFrames(trace), (QStringList{FrameChecksum(QStringLiteral("W5310002")),
                                                FrameChecksum(QStringLiteral("W55000C8"))}));
    QCOMPARE(drive.pty.model().word(0x50), quint16(0x00C8));
}

void QxctlTest::compare_data() {
    QTest::addColumn<int>("changedAddress"); // 0: none
    QTest::addColumn<int>("exitCode");
    QTest::newRow("equal") << 0 << 0;
    QTest::newRow("one register differs") << 0x52 << 1;
}

void QxctlTest::compare() {
    QFETCH(int, changedAddress);
    QFETCH(int, exitCode);
    Drive drive;
    QVERIFY(drive.opened);
    QTemporaryDir dir;
    std::map<int, quint16> changes;
    const quint16 driveValue = drive.pty.model().word(changedAddress);
    if (changedAddress != 0)
        changes[changedAddress] = quint16(driveValue ^ 0x0101);
    const QString file = driveFile(drive.pty, dir.filePath(QStringLiteral("f.HDT")), changes);
    const Run run = qxctl(drive.port() + QStringList{QStringLiteral("compare"), file});
    QCOMPARE(run.exitCode, exitCode);
    const auto hex = [](int v) { return PadLeftZeros(QString::number(v, 16).toUpper(), 4); };
    const QString expected = changedAddress == 0
                                 ? QString()
                                 : QStringLiteral("%1  %2  file %3  drive %4\n")
                                       .arg(hex(changedAddress), nameOf(changedAddress),
                                            hex(driveValue ^ 0x0101), hex(driveValue));
    QCOMPARE(run.out, expected);
}

void QxctlTest::failures_data() {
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
                              << 4 << "第 2 行" << 10000;
    QTest::newRow("bad file to compare") << QStringList{"--port", "PORT", "compare", "DIR/bad.HDT"}
                                         << false << 4 << "第 2 行" << 10000;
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
    Drive drive;
    QVERIFY(drive.opened);
    drive.pty.setSilent(silentDrive);
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.HDT")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(";header\r\n          .DATA.W    H'00G0    ;0030       ;CTRL_MODE\r\n");
    bad.close();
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
    if (!silentDrive)
        QCOMPARE(drive.pty.bytesReceived(), 0);
}

void QxctlTest::setReadsEachRegisterBack_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<quint16>("word45"); // what 0x45 holds afterwards
    QTest::addColumn<QString>("said");
    QTest::newRow("hex") << QStringList{"set", "45=1F4", "0x46=2"} << 0 << quint16(0x1F4) << "";
    QTest::newRow("decimal") << QStringList{"set", "--dec", "45=-2"} << 0 << quint16(0xFFFE) << "";
    QTest::newRow("kept value") << QStringList{"set", "47=5", "48=6"} << 5 << quint16(0)
                                << "register 48 (";
    QTest::newRow("read-only") << QStringList{"set", "10=1"} << 2 << quint16(0)
                               << "此為唯讀位址,不可更改";
    QTest::newRow("reserved") << QStringList{"set", "20=1"} << 2 << quint16(0) << "此為保留位址";
}

void QxctlTest::setReadsEachRegisterBack() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(quint16, word45);
    QFETCH(QString, said);
    Drive drive;
    QVERIFY(drive.opened);
    const quint16 before = drive.pty.model().word(0x45);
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
    Drive drive;
    QVERIFY(drive.opened);
    QVERIFY(drive.pty.model().word(0x80) != 0);
    const Run before = qxctl(drive.port() + QStringList{QStringLiteral("alarms")});
    QCOMPARE(before.exitCode, 0);
    QCOMPARE(before.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 10);
    const Run run =
        qxctl(drive.port() + QStringList{QStringLiteral("alarms"), QStringLiteral("--clear")});
    QCOMPARE(run.exitCode, 0);
    for (int address = 0x80; address <= 0x84; ++address)
        QCOMPARE(drive.pty.model().word(address), quint16(0));
    QVERIFY(before.out != run.out);
    QVERIFY2(run.out.startsWith(QStringLiteral("1\t0\t")), qPrintable(run.out));
}

void QxctlTest::monitorPrintsScaledChannels() {
    Drive drive;
    QVERIFY(drive.opened);
    const Run run =
        qxctl(drive.port() + QStringList{QStringLiteral("monitor"), QStringLiteral("--count"),
                                         QStringLiteral("3"), QStringLiteral("--csv")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    const QStringList header = lines.first().split(QLatin1Char(','));
    QCOMPARE(header.size(), 15);
    QCOMPARE(header.at(1), QStringLiteral("現在速度值"));
    QCOMPARE(header.at(14), QStringLiteral("編碼器脈波累積量"));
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
        QCOMPARE(cells.at(9), FormatTwoDecimals(rpm));
        QCOMPARE(cells.at(10), FormatTwoDecimals(torque));
        QVERIFY2(twoDecimals.match(cells.at(1)).hasMatch(), qPrintable(cells.at(1)));
        // Every pulse count of the round, the last channel's too, is in its row.
        for (int pulse : {12, 13, 14}) {
            bool whole = false;
            cells.at(pulse).toLongLong(&whole);
            QVERIFY2(whole, qPrintable(lines.at(row)));
        }
    }
}

void QxctlTest::linksNoWidgetsAndNoCharts() {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(QXCTL_PATH)});
    QVERIFY(ldd.waitForFinished());
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY(libraries.contains(QStringLiteral("libQt6Core")));
    QVERIFY(!libraries.contains(QStringLiteral("Widgets")));
    QVERIFY(!libraries.contains(QStringLiteral("Charts")));
}

// One program reads through the adapter's by-id link while another asks
// by its device name: the second is told the port is in use, and by whom.
void QxctlTest::portInUseUnderAnotherNameNamesItsHolder() {
    Drive drive;
    QVERIFY(drive.opened);
    QtSerialPort holder;
    QVERIFY2(holder.open(drive.path()), qPrintable(holder.failureText()));
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("usb-adapter-port0"));
    QVERIFY(QFile::link(drive.path(), link));
    const Run run =
        qxctl({QStringLiteral("--port"), link, QStringLiteral("get"), QStringLiteral("30")});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(QStringLiteral("cannot open %1: the device is in use by another "
                                             "program (process %2)")
                                  .arg(link)
                                  .arg(QCoreApplication::applicationPid())),
             qPrintable(run.err));
    QCOMPARE(drive.pty.bytesReceived(), 0);
}

QTEST_MAIN(QxctlTest)
#include "tst_qxctl.moc"
