#include "fakeprompter.h"
#include "fakeserialport.h"
#include "mainwindow.h"
#include "splashwindow.h"
#include "trendchartwindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QPointer>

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
    void aboutShowsTheSplashWithoutASecondMainWindow();

private:
    QAction* action(const char* name) { return m_window->findChild<QAction*>(name); }

    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

void MainWindowTest::init() {
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{},
                                            m_dir->filePath(QStringLiteral("help.html")));
}

void MainWindowTest::cleanup() {
    m_window.reset();
    m_prompter.reset();
    m_port.reset();
    m_dir.reset();
}

void MainWindowTest::captionTabsAndStatusBarAsDesigned() {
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
    for (int i = 1; i <= 5; ++i) {
        auto* panel = m_window->findChild<QLabel*>(QStringLiteral("Panels(%1)").arg(i));
        QVERIFY(panel);
        panels << panel->text();
    }
    QCOMPARE(panels, (QStringList{"目前狀態：", "", "控制模式", "參數版本", "連線狀態"}));
}

void MainWindowTest::menusHaveEveryItemWithCaptionAndShortcut() {
    // menu / item name, caption, shortcut; "-" marks a separator.
    const QList<QStringList> expected = {
        {"File", "檔案(&F)", ""},
        {"Read", "從QX讀取", "Ctrl+O"},
        {"Write", "寫入QX", "Ctrl+A"},
        {"-", "", ""},
        {"Exit", "離開", "Ctrl+E"},
        {"View", "檢視(&V)", ""},
        {"Chart", "圖表", ""},
        {"Alarm_State", "Alarm狀況", ""},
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
    QCOMPARE(actual, expected);
}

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

    m_window->Form_Load();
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
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    portButton->trigger();
    QCOMPARE(m_port->events, eventsBefore);
    QVERIFY(m_prompter->messages.isEmpty());

    // Its drop-down entries choose the port.
    portButton->menu()->actions().at(1)->trigger();
    QCOMPARE(m_port->events.last(), QStringLiteral("open /dev/ttyS1"));
}

void MainWindowTest::startUpBuildsTablesOpensCom1AndStartsTheVersionTimer() {
    const QList<int> intervals = {25, 20, 20, 20, 20};
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(m_window->timer(i).interval(), intervals[i - 1]);
        QCOMPARE(m_window->timer(i).timerType(), Qt::PreciseTimer);
        QVERIFY(!m_window->timer(i).isActive());
    }
    m_window->Form_Load();
    QCOMPARE(m_window->tables().RegisterTable[121].ReadFrame, QStringLiteral("R5A800"));
    QCOMPARE(m_window->tables().MonitorTable[28].ReadFrame, QStringLiteral("R530EA"));
    QCOMPARE(m_port->events, QStringList{QStringLiteral("open /dev/ttyS0")});
    QVERIFY(m_window->session().Com1Selected());
    QVERIFY(action("COM1")->isChecked());
    QVERIFY(!action("COM2")->isChecked());
    QVERIFY(!m_window->timer(1).isActive());
    QVERIFY(!m_window->timer(2).isActive());
    QVERIFY(!m_window->timer(3).isActive());
    QVERIFY(!m_window->timer(4).isActive());
    QVERIFY(m_window->timer(5).isActive());
}

void MainWindowTest::portChoiceMovesTheCheckMark() {
    m_window->Form_Load();
    action("COM2")->trigger();
    QVERIFY(!action("COM1")->isChecked());
    QVERIFY(action("COM2")->isChecked());
    // Choosing the open port again keeps its check mark (a checkable action
    // would otherwise toggle itself off).
    action("COM2")->trigger();
    QVERIFY(action("COM2")->isChecked());
    QCOMPARE(m_port->events,
             (QStringList{"open /dev/ttyS0", "close", "open /dev/ttyS1"}));
}

void MainWindowTest::failedStartUpOpenLeavesNoCheckMarkAndKeepsRunning() {
    m_port->failOpenWith = SerialPort::Failure::NotFound;
    m_window->Form_Load();
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages.first().title, QStringLiteral("錯誤訊息"));
    QVERIFY(!action("COM1")->isChecked());
    QVERIFY(!action("COM2")->isChecked());
    QVERIFY(m_window->timer(5).isActive());
}

void MainWindowTest::exitAndCloseBoxCloseThePortAndEnd() {
    for (bool viaCloseBox : {false, true}) {
        cleanup();
        init();
        m_window->show();
        m_window->Form_Load();
        QSignalSpy ended(m_window.get(), &MainWindow::programEnded);
        if (viaCloseBox)
            m_window->close();
        else
            action("Exit")->trigger();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_port->isOpen());
        QCOMPARE(m_port->events.last(), QStringLiteral("close"));
        for (int i = 1; i <= 5; ++i)
            QVERIFY(!m_window->timer(i).isActive());
        QVERIFY(m_prompter->messages.isEmpty());
    }
}

void MainWindowTest::helpShowsThePageOrSaysItIsMissing() {
    action("Description")->trigger();
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages.first().title, QStringLiteral("錯誤訊息"));
    QVERIFY(m_prompter->messages.first().text.contains(m_dir->filePath("help.html")));

    QFile page(m_dir->filePath(QStringLiteral("help.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>說明內容</h1></body></html>");
    page.close();
    QCOMPARE(action("Description")->shortcut(), QKeySequence(Qt::Key_F1));
    action("Description")->trigger();
    QCOMPARE(m_prompter->messages.size(), 1);
    auto* help = m_window->findChild<QWidget*>(QStringLiteral("HelpWindow"));
    QVERIFY(help);
    QVERIFY(help->isVisible());
    auto* text = help->findChild<QTextBrowser*>();
    QVERIFY(text->toPlainText().contains(QStringLiteral("說明內容")));
}

void MainWindowTest::chartOpensOnTheMonitorPageAndClosesCleanly() {
    m_window->Form_Load();
    m_window->show();
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    tabs->setCurrentIndex(3);
    action("Chart")->trigger();
    QPointer<TrendChartWindow> chart = m_window->chart();
    QVERIFY(chart);
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->objectName(), QStringLiteral("Form4"));
    QVERIFY(m_window->line().ChartOpen);
    QCOMPARE(tabs->currentIndex(), 0);
    // A second command shows the same window and the monitor page again.
    tabs->setCurrentIndex(2);
    action("Chart")->trigger();
    QCOMPARE(m_window->chart(), chart.data());
    QCOMPARE(tabs->currentIndex(), 0);
    chart->close();
    QTRY_VERIFY(!chart);
    QVERIFY(!m_window->line().ChartOpen);
    QVERIFY(!m_window->chart());
}

void MainWindowTest::aboutShowsTheSplashWithoutASecondMainWindow() {
    action("About")->trigger();
    auto* about = m_window->findChild<SplashWindow*>(QStringLiteral("Form6"));
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QVERIFY(SplashWindow::ShowingAbout);
    QSignalSpy handOver(about, &SplashWindow::handOver);
    about->Skip();
    QVERIFY(!about->Timer2.isActive());
    QCOMPARE(handOver.count(), 0);
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
