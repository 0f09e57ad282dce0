#pragma once

#include "portidentity.h"

#include <QString>
#include <QStringList>

struct Options;

// The INI file in the user's config folder that remembers which device
// stands behind COM1 and COM2 between runs.
QString DefaultPortSettingsFile();
// What the file remembers; the usual /dev/ttyS0 and /dev/ttyS1 where it says nothing.
PortAssignment LoadPortAssignment(const QString& file);
// Remembers one port's device; the other port's entry is left as it is.
bool SavePortIdentity(const QString& file, int number, const PortIdentity& identity);
// The assignment of this run: the remembered one, with the devices given on
// the command line in its place. The file is only read.
PortAssignment StartupAssignment(const QString& file, const Options& options);

// The columns of the port list, shared by the port settings and --list-ports.
QStringList PortColumnTitles();
QStringList PortRow(const PortInfo& port);
// The port list as aligned text lines, for the terminal.
QString PortListText(const QList<PortInfo>& ports);
