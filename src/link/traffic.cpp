#include "traffic.h"

#include <QCoreApplication>

QString DirectionText(TrafficEntry::Direction direction) {
    return QString::fromUtf8(direction == TrafficEntry::Direction::Sent
                                 ? QT_TRANSLATE_NOOP("Traffic", "送出")
                                 : QT_TRANSLATE_NOOP("Traffic", "接收"));
}

QString EscapedBytes(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            text += QStringLiteral("\\\\");
        else if (byte >= 0x20 && byte < 0x7F)
            text += QChar(byte);
        else
            text += QStringLiteral("\\x") +
                    QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return text;
}

QString TrafficTime(const QDateTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

TrafficRing::TrafficRing(qsizetype capacity) : m_entries(qMax<qsizetype>(capacity, 1)) {}

void TrafficRing::append(TrafficEntry entry) {
    const qsizetype slot = (m_first + m_count) % m_entries.size();
    m_entries[slot] = std::move(entry);
    if (m_count < m_entries.size()) {
        ++m_count;
        return;
    }
    m_first = (m_first + 1) % m_entries.size();
    ++m_dropped;
}

void TrafficRing::clear() {
    m_first = 0;
    m_count = 0;
    m_dropped = 0;
    // The slots keep their storage; they are overwritten as entries come.
}

const TrafficEntry& TrafficRing::at(qsizetype index) const {
    return m_entries.at((m_first + index) % m_entries.size());
}
