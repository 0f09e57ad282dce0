/*
 * Turns the drive's replies and the adapter's echo into characters stamped with the time each
 * reaches the program, and reads latency settings from text. send places a reply after the delay,
 * jitter and pause, one character time per character and never before the previous reply has
 * ended, then records when the line is free again; echo dates characters backwards from the last
 * arrival; both finish in handOver.
 */
#include "replyline.h"

#include <QStringList>

namespace sim {

namespace {

constexpr qint64 kNsPerMs = 1'000'000;
constexpr int kMaxMs = 10'000;

struct LatencyKey {
    const char* name;
    int Latency::*field;
    int most;
};

// The limit of 1 for busy and echo means only 0 or 1 parse for them.
constexpr LatencyKey kLatencyKeys[] = {{"delay", &Latency::delayMs, kMaxMs},
                                       {"jitter", &Latency::jitterMs, kMaxMs},
                                       {"usb", &Latency::usbLatencyMs, kMaxMs},
                                       {"busy", &Latency::busy, 1},
                                       {"echo", &Latency::echo, 1}};

} // namespace

ReplyLine::ReplyLine(qint64 characterNs, const Latency& latency, quint32 seed)
    : m_characterNs(characterNs), m_latency(latency), m_random(seed) {}

void ReplyLine::setLatency(const Latency& latency, quint32 seed) {
    m_latency = latency;
    m_random.seed(seed);
}

std::optional<Latency> ReplyLine::parse(const QString& text, QString* error) {
    Latency latency;
    if (text.trimmed().isEmpty())
        return latency;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QStringList parts = item.split(QLatin1Char('='));
        const LatencyKey* key = nullptr;
        for (const LatencyKey& k : kLatencyKeys)
            if (parts.size() == 2 && parts[0].trimmed() == QLatin1String(k.name))
                key = &k;
        bool ok = false;
        const int value = key ? parts[1].trimmed().toInt(&ok) : 0;
        // An unknown name, or an item without exactly one '=', leaves key null, so the whole text
        // is refused; a key given twice keeps its last value.
        if (!key || !ok || value < 0 || value > key->most) {
            if (error)
                *error = QStringLiteral("'%1' is not one of delay=MS, jitter=MS, usb=MS "
                                        "(whole milliseconds from 0 to %2), busy=0|1, echo=0|1")
                             .arg(item)
                             .arg(kMaxMs);
            return std::nullopt;
        }
        latency.*key->field = value;
    }
    return latency;
}

QList<TimedByte> ReplyLine::send(const QByteArray& bytes, qint64 readyNs, int pauseMs,
                                 bool continued) {
    qint64 delayNs = continued ? 0 : qint64(m_latency.delayMs) * kNsPerMs;
    // The jitter is drawn in microseconds and then scaled to nanoseconds: jitter=2 gives 0 to 2000
    // microseconds, so up to 2 ms. Continued pieces get neither delay nor jitter.
    if (m_latency.jitterMs > 0 && !continued)
        delayNs += qint64(m_random() % quint32(m_latency.jitterMs * 1000 + 1)) * 1000;
    // A pause (a split or late reply) counts from the end of what went before;
    // a busy drive starts its delay only once the previous reply is out.
    qint64 at = m_latency.busy != 0 ? qMax(readyNs, m_lineFreeNs) + delayNs
                                    : qMax(readyNs + delayNs, m_lineFreeNs);
    at += qint64(pauseMs) * kNsPerMs;
    QList<TimedByte> timed;
    for (char byte : bytes) {
        at += m_characterNs;
        timed.append({byte, at});
    }
    m_lineFreeNs = at;
    handOver(timed);
    return timed;
}

QList<TimedByte> ReplyLine::echo(const QByteArray& bytes, qint64 lastArrivedNs) const {
    QList<TimedByte> timed;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i)
        timed.append({bytes.at(i), lastArrivedNs - (n - 1 - i) * m_characterNs});
    handOver(timed);
    return timed;
}

// The adapter hands over everything it holds on its next latency tick.
void ReplyLine::handOver(QList<TimedByte>& timed) const {
    if (m_latency.usbLatencyMs <= 0 || timed.isEmpty())
        return;
    const qint64 tickNs = qint64(m_latency.usbLatencyMs) * kNsPerMs;
    // Rounds up to the next whole tick: with usb=16, a last character due at 20 ms moves
    // everything to 32 ms, while one due at exactly 32 ms stays there.
    const qint64 at = (timed.last().dueNs + tickNs - 1) / tickNs * tickNs;
    for (TimedByte& t : timed)
        t.dueNs = at;
}

} // namespace sim
