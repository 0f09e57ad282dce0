/*
 * Tests the direct register access panel on a fresh PollingRig fixture. Boxes 2, 3 and 4 hold the
 * address, the hex value and the decimal value. Each test fills those boxes, drives DirectAccess
 * through KeyPress, KeyDown, AddressEnter, HexEnter or DecimalEnter, and then checks four things:
 * the frames the fake port recorded, the line's pending and busy flags, the prompter's messages
 * and the red edited marks. Replies are injected through the line's ReceiveBuffer, and tick1 runs
 * one polling pass, returning the frames it sent.
 */
#include "pollingrig.h"

#include <QTest>

#include <memory>

// Each slot named x_data builds a QTest table, and the matching slot x runs once per row, reading
// the columns with QFETCH in the same order.
class DirectAccessTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Destroying the rig after every test means no frames, messages or flags leak into the next
    // test, which gets a new rig from init.
    void cleanup() { rig.reset(); }

    void addressClasses_data();
    void addressClasses();
    void arrowsStepTheAddress();
    void replies_data();
    void replies();
    void longReplyAfterTheAddressChangedCompletesTheRead();
    void hexWrite_data();
    void hexWrite();
    void decimalWrite_data();
    void decimalWrite();
    void answeringNoRereadsTheRegister();
    void valueArrows();
    void keyFilter_data();
    void keyFilter();
    void notConnectedSaysSoOnEveryKey();
    void nothingIsSentDuringATransfer();
    void helpTextAsWritten();

private:
    QStringList sentAfter(const std::function<void()>& action);
    std::unique_ptr<PollingRig> rig;
};

// Every test starts with the link marked connected and tab 6 selected. Tests that need a down link
// or a running transfer set those flags themselves.
void DirectAccessTest::init() {
    rig = std::make_unique<PollingRig>();
    rig->line.IsConnected = true;
    rig->tab = 6;
}

// Only frames written while the action runs are returned. For example, if three frames were
// already recorded and the action writes one, mid(3) yields just that one.
QStringList DirectAccessTest::sentAfter(const std::function<void()>& action) {
    const qsizetype before = rig->port.written.size();
    action();
    QStringList sent;
    for (const QByteArray& frame : rig->port.written.mid(before))
        sent << QString::fromLatin1(frame);
    return sent;
}

// The frame keeps the address after "R5", zero-padded and upper-cased: "0" gives R500 and "af"
// gives R5AF. Addresses 06 and 13 are read with an "L" frame instead. A row with no frame expects
// a warning, and the enabled column says whether the value boxes stay usable. Write-only 28 stays
// enabled so it can still be written.
void DirectAccessTest::addressClasses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("frame");   // empty: nothing sent
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<bool>("enabled");
    QTest::newRow("00") << "0" << "R500E7" << "" << true;
    QTest::newRow("30") << "30" << "R530EA" << "" << true;
    QTest::newRow("af lower case") << "af" << "R5AF0E" << "" << true;
    QTest::newRow("06 long") << "6" << "L506E7" << "" << true;
    QTest::newRow("13 long") << "13" << "L513E5" << "" << true;
    QTest::newRow("07 pair half") << "07" << "" << "與H06為一組,此位址不可讀取,不需更改" << false;
    QTest::newRow("14 pair half") << "14" << "" << "與H13為一組,此位址不可讀取,不需更改" << false;
    QTest::newRow("28 write only") << "28" << "" << "此為唯寫位址,不可讀取" << true;
    QTest::newRow("04 reserved") << "4" << "" << "此為保留位址,無法讀取,不可更改" << false;
    QTest::newRow("7E reserved") << "7E" << "" << "此為保留位址,無法讀取,不可更改" << false;
    QTest::newRow("A7 reserved") << "A7" << "" << "此為保留位址,無法讀取,不可更改" << false;
    QTest::newRow("b0 invalid") << "b0" << "" << "HB0之後為無效位址,不可讀取,不可更改" << false;
    QTest::newRow("FF invalid") << "FF" << "" << "HB0之後為無效位址,不可讀取,不可更改" << false;
}

