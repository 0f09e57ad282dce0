#include "frameresponder.h"

#include "frames.h"
#include "registermodel.h"

namespace sim {

namespace {

struct Shape {
    char command;
    int length;
};

// Every frame is the command letter, "5", a two-digit address, for a write
// four data digits, and two checksum digits.
constexpr Shape kShapes[] = {{'R', 6}, {'L', 6}, {'W', 10}};
constexpr char kDeviceDigit = '5';
constexpr int kChecksumLength = 2;

const Shape* shapeOf(char command) {
    for (const Shape& s : kShapes) {
        if (s.command == command)
            return &s;
    }
    return nullptr;
}

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int hexValue(const QByteArray& text) {
    return text.toInt(nullptr, 16);
}

QByteArray withChecksum(const QByteArray& body) {
    return FrameChecksum(QString::fromLatin1(body)).toLatin1();
}

QByteArray hexWord(quint32 value, int digits) {
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

} // namespace

FrameResponder::FrameResponder(RegisterModel& model) : m_model(model) {}

QList<QByteArray> FrameResponder::feed(const QByteArray& bytes) {
    m_pending += bytes;
    QList<QByteArray> replies;
    int length = 0;
    for (Scan scan = scanFront(&length); scan != Scan::Incomplete; scan = scanFront(&length)) {
        if (scan == Scan::NotAFrame) {
            // Resynchronise one character at a time: the next frame may start
            // anywhere inside what was thrown away.
            m_pending.remove(0, 1);
            ++m_skipped;
            continue;
        }
        const QByteArray frame = m_pending.left(length);
        if (withChecksum(frame.chopped(kChecksumLength)) != frame) {
            // A real drive stays quiet about a corrupted frame; the sender
            // notices the silence and repeats.
            m_pending.remove(0, 1);
            ++m_ignored;
            continue;
        }
        m_pending.remove(0, length);
        replies.append(answer(frame));
        ++m_answered;
    }
    return replies;
}

void FrameResponder::reset() {
    m_pending.clear();
}

// Judges the front of the pending text as soon as each character is there,
// so that garbage is dropped without waiting for a whole frame's worth.
FrameResponder::Scan FrameResponder::scanFront(int* length) const {
    if (m_pending.isEmpty())
        return Scan::Incomplete;
    const Shape* shape = shapeOf(m_pending.at(0));
    if (!shape)
        return Scan::NotAFrame;
    const int available = qMin(int(m_pending.size()), shape->length);
    for (int i = 1; i < available; ++i) {
        const char c = m_pending.at(i);
        if (i == 1 ? c != kDeviceDigit : !isUpperHex(c))
            return Scan::NotAFrame;
    }
    *length = shape->length;
    return available == shape->length ? Scan::Frame : Scan::Incomplete;
}

QByteArray FrameResponder::answer(const QByteArray& frame) {
    const int address = hexValue(frame.mid(2, 2));
    switch (frame.at(0)) {
    case 'R':
        return readReply(address);
    case 'L':
        return longReadReply(address);
    default:
        if (address != m_ignoredWrite)
            m_model.setWord(address, quint16(hexValue(frame.mid(4, 4))));
        return QByteArrayLiteral("%");
    }
}

// The two characters after the value are free for the drive to choose; it
// closes its replies with the same checksum rule the requests use.
QByteArray FrameResponder::readReply(int address) const {
    return withChecksum('%' + hexWord(m_model.word(address), 4));
}

QByteArray FrameResponder::longReadReply(int address) const {
    return withChecksum('%' + hexWord(m_model.long32(address), 8));
}

} // namespace sim
