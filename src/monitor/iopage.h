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
    // The link went down: every state shown is the last one seen, greyed and
    // no longer marked ON in red, until the drive reports it again.
    void showStatesNotCurrent();

private:
    QWidget* buildFrame(const QString& title, const SignalWord& word);

    QHash<int, ValueLabel*> m_states;
};