// The value boxes are preloaded with 1234 and 4660 so the test can see whether a read leaves them
// alone or a warning clears them.
void DirectAccessTest::addressClasses() {
    QFETCH(QString, address);
    QFETCH(QString, frame);
    QFETCH(QString, message);
    QFETCH(bool, enabled);
    rig->directTexts[2] = address;
    rig->directTexts[3] = QStringLiteral("1234");
    rig->directTexts[4] = QStringLiteral("4660");
    // A carriage return on box 2 is the Enter path from the address box.
    const QStringList sent = sentAfter([&] { rig->direct.KeyPress(2, QLatin1Char('\r')); });
    QCOMPARE(sent, frame.isEmpty() ? QStringList{} : QStringList{frame});
    // A read is in flight exactly when a frame went out, so both flags must track the frame
    // column.
    QCOMPARE(rig->line.DirectReadPending, !frame.isEmpty());
    QCOMPARE(rig->line.PollBusy, !frame.isEmpty());
    QCOMPARE(rig->valueBoxesEnabled, enabled);
    QCOMPARE(rig->prompter.messages.size(), message.isEmpty() ? 0 : 1);
    if (message.isEmpty()) {
        QCOMPARE(rig->directTexts.value(3), QStringLiteral("1234"));
        return;
    }
    // Every address warning uses the same title and no icon; only its text varies by address
    // class.
    QCOMPARE(rig->prompter.messages.first().title, QStringLiteral("警告"));
    QCOMPARE(rig->prompter.messages.first().text, message);
    QCOMPARE(rig->prompter.messages.first().icon, Prompter::Icon::None);
    QVERIFY(rig->directTexts.value(3).isEmpty());
    QVERIFY(rig->directTexts.value(4).isEmpty());
}

// Down at address 0 does not wrap and sends nothing. Up from AF steps to B0 even though B0 is
// invalid: the box shows B0, the invalid-address warning appears, the value boxes are disabled and
// nothing is read. Down from 2 steps to 1 and reads it at once, which shows that arrow keys also
// issue the read.
void DirectAccessTest::arrowsStepTheAddress() {
    rig->directTexts[2] = QStringLiteral("0");
    QCOMPARE(sentAfter([&] { rig->direct.KeyDown(2, DirectAccess::Key::Down); }), QStringList{});
    QCOMPARE(rig->directTexts.value(2), QStringLiteral("0"));
    rig->directTexts[2] = QStringLiteral("AF");
    QCOMPARE(sentAfter([&] { rig->direct.KeyDown(2, DirectAccess::Key::Up); }), QStringList{});
    QCOMPARE(rig->directTexts.value(2), QStringLiteral("B0"));
    QCOMPARE(rig->prompter.messages.last().text,
             QStringLiteral("HB0之後為無效位址,不可讀取,不可更改"));
    QVERIFY(!rig->valueBoxesEnabled);
    rig->directTexts[2] = QStringLiteral("2");
    QCOMPARE(sentAfter([&] { rig->direct.KeyDown(2, DirectAccess::Key::Down); }),
             QStringList{"R501E8"});
    QCOMPARE(rig->directTexts.value(2), QStringLiteral("1"));
}

