/*
 * Handles the direct register page: keys and Enter in the address, hex and decimal boxes become R5
 * or L5 reads and W5 writes for the address typed. Each address is classed through an inclusive
 * range table; only the two readable classes are read, and the others bring a warning. A read
 * takes the engine over and flags the line as held; each DirectReplyStep then either re-requests
 * the frame or shows the reply and hands the line back by requesting the control-mode frame.
 * Writes are checked for read-only addresses and range, confirmed by the user, and sent without
 * waiting for an answer.
 */
#include "directaccess.h"

#include "frames.h"
#include "lineengine.h"
#include "prompter.h"
#include "valuecodec.h"

#include <QCoreApplication>

namespace {

struct AddressRange {
    int first;
    int last;
    AddressClass cls;
};

// Searched first to last by AddressClassOf; the ranges do not overlap, and anything above 0xAF
// matches none and is Invalid.
const AddressRange kAddressClasses[] = {
    {0x00, 0x03, AddressClass::Readable},     {0x04, 0x04, AddressClass::Reserved},
    {0x05, 0x05, AddressClass::Readable},     {0x06, 0x06, AddressClass::LongReadable},
    {0x07, 0x07, AddressClass::PairHalf},     {0x08, 0x08, AddressClass::LongReadable},
    {0x09, 0x09, AddressClass::PairHalf},     {0x0A, 0x12, AddressClass::Readable},
    {0x13, 0x13, AddressClass::LongReadable}, {0x14, 0x14, AddressClass::PairHalf},
    {0x15, 0x17, AddressClass::Readable},     {0x18, 0x27, AddressClass::Reserved},
    {0x28, 0x28, AddressClass::WriteOnly},    {0x29, 0x2F, AddressClass::Reserved},
    {0x30, 0x75, AddressClass::Readable},     {0x76, 0x7E, AddressClass::Reserved},
    {0x7F, 0x84, AddressClass::Readable},     {0x85, 0xA7, AddressClass::Reserved},
    {0xA8, 0xAF, AddressClass::Readable},
};

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString hex(qint64 value, int width) {
    return PadLeftZeros(QString::number(value, 16).toUpper(), width);
}

// Only these two classes are read and shown; WriteOnly boxes still accept a value to write.
bool isShown(AddressClass cls) {
    return cls == AddressClass::Readable || cls == AddressClass::LongReadable;
}

// Box numbers passed to DirectView to name the address, hex and decimal fields.
enum Box { AddressBox = 2, HexBox = 3, DecimalBox = 4 };

} // namespace

AddressClass AddressClassOf(int address) {
    for (const AddressRange& range : kAddressClasses)
        if (address >= range.first && address <= range.last)
            return range.cls;
    return AddressClass::Invalid;
}

QString AddressWarning(int address) {
    switch (AddressClassOf(address)) {
    case AddressClass::PairHalf:
        // A pair half names the address just below it: 0x09 warns that it belongs with H08.
        return QCoreApplication::translate("DirectAccess", "與H%1為一組,此位址不可讀取,不需更改")
            .arg(hex(address - 1, 2));
    case AddressClass::WriteOnly:
        return QCoreApplication::translate("DirectAccess", "此為唯寫位址,不可讀取");
    case AddressClass::Reserved:
        return QCoreApplication::translate("DirectAccess", "此為保留位址,無法讀取,不可更改");
    case AddressClass::Invalid:
        return QCoreApplication::translate("DirectAccess", "HB0之後為無效位址,不可讀取,不可更改");
    case AddressClass::Readable:
    case AddressClass::LongReadable:
        break;
    }
    return {};
}

bool IsReadOnlyAddress(int address) {
    // Independent of the class table: writes are refused for 0x00 to 0x12 and for 0x7F.
    return (address >= 0x00 && address <= 0x12) || address == 0x7F;
}

