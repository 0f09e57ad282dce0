#include "statuspolling.h"

#include "alarms.h"
#include "channels.h"
#include "channelselection.h"
#include "frames.h"
#include "iosignals.h"
#include "lineengine.h"
#include "pagerefresh.h"

#include <QCoreApplication>

#include <utility>

namespace {

constexpr int kLinkLostTicks = 10;
constexpr int kSilentTicksCeiling = 32767;
constexpr int kFirstVersionEntry = 121; // register 0xA8
constexpr int kEndVersionEntry = 128;   // 0xA8..0xAE: fourteen characters

QString modeText(int mode) {
    switch (mode) {
    case 0:
        return QCoreApplication::translate("StatusPolling", "速度模式");
    case 1:
        return QCoreApplication::translate("StatusPolling", "位置模式");
    case 2:
        return QCoreApplication::translate("StatusPolling", "扭力模式");
    default:
        return {};
    }
}

// Where a page's sequence starts again when the version read has brought
// the link back: first and last MonitorTable entry by tab (-1: unchanged).
struct TabEntries {
    int current;
    int last;
};

const TabEntries kTabEntries[6] = {
    {0, -1}, {63, 64}, {28, 41}, {48, 61}, {16, 27}, {42, 47},
};

} // namespace

StatusPolling::StatusPolling(LineState& line, LineEngine& engine, RegisterTables& tables,
                             PageRefresh& refresh, const ChannelSelection& selection,
                             QObject* parent)
    : QObject(parent), m_line(line), m_engine(engine), m_tables(tables), m_refresh(refresh),
      m_selection(selection) {
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(25);
    Timer5.setObjectName(QStringLiteral("Timer5"));
    Timer5.setTimerType(Qt::PreciseTimer);
    Timer5.setInterval(20);
    connect(&Timer1, &QTimer::timeout, this, &StatusPolling::Timer1_Timer);
    connect(&Timer5, &QTimer::timeout, this, &StatusPolling::Timer5_Timer);
}

QString StatusPolling::linkStateText(bool up) {
    return up ? tr("連線中") : tr("未連線");
}

void StatusPolling::start() {
    m_engine.takeOver();
    VersionIndex = kFirstVersionEntry;
    Timer1.stop();
    Timer5.start();
    LinkWasUp = false;
}

void StatusPolling::restartVersionRead() {
    Timer1.stop();
    m_engine.takeOver();
    VersionIndex = kFirstVersionEntry;
    ReplyValue.clear();
    Timer5.start();
}

const QString& StatusPolling::modeFrame() const {
    return m_tables.MonitorTable[MonitorEntry::ControlMode].ReadFrame;
}

const QString& StatusPolling::alarmFrame() const {
    return m_tables.MonitorTable[MonitorEntry::CurrentAlarm].ReadFrame;
}

// ---- Timer1: one polling tick ------------------------------------------

void StatusPolling::Timer1_Timer() {
    m_engine.beginStep();
    linkWatchdog();
    if (!m_line.PollBusy)
        idleCycle();
    if (m_line.MonitorReadActive)
        monitorSection();
    if (m_line.SignalReadActive)
        signalSection();
    if (m_line.PageReadActive && m_pageSection)
        m_pageSection();
    if (m_line.DirectReadPending) {
        if (m_directSection)
            m_directSection();
    } else if (!m_line.MonitorReadActive && !m_line.SignalReadActive && !m_line.PageReadActive) {
        m_line.PollBusy = false;
    }
}

void StatusPolling::linkWatchdog() {
    if (m_engine.heard()) {
        emit linkStateChanged(true);
        SilentTicks = 0;
        m_line.IsConnected = true;
        LinkWasUp = true;
        return;
    }
    countSilentTick(Timer1);
    if (SilentTicks >= linkLostTicks(Timer1) && LinkWasUp) {
        // The drive has gone away: read its version again before polling resumes.
        restartVersionRead();
    }
}

// Ten silent ticks mean the link is down, unless the drive has shown that
// its replies take longer than that: then the silence must also outlast the
// reply window and the drain, or every slow reply would look like a lost
// link and send the polling back to the version read.
int StatusPolling::linkLostTicks(const QTimer& timer) const {
    const qint64 tickUs = qMax(1, timer.interval()) * qint64(1000);
    const qint64 waitUs = m_engine.replyWindowUs() + m_engine.drainGapUs();
    return qMax(kLinkLostTicks, int((waitUs + tickUs - 1) / tickUs) + 1);
}

// Shared by the watchdog and the version read: after ten silent ticks the
// link is down; the counter stays at ten or more while the line is silent.
void StatusPolling::countSilentTick(const QTimer& timer) {
    const int limit = linkLostTicks(timer);
    ++SilentTicks;
    if (SilentTicks >= limit) {
        emit linkStateChanged(false);
        m_line.IsConnected = false;
    }
    if (SilentTicks == limit)
        emit linkLost();
    if (SilentTicks == kSilentTicksCeiling)
        SilentTicks = limit;
}

void StatusPolling::PortLost() {
    emit linkStateChanged(false);
    m_line.IsConnected = false;
    emit linkLost();
}

void StatusPolling::idleCycle() {
    if (m_line.ModePollPending)
        modeStep();
    // The alarm step also runs in the tick in which the mode step handed over.
    if (!m_line.ModePollPending)
        alarmStep();
}

void StatusPolling::modeStep() {
    const std::optional<QString> reply = m_engine.take(modeFrame());
    if (!reply) {
        m_engine.request(modeFrame());
        return;
    }
    const QString mode = modeText(int(HexToNumber(ReadReplyPayload(*reply))));
    if (!mode.isEmpty())
        emit modeChanged(mode);
    m_line.ModePollPending = false;
    m_engine.request(alarmFrame());
}

