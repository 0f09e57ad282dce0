/*
 * Decodes and records the traffic on the drive line. FrameMeaning() checks a request's length,
 * prefix, hex digits and checksum. TrafficDecoder pairs the pieces received with the requests
 * still waiting, oldest first, and strips echoed frames on the way. TrafficRing is a fixed-size
 * circular buffer of entries. EscapedBytes() and DirectionText() give the text that the traffic
 * window and the trace file share.
 */
#include "traffic.h"

#include "frames.h"
#include "lineengine.h"
#include "serialsession.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using Kind = TrafficMeaning::Kind;

// Requests sent together whose answers are still due: more than the program
// ever sends at once, few enough that the list cannot grow however fast
// frames go out.
constexpr qsizetype kMostWaiting = 16;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool allHexDigits(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), isHexDigit);
}

bool isRequestLetter(char c) {
    return c == 'R' || c == 'L' || c == 'W';
}

// toUInt() gives 0 when the digits do not parse, so callers check the digits first.
quint32 hexValue(QByteArrayView digits) {
    return digits.toByteArray().toUInt(nullptr, 16);
}

// Value digits a reply to `request` carries; -1 when it expects no reply.
int replyDigits(Kind request) {
    switch (request) {
    case Kind::Read:
        return 4;
    case Kind::LongRead:
        return 8;
    case Kind::Write:
        return 0;
    default:
        return -1;
    }
}

// The slices assume replyLength() has already confirmed that the reply is complete.
TrafficMeaning replyMeaning(QByteArrayView reply, const TrafficMeaning& request) {
    switch (request.kind) {
    case Kind::Read:
        return {Kind::Reply, 0, request.address, hexValue(reply.sliced(1, 4))};
    case Kind::LongRead:
        return {Kind::LongReply, 0, request.address, hexValue(reply.sliced(1, 8))};
    default:
        return {Kind::Acknowledge, 0, request.address, 0};
    }
}

// A piece with no request known: only a whole reply by its shape.
TrafficMeaning meaningAlone(const QByteArray& kept) {
    // Without a request there is no address, so it stays -1; text that is not a whole reply is
    // Unknown.
    const QString text = QString::fromLatin1(kept);
    if (IsReadReply(text))
        return {Kind::Reply, 0, -1, hexValue(kept.sliced(1, 4))};
    if (IsLongReadReply(text))
        return {Kind::LongReply, 0, -1, hexValue(kept.sliced(1, 8))};
    return {};
}

} // namespace

QString DirectionText(TrafficEntry::Direction direction) {
    switch (direction) {
    case TrafficEntry::Direction::Sent:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("Traffic", "送出"));
    case TrafficEntry::Direction::Received:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("Traffic", "接收"));
    case TrafficEntry::Direction::Note:
        break;
    }
    return QString::fromUtf8(QT_TRANSLATE_NOOP("Traffic", "註記"));
}

QString EscapedBytes(const QByteArray& bytes) {
    QString text;
    // Printable bytes take one character each; escaped bytes take more and grow the string past
    // this reservation.
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            text += QStringLiteral("\\\\");
        else if (byte >= 0x20 && byte < 0x7F)
            text += QChar(byte);
        else
            text += QStringLiteral("\\x") +
                    QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return text;
}

