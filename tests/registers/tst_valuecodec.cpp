/*
 * Tests the value codec for register values. NumericValue reads the leading number of a text, and
 * EncodeWriteWords turns a text for a numbered field into the low and high 16-bit words it writes.
 * DecodeRegisterText and DecodeRegisterPair turn replies back into shown text, and RangeRefusal
 * gives the message for a value outside a field's range. The encode test feeds its own words back
 * as replies, so each encoding must decode to the expected text. The range test builds its rows
 * from a table restated here, probing each field's limits and one step past them.
 */
#include "valuecodec.h"

#include <QRegularExpression>
#include <QTest>

class ValueCodecTest : public QObject {
    Q_OBJECT
private slots:
    void numericValue_data();
    void numericValue();
    void encodeAndDecodeBack_data();
    void encodeAndDecodeBack();
    void ranges_data();
    void ranges();
};

void ValueCodecTest::numericValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "3000" << 3000.0;
    QTest::newRow("negative") << "-12" << -12.0;
    QTest::newRow("decimal") << "9.999" << 9.999;
    // Only the leading number is read: reading stops at the first character that cannot continue
    // it, and a text with no number reads as 0.
    QTest::newRow("stops at second point") << "1.2.3" << 1.2;
    QTest::newRow("stops at a letter") << "12abc" << 12.0;
    QTest::newRow("point first") << "-.5" << -0.5;
    QTest::newRow("bare minus") << "-" << 0.0;
    QTest::newRow("nothing readable") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // A pasted text (the key filter lets none of these be typed) is read the same way by the range check and the encoding.
    QTest::newRow("leading spaces") << "  5000" << 5000.0;
    QTest::newRow("plus sign") << "+5" << 5.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    // An e with no digits after it is not part of the number, so 1e reads as 1.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
}

void ValueCodecTest::numericValue() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(NumericValue(text), value);
}

void ValueCodecTest::encodeAndDecodeBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<int>("entry"); // entry (the high one for two-register fields)
    QTest::addColumn<QString>("shown");
    // Words are four upper-case hex digits. A negative one-register value is its 16-bit two's
    // complement: 65536 − 3000 = 62536 = F448.
    QTest::newRow("3000") << "3000" << 1 << "0BB8" << "0000" << 16 << "3000";
    QTest::newRow("-3000") << "-3000" << 1 << "F448" << "0000" << 16 << "-3000";
    // Two-register fields split the value in base 10000, not 65536. So 50000 gives high 5 and low
    // 0, and 12345 gives high 0001 and low 2345 = 0929.
    QTest::newRow("50000") << "50000" << 34 << "0000" << "0005" << 50 << "50000";
    QTest::newRow("5 in a gear ratio") << "5" << 35 << "0005" << "0000" << 52 << "5";
    QTest::newRow("12345") << "12345" << 36 << "0929" << "0001" << 54 << "12345";
    // A negative split keeps both parts negative: −12345 gives high −1 (FFFF) and low −2345
    // (F6D7). For −1234 the high word is 0, and for −500000 the low word is 0.
    QTest::newRow("-12345") << "-12345" << 38 << "F6D7" << "FFFF" << 58 << "-12345";
    QTest::newRow("-1234") << "-1234" << 38 << "FB2E" << "0000" << 58 << "-1234";
    QTest::newRow("-500000") << "-500000" << 38 << "0000" << "FFCE" << 58 << "-500000";
    QTest::newRow("-1") << "-1" << 38 << "FFFF" << "0000" << 58 << "-1";
    QTest::newRow("500000") << "500000" << 37 << "0000" << "0032" << 56 << "500000";
    // Fields 12 and 29 are sent in thousandths (1.5 → 1500 = 05DC) and field 23 in tenths (55.5 →
    // 555 = 022B).
    QTest::newRow("1.5 volts") << "1.5" << 12 << "05DC" << "0000" << 27 << "1.5";
    QTest::newRow("9.999 volts") << "9.999" << 12 << "270F" << "0000" << 27 << "9.999";
    QTest::newRow("-9.999 volts") << "-9.999" << 29 << "D8F1" << "0000" << 44 << "-9.999";
    QTest::newRow("55.5 percent") << "55.5" << 23 << "022B" << "0000" << 38 << "55.5";
    QTest::newRow("brake time -2000") << "-2000" << 14 << "F830" << "0000" << 29 << "-2000";
    // One register holds 10000 whole; a decimal split would send 0000.
    QTest::newRow("10000 in one register") << "10000" << 27 << "2710" << "0000" << 42 << "10000";
    // More decimals than the register holds: rounded to the nearest step.
    QTest::newRow("rounded up") << "0.0625" << 12 << "003F" << "0000" << 27 << "0.063";
    // −0.0625 is −62.5 thousandths. It is rounded away from zero to −63 = FFC1 and shown as
    // −0.063.
    QTest::newRow("rounded negative") << "-0.0625" << 29 << "FFC1" << "0000" << 44 << "-0.063";
    // A negative zero is sent as the word 0000 and shown back as plain 0.
    QTest::newRow("minus zero sends zero") << "-0.0" << 29 << "0000" << "0000" << 44 << "0";
}