// A 16-bit reply is 7 characters: "%", four hex digits and two more. A 32-bit reply, for addresses
// 06 and 13, is 11 characters with eight hex digits. Decimal is shown as two's complement of the
// register width: FFFF is -1, 8000 is -32768 and 7FFFFFFF is 2147483647. A reply that ends the
// read but is unusable leaves both boxes empty, for example eleven characters for a 16-bit address
// or a bad 32-bit digit.
void DirectAccessTest::replies_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("hex");     // empty: not shown
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<bool>("complete");
    QTest::newRow("FFFF") << "30" << "%FFFFxx" << "FFFF" << "-1" << true;
    QTest::newRow("8000") << "30" << "%8000xx" << "8000" << "-32768" << true;
    QTest::newRow("32-bit FFFFFFFF") << "06" << "%FFFFFFFFzz" << "FFFFFFFF" << "-1" << true;
    QTest::newRow("32-bit 7FFFFFFF") << "13" << "%7FFFFFFFzz" << "7FFFFFFF" << "2147483647"
                                     << true;
    QTest::newRow("two replies in eleven") << "08" << "%0001xx%000" << "" << "" << true;
    QTest::newRow("still arriving") << "30" << "%12" << "" << "" << false;
    QTest::newRow("garbled") << "30" << "#1234xx" << "" << "" << false;
    QTest::newRow("too long") << "30" << "%1234xx%" << "" << "" << false;
    QTest::newRow("garbled digit") << "30" << "%12G4xx" << "" << "" << false;
    QTest::newRow("garbled 32-bit digit completes unshown")
        << "06" << "%FFFF FFFzz" << "" << "" << true;
}

// LastFrame keeps the read frame so the test can check that an incomplete or rejected reply makes
// the next pass send that same frame again.
void DirectAccessTest::replies() {
    QFETCH(QString, address);
    QFETCH(QString, reply);
    QFETCH(QString, hex);
    QFETCH(QString, decimal);
    QFETCH(bool, complete);
    rig->directTexts[2] = address;
    rig->direct.AddressEnter();
    const QString frame = rig->direct.LastFrame;
    rig->driveOn = false;
    rig->line.ReceiveBuffer = reply;
    const QStringList sent = rig->tick1();
    QCOMPARE(rig->directTexts.value(3), hex);
    QCOMPARE(rig->directTexts.value(4), decimal);
    QCOMPARE(rig->line.DirectReadPending, !complete);
    QCOMPARE(rig->line.PollBusy, !complete);
    // Once a read completes, polling moves on to R530EA and flags a mode poll.
    QCOMPARE(sent, complete ? QStringList{"R530EA"} : QStringList{frame});
    if (complete)
        QVERIFY(rig->line.ModePollPending);
}

// The read was sent for 32-bit address 06, so an 11-character reply completes it even though the
// address box now says 30. The value box stays empty, and polling moves on to R530EA.
void DirectAccessTest::longReplyAfterTheAddressChangedCompletesTheRead() {
    rig->directTexts[2] = QStringLiteral("06");
    rig->direct.AddressEnter();
    rig->directTexts[2] = QStringLiteral("30");
    rig->driveOn = false;
    rig->line.ReceiveBuffer = QStringLiteral("%00001234zz");
    QCOMPARE(rig->tick1(), QStringList{"R530EA"});
    QVERIFY(!rig->line.DirectReadPending);
    QVERIFY(rig->directTexts.value(3).isEmpty());
}

// A write frame is "W5", the address, four upper-case hex digits and two more characters. "1" is
// padded to 0001, and "ffff" is upper-cased. For the write-only 28, ABCD is 43981, and 43981 -
// 65536 gives decimal -21555. For the 32-bit address 13, only four digits go out: 002A is 42.
void DirectAccessTest::hexWrite_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("frame"); // empty: nothing written
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("message");
    QTest::newRow("one digit") << "30" << "1" << "W5300001B0" << "0001" << "1" << "";
    QTest::newRow("lower case") << "30" << "ffff" << "W530FFFF07" << "FFFF" << "-1" << "";
    // A register holds 16 bits: leading zeros are dropped, more is refused.
    QTest::newRow("eight digits that fit") << "30" << "0000FFFF" << "W530FFFF07" << "FFFF" << "-1"
                                           << "";
    QTest::newRow("too wide") << "30" << "10000" << "" << "10000" << "" << "請輸入 0000 ～ FFFF 的值";
    QTest::newRow("write-only 28") << "28" << "ABCD" << "W528ABCD00" << "ABCD" << "-21555" << "";
    QTest::newRow("13 is written") << "13" << "2A" << "W513002AC3" << "002A" << "42" << "";
}

