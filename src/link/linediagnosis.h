#pragma once

#include "lineengine.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class SerialSession;

// Says why a line that carries characters brings no usable reply: only the
// echo of the requests comes back, or the replies never have the expected
// shape. The watchdog's "未連線" alone would send the user looking for a
// loose cable. Every look compares the line's counters with the previous
// look; the note is given at most once per connection and withdrawn as soon
// as the drive answers or the port closes. A silent line is left to the
// watchdog.
class LineDiagnosis : public QObject {
    Q_OBJECT
public:
    static constexpr int kLookIntervalMs = 3000;

    LineDiagnosis(const LineEngine& engine, SerialSession& session, QObject* parent = nullptr);

    // One look at what the line has seen since the previous one.
    void Tick();
    // What the user is told now, in the language installed now; empty while
    // there is nothing to tell.
    QString note() const;

    // Runs while a port is open.
    QTimer Timer;

signals:
    void noteChanged(const QString& note);

private:
    void onSelectionChanged(int openPort);
    void setNoted(std::optional<LineCounters> seen);

    const LineEngine& m_engine;
    LineCounters m_last;
    // What the look that gave the note saw, while the note stands.
    std::optional<LineCounters> m_noted;
    bool m_told = false;
};

// The note for what one look saw: received characters, usable replies,
// echoes and unusable replies since the look before. Empty when the drive
// answered or nothing came at all.
QString LineNote(const LineCounters& seen);
