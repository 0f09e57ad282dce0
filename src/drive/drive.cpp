/*
 * Builds every part of one drive in the order each needs the parts before it, then ties their
 * signals and callbacks together. The line state, register tables and serial session come first;
 * the engine runs on those and a clock; the page refresh, channel selection and status polling
 * follow, and the alarm history and both transfers share the polling's Timer1. The drive's own
 * signals only pass on what the polling, the direct reads, the alarm history and the transfers
 * report. A port failure stops the polling and adds to the session's failure message what each
 * transfer was cut short in.
 */
#include "drive.h"

Drive::Drive(SerialPort& port, Prompter& prompter, PortMap ports, DriveViews views,
             LineClock* clock, QObject* parent)
    : QObject(parent), m_session(port, m_line, prompter, std::move(ports)) {
    // With no clock passed in, the drive makes a steady clock and keeps ownership of it, so the
    // engine's reference stays valid for the drive's lifetime.
    if (!clock) {
        m_ownClock = std::make_unique<SteadyClock>();
        clock = m_ownClock.get();
    }
    m_engine = std::make_unique<LineEngine>(m_line, m_session, *clock);
    // Fills the tables before any sequence that reads them is built.
    BuildRegisterTables(m_tables);
    m_refresh = std::make_unique<PageRefresh>(m_line, *m_engine, m_tables, views.refresh);
    m_selection = std::make_unique<ChannelSelection>(m_line, views.selection);
    m_polling =
        std::make_unique<StatusPolling>(m_line, *m_engine, m_tables, *m_refresh, *m_selection);
    // The lambda holds a reference to the refresh view itself, not to the `views` parameter, so it
    // still works after the constructor returns.
    m_polling->setShownPage([&refresh = views.refresh] { return refresh.currentTab(); });
    forwardPolling();
    m_alarms =
        std::make_unique<AlarmHistory>(m_line, *m_engine, m_tables, m_polling->Timer1, views.alarm);
    m_direct = std::make_unique<DirectAccess>(m_line, *m_engine, m_tables, prompter, views.direct);
    // The polling runs the page and direct reply steps through these callbacks, because it is
    // built before the direct access exists.
    m_polling->setPageSection([this] { m_refresh->PageReplyStep(); });
    m_polling->setDirectSection([this] { m_direct->DirectReplyStep(); });
    m_direct->setReadReport(
        [this](int address, quint32 value) { emit registerRead(address, value); });
    m_readAll = std::make_unique<ReadAll>(m_line, *m_engine, m_tables, m_polling->Timer1, prompter,
                                          views.transfer);
    m_writeAll = std::make_unique<WriteAll>(m_line, *m_engine, m_tables, m_polling->Timer1,
                                            prompter, views.transfer);
    m_readAll->Timer3().setObjectName(QStringLiteral("Timer3"));
    m_writeAll->Timer2().setObjectName(QStringLiteral("Timer2"));
    // Casting both transfers to Transfer lets a single connect forward the progress of either one.
    for (Transfer* transfer :
         {static_cast<Transfer*>(m_readAll.get()), static_cast<Transfer*>(m_writeAll.get())})
        connect(transfer, &Transfer::progress, this, &Drive::transferProgress);
    connect(m_alarms.get(), &AlarmHistory::historyRead, this, &Drive::historyRead);
    wirePortLoss();
}

Drive::~Drive() {
    m_session.closePort();
}

// One message tells of a failed port, and of the transfer it cut short.
void Drive::wirePortLoss() {
    // Each transfer's text about what it left unfinished is added to the session's failure
    // message, so one message covers both the port and the transfer.
    connect(&m_session, &SerialSession::portFailed, this, [this] {
        m_polling->PortLost();
        m_session.addToFailureMessage(m_readAll->portLost());
        m_session.addToFailureMessage(m_writeAll->portLost());
    });
}

void Drive::forwardPolling() {
    StatusPolling* polling = m_polling.get();
    connect(polling, &StatusPolling::linkStateChanged, this, &Drive::linkStateChanged);
    connect(polling, &StatusPolling::versionRead, this, &Drive::versionRead);
    connect(polling, &StatusPolling::modeChanged, this, &Drive::modeChanged);
    connect(polling, &StatusPolling::alarmChanged, this, &Drive::alarmChanged);
    connect(polling, &StatusPolling::channelShown, this, &Drive::channelShown);
    connect(polling, &StatusPolling::channelRead, this, &Drive::channelRead);
    connect(polling, &StatusPolling::signalsRead, this, &Drive::signalsRead);
    connect(polling, &StatusPolling::monitorRoundCompleted, this, &Drive::monitorRound);
    connect(polling, &StatusPolling::linkLost, this, &Drive::linkLost);
}

void Drive::setFastTransfers(bool fast) {
    m_readAll->setFast(fast);
    m_writeAll->setFast(fast);
}
