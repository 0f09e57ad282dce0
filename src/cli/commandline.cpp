/*
 * Turns the qxctl argument list into a ParsedCommandLine: either an Invocation to run, a help or
 * version text to print, or a usage error with Exit::Usage. The sub-command table drives both the
 * help texts and the checks. The command name is picked out before parsing, so the parser only
 * knows the common options plus that command's own. ParseCommandLine then checks options one at a
 * time and stops at the first bad one, returning its message followed by the command's help, or
 * the general help when no command is known.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <optional>

namespace {

// One sub-command: its name, its arguments, what it does, and its own options.
struct CommandEntry {
    const char* name;
    const char* arguments;
    const char* summary;
    // Each name is looked up in commandOption when the parser is set up, and ParseCommandLine only
    // reads options listed here.
    QStringList options; // names of the sub-command's own options
    // Both bounds count the positional arguments after the command name.
    int minArguments;
    int maxArguments; // -1: any number
    // What --json does not apply to: a command whose output is a parameter
    // file or only an exit code. Empty when the command prints JSON.
    const char* noJson = "";
};

// Built once on first call; findCommand hands out pointers into it, which stay valid for the rest
// of the program.
const QList<CommandEntry>& commands() {
    static const QList<CommandEntry> table = {
        {"ports", "", "List the serial ports of this machine.", {}, 0, 0},
        {"info", "", "Link state, parameter version, control mode and current alarm.", {}, 0, 0},
        {"get", "ADDR...", "Read registers by hexadecimal address (30, 0x30).", {"long"}, 1, -1},
        {"set",
         "ADDR=VALUE...",
         "Write registers (hexadecimal values, decimal with --dec) and read each one back.",
         {"dec"},
         1,
         -1},
        {"read-all",
         "FILE",
         "Read the 128 parameter registers into a parameter file (- for stdout).",
         {},
         1,
         1,
         "its output is a parameter file"},
        {"write-all",
         "FILE",
         "Write a parameter file to the drive.",
         {"verify", "only-changed"},
         1,
         1,
         "it prints nothing but errors; the exit code tells the outcome"},
        {"compare",
         "FILE",
         "List the registers whose drive value differs from the file.",
         {},
         1,
         1},
        {"monitor",
         "",
         "Print the monitor channels, one line per polling round.",
         {"channels", "count", "duration", "csv"},
         0,
         0},
        {"alarms", "", "Print the ten-entry alarm history.", {"clear"}, 0, 0},
    };
    return table;
}

// Exact, case-sensitive match; an empty or unknown name gives nullptr.
const CommandEntry* findCommand(const QString& name) {
    for (const CommandEntry& command : commands())
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

// Added to every parser; those that take a value also have to appear in commandName's withValue
// list, or their value would be mistaken for the command.
QList<QCommandLineOption> commonOptions() {
    return {
        {QStringLiteral("port"), QStringLiteral("Serial device of the drive (default /dev/ttyS0)."),
         QStringLiteral("PATH")},
        {QStringLiteral("simulate"), QStringLiteral("Use the built-in simulated drive.")},
        {QStringLiteral("timeout"),
         QStringLiteral("Give up after this long without a reply (default 3)."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("trace"),
         QStringLiteral("Write every frame sent and every piece received to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("json"),
         QStringLiteral("Machine-readable output (monitor: one object per line and round; "
                        "not for read-all and write-all).")},
        {QStringLiteral("lang"),
         QStringLiteral("Language of the messages and of the drive's texts: zh_TW (Traditional "
                        "Chinese) or en (English). Without it they are Chinese unless the "
                        "locale names another language, as in the window."),
         QStringLiteral("LANG")},
        {QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
         QStringLiteral("No progress and no messages but errors.")},
        {QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show help.")},
        {QStringLiteral("version"), QStringLiteral("Show the version.")},
    };
}

// A name missing from this list still gets a plain flag option with that name and no description.
QCommandLineOption commandOption(const QString& name) {
    static const QList<QCommandLineOption> all = {
        {QStringLiteral("long"), QStringLiteral("Read 06, 08 and 13 as one 32-bit value.")},
        {QStringLiteral("dec"), QStringLiteral("Values are decimal.")},
        {QStringLiteral("verify"),
         QStringLiteral("Read every written register back; differences end with exit 5.")},
        {QStringLiteral("only-changed"),
         QStringLiteral("Read the drive first and write only the registers that differ.")},
        {QStringLiteral("channels"),
         QStringLiteral("Channels to print, numbered 1..14 (default all)."),
         QStringLiteral("LIST")},
        {QStringLiteral("count"), QStringLiteral("Stop after N rounds."), QStringLiteral("N")},
        {QStringLiteral("duration"), QStringLiteral("Stop after S seconds."), QStringLiteral("S")},
        {QStringLiteral("csv"), QStringLiteral("Comma-separated columns.")},
        {QStringLiteral("clear"), QStringLiteral("Clear the history, then read it again.")},
    };
    for (const QCommandLineOption& option : all)
        if (option.names().contains(name))
            return option;
    return QCommandLineOption(name);
}

// Appended to both the general help and each command's help.
const char* const kExitCodes = "Exit codes:\n"
                               "  0  success\n"
                               "  1  differences found (compare)\n"
                               "  2  usage error\n"
                               "  3  drive not answering, or the port cannot be opened\n"
                               "  4  invalid parameter file (or the file cannot be written)\n"
                               "  5  verification failed\n";

void setUp(QCommandLineParser& parser, const CommandEntry* command) {
    // A single dash followed by a word is read as a long option, so "-quiet" counts the same as
    // "--quiet".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(commonOptions());
    // With no command known, only the common options exist, so an option such as --count then
    // fails parsing.
    if (command)
        for (const QString& name : command->options)
            parser.addOption(commandOption(name));
}

QString commandHelp(const CommandEntry& command) {
    QCommandLineParser parser;
    setUp(parser, &command);
    parser.setApplicationDescription(QString::fromLatin1(command.summary));
    QString text = parser.helpText();
    // Swaps the parser's own usage line, which has no command in it, for one naming the command
    // and its argument pattern, e.g. "Usage: qxctl [options] get ADDR...".
    text.replace(QRegularExpression(QStringLiteral("^Usage: \\S+ \\[options\\]")),
                 QStringLiteral("Usage: qxctl [options] %1 %2")
                     .arg(QLatin1String(command.name), QLatin1String(command.arguments)));
    return text + QLatin1Char('\n') + QLatin1String(kExitCodes);
}

// The first argument that is neither an option nor an option's value.
QString commandName(const QStringList& arguments) {
    static const QStringList withValue = {"--port",     "--timeout", "--trace",   "--lang",
                                          "--channels", "--count",   "--duration"};
    // Index 0 is the program name. For example, ["qxctl", "--port", "/dev/ttyUSB0", "get", "30"]
    // skips --port and its value and returns "get".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Only the separated form matches here; "--port=PATH" starts with '-' and is simply passed
        // over without skipping the next argument.
        if (withValue.contains(a)) {
            ++i;
            continue;
        }
        // A lone "-" counts as positional, since read-all takes it to mean stdout.
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            return a;
    }
    return {};
}

ParsedCommandLine usageError(const QString& error, const QString& usage) {
    ParsedCommandLine result;
    // The usage text goes on the line after the error.
    result.error = error + QLatin1Char('\n') + usage;
    result.exitCode = Exit::Usage;
    return result;
}

// Rejects text that is not a number and any number below lowest, e.g. --timeout 0.05 fails against
// 0.1. value is written even when the check fails.
bool readNumber(const QString& text, double lowest, double* value) {
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && *value >= lowest;
}

std::optional<QList<int>> readChannels(const QString& text) {
    QList<int> channels;
    // Empty parts are skipped and each part is trimmed, so "1, 2,,5" gives {0, 1, 4}, converted to
    // 0-based. Duplicates are kept.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        if (!ok || number < 1 || number > 14)
            return std::nullopt;
        channels << number - 1;
    }
    // A text made only of commas, such as ",", leaves no channels and is rejected.
    if (channels.isEmpty())
        return std::nullopt;
    return channels;
}

} // namespace

// Lists every table entry, then the parser's common-options section from "Options:" on, with its
// own usage line dropped, then a pointer to per-command help and the exit codes.
QString GeneralHelp() {
    QString text = QStringLiteral("Usage: qxctl [options] COMMAND [arguments]\n\n"
                                  "The command-line companion of qxcomm.\n\nCommands:\n");
    for (const CommandEntry& command : commands())
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(command.name), QLatin1String(command.arguments),
                         QLatin1String(command.summary));
    QCommandLineParser parser;
    setUp(parser, nullptr);
    QString options = parser.helpText();
    options = options.mid(options.indexOf(QLatin1String("Options:")));
    return text + QLatin1Char('\n') + options + QLatin1Char('\n') +
           QStringLiteral("qxctl COMMAND --help shows a command's own options.\n\n") +
           QLatin1String(kExitCodes);
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    const QString name = commandName(arguments);
    const CommandEntry* command = findCommand(name);
    QCommandLineParser parser;
    setUp(parser, command);
    // Worked out before parsing, so even a parse error shows the help of the command that was
    // named.
    const QString usage = command ? commandHelp(*command) : GeneralHelp();
    // parse rather than process, so unknown options come back as error text instead of ending the
    // program.
    if (!parser.parse(arguments))
        return usageError(parser.errorText(), usage);
    ParsedCommandLine result;
    // Version and help are checked before the command, so "qxctl --help" works without one.
    if (parser.isSet(QStringLiteral("version"))) {
        result.output = QStringLiteral("qxctl %1\n").arg(QLatin1String(QXCOMM_VERSION));
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        result.output = usage;
        return result;
    }
    if (name.isEmpty())
        return usageError(QStringLiteral("No command given."), usage);
    if (!command)
        return usageError(QStringLiteral("Unknown command: %1").arg(name), usage);

    Invocation& inv = result.invocation;
    inv.command = name;
    // The first positional argument is the command name itself; mid(1) drops it.
    inv.arguments = parser.positionalArguments().mid(1);
    const auto count = inv.arguments.size();
    // A maxArguments of -1 means no upper bound.
    if (count < command->minArguments ||
        (command->maxArguments >= 0 && count > command->maxArguments))
        return usageError(QStringLiteral("Wrong number of arguments for %1.").arg(name), usage);
    if (parser.isSet(QStringLiteral("port")))
        inv.port = parser.value(QStringLiteral("port"));
    inv.simulate = parser.isSet(QStringLiteral("simulate"));
    double number = 0;
    if (parser.isSet(QStringLiteral("timeout"))) {
        if (!readNumber(parser.value(QStringLiteral("timeout")), 0.1, &number))
            return usageError(QStringLiteral("--timeout needs a number of seconds."), usage);
        // Seconds to milliseconds: 2.5 gives 2500.
        inv.timeoutMs = int(number * 1000);
    }
    inv.trace = parser.value(QStringLiteral("trace"));
    inv.json = parser.isSet(QStringLiteral("json"));
    // noJson is "" for commands that print JSON, so its first character is zero and the check
    // passes.
    if (inv.json && *command->noJson)
        return usageError(QStringLiteral("--json does not apply to %1: %2.")
                              .arg(name, QLatin1String(command->noJson)),
                          usage);
    if (parser.isSet(QStringLiteral("lang"))) {
        inv.language = LanguageNamed(parser.value(QStringLiteral("lang")));
        if (!inv.language)
            return usageError(QStringLiteral("--lang needs zh_TW or en."), usage);
    }
    // "q" and "quiet" name the same option, so either one sets quiet.
    inv.quiet = parser.isSet(QStringLiteral("q"));
    // Checking the command's own list first means isSet is only asked about options this parser
    // actually registered. An option of another command simply reads as false.
    const auto has = [&](const char* option) {
        return command->options.contains(QLatin1String(option)) &&
               parser.isSet(QString::fromLatin1(option));
    };
    inv.longRead = has("long");
    inv.decimal = has("dec");
    inv.verify = has("verify");
    inv.onlyChanged = has("only-changed");
    inv.csv = has("csv");
    inv.clear = has("clear");
    // Defaults to all fourteen channels, 0..13; a valid --channels replaces the whole list.
    for (int c = 0; c < 14; ++c)
        inv.channels << c;
    if (has("channels")) {
        const auto channels = readChannels(parser.value(QStringLiteral("channels")));
        if (!channels)
            return usageError(QStringLiteral("--channels needs numbers 1..14, e.g. 1,2,5."), usage);
        inv.channels = *channels;
    }
    if (has("count")) {
        if (!readNumber(parser.value(QStringLiteral("count")), 1, &number))
            return usageError(QStringLiteral("--count needs a whole number of rounds."), usage);
        // The conversion drops the fraction, so --count 2.7 gives 2 rounds.
        inv.count = int(number);
    }
    if (has("duration")) {
        if (!readNumber(parser.value(QStringLiteral("duration")), 0.001, &number))
            return usageError(QStringLiteral("--duration needs a number of seconds."), usage);
        // The smallest accepted value, 0.001, gives 1 ms.
        inv.durationMs = int(number * 1000);
    }
    // run is set only here, after every check has passed. Help, version and error results leave it
    // unset.
    result.run = true;
    return result;
}
