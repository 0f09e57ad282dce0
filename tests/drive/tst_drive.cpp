/*
 * Runs a Drive by hand against a fake serial port, with an AnsweringDrive model replying to each
 * frame and a manual clock setting the time, then checks what the drive reports through its
 * signals. Each test builds a Rig, which opens COM1, marks the line connected and starts the
 * polling timer. The test then seeds registers in the model. Its loops advance the clock, let the
 * model answer what was written, and fire the timer slot that takes the reply. The views do
 * nothing, except that they keep the direct-access box texts.
 */
#include "answeringdrive.h"
#include "drive.h"
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "manualclock.h"

#include <QMap>
#include <QTest>

#include <memory>

namespace {

// Views that show nothing: these tests look at the line and the drive itself.
struct QuietViews : PageRefreshView, SelectionView, AlarmView, DirectView, TransferView {
    int currentTab() const override { return 6; }
    void uncheckAllChannels() override {}
    void bringChartToFront() override {}
    void blankBox(int) override {}
    void setBoxText(int, const QString&) override {}
    void resetProgress(std::optional<int>, bool) override {}
    void stepProgress() override {}
    void hideProgress() override {}
    void setBoxChecked(int, bool) override {}
    void setValueVisible(int, bool) override {}
    void setOptionValue(int, bool) override {}
    void setOptionRed(int, bool) override {}
    void setCheckRed(int, bool) override {}
    void focusTabStrip() override {}
    void showAlarmWindow() override {}
    void setHistoryRow(int, const QString&) override {}
    void sequenceStateChanged() override {}
    // The direct-access boxes still carry the address the read is for.
    QString directText(int box) const override { return directBoxes.value(box); }
    void setDirectText(int box, const QString& text) override { directBoxes[box] = text; }
    void setValueBoxesEnabled(bool) override {}
    void setDirectRed(int, bool) override {}
    void showTransferDialog() override {}
    void hideTransferDialog() override {}
    void setTransferLabel(const QString&) override {}
    void setTransferBar(int, int) override {}
    void setTransferList(const QString&) override {}

    // Maps a box index to its text and is filled only by setDirectText, so directText gives an
    // empty string for a box that was never set.
    QMap<int, QString> directBoxes;
};

// Members are built in declaration order, so the port, prompter, clock and views exist before
// drive takes them. One QuietViews object fills all five view roles.
struct Rig {
    // Puts the drive straight into the connected, polling state. A test that wants the startup
    // path clears IsConnected itself.
    Rig() {
        drive.session().COM1_Click();
        drive.line().IsConnected = true;
        drive.polling().Timer1.start();
        // linkUp stays empty until linkStateChanged fires, so a test can tell a link that never
        // signalled from one reported down.
        QObject::connect(&drive, &Drive::linkStateChanged, [this](bool up) { linkUp = up; });
    }
    // The model answers whatever the drive has written to the fake port, stamped with the clock's
    // current time.
    void answer() { answering.answer(port, clock.nowUs()); }

    FakeSerialPort port;
    FakePrompter prompter;
    ManualClock clock;
    QuietViews views;
    Drive drive{port, prompter, PortMap{}, DriveViews{views, views, views, views, views}, &clock};
    std::optional<bool> linkUp;
    AnsweringDrive answering;
};

} // namespace

class DriveTest : public QObject {
    Q_OBJECT
private slots:
    void theAlarmHistoryComesAsCodesMostRecentFirst();
    void aDirectReadReportsTheRegistersValue_data();
    void aDirectReadReportsTheRegistersValue();
    void theDriveReportsWhatThePollingLearns();
    void aFailedPortEndsTheTransferAndSaysHowFarItCame_data();
    void aFailedPortEndsTheTransferAndSaysHowFarItCame();
};

