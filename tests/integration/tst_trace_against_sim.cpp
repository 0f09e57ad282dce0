// The real program and the real simulated drive, each writing its side of
// the line to a file: qxcomm's --trace must hold exactly what went over the
// wire, frame by frame and character by character, faults included.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

struct TraceLine {
    QString time;
    QString direction;
    QString bytes; // escaped as in the file
};

QList<TraceLine> readTrace(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<TraceLine> lines;
    for (const QString& text : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // The bytes may hold spaces of their own: split at the first two only.
        const qsizetype first = text.indexOf(u' ');
        const qsizetype second = text.indexOf(u' ', first + 1);
        lines.append(
            {text.left(first), text.mid(first + 1, second - first - 1), text.mid(second + 1)});
    }
    return lines;
}

// Escaping works character by character, so joining escaped pieces gives
// the escaped stream.
QString stream(const QList<TraceLine>& lines, const QString& direction) {
    QString joined;
    for (const TraceLine& line : lines)
        if (line.direction == direction)
            joined += line.bytes;
    return joined;
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

class TraceAgainstSimTest : public QObject {
    Q_OBJECT
private slots:
    void traceHoldsWhatTheDriveSawAndSaid();
};

void TraceAgainstSimTest::traceHoldsWhatTheDriveSawAndSaid() {
    QTemporaryDir dir;
    const QString simLog = dir.filePath(QStringLiteral("drive.log"));
    const QString trace = dir.filePath(QStringLiteral("qxcomm.trace"));

    // A drive behind a USB adapter (whole replies every 16 ms) on a noisy line.
    QProcess drive;
    drive.start(QStringLiteral(QXSIM_PATH), {"--log", simLog, "--latency", "usb=16", "--faults",
                                             "garble=0.05,stray=0.05", "--seed", "7"});
    QVERIFY(drive.waitForReadyRead(10000));
    const QString banner = QString::fromLocal8Bit(drive.readLine()).trimmed();
    const QString device = banner.section(u' ', -1);
    QVERIFY2(device.startsWith(QStringLiteral("/dev/")), qPrintable(banner));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QXCOMM_PATH), {"--com1", device, "--trace", trace, "--no-splash"});
    QVERIFY(program.waitForStarted());
    // Long enough for the version read and a few polling rounds.
    QTRY_VERIFY_WITH_TIMEOUT(stream(readTrace(trace), QStringLiteral("接收")).count(u'%') >= 60,
                             20000);
    stop(program);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    stop(drive);

    const QList<TraceLine> ours = readTrace(trace);
    const QList<TraceLine> theirs = readTrace(simLog);
    QVERIFY(!theirs.isEmpty());

    // Every line sent is one whole frame: frames are R5, L5 or W5 followed by
    // hexadecimal digits, so a second frame in a line would show.
    static const QRegularExpression oneFrame(QStringLiteral("^[RLW]5[0-9A-F]+$"));
    for (const TraceLine& line : ours)
        if (line.direction == QStringLiteral("送出"))
            QVERIFY2(oneFrame.match(line.bytes).hasMatch(), qPrintable(line.bytes));
    for (qsizetype i = 1; i < ours.size(); ++i)
        QVERIFY2(ours[i - 1].time <= ours[i].time, qPrintable(ours[i].time));

    // What the program sent is what the drive read, and what the program
    // received is what the drive wrote, garbled and stray characters alike.
    // Only the end may differ: a frame sent as the program was stopped, or
    // a reply written after it stopped reading.
    const QString sent = stream(ours, QStringLiteral("送出"));
    const QString read = stream(theirs, QStringLiteral("接收"));
    QVERIFY2(
        sent.startsWith(read) && sent.size() - read.size() <= 2 * 16,
        qPrintable(QStringLiteral("sent %1, drive read %2").arg(sent.size()).arg(read.size())));
    const QString received = stream(ours, QStringLiteral("接收"));
    const QString written = stream(theirs, QStringLiteral("送出"));
    QVERIFY2(written.startsWith(received) && written.size() - received.size() <= 2 * 16,
             qPrintable(QStringLiteral("received %1, drive wrote %2")
                            .arg(received.size())
                            .arg(written.size())));
    QVERIFY(received.count(u'%') >= 60);
    // The noisy line shows in the trace as it was.
    QVERIFY2(received.contains(QRegularExpression(QStringLiteral("[^%0-9A-F]"))),
             "no garbled or stray character reached the trace");
}

QTEST_GUILESS_MAIN(TraceAgainstSimTest)
#include "tst_trace_against_sim.moc"
