#pragma once

#include <QString>

// State of the drive line that several parts of the program read and write:
// what has been received, whether the drive answers, and which sequence owns
// the line. One instance lives for the whole run; every component that talks
// to the drive gets it by reference.
struct LineState {
    // Everything received since a sender last emptied it.
    QString ReceiveBuffer;
    // True while the drive answers; only the link watchdogs write it.
    bool IsConnected = false;

    // A page sequence (monitor, I/O, parameter page, direct read) owns the
    // line; the idle cycle of the status polling waits.
    bool PollBusy = false;
    // The idle cycle's next step expects the control-mode reply (else the alarm reply).
    bool ModePollPending = false;
    bool MonitorReadActive = false;
    // The monitor sequence was set up since the polling tick last began. The
    // line may still carry the answer to an idle-cycle request, which has the
    // shape of a channel reply; the first tick after the set-up throws away
    // whatever has arrived instead of taking it for channel 0.
    bool MonitorRestarted = false;
    bool SignalReadActive = false;
    bool PageReadActive = false;
    // A valid reply has come in since the parameter page was selected.
    bool PageReadDone = false;
    bool DirectReadPending = false;
    // MonitorTable entry whose reply is awaited, and the last one of the sequence.
    int CurrentEntry = 0;
    int LastEntry = 0;

    // Read-all, write-all or the alarm-history read owns the line: nothing
    // else may send until it ends.
    bool SequenceRunning = false;

    // The trend chart window is open.
    bool ChartOpen = false;
};
