#pragma once

#include "portmap.h"

#include <QString>
#include <QStringList>

// What the command line asks for.
struct Options {
    PortMap ports;
    // The device was given on the command line: it wins over the remembered one for this run.
    bool com1Given = false;
    bool com2Given = false;
    bool simulate = false; // COM1 is a simulated drive inside the program
    bool splash = true;    // the splash window opens the main window
    bool help = false;
    // Print the serial ports and exit.
    bool listPorts = false;
    QString error; // non-empty when the command line could not be understood
};

// args as in QCoreApplication::arguments(), the program name first.
Options ParseOptions(const QStringList& args);
QString OptionsHelpText();

// Where the help page is: beside the executable in a build tree, or in the
// shared data folder of an installed program (<prefix>/bin/../share/qxcomm),
// found relative to the executable so an unpacked or relocated tree works too.
// Returns the first candidate that exists, else the one beside the executable.
QString HelpPagePath(const QString& applicationDir);
