#pragma once

// The simulated drive on a pseudo-terminal: the program (or any terminal
// tool) opens slavePath() as if it were the drive's serial port. Characters
// travel at the pace of a 9600-baud line unless pacing is switched off, and
// each reply passes through the fault plan on its way out.

#include "faultplan.h"
#include "frameresponder.h"
#include "registermodel.h"
#include "replyline.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QSocketNotifier;

namespace sim {

class PtyEndpoint : public QObject {
    Q_OBJECT
public:
    // One start bit, eight data bits and one stop bit at 9600 baud.
    static constexpr qint64 kCharacterNs = 1'041'667;

    explicit PtyEndpoint(QObject* parent = nullptr);
    ~PtyEndpoint() override;

    // Creates the pseudo-terminal; on failure errorString() says why.
    bool open();
    void close();
    bool isOpen() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    // The device a client opens, e.g. "/dev/pts/5".
    QString slavePath() const { return m_slavePath; }

    RegisterModel& model() { return m_model; }
    const FrameResponder& responder() const { return m_responder; }
    FrameResponder& responder() { return m_responder; }
    void setFaultPlan(const FaultPlan& plan) { m_faults = plan; }
    // How late and in what pieces replies reach the client.
    void setLatency(const Latency& latency, quint32 seed) { m_replies.setLatency(latency, seed); }

    // Unpaced, requests are answered the moment they are complete and replies
    // go out at once (fault pauses still apply).
    void setPaced(bool paced) {
        m_paced = paced;
        m_replies.setCharacterNs(characterNs());
    }
    bool isPaced() const { return m_paced; }

    // Unplugs the drive until told otherwise: input is ignored, nothing is sent.
    void setSilent(bool silent);
    // Unplugged by hand or by a fault that has not yet run out.
    bool isSilent() const;

    // Every character that arrived from the client, ignored ones included.
    qint64 bytesReceived() const { return m_bytesReceived; }

signals:
    // The drive's side of the line as it happened, for a log: characters
    // read from the client (ignored ones too) and characters written to it.
    void bytesArrived(const QByteArray& bytes);
    void bytesWritten(const QByteArray& bytes);

private:
    bool failWith(const char* what);
    void readMaster();
    void take(const QByteArray& bytes);
    void process();
    void feedDueInput(qint64 now);
    void deliver(const QByteArray& reply, qint64 now);
    void writeDueOutput(qint64 now);
    void writeMaster(const QByteArray& bytes);
    void startSilence(qint64 untilNs);
    void forgetTraffic();
    void updateTimer();
    qint64 characterNs() const { return m_paced ? kCharacterNs : 0; }

    RegisterModel m_model;
    FrameResponder m_responder{m_model};
    FaultPlan m_faults;
    ReplyLine m_replies{kCharacterNs};
    QElapsedTimer m_clock;
    QTimer m_tick;
    QSocketNotifier* m_notifier = nullptr;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
    bool m_paced = true;
    bool m_heldSilent = false;
    qint64 m_silentUntilNs = 0;
    // Characters still on the wire, each with the time its last bit arrives.
    std::deque<TimedByte> m_input;
    std::deque<TimedByte> m_output;
    qint64 m_inputLineFreeNs = 0;
    qint64 m_bytesReceived = 0;
};

} // namespace sim
