#include "fakeprompter.h"
#include "fakeserialport.h"
#include "mainwindow.h"
#include "singlechartwindow.h"
#include "trendchartwindow.h"
#include "valuelabel.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// What one window redraws and lays out again, in the window's coordinates.
struct Redraws : QObject {
    explicit Redraws(QWidget* watched) : window(watched) { qApp->installEventFilter(this); }
    ~Redraws() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != window)
            return false;
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region().translated(
                widget->mapTo(window, QPoint(0, 0)));
            // Every repaint of a label paints the window behind it first.
            windowPaints += widget == window ? 1 : 0;
        } else if (event->type() == QEvent::LayoutRequest)
            relayouts << widget->metaObject()->className();
        return false;
    }

    QWidget* window;
    QRegion painted;
    int windowPaints = 0;
    QStringList relayouts;
};

// Runs everything posted, and what that posts in turn (a relayout climbs
// one level per round), without waiting for any timer.
void Settle() {
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

} // namespace

// A live value changes several times a second; showing it must cost a
// repaint of its own label and nothing more.
class RedrawsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newValueRedrawsOnlyItsLabel_data();
    void newValueRedrawsOnlyItsLabel();
    void polledValuesReachTheScreenTogether();

private:
    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    std::unique_ptr<MainWindow> m_window;
};

void RedrawsTest::init() {
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    // No start-up: no timer runs, so only what the test shows is drawn.
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{}, QString());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void RedrawsTest::cleanup() {
    m_window.reset();
    m_prompter.reset();
    m_port.reset();
}

void RedrawsTest::newValueRedrawsOnlyItsLabel_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("channel value")
        << "Label1(301)" << 0 << QStringList{"3000.00", "-2147483648", "0.05"};
    QTest::newRow("signal state") << "Label1(193)" << 1 << QStringList{"ON    ", "OFF   "};
    // -1 stands for the single-channel chart's readout.
    QTest::newRow("chart readout")
        << "Label2" << -1 << QStringList{"3000.0000", "-2147483648.0000", "0.0500"};
}

void RedrawsTest::newValueRedrawsOnlyItsLabel() {
    QFETCH(QString, label);
    QFETCH(int, tab);
    QFETCH(QStringList, values);
    QWidget* window = m_window.get();
    if (tab < 0) {
        m_window->Chart_Click();
        m_window->chart()->SeriesSelected(1);
        SingleChartWindow* single = m_window->chart()->singleChart();
        // Only the readout changes: no sampling, no visibility ticks.
        single->Timer1.stop();
        m_window->chart()->Timer1.stop();
        m_window->chart()->Timer2.stop();
        QVERIFY(QTest::qWaitForWindowExposed(single));
        window = single;
    } else {
        m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(tab);
    }
    auto* value = window->findChild<ValueLabel*>(label);
    QVERIFY(value);
    value->showValue(values.first());
    Settle();
    const QRect own(value->mapTo(window, QPoint(0, 0)), value->size());

    Redraws redraws(window);
    value->showValue(values.first());
    Settle();
    QVERIFY2(redraws.painted.isEmpty(), "the same text again repainted the window");

    for (const QString& text : values.mid(1)) {
        value->showValue(text);
        QCOMPARE(value->text(), text);
        QTRY_VERIFY2(!redraws.painted.isEmpty(), qPrintable(text + " was never painted"));
        Settle();
        const QRect outside = (redraws.painted - QRegion(own)).boundingRect();
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("%1 repainted %2x%3 at %4,%5 "
                                                              "beyond the label")
                                                   .arg(text)
                                                   .arg(outside.width())
                                                   .arg(outside.height())
                                                   .arg(outside.x())
                                                   .arg(outside.y())));
        QVERIFY2(redraws.relayouts.isEmpty(),
                 qPrintable(text + " laid out again: " + redraws.relayouts.join(", ")));
        QVERIFY2(value->contentsRect().width() >= value->fontMetrics().horizontalAdvance(text),
                 qPrintable(text + " does not fit its label"));
    }
}

void RedrawsTest::polledValuesReachTheScreenTogether() {
    QList<ValueLabel*> values;
    for (int channel = 0; channel < 14; ++channel)
        values << m_window->findChild<ValueLabel*>(QStringLiteral("Label1(%1)").arg(301 + channel));
    Settle();
    Redraws redraws(m_window.get());
    QElapsedTimer clock;
    clock.start();
    // One channel a polling tick, as the monitor round shows them.
    for (int channel = 0; channel < 14; ++channel) {
        const QString text = QStringLiteral("%1.00").arg(channel * 100);
        values[channel]->showValue(text);
        QCOMPARE(values[channel]->text(), text);
        Settle();
    }
    QTRY_VERIFY(std::all_of(values.cbegin(), values.cend(), [&](const ValueLabel* value) {
        return redraws.painted.contains(
            QRect(value->mapTo(m_window.get(), QPoint(0, 0)), value->size()));
    }));
    // One repaint per pace period at most, with one more for a period that
    // had only begun when the first value came.
    const int mostRepaints = int(clock.elapsed() / kValuePaceMs) + 2;
    QVERIFY2(redraws.windowPaints <= mostRepaints,
             qPrintable(QStringLiteral("%1 repaints of the window in %2 ms")
                            .arg(redraws.windowPaints)
                            .arg(clock.elapsed())));
}

QTEST_MAIN(RedrawsTest)
#include "tst_redraws.moc"
