#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One serial port the system offers, as the port settings list it.
struct PortInfo {
    QString path; // e.g. "/dev/ttyUSB0"
    QString description;
    QString manufacturer;
    QString serialNumber;
    // Zero when the port is not a USB adapter (or does not say).
    quint16 vendorId = 0;
    quint16 productId = 0;
    // Where a USB adapter is plugged in (the name under /dev/serial/by-path);
    // the same socket gives the same name whatever ttyUSB number it gets.
    QString position;
};

// The one seam between the program and the system's list of serial ports.
// Production asks QSerialPortInfo (SystemPortLister); tests fake the list.
class PortLister {
public:
    virtual ~PortLister() = default;
    virtual QList<PortInfo> ports() const = 0;
    // Whether a device path names something that exists now; typed-in paths
    // such as a simulator's pseudo-terminal are not in ports().
    virtual bool exists(const QString& path) const = 0;
};

// The serial ports of this machine.
class SystemPortLister : public PortLister {
public:
    QList<PortInfo> ports() const override;
    bool exists(const QString& path) const override;
};
