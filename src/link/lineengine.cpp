#include "lineengine.h"

#include "serialsession.h"

#include <algorithm>

namespace {

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// Requests begin with a command letter, replies with "%": text that begins
// with a letter at the start of a reply can only be a request coming back.
bool isRequestLetter(QChar c) {
    return c == QLatin1Char('R') || c == QLatin1Char('L') || c == QLatin1Char('W');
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
    m_latencyUs.fill(-1);
    connect(&m_session, &SerialSession::received, this, &LineEngine::onReceived);
    connect(&m_session, &SerialSession::pieceReceived, this,
            [this](const QByteArray& piece) { m_counters.received += piece.size(); });
    // Another port may have another drive behind it, and another adapter.
    connect(&m_session, &SerialSession::selectionChanged, this, [this](int openPort) {
        if (openPort == 0)
            return;
        resetCounters();
        m_latencyUs.fill(-1);
    });
}

LineEngine::~LineEngine() {
    m_clock.cancelWake();
}

void LineEngine::resetCounters() {
    m_counters = {};
    m_sentCharacters = 0;
    m_echoAnnounced = false;
}

bool LineEngine::heard() {
    return std::exchange(m_heard, false);
}

bool LineEngine::lineFree() {
    update(m_clock.nowUs());
    return m_owed.empty() && !m_draining && !m_answer;
}

// ---- what the drive has taught -----------------------------------------

qint64 LineEngine::longestLatencyUs() const {
    return *std::max_element(m_latencyUs.begin(), m_latencyUs.end());
}

// Half as long again as the slowest recent reply, and a margin for the
// adapter; never shorter than for a prompt drive.
qint64 LineEngine::replyWindowUs() const {
    const qint64 longest = longestLatencyUs();
    if (longest < 0)
        return timings.replyWindowUs;
    return std::clamp(longest * 3 / 2 + 20'000, timings.replyWindowUs,
                      qMax(timings.replyWindowUs, timings.maxReplyWindowUs));
}

qint64 LineEngine::drainGapUs() const {
    const qint64 longest = longestLatencyUs();
    if (longest < 0)
        return timings.drainGapUs;
    return std::clamp(longest / 4, timings.drainGapUs,
                      qMax(timings.drainGapUs, timings.maxDrainGapUs));
}

void LineEngine::learn(qint64 latencyUs) {
    m_latencyUs[static_cast<std::size_t>(m_samplesTaken % kSamples)] = qMax<qint64>(0, latencyUs);
    ++m_samplesTaken;
}

void LineEngine::replaceSample(qint64 sample, qint64 latencyUs) {
    if (sample < 0 || m_samplesTaken - sample > kSamples)
        return;
    m_latencyUs[static_cast<std::size_t>(sample % kSamples)] = qMax<qint64>(0, latencyUs);
}

// ---- sending ------------------------------------------------------------

bool LineEngine::transmit(const QString& frame, qint64 now, bool answerable, bool join) {
    // On a quiet line whatever is left in the buffer belongs to nobody.
    if (m_owed.empty() && !m_draining)
        m_line.ReceiveBuffer.clear();
    const bool alone = answerable && !join;
    if (alone) {
        m_sends = 1;
    } else {
        // Several requests share the line: none of their replies is anyone's answer.
        ++m_sends;
        for (Owed& owed : m_owed)
            owed.answerable = false;
    }
    if (answerable) {
        if (frame == m_failedFrame)
            ++m_counters.resends;
        else
            m_failedFrame.clear();
    }
    Owed owed;
    owed.frame = frame;
    owed.sentAtUs = now;
    owed.length = ExpectedReplyLength(frame);
    owed.windowEndUs = now + replyWindowUs();
    owed.answerable = alone;
    m_owed.push_back(owed);
    m_frame = answerable ? frame : QString();
    m_answer.reset();
    m_awaiting = true;
    m_failed = false;
    m_sendStep = m_step;
    m_lastSendUs = now;
    ++m_counters.requests;
    m_sentCharacters += frame.size();
    changed();
    const bool sent = m_session.send(frame);
    scheduleWake();
    return sent;
}

// After a failed exchange its frame may go out again while the earlier sends
// are still owed: any reply to any of them is an answer to that frame.
bool LineEngine::canRepeat(const QString& frame) const {
    if (!m_failed || m_awaiting || m_draining || m_owed.empty())
        return false;
    return std::all_of(m_owed.begin(), m_owed.end(),
                       [&](const Owed& owed) { return owed.frame == frame; });
}

bool LineEngine::request(const QString& frame) {
    const qint64 now = m_clock.nowUs();
    update(now);
    if (m_answer) {
        if (m_frame == frame)
            return false;
        // A complete answer nobody asks for any more.
        m_answer.reset();
        m_frame.clear();
        changed();
    }
    if (m_draining)
        return false;
    // The old owner's request of the same frame is on its way: its answer will do.
    if (m_frame.isEmpty() && m_awaiting && !m_owed.empty() && m_owed.back().answerable &&
        m_owed.back().frame == frame) {
        m_frame = frame;
        return false;
    }
    if (m_owed.empty()) {
        if (m_pace == Pace::Fast && now < m_earliestSendUs) {
            scheduleWake();
            return false;
        }
        transmit(frame, now, true, false);
        return true;
    }
    const bool sameStep = m_awaiting && !m_frame.isEmpty() && m_sendStep == m_step;
    if (sameStep || canRepeat(frame)) {
        transmit(frame, now, true, sameStep);
        return true;
    }
    if (m_awaiting)
        return false;
    releaseLost(now, true);
    if (!m_owed.empty())
        return false;
    transmit(frame, now, true, false);
    return true;
}

std::optional<QString> LineEngine::take(const QString& frame) {
    update(m_clock.nowUs());
    if (!m_answer || m_frame != frame)
        return std::nullopt;
    const QString reply = *std::exchange(m_answer, std::nullopt);
    m_frame.clear();
    m_failedFrame.clear();
    ++m_counters.replies;
    changed();
    scheduleWake();
    return reply;
}

void LineEngine::takeOver() {
    update(m_clock.nowUs());
    m_answer.reset();
    m_frame.clear();
    m_failedFrame.clear();
    // The new owner hears when the line is free, even if the old one did.
    changed();
    scheduleWake();
}

bool LineEngine::sendUnanswered(const QString& frame) {
    const qint64 now = m_clock.nowUs();
    update(now);
    m_answer.reset();
    return transmit(frame, now, false, false);
}

// ---- receiving ----------------------------------------------------------

void LineEngine::onReceived() {
    const qint64 now = m_clock.nowUs();
    update(now);
    m_lastByteUs = now;
    digest(now);
    scheduleWake();
    if (readyNow(now))
        wake();
}

// Takes what can be told apart at the front of the buffer: echoes of our own
// requests, and replies, each given to the oldest send still owed.
void LineEngine::digest(qint64 now) {
    QString& buffer = m_line.ReceiveBuffer;
    while (!buffer.isEmpty()) {
        if (m_discarding) {
            m_discarded += buffer.size();
            buffer.clear();
            return;
        }
        if (isRequestLetter(buffer.at(0))) {
            if (!stripEcho())
                return;
            continue;
        }
        m_heard = true;
        if (m_owed.empty() || buffer.at(0) != QLatin1Char('%')) {
            garbage(now);
            return;
        }
        Owed& owed = m_owed.front();
        if (owed.replyStartUs < 0)
            owed.replyStartUs = now;
        switch (judgeReply(owed)) {
        case Verdict::Prefix:
            return;
        case Verdict::Unusable:
            garbage(now);
            return;
        case Verdict::Complete: {
            const QString reply = buffer.left(owed.length);
            buffer.remove(0, owed.length);
            replied(reply, now);
            break;
        }
        }
    }
}

// True when an echo was stripped; false while it is still arriving or when
// the text is garbage (then handled).
bool LineEngine::stripEcho() {
    QString& buffer = m_line.ReceiveBuffer;
    const auto echoed =
        std::find_if(m_owed.begin(), m_owed.end(), [](const Owed& owed) { return !owed.echoed; });
    if (echoed != m_owed.end()) {
        const QString& frame = echoed->frame;
        if (buffer.size() < frame.size() && frame.startsWith(buffer))
            return false;
        if (buffer.startsWith(frame)) {
            buffer.remove(0, frame.size());
            // Echoes come in the order the requests went out.
            for (auto it = m_owed.begin(); it != std::next(echoed); ++it)
                it->echoed = true;
            ++m_counters.echoes;
            if (!m_echoAnnounced) {
                m_echoAnnounced = true;
                m_session.note(tr("轉接器把送出的每個命令原樣送回（回音）；"
                                  "回音已略去，不當作驅動器的回覆。"));
                emit echoDetected();
            }
            return true;
        }
    }
    m_heard = true;
    garbage(m_clock.nowUs());
    return false;
}

LineEngine::Verdict LineEngine::judgeReply(const Owed& owed) const {
    const QString& buffer = m_line.ReceiveBuffer;
    const int digits = owed.length > 1 ? owed.length - 3 : 0;
    for (qsizetype i = 1; i < buffer.size() && i <= digits; ++i)
        if (!isHexDigit(buffer.at(i)))
            return Verdict::Unusable;
    return buffer.size() < owed.length ? Verdict::Prefix : Verdict::Complete;
}

void LineEngine::replied(const QString& reply, qint64 now) {
    const Owed owed = m_owed.front();
    m_owed.pop_front();
    m_lastReplyEndUs = now;
    const qint64 sample = m_samplesTaken;
    learn(owed.replyStartUs - owed.sentAtUs);
    // A later send of the same frame that was already out when this reply
    // began may be the one it answers, if that send is never answered itself.
    for (Owed& later : m_owed) {
        if (later.frame == owed.frame && later.sentAtUs < owed.replyStartUs) {
            later.claimedStartUs = owed.replyStartUs;
            later.claimedSample = sample;
            break;
        }
    }
    if (owed.replyStartUs >= owed.windowEndUs)
        ++m_counters.late;
    if (owed.answerable && owed.frame == m_frame && !m_draining && !m_answer) {
        m_answer = reply;
        m_awaiting = false;
        m_failed = false;
        m_earliestSendUs = now + timings.minGapUs;
        changed();
    }
    if (m_owed.empty()) {
        if (m_awaiting) {
            // Every reply of a group is in: nothing can still come.
            m_awaiting = false;
            m_earliestSendUs = now;
        }
        changed();
    }
}

// Text no owed reply can be: a garbled reply, a stray character, a reply
// nobody asked for. Nothing is trusted until the line has been quiet.
void LineEngine::garbage(qint64 now, bool countIt) {
    if (!m_discarding && countIt) {
        bool late = false;
        m_discarded = m_line.ReceiveBuffer.size();
        if (m_line.ReceiveBuffer.startsWith(QLatin1Char('%')) && !m_owed.empty()) {
            // The oldest owed reply came, garbled.
            Owed& owed = m_owed.front();
            if (owed.replyStartUs < 0)
                owed.replyStartUs = now;
            late = owed.replyStartUs >= owed.windowEndUs;
            m_owed.pop_front();
            m_discarded = 0;
        }
        ++(late ? m_counters.late : m_counters.unusable);
    }
    if (m_answer || m_awaiting) {
        if (m_sends == 1 && !m_frame.isEmpty())
            m_failedFrame = m_frame;
        m_answer.reset();
        m_awaiting = false;
        m_failed = true;
    }
    startDrain(now, true);
}

// ---- the clock ----------------------------------------------------------

// A drive busy with one request after another starts on a request only once
// its previous reply is out: the time to a reply counts from whichever came
// later, the request or the end of the reply before it.
qint64 LineEngine::exchangeDeadline() const {
    qint64 deadline = qMax(m_lastSendUs, m_lastReplyEndUs) + replyWindowUs();
    // The window is for the start of the reply; one that has begun gets the
    // time its remaining characters take.
    if (!m_owed.empty() && m_owed.front().replyStartUs >= 0)
        deadline = qMax(deadline, m_owed.front().replyStartUs + timings.drainGapUs);
    return deadline;
}

bool LineEngine::exchangeDue(qint64 now) const {
    return m_awaiting && !m_draining && now >= exchangeDeadline();
}

void LineEngine::windowRanOut(qint64 now) {
    ++m_counters.timeouts;
    if (m_sends == 1 && !m_frame.isEmpty())
        m_failedFrame = m_frame;
    m_awaiting = false;
    m_failed = true;
    const bool stalled = !m_line.ReceiveBuffer.isEmpty();
    // A reply that began and never completed has come, unusable.
    if (stalled && !m_owed.empty() && m_owed.front().replyStartUs >= 0)
        m_owed.pop_front();
    startDrain(now, stalled);
}

void LineEngine::startDrain(qint64 now, bool discard) {
    if (discard)
        m_line.ReceiveBuffer.clear();
    if (!m_draining)
        m_drainStartUs = now;
    m_draining = true;
    m_discarding = m_discarding || discard;
    changed();
}

void LineEngine::endDrain(qint64 now) {
    // As much garbage as a whole reply, from a line that was waiting for the
    // oldest owed one: that reply came, mangled beyond recognition.
    if (m_discarding && !m_owed.empty() && m_discarded >= m_owed.front().length &&
        m_owed.front().sentAtUs < m_drainStartUs)
        m_owed.pop_front();
    m_draining = false;
    m_discarding = false;
    m_discarded = 0;
    m_earliestSendUs = now;
    changed();
}

qint64 LineEngine::drainEnd() const {
    return qMax(m_drainStartUs, m_lastByteUs) + drainGapUs();
}

// An owed send is given up once its window and the drain gap have passed
// and the line has been quiet; but while its frame is being repeated (the
// same answer would do), the earlier sends stay owed as long as any reply
// could take, so that a drive slower than the window learnt so far (or a
// prompt drive that stalls for a moment and then answers every send) still
// has its replies counted for what they are, and none is left over to be
// taken for the next frame's.
qint64 LineEngine::releaseAt(const Owed& owed, bool forAnotherFrame) const {
    qint64 horizon = replyWindowUs() + drainGapUs();
    if (!forAnotherFrame)
        horizon = qMax(timings.maxReplyWindowUs, horizon + replyWindowUs());
    return qMax(qMax(owed.sentAtUs, m_lastReplyEndUs) + horizon, m_lastByteUs + drainGapUs());
}

// Gives up owed sends whose time is up; with `forAnotherFrame`, by the
// shorter reckoning that applies when another frame wants the line.
bool LineEngine::releaseLost(qint64 now, bool forAnotherFrame) {
    if (m_draining)
        return false;
    bool released = false;
    while (!m_owed.empty() && now >= releaseAt(m_owed.front(), forAnotherFrame)) {
        const Owed& lost = m_owed.front();
        // The reply given to an earlier send was this one's after all.
        if (lost.claimedSample >= 0)
            replaceSample(lost.claimedSample, lost.claimedStartUs - lost.sentAtUs);
        m_owed.pop_front();
        released = true;
    }
    if (released) {
        if (m_owed.empty())
            m_awaiting = false;
        m_earliestSendUs = now;
        changed();
    }
    return released;
}

// Moves on by the clock: a reply window that has run out, a drain that is
// over, sends whose replies will not come any more.
void LineEngine::update(qint64 now) {
    for (;;) {
        if (exchangeDue(now)) {
            windowRanOut(now);
            continue;
        }
        if (m_draining && now >= drainEnd()) {
            endDrain(now);
            continue;
        }
        if (!releaseLost(now, false))
            return;
    }
}

bool LineEngine::readyNow(qint64 now) const {
    const bool gapPassed = m_pace == Pace::Tick || now >= m_earliestSendUs;
    if (m_answer)
        return gapPassed;
    if (m_draining)
        return false;
    if (m_owed.empty())
        return gapPassed;
    return canRepeat(m_owed.front().frame) ||
           (!m_awaiting && now >= releaseAt(m_owed.back(), true));
}

void LineEngine::wake() {
    const qint64 now = m_clock.nowUs();
    update(now);
    const bool announce = readyNow(now) && !m_signalled;
    if (announce)
        m_signalled = true;
    scheduleWake();
    if (announce)
        emit ready();
}

void LineEngine::scheduleWake() {
    const qint64 now = m_clock.nowUs();
    qint64 at = -1;
    const auto consider = [&at](qint64 t) {
        if (at < 0 || t < at)
            at = t;
    };
    if (m_awaiting && !m_draining)
        consider(exchangeDeadline());
    if (m_draining) {
        consider(drainEnd());
    } else if (!m_owed.empty()) {
        consider(releaseAt(m_owed.front(), false));
        if (!m_awaiting && !m_signalled)
            consider(releaseAt(m_owed.back(), true));
    }
    const bool mayBeReady =
        m_answer || (!m_draining && (m_owed.empty() || canRepeat(m_owed.front().frame)));
    if (!m_signalled && mayBeReady)
        consider(m_pace == Pace::Fast ? qMax(now, m_earliestSendUs) : now);
    if (at < 0)
        m_clock.cancelWake();
    else
        m_clock.wakeAt(at, [this] { wake(); });
}
