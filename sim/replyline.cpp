#include "replyline.h"

#include <QStringList>

namespace sim {

namespace {

constexpr qint64 kNsPerMs = 1'000'000;
constexpr int kMaxMs = 10'000;

struct LatencyKey {
    const char* name;
    int Latency::*field;
};

constexpr LatencyKey kLatencyKeys[] = {
    {"delay", &Latency::delayMs}, {"jitter", &Latency::jitterMs}, {"usb", &Latency::usbLatencyMs}};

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
        const int ms = key ? parts[1].trimmed().toInt(&ok) : 0;
        if (!key || !ok || ms < 0 || ms > kMaxMs) {
            if (error)
                *error = QStringLiteral("'%1' is not one of delay=MS, jitter=MS, usb=MS "
                                        "(whole milliseconds from 0 to %2)")
                             .arg(item)
                             .arg(kMaxMs);
            return std::nullopt;
        }
        latency.*key->field = ms;
    }
    return latency;
}

QList<TimedByte> ReplyLine::send(const QByteArray& bytes, qint64 readyNs, int pauseMs) {
    qint64 delayNs = qint64(m_latency.delayMs) * kNsPerMs;
    if (m_latency.jitterMs > 0)
        delayNs += qint64(m_random() % quint32(m_latency.jitterMs * 1000 + 1)) * 1000;
    // A pause (a split or late reply) counts from the end of what went before.
    qint64 at = qMax(readyNs + delayNs, m_lineFreeNs) + qint64(pauseMs) * kNsPerMs;
    QList<TimedByte> timed;
    for (char byte : bytes) {
        at += m_characterNs;
        timed.append({byte, at});
    }
    m_lineFreeNs = at;
    if (m_latency.usbLatencyMs > 0 && !timed.isEmpty()) {
        // The adapter hands over everything it holds on its next tick.
        const qint64 tickNs = qint64(m_latency.usbLatencyMs) * kNsPerMs;
        const qint64 handOver = (timed.last().dueNs + tickNs - 1) / tickNs * tickNs;
        for (TimedByte& t : timed)
            t.dueNs = handOver;
    }
    return timed;
}

} // namespace sim
