/*
 * Tests the main window over a fake serial port, a fake prompter and a temporary directory that
 * holds the help page path: its captions, menus, toolbar, port choice, shutdown, child windows,
 * translation, and how it reacts to a lost or silent link. init builds a fresh window for every
 * test without calling Form_Load, so each test that needs the tables, the open COM1 port or the
 * running timers calls it itself. Timers are mostly not left to fire: tests call the polling,
 * transfer and diagnosis tick methods directly and feed bytes into the fake port, so every step
 * happens in a known order. Messages meant for the user are read back from the prompter's recorded
 * list.
 */
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "iopage.h"
#include "language.h"
#include "mainwindow.h"
#include "splashwindow.h"
#include "trafficwindow.h"
#include "trendchartwindow.h"
#include "valuelabel.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <memory>

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void captionTabsAndStatusBarAsDesigned();
    void menusHaveEveryItemWithCaptionAndShortcut();
    void fastTransferItemSwitchesBothTransfers();
    void toolbarHasItsEightPositions();
    void startUpBuildsTablesOpensCom1AndStartsTheVersionTimer();
    void portChoiceMovesTheCheckMark();
    void failedStartUpOpenLeavesNoCheckMarkAndKeepsRunning();
    void exitAndCloseBoxCloseThePortAndEnd();
    void helpShowsThePageOrSaysItIsMissing();
    void chartOpensOnTheMonitorPageAndClosesCleanly();
    void trafficWindowIsOneAndKeepsRecordingWhileClosed();
    void aboutShowsTheSplashWithoutASecondMainWindow();
    void switchesToEnglishAndBackToTheSameChinese();
    void unplugShowsTheLinkDownAndEndsATransfer_data();
    void unplugShowsTheLinkDownAndEndsATransfer();
    void valuesTheDriveNoLongerConfirmsAreGreyed_data();
    void valuesTheDriveNoLongerConfirmsAreGreyed();
    void lineNoteNamesWhatCameBackOnce_data();
    void lineNoteNamesWhatCameBackOnce();

private:
    // Looks an action up by object name anywhere under the window; returns null when no action has
    // that name.
    QAction* action(const char* name) { return m_window->findChild<QAction*>(name); }
    QStringList captions() const;
    QStringList spokenNames() const;

    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    // The help page path handed to the window lies inside this directory; the file itself exists
    // only once the help test writes it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

void MainWindowTest::init() {
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    m_dir = std::make_unique<QTemporaryDir>();
    // help.html is not created here, so the Description command starts out reporting a missing
    // page.
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{},
                                            m_dir->filePath(QStringLiteral("help.html")));
}

void MainWindowTest::cleanup() {
    m_window.reset();
    m_prompter.reset();
    m_port.reset();
    // The directory is removed last, after the window that was given a path inside it.
    m_dir.reset();
}

void MainWindowTest::captionTabsAndStatusBarAsDesigned() {
    // The leading space belongs to the expected caption.
    QCOMPARE(m_window->windowTitle(), QStringLiteral(" QX通訊軟體"));

    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    QVERIFY(tabs);
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    QCOMPARE(captions, (QStringList{"狀態監控", "I/O監控", "系統參數", "位置參數", "速度參數",
                                    "扭力參數", "直接輸入"}));

    QVERIFY(m_window->findChild<QStatusBar*>(QStringLiteral("StatusBar1")));
    QStringList panels;
    // Status panels are numbered 1 to 5; the second is expected to be empty.
    for (int i = 1; i <= 5; ++i) {
        auto* panel = m_window->findChild<QLabel*>(QStringLiteral("Panels(%1)").arg(i));
        QVERIFY(panel);
        panels << panel->text();
    }
    QCOMPARE(panels, (QStringList{"目前狀態：", "", "控制模式", "參數版本", "連線狀態"}));
}

