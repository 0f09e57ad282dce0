#include "answeringdrive.h"
#include "fakeline.h"
#include "frames.h"
#include "serialsession.h"
#include "transfers.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Read-all and write-all on a fake line, with the simulated drive's
// responder answering each frame before the next tick and a recording view
// standing in for the progress dialog.
struct TransferRig : FakeLine, TransferView {
    TransferRig() {
        line.IsConnected = true;
        polling.start();
    }

    void answer() { drive.answer(port, clock.nowUs()); }

    // Ticks until the transfer ends (or gives up after `limit` ticks).
    int runToEnd(const std::function<void()>& tick, int limit = 1000) {
        int ticks = 0;
        while (ticks < limit && (readAll.running() || writeAll.running())) {
            answer();
            tick();
            ++ticks;
        }
        return ticks;
    }

    void showTransferDialog() override { dialogVisible = true; }
    void hideTransferDialog() override { dialogVisible = false; }
    void setTransferLabel(const QString& text) override {
        label = text;
        ++labelsSet;
    }
    void setTransferBar(int maximum, int value) override {
        barMaximum = maximum;
        barValue = value;
    }
    void setTransferList(const QString& text) override { list = text; }
    void hideProgress() override { ++mainProgressHidden; }
    void sequenceStateChanged() override { sequenceChanges << line.SequenceRunning; }

    QTimer polling;
    ReadAll readAll{line, engine, tables, polling, prompter, *this};
    WriteAll writeAll{line, engine, tables, polling, prompter, *this};
    AnsweringDrive drive;
    sim::RegisterModel& model = drive.model;
    bool& driveOn = drive.on;

    bool dialogVisible = false;
    QString label;
    int labelsSet = 0;
    int barMaximum = 0;
    int barValue = -1;
    QString list;
    int mainProgressHidden = 0;
    QList<bool> sequenceChanges;
};

// List lines of the read dialog for entries first..last (tab separated).
QString readLines(const RegisterTables& tables, int first, int last) {
    QString text;
    for (int i = first; i <= last; ++i)
        text += tables.RegisterTable[i].AddressText + QLatin1Char('\t') +
                tables.RegisterTable[i].ValueText + QLatin1Char('\t') +
                tables.RegisterTable[i].RegisterName + QStringLiteral("\r\n");
    return text;
}

} // namespace

class TransfersTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { rig.reset(); }

    void notConnectedSendsNothing();
    void aTransferStepsOnItsOwnTimer_data();
    void aTransferStepsOnItsOwnTimer();
    void progressCountsRegistersAsTheBarShowsThem_data();
    void progressCountsRegistersAsTheBarShowsThem();
    void readAllCheckpoints();
    void readAllTakesSplitRepliesAndDropsJoinedOnes();
    void readAllSavesTheFileOrNothing();
    void cancelledReadSavesNothing();
    void writeAllCheckpointsAndSkipSet();
    void writeAllNeedsAnExactAcknowledgement();
    void refusedFileSendsNothing();
    void cancelledWriteSaysHowManyWereWritten();
    void readAllStopsOnAValueItCannotConfirm();
    void readAllNeverSavesRepliesTakenForOtherRequests_data();
    void readAllNeverSavesRepliesTakenForOtherRequests();
    void writeAllReadsBackAndOffersToWriteDifferencesAgain();

private:
    QString writeFile(const std::function<QString(int)>& value);
    void readTo(int entry);
    // One 20 ms tick of the transfer's timer.
    void tick3() {
        rig->clock.advanceMs(20);
        rig->readAll.Timer3_Timer();
    }
    void tick2() {
        rig->clock.advanceMs(20);
        rig->writeAll.Timer2_Timer();
    }

    std::unique_ptr<TransferRig> rig;
    std::unique_ptr<QTemporaryDir> dir;
};

void TransfersTest::init() {
    rig = std::make_unique<TransferRig>();
    dir = std::make_unique<QTemporaryDir>();
    for (int a = 0x30; a <= 0xAF; ++a)
        rig->model.setWord(a, quint16(0x1000 + a));
}

