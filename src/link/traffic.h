#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// What went over the drive line: every frame sent and every piece received,
// as the serial session's tap reports them.
struct TrafficEntry {
    enum class Direction { Sent, Received };

    QDateTime time;
    Direction direction = Direction::Sent;
    QByteArray bytes;
};

// "送出" or "接收", whatever the interface language: a trace file reads the
// same from the window and from qxctl. A window shows it translated, through
// QCoreApplication::translate("Traffic", ...).
QString DirectionText(TrafficEntry::Direction direction);
// The bytes as text: printable ASCII as it is, everything else escaped as
// \xHH (a carriage return reads \x0D), and a backslash doubled.
QString EscapedBytes(const QByteArray& bytes);
// "hh:mm:ss.zzz", the time column of the traffic window.
QString TrafficTime(const QDateTime& time);

// The most recent `capacity` entries, oldest first. Memory stays bounded
// however long the program runs: a new entry beyond the capacity pushes out
// the oldest one.
class TrafficRing {
public:
    explicit TrafficRing(qsizetype capacity = 100000);

    void append(TrafficEntry entry);
    void clear();
    qsizetype size() const { return m_count; }
    qsizetype capacity() const { return m_entries.size(); }
    // Entry `index`, 0 being the oldest kept.
    const TrafficEntry& at(qsizetype index) const;
    // Entries pushed out since the last clear.
    qint64 dropped() const { return m_dropped; }

private:
    QList<TrafficEntry> m_entries;
    qsizetype m_first = 0;
    qsizetype m_count = 0;
    qint64 m_dropped = 0;
};
