#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QRegion>
#include <QTimer>

#include <functional>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

// Both chart windows plot samples numbered 1..rows along the bottom against
// their values up the left side.
struct SampleAxes {
    QValueAxis* horizontal;
    QValueAxis* vertical;
};

// A chart on plain white. The theme paints its background as a gradient
// from white to white, a colour lookup for every pixel of every repaint.
QChart* NewSampleChart();
SampleAxes AddSampleAxes(QChart* chart, int rows);
// A series of `rows` zero samples on those axes.
QLineSeries* AddZeroSeries(QChart* chart, const SampleAxes& axes, int rows);

// The view repaints at most this often, however fast the samples come: the
// series always hold every sample, the screen shows them in batches.
constexpr int kShortestRepaintMs = 50;

// Holds back a chart view's repaints: the first change is painted at once,
// the changes within the next kShortestRepaintMs together when it is up.
// Only what changed is painted: a new sample redraws the plot, not the axis
// labels around it. `alsoShow` runs with each repaint, for readouts that go
// with the plot.
class RepaintLimiter : public QObject {
public:
    explicit RepaintLimiter(QChartView* view, std::function<void()> alsoShow = {});

    // What the view shows has changed within sceneRects, or only what goes
    // with the plot (no rectangles).
    void request(const QList<QRectF>& sceneRects = {});

private:
    void repaint();

    QChartView* m_view;
    std::function<void()> m_alsoShow;
    QTimer m_quiet;
    QRegion m_dirty;
    bool m_pending = false;
};
