#pragma once

#include "linestate.h"
#include "registertables.h"

#include <optional>

class LineEngine;

// What the page refresh asks of the window.
class PageRefreshView {
public:
    virtual ~PageRefreshView() = default;
    virtual int currentTab() const = 0;
    // Unchecks every monitor channel box and hides the channel values.
    virtual void uncheckAllChannels() = 0;
    virtual void bringChartToFront() = 0;
    // Parameter boxes (0 is Text5): emptied and back to window-text colour.
    virtual void blankBox(int box) = 0;
    virtual void setBoxText(int box, const QString& text) = 0;
    // ProgressBar1: value back to 0, maximum when given, shown or hidden.
    virtual void resetProgress(std::optional<int> maximum, bool visible) = 0;
    virtual void stepProgress() = 0;
    virtual void hideProgress() = 0;
};

// Prepares the tab being shown and starts reading its values; the polling
// tick continues the sequence started here (PageReplyStep for parameter pages).
class PageRefresh {
public:
    PageRefresh(LineState& line, LineEngine& engine, const RegisterTables& tables,
                PageRefreshView& view);

    // Tab selected by the user (manualRefresh true) or refreshed by the polling
    // cycle (false): set up the tab's sequence and send its first request.
    void RefreshPage(int tab, bool manualRefresh);
    // Focus entering the tab strip: the same set-up, but Text5 is left alone
    // and the first request is left to the next polling tick.
    void FocusEntry(int tab);
    // One polling tick of a parameter-page read.
    void PageReplyStep();

    // The reply awaited is the speed page's extra read of entry 39 into Text5.
    bool Text5Active = false;

private:
    void setUp(int tab, bool sendFirstRequest, bool touchText5);
    const QString& currentFrame() const;
    void showReply(const QString& reply);
    void sendCurrent();
    void finishPageRead();

    LineState& m_line;
    LineEngine& m_engine;
    const RegisterTables& m_tables;
    PageRefreshView& m_view;
    // The low half of a two-register field, held until its high half arrives.
    QString m_heldLow;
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
