/*
 * Writes one timestamped text line per traffic event into a QFile. The session constructor
 * connects the session's frameSent, pieceReceived and noted signals to write() and note(). Both of
 * those end in writeLine(), which does nothing until open() succeeds. After the first failed write
 * or flush the file is closed, so tracing() turns false and later lines are dropped.
 */
#include "tracefile.h"

#include "serialsession.h"

#include <QCoreApplication>

#include <cstdio>

// The clock is injected so the timestamps can be fixed rather than taken from the system time.
TraceFile::TraceFile(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {}

TraceFile::TraceFile(SerialSession& session, Clock clock, QObject* parent)
    : TraceFile(std::move(clock), parent) {
    connect(&session, &SerialSession::frameSent, this,
            [this](const QByteArray& frame) { write(TrafficEntry::Direction::Sent, frame); });
    connect(&session, &SerialSession::pieceReceived, this,
            [this](const QByteArray& piece) { write(TrafficEntry::Direction::Received, piece); });
    connect(&session, &SerialSession::noted, this, &TraceFile::note);
}

bool TraceFile::open(const QString& path) {
    m_file.setFileName(path);
    // Truncate empties an earlier trace at the same path, and Text mode writes each "\n" as the
    // platform's line end.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void TraceFile::write(TrafficEntry::Direction direction, const QByteArray& bytes) {
    writeLine(DirectionText(direction), EscapedBytes(bytes));
}

void TraceFile::note(const QString& text) {
    writeLine(DirectionText(TrafficEntry::Direction::Note), text);
}

void TraceFile::writeLine(const QString& word, const QString& text) {
    if (!m_file.isOpen())
        return;
    const QString line =
        QStringLiteral("%1 %2 %3\n")
            .arg(m_clock().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), word, text);
    if (m_file.write(line.toUtf8()) < 0 || !m_file.flush()) {
        std::fprintf(stderr, "%s: writing the trace %s failed (%s); the trace ends here\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(m_file.fileName()),
                     qPrintable(m_file.errorString()));
        // Closing makes the isOpen() check above drop every later line, so the warning is printed
        // only once.
        m_file.close();
    }
}
