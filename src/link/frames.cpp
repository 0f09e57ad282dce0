/*
 * Builds the drive's command frames and judges reply shapes. Every frame is its body followed by a
 * checksum; for example, "R500" sums to 231 (0xE7) and is sent as "R500E7".
 */
#include "frames.h"

QString FrameChecksum(const QString& body) {
    unsigned sum = 0;
    for (QChar c : body)
        sum += c.unicode();
    return body + QStringLiteral("%1").arg(sum % 256, 2, 16, QLatin1Char('0')).toUpper();
}

double HexToNumber(const QString& hex) {
    double value = 0;
    for (QChar c : hex) {
        const char ch = c.toLatin1();
        int digit = 0;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        // A character that is not a hex digit still shifts the value by one digit, adding 0 in its
        // place.
        value = value * 16 + digit;
    }
    return value;
}

QString PadLeftZeros(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}

// A value wider than `width` keeps all its digits, so an address above 0xFF yields three digits.
static QString hexDigits(int value, int width) {
    return PadLeftZeros(QString::number(value, 16).toUpper(), width);
}

QString ReadFrameFor(int address) {
    return FrameChecksum(QStringLiteral("R5") + hexDigits(address, 2));
}

QString LongReadFrameFor(int address) {
    return FrameChecksum(QStringLiteral("L5") + hexDigits(address, 2));
}

QString WriteFrameFor(int address, int word) {
    // Masking first means a negative word goes out as its 16-bit pattern: -1 becomes "FFFF".
    return FrameChecksum(QStringLiteral("W5") + hexDigits(address, 2) +
                         hexDigits(word & 0xFFFF, 4));
}

// A value is carried in hexadecimal digits; any other character where the
// value stands is line noise, and taking it would store a value nobody sent.
static bool isValueReply(const QString& buffer, qsizetype digits) {
    // The length is the digits plus "%" and the two trailing characters, which are never checked:
    // 7 for a read reply, 11 for a 32-bit reply.
    if (buffer.size() != digits + 3 || !buffer.startsWith(QLatin1Char('%')))
        return false;
    for (qsizetype i = 1; i <= digits; ++i) {
        const char16_t c = buffer.at(i).toUpper().unicode();
        if (!(c >= u'0' && c <= u'9') && !(c >= u'A' && c <= u'F'))
            return false;
    }
    return true;
}

bool IsReadReply(const QString& buffer) {
    return isValueReply(buffer, 4);
}

// An 8th character "%" (two short replies run together) is no digit either.
bool IsLongReadReply(const QString& buffer) {
    return isValueReply(buffer, 8);
}

bool IsWriteAck(const QString& buffer) {
    return buffer == QLatin1String("%");
}

bool IsPartialReply(const QString& buffer) {
    // A lone "%" passes both this test and IsWriteAck.
    return buffer.startsWith(QLatin1Char('%')) && buffer.size() < 7;
}

QString ReadReplyPayload(const QString& buffer) {
    return buffer.mid(1, 4);
}

QString LongReplyPayload(const QString& buffer) {
    return buffer.mid(1, 8);
}

double SignedWord(double unsignedValue) {
    // For example, 65535 becomes -1 and 32768 becomes -32768.
    return unsignedValue > 32767 ? unsignedValue - 65536 : unsignedValue;
}

double SignedLong(double unsignedValue) {
    return unsignedValue > 2147483647.0 ? unsignedValue - 4294967296.0 : unsignedValue;
}
