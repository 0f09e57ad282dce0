#pragma once

#include "serialport.h"

#include <QSerialPort>

// The path a device is opened and locked under: the device a link such as
// /dev/serial/by-id/... points to, so that every name of one adapter meets
// at one lock. A path that does not resolve stays as given.
QString RealDevicePath(const QString& device);
// The lock file Qt takes for a device path: UUCP style, in the first lock
// folder Qt may use, e.g. /var/lock/LCK..ttyUSB0 or /var/lock/LCK..pts_3.
QString LockPathOf(const QString& device);
// The process id a lock file names, when that process still runs; 0 for a
// missing or unreadable lock, or one left by a program that was killed. A
// lock's first line is the pid, alone (UUCP) or followed by the program's
// name and host on further lines (Qt).
qint64 LockHolder(const QString& lockPath);

// Why an open failed, from Qt's error and its text. lockHolder is the live
// owner of the device's lock (0 when none); asRoot: the program runs as root,
// where a refusal has nothing to do with the user's groups.
SerialPort::Failure OpenFailureOf(QSerialPort::SerialPortError error, const QString& errorText,
                                  qint64 lockHolder, bool asRoot);

// Why an open port stopped working, and the system's words that go with it.
// A read that finds the line hung up fails with whatever error the thread
// met last, often one from an unrelated call ("Inappropriate ioctl for
// device"): only words that describe a device gone are kept, and a device
// whose path is gone is unplugged whatever Qt made of it.
struct FailureInUse {
    SerialPort::Failure failure = SerialPort::Failure::None;
    QString text;
};
FailureInUse FailureInUseOf(QSerialPort::SerialPortError error, const QString& errorText,
                            bool deviceThere);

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
    qint64 holderPid() const override { return m_holderPid; }

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    // The real path of the device opened last.
    QString m_device;
    Failure m_failure = Failure::None;
    QString m_failureText;
    qint64 m_holderPid = 0;
};
