#pragma once

#include <QWidget>

class QTextBrowser;

// Shows the program's help page.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Loads the page; false when the file cannot be read.
    bool load(const QString& path);

private:
    QTextBrowser* m_browser;
};
