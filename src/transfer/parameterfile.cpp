/*
 * Builds the text of a parameter file from the register table, and reads one back, checking it
 * completely before any value is returned. FormatParameterFile writes a header line and then one
 * ".DATA.W" line per register entry 1..128. ReadParameterFile refuses anything that is not a
 * regular file or is too large, and passes the bytes to ParseParameterFile. Parsing skips to the
 * first line containing ".DATA.W" and checks each data line with checkDataLine. It stops at the
 * first fault, with a message from problem that names the path and the line.
 */
#include "parameterfile.h"

#include "csvfile.h"
#include "frames.h"
#include "systemerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// Data line k holds register 0x2F + k, so the 128 lines run from 0x30 to 0xAF.
constexpr int kRegisters = 128;
const QByteArray kCrLf = "\r\n";
// A real parameter file is about 8 KB; anything far larger is not one.
constexpr qint64 kLargestFile = 1024 * 1024;

QString problem(const QString& path, int line, const QString& what) {
    const QString where =
        line > 0 ? QCoreApplication::translate("ParameterFile", "第 %1 行：").arg(line) : QString();
    return QCoreApplication::translate("ParameterFile", "無法使用參數檔：\n%1\n%2%3")
        .arg(path, where, what);
}

// ASCII digits only: a digit of another script would turn into "?" in the
// write frame.
bool isHexWord(const QString& text) {
    if (text.size() != 4)
        return false;
    for (QChar c : text) {
        // Digits are upper-cased first, so "00af" passes just as "00AF" does.
        const char16_t u = c.toUpper().unicode();
        if (!(u >= u'0' && u <= u'9') && !(u >= u'A' && u <= u'F'))
            return false;
    }
    return true;
}

// Data line k as this program writes it, for messages that show the shape.
QString exampleLine(int k) {
    // For example, k = 1 shows address 0030 and k = 128 shows 00AF, padded to four digits.
    return QStringLiteral("          .DATA.W    H'0000    ;%1       ;")
        .arg(PadLeftZeros(QString::number(0x2F + k, 16).toUpper(), 4));
}

QString shapeHint(const QString& line, int k) {
    return QCoreApplication::translate("ParameterFile", "\n這一行：「%1」\n應像：「%2」")
        .arg(line.trimmed(), exampleLine(k));
}

// What is wrong with data line k (1-based), or nothing.
std::optional<QString> checkDataLine(const QString& line, int k, QString* value, QString* address) {
    if (line.trimmed().isEmpty())
        return QCoreApplication::translate(
                   "ParameterFile", "這是空行；128 行資料行之間不能有空行或其他行。\n應像：「%1」")
            .arg(exampleLine(k));
    // The value is taken as the four characters after the first apostrophe on the line.
    const qsizetype p = line.indexOf(QLatin1Char('\''));
    if (p < 0)
        return QCoreApplication::translate("ParameterFile", "找不到數值前的「H'」。") +
               shapeHint(line, k);
    *value = line.mid(p + 1, 4);
    // Exactly four digits: a fifth one would otherwise be dropped unseen.
    const QChar after = p + 5 < line.size() ? line.at(p + 5) : QChar();
    if (!isHexWord(*value) ||
        !(after == QLatin1Char(' ') || after == QLatin1Char('\t') || after == QLatin1Char(';')))
        return QCoreApplication::translate(
                   "ParameterFile", "「H'」之後應是四位十六進位數字（0–9、A–F），再接空白。") +
               shapeHint(line, k);
    // The search starts after the value, so the ';' found is the one before the address.
    const qsizetype q = line.indexOf(QLatin1Char(';'), p + 5);
    if (q < 0)
        return QCoreApplication::translate("ParameterFile", "找不到數值後的「;」與暫存器位址。") +
               shapeHint(line, k);
    *address = line.mid(q + 1, 4);
    // For example, k = 1 expects 0x30 and k = 128 expects 0xAF.
    const int expected = 0x2F + k;
    // isHexWord is tested first, so HexToNumber only ever sees four hex digits.
    if (!isHexWord(*address) || int(HexToNumber(*address)) != expected)
        return QCoreApplication::translate("ParameterFile", "位址「%1」不對，這一行應是暫存器 %2。")
                   .arg(*address, PadLeftZeros(QString::number(expected, 16).toUpper(), 4)) +
               shapeHint(line, k);
    return std::nullopt;
}

