/*
 * Qt tests that build a fresh PollingRig for each test function and check the monitor page's 14
 * channel boxes, the two options that tick or untick them all, what RefreshPage does to the line
 * state and the frames sent, and the I/O page's signal tables. Each test acts through the rig's
 * selection and refresh objects with clicks, focus changes, keys and page changes, then reads the
 * widget states, line flags and written frames the rig keeps. Boxes are numbered 1 to 14, and
 * selection(box) reads 1 when a box is ticked and 0 when it is not. Nothing carries from one test
 * to the next, because cleanup destroys the rig.
 */
#include "iosignals.h"
#include "pollingrig.h"

#include <QTest>

#include <algorithm>
#include <memory>

class SelectionAndRefreshTest : public QObject {
    Q_OBJECT
private slots:
    void init() { rig = std::make_unique<PollingRig>(); }
    void cleanup() { rig.reset(); }

    void startUpSelectsEveryChannel();
    void clickingABoxTogglesItsChannelAndClearsTheOptions();
    void selectAllWhenAllAreCheckedChangesNothing();
    void cancelAllHidesEveryChannel();
    void escapeAndCornerSquaresGoToTheTabStrip();
    void refreshPage_data();
    void refreshPage();
    void leavingTheMonitorPageClearsTheSelection();
    void heldBoxesStayTickedOnOtherPagesAndAgainstCancelAll();
    void chartComesToFrontOnlyWhenTheUserChangesTab();
    void focusEntryPreparesWithoutSending();
    void signalNamesSitInTheirRows();

private:
    std::unique_ptr<PollingRig> rig;
};

// At start-up all 14 boxes are selected, ticked and showing values, and option 0, the tick-all
// option, is set and red while option 1 is not.
void SelectionAndRefreshTest::startUpSelectsEveryChannel() {
    for (int box = 1; box <= 14; ++box) {
        QCOMPARE(rig->selection(box), 1);
        QVERIFY(rig->boxChecked[static_cast<std::size_t>(box)]);
        QVERIFY(rig->valueVisible[static_cast<std::size_t>(box)]);
    }
    QVERIFY(rig->optionValue[0]);
    QVERIFY(rig->optionRed[0]);
    QVERIFY(!rig->optionValue[1]);
}

// Unticking one box leaves the others selected but clears option 0's value and red mark.
// chartRaised only counts while line.ChartOpen is set, so it stays 0 after the re-tick and becomes
// 1 after the next untick.
void SelectionAndRefreshTest::clickingABoxTogglesItsChannelAndClearsTheOptions() {
    rig->setBoxChecked(3, false);
    QCOMPARE(rig->selection(3), 0);
    QCOMPARE(rig->selection(4), 1);
    QVERIFY(!rig->optionValue[0]);
    QVERIFY(!rig->optionRed[0]);
    rig->setBoxChecked(3, true);
    QCOMPARE(rig->selection(3), 1);
    QCOMPARE(rig->chartRaised, 0);
    rig->line.ChartOpen = true;
    rig->setBoxChecked(3, false);
    QCOMPARE(rig->chartRaised, 1);
}

void SelectionAndRefreshTest::selectAllWhenAllAreCheckedChangesNothing() {
    // Option 0 regaining focus when every box is already ticked leaves all 14 at 1, with the
    // option still set and red.
    rig->selection.Option1_LostFocus(0);
    rig->selection.Option1_GotFocus(0);
    for (int box = 1; box <= 14; ++box)
        QCOMPARE(rig->selection(box), 1);
    QVERIFY(rig->optionValue[0]);
    QVERIFY(rig->optionRed[0]);
}

void SelectionAndRefreshTest::cancelAllHidesEveryChannel() {
    // Focus on option 1 unselects and hides all 14 channels and moves the value and red mark over
    // from option 0. Losing focus then removes only the red mark, and the value stays.
    rig->selection.Option1_GotFocus(1);
    for (int box = 1; box <= 14; ++box) {
        QCOMPARE(rig->selection(box), 0);
        QVERIFY(!rig->valueVisible[static_cast<std::size_t>(box)]);
    }
    QVERIFY(rig->optionValue[1]);
    QVERIFY(rig->optionRed[1]);
    QVERIFY(!rig->optionValue[0]);
    rig->selection.Option1_LostFocus(1);
    QVERIFY(!rig->optionRed[1]);
    QVERIFY(rig->optionValue[1]);
}

