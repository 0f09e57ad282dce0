#pragma once

#include "linestate.h"
#include "registertables.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <optional>

class LineEngine;

// The display text of an alarm code; codes without one leave their target as it was.
std::optional<QString> AlarmText(int code);

// What the alarm history asks of the window.
class AlarmView {
public:
    virtual ~AlarmView() = default;
    // Shows the alarm window (modeless), creating it on first use.
    virtual void showAlarmWindow() = 0;
    // Row 0..9 of the alarm window.
    virtual void setHistoryRow(int row, const QString& text) = 0;
    // A sequence that owns the line started or ended.
    virtual void sequenceStateChanged() = 0;
};

// Reads the ten-entry alarm history from registers 0x80..0x84 on Timer4 while
// the status polling (Timer1) is stopped, and clears it in the drive.
class AlarmHistory : public QObject {
    Q_OBJECT
public:
    AlarmHistory(LineState& line, LineEngine& engine, const RegisterTables& tables,
                 QTimer& pollingTimer, AlarmView& view, QObject* parent = nullptr);

    void Alarm_State_Click();
    void Timer4_Timer();
    // The alarm window's "清除": every row reads "正常" and the five history
    // registers are written with 0000, back to back.
    void Command2_Click();

    QTimer Timer4;

    // Slot n (1..10) is row n of the alarm window; slot 0 is unused.
    std::array<int, 12> AlarmHistorySlots{};

signals:
    // The history has been read: the ten codes, the most recent first.
    void historyRead(const QList<int>& codes);

private:
    void ShowHistoryEntry(int code, int row);

    LineState& m_line;
    LineEngine& m_engine;
    const RegisterTables& m_tables;
    QTimer& m_pollingTimer;
    AlarmView& m_view;
    int HistoryIndex = 81;
    int HistorySlot = 1;
};
