/*
 * Runs the "record to file" command, an action plus a status panel, on top of a
 * `MonitorRecording`. Every completed monitor round of the status polling is passed to the
 * recording. Each change of the recording updates the action text and panel, and holds or releases
 * the recorded channel boxes and monitor polling on every page. Write failures are reported
 * through a queued connection, after the current polling tick.
 */
#include "recordingcommand.h"

#include "channelselection.h"
#include "prompter.h"
#include "statuspolling.h"
#include "valuelabel.h"

#include <QAction>
#include <QDir>

RecordingCommand::RecordingCommand(StatusPolling& polling, ChannelSelection& selection,
                                   Prompter& prompter, QWidget* parent)
    : QObject(parent), m_polling(polling), m_selection(selection), m_prompter(prompter),
      m_action(new QAction(parent)), m_panel(new ValueLabel(parent)) {
    m_action->setObjectName(QStringLiteral("Record"));
    m_panel->setObjectName(QStringLiteral("RecordingPanel"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    connect(m_action, &QAction::triggered, this, &RecordingCommand::Record_Click);
    connect(&polling, &StatusPolling::monitorRoundCompleted, &m_recording,
            &MonitorRecording::record);
    // Both slots hang on `changed`. Direct connections run in the order they were made, so the
    // channels are held or released before the state is shown.
    connect(&m_recording, &MonitorRecording::changed, this,
            &RecordingCommand::holdRecordedChannels);
    connect(&m_recording, &MonitorRecording::changed, this, &RecordingCommand::showState);
    // The failure is found inside a polling tick; its message waits until the
    // tick is over, so the message box cannot run further ticks inside it.
    connect(&m_recording, &MonitorRecording::failed, this, &RecordingCommand::reportFailure,
            Qt::QueuedConnection);
    retranslate();
}

void RecordingCommand::Record_Click() {
    // A click while recording only stops it.
    if (m_recording.recording()) {
        m_recording.stop();
        return;
    }
    const QList<int> boxes = m_selection.selectedBoxes();
    if (boxes.isEmpty()) {
        m_prompter.message(tr("注意"),
                           tr("沒有勾選任何通道。請先在「狀態監控」頁勾選要記錄的通道。"),
                           Prompter::Icon::Warning);
        return;
    }
    QList<int> channels;
    // Box numbers start at 1 and channels at 0: box 3 is channel 2. `holdRecordedChannels` turns
    // them back.
    for (int box : boxes)
        channels << box - 1;
    // The file dialog asks before an existing file is replaced.
    const QString path =
        m_prompter.saveFileName(tr("記錄到檔案"), tr("CSV 檔 (*.csv);;所有檔案 (*)"));
    if (path.isEmpty())
        return;
    // `start` gives a reason on failure and nothing on success; on failure only the message
    // follows.
    if (const std::optional<QString> reason = m_recording.start(path, channels))
        m_prompter.message(
            tr("錯誤訊息"),
            tr("無法開始記錄：\n%1\n%2").arg(QDir::toNativeSeparators(path), *reason),
            Prompter::Icon::Critical);
}

void RecordingCommand::retranslate() {
    m_panel->setAccessibleName(tr("記錄狀態"));
    showState();
}

void RecordingCommand::showState() {
    const bool recording = m_recording.recording();
    // The panel is hidden while idle; while recording it shows the row count.
    m_action->setText(recording ? tr("停止記錄") : tr("記錄到檔案…"));
    m_panel->setVisible(recording);
    if (recording)
        m_panel->showValue(tr("記錄中：%1 筆").arg(m_recording.rows()));
}

// Started or ended, however it ended: the polling and the channel boxes
// follow.
void RecordingCommand::holdRecordedChannels() {
    const bool recording = m_recording.recording();
    // Only a change of recording state acts. A `changed` signal that leaves it as it was finds the
    // polling flag already matching and does nothing.
    if (recording == m_polling.monitorOnEveryPage())
        return;
    // While recording, monitor rounds keep coming whatever tab is open.
    m_polling.setMonitorOnEveryPage(recording);
    if (!recording) {
        m_selection.release();
        emit channelsReleased();
        return;
    }
    QList<int> boxes;
    for (int channel : m_recording.channels())
        boxes << channel + 1;
    // The boxes of the recorded channels are held for as long as the recording runs.
    m_selection.hold(boxes);
}

void RecordingCommand::reportFailure(const QString& reason) {
    // Named after the recording's own file, not after the path chosen when it started.
    m_prompter.message(tr("錯誤訊息"),
                       tr("寫入記錄檔失敗，記錄已停止：\n%1\n%2")
                           .arg(QDir::toNativeSeparators(m_recording.fileName()), reason),
                       Prompter::Icon::Critical);
}
