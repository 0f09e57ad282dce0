// Arbitrary box text for every parameter field: whatever the range check
// accepts must encode to register words that the page read decodes back to a
// value within the field's range, close to the value typed.
//
// Input: first byte picks the box (0 is Text5, 1..41 Text1(n)), the rest is
// the box text in UTF-8.

#include "frames.h"
#include "fuzzcheck.h"
#include "parameterfields.h"
#include "valuecodec.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

const char* const kTarget = "valuecodec";

QString replyWith(const QString& word) {
    return QLatin1Char('%') + word + QStringLiteral("00");
}

// What the page read shows after reading the words back from the drive.
QString readBack(const ParameterField& field, const WriteWords& words) {
    if (field.highEntry == 0)
        return DecodeRegisterText(field.lowEntry, replyWith(words[0]));
    const QString heldLow = HoldLowWord(replyWith(words[0]));
    return DecodeRegisterPair(field.highEntry, heldLow, replyWith(words[1]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int box = data[0] % (kFieldCount + 1);
    const int index = FieldIndex(box);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (RangeRefusal(index, text))
        return 0;

    const WriteWords words = EncodeWriteWords(text, index);
    const QString detail =
        QStringLiteral("box %1 text \"%2\" words %3 %4").arg(box).arg(text, words[0], words[1]);
    for (const QString& word : words)
        FUZZ_CHECK(kTarget, word.size() == 4 && AllHexDigits(word) && word == word.toUpper(),
                   detail);

    const ParameterField& field = FieldOfBox(box);
    const QString shown = readBack(field, words);
    const double value = NumericValue(shown);
    const FieldRange& range = RangeOf(index);
    const QString shownDetail = detail + QStringLiteral(" read back \"%1\"").arg(shown);
    FUZZ_CHECK(kTarget, value >= range.minimum && value <= range.maximum, shownDetail);
    // The page shows the value rounded to what the register holds.
    const double step = 1.0 / ScaleOf(index);
    FUZZ_CHECK(kTarget, std::fabs(value - NumericValue(text)) <= step / 2 + 1e-9, shownDetail);
    // What the page shows can be committed again as it stands.
    FUZZ_CHECK(kTarget, !RangeRefusal(index, shown), shownDetail);
    return 0;
}
