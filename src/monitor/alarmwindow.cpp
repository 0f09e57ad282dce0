/*
 * Builds the modeless alarm history window as a grid: a header, ten rows each pairing a caption
 * with a ValueLabel, and an OK and a clear button. setRow() and rowText() reach the labels through
 * m_rows. The clear button only emits clearRequested, leaving the clearing to whoever is
 * connected.
 */
#include "alarmwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "valuelabel.h"

namespace {

// Row n of the grid, counting from 0, is the (n+1)-th most recent alarm.
const char* const kRowNames[10] = {
    QT_TRANSLATE_NOOP("AlarmWindow", "前一次Alarn的名稱"),
    QT_TRANSLATE_NOOP("AlarmWindow", "前二次Alarn的名稱"),
    QT_TRANSLATE_NOOP("AlarmWindow", "前三次Alarn的名稱"),
    QT_TRANSLATE_NOOP("AlarmWindow", "前四次Alarn的名稱"),
    QT_TRANSLATE_NOOP("AlarmWindow", "前五次Alarn的名稱"),
    QT_TRANSLATE_NOOP("AlarmWindow", "前六次Alarn的名稱"),
    QT_TRANSLATE_NOOP("AlarmWindow", "前七次Alarn的名稱"),
    QT_TRANSLATE_NOOP("AlarmWindow", "前八次Alarn的名稱"),
    QT_TRANSLATE_NOOP("AlarmWindow", "前九次Alarn的名稱"),
    QT_TRANSLATE_NOOP("AlarmWindow", "前十次Alarn的名稱"),
};

} // namespace

// Qt::Window makes the widget its own top-level window even though it has a parent.
AlarmWindow::AlarmWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Alarm"));
    auto* grid = new QGridLayout(this);
    auto* header = new QLabel(tr("Alarm 的 名 稱"), this);
    header->setObjectName(QStringLiteral("Label1"));
    header->setAlignment(Qt::AlignCenter);
    grid->addWidget(header, 0, 1);
    for (int row = 0; row < 10; ++row) {
        auto* name = new QLabel(tr(kRowNames[row]), this);
        name->setObjectName(QStringLiteral("Label2(%1)").arg(row));
        auto* text = new ValueLabel(this);
        text->setObjectName(QStringLiteral("Label3(%1)").arg(row));
        // The row caption becomes the label's accessible name, so assistive tools can say which
        // alarm row a value belongs to.
        text->setAccessibleName(name->text());
        text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        text->setMinimumWidth(200);
        grid->addWidget(name, row + 1, 0);
        grid->addWidget(text, row + 1, 1);
        m_rows[static_cast<std::size_t>(row)] = text;
    }
    auto* ok = new QPushButton(tr("確定"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* clear = new QPushButton(tr("清除"), this);
    clear->setObjectName(QStringLiteral("Command2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(clear);
    grid->addLayout(buttons, 11, 0, 1, 2);
    // Hiding keeps the widget and its row texts, so showing it again shows the same content.
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
    connect(clear, &QPushButton::clicked, this, &AlarmWindow::clearRequested);
}

// The row must be 0..9: std::array's operator[] does not check the index.
void AlarmWindow::setRow(int row, const QString& text) {
    m_rows[static_cast<std::size_t>(row)]->showValue(text);
}

QString AlarmWindow::rowText(int row) const {
    return m_rows[static_cast<std::size_t>(row)]->text();
}
