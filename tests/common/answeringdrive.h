#pragma once

#include "fakeserialport.h"
#include "frameresponder.h"
#include "registermodel.h"

// The simulated drive behind a fake line: answers every frame written since
// it last looked, as a drive that always replies before the next tick would.
struct AnsweringDrive {
    void answer(FakeSerialPort& port) {
        const QByteArrayList frames = port.written.mid(answered);
        answered = port.written.size();
        if (!on)
            return;
        for (const QByteArray& frame : frames)
            for (const QByteArray& reply : responder.feed(frame))
                port.feed(reply);
    }

    sim::RegisterModel model;
    sim::FrameResponder responder{model};
    // Off: the drive is unplugged and frames go unanswered.
    bool on = true;
    qsizetype answered = 0;
};