// The red mark flags the hex box as edited, and the single true in confirmAnswers answers Yes to
// the send question. The "%" in ReceiveBuffer lets the test see that a send empties the buffer.
void DirectAccessTest::hexWrite() {
    QFETCH(QString, address);
    QFETCH(QString, typed);
    QFETCH(QString, frame);
    QFETCH(QString, hex);
    QFETCH(QString, decimal);
    QFETCH(QString, message);
    rig->directTexts[2] = address;
    rig->directTexts[3] = typed;
    rig->directRed[3] = true;
    rig->prompter.confirmAnswers = {true};
    rig->line.ReceiveBuffer = QStringLiteral("%");
    const QStringList sent = sentAfter([&] { rig->direct.KeyPress(3, QLatin1Char('\r')); });
    QCOMPARE(sent, frame.isEmpty() ? QStringList{} : QStringList{frame});
    QCOMPARE(rig->directTexts.value(3), hex);
    QCOMPARE(rig->directTexts.value(4), decimal);
    // A refused value raises only the error message, with no send question asked.
    if (!message.isEmpty()) {
        QCOMPARE(rig->prompter.questions, 0);
        QCOMPARE(rig->prompter.messages.last().title, QStringLiteral("錯誤訊息"));
        QCOMPARE(rig->prompter.messages.last().text, message);
        return;
    }
    // The send question is recorded as the last message, with the warning icon.
    QCOMPARE(rig->prompter.messages.last().title, QStringLiteral("傳送資料"));
    QCOMPARE(rig->prompter.messages.last().icon, Prompter::Icon::Warning);
    QVERIFY(!rig->directRed.value(3));
    QVERIFY(rig->line.ReceiveBuffer.isEmpty());
    QCOMPARE(rig->direct.LastFrame, frame);
}

// "-1" becomes FFFF as a 16-bit two's complement. Only -32768 to 32767 is accepted, and anything
// outside gets the range error with the hex box emptied. Read-only addresses 10 and 7f give a
// notice and a read frame instead of a write; 7f goes out upper-cased as R57F.
void DirectAccessTest::decimalWrite_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("minus one") << "30" << "-1" << QStringList{"W530FFFF07"} << "FFFF" << "-1"
                               << "傳送資料" << "請確定是否要傳送?";
    QTest::newRow("five is padded") << "30" << "5" << QStringList{"W5300005B4"} << "0005"
                                    << "0005" << "傳送資料" << "請確定是否要傳送?";
    QTest::newRow("32768 refused") << "30" << "32768" << QStringList{} << "" << "32768"
                                   << "錯誤訊息" << "請輸入 -32768 ～ 32767 的值";
    QTest::newRow("-32769 refused") << "30" << "-32769" << QStringList{} << "" << "-32769"
                                    << "錯誤訊息" << "請輸入 -32768 ～ 32767 的值";
    // A read-only register is read again instead.
    QTest::newRow("read-only 10") << "10" << "1" << QStringList{"R510E8"} << "" << "1" << "注意"
                                  << "此為唯讀位址,不可更改！";
    QTest::newRow("read-only 7F") << "7f" << "1" << QStringList{"R57F04"} << "" << "1" << "注意"
                                  << "此為唯讀位址,不可更改！";
}

// The first message is either the send question, the range error or the read-only notice, by row.
void DirectAccessTest::decimalWrite() {
    QFETCH(QString, address);
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);
    QFETCH(QString, hex);
    QFETCH(QString, decimal);
    QFETCH(QString, title);
    QFETCH(QString, message);
    rig->directTexts[2] = address;
    rig->directTexts[4] = typed;
    rig->directRed[4] = true;
    rig->prompter.confirmAnswers = {true};
    QCOMPARE(sentAfter([&] { rig->direct.DecimalEnter(); }), sent);
    QCOMPARE(rig->directTexts.value(3), hex);
    QCOMPARE(rig->directTexts.value(4), decimal);
    QCOMPARE(rig->prompter.messages.first().title, title);
    QCOMPARE(rig->prompter.messages.first().text, message);
    // The decimal box stays red only when its value was refused, so the user can correct it.
    QCOMPARE(rig->directRed.value(4), title == QStringLiteral("錯誤訊息"));
}

