// Runs the real main window against a drive on a serial device (normally the
// simulated drive, started by the script that calls this) in a given set-up
// and reports what it cost:
//
//   qxbench --com1 DEVICE [--seconds N] [--warm-up N] [--charts]
//
// --charts opens the trend chart and the single-channel chart of channel 1
// sampling at its fastest (25 ms). After the warm-up the program's own
// processor time is measured for N seconds and printed as one line:
//   cpu=<percent of one core>
// The exit status is 1 when the drive did not answer (the figure would be
// meaningless).

#include "mainwindow.h"
#include "qtprompter.h"
#include "qtserialport.h"
#include "singlechartwindow.h"
#include "trendchartwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {

struct Settings {
    QString device;
    int seconds = 60;
    int warmUpSeconds = 3;
    bool charts = false;
};

Settings parse(const QApplication& app) {
    QCommandLineParser parser;
    const QCommandLineOption com1(QStringLiteral("com1"), QStringLiteral("Serial device."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Seconds measured (default 60)."),
                                     QStringLiteral("N"));
    const QCommandLineOption warmUp(QStringLiteral("warm-up"),
                                    QStringLiteral("Seconds before measuring (default 3)."),
                                    QStringLiteral("N"));
    const QCommandLineOption charts(QStringLiteral("charts"),
                                    QStringLiteral("Open both charts at their fastest."));
    parser.addOptions({com1, seconds, warmUp, charts});
    parser.process(app);
    Settings settings;
    settings.device = parser.value(com1);
    if (parser.isSet(seconds))
        settings.seconds = parser.value(seconds).toInt();
    if (parser.isSet(warmUp))
        settings.warmUpSeconds = parser.value(warmUp).toInt();
    settings.charts = parser.isSet(charts);
    return settings;
}

// User and system time of this process, in seconds.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void openChartsAtFastest(MainWindow& window) {
    window.Chart_Click();
    window.chart()->SeriesSelected(1);
    auto* timing =
        window.chart()->singleChart()->findChild<QScrollBar*>(QStringLiteral("VSclTiming"));
    timing->triggerAction(QAbstractSlider::SliderToMinimum);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Settings settings = parse(app);
    if (settings.device.isEmpty()) {
        std::fputs("qxbench: --com1 DEVICE is needed\n", stderr);
        return 2;
    }
    PortMap ports;
    ports.com1 = settings.device;
    QtSerialPort port;
    QtPrompter prompter;
    MainWindow window(port, prompter, ports, QString());
    prompter.setParentWidget(&window);
    window.show();
    window.Form_Load();
    if (settings.charts)
        openChartsAtFastest(window);

    double startCpu = 0;
    QElapsedTimer wall;
    int status = 0;
    QTimer::singleShot(settings.warmUpSeconds * 1000, &app, [&] {
        startCpu = processorSeconds();
        wall.start();
        QTimer::singleShot(settings.seconds * 1000, &app, [&] {
            const double cpu = processorSeconds() - startCpu;
            const double elapsed = double(wall.elapsed()) / 1000.0;
            std::printf("cpu=%.2f\n", 100.0 * cpu / elapsed);
            if (window.panelText(5) != QStringLiteral("連線中")) {
                std::fputs("qxbench: the drive did not answer\n", stderr);
                status = 1;
            }
            app.quit();
        });
    });
    app.exec();
    return status;
}
