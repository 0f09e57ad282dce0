#include "pagerefresh.h"

#include "serialsession.h"

namespace {

constexpr int kUnchanged = -1;

enum class Sequence { None, Monitor, Signals };

// What selecting a tab starts: the first MonitorTable entry to read, the last
// one, and which sequence of the polling tick carries on. Tabs without a
// set-up only pause the idle cycle.
struct TabSetup {
    bool known;
    int firstEntry;
    int lastEntry;
    Sequence sequence;
};

constexpr TabSetup kUnknown{false, kUnchanged, kUnchanged, Sequence::None};

const TabSetup kTabs[7] = {
    {true, 0, kUnchanged, Sequence::Monitor},
    {true, MonitorEntry::Inputs, MonitorEntry::Outputs, Sequence::Signals},
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    {true, kUnchanged, kUnchanged, Sequence::None},
};

const TabSetup* setupFor(int tab) {
    return tab >= 0 && tab < 7 && kTabs[tab].known ? &kTabs[tab] : nullptr;
}

} // namespace

PageRefresh::PageRefresh(LineState& line, SerialSession& session, const RegisterTables& tables,
                         PageRefreshView& view)
    : m_line(line), m_session(session), m_tables(tables), m_view(view) {}

void PageRefresh::RefreshPage(int tab, bool manualRefresh) {
    setUp(tab, true);
    if (manualRefresh && m_line.ChartOpen)
        m_view.bringChartToFront();
}

void PageRefresh::FocusEntry(int tab) {
    setUp(tab, false);
}

void PageRefresh::setUp(int tab, bool sendFirstRequest) {
    m_line.PageReadDone = false;
    m_line.PollBusy = true;
    const TabSetup* setup = setupFor(tab);
    if (setup && setup->firstEntry != kUnchanged)
        m_line.CurrentEntry = setup->firstEntry;
    // Leaving the monitor page ends the channel selection.
    if (tab != Tab::Monitor)
        m_view.uncheckAllChannels();
    m_line.ReceiveBuffer.clear();
    if (!setup)
        return;
    if (sendFirstRequest && setup->firstEntry != kUnchanged)
        m_session.send(m_tables.MonitorTable[setup->firstEntry].ReadFrame);
    if (setup->lastEntry != kUnchanged)
        m_line.LastEntry = setup->lastEntry;
    m_line.MonitorReadActive = setup->sequence == Sequence::Monitor;
    m_line.SignalReadActive = setup->sequence == Sequence::Signals;
    m_line.PageReadActive = false;
}
