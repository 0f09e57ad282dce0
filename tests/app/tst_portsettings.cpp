// Choosing the device behind COM1 and COM2: remembered between runs, the
// command line winning for one run, the offer at start-up, the tooltips,
// the list on the terminal, and the window's side of reconnecting.

#include "fakeportlister.h"
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "mainwindow.h"
#include "options.h"
#include "portsettings.h"
#include "portsettingsdialog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Registering PortIdentity as a metatype lets QTest hold it in a data column and hand it back
// through QFETCH.
Q_DECLARE_METATYPE(PortIdentity)

namespace {

// Reads the whole file so it can be compared byte for byte; a missing or unreadable file gives an
// empty array, so a snapshot taken before any write still compares correctly.
QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the identity that IdentityOf derives from a listed USB adapter, so expected values take
// the same shape as those the code under test produces; position stays empty unless a socket is
// given.
PortIdentity usbIdentity(const QString& path, const QString& serialNumber, quint16 vendorId,
                         quint16 productId, const QString& position = {}) {
    return IdentityOf(FakePortLister::usb(path, serialNumber, vendorId, productId, position));
}

} // namespace

class PortSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void assignmentSavedAndReadBack_data();
    void assignmentSavedAndReadBack();
    void commandLineWinsForTheRunAndLeavesTheFileAlone();
    void dialogChoiceTakesEffectAndIsRememberedWithTheSerialNumber();
    void missingDeviceAtStartOffersThePortSettings();
    void reconnectShowsItsStateAndRestartsTheVersionReadWithOneMessage();
    void portListPrintedAsTheDialogShowsIt();

private:
    void makeWindow(const PortAssignment& assignment);
    QAction* action(const char* name) { return m_window->findChild<QAction*>(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    std::unique_ptr<FakePortLister> m_lister;
    std::unique_ptr<MainWindow> m_window;
};

void PortSettingsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // The config folder is never created here, so each later SavePortIdentity that is expected to
    // return true must manage without it.
    m_file = m_dir->filePath(QStringLiteral("config/qxcomm.ini"));
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    m_lister = std::make_unique<FakePortLister>();
    // Both adapters are listed, one with serial number A1 and one with no serial but a socket
    // position; existing names plain ports that are present without appearing in the listing.
    m_lister->listed = {FakePortLister::usb("/dev/ttyUSB0", "A1", 0x0403, 0x6001),
                        FakePortLister::usb("/dev/ttyACM0", "", 0x2341, 0x0043, "usb-0:2:1.0")};
    m_lister->existing = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")};
}

void PortSettingsTest::cleanup() {
    // The window was handed the port, prompter and lister by reference, so it is destroyed first
    // and the folder last.
    m_window.reset();
    m_lister.reset();
    m_prompter.reset();
    m_port.reset();
    m_dir.reset();
}

void PortSettingsTest::makeWindow(const PortAssignment& assignment) {
    // The window gets an empty PortMap and no path; usePortSetup then supplies the lister, the
    // assignment and the settings file, and it must run before Form_Load.
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{}, QString());
    m_window->usePortSetup(*m_lister, assignment, m_file);
}

// The rows cover a plain path, an adapter with a serial number, an adapter without one that is
// known by its socket position, and a pseudo-terminal path.
void PortSettingsTest::assignmentSavedAndReadBack_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<PortIdentity>("identity");
    QTest::newRow("plain device on COM2") << 2 << PortIdentity{"/dev/ttyS3"};
    QTest::newRow("adapter with a serial number")
        << 1 << usbIdentity("/dev/ttyUSB0", "A1", 0x0403, 0x6001);
    QTest::newRow("adapter known by its socket")
        << 2 << usbIdentity("/dev/ttyUSB4", "", 0x1a86, 0x7523, "pci-0000:00:14.0-usb-0:2:1.0");
    QTest::newRow("pseudo-terminal path") << 1 << PortIdentity{"/tmp/qxsim/drive"};
}

