#include "fakeprompter.h"
#include "fakeserialport.h"
#include "mainwindow.h"
#include "recordingcommand.h"
#include "smalldisk.h"
#include "valuelabel.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

// The recording of the monitor channels as the user meets it: one command in
// the File menu and on the monitor page, the row count in the status bar,
// and one message when the file cannot take the recording.
class RecordingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuItemAndPageButtonStayInStepWithTheRowCount();
    void cancelledFileDialogStartsNothing();
    void pipeIsRefusedWithTheFileNamed();
    void fullDiskStopsTheRecordingWithOneMessage();
    void exitClosesTheRecording();

private:
    QAction* action() const { return m_window->findChild<QAction*>(QStringLiteral("Record")); }
    QToolButton* button() const {
        return m_window->findChild<QWidget*>(QStringLiteral("Frame1(1)"))
            ->findChild<QToolButton*>(QStringLiteral("RecordButton"));
    }
    ValueLabel* panel() const {
        return m_window->findChild<ValueLabel*>(QStringLiteral("RecordingPanel"));
    }
    MonitorRecording& recording() const { return m_window->recordingCommand().recording(); }
    // The polling reports a completed round.
    void roundCompleted() const {
        MonitorRound round;
        round.values.fill(QStringLiteral("3000.00"));
        emit m_window->polling().monitorRoundCompleted(round);
    }
    // The texts of both places the command is shown.
    QStringList commandTexts() const { return {action()->text(), button()->text()}; }

    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_dir;
};

void RecordingTest::init() {
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{}, QString());
    m_window->Form_Load();
    m_prompter->messages.clear();
}

void RecordingTest::cleanup() {
    m_window.reset();
    m_prompter.reset();
    m_port.reset();
}

void RecordingTest::menuItemAndPageButtonStayInStepWithTheRowCount() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(button());
    QCOMPARE(commandTexts(), (QStringList{"記錄到檔案…", "記錄到檔案…"}));
    QVERIFY(!panel()->isVisible());

    const QString path = m_dir.filePath(QStringLiteral("run.csv"));
    m_prompter->fileAnswers << path;
    QTest::mouseClick(button(), Qt::LeftButton);
    QVERIFY(recording().recording());
    QCOMPARE(commandTexts(), (QStringList{"停止記錄", "停止記錄"}));
    QVERIFY(panel()->isVisible());
    QCOMPARE(panel()->text(), QStringLiteral("記錄中：0 筆"));
    roundCompleted();
    roundCompleted();
    QCOMPARE(panel()->text(), QStringLiteral("記錄中：2 筆"));

    // The menu item ends what the page button started.
    action()->trigger();
    QVERIFY(!recording().recording());
    QCOMPARE(commandTexts(), (QStringList{"記錄到檔案…", "記錄到檔案…"}));
    QVERIFY(!panel()->isVisible());
    QVERIFY(m_prompter->messages.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("\r\n"), 3);
}

void RecordingTest::cancelledFileDialogStartsNothing() {
    action()->trigger();
    QVERIFY(!recording().recording());
    QCOMPARE(commandTexts(), (QStringList{"記錄到檔案…", "記錄到檔案…"}));
    QVERIFY(m_prompter->messages.isEmpty());
}

void RecordingTest::pipeIsRefusedWithTheFileNamed() {
    const QString path = m_dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // With a reader there, opening the pipe would not hold the test.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    m_prompter->fileAnswers << path;
    action()->trigger();
    ::close(reader);
    QVERIFY(!recording().recording());
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages.first().title, QStringLiteral("錯誤訊息"));
    const QString text = m_prompter->messages.first().text;
    QVERIFY2(text.contains(path) && text.contains(QStringLiteral("這不是一般檔案")),
             qPrintable(text));
    QCOMPARE(commandTexts(), (QStringList{"記錄到檔案…", "記錄到檔案…"}));
}

// The failure is found inside a polling tick; its one message follows once
// the tick is over, and the rounds after it write and report nothing.
void RecordingTest::fullDiskStopsTheRecordingWithOneMessage() {
    SmallDisk disk;
    if (!disk.mounted)
        QSKIP("cannot mount a 16 KB tmpfs here (the test needs root)");
    const QString path = disk.path(QStringLiteral("run.csv"));
    m_prompter->fileAnswers << path;
    action()->trigger();
    QVERIFY(recording().recording());
    disk.fill();
    for (int round = 0; round < 2000 && recording().recording(); ++round)
        roundCompleted();
    QVERIFY(!recording().recording());
    QVERIFY(m_prompter->messages.isEmpty());
    QCoreApplication::processEvents();
    for (int round = 0; round < 5; ++round)
        roundCompleted();
    QCoreApplication::processEvents();
    QCOMPARE(m_prompter->messages.size(), 1);
    const FakePrompter::Message message = m_prompter->messages.first();
    QCOMPARE(message.title, QStringLiteral("錯誤訊息"));
    QCOMPARE(message.icon, Prompter::Icon::Critical);
    QVERIFY2(message.text.contains(path) && message.text.contains(QStringLiteral("磁碟空間不足（")),
             qPrintable(message.text));
    QCOMPARE(commandTexts(), (QStringList{"記錄到檔案…", "記錄到檔案…"}));
    QVERIFY(panel()->isHidden());
}

void RecordingTest::exitClosesTheRecording() {
    const QString path = m_dir.filePath(QStringLiteral("run.csv"));
    m_prompter->fileAnswers << path;
    action()->trigger();
    roundCompleted();
    m_window->Exit_Click();
    QVERIFY(!recording().recording());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("\r\n"), 2);
}

QTEST_MAIN(RecordingTest)
#include "tst_recording.moc"
