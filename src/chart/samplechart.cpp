#include "samplechart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

SampleAxes AddSampleAxes(QChart* chart, int rows) {
    auto* horizontal = new QValueAxis(chart);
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

void RepaintLimiter::request() {
    if (m_quiet.isActive())
        m_pending = true;
    else
        repaint();
}

void RepaintLimiter::repaint() {
    m_pending = false;
    m_view->viewport()->update();
    if (m_alsoShow)
        m_alsoShow();
    m_quiet.start();
}