void MainWindowTest::menusHaveEveryItemWithCaptionAndShortcut() {
    // menu / item name, caption, shortcut; "-" marks a separator. The
    // program's own items follow the designed ones of their menu, and 離開
    // stays last below its separator.
    const QList<QStringList> expected = {
        {"File", "檔案(&F)", ""},
        {"Read", "從QX讀取", "Ctrl+O"},
        {"Write", "寫入QX", "Ctrl+A"},
        {"Record", "記錄到檔案…", ""},
        {"-", "", ""},
        {"Exit", "離開", "Ctrl+E"},
        {"View", "檢視(&V)", ""},
        {"Chart", "圖表", ""},
        {"Alarm_State", "Alarm狀況", ""},
        {"Traffic", "通訊記錄", "Ctrl+L"},
        {"Select", "設定(&S)", ""},
        {"Communication", "通訊埠選擇", ""},
        {"COM1", "COM1", ""},
        {"COM2", "COM2", ""},
        {"FastTransfer", "快速傳輸", ""},
        {"PortSettings", "通訊埠設定…", ""},
        {"Help", "說明(&H)", ""},
        {"Description", "說明檔", "F1"},
        {"-", "", ""},
        {"About", "關於我們", ""},
    };
    // Builds rows of the same shape as expected: one row per menu with its title, then one per
    // item, recursing into submenus so COM1 and COM2 follow Communication.
    QList<QStringList> actual;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        actual << QStringList{menu->objectName(), menu->title(), ""};
        for (QAction* a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (a->isSeparator())
                actual << QStringList{"-", "", ""};
            else
                actual << QStringList{a->objectName(), a->text(), a->shortcut().toString()};
        }
    };
    for (QAction* top : m_window->menuBar()->actions())
        walk(top->menu());
    // Whole lists are compared, so an item added, dropped or moved anywhere fails, not only a
    // wrong caption.
    QCOMPARE(actual, expected);
}

// One checkable action sets the fast flag on both the read-all and the write-all transfer; a
// second trigger returns both to normal.
void MainWindowTest::fastTransferItemSwitchesBothTransfers() {
    auto* fast = m_window->findChild<QAction*>(QStringLiteral("FastTransfer"));
    QVERIFY(fast->isCheckable());
    QVERIFY(!fast->isChecked());
    QVERIFY(!m_window->readAll().fast());
    fast->trigger();
    QVERIFY(m_window->readAll().fast());
    QVERIFY(m_window->writeAll().fast());
    fast->trigger();
    QVERIFY(!m_window->readAll().fast());
    QVERIFY(!m_window->writeAll().fast());
}

void MainWindowTest::toolbarHasItsEightPositions() {
    auto* toolbar = m_window->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    QVERIFY(toolbar);
    QStringList texts;
    for (QAction* a : toolbar->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(texts, (QStringList{"從QX讀取", "寫入QX", "-", "通訊埠選擇", "圖表", "Alarm狀況", "-",
                                 "離開"}));

    // Form_Load fills the drop-down menu of the port button with COM1 and COM2.
    m_window->Form_Load();
    // Index 3 is the action right after the first separator, the port choice entry.
    QAction* portButton = toolbar->actions().at(3);
    QVERIFY(portButton->menu());
    QStringList entries;
    for (QAction* a : portButton->menu()->actions())
        entries << a->text();
    QCOMPARE(entries, (QStringList{"COM1", "COM2"}));

    // Pressing the button itself does nothing.
    const QStringList eventsBefore = m_port->events;
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(portButton));
    QVERIFY(button);
    // In MenuButtonPopup mode the main part of the button triggers the action and only its arrow
    // opens the menu.
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    portButton->trigger();
    // An unchanged event list shows the trigger neither opened nor closed the port.
    QCOMPARE(m_port->events, eventsBefore);
    QVERIFY(m_prompter->messages.isEmpty());

    // Its drop-down entries choose the port.
    portButton->menu()->actions().at(1)->trigger();
    // Entry 1 is COM2, which opens the second device of the default port map.
    QCOMPARE(m_port->events.last(), QStringLiteral("open /dev/ttyS1"));
}