QString TransfersTest::writeFile(const std::function<QString(int)>& value) {
    QString text = QStringLiteral(";          header\r\n");
    for (int i = 1; i <= 128; ++i)
        text += QStringLiteral("          .DATA.W    H'%1    ;%2       ;x\r\n")
                    .arg(value(i), PadLeftZeros(QString::number(0x2F + i, 16).toUpper(), 4));
    const QString path = dir->filePath(QStringLiteral("in.HDT"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toLatin1());
    return path;
}

void TransfersTest::notConnectedSendsNothing() {
    rig->line.IsConnected = false;
    rig->readAll.Read_Click();
    rig->writeAll.Write_Click();
    QVERIFY(rig->port.written.isEmpty());
    QVERIFY(!rig->dialogVisible);
    QCOMPARE(rig->prompter.messages.size(), 2);
    QCOMPARE(rig->prompter.messages.first().text,
             QStringLiteral("請確定已連線。若未連線，請連線後再重執行此功能。"));
    QVERIFY(rig->polling.isActive());
}

void TransfersTest::aTransferStepsOnItsOwnTimer_data() {
    QTest::addColumn<bool>("reading");
    QTest::newRow("read-all on Timer3") << true;
    QTest::newRow("write-all on Timer2") << false;
}

// Nobody but the transfer connects its timer: a tick of the timer alone moves
// it on to the next request.
void TransfersTest::aTransferStepsOnItsOwnTimer() {
    QFETCH(bool, reading);
    if (reading) {
        rig->readAll.Read_Click();
    } else {
        rig->prompter.fileAnswers << writeFile([](int) { return QStringLiteral("0001"); });
        rig->writeAll.Write_Click();
    }
    QTimer& timer = reading ? rig->readAll.Timer3() : rig->writeAll.Timer2();
    QVERIFY(timer.isActive());
    const qsizetype before = rig->port.written.size();
    rig->answer();
    rig->clock.advanceMs(20);
    QTimerEvent tick(timer.timerId());
    QCoreApplication::sendEvent(&timer, &tick);
    QCOMPARE(rig->port.written.size(), before + 1);
}

void TransfersTest::progressCountsRegistersAsTheBarShowsThem_data() {
    QTest::addColumn<bool>("reading");
    QTest::addColumn<int>("last");
    // The read's bar takes its last step at entry 127; the dialog closes after 128.
    QTest::newRow("read-all") << true << 126;
    QTest::newRow("write-all") << false << 128;
}

// Whoever follows a transfer without its dialog hears of every count of
// registers done that the bar shows.
void TransfersTest::progressCountsRegistersAsTheBarShowsThem() {
    QFETCH(bool, reading);
    QFETCH(int, last);
    Transfer& transfer = reading ? static_cast<Transfer&>(rig->readAll) : rig->writeAll;
    QList<int> counts;
    connect(&transfer, &Transfer::progress, this, [&](int done) {
        QCOMPARE(done, rig->barValue * 128 / rig->barMaximum);
        counts << done;
    });
    if (reading) {
        rig->readAll.ConfirmReads = false;
        rig->readAll.SaveAfterReading = false;
        rig->readAll.Read_Click();
        rig->runToEnd([this] { tick3(); });
    } else {
        rig->writeAll.VerifyAfterWriting = false;
        rig->prompter.fileAnswers << writeFile([](int) { return QStringLiteral("0001"); });
        rig->writeAll.Write_Click();
        rig->runToEnd([this] { tick2(); });
    }
    QVERIFY(!transfer.running());
    QVERIFY(counts.size() > 10);
    QCOMPARE(counts.first(), 0);
    QCOMPARE(counts.last(), last);
    QVERIFY(std::is_sorted(counts.begin(), counts.end()));
}

void TransfersTest::readTo(int entry) {
    while (rig->readAll.TransferIndex <= entry && rig->readAll.running()) {
        rig->answer();
        tick3();
    }
}

void TransfersTest::readAllCheckpoints() {
    rig->readAll.Read_Click();
    QVERIFY(rig->dialogVisible);
    QCOMPARE(rig->label, QStringLiteral("資料讀取中...... 0 %"));
    QCOMPARE(rig->barMaximum, 64);
    QCOMPARE(rig->barValue, 0);
    QCOMPARE(rig->port.written.last(), QByteArray("R530EA"));
    QVERIFY(!rig->polling.isActive());
    QVERIFY(rig->line.SequenceRunning);
    QCOMPARE(rig->mainProgressHidden, 1);

    // entry, label, bar, first and last entry listed
    const QList<std::tuple<int, QString, int, int, int>> checkpoints = {
        {1, "資料讀取中......1", 0, 1, 1},         {10, "資料讀取中......8", 5, 1, 10},
        {11, "資料讀取中......9", 5, 2, 11},       {64, "資料讀取中......50", 32, 55, 64},
        {127, "資料讀取中......99", 63, 118, 127},
    };
    for (const auto& [entry, label, bar, first, last] : checkpoints) {
        readTo(entry);
        QCOMPARE(rig->label, label);
        QCOMPARE(rig->barValue, bar);
        QCOMPARE(rig->list, readLines(rig->tables, first, last));
    }
    QCOMPARE(rig->tables.RegisterTable[1].ValueText, QStringLiteral("1030"));
    QCOMPARE(rig->readAll.ListedLines, 127);
    readTo(128);
    QVERIFY(!rig->dialogVisible);
    QVERIFY(!rig->readAll.running());
    QVERIFY(rig->polling.isActive());
    QVERIFY(!rig->line.SequenceRunning);
    QCOMPARE(rig->sequenceChanges, (QList<bool>{true, false}));
    // The confirming pass reads the registers again, from the last to the
    // first, and counts its own way up.
    QCOMPARE(rig->label, QStringLiteral("資料確認中......99"));
    QCOMPARE(rig->barValue, 63);
    QCOMPARE(rig->readAll.ListedLines, 127);
    QCOMPARE(rig->tables.RegisterTable[128].ValueText, QStringLiteral("10AF"));
}

void TransfersTest::readAllTakesSplitRepliesAndDropsJoinedOnes() {
    rig->driveOn = false;
    rig->readAll.Read_Click();
    rig->port.feed("%00");
    const qsizetype before = rig->port.written.size();
    tick3();
    QCOMPARE(rig->port.written.size(), before); // still arriving: nothing sent
    rig->port.feed("C8xx");
    tick3();
    // The first pass takes one reply per register; the second pass confirms.
    QCOMPARE(rig->tables.RegisterTable[1].ValueText, QStringLiteral("00C8"));
    QCOMPARE(rig->readAll.TransferIndex, 2);
    QCOMPARE(rig->port.written.last(), QByteArray("R531EB"));
    rig->port.feed("%0001xx%0002xx");
    tick3();
    QCOMPARE(rig->readAll.TransferIndex, 2);
    QCOMPARE(rig->port.written.last(), QByteArray("R531EB"));
    QVERIFY(rig->line.ReceiveBuffer.isEmpty());
    QCOMPARE(rig->port.written.size(), before + 2);
    // Silence: asked again once the reply window has passed, not on every tick.
    for (int tick = 1; tick <= 4; ++tick)
        tick3();
    QCOMPARE(rig->port.written.size(), before + 2);
    for (int tick = 1; tick <= 2; ++tick)
        tick3();
    QCOMPARE(rig->port.written.last(), QByteArray("R531EB"));
    QCOMPARE(rig->port.written.size(), before + 3);
}

void TransfersTest::readAllSavesTheFileOrNothing() {
    const QString path = dir->filePath(QStringLiteral("out.HDT"));
    rig->prompter.fileAnswers = {path};
    rig->readAll.clock = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); };
    rig->readAll.Read_Click();
    rig->runToEnd([this] { tick3(); });
    const ParameterFileResult saved = ReadParameterFile(path);
    QVERIFY2(saved.file, qPrintable(saved.error));
    for (int k = 1; k <= 128; ++k)
        QCOMPARE(saved.file->FileValues[k],
                 PadLeftZeros(QString::number(0x1000 + 0x2F + k, 16).toUpper(), 4));

    // Cancelling the save dialog writes nothing and keeps the values.
    QFile::remove(path);
    rig->readAll.Read_Click();
    rig->runToEnd([this] { tick3(); });
    QVERIFY(!QFile::exists(path));
    QCOMPARE(rig->tables.RegisterTable[1].ValueText, QStringLiteral("1030"));

    // A file that cannot be written is reported with its name.
    rig->prompter.fileAnswers = {QStringLiteral("/nonexistent/dir/x.HDT")};
    rig->readAll.Read_Click();
    rig->runToEnd([this] { tick3(); });
    QCOMPARE(rig->prompter.messages.last().title, QStringLiteral("錯誤訊息"));
    QVERIFY(rig->prompter.messages.last().text.contains(QStringLiteral("/nonexistent/dir/x.HDT")));
    // The reason in words of our own, the system's text only in parentheses.
    QVERIFY2(rig->prompter.messages.last().text.contains(
                 QStringLiteral("原因：找不到這個檔案或裝置（%1）")
                     .arg(QString::fromLocal8Bit(std::strerror(ENOENT)))),
             qPrintable(rig->prompter.messages.last().text));
    QVERIFY(rig->prompter.messages.last().text.contains(QStringLiteral("沒有寫入任何檔案")));
}

