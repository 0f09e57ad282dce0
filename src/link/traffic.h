#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What one frame or piece on the line is, judged by the wire format alone;
// the names of the registers are added where it is shown.
struct TrafficMeaning {
    enum class Kind : quint8 {
        Unknown,     // nothing the program sends, or text no request expects
        Read,        // "R5" request of `address`
        LongRead,    // "L5" request of the pair `address`, `address` + 1
        Write,       // "W5" request writing `value` to `address`
        Reply,       // read reply carrying the 16-bit `value`
        LongReply,   // 32-bit reply carrying `value`
        Acknowledge, // "%" answering a write
        Partial,     // the beginning of a reply still arriving
        Echo,        // the adapter sending a request just sent back
    };

    Kind kind = Kind::Unknown;
    // Replies completed in the same piece after the one described.
    quint8 further = 0;
    // The register of a request; for a received piece, the register of the
    // request it answers (-1: none known).
    int address = -1;
    quint32 value = 0;

    friend bool operator==(const TrafficMeaning&, const TrafficMeaning&) = default;
};

// What went over the drive line: every frame sent and every piece received,
// as the serial session's tap reports them.
struct TrafficEntry {
    // Note: not traffic but a remark about the line, e.g. that the adapter echoes.
    enum class Direction { Sent, Received, Note };

    QDateTime time;
    Direction direction = Direction::Sent;
    // A Note's remark in UTF-8.
    QByteArray bytes;
    TrafficMeaning meaning;
};

// Tells what each entry of the tap means, in the order they come. A reply
// carries no address; the drive answers requests in the order they were
// sent, so the decoder keeps the requests still waiting for an answer and
// the text received towards the oldest one; text that repeats a request sent
// is an echoing adapter's (Echo) (spaces trimmed off each piece,
// as the session does). A piece that completes a reply shows it; a piece
// that only begins one is Partial. A request left unanswered for longer than
// the program's reply window has been given up by the program, and so by
// the decoder when the next frame goes out. It only looks: nothing on the
// line waits for it.
class TrafficDecoder {
public:
    // Times in milliseconds, on any clock that does not go back.
    TrafficMeaning sent(const QByteArray& frame, qint64 atMs);
    TrafficMeaning received(const QByteArray& piece);

private:
    struct Waiting {
        TrafficMeaning request;
        qint64 sentAtMs;
    };

    void forgetGivenUp(qint64 nowMs);
    // The reply `request` expects at the start of the received text: its
    // length when complete, 0 while the text can still become it, -1 never.
    static qsizetype replyLength(const QByteArray& text, TrafficMeaning::Kind request);

    // Requests sent and not yet answered, oldest first.
    QList<Waiting> m_waiting;
    // Frames sent whose echo an echoing adapter would still send, oldest first.
    QList<QByteArray> m_unechoed;
    // The request answered last: a reply sent twice is judged against it.
    std::optional<TrafficMeaning> m_answered;
    QByteArray m_received;
};

// The meaning of a whole frame: a well-formed request with a correct
// checksum, otherwise Unknown.
TrafficMeaning FrameMeaning(const QByteArray& frame);

// "送出", "接收" or "註記", whatever the interface language: a trace file reads the
// same from the window and from qxctl. A window shows it translated, through
// QCoreApplication::translate("Traffic", ...).
QString DirectionText(TrafficEntry::Direction direction);
// The bytes as text: printable ASCII as it is, everything else escaped as
// \xHH (a carriage return reads \x0D), and a backslash doubled.
QString EscapedBytes(const QByteArray& bytes);
// "hh:mm:ss.zzz" in local time, the time column of the traffic window.
QString TrafficTime(const QDateTime& time);

// The most recent `capacity` entries, oldest first. Memory stays bounded
// however long the program runs: a new entry beyond the capacity pushes out
// the oldest one.
class TrafficRing {
public:
    explicit TrafficRing(qsizetype capacity = 100000);

    void append(TrafficEntry entry);
    void clear();
    // Forgets the `count` oldest entries (all of them when there are fewer).
    void dropOldest(qsizetype count);
    qsizetype size() const { return m_count; }
    qsizetype capacity() const { return m_entries.size(); }
    // Entry `index`, 0 being the oldest kept.
    const TrafficEntry& at(qsizetype index) const;
    // Entries pushed out since the last clear.
    qint64 dropped() const { return m_dropped; }

private:
    QList<TrafficEntry> m_entries;
    qsizetype m_first = 0;
    qsizetype m_count = 0;
    qint64 m_dropped = 0;
};
