#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// Box numbers: 1..41 are Text1(1)..Text1(41); 0 is Text5, the speed page's
// second box for the register that Text1(24) edits on the system page.
constexpr int kText5 = 0;
constexpr int kFieldCount = 41;

// One row of a parameter page.
struct ParameterField {
    int box;
    int tab;
    const char* name;       // name label
    int maxLength;          // 0: no limit
    const char* rangeLabel; // range column text
    int lowEntry;           // MonitorTable entry (the only one for one-register fields)
    int highEntry;          // 0 for one-register fields
    bool minusKey;          // "-" may be typed
    bool pointKey;          // "." may be typed
};

// Which value a field accepts.
struct FieldRange {
    double minimum;
    double maximum;
    bool isSigned; // also refuses the texts "-" and "-0"
    const char* message;
};

struct ParameterPageDesign {
    int tab;
    const char* nameHeader;
    const char* frameName; // what a screen reader calls the page's frame
    QColor light;          // boxes and row labels
    QColor strong;         // the three header labels
};

// Field index of a box: Text5 shares index 24 with Text1(24).
constexpr int FieldIndex(int box) {
    return box == kText5 ? 24 : box;
}

// A name, header or message of these tables in the interface language.
QString FieldText(const char* source);
// The field shown in a box (0..41).
const ParameterField& FieldOfBox(int box);
// The rows of a parameter page (tab 2..5), top to bottom.
QList<int> BoxesOfTab(int tab);
const ParameterPageDesign& PageDesign(int tab);
const FieldRange& RangeOf(int fieldIndex);
// Display value times this gives the register value.
int ScaleOf(int fieldIndex);
// The box that shows MonitorTable entry `entry` on a parameter page read; for
// two-register fields the high entry names the box, the low one nothing.
std::optional<int> BoxOfEntry(int entry);
