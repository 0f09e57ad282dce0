#include "monitorrecording.h"

#include "csvfile.h"
#include "systemerror.h"

MonitorRecording::MonitorRecording(Clock clock, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)) {}

QStringList MonitorRecording::header(const QList<int>& channels) {
    QStringList fields{tr("時間")};
    for (int channel : channels)
        fields << tr("%1 [%2]").arg(ChannelCaption(channel),
                                    QString::fromUtf8(Channel(channel).unit).trimmed());
    return fields;
}

std::optional<QString> MonitorRecording::start(const QString& path, const QList<int>& channels) {
    Q_ASSERT(!channels.isEmpty());
    stop();
    if (auto reason = NotARegularFile(path))
        return reason;
    m_file.setFileName(path);
    // Unbuffered: every row reaches the system at once, and a full disk is
    // noticed at the row that does not fit.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return SystemReason(m_file.errorString());
    m_channels = channels;
    m_written = 0;
    m_rows = 0;
    if (!append(kUtf8Bom + CsvRow(header(m_channels)))) {
        const QString reason = SystemReason(m_file.errorString());
        m_file.close();
        return reason;
    }
    emit changed();
    return std::nullopt;
}

void MonitorRecording::stop() {
    if (!m_file.isOpen())
        return;
    m_file.close();
    emit changed();
}

void MonitorRecording::record(const MonitorRound& round) {
    if (!m_file.isOpen())
        return;
    QStringList fields;
    fields.reserve(1 + m_channels.size());
    for (int channel : m_channels) {
        const QString& value = round.values.at(static_cast<std::size_t>(channel));
        if (value.isEmpty())
            return;
        fields << value;
    }
    fields.prepend(m_clock().toString(Qt::ISODateWithMs));
    if (!append(CsvRow(fields))) {
        const QString reason = SystemReason(m_file.errorString());
        // A row cut short by a full disk would be read as a row of its own.
        m_file.resize(m_written);
        m_file.close();
        emit changed();
        emit failed(reason);
        return;
    }
    ++m_rows;
    emit changed();
}

// A write the system takes only in part is continued; the next attempt then
// reports the system's reason.
bool MonitorRecording::append(const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    m_written += done;
    return true;
}
