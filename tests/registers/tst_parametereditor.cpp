/*
 * Tests ParameterEditor and page refresh on a fresh PollingRig fixture. Boxes 0 to 41 are spread
 * over tab 2 (system), tab 3 (position), tab 4 (speed) and tab 5 (torque). A committed change puts
 * MonitorTable entry indices into PendingWrites, and each entry's WriteFrame holds the frame.
 * Enter asks for confirmation: Yes sends every staged frame in staging order, and No drops them
 * and re-reads the page. Page reads start with RefreshPage, and tick1 advances them one polling
 * pass at a time.
 */
#include "pollingrig.h"

#include <QTest>

#include <memory>

class ParameterEditorTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { rig.reset(); }

    void notConnectedShowsMessageAndStagesNothing();
    void unchangedTextStagesNothing();
    void changedTextIsQueuedOnceWithItsLatestValue();
    void twoRegisterFieldQueuesLowThenHigh();
    void emptyOrOutOfRangeIsRefusedAndTheCaretStays_data();
    void emptyOrOutOfRangeIsRefusedAndTheCaretStays();
    void switchingPagesCommitsNothing();
    void anUntouchedDriveValueOutsideTheRangeLetsTheCaretGo();
    void leavingABoxThatRefusesKeepsTheCaretThere();
    void yesSendsEveryStagedFrameInOrder();
    void noRereadsThePageAndDropsEverything();
    void enterWithARefusedValueActsAsNo();
    void afterSendingTheSameValueIsNotStagedAgain();
    void enterDuringATransferKeepsTheStagedWrites();
    void stagedWritesToAClosedPortAreReported();
    void keyFilter_data();
    void keyFilter();
    void navigation_data();
    void navigation();
    void pageReads_data();
    void pageReads();
    void partialOrMalformedRepliesAreAskedAgain();

private:
    // The user enters a box on the page shown, types text and leaves it.
    void edit(int box, const QString& text);
    // Returns only the frames written after a size snapshot taken earlier.
    QByteArrayList sentSince(qsizetype before) const { return rig->port.written.mid(before); }

    std::unique_ptr<PollingRig> rig;
};

// Every box from 0 to 41 starts as "1", so editing a box back to "1" counts as unchanged. Tab 4
// starts selected.
void ParameterEditorTest::init() {
    rig = std::make_unique<PollingRig>();
    rig->line.IsConnected = true;
    rig->tab = 4;
    for (int box = 0; box <= 41; ++box)
        rig->boxTexts[box] = QStringLiteral("1");
}

// The call order matters: focus in, change the text, then focus out. LostFocus is where the text
// is judged and staged.
void ParameterEditorTest::edit(int box, const QString& text) {
    rig->editor.GotFocus(box);
    rig->setBoxText(box, text);
    rig->editor.LostFocus(box);
}

// With the link down, leaving a box shows the critical message and stages nothing, and the typed
// text stays in the box.
void ParameterEditorTest::notConnectedShowsMessageAndStagesNothing() {
    rig->line.IsConnected = false;
    edit(1, QStringLiteral("9999"));
    QCOMPARE(rig->prompter.messages.size(), 1);
    QCOMPARE(rig->prompter.messages.first().title, QStringLiteral("錯誤訊息"));
    QCOMPARE(rig->prompter.messages.first().text,
             QStringLiteral("請確定已連線。若未連線，請連線後再重執行此功能。"));
    QCOMPARE(rig->prompter.messages.first().icon, Prompter::Icon::Critical);
    QCOMPARE(rig->boxTexts.value(1), QStringLiteral("9999"));
    QVERIFY(rig->editor.PendingWrites.isEmpty());
}

// Text equal to what the box held stages nothing and clears a leftover red mark.
void ParameterEditorTest::unchangedTextStagesNothing() {
    rig->boxRed[7] = true;
    edit(7, QStringLiteral("1"));
    QVERIFY(rig->editor.PendingWrites.isEmpty());
    QVERIFY(!rig->boxRed.value(7));
    QVERIFY(rig->prompter.messages.isEmpty());
}

