/*
 * Drives the trend chart and single-channel chart windows through their timer and click handlers,
 * and checks what they plot, show and export. A CheckBoxes view stands in for the monitor page's
 * check boxes and owns the ChannelSelection and LineState that the trend chart reads. A
 * FakePrompter answers file dialogs and records message boxes, and the values array holds the
 * latest reading of each channel. Tests stop the windows' timers and call the timer handlers
 * themselves with a stepping clock, so every sample and time is known. init rebuilds this state
 * before each test, and cleanup destroys the windows before the boxes they refer to.
 */
#include "channelselection.h"
#include "fakeprompter.h"
#include "linestate.h"
#include "singlechartwindow.h"
#include "smalldisk.h"
#include "trendchartwindow.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <array>
#include <functional>
#include <memory>

namespace {

// The monitor page's check boxes as far as the channel selection sees them:
// a box that changes state clicks itself, as the real one does.
struct CheckBoxes : SelectionView {
    // Calls Check1_Click only when the state really changes, so setting a box to what it already
    // shows causes no click.
    void setBoxChecked(int box, bool checked) override {
        bool& state = boxChecked[static_cast<std::size_t>(box)];
        if (state == checked)
            return;
        state = checked;
        selection.Check1_Click(box);
    }
    void setValueVisible(int, bool) override {}
    void setOptionValue(int, bool) override {}
    void setOptionRed(int, bool) override {}
    void setCheckRed(int, bool) override {}
    void focusTabStrip() override {}
    void bringChartToFront() override {}