void SelectionAndRefreshTest::escapeAndCornerSquaresGoToTheTabStrip() {
    // Key 27, Escape, moves focus to the tab strip and 'A' does not. tabStripFocused counts each
    // move, so it reads 1 after the key and 2 after the corner square is clicked.
    rig->selection.Check1_GotFocus(5);
    QVERIFY(rig->checkRed[5]);
    rig->selection.Check1_KeyDown(5, 'A');
    QCOMPARE(rig->tabStripFocused, 0);
    rig->selection.Check1_KeyDown(5, 27);
    QCOMPARE(rig->tabStripFocused, 1);
    rig->selection.Check1_LostFocus(5);
    QVERIFY(!rig->checkRed[5]);
    rig->selection.Command1_Click(11);
    QCOMPARE(rig->tabStripFocused, 2);
}

// Each row gives the tab, the frames RefreshPage must write, and the entries and read flags it
// must leave. The monitor tab restarts at entry 0 with R502E9, and the I/O tab reads entries 63 to
// 64 starting with R511E9. The direct-access tab sends nothing and keeps entries 50 to 99.
void SelectionAndRefreshTest::refreshPage_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("currentEntry");
    QTest::addColumn<int>("lastEntry");
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<bool>("signalWords");
    QTest::newRow("monitor") << 0 << QStringList{"R502E9"} << 0 << 99 << true << false;
    QTest::newRow("I/O") << 1 << QStringList{"R511E9"} << 63 << 64 << false << true;
    QTest::newRow("direct access") << 6 << QStringList{} << 50 << 99 << false << false;
}

void SelectionAndRefreshTest::refreshPage() {
    QFETCH(int, tab);
    QFETCH(QStringList, sent);
    QFETCH(int, currentEntry);
    QFETCH(int, lastEntry);
    QFETCH(bool, monitor);
    QFETCH(bool, signalWords);
    // The line starts mid-read, with the monitor flag set opposite to the expected result, so
    // every flag compared below must be set by RefreshPage rather than left over.
    rig->line.CurrentEntry = 50;
    rig->line.LastEntry = 99;
    rig->line.PageReadActive = true;
    rig->line.MonitorReadActive = !monitor;
    rig->line.PageReadDone = true;
    // Only frames written after this count are compared, which keeps earlier traffic out of the
    // result.
    const qsizetype before = rig->port.written.size();
    rig->refresh.RefreshPage(tab, true);
    QStringList frames;
    for (const QByteArray& frame : rig->port.written.mid(before))
        frames << QString::fromLatin1(frame);
    QCOMPARE(frames, sent);
    QCOMPARE(rig->line.CurrentEntry, currentEntry);
    QCOMPARE(rig->line.LastEntry, lastEntry);
    QCOMPARE(rig->line.MonitorReadActive, monitor);
    QCOMPARE(rig->line.SignalReadActive, signalWords);
    QVERIFY(!rig->line.PageReadActive);
    QVERIFY(!rig->line.PageReadDone);
    QVERIFY(rig->line.PollBusy);
    if (tab == 6) {
        // With nothing started, the end of the next tick frees the line.
        rig->tab = 6;
        // With the drive off no reply can arrive, so the tick has nothing to read.
        rig->driveOn = false;
        rig->polling.Timer1_Timer();
        QVERIFY(!rig->line.PollBusy);
    }
}

void SelectionAndRefreshTest::leavingTheMonitorPageClearsTheSelection() {
    // Moving to the I/O page unticks, unselects and hides all 14 boxes.
    rig->refresh.RefreshPage(1, true);
    for (int box = 1; box <= 14; ++box) {
        QCOMPARE(rig->selection(box), 0);
        QVERIFY(!rig->boxChecked[static_cast<std::size_t>(box)]);
        QVERIFY(!rig->valueVisible[static_cast<std::size_t>(box)]);
    }
    // Back on the monitor page nothing is shown until the user selects again.
    rig->refresh.RefreshPage(0, true);
    QCOMPARE(rig->selection(1), 0);
}