void TransfersTest::cancelledReadSavesNothing() {
    rig->readAll.Read_Click();
    readTo(40);
    rig->driveOn = false; // the drive stops answering
    for (int i = 0; i < 20; ++i)
        tick3();
    rig->prompter.fileAnswers = {dir->filePath(QStringLiteral("never.HDT"))};
    rig->readAll.cancel();
    QVERIFY(!rig->readAll.running());
    QVERIFY(!rig->dialogVisible);
    QVERIFY(rig->polling.isActive());
    QVERIFY(!rig->line.SequenceRunning);
    QCOMPARE(rig->prompter.fileAnswers.size(), 1); // no save dialog
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("never.HDT"))));
}

void TransfersTest::writeAllCheckpointsAndSkipSet() {
    const QString path = writeFile([](int i) {
        return PadLeftZeros(QString::number(i, 16), 4); // lower case digits
    });
    rig->prompter.fileAnswers = {path};
    rig->writeAll.Write_Click();
    QCOMPARE(rig->label, QStringLiteral(" 資料寫入中...... 0 %"));
    QVERIFY(rig->port.written.isEmpty()); // the first frame goes out on the first tick
    QCOMPARE(rig->tables.RegisterTable[1].WriteFrame, QStringLiteral("W5300001B0"));
    QCOMPARE(rig->tables.RegisterTable[11].WriteFrame, FrameChecksum(QStringLiteral("W53A000B")));

    QList<int> listed; // entries whose acknowledgement updated the dialog
    QString listAfter70;
    QString labelAfter128;
    while (rig->writeAll.running()) {
        rig->answer();
        const int entry = rig->writeAll.TransferIndex;
        const int labels = rig->labelsSet;
        tick2();
        if (rig->writeAll.TransferIndex == entry + 1 && rig->labelsSet != labels) {
            listed << entry;
            if (entry == 1)
                QCOMPARE(rig->label, QStringLiteral("資料寫入中......0%"));
            if (entry == 32)
                QCOMPARE(rig->label, QStringLiteral("資料寫入中......25%"));
            if (entry == 70)
                listAfter70 = rig->list;
            if (entry == 128)
                labelAfter128 = rig->label;
        }
    }
    // 0x6A..0x71 (entries 59..66) and 0x74 (entry 69) are written but not listed.
    QList<int> expected;
    for (int entry = 1; entry <= 128; ++entry)
        if ((entry < 59 || entry > 66) && entry != 69)
            expected << entry;
    QCOMPARE(listed, expected);
    QCOMPARE(labelAfter128, QStringLiteral("資料寫入中......100%"));
    QCOMPARE(rig->barValue, 64);
    // The list shows the ten entries before the one acknowledged, values as
    // they stand in the file, skipped registers included.
    QVERIFY2(listAfter70.startsWith(QStringLiteral("006B    003c   DA1_OFFSET\r\n")),
             qPrintable(listAfter70));
    QVERIFY2(listAfter70.endsWith(QStringLiteral("0074    0045   DB_V \r\n")),
             qPrintable(listAfter70));
    QVERIFY(!rig->dialogVisible);
    QVERIFY(rig->polling.isActive());
    QVERIFY(!rig->line.SequenceRunning);
    QVERIFY(rig->list.startsWith(QStringLiteral("00A6    0077   \r\n")));
    QVERIFY(rig->list.endsWith(QStringLiteral("00AF    0080   PRM_VAR_EF\r\n")));
    for (int a = 0x30; a <= 0xAF; ++a)
        QCOMPARE(rig->model.word(a), quint16(a - 0x2F));
}

