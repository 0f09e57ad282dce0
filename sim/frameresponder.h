#pragma once

// The drive's side of the wire: turns a stream of request characters into
// replies. Requests carry no framing, so frames are found by their shape
// alone; a stray or garbled character costs the frame it hits and nothing more.

#include <QByteArray>
#include <QList>

namespace sim {

class RegisterModel;

class FrameResponder {
public:
    explicit FrameResponder(RegisterModel& model);

    // Takes characters as they come off the line, in pieces of any size, and
    // returns the replies to every frame the pieces completed, in order.
    QList<QByteArray> feed(const QByteArray& bytes);
    // Forgets a frame that was half received (the line was interrupted).
    void reset();
    // A drive with a register that acknowledges writes but keeps its value
    // (-1: none), for showing what a read-back check finds.
    void setIgnoredWrite(int address) { m_ignoredWrite = address; }

    // Frames answered, frames refused for their checksum, characters skipped
    // while looking for the start of a frame.
    int answered() const { return m_answered; }
    int ignored() const { return m_ignored; }
    int skipped() const { return m_skipped; }

private:
    enum class Scan { Incomplete, Frame, NotAFrame };

    Scan scanFront(int* length) const;
    QByteArray answer(const QByteArray& frame);
    QByteArray readReply(int address) const;
    QByteArray longReadReply(int address) const;

    RegisterModel& m_model;
    QByteArray m_pending;
    int m_answered = 0;
    int m_ignored = 0;
    int m_skipped = 0;
    int m_ignoredWrite = -1;
};

} // namespace sim
