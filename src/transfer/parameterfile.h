#pragma once

#include "registertables.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// The values and address texts of a parameter file's 128 data lines,
// indexed 1..128 like RegisterTable.
struct ParameterFile {
    std::array<QString, 129> FileValues;
    std::array<QString, 129> FileAddresses;
};

// The file dialogs' filter.
QString ParameterFileFilter();

// The whole text of a parameter file: a header line naming the file and the
// time, then one ".DATA.W" line per register 0x30..0xAF, every line ending
// in CR LF.
QByteArray FormatParameterFile(const QString& path, const RegisterTables& tables,
                               const QDateTime& now);

// Writes the file so that an existing one is replaced only by a complete
// new one. Returns the reason on failure.
std::optional<QString> WriteParameterFile(const QString& path, const QByteArray& contents);

// Reads and checks a parameter file completely; on any fault the message
// names the file, the line and what is wrong.
struct ParameterFileResult {
    std::optional<ParameterFile> file;
    QString error;
};
ParameterFileResult ReadParameterFile(const QString& path);
ParameterFileResult ParseParameterFile(const QString& path, const QByteArray& contents);