    // Declared before selection so that it is built first: selection takes a reference to it on
    // construction.
    LineState line;
    ChannelSelection selection{line, *this};
    // Indexed directly by box number; the tests use boxes 1 to 14.
    std::array<bool, 15> boxChecked{};
};

// The y values of the series in point order, left to right.
QList<double> Ys(const QLineSeries* series) {
    QList<double> ys;
    for (const QPointF& point : series->points())
        ys << point.y();
    return ys;
}

QList<double> Zeros(int count) {
    return QList<double>(count, 0.0);
}

// Counts the paints of one widget and gathers what they covered.
struct Paints : QObject {
    // Watches the widget from construction until this object is destroyed, which removes the
    // filter.
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    // Returns false, so the paint still reaches the widget; the filter only watches.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
            // Regions are united, so region holds everything painted since it was last reset.
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int count = 0;
    QRegion region;
};

// What the window shows on its screen, and what drawing it afresh gives.
QImage OnScreen(QWidget* window) {
    // Both images are converted to one format, so a QCOMPARE between what the screen shows and a
    // fresh render compares pixels alike.
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage DrawnAfresh(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor Colour(const QWidget* widget, QPalette::ColorRole role) {
    return widget->palette().color(role);
}

// One sample of every channel: the channels listed (1-based) take their
// value, the others 0.
QList<double> Sample(std::initializer_list<std::pair<int, double>> channels) {
    // Fourteen channels, all 0 unless listed: Sample({{3, 0.1}}) sets element 2 to 0.1.
    QList<double> sample(14, 0.0);
    for (const auto& [channel, value] : channels)
        sample[channel - 1] = value;
    return sample;
}

QChartView* ChartView(const QWidget* window) {
    // The trend window is the one named Form4 and plots in MSChart1; the single chart plots in
    // MSChart2.
    const bool trend = window->objectName() == QStringLiteral("Form4");
    return window->findChild<QChartView*>(trend ? QStringLiteral("MSChart1")
                                                : QStringLiteral("MSChart2"));
}

// A command of the chart's context menu, found by its caption.
QAction* ExportCommand(const QWidget* window, const QString& caption) {
    QChartView* view = ChartView(window);
    // Export commands live on the view as actions. A view without the actions context menu has
    // none, and the caller's check then fails.
    if (view->contextMenuPolicy() != Qt::ActionsContextMenu)
        return nullptr;
    for (QAction* action : view->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// The legend's entries as drawn: the text each shows, and its tool tip.
struct LegendEntry {
    QString shown;
    QString tip;
};

QList<LegendEntry> ShownLegend(const QChart* chart) {
    QList<LegendEntry> entries;
    // Breadth-first over every descendant of the legend, so text items are found at any depth;
    // only visible text items count as entries.
    QList<QGraphicsItem*> items = chart->legend()->childItems();
    while (!items.isEmpty()) {
        QGraphicsItem* item = items.takeFirst();
        items << item->childItems();
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (text && text->isVisible())
            entries.append({text->toPlainText(), text->toolTip()});
    }
    return entries;
}

QByteArray FileContents(const QString& path) {
    QFile file(path);
    // An unreadable file gives empty bytes, which differ from any expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ChartTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Trend chart
    void loadShowsFiftyZerosEveryChannelHiddenUntilTheVisibilityTick();
    void samplingShiftsInSinglePrecisionAtTheRight_data();
    void samplingShiftsInSinglePrecisionAtTheRight();
    void fiftySamplesScrollTheZerosOut();
    void untickingHidesWithinOneVisibilityTickAndKeepsSampling();
    void selectingASeriesOpensItsOwnChart_data();
    void selectingASeriesOpensItsOwnChart();
    void closingClearsChartOpenAndTakesTheSingleChartAlong();
    void reopeningStartsFromZeros();
    void legendTellsEveryChannelApart_data();
    void legendTellsEveryChannelApart();

    // Single-channel chart
    void singleChartLoadsInItsDesignState();
    void newChannelClearsAndSwitchesToAutomatic();
    void sameChannelAgainChangesNothing();
    void samplingShowsTheFullValue_data();
    void samplingShowsTheFullValue();
    void samplingInterval_data();
    void samplingInterval();
    void manualAxis_data();
    void manualAxis();
    void automaticAfterManualGreysTheInputs();
    void clearRestartsFromZeros();
    void fastSamplingRepaintsAtMostTwentyTimesASecond();
    void aSampleRepaintsThePlotAndTheScreenStaysRight();
    void axisKeyFilter_data();
    void axisKeyFilter();

    // Export of either chart
    void csvExportHoldsThePointsOfTheVisibleSeries_data();
    void csvExportHoldsThePointsOfTheVisibleSeries();
    void csvExportHoldsOnlyTheSamplesTaken_data();
    void csvExportHoldsOnlyTheSamplesTaken();
    void imageExportIsAPngOfTheChartAsShown_data();
    void imageExportIsAPngOfTheChartAsShown();
    void failedExportSaysSoOnceAndKeepsTheOldFile_data();
    void failedExportSaysSoOnceAndKeepsTheOldFile();

private:
    TrendChartWindow* openTrendChart();
    std::unique_ptr<SingleChartWindow> openSingleChart(int channel);
    // The times the samples are taken at: `first`, then `stepMs` apart.
    SampleTimes::Clock sampleClock(QTime first, int stepMs);
    // The rows of the chart's CSV export, header first.
    QList<QStringList> exportedRows(QWidget* window);
    // The trend chart with `ticked` shown, or the single chart of channel
    // `ticked` alone, after one sample of `first` and one of `second`.
    QWidget* chartWithTwoSamples(bool single, const QList<int>& ticked, const QList<double>& first,
                                 const QList<double>& second);

    // Rebuilt in init. The trend chart keeps references into it, so cleanup destroys it only after
    // the windows.
    std::unique_ptr<CheckBoxes> boxes;
    // Its fileAnswers queue gives the path each save dialog returns, and its messages list records
    // every message box shown.
    FakePrompter prompter;
    std::unique_ptr<SingleChartWindow> singleWindow;
    // The readings the windows sample: channel c reads element c - 1, and a change here shows up
    // at the next sample tick.
    std::array<double, 16> values{};
    // The single chart's channel, read at each Form_Activate; openSingleChart sets it after
    // building the window.
    int selected = 0;
    // A guarded pointer that turns null once the trend window deletes itself after closing.
    QPointer<TrendChartWindow> trend;
};

void ChartTest::init() {
    boxes = std::make_unique<CheckBoxes>();
    values = {};
    selected = 0;
    prompter = FakePrompter{};
}

void ChartTest::cleanup() {
    // The windows go first, because the trend chart holds references to the selection and line
    // inside boxes. Deleting a null trend does nothing.
    singleWindow.reset();
    delete trend.data();
    boxes.reset();
}

TrendChartWindow* ChartTest::openTrendChart() {
    // As the Chart command does: the window deletes itself when closed.
    trend = new TrendChartWindow(values, boxes->selection, boxes->line, prompter);
    // Marks the chart open as the Chart command does; closing the window must clear the mark
    // again.
    boxes->line.ChartOpen = true;
    trend->show();
    return trend;
}

std::unique_ptr<SingleChartWindow> ChartTest::openSingleChart(int channel) {
    // Built on the values and selected fields, so the window sees later changes to either.
    auto window = std::make_unique<SingleChartWindow>(values, selected, prompter);
    // Closing must not delete what the test owns.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // Set after construction and before Form_Activate, which is where the window takes up the
    // channel.
    selected = channel;
    window->Form_Activate();
    return window;
}

SampleTimes::Clock ChartTest::sampleClock(QTime first, int stepMs) {
    // Shared, so every copy of the returned function advances the same time. With 10:00:00.005 and
    // 250, the calls give .005, .255, .505 and so on.
    auto next = std::make_shared<QTime>(first);
    return [next, stepMs] {
        const QTime now = *next;
        *next = next->addMSecs(stepMs);
        return now;
    };
}

// Queues a path, runs the CSV command and splits the written file into rows of comma-separated
// cells.
QList<QStringList> ChartTest::exportedRows(QWidget* window) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.csv"));
    // Queued before the trigger, so the export's save dialog takes this answer.
    prompter.fileAnswers << path;
    QAction* command = ExportCommand(window, QStringLiteral("匯出 CSV…"));
    if (!command)
        return {};
    command->trigger();
    QByteArray bytes = FileContents(path);
    // The file must start with the UTF-8 byte order mark and end with CRLF. Anything else returns
    // no rows, which the caller's check rejects.
    if (!bytes.startsWith("\xEF\xBB\xBF") || !bytes.endsWith("\r\n"))
        return {};
    // Drops the three-byte mark and the final CRLF, so the split gives no trailing empty row.
    const QString text = QString::fromUtf8(bytes.mid(3).chopped(2));
    QList<QStringList> rows;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        rows << line.split(QLatin1Char(','));
    return rows;
}

QWidget* ChartTest::chartWithTwoSamples(bool singleChart, const QList<int>& ticked,
                                        const QList<double>& first, const QList<double>& second) {
    auto take = [&](const QList<double>& sample) {
        // Copies the sample over the start of values; the two elements past channel 14 keep what
        // they held.
        std::copy(sample.cbegin(), sample.cend(), values.begin());
    };
    // The first sample reads 10:00:00.005 and the second 10:00:00.255.
    const SampleTimes::Clock clock = sampleClock(QTime(10, 0, 0, 5), 250);
    if (singleChart) {
        singleWindow = openSingleChart(ticked.first());
        singleWindow->Times.clock = clock;
        // The window's own timer is stopped so that only the two ticks below take samples.
        singleWindow->Timer1.stop();
        take(first);
        singleWindow->Timer1_Timer();
        take(second);
        singleWindow->Timer1_Timer();
        return singleWindow.get();
    }
    // Boxes are ticked before the chart opens; one Timer2 tick then shows their series.
    for (int box : ticked)
        boxes->setBoxChecked(box, true);
    TrendChartWindow* chart = openTrendChart();
    chart->Times.clock = clock;
    chart->Timer1.stop();
    chart->Timer2.stop();
    chart->Timer2_Timer();
    take(first);
    chart->Timer1_Timer();
    take(second);
    chart->Timer1_Timer();
    return chart;
}

// ---------------------------------------------------------------- trend chart

void ChartTest::loadShowsFiftyZerosEveryChannelHiddenUntilTheVisibilityTick() {
    boxes->selection.Option1_GotFocus(0); // every channel ticked before the chart opens
    TrendChartWindow* chart = openTrendChart();
    QCOMPARE(chart->objectName(), QStringLiteral("Form4"));
    QCOMPARE(chart->windowTitle(), QStringLiteral("圖表"));
    QCOMPARE(chart->chart()->legend()->alignment(), Qt::AlignRight);
    QVERIFY(chart->chart()->legend()->isVisible());
    QList<double> xs;
    // The 50 points sit at x = 1 to 50.
    for (int row = 1; row <= 50; ++row)
        xs << row;
    // Every box is ticked, yet each series stays hidden until the first visibility tick.
    for (int k = 1; k <= 14; ++k) {
        QLineSeries* series = chart->series(k);
        QCOMPARE(Ys(series), Zeros(50));
        QList<double> seriesXs;
        for (const QPointF& point : series->points())
            seriesXs << point.x();
        QCOMPARE(seriesXs, xs);
        QVERIFY2(!series->isVisible(), qPrintable(QString::number(k)));
    }
    // Each series is labelled with its channel's name.
    QCOMPARE(chart->series(1)->name(), QStringLiteral("現在速度值"));
    QCOMPARE(chart->series(10)->name(), QStringLiteral("外部限制扭力(正)"));
    QCOMPARE(chart->series(14)->name(), QStringLiteral("編碼器脈波累積量"));
    // Sampling runs every second and the visibility check every 100 ms.
    QVERIFY(chart->Timer1.isActive());
    QCOMPARE(chart->Timer1.interval(), 1000);
    QVERIFY(chart->Timer2.isActive());
    QCOMPARE(chart->Timer2.interval(), 100);

    // One visibility tick applies the ticked boxes.
    chart->Timer2_Timer();
    for (int k = 1; k <= 14; ++k)
        QVERIFY2(chart->series(k)->isVisible(), qPrintable(QString::number(k)));
}

void ChartTest::samplingShiftsInSinglePrecisionAtTheRight_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("plotted");
    // Plotted values are the double rounded to single precision: 16777217 needs 25 bits and
    // becomes 16777216, and 0.1 becomes its nearest float.
    QTest::newRow("exact in single precision") << -6000.0 << -6000.0;
    QTest::newRow("tenth") << 0.1 << 0.100000001490116119384765625;
    QTest::newRow("speed with decimals") << 1234.56789 << 1234.56787109375;
    QTest::newRow("pulse count beyond 24 bits") << 16777217.0 << 16777216.0;
}

void ChartTest::samplingShiftsInSinglePrecisionAtTheRight() {
    QFETCH(double, value);
    QFETCH(double, plotted);
    TrendChartWindow* chart = openTrendChart();
    // Spies on every series count whole-list replacements against single-point ones.
    std::vector<std::unique_ptr<QSignalSpy>> replaced;
    std::vector<std::unique_ptr<QSignalSpy>> single;
    for (int k = 1; k <= 14; ++k) {
        replaced.push_back(
            std::make_unique<QSignalSpy>(chart->series(k), &QXYSeries::pointsReplaced));
        single.push_back(std::make_unique<QSignalSpy>(chart->series(k), &QXYSeries::pointReplaced));
    }
    // Channel c samples element c - 1; series 7 gets the value under test.
    values.fill(0);
    values[6] = value;
    values[0] = 1;
    values[13] = 14;
    chart->Timer1_Timer();
    values[6] = 2;
    values[0] = -1;
    values[13] = 0;
    chart->Timer1_Timer();

    // Fifty points after two ticks: 48 of the starting zeros, then the two samples at the right.
    QList<double> expected = Zeros(48);
    expected << plotted << 2;
    QCOMPARE(Ys(chart->series(7)), expected);
    QCOMPARE(chart->series(7)->points().at(48).y(), plotted); // exact, not fuzzy
    expected = Zeros(48);
    expected << 1 << -1;
    QCOMPARE(Ys(chart->series(1)), expected);
    expected = Zeros(48);
    expected << 14 << 0;
    QCOMPARE(Ys(chart->series(14)), expected);
    // Channel 2 read 0 both times, so it stays all zeros.
    QCOMPARE(Ys(chart->series(2)), Zeros(50));
    // One repaint per series and tick: the whole list at once, never point by point.
    for (int k = 0; k < 14; ++k) {
        QCOMPARE(replaced[static_cast<std::size_t>(k)]->count(), 2);
        QCOMPARE(single[static_cast<std::size_t>(k)]->count(), 0);
    }
}

void ChartTest::fiftySamplesScrollTheZerosOut() {
    TrendChartWindow* chart = openTrendChart();
    for (int t = 1; t <= 50; ++t) {
        values[2] = t;
        chart->Timer1_Timer();
        // After 49 samples, one starting zero is left at the left end; the 50th sample pushes it
        // out.
        if (t == 49)
            QCOMPARE(chart->series(3)->points().first().y(), 0.0);
    }
    QList<double> expected;
    for (int t = 1; t <= 50; ++t)
        expected << t;
    QCOMPARE(Ys(chart->series(3)), expected);
    // The x values stay put while the y values shift left.
    QCOMPARE(chart->series(3)->points().last().x(), 50.0);
}

void ChartTest::untickingHidesWithinOneVisibilityTickAndKeepsSampling() {
    boxes->selection.Option1_GotFocus(0);
    TrendChartWindow* chart = openTrendChart();
    chart->Timer2_Timer();
    boxes->setBoxChecked(4, false);
    QVERIFY(chart->series(4)->isVisible()); // nothing happens before the tick
    chart->Timer2_Timer();
    QVERIFY(!chart->series(4)->isVisible());
    QVERIFY(chart->series(3)->isVisible());
    QVERIFY(chart->series(5)->isVisible());

    // Channel 4 is sampled while its series is hidden.
    values[3] = 42;
    chart->Timer1_Timer();
    values[3] = 43;
    chart->Timer1_Timer();
    // Hiding a series does not stop sampling.
    QVERIFY(chart->Timer1.isActive());
    boxes->setBoxChecked(4, true);
    chart->Timer2_Timer();
    // Ticked again, it shows what was sampled while it was hidden.
    QVERIFY(chart->series(4)->isVisible());
    QList<double> expected = Zeros(48);
    expected << 42 << 43;
    QCOMPARE(Ys(chart->series(4)), expected);
    // The automatic scale takes in what is shown.
    QVERIFY(chart->axisY()->max() >= 43);
}

void ChartTest::selectingASeriesOpensItsOwnChart_data() {
    QTest::addColumn<bool>("byLegend");
    QTest::newRow("legend marker") << true;
    QTest::newRow("the line itself") << false;
}

void ChartTest::selectingASeriesOpensItsOwnChart() {
    QFETCH(bool, byLegend);
    boxes->selection.Option1_GotFocus(0);
    TrendChartWindow* chart = openTrendChart();
    chart->Timer2_Timer();
    // Both ways of selecting a series go through signals: a legend marker's clicked, or the
    // series' own clicked at a point.
    auto select = [&](int k) {
        if (byLegend) {
            const QList<QLegendMarker*> markers =
                chart->chart()->legend()->markers(chart->series(k));
            QCOMPARE(markers.size(), 1);
            emit markers.first()->clicked();
        } else {
            emit chart->series(k)->clicked(QPointF(10, 0));
        }
    };
    QVERIFY(!chart->findChild<QWidget*>(QStringLiteral("Form5")));
    // Channel 5 reads 7.5, so the single chart's first sample can be traced to it.
    values[4] = 7.5;
    select(5);
    QCOMPARE(chart->SelectedSeries, 5);
    QPointer<SingleChartWindow> single =
        chart->findChild<SingleChartWindow*>(QStringLiteral("Form5"));
    // The single chart is a child of the trend chart named Form5, and it exists only after the
    // selection.
    QVERIFY(single);
    QCOMPARE(chart->singleChart(), single.data());
    QVERIFY(single->isVisible());
    QCOMPARE(single->windowTitle(), QStringLiteral("最高負荷率"));
    QCOMPARE(single->LastShownSeries, 5);
    // Its first own sample plots the channel's current value at the right end.
    single->Timer1_Timer();
    QCOMPARE(single->series()->points().last().y(), 7.5);

    // Another series: the same window, set up for the new channel.
    select(2);
    QCOMPARE(chart->SelectedSeries, 2);
    QCOMPARE(chart->singleChart(), single.data());
    QCOMPARE(single->windowTitle(), QStringLiteral("現在扭力"));
    // Switching channel restarts the same single chart from its 100 zeros.
    QCOMPARE(Ys(single->series()), Zeros(100));
}

void ChartTest::closingClearsChartOpenAndTakesTheSingleChartAlong() {
    boxes->selection.Option1_GotFocus(0);
    TrendChartWindow* chart = openTrendChart();
    chart->Timer2_Timer();
    chart->SeriesSelected(1);
    QPointer<SingleChartWindow> single = chart->singleChart();
    QVERIFY(single && single->isVisible());
    QSignalSpy closed(chart, &TrendChartWindow::closed);

    // close succeeds and emits closed exactly once.
    QVERIFY(chart->close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!boxes->line.ChartOpen);
    if (trend) { // still there until the event loop deletes it
        QVERIFY(!trend->Timer1.isActive());
        QVERIFY(!trend->Timer2.isActive());
    }
    QVERIFY(!single || !single->isVisible());
    // Delivering the deferred deletes removes the trend chart, and the single chart with it as its
    // child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!trend);
    QVERIFY(!single);
}

void ChartTest::reopeningStartsFromZeros() {
    TrendChartWindow* chart = openTrendChart();
    // All channels read 3.25 before the first window closes.
    values.fill(3.25);
    chart->Timer1_Timer();
    chart->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!trend);

    // A new window starts from zeros; the old samples are not carried over.
    chart = openTrendChart();
    for (int k = 1; k <= 14; ++k)
        QCOMPARE(Ys(chart->series(k)), Zeros(50));
    chart->Timer1_Timer();
    // values still holds 3.25, so the new window's first sample picks it up.
    QCOMPARE(chart->series(9)->points().last().y(), 3.25);
}

void ChartTest::legendTellsEveryChannelApart_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("as opened") << QSize();
    QTest::newRow("made small") << QSize(560, 400);
}

// Every channel ticked: each legend entry reads differently from every
// other, and a name cut short is whole in its tool tip.
void ChartTest::legendTellsEveryChannelApart() {
    QFETCH(QSize, size);
    boxes->selection.Option1_GotFocus(0);
    TrendChartWindow* chart = openTrendChart();
    // An invalid size keeps the window as opened; the other row squeezes the legend so that names
    // get cut short.
    if (size.isValid())
        chart->resize(size);
    chart->Timer2_Timer();
    QVERIFY(QTest::qWaitForWindowExposed(chart));
    // Posted layout events are delivered so the legend's texts are final before they are read.
    QCoreApplication::sendPostedEvents();

    const QList<LegendEntry> entries = ShownLegend(chart->chart());
    QCOMPARE(entries.size(), 14);
    QStringList shown;
    QSet<QString> named;
    for (const LegendEntry& entry : entries) {
        shown << entry.shown;
        // A shortened entry is identified by its tool tip, and a whole one by its own text.
        named << (entry.tip.isEmpty() ? entry.shown : entry.tip);
    }
    QVERIFY2(QSet<QString>(shown.cbegin(), shown.cend()).size() == 14,
             qPrintable(shown.join(QStringLiteral(" / "))));
    for (int k = 1; k <= 14; ++k)
        QVERIFY2(named.contains(chart->series(k)->name()), qPrintable(chart->series(k)->name()));
}

// ---------------------------------------------------------- single-channel chart

void ChartTest::singleChartLoadsInItsDesignState() {
    SingleChartWindow window(values, selected, prompter);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(window.objectName(), QStringLiteral("Form5"));
    // One more than any channel (14 + 3), so the first activation sets up.
    QCOMPARE(window.LastShownSeries, 17);
    QCOMPARE(window.series()->points().size(), 100);
    // The axis boxes start with the axis's own values.
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("TxtMax"))->text(),
             QString::number(window.verticalAxis().maximum));
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("TxtMin"))->text(),
             QString::number(window.verticalAxis().minimum));
    // The divisions are shown with a leading "0".
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("CboMajor"))->currentText(),
             QStringLiteral("0") + QString::number(window.verticalAxis().majorDivisions));
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("CboMinor"))->currentText(),
             QStringLiteral("0") + QString::number(window.verticalAxis().minorDivisions));
    // Ten division choices. Two-digit ones keep no leading zero, so item 9 reads 10 while item 2
    // reads 03.
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("CboMajor"))->count(), 10);
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("CboMajor"))->itemText(9),
             QStringLiteral("10"));
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("CboMinor"))->itemText(2),
             QStringLiteral("03"));
    // Sampling runs from the start, once a second, with the timing bar at 200.
    QVERIFY(window.SamplingRunning);
    QCOMPARE(window.findChild<QScrollBar*>(QStringLiteral("VSclTiming"))->value(), 200);
    QVERIFY(window.Timer1.isActive());
    QCOMPARE(window.Timer1.interval(), 1000);
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("CmdPause"))->text(),
             QStringLiteral("模式：啟動"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("CmdClear"))->toolTip(),
             QStringLiteral("清除曲線,重新抓取資料"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("0"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("速 度"));
}

