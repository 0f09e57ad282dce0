#pragma once

#include <QString>

// State of the drive line that several parts of the program read and write.
// One instance lives for the whole run; every component gets it by reference.
struct LineState {
    // Everything received since a sender last emptied it.
    QString ReceiveBuffer;
    // True while the drive answers; only the link watchdogs write it.
    bool IsConnected = false;
};
