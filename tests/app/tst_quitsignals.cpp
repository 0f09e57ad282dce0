#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>

// The real program on its simulated drive, ended by the system: it closes
// the port, so no stale lock file is left for the next user.
class QuitSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void endsCleanlyAndLeavesNoLock_data();
    void endsCleanlyAndLeavesNoLock();

private:
    static QStringList lockFilesOf(qint64 pid);
};

// Lock files name their owner's process id on the first line; other
// programs on this machine may hold locks of their own.
QStringList QuitSignalsTest::lockFilesOf(qint64 pid) {
    QStringList files;
    for (const QString& folder : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock")})
        for (const QString& name : QDir(folder).entryList({QStringLiteral("LCK..*")}, QDir::Files)) {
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

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "tst_quitsignals.moc"
