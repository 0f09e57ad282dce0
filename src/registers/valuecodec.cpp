/*
 * Converts between box texts, register words and read replies for the parameter pages.
 * NumericValue is the parser behind the range check, the encoder and the pair decoder, and
 * ShortestDecimal formats every decoded value. Two-register fields are written as decimal-split
 * words and read back in two steps: HoldLowWord keeps the low reply as text until
 * DecodeRegisterPair joins it with the high reply.
 */
#include "valuecodec.h"

#include "frames.h"
#include "parameterfields.h"

#include <QLocale>

#include <cmath>

double NumericValue(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    bool digits = false;
    // Only ASCII digits count, so a digit from any other script ends the number.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    // Text with no digits, such as "-", "." or "abc", gives 0; ".5" and "5." still read as 0.5 and
    // 5.
    if (!digits)
        return 0;
    qsizetype end = i;
    // An exponent counts only when digits follow it ("1e3" is 1000, "1e" is 1).
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == u'-' || text.at(j) == u'+'))
            ++j;
        if (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    // An exponent too large for a double, such as "1e999", gives 0 rather than infinity.
    return ok && std::isfinite(value) ? value : 0;
}

QString ShortestDecimal(double value) {
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<QString> RangeRefusal(int fieldIndex, const QString& text) {
    const FieldRange& range = RangeOf(fieldIndex);
    const double value = NumericValue(text);
    // Both of these texts read as 0 and can pass the bounds, so a signed field has to refuse them
    // by name.
    const bool bareSign = text == QLatin1String("-") || text == QLatin1String("-0");
    if (value < range.minimum || value > range.maximum || (range.isSigned && bareSign))
        return FieldText(range.message);
    return std::nullopt;
}

static QString word(qint64 value) {
    // Keeps the low 16 bits, so a negative value comes out in two's complement: -5 gives "FFFB".
    return PadLeftZeros(QString::number(value & 0xFFFF, 16).toUpper(), 4);
}

WriteWords EncodeWriteWords(const QString& text, int fieldIndex) {
    // A value with more decimals than the register holds is rounded.
    const auto v = qint64(std::llround(NumericValue(text) * ScaleOf(fieldIndex)));
    const qint64 magnitude = std::llabs(v);
    const bool twoRegisters = FieldOfBox(fieldIndex).highEntry != 0;
    // A one-register field carries its whole value in its one word (10000 is
    // 2710, not the decimal split's 0000).
    if (!twoRegisters || magnitude < 10000)
        return {word(v), word(0)};
    const qint64 low = magnitude % 10000;
    const qint64 high = magnitude / 10000;
    // 123456 splits into low 3456 and high 12, giving "0D80" and "000C"; -123456 gives "F280" and
    // "FFF4".
    return v < 0 ? WriteWords{word(-low), word(-high)} : WriteWords{word(low), word(high)};
}

static double signedReply(const QString& reply) {
    return SignedWord(HexToNumber(ReadReplyPayload(reply)));
}

QString DecodeRegisterText(int entry, const QString& reply) {
    const double r = signedReply(reply);
    // Entries 27 and 44 are shown divided by 1000 and entry 38 by 10: a reply of 1500 on entry 27
    // shows "1.5".
    if (entry == 27 || entry == 44)
        return ShortestDecimal(r / 1000);
    if (entry == 38)
        return ShortestDecimal(r / 10);
    return ShortestDecimal(r);
}

QString HoldLowWord(const QString& reply) {
    const auto r = qint64(signedReply(reply));
    // 5 gives "0005" and -5 gives "-0005".
    const QString digits = PadLeftZeros(QString::number(std::llabs(r)), 4);
    return r < 0 ? QLatin1Char('-') + digits : digits;
}

QString DecodeRegisterPair(int highEntry, const QString& heldLow, const QString& highReply) {
    const QString high = QString::number(qint64(signedReply(highReply)));
    if (highEntry != 58)
        return ShortestDecimal(NumericValue(high + heldLow));
    // The reverse deviation limit is negative throughout: a high word of 0
    // leaves the sign to be put back in front.
    QString text = high + heldLow.right(4);
    if (text.startsWith(QLatin1Char('0')))
        text.prepend(QLatin1Char('-'));
    return ShortestDecimal(NumericValue(text));
}
