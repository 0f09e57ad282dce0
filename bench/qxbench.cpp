// Runs the real main window against a drive on a serial device (normally the
// simulated drive, started by the script that calls this) in a given set-up
// and reports what it cost:
//
//   qxbench (--com1 DEVICE | --simulate) [--seconds N] [--warm-up N] [--charts] [--traffic]
//           [--record FILE] [--memory] [--read-all FILE]
//
// --simulate puts the simulated drive behind COM1 inside the program, as
// qxcomm --simulate does.
// --charts opens the trend chart and the single-channel chart of channel 1
// sampling at its fastest (25 ms); --traffic opens the traffic window;
// --record records the monitor channels to
// FILE. The monitor page is shown with every channel selected. After the
// warm-up the program's own processor time and its monitor rounds are
// measured for N seconds and printed as one line:
//   cpu=<percent of one core> round_ms=<median round> rounds=<count> line_ms=<median line time>
// where the line time of a round is the characters sent and received during
// it at 960 characters a second. --memory prints the resident memory (VmRSS)
// after each whole minute as it goes, and with the figures a line of it at
// the start of the measurement, after each minute and at the end:
//   rss_kb start=<kB> minute1=<kB> ... end=<kB>
// The exit status is 1 when the drive did not answer (the figures would be
// meaningless).
//
// --read-all FILE instead waits for the link, chooses 從QX讀取 as the user
// would, saves the parameter file as FILE and prints one line:
//   read_all_s=<seconds from the click to the end> complete=<0|1>
// with any message the window showed on standard error; exit status 0 only
// when the transfer completed and the file was saved.

#include "mainwindow.h"
#include "ptyendpoint.h"
#include "qtprompter.h"
#include "qtserialport.h"
#include "recordingcommand.h"
#include "serialsession.h"
#include "singlechartwindow.h"
#include "statuspolling.h"
#include "trendchartwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

struct Settings {
    QString device;
    int seconds = 60;
    int warmUpSeconds = 3;
    bool charts = false;
    bool traffic = false;
    bool simulate = false;
    bool memory = false;
    QString recordPath;
    QString readAllPath;
};