void StatusPolling::alarmStep() {
    const std::optional<QString> reply = m_engine.take(alarmFrame());
    if (!reply) {
        m_engine.request(alarmFrame());
        return;
    }
    // Only the lowest hexadecimal digit carries the alarm code.
    const QString code = QString::number(int(HexToNumber(reply->mid(4, 1))));
    m_tables.MonitorTable[MonitorEntry::CurrentAlarm].ValueText = code;
    ShowAlarm(code);
    m_line.PollBusy = true;
    m_line.ModePollPending = true;
    m_engine.request(modeFrame());

    // The monitor and I/O pages are refreshed after every idle cycle, a
    // parameter page until its first reply, the direct-access page never.
    const int tab = m_shownPage();
    if (monitorRoundInstead(tab)) {
        startMonitorRound();
        return;
    }
    if (tab == 6)
        return;
    if (tab != 0 && tab != 1 && m_line.PageReadDone) {
        m_line.PollBusy = false;
        return;
    }
    m_line.PollBusy = true;
    m_refresh.RefreshPage(tab, false);
}

void StatusPolling::ShowAlarm(const QString& codeText) {
    if (const auto text = AlarmText(codeText.toInt()))
        emit alarmChanged(codeText.toInt(), *text);
}

// While a recording runs, the cycles that would leave the line idle read the
// channels instead: on the direct-access page and on a parameter page that
// has been read. On the I/O page every other cycle does, so its signals stay
// live too.
bool StatusPolling::monitorRoundInstead(int tab) {
    if (!m_monitorOnEveryPage || tab == Tab::Monitor)
        return false;
    if (tab == Tab::Signals) {
        m_monitorTurn = !m_monitorTurn;
        return m_monitorTurn;
    }
    return tab == Tab::Direct || m_line.PageReadDone;
}

// The monitor page's round, without preparing the page shown.
void StatusPolling::startMonitorRound() {
    m_line.PollBusy = true;
    m_line.CurrentEntry = 0;
    m_line.MonitorReadActive = true;
    m_engine.request(channelRequest(0));
}

void StatusPolling::monitorSection() {
    const int channel = m_line.CurrentEntry;
    const std::optional<QString> reply = m_engine.take(channelRequest(channel));
    if (!reply) {
        m_engine.request(channelRequest(channel));
        return;
    }
    // Every channel is polled; the selection only decides what is shown and kept.
    const bool selected = m_selection(channel + 1) == 1;
    emit channelShown(channel, selected);
    const auto slot = static_cast<std::size_t>(channel);
    if (!selected) {
        m_round.values[slot].clear();
    } else if (const ChannelReading reading = ReadChannel(channel, *reply); reading.decoded) {
        ReplyValue = reading.replyValue;
        emit channelRead(channel, reading.caption);
        m_round.values[slot] = reading.caption;
        ChannelValues[slot] = reading.value;
    }
    if (channel == kChannelCount - 1) {
        m_line.CurrentEntry = 0;
        m_line.MonitorReadActive = false;
        finishSequence();
        emit monitorRoundCompleted(m_round);
        return;
    }
    m_line.CurrentEntry = channel + 1;
    m_engine.request(channelRequest(channel + 1));
}

void StatusPolling::signalSection() {
    const QString& frame = m_tables.MonitorTable[m_line.CurrentEntry].ReadFrame;
    const std::optional<QString> reply = m_engine.take(frame);
    if (!reply) {
        m_engine.request(frame);
        return;
    }
    const auto word = quint32(HexToNumber(ReadReplyPayload(*reply)));
    emit signalsRead(m_line.CurrentEntry, word);
    if (m_line.CurrentEntry == m_line.LastEntry) {
        m_line.SignalReadActive = false;
        finishSequence();
        return;
    }
    // The next word's request goes out on the next tick.
    ++m_line.CurrentEntry;
}

// Every page sequence ends by handing the line back to the idle cycle.
void StatusPolling::finishSequence() {
    m_line.ModePollPending = true;
    m_line.PollBusy = false;
    m_engine.request(modeFrame());
}

QString StatusPolling::channelRequest(int channel) const {
    return QString::fromLatin1(Channel(channel).request);
}

// ---- Timer5: the parameter version read ---------------------------------

void StatusPolling::Timer5_Timer() {
    m_engine.beginStep();
    const bool heard = m_engine.heard();
    const QString& frame = m_tables.RegisterTable[VersionIndex].ReadFrame;
    const std::optional<QString> reply = m_engine.take(frame);
    if (!reply) {
        m_engine.request(frame);
        if (!heard)
            countSilentTick(Timer5);
        return;
    }
    // Two characters per register, high byte first.
    const QString payload = ReadReplyPayload(*reply);
    ReplyValue += QChar(int(HexToNumber(payload.left(2))));
    ReplyValue += QChar(int(HexToNumber(payload.mid(2, 2))));
    ++VersionIndex;
    if (VersionIndex == kEndVersionEntry) {
        Timer5.stop();
        Timer1.start();
        emit versionRead(ReplyValue);
        if (!LinkWasUp)
            setEntriesForTab(m_shownPage());
        LinkWasUp = false;
    }
    // Nothing is sent now: the next tick asks for the next register.
}

void StatusPolling::setEntriesForTab(int tab) {
    // A round read for a recording on another page starts again from its
    // first channel; the page's own entries would not be channels.
    if (m_line.MonitorReadActive) {
        m_line.CurrentEntry = 0;
        return;
    }
    if (tab < 0 || tab >= 6)
        return;
    m_line.CurrentEntry = kTabEntries[tab].current;
    if (kTabEntries[tab].last >= 0)
        m_line.LastEntry = kTabEntries[tab].last;
}