// 3 - number picks the other slot (1 gives 2, 2 gives 1). The other slot is saved first, then this
// slot is written twice. In the plain COM2 row, slot 2 first holds /dev/old with serial OLD and
// position x, then only /dev/ttyS3, so the reload must carry none of the old serial or position,
// and slot 1 must still be Z9.
void PortSettingsTest::assignmentSavedAndReadBack() {
    QFETCH(int, number);
    QFETCH(PortIdentity, identity);
    QCOMPARE(LoadPortAssignment(m_file), PortAssignment()); // no file yet: the usual devices
    const PortIdentity other = usbIdentity("/dev/ttyUSB9", "Z9", 0x10c4, 0xea60);
    QVERIFY(SavePortIdentity(m_file, 3 - number, other));
    QVERIFY(SavePortIdentity(m_file, number, usbIdentity("/dev/old", "OLD", 1, 2, "x")));
    QVERIFY(SavePortIdentity(m_file, number, identity));
    const PortAssignment loaded = LoadPortAssignment(m_file);
    QCOMPARE(loaded.identity(number), identity);
    QCOMPARE(loaded.identity(3 - number), other);
}

void PortSettingsTest::commandLineWinsForTheRunAndLeavesTheFileAlone() {
    QVERIFY(SavePortIdentity(m_file, 1, usbIdentity("/dev/ttyUSB0", "A1", 0x0403, 0x6001)));
    QVERIFY(SavePortIdentity(m_file, 2, PortIdentity{"/dev/ttyS1"}));
    const QByteArray before = contents(m_file);

    const Options options = ParseOptions({"qxcomm", "--com1", "/dev/pts/7"});
    QVERIFY(options.error.isEmpty());
    // The --com1 option replaces only COM1 for this run; COM2 still comes from the file, and
    // without the option the saved serial A1 returns.
    const PortAssignment assignment = StartupAssignment(m_file, options);
    QCOMPARE(assignment.identity(1), PortIdentity{"/dev/pts/7"});
    QCOMPARE(assignment.identity(2).path, QStringLiteral("/dev/ttyS1"));
    QCOMPARE(StartupAssignment(m_file, ParseOptions({"qxcomm"})).identity(1).serialNumber,
             QStringLiteral("A1"));

    // Marks the overriding path as present, so opening it does not fail as a missing device.
    m_lister->existing << QStringLiteral("/dev/pts/7");
    makeWindow(assignment);
    m_window->Form_Load();
    QCOMPARE(m_port->events.first(), QStringLiteral("open /dev/pts/7"));
    QCOMPARE(action("COM1")->toolTip(), QStringLiteral("/dev/pts/7"));
    QCOMPARE(action("COM2")->toolTip(), QStringLiteral("/dev/ttyS1"));
    // The captions stay what they are.
    QCOMPARE(action("COM1")->text(), QStringLiteral("COM1"));

    // Looked at in the port settings and confirmed unchanged: still not written.
    m_window->PortSettings_Click();
    PortSettingsDialog* dialog = m_window->portSettingsDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->deviceBox(1)->currentText(), QStringLiteral("/dev/pts/7"));
    dialog->accept();
    // The file must still match the bytes read before the window existed, even after the dialog
    // showing the override was accepted.
    QCOMPARE(contents(m_file), before);
    // Because no close event occurs, accepting an unchanged choice does not reconnect.
    QCOMPARE(m_port->events.count(QStringLiteral("close")), 0);
}

