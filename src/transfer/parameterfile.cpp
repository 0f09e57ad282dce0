#include "parameterfile.h"

#include "frames.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

namespace {

constexpr int kRegisters = 128;
const QByteArray kCrLf = "\r\n";

QString problem(const QString& path, int line, const QString& what) {
    const QString where = line > 0 ? QStringLiteral("第 %1 行：").arg(line) : QString();
    return QStringLiteral("無法使用參數檔：\n%1\n%2%3").arg(path, where, what);
}

// ASCII digits only: a digit of another script would turn into "?" in the
// write frame.
bool isHexWord(const QString& text) {
    if (text.size() != 4)
        return false;
    for (QChar c : text) {
        const char16_t u = c.toUpper().unicode();
        if (!(u >= u'0' && u <= u'9') && !(u >= u'A' && u <= u'F'))
            return false;
    }
    return true;
}

// What is wrong with data line k (1-based), or nothing.
std::optional<QString> checkDataLine(const QString& line, int k, QString* value, QString* address) {
    const qsizetype p = line.indexOf(QLatin1Char('\''));
    if (p < 0)
        return QStringLiteral("找不到數值前的「'」。");
    *value = line.mid(p + 1, 4);
    if (!isHexWord(*value))
        return QStringLiteral("數值「%1」不是四位十六進位數字。").arg(*value);
    const qsizetype q = line.indexOf(QLatin1Char(';'), p + 5);
    if (q < 0)
        return QStringLiteral("找不到數值後的「;」。");
    *address = line.mid(q + 1, 4);
    const int expected = 0x2F + k;
    if (!isHexWord(*address) || int(HexToNumber(*address)) != expected)
        return QStringLiteral("位址「%1」不對，這一行應是暫存器 %2。")
            .arg(*address, PadLeftZeros(QString::number(expected, 16).toUpper(), 4));
    return std::nullopt;
}

} // namespace

QString ParameterFileFilter() {
    return QStringLiteral("HDT檔(*.HDT);;SRC檔(*.SRC);;所有檔案(*.*)");
}

QByteArray FormatParameterFile(const QString& path, const RegisterTables& tables,
                               const QDateTime& now) {
    const QLocale locale = QLocale::system();
    QByteArray text = ";" + QByteArray(10, ' ') + path.toLocal8Bit() + QByteArray(10, ' ') +
                      locale.toString(now.time(), QStringLiteral("HH:mm:ss")).toLocal8Bit() +
                      QByteArray(3, ' ') +
                      locale.toString(now.date(), QLocale::ShortFormat).toLocal8Bit() + kCrLf;
    for (int i = 1; i <= kRegisters; ++i) {
        const RegisterRecord& r = tables.RegisterTable[i];
        text += QByteArray(10, ' ') + ".DATA.W" + QByteArray(4, ' ') + "H'" +
                r.ValueText.toLatin1() + QByteArray(4, ' ') + ";" + r.AddressText.toLatin1() +
                QByteArray(6, ' ') + ";" + r.RegisterName.toLatin1() + kCrLf;
    }
    return text;
}

std::optional<QString> WriteParameterFile(const QString& path, const QByteArray& contents) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
        !file.commit())
        return file.errorString();
    return std::nullopt;
}

ParameterFileResult ReadParameterFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, problem(path, 0, QStringLiteral("無法開啟檔案（%1）。")
                                                   .arg(file.errorString()))};
    return ParseParameterFile(path, file.readAll());
}

ParameterFileResult ParseParameterFile(const QString& path, const QByteArray& contents) {
    QStringList lines = QString::fromLocal8Bit(contents).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Empty lines at the end are no data lines.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    qsizetype first = 0;
    while (first < lines.size() && !lines.at(first).contains(QLatin1String(".DATA.W")))
        ++first;
    if (first == lines.size())
        return {std::nullopt, problem(path, 0, QStringLiteral("找不到含有「.DATA.W」的資料行。"))};

    const qsizetype count = lines.size() - first;
    ParameterFile file;
    for (int k = 1; k <= count && k <= kRegisters; ++k) {
        const int lineNumber = int(first) + k;
        const auto fault = checkDataLine(lines.at(lineNumber - 1), k, &file.FileValues[k],
                                         &file.FileAddresses[k]);
        if (fault)
            return {std::nullopt, problem(path, lineNumber, *fault)};
    }
    if (count != kRegisters)
        return {std::nullopt,
                problem(path, int(first) + int(qMin<qsizetype>(count, kRegisters + 1)),
                        QStringLiteral("資料行有 %1 行，應為 128 行。").arg(count))};
    return {file, QString()};
}
