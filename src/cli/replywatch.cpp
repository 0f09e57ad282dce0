/*
 * Decides when a command gives up on the drive, from the line's counters and a clock passed in by
 * the caller. start() has to run first to set the baselines; check() is then called repeatedly.
 * check() applies two rules in turn: no new usable reply within the limit, then, when a number of
 * exchanges is expected, a total time over totalBoundMs(). WhatCameBack() turns the counters
 * gathered since the last reply into an explanation.
 */
#include "replywatch.h"

#include <QCoreApplication>

namespace {

// A request (at most 10 characters) and its reply (at most 11) at 9600 baud.
constexpr qint64 kFrameTimeUs = 21 * 1'042;
// Every exchange may go out twice (a repeat after a lost or garbled reply),
// and half as much again for a line that is slower than it should be.
constexpr double kAttemptsEach = 2.0;
// Example: 21 characters of 1042 µs each make a frame time of 21 882 µs.
constexpr double kMargin = 1.5;

// A field-by-field subtraction. It assumes the counters only grow between two snapshots.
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

// Whole seconds are shown without a decimal and anything else with one: 3000 ms gives "3" and 2500
// ms gives "2.5".
QString seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', ms % 1000 == 0 ? 0 : 1);
}

} // namespace

// Both baselines start from the same counters and the same time, so the first wait and the total
// are both measured from here.
void ReplyWatch::start(const LineCounters& seen, qint64 nowMs) {
    m_startMs = nowMs;
    m_lastReplyMs = nowMs;
    m_atLastReply = seen;
    m_atStart = seen;
}

// Example: with a 100 000 µs reply window, each exchange allows (100 000 + 21 882) × 2 × 1.5 = 365
// 646 µs. Ten exchanges add 3656 ms, so a 3000 ms limit gives a total bound of 6656 ms.
qint64 ReplyWatch::totalBoundMs(qint64 replyWindowUs) const {
    const double perExchangeUs = double(replyWindowUs + kFrameTimeUs) * kAttemptsEach * kMargin;
    return m_limitMs + qint64(m_exchanges * perExchangeUs / 1000.0);
}

std::optional<QString> ReplyWatch::check(const LineCounters& seen, qint64 replyWindowUs,
                                         qint64 nowMs) {
    // A usable reply shows up as a change in the reply count. The whole snapshot is kept so that
    // the next difference covers only what arrived after it.
    if (seen.replies != m_atLastReply.replies) {
        m_atLastReply = seen;
        m_lastReplyMs = nowMs;
    }
    // The wait for a reply is checked before the total bound, so a silent line is reported with
    // what came back since the last reply.
    if (nowMs - m_lastReplyMs >= m_limitMs)
        return QCoreApplication::translate("ReplyWatch", "%1 秒內沒有可用的回覆：%2")
            .arg(seconds(m_limitMs), WhatCameBack(difference(seen, m_atLastReply), replyWindowUs));
    // The total bound applies only when exchanges were announced. Its message counts everything
    // since start(), not since the last reply.
    if (m_exchanges > 0 && nowMs - m_startMs >= totalBoundMs(replyWindowUs)) {
        const LineCounters all = difference(seen, m_atStart);
        return QCoreApplication::translate("ReplyWatch",
                                           "%1 秒後放棄，已超過 %2 次問答在正常線路上所需的時間："
                                           "可用回覆 %3 個，不合用 %4 個，逾時 %5 個，重送 %6 次")
            .arg(seconds(nowMs - m_startMs))
            .arg(m_exchanges)
            .arg(all.replies)
            .arg(all.unusable)
            .arg(all.late)
            .arg(all.resends);
    }
    return std::nullopt;
}

// The cases are tried in order. With nothing received and no echo, the drive gave no answer at
// all. With echoes but no unusable or late replies, the adapter only echoed. Anything else is
// reported as unusable and late counts, with the reply window cut down to whole milliseconds.
QString WhatCameBack(const LineCounters& d, qint64 replyWindowUs) {
    if (d.received == 0 && d.echoes == 0)
        return QCoreApplication::translate("ReplyWatch", "完全沒有收到任何回應（已送出 %1 個命令）")
            .arg(d.requests);
    if (d.echoes > 0 && d.unusable == 0 && d.late == 0)
        return QCoreApplication::translate("ReplyWatch",
                                           "只有回音：轉接器把 %1 個命令原樣送回，沒有驅動器回答")
            .arg(d.echoes);
    return QCoreApplication::translate("ReplyWatch",
                                       "回覆始終不合用：%1 個格式不對或不是十六進位，"
                                       "%2 個在 %3 毫秒的回覆時限之後才到（共收到 %4 個字元）")
        .arg(d.unusable)
        .arg(d.late)
        .arg(replyWindowUs / 1000)
        .arg(d.received);
}
