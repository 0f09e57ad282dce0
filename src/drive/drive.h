#pragma once

#include "alarms.h"
#include "channelselection.h"
#include "directaccess.h"
#include "lineclock.h"
#include "lineengine.h"
#include "linestate.h"
#include "pagerefresh.h"
#include "portmap.h"
#include "registertables.h"
#include "serialsession.h"
#include "statuspolling.h"
#include "transfers.h"

#include <QObject>

#include <memory>

class Prompter;
class SerialPort;

// Where the sequences of a drive report what they learn.
struct DriveViews {
    PageRefreshView& refresh;
    SelectionView& selection;
    AlarmView& alarm;
    DirectView& direct;
    TransferView& transfer;
};

// One drive on one port: the line, its engine and clock, both register tables
// and every sequence that talks to the drive, composed once and wired
// together, so the window and the command line run the same thing.
class Drive : public QObject {
    Q_OBJECT
public:
    // Without a clock the drive keeps time with a steady clock of its own.
    Drive(SerialPort& port, Prompter& prompter, PortMap ports, DriveViews views,
          LineClock* clock = nullptr, QObject* parent = nullptr);
    ~Drive() override;

    LineState& line() { return m_line; }
    const LineState& line() const { return m_line; }
    RegisterTables& tables() { return m_tables; }
    const RegisterTables& tables() const { return m_tables; }
    SerialSession& session() { return m_session; }
    LineEngine& engine() { return *m_engine; }
    const LineEngine& engine() const { return *m_engine; }
    PageRefresh& refresh() { return *m_refresh; }
    ChannelSelection& selection() { return *m_selection; }
    StatusPolling& polling() { return *m_polling; }
    const StatusPolling& polling() const { return *m_polling; }
    AlarmHistory& alarms() { return *m_alarms; }
    DirectAccess& direct() { return *m_direct; }
    ReadAll& readAll() { return *m_readAll; }
    WriteAll& writeAll() { return *m_writeAll; }

    // Both transfers at the line's own pace, or one register per tick.
    void setFastTransfers(bool fast);

signals:
    // What the status polling learns of the drive (see StatusPolling).
    void linkStateChanged(bool up);
    void versionRead(const QString& version);
    void modeChanged(const QString& mode);
    void alarmChanged(int code, const QString& text);
    void channelShown(int channel, bool shown);
    void channelRead(int channel, const QString& caption);
    void signalsRead(int entry, quint32 word);
    // Every monitor channel has been read once more; `round` is what they show.
    void monitorRound(const MonitorRound& round);
    // The link has just gone down: what is shown of the drive is not current.
    void linkLost();
    // A direct read is complete: the register's value as shown (a word, or
    // two for a 32-bit pair).
    void registerRead(int address, quint32 value);
    // The alarm history has been read: ten codes, the most recent first.
    void historyRead(const QList<int>& codes);
    // Registers done of 128 by the running read-all or write-all.
    void transferProgress(int done);

private:
    void wirePortLoss();
    void forwardPolling();

    LineState m_line;
    RegisterTables m_tables;
    SerialSession m_session;
    std::unique_ptr<SteadyClock> m_ownClock;
    std::unique_ptr<LineEngine> m_engine;
    std::unique_ptr<PageRefresh> m_refresh;
    std::unique_ptr<ChannelSelection> m_selection;
    std::unique_ptr<StatusPolling> m_polling;
    std::unique_ptr<AlarmHistory> m_alarms;
    std::unique_ptr<DirectAccess> m_direct;
    std::unique_ptr<ReadAll> m_readAll;
    std::unique_ptr<WriteAll> m_writeAll;
};