void MainWindowTest::startUpBuildsTablesOpensCom1AndStartsTheVersionTimer() {
    // Expected intervals for timer(1) to timer(5), indexed by i - 1; all of them must be precise
    // and stopped before Form_Load.
    const QList<int> intervals = {25, 20, 20, 20, 20};
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(m_window->timer(i).interval(), intervals[i - 1]);
        QCOMPARE(m_window->timer(i).timerType(), Qt::PreciseTimer);
        QVERIFY(!m_window->timer(i).isActive());
    }
    m_window->Form_Load();
    // Two spot checks that Form_Load has filled the register and monitor tables with their read
    // frames.
    QCOMPARE(m_window->tables().RegisterTable[121].ReadFrame, QStringLiteral("R5A800"));
    QCOMPARE(m_window->tables().MonitorTable[28].ReadFrame, QStringLiteral("R530EA"));
    // Start-up opens only the first device and nothing else.
    QCOMPARE(m_port->events, QStringList{QStringLiteral("open /dev/ttyS0")});
    QVERIFY(m_window->session().Com1Selected());
    QVERIFY(action("COM1")->isChecked());
    QVERIFY(!action("COM2")->isChecked());
    QVERIFY(!m_window->timer(1).isActive());
    QVERIFY(!m_window->timer(2).isActive());
    QVERIFY(!m_window->timer(3).isActive());
    QVERIFY(!m_window->timer(4).isActive());
    // Of the five timers only the fifth is started by Form_Load.
    QVERIFY(m_window->timer(5).isActive());
}

void MainWindowTest::portChoiceMovesTheCheckMark() {
    m_window->Form_Load();
    // Switching closes the open port before opening the other, as the event list below shows.
    action("COM2")->trigger();
    QVERIFY(!action("COM1")->isChecked());
    QVERIFY(action("COM2")->isChecked());
    // Choosing the open port again keeps its check mark (a checkable action
    // would otherwise toggle itself off).
    action("COM2")->trigger();
    QVERIFY(action("COM2")->isChecked());
    // The repeated COM2 trigger adds no event, so choosing the port already open neither closes
    // nor reopens it.
    QCOMPARE(m_port->events, (QStringList{"open /dev/ttyS0", "close", "open /dev/ttyS1"}));
}

void MainWindowTest::failedStartUpOpenLeavesNoCheckMarkAndKeepsRunning() {
    // The fake refuses the next open with a not-found failure.
    m_port->failOpenWith = SerialPort::Failure::NotFound;
    m_window->Form_Load();
    // Exactly one error message reports the failed open, and neither port item is checked
    // afterwards.
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages.first().title, QStringLiteral("錯誤訊息"));
    QVERIFY(!action("COM1")->isChecked());
    QVERIFY(!action("COM2")->isChecked());
    // The version timer still runs, so the program carries on without an open port.
    QVERIFY(m_window->timer(5).isActive());
}

void MainWindowTest::exitAndCloseBoxCloseThePortAndEnd() {
    // Runs the same checks for the Exit command and for the close box; each pass rebuilds the
    // window because the previous pass ended the program.
    for (bool viaCloseBox : {false, true}) {
        cleanup();
        init();
        // Shown first so close() acts on a visible window that sends a close event.
        m_window->show();
        m_window->Form_Load();
        // programEnded must fire exactly once for either way out.
        QSignalSpy ended(m_window.get(), &MainWindow::programEnded);
        if (viaCloseBox)
            m_window->close();
        else
            action("Exit")->trigger();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_port->isOpen());
        QCOMPARE(m_port->events.last(), QStringLiteral("close"));
        // Every one of the five timers is stopped, and no message is shown while ending.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(!m_window->timer(i).isActive());
        QVERIFY(m_prompter->messages.isEmpty());
    }
}

void MainWindowTest::helpShowsThePageOrSaysItIsMissing() {
    // With no file yet, the error message names the full path that was looked for.
    action("Description")->trigger();
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages.first().title, QStringLiteral("錯誤訊息"));
    QVERIFY(m_prompter->messages.first().text.contains(m_dir->filePath("help.html")));

    QFile page(m_dir->filePath(QStringLiteral("help.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>說明內容</h1></body></html>");
    page.close();
    // F1 is bound to the Description action.
    QCOMPARE(action("Description")->shortcut(), QKeySequence(Qt::Key_F1));
    action("Description")->trigger();
    // Still one message in total: this time the page was shown instead of an error.
    QCOMPARE(m_prompter->messages.size(), 1);
    auto* help = m_window->findChild<QWidget*>(QStringLiteral("HelpWindow"));
    QVERIFY(help);
    QVERIFY(help->isVisible());
    // The page is loaded into a QTextBrowser inside the help window, so its heading text appears
    // in the plain text.
    auto* text = help->findChild<QTextBrowser*>();
    QVERIFY(text->toPlainText().contains(QStringLiteral("說明內容")));
}

void MainWindowTest::chartOpensOnTheMonitorPageAndClosesCleanly() {
    m_window->Form_Load();
    m_window->show();
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    // Starting from another tab shows that the chart command brings back the first, monitor, page.
    tabs->setCurrentIndex(3);
    action("Chart")->trigger();
    // A QPointer becomes null once the window is deleted, which the QTRY_VERIFY below waits for.
    QPointer<TrendChartWindow> chart = m_window->chart();
    QVERIFY(chart);
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->objectName(), QStringLiteral("Form4"));
    // ChartOpen in the line state is set while the chart window is open.
    QVERIFY(m_window->line().ChartOpen);
    QCOMPARE(tabs->currentIndex(), 0);
    // A second command shows the same window and the monitor page again.
    tabs->setCurrentIndex(2);
    action("Chart")->trigger();
    QCOMPARE(m_window->chart(), chart.data());
    QCOMPARE(tabs->currentIndex(), 0);
    chart->close();
    // Deletion happens later through the event loop, so the check is retried until the pointer
    // clears; then ChartOpen is false and chart() returns null.
    QTRY_VERIFY(!chart);
    QVERIFY(!m_window->line().ChartOpen);
    QVERIFY(!m_window->chart());
}

