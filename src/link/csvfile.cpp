#include "csvfile.h"

#include "systemerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

bool looksLikeFormula(const QString& field) {
    static const QString kFormulaStarts = QStringLiteral("=+-@");
    if (field.isEmpty() || !kFormulaStarts.contains(field.front()))
        return false;
    bool number = false;
    field.toDouble(&number);
    return !number;
}

QString csvField(QString field) {
    if (looksLikeFormula(field))
        field.prepend(QLatin1Char('\''));
    static const QString kNeedsQuotes = QStringLiteral(",\"\r\n");
    if (std::any_of(field.cbegin(), field.cend(), [](QChar c) { return kNeedsQuotes.contains(c); }))
        return QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    return field;
}

// QSaveFile refuses an existing file it cannot write with a sentence of its
// own; the system's reason (read-only disk, no permission) says more.
QString openFailureText(const QSaveFile& file, const QString& path) {
    if (QFileInfo::exists(path) && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return file.errorString();
}

} // namespace

QByteArray CsvRow(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted.append(csvField(field));
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QByteArray CsvDocument(const QList<QStringList>& rows) {
    QByteArray text = kUtf8Bom;
    for (const QStringList& row : rows)
        text += CsvRow(row);
    return text;
}

std::optional<QString> NotARegularFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QCoreApplication::translate(
            "CsvFile", "這不是一般檔案（可能是管線、裝置或資料夾），無法寫入。");
    return std::nullopt;
}

std::optional<QString> CannotWriteFile(const QString& path) {
    if (auto reason = NotARegularFile(path))
        return reason;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QCoreApplication::translate("CsvFile", "資料夾 %1 不存在。").arg(folder);
    // The save's own first step, tried on a name of our own.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".qxcomm-probe-XXXXXX")));
    if (!probe.open()) {
        // A folder that exists but answers "no such file" takes no files at
        // all (/proc, /sys); saying the file was not found would mislead.
        if (probe.errorString() == qt_error_string(ENOENT))
            return QCoreApplication::translate("CsvFile", "資料夾 %1 不能建立新檔案（%2）。")
                .arg(folder, probe.errorString());
        return QCoreApplication::translate("CsvFile", "無法在資料夾 %1 建立檔案：%2")
            .arg(folder, SystemReason(probe.errorString()));
    }
    return std::nullopt;
}

std::optional<QString> WriteWholeFile(const QString& path, const QByteArray& contents) {
    if (auto reason = NotARegularFile(path))
        return reason;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return SystemReason(openFailureText(file, path));
    // A buffered write may fail only when flushed (a full disk); commit()
    // would then replace the old file by an empty one, so every step is
    // checked before it.
    if (file.write(contents) != contents.size() || !file.flush()) {
        const QString reason = SystemReason(file.errorString());
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return SystemReason(file.errorString());
    return std::nullopt;
}
