/*
 * Lists the serial ports Qt finds as PortInfo records, copying each port's path and descriptive
 * strings. The vendor and product ids, and the name of the socket the adapter sits in, are filled
 * in only when the port reports both ids. exists() checks a device path on the file system.
 */
#include "portlister.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

// The socket an adapter is plugged into, from the links udev keeps under
// /dev/serial/by-path; empty where there are none.
QString positionOf(const QString& path) {
    // canonicalFilePath() resolves every link and gives an empty string for a path that does not
    // exist, so a missing device can never match a link.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir byPath(QStringLiteral("/dev/serial/by-path"));
    // QDir::System is needed because the links resolve to device nodes, which QDir::Files alone
    // would not list.
    for (const QFileInfo& link : byPath.entryInfoList(QDir::System | QDir::Files))
        if (!canonical.isEmpty() && link.canonicalFilePath() == canonical)
            return link.fileName();
    return {};
}

} // namespace

QList<PortInfo> SystemPortLister::ports() const {
    QList<PortInfo> list;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        PortInfo info;
        info.path = port.systemLocation();
        info.description = port.description();
        info.manufacturer = port.manufacturer();
        info.serialNumber = port.serialNumber();
        if (port.hasVendorIdentifier() && port.hasProductIdentifier()) {
            info.vendorId = port.vendorIdentifier();
            info.productId = port.productIdentifier();
            // Looked up only for ports that report both ids; the others keep an empty position.
            info.position = positionOf(info.path);
        }
        list << info;
    }
    return list;
}

bool SystemPortLister::exists(const QString& path) const {
    return QFileInfo::exists(path);
}
