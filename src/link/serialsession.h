#pragma once

#include "linestate.h"
#include "portmap.h"
#include "serialport.h"

#include <QObject>
#include <QStringList>

class Prompter;

// The drive line: which of COM1/COM2 is open, sending frames, and collecting
// what comes back into LineState::ReceiveBuffer.
class SerialSession : public QObject {
    Q_OBJECT
public:
    SerialSession(SerialPort& port, LineState& line, Prompter& prompter, PortMap ports,
                  QObject* parent = nullptr);

    void COM1_Click() { choosePort(1); }
    void COM2_Click() { choosePort(2); }

    // True names the port that is open; both false before a choice or after a failure.
    bool Com1Selected() const { return m_com1Selected; }
    bool Com2Selected() const { return m_com2Selected; }
    // 1 or 2 for the open port, 0 when none is.
    int openPort() const { return m_com1Selected ? 1 : m_com2Selected ? 2 : 0; }

    const PortMap& ports() const { return m_ports; }
    // Puts another device behind COMn; an open COMn moves to it at once.
    void setDevice(int number, const QString& device);
    // Opens COMn without a word to the user: the reason when it cannot.
    SerialPort::Failure openQuietly(int number);
    // The one message for an open of COMn that failed for that reason.
    QString openFailureText(int number, SerialPort::Failure failure) const;

    // Sends one frame exactly as given: no line ending, no framing. False
    // when no port is open and the frame went nowhere.
    bool send(const QString& frame);
    // Closes whichever port is open (program end).
    void closePort();
    // Adds a paragraph to the message about the failing port, for whoever
    // portFailed interrupted (a transfer says how far it came): the user
    // reads one message about one event.
    void addToFailureMessage(const QString& paragraph);
    // A remark about the line for whoever watches the tap (the line engine
    // saying what it found out about the adapter).
    void note(const QString& text) { emit noted(text); }

signals:
    // The open port changed (check marks follow it).
    void selectionChanged(int openPort);
    // The open port failed and has been closed; number is the port it was.
    void portFailed(int number);
    // Text was added to ReceiveBuffer.
    void received();
    // The tap on the line: every frame as it is written to the port and
    // every piece as it comes off it, untrimmed. Watchers only look; what is
    // sent and when stays the same whoever listens.
    void frameSent(const QByteArray& frame);
    void pieceReceived(const QByteArray& piece);
    void noted(const QString& text);

private:
    void choosePort(int number);
    void setSelection(int number);
    void onReceived(const QByteArray& piece);
    void onFailed(SerialPort::Failure failure);

    SerialPort& m_port;
    LineState& m_line;
    Prompter& m_prompter;
    PortMap m_ports;
    bool m_com1Selected = false;
    bool m_com2Selected = false;
    QStringList m_failureParagraphs;
};

// The text of the one message shown when a port cannot be opened (duringUse
// false) or fails while open (duringUse true). holderPid: the process that
// holds a device in use, when its lock names it.
QString PortFailureText(int number, const QString& device, SerialPort::Failure failure,
                        const QString& systemText, bool duringUse, qint64 holderPid = 0);

// What a received piece adds to ReceiveBuffer: the piece without its leading
// and trailing spaces.
QByteArray PieceWithoutSpaces(const QByteArray& piece);