// Answering No sends no write. The register is read again, and both boxes lose their edited marks.
void DirectAccessTest::answeringNoRereadsTheRegister() {
    rig->directTexts[2] = QStringLiteral("30");
    rig->directTexts[3] = QStringLiteral("1234");
    rig->directRed[3] = true;
    rig->prompter.confirmAnswers = {false};
    QCOMPARE(sentAfter([&] { rig->direct.HexEnter(); }), QStringList{"R530EA"});
    QVERIFY(rig->line.DirectReadPending);
    QVERIFY(!rig->directRed.value(3));
    QVERIFY(!rig->directRed.value(4));
}

// Arrows on the hex box wrap within the width of the digits shown: FFFF plus 1 is 0000, and 0000
// minus 1 is FFFF. Four-digit padding is kept, so "1" plus 1 becomes "0002". Eight digits wrap at
// 32 bits. Every step marks the box red.
void DirectAccessTest::valueArrows() {
    // value, key, result
    const QList<std::tuple<QString, DirectAccess::Key, QString>> steps = {
        {"FFFF", DirectAccess::Key::Up, "0000"},   {"0000", DirectAccess::Key::Down, "FFFF"},
        {"7FFF", DirectAccess::Key::Up, "8000"},   {"8000", DirectAccess::Key::Down, "7FFF"},
        {"8000", DirectAccess::Key::Up, "8001"},   {"1", DirectAccess::Key::Up, "0002"},
        {"FFFFFFFF", DirectAccess::Key::Up, "00000000"},
    };
    for (const auto& [value, key, result] : steps) {
        rig->directTexts[3] = value;
        rig->directRed[3] = false;
        rig->direct.KeyDown(3, key);
        QCOMPARE(rig->directTexts.value(3), result);
        QVERIFY(rig->directRed.value(3));
    }
    // On the decimal box, 32767 plus 1 gives 32768 without wrapping. decimalWrite shows that such
    // a value is refused on Enter.
    rig->directTexts[4] = QStringLiteral("-1");
    rig->direct.KeyDown(4, DirectAccess::Key::Up);
    QCOMPARE(rig->directTexts.value(4), QStringLiteral("0"));
    rig->directTexts[4] = QStringLiteral("32767");
    rig->direct.KeyDown(4, DirectAccess::Key::Up);
    QCOMPARE(rig->directTexts.value(4), QStringLiteral("32768"));
    // Escape hands focus back to the tab strip.
    rig->direct.KeyDown(4, DirectAccess::Key::Escape);
    QCOMPARE(rig->tabStripFocused, 1);
    rig->directRed[4] = false;
    rig->direct.KeyDown(4, DirectAccess::Key::Delete);
    QVERIFY(rig->directRed.value(4));
}

// The bool that KeyPress returns says whether the key is let through. The address box takes hex
// digits in either case. Digits and backspace mark a value box red. An F typed into the hex box is
// accepted without changing its colour, and neither is a minus in the decimal box. The hex box
// refuses minus, and the decimal box refuses letters.
void DirectAccessTest::keyFilter_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("red");
    QTest::newRow("address digit") << 2 << "9" << true << false;
    QTest::newRow("address lower-case hex") << 2 << "a" << true << false;
    QTest::newRow("address G") << 2 << "G" << false << false;
    QTest::newRow("hex digit turns red") << 3 << "5" << true << true;
    QTest::newRow("hex letter keeps colour") << 3 << "F" << true << false;
    QTest::newRow("hex backspace turns red") << 3 << "\b" << true << true;
    QTest::newRow("hex minus") << 3 << "-" << false << false;
    QTest::newRow("decimal minus keeps colour") << 4 << "-" << true << false;
    QTest::newRow("decimal digit turns red") << 4 << "7" << true << true;
    QTest::newRow("decimal letter") << 4 << "A" << false << false;
}

