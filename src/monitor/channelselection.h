#pragma once

#include "linestate.h"

#include <QList>

#include <array>

// What the channel selection asks of the monitor page.
class SelectionView {
public:
    virtual ~SelectionView() = default;
    // Checking or unchecking a box that changes state raises Check1_Click
    // for it, as a click does.
    virtual void setBoxChecked(int box, bool checked) = 0; // box 1..14
    virtual void setValueVisible(int box, bool visible) = 0;
    virtual void setOptionValue(int option, bool value) = 0; // option 0 or 1
    virtual void setOptionRed(int option, bool red) = 0;
    virtual void setCheckRed(int box, bool red) = 0;
    // A box the user cannot untick while a recording takes its channel.
    virtual void setBoxLocked(int /*box*/, bool /*locked*/) {}
    virtual void focusTabStrip() = 0;
    virtual void bringChartToFront() = 0;
};

// Which monitor channels are shown: mirrors the check boxes Check1(1..14),
// driven by the boxes and the options "選取全部" / "取消全部".
class ChannelSelection {
public:
    ChannelSelection(LineState& line, SelectionView& view);

    // 1 when channel box `box` (1..14) is shown.
    int operator()(int box) const { return m_selection[static_cast<std::size_t>(box)]; }

    // A box changed its check state, by the user or by code.
    void Check1_Click(int box);
    void Check1_GotFocus(int box) { m_view.setCheckRed(box, true); }
    void Check1_LostFocus(int box) { m_view.setCheckRed(box, false); }
    // Escape leaves the boxes for the tab strip; other keys do nothing.
    void Check1_KeyDown(int box, int keyCode);
    // The options act when they receive the focus, by mouse or keyboard.
    void Option1_GotFocus(int option);
    void Option1_LostFocus(int option) { m_view.setOptionRed(option, false); }
    void Command1_Click(int) { m_view.focusTabStrip(); }

    // Another page is prepared: every box is unticked and its value hidden,
    // except the boxes held for a recording.
    void uncheckAll();
    // The boxes (1..14) ticked now.
    QList<int> selectedBoxes() const;
    // A recording takes these boxes' channels: they stay ticked, on every
    // page and against "取消全部", and the user cannot untick them, until
    // released.
    void hold(const QList<int>& boxes);
    void release();
    bool held(int box) const { return m_held[static_cast<std::size_t>(box)]; }

private:
    LineState& m_line;
    SelectionView& m_view;
    std::array<int, 15> m_selection{}; // 1..14 used
    std::array<bool, 15> m_held{};     // 1..14 used
};
