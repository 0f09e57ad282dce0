/*
 * A separate, non-blocking window with a label, a progress bar between "0 %" and "100 %" captions,
 * a read-only list and a cancel button. Callers push text and bar values through the three
 * setters. The button and the close box both emit cancelRequested instead of closing, so the
 * window stays up until whoever handles the signal hides it.
 */
#include "progressdialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

// Qt::Window makes it a top-level window of its own even though it has a parent.
ProgressDialog::ProgressDialog(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("從QX讀取取"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setTextVisible(false);
    m_list = new QPlainTextEdit(this);
    m_list->setObjectName(QStringLiteral("Text1"));
    m_list->setReadOnly(true);
    // With no wrapping and a 60-pixel tab stop, tab-separated address, value and name columns line
    // up.
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_list->setTabStopDistance(60);
    auto* cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_label, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("0 %"), this), 1, 0);
    grid->addWidget(m_bar, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("100 %"), this), 1, 2);
    grid->addWidget(m_list, 2, 0, 1, 3);
    grid->addWidget(cancel, 3, 2);
    connect(cancel, &QPushButton::clicked, this, &ProgressDialog::cancelRequested);
    resize(420, 320);
}

void ProgressDialog::setLabel(const QString& text) {
    m_label->setText(text);
}

void ProgressDialog::setBar(int maximum, int value) {
    // The maximum is set first because QProgressBar ignores a value outside its current range.
    m_bar->setMaximum(maximum);
    m_bar->setValue(value);
}

void ProgressDialog::setList(const QString& text) {
    QString shown = text;
    // CR LF becomes LF so no stray CR shows; the final newline is dropped so the list ends without
    // an empty line.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    m_list->setPlainText(shown);
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
    // The transfer ends first; it then hides the dialog itself.
    event->ignore();
    emit cancelRequested();
}
