#pragma once

#include <QString>

// Which device stands behind the captions "COM1" and "COM2".
struct PortMap {
    QString com1 = QStringLiteral("/dev/ttyS0");
    QString com2 = QStringLiteral("/dev/ttyS1");

    // number is 1 or 2.
    QString device(int number) const { return number == 2 ? com2 : com1; }
};

// "COM1" or "COM2".
QString PortCaption(int number);