void ChartTest::newChannelClearsAndSwitchesToAutomatic() {
    auto window = openSingleChart(3);
    QCOMPARE(window->windowTitle(), QStringLiteral("回生負荷率"));
    QCOMPARE(window->LastShownSeries, 3);
    values[2] = 5;
    window->Timer1_Timer();
    // A manual setting is made first, so the channel switch below has something to undo.
    window->findChild<QLineEdit*>(QStringLiteral("TxtMax"))->setText(QStringLiteral("50"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CmdManu")), Qt::LeftButton);
    QVERIFY(!window->verticalAxis().automatic);

    selected = 4;
    // A different selected channel at activation clears the plot and goes back to automatic.
    window->Form_Activate();
    QCOMPARE(window->windowTitle(), QStringLiteral("實效負荷率"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label2"))->accessibleName(),
             QStringLiteral("實效負荷率"));
    QCOMPARE(window->LastShownSeries, 4);
    QCOMPARE(Ys(window->series()), Zeros(100));
    QVERIFY(window->verticalAxis().automatic);
    // Automatic mode highlights its own button in (255, 128, 128) and greys the four inputs' text
    // to (128, 128, 128).
    QCOMPARE(Colour(window->findChild<QPushButton*>(QStringLiteral("CmdAuto")), QPalette::Button),
             QColor(255, 128, 128));
    QCOMPARE(Colour(window->findChild<QPushButton*>(QStringLiteral("CmdManu")), QPalette::Button),
             QApplication::palette().color(QPalette::Button));
    for (const char* input : {"TxtMax", "TxtMin", "CboMajor", "CboMinor"})
        QCOMPARE(Colour(window->findChild<QWidget*>(QString::fromLatin1(input)), QPalette::Text),
                 QColor(128, 128, 128));
    // The editable combo box's line edit is greyed as well as the combo box itself.
    QCOMPARE(Colour(window->findChild<QComboBox*>(QStringLiteral("CboMajor"))->lineEdit(),
                    QPalette::Text),
             QColor(128, 128, 128));
}

void ChartTest::sameChannelAgainChangesNothing() {
    auto window = openSingleChart(6);
    values[5] = 9;
    window->Timer1_Timer();
    // A manual axis and paused sampling are both set up before activating again with the same
    // channel.
    window->findChild<QLineEdit*>(QStringLiteral("TxtMax"))->setText(QStringLiteral("20"));
    window->CmdManu_Click();
    window->CmdPause_Click();
    const QList<double> before = Ys(window->series());

    // The channel equals LastShownSeries, so activation keeps the plot, the axis and the pause as
    // they were.
    window->Form_Activate();
    QCOMPARE(Ys(window->series()), before);
    QVERIFY(!window->verticalAxis().automatic);
    QCOMPARE(window->verticalAxis().maximum, 20.0);
    QVERIFY(!window->SamplingRunning);
    QVERIFY(!window->Timer1.isActive());
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("CmdPause"))->text(),
             QStringLiteral("模式：暫停"));
}

void ChartTest::samplingShowsTheFullValue_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("readout");
    // The readout rounds to four decimals and keeps trailing zeros, so 1234.56789 reads 1234.5679
    // and 0 reads 0.0000.
    QTest::newRow("tenth stays a double") << 0.1 << "0.1000";
    QTest::newRow("rounded to four decimals") << 1234.56789 << "1234.5679";
    QTest::newRow("negative") << -2.5 << "-2.5000";
    QTest::newRow("below one") << 0.00005 << "0.0001";
    QTest::newRow("zero") << 0.0 << "0.0000";
}

