/*
 * Gives ValueLabel its accessibility and its repaint pacing. A factory, installed once when the
 * first label is built, makes Qt's accessibility layer wrap each ValueLabel in a read-only text
 * interface that reads the label's current text. showValue changes the text, may park the label in
 * a shared RepaintPace so its repaint waits for the next pace moment, and sends a text-update
 * event when assistive technology is active. fixSizeFor measures sample texts by setting each one
 * in turn, and setCurrent greys a stale value by disabling the label.
 */
#include "valuelabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// Read-only: the text can be read character by character, never changed.
class AccessibleValueLabel : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleValueLabel(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    // Hands out the text interface for TextInterface requests so readers can walk the value's
    // characters; any other type is answered by the widget's own.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return shown();
        // The name carries the value too ("現在速度值：3000.00"), for
        // readers that announce only the name of what has the focus.
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            // When either the name or the value is empty the other is returned alone, so an
            // unnamed label showing 3000.00 is announced as 3000.00.
            if (name.isEmpty() || shown().isEmpty())
                return name.isEmpty() ? shown() : name;
            return ValueLabel::tr("%1：%2").arg(name, shown());
        }
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface
    QString text(int startOffset, int endOffset) const override {
        // mid takes a length of end minus start, so offsets 1 to 3 on "3000.00" give "00".
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    // There is never a selection: both offsets are zero, selectionCount is 0, and the selection
    // setters ignore their calls.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // No text attributes exist, so the run is reported empty at the offset asked for.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    // The factory wraps only ValueLabel widgets, so the cast holds; reading text() on each call
    // means nothing is cached that could fall behind the label.
    QString shown() const { return static_cast<const QLabel*>(widget())->text(); }
};

// Answers only for widgets whose class name is ValueLabel; nullptr leaves every other object to
// other factories or Qt's defaults.
QAccessibleInterface* valueLabelInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("ValueLabel") && object && object->isWidgetType())
        return new AccessibleValueLabel(static_cast<QWidget*>(object));
    return nullptr;
}

// The paced labels waiting for the next repaint moment. Their updates are
// off meanwhile: the text changes without a repaint, and switching updates
// back on repaints each label once. Paint events from the window system
// still come through.
class RepaintPace : public QObject {
public:
    // One for the application, gone with it.
    static RepaintPace& instance() {
        // The QPointer clears if the parent application object is destroyed, so a later call
        // builds a new instance instead of returning a dangling one.
        static QPointer<RepaintPace> pace;
        if (!pace)
            pace = new RepaintPace(QCoreApplication::instance());
        return *pace;
    }

    void hold(ValueLabel* label) {
        // With updates off, the coming setText does not repaint; the moment's timeout switches
        // them back on.
        label->setUpdatesEnabled(false);
        m_held.append(label);
        // The single-shot timer is not restarted by later holds, so every label held within one
        // interval repaints together, kValuePaceMs after the first hold.
        if (!m_moment.isActive())
            m_moment.start();
    }

private:
    explicit RepaintPace(QObject* parent) : QObject(parent) {
        m_moment.setSingleShot(true);
        m_moment.setInterval(kValuePaceMs);
        connect(&m_moment, &QTimer::timeout, this, [this] {
            // std::exchange empties the list before the loop, so a label held during the loop
            // starts a new batch; QPointer skips labels destroyed while waiting.
            for (const QPointer<ValueLabel>& label : std::exchange(m_held, {}))
                if (label)
                    label->setUpdatesEnabled(true);
        });
    }

    QTimer m_moment;
    QList<QPointer<ValueLabel>> m_held;
};

void installAccessibleInterface() {
    // The local static runs this lambda only once, so the factory is installed for the first
    // ValueLabel constructed and never again.
    static const bool installed = [] {
        QAccessible::installFactory(valueLabelInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent) {
    installAccessibleInterface();
}

ValueLabel::ValueLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    installAccessibleInterface();
}

void ValueLabel::setCurrent(bool current) {
    // An unchanged state returns early, so setEnabled is not called on every poll.
    if (current == m_current)
        return;
    m_current = current;
    setEnabled(current);
}

void ValueLabel::showValue(const QString& text) {
    // Any reading, even one with the same text, makes a greyed label current again before the
    // unchanged-text return below.
    setCurrent(true);
    const QString old = this->text();
    if (text == old)
        return;
    // A label whose updates are already off is already in the batch, so it is not held a second
    // time.
    if (m_paced && updatesEnabled())
        RepaintPace::instance().hold(this);
    setText(text);
    // The event carries the old and new text from offset 0; it is built only while an
    // accessibility client is active.
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, old, text);
        QAccessible::updateAccessibility(&event);
    }
}

void ValueLabel::fixSizeFor(const QStringList& texts, int height) {
    const QString shown = text();
    QSize needed(0, height);
    for (const QString& sample : texts) {
        setText(sample);
        // expandedTo keeps the widest width and tallest height seen, with `height` as the floor:
        // hints of 40x16 and 60x14 with height 20 give 60x20.
        needed = needed.expandedTo(sizeHint());
    }
    // The shown text is restored before the size is fixed, so measuring leaves the value as it
    // was.
    setText(shown);
    setFixedSize(needed);
}
