/*
 * Keeps the device behind COM1 and COM2 in an INI file, one group per port named by its caption,
 * with the keys path, serialNumber, vendorId, productId and position. Loading and saving use the
 * same group and key names, so the two must change together. The run's assignment is built from
 * this file, then overridden by devices given on the command line. The port list is also formatted
 * as column-aligned terminal text.
 */
#include "portsettings.h"

#include "options.h"
#include "portmap.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The group name is the port's caption, so changing `PortCaption` would leave entries saved under
// the old name unread.
QString group(int number) {
    return PortCaption(number);
}

// Four lowercase hex digits with leading zeros: 0x1A86 gives "1a86", 3 gives "0003".
QString hex4(quint16 value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Columns on a terminal: the Chinese titles take two each.
qsizetype displayWidth(const QString& text) {
    // Each UTF-16 code unit from U+2E80 up counts as two columns, everything below as one: "裝置" is
    // 4 wide, "/dev/ttyS0" is 10.
    qsizetype width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

} // namespace

QString DefaultPortSettingsFile() {
    // On Linux this is normally `~/.config/qxcomm/qxcomm.ini`.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qxcomm/qxcomm.ini");
}

PortAssignment LoadPortAssignment(const QString& file) {
    PortAssignment assignment;
    // Opened const: loading only reads the file.
    const QSettings settings(file, QSettings::IniFormat);
    for (int number : {1, 2}) {
        const QString prefix = group(number) + QLatin1Char('/');
        // A port without a saved path keeps whatever identity `PortAssignment` starts with.
        if (!settings.contains(prefix + QStringLiteral("path")))
            continue;
        PortIdentity identity;
        identity.path = settings.value(prefix + QStringLiteral("path")).toString();
        identity.serialNumber = settings.value(prefix + QStringLiteral("serialNumber")).toString();
        // Read as hex text; a missing or malformed value gives 0, and the cast keeps the low 16
        // bits.
        identity.vendorId = quint16(
            settings.value(prefix + QStringLiteral("vendorId")).toString().toUInt(nullptr, 16));
        identity.productId = quint16(
            settings.value(prefix + QStringLiteral("productId")).toString().toUInt(nullptr, 16));
        identity.position = settings.value(prefix + QStringLiteral("position")).toString();
        assignment.setIdentity(number, identity);
    }
    return assignment;
}

bool SavePortIdentity(const QString& file, int number, const PortIdentity& identity) {
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(group(number));
    // Removing the empty key inside the group clears the whole group. This stops keys the new
    // identity lacks, such as an earlier adapter's serial number, from lingering. The other port's
    // group is untouched.
    settings.remove(QString());
    settings.setValue(QStringLiteral("path"), identity.path);
    if (!identity.serialNumber.isEmpty())
        settings.setValue(QStringLiteral("serialNumber"), identity.serialNumber);
    // The USB IDs are only written for a USB identity, so a plain port has no vendorId or
    // productId keys.
    if (identity.isUsb()) {
        settings.setValue(QStringLiteral("vendorId"), hex4(identity.vendorId));
        settings.setValue(QStringLiteral("productId"), hex4(identity.productId));
    }
    if (!identity.position.isEmpty())
        settings.setValue(QStringLiteral("position"), identity.position);
    settings.endGroup();
    // `sync` writes the file now, so `status` can report a failure, such as a folder that cannot
    // be written, as false.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

PortAssignment StartupAssignment(const QString& file, const Options& options) {
    PortAssignment assignment = LoadPortAssignment(file);
    // A device from the command line replaces the whole identity with a bare path, dropping the
    // remembered serial number and USB IDs. The result is for this run only; nothing is saved.
    for (int number : {1, 2}) {
        if (!(number == 1 ? options.com1Given : options.com2Given))
            continue;
        PortIdentity given;
        given.path = options.ports.device(number);
        assignment.setIdentity(number, given);
    }
    return assignment;
}

QStringList PortColumnTitles() {
    return {QStringLiteral("裝置"), QStringLiteral("說明"), QStringLiteral("製造商"),
            QStringLiteral("序號")};
}

QStringList PortRow(const PortInfo& port) {
    return {port.path, port.description, port.manufacturer, port.serialNumber};
}

QString PortListText(const QList<PortInfo>& ports) {
    // The title row is measured with the data, so each column is at least as wide as its title.
    // `PortRow` gives the same four columns, so `widths` covers every index.
    QList<QStringList> rows{PortColumnTitles()};
    for (const PortInfo& port : ports)
        rows << PortRow(port);
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList& row : rows)
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], displayWidth(row[column]));
    QString text;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column)
            line += row[column] +
                    QString(widths[column] + 2 - displayWidth(row[column]), QLatin1Char(' '));
        text += line.trimmed() + QLatin1Char('\n');
    }
    // With no ports the text is the title line followed by this note.
    if (ports.isEmpty())
        text += QStringLiteral("（沒有找到序列埠）\n");
    return text;
}