QString DirectHelpText() {
    const QString crlf = QStringLiteral("\r\n");
    const QString indent(5, QLatin1Char(' '));
    return QCoreApplication::translate("DirectAccess", "讀取位址設定值：") + crlf + crlf + indent +
           QCoreApplication::translate(
               "DirectAccess",
               "在輸入位址欄填入位址，顯示內容值的兩個欄位可留下空白，游標一定得放在輸入位址欄") +
           crlf +
           QCoreApplication::translate("DirectAccess",
                                       "　，按下Enter( ←┘)後，顯示內容值會顯示目前的設定值。") +
           crlf + crlf + QCoreApplication::translate("DirectAccess", "修改位址設定值：") + crlf +
           crlf + indent +
           QCoreApplication::translate(
               "DirectAccess",
               "在輸入位址欄填入位址，顯示內容值的其中一個欄位填入欲設定的值，游標一定要留在此") +
           crlf +
           QCoreApplication::translate(
               "DirectAccess", "　欄位，按下Enter( ←┘)後，會跳出詢問視窗，按\"是\"後，即做修改。");
}

DirectAccess::DirectAccess(LineState& line, LineEngine& engine, const RegisterTables& tables,
                           Prompter& prompter, DirectView& view)
    : m_line(line), m_engine(engine), m_tables(tables), m_prompter(prompter), m_view(view) {}

int DirectAccess::address() const {
    return int(HexToNumber(m_view.directText(AddressBox)));
}

QString DirectAccess::addressDigits() const {
    return PadLeftZeros(m_view.directText(AddressBox).toUpper(), 2);
}

void DirectAccess::showNotConnected() {
    m_prompter.message(tr("錯誤訊息"), tr("請確定已連線。若未連線，請連線後再重執行此功能。"),
                       Prompter::Icon::Critical);
}

void DirectAccess::KeyDown(int box, Key key) {
    // The not-connected message comes on every key, yet Escape and Delete are still handled; the
    // arrow keys act only while connected.
    if (!m_line.IsConnected)
        showNotConnected();
    if (key == Key::Escape) {
        m_view.focusTabStrip();
        return;
    }
    // Delete in a value box only marks it red, as typing does, and writeWord clears the mark; in
    // the address box it falls through and does nothing.
    if (key == Key::Delete && box != AddressBox) {
        m_view.setDirectRed(box, true);
        return;
    }
    if ((key != Key::Up && key != Key::Down) || !m_line.IsConnected)
        return;
    const int delta = key == Key::Up ? 1 : -1;
    if (box == AddressBox) {
        stepAddress(delta);
    } else if (box == HexBox) {
        stepHexValue(delta);
        m_view.setDirectRed(HexBox, true);
    } else {
        // The decimal value steps without bounds; DecimalEnter's range check applies only when it
        // is sent.
        const auto value = qint64(NumericValue(m_view.directText(DecimalBox))) + delta;
        m_view.setDirectText(DecimalBox, QString::number(value));
        m_view.setDirectRed(DecimalBox, true);
    }
}

void DirectAccess::stepAddress(int delta) {
    const int next = address() + delta;
    // Stepping below zero is ignored; a new address is written as uppercase hex and read at once,
    // so the arrow keys browse registers.
    if (next < 0)
        return;
    m_view.setDirectText(AddressBox, QString::number(next, 16).toUpper());
    AddressEnter();
}

// A 16-bit value wraps within four digits; a longer (32-bit) one within eight.
void DirectAccess::stepHexValue(int delta) {
    const QString text = m_view.directText(HexBox);
    // Width goes by the text's length: "FFFF" plus one becomes 0000, while "0000FFFF" plus one
    // becomes 00010000.
    const bool wide = text.size() > 4;
    const auto mask = wide ? qint64(0xFFFFFFFF) : qint64(0xFFFF);
    const qint64 value = (qint64(HexToNumber(text)) + delta) & mask;
    m_view.setDirectText(HexBox, hex(value, wide ? 8 : 4));
}