// The channels of a recording stay ticked and locked until it releases
// them; the other boxes follow the pages' rule as ever.
void SelectionAndRefreshTest::heldBoxesStayTickedOnOtherPagesAndAgainstCancelAll() {
    rig->setBoxChecked(5, false);
    // selectedBoxes lists the ticked boxes in ascending order, so unticking box 5 leaves 13
    // entries.
    QCOMPARE(rig->selection.selectedBoxes(),
             (QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    rig->selection.hold({1, 2, 12});
    // Returns the ticked boxes in order. At the first box whose tick and selection disagree it
    // returns just minus that box, so the failing comparison names it.
    const auto ticked = [this] {
        QList<int> boxes;
        for (int box = 1; box <= 14; ++box) {
            const bool checked = rig->boxChecked[static_cast<std::size_t>(box)];
            if (checked != (rig->selection(box) == 1))
                return QList<int>{-box}; // the selection lost step with the boxes
            if (checked)
                boxes << box;
        }
        return boxes;
    };
    for (int box = 1; box <= 14; ++box)
        QCOMPARE(rig->boxLocked[static_cast<std::size_t>(box)], box == 1 || box == 2 || box == 12);

    // On page 2 only the held boxes 1, 2 and 12 stay ticked. Held box 1 keeps its value shown, and
    // unheld box 3 is hidden.
    rig->refresh.RefreshPage(2, true);
    QCOMPARE(ticked(), (QList<int>{1, 2, 12}));
    QVERIFY(rig->valueVisible[1]);
    QVERIFY(!rig->valueVisible[3]);
    rig->refresh.RefreshPage(0, true);
    // Untick-all spares the held boxes, and tick-all then brings all 14 back.
    rig->selection.Option1_GotFocus(1);
    QCOMPARE(ticked(), (QList<int>{1, 2, 12}));
    rig->selection.Option1_GotFocus(0);
    QCOMPARE(ticked().size(), 14);

    // Released, the boxes are the user's again and the next page unticks them.
    rig->selection.release();
    // Release unlocks every box but keeps the ticks. Only the next page change, to page 1, clears
    // them all.
    QVERIFY(std::none_of(rig->boxLocked.cbegin(), rig->boxLocked.cend(), [](bool b) { return b; }));
    QCOMPARE(ticked().size(), 14);
    rig->refresh.RefreshPage(1, true);
    QCOMPARE(ticked(), QList<int>{});
}

void SelectionAndRefreshTest::chartComesToFrontOnlyWhenTheUserChangesTab() {
    rig->line.ChartOpen = true;
    // With false as the second argument nothing is raised even though the chart is open. With true
    // the chart is raised only while ChartOpen is set, so the count stays at 1 once it is closed.
    rig->refresh.RefreshPage(0, false);
    QCOMPARE(rig->chartRaised, 0);
    rig->refresh.RefreshPage(0, true);
    QCOMPARE(rig->chartRaised, 1);
    rig->line.ChartOpen = false;
    rig->refresh.RefreshPage(0, true);
    QCOMPARE(rig->chartRaised, 1);
}

void SelectionAndRefreshTest::focusEntryPreparesWithoutSending() {
    const qsizetype before = rig->port.written.size();
    // FocusEntry only prepares the read: it sets the signal flag and entry 63 without writing a
    // frame.
    rig->refresh.FocusEntry(1);
    QCOMPARE(rig->port.written.size(), before);
    QVERIFY(rig->line.SignalReadActive);
    QCOMPARE(rig->line.CurrentEntry, 63);
    // The next tick finds the buffer empty and sends the request.
    QCOMPARE(rig->tick1(), QStringList{"R511E9"});
}

void SelectionAndRefreshTest::signalNamesSitInTheirRows() {
    // Spot checks against the I/O page's wiring: which name stands beside
    // which state label, and in which row.
    const SignalWord& in = InputSignals();
    // There are 13 input bits and 8 output bits. The row check below therefore expects rows 1 to
    // 13 and 1 to 8.
    QCOMPARE(in.bits.size(), 13);
    QCOMPARE(QString::fromUtf8(in.bits.at(0).name), QStringLiteral(" 伺服激磁信號"));
    QCOMPARE(in.bits.at(0).row, 1);
    QCOMPARE(QString::fromUtf8(in.bits.at(12).name), QStringLiteral(" 緊急停止"));
    QCOMPARE(in.bits.at(12).row, 9);
    QCOMPARE(QString::fromUtf8(in.bits.at(3).name), QStringLiteral(" 指令脈衝禁止"));
    QCOMPARE(in.bits.at(3).row, 13);
    const SignalWord& out = OutputSignals();
    QCOMPARE(out.bits.size(), 8);
    QCOMPARE(QString::fromUtf8(out.bits.at(3).name), QStringLiteral(" 伺服Ready"));
    QCOMPARE(out.bits.at(3).row, 1);
    QCOMPARE(QString::fromUtf8(out.bits.at(6).name), QStringLiteral(" 警報碼2/停止中 "));
    // Every row of each frame is used exactly once.
    for (const SignalWord* word : {&in, &out}) {
        QList<int> rows;
        for (const SignalRow& row : word->bits)
            rows << row.row;
        // After sorting, position i must hold row i+1, which fails on any gap or duplicated row.
        std::sort(rows.begin(), rows.end());
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i), i + 1);
    }
}

// Builds a main function that runs these tests with no GUI application object.
QTEST_GUILESS_MAIN(SelectionAndRefreshTest)
#include "tst_selectionandrefresh.moc"
