#include "iosignals.h"

#include "registertables.h"

const SignalWord& InputSignals() {
    static const SignalWord word{MonitorEntry::Inputs,
                                 193,
                                 true,
                                 {
                                     {" 伺服激磁信號", 1},
                                     {" 警報重設", 2},
                                     {" ABS編碼器清除", 8},
                                     {" 指令脈衝禁止", 13},
                                     {" 控制模式選擇", 12},
                                     {" 清除Error Counter", 7},
                                     {" P/PI切換", 3},
                                     {" CCW驅動禁止", 4},
                                     {" CW驅動禁止", 5},
                                     {" 外部轉矩限制", 6},
                                     {" 內部速度選擇 1", 10},
                                     {" 內部速度選擇 2", 11},
                                     {" 緊急停止", 9},
                                 }};
    return word;
}

const SignalWord& OutputSignals() {
    static const SignalWord word{MonitorEntry::Outputs,
                                 155,
                                 false,
                                 {
                                     {" 伺服警報", 2},
                                     {" 零速度檢出", 3},
                                     {" 定位完成", 4},
                                     {" 伺服Ready", 1},
                                     {" 警報碼0/扭力限制中", 5},
                                     {" 警報碼1/P動作中", 6},
                                     {" 警報碼2/停止中 ", 7},
                                     {" 警報碼3/GATE OFF", 8},
                                 }};
    return word;
}

QList<SignalState> DecodeSignals(int entry, quint32 w) {
    const SignalWord* word = entry == MonitorEntry::Inputs    ? &InputSignals()
                             : entry == MonitorEntry::Outputs ? &OutputSignals()
                                                              : nullptr;
    QList<SignalState> states;
    if (!word)
        return states;
    for (int bit = 0; bit < word->bits.size(); ++bit) {
        const bool set = (w >> bit) & 1u;
        const bool on = set == word->onWhenSet;
        states.append({word->firstLabel + bit,
                       on ? QStringLiteral("ON    ") : QStringLiteral("OFF   "), on});
    }
    return states;
}
