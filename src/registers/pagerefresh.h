#pragma once

#include "linestate.h"
#include "registertables.h"

class SerialSession;

// What the page refresh asks of the window.
class PageRefreshView {
public:
    virtual ~PageRefreshView() = default;
    // Unchecks every monitor channel box and hides the channel values.
    virtual void uncheckAllChannels() = 0;
    virtual void bringChartToFront() = 0;
};

// Prepares the tab being shown and starts reading its values; the polling
// tick continues the sequence started here.
class PageRefresh {
public:
    PageRefresh(LineState& line, SerialSession& session, const RegisterTables& tables,
                PageRefreshView& view);

    // Tab selected by the user (manualRefresh true) or refreshed by the polling
    // cycle (false): set up the tab's sequence and send its first request.
    void RefreshPage(int tab, bool manualRefresh);
    // Focus entering the tab strip: the same set-up, but the first request is
    // left to the next polling tick.
    void FocusEntry(int tab);

private:
    void setUp(int tab, bool sendFirstRequest);

    LineState& m_line;
    SerialSession& m_session;
    const RegisterTables& m_tables;
    PageRefreshView& m_view;
};

// The tabs of the main window.
namespace Tab {
constexpr int Monitor = 0;
constexpr int Signals = 1;
constexpr int System = 2;
constexpr int Position = 3;
constexpr int Speed = 4;
constexpr int Torque = 5;
constexpr int Direct = 6;
} // namespace Tab
