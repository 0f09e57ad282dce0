#include "replywatch.h"

namespace {

// A request (at most 10 characters) and its reply (at most 11) at 9600 baud.
constexpr qint64 kFrameTimeUs = 21 * 1'042;
// Every exchange may go out twice (a repeat after a lost or garbled reply),
// and half as much again for a line that is slower than it should be.
constexpr double kAttemptsEach = 2.0;
constexpr double kMargin = 1.5;

LineCounters difference(const LineCounters& now, const LineCounters& then) {
    LineCounters d;
    d.requests = now.requests - then.requests;
    d.replies = now.replies - then.replies;
    d.resends = now.resends - then.resends;
    d.echoes = now.echoes - then.echoes;
    d.unusable = now.unusable - then.unusable;
    d.late = now.late - then.late;
    d.timeouts = now.timeouts - then.timeouts;
    d.received = now.received - then.received;
    return d;
}

QString seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', ms % 1000 == 0 ? 0 : 1);
}

} // namespace

void ReplyWatch::start(const LineCounters& seen, qint64 nowMs) {
    m_startMs = nowMs;
    m_lastReplyMs = nowMs;
    m_atLastReply = seen;
    m_atStart = seen;
}

qint64 ReplyWatch::totalBoundMs(qint64 replyWindowUs) const {
    const double perExchangeUs = double(replyWindowUs + kFrameTimeUs) * kAttemptsEach * kMargin;
    return m_limitMs + qint64(m_exchanges * perExchangeUs / 1000.0);
}

std::optional<QString> ReplyWatch::check(const LineCounters& seen, qint64 replyWindowUs,
                                         qint64 nowMs) {
    if (seen.replies != m_atLastReply.replies) {
        m_atLastReply = seen;
        m_lastReplyMs = nowMs;
    }
    if (nowMs - m_lastReplyMs >= m_limitMs)
        return QStringLiteral("no usable reply for %1 s: %2")
            .arg(seconds(m_limitMs), WhatCameBack(difference(seen, m_atLastReply), replyWindowUs));
    if (m_exchanges > 0 && nowMs - m_startMs >= totalBoundMs(replyWindowUs)) {
        const LineCounters all = difference(seen, m_atStart);
        return QStringLiteral(
                   "gave up after %1 s, longer than %2 exchanges can take on a working line: "
                   "%3 usable replies, %4 that did not fit, %5 late, %6 requests sent again")
            .arg(seconds(nowMs - m_startMs))
            .arg(m_exchanges)
            .arg(all.replies)
            .arg(all.unusable)
            .arg(all.late)
            .arg(all.resends);
    }
    return std::nullopt;
}

QString WhatCameBack(const LineCounters& d, qint64 replyWindowUs) {
    if (d.received == 0 && d.echoes == 0)
        return QStringLiteral("nothing at all came back (%1 requests sent)").arg(d.requests);
    if (d.echoes > 0 && d.unusable == 0 && d.late == 0)
        return QStringLiteral("only echo: the adapter sent the %1 requests back, no drive answered")
            .arg(d.echoes);
    return QStringLiteral(
               "replies that never fit: %1 of the wrong shape or not hexadecimal, %2 after the "
               "reply window of %3 ms (%4 characters received)")
        .arg(d.unusable)
        .arg(d.late)
        .arg(replyWindowUs / 1000)
        .arg(d.received);
}