void ValueCodecTest::encodeAndDecodeBack() {
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(int, entry);
    QFETCH(QString, shown);
    const WriteWords words = EncodeWriteWords(text, field);
    QCOMPARE(words[0], low);
    QCOMPARE(words[1], high);
    // Replies are built as %, then the word, then two filler characters.
    const QString lowReply = QStringLiteral("%") + low + QStringLiteral("xx");
    const QString highReply = QStringLiteral("%") + high + QStringLiteral("xx");
    // Fields 34–38 use two registers. The low reply is held first, and the high one, at entry,
    // completes the value.
    const bool twoRegisters = field >= 34 && field <= 38;
    const QString decoded = twoRegisters
                                ? DecodeRegisterPair(entry, HoldLowWord(lowReply), highReply)
                                : DecodeRegisterText(entry, lowReply);
    QCOMPARE(decoded, shown);
}

namespace {

// One field's accepted limits and exact refusal message; isSigned adds the bare-minus and
// minus-zero rows.
struct RangeRow {
    int field;
    double minimum;
    double maximum;
    bool isSigned;
    const char* message;
};

// Restated here so that a slip in the program's own table shows.
const RangeRow kRanges[] = {
    {1, -3000, 3000, true, "請確定輸入的值介於 -3000 ~ 3000"},
    {2, -3000, 3000, true, "請確定輸入的值介於 -3000 ~ 3000"},
    {3, -3000, 3000, true, "請確定輸入的值介於 -3000 ~ 3000"},
    {4, 0, 1, false, "請確定輸入的值介於 0 ~ 1"},
    {5, 0, 2, false, "請確定輸入的值介於 0 ~ 2"},
    {6, 1, 9999, false, "請確定輸入的值介於 1 ~ 9999"},
    {7, 1, 9999, false, "請確定輸入的值介於 1 ~ 9999"},
    {8, 10, 1000, false, "請確定輸入的值介於 10 ~ 1000"},
    {9, 1, 1000, false, "請確定輸入的值介於 1 ~ 1000"},
    {10, 0, 3000, false, "請確定輸入的值介於 0 ~ 3000"},
    {11, 100, 5000, false, "請確定輸入的值介於 100 ~ 5000"},
    {12, -9.999, 9.999, true, "請確定輸入的值介於 -9.999 ~ 9.999"},
    {13, 0, 2, false, "請確定輸入的值介於 0 ~ 2"},
    {14, -2000, 2000, true, "請確定輸入的值介於 -2000 ~ 2000"},
    {15, 0, 7, false, "請確定輸入的值介於 0 ~ 7 "},
    {16, 1, 63, false, "請確定輸入的值介於 1 ~ 63 "},
    {17, 0, 4, false, "請確定輸入的值介於 0 ~ 4"},
    {18, 0, 3000, false, "請確定輸入的值介於 0 ~ 3000"},
    {19, 0, 1, false, "請確定輸入的值介於 0 ~ 1"},
    {20, 0, 1, false, "請確定輸入的值介於 0 ~ 1"},
    {21, 0, 300, false, "請確定輸入的值介於 0 ~ 300"},
    {22, -300, 0, true, "請確定輸入的值介於 -300 ~ 0"},
    {23, 0, 100, false, "請確定輸入的值介於 0 ~ 100"},
    {24, 0, 1, false, "請確定輸入的值介於 0 ~ 1"},
    {25, 0, 15, false, "請確定輸入的值介於 0 ~ 15"},
    {26, 0, 150, false, "請確定輸入的值介於 0 ~ 150"},
    {27, 0, 10000, false, "請確定輸入的值介於 0 ~ 10000"},
    {28, 30, 300, false, "請確定輸入的值介於 30 ~ 300"},
    {29, -9.999, 9.999, true, "請確定輸入的值介於 -9.999 ~ 9.999"},
    {30, 0, 3000, false, "請確定輸入的值介於 0 ~ 3000"},
    {31, 0, 3000, false, "請確定輸入的值介於 0 ~ 3000"},
    {32, 0, 3000, false, "請確定輸入的值介於 0 ~ 3000"},
    {33, 0, 2, false, "請確定輸入的值介於 0 ~ 2"},
    {34, 1, 50000, false, "請確定輸入的值介於 1 ~ 50000"},
    {35, 1, 50000, false, "請確定輸入的值介於 1 ~ 50000"},
    {36, 0, 50000, false, "請確定輸入的值介於 0 ~ 50000"},
    {37, 1, 500000, false, "請確定輸入的值介於 1 ~ 500000"},
    {38, -500000, -1, true, "請確定輸入的值介於 -500000 ~ -1"},
    {39, 0, 500, false, "請確定輸入的值介於 0 ~ 500"},
    {40, 0, 100, false, "請確定輸入的值介於 0 ~ 100"},
    {41, 0, 9999, false, "請確定輸入的值介於 0 ~ 9999"},
};

QString number(double value) {
    // Prints three decimals, then removes trailing zeros and a bare point. 9.999 + 0.001 prints
    // 10.000 and becomes 10; 0 prints 0.000 and becomes 0.
    return QString::number(value, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

} // namespace

void ValueCodecTest::ranges_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    for (const RangeRow& row : kRanges) {
        // One step past a limit is the smallest change the field holds: a thousandth for fields 12
        // and 29, a tenth for 23, and 1 otherwise.
        const double step = row.field == 12 || row.field == 29 ? 0.001 : row.field == 23 ? 0.1 : 1;
        const QString message = QString::fromUtf8(row.message);
        const auto add = [&](const char* what, const QString& text, const QString& expected) {
            // Row names carry field, case and text, e.g. "12 above 10".
            QTest::addRow("%d %s %s", row.field, what, qPrintable(text))
                << row.field << text << expected;
        };
        // Both limits must be accepted, which means an empty message. One step beyond each must be
        // refused with the row's message, compared exactly, trailing spaces included.
        add("minimum", number(row.minimum), QString());
        add("maximum", number(row.maximum), QString());
        add("below", number(row.minimum - step), message);
        add("above", number(row.maximum + step), message);
        // On signed fields, - and -0 are refused even where 0 is in range, as for field 1 (-3000 ~
        // 3000), though NumericValue reads both as 0.
        if (row.isSigned) {
            add("bare minus", QStringLiteral("-"), message);
            add("minus zero", QStringLiteral("-0"), message);
        }
    }
}

void ValueCodecTest::ranges() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // RangeRefusal gives no value for an accepted text, and value_or turns that into the empty
    // message these rows expect.
    QCOMPARE(RangeRefusal(field, text).value_or(QString()), message);
}

QTEST_APPLESS_MAIN(ValueCodecTest)
#include "tst_valuecodec.moc"
