#pragma once

#include "monitorrecording.h"

#include <QObject>

class ChannelSelection;
class Prompter;
class QAction;
class QWidget;
class StatusPolling;
class ValueLabel;

// Recording the monitor channels as the window offers it: one command that
// asks for a file and starts a recording of the channels ticked, or ends the
// one running (the File menu and the monitor page show the same action, so
// they always agree), and a status bar panel with the rows written, shown
// only while recording. While it runs, the recorded channels stay ticked and
// are read whichever page is shown, so no row goes without their values.
class RecordingCommand : public QObject {
    Q_OBJECT
public:
    RecordingCommand(StatusPolling& polling, ChannelSelection& selection, Prompter& prompter,
                     QWidget* parent);

    QAction* action() const { return m_action; }
    ValueLabel* panel() const { return m_panel; }
    MonitorRecording& recording() { return m_recording; }

    // Starts a recording, or ends the one running.
    void Record_Click();
    // The program ends: the file is closed with every row in it.
    void stop() { m_recording.stop(); }
    // The texts in the language installed now.
    void retranslate();

signals:
    // The recording has ended and its channels are the user's again; a page
    // other than the monitor page unticks them now.
    void channelsReleased();

private:
    void showState();
    void holdRecordedChannels();
    void reportFailure(const QString& reason);

    StatusPolling& m_polling;
    ChannelSelection& m_selection;
    Prompter& m_prompter;
    MonitorRecording m_recording;
    QAction* m_action = nullptr;
    ValueLabel* m_panel = nullptr;
};
