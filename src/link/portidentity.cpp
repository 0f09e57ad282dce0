/*
 * Records enough about a chosen port to find it again later, and turns that record back into a
 * device path that exists now. IdentityOf and IdentityOfPath build an identity from the listed
 * ports, keeping the socket position only for an adapter without a serial number. FindDevice
 * checks a USB or serial-numbered identity against the current port list through findUsb, and any
 * other identity by whether its path exists. PortAssignment keeps one identity each for COM1 and
 * COM2, starting as the plain default paths of PortMap.
 */
#include "portidentity.h"

#include "portmap.h"

#include <algorithm>

namespace {

bool sameModel(const PortIdentity& identity, const PortInfo& port) {
    return port.vendorId == identity.vendorId && port.productId == identity.productId;
}

// A serial number settles the search: if no listed port carries it, the result is empty, even when
// an adapter of the same model sits in the same socket. An identity with a serial number but zero
// vendor and product matches that serial on a port of any model.
QString findUsb(const PortIdentity& identity, const QList<PortInfo>& ports) {
    if (!identity.serialNumber.isEmpty()) {
        for (const PortInfo& port : ports)
            if (port.serialNumber == identity.serialNumber &&
                (!identity.isUsb() || sameModel(identity, port)))
                return port.path;
        return {};
    }
    QList<PortInfo> sameKind;
    std::copy_if(ports.begin(), ports.end(), std::back_inserter(sameKind),
                 [&](const PortInfo& port) { return sameModel(identity, port); });
    if (!identity.position.isEmpty())
        for (const PortInfo& port : sameKind)
            if (port.position == identity.position)
                return port.path;
    // For example, two adapters of one model, neither in the remembered socket, make no unique
    // match, so only the remembered path can still pick one.
    if (sameKind.size() == 1)
        return sameKind.first().path;
    for (const PortInfo& port : sameKind)
        if (port.path == identity.path)
            return port.path;
    return {};
}

} // namespace

PortIdentity IdentityOf(const PortInfo& port) {
    PortIdentity identity;
    identity.path = port.path;
    identity.serialNumber = port.serialNumber;
    identity.vendorId = port.vendorId;
    identity.productId = port.productId;
    // Only an adapter without a serial number needs its socket to be told apart.
    if (port.serialNumber.isEmpty())
        identity.position = port.position;
    return identity;
}

PortIdentity IdentityOfPath(const QString& path, const QList<PortInfo>& ports) {
    for (const PortInfo& port : ports)
        if (port.path == path)
            return IdentityOf(port);
    PortIdentity identity;
    identity.path = path;
    return identity;
}

QString FindDevice(const PortIdentity& identity, const PortLister& lister) {
    if (identity.isUsb() || !identity.serialNumber.isEmpty())
        return findUsb(identity, lister.ports());
    // A typed-in path such as a pseudo-terminal is not in the port list, so only its existence is
    // checked.
    return lister.exists(identity.path) ? identity.path : QString();
}

PortAssignment::PortAssignment() {
    const PortMap defaults;
    m_identities[0].path = defaults.com1;
    m_identities[1].path = defaults.com2;
}

// Any number other than 2, including 0 or 3, reads COM1's identity.
const PortIdentity& PortAssignment::identity(int number) const {
    return m_identities[number == 2 ? 1 : 0];
}

void PortAssignment::setIdentity(int number, const PortIdentity& identity) {
    m_identities[number == 2 ? 1 : 0] = identity;
}
