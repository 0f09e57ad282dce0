#pragma once

#include <QList>
#include <QString>

// One digital signal of the drive as the I/O page shows it.
struct SignalRow {
    const char* name; // the fixed name label
    int row;          // 1-based position from the top of its frame
};

struct SignalWord {
    int entry;      // MonitorTable entry the word is read from
    int firstLabel; // Label1 index of bit 0's state label
    bool onWhenSet; // inputs are ON when their bit is 1, outputs when it is 0
    QList<SignalRow> bits;
};

const SignalWord& InputSignals();
// The name label in the interface language.
QString SignalName(const SignalRow& row);
const SignalWord& OutputSignals();

// How one state label shows its bit.
struct SignalState {
    int label; // Label1 index
    QString caption;
    bool on; // shown in red
};

// The state labels for signal word w read from MonitorTable entry `entry`
// (63 inputs, 64 outputs); any other entry decodes nothing.
QList<SignalState> DecodeSignals(int entry, quint32 w);
