#pragma once

#include "serialport.h"

#include <QByteArrayList>
#include <QStringList>

// A serial line for tests: records every open, close and write, and lets the
// test feed received text and raise failures.
class FakeSerialPort : public SerialPort {
public:
    bool open(const QString& device) override {
        events << QStringLiteral("open %1").arg(device);
        if (failOpenWith != Failure::None) {
            m_failure = failOpenWith;
            return false;
        }
        m_open = true;
        return true;
    }
    void close() override {
        events << QStringLiteral("close");
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    void write(const QByteArray& bytes) override { written << bytes; }
    Failure failure() const override { return m_failure; }
    QString failureText() const override { return failureTextValue; }
    qint64 holderPid() const override { return holderPidValue; }

    void feed(const QByteArray& piece) { emit received(piece); }
    void raise(Failure failure) {
        m_failure = failure;
        emit failed(failure);
    }

    // Makes the next open() fail with this reason (None: opens succeed).
    Failure failOpenWith = Failure::None;
    QString failureTextValue = QStringLiteral("system text");
    qint64 holderPidValue = 0;
    QStringList events;
    QByteArrayList written;

private:
    bool m_open = false;
    Failure m_failure = Failure::None;
};