void ChartTest::samplingShowsTheFullValue() {
    QFETCH(double, value);
    QFETCH(QString, readout);
    auto window = openSingleChart(14);
    // A first sample of 1 makes the value under test the last point, with 98 zeros before both.
    values[13] = 1;
    window->Timer1_Timer();
    values[13] = value;
    values[12] = 99; // a neighbouring channel must not leak in
    window->Timer1_Timer();
    QList<double> expected = Zeros(98);
    expected << 1 << value;
    QCOMPARE(Ys(window->series()), expected);
    QCOMPARE(window->series()->points().last().y(), value); // no single-precision rounding
    // The readout follows at the screen's pace.
    QTRY_COMPARE(window->findChild<QLabel*>(QStringLiteral("Label2"))->text(), readout);
}

void ChartTest::samplingInterval_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("interval");
    // From the top, each row's bar action lands on a different interval: 25 ms at the top, 75 one
    // step down, 125 one page down, 1000 at the bottom.
    QTest::newRow("top") << int(QAbstractSlider::SliderToMinimum) << 25;
    QTest::newRow("one step down from the top") << int(QAbstractSlider::SliderSingleStepAdd) << 75;
    QTest::newRow("one page down from the top") << int(QAbstractSlider::SliderPageStepAdd) << 125;
    QTest::newRow("bottom") << int(QAbstractSlider::SliderToMaximum) << 1000;
}

