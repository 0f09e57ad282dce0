#pragma once

#include "portlister.h"

#include <QString>

#include <array>

// What the user chose to stand behind COM1 or COM2: the device path and, for
// a USB adapter, what tells that adapter apart, so it is found again when it
// comes back under another /dev/ttyUSBn.
struct PortIdentity {
    PortIdentity() = default;
    // A plain device path.
    explicit PortIdentity(const QString& devicePath) : path(devicePath) {}

    QString path;
    QString serialNumber;
    quint16 vendorId = 0; // zero: a plain device path
    quint16 productId = 0;
    QString position;

    bool isUsb() const { return vendorId != 0 || productId != 0; }
    friend bool operator==(const PortIdentity&, const PortIdentity&) = default;
};

// The identity of a listed port; a path alone for a port that is not a USB adapter.
PortIdentity IdentityOf(const PortInfo& port);
// The identity of a typed-in path: the listed port of that path if there is one.
PortIdentity IdentityOfPath(const QString& path, const QList<PortInfo>& ports);

// The device path under which the identified port exists now, or empty when
// it is not there. A serial number decides alone; without one, an adapter of
// the same vendor and product in the same socket, the only such adapter, or
// the one on the same path; a plain path must exist.
QString FindDevice(const PortIdentity& identity, const PortLister& lister);

// The identities of COM1 and COM2 for this run.
class PortAssignment {
public:
    PortAssignment();
    // number is 1 or 2.
    const PortIdentity& identity(int number) const;
    void setIdentity(int number, const PortIdentity& identity);
    friend bool operator==(const PortAssignment&, const PortAssignment&) = default;

private:
    std::array<PortIdentity, 2> m_identities;
};
