#pragma once

#include "channels.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// A recording of the monitor channels in a CSV file for a spreadsheet: a
// header of the recorded channels' names with their units, then one row per
// completed monitor round, its time (ISO, with milliseconds) and the values
// as the monitor page shows them. A row always holds a value for every
// recorded channel: a round that lacks one (the channel was ticked while the
// round was under way) is left out. Each row is handed to the system as it
// comes, so a recording survives the program being killed. A failing write
// ends the recording; the file keeps every complete row.
class MonitorRecording : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit MonitorRecording(Clock clock = &QDateTime::currentDateTime, QObject* parent = nullptr);

    // Starts a new recording of `channels` (0..13, at least one) in `path`,
    // replacing a file that is there (the user has agreed to that when
    // choosing it). Returns the reason, in the program's words, when the
    // recording cannot start.
    std::optional<QString> start(const QString& path, const QList<int>& channels);
    // Ends the recording; the file keeps what has been written.
    void stop();
    // Adds the row of a completed round; nothing while not recording.
    void record(const MonitorRound& round);

    bool recording() const { return m_file.isOpen(); }
    // Rows of values written since the recording started.
    int rows() const { return m_rows; }
    // The file of the recording running or last run.
    QString fileName() const { return m_file.fileName(); }
    // The channels of the recording running or last run.
    const QList<int>& channels() const { return m_channels; }

    // The first row: the time, then each channel with its unit.
    static QStringList header(const QList<int>& channels);

signals:
    // Started, stopped or a row added.
    void changed();
    // A write failed and the recording has ended.
    void failed(const QString& reason);

private:
    bool append(const QByteArray& bytes);

    Clock m_clock;
    QFile m_file;
    QList<int> m_channels;
    qint64 m_written = 0;
    int m_rows = 0;
};