// Stands in for the user during a timed read-all: saves under the given
// name, answers Yes, and passes every message on to standard error.
class ScriptedPrompter : public Prompter {
public:
    explicit ScriptedPrompter(QString path) : m_path(std::move(path)) {}
    void message(const QString& title, const QString& text, Icon) override {
        std::fprintf(stderr, "qxbench: %s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool confirm(const QString&, const QString&, Icon) override { return true; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return m_path; }

private:
    QString m_path;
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
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Record the monitor channels to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption traffic(QStringLiteral("traffic"),
                                     QStringLiteral("Open the traffic window."));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Put a simulated drive behind COM1."));
    const QCommandLineOption memory(QStringLiteral("memory"),
                                    QStringLiteral("Report resident memory every minute."));
    const QCommandLineOption readAll(QStringLiteral("read-all"),
                                     QStringLiteral("Time one read-all saved to FILE."),
                                     QStringLiteral("FILE"));
    parser.addOptions({com1, seconds, warmUp, charts, traffic, record, simulate, memory, readAll});
    parser.process(app);
    Settings settings;
    settings.device = parser.value(com1);
    if (parser.isSet(seconds))
        settings.seconds = parser.value(seconds).toInt();
    if (parser.isSet(warmUp))
        settings.warmUpSeconds = parser.value(warmUp).toInt();
    settings.charts = parser.isSet(charts);
    settings.traffic = parser.isSet(traffic);
    settings.simulate = parser.isSet(simulate);
    settings.memory = parser.isSet(memory);
    settings.recordPath = parser.value(record);
    settings.readAllPath = parser.value(readAll);
    return settings;
}

// User and system time of this process, in seconds.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Resident memory of this process in kB, from /proc; -1 when unknown.
qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resident memory at the start, after each whole minute and at the end.
class MemoryLog : public QObject {
public:
    void start() {
        m_figures << QStringLiteral("start=%1").arg(residentKb());
        m_minute.start(60 * 1000);
        connect(&m_minute, &QTimer::timeout, this, [this] {
            m_figures << QStringLiteral("minute%1=%2").arg(m_figures.size()).arg(residentKb());
            std::printf("%s\n", qPrintable(m_figures.last()));
            std::fflush(stdout);
        });
    }
    QString report() {
        m_minute.stop();
        m_figures << QStringLiteral("end=%1").arg(residentKb());
        return QStringLiteral("rss_kb ") + m_figures.join(QLatin1Char(' '));
    }

private:
    QTimer m_minute;
    QStringList m_figures;
};

void openChartsAtFastest(MainWindow& window) {
    window.Chart_Click();
    window.chart()->SeriesSelected(1);
    auto* timing =
        window.chart()->singleChart()->findChild<QScrollBar*>(QStringLiteral("VSclTiming"));
    timing->triggerAction(QAbstractSlider::SliderToMinimum);
}

double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The time between completed monitor rounds and the characters that went
// over the line during each, from the moment start() is called.
class RoundClock : public QObject {
public:
    explicit RoundClock(MainWindow& window) {
        connect(&window.polling(), &StatusPolling::monitorRoundCompleted, this, [this] {
            if (!m_running)
                return;
            if (m_last.isValid()) {
                m_rounds.append(double(m_last.nsecsElapsed()) / 1e6);
                m_characters.append(double(m_charactersThisRound));
            }
            m_last.start();
            m_charactersThisRound = 0;
        });
        const auto count = [this](const QByteArray& bytes) {
            m_charactersThisRound += bytes.size();
        };
        connect(&window.session(), &SerialSession::frameSent, this, count);
        connect(&window.session(), &SerialSession::pieceReceived, this, count);
    }
    void start() { m_running = true; }
    QString report() const {
        return QStringLiteral("round_ms=%1 rounds=%2 line_ms=%3")
            .arg(median(m_rounds), 0, 'f', 1)
            .arg(m_rounds.size())
            .arg(median(m_characters) / 0.96, 0, 'f', 1);
    }

private:
    bool m_running = false;
    QElapsedTimer m_last;
    qint64 m_charactersThisRound = 0;
    QList<double> m_rounds;
    QList<double> m_characters;
};

void showMonitorPageWithEveryChannel(MainWindow& window) {
    window.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
    window.findChild<QAbstractButton*>(QStringLiteral("Option1(0)"))->click();
}

// Waits for the link, then runs 從QX讀取 once and reports how long it took.
int timeReadAll(QApplication& app, MainWindow& window, const QString& path) {
    QElapsedTimer wall;
    bool complete = false;
    QObject::connect(&window.readAll(), &Transfer::finished, &app, [&](bool done) {
        complete = done;
        // The file is saved right after the transfer reports its end.
        QTimer::singleShot(0, &app, &QApplication::quit);
    });
    QTimer linkUp;
    QObject::connect(&linkUp, &QTimer::timeout, &app, [&] {
        if (!window.line().IsConnected || !window.polling().Timer1.isActive())
            return;
        linkUp.stop();
        wall.start();
        window.Read_Click();
    });
    linkUp.start(50);
    app.exec();
    const bool saved = QFileInfo::exists(path);
    std::printf("read_all_s=%.1f complete=%d\n", double(wall.elapsed()) / 1000.0, complete ? 1 : 0);
    return complete && saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Settings settings = parse(app);
    if (settings.device.isEmpty() == !settings.simulate) {
        std::fputs("qxbench: --com1 DEVICE or --simulate is needed\n", stderr);
        return 2;
    }
    PortMap ports;
    ports.com1 = settings.device;
    std::unique_ptr<sim::PtyEndpoint> drive;
    if (settings.simulate) {
        drive = std::make_unique<sim::PtyEndpoint>();
        if (!drive->open()) {
            std::fprintf(stderr, "qxbench: cannot start the simulated drive: %s\n",
                         qPrintable(drive->errorString()));
            return 1;
        }
        ports.com1 = drive->slavePath();
    }
    QtSerialPort port;
    QtPrompter qtPrompter;
    ScriptedPrompter scripted(settings.readAllPath);
    Prompter& prompter = settings.readAllPath.isEmpty() ? static_cast<Prompter&>(qtPrompter)
                                                        : static_cast<Prompter&>(scripted);
    MainWindow window(port, prompter, ports, QString());
    qtPrompter.setParentWidget(&window);
    window.show();
    window.Form_Load();
    showMonitorPageWithEveryChannel(window);
    if (!settings.readAllPath.isEmpty())
        return timeReadAll(app, window, settings.readAllPath);
    if (settings.charts)
        openChartsAtFastest(window);
    if (settings.traffic)
        window.Traffic_Click();
    QList<int> everyChannel;
    for (int box : window.selection().selectedBoxes())
        everyChannel << box - 1;
    if (!settings.recordPath.isEmpty())
        if (const auto error =
                window.recordingCommand().recording().start(settings.recordPath, everyChannel)) {
            std::fprintf(stderr, "qxbench: cannot record: %s\n", qPrintable(*error));
            return 1;
        }
    RoundClock rounds(window);
    MemoryLog memory;

    double startCpu = 0;
    QElapsedTimer wall;
    int status = 0;
    QTimer::singleShot(settings.warmUpSeconds * 1000, &app, [&] {
        startCpu = processorSeconds();
        wall.start();
        rounds.start();
        if (settings.memory)
            memory.start();
        QTimer::singleShot(settings.seconds * 1000, &app, [&] {
            const double cpu = processorSeconds() - startCpu;
            const double elapsed = double(wall.elapsed()) / 1000.0;
            std::printf("cpu=%.2f %s\n", 100.0 * cpu / elapsed, qPrintable(rounds.report()));
            if (settings.memory)
                std::printf("%s\n", qPrintable(memory.report()));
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
