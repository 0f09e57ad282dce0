#pragma once

// The drive's side of the wire back to the program, with the timing a real
// set-up adds: a drive that answers some milliseconds late (fixed, plus a
// seeded jitter), characters at the line's pace, and a USB adapter that holds
// what it receives until its latency timer runs out and hands it over whole.
// A drive may also be busy: it answers one request at a time, each reply
// starting its delay after the previous reply has gone out. And the adapter
// may echo: every character the program sends comes straight back to it, as
// half-duplex RS-485 adapters do. Used by the pseudo-terminal endpoint and by
// the tests' simulated line, so both see the same timing for the same
// settings and seed.

#include <QByteArray>
#include <QList>
#include <QString>

#include <iterator>
#include <optional>
#include <random>

namespace sim {

struct Latency {
    // The drive starts answering this much after the request has arrived.
    int delayMs = 0;
    // Plus up to this much more, drawn per reply.
    int jitterMs = 0;
    // More than 0: replies reach the program in one piece, at the adapter's
    // next latency tick after their last character (16 ms is the common default).
    int usbLatencyMs = 0;
    // 1: the delay counts from the end of the previous reply as well as from
    // the request (the drive handles one request after another); 0: replies
    // to requests that come close together are prepared side by side.
    int busy = 0;
    // 1: the adapter sends every character of a request back at once.
    int echo = 0;
};

// One character and the time it reaches the program.
struct TimedByte {
    char byte;
    qint64 dueNs;
};

class ReplyLine {
public:
    explicit ReplyLine(qint64 characterNs = 0, const Latency& latency = {}, quint32 seed = 1);

    void setCharacterNs(qint64 ns) { m_characterNs = ns; }
    qint64 characterNs() const { return m_characterNs; }
    void setLatency(const Latency& latency, quint32 seed);

    // Reads "delay=5,jitter=2,usb=16,busy=1,echo=1"; any subset. On bad text
    // returns nothing and says why.
    static std::optional<Latency> parse(const QString& text, QString* error);

    // A reply (or, with `continued`, a further piece of one) to a request
    // that reached the drive at `readyNs`, to go out after a further pause:
    // when each of its characters reaches the program. A reply never
    // overtakes the one before it.
    QList<TimedByte> send(const QByteArray& bytes, qint64 readyNs, int pauseMs = 0,
                          bool continued = false);
    // The adapter's echo of request characters whose last one arrived at
    // `lastArrivedNs`, one character time apart: when each reaches the
    // program. The drive's own replies are not held up by it.
    QList<TimedByte> echo(const QByteArray& bytes, qint64 lastArrivedNs) const;
    bool echoes() const { return m_latency.echo != 0; }
    // The wire is cleared (the drive was unplugged).
    void reset() { m_lineFreeNs = 0; }

private:
    void handOver(QList<TimedByte>& timed) const;

    qint64 m_characterNs;
    Latency m_latency;
    std::mt19937 m_random;
    qint64 m_lineFreeNs = 0;
};

// Puts timed characters among those already waiting, keeping them in the
// order they reach the program.
template <typename Queue> void InsertTimed(Queue& queue, const QList<TimedByte>& timed) {
    for (const TimedByte& t : timed) {
        auto at = queue.end();
        while (at != queue.begin() && std::prev(at)->dueNs > t.dueNs)
            --at;
        queue.insert(at, t);
    }
}

} // namespace sim
