#pragma once

#include "channels.h"
#include "linestate.h"
#include "pagerefresh.h"
#include "registertables.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>

class ChannelSelection;
class PageRefresh;
class LineEngine;

// All routine traffic with the drive: the parameter version read on Timer5
// and, once it is done, the polling tick on Timer1 (link watchdog, control
// mode and alarm, and the read sequence of the page shown).
class StatusPolling : public QObject {
    Q_OBJECT
public:
    StatusPolling(LineState& line, LineEngine& engine, RegisterTables& tables, PageRefresh& refresh,
                  const ChannelSelection& selection, QObject* parent = nullptr);

    // Which page is shown (SSTab1.Tab): the polling reads that page's
    // registers. Without one, no page is shown.
    void setShownPage(std::function<int()> shownPage) { m_shownPage = std::move(shownPage); }
    // What the link panel says for a link that is up or down.
    static QString linkStateText(bool up);

    // Start-up: the version read runs first and then hands over to the polling.
    void start();
    // The line has come back: read the version again before polling resumes.
    void restartVersionRead();

    void Timer1_Timer();
    void Timer5_Timer();

    // Later sections of the tick: the parameter-page reply step and the direct read.
    void setPageSection(std::function<void()> section) { m_pageSection = std::move(section); }
    void setDirectSection(std::function<void()> section) { m_directSection = std::move(section); }

    // The port failed and is closed: the link is down at once, not after
    // ten silent ticks.
    void PortLost();

    // A recording needs the channels whatever page is shown: while this is
    // on, monitor rounds are read on the other pages too.
    void setMonitorOnEveryPage(bool on) { m_monitorOnEveryPage = on; }
    bool monitorOnEveryPage() const { return m_monitorOnEveryPage; }

    // Shows an alarm code (decimal text) in panel 2; codes without a text change nothing.
    void ShowAlarm(const QString& codeText);

    QTimer Timer1;
    QTimer Timer5;

    // Last value of each monitor channel (0..13 used), for the charts.
    std::array<double, 16> ChannelValues{};

    int SilentTicks = 0;
    bool LinkWasUp = false;
    int VersionIndex = 121;
    QString ReplyValue;

signals:
    // The watchdog's verdict, given on every tick that decides it.
    void linkStateChanged(bool up);
    // The parameter version text, read whole.
    void versionRead(const QString& version);
    // The control mode's text, after each mode read that names one.
    void modeChanged(const QString& mode);
    // The current alarm, after each alarm read whose code has a text.
    void alarmChanged(int code, const QString& text);
    // One monitor channel has been read: whether it is selected and so shown,
    // and, when it is and its reply decodes, its caption.
    void channelShown(int channel, bool shown);
    void channelRead(int channel, const QString& caption);
    // A signal word (MonitorTable entry 63 inputs, 64 outputs) has been read.
    void signalsRead(int entry, quint32 word);
    // Channel 13's reply of a monitor round has been taken and the line
    // handed back to the idle cycle; `round` is what the page shows now.
    void monitorRoundCompleted(const MonitorRound& round);
    // The link has just gone down (ten silent ticks, or the port failed):
    // what the window shows of the drive is no longer confirmed.
    void linkLost();

private:
    void linkWatchdog();
    int linkLostTicks(const QTimer& timer) const;
    void countSilentTick(const QTimer& timer);
    void idleCycle();
    void modeStep();
    void alarmStep();
    bool monitorRoundInstead(int tab);
    void startMonitorRound();
    void monitorSection();
    void signalSection();
    void finishSequence();
    const QString& modeFrame() const;
    const QString& alarmFrame() const;
    QString channelRequest(int channel) const;
    void setEntriesForTab(int tab);

    LineState& m_line;
    LineEngine& m_engine;
    RegisterTables& m_tables;
    PageRefresh& m_refresh;
    const ChannelSelection& m_selection;
    std::function<int()> m_shownPage = [] { return int(Tab::Direct); };
    std::function<void()> m_pageSection;
    std::function<void()> m_directSection;
    // The round being read; a channel keeps its text from the last round
    // until a reply brings a new one.
    MonitorRound m_round;
    bool m_monitorOnEveryPage = false;
    // On the I/O page the monitor rounds and the signal reads take turns.
    bool m_monitorTurn = false;
};
