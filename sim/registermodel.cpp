#include "registermodel.h"

#include <QtMath>

#include <cmath>

namespace sim {

namespace {

struct Preset {
    int address;
    int value;
};

// What a freshly configured drive holds, each value inside the range the
// parameter pages accept, so that reading a page and writing it back is
// never refused by the tool's own checks.
constexpr Preset kParameters[] = {
    {0x30, 0},    // control mode: speed
    {0x31, 1},    // analogue monitor output selection
    {0x32, 0},    // rotation direction
    {0x33, 10},   // encoder pulse division
    {0x34, 50},   // speed reached window, rpm
    {0x35, 1},    // dynamic brake on
    {0x36, 0},    // end-of-travel cut off
    {0x37, 300},  // torque limit forward, %
    {0x38, -300}, // torque limit reverse, %
    {0x39, 100},  // regeneration estimate level, tenths of %
    {0x3A, 0},    // jog flag
    {0x3B, 0},    // zero-speed brake off
    {0x3C, 100},  // torque smoothing time
    {0x3D, 100},  // torque command gain
    {0x3E, -120}, // torque offset, thousandths of a volt
    {0x3F, 100},  // brake delay
    {0x40, 1},    // station number
    {0x41, 0},    // zero clamp off
    {0x42, 1},    // acceleration shape
    {0x43, 10},   // speed smoothing time
    {0x44, 100},  // acceleration time
    {0x45, 100},  // overload estimate level, %
    {0x46, 200},  // speed loop proportional gain
    {0x47, 40},   // speed loop integral gain
    {0x48, 30},   // zero speed window, rpm
    {0x49, 3000}, // speed command gain
    {0x4A, 250},  // speed offset, thousandths of a volt
    {0x4B, 0},    // pulse input type
    // Two-register values are split in decimal, low four digits first:
    // 32768 is 3 * 10000 + 2768, and a negative value signs both halves.
    {0x4C, 2768},  // electronic gear numerator 32768, low
    {0x4D, 3},     // electronic gear numerator, high
    {0x4E, 0},     // electronic gear denominator 10000, low
    {0x4F, 1},     // electronic gear denominator, high
    {0x50, 10},    // in-position window 10 pulses, low
    {0x51, 0},     // in-position window, high
    {0x52, 0},     // forward position limit 300000, low
    {0x53, 30},    // forward position limit, high
    {0x54, -3456}, // reverse position limit -123456, low
    {0x55, -12},   // reverse position limit, high
    {0x56, 50},    // position loop gain
    {0x57, 50},    // feed-forward ratio, %
    {0x58, 10},    // position command smoothing time
    {0x59, 100},   // internal speed 1, rpm
    {0x5A, 500},   // internal speed 2, rpm
    {0x5B, 1000},  // internal speed 3, rpm
    {0x5C, 1000},  // speed command 1, rpm
    {0x5D, 1500},  // speed command 2, rpm
    {0x5E, -2000}, // speed command 3, rpm
    {0x5F, 5},     // serial reply delay
    {0x60, 800},   // current loop proportional gain
    {0x61, 200},   // current loop integral gain
    {0x62, 120},   // back-EMF constant
    {0x63, 8},     // motor poles
    {0x64, 1},     // encoder type
    {0x65, 16},    // lead angle
    {0x66, 3000},  // rated speed, rpm
    {0x67, 300},   // maximum current, %
    {0x68, 220},   // supply voltage
    {0x69, 45},    // rated current, tenths of an ampere
    // Analogue output and input offsets, trimmed at the factory by a few counts.
    {0x6A, 3},
    {0x6B, -2},
    {0x6C, 5},
    {0x6D, -4},
    {0x6E, 1},
    {0x6F, -1},
    {0x70, 2},
    {0x71, -3},
    {0x72, 100},    // encoder power-on delay
    {0x73, 3600},   // overspeed trip, rpm
    {0x74, 390},    // dynamic brake voltage
    {0x75, 0},      // automatic offset off
    {0x7F, 0x0102}, // firmware variant
    // Alarm history, one code per byte; the low byte is the more recent of a pair.
    {0x80, 0x0309},
    {0x81, 0x0B01},
    {0x82, 0x0C02},
    {0x83, 0x0506},
    {0x84, 0x0E04},
};

// Monitor values that do not move: external limits at their full scale.
constexpr Preset kSteadyMonitors[] = {
    {0x0D, 16384}, // external speed limit, 3000 rpm
    {0x0E, 24576}, // external torque limit forward, 300 %
    {0x0F, 24576}, // external torque limit reverse, 300 %
    {0x10, 0},     // no alarm
};

// The motor sweeps a slow sine so that charts show a recognisable curve.
constexpr qint64 kSpeedPeriodMs = 20000;
constexpr qint64 kCommandLeadMs = 150;
constexpr double kSpeedAmplitudeRpm = 1500;
constexpr double kRawPerRpm = 32768.0 / 6000;
constexpr double kRawPerTorquePercent = 24576.0 / 300;
constexpr double kRawPerVolt = 511.0 / 10.5;
constexpr double kVoltsAtFullSpeed = 10.0 / 3000;
constexpr double kVoltsAtFullTorque = 10.0 / 300;
constexpr double kZeroSpeedRpm = 30;
// Load ratios in tenths of a percent.
constexpr double kBaseLoad = 350;
constexpr double kLoadSwing = 120;
constexpr double kBaseRegenLoad = 20;
constexpr double kRegenSwing = 15;

// Pulse counters, per millisecond of running.
constexpr quint64 kCommandPulsesPerMs = 4;
constexpr quint64 kMsPerDeviationPulse = 50;

// Signal words: servo enabled, internal speed selection toggling every ten
// seconds; servo ready, zero speed and in position while the motor rests.
constexpr quint16 kServoOnInput = 0x0001;
constexpr quint16 kSpeedSelectInput = 0x0400;
constexpr qint64 kSpeedSelectPeriodMs = 10000;
constexpr quint16 kServoReadyOutput = 0x0008;
constexpr quint16 kAtRestOutputs = 0x0006;

double phaseAt(qint64 ms) {
    return 2 * M_PI * double(ms % kSpeedPeriodMs) / double(kSpeedPeriodMs);
}

} // namespace

RegisterModel::RegisterModel() {
    static_assert(kVersionLength == 14, "the version occupies seven registers");
    loadParameters();
    advanceTo(0);
}

quint16 RegisterModel::word(int address) const {
    return m_words[address & 0xFF];
}

void RegisterModel::setWord(int address, quint16 value) {
    m_words[address & 0xFF] = value;
}

quint32 RegisterModel::long32(int address) const {
    return (quint32(word(address + 1)) << 16) | word(address);
}

void RegisterModel::setSigned(int address, int value) {
    setWord(address, quint16(value & 0xFFFF));
}

void RegisterModel::setLong(int address, quint32 value) {
    setWord(address, quint16(value & 0xFFFF));
    setWord(address + 1, quint16(value >> 16));
}

void RegisterModel::loadParameters() {
    for (const Preset& p : kParameters)
        setSigned(p.address, p.value);
    for (const Preset& p : kSteadyMonitors)
        setSigned(p.address, p.value);
    for (int i = 0; i < kVersionLength; i += 2) {
        const auto high = quint16(quint8(kVersionText[i]));
        const auto low = quint16(quint8(kVersionText[i + 1]));
        setWord(kVersionFirstRegister + i / 2, quint16(high << 8 | low));
    }
}

void RegisterModel::advanceTo(qint64 ms) {
    ms = qMax<qint64>(ms, 0);
    const double rpm = setMotion(ms);
    setCounters(ms);
    setSignals(ms, rpm);
}

// Speeds, torque, command voltages and load ratios; returns the speed in rpm.
double RegisterModel::setMotion(qint64 ms) {
    const double phase = phaseAt(ms);
    const double rpm = kSpeedAmplitudeRpm * std::sin(phase);
    const double commandRpm = kSpeedAmplitudeRpm * std::sin(phaseAt(ms + kCommandLeadMs));
    // Torque follows acceleration on top of a little friction.
    const double torquePercent = 6 + 30 * std::cos(phase);
    const double effectiveLoad = kBaseLoad + kLoadSwing * std::abs(std::sin(phase));

    setSigned(0x02, qRound(rpm * kRawPerRpm));
    setSigned(0x03, qRound(torquePercent * kRawPerTorquePercent));
    setSigned(0x05, qRound(commandRpm * kRawPerRpm));
    setSigned(0x0A, qRound(commandRpm * kVoltsAtFullSpeed * kRawPerVolt));
    setSigned(0x0B, qRound(torquePercent * kVoltsAtFullTorque * kRawPerVolt));
    setSigned(0x15, qRound(kBaseRegenLoad + kRegenSwing * std::abs(std::cos(phase))));
    setSigned(0x16, qRound(effectiveLoad));
    // The peak is the highest effective load so far; it is reached a quarter period in.
    const bool peakPassed = ms >= kSpeedPeriodMs / 4;
    setSigned(0x17, qRound(peakPassed ? kBaseLoad + kLoadSwing : effectiveLoad));
    return rpm;
}

void RegisterModel::setCounters(qint64 ms) {
    const auto commandPulses = quint32(quint64(ms) * kCommandPulsesPerMs);
    const auto deviation = quint32(quint64(ms) / kMsPerDeviationPulse);
    setLong(0x06, deviation);
    setLong(0x08, commandPulses);
    setLong(0x13, commandPulses - deviation);
}

void RegisterModel::setSignals(qint64 ms, double rpm) {
    const bool speedSelected = (ms / kSpeedSelectPeriodMs) % 2 == 1;
    setWord(0x11, kServoOnInput | (speedSelected ? kSpeedSelectInput : 0));
    const bool atRest = std::abs(rpm) < kZeroSpeedRpm;
    // The output word is active low: a cleared bit is an output that is on.
    const quint16 activeOutputs = kServoReadyOutput | (atRest ? kAtRestOutputs : 0);
    setWord(0x12, quint16(0xFF & ~activeOutputs));
}

QString RegisterModel::versionText() const {
    QString text;
    for (int i = 0; i < kVersionLength / 2; ++i) {
        const quint16 w = word(kVersionFirstRegister + i);
        text += QChar(w >> 8);
        text += QChar(w & 0xFF);
    }
    return text;
}

} // namespace sim
