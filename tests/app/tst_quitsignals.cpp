#include "ptyendpoint.h"
#include "qtserialport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

// The real program on its simulated drive, ended by the system: it closes
// the port, so no stale lock file is left for the next user.
class QuitSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void endsCleanlyAndLeavesNoLock_data();
    void endsCleanlyAndLeavesNoLock();
    void endsCleanlyWhileAQuestionIsOpen_data();
    void endsCleanlyWhileAQuestionIsOpen();

private:
    static QStringList lockFilesOf(qint64 pid);
    static bool catches(qint64 pid, int signalNumber);
};

// Whether the process has its own handler for the signal (the SigCgt mask
// of /proc/<pid>/status), i.e. a signal sent now is no longer fatal.
bool QuitSignalsTest::catches(qint64 pid, int signalNumber) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    return false;
}

// Lock files name their owner's process id on the first line; other
// programs on this machine may hold locks of their own.
QStringList QuitSignalsTest::lockFilesOf(qint64 pid) {
    QStringList files;
    for (const QString& folder : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock")})
        for (const QString& name :
             QDir(folder).entryList({QStringLiteral("LCK..*")}, QDir::Files)) {
            QFile file(QDir(folder).canonicalPath() + QLatin1Char('/') + name);
            if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed().toLongLong() == pid)
                files << file.fileName();
        }
    files.removeDuplicates();
    return files;
}

void QuitSignalsTest::endsCleanlyAndLeavesNoLock_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void QuitSignalsTest::endsCleanlyAndLeavesNoLock() {
    QFETCH(int, signalNumber);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QXCOMM_PATH), {"--simulate", "--no-splash"});
    QVERIFY(program.waitForStarted());

    // The port is open once its lock file is there.
    QStringList made;
    QElapsedTimer clock;
    clock.start();
    while (made.isEmpty() && clock.elapsed() < 10000 && program.state() == QProcess::Running) {
        QTest::qWait(50);
        made = lockFilesOf(program.processId());
    }
    if (made.isEmpty()) {
        program.kill();
        program.waitForFinished();
        QSKIP("the serial port made no lock file here (lock folder not writable)");
    }
    QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    for (const QString& file : made)
        QVERIFY2(!QFile::exists(file), qPrintable(file));
}

void QuitSignalsTest::endsCleanlyWhileAQuestionIsOpen_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("device");
    // The start-up's port message: a question for a missing device, a
    // message for one that is no serial port or is in use.
    QTest::newRow("SIGTERM, missing device") << SIGTERM << "missing";
    QTest::newRow("SIGINT, missing device") << SIGINT << "missing";
    QTest::newRow("SIGHUP, missing device") << SIGHUP << "missing";
    QTest::newRow("SIGTERM, /dev/null") << SIGTERM << "null";
    QTest::newRow("SIGHUP, a FIFO") << SIGHUP << "fifo";
    QTest::newRow("SIGTERM, port in use") << SIGTERM << "busy";
}

// A dialog runs an event loop of its own, also before the program's main
// loop has started; a quit signal must end the program from there too.
void QuitSignalsTest::endsCleanlyWhileAQuestionIsOpen() {
    QFETCH(int, signalNumber);
    QFETCH(QString, device);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    sim::PtyEndpoint drive;
    QtSerialPort holder;
    QString path = QStringLiteral("/dev/qxcomm-no-such-device");
    if (device == QLatin1String("null")) {
        path = QStringLiteral("/dev/null");
    } else if (device == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (device == QLatin1String("busy")) {
        QVERIFY2(drive.open(), qPrintable(drive.errorString()));
        path = drive.slavePath();
        QVERIFY2(holder.open(path), qPrintable(holder.failureText()));
    }
    const QStringList arguments{QStringLiteral("--com1"), path, QStringLiteral("--no-splash")};
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Port choices remembered by a user of this machine stay out of it.
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QXCOMM_PATH), arguments);
    QVERIFY(program.waitForStarted());

    // From the moment the handlers are in place the signal reaches the
    // program's event loops; the first loop to run is the message's.
    QElapsedTimer clock;
    clock.start();
    while (!catches(program.processId(), signalNumber) && clock.elapsed() < 10000 &&
           program.state() == QProcess::Running)
        QTest::qWait(20);
    QVERIFY(catches(program.processId(), signalNumber));
    // The program waits on its message.
    QVERIFY(!program.waitForFinished(200));
    QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
    QVERIFY2(program.waitForFinished(5000), "the program outlived the signal");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "tst_quitsignals.moc"
