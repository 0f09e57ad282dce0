/*
 * Holds the drive's two signal words as static tables, one row per bit from bit 0 up, giving each
 * bit a translatable name and its row on the I/O page. It also turns a raw word read from
 * MonitorTable into one ON/OFF state per listed bit, with the bit's Label1 index.
 */
#include "iosignals.h"

#include "registertables.h"

#include <QCoreApplication>

const SignalWord& InputSignals() {
    // Inputs start at label 193, and a bit is ON when it is set.
    static const SignalWord word{MonitorEntry::Inputs,
                                 193,
                                 true,
                                 {
                                     {QT_TRANSLATE_NOOP("IoSignals", " 伺服激磁信號"), 1},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 警報重設"), 2},
                                     {QT_TRANSLATE_NOOP("IoSignals", " ABS編碼器清除"), 8},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 指令脈衝禁止"), 13},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 控制模式選擇"), 12},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 清除Error Counter"), 7},
                                     {QT_TRANSLATE_NOOP("IoSignals", " P/PI切換"), 3},
                                     {QT_TRANSLATE_NOOP("IoSignals", " CCW驅動禁止"), 4},
                                     {QT_TRANSLATE_NOOP("IoSignals", " CW驅動禁止"), 5},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 外部轉矩限制"), 6},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 內部速度選擇 1"), 10},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 內部速度選擇 2"), 11},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 緊急停止"), 9},
                                 }};
    return word;
}

const SignalWord& OutputSignals() {
    // Outputs start at label 155, and a bit is ON when it is clear.
    static const SignalWord word{MonitorEntry::Outputs,
                                 155,
                                 false,
                                 {
                                     {QT_TRANSLATE_NOOP("IoSignals", " 伺服警報"), 2},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 零速度檢出"), 3},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 定位完成"), 4},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 伺服Ready"), 1},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 警報碼0/扭力限制中"), 5},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 警報碼1/P動作中"), 6},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 警報碼2/停止中 "), 7},
                                     {QT_TRANSLATE_NOOP("IoSignals", " 警報碼3/GATE OFF"), 8},
                                 }};
    return word;
}

QString SignalName(const SignalRow& row) {
    // The tables only mark names with QT_TRANSLATE_NOOP; they are translated here, in the same
    // "IoSignals" context.
    return QCoreApplication::translate("IoSignals", row.name);
}

QList<SignalState> DecodeSignals(int entry, quint32 w) {
    const SignalWord* word = entry == MonitorEntry::Inputs    ? &InputSignals()
                             : entry == MonitorEntry::Outputs ? &OutputSignals()
                                                              : nullptr;
    QList<SignalState> states;
    // An entry other than the two words gives an empty list, so nothing is shown.
    if (!word)
        return states;
    for (int bit = 0; bit < word->bits.size(); ++bit) {
        // Only as many low bits as the word has rows are looked at; higher bits are ignored.
        const bool set = (w >> bit) & 1u;
        // For outputs, w = 1 sets bit 0, so it shows OFF, and leaves bit 1 clear, so it shows ON.
        const bool on = set == word->onWhenSet;
        // Both captions are padded with spaces to six characters.
        states.append({word->firstLabel + bit,
                       on ? QStringLiteral("ON    ") : QStringLiteral("OFF   "), on});
    }
    return states;
}
