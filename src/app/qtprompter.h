#pragma once

#include "prompter.h"

class QWidget;

// Questions and messages as modal Qt dialogs over the main window.
class QtPrompter : public Prompter {
public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void message(const QString& title, const QString& text, Icon icon) override;
    bool confirm(const QString& title, const QString& text, Icon icon) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& filter) override;

private:
    QWidget* m_parent = nullptr;
};
