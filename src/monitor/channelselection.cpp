/*
 * Mirrors the fourteen channel check boxes in a shown flag and a held flag per box, and reaches
 * the page only through SelectionView. The options tick or untick boxes through setBoxChecked, and
 * each real state change comes back as Check1_Click, so the flags follow the boxes. Held boxes are
 * locked and skipped when unticking.
 */
#include "channelselection.h"

#include "channels.h"

ChannelSelection::ChannelSelection(LineState& line, SelectionView& view)
    : m_line(line), m_view(view) {}

void ChannelSelection::Check1_Click(int box) {
    int& selected = m_selection[static_cast<std::size_t>(box)];
    // Flipping the flag instead of reading the box works only because the view raises this on a
    // real change of state.
    selected = selected != 0 ? 0 : 1;
    for (int option : {0, 1}) {
        m_view.setOptionValue(option, false);
        m_view.setOptionRed(option, false);
    }
    if (m_line.ChartOpen)
        m_view.bringChartToFront();
}

void ChannelSelection::Check1_KeyDown(int, int keyCode) {
    constexpr int kEscape = 27;
    if (keyCode == kEscape)
        m_view.focusTabStrip();
}

void ChannelSelection::Option1_GotFocus(int option) {
    const bool selectAll = option == 0;
    for (int box = 1; box <= kChannelCount; ++box) {
        if (!selectAll && held(box))
            continue;
        m_view.setBoxChecked(box, selectAll);
        m_view.setValueVisible(box, selectAll);
    }
    // Set after the loop, because each box changed there cleared both options through
    // Check1_Click.
    m_view.setOptionValue(option, true);
    m_view.setOptionRed(option, true);
}

void ChannelSelection::uncheckAll() {
    for (int box = 1; box <= kChannelCount; ++box) {
        if (held(box))
            continue;
        m_view.setValueVisible(box, false);
        m_view.setBoxChecked(box, false);
    }
}

QList<int> ChannelSelection::selectedBoxes() const {
    QList<int> boxes;
    for (int box = 1; box <= kChannelCount; ++box)
        if ((*this)(box) == 1)
            boxes << box;
    return boxes;
}

void ChannelSelection::hold(const QList<int>& boxes) {
    release();
    for (int box : boxes) {
        m_held[static_cast<std::size_t>(box)] = true;
        m_view.setBoxLocked(box, true);
    }
}

void ChannelSelection::release() {
    for (int box = 1; box <= kChannelCount; ++box) {
        if (!held(box))
            continue;
        m_held[static_cast<std::size_t>(box)] = false;
        m_view.setBoxLocked(box, false);
    }
}