// The faces learn the drive's state from its signals alone: link, version,
// then the idle cycle's alarm and control mode, each as the drive reported it.
void DriveTest::theDriveReportsWhatThePollingLearns() {
    Rig rig;
    // A disconnected line makes start() go through the version read, which Timer5 steps, before
    // the idle cycle.
    rig.drive.line().IsConnected = false;
    rig.answering.model.setWord(0x30, 0x0002); // torque control
    // Register 0x10 holds the alarm code the idle cycle reads, and the expected report below is
    // alarm 3 with AlarmText(3).
    rig.answering.model.setWord(0x10, 0x0003);
    QStringList reports;
    QObject::connect(&rig.drive, &Drive::versionRead,
                     [&](const QString& text) { reports << QStringLiteral("version ") + text; });
    QObject::connect(&rig.drive, &Drive::modeChanged,
                     [&](const QString& text) { reports << QStringLiteral("mode ") + text; });
    QObject::connect(&rig.drive, &Drive::alarmChanged, [&](int code, const QString& text) {
        reports << QStringLiteral("alarm %1 %2").arg(code).arg(text);
    });
    rig.drive.polling().start();
    // At most 40 ticks of 20 ms, and the loop stops as soon as Timer1 is active.
    for (int tick = 0; tick < 40 && !rig.drive.polling().Timer1.isActive(); ++tick) {
        rig.clock.advanceMs(20);
        rig.answer();
        rig.drive.polling().Timer5_Timer();
    }
    QVERIFY(rig.drive.polling().Timer1.isActive());
    // Four 25 ms polling ticks, after which the first three reports must be version, alarm and
    // mode in that order.
    for (int tick = 0; tick < 4; ++tick) {
        rig.clock.advanceMs(25);
        rig.answer();
        rig.drive.polling().Timer1_Timer();
    }
    QCOMPARE(rig.linkUp, std::optional<bool>(true));
    QVERIFY2(reports.size() >= 3, qPrintable(reports.join(QLatin1Char('|'))));
    // Only the first three reports are compared, so later reports from further rounds are allowed.
    QCOMPARE(reports.mid(0, 3),
             (QStringList{QStringLiteral("version ") + rig.answering.model.versionText(),
                          QStringLiteral("alarm 3 ") + AlarmText(3).value_or(QString()),
                          QStringLiteral("mode 扭力模式")}));
}

void DriveTest::theAlarmHistoryComesAsCodesMostRecentFirst() {
    Rig rig;
    // Each register holds two entries, the more recent in its low byte.
    for (int pair = 0; pair < 5; ++pair)
        rig.answering.model.setWord(0x80 + pair, quint16(((2 * pair + 2) << 8) | (2 * pair + 1)));
    QList<QList<int>> histories;
    QObject::connect(&rig.drive, &Drive::historyRead,
                     [&](const QList<int>& codes) { histories << codes; });
    rig.drive.alarms().Alarm_State_Click();
    // Timer4 steps the history read, for up to 20 ticks, stopping at the first historyRead.
    for (int tick = 0; tick < 20 && histories.isEmpty(); ++tick) {
        rig.clock.advanceMs(20);
        rig.answer();
        rig.drive.alarms().Timer4_Timer();
    }
    // Exactly one history is expected, so all ten codes must arrive in a single signal.
    QCOMPARE(histories, (QList<QList<int>>{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));
    // Once the history is read, SequenceRunning must be clear again.
    QVERIFY(!rig.drive.line().SequenceRunning);
}

void DriveTest::aDirectReadReportsTheRegistersValue_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<quint32>("value");
    QTest::newRow("parameter word") << 0x48 << "R548F3" << quint32(0x05DC);
    QTest::newRow("32-bit pair") << 0x06 << "L506E7" << quint32(0x00012345);
}

