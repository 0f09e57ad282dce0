#pragma once

#include <QObject>
#include <QTimer>

class PortAssignment;
class PortLister;
class SerialSession;

// Brings the line back after the open port failed (an adapter pulled out):
// while no port is open it looks for the same device once per Timer tick,
// and reopens it as soon as it is there. The timer runs only while waiting.
class Reconnector : public QObject {
    Q_OBJECT
public:
    static constexpr int kLookIntervalMs = 1000;

    Reconnector(SerialSession& session, const PortAssignment& assignment, const PortLister& lister,
                QObject* parent = nullptr);

    // One look for the device of the failed port; reopens it when it is there.
    void Tick();
    bool waiting() const { return Timer.isActive(); }
    // The port being waited for (1 or 2), 0 when none is.
    int awaitedPort() const { return waiting() ? m_number : 0; }

    QTimer Timer;

signals:
    // The port failed; the device is being looked for.
    void waitingStarted(int number);
    // The device is back and its port open again.
    void reconnected(int number);

private:
    void onPortFailed(int number);
    void onSelectionChanged(int openPort);

    SerialSession& m_session;
    const PortAssignment& m_assignment;
    const PortLister& m_lister;
    int m_number = 0;
};
