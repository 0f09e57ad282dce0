/*
 * Stands in for the system's port list as the test sets it. ports() returns listed, and exists()
 * accepts a path found in existing or in any listed entry. Both bump looks, even through const
 * calls.
 */
#pragma once

#include "portlister.h"

#include <QSet>

// The system's serial ports as a test sets them; counts every look.
class FakePortLister : public PortLister {
public:
    QList<PortInfo> ports() const override {
        ++looks;
        return listed;
    }
    bool exists(const QString& path) const override {
        ++looks;
        if (existing.contains(path))
            return true;
        for (const PortInfo& port : listed)
            if (port.path == path)
                return true;
        return false;
    }

    // Fills only the fields a USB adapter reports. Description and manufacturer are fixed, and
    // position stays empty unless given.
    static PortInfo usb(const QString& path, const QString& serialNumber, quint16 vendorId,
                        quint16 productId, const QString& position = {}) {
        PortInfo port;
        port.path = path;
        port.description = QStringLiteral("USB Serial Converter");
        port.manufacturer = QStringLiteral("Adapter Maker");
        port.serialNumber = serialNumber;
        port.vendorId = vendorId;
        port.productId = productId;
        port.position = position;
        return port;
    }

    QList<PortInfo> listed;
    // Paths that exist without being listed (pseudo-terminals).
    QSet<QString> existing;
    mutable int looks = 0;
};
