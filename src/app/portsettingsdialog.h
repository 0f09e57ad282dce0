#pragma once

#include "portidentity.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QTreeWidget;

// Lists the serial ports that exist and lets the user put a device behind
// COM1 and COM2; a path that is not listed (a simulator's pseudo-terminal)
// can be typed in.
class PortSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // current: the devices in use now, shown as the starting choice.
    PortSettingsDialog(const PortLister& lister, const PortAssignment& current,
                       QWidget* parent = nullptr);

    // Lists the ports again (an adapter plugged in meanwhile).
    void refresh();
    // The device box of COM1 or COM2.
    QComboBox* deviceBox(int number) const;
    // The choice of COM1 or COM2, or nothing when the user left it as it was.
    std::optional<PortIdentity> changedChoice(int number) const;

private:
    void listPorts();

    const PortLister& m_lister;
    PortAssignment m_current;
    QList<PortInfo> m_ports;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_boxes[2] = {};
};
