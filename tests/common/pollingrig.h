#pragma once

// The status polling and its companions wired to a fake line, with one
// recording view standing in for the window, and the simulated drive's
// responder answering whatever was sent, as a drive that always answers
// before the next tick would.

#include "alarms.h"
#include "answeringdrive.h"
#include "channelselection.h"
#include "directaccess.h"
#include "fakeline.h"
#include "iosignals.h"
#include "pagerefresh.h"
#include "parametereditor.h"
#include "serialsession.h"
#include "statuspolling.h"

#include <QMap>

#include <array>
#include <functional>

struct PollingRig : FakeLine, PageRefreshView, SelectionView, AlarmView, ParameterView, DirectView {
    PollingRig() {
        selection.Option1_GotFocus(0);
        polling.setPageSection([this] { refresh.PageReplyStep(); });
        polling.setDirectSection([this] { direct.DirectReplyStep(); });
        recordStatus();
    }
    virtual ~PollingRig() = default;

    // What the polling reports lands where the window would show it.
    void recordStatus() {
        polling.setShownPage([this] { return tab; });
        QObject::connect(&polling, &StatusPolling::linkStateChanged,
                         [this](bool up) { setPanelText(5, StatusPolling::linkStateText(up)); });
        QObject::connect(&polling, &StatusPolling::alarmChanged,
                         [this](int, const QString& text) { setPanelText(2, text); });
        QObject::connect(&polling, &StatusPolling::modeChanged,
                         [this](const QString& text) { setPanelText(3, text); });
        QObject::connect(&polling, &StatusPolling::versionRead,
                         [this](const QString& text) { setPanelText(4, text); });
        QObject::connect(&polling, &StatusPolling::channelShown, [this](int channel, bool shown) {
            setChannelValueVisible(channel, shown);
        });
        QObject::connect(
            &polling, &StatusPolling::channelRead,
            [this](int channel, const QString& text) { setChannelValue(channel, text); });
        QObject::connect(&polling, &StatusPolling::signalsRead, [this](int entry, quint32 word) {
            for (const SignalState& state : DecodeSignals(entry, word))
                setSignal(state.label, state.caption, state.on);
        });
    }

    void answer() { drive.answer(port, clock.nowUs()); }

    // The engine waits for the answer to `frame`, and `reply` arrives for it
    // instead of the drive's.
    void replyTo(const QString& frame, const QByteArray& reply) {
        engine.beginStep();
        engine.request(frame);
        drive.answered = port.written.size();
        port.feed(reply);
    }

    // Runs one tick `ms` after the last and returns what it sent; the drive
    // then answers at once.
    QStringList tick(const std::function<void()>& step, int ms) {
        clock.advanceMs(ms);
        answer();
        const qsizetype before = port.written.size();
        step();
        QStringList sent;
        for (const QByteArray& frame : port.written.mid(before))
            sent << QString::fromLatin1(frame);
        answer();
        return sent;
    }
    QStringList tick1() {
        return tick([this] { polling.Timer1_Timer(); }, 25);
    }
    QStringList tick4() {
        return tick([this] { alarms.Timer4_Timer(); }, 20);
    }
    QStringList tick5() {
        return tick([this] { polling.Timer5_Timer(); }, 20);
    }

    // Runs the version read until it hands over to the polling (or gives up).
    bool finishVersionRead() {
        for (int i = 0; i < 40 && !polling.Timer1.isActive(); ++i)
            tick5();
        return polling.Timer1.isActive();
    }

