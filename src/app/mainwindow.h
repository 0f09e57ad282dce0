/*
 * Holds the working window and everything behind it. The window owns the Drive and gets at its
 * parts (session, line engine, tables, polling, alarms, transfers) through `m_drive`. It also owns
 * the editor, diagnosis and reconnector, and hands out references to each. The view interfaces are
 * inherited privately, so outside code cannot reach the window through them and only the window
 * can offer itself as those views. The expected order is: construct, call `usePortSetup` if the
 * ports differ from the defaults, then `Form_Load` once. `Exit_Click` finishes by emitting
 * `programEnded`.
 */
#pragma once

#include "drive.h"
#include "linediagnosis.h"
#include "parametereditor.h"
#include "portidentity.h"
#include "portmap.h"
#include "reconnector.h"
#include "registertables.h"
#include "serialsession.h"
#include "statuspolling.h"
#include "transfers.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>

class AlarmWindow;
class DirectPage;
class ProgressDialog;
class RecordingCommand;
class TrafficWindow;
class TrendChartWindow;
class ValueLabel;
class HelpWindow;
class IoPage;
class MonitorPage;
class ParameterPages;
class PortSettingsDialog;
class Prompter;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

// The tool's working window: menus, toolbar, status bar, the tabbed pages,
// the drive line and the timers that carry all traffic with the drive.
class MainWindow : public QMainWindow,
                   private PageRefreshView,
                   private ParameterView,
                   private DirectView,
                   private TransferView,
                   private AlarmView {
    Q_OBJECT
public:
    // `port` goes on to `buildLogic` and `helpPath` is kept in `m_helpPath`. `prompter` is held as
    // a reference, so it must outlive the window.
    MainWindow(SerialPort& port, Prompter& prompter, PortMap ports, QString helpPath,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Which serial ports exist and which device the user chose for COM1 and
    // COM2 (the command line's already in place); before Form_Load. Choices
    // made in the port settings are remembered in settingsFile (none if empty).
    void usePortSetup(const PortLister& lister, const PortAssignment& assignment,
                      const QString& settingsFile);

    // Start-up: tables, COM1, timers. Run once after construction.
    void Form_Load();

    void Exit_Click();
    void Description_Click();
    // These forward to the Drive's parts; `m_drive` is dereferenced unchecked, so it must already
    // be built.
    void Alarm_State_Click() { m_drive->alarms().Alarm_State_Click(); }
    void Read_Click() { m_drive->readAll().Read_Click(); }
    void Write_Click() { m_drive->writeAll().Write_Click(); }
    void Chart_Click();
    // Opens the traffic window (made on first use).
    void Traffic_Click();
    // Null until `Traffic_Click` has made the window, since `m_traffic` starts as nullptr.
    TrafficWindow* trafficWindow() const { return m_traffic; }
    void About_Click();
    // Opens the port settings; an accepted choice takes effect at once.
    void PortSettings_Click();
    PortSettingsDialog* portSettingsDialog() const;
    // The trend chart while it is open.
    TrendChartWindow* chart() const;

    // Every accessor here dereferences its owner without a check; each returns a part owned by the
    // Drive or by the window, never a copy.
    Drive& drive() { return *m_drive; }
    SerialSession& session() { return m_drive->session(); }
    LineEngine& engine() { return m_drive->engine(); }
    LineState& line() { return m_drive->line(); }
    RegisterTables& tables() { return m_drive->tables(); }
    StatusPolling& polling() { return m_drive->polling(); }
    ChannelSelection& selection() { return m_drive->selection(); }
    AlarmHistory& alarms() { return m_drive->alarms(); }
    // The editor, reconnector, diagnosis and recording command are owned by the window itself, not
    // by the Drive.
    ParameterEditor& editor() { return *m_editor; }
    PageRefresh& refresh() { return m_drive->refresh(); }
    DirectAccess& direct() { return m_drive->direct(); }
    ReadAll& readAll() { return m_drive->readAll(); }
    WriteAll& writeAll() { return m_drive->writeAll(); }
    Reconnector& reconnector() { return *m_reconnector; }
    LineDiagnosis& diagnosis() { return *m_diagnosis; }
    // `m_recordingCommand` starts as nullptr, so this reference is only valid once the command
    // exists.
    RecordingCommand& recordingCommand() { return *m_recordingCommand; }
    // Timer1 .. Timer5.
    QTimer& timer(int number);
    // Panels 1 .. 5 of StatusBar1.
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;

signals:
    // Exit was chosen: everything is closed and the program should end now.
    void programEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void nameForScreenReaders();
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void buildTabs();
    void buildLogic(SerialPort& port, PortMap ports);
    void buildRecording();
    void showPortSelection(int openPort);
    void showValuesNotCurrent();
    void showLineNote();
    void buildReconnector();
    void openFirstPort();
    void applyPortSettings();
    void showPortDevices();
    void setFastTransfers(bool fast);
    AlarmWindow* alarmWindow();

    void showDriveStatus();
    void showSignals(int entry, quint32 word);
    // PageRefreshView
    int currentTab() const override;
    // PageRefreshView
    void uncheckAllChannels() override;
    void bringChartToFront() override;
    void blankBox(int box) override;
    void setBoxText(int box, const QString& text) override;
    void resetProgress(std::optional<int> maximum, bool visible) override;
    void stepProgress() override;
    void hideProgress() override;
    // ParameterView
    QString boxText(int box) const override;
    void setBoxRed(int box, bool red) override;
    void focusBox(int box) override;
    void focusTabStrip() override;
    bool tabStripKey(int key);
    // DirectView
    QString directText(int box) const override;
    void setDirectText(int box, const QString& text) override;
    void setValueBoxesEnabled(bool enabled) override;
    void setDirectRed(int box, bool red) override;
    // TransferView
    void showTransferDialog() override;
    void hideTransferDialog() override;
    void setTransferLabel(const QString& text) override;
    void setTransferBar(int maximum, int value) override;
    void setTransferList(const QString& text) override;
    // Not part of `TransferView`; `m_transferDialog` starts as nullptr.
    ProgressDialog* transferDialog();
    // AlarmView
    void showAlarmWindow() override;
    void setHistoryRow(int row, const QString& text) override;
    void sequenceStateChanged() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A reference: it is bound once in the constructor and cannot be reseated.
    Prompter& m_prompter;
    QString m_helpPath;
    // Members are destroyed in reverse order of declaration. The diagnosis, editor and reconnector
    // are declared after `m_drive`, so they are destroyed before the Drive they may refer to.
    std::unique_ptr<Drive> m_drive;
    std::unique_ptr<LineDiagnosis> m_diagnosis;
    std::unique_ptr<ParameterEditor> m_editor;
    // The default lister is a member, so its address is valid for the window's whole life.
    SystemPortLister m_systemPorts;
    // Points at `m_systemPorts` by default. Any other lister it is pointed at must outlive the
    // window, because only the pointer is kept.
    const PortLister* m_portLister = &m_systemPorts;
    PortAssignment m_portAssignment;
    QString m_portSettingsFile;
    std::unique_ptr<Reconnector> m_reconnector;
    RecordingCommand* m_recordingCommand = nullptr;
    // A `QPointer` turns null when the dialog is deleted, so a destroyed dialog is never reached
    // through it.
    QPointer<PortSettingsDialog> m_portDialog;
    // Index 0 .. 4 stands for panels 1 .. 5. `{}` starts every pointer as null and, in the next
    // array, every flag as false.
    std::array<ValueLabel*, 5> m_panels{};
    std::array<bool, 5> m_panelWritten{};
    ValueLabel* m_lineNote = nullptr;
    QAction* m_com1 = nullptr;
    QAction* m_com2 = nullptr;
    QTabWidget* m_tabs = nullptr;
    MonitorPage* m_monitorPage = nullptr;
    IoPage* m_ioPage = nullptr;
    ParameterPages* m_parameterPages = nullptr;
    DirectPage* m_directPage = nullptr;
    ProgressDialog* m_transferDialog = nullptr;
    // Null again as soon as the chart window is deleted; this is what lets `chart()` answer only
    // while the chart is open.
    QPointer<TrendChartWindow> m_chart;
    AlarmWindow* m_alarmWindow = nullptr;
    TrafficWindow* m_traffic = nullptr;
    HelpWindow* m_help = nullptr;
    // Starts false.
    bool m_ended = false;
};
