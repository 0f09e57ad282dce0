// Arbitrary bytes as a parameter file: either refused with a reason that
// names the file (and the line, when a line is at fault), or accepted; an
// accepted file written again by the program's own writer reads back to the
// same 128 values.

#include "fuzzcheck.h"
#include "parameterfile.h"
#include "registertables.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {

const char* const kTarget = "parameterfile";
const QString kPath = QStringLiteral("fuzz.HDT");

void checkRefusal(const QString& error, const QByteArray& contents) {
    FUZZ_CHECK(kTarget, error.contains(kPath), error);
    static const QRegularExpression lineRef(QStringLiteral("第 (\\d+) 行："));
    const QRegularExpressionMatch match = lineRef.match(error);
    if (!match.hasMatch()) {
        // Only a file without any data line is refused as a whole.
        FUZZ_CHECK(kTarget, !contents.contains(".DATA.W"), error);
        return;
    }
    // One past the last line names a file that ends too early.
    const int line = match.captured(1).toInt();
    const auto lines = int(contents.count('\n')) + 1;
    FUZZ_CHECK(kTarget, line >= 1 && line <= lines + 1,
               error + QStringLiteral(" (file has %1 lines)").arg(lines));
}

const RegisterTables& registerTables() {
    static const RegisterTables tables = [] {
        RegisterTables built;
        BuildRegisterTables(built);
        return built;
    }();
    return tables;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray contents(reinterpret_cast<const char*>(data), qsizetype(size));
    const ParameterFileResult first = ParseParameterFile(kPath, contents);
    if (!first.file) {
        checkRefusal(first.error, contents);
        return 0;
    }
    FUZZ_CHECK(kTarget, first.error.isEmpty(), first.error);

    RegisterTables tables = registerTables();
    for (int i = 1; i <= 128; ++i) {
        const QString& value = first.file->FileValues[static_cast<std::size_t>(i)];
        FUZZ_CHECK(kTarget, value.size() == 4 && AllHexDigits(value),
                   QStringLiteral("register %1 accepted as \"%2\"").arg(i).arg(value));
        tables.RegisterTable[i].ValueText = value;
    }
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    const QByteArray rewritten = FormatParameterFile(kPath, tables, when);
    const ParameterFileResult second = ParseParameterFile(kPath, rewritten);
    FUZZ_CHECK(kTarget, second.file.has_value(), second.error);
    for (int i = 1; i <= 128; ++i) {
        const auto k = static_cast<std::size_t>(i);
        FUZZ_CHECK(kTarget, second.file->FileValues[k] == first.file->FileValues[k],
                   QStringLiteral("register %1: \"%2\" read back as \"%3\"")
                       .arg(i)
                       .arg(first.file->FileValues[k], second.file->FileValues[k]));
    }
    return 0;
}
