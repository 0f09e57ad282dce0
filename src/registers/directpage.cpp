/*
 * Builds the direct-access page: address, hex value and decimal value boxes in one group box, with
 * a word-wrapped help label beside them. Each DirectBox passes every key to a DirectAccess
 * object's KeyDown first. Up, Down and Escape stop there, and a typed character goes in only when
 * KeyPress accepts it. Until setLogic supplies that object, the boxes edit like plain line edits.
 */
#include "directpage.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Every other key becomes Other, which KeyDown still receives.
DirectAccess::Key keyOf(int key) {
    switch (key) {
    case Qt::Key_Up:
        return DirectAccess::Key::Up;
    case Qt::Key_Down:
        return DirectAccess::Key::Down;
    case Qt::Key_Escape:
        return DirectAccess::Key::Escape;
    case Qt::Key_Delete:
        return DirectAccess::Key::Delete;
    default:
        return DirectAccess::Key::Other;
    }
}

} // namespace

DirectBox::DirectBox(int box, QWidget* parent) : QLineEdit(parent), m_box(box) {
    setObjectName(QStringLiteral("Text%1").arg(box));
    // The address box takes at most two characters and the hex value box at most eight, the width
    // of a 32-bit word in hex; the decimal box has no limit.
    if (box == 2)
        setMaxLength(2);
    else if (box == 3)
        setMaxLength(8);
}

void DirectBox::setRed(bool red) {
    QPalette palette = this->palette();
    // When not red, the text takes the application's WindowText colour, not the box's own Text
    // colour.
    palette.setColor(QPalette::Text,
                     red ? QColor(255, 0, 0) : QApplication::palette().color(QPalette::WindowText));
    setPalette(palette);
}

void DirectBox::keyPressEvent(QKeyEvent* event) {
    if (!m_logic) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const DirectAccess::Key key = keyOf(event->key());
    m_logic->KeyDown(m_box, key);
    if (key == DirectAccess::Key::Up || key == DirectAccess::Key::Down ||
        key == DirectAccess::Key::Escape)
        return;
    // Keys that type nothing edit as usual; characters pass the filter.
    const QString text = event->text();
    // Keys that produce no text, and Delete, always edit as usual; for any other key only the
    // first character of its text is offered to KeyPress.
    if (text.isEmpty() || key == DirectAccess::Key::Delete || m_logic->KeyPress(m_box, text.at(0)))
        QLineEdit::keyPressEvent(event);
}

DirectPage::DirectPage(QWidget* parent) : QWidget(parent) {
    auto* frame3 = new QGroupBox(tr("位址存取設定"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto* grid = new QGridLayout(frame3);
    // Boxes sit at their own numbers 2 to 4, so slots 0 and 1 of m_boxes stay null and box(0) or
    // box(1) returns nullptr.
    for (int number = 2; number <= 4; ++number)
        m_boxes[static_cast<std::size_t>(number)] = new DirectBox(number, frame3);
    auto* addressLabel = new QLabel(tr("輸入位址："), frame3);
    auto* valueLabel = new QLabel(tr("顯示內容值："), frame3);
    addressLabel->setBuddy(box(2));
    valueLabel->setBuddy(box(3));
    box(2)->setAccessibleName(tr("輸入位址"));
    box(3)->setAccessibleName(tr("顯示內容值 (十六進制)"));
    box(4)->setAccessibleName(tr("顯示內容值 (十進制)"));
    grid->addWidget(addressLabel, 0, 0);
    grid->addWidget(box(2), 0, 1);
    grid->addWidget(new QLabel(tr("(十六進制)"), frame3), 0, 2);
    grid->addWidget(valueLabel, 1, 0);
    grid->addWidget(box(3), 1, 1);
    grid->addWidget(new QLabel(tr("(十六進制)"), frame3), 1, 2);
    grid->addWidget(box(4), 2, 1);
    grid->addWidget(new QLabel(tr("(十進制)"), frame3), 2, 2);
    // The empty stretching row below keeps the three rows at the top of the group box.
    grid->setRowStretch(3, 1);

    auto* frame4 = new QGroupBox(this);
    frame4->setObjectName(QStringLiteral("Frame4"));
    frame4->setAccessibleName(tr("位址存取說明"));
    m_help = new QLabel(frame4);
    m_help->setObjectName(QStringLiteral("LblHelp"));
    m_help->setWordWrap(true);
    m_help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* helpLayout = new QHBoxLayout(frame4);
    helpLayout->addWidget(m_help);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame3, 1);
    layout->addWidget(frame4, 2);
}

void DirectPage::setLogic(DirectAccess* logic) {
    // All three boxes share one logic object; passing nullptr returns them to plain editing.
    for (int number = 2; number <= 4; ++number)
        box(number)->setLogic(logic);
}

void DirectPage::setHelpText(const QString& text) {
    m_help->setText(text);
}
