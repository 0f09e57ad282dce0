#pragma once

#include <QString>

#include <array>

// The fourteen monitor channels of the status page.
struct MonitorChannel {
    const char* caption; // check box caption
    const char* request; // read frame sent for the channel
    double scale;        // raw value times this; 0 shows the raw decimal text as it is
    const char* unit;    // fixed label beside the value
};

constexpr int kChannelCount = 14;

const MonitorChannel& Channel(int channel);
// The caption in the interface language.
QString ChannelCaption(int channel);

// The number format with at least one integer digit and exactly two
// decimals, half away from zero ("-6000.00", "0.05").
QString FormatTwoDecimals(double value);

// What a reply shows for a channel: its label text and the value stored for
// the chart. Nothing when the reply carries no value (an 11-character buffer
// whose 8th character is "%", two short replies run together).
struct ChannelReading {
    bool decoded = false;
    QString replyValue; // decimal text of the signed raw value
    QString caption;
    double value = 0;
};

// buffer is a "%" reply of 7 or 11 characters; only a read or 32-bit reply decodes.
ChannelReading ReadChannel(int channel, const QString& buffer);

// What one complete round of the fourteen channels showed on the monitor
// page: each channel's value as its label shows it, empty for a channel not
// selected when its turn came.
struct MonitorRound {
    std::array<QString, kChannelCount> values;
};
