// Read-all and write-all against a running qxsim, timed: how close the
// transfers come to the line's own speed. Usage: qxbench_transfers DEVICE RUNS

#include "transfers.h"
#include "lineclock.h"
#include "lineengine.h"
#include "prompter.h"
#include "qtserialport.h"
#include "registertables.h"
#include "serialsession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Plays the user without a screen: every file dialog answers with the one path, every question is
// printed to standard error and declined, and every message goes to standard error.
struct FilePrompter : Prompter {
    void message(const QString& title, const QString& text, Icon) override {
        std::fprintf(stderr, "message: %s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool confirm(const QString&, const QString& text, Icon) override {
        std::fprintf(stderr, "question: %s\n", qPrintable(text));
        return false;
    }
    QString openFileName(const QString&, const QString&) override { return path; }
    QString saveFileName(const QString&, const QString&) override { return path; }
    QString path;
};

// Transfers run with no dialog at all; each view call does nothing.
struct NoView : TransferView {
    void showTransferDialog() override {}
    void hideTransferDialog() override {}
    void setTransferLabel(const QString&) override {}
    void setTransferBar(int, int) override {}
    void setTransferList(const QString&) override {}
    void hideProgress() override {}
    void sequenceStateChanged() override {}
};

// One timed run: its wall time in seconds and the characters that crossed the line both ways.
struct Result {
    double seconds;
    qint64 characters;
};

// Sorts its own copy and takes the element at half the count, so an even count gives the upper
// middle value: four runs of 1, 2, 3 and 4 s give 3 s.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: qxbench_transfers DEVICE RUNS\n");
        return 2;
    }
    const QString device = QString::fromLocal8Bit(argv[1]);
    const int runs = QString::fromLocal8Bit(argv[2]).toInt();

    QTemporaryDir dir;
    QtSerialPort port;
    FilePrompter prompter;
    // Read-all saves to this path and write-all opens it, so the write-all cases send the file the
    // read-all cases just saved.
    prompter.path = dir.filePath(QStringLiteral("bench.HDT"));
    LineState line;
    RegisterTables tables;
    BuildRegisterTables(tables);
    PortMap ports;
    ports.com1 = device;
    SerialSession session(port, line, prompter, ports);
    session.COM1_Click();
    // Any result other than 1 from opening the port ends the program with status 1 before anything
    // is timed.
    if (session.openPort() != 1)
        return 1;
    SteadyClock clock;
    LineEngine engine(line, session, clock);
    qint64 characters = 0;
    // Only received pieces are counted here; the characters sent come from the engine's own
    // counter when a run ends.
    QObject::connect(&port, &SerialPort::received,
                     [&](const QByteArray& piece) { characters += piece.size(); });
    QTimer polling;
    NoView view;
    ReadAll readAll(line, engine, tables, polling, prompter, view);
    WriteAll writeAll(line, engine, tables, polling, prompter, view);
    // The link is marked up by hand, since nothing here polls the drive to find it.
    line.IsConnected = true;

    // Runs one transfer: a 300 ms quiet gap, counters cleared, the click, then a 1 ms check until
    // the transfer stops running, so each time is good to about a millisecond.
    const auto timed = [&](Transfer& transfer, const std::function<void()>& click) {
        QEventLoop loop;
        // Let the line fall quiet between runs.
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        characters = 0;
        engine.resetCounters();
        QElapsedTimer elapsed;
        elapsed.start();
        click();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!transfer.running())
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        const double seconds = elapsed.nsecsElapsed() / 1e9;
        // Characters both ways: every frame sent and every one received.
        return Result{seconds, characters + engine.sentCharacters()};
    };

    std::printf("| pace | transfer | median s | characters | line time s | ratio |\n");
    std::printf("|---|---|---|---|---|---|\n");
    // Each pace runs all three cases, the tick pace first and then the fast one.
    for (const bool fast : {false, true}) {
        readAll.setFast(fast);
        writeAll.setFast(fast);
        struct Case {
            const char* name;
            std::function<Result()> run;
        };
        const QList<Case> cases = {
            {"read-all (plain)",
             [&] {
                 readAll.ConfirmReads = false;
                 return timed(readAll, [&] { readAll.Read_Click(); });
             }},
            {"read-all (confirmed)",
             [&] {
                 readAll.ConfirmReads = true;
                 return timed(readAll, [&] { readAll.Read_Click(); });
             }},
            {"write-all (with read-back)",
             [&] { return timed(writeAll, [&] { writeAll.Write_Click(); }); }},
        };
        for (const Case& c : cases) {
            QList<double> seconds;
            qint64 chars = 0;
            for (int run = 0; run < runs; ++run) {
                const Result result = c.run();
                seconds << result.seconds;
                // Only the last run's characters are kept, as the table gives one count for every
                // run of a case.
                chars = result.characters;
            }
            // Line time at 960 characters a second: 4800 characters give 5 s, and a median of 6 s
            // then gives a ratio of 1.20, where 1.00 would be the line's own speed.
            const double lineTime = chars / 960.0;
            const double m = median(seconds);
            std::printf("| %s | %s | %.3f | %lld | %.3f | %.2f |\n", fast ? "fast" : "tick", c.name,
                        m, static_cast<long long>(chars), lineTime, m / lineTime);
            std::fflush(stdout);
        }
    }
    return 0;
}