void MainWindowTest::trafficWindowIsOneAndKeepsRecordingWhileClosed() {
    m_window->Form_Load();
    QVERIFY(!m_window->trafficWindow()); // nothing listens before it is first opened
    action("Traffic")->trigger();
    TrafficWindow* traffic = m_window->trafficWindow();
    QVERIFY(traffic);
    QVERIFY(traffic->isVisible());
    QVERIFY(traffic->isWindow());
    // The traffic window is its own non-modal top-level window, so the main window stays enabled
    // while it is open.
    QVERIFY(!traffic->isModal());
    QVERIFY(m_window->isEnabled());
    traffic->close();
    QVERIFY(!traffic->isVisible());
    // A frame sent while the window is closed still reaches its recorder.
    m_window->session().send(QStringLiteral("R530EA"));
    QTimer& batch = traffic->batchTimer();
    QVERIFY(batch.isActive());
    // Rather than waiting, a timer event carrying the batch timer's id is sent directly; QTimer
    // treats it as a timeout, so the batch is flushed into the model at once.
    QTimerEvent timeout(batch.timerId());
    QCoreApplication::sendEvent(&batch, &timeout);
    action("Traffic")->trigger();
    QCOMPARE(m_window->trafficWindow(), traffic);
    QVERIFY(traffic->isVisible());
    // Reopening shows the same window with the one recorded row, decoded as a read of register
    // 0x30.
    QCOMPARE(traffic->model().rowCount(), 1);
    QCOMPARE(traffic->model().index(0, TrafficModel::Decoded).data().toString(),
             QStringLiteral("讀取 0x30 控制模式"));
}

void MainWindowTest::aboutShowsTheSplashWithoutASecondMainWindow() {
    action("About")->trigger();
    auto* about = m_window->findChild<SplashWindow*>(QStringLiteral("Form6"));
    QVERIFY(about);
    QVERIFY(about->isVisible());
    // The static ShowingAbout flag is set once the splash is opened by the About command.
    QVERIFY(SplashWindow::ShowingAbout);
    QSignalSpy handOver(about, &SplashWindow::handOver);
    // Skipping stops Timer2 and emits no handOver, which is how the test sees that no second main
    // window is started.
    about->Skip();
    QVERIFY(!about->Timer2.isActive());
    QCOMPARE(handOver.count(), 0);
}

// Title, menus and items, toolbar, tabs and status panels, in order.
QStringList MainWindowTest::captions() const {
    // The title comes first, so it is element 0 of the returned list.
    QStringList texts{m_window->windowTitle()};
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        texts << menu->title();
        for (QAction* a : menu->actions())
            a->menu() ? walk(a->menu()) : void(texts << a->text());
    };
    for (QAction* top : m_window->menuBar()->actions())
        walk(top->menu());
    for (QAction* a : m_window->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->actions())
        texts << a->text();
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    // panelText is numbered from 1, like the panel object names.
    for (int panel = 1; panel <= 5; ++panel)
        texts << m_window->panelText(panel);
    return texts;
}