// A read by address sends the read frame and reports the value once the
// polling tick has taken the reply.
void DriveTest::aDirectReadReportsTheRegistersValue() {
    QFETCH(int, address);
    QFETCH(QString, frame);
    QFETCH(quint32, value);
    Rig rig;
    // For 0x00012345 the low word 0x2345 goes to 0x06 and the high word 0x0001 to 0x07.
    rig.answering.model.setWord(address, quint16(value & 0xFFFF));
    if (value > 0xFFFF) // the pair's second register holds the high word
        rig.answering.model.setWord(address + 1, quint16(value >> 16));
    QList<std::pair<int, quint32>> reads;
    QObject::connect(&rig.drive, &Drive::registerRead, [&](int at, quint32 word) {
        reads.append({at, word});
    });
    rig.drive.direct().ReadAddress(address);
    // ReadAddress writes the frame at once, before any tick.
    QCOMPARE(QString::fromLatin1(rig.port.written.last()), frame);
    // The reply is taken by the polling tick, within at most three of them.
    for (int tick = 0; tick < 3 && reads.isEmpty(); ++tick) {
        rig.clock.advanceMs(25);
        rig.answer();
        rig.drive.polling().Timer1_Timer();
    }
    // One report carries the whole value, with both words joined for the pair.
    QCOMPARE(reads, (QList<std::pair<int, quint32>>{{address, value}}));
    QVERIFY(!rig.drive.line().DirectReadPending);
}

void DriveTest::aFailedPortEndsTheTransferAndSaysHowFarItCame_data() {
    QTest::addColumn<bool>("reading");
    QTest::addColumn<QString>("paragraph");
    QTest::newRow("read-all") << true
                              << "讀取中斷：通訊埠已關閉。已讀取 4 個暫存器（共 128 個），"
                                 "參數檔沒有儲存。";
    QTest::newRow("write-all") << false
                               << "寫入中斷：通訊埠已關閉。驅動器已確認 3 個暫存器（共 "
                                  "128 個），其餘沒有寫入。";
}

// Whoever shows the drive, a port that fails in the middle of a transfer ends
// it, marks the link down and tells in one message what was done.
void DriveTest::aFailedPortEndsTheTransferAndSaysHowFarItCame() {
    QFETCH(bool, reading);
    QFETCH(QString, paragraph);
    Rig rig;
    Transfer* transfer = nullptr;
    if (reading) {
        rig.drive.readAll().ConfirmReads = false;
        rig.drive.readAll().Read_Click();
        transfer = &rig.drive.readAll();
    } else {
        ParameterFile file;
        // Entries 1 through 128 are filled to match the 128 registers the expected paragraph
        // counts.
        for (int entry = 1; entry <= 128; ++entry)
            file.FileValues[static_cast<std::size_t>(entry)] = QStringLiteral("0001");
        rig.drive.writeAll().WriteFile(file);
        transfer = &rig.drive.writeAll();
    }
    QVERIFY(transfer->running());
    // Four ticks pass before the failure. After them the expected paragraphs count 4 registers
    // read, but only 3 confirmed by the drive for the write.
    for (int tick = 0; tick < 4; ++tick) {
        rig.answer();
        rig.clock.advanceMs(20);
        // Timer3 steps the read-all transfer, and Timer2 steps the write-all.
        reading ? rig.drive.readAll().Timer3_Timer() : rig.drive.writeAll().Timer2_Timer();
    }
    // No tick follows, so the transfer's end, the link drop and the message must all come from
    // this one call.
    rig.port.raise(SerialPort::Failure::Unplugged);
    QVERIFY(!transfer->running());
    QVERIFY(!rig.drive.line().IsConnected);
    QCOMPARE(rig.linkUp, std::optional<bool>(false));
    // There must be exactly one message, ending in a blank line and then the paragraph. On failure
    // it is printed with its newlines shown as '|'.
    QCOMPARE(rig.prompter.messages.size(), 1);
    QVERIFY2(rig.prompter.messages.first().text.endsWith(QStringLiteral("\n\n") + paragraph),
             qPrintable(
                 rig.prompter.messages.first().text.replace(QLatin1Char('\n'), QLatin1Char('|'))));
}

QTEST_GUILESS_MAIN(DriveTest)
#include "tst_drive.moc"
