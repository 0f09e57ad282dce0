#pragma once

#include "monitorrecording.h"

#include <QObject>

class Prompter;
class QAction;
class QWidget;
class StatusPolling;
class ValueLabel;

// Recording the monitor channels as the window offers it: one command that
// asks for a file and starts a recording, or ends the one running (the File
// menu and the monitor page show the same action, so they always agree), and
// a status bar panel with the rows written, shown only while recording.
class RecordingCommand : public QObject {
    Q_OBJECT
public:
    RecordingCommand(StatusPolling& polling, Prompter& prompter, QWidget* parent);

    QAction* action() const { return m_action; }
    ValueLabel* panel() const { return m_panel; }
    MonitorRecording& recording() { return m_recording; }

    // Starts a recording, or ends the one running.
    void Record_Click();
    // The program ends: the file is closed with every row in it.
    void stop() { m_recording.stop(); }
    // The texts in the language installed now.
    void retranslate();

private:
    void showState();
    void reportFailure(const QString& reason);

    Prompter& m_prompter;
    MonitorRecording m_recording;
    QAction* m_action = nullptr;
    ValueLabel* m_panel = nullptr;
};
