#include "lineengine.h"

#include "serialsession.h"

namespace {

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

} // namespace

int ExpectedReplyLength(const QString& frame) {
    if (frame.startsWith(QLatin1Char('L')))
        return 11;
    if (frame.startsWith(QLatin1Char('W')))
        return 1;
    return 7;
}

LineEngine::LineEngine(LineState& line, SerialSession& session, LineClock& clock, QObject* parent)
    : QObject(parent), m_line(line), m_session(session), m_clock(clock) {
    connect(&m_session, &SerialSession::received, this, &LineEngine::onReceived);
    connect(&m_session, &SerialSession::pieceReceived, this,
            [this](const QByteArray& piece) { m_counters.received += piece.size(); });
}

qint64 LineEngine::replyWindowUs() const {
    return timings.replyWindowUs;
}

LineEngine::~LineEngine() {
    m_clock.cancelWake();
}

bool LineEngine::heard() {
    return std::exchange(m_heard, false);
}

bool LineEngine::lineFree() {
    update(m_clock.nowUs());
    return m_state == State::Free;
}

void LineEngine::setState(State state) {
    m_state = state;
    m_signalled = false;
}

bool LineEngine::send(const QString& frame, qint64 now) {
    if (m_state == State::Awaiting) {
        // Several requests of one step share the line; their replies are
        // thrown away together once all have come in.
        m_expected += ExpectedReplyLength(frame);
        ++m_sends;
    } else {
        m_line.ReceiveBuffer.clear();
        m_expected = ExpectedReplyLength(frame);
        m_sends = 1;
        if (frame == m_failedFrame) {
            ++m_attempts;
            ++m_resends;
            ++m_counters.resends;
        } else {
            m_failedFrame.clear();
            m_attempts = 1;
        }
        setState(State::Awaiting);
    }
    m_frame = frame;
    m_sendStep = m_step;
    m_sentAtUs = now;
    m_sentCharacters += frame.size();
    ++m_counters.requests;
    const bool sent = m_session.send(frame);
    scheduleWake();
    return sent;
}

bool LineEngine::request(const QString& frame) {
    const qint64 now = m_clock.nowUs();
    update(now);
    switch (m_state) {
    case State::Free:
        if (m_pace == Pace::Fast && now < m_earliestSendUs) {
            scheduleWake();
            return false;
        }
        send(frame, now);
        return true;
    case State::Answered:
        if (m_frame == frame)
            return false;
        // A complete answer nobody asked for any more: the line is quiet.
        m_line.ReceiveBuffer.clear();
        setState(State::Free);
        send(frame, now);
        return true;
    case State::Awaiting:
        if (m_sendStep != m_step || m_frame.isEmpty())
            return false;
        send(frame, now);
        return true;
    case State::Draining:
        return false;
    }
    return false;
}

std::optional<QString> LineEngine::take(const QString& frame) {
    update(m_clock.nowUs());
    if (m_state != State::Answered || m_frame != frame)
        return std::nullopt;
    const QString reply = m_line.ReceiveBuffer;
    m_line.ReceiveBuffer.clear();
    m_failedFrame.clear();
    ++m_counters.replies;
    if (m_attempts > 1) {
        // The earlier send may still be answered: wait for that reply (or
        // for the window in which it would come) before anything else goes out.
        startDrain(m_clock.nowUs(), m_sentAtUs + timings.replyWindowUs);
    } else {
        setState(State::Free);
        scheduleWake();
    }
    m_attempts = 0;
    return reply;
}

void LineEngine::takeOver() {
    update(m_clock.nowUs());
    if (m_state == State::Answered) {
        m_line.ReceiveBuffer.clear();
        setState(State::Free);
    } else if (m_state == State::Awaiting) {
        m_frame.clear();
    }
    m_failedFrame.clear();
    // The new owner hears when the line is free, even if the old one did.
    m_signalled = false;
    scheduleWake();
}

bool LineEngine::sendUnanswered(const QString& frame) {
    const qint64 now = m_clock.nowUs();
    update(now);
    if (m_state == State::Draining) {
        // Its reply lands in the drain, which lasts until it has had time to come.
        m_sentCharacters += frame.size();
        const bool sent = m_session.send(frame);
        startDrain(now, now + timings.replyWindowUs);
        return sent;
    }
    if (m_state == State::Answered) {
        m_line.ReceiveBuffer.clear();
        setState(State::Free);
    }
    const bool sent = send(frame, now);
    m_frame.clear();
    return sent;
}

