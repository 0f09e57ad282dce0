#pragma once

#include "serialport.h"

#include <QSerialPort>

// Whether the lock file of a serial device (UUCP style, "LCK..ttyS0" holding
// the owner's process id) belongs to a process that is still running. A lock
// left by a program that was killed does not mean the port is in use.
bool LockOwnerAlive(const QString& lockPath);
// The lock file path for a device, e.g. /var/lock/LCK..ttyUSB0.
QString LockPathOf(const QString& device);

// The production serial line.
class QtSerialPort : public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPort(QObject* parent = nullptr);

    bool open(const QString& device) override;
    void close() override;
    bool isOpen() const override;
    void write(const QByteArray& bytes) override;
    Failure failure() const override { return m_failure; }
    QString failureText() const override { return m_failureText; }

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void remember(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    Failure m_failure = Failure::None;
    QString m_failureText;
};