// Only a regular file of a sensible size is read: a pipe or a device would
// block the program until someone writes into it.
std::optional<QString> unreadableKind(const QFileInfo& info) {
    // A missing file is let through so that opening it reports the system's own reason.
    if (!info.exists())
        return std::nullopt; // opening it says why
    if (!info.isFile())
        return QCoreApplication::translate(
            "ParameterFile", "這不是一般檔案（可能是管線、裝置或資料夾），無法當作參數檔讀取。");
    if (info.size() > kLargestFile)
        return QCoreApplication::translate("ParameterFile",
                                           "檔案有 %1 位元組，遠大於參數檔（約 8 KB），不予讀取。")
            .arg(info.size());
    return std::nullopt;
}

} // namespace

QString ParameterFileFilter() {
    return QCoreApplication::translate("ParameterFile",
                                       "HDT檔(*.HDT);;SRC檔(*.SRC);;所有檔案(*.*)");
}

QByteArray FormatParameterFile(const QString& path, const RegisterTables& tables,
                               const QDateTime& now) {
    const QLocale locale = QLocale::system();
    // The header starts with ';' and has no ".DATA.W", so ParseParameterFile skips it as a line
    // before the data.
    QByteArray text = ";" + QByteArray(10, ' ') + path.toLocal8Bit() + QByteArray(10, ' ') +
                      locale.toString(now.time(), QStringLiteral("HH:mm:ss")).toLocal8Bit() +
                      QByteArray(3, ' ') +
                      locale.toString(now.date(), QLocale::ShortFormat).toLocal8Bit() + kCrLf;
    // Entries are 1-based; RegisterTable[0] is never written.
    for (int i = 1; i <= kRegisters; ++i) {
        const RegisterRecord& r = tables.RegisterTable[i];
        // The four spaces after a four-digit value satisfy checkDataLine's rule that a space, tab
        // or ';' follows the digits, so a file written here reads back.
        text += QByteArray(10, ' ') + ".DATA.W" + QByteArray(4, ' ') + "H'" +
                r.ValueText.toLatin1() + QByteArray(4, ' ') + ";" + r.AddressText.toLatin1() +
                QByteArray(6, ' ') + ";" + r.RegisterName.toLatin1() + kCrLf;
    }
    return text;
}

std::optional<QString> WriteParameterFile(const QString& path, const QByteArray& contents) {
    return WriteWholeFile(path, contents);
}

ParameterFileResult ReadParameterFile(const QString& path) {
    if (const auto kind = unreadableKind(QFileInfo(path)))
        return {std::nullopt, problem(path, 0, *kind)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt,
                problem(path, 0,
                        QCoreApplication::translate("ParameterFile", "無法開啟檔案：%1。")
                            .arg(SystemReason(file.errorString())))};
    // Reading one byte past the limit catches a file that grew after the size check: the read then
    // returns more than kLargestFile bytes.
    const QByteArray contents = file.read(kLargestFile + 1);
    if (contents.size() > kLargestFile)
        return {std::nullopt, problem(path, 0,
                                      QCoreApplication::translate("ParameterFile",
                                                                  "檔案遠大於參數檔，不予讀取。"))};
    return ParseParameterFile(path, contents);
}

ParameterFileResult ParseParameterFile(const QString& path, const QByteArray& contents) {
    // The bytes are decoded as local 8-bit, matching how the header's path was encoded. Splitting
    // on LF and then dropping a trailing CR accepts both CR LF and LF endings.
    QStringList lines = QString::fromLocal8Bit(contents).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Empty lines at the end are no data lines.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // first is the 0-based index of the first data line; the header and anything else before it
    // are ignored.
    qsizetype first = 0;
    while (first < lines.size() && !lines.at(first).contains(QLatin1String(".DATA.W")))
        ++first;
    if (first == lines.size())
        return {std::nullopt, problem(path, 0,
                                      QCoreApplication::translate(
                                          "ParameterFile", "找不到含有「.DATA.W」的資料行。"))};

    // Every remaining line counts as a data line, including any after the 128th.
    const qsizetype count = lines.size() - first;
    ParameterFile file;
    for (int k = 1; k <= count && k <= kRegisters; ++k) {
        const int lineNumber = int(first) + k;
        // Values are written straight into the result's arrays; on a fault the partly filled file
        // is discarded.
        const auto fault =
            checkDataLine(lines.at(lineNumber - 1), k, &file.FileValues[k], &file.FileAddresses[k]);
        if (fault)
            return {std::nullopt, problem(path, lineNumber, *fault)};
    }
    // The count is checked only after the lines themselves, so a bad line among the first 128 is
    // reported before a wrong count. The line reported is the last data line when there are too
    // few (first = 1, count = 127 gives 128), and the first extra line when there are too many
    // (count = 130 gives 130).
    if (count != kRegisters)
        return {
            std::nullopt,
            problem(path, int(first) + int(qMin<qsizetype>(count, kRegisters + 1)),
                    QCoreApplication::translate("ParameterFile", "資料行有 %1 行，應為 128 行。")
                        .arg(count))};
    return {file, QString()};
}