void ChartTest::samplingInterval() {
    QFETCH(int, action);
    QFETCH(int, interval);
    auto window = openSingleChart(1);
    auto* timing = window->findChild<QScrollBar*>(QStringLiteral("VSclTiming"));
    auto* pause = window->findChild<QPushButton*>(QStringLiteral("CmdPause"));
    const auto move = [&] {
        // The steps are taken from the top so that each row lands somewhere new.
        timing->triggerAction(QAbstractSlider::SliderToMinimum);
        if (action != QAbstractSlider::SliderToMinimum)
            timing->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    };

    // Running: the new interval applies at once.
    move();
    QVERIFY(window->Timer1.isActive());
    QCOMPARE(window->Timer1.interval(), interval);

    // Paused: moving the bar does not restart sampling; resuming uses the last position.
    timing->triggerAction(QAbstractSlider::SliderToMaximum);
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("模式：暫停"));
    QVERIFY(!window->SamplingRunning);
    QVERIFY(!window->Timer1.isActive());
    QCOMPARE(window->SavedInterval, 1000);
    // Moving the bar while paused only records the interval for later.
    move();
    QVERIFY(!window->Timer1.isActive());
    QCOMPARE(window->SavedInterval, interval);
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("模式：啟動"));
    QVERIFY(window->SamplingRunning);
    QVERIFY(window->Timer1.isActive());
    QCOMPARE(window->Timer1.interval(), interval);
}

void ChartTest::manualAxis_data() {
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("majorText");
    QTest::addColumn<QString>("minorText");
    QTest::addColumn<double>("axisMax");
    QTest::addColumn<double>("axisMin");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("shownMax");
    QTest::addColumn<QString>("shownMin");
    // A maximum not above the minimum is kept in the axis, but its box then shows the minimum plus
    // 1. So 5 over 10 shows 11, 7 over 7 shows 8, and text with no number, read as 0, shows 1.
    QTest::newRow("minimum above maximum") << "5"
                                           << "10"
                                           << "05"
                                           << "02" << 5.0 << 10.0 << 5 << 2 << "11"
                                           << "10";
    QTest::newRow("ordinary range") << "1500"
                                    << "-1500"
                                    << "06"
                                    << "03" << 1500.0 << -1500.0 << 6 << 3 << "1500"
                                    << "-1500";
    // Only the leading number of a text counts: 12.50abc reads 12.5 and -.5 reads -0.5. Division
    // texts become whole numbers: 3.5 gives 4 and 2.5 gives 2.
    QTest::newRow("leading numbers only") << "12.50abc"
                                          << "-.5"
                                          << "3.5"
                                          << "2.5" << 12.5 << -0.5 << 4 << 2 << "12.5"
                                          << "-0.5";
    QTest::newRow("no numbers at all") << ""
                                       << "-"
                                       << "x"
                                       << "" << 0.0 << 0.0 << 0 << 0 << "1"
                                       << "0";
    QTest::newRow("equal values") << "7"
                                  << "7.0"
                                  << "10"
                                  << "01" << 7.0 << 7.0 << 10 << 1 << "8"
                                  << "7";
}

void ChartTest::manualAxis() {
    QFETCH(QString, maxText);
    QFETCH(QString, minText);
    QFETCH(QString, majorText);
    QFETCH(QString, minorText);
    QFETCH(double, axisMax);
    QFETCH(double, axisMin);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, shownMax);
    QFETCH(QString, shownMin);
    auto window = openSingleChart(2);
    auto* txtMax = window->findChild<QLineEdit*>(QStringLiteral("TxtMax"));
    auto* txtMin = window->findChild<QLineEdit*>(QStringLiteral("TxtMin"));
    txtMax->setText(maxText);
    txtMin->setText(minText);
    window->findChild<QComboBox*>(QStringLiteral("CboMajor"))->setEditText(majorText);
    window->findChild<QComboBox*>(QStringLiteral("CboMinor"))->setEditText(minorText);
    // The manual button reads all four inputs at once.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CmdManu")), Qt::LeftButton);

    const SingleChartWindow::VerticalAxis& axis = window->verticalAxis();
    QVERIFY(!axis.automatic);
    QCOMPARE(axis.maximum, axisMax);
    QCOMPARE(axis.minimum, axisMin);
    QCOMPARE(axis.majorDivisions, major);
    QCOMPARE(axis.minorDivisions, minor);
    QCOMPARE(txtMax->text(), shownMax);
    QCOMPARE(txtMin->text(), shownMin);
    // The drawn axis: the given range the right way up, the divisions as grid lines.
    QCOMPARE(window->axisY()->min(), std::min(axisMin, axisMax));
    // With equal values, the drawn maximum still lies above the minimum.
    QVERIFY(window->axisY()->max() > window->axisY()->min());
    if (axisMax != axisMin)
        QCOMPARE(window->axisY()->max(), std::max(axisMin, axisMax));
    // Major divisions give one tick more than the divisions, and minor ones one grid line fewer. A
    // 0 counts as 1, so major 0 gives 2 ticks and minor 0 gives no minor ticks.
    QCOMPARE(window->axisY()->tickCount(), std::max(major, 1) + 1);
    QCOMPARE(window->axisY()->minorTickCount(), std::max(minor, 1) - 1);
    // Manual mode shows on the buttons and the inputs.
    QCOMPARE(Colour(window->findChild<QPushButton*>(QStringLiteral("CmdManu")), QPalette::Button),
             QColor(255, 128, 128));
    QCOMPARE(Colour(window->findChild<QPushButton*>(QStringLiteral("CmdAuto")), QPalette::Button),
             QApplication::palette().color(QPalette::Button));
    QCOMPARE(Colour(txtMax, QPalette::Text), QApplication::palette().color(QPalette::Text));
    QCOMPARE(Colour(window->findChild<QWidget*>(QStringLiteral("CboMinor")), QPalette::Text),
             QApplication::palette().color(QPalette::Text));
}

