#pragma once

#include "commandline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>

#include <functional>
#include <memory>

class DriveCore;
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
    void whenLinkUp(std::function<void()> then);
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
    void printAlarms();
    void writeFile(const ParameterFile& file, const QList<int>& entries);

    Invocation m_inv;
    std::unique_ptr<sim::PtyEndpoint> m_simulated;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<DriveCore> m_core;
    std::unique_ptr<TraceFile> m_trace;
    QElapsedTimer m_started;
    bool m_finished = false;
    bool m_progressShown = false;
};
