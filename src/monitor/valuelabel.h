#pragma once

#include <QLabel>
#include <QStringList>

// A label that shows a live value: a channel reading, a signal state, an
// alarm-history row, a status panel. Its accessible name says what the value
// is and is heard together with it ("連線狀態：未連線"), and its shown
// text is exposed as the accessible value and through the text interface, so
// a screen reader reads "3000.00" or "ON" and not only the channel's name.
// The interface reads the label itself, so it is always in step with it.
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit ValueLabel(QWidget* parent = nullptr);
    explicit ValueLabel(const QString& text, QWidget* parent = nullptr);

    // Shows `text` and tells assistive technology about the change. The
    // polling sends the same text round after round; that costs nothing.
    void showValue(const QString& text);

    // Keeps the label at the size the widest of `texts` needs (at least its
    // minimum size, and `height` tall), so a new value repaints the label
    // alone. A label that may change size has every layout above it redone
    // on each new text, and a tab widget then repaints its whole page,
    // several times a second while the polling runs.
    void fixSizeFor(const QStringList& texts, int height = 0);

    // A paced label repaints a new value at the next of the shared repaint
    // moments, kValuePaceMs apart, so the many values the polling changes one
    // tick after another reach the screen together rather than in one window
    // repaint each. The text, and what assistive technology reads, change at
    // once.
    void setPaced(bool paced) { m_paced = paced; }

    // A value the drive no longer confirms (the link went down) stays on
    // screen greyed, as the last one seen, until showValue brings a new
    // reading, which makes the label current again.
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

private:
    bool m_paced = false;
    bool m_current = true;
};

constexpr int kValuePaceMs = 100;
