#pragma once

#include <QString>

// Number handling shared by the chart windows' vertical axes.

// A number rounded to the nearest 16-bit integer, ties to even, clamped to
// the 16-bit range instead of overflowing.
int RoundToInt16(double value);

// A vertical range on round numbers.
struct AxisRange {
    double minimum = 0;
    double maximum = 1;
    int majorDivisions = 1;
};

// The automatic range for data between low and high: it always takes in
// zero, so that series of different size stay comparable and the axis does
// not jump with every small wobble, and it ends on round numbers.
AxisRange AutomaticRange(double low, double high);