// Box 1 maps to entry 16, whose frame writes address 5C: 3000 is 0BB8 and 1500 is 05DC. Editing
// again rewrites the frame but keeps a single index.
void ParameterEditorTest::changedTextIsQueuedOnceWithItsLatestValue() {
    edit(1, QStringLiteral("3000"));
    QVERIFY(rig->boxRed.value(1));
    QCOMPARE(rig->editor.PendingWrites, QList<int>{16});
    QCOMPARE(rig->tables.MonitorTable[16].WriteFrame, QStringLiteral("W55C0BB8F0"));
    edit(1, QStringLiteral("1500"));
    QCOMPARE(rig->editor.PendingWrites, QList<int>{16});
    QCOMPARE(rig->tables.MonitorTable[16].WriteFrame, QStringLiteral("W55C05DCF0"));
}

// Box 38 spans two registers, split in decimal: the high register holds value / 10000 and the low
// register holds value % 10000. So -500000 gives -50 (FFCE) to entry 58 and 0 (0000) to entry 57,
// queued low first.
void ParameterEditorTest::twoRegisterFieldQueuesLowThenHigh() {
    rig->tab = 3;
    edit(38, QStringLiteral("-500000"));
    QCOMPARE(rig->editor.PendingWrites, (QList<int>{57, 58}));
    QCOMPARE(rig->tables.MonitorTable[57].WriteFrame, QStringLiteral("W5540000B5"));
    QCOMPARE(rig->tables.MonitorTable[58].WriteFrame, QStringLiteral("W555FFCE0A"));
}

// The empty row is refused silently. "-0" is refused with the range message even though zero lies
// in -3000 to 3000. Box 0 accepts only 0 or 1.
void ParameterEditorTest::emptyOrOutOfRangeIsRefusedAndTheCaretStays_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: refused without a message
    QTest::newRow("empty") << 2 << "" << "";
    QTest::newRow("too high") << 1 << "3001" << "請確定輸入的值介於 -3000 ~ 3000";
    QTest::newRow("minus zero") << 3 << "-0" << "請確定輸入的值介於 -3000 ~ 3000";
    QTest::newRow("Text5 out of range") << 0 << "2" << "請確定輸入的值介於 0 ~ 1";
}

// A refused value puts back the text the box had before ("0"), keeps focus on the box, sets
// ValueRejected and stages nothing.
void ParameterEditorTest::emptyOrOutOfRangeIsRefusedAndTheCaretStays() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    rig->boxTexts[box] = QStringLiteral("0");
    edit(box, typed);
    QVERIFY(rig->editor.ValueRejected);
    QCOMPARE(rig->boxTexts.value(box), QStringLiteral("0"));
    QCOMPARE(rig->focusedBox, box);
    QVERIFY(rig->editor.PendingWrites.isEmpty());
    QCOMPARE(rig->prompter.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(rig->prompter.messages.first().title, QStringLiteral("輸入錯誤"));
        QCOMPARE(rig->prompter.messages.first().text, message);
        QCOMPARE(rig->prompter.messages.first().icon, Prompter::Icon::Critical);
    }
}

// The drive may hold a value the page would not accept from the user.
void ParameterEditorTest::anUntouchedDriveValueOutsideTheRangeLetsTheCaretGo() {
    // Leaving box 25 with its unchanged drive value of 100 passes without a range check. Any
    // changed text is checked, and 99 is refused with one message.
    rig->tab = 2;
    rig->boxTexts[25] = QStringLiteral("100");
    edit(25, QStringLiteral("100"));
    QVERIFY(!rig->editor.ValueRejected);
    QVERIFY(rig->prompter.messages.isEmpty());
    QVERIFY(rig->editor.PendingWrites.isEmpty());
    edit(25, QStringLiteral("99"));
    QVERIFY(rig->editor.ValueRejected);
    QCOMPARE(rig->prompter.messages.size(), 1);
}

