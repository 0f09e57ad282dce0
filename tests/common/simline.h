#pragma once

// The simulated drive on the far end of a fake line, with the timing of a
// real one: requests reach it at the pace of a 9600-baud line, its replies
// pass through the fault plan and come back late (busy with one request after
// another, or not), character by character or whole as a USB adapter hands
// them over, after the adapter's echo of the request if it echoes. Time is the test's clock; run()
// moves it from event to event (a character arriving, the engine's wake-up,
// a sequence's tick), so a transfer of several seconds takes milliseconds.

#include "fakeline.h"
#include "faultplan.h"
#include "frameresponder.h"
#include "registermodel.h"
#include "replyline.h"

#include <deque>
#include <functional>

struct SimLine : FakeLine {
    static constexpr qint64 kCharacterUs = 1'042;

    SimLine(const sim::Latency& latency = {}, const sim::FaultRates& rates = {}, quint32 seed = 1)
        : faults(rates, seed), replies(kCharacterUs * 1000, latency, seed) {}

    // Runs until `done` holds or `limitMs` of line time have passed; `tick`
    // (if given) runs every `tickMs`, as a sequence's timer would. True when done.
    bool run(const std::function<bool()>& done, qint64 limitMs,
             const std::function<void()>& tick = {}, int tickMs = 20) {
        const qint64 end = clock.nowUs() + limitMs * 1000;
        qint64 nextTick = clock.nowUs() + tickMs * 1000;
        while (!done()) {
            takeRequests();
            qint64 next = end;
            if (!arrivals.empty())
                next = qMin(next, arrivals.front().atUs);
            if (!incoming.empty())
                next = qMin(next, incoming.front().dueNs / 1000);
            if (clock.nextWake() >= 0)
                next = qMin(next, clock.nextWake());
            if (tick)
                next = qMin(next, nextTick);
            if (next >= end && clock.nowUs() >= end)
                return false;
            clock.advanceTo(next);
            takeRequests();
            answerArrived();
            deliverDue();
            if (tick && clock.nowUs() >= nextTick) {
                nextTick += tickMs * 1000;
                tick();
            }
        }
        return true;
    }

    struct Arrival {
        QByteArray frame;
        qint64 atUs;
    };

    // Frames the program wrote since the last look reach the drive one
    // character time per character after the line is free.
    void takeRequests() {
        for (; looked < port.written.size(); ++looked) {
            const QByteArray& frame = port.written.at(looked);
            requestLineFreeUs =
                qMax(requestLineFreeUs, clock.nowUs()) + frame.size() * kCharacterUs;
            arrivals.push_back({frame, requestLineFreeUs});
        }
    }

    void answerArrived() {
        while (!arrivals.empty() && arrivals.front().atUs <= clock.nowUs()) {
            const Arrival arrival = arrivals.front();
            arrivals.pop_front();
            ++requests;
            const qint64 arrivedNs = arrival.atUs * 1000;
            if (replies.echoes())
                sim::InsertTimed(incoming, replies.echo(arrival.frame, arrivedNs));
            for (const QByteArray& reply : responder.feed(arrival.frame)) {
                const sim::Delivery delivery = faults.apply(reply);
                if (delivery.fault != sim::Fault::None)
                    ++faulted;
                for (qsizetype i = 0; i < delivery.pieces.size(); ++i) {
                    const sim::ReplyPiece& piece = delivery.pieces.at(i);
                    sim::InsertTimed(incoming,
                                     replies.send(piece.bytes, arrivedNs, piece.pauseMs, i > 0));
                }
            }
        }
    }

    // What is due reaches the program together, as one read would take it.
    void deliverDue() {
        QByteArray due;
        while (!incoming.empty() && incoming.front().dueNs / 1000 <= clock.nowUs()) {
            due += incoming.front().byte;
            incoming.pop_front();
        }
        if (!due.isEmpty())
            port.feed(due);
    }

    sim::RegisterModel model;
    sim::FrameResponder responder{model};
    sim::FaultPlan faults;
    sim::ReplyLine replies;
    std::deque<Arrival> arrivals;
    std::deque<sim::TimedByte> incoming;
    qsizetype looked = 0;
    qint64 requestLineFreeUs = 0;
    int requests = 0;
    int faulted = 0;
};