void ChartTest::automaticAfterManualGreysTheInputs() {
    auto window = openSingleChart(1);
    window->findChild<QLineEdit*>(QStringLiteral("TxtMax"))->setText(QStringLiteral("10"));
    window->CmdManu_Click();
    values[0] = 250;
    window->Timer1_Timer();
    QCOMPARE(window->axisY()->max(), 10.0); // manual: the curve may leave the plot
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CmdAuto")), Qt::LeftButton);
    QVERIFY(window->verticalAxis().automatic);
    // Automatic rescales to take in the 250 already plotted, and keeps 0 in range.
    QVERIFY(window->axisY()->max() >= 250);
    QVERIFY(window->axisY()->min() <= 0);
    QCOMPARE(Colour(window->findChild<QPushButton*>(QStringLiteral("CmdAuto")), QPalette::Button),
             QColor(255, 128, 128));
    QCOMPARE(Colour(window->findChild<QWidget*>(QStringLiteral("TxtMin")), QPalette::Text),
             QColor(128, 128, 128));
    // The values typed stay in the boxes for the next manual setting.
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("TxtMax"))->text(), QStringLiteral("10"));
}

void ChartTest::clearRestartsFromZeros() {
    auto window = openSingleChart(8);
    for (double v : {1.0, 2.0, 3.0}) {
        values[7] = v;
        window->Timer1_Timer();
    }
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CmdClear")), Qt::LeftButton);
    // Clearing puts back the 100 zeros at once.
    QCOMPARE(Ys(window->series()), Zeros(100));
    values[7] = 4;
    window->Timer1_Timer();
    // The next sample then enters at the right end, after 99 zeros.
    QList<double> expected = Zeros(99);
    expected << 4;
    QCOMPARE(Ys(window->series()), expected);
}

// Every sample is kept, but the screen shows them at most twenty times a
// second: the first change at once, the rest together.
void ChartTest::fastSamplingRepaintsAtMostTwentyTimesASecond() {
    auto window = openSingleChart(1);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Sampling is driven by hand, and pending events are handled before paints are counted.
    window->Timer1.stop();
    QCoreApplication::processEvents();
    // Paints are counted on the chart view's viewport, where the plot is drawn.
    Paints paints(window->findChild<QChartView*>(QStringLiteral("MSChart2"))->viewport());
    QElapsedTimer clock;
    clock.start();
    // 100 points after 40 samples: 60 zeros, then 1 to 40.
    QList<double> expected = Zeros(60);
    for (int sample = 1; sample <= 40; ++sample) {
        values[0] = sample;
        expected << sample;
        window->Timer1_Timer();
        QCoreApplication::processEvents();
    }
    QCOMPARE(Ys(window->series()), expected);
    // At most one paint per 50 ms plus the first, so a run of 120 ms allows 3 paints.
    QVERIFY2(
        paints.count <= clock.elapsed() / 50 + 1,
        qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints.count).arg(clock.elapsed())));
    // A change right after a repaint reaches the screen without waiting for
    // another sample.
    values[0] = 41;
    window->Timer1_Timer();
    QCoreApplication::processEvents();
    // Counting starts after 41's repaint was asked for, so the paint awaited is the one for 42.
    const int before = paints.count;
    values[0] = 42;
    window->Timer1_Timer();
    QCoreApplication::processEvents();
    // On a busy machine the repaint of 41 may still be due; 42 follows it
    // all the same.
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > before, 500);
    // The readout shows the last sample with four decimals.
    QTRY_COMPARE_WITH_TIMEOUT(window->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
                              QStringLiteral("42.0000"), 500);
}

void ChartTest::aSampleRepaintsThePlotAndTheScreenStaysRight() {
    auto window = openSingleChart(1);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->Timer1.stop();
    auto* view = window->findChild<QChartView*>(QStringLiteral("MSChart2"));
    // The first sample moves the axis to 0..40: its labels change too.
    values[0] = 40;
    window->Timer1_Timer();
    // The screen matches a fresh render only once the window has repainted, which may take several
    // event-loop passes.
    QTRY_COMPARE(OnScreen(window.get()), DrawnAfresh(window.get()));
    QCOMPARE(window->axisY()->max(), 40.0);

    Paints paints(view->viewport());
    for (const double value : {30.0, 10.0}) {
        values[0] = value;
        window->Timer1_Timer();
        QTRY_VERIFY(paints.count > 0);
        // A sample within the range repaints the plot, not the axis labels
        // left of it and below it (the line's own rectangle reaches a little
        // above the plot).
        const QRect plot = view->mapFromScene(view->chart()->plotArea()).boundingRect();
        // The painted area must stay inside the plot rectangle, widened by 4 pixels left, right
        // and below and by 10 above.
        QVERIFY2(plot.adjusted(-4, -10, 4, 4).contains(paints.region.boundingRect()),
                 qPrintable(QStringLiteral("painted %1,%2 %3x%4 around a plot at %5,%6 %7x%8")
                                .arg(paints.region.boundingRect().x())
                                .arg(paints.region.boundingRect().y())
                                .arg(paints.region.boundingRect().width())
                                .arg(paints.region.boundingRect().height())
                                .arg(plot.x())
                                .arg(plot.y())
                                .arg(plot.width())
                                .arg(plot.height())));
        // Reset so that each sample's paints are judged on their own.
        paints.count = 0;
        paints.region = QRegion();
    }
    // A sample beyond the range moves the axis and its labels with it. The
    // screen is compared once the view has repainted: grabbing the window
    // while the chart's new layout is still pending (as a slow, sanitized
    // build does on its first look) keeps the chart from settling.
    values[0] = 900;
    window->Timer1_Timer();
    // 900 lies beyond 40, and the automatic axis extends to 1000.
    QCOMPARE(window->axisY()->max(), 1000.0);
    QTRY_VERIFY(paints.count > 0);
    QTRY_COMPARE(OnScreen(window.get()), DrawnAfresh(window.get()));
}

