#include "mainwindow.h"

#include "alarmwindow.h"
#include "directpage.h"
#include "helpwindow.h"
#include "iopage.h"
#include "iosignals.h"
#include "monitorpage.h"
#include "parameterpages.h"
#include "portsettings.h"
#include "portsettingsdialog.h"
#include "progressdialog.h"
#include "prompter.h"
#include "recordingcommand.h"
#include "splashwindow.h"
#include "trafficwindow.h"
#include "trendchartwindow.h"
#include "valuelabel.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const kTabCaptions[7] = {
    QT_TRANSLATE_NOOP("MainWindow", "狀態監控"), QT_TRANSLATE_NOOP("MainWindow", "I/O監控"),
    QT_TRANSLATE_NOOP("MainWindow", "系統參數"), QT_TRANSLATE_NOOP("MainWindow", "位置參數"),
    QT_TRANSLATE_NOOP("MainWindow", "速度參數"), QT_TRANSLATE_NOOP("MainWindow", "扭力參數"),
    QT_TRANSLATE_NOOP("MainWindow", "直接輸入"),
};

struct PanelDesign {
    const char* text;
    const char* spokenName; // what a screen reader calls the panel
    int minimumWidth;
    int stretch;
};

constexpr int kAlarmPanel = 2;
constexpr int kModePanel = 3;
constexpr int kVersionPanel = 4;
constexpr int kLinkPanel = 5;

const PanelDesign kPanels[5] = {
    {QT_TRANSLATE_NOOP("MainWindow", "目前狀態："), QT_TRANSLATE_NOOP("MainWindow", "目前狀態"), 90,
     0},
    {"", QT_TRANSLATE_NOOP("MainWindow", "目前警報"), 220, 1},
    {QT_TRANSLATE_NOOP("MainWindow", "控制模式"), QT_TRANSLATE_NOOP("MainWindow", "控制模式"), 110,
     0},
    {QT_TRANSLATE_NOOP("MainWindow", "參數版本"), QT_TRANSLATE_NOOP("MainWindow", "參數版本"), 160,
     0},
    {QT_TRANSLATE_NOOP("MainWindow", "連線狀態"), QT_TRANSLATE_NOOP("MainWindow", "連線狀態"), 90,
     0},
};

// The source text of a caption stays with its menu or action, so that a
// change of language can show it again in the new one.
const char* const kSourceText = "sourceText";

const char* const kPortChoice = QT_TRANSLATE_NOOP("MainWindow", "通訊埠選擇");
const char* const kTitle = QT_TRANSLATE_NOOP("MainWindow", " QX通訊軟體");

QAction* addItem(QMenu* menu, const char* name, const char* caption,
                 const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(MainWindow::tr(caption));
    action->setProperty(kSourceText, QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(MainWindow::tr(caption));
    menu->setProperty(kSourceText, QString::fromUtf8(caption));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

} // namespace

MainWindow::MainWindow(SerialPort& port, Prompter& prompter, PortMap ports, QString helpPath,
                       QWidget* parent)
    : QMainWindow(parent), m_prompter(prompter), m_helpPath(std::move(helpPath)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr(kTitle));
    buildMenus();
    buildToolbar();
    buildStatusBar();
    buildTabs();
    buildLogic(port, std::move(ports));
    buildRecording();
    connect(&m_drive->session(), &SerialSession::selectionChanged, this,
            &MainWindow::showPortSelection);
    for (int number : {1, 2})
        m_portAssignment.setIdentity(number,
                                     PortIdentity{m_drive->session().ports().device(number)});
    buildReconnector();
    showPortDevices();
    nameForScreenReaders();
    resize(820, 640);
}

