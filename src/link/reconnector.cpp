#include "reconnector.h"

#include "portidentity.h"
#include "serialsession.h"

Reconnector::Reconnector(SerialSession& session, const PortAssignment& assignment,
                         const PortLister& lister, QObject* parent)
    : QObject(parent), m_session(session), m_assignment(assignment), m_lister(lister) {
    Timer.setObjectName(QStringLiteral("ReconnectTimer"));
    Timer.setInterval(kLookIntervalMs);
    connect(&Timer, &QTimer::timeout, this, &Reconnector::Tick);
    connect(&m_session, &SerialSession::portFailed, this, &Reconnector::onPortFailed);
    connect(&m_session, &SerialSession::selectionChanged, this, &Reconnector::onSelectionChanged);
}

void Reconnector::onPortFailed(int number) {
    m_number = number;
    // The device has only just gone; the first look comes a full interval later.
    Timer.start();
    emit waitingStarted(number);
}

// A port the user opened by hand ends the wait.
void Reconnector::onSelectionChanged(int openPort) {
    if (openPort != 0)
        Timer.stop();
}

void Reconnector::Tick() {
    if (!waiting())
        return;
    // The adapter may be back under another ttyUSB number; the session is
    // told the path it has now.
    const QString device = FindDevice(m_assignment.identity(m_number), m_lister);
    if (device.isEmpty())
        return;
    m_session.setDevice(m_number, device);
    // A device that is back but cannot be opened yet (permissions still being
    // set up) is simply tried again on the next look.
    if (m_session.openQuietly(m_number) != SerialPort::Failure::None)
        return;
    Timer.stop();
    emit reconnected(m_number);
}