QString TrafficTime(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// The capacity is at least 1, so the modulo operations below never divide by zero.
TrafficRing::TrafficRing(qsizetype capacity) : m_entries(qMax<qsizetype>(capacity, 1)) {}

void TrafficRing::append(TrafficEntry entry) {
    // For example, with capacity 3, m_first 0 and m_count 3, the slot is 0. The oldest entry is
    // overwritten and m_first moves to 1.
    const qsizetype slot = (m_first + m_count) % m_entries.size();
    m_entries[slot] = std::move(entry);
    if (m_count < m_entries.size()) {
        ++m_count;
        return;
    }
    m_first = (m_first + 1) % m_entries.size();
    ++m_dropped;
}

void TrafficRing::clear() {
    m_first = 0;
    m_count = 0;
    m_dropped = 0;
    // The entries go now, not when new ones overwrite them one by one.
    m_entries = QList<TrafficEntry>(m_entries.size());
}

const TrafficEntry& TrafficRing::at(qsizetype index) const {
    return m_entries.at((m_first + index) % m_entries.size());
}

void TrafficRing::dropOldest(qsizetype count) {
    // Out-of-range counts are clamped: a negative count drops nothing, and too large a count drops
    // all entries.
    count = qBound<qsizetype>(0, count, m_count);
    m_first = (m_first + count) % m_entries.size();
    m_count -= count;
    m_dropped += count;
}

// A write frame is 10 characters and a read frame is 6. The checksum test requires FrameChecksum()
// of the frame without its last two characters to rebuild the whole frame.
TrafficMeaning FrameMeaning(const QByteArray& frame) {
    const bool write = frame.size() == 10 && frame.startsWith("W5");
    const bool read = frame.size() == 6 && (frame.startsWith("R5") || frame.startsWith("L5"));
    if (!(read || write) || !allHexDigits(QByteArrayView(frame).sliced(2)) ||
        FrameChecksum(QString::fromLatin1(frame.chopped(2))) != QString::fromLatin1(frame))
        return {};
    // The two characters after the letter and "5" are the register address.
    const int address = static_cast<int>(hexValue(QByteArrayView(frame).sliced(2, 2)));
    if (write)
        return {Kind::Write, 0, address, hexValue(QByteArrayView(frame).sliced(4, 4))};
    return {frame.startsWith('R') ? Kind::Read : Kind::LongRead, 0, address, 0};
}

TrafficMeaning TrafficDecoder::sent(const QByteArray& frame, qint64 atMs) {
    // Timed-out requests are removed first, so the new frame is not queued behind them.
    forgetGivenUp(atMs);
    const TrafficMeaning meaning = FrameMeaning(frame);
    if (meaning.kind != Kind::Unknown)
        m_waiting.append({meaning, atMs});
    // Every frame is kept as a possible echo, even one whose meaning is Unknown.
    m_unechoed.append(frame);
    if (m_unechoed.size() > kMostWaiting)
        m_unechoed.removeFirst();
    if (m_waiting.size() > kMostWaiting) {
        m_waiting.removeFirst();
        // The partial text belonged to the request just dropped, so keeping it would pair it with
        // the wrong one.
        m_received.clear();
    }
    return meaning;
}

void TrafficDecoder::forgetGivenUp(qint64 nowMs) {
    // Computed once from the line timings, converted from microseconds to milliseconds.
    static const qint64 replyWindowMs = LineTimings{}.replyWindowUs / 1000;
    qsizetype givenUp = 0;
    // A clock set back gives them up too, rather than keeping them forever.
    const auto givenUpAt = [&](qsizetype index) {
        const qint64 waited = nowMs - m_waiting[index].sentAtMs;
        return waited > replyWindowMs || waited < 0;
    };
    // Only the leading run is given up: the list is oldest first, so the scan stops at the first
    // request still inside the window.
    while (givenUp < m_waiting.size() && givenUpAt(givenUp))
        ++givenUp;
    if (givenUp == 0)
        return;
    // Whatever came of their replies is nobody's now.
    m_waiting.remove(0, givenUp);
    m_received.clear();
    m_answered.reset();
}

TrafficMeaning TrafficDecoder::received(const QByteArray& piece) {
    const QByteArray kept = PieceWithoutSpaces(piece);
    if (m_waiting.isEmpty() && !m_answered)
        return meaningAlone(kept);
    // This is the address reported for a piece that gives Unknown or Partial.
    const int address =
        m_waiting.isEmpty() ? m_answered->address : m_waiting.first().request.address;
    if (kept.isEmpty())
        return {Kind::Unknown, 0, address, 0};
    m_received += kept;
    std::optional<TrafficMeaning> first;
    std::optional<TrafficMeaning> echo;
    while (!m_received.isEmpty()) {
        // Where a reply would start, a request letter can only be an echo.
        if (!m_unechoed.isEmpty() && isRequestLetter(m_received.front())) {
            const QByteArray frame = m_unechoed.first();
            // A piece that is only the start of the frame just sent waits for the rest of the
            // echo.
            if (m_received.size() < frame.size() && frame.startsWith(m_received))
                break;
            if (m_received.startsWith(frame)) {
                m_received.remove(0, frame.size());
                m_unechoed.removeFirst();
                if (!echo)
                    echo = FrameMeaning(frame);
                continue;
            }
        }
        const TrafficMeaning request =
            m_waiting.isEmpty() ? *m_answered : m_waiting.first().request;
        // The oldest waiting request sets the expected reply; when none waits, the last answered
        // request is used, so a repeated reply is still decoded.
        const qsizetype length = replyLength(m_received, request.kind);
        if (length < 0) {
            // Text that no reply could start with is thrown away, but the requests keep waiting.
            m_received.clear();
            return {Kind::Unknown, 0, address, 0};
        }
        if (length == 0)
            break;
        // Only the first reply completed in this piece is described; each later one just raises
        // further.
        if (first)
            ++first->further;
        else
            first = replyMeaning(QByteArrayView(m_received).first(length), request);
        m_received.remove(0, length);
        // Recorded so that a reply the drive sends twice is still judged against this request.
        if (!m_waiting.isEmpty())
            m_answered = m_waiting.takeFirst().request;
    }
    if (first)
        return *first;
    // Echo is reported only when the piece held nothing but echoes.
    if (echo && m_received.isEmpty())
        return {Kind::Echo, 0, echo->address, 0};
    return {Kind::Partial, 0, address, 0};
}

qsizetype TrafficDecoder::replyLength(const QByteArray& text, TrafficMeaning::Kind request) {
    const int digits = replyDigits(request);
    if (digits < 0 || !text.startsWith('%'))
        return -1;
    // Only the digits already present are checked. For a Read, "%12" is valid so far and gives 0
    // (incomplete), while "%12G" gives -1. A Read reply is complete at 4 + 3 = 7 characters.
    const qsizetype present = qMin<qsizetype>(text.size() - 1, digits);
    if (!allHexDigits(QByteArrayView(text).sliced(1, present)))
        return -1;
    // A write is answered by the "%" alone; a read by its digits and two
    // closing characters nobody checks.
    const qsizetype length = digits == 0 ? 1 : digits + 3;
    return text.size() >= length ? length : 0;
}
