#include "commandline.h"
#include "language.h"
#include "runner.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments());
    if (!parsed.run) {
        if (!parsed.output.isEmpty())
            std::fputs(qPrintable(parsed.output), stdout);
        if (!parsed.error.isEmpty())
            std::fprintf(stderr, "qxctl: %s", qPrintable(parsed.error));
        return parsed.exitCode;
    }
    // The drive's texts, file errors and channel names in the window's
    // language: --lang, else the locale.
    Translations translations;
    translations.use(ChooseLanguage(parsed.invocation.language, QLocale::system()));
    Runner runner(parsed.invocation);
    QTimer::singleShot(0, &runner, &Runner::start);
    return app.exec();
}
