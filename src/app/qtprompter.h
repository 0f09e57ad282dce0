#pragma once

#include "prompter.h"

class QWidget;

// The extension a save dialog's filter stands for: the first pattern's
// (".HDT" of "參數檔 (*.HDT *.SRC)"); none for a pattern that takes any
// name, such as "*" or "*.*".
QString FilterExtension(const QString& filter);

// The name a save dialog gives back, with the extension of the filter chosen
// in it when the name has none: "gui_read" saved as a parameter file is
// "gui_read.HDT", which the open dialog's "*.HDT" then shows. A name with any
// extension of its own is kept as typed.
QString WithFilterExtension(const QString& name, const QString& filter);

// Questions and messages as modal Qt dialogs over the main window.
class QtPrompter : public Prompter {
public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void message(const QString& title, const QString& text, Icon icon) override;
    bool confirm(const QString& title, const QString& text, Icon icon) override;
    QString openFileName(const QString& title, const QString& filter) override;
    // Every save dialog of the program: the name comes back with the chosen
    // filter's extension, and replacing a file of that name is asked first.
    QString saveFileName(const QString& title, const QString& filter) override;

private:
    QWidget* m_parent = nullptr;
};