void TransfersTest::writeAllNeedsAnExactAcknowledgement() {
    rig->prompter.fileAnswers = {writeFile([](int) { return QStringLiteral("0000"); })};
    rig->writeAll.Write_Click();
    rig->driveOn = false;
    tick2();
    QCOMPARE(rig->port.written.last(), QByteArray("W5300000AF"));
    rig->port.feed("%%");
    tick2();
    QCOMPARE(rig->writeAll.TransferIndex, 1);
    QCOMPARE(rig->port.written.last(), QByteArray("W5300000AF"));
    rig->port.feed("%");
    tick2();
    QCOMPARE(rig->writeAll.TransferIndex, 2);
    // The next write waits until an answer to the first send could no longer come.
    for (int tick = 0; tick < 6 && rig->port.written.last() != "W5310000B0"; ++tick)
        tick2();
    QCOMPARE(rig->port.written.last(), QByteArray("W5310000B0"));
}

void TransfersTest::refusedFileSendsNothing() {
    const QString path =
        writeFile([](int i) { return i == 77 ? QStringLiteral("12x4") : QStringLiteral("0000"); });
    rig->prompter.fileAnswers = {path};
    rig->writeAll.Write_Click();
    QVERIFY(!rig->writeAll.running());
    QVERIFY(!rig->dialogVisible);
    QVERIFY(rig->port.written.isEmpty());
    QCOMPARE(rig->prompter.messages.size(), 1);
    QVERIFY(rig->prompter.messages.first().text.contains(QStringLiteral("第 78 行")));
    QVERIFY(rig->prompter.messages.first().text.contains(path));
    // A cancelled open dialog does nothing at all.
    rig->writeAll.Write_Click();
    QCOMPARE(rig->prompter.messages.size(), 1);
    QVERIFY(rig->port.written.isEmpty());
}