void LineEngine::onReceived() {
    const qint64 now = m_clock.nowUs();
    m_heard = true;
    m_lastByteUs = now;
    update(now);
    judge(now);
    scheduleWake();
    // In fast pace an answer is announced after the gap, from the wake-up.
    if (m_state == State::Free || (m_state == State::Answered && m_pace == Pace::Tick))
        wake();
}

void LineEngine::judge(qint64 now) {
    QString& buffer = m_line.ReceiveBuffer;
    switch (m_state) {
    case State::Free:
    case State::Answered:
        // Anything beyond what was asked for: a stray character, a repeated
        // reply, or the real answer behind a stale one. Trust nothing now.
        if (m_state == State::Free ? !buffer.isEmpty() : buffer.size() > m_expected)
            startDrain(now);
        return;
    case State::Draining:
        if (std::exchange(m_windowRanOut, false))
            ++m_counters.late;
        buffer.clear();
        return;
    case State::Awaiting:
        if (m_sends == 1 && !m_frame.isEmpty()) {
            judgeSingle(now);
            return;
        }
        if (buffer.size() == m_expected) {
            buffer.clear();
            becomeFree(now);
        } else if (buffer.size() > m_expected) {
            startDrain(now);
        }
        return;
    }
}

void LineEngine::judgeSingle(qint64 now) {
    const QString& buffer = m_line.ReceiveBuffer;
    if (buffer.isEmpty())
        return;
    const int digits = m_expected > 1 ? m_expected - 3 : 0;
    bool usable = buffer.at(0) == QLatin1Char('%') && buffer.size() <= m_expected;
    for (qsizetype i = 1; usable && i < buffer.size() && i <= digits; ++i)
        usable = isHexDigit(buffer.at(i));
    if (!usable) {
        countUnusable(buffer);
        startDrain(now);
    } else if (buffer.size() == m_expected)
        answered(now);
}

// The adapter's echo starts like the request itself; anything else is a
// reply that does not fit.
void LineEngine::countUnusable(const QString& buffer) {
    if (!m_frame.startsWith(buffer.left(m_frame.size()))) {
        ++m_counters.unusable;
        return;
    }
    if (++m_counters.echoes == 1)
        emit echoDetected();
}

void LineEngine::answered(qint64 now) {
    setState(State::Answered);
    m_earliestSendUs = now + timings.minGapUs;
}

void LineEngine::becomeFree(qint64 now) {
    setState(State::Free);
    m_earliestSendUs = now;
}

void LineEngine::startDrain(qint64 now, qint64 atLeastUntil) {
    if (m_state == State::Awaiting && !m_frame.isEmpty() && m_sends == 1)
        m_failedFrame = m_frame;
    m_line.ReceiveBuffer.clear();
    m_windowRanOut = false;
    if (m_state != State::Draining) {
        m_drainStartUs = now;
        m_drainUntilUs = 0;
    }
    m_drainUntilUs = qMax(m_drainUntilUs, atLeastUntil);
    setState(State::Draining);
}

qint64 LineEngine::drainEnd() const {
    return qMax(qMax(m_drainStartUs, m_lastByteUs) + timings.drainGapUs, m_drainUntilUs);
}

// Moves on by the clock: a reply window that has run out, a drain that is over.
void LineEngine::update(qint64 now) {
    if (m_state == State::Awaiting && now >= m_sentAtUs + timings.replyWindowUs) {
        ++m_counters.timeouts;
        startDrain(now);
        m_windowRanOut = true;
    }
    if (m_state == State::Draining && now >= drainEnd())
        becomeFree(now);
}

void LineEngine::wake() {
    const qint64 now = m_clock.nowUs();
    update(now);
    const bool readyNow =
        m_state == State::Free
            ? !(m_pace == Pace::Fast && now < m_earliestSendUs)
            : m_state == State::Answered && (m_pace == Pace::Tick || now >= m_earliestSendUs);
    scheduleWake();
    if (readyNow && !m_signalled) {
        m_signalled = true;
        emit ready();
    }
}

void LineEngine::scheduleWake() {
    qint64 at = -1;
    switch (m_state) {
    case State::Awaiting:
        at = m_sentAtUs + timings.replyWindowUs;
        break;
    case State::Draining:
        at = drainEnd();
        break;
    case State::Free:
    case State::Answered:
        if (!m_signalled)
            at = m_pace == Pace::Fast ? m_earliestSendUs : m_clock.nowUs();
        break;
    }
    if (at < 0)
        m_clock.cancelWake();
    else
        m_clock.wakeAt(at, [this] { wake(); });
}
