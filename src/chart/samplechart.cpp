/*
 * Builds the white chart, the sample-numbered axes and the zero-filled series that the chart
 * windows share, and holds back a chart view's painting. RepaintLimiter gathers changed scene
 * rectangles into one viewport region and paints it at once when idle; while its single-shot timer
 * runs, further requests only mark a repaint as pending, which the timeout carries out.
 */
#include "samplechart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

QChart* NewSampleChart() {
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    return chart;
}

SampleAxes AddSampleAxes(QChart* chart, int rows) {
    auto* horizontal = new QValueAxis(chart);
    // Samples are numbered from 1, so a series of rows points fills the axis exactly.
    horizontal->setRange(1, rows);
    horizontal->setLabelFormat(QStringLiteral("%d"));
    auto* vertical = new QValueAxis(chart);
    vertical->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(horizontal, Qt::AlignBottom);
    chart->addAxis(vertical, Qt::AlignLeft);
    return {horizontal, vertical};
}

QLineSeries* AddZeroSeries(QChart* chart, const SampleAxes& axes, int rows) {
    auto* series = new QLineSeries(chart);
    QList<QPointF> zeros;
    for (int row = 1; row <= rows; ++row)
        zeros << QPointF(row, 0);
    series->replace(zeros);
    chart->addSeries(series);
    series->attachAxis(axes.horizontal);
    series->attachAxis(axes.vertical);
    return series;
}

RepaintLimiter::RepaintLimiter(QChartView* view, std::function<void()> alsoShow)
    : QObject(view), m_view(view), m_alsoShow(std::move(alsoShow)) {
    // From now on only this object asks the view to paint; exposing and
    // resizing the window still paint as usual.
    view->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kShortestRepaintMs);
    connect(view->scene(), &QGraphicsScene::changed, this, &RepaintLimiter::request);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        if (m_pending)
            repaint();
    });
}

void RepaintLimiter::request(const QList<QRectF>& sceneRects) {
    // A margin for antialiased edges, which reach past an item's own rectangle.
    for (const QRectF& rect : sceneRects)
        m_dirty += m_view->mapFromScene(rect).boundingRect().adjusted(-2, -2, 2, 2);
    // Within the quiet interval the rectangles keep piling into m_dirty and are painted together
    // on timeout.
    if (m_quiet.isActive())
        m_pending = true;
    else
        repaint();
}

void RepaintLimiter::repaint() {
    m_pending = false;
    m_view->viewport()->update(m_dirty);
    m_dirty = QRegion();
    if (m_alsoShow)
        m_alsoShow();
    // Restarting the timer opens a new quiet interval, so a steady stream of changes paints about
    // once per kShortestRepaintMs.
    m_quiet.start();
}
