#pragma once

class QChart;
class QLineSeries;
class QValueAxis;

// Both chart windows plot samples numbered 1..rows along the bottom against
// their values up the left side.
struct SampleAxes {
    QValueAxis* horizontal;
    QValueAxis* vertical;
};

SampleAxes AddSampleAxes(QChart* chart, int rows);
// A series of `rows` zero samples on those axes.
QLineSeries* AddZeroSeries(QChart* chart, const SampleAxes& axes, int rows);