// Returns whether the character may be typed into the box; Enter is dispatched to the box's
// handler and then swallowed by returning false.
bool DirectAccess::KeyPress(int box, QChar character) {
    const bool enter = character == QLatin1Char('\r');
    const bool backspace = character == QLatin1Char('\b');
    if (enter) {
        if (box == AddressBox)
            AddressEnter();
        else if (box == HexBox)
            HexEnter();
        else
            DecimalEnter();
        return false;
    }
    if (box == AddressBox)
        return backspace || isHexDigit(character);
    if (box == HexBox) {
        if (isDigit(character) || backspace)
            m_view.setDirectRed(HexBox, true);
        return backspace || isHexDigit(character);
    }
    if (isDigit(character) || backspace)
        m_view.setDirectRed(DecimalBox, true);
    // The decimal box takes digits, backspace and a minus sign.
    return backspace || isDigit(character) || character == QLatin1Char('-');
}

void DirectAccess::AddressEnter() {
    const int a = address();
    const AddressClass cls = AddressClassOf(a);
    if (!isShown(cls)) {
        m_prompter.message(tr("警告"), AddressWarning(a), Prompter::Icon::None);
        m_view.setDirectText(HexBox, QString());
        m_view.setDirectText(DecimalBox, QString());
    }
    // Write-only addresses keep the value boxes usable, so they can be written even though they
    // are never read.
    m_view.setValueBoxesEnabled(isShown(cls) || cls == AddressClass::WriteOnly);
    if (!m_line.IsConnected) {
        showNotConnected();
        return;
    }
    // Nothing is sent while a transfer owns the line.
    if (!isShown(cls) || m_line.SequenceRunning)
        return;
    // Long-readable addresses use L5, whose reply is not the 7 characters of a word reply;
    // LastFrame is kept so the reply step can match and re-send it.
    const QString command =
        cls == AddressClass::LongReadable ? QStringLiteral("L5") : QStringLiteral("R5");
    LastFrame = FrameChecksum(command + addressDigits());
    // The read waits for whatever the polling asked last to come in.
    m_engine.takeOver();
    m_engine.request(LastFrame);
    // These flags mark the line as held by a direct read; completeRead resets the same ones.
    m_line.DirectReadPending = true;
    m_line.PollBusy = true;
    m_line.PageReadActive = false;
    // A monitor round read for a recording gives way; the next cycle starts
    // another.
    m_line.MonitorReadActive = false;
}

void DirectAccess::DirectReplyStep() {
    const std::optional<QString> reply = m_engine.take(LastFrame);
    if (!reply) {
        // No reply has been taken yet: the same frame is requested again and the step waits for
        // another call.
        m_engine.request(LastFrame);
        return;
    }
    const QString& buffer = *reply;
    const int readAddress = address();
    std::optional<quint32> shown;
    // A 7-character reply carries one word, shown only if the address typed now is still readable,
    // with the decimal box showing it signed through SignedWord.
    if (buffer.size() == 7) {
        if (isShown(AddressClassOf(readAddress))) {
            const QString digits = ReadReplyPayload(buffer);
            m_view.setDirectText(HexBox, digits);
            m_view.setDirectText(DecimalBox,
                                 QString::number(qint64(SignedWord(HexToNumber(digits)))));
            shown = quint32(HexToNumber(digits));
        }
    } else if (AddressClassOf(readAddress) == AddressClass::LongReadable) {
        // Also completes when the address was changed meanwhile, so the read
        // never stays pending.
        const QString digits = LongReplyPayload(buffer);
        m_view.setDirectText(HexBox, digits);
        m_view.setDirectText(DecimalBox, QString::number(qint64(SignedLong(HexToNumber(digits)))));
        shown = quint32(HexToNumber(digits));
    }
    // The line is handed back whatever the reply held; the report callback gets the unsigned value
    // only when one was shown.
    completeRead();
    if (shown && m_readReport)
        m_readReport(readAddress, *shown);
}

