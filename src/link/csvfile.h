#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Files the program hands to other programs: the traffic window's save, the
// monitor recording and the charts' export.

// Put first in a CSV file so that a spreadsheet reads its Chinese text as
// UTF-8 rather than in the system's code page.
inline const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// One row of a CSV file in UTF-8, ended by CR LF. A field holding a comma,
// a quote or a line break is quoted. A field a spreadsheet would take for a
// formula (it starts with = + - @ and is not a number; a garbled reply can
// read like one) is opened by an apostrophe, so it is shown, never run.
QByteArray CsvRow(const QStringList& fields);
// A whole CSV file: the byte order mark, then the rows.
QByteArray CsvDocument(const QList<QStringList>& rows);

// Why `path` cannot be written to: it exists and is not a regular file (a
// pipe would hold the program until someone reads it; saving would rename a
// new file over a device). Nothing when it is a regular file or not there.
std::optional<QString> NotARegularFile(const QString& path);

// Why a whole-file save to `path` would fail, found before any work is done
// for it: the path is not a regular file, its folder is missing, or the
// folder takes no new file (the save writes a new file beside the old one and
// renames it over). The reason is the system's, in the program's words.
std::optional<QString> CannotWriteFile(const QString& path);

// Writes a whole file so that an existing one is replaced only by a complete
// new one. Returns the reason, in the program's words, on failure.
std::optional<QString> WriteWholeFile(const QString& path, const QByteArray& contents);
