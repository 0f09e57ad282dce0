/*
 * Holds the static description of the parameter pages and the lookups over it. kFields has one row
 * per box in each page's top-to-bottom order, giving its tab, its MonitorTable entries and its key
 * options. Boxes 1 to 41 appear once each, plus kText5, for 42 rows. kRanges gives the limits and
 * refusal message by field index, and kPages gives each parameter page's captions and two colours.
 * Every lookup scans its table linearly, and the order BoxesOfTab returns is the order NextBox
 * cycles through.
 */
#include "parameterfields.h"

#include <QCoreApplication>

#include <array>

namespace {

// Row order within a tab is the page's top-to-bottom order.
const std::array<ParameterField, 42> kFields = {{
    // Speed page
    {1, 4, QT_TRANSLATE_NOOP("ParameterFields", "內部指令速度一"), 5, "-3000 ~ 3000 (rpm) ", 16, 0,
     true, false},
    {2, 4, QT_TRANSLATE_NOOP("ParameterFields", "內部指令速度二"), 5, "-3000 ~ 3000 (rpm)", 17, 0,
     true, false},
    {3, 4, QT_TRANSLATE_NOOP("ParameterFields", "內部指令速度三"), 5, "-3000 ~ 3000 (rpm)", 18, 0,
     true, false},
    {4, 4, QT_TRANSLATE_NOOP("ParameterFields", "零速度檢出時動作"), 1, "0 ~ 1", 19, 0, false,
     false},
    {5, 4, QT_TRANSLATE_NOOP("ParameterFields", "加減速限制"), 1, "0 ~ 2", 20, 0, false, false},
    {6, 4, QT_TRANSLATE_NOOP("ParameterFields", "速度平滑時間常數"), 4, "1 ~ 9999 (ms)", 21, 0,
     false, false},
    {7, 4, QT_TRANSLATE_NOOP("ParameterFields", "直線加減速時間常數"), 4, "1 ~ 9999 (ms)", 22, 0,
     false, false},
    {8, 4, QT_TRANSLATE_NOOP("ParameterFields", "速度比例增益"), 4, "10 ~ 1000", 23, 0, false,
     false},
    {9, 4, QT_TRANSLATE_NOOP("ParameterFields", "速度積分時間常數"), 4, "1 ~ 1000 (ms)", 24, 0,
     false, false},
    {kText5, 4, QT_TRANSLATE_NOOP("ParameterFields", "零速度/煞車輸出切換"), 0, "0 ~ 1", 39, 0,
     false, false},
    {10, 4, QT_TRANSLATE_NOOP("ParameterFields", "零速度判定值"), 4, "0 ~ 3000 (rpm)", 25, 0, false,
     false},
    {11, 4, QT_TRANSLATE_NOOP("ParameterFields", "外部速度指令比例值"), 4, "100 ~ 5000 (rpm/10V)",
     26, 0, false, false},
    {12, 4, QT_TRANSLATE_NOOP("ParameterFields", "外部速度指令offset"), 6, "-9.999 ~ 9.999 (V)", 27,
     0, true, true},
    // Torque page
    {27, 5, QT_TRANSLATE_NOOP("ParameterFields", "扭力指令時間常數"), 5, "0 ~ 10000 (rpm)", 42, 0,
     false, false},
    {28, 5, QT_TRANSLATE_NOOP("ParameterFields", "外部扭力指令比例"), 3, "30 ~ 300 (%/10V)", 43, 0,
     false, false},
    {29, 5, QT_TRANSLATE_NOOP("ParameterFields", "外部扭力指令offset"), 6, "-9.999 ~ 9.999 (V)", 44,
     0, true, true},
    {30, 5, QT_TRANSLATE_NOOP("ParameterFields", "內部速度限制一"), 4, "0 ~ 3000 (rpm)", 45, 0,
     false, false},
    {31, 5, QT_TRANSLATE_NOOP("ParameterFields", "內部速度限制二"), 4, "0 ~ 3000 (rpm)", 46, 0,
     false, false},
    {32, 5, QT_TRANSLATE_NOOP("ParameterFields", "內部速度限制三"), 4, "0 ~ 3000 (rpm)", 47, 0,
     false, false},
    // Position page
    {33, 3, QT_TRANSLATE_NOOP("ParameterFields", "脈波輸入信號型式"), 1, "0 ~ 2", 48, 0, false,
     false},
    {34, 3, QT_TRANSLATE_NOOP("ParameterFields", "電子齒輪比(分子)"), 5, "1 ~ 50000 ", 49, 50,
     false, false},
    {35, 3, QT_TRANSLATE_NOOP("ParameterFields", "電子齒輪比(分母)"), 5, "1 ~ 50000 ", 51, 52,
     false, false},
    {36, 3, QT_TRANSLATE_NOOP("ParameterFields", "定位完成範圍"), 5, "0 ~ 50000 (pulse)", 53, 54,
     false, false},
    {37, 3, QT_TRANSLATE_NOOP("ParameterFields", "正轉最大偏差極限"), 6, "1 ~ 500000 (pulse)", 55,
     56, false, false},
    {38, 3, QT_TRANSLATE_NOOP("ParameterFields", "反轉最大偏差極限"), 7, "-500000 ~ -1 (pulse)", 57,
     58, true, false},
    {39, 3, QT_TRANSLATE_NOOP("ParameterFields", "位置增益值"), 3, "0 ~ 500", 59, 0, false, false},
    {40, 3, QT_TRANSLATE_NOOP("ParameterFields", "前饋增益值"), 3, "0 ~ 100", 60, 0, false, false},
    {41, 3, QT_TRANSLATE_NOOP("ParameterFields", "位置平滑參數"), 4, "0 ~ 9999 (ms)", 61, 0, false,
     false},
    // System page
    {13, 2, QT_TRANSLATE_NOOP("ParameterFields", "控制模式"), 1, "0 ~ 2", 28, 0, false, false},
    {24, 2, QT_TRANSLATE_NOOP("ParameterFields", "零速度/煞車輸出切換"), 1, "0 ~ 1", 39, 0, false,
     false},
    {14, 2, QT_TRANSLATE_NOOP("ParameterFields", "煞車動作時間"), 5, "-2000 ~ 2000 (ms)", 29, 0,
     true, false},
    {15, 2, QT_TRANSLATE_NOOP("ParameterFields", "馬達正/逆轉切換"), 1, "0 ~ 7", 30, 0, false,
     false},
    {16, 2, QT_TRANSLATE_NOOP("ParameterFields", "編碼器輸出分週比"), 2, "1 ~ 63", 31, 0, false,
     false},
    {17, 2, QT_TRANSLATE_NOOP("ParameterFields", "類比出力監控選擇"), 1, "0 ~ 4", 32, 0, false,
     false},
    {18, 2, QT_TRANSLATE_NOOP("ParameterFields", "到達判定速度"), 4, "0 ~ 3000 (rpm)", 33, 0, false,
     false},
    {19, 2, QT_TRANSLATE_NOOP("ParameterFields", "動態式煞車"), 1, "0 ~ 1", 34, 0, false, false},
    {20, 2, QT_TRANSLATE_NOOP("ParameterFields", "驅動禁止時動作"), 1, "0 ~ 1", 35, 0, false,
     false},
    {21, 2, QT_TRANSLATE_NOOP("ParameterFields", "CCW內部扭力限制值"), 3, "0 ~ 300 (%)", 36, 0,
     false, false},
    {22, 2, QT_TRANSLATE_NOOP("ParameterFields", "CW內部扭力限制值"), 4, "-300 ~ 0 (%)", 37, 0,
     true, false},
    {23, 2, QT_TRANSLATE_NOOP("ParameterFields", "回生阻抗保護位準"), 4, "0 ~ 100.0 (%)", 38, 0,
     false, true},
    {25, 2, QT_TRANSLATE_NOOP("ParameterFields", "驅動器示別碼"), 2, "0 ~ 15", 40, 0, false, false},
    {26, 2, QT_TRANSLATE_NOOP("ParameterFields", "電子溫度偵測LEVEL"), 3, "0 ~ 150 (%)", 41, 0,
     false, false},
}};

// Ranges by field index 1..41.
const std::array<FieldRange, 42> kRanges = {{
    {0, 0, false, ""}, // no field 0
    {-3000, 3000, true, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 -3000 ~ 3000")},
    {-3000, 3000, true, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 -3000 ~ 3000")},
    {-3000, 3000, true, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 -3000 ~ 3000")},
    {0, 1, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 1")},
    {0, 2, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 2")},
    {1, 9999, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 1 ~ 9999")},
    {1, 9999, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 1 ~ 9999")},
    {10, 1000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 10 ~ 1000")},
    {1, 1000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 1 ~ 1000")},
    {0, 3000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 3000")}, // 10
    {100, 5000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 100 ~ 5000")},
    {-9.999, 9.999, true,
     QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 -9.999 ~ 9.999")},
    {0, 2, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 2")},
    {-2000, 2000, true, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 -2000 ~ 2000")},
    {0, 7, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 7 ")},
    {1, 63, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 1 ~ 63 ")},
    {0, 4, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 4")},
    {0, 3000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 3000")},
    {0, 1, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 1")},
    {0, 1, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 1")}, // 20
    {0, 300, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 300")},
    {-300, 0, true, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 -300 ~ 0")},
    {0, 100, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 100")},
    {0, 1, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 1")},
    {0, 15, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 15")},
    {0, 150, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 150")},
    {0, 10000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 10000")},
    {30, 300, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 30 ~ 300")},
    {-9.999, 9.999, true,
     QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 -9.999 ~ 9.999")},
    {0, 3000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 3000")}, // 30
    {0, 3000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 3000")},
    {0, 3000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 3000")},
    {0, 2, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 2")},
    {1, 50000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 1 ~ 50000")},
    {1, 50000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 1 ~ 50000")},
    {0, 50000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 50000")},
    {1, 500000, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 1 ~ 500000")},
    {-500000, -1, true, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 -500000 ~ -1")},
    {0, 500, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 500")},
    {0, 100, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 100")}, // 40
    {0, 9999, false, QT_TRANSLATE_NOOP("ParameterFields", "請確定輸入的值介於 0 ~ 9999")},
}};

// One design per parameter page, in tab order 2 to 5, so PageDesign finds a page at index tab − 2.
const std::array<ParameterPageDesign, 4> kPages = {{
    {2, QT_TRANSLATE_NOOP("ParameterFields", "系統參數名稱"),
     QT_TRANSLATE_NOOP("ParameterFields", "系統參數"), QColor(192, 255, 192),
     QColor(128, 255, 128)},
    {3, QT_TRANSLATE_NOOP("ParameterFields", "位置參數名稱"),
     QT_TRANSLATE_NOOP("ParameterFields", "位置參數"), QColor(192, 255, 255), QColor(0, 255, 255)},
    {4, QT_TRANSLATE_NOOP("ParameterFields", "速度參數名稱"),
     QT_TRANSLATE_NOOP("ParameterFields", "速度參數"), QColor(255, 255, 192),
     QColor(255, 255, 128)},
    {5, QT_TRANSLATE_NOOP("ParameterFields", "扭力參數名稱"),
     QT_TRANSLATE_NOOP("ParameterFields", "扭力參數"), QColor(192, 192, 255),
     QColor(128, 128, 255)},
}};

} // namespace

QString FieldText(const char* source) {
    // The context is the one QT_TRANSLATE_NOOP marks the table strings with. Those macros only
    // mark the text, and the translation happens here when the text is asked for.
    return QCoreApplication::translate("ParameterFields", source);
}

const ParameterField& FieldOfBox(int box) {
    // Text5 has its own row on the speed page, so FieldOfBox(kText5) gives that row, which reads
    // entry 39.
    for (const ParameterField& field : kFields)
        if (field.box == box)
            return field;
    // A box found in no row gets the first row, the speed page's box 1, rather than an error.
    return kFields.front();
}

QList<int> BoxesOfTab(int tab) {
    QList<int> boxes;
    // Boxes come in table order, so the system page runs 13, 24, 14, … and the speed page puts
    // Text5 between 9 and 10. A tab with no rows, such as 0, 1 or 6, gives an empty list.
    for (const ParameterField& field : kFields)
        if (field.tab == tab)
            boxes << field.box;
    return boxes;
}

const ParameterPageDesign& PageDesign(int tab) {
    // at() throws std::out_of_range for a tab outside 2 to 5.
    return kPages.at(static_cast<std::size_t>(tab - 2));
}

const FieldRange& RangeOf(int fieldIndex) {
    return kRanges.at(static_cast<std::size_t>(fieldIndex));
}

int ScaleOf(int fieldIndex) {
    // The factor matches the decimals of each fractional range: three for 12 and 29 (9.999 × 1000
    // = 9999) and one for 23 (100.0 × 10 = 1000). Whole-number fields scale by 1.
    return fieldIndex == 12 || fieldIndex == 29 ? 1000 : fieldIndex == 23 ? 10 : 1;
}

// A field spanning two registers, boxes 34 to 38 with entries 49 to 58 in pairs, is found only by
// its high entry. Its low entry therefore gives nullopt, and PageRefresh holds that reply: entry
// 49 matches no row, and entry 50 gives box 34. Text5's row is skipped, so entry 39, shared by
// Text5 and box 24, maps to box 24.
std::optional<int> BoxOfEntry(int entry) {
    for (const ParameterField& field : kFields) {
        if (field.box == kText5)
            continue;
        // A highEntry of 0 marks a one-register field, which is matched on lowEntry alone.
        if (field.highEntry ? field.highEntry == entry : field.lowEntry == entry)
            return field.box;
    }
    // No row uses an entry below 16, so entries 0 to 15 give nullopt as well.
    return std::nullopt;
}
