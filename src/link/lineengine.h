#pragma once

// The transaction rules of the drive line, in one place. Replies carry no
// address, so the only way to know which request a reply answers is to keep
// one request on the line at a time and to make sure nothing else can still
// be on its way when the next one goes out:
//  - a reply is judged the moment it arrives, against the shape its request
//    expects ("%" + 4 hex digits + 2, "%" + 8 hex digits + 2, or "%");
//  - a request that gets no usable reply within the reply window is sent
//    again only after the line has been quiet for the drain gap, so a late
//    answer to the first send is thrown away rather than taken for another;
//  - a sequence that takes the line over starts once whatever the previous
//    owner asked for has come in or been drained.
// Sequences ask for "an answer to this frame" and take it when it is there;
// their own ticks (or, in fast pace, the ready signal) decide when to ask.

#include "lineclock.h"
#include "linestate.h"

#include <QObject>
#include <QString>

#include <optional>

class SerialSession;

// How soon a sequence's next request follows the previous reply.
enum class Pace {
    // On the sequence's own timer tick.
    Tick,
    // As soon as the previous reply has been judged, after a short gap.
    Fast,
};

struct LineTimings {
    // How long a request waits for its reply before it may be sent again.
    qint64 replyWindowUs = 100'000;
    // How long the line must stay quiet after a failed exchange: the longest
    // reply (11 characters at 9600 baud) and a margin for the adapter.
    qint64 drainGapUs = 11 * 1'042 + 8'000;
    // Fast pace: the least time between a judged reply and the next request.
    qint64 minGapUs = 2'000;
};

// What the line has seen since the port was opened or the counters were
// reset: the material for saying why nothing usable came back.
struct LineCounters {
    qint64 requests = 0; // frames sent, repeats included
    qint64 replies = 0;  // usable replies taken by a sequence
    qint64 resends = 0;  // frames sent again after a failed exchange
    qint64 echoes = 0;   // requests the adapter echoed back (stripped)
    qint64 unusable = 0; // replies thrown away: wrong shape or not hexadecimal
    qint64 late = 0;     // replies that came after their reply window
    qint64 timeouts = 0; // reply windows that ran out with nothing usable
    qint64 received = 0; // characters received
};

class LineEngine : public QObject {
    Q_OBJECT
public:
    LineEngine(LineState& line, SerialSession& session, LineClock& clock,
               QObject* parent = nullptr);
    ~LineEngine() override;

    LineTimings timings;
    qint64 nowUs() const { return m_clock.nowUs(); }
    void setPace(Pace pace) { m_pace = pace; }
    Pace pace() const { return m_pace; }

    // A sequence step begins. Requests made within one step may go out
    // together (their replies are then discarded as a group and the last
    // request asked again); a request of a later step waits its turn.
    void beginStep() { ++m_step; }

    // Makes sure an answer to `frame` is on its way: sends it when the line is
    // free, otherwise leaves it for a later step. True when it went out now.
    bool request(const QString& frame);
    // The judged reply to `frame`, once there; taking it frees the line.
    std::optional<QString> take(const QString& frame);
    // A sequence takes the line over: whatever is outstanding is nobody's
    // now, and the next request waits until it has come in or been drained.
    void takeOver();
    // A frame whose answer nobody reads (edits sent back to back): its reply
    // is expected and thrown away before the next request goes out.
    // False when no port is open and the frame went nowhere.
    bool sendUnanswered(const QString& frame);

    // Whether anything at all was received since the last call.
    bool heard();
    // Nothing outstanding, nothing being drained.
    bool lineFree();
    // Frames sent again after a failed exchange, and replies thrown away.
    int resends() const { return m_resends; }
    // Characters sent since the counters were reset (for timing the line).
    qint64 sentCharacters() const { return m_sentCharacters; }
    void resetCounters() {
        m_resends = 0;
        m_sentCharacters = 0;
        m_counters = {};
    }
    const LineCounters& counters() const { return m_counters; }
    // The reply window in force now: the default until the drive's latency is learnt.
    qint64 replyWindowUs() const;

signals:
    // A reply is ready to be taken, or the line has become free: a sequence
    // in fast pace steps now.
    void ready();
    // The adapter echoed a request back, for the first time since the port
    // was opened or the counters were reset.
    void echoDetected();

private:
    enum class State { Free, Awaiting, Answered, Draining };

    void onReceived();
    void judge(qint64 now);
    void judgeSingle(qint64 now);
    void update(qint64 now);
    bool send(const QString& frame, qint64 now);
    void answered(qint64 now);
    void countUnusable(const QString& buffer);
    void becomeFree(qint64 now);
    void startDrain(qint64 now, qint64 atLeastUntil = 0);
    qint64 drainEnd() const;
    void wake();
    void scheduleWake();
    void setState(State state);

    LineState& m_line;
    SerialSession& m_session;
    LineClock& m_clock;
    Pace m_pace = Pace::Tick;
    State m_state = State::Free;
    // The request whose answer is awaited; empty when nobody will take it.
    QString m_frame;
    // Characters expected from everything sent since the line was last free.
    int m_expected = 0;
    int m_sends = 0;
    quint64 m_step = 0;
    quint64 m_sendStep = 0;
    qint64 m_sentAtUs = 0;
    qint64 m_lastByteUs = -1;
    qint64 m_drainStartUs = 0;
    qint64 m_drainUntilUs = 0;
    qint64 m_earliestSendUs = 0;
    // The frame of the last failed exchange and how often it has gone out.
    QString m_failedFrame;
    int m_attempts = 0;
    bool m_heard = false;
    bool m_signalled = false;
    int m_resends = 0;
    qint64 m_sentCharacters = 0;
    LineCounters m_counters;
    // The last drain began because a reply window ran out: whatever comes
    // in it is a late reply.
    bool m_windowRanOut = false;
};

// Characters of the reply a frame asks for: 7 for a read, 11 for a 32-bit
// read, 1 for a write.
int ExpectedReplyLength(const QString& frame);
