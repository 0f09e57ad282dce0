#pragma once

#include "fakeserialport.h"
#include "frameresponder.h"
#include "registermodel.h"

#include <deque>

// The simulated drive behind a fake line: answers every frame written since
// it last looked. With no delay it answers before the next tick; with one,
// each reply arrives that long after its frame was seen.
struct AnsweringDrive {
    void answer(FakeSerialPort& port, qint64 nowUs = 0) {
        const QByteArrayList frames = port.written.mid(answered);
        answered = port.written.size();
        if (on)
            for (const QByteArray& frame : frames)
                for (const QByteArray& reply : responder.feed(frame))
                    late.push_back({nowUs + delayMs * 1000, reply});
        while (!late.empty() && late.front().dueUs <= nowUs) {
            port.feed(late.front().reply);
            late.pop_front();
        }
    }

    struct LateReply {
        qint64 dueUs;
        QByteArray reply;
    };

    sim::RegisterModel model;
    sim::FrameResponder responder{model};
    // Off: the drive is unplugged and frames go unanswered.
    bool on = true;
    int delayMs = 0;
    qsizetype answered = 0;
    std::deque<LateReply> late;
};
