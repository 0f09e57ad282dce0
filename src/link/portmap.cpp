/*
 * Builds the caption shown for a port number; for example, 2 gives "COM2".
 */
#include "portmap.h"

QString PortCaption(int number) {
    return QStringLiteral("COM%1").arg(number);
}