void TransfersTest::cancelledWriteSaysHowManyWereWritten() {
    rig->prompter.fileAnswers = {writeFile([](int) { return QStringLiteral("0001"); })};
    rig->writeAll.Write_Click();
    while (rig->writeAll.TransferIndex <= 30) {
        rig->answer();
        tick2();
    }
    rig->driveOn = false;
    tick2();
    rig->writeAll.cancel();
    QVERIFY(!rig->writeAll.running());
    QVERIFY(rig->polling.isActive());
    QVERIFY(!rig->line.SequenceRunning);
    QCOMPARE(rig->prompter.messages.last().text,
             QStringLiteral("寫入已取消：已寫入 30 個暫存器（共 128 個）。"));
    // A second transfer may start again afterwards.
    rig->driveOn = true;
    rig->readAll.Read_Click();
    QVERIFY(rig->readAll.running());
}

void TransfersTest::readAllStopsOnAValueItCannotConfirm() {
    const QString path = dir->filePath(QStringLiteral("never.HDT"));
    rig->prompter.fileAnswers = {path};
    rig->readAll.Read_Click();
    // Register 0x35 reads differently every time, as on a line that garbles
    // one digit of it into another.
    quint16 changing = 0x1111;
    rig->runToEnd([&] {
        rig->model.setWord(0x35, changing++);
        tick3();
    });
    QVERIFY(!rig->readAll.running());
    QVERIFY(rig->polling.isActive());
    QCOMPARE(rig->readAll.TransferIndex, 6);
    QCOMPARE(rig->prompter.messages.size(), 1);
    QCOMPARE(rig->prompter.messages.last().title, QStringLiteral("錯誤訊息"));
    QVERIFY2(rig->prompter.messages.last().text.contains(QStringLiteral("0035")),
             qPrintable(rig->prompter.messages.last().text));
    // Nothing unconfirmed is saved: the save dialog never opened.
    QCOMPARE(rig->prompter.fileAnswers, QStringList{path});
    QVERIFY(!QFile::exists(path));
}

