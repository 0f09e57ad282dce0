#pragma once

#include "language.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Exit codes, the same for every sub-command.
namespace Exit {
constexpr int Ok = 0;
constexpr int Differences = 1;
constexpr int Usage = 2;
constexpr int NoDrive = 3;
constexpr int BadFile = 4;
constexpr int VerifyFailed = 5;
} // namespace Exit

// What the command line asked for, checked.
struct Invocation {
    QString command;
    QStringList arguments; // the sub-command's own positional arguments
    QString port = QStringLiteral("/dev/ttyS0");
    bool simulate = false;
    int timeoutMs = 3000;
    QString trace;
    bool json = false;
    // The language asked for with --lang; the locale decides without it.
    std::optional<Language> language;
    bool quiet = false;
    // Sub-command options.
    bool longRead = false;
    bool decimal = false;
    bool verify = false;
    bool onlyChanged = false;
    QList<int> channels; // 0..13, in the order asked for
    int count = 0;       // 0: no limit
    int durationMs = 0;  // 0: no limit
    bool csv = false;
    bool clear = false;
};

// The outcome of reading the command line: either an invocation to run, or
// text to print and an exit code (help, version, usage errors).
struct ParsedCommandLine {
    Invocation invocation;
    bool run = false;
    QString output; // to standard output (help, version)
    QString error;  // to standard error, followed by the usage
    int exitCode = 0;
};

ParsedCommandLine ParseCommandLine(const QStringList& arguments);
// The overall help: sub-commands, common options, exit codes.
QString GeneralHelp();
