#pragma once

// The one seam between the program and a serial line. Production wraps
// QSerialPort (QtSerialPort); tests use a fake that records what was written.

#include <QByteArray>
#include <QObject>
#include <QString>

class SerialPort : public QObject {
    Q_OBJECT
public:
    // Why a port could not be opened or stopped working, in the terms the
    // user can act on.
    enum class Failure { None, NotFound, PermissionDenied, Busy, Unplugged, Other };
    Q_ENUM(Failure)

    using QObject::QObject;

    // Opens the device at 9600 baud, 8 data bits, no parity, 1 stop bit.
    virtual bool open(const QString& device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // Why the last open failed or the last error happened.
    virtual Failure failure() const = 0;
    // The system's own wording of that reason.
    virtual QString failureText() const = 0;
    // The process that holds the device's lock, when an open failed because
    // the device is in use and the lock names it; 0 otherwise.
    virtual qint64 holderPid() const { return 0; }

signals:
    // A piece of received text, as it came off the line.
    void received(const QByteArray& piece);
    // A failure of an open port (device gone, read error and the like).
    void failed(SerialPort::Failure failure);
};
