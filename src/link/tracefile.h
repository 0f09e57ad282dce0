#pragma once

#include "traffic.h"

#include <QFile>
#include <QObject>

#include <functional>

class SerialSession;

// The trace of the line in a text file: every frame sent and every piece
// received, one line each,
//   2024-05-01T10:00:00.123 送出 R502E9
// in UTF-8, the bytes escaped as in the traffic window; what the line engine
// found out about the line (an echoing adapter) as a 註記 line. Each line is flushed
// as it is written, so a trace survives a crash of the program. A failing
// write ends the trace with one warning on the standard error. The program
// and qxctl trace their session's tap; the simulated drive writes its own
// side of the line in the same form, so the two can be laid side by side.
class TraceFile : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit TraceFile(Clock clock = &QDateTime::currentDateTime, QObject* parent = nullptr);
    // Traces what the session's tap reports.
    explicit TraceFile(SerialSession& session, Clock clock = &QDateTime::currentDateTime,
                       QObject* parent = nullptr);

    // Creates (or empties) the file; false with errorString() when it cannot.
    bool open(const QString& path);
    QString errorString() const { return m_file.errorString(); }
    // The file is open and every line so far has been written.
    bool tracing() const { return m_file.isOpen(); }
    // One line, when the file is open.
    void write(TrafficEntry::Direction direction, const QByteArray& bytes);
    // One line with a remark about the line, e.g.
    //   2024-05-01T10:00:00.123 註記 轉接器把送出的每個命令原樣送回…
    void note(const QString& text);

private:
    void writeLine(const QString& word, const QString& text);

    Clock m_clock;
    QFile m_file;
};
