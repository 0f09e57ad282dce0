#pragma once

#include "directaccess.h"

#include <QLineEdit>
#include <QWidget>

#include <array>

class QLabel;

// A box of the direct-access page: raw keys and typed characters go to the logic.
class DirectBox : public QLineEdit {
    Q_OBJECT
public:
    DirectBox(int box, QWidget* parent);
    void setLogic(DirectAccess* logic) { m_logic = logic; }
    void setRed(bool red);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_box;
    DirectAccess* m_logic = nullptr;
};

// The direct-access page: address and value boxes in Frame3, help in Frame4.
class DirectPage : public QWidget {
    Q_OBJECT
public:
    explicit DirectPage(QWidget* parent = nullptr);

    void setLogic(DirectAccess* logic);
    // Box 2 address, 3 hex value, 4 decimal value.
    DirectBox* box(int number) const { return m_boxes[static_cast<std::size_t>(number)]; }
    void setHelpText(const QString& text);

private:
    std::array<DirectBox*, 5> m_boxes{};
    QLabel* m_help = nullptr;
};
