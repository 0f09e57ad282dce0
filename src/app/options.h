#pragma once

#include "portmap.h"

#include <QString>
#include <QStringList>

// What the command line asks for.
struct Options {
    PortMap ports;
    bool simulate = false; // COM1 is a simulated drive inside the program
    bool splash = true;    // the splash window opens the main window
    bool help = false;
    QString tracePath; // every frame and received piece is written here when set
    QString error;     // non-empty when the command line could not be understood
};

// args as in QCoreApplication::arguments(), the program name first.
Options ParseOptions(const QStringList& args);
QString OptionsHelpText();
