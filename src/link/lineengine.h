#pragma once

// The transaction rules of the drive line, in one place. Replies carry no
// address; the drive answers every request it reads, in order, however late.
// So the engine keeps every send that still owes a reply, oldest first, and
// gives each reply to the oldest send still owed:
//  - a reply is judged the moment it arrives, against the shape its request
//    expects ("%" + 4 hex digits + 2, "%" + 8 hex digits + 2, or "%");
//  - text that repeats a request just sent is the adapter's echo and is
//    stripped before any reply is judged;
//  - a request whose reply has not begun within the reply window fails; it may
//    go out again once the line has been quiet for the drain gap, and the
//    earlier send stays owed, so its late reply is still known for what it is;
//  - no other request goes out while a reply is owed and may still come: an
//    owed send is let go when its reply has come or when the line has been
//    quiet long past its window;
//  - the reply window and the drain gap follow the drive: they grow with the
//    longest recent time from a request to the start of its reply.
// Sequences ask for "an answer to this frame" and take it when it is there;
// their own ticks (or, in fast pace, the ready signal) decide when to ask.

#include "lineclock.h"
#include "linestate.h"

#include <QObject>
#include <QString>

#include <array>
#include <deque>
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
    // How long a request waits for the start of its reply before it may be
    // sent again, while the drive answers promptly.
    qint64 replyWindowUs = 100'000;
    // How long the line must stay quiet after a failed exchange: the longest
    // reply (11 characters at 9600 baud) and a margin for the adapter. Also
    // the time a reply that has begun gets for the rest of its characters.
    qint64 drainGapUs = 11 * 1'042 + 8'000;
    // Fast pace: the least time between a judged reply and the next request.
    qint64 minGapUs = 2'000;
    // However slow the drive seems, no window and no drain is longer.
    qint64 maxReplyWindowUs = 2'500'000;
    qint64 maxDrainGapUs = 500'000;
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

    // The floors and ceilings of the timing; the values in force follow the drive.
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

    // Whether anything from the drive (not the adapter's echo) was received
    // since the last call.
    bool heard();
    // Nothing owed, nothing being drained, no answer waiting to be taken.
    bool lineFree();
    // Frames sent again after a failed exchange.
    int resends() const { return int(m_counters.resends); }
    // Characters sent since the counters were reset (for timing the line).
    qint64 sentCharacters() const { return m_sentCharacters; }
    const LineCounters& counters() const { return m_counters; }
    void resetCounters();

    // The reply window in force now: the default until the drive's latency is learnt.
    qint64 replyWindowUs() const;
    // The quiet gap in force now after a failed exchange.
    qint64 drainGapUs() const;
    // Replies still owed by the drive.
    int owedReplies() const { return int(m_owed.size()); }

signals:
    // A reply is ready to be taken, or the line has become free: a sequence
    // in fast pace steps now.
    void ready();
    // The adapter sends every request back; emitted once after the port was
    // opened or the counters were reset.
    void echoDetected();

private:
    // One send that owes a reply.
    struct Owed {
        QString frame;
        qint64 sentAtUs = 0;
        int length = 0;
        // The reply window in force when it went out.
        qint64 windowEndUs = 0;
        // Its reply may be the answer a sequence waits for (a lone request).
        bool answerable = false;
        bool echoed = false;
        // When its reply began to arrive (-1: not yet).
        qint64 replyStartUs = -1;
        // A reply given to an earlier send of the same frame that began after
        // this one went out: if this send turns out never to be answered,
        // that reply was its own, and so was the time it took.
        qint64 claimedStartUs = -1;
        qint64 claimedSample = -1;
    };
    enum class Verdict { Complete, Prefix, Unusable };

    void onReceived();
    void digest(qint64 now);
    bool stripEcho();
    Verdict judgeReply(const Owed& owed) const;
    void replied(const QString& reply, qint64 now);
    void garbage(qint64 now, bool countIt = true);
    void update(qint64 now);
    bool exchangeDue(qint64 now) const;
    qint64 exchangeDeadline() const;
    void windowRanOut(qint64 now);
    qint64 releaseAt(const Owed& owed, bool forAnotherFrame) const;
    bool releaseLost(qint64 now, bool forAnotherFrame);
    void startDrain(qint64 now, bool discard);
    void endDrain(qint64 now);
    qint64 drainEnd() const;
    bool transmit(const QString& frame, qint64 now, bool answerable, bool join);
    bool canRepeat(const QString& frame) const;
    bool readyNow(qint64 now) const;
    void learn(qint64 latencyUs);
    void replaceSample(qint64 sample, qint64 latencyUs);
    qint64 longestLatencyUs() const;
    void wake();
    void scheduleWake();
    void changed() { m_signalled = false; }

    LineState& m_line;
    SerialSession& m_session;
    LineClock& m_clock;
    Pace m_pace = Pace::Tick;

    // Every send that still owes a reply, oldest first.
    std::deque<Owed> m_owed;
    // The request whose answer is awaited; empty when nobody will take it.
    QString m_frame;
    // The current exchange: sent, neither answered nor failed yet.
    bool m_awaiting = false;
    // The current exchange failed: only its frame may go out again, after the drain.
    bool m_failed = false;
    // The answer to m_frame, waiting to be taken.
    std::optional<QString> m_answer;
    int m_sends = 0;
    quint64 m_step = 0;
    quint64 m_sendStep = 0;
    qint64 m_lastSendUs = 0;
    qint64 m_lastByteUs = -1;
    qint64 m_lastReplyEndUs = -1;
    bool m_draining = false;
    // Throwing away everything until the line is quiet (after garbage), and
    // how many characters so far.
    bool m_discarding = false;
    qsizetype m_discarded = 0;
    qint64 m_drainStartUs = 0;
    qint64 m_earliestSendUs = 0;
    // The frame of the last failed exchange.
    QString m_failedFrame;
    bool m_heard = false;
    bool m_signalled = false;
    bool m_echoAnnounced = false;

    // Request to start of reply, the most recent ones (-1: empty slot).
    static constexpr int kSamples = 16;
    std::array<qint64, kSamples> m_latencyUs{};
    qint64 m_samplesTaken = 0;

    LineCounters m_counters;
    qint64 m_sentCharacters = 0;
};

// Characters of the reply a frame asks for: 7 for a read, 11 for a 32-bit
// read, 1 for a write.
int ExpectedReplyLength(const QString& frame);