    // The status the polling reports, as the window would show it.
    virtual void setPanelText(int panel, const QString& text) { panels[panel] = text; }
    virtual void setChannelValue(int channel, const QString& text) { values[channel] = text; }
    void setChannelValueVisible(int channel, bool visible) {
        valueVisible[static_cast<std::size_t>(channel + 1)] = visible;
    }
    virtual void setSignal(int label, const QString& caption, bool red) {
        signalCaptions[label] = caption;
        signalRed[label] = red;
    }
    int currentTab() const override { return tab; }
    // PageRefreshView
    void uncheckAllChannels() override { selection.uncheckAll(); }
    void bringChartToFront() override { ++chartRaised; }
    void blankBox(int box) override {
        setBoxText(box, QString());
        boxRed[box] = false;
    }
    // A change of text is what the box reports to the editor.
    void setBoxText(int box, const QString& text) override {
        boxTexts[box] = text;
        editor.Changed();
    }
    void resetProgress(std::optional<int> maximum, bool visible) override {
        if (maximum)
            progressMaximum = *maximum;
        progressValue = 0;
        progressVisible = visible;
    }
    void stepProgress() override { ++progressValue; }
    void hideProgress() override { progressVisible = false; }
    // ParameterView
    QString boxText(int box) const override { return boxTexts.value(box); }
    void setBoxRed(int box, bool red) override { boxRed[box] = red; }
    // Taking the focus tells the editor, as the real box does.
    void focusBox(int box) override {
        focusedBox = box;
        editor.Entered(box);
    }
    // DirectView
    QString directText(int box) const override { return directTexts.value(box); }
    void setDirectText(int box, const QString& text) override { directTexts[box] = text; }
    void setValueBoxesEnabled(bool enabled) override { valueBoxesEnabled = enabled; }
    void setDirectRed(int box, bool red) override { directRed[box] = red; }
    // SelectionView: a box that changes state clicks itself, as the real one does.
    void setBoxChecked(int box, bool checked) override {
        bool& state = boxChecked[static_cast<std::size_t>(box)];
        if (state == checked)
            return;
        state = checked;
        selection.Check1_Click(box);
    }
    void setValueVisible(int box, bool visible) override {
        valueVisible[static_cast<std::size_t>(box)] = visible;
    }
    void setOptionValue(int option, bool value) override {
        optionValue[static_cast<std::size_t>(option)] = value;
    }
    void setOptionRed(int option, bool red) override {
        optionRed[static_cast<std::size_t>(option)] = red;
    }
    void setCheckRed(int box, bool red) override { checkRed[static_cast<std::size_t>(box)] = red; }
    void setBoxLocked(int box, bool locked) override {
        boxLocked[static_cast<std::size_t>(box)] = locked;
    }
    void focusTabStrip() override { ++tabStripFocused; }
    // AlarmView
    void showAlarmWindow() override { ++alarmWindowShown; }
    void setHistoryRow(int row, const QString& text) override { historyRows[row] = text; }
    void sequenceStateChanged() override { sequenceChanges << line.SequenceRunning; }

    PageRefresh refresh{line, engine, tables, *this};
    ChannelSelection selection{line, *this};
    StatusPolling polling{line, engine, tables, refresh, selection};
    AlarmHistory alarms{line, engine, tables, polling.Timer1, *this};
    ParameterEditor editor{line, engine, tables, refresh, prompter, *this};
    DirectAccess direct{line, engine, tables, prompter, *this};
    AnsweringDrive drive;
    sim::RegisterModel& model = drive.model;
    bool& driveOn = drive.on;

    int tab = 0;
    QMap<int, QString> panels;
    QMap<int, QString> values;
    std::array<bool, 15> valueVisible{};
    QMap<int, QString> signalCaptions;
    QMap<int, bool> signalRed;
    std::array<bool, 15> boxChecked{};
    std::array<bool, 15> checkRed{};
    std::array<bool, 15> boxLocked{};
    std::array<bool, 2> optionValue{};
    std::array<bool, 2> optionRed{};
    int chartRaised = 0;
    int tabStripFocused = 0;
    int alarmWindowShown = 0;
    QMap<int, QString> historyRows;
    QList<bool> sequenceChanges;
    QMap<int, QString> directTexts;
    QMap<int, bool> directRed;
    bool valueBoxesEnabled = true;
    QMap<int, QString> boxTexts;
    QMap<int, bool> boxRed;
    int focusedBox = -1;
    int progressMaximum = 100;
    int progressValue = 0;
    bool progressVisible = false;
};