void DirectAccess::ReadAddress(int address) {
    m_view.setDirectText(AddressBox, hex(address, 2));
    m_view.setDirectText(HexBox, QString());
    AddressEnter();
}

void DirectAccess::WriteAddress(int address, int word) {
    m_view.setDirectText(AddressBox, hex(address, 2));
    m_view.setDirectText(HexBox, hex(word, 4));
    HexEnter();
}

// Hands the line back to the polling: the mode poll becomes pending, the direct and page reads are
// cleared, and the control-mode read frame is requested next.
void DirectAccess::completeRead() {
    m_line.ModePollPending = true;
    m_line.DirectReadPending = false;
    m_line.PageReadActive = false;
    m_line.PollBusy = false;
    m_engine.request(m_tables.MonitorTable[MonitorEntry::ControlMode].ReadFrame);
}

// A read-only register is not written; its value is read again instead.
bool DirectAccess::refuseReadOnly() {
    if (!IsReadOnlyAddress(address()))
        return false;
    m_prompter.message(tr("注意"), tr("此為唯讀位址,不可更改！"), Prompter::Icon::None);
    rereadAfterRefusal();
    return true;
}

// Reads the address again so the boxes show the register's actual value, and clears the red edit
// marks.
void DirectAccess::rereadAfterRefusal() {
    AddressEnter();
    m_view.setDirectRed(HexBox, false);
    m_view.setDirectRed(DecimalBox, false);
}

bool DirectAccess::confirmSend() {
    if (m_prompter.confirm(tr("傳送資料"), tr("請確定是否要傳送?"), Prompter::Icon::Warning))
        return true;
    rereadAfterRefusal();
    return false;
}

void DirectAccess::HexEnter() {
    if (refuseReadOnly())
        return;
    // A register holds 16 bits: a longer text is sent only when its value fits.
    const auto value = qint64(HexToNumber(m_view.directText(HexBox)));
    // "10000" is refused, while "0000FFFF" passes as FFFF and is rewritten with four digits.
    if (value > 0xFFFF) {
        m_prompter.message(tr("錯誤訊息"), tr("請輸入 0000 ～ FFFF 的值"), Prompter::Icon::None);
        return;
    }
    // The range and read-only checks come first; while not connected or during a sequence, nothing
    // is sent and no message is shown.
    if (!m_line.IsConnected || m_line.SequenceRunning || !confirmSend())
        return;
    const QString data = hex(value, 4);
    m_view.setDirectText(HexBox, data);
    m_view.setDirectText(DecimalBox, QString::number(qint64(SignedWord(double(value)))));
    writeWord(HexBox, data);
}

void DirectAccess::DecimalEnter() {
    if (refuseReadOnly())
        return;
    const QString text = m_view.directText(DecimalBox);
    const auto v = qint64(NumericValue(text));
    if (v > 32767 || v < -32768) {
        m_prompter.message(tr("錯誤訊息"), tr("請輸入 -32768 ～ 32767 的值"), Prompter::Icon::None);
        return;
    }
    if (!m_line.IsConnected || m_line.SequenceRunning || !confirmSend())
        return;
    // A negative value is sent in two's complement: -1 becomes 65535, written as FFFF. Only
    // non-negative text is zero-padded in the decimal box, so 42 shows as 0042.
    const QString data = hex(v < 0 ? v + 65536 : v, 4);
    if (v >= 0)
        m_view.setDirectText(DecimalBox, PadLeftZeros(text, 4));
    m_view.setDirectText(HexBox, data);
    writeWord(DecimalBox, data);
}

void DirectAccess::writeWord(int box, const QString& data) {
    // The frame is W5, the two address digits and four data digits, passed through FrameChecksum.
    LastFrame = FrameChecksum(QStringLiteral("W5") + addressDigits() + data);
    // Its acknowledgement is not shown; the engine throws it away.
    m_engine.sendUnanswered(LastFrame);
    m_view.setDirectRed(box, false);
}