// Entering a box first leaves the one before; a refused value there keeps
// the caret, and the new box is not entered.
void ParameterEditorTest::leavingABoxThatRefusesKeepsTheCaretThere() {
    // Entered(2) first commits box 1. The refused 3001 reverts box 1 to "1" and keeps both the
    // focus and editBox on box 1. Once box 1 holds an accepted 2000, the move goes through and
    // entry 16 is staged.
    rig->editor.Entered(1);
    rig->setBoxText(1, QStringLiteral("3001"));
    rig->editor.Entered(2);
    QCOMPARE(rig->prompter.messages.size(), 1);
    QCOMPARE(rig->boxTexts.value(1), QStringLiteral("1"));
    QCOMPARE(rig->focusedBox, 1);
    QCOMPARE(rig->editor.editBox(), std::optional<int>(1));
    rig->setBoxText(1, QStringLiteral("2000"));
    rig->editor.Entered(2);
    QCOMPARE(rig->editor.editBox(), std::optional<int>(2));
    QCOMPARE(rig->editor.PendingWrites, QList<int>{16});
}

// The tab changes before focus leaves box 1, so LostFocus judges nothing: there is no message,
// nothing is staged and the text stays.
void ParameterEditorTest::switchingPagesCommitsNothing() {
    rig->editor.GotFocus(1);
    rig->setBoxText(1, QStringLiteral("99999"));
    rig->tab = 2;
    rig->editor.LostFocus(1);
    QVERIFY(rig->prompter.messages.isEmpty());
    QVERIFY(rig->editor.PendingWrites.isEmpty());
    QCOMPARE(rig->boxTexts.value(1), QStringLiteral("99999"));
}

// Staged writes survive page changes. Enter on system box 13 sends the speed write (1500 is 05DC
// at address 48) and then the two position registers for 12345: 2345 is 0929 at 4C and 1 is 0001
// at 4D. KeyPress returns false for Enter. ReceiveBuffer is emptied, and JustSent is set.
void ParameterEditorTest::yesSendsEveryStagedFrameInOrder() {
    edit(10, QStringLiteral("1500"));         // speed page, entry 25
    rig->tab = 3;
    edit(34, QStringLiteral("12345"));        // position page, entries 49 and 50
    rig->tab = 2;
    rig->prompter.confirmAnswers = {true};
    rig->editor.GotFocus(13);
    const qsizetype before = rig->port.written.size();
    rig->line.ReceiveBuffer = QStringLiteral("%0000xx");
    QVERIFY(!rig->editor.KeyPress(13, QLatin1Char('\r'), {}));
    QCOMPARE(rig->prompter.messages.last().title, QStringLiteral("傳送資料"));
    QCOMPARE(rig->prompter.messages.last().text, QStringLiteral("請確定是否要傳送?"));
    QCOMPARE(rig->prompter.messages.last().icon, Prompter::Icon::Warning);
    QCOMPARE(sentSince(before), (QByteArrayList{"W54805DCE4", "W54C0929D7", "W54D0001C5"}));
    QVERIFY(rig->line.ReceiveBuffer.isEmpty());
    QVERIFY(rig->editor.PendingWrites.isEmpty());
    QVERIFY(!rig->boxRed.value(10));
    QVERIFY(!rig->boxRed.value(34));
    QVERIFY(rig->editor.JustSent);

    // An unchanged Enter still asks, and then sends nothing.
    rig->prompter.confirmAnswers = {true};
    const qsizetype after = rig->port.written.size();
    rig->editor.KeyPress(13, QLatin1Char('\r'), {});
    QCOMPARE(rig->prompter.questions, 2);
    QCOMPARE(rig->port.written.size(), after);
}

