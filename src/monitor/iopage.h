#pragma once

#include <QHash>
#include <QWidget>

class ValueLabel;
struct SignalWord;

// The I/O monitor page: the drive's inputs and outputs, ON in red or OFF.
class IoPage : public QWidget {
    Q_OBJECT
public:
    explicit IoPage(QWidget* parent = nullptr);

    // State label Label1(label).
    void setSignal(int label, const QString& caption, bool red);

private:
    QWidget* buildFrame(const QString& title, const SignalWord& word);

    QHash<int, ValueLabel*> m_states;
};