void PortSettingsTest::dialogChoiceTakesEffectAndIsRememberedWithTheSerialNumber() {
    // The default assignment opens /dev/ttyS0 on COM1.
    makeWindow(PortAssignment());
    m_window->Form_Load();
    QVERIFY(action("COM1")->isChecked());
    QCOMPARE(action("COM1")->toolTip(), QStringLiteral("/dev/ttyS0"));

    // The item comes after the port choice in the settings menu.
    auto* select = m_window->findChild<QMenu*>(QStringLiteral("Select"));
    QCOMPARE(select->actions().last(), action("PortSettings"));
    QCOMPARE(action("PortSettings")->text(), QStringLiteral("通訊埠設定…"));
    action("PortSettings")->trigger();
    PortSettingsDialog* dialog = m_window->portSettingsDialog();
    QVERIFY(dialog && dialog->isVisible());
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("PortList"));
    // One row per listed adapter: column 0 holds the path and column 3 the serial number.
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("A1"));

    // An adapter plugged in meanwhile shows after a refresh; typing survives it.
    dialog->deviceBox(2)->setEditText(QStringLiteral("/tmp/qxsim/drive"));
    // The adapter is added to the fake listing only after the dialog opened, so the third row can
    // come only from refresh.
    m_lister->listed << FakePortLister::usb("/dev/ttyUSB1", "C3", 0x10c4, 0xea60);
    dialog->refresh();
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(dialog->deviceBox(2)->currentText(), QStringLiteral("/tmp/qxsim/drive"));
    dialog->deviceBox(1)->setEditText(QStringLiteral("/dev/ttyUSB0"));
    // Events are cleared so that the check below sees only what accepting did.
    m_port->events.clear();
    dialog->accept();

    // COM1 moves to the adapter at once; the choice outlives the run.
    QCOMPARE(m_port->events, (QStringList{"close", "open /dev/ttyUSB0"}));
    QVERIFY(action("COM1")->isChecked());
    QCOMPARE(action("COM1")->toolTip(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(action("COM2")->toolTip(), QStringLiteral("/tmp/qxsim/drive"));
    const PortAssignment remembered = LoadPortAssignment(m_file);
    // Only the path was typed, yet the saved identity includes the serial number, vendor and
    // product, which come from the matching listed adapter.
    QCOMPARE(remembered.identity(1), usbIdentity("/dev/ttyUSB0", "A1", 0x0403, 0x6001));
    // A path that is not in the listing is remembered as a bare path.
    QCOMPARE(remembered.identity(2), PortIdentity{"/tmp/qxsim/drive"});

    // Next run the adapter is under another path: it is found by its serial number.
    m_window.reset();
    // On the next run the only listed adapter is /dev/ttyUSB3 with the same serial A1; the window
    // must open it and report nothing.
    m_lister->listed = {FakePortLister::usb("/dev/ttyUSB3", "A1", 0x0403, 0x6001)};
    m_port->events.clear();
    makeWindow(StartupAssignment(m_file, ParseOptions({"qxcomm"})));
    m_window->Form_Load();
    QCOMPARE(m_port->events, QStringList{"open /dev/ttyUSB3"});
    QVERIFY(m_prompter->messages.isEmpty());
}

void PortSettingsTest::missingDeviceAtStartOffersThePortSettings() {
    // QTest calls init once per test function, so each pass runs cleanup and init itself to get
    // fresh fakes.
    for (const bool yes : {false, true}) {
        cleanup();
        init();
        makeWindow(PortAssignment());
        // A NotFound failure leads to one message that asks a question, names the device and names
        // the port settings; the Busy case at the end expects a message with no question.
        m_port->failOpenWith = SerialPort::Failure::NotFound;
        m_prompter->confirmAnswers = {yes};
        m_window->Form_Load();
        QCOMPARE(m_prompter->messages.size(), 1);
        QCOMPARE(m_prompter->questions, 1);
        QCOMPARE(m_prompter->messages.first().title, QStringLiteral("錯誤訊息"));
        QVERIFY(m_prompter->messages.first().text.contains(QStringLiteral("/dev/ttyS0")));
        QVERIFY(m_prompter->messages.first().text.contains(QStringLiteral("通訊埠設定")));
        PortSettingsDialog* dialog = m_window->portSettingsDialog();
        QCOMPARE(dialog && dialog->isVisible(), yes);
        if (!yes)
            continue;
        // The adapter chosen there is opened at once.
        m_port->failOpenWith = SerialPort::Failure::None;
        dialog->deviceBox(1)->setEditText(QStringLiteral("/dev/ttyACM0"));
        dialog->accept();
        QVERIFY(action("COM1")->isChecked());
        QCOMPARE(m_port->events.last(), QStringLiteral("open /dev/ttyACM0"));
        // /dev/ttyACM0 has no serial number, so its saved identity keeps the socket position.
        QCOMPARE(LoadPortAssignment(m_file).identity(1).position, QStringLiteral("usb-0:2:1.0"));
    }
    // A device that is there but cannot be used gets the plain message.
    cleanup();
    init();
    makeWindow(PortAssignment());
    m_port->failOpenWith = SerialPort::Failure::Busy;
    m_window->Form_Load();
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->questions, 0);
}

