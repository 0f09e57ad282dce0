/*
 * Turns the command line into `Options` and finds the help page. Each call builds its own Qt
 * parser with the program's options, so parsing and help text always agree on the same option set.
 * Parse failures do not exit the program: they come back as text in `Options::error` for the
 * caller to report.
 */
#include "options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {

// The parser and its option objects live together, because `isSet` and `value` must be asked with
// the very objects that were added to the parser.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption com1{QStringLiteral("com1"),
                            QStringLiteral("Device behind COM1 (default /dev/ttyS0)."),
                            QStringLiteral("PATH")};
    QCommandLineOption com2{QStringLiteral("com2"),
                            QStringLiteral("Device behind COM2 (default /dev/ttyS1)."),
                            QStringLiteral("PATH")};
    QCommandLineOption simulate{QStringLiteral("simulate"),
                                QStringLiteral("Put a simulated drive behind COM1.")};
    QCommandLineOption noSplash{QStringLiteral("no-splash"),
                                QStringLiteral("Open the main window at once, without the splash window.")};
    QCommandLineOption listPorts{QStringLiteral("list-ports"),
                                 QStringLiteral("List the serial ports as the port settings show "
                                                "them, and exit.")};
    // Both `-h` and `--help` set this option. Acting on it is left to the caller through
    // `Options::help`.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};

    Parser() {
        parser.setApplicationDescription(
            QStringLiteral("Configures and watches a QX series servo drive on a serial line "
                           "(9600 baud, 8N1)."));
        parser.addOptions({com1, com2, simulate, noSplash, listPorts, help});
    }
};

} // namespace

Options ParseOptions(const QStringList& args) {
    Parser p;
    Options options;
    // Qt's own options (-platform, -style, ...) have been taken out by
    // QApplication before we see the list.
    if (!p.parser.parse(args)) {
        options.error = p.parser.errorText();
        return options;
    }
    // Only the first stray argument is named in the message.
    if (!p.parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("Unexpected argument: %1")
                            .arg(p.parser.positionalArguments().first());
        return options;
    }
    options.help = p.parser.isSet(p.help);
    options.listPorts = p.parser.isSet(p.listPorts);
    options.simulate = p.parser.isSet(p.simulate);
    options.splash = !p.parser.isSet(p.noSplash);
    options.com1Given = p.parser.isSet(p.com1);
    options.com2Given = p.parser.isSet(p.com2);
    // The port map is only overwritten for options that were given; otherwise it keeps its own
    // defaults.
    if (options.com1Given)
        options.ports.com1 = p.parser.value(p.com1);
    if (options.com2Given)
        options.ports.com2 = p.parser.value(p.com2);
    // This check comes after every field is filled, so the caller still gets the parsed values
    // along with the error. `--simulate` together with `--com2` is allowed.
    if (options.simulate && p.parser.isSet(p.com1))
        options.error = QStringLiteral("--simulate puts the simulated drive on COM1; "
                                       "it cannot be combined with --com1.");
    return options;
}

QString OptionsHelpText() {
    Parser p;
    return p.parser.helpText();
}

// For example, with `applicationDir` `/opt/q/bin` the candidates are `/opt/q/bin/qxcomm-help.html`
// and, after `cleanPath` folds `bin/..`, `/opt/q/share/qxcomm/qxcomm-help.html`. The first file
// that exists wins; when neither exists, the path beside the executable is returned anyway.
QString HelpPagePath(const QString& applicationDir) {
    const QString name = QStringLiteral("qxcomm-help.html");
    const QDir dir(applicationDir);
    const QString beside = dir.filePath(name);
    const QString installed =
        QDir::cleanPath(dir.filePath(QStringLiteral("../share/qxcomm/") + name));
    for (const QString& candidate : {beside, installed})
        if (QFileInfo(candidate).isFile())
            return candidate;
    return beside;
}