void DirectAccessTest::keyFilter() {
    QFETCH(int, box);
    QFETCH(QString, key);
    QFETCH(bool, accepted);
    QFETCH(bool, red);
    QCOMPARE(rig->direct.KeyPress(box, key.at(0)), accepted);
    QCOMPARE(rig->directRed.value(box), red);
}

// With the link down, any key on a value box raises the link message with the critical icon.
void DirectAccessTest::notConnectedSaysSoOnEveryKey() {
    rig->line.IsConnected = false;
    const QString notConnected = QStringLiteral("請確定已連線。若未連線，請連線後再重執行此功能。");
    rig->direct.KeyDown(3, DirectAccess::Key::Other);
    QCOMPARE(rig->prompter.messages.size(), 1);
    QCOMPARE(rig->prompter.messages.last().text, notConnected);
    QCOMPARE(rig->prompter.messages.last().icon, Prompter::Icon::Critical);
    // Enter on an invalid address: its warning first, then the link message.
    rig->directTexts[2] = QStringLiteral("B5");
    const QStringList sent = sentAfter([&] { rig->direct.AddressEnter(); });
    QVERIFY(sent.isEmpty());
    QCOMPARE(rig->prompter.messages.size(), 3);
    QCOMPARE(rig->prompter.messages.at(1).title, QStringLiteral("警告"));
    QCOMPARE(rig->prompter.messages.at(2).text, notConnected);
    // Arrows do not step while the link is down.
    rig->directTexts[3] = QStringLiteral("0001");
    rig->direct.KeyDown(3, DirectAccess::Key::Up);
    QCOMPARE(rig->directTexts.value(3), QStringLiteral("0001"));
    rig->directTexts[4] = QStringLiteral("5");
    rig->prompter.confirmAnswers = {true};
    // DecimalEnter asks nothing while disconnected, even though a Yes answer is queued.
    QVERIFY(sentAfter([&] { rig->direct.DecimalEnter(); }).isEmpty());
    QCOMPARE(rig->prompter.questions, 0);
}

// While a sequence runs, none of the three Enter paths asks a question, writes a frame or starts a
// read.
void DirectAccessTest::nothingIsSentDuringATransfer() {
    rig->line.SequenceRunning = true;
    rig->directTexts[2] = QStringLiteral("30");
    rig->directTexts[3] = QStringLiteral("1");
    rig->directTexts[4] = QStringLiteral("1");
    rig->prompter.confirmAnswers = {true, true};
    const QStringList sent = sentAfter([&] {
        rig->direct.AddressEnter();
        rig->direct.HexEnter();
        rig->direct.DecimalEnter();
    });
    QVERIFY(sent.isEmpty());
    QCOMPARE(rig->prompter.questions, 0);
    QVERIFY(!rig->line.DirectReadPending);
}

// The help text is compared character for character, including the CRLF pairs and the U+3000
// ideographic spaces, so any change to DirectHelpText's wording must be made here too.
void DirectAccessTest::helpTextAsWritten() {
    const QString expected = QStringLiteral(
        "讀取位址設定值：\r\n\r\n     在輸入位址欄填入位址，顯示內容值的兩個欄位可留下空白，"
        "游標一定得放在輸入位址欄\r\n\u3000，按下Enter( ←┘)後，顯示內容值會顯示目前的設定值。"
        "\r\n\r\n修改位址設定值：\r\n\r\n     在輸入位址欄填入位址，顯示內容值的其中一個欄位填入"
        "欲設定的值，游標一定要留在此\r\n\u3000欄位，按下Enter( ←┘)後，會跳出詢問視窗，按\"是\""
        "後，即做修改。");
    QCOMPARE(DirectHelpText(), expected);
}

// The test runs without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(DirectAccessTest)
#include "tst_directaccess.moc"
