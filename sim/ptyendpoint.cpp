#include "ptyendpoint.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// Fine enough to hand out characters one by one at about a millisecond each.
constexpr int kTickMs = 1;
constexpr qint64 kNsPerMs = 1'000'000;

bool addFlags(int fd, int getCommand, int setCommand, int flags) {
    const int current = ::fcntl(fd, getCommand);
    return current >= 0 && ::fcntl(fd, setCommand, current | flags) == 0;
}

// Raw, so that no character is echoed, translated or held back for a line end.
bool makeRaw(int fd) {
    termios raw{};
    if (::tcgetattr(fd, &raw) != 0)
        return false;
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B9600);
    return ::tcsetattr(fd, TCSANOW, &raw) == 0;
}

} // namespace

PtyEndpoint::PtyEndpoint(QObject* parent) : QObject(parent) {
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &PtyEndpoint::process);
}

PtyEndpoint::~PtyEndpoint() {
    close();
}

bool PtyEndpoint::open() {
    if (isOpen())
        return true;
    // We hold a slave descriptor ourselves for as long as we run, so that the
    // master never sees a hang-up while a client closes the port and opens it again.
    if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
        return failWith("cannot create a pseudo-terminal");
    char name[256] = {};
    if (const int error = ::ttyname_r(m_slave, name, sizeof name); error != 0) {
        errno = error;
        return failWith("cannot name the pseudo-terminal");
    }
    m_slavePath = QString::fromLocal8Bit(name);
    if (!makeRaw(m_slave))
        return failWith("cannot make the terminal raw");
    if (!addFlags(m_master, F_GETFL, F_SETFL, O_NONBLOCK) ||
        !addFlags(m_master, F_GETFD, F_SETFD, FD_CLOEXEC) ||
        !addFlags(m_slave, F_GETFD, F_SETFD, FD_CLOEXEC))
        return failWith("cannot set up the pseudo-terminal");
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyEndpoint::readMaster);
    m_clock.start();
    return true;
}

void PtyEndpoint::close() {
    m_tick.stop();
    delete m_notifier;
    m_notifier = nullptr;
    for (int* fd : {&m_master, &m_slave}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    forgetTraffic();
}

bool PtyEndpoint::failWith(const char* what) {
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                           QString::fromLocal8Bit(std::strerror(errno)));
    close();
    m_slavePath.clear();
    return false;
}

void PtyEndpoint::setSilent(bool silent) {
    m_heldSilent = silent;
    if (silent)
        forgetTraffic();
}

bool PtyEndpoint::isSilent() const {
    return m_heldSilent || (m_clock.isValid() && m_clock.nsecsElapsed() < m_silentUntilNs);
}

void PtyEndpoint::readMaster() {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            take(QByteArray(buffer, n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Anything else would repeat on every wake-up; stop listening instead
        // of spinning.
        qWarning("qxsim: reading the pseudo-terminal failed: %s",
                 n == 0 ? "end of data" : std::strerror(errno));
        m_notifier->setEnabled(false);
        return;
    }
}

// Puts arriving characters on the simulated wire: each one lands a character
// time after the one before it, however fast the client wrote them.
void PtyEndpoint::take(const QByteArray& bytes) {
    m_bytesReceived += bytes.size();
    emit bytesArrived(bytes);
    if (isSilent())
        return;
    const qint64 now = m_clock.nsecsElapsed();
    for (char byte : bytes) {
        m_inputLineFreeNs = qMax(m_inputLineFreeNs, now) + characterNs();
        m_input.push_back({byte, m_inputLineFreeNs});
    }
    process();
}

void PtyEndpoint::process() {
    const qint64 now = m_clock.nsecsElapsed();
    feedDueInput(now);
    writeDueOutput(now);
    updateTimer();
}

void PtyEndpoint::feedDueInput(qint64 now) {
    QByteArray arrived;
    while (!m_input.empty() && m_input.front().dueNs <= now) {
        arrived += m_input.front().byte;
        m_input.pop_front();
    }
    if (arrived.isEmpty())
        return;
    // The echoing adapter hands the request straight back, before any reply.
    if (m_replies.echoes())
        InsertTimed(m_output, m_replies.echo(arrived, now));
    m_model.advanceTo(now / kNsPerMs);
    for (const QByteArray& reply : m_responder.feed(arrived)) {
        deliver(reply, now);
        if (isSilent())
            return;
    }
}

void PtyEndpoint::deliver(const QByteArray& reply, qint64 now) {
    const Delivery delivery = m_faults.apply(reply);
    if (delivery.fault == Fault::Silent) {
        startSilence(now + delivery.silentMs * kNsPerMs);
        return;
    }
    // Pieces go out in order, each as late as the latency and its pause say.
    for (qsizetype i = 0; i < delivery.pieces.size(); ++i) {
        const ReplyPiece& piece = delivery.pieces.at(i);
        InsertTimed(m_output, m_replies.send(piece.bytes, now, piece.pauseMs, i > 0));
    }
}

void PtyEndpoint::writeDueOutput(qint64 now) {
    QByteArray due;
    while (!m_output.empty() && m_output.front().dueNs <= now) {
        due += m_output.front().byte;
        m_output.pop_front();
    }
    if (!due.isEmpty())
        writeMaster(due);
}

// Characters the terminal cannot take are lost, as they would be on a real
// line whose receiver has overflowed; waiting for room could stall the
// simulator behind a client that never reads.
void PtyEndpoint::writeMaster(const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + written, bytes.size() - written);
        if (n > 0) {
            emit bytesWritten(bytes.mid(written, n));
            written += n;
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

void PtyEndpoint::startSilence(qint64 untilNs) {
    m_silentUntilNs = untilNs;
    forgetTraffic();
}

// An unplugged drive loses what was on the wire, including half a request.
void PtyEndpoint::forgetTraffic() {
    m_input.clear();
    m_output.clear();
    m_inputLineFreeNs = 0;
    m_replies.reset();
    m_responder.reset();
}

void PtyEndpoint::updateTimer() {
    if (m_input.empty() && m_output.empty())
        m_tick.stop();
    else if (!m_tick.isActive())
        m_tick.start();
}

} // namespace sim