void PortSettingsTest::reconnectShowsItsStateAndRestartsTheVersionReadWithOneMessage() {
    PortAssignment assignment;
    assignment.setIdentity(1, usbIdentity("/dev/ttyUSB0", "A1", 0x0403, 0x6001));
    makeWindow(assignment);
    m_window->Form_Load();
    StatusPolling& polling = m_window->polling();
    // The version has been read and the polling runs.
    polling.Timer5.stop();
    polling.Timer1.start();
    polling.VersionIndex = 128;
    m_window->setPanelText(5, QStringLiteral("連線中"));

    // An empty listing means the adapter is gone. Ten Unplugged failures must still produce only
    // one message.
    m_lister->listed.clear();
    for (int i = 0; i < 10; ++i)
        m_port->raise(SerialPort::Failure::Unplugged);
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_window->panelText(5), QStringLiteral("重新連線中…"));
    // The watchdog of the silent line does not talk over it.
    for (int tick = 0; tick < 30; ++tick)
        polling.Timer1_Timer();
    // Thirty Timer1 ticks on the silent line leave the reconnecting text in place.
    QCOMPARE(m_window->panelText(5), QStringLiteral("重新連線中…"));
    // With nothing listed, a reconnect tick leaves COM1 unselected.
    m_window->reconnector().Tick();
    QVERIFY(!m_window->session().Com1Selected());

    // The adapter comes back under a new path with the same serial, and the next tick reconnects
    // to it.
    m_lister->listed = {FakePortLister::usb("/dev/ttyUSB2", "A1", 0x0403, 0x6001)};
    m_window->reconnector().Tick();
    QVERIFY(m_window->session().Com1Selected());
    QVERIFY(action("COM1")->isChecked());
    QCOMPARE(action("COM1")->toolTip(), QStringLiteral("/dev/ttyUSB2"));
    // Reconnecting restarts the version read: Timer5 runs again, Timer1 stops, and VersionIndex
    // goes from 128 back to 121.
    QVERIFY(polling.Timer5.isActive());
    QVERIFY(!polling.Timer1.isActive());
    QCOMPARE(polling.VersionIndex, 121);
    QCOMPARE(m_prompter->messages.size(), 1);
    m_window->Exit_Click();
    // Exit_Click has to stop the reconnect timer as well.
    QVERIFY(!m_window->reconnector().Timer.isActive());
}

void PortSettingsTest::portListPrintedAsTheDialogShowsIt() {
    // Empty lines are skipped, so the two listed adapters plus the title line give 3 lines.
    const QStringList lines = PortListText(m_lister->listed).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    for (const QString& title : PortColumnTitles())
        QVERIFY(lines[0].contains(title));
    for (const char* field : {"/dev/ttyUSB0", "USB Serial Converter", "Adapter Maker", "A1"})
        QVERIFY2(lines[1].contains(QLatin1String(field)), qPrintable(lines[1]));
    // Columns line up under their titles.
    QCOMPARE(lines[1].indexOf("USB Serial"), lines[2].indexOf("USB Serial"));
    // An empty list still prints text, the no-ports message.
    QVERIFY(PortListText({}).contains(QStringLiteral("沒有找到序列埠")));

    // The program prints the list and ends, without a display.
    QProcess program;
    // The display variables are removed, so the run shows that --list-ports works without any
    // display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QXCOMM_PROGRAM), {QStringLiteral("--list-ports")});
    // The process gets ten seconds to print its list and end with code 0.
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(
        QString::fromUtf8(program.readAllStandardOutput()).startsWith(PortColumnTitles().first()));
}

// QTEST_MAIN creates the application and runs each slot between init and cleanup.
QTEST_MAIN(PortSettingsTest)
#include "tst_portsettings.moc"
