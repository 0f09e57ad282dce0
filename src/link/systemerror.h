#pragma once

#include <QString>

// The system's reason for a failed file or device operation, put in the
// program's own words: "磁碟空間不足（No space left on device）". The
// system's text stays as a detail in parentheses; a reason without words of
// our own is called a system error.
QString SystemReason(const QString& systemText);
