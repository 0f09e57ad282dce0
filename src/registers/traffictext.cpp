/*
 * Turns decoded traffic into the text of the traffic window and supplies the register names it
 * shows. The names are collected once, on first use, from freshly built register tables and the
 * parameter field table: page row labels and mnemonics, both keyed by register address.
 * RegisterCaption prefers the label, and TrafficText attaches the caption only to read lines.
 */
#include "traffictext.h"

#include "parameterfields.h"
#include "registertables.h"

#include <QCoreApplication>
#include <QHash>

namespace {

struct Names {
    // Row labels of the parameter pages (source texts) by address.
    QHash<int, const char*> labels;
    // Mnemonics by address, parameter table first.
    QHash<int, QString> mnemonics;
};

// Reads the first four characters as hexadecimal, which suits both "0030 " and "0002H"; text that
// does not parse gives 0.
int addressOf(const RegisterRecord& record) {
    return record.AddressText.left(4).toInt(nullptr, 16);
}

Names buildNames() {
    RegisterTables tables;
    BuildRegisterTables(tables);
    Names names;
    // Entry 0 stands for "no second register" here. Where two boxes name the same address,
    // QHash::insert keeps the name of the later box.
    for (int box = 0; box <= kFieldCount; ++box) {
        const ParameterField& field = FieldOfBox(box);
        for (int entry : {field.lowEntry, field.highEntry})
            if (entry != 0)
                names.labels.insert(addressOf(tables.MonitorTable[entry]), field.name);
    }
    for (int index = MonitorTableT::first; index <= MonitorTableT::last; ++index) {
        const RegisterRecord& record = tables.MonitorTable[index];
        names.mnemonics.insert(addressOf(record), record.RegisterName.trimmed());
    }
    // Where both tables name a register the parameter table's name is kept.
    for (int index = RegisterTableT::first; index <= RegisterTableT::last; ++index) {
        const RegisterRecord& record = tables.RegisterTable[index];
        // Inserting second replaces the monitor name for every address from 0x30 to 0xAF, even
        // with an empty one. Addresses below 0x30 keep their monitor mnemonic. Trimming drops
        // padding such as the trailing space of "DB_V ".
        names.mnemonics.insert(addressOf(record), record.RegisterName.trimmed());
    }
    return names;
}

const Names& names() {
    // Built on the first call and kept from then on; C++ runs this initialization once, even if
    // the first calls come concurrently.
    static const Names built = buildNames();
    return built;
}

// Zero-filled to at least `digits` uppercase digits; a wider value is not cut, e.g. 0x1234 with 2
// digits stays "1234".
QString hex(quint32 value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// "讀取 0x30 控制模式", or without the name where none is known.
QString withName(const QString& text, int address) {
    const QString name = RegisterCaption(address);
    return name.isEmpty() ? text : text + QLatin1Char(' ') + name;
}

// "回覆 0001（另 1 則）": a piece that brought more replies than one.
QString withFurther(const QString& text, int further) {
    return further == 0
               ? text
               : text + QCoreApplication::translate("TrafficText", "（另 %1 則）").arg(further);
}

} // namespace

QString RegisterCaption(int address) {
    // An address without a label gives null here, and an address with no known name gives an empty
    // mnemonic.
    if (const char* label = names().labels.value(address))
        return FieldText(label);
    return names().mnemonics.value(address);
}

QString TrafficText(const TrafficMeaning& meaning) {
    using Kind = TrafficMeaning::Kind;
    const QString address = QStringLiteral("0x") + hex(static_cast<quint32>(meaning.address), 2);
    switch (meaning.kind) {
    case Kind::Read:
        return withName(QCoreApplication::translate("TrafficText", "讀取 %1").arg(address),
                        meaning.address);
    case Kind::LongRead:
        // Shows both registers of the pair, e.g. address 0x06 gives "讀取 0x06/0x07".
        return withName(QCoreApplication::translate("TrafficText", "讀取 %1/0x%2")
                            .arg(address, hex(static_cast<quint32>(meaning.address) + 1, 2)),
                        meaning.address);
    case Kind::Write:
        return QCoreApplication::translate("TrafficText", "寫入 %1 = 0x%2")
            .arg(address, hex(meaning.value, 4));
    case Kind::Reply:
        return withFurther(
            QCoreApplication::translate("TrafficText", "回覆 %1").arg(hex(meaning.value, 4)),
            meaning.further);
    case Kind::LongReply:
        return withFurther(
            QCoreApplication::translate("TrafficText", "回覆 %1").arg(hex(meaning.value, 8)),
            meaning.further);
    case Kind::Acknowledge:
        // `further` counts the extra acknowledgements, so the number shown is one more: further 2
        // gives "確認 ×3".
        return meaning.further > 0
                   ? QCoreApplication::translate("TrafficText", "確認 ×%1").arg(meaning.further + 1)
                   : QCoreApplication::translate("TrafficText", "確認");
    case Kind::Partial:
        return QCoreApplication::translate("TrafficText", "回覆未完");
    case Kind::Echo:
        return QCoreApplication::translate("TrafficText", "回音（轉接器送回的命令）");
    case Kind::Unknown:
        break;
    }
    // Unknown, and any value outside the listed kinds, ends up here.
    return QCoreApplication::translate("TrafficText", "無法辨識");
}
