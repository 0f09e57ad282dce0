#include "alarms.h"

#include "frames.h"
#include "lineengine.h"

#include <QCoreApplication>

namespace {

// Codes 7 and 10 and everything from 15 up have no text.
const char* const kAlarmTexts[15] = {
    QT_TRANSLATE_NOOP("Alarms", "正常"),
    QT_TRANSLATE_NOOP("Alarms", "主迴路電壓不足"),
    QT_TRANSLATE_NOOP("Alarms", "回生異常(電壓過高)"),
    QT_TRANSLATE_NOOP("Alarms", "過負載"),
    QT_TRANSLATE_NOOP("Alarms", "IPM異常"),
    QT_TRANSLATE_NOOP("Alarms", "編碼器異常(ABZ)"),
    QT_TRANSLATE_NOOP("Alarms", "溫度異常(Over heat)"),
    nullptr,
    QT_TRANSLATE_NOOP("Alarms", "記憶體異常"),
    QT_TRANSLATE_NOOP("Alarms", "緊急停止"),
    nullptr,
    QT_TRANSLATE_NOOP("Alarms", "位置偏差過大"),
    QT_TRANSLATE_NOOP("Alarms", "過速度"),
    QT_TRANSLATE_NOOP("Alarms", "CPU異常"),
    QT_TRANSLATE_NOOP("Alarms", "驅動禁止異常"),
};

constexpr int kFirstHistoryEntry = 81; // register 0x80
constexpr int kEndHistoryEntry = 86;   // one past register 0x84

} // namespace

std::optional<QString> AlarmText(int code) {
    if (code < 0 || code >= 15 || !kAlarmTexts[code])
        return std::nullopt;
    return QCoreApplication::translate("Alarms", kAlarmTexts[code]);
}

AlarmHistory::AlarmHistory(LineState& line, LineEngine& engine, const RegisterTables& tables,
                           QTimer& pollingTimer, AlarmView& view, QObject* parent)
    : QObject(parent), m_line(line), m_engine(engine), m_tables(tables),
      m_pollingTimer(pollingTimer), m_view(view) {
    Timer4.setObjectName(QStringLiteral("Timer4"));
    Timer4.setTimerType(Qt::PreciseTimer);
    Timer4.setInterval(20);
    connect(&Timer4, &QTimer::timeout, this, &AlarmHistory::Timer4_Timer);
}

void AlarmHistory::Alarm_State_Click() {
    // A transfer owns the line; choosing the command again during the
    // history read itself starts the read over.
    if (m_line.SequenceRunning && !Timer4.isActive())
        return;
    m_line.SequenceRunning = true;
    m_view.sequenceStateChanged();
    m_pollingTimer.stop();
    Timer4.start();
    // The first read waits for whatever the polling asked last to come in.
    m_engine.beginStep();
    m_engine.takeOver();
    m_engine.request(m_tables.RegisterTable[kFirstHistoryEntry].ReadFrame);
    HistoryIndex = kFirstHistoryEntry;
    HistorySlot = 1;
}

void AlarmHistory::Timer4_Timer() {
    m_engine.beginStep();
    if (HistoryIndex >= kEndHistoryEntry) {
        // The reply to the last read is left to the first polling tick.
        m_view.showAlarmWindow();
        for (int slot = 1; slot <= 10; ++slot)
            ShowHistoryEntry(AlarmHistorySlots[static_cast<std::size_t>(slot)], slot - 1);
        m_pollingTimer.start();
        Timer4.stop();
        m_line.SequenceRunning = false;
        m_view.sequenceStateChanged();
        emit historyRead(QList<int>(AlarmHistorySlots.begin() + 1, AlarmHistorySlots.begin() + 11));
        return;
    }
    const QString& frame = m_tables.RegisterTable[HistoryIndex].ReadFrame;
    const std::optional<QString> reply = m_engine.take(frame);
    if (!reply) {
        m_engine.request(frame);
        return;
    }
    // The low byte holds the more recent alarm of the pair.
    AlarmHistorySlots[static_cast<std::size_t>(HistorySlot++)] = int(HexToNumber(reply->mid(3, 2)));
    AlarmHistorySlots[static_cast<std::size_t>(HistorySlot++)] = int(HexToNumber(reply->mid(1, 2)));
    ++HistoryIndex;
    // Past the last register this reads 0x85, whose reply nobody takes.
    m_engine.request(m_tables.RegisterTable[HistoryIndex].ReadFrame);
}

void AlarmHistory::ShowHistoryEntry(int code, int row) {
    if (const auto text = AlarmText(code))
        m_view.setHistoryRow(row, *text);
}

void AlarmHistory::Command2_Click() {
    // Nothing may be sent while another sequence owns the line.
    if (m_line.SequenceRunning)
        return;
    for (int row = 0; row < 10; ++row)
        m_view.setHistoryRow(row, *AlarmText(0));
    for (int address = 0x80; address <= 0x84; ++address)
        m_engine.sendUnanswered(WriteFrameFor(address, 0));
}