void ChartTest::axisKeyFilter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("result");
    // Rules the rows show: a minus only at the very start and only once, unless the selection
    // covers the old one. Nothing is typed in front of a minus or a leading point, and there is
    // one point only. Letters, plus and space are refused, and backspace deletes as usual.
    QTest::newRow("digit at the end") << "12" << 2 << 0 << QChar('3') << "123";
    QTest::newRow("digit at the start") << "12" << 0 << 0 << QChar('9') << "912";
    QTest::newRow("minus into an empty box") << "" << 0 << 0 << QChar('-') << "-";
    QTest::newRow("minus at the start") << "12" << 0 << 0 << QChar('-') << "-12";
    QTest::newRow("minus after the start") << "12" << 1 << 0 << QChar('-') << "12";
    QTest::newRow("minus at the end") << "12" << 2 << 0 << QChar('-') << "12";
    QTest::newRow("nothing in front of a minus") << "-12" << 0 << 0 << QChar('5') << "-12";
    QTest::newRow("no second minus") << "-12" << 0 << 0 << QChar('-') << "-12";
    QTest::newRow("nothing in front of a point") << ".5" << 0 << 0 << QChar('1') << ".5";
    QTest::newRow("selected sign is replaced") << "-12" << 0 << 3 << QChar('7') << "7";
    QTest::newRow("point") << "15" << 1 << 0 << QChar('.') << "1.5";
    QTest::newRow("point at the start") << "5" << 0 << 0 << QChar('.') << ".5";
    QTest::newRow("second point") << "1.5" << 3 << 0 << QChar('.') << "1.5";
    QTest::newRow("second point over a selection") << "1.5" << 0 << 1 << QChar('.') << "1.5";
    QTest::newRow("digit after a minus") << "-" << 1 << 0 << QChar('4') << "-4";
    QTest::newRow("letter") << "12" << 2 << 0 << QChar('a') << "12";
    QTest::newRow("letter at the start") << "" << 0 << 0 << QChar('x') << "";
    QTest::newRow("plus") << "" << 0 << 0 << QChar('+') << "";
    QTest::newRow("space") << "1" << 1 << 0 << QChar(' ') << "1";
    QTest::newRow("backspace") << "12" << 2 << 0 << QChar('\b') << "1";
    QTest::newRow("backspace of a minus") << "-12" << 1 << 0 << QChar('\b') << "12";
}

void ChartTest::axisKeyFilter() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selectionLength);
    QFETCH(QChar, key);
    QFETCH(QString, result);
    auto window = openSingleChart(1);
    // Both boxes filter alike.
    for (const char* name : {"TxtMax", "TxtMin"}) {
        auto* box = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        // Focus comes first so that the key click reaches the box being tested.
        box->setFocus();
        box->setText(text);
        // With a selection the typed key replaces the selected text, as the sign row shows.
        if (selectionLength > 0)
            box->setSelection(caret, selectionLength);
        else
            box->setCursorPosition(caret);
        // Backspace is sent as a key, everything else as a character.
        if (key == u'\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClick(box, key.toLatin1());
        // The box's name is the failure message, telling which of the two boxes filtered
        // differently.
        QVERIFY2(box->text() == result, name);
    }
}

// ---------------------------------------------------------------- export

// Every series of a chart is sampled on the same tick, so their points share
// the sample numbers of the bottom axis and the time they were taken, and go
// on one row together. The zeros the plot started with were never read and
// are not exported.
void ChartTest::csvExportHoldsThePointsOfTheVisibleSeries_data() {
    QTest::addColumn<bool>("singleChart");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<double>>("first");
    QTest::addColumn<QList<double>>("second");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("sampledRows");
    // Single precision on the trend chart: 2999.8169 is plotted as
    // 2999.81689453125, 0.1 as 0.100000001490116, 16777217 as 16777216.
    QTest::newRow("one series") << false << QList<int>{1} << Sample({{1, 3000}, {2, 55}})
                                << Sample({{1, 2999.8169}, {2, 56}})
                                << "取樣點,時間,現在速度值 (rpm)"
                                << QStringList{"49,10:00:00.005,3000", "50,10:00:00.255,2999.8169"};
    // Channel 1 changes but is not ticked, so it gets no column.
    QTest::newRow("two visible, one hidden")
        << false << QList<int>{3, 12} << Sample({{1, 1500}, {3, 0.1}, {12, -16777217}})
        << Sample({{1, 1501}, {3, 299.9}, {12, 5}})
        << "取樣點,時間,回生負荷率 (%),位置偏差累積量 (pulse)"
        << QStringList{"49,10:00:00.005,0.1,-16777216", "50,10:00:00.255,299.9,5"};
    // Nothing ticked: the header alone, with no rows.
    QTest::newRow("empty chart") << false << QList<int>{} << Sample({{1, 7}}) << Sample({{1, 8}})
                                 << "取樣點,時間" << QStringList{};
    // Full precision on the single chart: 243 counts of 10.5 V / 511.
    QTest::newRow("single chart") << true << QList<int>{7}
                                  << Sample({{7, 243 * 10.5 / 511}, {8, 9}})
                                  << Sample({{7, -0.00004}, {8, 9}})
                                  << "取樣點,時間,速度指令電壓 (V)"
                                  << QStringList{"99,10:00:00.005,4.9932", "100,10:00:00.255,0"};
}

void ChartTest::csvExportHoldsThePointsOfTheVisibleSeries() {
    QFETCH(bool, singleChart);
    QFETCH(QList<int>, shown);
    QFETCH(QList<double>, first);
    QFETCH(QList<double>, second);
    QFETCH(QString, header);
    QFETCH(QStringList, sampledRows);
    QWidget* window = chartWithTwoSamples(singleChart, shown, first, second);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.csv"));
    prompter.fileAnswers << path;
    QAction* command = ExportCommand(window, QStringLiteral("匯出 CSV…"));
    QVERIFY(command);
    command->trigger();

    // No message box may be shown; if one was, its text is printed.
    QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messages.value(0).text));
    QStringList lines{header};
    lines << sampledRows;
    const QByteArray expected =
        "\xEF\xBB\xBF" + (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
    // Compared as text first for a readable failure, then as bytes to check the byte order mark
    // and the CRLF line ends.
    QCOMPARE(QString::fromUtf8(FileContents(path)), QString::fromUtf8(expected));
    QCOMPARE(FileContents(path), expected);
}

void ChartTest::csvExportHoldsOnlyTheSamplesTaken_data() {
    QTest::addColumn<bool>("singleChart");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("clearAtTheEnd");
    QTest::newRow("fresh trend chart") << false << 0 << false;
    QTest::newRow("trend chart after 17 s") << false << 17 << false;
    // 63 samples overflow the plot, so only the newest ones are exported.
    QTest::newRow("trend chart scrolled past its 50 points") << false << 63 << false;
    QTest::newRow("fresh single chart") << true << 0 << false;
    QTest::newRow("single chart, 17 samples") << true << 17 << false;
    // Cleared after 30 samples, the chart exports only the header.
    QTest::newRow("single chart cleared") << true << 30 << true;
}

