#pragma once

#include "serialport.h"

#include <QSerialPort>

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
