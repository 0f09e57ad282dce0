#pragma once

#include "consoleprompter.h"
#include "drive.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <memory>

// The drive as the console sees it: the same sequence classes the window
// composes, with console versions of their views. It keeps what the views are
// told (status panels, channel values, alarm rows, direct-access boxes) and
// says when the link is up and when a monitor round is complete.
class DriveCore : public QObject,
                  public TransferView,
                  public AlarmView,
                  public DirectView,
                  public PageRefreshView,
                  public SelectionView {
    Q_OBJECT
public:
    DriveCore(SerialPort& port, const QString& device, QObject* parent = nullptr);
    ~DriveCore() override;

    // Opens the port and starts the version read; false when the port cannot
    // be opened (failureText() says why).
    bool open();
    QString failureText() const { return m_failure; }
    // The link is up: the version has been read and the drive answers.
    bool linkUp() const;
    // The control mode and the current alarm have been read since the link came up.
    bool statusKnown() const;
    QString device() const { return m_device; }
    void closePort() { m_drive.session().closePort(); }

    Drive& drive() { return m_drive; }
    LineState& line() { return m_drive.line(); }
    RegisterTables& tables() { return m_drive.tables(); }
    SerialSession& session() { return m_drive.session(); }
    LineEngine& engine() { return m_drive.engine(); }
    ConsolePrompter& prompter() { return m_prompter; }
    ReadAll& readAll() { return m_drive.readAll(); }
    WriteAll& writeAll() { return m_drive.writeAll(); }
    AlarmHistory& alarms() { return m_drive.alarms(); }
    DirectAccess& direct() { return m_drive.direct(); }
    ChannelSelection& selection() { return m_drive.selection(); }
    StatusPolling& polling() { return m_drive.polling(); }

    // Which page the polling serves: 0 the monitor channels, 6 none.
    void setTab(int tab) { m_tab = tab; }
    // The parameter version and the control mode, as last read.
    QString version() const { return m_version; }
    QString mode() const { return m_mode; }
    QString channelText(int channel) const {
        return m_channels.at(static_cast<std::size_t>(channel));
    }

    // PageRefreshView
    int currentTab() const override { return m_tab; }
    // TransferView
    void showTransferDialog() override {}
    void hideTransferDialog() override {}
    void setTransferLabel(const QString&) override {}
    void setTransferBar(int, int) override {}
    void setTransferList(const QString&) override {}
    void hideProgress() override {}
    void sequenceStateChanged() override {}
    // AlarmView
    void showAlarmWindow() override {}
    void setHistoryRow(int, const QString&) override {}
    // DirectView
    QString directText(int box) const override;
    void setDirectText(int box, const QString& text) override;
    void setValueBoxesEnabled(bool) override {}
    void setDirectRed(int, bool) override {}
    void focusTabStrip() override {}
    // PageRefreshView
    void uncheckAllChannels() override {}
    void bringChartToFront() override {}
    void blankBox(int) override {}
    void setBoxText(int, const QString&) override {}
    void resetProgress(std::optional<int>, bool) override {}
    void stepProgress() override {}
    // SelectionView
    void setBoxChecked(int, bool) override {}
    void setValueVisible(int, bool) override {}
    void setOptionValue(int, bool) override {}
    void setOptionRed(int, bool) override {}
    void setCheckRed(int, bool) override {}

signals:
    // Registers done of 128 during a transfer.
    void transferProgress(int done);
    // Every monitor channel has been polled once more.
    void monitorRound();

private:
    QString m_device;
    ConsolePrompter m_prompter;
    SerialPort& m_port;
    QString m_failure;
    int m_tab = 6;
    QString m_version;
    QString m_mode;
    std::array<QString, 16> m_channels;
    std::array<QString, 5> m_directBoxes;
    // Last, so that everything its views write to exists when it is made.
    Drive m_drive;
};

// Why a port could not be opened or failed, in English.
QString PortFailureReason(SerialPort::Failure failure, const QString& systemText,
                          qint64 holderPid = 0);