// A chart fed N samples exports N rows (at most what the plot holds), the
// oldest first, each with the sample number the plot shows it at and the
// time of day it was taken; a fresh or cleared chart exports its header.
void ChartTest::csvExportHoldsOnlyTheSamplesTaken() {
    QFETCH(bool, singleChart);
    QFETCH(int, samples);
    QFETCH(bool, clearAtTheEnd);
    QWidget* window = nullptr;
    SampleTimes* times = nullptr;
    std::function<void()> sample;
    int plotRows = 0;
    // Both branches set window, times, sample and plotRows, so the rest of the test treats the two
    // charts alike.
    if (singleChart) {
        singleWindow = openSingleChart(1);
        singleWindow->Timer1.stop();
        window = singleWindow.get();
        times = &singleWindow->Times;
        sample = [this] { singleWindow->Timer1_Timer(); };
        plotRows = SingleChartWindow::kRowCount;
    } else {
        // Channel 1 is ticked so that its series shows in the trend chart.
        boxes->setBoxChecked(1, true);
        TrendChartWindow* chart = openTrendChart();
        chart->Timer1.stop();
        chart->Timer2.stop();
        chart->Timer2_Timer();
        window = chart;
        times = &chart->Times;
        sample = [chart] { chart->Timer1_Timer(); };
        plotRows = TrendChartWindow::kRowCount;
    }
    const QTime first(9, 59, 58, 990);
    // Samples 1 and 2 read 09:59:58.990 and 09:59:59.993, and sample 3 reads 10:00:00.996, so the
    // times cross the hour.
    times->clock = sampleClock(first, 1003);
    for (int k = 1; k <= samples; ++k) {
        values[0] = k;
        sample();
    }
    if (clearAtTheEnd)
        singleWindow->CmdClear_Click();

    const QList<QStringList> rows = exportedRows(window);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.first(), (QStringList{"取樣點", "時間", "現在速度值 (rpm)"}));
    // Rows are the samples still in the plot: with plotRows 50, 63 samples give 50 rows and 17
    // give 17.
    const int measured = clearAtTheEnd ? 0 : std::min(samples, plotRows);
    QCOMPARE(rows.size(), 1 + measured);
    QTime previous;
    for (int i = 0; i < measured; ++i) {
        const QStringList& row = rows.at(i + 1);
        // With plotRows 50 and 63 samples, row i holds sample 14 + i at sample number 1 + i. With
        // 17 samples, row i holds sample 1 + i at number 34 + i, so the newest always sits at
        // plotRows.
        const int k = samples - measured + 1 + i; // the k-th sample taken
        QCOMPARE(row.at(0), QString::number(plotRows - measured + 1 + i));
        QCOMPARE(row.at(1),
                 first.addMSecs((k - 1) * 1003).toString(QStringLiteral("HH:mm:ss.zzz")));
        const QTime time = QTime::fromString(row.at(1), QStringLiteral("HH:mm:ss.zzz"));
        QVERIFY(time.isValid());
        // Times must rise from row to row.
        QVERIFY(!previous.isValid() || time > previous);
        previous = time;
        // values[0] was k at sample k, so the value column equals the sample's index.
        QCOMPARE(row.at(2), QString::number(k));
    }
}

void ChartTest::imageExportIsAPngOfTheChartAsShown_data() {
    QTest::addColumn<bool>("singleChart");
    QTest::addColumn<QColor>("line");
    QTest::newRow("trend chart") << false << QColor(255, 0, 255); // series 14
    QTest::newRow("single chart") << true << QColor();
}

void ChartTest::imageExportIsAPngOfTheChartAsShown() {
    QFETCH(bool, singleChart);
    QFETCH(QColor, line);
    QWidget* window =
        chartWithTwoSamples(singleChart, {14}, Sample({{14, 500}}), Sample({{14, 900}}));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QChartView* view = ChartView(window);
    // The single chart's line colour is read from its own series pen.
    if (!line.isValid())
        line = singleWindow->series()->pen().color();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    prompter.fileAnswers << path;
    QAction* command = ExportCommand(window, QStringLiteral("匯出圖片…"));
    QVERIFY(command);
    command->trigger();

    QVERIFY(prompter.messages.isEmpty());
    // The file starts with the eight-byte PNG signature.
    QCOMPARE(FileContents(path).left(8), QByteArray("\x89PNG\r\n\x1A\n"));
    const QImage image(path);
    QVERIFY(!image.isNull());
    // The picture has the view's size in device pixels.
    QCOMPARE(image.size(), view->size() * view->devicePixelRatio());
    // The curve is in the picture, drawn as on the screen.
    int linePixels = 0;
    // More than 300 pixels in the exact line colour show that the curve was drawn into the image.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            linePixels += image.pixelColor(x, y) == line ? 1 : 0;
    QVERIFY2(linePixels > 300, qPrintable(QString::number(linePixels)));
}

void ChartTest::failedExportSaysSoOnceAndKeepsTheOldFile_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    // Each row gives the caption of the command, the way writing is made to fail, and the start of
    // the reason the message must give.
    QTest::newRow("CSV on a full disk") << "匯出 CSV…"
                                        << "full"
                                        << "磁碟空間不足（";
    QTest::newRow("PNG on a full disk") << "匯出圖片…"
                                        << "full"
                                        << "磁碟空間不足（";
    QTest::newRow("CSV into a folder that is gone") << "匯出 CSV…"
                                                    << "gone"
                                                    << "找不到這個檔案或裝置（";
    QTest::newRow("PNG over a folder") << "匯出圖片…"
                                       << "folder"
                                       << "這不是一般檔案";
}

void ChartTest::failedExportSaysSoOnceAndKeepsTheOldFile() {
    QFETCH(QString, command);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    SmallDisk disk;
    // Only the full-disk rows are skipped when the small disk could not be mounted.
    if (failure == QStringLiteral("full") && !disk.mounted)
        QSKIP("cannot mount a 16 KB tmpfs here (the test needs root); full-disk export not tested");
    QWidget* window = chartWithTwoSamples(false, {1}, Sample({{1, 3000}}), Sample({{1, 3001}}));
    QString path = disk.path(QStringLiteral("chart.out"));
    const QByteArray old = "an earlier export\r\n";
    // An earlier file is written and the disk then filled, so the export cannot fit and the old
    // file must survive.
    if (failure == QStringLiteral("full")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        disk.fill();
    } else if (failure == QStringLiteral("gone")) {
        // A path inside a subdirectory that does not exist.
        path = disk.path(QStringLiteral("removed/chart.out"));
    } else {
        // A directory already stands at the export path.
        QVERIFY(QDir(disk.dir.path()).mkdir(QStringLiteral("chart.out")));
    }
    prompter.fileAnswers << path;
    QAction* action = ExportCommand(window, command);
    QVERIFY(action);
    action->trigger();

    // The failure is reported by one message only.
    QCOMPARE(prompter.messages.size(), 1);
    const FakePrompter::Message& message = prompter.messages.first();
    QCOMPARE(message.title, QStringLiteral("錯誤訊息"));
    QCOMPARE(message.icon, Prompter::Icon::Critical);
    // The message puts the path on a line of its own and gives the reason after its label.
    QVERIFY2(message.text.contains(path + QLatin1Char('\n')), qPrintable(message.text));
    QVERIFY2(message.text.contains(QStringLiteral("原因：") + reason), qPrintable(message.text));
    if (failure == QStringLiteral("full")) {
        QVERIFY2(message.text.endsWith(QStringLiteral("原有的檔案保持不變。")),
                 qPrintable(message.text));
        QCOMPARE(FileContents(path), old);
        // Only the old file and the filler remain, so no partly written file is left beside them.
        QCOMPARE(QDir(disk.dir.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("chart.out"), QStringLiteral("filler")}));
    } else if (failure == QStringLiteral("gone")) {
        QVERIFY(message.text.endsWith(QStringLiteral("沒有寫入任何檔案。")));
        // Nothing was created at the missing path.
        QVERIFY(!QFileInfo::exists(path));
    } else {
        QVERIFY(message.text.endsWith(QStringLiteral("沒有寫入任何檔案。")));
        QVERIFY(QFileInfo(path).isDir());
    }
}

QTEST_MAIN(ChartTest)
#include "tst_chart.moc"
