#pragma once

#include "traffic.h"

#include <QString>

// The name the program shows for a register: the label of its row on a
// parameter page where it has one, otherwise its mnemonic from the register
// tables; empty for a register the program knows no name for.
QString RegisterCaption(int address);

// The decoded column of the traffic window, in the interface language:
// "讀取 0x30 控制模式", "寫入 0x80 = 0x0B01", "回覆 0001", …
QString TrafficText(const TrafficMeaning& meaning);