// Answering No drops writes staged on both pages, clears their red marks and re-reads the current
// torque page from its first register. CurrentEntry becomes 42, and the progress maximum is six,
// one per torque register.
void ParameterEditorTest::noRereadsThePageAndDropsEverything() {
    edit(1, QStringLiteral("100"));
    rig->tab = 5;
    edit(30, QStringLiteral("200"));
    rig->prompter.confirmAnswers = {false};
    const qsizetype before = rig->port.written.size();
    rig->editor.KeyPress(30, QLatin1Char('\r'), {});
    // Nothing is written; the torque page's first value is asked for again.
    QCOMPARE(sentSince(before), QByteArrayList{"R53CFD"});
    QVERIFY(rig->editor.PendingWrites.isEmpty());
    QVERIFY(!rig->boxRed.value(1));
    QVERIFY(!rig->boxRed.value(30));
    // The torque page is read again from the drive.
    QVERIFY(rig->line.PageReadActive);
    QCOMPARE(rig->line.CurrentEntry, 42);
    QVERIFY(rig->progressVisible);
    QCOMPARE(rig->progressMaximum, 6);
}

// A refused value in the focused box at Enter shows the range message and asks no question. The
// earlier staged write from box 2 is dropped, and the page is re-read, just as after No.
void ParameterEditorTest::enterWithARefusedValueActsAsNo() {
    edit(2, QStringLiteral("100"));
    rig->editor.GotFocus(1);
    rig->setBoxText(1, QStringLiteral("5000"));
    rig->editor.KeyPress(1, QLatin1Char('\r'), {});
    QCOMPARE(rig->prompter.questions, 0);
    QCOMPARE(rig->prompter.messages.size(), 1);
    QVERIFY(rig->editor.PendingWrites.isEmpty());
    QVERIFY(rig->line.PageReadActive);
}

// The text that was just sent becomes the box's baseline, so leaving the box afterwards finds it
// unchanged.
void ParameterEditorTest::afterSendingTheSameValueIsNotStagedAgain() {
    rig->prompter.confirmAnswers = {true};
    rig->editor.GotFocus(6);
    rig->setBoxText(6, QStringLiteral("250"));
    rig->editor.KeyPress(6, QLatin1Char('\r'), {});
    // Leaving the box after the send commits the same text again: not staged.
    rig->editor.LostFocus(6);
    QVERIFY(rig->editor.PendingWrites.isEmpty());
    QVERIFY(!rig->boxRed.value(6));
}

// During a transfer, Enter neither asks nor sends, and the staged write and its red mark are kept.
// After the transfer, the next Enter sends it: 100 is 0064 at 5C.
void ParameterEditorTest::enterDuringATransferKeepsTheStagedWrites() {
    edit(1, QStringLiteral("100"));
    rig->line.SequenceRunning = true;
    const qsizetype before = rig->port.written.size();
    rig->prompter.confirmAnswers = {true};
    rig->editor.KeyPress(1, QLatin1Char('\r'), {});
    QCOMPARE(rig->prompter.questions, 0);
    QCOMPARE(rig->port.written.size(), before);
    QCOMPARE(rig->editor.PendingWrites, QList<int>{16});
    QVERIFY(rig->boxRed.value(1));
    rig->line.SequenceRunning = false;
    rig->editor.KeyPress(1, QLatin1Char('\r'), {});
    QCOMPARE(rig->port.written.mid(before), QByteArrayList{"W55C0064CE"});
}

// Once the port reports an unplug, Enter still asks the question, which adds one message. No frame
// is written, and a second message reports the unsent writes.
void ParameterEditorTest::stagedWritesToAClosedPortAreReported() {
    edit(1, QStringLiteral("3000"));
    rig->port.raise(SerialPort::Failure::Unplugged);
    const qsizetype messages = rig->prompter.messages.size();
    rig->prompter.confirmAnswers = {true};
    const qsizetype before = rig->port.written.size();
    rig->editor.KeyPress(1, QLatin1Char('\r'), {});
    QCOMPARE(rig->port.written.size(), before);
    QCOMPARE(rig->prompter.messages.size(), messages + 2); // the question, then the report
    QVERIFY2(rig->prompter.messages.last().text.contains(QStringLiteral("沒有傳送")),
             qPrintable(rig->prompter.messages.last().text));
}

