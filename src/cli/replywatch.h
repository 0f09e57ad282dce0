#pragma once

#include "lineengine.h"

#include <QString>

#include <optional>

// Why a command gives up on the drive: what the line saw since the last
// usable reply, or that the whole command took longer than any line would.
// A plain class: the runner feeds it the line's counters and the time, so
// the rules can be checked with a clock that is moved by hand.
class ReplyWatch {
public:
    // `limitMs`: the longest wait for a usable reply (--timeout).
    explicit ReplyWatch(qint64 limitMs) : m_limitMs(limitMs) {}

    // The command will need about `exchanges` request/reply pairs in all; it
    // may take as long as the wait for the first reply plus what those
    // exchanges would take if each went out twice over a slow line. No
    // bound when `exchanges` is 0 (a monitor without an end).
    void expectExchanges(int exchanges) { m_exchanges = exchanges; }

    // Starts the watch: nothing has been heard yet.
    void start(const LineCounters& seen, qint64 nowMs);
    // Nothing when the command may go on; otherwise why it gives up now.
    std::optional<QString> check(const LineCounters& seen, qint64 replyWindowUs, qint64 nowMs);

    // The longest a command of `exchanges` pairs may take, the first wait included.
    qint64 totalBoundMs(qint64 replyWindowUs) const;

private:
    qint64 m_limitMs;
    int m_exchanges = 0;
    qint64 m_startMs = 0;
    qint64 m_lastReplyMs = 0;
    // The counters when the last usable reply was taken.
    LineCounters m_atLastReply;
    LineCounters m_atStart;
};

// What came back in place of a usable reply, from the difference of the
// counters since the last one: nothing at all, only the echo of the
// requests, or replies that never fit.
QString WhatCameBack(const LineCounters& sinceLastReply, qint64 replyWindowUs);