// What a screen reader hears for the bars and the panels (name and value)
// the polling has not written.
QStringList MainWindowTest::spokenNames() const {
    // The toolbar has no accessible name of its own here; its windowTitle is what is read for it.
    QStringList names{m_window->menuBar()->accessibleName(),
                      m_window->statusBar()->accessibleName(),
                      m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->accessibleName(),
                      m_window->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->windowTitle()};
    for (int panel = 1; panel <= 4; ++panel)
        names << QAccessible::queryAccessibleInterface(
                     m_window->findChild<QLabel*>(QStringLiteral("Panels(%1)").arg(panel)))
                     ->text(QAccessible::Name);
    return names;
}

void MainWindowTest::switchesToEnglishAndBackToTheSameChinese() {
    m_window->Form_Load();
    const QStringList chinese = captions();
    const QStringList chineseNames = spokenNames();
    Translations translations;
    // use() installs the English catalogue; delivering the posted LanguageChange events right away
    // lets every widget retranslate before the checks.
    QVERIFY(translations.use(Language::English));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

    const QStringList english = captions() + spokenNames();
    // Any Han character left in an English caption or spoken name fails with that text shown.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const QString& text : english)
        QVERIFY2(!text.contains(han), qPrintable(text));
    QCOMPARE(m_window->statusBar()->accessibleName(), QStringLiteral("Status bar"));
    // Index 4 is the first panel, heard as its name followed by its value, both "Status:" here.
    QCOMPARE(spokenNames().at(4), QStringLiteral("Status: Status:"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral(" QX Servo Drive Tool"));
    QCOMPARE(m_window->menuBar()->actions().first()->text(), QStringLiteral("&File"));
    QCOMPARE(action("Read")->text(), QStringLiteral("Read from QX"));
    QCOMPARE(action("Alarm_State")->text(), QStringLiteral("Alarm history"));
    QCOMPARE(m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->tabText(6),
             QStringLiteral("Direct access"));
    QCOMPARE(m_window->panelText(1), QStringLiteral("Status:"));
    QCOMPARE(m_window->panelText(3), QStringLiteral("Control mode"));
    // A text the polling writes is in English from then on.
    for (int tick = 0; tick < 12; ++tick)
        m_window->polling().Timer1_Timer();
    // After twelve unanswered polling ticks the link panel has been written in English.
    QCOMPARE(m_window->panelText(5), QStringLiteral("Not connected"));
    action("Description")->trigger();
    QCOMPARE(m_prompter->messages.size(), 1);
    // The help page is still missing, so the error is now reported in English as well.
    QCOMPARE(m_prompter->messages.first().title, QStringLiteral("Error"));
    QVERIFY(m_prompter->messages.first().text.startsWith(QStringLiteral("Help page not found:")));

    QVERIFY(translations.use(Language::Chinese));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Everything but the link panel the polling wrote meanwhile is Chinese again
    // at once; the next tick writes that panel in Chinese too.
    QCOMPARE(captions().mid(0, chinese.size() - 1), chinese.mid(0, chinese.size() - 1));
    QCOMPARE(spokenNames(), chineseNames);
    m_window->polling().Timer1_Timer();
    // One tick is enough to write the link panel in Chinese again.
    QCOMPARE(m_window->panelText(5), QStringLiteral("未連線"));
}

// Each row: whether a write-all or a read-all runs, and the exact ending its interruption message
// must have.
void MainWindowTest::unplugShowsTheLinkDownAndEndsATransfer_data() {
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("report");
    QTest::newRow("read-all")
        << false << "讀取中斷：通訊埠已關閉。已讀取 30 個暫存器（共 128 個），參數檔沒有儲存。";
    QTest::newRow("write-all")
        << true << "寫入中斷：通訊埠已關閉。驅動器已確認 30 個暫存器（共 128 個），其餘沒有寫入。";
}

// The adapter is pulled after the drive has answered 30 registers.
void MainWindowTest::unplugShowsTheLinkDownAndEndsATransfer() {
    QFETCH(bool, writing);
    QFETCH(QString, report);
    m_window->Form_Load();
    // A link is marked up so the unplug has a connection to lose.
    m_window->line().IsConnected = true;
    m_window->setPanelText(5, QStringLiteral("連線中"));
    // Builds a parameter file of 128 .DATA.W lines of H'0001, each tagged with a four-digit
    // upper-case hex register: i = 1 gives 0030, i = 128 gives 00AF.
    QString text = QStringLiteral(";\r\n");
    for (int i = 1; i <= 128; ++i)
        text += QStringLiteral("          .DATA.W    H'0001    ;%1       ;\r\n")
                    .arg(0x2F + i, 4, 16, QLatin1Char('0'))
                    .toUpper();
    QFile file(m_dir->filePath(QStringLiteral("in.HDT")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toLatin1());
    file.close();
    // Queued as the answer to the next file dialog; write-all takes it to load the file it sends.
    m_prompter->fileAnswers = {file.fileName()};
    // Both kinds are held through their common Transfer base, so running() and TransferIndex are
    // checked the same way.
    Transfer& transfer = writing ? static_cast<Transfer&>(m_window->writeAll())
                                 : static_cast<Transfer&>(m_window->readAll());
    if (writing)
        m_window->Write_Click();
    else
        m_window->Read_Click();
    QVERIFY(transfer.running());
    // Each round completes one register: writing runs the send tick and then feeds '%', reading
    // feeds a reply and then runs the receive tick; the loop ends once TransferIndex passes 30.
    while (transfer.TransferIndex <= 30) {
        if (writing) {
            m_window->writeAll().Timer2_Timer();
            m_port->feed("%");
        } else {
            m_port->feed("%000100");
            m_window->readAll().Timer3_Timer();
        }
    }
    // Qt's words for a hung-up line are often a stale error; the port keeps
    // only true ones, none here.
    m_port->failureTextValue.clear();
    // Simulates the adapter being pulled while the transfer is under way.
    m_port->raise(SerialPort::Failure::Unplugged);
    // At once no longer "連線中": the tool waits for the adapter to come back.
    QCOMPARE(m_window->panelText(5), QStringLiteral("重新連線中…"));
    QVERIFY(!m_window->line().IsConnected);
    QVERIFY(!transfer.running());
    QVERIFY(!m_window->line().SequenceRunning);
    // Timer 1 runs again after the failure while the transfer and any sequence have stopped.
    QVERIFY(m_window->timer(1).isActive());
    // One message: what happened to the port, and what the transfer had done.
    QCOMPARE(m_prompter->messages.size(), 1);
    const QString message = m_prompter->messages.first().text;
    QVERIFY2(message.contains(QStringLiteral("裝置已無法存取，可能是轉接器被拔除。")),
             qPrintable(message));
    QVERIFY2(message.endsWith(report), qPrintable(message));
    QVERIFY(m_prompter->fileAnswers.isEmpty() == writing); // read-all asks for no file to save
    // A later failure of the reopened port tells of no transfer.
    m_window->session().COM1_Click();
    m_port->raise(SerialPort::Failure::Unplugged);
    QCOMPARE(m_prompter->messages.size(), 2);
    QVERIFY(!m_prompter->messages.last().text.contains(report));
}

// The link is lost either by a port failure or by ten polling ticks that get no answer.
void MainWindowTest::valuesTheDriveNoLongerConfirmsAreGreyed_data() {
    QTest::addColumn<bool>("unplugged");
    QTest::newRow("port failed") << true;
    QTest::newRow("ten silent ticks") << false;
}

// After the link is lost, the mode, version and live values stay on screen
// as the last ones seen, but greyed; each turns current again when the
// drive reports it anew.
void MainWindowTest::valuesTheDriveNoLongerConfirmsAreGreyed() {
    QFETCH(bool, unplugged);
    m_window->Form_Load();
    // Finds a ValueLabel by object name; null if the name is missing or the widget is of another
    // type.
    const auto label = [this](const char* name) {
        return m_window->findChild<ValueLabel*>(QLatin1String(name));
    };
    ValueLabel* mode = label("Panels(3)");
    ValueLabel* version = label("Panels(4)");
    ValueLabel* speed = label("Label1(301)");
    // The value labels of the I/O page; the first stands in for one input state.
    const QList<ValueLabel*> states = m_window->findChild<IoPage*>()->findChildren<ValueLabel*>();
    QVERIFY(mode && version && speed && !states.isEmpty());
    ValueLabel* input = states.first();
    m_window->setPanelText(3, QStringLiteral("位置模式"));
    m_window->setPanelText(4, QStringLiteral("QX-V1.02"));
    m_window->setPanelText(5, QStringLiteral("連線中"));
    speed->showValue(QStringLiteral("3000.00"));
    input->showValue(QStringLiteral("ON"));
    // Red text marks the input as set, and losing the link must clear that style.
    input->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    const QList<ValueLabel*> driveValues{mode, version, speed, input};
    for (ValueLabel* value : driveValues)
        QVERIFY(value->isCurrent() && value->isEnabled());

    if (unplugged) {
        m_port->raise(SerialPort::Failure::Unplugged);
    } else {
        for (int tick = 0; tick < 10; ++tick)
            m_window->polling().Timer1_Timer();
        // Ten silent ticks are enough for the link panel to read 未連線.
        QCOMPARE(m_window->panelText(5), QStringLiteral("未連線"));
    }
    for (ValueLabel* value : driveValues) {
        QVERIFY2(!value->isCurrent() && !value->isEnabled(), qPrintable(value->objectName()));
    }
    // The last values stay readable; an input is no longer marked ON in red.
    QCOMPARE(mode->text(), QStringLiteral("位置模式"));
    QCOMPARE(version->text(), QStringLiteral("QX-V1.02"));
    QCOMPARE(speed->text(), QStringLiteral("3000.00"));
    QVERIFY(input->styleSheet().isEmpty());
    // Panels 1 and 5 stay current: only values that come from the drive are greyed.
    QVERIFY(label("Panels(1)")->isCurrent());
    QVERIFY(label("Panels(5)")->isCurrent());

    // The drive answers again: what it reports is current, even the same text.
    m_window->setPanelText(3, QStringLiteral("位置模式"));
    speed->showValue(QStringLiteral("3000.00"));
    QVERIFY(mode->isCurrent() && mode->isEnabled());
    QVERIFY(speed->isCurrent() && speed->isEnabled());
    // The version was not reported again, so it stays greyed.
    QVERIFY(!version->isCurrent());
}

void MainWindowTest::lineNoteNamesWhatCameBackOnce_data() {
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QString>("note");
    // echo returns exactly the frame that was sent; the garbage row is a byte string that fits no
    // reply format.
    QTest::newRow("echo") << QByteArray("R5A800") << "驅動器沒有回覆：只收到送出命令的回音。";
    QTest::newRow("garbage") << QByteArray("\x7f?\x7f?\x7f?\x7f")
                             << "驅動器沒有可用的回覆：收到的資料都不符合回覆的格式。";
}

// Characters come back but no usable reply: the status bar says what came,
// after the five panels, once, and never as a message box.
void MainWindowTest::lineNoteNamesWhatCameBackOnce() {
    QFETCH(QByteArray, piece);
    QFETCH(QString, note);
    m_window->show();
    m_window->Form_Load();
    auto* shown = m_window->findChild<QLabel*>(QStringLiteral("LineNote"));
    QVERIFY(shown);
    // The note label stays hidden until the diagnosis has something to say.
    QVERIFY(!shown->isVisible());
    QVERIFY(m_window->diagnosis().Timer.isActive());
    QSignalSpy changed(&m_window->diagnosis(), &LineDiagnosis::noteChanged);
    m_window->polling().Timer5_Timer(); // the version read asks for register 0xA8
    // The version read must be the last frame written, so an echo of exactly that frame can be
    // recognised.
    QCOMPARE(m_port->written.last(), QByteArray("R5A800"));
    m_port->feed(piece);
    // The diagnosis is ticked by hand instead of by its running timer.
    m_window->diagnosis().Tick();
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), note);
    QCOMPARE(shown->accessibleName(), QStringLiteral("線路狀況"));
    m_port->feed(piece);
    m_window->diagnosis().Tick();
    // The same piece a second time leaves the note unchanged, so noteChanged has fired only once.
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_prompter->messages.isEmpty());
    // Panel 4 keeps its plain label, so no version was taken from what came back.
    QCOMPARE(m_window->panelText(4), QStringLiteral("參數版本"));
    // A change of language shows the note in the new one.
    Translations translations;
    QVERIFY(translations.use(Language::English));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QVERIFY2(!shown->text().isEmpty() && !shown->text().contains(han), qPrintable(shown->text()));
    QVERIFY(translations.use(Language::Chinese));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(shown->text(), note);
    // A port that is closed takes its note with it.
    m_window->session().COM2_Click();
    QVERIFY(!shown->isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
