#include "mainwindow.h"
#include "options.h"
#include "portsettings.h"
#include "qtprompter.h"
#include "qtserialport.h"
#include "splashwindow.h"

#include "ptyendpoint.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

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

// The pages ask for the classic Traditional Chinese face names; map them to
// the Ming and Kai faces this system has.
void installFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("新細明體"),
                               {QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing")});
    QFont::insertSubstitutions(QStringLiteral("標楷體"),
                               {QStringLiteral("AR PL UKai TW"), QStringLiteral("AR PL UKai")});
}

// Standard buttons read 是 / 否 / 確定 / 取消 like the rest of the program.
void installQtTranslation(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_TW"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace

int main(int argc, char** argv) {
    const QStringList rawArgs = argumentList(argc, argv);
    if (rawArgs.contains(QStringLiteral("--help")) || rawArgs.contains(QStringLiteral("-h"))) {
        // Help needs no display, only the program's name.
        QCoreApplication core(argc, argv);
        std::fputs(qPrintable(OptionsHelpText()), stdout);
        std::printf("\nHelp page (F1): %s\n",
                    qPrintable(HelpPagePath(QCoreApplication::applicationDirPath())));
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
    installQtTranslation(app);
    installFontSubstitutes();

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
    MainWindow window(port, prompter, ports, HelpPagePath(QApplication::applicationDirPath()));
    window.usePortSetup(lister, assignment, settingsFile);
    prompter.setParentWidget(&window);
    QObject::connect(&window, &MainWindow::programEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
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
    }
    return app.exec();
}
