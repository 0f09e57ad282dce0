// qxsim: a simulated drive on a pseudo-terminal, for working on the tool
// without hardware. Prints the device to open, then answers until stopped.

#include "faultplan.h"
#include "ptyendpoint.h"
#include "replyline.h"
#include "tracefile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Defaults stand when a flag is absent: replies are paced, and one seed of 1 drives both the fault
// draws and the latency jitter.
struct Options {
    bool paced = true;
    quint32 seed = 1;
    sim::FaultRates rates;
    sim::Latency latency;
    QString logPath;
};

// A signal handler may do almost nothing safely; it only wakes the event
// loop through this pipe, and the loop does the shutting down.
int g_stopPipe[2] = {-1, -1};

// Saves and restores errno, because the write can change it under whatever code the signal
// interrupted. The pipe is non-blocking, so a full pipe cannot hang the handler. A failed write is
// ignored, since a byte already waiting in the pipe still wakes the loop.
void onStopSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
    errno = savedErrno;
}

// The pipe and its notifier exist before either handler is installed, so a signal never writes to
// a descriptor of -1. SA_RESTART lets system calls interrupted by the signal resume rather than
// fail with EINTR. Returns false if the pipe or either handler cannot be set up.
bool quitOnStopSignals(QCoreApplication& app) {
    if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0;
}

// Returns nothing after the failing parser has filled `error`. QCommandLineParser::process itself
// prints help or an unknown-option complaint and exits the program.
std::optional<Options> parseOptions(const QCoreApplication& app, QString* error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated servo drive on a pseudo-terminal. Prints the device to open "
                       "and answers until interrupted."));
    parser.addHelpOption();
    const QCommandLineOption unpaced(QStringLiteral("unpaced"),
                                     QStringLiteral("Answer at once instead of at 9600 baud."));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the fault generator (default 1)."),
                                  QStringLiteral("N"));
    const QCommandLineOption faults(
        QStringLiteral("faults"),
        QStringLiteral("Fault chances per reply, e.g. "
                       "drop=0.05,garble=0.02,split=0.1,late=0.05,silent=0.001,silentms=2000. "
                       "garble puts any printable character in place of one; hexgarble "
                       "changes one digit of the value into another hexadecimal digit (the "
                       "reply still looks right); duplicate sends the reply twice; stray adds "
                       "one stray character before or after it."),
        QStringLiteral("TEXT"));
    const QCommandLineOption latency(
        QStringLiteral("latency"),
        QStringLiteral("Reply timing, e.g. delay=5,jitter=2,usb=16,busy=1,echo=1: the drive "
                       "answers delay ms late plus up to jitter ms more (drawn from the seed); "
                       "usb=16 hands each reply over whole at the next 16 ms tick, as a USB "
                       "adapter's latency timer does; busy=1 makes the drive handle one request "
                       "after another, each reply starting delay ms after the previous one has "
                       "gone out (repeated requests are answered too); echo=1 sends every "
                       "character the program writes straight back, as a half-duplex RS-485 "
                       "adapter does."),
        QStringLiteral("TEXT"));
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Write the drive's side of the line to FILE, one line per piece, in the "
                       "form of qxcomm's --trace: 接收 for what the drive read, 送出 for what it "
                       "wrote."),
        QStringLiteral("FILE"));
    parser.addOptions({unpaced, seed, faults, latency, log});
    parser.process(app);

    Options options;
    options.paced = !parser.isSet(unpaced);
    // toUInt refuses negative numbers and anything past 32 bits, so "-1" and "4294967296" both
    // fail with the range message.
    if (parser.isSet(seed)) {
        bool ok = false;
        options.seed = parser.value(seed).toUInt(&ok);
        if (!ok) {
            *error = QStringLiteral("--seed needs a whole number from 0 to 4294967295");
            return std::nullopt;
        }
    }
    // A missing --faults gives empty text, which parseRates turns into all-zero rates: a clean
    // line.
    const auto rates = sim::FaultPlan::parseRates(parser.value(faults), error);
    if (!rates)
        return std::nullopt;
    options.rates = *rates;
    const auto timing = sim::ReplyLine::parse(parser.value(latency), error);
    if (!timing)
        return std::nullopt;
    options.latency = *timing;
    options.logPath = parser.value(log);
    return options;
}

} // namespace

// Exits with 2 for bad options and 1 for setup failures. Otherwise it returns whatever the event
// loop returns after a stop signal.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qxsim"));

    QString error;
    const std::optional<Options> options = parseOptions(app, &error);
    if (!options) {
        std::fprintf(stderr, "qxsim: %s\n", qPrintable(error));
        return 2;
    }
    if (!quitOnStopSignals(app)) {
        std::fprintf(stderr, "qxsim: cannot watch for stop signals\n");
        return 1;
    }

    sim::PtyEndpoint drive;
    drive.setPaced(options->paced);
    // The same seed feeds the fault plan and the latency jitter, so repeating --seed together with
    // the same --faults and --latency repeats the whole run.
    drive.setFaultPlan(sim::FaultPlan(options->rates, options->seed));
    drive.setLatency(options->latency, options->seed);
    TraceFile log;
    // The log is only connected when --log is given. Received and sent pieces are written in the
    // order the drive signals them.
    if (!options->logPath.isEmpty()) {
        if (!log.open(options->logPath)) {
            std::fprintf(stderr, "qxsim: cannot write the log %s: %s\n",
                         qPrintable(options->logPath), qPrintable(log.errorString()));
            return 1;
        }
        QObject::connect(
            &drive, &sim::PtyEndpoint::bytesArrived, &log,
            [&log](const QByteArray& b) { log.write(TrafficEntry::Direction::Received, b); });
        QObject::connect(
            &drive, &sim::PtyEndpoint::bytesWritten, &log,
            [&log](const QByteArray& b) { log.write(TrafficEntry::Direction::Sent, b); });
    }
    // The device is only opened once the fault plan, latency and log are in place, so the first
    // request already meets them.
    if (!drive.open()) {
        std::fprintf(stderr, "qxsim: %s\n", qPrintable(drive.errorString()));
        return 1;
    }
    // The first line is what scripts wait for, so it goes out at once.
    std::printf("qxsim: simulated drive on %s\n", qPrintable(drive.slavePath()));
    std::fflush(stdout);

    // Runs until the stop pipe's notifier calls quit.
    const int status = app.exec();
    // Counts every frame with a valid checksum, so a request the tool repeats counts each time;
    // frames refused for their checksum are not counted.
    std::fprintf(stderr, "qxsim: stopped after answering %d frames\n",
                 drive.responder().answered());
    return status;
}