// A line on which every request gets exactly one reply in time, but the reply
// to the request `shift` before it: nothing tells the line engine, and the
// same register read twice in a row reads the same wrong value twice. The
// confirming pass reads backwards, so the readings contradict each other.
void TransfersTest::readAllNeverSavesRepliesTakenForOtherRequests_data() {
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("one behind") << 1 << true;
    QTest::newRow("two behind") << 2 << true;
    QTest::newRow("three behind") << 3 << true;
    QTest::newRow("one behind, unconfirmed (the fixture shows the fault)") << 1 << false;
}

void TransfersTest::readAllNeverSavesRepliesTakenForOtherRequests() {
    QFETCH(int, shift);
    QFETCH(bool, confirm);
    const QString path = dir->filePath(QStringLiteral("shifted.HDT"));
    rig->prompter.fileAnswers = {path};
    rig->driveOn = false;
    rig->readAll.ConfirmReads = confirm;
    rig->readAll.Read_Click();
    // Replies left over from before the transfer come first.
    QByteArrayList replies(shift, QByteArray("%FFFFxx"));
    qsizetype answered = 0;
    for (int tick = 0; tick < 3000 && rig->readAll.running(); ++tick) {
        while (answered < rig->port.written.size()) {
            replies << rig->drive.responder.feed(rig->port.written.at(answered++));
            rig->port.feed(replies.takeFirst());
        }
        tick3();
    }
    QVERIFY(!rig->readAll.running());
    if (!confirm) {
        QVERIFY(QFile::exists(path));
        QCOMPARE(rig->tables.RegisterTable[2].ValueText,
                 PadLeftZeros(QString::number(0x1000 + 0x30 - shift + 1, 16).toUpper(), 4));
        return;
    }
    QVERIFY(!QFile::exists(path));
    QCOMPARE(rig->prompter.messages.size(), 1);
    QCOMPARE(rig->prompter.messages.last().title, QStringLiteral("錯誤訊息"));
}

void TransfersTest::writeAllReadsBackAndOffersToWriteDifferencesAgain() {
    rig->prompter.fileAnswers = {
        writeFile([](int i) { return PadLeftZeros(QString::number(0x2000 + i, 16), 4); })};
    // Yes, write them again; then No.
    rig->prompter.confirmAnswers = {true, false};
    rig->writeAll.Write_Click();
    const qsizetype before = rig->port.written.size();
    // The drive acknowledges every write, but register 0x40 keeps its own value.
    rig->runToEnd([&] {
        tick2();
        rig->model.setWord(0x40, 0xBEEF);
    });
    QVERIFY(!rig->writeAll.running());
    QVERIFY(rig->polling.isActive());
    QCOMPARE(rig->prompter.questions, 2);
    const FakePrompter::Message& question = rig->prompter.messages.at(0);
    QCOMPARE(question.title, QStringLiteral("寫入QX"));
    QVERIFY2(question.text.contains(QStringLiteral("0040")) &&
                 question.text.contains(QStringLiteral("BEEF")) &&
                 question.text.contains(QStringLiteral("2011")),
             qPrintable(question.text));
    // Never a silent end while a register differs.
    QCOMPARE(rig->prompter.messages.last().title, QStringLiteral("錯誤訊息"));
    QVERIFY(rig->prompter.messages.last().text.contains(QStringLiteral("0040")));
    QCOMPARE(rig->writeAll.Mismatches, QList<int>{17});
    // Every register was read back after the writes, and 0x40 was written
    // once more and read back again.
    QByteArrayList frames = rig->port.written.mid(before);
    for (int a = 0x30; a <= 0xAF; ++a)
        QVERIFY(frames.contains(ReadFrameFor(a).toLatin1()));
    QCOMPARE(frames.count(WriteFrameFor(0x40, 0x2011).toLatin1()), 2);
    for (int a = 0x30; a <= 0xAF; ++a)
        if (a != 0x40)
            QCOMPARE(rig->model.word(a), quint16(0x2000 + a - 0x2F));
}

QTEST_GUILESS_MAIN(TransfersTest)
#include "tst_transfers.moc"
