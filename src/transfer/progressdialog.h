#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

// Form2: the progress of read-all and write-all, shown without blocking the
// main window. "取消" and the close box both abandon the transfer.
class ProgressDialog : public QWidget {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr);

    void setLabel(const QString& text);
    void setBar(int maximum, int value);
    // Lines end in CR LF.
    void setList(const QString& text);

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QPlainTextEdit* m_list;
};
