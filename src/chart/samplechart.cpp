#include "samplechart.h"

#include <QChart>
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
