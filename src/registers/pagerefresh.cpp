#include "pagerefresh.h"

#include "frames.h"
#include "lineengine.h"
#include "parameterfields.h"
#include "valuecodec.h"

#include <QList>

namespace {

constexpr int kUnchanged = -1;

enum class Sequence { None, Monitor, Signals, Page };

struct BoxRange {
    int first;
    int last;
};

// What selecting a tab starts: the first and last MonitorTable entry to read,
// the progress bar, the boxes of the other pages that are blanked, and which
// sequence of the polling tick carries on.
struct TabSetup {
    int firstEntry;
    int lastEntry;
    std::optional<int> progressMaximum;
    bool progressShown;
    QList<BoxRange> blanked;
    bool blankText5;
    Sequence sequence;
};

const TabSetup kTabs[7] = {
    {0, kUnchanged, std::nullopt, false, {{1, 41}}, true, Sequence::Monitor},
    {MonitorEntry::Inputs, MonitorEntry::Outputs, 2, false, {{1, 41}}, true, Sequence::Signals},
    {28, 41, 14, true, {{1, 12}, {27, 41}}, true, Sequence::Page},
    {48, 61, 14, true, {{1, 32}}, true, Sequence::Page},
    // The speed page reads its twelve entries and then entry 39 into Text5.
    {16, 27, 13, true, {{13, 41}}, false, Sequence::Page},
    {42, 47, 6, true, {{1, 26}, {33, 41}}, true, Sequence::Page},
    {kUnchanged, kUnchanged, std::nullopt, false, {{1, 41}}, true, Sequence::None},
};

} // namespace

PageRefresh::PageRefresh(LineState& line, LineEngine& engine, const RegisterTables& tables,
                         PageRefreshView& view)
    : m_line(line), m_engine(engine), m_tables(tables), m_view(view) {}

void PageRefresh::RefreshPage(int tab, bool manualRefresh) {
    setUp(tab, true, true);
    if (manualRefresh && m_line.ChartOpen)
        m_view.bringChartToFront();
}

void PageRefresh::FocusEntry(int tab) {
    setUp(tab, false, false);
}

void PageRefresh::setUp(int tab, bool sendFirstRequest, bool touchText5) {
    m_line.PageReadDone = false;
    m_line.PollBusy = true;
    if (tab < 0 || tab > 6)
        return;
    const TabSetup& setup = kTabs[tab];
    if (setup.firstEntry != kUnchanged)
        m_line.CurrentEntry = setup.firstEntry;
    m_view.resetProgress(setup.progressMaximum, setup.progressShown);
    // Leaving the monitor page ends the channel selection.
    if (tab != Tab::Monitor)
        m_view.uncheckAllChannels();
    for (const BoxRange& range : setup.blanked)
        for (int box = range.first; box <= range.last; ++box)
            m_view.blankBox(box);
    if (touchText5 && setup.blankText5)
        m_view.blankBox(kText5);
    // A parameter page starts on a quiet line: the answer to whatever the
    // idle cycle asked last must not be taken for the page's first value.
    // While a transfer owns the line the polling tick asks once it runs again.
    if (!m_line.SequenceRunning) {
        if (setup.sequence == Sequence::Page)
            m_engine.takeOver();
        if (sendFirstRequest && setup.firstEntry != kUnchanged)
            m_engine.request(m_tables.MonitorTable[setup.firstEntry].ReadFrame);
    }
    if (setup.lastEntry != kUnchanged)
        m_line.LastEntry = setup.lastEntry;
    m_line.MonitorReadActive = setup.sequence == Sequence::Monitor;
    m_line.SignalReadActive = setup.sequence == Sequence::Signals;
    m_line.PageReadActive = setup.sequence == Sequence::Page;
}

const QString& PageRefresh::currentFrame() const {
    return m_tables.MonitorTable[m_line.CurrentEntry].ReadFrame;
}

void PageRefresh::sendCurrent() {
    m_engine.request(currentFrame());
}

void PageRefresh::PageReplyStep() {
    const std::optional<QString> reply = m_engine.take(currentFrame());
    if (!reply) {
        sendCurrent();
        return;
    }
    m_line.PageReadDone = true;
    showReply(*reply);
    m_view.stepProgress();

    if (Text5Active) {
        m_line.CurrentEntry = m_line.LastEntry;
        finishPageRead();
        Text5Active = false;
    } else if (m_line.CurrentEntry == m_line.LastEntry) {
        if (m_view.currentTab() == Tab::Speed) {
            Text5Active = true;
            m_line.CurrentEntry = MonitorEntry::BrakeSwitch;
            sendCurrent();
        } else {
            finishPageRead();
        }
    } else {
        ++m_line.CurrentEntry;
        sendCurrent();
    }
}

void PageRefresh::showReply(const QString& reply) {
    const int entry = m_line.CurrentEntry;
    if (Text5Active) {
        m_view.setBoxText(kText5, DecodeRegisterText(entry, reply));
        return;
    }
    const std::optional<int> box = BoxOfEntry(entry);
    if (!box) {
        // The low half of a two-register field waits for its high half.
        m_heldLow = HoldLowWord(reply);
        return;
    }
    const ParameterField& field = FieldOfBox(*box);
    m_view.setBoxText(*box, field.highEntry ? DecodeRegisterPair(entry, m_heldLow, reply)
                                            : DecodeRegisterText(entry, reply));
}

// The page is read: the line goes back to the idle cycle's control-mode read.
void PageRefresh::finishPageRead() {
    m_view.hideProgress();
    m_line.ModePollPending = true;
    m_line.PageReadActive = false;
    m_line.PollBusy = false;
    m_engine.request(m_tables.MonitorTable[MonitorEntry::ControlMode].ReadFrame);
}
