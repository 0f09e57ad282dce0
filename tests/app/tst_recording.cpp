#include "answeringdrive.h"
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "mainwindow.h"
#include "recordingcommand.h"
#include "smalldisk.h"
#include "valuelabel.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTabWidget>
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
    void recordedChannelsKeepTheirValuesOnEveryPage();
    void stoppingAwayFromTheMonitorPageUnticksTheBoxes();
    void nothingTickedStartsNoRecording();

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
    QCheckBox* box(int box) const {
        return m_window->findChild<QCheckBox*>(QStringLiteral("Check1(%1)").arg(box));
    }
    QList<int> tickedBoxes() const {
        QList<int> boxes;
        for (int b = 1; b <= 14; ++b)
            if (box(b)->isChecked())
                boxes << b;
        return boxes;
    }
    // The user picks a tab.
    void showTab(int tab) const {
        m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(tab);
    }
    // The simulated drive answers; the test runs the version read and then
    // ticks the polling itself.
    void connectDrive();
    void tick();
    // Ticks until `rows` rows are recorded (false if they never come).
    bool tickUntilRows(int rows);

    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_dir;
    std::unique_ptr<AnsweringDrive> m_drive;
};

void RecordingTest::connectDrive() {
    m_window->timer(5).stop();
    m_drive = std::make_unique<AnsweringDrive>();
    m_drive->answered = m_port->written.size();
    m_drive->model.setWord(0x02, 0x4000); // 3000.00 rpm
    m_drive->model.setWord(0x17, 1234);   // 123.40 %
    for (int step = 0; step < 40 && !m_window->timer(1).isActive(); ++step) {
        m_drive->answer(*m_port);
        m_window->polling().Timer5_Timer();
        m_drive->answer(*m_port);
    }
    QVERIFY(m_window->timer(1).isActive());
    m_window->timer(1).stop();
}

void RecordingTest::tick() {
    const qsizetype before = m_port->written.size();
    m_drive->answer(*m_port);
    m_window->polling().Timer1_Timer();
    m_drive->answer(*m_port);
    // A request held back until the line has drained goes out on a later tick.
    if (m_port->written.size() == before)
        QTest::qWait(1);
}

bool RecordingTest::tickUntilRows(int rows) {
    for (int step = 0; step < 600 && recording().rows() < rows; ++step)
        tick();
    return recording().rows() >= rows;
}

void RecordingTest::init() {
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{}, QString());
    m_window->Form_Load();
    m_prompter->messages.clear();
}

void RecordingTest::cleanup() {
    m_drive.reset();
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

// The way the user met it: 選取全部, 記錄到檔案…, the system page, back to the
// monitor page. Every row holds every channel's value, on whichever page it
// was read, and the status bar counts exactly the rows in the file.
void RecordingTest::recordedChannelsKeepTheirValuesOnEveryPage() {
    connectDrive();
    m_window->selection().Option1_GotFocus(1);
    m_window->selection().Option1_GotFocus(0);
    const QString path = m_dir.filePath(QStringLiteral("run.csv"));
    m_prompter->fileAnswers << path;
    action()->trigger();
    QVERIFY(recording().recording());
    QVERIFY(tickUntilRows(2));

    showTab(2);
    QCOMPARE(tickedBoxes().size(), 14);
    QVERIFY(!box(1)->isEnabled());
    QVERIFY(tickUntilRows(4));
    // The page was read as ever.
    QVERIFY(m_window->line().PageReadDone);

    showTab(0);
    QCOMPARE(tickedBoxes().size(), 14);
    QVERIFY(tickUntilRows(6));
    action()->trigger();
    QVERIFY(!recording().recording());
    QVERIFY(box(1)->isEnabled());
    QCOMPARE(tickedBoxes().size(), 14);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 1 + recording().rows());
    QVERIFY(lines.first().contains(QStringLiteral("編碼器脈波累積量")));
    for (qsizetype row = 1; row < lines.size(); ++row) {
        const QStringList fields = lines.at(row).split(QLatin1Char(','));
        QCOMPARE(fields.size(), 15);
        QVERIFY2(!fields.contains(QString()), qPrintable(lines.at(row)));
        QCOMPARE(fields.at(1), QStringLiteral("3000.00"));
        QCOMPARE(fields.at(5), QStringLiteral("123.40"));
    }
}

// Once the recording is over the page's rule holds again: away from the
// monitor page no channel stays ticked.
void RecordingTest::stoppingAwayFromTheMonitorPageUnticksTheBoxes() {
    m_window->selection().Option1_GotFocus(1);
    box(3)->setChecked(true);
    box(9)->setChecked(true);
    m_prompter->fileAnswers << m_dir.filePath(QStringLiteral("run.csv"));
    action()->trigger();
    QCOMPARE(recording().channels(), (QList<int>{2, 8}));
    showTab(3);
    QCOMPARE(tickedBoxes(), (QList<int>{3, 9}));
    action()->trigger();
    QCOMPARE(tickedBoxes(), QList<int>{});
    QVERIFY(box(3)->isEnabled());
    QCOMPARE(m_window->selection().selectedBoxes(), QList<int>{});
}

void RecordingTest::nothingTickedStartsNoRecording() {
    m_window->selection().Option1_GotFocus(1);
    m_prompter->fileAnswers << m_dir.filePath(QStringLiteral("run.csv"));
    action()->trigger();
    QVERIFY(!recording().recording());
    QCOMPARE(m_prompter->fileAnswers.size(), 1); // no file was asked for
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages.first().title, QStringLiteral("注意"));
    QCOMPARE(m_prompter->messages.first().text,
             QStringLiteral("沒有勾選任何通道。請先在「狀態監控」頁勾選要記錄的通道。"));
}

QTEST_MAIN(RecordingTest)
#include "tst_recording.moc"
