/*
 * Rounds values to 16-bit integers and fits automatic vertical ranges that take in zero, with a
 * step of 1, 2 or 5 times a power of ten and both ends on multiples of it.
 */
#include "axisvalues.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

int RoundToInt16(double value) {
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    return static_cast<int>(std::clamp(rounded, double(std::numeric_limits<qint16>::min()),
                                       double(std::numeric_limits<qint16>::max())));
}

namespace {

// 1, 2 or 5 times a power of ten, the smallest such step not below `step`.
double RoundStep(double step) {
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= step * (1 - 1e-9))
            return factor * power;
    return 10 * power;
}

} // namespace

AxisRange AutomaticRange(double low, double high) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // Only all-zero or NaN bounds get here.
    if (!(high > low))
        return {0, 1, 5};
    // Aim at about five divisions.
    const double step = RoundStep((high - low) / 5);
    AxisRange range;
    // Data from -3 to 17: span 20, step 4 rounds up to 5, giving -5..20 with five divisions.
    range.minimum = std::floor(low / step) * step;
    range.maximum = std::ceil(high / step) * step;
    range.majorDivisions =
        std::max(1, static_cast<int>(std::lround((range.maximum - range.minimum) / step)));
    return range;
}
