#include "language.h"
#include "mainwindow.h"
#include "options.h"
#include "parameterpages.h"
#include "portsettings.h"
#include "qtprompter.h"
#include "qtserialport.h"
#include "quitsignals.h"
#include "splashwindow.h"
#include "tracefile.h"

#include "ptyendpoint.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

QStringList argumentList(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Without a screen Qt would abort with a terse platform error; say what to do instead.
bool displayAvailable(const QStringList& args) {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return args.contains(QStringLiteral("-platform")) ||
           args.contains(QStringLiteral("--platform"));
}

} // namespace

int main(int argc, char** argv) {
    const QStringList rawArgs = argumentList(argc, argv);
    if (rawArgs.contains(QStringLiteral("--help")) || rawArgs.contains(QStringLiteral("-h"))) {
        // Help needs no display, only the program's name.
        QCoreApplication core(argc, argv);
        std::fputs(qPrintable(OptionsHelpText()), stdout);
        const QString dir = QCoreApplication::applicationDirPath();
        std::printf("\nHelp page (F1): %s\nEnglish help page: %s\n", qPrintable(HelpPagePath(dir)),
                    qPrintable(HelpPagePath(dir, Language::English)));
        return 0;
    }
    if (rawArgs.contains(QStringLiteral("--list-ports"))) {
        // Listing the ports needs no display either.
        QCoreApplication core(argc, argv);
        std::fputs(qPrintable(PortListText(SystemPortLister().ports())), stdout);
        return 0;
    }
    if (!displayAvailable(rawArgs)) {
        std::fputs("qxcomm: no display found (DISPLAY is not set); cannot open a window.\n"
                   "qxcomm: on a machine without a screen run it under xvfb-run, "
                   "e.g. xvfb-run ./run.sh\n",
                   stderr);
        return 2;
    }

    QApplication app(argc, argv);
    const Options options = ParseOptions(QApplication::arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "qxcomm: %s\n%s", qPrintable(options.error),
                     qPrintable(OptionsHelpText()));
        return 2;
    }
    // Standard buttons follow the interface: 是 / 否 in Chinese, Yes / No in English.
    const Language language = ChooseLanguage(options.language, QLocale::system());
    Translations translations;
    translations.use(language);
    InstallPageFontSubstitutes();

    const QString settingsFile = DefaultPortSettingsFile();
    PortAssignment assignment = StartupAssignment(settingsFile, options);
    PortMap ports = options.ports;
    std::unique_ptr<sim::PtyEndpoint> drive;
    if (options.simulate) {
        drive = std::make_unique<sim::PtyEndpoint>();
        if (!drive->open()) {
            std::fprintf(stderr, "qxcomm: cannot start the simulated drive: %s\n",
                         qPrintable(drive->errorString()));
            return 1;
        }
        ports.com1 = drive->slavePath();
        assignment.setIdentity(1, PortIdentity{ports.com1});
    }

    QtSerialPort port;
    SystemPortLister lister;
    QtPrompter prompter;
    MainWindow window(port, prompter, ports,
                      HelpPagePath(QApplication::applicationDirPath(), language));
    window.usePortSetup(lister, assignment, settingsFile);
    prompter.setParentWidget(&window);
    TraceFile trace(window.session());
    if (!options.tracePath.isEmpty() && !trace.open(options.tracePath)) {
        std::fprintf(stderr, "qxcomm: cannot write the trace %s: %s\n",
                     qPrintable(options.tracePath), qPrintable(trace.errorString()));
        return 1;
    }
    // Ending stops every event loop at once: the main one, and that of a
    // question on the screen, which may be up before the main loop has even
    // started (the start-up's port message). A loop asked to run after that
    // returns at once.
    bool ended = false;
    const auto endProgram = [&ended] {
        ended = true;
        QCoreApplication::exit(0);
    };
    QObject::connect(&window, &MainWindow::programEnded, &app, endProgram);
    // Ended by the system or Ctrl+C: close the port (and its lock) like Exit,
    // whatever dialog is open, and as often as the signal comes.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &window, [&window, endProgram] {
        window.Exit_Click();
        endProgram();
    });
    const auto openMainWindow = [&window] {
        window.show();
        window.Form_Load();
    };
    if (options.splash) {
        auto* splash = new SplashWindow; // closes and deletes itself after the hand-over
        QObject::connect(splash, &SplashWindow::handOver, &window, openMainWindow);
        splash->show();
    } else {
        openMainWindow();
        if (ended)
            return 0;
    }
    return app.exec();
}