// Minus is accepted only at the caret start, and not when a minus is already there unless the
// selection covers it. Box 4 and box 0 refuse minus, and so does box 14 even over its lone minus.
// A point is accepted in boxes 12 and 23. Length limits count the text after the selection is
// replaced: box 25 holds two characters, so "100" fully selected plus "1" leaves one. Box 23 holds
// four characters, and box 0 has no limit.
void ParameterEditorTest::keyFilter_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit") << 4 << "" << 0 << 0 << "7" << true;
    QTest::newRow("backspace") << 4 << "1" << 1 << 0 << "\b" << true;
    QTest::newRow("letter") << 1 << "" << 0 << 0 << "a" << false;
    QTest::newRow("minus where not allowed") << 4 << "" << 0 << 0 << "-" << false;
    QTest::newRow("point where not allowed") << 1 << "1" << 1 << 0 << "." << false;
    QTest::newRow("point in the offset") << 12 << "1" << 1 << 0 << "." << true;
    QTest::newRow("point in the regeneration level") << 23 << "5" << 1 << 0 << "." << true;
    QTest::newRow("minus after a digit") << 1 << "12" << 2 << 0 << "-" << false;
    QTest::newRow("minus at the start") << 1 << "12" << 0 << 0 << "-" << true;
    QTest::newRow("second minus") << 1 << "-12" << 0 << 0 << "-" << false;
    QTest::newRow("minus over a selection") << 1 << "-12" << 0 << 3 << "-" << true;
    QTest::newRow("minus on a lone minus") << 14 << "-" << 0 << 1 << "-" << false;
    QTest::newRow("minus into an empty box") << 38 << "" << 0 << 0 << "-" << true;
    QTest::newRow("Text5 takes no minus") << 0 << "" << 0 << 0 << "-" << false;
    QTest::newRow("Text5 digit") << 0 << "" << 0 << 0 << "1" << true;
    QTest::newRow("digit into a full box") << 25 << "10" << 2 << 0 << "1" << false;
    QTest::newRow("digit over a box longer than its limit") << 25 << "100" << 0 << 3 << "1" << true;
    QTest::newRow("point into a full box") << 23 << "1000" << 4 << 0 << "." << false;
    QTest::newRow("Text5 has no limit") << 0 << "123456" << 6 << 0 << "1" << true;
}

void ParameterEditorTest::keyFilter() {
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, key);
    QFETCH(bool, accepted);
    rig->boxTexts[box] = text;
    // Caret carries the selection start and length that the key would replace.
    QCOMPARE(rig->editor.KeyPress(box, key.at(0), Caret{selectionStart, selectionLength}),
             accepted);
}

// Arrows follow each page's own cycle and wrap at its ends. On the speed page, box 0 sits between
// 9 and 10. The system order is not numeric: down from 13 is 24, down from 23 is 25, and up from
// 13 is 26. The torque page runs 27 to 32, and the position page runs 33 to 41.
void ParameterEditorTest::navigation_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("to");
    QTest::newRow("speed wraps down") << 12 << true << 1;
    QTest::newRow("speed wraps up") << 1 << false << 12;
    QTest::newRow("into Text5 from 9") << 9 << true << 0;
    QTest::newRow("Text5 down") << 0 << true << 10;
    QTest::newRow("Text5 up") << 0 << false << 9;
    QTest::newRow("into Text5 from 10") << 10 << false << 0;
    QTest::newRow("system wraps up") << 13 << false << 26;
    QTest::newRow("system 13 down") << 13 << true << 24;
    QTest::newRow("system 23 down") << 23 << true << 25;
    QTest::newRow("torque wraps") << 32 << true << 27;
    QTest::newRow("position wraps up") << 33 << false << 41;
}

