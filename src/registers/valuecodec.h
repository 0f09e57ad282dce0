#pragma once

#include <QString>

#include <array>
#include <optional>

// The numeric value of a text read the way a leading-number parser reads it:
// leading spaces, an optional sign, digits, an optional "." and digits and an
// optional exponent; reading stops at the first other character, and nothing
// readable is 0. The range check and the encoding read a box the same way.
double NumericValue(const QString& text);

// The shortest decimal text of a number, never with an exponent ("1.5",
// "-9.999", "50000"); 0 and -0 are "0".
QString ShortestDecimal(double value);

// The range message for a box text that the field refuses; nothing when the
// value is accepted.
std::optional<QString> RangeRefusal(int fieldIndex, const QString& text);

// Register words for a value text: index 0 the low word, 1 the high word,
// four uppercase hexadecimal digits each. Values wider than a register are
// split in decimal (high = digits above the last four) with the sign applied
// to each word.
using WriteWords = std::array<QString, 2>;
WriteWords EncodeWriteWords(const QString& text, int fieldIndex);

// Box text for a one-register field from its read reply.
QString DecodeRegisterText(int entry, const QString& reply);
// A two-register field: the low reply is held as text ("0005", "-3456"),
// and the high reply of entry `highEntry` completes the box text.
QString HoldLowWord(const QString& reply);
QString DecodeRegisterPair(int highEntry, const QString& heldLow, const QString& highReply);
