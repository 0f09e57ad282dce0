/*
 * Describes the fourteen monitor channels: a caption, a read frame, a scale and a unit each.
 * ReadChannel() turns a reply in a buffer into a scaled value and a two-decimal caption.
 * FormatTwoDecimals() does the rounding, and Channel() and ChannelCaption() look a channel up by
 * its index.
 */
#include "channels.h"

#include "frames.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// 32768 raw counts are 6000 rpm, 24576 are 300 %, 511 are 10.5 V; load
// ratios come in tenths of a percent; pulse counts are shown as they are.
constexpr double kSpeed = 6000.0 / 32768.0;
// For example, a raw value of 12288 shows as 150 %.
constexpr double kTorque = 300.0 / 24576.0;
// For example, a raw value of 511 shows as 10.50 V.
constexpr double kVolt = 10.5 / 511.0;
constexpr double kLoad = 1.0 / 10.0;
// A zero scale marks a channel whose raw count is shown unscaled; ReadChannel() tests for it
// instead of multiplying.
constexpr double kRaw = 0;

// The position in this array is the channel number that Channel() and ReadChannel() take.
const std::array<MonitorChannel, kChannelCount> kChannels = {{
    {QT_TRANSLATE_NOOP("Channels", "現在速度值"), "R502E9", kSpeed, "  rpm"},
    {QT_TRANSLATE_NOOP("Channels", "現在扭力"), "R503EA", kTorque, "  %"},
    {QT_TRANSLATE_NOOP("Channels", "回生負荷率"), "R515ED", kLoad, "  %"},
    {QT_TRANSLATE_NOOP("Channels", "實效負荷率"), "R516EE", kLoad, "  %"},
    {QT_TRANSLATE_NOOP("Channels", "最高負荷率"), "R517EF", kLoad, "  %"},
    {QT_TRANSLATE_NOOP("Channels", "速度指令值"), "R505EC", kSpeed, "  rpm"},
    {QT_TRANSLATE_NOOP("Channels", "速度指令電壓"), "R50AF8", kVolt, "  V"},
    {QT_TRANSLATE_NOOP("Channels", "扭力指令電壓"), "R50BF9", kVolt, "  V"},
    {QT_TRANSLATE_NOOP("Channels", "外部限制速度"), "R50DFB", kSpeed, "  rpm"},
    {QT_TRANSLATE_NOOP("Channels", "外部限制扭力(正)"), "R50EFC", kTorque, "  %"},
    {QT_TRANSLATE_NOOP("Channels", "外部限制扭力(負)"), "R50FFD", kTorque, "  %"},
    {QT_TRANSLATE_NOOP("Channels", "位置偏差累積量"), "L506E7", kRaw, "  pulse"},
    {QT_TRANSLATE_NOOP("Channels", "指令脈波累積量"), "L508E9", kRaw, "  pulse"},
    {QT_TRANSLATE_NOOP("Channels", "編碼器脈波累積量"), "L513E5", kRaw, "  pulse"},
}};

} // namespace

const MonitorChannel& Channel(int channel) {
    // at() throws std::out_of_range for a channel outside 0..13.
    return kChannels.at(static_cast<std::size_t>(channel));
}

QString ChannelCaption(int channel) {
    return QCoreApplication::translate("Channels", Channel(channel).caption);
}

QString FormatTwoDecimals(double value) {
    // Rounding to hundredths first means a tiny negative such as -0.004 becomes zero and reads
    // "0.00", not "-0.00".
    const double hundredths = std::round(value * 100.0);
    if (hundredths == 0)
        return QStringLiteral("0.00");
    return QString::number(hundredths / 100.0, 'f', 2);
}

ChannelReading ReadChannel(int channel, const QString& buffer) {
    ChannelReading reading;
    double raw = 0;
    // A reply of either shape is accepted. The payload is converted by SignedWord() or
    // SignedLong(), and any other text leaves decoded false with the default fields.
    if (IsReadReply(buffer))
        raw = SignedWord(HexToNumber(ReadReplyPayload(buffer)));
    else if (IsLongReadReply(buffer))
        raw = SignedLong(HexToNumber(LongReplyPayload(buffer)));
    else
        return reading;
    reading.decoded = true;
    reading.replyValue = QString::number(qint64(raw));
    const double scale = Channel(channel).scale;
    // With kSpeed, a raw value of 16384 gives 3000, and the caption reads "3000.00".
    reading.value = scale == kRaw ? raw : raw * scale;
    reading.caption = scale == kRaw ? reading.replyValue : FormatTwoDecimals(reading.value);
    return reading;
}