void ParameterEditorTest::navigation() {
    QFETCH(int, from);
    QFETCH(bool, down);
    QFETCH(int, to);
    rig->editor.KeyDown(from, down ? ParameterEditor::Key::Down : ParameterEditor::Key::Up);
    QCOMPARE(rig->focusedBox, to);
    // Escape from whichever box was reached returns focus to the tab strip.
    rig->editor.KeyDown(to, ParameterEditor::Key::Escape);
    QCOMPARE(rig->tabStripFocused, 1);
}

// Frames are the page's register reads in order, followed by a closing R530EA; on the system page,
// R530EA is also the first read. The maximum counts reads, not boxes. The position page has 14
// reads for 9 boxes because some fields span two registers, and R53B is read for box 0 on the
// speed page and for box 24 on the system page.
void ParameterEditorTest::pageReads_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QList<int>>("filled");
    QTest::newRow("torque") << 5
                            << QStringList{"R53CFD", "R53DFE", "R53EFF", "R559F5", "R55AFD",
                                           "R55BFE", "R530EA"}
                            << 6 << QList<int>{27, 28, 29, 30, 31, 32};
    QTest::newRow("speed reads Text5 last")
        << 4
        << QStringList{"R55CFF", "R55D00", "R55E01", "R541EC", "R542ED", "R543EE", "R544EF",
                       "R546F1", "R547F2", "R548F3", "R549F4", "R54AFC", "R53BFC", "R530EA"}
        << 13 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0};
    QTest::newRow("position")
        << 3
        << QStringList{"R54BFD", "R54CFE", "R54DFF", "R54E00", "R54F01", "R550EC", "R551ED",
                       "R552EE", "R553EF", "R554F0", "R555F1", "R556F2", "R557F3", "R558F4",
                       "R530EA"}
        << 14 << QList<int>{33, 34, 35, 36, 37, 38, 39, 40, 41};
    QTest::newRow("system")
        << 2
        << QStringList{"R530EA", "R53F00", "R532EC", "R533ED", "R531EB", "R534EE", "R535EF",
                       "R536F0", "R537F1", "R538F2", "R539F3", "R53BFC", "R540EB", "R545F0",
                       "R530EA"}
        << 14 << QList<int>{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
}

