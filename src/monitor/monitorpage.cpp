#include "monitorpage.h"

#include "channels.h"
#include "valuelabel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Focus that returns to a control because its page or window is shown again,
// or a menu has closed, is not the user choosing that control.
bool IsUsersChoice(const QEvent* event) {
    switch (static_cast<const QFocusEvent*>(event)->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

void SetRed(QWidget* widget, bool red) {
    // Setting a style sheet restyles the widget even when nothing changed,
    // and the signal states are set again every polling round.
    const QString sheet = red ? QStringLiteral("color: rgb(255, 0, 0);") : QString();
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

MonitorPage::MonitorPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame1(1)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildCornerRow(true));
    layout->addWidget(buildCornerRow(false));
    layout->addWidget(buildChannelGrid(), 1);
    layout->addWidget(buildCornerRow(false));
    layout->addWidget(buildCornerRow(true));
}

QWidget* MonitorPage::buildChannelGrid() {
    auto* grid = new QWidget(this);
    auto* layout = new QGridLayout(grid);
    m_grid = layout;
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(4, 1);
    for (int c = 0; c < kChannelCount; ++c) {
        const int box = c + 1;
        auto* check = new QCheckBox(ChannelCaption(c), grid);
        check->setObjectName(QStringLiteral("Check1(%1)").arg(box));
        auto* value = new ValueLabel(grid);
        value->setObjectName(QStringLiteral("Label1(%1)").arg(300 + box));
        value->setAccessibleName(check->text());
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(140);
        value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // As tall as the row; the pulse counts are the widest values.
        value->fixSizeFor({QStringLiteral("-2147483648")}, check->sizeHint().height());
        value->setPaced(true);
        // Kept in the layout while hidden so the rows do not jump.
        QSizePolicy policy = value->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        value->setSizePolicy(policy);
        auto* unit = new QLabel(QString::fromUtf8(Channel(c).unit), grid);
        unit->setMinimumWidth(60);
        layout->addWidget(check, c, 1);
        layout->addWidget(value, c, 2);
        layout->addWidget(unit, c, 3);
        connect(check, &QCheckBox::toggled, this, [this, box] {
            if (m_selection)
                m_selection->Check1_Click(box);
        });
        check->installEventFilter(this);
        m_boxes[static_cast<std::size_t>(box)] = check;
        m_values[static_cast<std::size_t>(box)] = value;
    }
    const char* const captions[2] = {QT_TR_NOOP("選取全部"), QT_TR_NOOP("取消全部")};
    for (int option = 0; option < 2; ++option) {
        auto* radio = new QRadioButton(tr(captions[option]), grid);
        radio->setObjectName(QStringLiteral("Option1(%1)").arg(option));
        // The options are set by their focus handler alone; a click or the
        // space bar must not toggle them on their own.
        radio->setAutoExclusive(false);
        connect(radio, &QRadioButton::clicked, this, [this, radio, option] {
            // Focus that came back with the page did not choose the option,
            // so a click on it then is the user's choice.
            if (!m_optionValues[static_cast<std::size_t>(option)] && m_selection)
                m_selection->Option1_GotFocus(option);
            radio->setChecked(m_optionValues[static_cast<std::size_t>(option)]);
        });
        radio->installEventFilter(this);
        layout->addWidget(radio, kChannelCount + 1, 1 + option);
        m_options[static_cast<std::size_t>(option)] = radio;
    }
    return grid;
}

void MonitorPage::addCommand(QAction* action) {
    auto* button = new QToolButton(this);
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setDefaultAction(action);
    // The row of the options has room in the units' column.
    m_grid->addWidget(button, kChannelCount + 1, 3, 1, 2, Qt::AlignLeft);
}

// Three squares at each corner: a light orange one in the corner, a light
// yellow one beside it and one below (or above) it.
QWidget* MonitorPage::buildCornerRow(bool outer) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (outer) {
        layout->addWidget(cornerSquare(true));
        layout->addWidget(cornerSquare(false));
        layout->addStretch(1);
        layout->addWidget(cornerSquare(false));
        layout->addWidget(cornerSquare(true));
    } else {
        layout->addWidget(cornerSquare(false));
        layout->addStretch(1);
        layout->addWidget(cornerSquare(false));
    }
    return row;
}

QPushButton* MonitorPage::cornerSquare(bool orange) {
    const int index = m_squares++;
    auto* square = new QPushButton(this);
    square->setObjectName(QStringLiteral("Command1(%1)").arg(index));
    // Clicking a corner square leads back to the tab strip.
    square->setAccessibleName(tr("回到頁籤列（角落方塊 %1）").arg(index + 1));
    square->setFixedSize(25, 25); // 375 twips
    square->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid gray; background-color: %1; }")
            .arg(orange ? QStringLiteral("rgb(255, 192, 128)")
                        : QStringLiteral("rgb(255, 255, 128)")));
    connect(square, &QPushButton::clicked, this, [this, index] {
        if (m_selection)
            m_selection->Command1_Click(index);
    });
    return square;
}

bool MonitorPage::eventFilter(QObject* watched, QEvent* event) {
    if (!m_selection)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::KeyPress)
        return false;
    for (int box = 1; box <= kChannelCount; ++box) {
        if (watched != m_boxes[static_cast<std::size_t>(box)])
            continue;
        if (type == QEvent::FocusIn)
            m_selection->Check1_GotFocus(box);
        else if (type == QEvent::FocusOut)
            m_selection->Check1_LostFocus(box);
        else if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_selection->Check1_KeyDown(box, 27);
        return false;
    }
    for (int option = 0; option < 2; ++option) {
        if (watched != m_options[static_cast<std::size_t>(option)])
            continue;
        if (type == QEvent::FocusIn && IsUsersChoice(event))
            m_selection->Option1_GotFocus(option);
        else if (type == QEvent::FocusOut)
            m_selection->Option1_LostFocus(option);
        return false;
    }
    return false;
}

void MonitorPage::setChannelValue(int channel, const QString& text) {
    m_values[static_cast<std::size_t>(channel + 1)]->showValue(text);
}

void MonitorPage::showValuesNotCurrent() {
    for (ValueLabel* value : m_values)
        if (value)
            value->setCurrent(false);
}

void MonitorPage::setChannelValueVisible(int channel, bool visible) {
    setValueVisible(channel + 1, visible);
}

void MonitorPage::setBoxChecked(int box, bool checked) {
    m_boxes[static_cast<std::size_t>(box)]->setChecked(checked);
}

void MonitorPage::setValueVisible(int box, bool visible) {
    m_values[static_cast<std::size_t>(box)]->setVisible(visible);
}

void MonitorPage::setOptionValue(int option, bool value) {
    m_optionValues[static_cast<std::size_t>(option)] = value;
    m_options[static_cast<std::size_t>(option)]->setChecked(value);
}

void MonitorPage::setOptionRed(int option, bool red) {
    SetRed(m_options[static_cast<std::size_t>(option)], red);
}

void MonitorPage::setCheckRed(int box, bool red) {
    SetRed(m_boxes[static_cast<std::size_t>(box)], red);
}

// Greyed, with the reason on hovering, so the user sees why the box does
// not take the click.
void MonitorPage::setBoxLocked(int box, bool locked) {
    QCheckBox* check = m_boxes[static_cast<std::size_t>(box)];
    check->setEnabled(!locked);
    check->setToolTip(locked ? tr("記錄中的通道，停止記錄後才能取消。") : QString());
}