MainWindow::~MainWindow() {
    // The widgets outlive the logic objects by a little while the window is
    // torn down; focus moves then must not reach logic that is gone.
    m_parameterPages->setEditor(nullptr);
    m_directPage->setLogic(nullptr);
    m_monitorPage->setSelection(nullptr);
    m_tabs->tabBar()->removeEventFilter(this);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

// The window's own captions in the language installed now. The status
// panels the polling has written keep their text until its next cycle
// writes them again.
void MainWindow::retranslate() {
    setWindowTitle(tr(kTitle));
    for (QObject* child : findChildren<QObject*>()) {
        const QByteArray source = child->property(kSourceText).toString().toUtf8();
        if (source.isEmpty())
            continue;
        if (auto* menu = qobject_cast<QMenu*>(child))
            menu->setTitle(tr(source.constData()));
        else if (auto* item = qobject_cast<QAction*>(child))
            item->setText(tr(source.constData()));
    }
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        m_tabs->setTabText(tab, tr(kTabCaptions[tab]));
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        if (!m_panelWritten[i])
            m_panels[i]->showValue(tr(kPanels[i].text));
    if (m_reconnector->waiting())
        setPanelText(kLinkPanel, QString());
    m_recordingCommand->retranslate();
    showLineNote();
    nameForScreenReaders();
}

// What a screen reader calls the bars and the status panels, in the language
// installed now.
void MainWindow::nameForScreenReaders() {
    menuBar()->setAccessibleName(tr("選單列"));
    statusBar()->setAccessibleName(tr("狀態列"));
    m_tabs->setAccessibleName(tr("頁籤"));
    findChild<QToolBar*>(QStringLiteral("Toolbar1"))->setWindowTitle(tr("工具列"));
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        m_panels[i]->setAccessibleName(tr(kPanels[i].spokenName));
    m_lineNote->setAccessibleName(tr("線路狀況"));
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = addMenu(bar, "File", QT_TR_NOOP("檔案(&F)"));
    QAction* read =
        addItem(file, "Read", QT_TR_NOOP("從QX讀取"), QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* write =
        addItem(file, "Write", QT_TR_NOOP("寫入QX"), QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(read, &QAction::triggered, this, &MainWindow::Read_Click);
    connect(write, &QAction::triggered, this, &MainWindow::Write_Click);
    file->addSeparator()->setObjectName(QStringLiteral("Separate_Line_1"));
    QAction* exit = addItem(file, "Exit", QT_TR_NOOP("離開"), QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(exit, &QAction::triggered, this, &MainWindow::Exit_Click);

    QMenu* view = addMenu(bar, "View", QT_TR_NOOP("檢視(&V)"));
    QAction* chart = addItem(view, "Chart", QT_TR_NOOP("圖表"));
    connect(chart, &QAction::triggered, this, &MainWindow::Chart_Click);
    QAction* alarmState = addItem(view, "Alarm_State", QT_TR_NOOP("Alarm狀況"));
    connect(alarmState, &QAction::triggered, this, &MainWindow::Alarm_State_Click);
    QAction* traffic =
        addItem(view, "Traffic", QT_TR_NOOP("通訊記錄"), QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(traffic, &QAction::triggered, this, &MainWindow::Traffic_Click);

    QMenu* select = addMenu(bar, "Select", QT_TR_NOOP("設定(&S)"));
    QMenu* communication = select->addMenu(tr(kPortChoice));
    communication->setProperty(kSourceText, QString::fromUtf8(kPortChoice));
    communication->setObjectName(QStringLiteral("Communication"));
    m_com1 = addItem(communication, "COM1", "COM1");
    m_com2 = addItem(communication, "COM2", "COM2");
    m_com1->setCheckable(true);
    m_com2->setCheckable(true);
    // A checkable item toggles itself when clicked; put the marks back on the
    // port that is really open whatever the click did.
    connect(m_com1, &QAction::triggered, this, [this] {
        m_drive->session().COM1_Click();
        showPortSelection(m_drive->session().openPort());
    });
    connect(m_com2, &QAction::triggered, this, [this] {
        m_drive->session().COM2_Click();
        showPortSelection(m_drive->session().openPort());
    });
    // Transfers may run at the line's own speed instead of one register per tick.
    QAction* fast = addItem(select, "FastTransfer", QT_TR_NOOP("快速傳輸"));
    fast->setCheckable(true);
    connect(fast, &QAction::toggled, this, &MainWindow::setFastTransfers);
    // The tooltips name the device behind each caption.
    communication->setToolTipsVisible(true);
    QAction* portSettings = addItem(select, "PortSettings", QT_TR_NOOP("通訊埠設定…"));
    connect(portSettings, &QAction::triggered, this, &MainWindow::PortSettings_Click);

    QMenu* help = addMenu(bar, "Help", QT_TR_NOOP("說明(&H)"));
    QAction* description =
        addItem(help, "Description", QT_TR_NOOP("說明檔"), QKeySequence(Qt::Key_F1));
    connect(description, &QAction::triggered, this, &MainWindow::Description_Click);
    help->addSeparator()->setObjectName(QStringLiteral("SeparateLine_2"));
    QAction* about = addItem(help, "About", QT_TR_NOOP("關於我們"));
    connect(about, &QAction::triggered, this, &MainWindow::About_Click);
}

void MainWindow::buildToolbar() {
    QToolBar* toolbar = addToolBar(tr("工具列"));
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto action = [this](const char* name) {
        return findChild<QAction*>(QString::fromLatin1(name));
    };
    const auto icon = [this](QStyle::StandardPixmap pixmap) {
        return style()->standardIcon(pixmap);
    };

    // The toolbar buttons are the menu's own actions, so a command that is
    // unavailable is unavailable in both places at once.
    action("Read")->setIcon(icon(QStyle::SP_ArrowDown));
    action("Write")->setIcon(icon(QStyle::SP_ArrowUp));
    action("Chart")->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    action("Alarm_State")->setIcon(icon(QStyle::SP_MessageBoxWarning));
    action("Exit")->setIcon(icon(QStyle::SP_DialogCloseButton));

    toolbar->addAction(action("Read"));
    toolbar->addAction(action("Write"));
    toolbar->addSeparator();
    // Pressing the port button itself does nothing; its drop-down chooses the port.
    QAction* portButton = toolbar->addAction(icon(QStyle::SP_DriveNetIcon), tr(kPortChoice));
    portButton->setProperty(kSourceText, QString::fromUtf8(kPortChoice));
    portButton->setObjectName(QStringLiteral("PortButton"));
    portButton->setMenu(findChild<QMenu*>(QStringLiteral("Communication")));
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(portButton)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    toolbar->addAction(action("Chart"));
    toolbar->addAction(action("Alarm_State"));
    toolbar->addSeparator();
    toolbar->addAction(action("Exit"));
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto* panel = new ValueLabel(tr(kPanels[i].text), bar);
        panel->setObjectName(QStringLiteral("Panels(%1)").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumWidth(kPanels[i].minimumWidth);
        bar->addPermanentWidget(panel, kPanels[i].stretch);
        m_panels[static_cast<std::size_t>(i)] = panel;
    }
    // Why the drive gives no usable reply, when characters do come: shown
    // after the five panels while there is something to say.
    m_lineNote = new ValueLabel(bar);
    m_lineNote->setObjectName(QStringLiteral("LineNote"));
    m_lineNote->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_lineNote->hide();
    bar->addPermanentWidget(m_lineNote);
}

void MainWindow::buildTabs() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_monitorPage = new MonitorPage(m_tabs);
    m_ioPage = new IoPage(m_tabs);
    m_parameterPages = new ParameterPages(this);
    m_directPage = new DirectPage(m_tabs);
    for (int tab = 0; tab < 7; ++tab) {
        QWidget* page = m_directPage;
        if (tab == Tab::Monitor)
            page = m_monitorPage;
        else if (tab == Tab::Signals)
            page = m_ioPage;
        else if (tab != Tab::Direct)
            page = m_parameterPages->buildPage(tab, m_tabs);
        m_tabs->addTab(page, tr(kTabCaptions[tab]));
    }
    m_tabs->tabBar()->setObjectName(QStringLiteral("SSTab1.TabStrip"));
    m_tabs->tabBar()->installEventFilter(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_parameterPages->buildProgressBar(central));
    setCentralWidget(central);
}

// The drive behind the pages, and the window's own logic on it.
void MainWindow::buildLogic(SerialPort& port, PortMap ports) {
    m_drive = std::make_unique<Drive>(port, m_prompter, std::move(ports),
                                      DriveViews{*this, *m_monitorPage, *this, *this, *this});
    showDriveStatus();
    m_diagnosis = std::make_unique<LineDiagnosis>(m_drive->engine(), m_drive->session());
    connect(m_diagnosis.get(), &LineDiagnosis::noteChanged, this, &MainWindow::showLineNote);
    m_monitorPage->setSelection(&m_drive->selection());
    m_editor = std::make_unique<ParameterEditor>(m_drive->line(), m_drive->engine(),
                                                 m_drive->tables(), m_drive->refresh(), m_prompter,
                                                 static_cast<ParameterView&>(*this));
    m_parameterPages->setEditor(m_editor.get());
    m_directPage->setLogic(&m_drive->direct());
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int tab) { m_drive->refresh().RefreshPage(tab, true); });
    connect(m_monitorPage, &MonitorPage::tabStripFocusRequested, this, &MainWindow::focusTabStrip);
    connect(m_monitorPage, &MonitorPage::chartToFrontRequested, this,
            &MainWindow::bringChartToFront);
}

// The monitor recording's command comes after the File menu's own commands,
// above the separator before 離開, and its panel after the five status panels.
void MainWindow::buildRecording() {
    m_recordingCommand =
        new RecordingCommand(m_drive->polling(), m_drive->selection(), m_prompter, this);
    QMenu* file = findChild<QMenu*>(QStringLiteral("File"));
    file->insertAction(findChild<QAction*>(QStringLiteral("Separate_Line_1")),
                       m_recordingCommand->action());
    // Back to the rule of the pages: away from the monitor page no channel
    // stays ticked.
    connect(m_recordingCommand, &RecordingCommand::channelsReleased, this, [this] {
        if (currentTab() != Tab::Monitor)
            uncheckAllChannels();
    });
    m_monitorPage->addCommand(m_recordingCommand->action());
    statusBar()->addPermanentWidget(m_recordingCommand->panel());
}

QTimer& MainWindow::timer(int number) {
    switch (number) {
    case 1:
        return m_drive->polling().Timer1;
    case 2:
        return m_drive->writeAll().Timer2();
    case 3:
        return m_drive->readAll().Timer3();
    case 4:
        return m_drive->alarms().Timer4;
    default:
        return m_drive->polling().Timer5;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_tabs->tabBar())
        return QMainWindow::eventFilter(watched, event);
    // Focus arriving on the tab strip prepares the shown page; the polling
    // tick sends its first request.
    if (event->type() == QEvent::FocusIn)
        m_drive->refresh().FocusEntry(m_tabs->currentIndex());
    if (event->type() == QEvent::KeyPress && tabStripKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Keys on the tab strip lead into the page shown: Escape to the monitor's
// first channel box, Up and Down to the last or first box of a parameter page.
bool MainWindow::tabStripKey(int key) {
    const int tab = currentTab();
    const bool parameterPage = tab >= Tab::System && tab <= Tab::Torque;
    if (key == Qt::Key_Escape && tab == Tab::Monitor) {
        m_monitorPage->findChild<QWidget*>(QStringLiteral("Check1(1)"))
            ->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (key == Qt::Key_Escape && tab == Tab::Direct) {
        m_directPage->box(2)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && parameterPage) {
        focusBox(key == Qt::Key_Up ? LastBox(tab) : FirstBox(tab));
        return true;
    }
    return false;
}

void MainWindow::Form_Load() {
    m_drive->line().ChartOpen = false;
    BuildRegisterTables(m_drive->tables());
    openFirstPort();
    // The program may have been ended while the port's message was up.
    if (m_ended)
        return;
    m_drive->selection().Option1_GotFocus(0);
    // The version read runs first and starts the status polling when it is done.
    m_drive->polling().start();
    m_drive->refresh().Text5Active = false;
    m_directPage->setHelpText(DirectHelpText());
}

void MainWindow::setFastTransfers(bool fast) {
    m_drive->setFastTransfers(fast);
}

// What the drive reported stays on screen, greyed, once the link is down:
// each value turns current again when the drive answers for it.
void MainWindow::showValuesNotCurrent() {
    for (int panel : {2, 3, 4})
        if (m_panelWritten[static_cast<std::size_t>(panel - 1)])
            m_panels[static_cast<std::size_t>(panel - 1)]->setCurrent(false);
    m_monitorPage->showValuesNotCurrent();
    m_ioPage->showStatesNotCurrent();
}

void MainWindow::showLineNote() {
    const QString note = m_diagnosis->note();
    m_lineNote->showValue(note);
    m_lineNote->setVisible(!note.isEmpty());
}

void MainWindow::showPortSelection(int openPort) {
    m_com1->setChecked(openPort == 1);
    m_com2->setChecked(openPort == 2);
}

void MainWindow::usePortSetup(const PortLister& lister, const PortAssignment& assignment,
                              const QString& settingsFile) {
    m_portLister = &lister;
    m_portAssignment = assignment;
    m_portSettingsFile = settingsFile;
    // A remembered adapter may be back under another path; one that is not
    // there keeps its path, so the message at start-up names it.
    for (int number : {1, 2}) {
        const PortIdentity& identity = assignment.identity(number);
        const QString found = FindDevice(identity, lister);
        m_drive->session().setDevice(number, found.isEmpty() ? identity.path : found);
    }
    buildReconnector();
    showPortDevices();
}

void MainWindow::buildReconnector() {
    m_reconnector =
        std::make_unique<Reconnector>(m_drive->session(), m_portAssignment, *m_portLister);
    connect(m_reconnector.get(), &Reconnector::waitingStarted, this,
            [this] { setPanelText(kLinkPanel, QString()); });
    // Back on the line: as after a link loss, the version is read first. A
    // transfer the failure interrupted is not taken up again.
    connect(m_reconnector.get(), &Reconnector::reconnected, this, [this] {
        m_drive->polling().restartVersionRead();
        showPortDevices();
    });
}

// Start-up opens COM1. When its device is not there at all the one message
// offers the port settings, where the adapter that is there can be chosen.
void MainWindow::openFirstPort() {
    const SerialPort::Failure failure = m_drive->session().openQuietly(1);
    if (failure == SerialPort::Failure::None)
        return;
    const QString text = m_drive->session().openFailureText(1, failure);
    const QString title = tr("錯誤訊息");
    if (failure != SerialPort::Failure::NotFound) {
        m_prompter.message(title, text, Prompter::Icon::Critical);
        return;
    }
    if (m_prompter.confirm(title, text + tr("\n\n要現在開啟通訊埠設定嗎？"),
                           Prompter::Icon::Critical))
        PortSettings_Click();
}

void MainWindow::PortSettings_Click() {
    if (!m_portDialog) {
        // The dialog starts from the devices in use now.
        PortAssignment inUse = m_portAssignment;
        for (int number : {1, 2}) {
            PortIdentity identity = inUse.identity(number);
            identity.path = m_drive->session().ports().device(number);
            inUse.setIdentity(number, identity);
        }
        m_portDialog = new PortSettingsDialog(*m_portLister, inUse, this);
        connect(m_portDialog, &QDialog::accepted, this, &MainWindow::applyPortSettings);
        connect(m_portDialog, &QDialog::finished, m_portDialog, &QObject::deleteLater);
    }
    m_portDialog->open();
    m_portDialog->raise();
}

PortSettingsDialog* MainWindow::portSettingsDialog() const {
    return m_portDialog;
}

// Only what the user changed is taken over and remembered; a device given on
// the command line and left alone is not written to the file.
void MainWindow::applyPortSettings() {
    int firstChanged = 0;
    for (int number : {1, 2}) {
        const std::optional<PortIdentity> choice = m_portDialog->changedChoice(number);
        if (!choice)
            continue;
        m_portAssignment.setIdentity(number, *choice);
        if (!m_portSettingsFile.isEmpty() && !SavePortIdentity(m_portSettingsFile, number, *choice))
            m_prompter.message(tr("錯誤訊息"),
                               tr("無法儲存通訊埠設定：\n%1").arg(m_portSettingsFile),
                               Prompter::Icon::Critical);
        const QString found = FindDevice(*choice, *m_portLister);
        m_drive->session().setDevice(number, found.isEmpty() ? choice->path : found);
        if (!firstChanged)
            firstChanged = number;
    }
    showPortDevices();
    // With no port open (none found at start, or one that failed) the newly
    // chosen device is opened straight away.
    if (firstChanged && m_drive->session().openPort() == 0)
        firstChanged == 1 ? m_drive->session().COM1_Click() : m_drive->session().COM2_Click();
}

void MainWindow::showPortDevices() {
    m_com1->setToolTip(m_drive->session().ports().device(1));
    m_com2->setToolTip(m_drive->session().ports().device(2));
}

void MainWindow::setPanelText(int panel, const QString& text) {
    // While the device of a failed port is awaited the link panel says so,
    // whatever the watchdog makes of the silent line meanwhile.
    const bool awaiting = panel == kLinkPanel && m_reconnector->waiting();
    const QString shown = awaiting ? tr("重新連線中…") : text;
    m_panels[static_cast<std::size_t>(panel - 1)]->showValue(shown);
    m_panelWritten[static_cast<std::size_t>(panel - 1)] = true;
}

QString MainWindow::panelText(int panel) const {
    return m_panels[static_cast<std::size_t>(panel - 1)]->text();
}

void MainWindow::Description_Click() {
    if (!m_help)
        m_help = new HelpWindow(this);
    if (!m_help->load(m_helpPath)) {
        m_prompter.message(tr("錯誤訊息"), tr("找不到說明檔：\n%1").arg(m_helpPath),
                           Prompter::Icon::Critical);
        return;
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void MainWindow::Exit_Click() {
    if (m_ended)
        return;
    m_ended = true;
    for (int number = 1; number <= 5; ++number)
        timer(number).stop();
    m_reconnector->Timer.stop();
    m_diagnosis->Timer.stop();
    if (m_chart)
        m_chart->close();
    m_recordingCommand->stop();
    m_drive->session().closePort();
    emit programEnded();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Exit_Click();
    event->accept();
}

// The status bar and the monitor and I/O pages show what the drive reports.
void MainWindow::showDriveStatus() {
    Drive* drive = m_drive.get();
    connect(drive, &Drive::linkStateChanged, this,
            [this](bool up) { setPanelText(kLinkPanel, StatusPolling::linkStateText(up)); });
    connect(drive, &Drive::alarmChanged, this,
            [this](int, const QString& text) { setPanelText(kAlarmPanel, text); });
    connect(drive, &Drive::modeChanged, this,
            [this](const QString& mode) { setPanelText(kModePanel, mode); });
    connect(drive, &Drive::versionRead, this,
            [this](const QString& version) { setPanelText(kVersionPanel, version); });
    connect(drive, &Drive::channelShown, m_monitorPage, &MonitorPage::setChannelValueVisible);
    connect(drive, &Drive::channelRead, m_monitorPage, &MonitorPage::setChannelValue);
    connect(drive, &Drive::signalsRead, this, &MainWindow::showSignals);
    connect(drive, &Drive::linkLost, this, &MainWindow::showValuesNotCurrent);
}

void MainWindow::showSignals(int entry, quint32 word) {
    for (const SignalState& state : DecodeSignals(entry, word))
        m_ioPage->setSignal(state.label, state.caption, state.on);
}

int MainWindow::currentTab() const {
    return m_tabs->currentIndex();
}

void MainWindow::uncheckAllChannels() {
    m_drive->selection().uncheckAll();
}

// Raised without taking the focus, which stays where the user is working.
void MainWindow::bringChartToFront() {
    if (m_chart)
        m_chart->raise();
}

TrendChartWindow* MainWindow::chart() const {
    return m_chart;
}

// The chart samples what the monitor page polls, so that page is shown with it.
void MainWindow::Chart_Click() {
    m_drive->line().ChartOpen = true;
    if (!m_chart)
        m_chart = new TrendChartWindow(m_drive->polling().ChannelValues, m_drive->selection(),
                                       m_drive->line(), m_prompter, this);
    m_chart->show();
    m_chart->raise();
    m_chart->activateWindow();
    m_tabs->setCurrentIndex(Tab::Monitor);
}

// Made on first use; from then on it records the line even while closed,
// so reopening it shows what happened meanwhile.
void MainWindow::Traffic_Click() {
    if (!m_traffic)
        m_traffic = new TrafficWindow(m_drive->session(), m_prompter, {}, this);
    m_traffic->show();
    m_traffic->raise();
    m_traffic->activateWindow();
}

void MainWindow::About_Click() {
    SplashWindow::ShowingAbout = true;
    (new SplashWindow(this))->show();
}

AlarmWindow* MainWindow::alarmWindow() {
    if (!m_alarmWindow) {
        m_alarmWindow = new AlarmWindow(this);
        connect(m_alarmWindow, &AlarmWindow::clearRequested, this,
                [this] { m_drive->alarms().Command2_Click(); });
    }
    return m_alarmWindow;
}

void MainWindow::showAlarmWindow() {
    alarmWindow()->show();
    alarmWindow()->raise();
}

void MainWindow::setHistoryRow(int row, const QString& text) {
    alarmWindow()->setRow(row, text);
}

void MainWindow::blankBox(int box) {
    ParamBox* field = m_parameterPages->box(box);
    field->setText(QString());
    field->setRed(false);
    m_editor->ShownByProgram(box);
}

void MainWindow::setBoxText(int box, const QString& text) {
    m_parameterPages->box(box)->setText(text);
    m_editor->ShownByProgram(box);
}

QString MainWindow::boxText(int box) const {
    return m_parameterPages->box(box)->text();
}

void MainWindow::setBoxRed(int box, bool red) {
    m_parameterPages->box(box)->setRed(red);
}

void MainWindow::focusBox(int box) {
    m_parameterPages->box(box)->takeFocus();
}

void MainWindow::focusTabStrip() {
    m_tabs->tabBar()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::resetProgress(std::optional<int> maximum, bool visible) {
    QProgressBar* bar = m_parameterPages->progressBar();
    if (maximum)
        bar->setMaximum(*maximum);
    bar->setValue(0);
    bar->setVisible(visible);
}

void MainWindow::stepProgress() {
    QProgressBar* bar = m_parameterPages->progressBar();
    bar->setValue(bar->value() + 1);
}

void MainWindow::hideProgress() {
    m_parameterPages->progressBar()->setVisible(false);
}

QString MainWindow::directText(int box) const {
    return m_directPage->box(box)->text();
}

void MainWindow::setDirectText(int box, const QString& text) {
    m_directPage->box(box)->setText(text);
}

void MainWindow::setValueBoxesEnabled(bool enabled) {
    m_directPage->box(3)->setEnabled(enabled);
    m_directPage->box(4)->setEnabled(enabled);
}

void MainWindow::setDirectRed(int box, bool red) {
    m_directPage->box(box)->setRed(red);
}

ProgressDialog* MainWindow::transferDialog() {
    if (!m_transferDialog) {
        m_transferDialog = new ProgressDialog(this);
        connect(m_transferDialog, &ProgressDialog::cancelRequested, this, [this] {
            m_drive->readAll().cancel();
            m_drive->writeAll().cancel();
            m_transferDialog->hide();
        });
    }
    return m_transferDialog;
}

void MainWindow::showTransferDialog() {
    transferDialog()->show();
    transferDialog()->raise();
}

void MainWindow::hideTransferDialog() {
    transferDialog()->hide();
}

void MainWindow::setTransferLabel(const QString& text) {
    transferDialog()->setLabel(text);
}

void MainWindow::setTransferBar(int maximum, int value) {
    transferDialog()->setBar(maximum, value);
}

void MainWindow::setTransferList(const QString& text) {
    transferDialog()->setList(text);
}

// While a sequence owns the line the other drive commands are unavailable;
// the alarm command stays available during its own read, which it restarts.
void MainWindow::sequenceStateChanged() {
    const bool transfer = m_drive->readAll().running() || m_drive->writeAll().running();
    for (const char* name : {"Read", "Write"})
        findChild<QAction*>(QString::fromLatin1(name))
            ->setEnabled(!m_drive->line().SequenceRunning);
    findChild<QAction*>(QStringLiteral("Alarm_State"))->setEnabled(!transfer);
}
