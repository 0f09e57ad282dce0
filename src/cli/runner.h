#pragma once

#include "commandline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class DriveCore;
class ReplyWatch;
class TraceFile;
class SerialPort;
struct ParameterFile;
namespace sim {
class PtyEndpoint;
}

// Runs one invocation on the event loop and ends it with an exit code.
class Runner : public QObject {
    Q_OBJECT
public:
    explicit Runner(Invocation invocation, QObject* parent = nullptr);
    ~Runner() override;

    // Starts the command; the event loop ends with its exit code.
    void start();

private:
    bool openDrive();
    // The request/reply pairs the command needs in all; 0 for no end.
    int expectedExchanges() const;
    void startWatch(const QString& device);
    void giveUp(const QString& device, const QString& reason);
    // After a broken-off write-all: what the drive now holds and what to do.
    QString partlyWritten() const;
    // A file that cannot be written is refused before the drive is opened.
    bool checkTarget(const QString& path);
    void whenLinkUp(std::function<void()> then);
    // Calls `then` with the value of the next direct read, once it is done.
    void whenRegisterRead(std::function<void(quint32 value)> then);
    void when(std::function<bool()> condition, std::function<void()> then);
    void finish(int code, const QString& message = {});
    void say(const QString& text);
    void print(const QString& text);
    void showProgress(int done);
    bool startTrace();
    bool checkFile(ParameterFile* file);
    // Reads the 128 registers into the tables, then calls `then`.
    void readRegisters(std::function<void()> then);

    void ports();
    void info();
    void get();
    void set();
    void readAllCommand();
    void writeAllCommand();
    void compare();
    void monitor();
    void alarms();
    void printAlarms(const QList<int>& codes);
    QString monitorRoundJson(const QString& time) const;
    void writeFile(const ParameterFile& file, const QList<int>& entries);

    Invocation m_inv;
    std::unique_ptr<sim::PtyEndpoint> m_simulated;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<DriveCore> m_core;
    std::unique_ptr<TraceFile> m_trace;
    std::unique_ptr<ReplyWatch> m_watch;
    QTimer m_watchTimer;
    // The entries a write-all was asked to write; empty before one starts.
    QList<int> m_writing;
    QElapsedTimer m_started;
    bool m_finished = false;
    bool m_progressShown = false;
};