// The model words give known displays. 2345 and 1 combine as 1*10000+2345 = 12345, and -2345 and
// -1 combine as -12345; quint16 stores the negatives as two's complement words. 1500 at 4A shows
// as "1.5", and 555 at 39 shows as "55.5".
void ParameterEditorTest::pageReads() {
    QFETCH(int, tab);
    QFETCH(QStringList, frames);
    QFETCH(int, maximum);
    QFETCH(QList<int>, filled);
    // Register values as the drive holds them: 0x4A offset 1.5 V, gear 12345,
    // deviation limit -12345, regeneration level 55.5 %.
    rig->model.setWord(0x4A, 1500);
    rig->model.setWord(0x4C, 2345);
    rig->model.setWord(0x4D, 1);
    rig->model.setWord(0x54, quint16(-2345));
    rig->model.setWord(0x55, quint16(-1));
    rig->model.setWord(0x39, 555);
    rig->model.setWord(0x3B, 1);
    // Setting every box to "old" makes it visible which boxes the read overwrote and which it
    // blanked.
    for (int box = 0; box <= 41; ++box)
        rig->boxTexts[box] = QStringLiteral("old");
    rig->tab = tab;
    const qsizetype before = rig->port.written.size();
    rig->refresh.RefreshPage(tab, true);
    QVERIFY(rig->progressVisible);
    QCOMPARE(rig->progressMaximum, maximum);
    // Two spare passes let the read finish its bookkeeping. Only the first frames.size() frames
    // are compared, so later polling frames don't affect the result.
    for (int i = 0; i < frames.size() + 2; ++i)
        rig->tick1();
    QStringList sent;
    for (const QByteArray& frame : sentSince(before))
        sent << QString::fromLatin1(frame);
    QCOMPARE(sent.mid(0, frames.size()), frames);
    QVERIFY(!rig->progressVisible);
    QCOMPARE(rig->progressValue, maximum);
    QVERIFY(!rig->line.PageReadActive);
    QVERIFY(rig->line.PageReadDone);
    for (int box : filled)
        QVERIFY2(rig->boxTexts.value(box) != QStringLiteral("old") &&
                     !rig->boxTexts.value(box).isEmpty(),
                 qPrintable(QStringLiteral("box %1").arg(box)));
    // The other pages' boxes are blanked; a parameter page's own are not.
    for (int box = 1; box <= 41; ++box)
        if (!filled.contains(box))
            QVERIFY2(rig->boxTexts.value(box).isEmpty(), qPrintable(QString::number(box)));
    if (tab == 4)
        QCOMPARE(rig->boxTexts.value(12), QStringLiteral("1.5"));
    if (tab == 4)
        QCOMPARE(rig->boxTexts.value(0), QStringLiteral("1"));
    if (tab == 3) {
        QCOMPARE(rig->boxTexts.value(34), QStringLiteral("12345"));
        QCOMPARE(rig->boxTexts.value(38), QStringLiteral("-12345"));
    }
    if (tab == 2) {
        QCOMPARE(rig->boxTexts.value(23), QStringLiteral("55.5"));
        QCOMPARE(rig->boxTexts.value(24), QStringLiteral("1"));
    }
}

// The page's own box 27 starts as "old" so the test can tell whether a stray reply was taken as
// its value.
void ParameterEditorTest::partialOrMalformedRepliesAreAskedAgain() {
    rig->tab = 5;
    rig->boxTexts[27] = QStringLiteral("old");
    rig->driveOn = false;
    // The idle cycle's last request is still unanswered when the page is
    // chosen: its answer must not be taken for the page's first value.
    rig->engine.beginStep();
    rig->engine.request(QStringLiteral("R530EA"));
    rig->refresh.RefreshPage(5, true);
    QCOMPARE(rig->port.written.last(), QByteArray("R530EA"));
    rig->port.feed("%0000xx");
    // The answer to the idle request is consumed without touching box 27, and only then does the
    // first torque read go out.
    QCOMPARE(rig->tick1(), QStringList{"R53CFD"});
    QCOMPARE(rig->boxTexts.value(27), QStringLiteral("old"));
    // Garbage is thrown away and the read asked again once the line is quiet.
    rig->port.feed("#0001xx");
    QCOMPARE(rig->tick1(), QStringList{"R53CFD"});
    // A reply still arriving is awaited.
    rig->port.feed("%00");
    QCOMPARE(rig->tick1(), QStringList{});
    rig->port.feed("01xx");
    // The value is taken at once; the next register waits until an answer to
    // the earlier send could no longer arrive.
    QStringList sent = rig->tick1();
    QCOMPARE(rig->boxTexts.value(27), QStringLiteral("1"));
    // The bound of five passes stops the test from hanging if the next read never goes out.
    for (int i = 0; i < 5 && sent.isEmpty(); ++i)
        sent = rig->tick1();
    QCOMPARE(sent, QStringList{"R53DFE"});
    QCOMPARE(rig->boxTexts.value(27), QStringLiteral("1"));
    // One register of the torque page has been read, so progress stands at 1.
    QCOMPARE(rig->progressValue, 1);
}

// The test runs without a GUI application object, and the moc include is needed for the Q_OBJECT
// class declared in this file.
QTEST_GUILESS_MAIN(ParameterEditorTest)
#include "tst_parametereditor.moc"
