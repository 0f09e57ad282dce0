// Arbitrary pieces of bytes arriving on the drive line while a sequence
// waits for its reply. Promises checked after every step (a timer tick, a
// piece arriving, the clock moving on):
//  - a sequence takes a value (shows it, stores it, or moves on to its next
//    request) only from a reply the port delivered in the shape it asked
//    for, with hexadecimal digits where the value is, and the value taken is
//    that reply's;
//  - the flags that say who owns the line agree with the timers that run:
//    the polling is never left stopped with no sequence running, never runs
//    beside one, and a busy polling always has a sequence to continue;
//  - after the garbage, a drive that answers properly gets the sequence
//    moving again.
//
// This is a thin layer over the test rig of tests/common (fake port, line
// engine on a hand-moved clock, the simulated drive's responder, recording
// views); the sequences are the program's own classes. Input: byte 0 picks
// the sequence, byte 1 a detail of its start, then operations (see the loop
// at the end).

#include "channels.h"
#include "fuzzcheck.h"
#include "parameterfile.h"
#include "pollingrig.h"
#include "serialsession.h"
#include "traffic.h"
#include "transfers.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

const char* const kTarget = "replypath";

enum Shape : unsigned { ReadShape = 1, LongShape = 2, AckShape = 4 };
// The monitor round reads some channels as 32-bit values; which ones is the
// polling's business, so a channel value may come from either read shape.
constexpr unsigned kEitherReadShape = ReadShape | LongShape;
// Time between two timer ticks, as the sequences' timers run.
constexpr int kTickMs = 20;

// The oracle's own reading of the reply shapes.
bool hasShape(const QString& buffer, unsigned shapes) {
    if ((shapes & ReadShape) && buffer.size() == 7 && buffer.startsWith(QLatin1Char('%')) &&
        AllHexDigits(buffer.mid(1, 4)))
        return true;
    if ((shapes & LongShape) && buffer.size() == 11 && buffer.startsWith(QLatin1Char('%')) &&
        AllHexDigits(buffer.mid(1, 8)))
        return true;
    return (shapes & AckShape) && buffer == QLatin1String("%");
}

enum class Sequence { ReadAll, WriteAll, Monitor, Signals, Page, Direct, AlarmHistory, Count };

// A parameter file of the simulated drive's values, for write-all to send.
QString parameterFilePath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("drive.HDT"));
        RegisterTables tables;
        BuildRegisterTables(tables);
        sim::RegisterModel model;
        for (int i = 1; i <= 128; ++i)
            tables.RegisterTable[i].ValueText =
                QStringLiteral("%1").arg(model.word(0x2F + i), 4, 16, QLatin1Char('0')).toUpper();
        WriteParameterFile(file, FormatParameterFile(file, tables, QDateTime()));
        return file;
    }();
    return path;
}

// What a sequence has taken from the line so far, compared before and after a tick.
struct Taken {
    QString alarmCode;
    std::array<int, 12> alarmSlots{};
    std::array<double, 16> channelValues{};
    QString versionText;
    int versionIndex = 0;
    int readIndex = 0;
    bool reading = false;
    int writeIndex = 0;
    bool writing = false;
    QList<int> mismatches;
};

struct ReplyPathRig : PollingRig, TransferView {
    // One promise the tick's reply has to keep.
    struct Claim {
        QString what;
        unsigned shapes;
        QString payload; // the value taken must be this reply's payload (empty: not compared)
    };

    Taken taken() const {
        Taken t;
        t.alarmCode = tables.MonitorTable[MonitorEntry::CurrentAlarm].ValueText;
        t.alarmSlots = alarms.AlarmHistorySlots;
        t.channelValues = polling.ChannelValues;
        t.versionText = polling.ReplyValue;
        t.versionIndex = polling.VersionIndex;
        t.readIndex = readAll.TransferIndex;
        t.reading = readAll.running();
        t.writeIndex = writeAll.TransferIndex;
        t.writing = writeAll.running();
        t.mismatches = writeAll.Mismatches;
        return t;
    }

    ReplyPathRig() {
        // The engine cuts replies out of what arrives (several in one piece,
        // one over several) and keeps a judged answer until its sequence
        // takes it, so a value may come from any reply in the recent text
        // the port delivered, with its spaces trimmed.
        QObject::connect(&session, &SerialSession::pieceReceived, [this](const QByteArray& piece) {
            delivered += QString::fromLatin1(PieceWithoutSpaces(piece));
            delivered = delivered.right(kDeliveredTail);
        });
    }

    // Runs one step of the program and checks what it took against the
    // replies the port delivered lately.
    void checked(const std::function<void()>& step) {
        const Taken before = taken();
        claims.clear();
        inStep = true;
        step();
        inStep = false;
        claimFromTables(before, taken());
        for (const Claim& claim : claims)
            FUZZ_CHECK(kTarget, fromDelivered(claim),
                       claim.what + QStringLiteral(" from no reply in \"%1\"")
                                        .arg(EscapedBytes(delivered.toLatin1())));
        tookSomething = tookSomething || !claims.isEmpty();
    }

    // Some reply in the delivered text, starting at one of its "%", has the
    // shape asked for and carries the value taken.
    bool fromDelivered(const Claim& claim) const {
        for (qsizetype at = delivered.indexOf(QLatin1Char('%')); at >= 0;
             at = delivered.indexOf(QLatin1Char('%'), at + 1))
            for (int length : {1, 7, 11}) {
                const QString reply = delivered.mid(at, length);
                if (hasShape(reply, claim.shapes) &&
                    (claim.payload.isNull() || reply.mid(1, claim.payload.size()) == claim.payload))
                    return true;
            }
        return false;
    }

    void tickChecked(QTimer& timer, const std::function<void()>& step) {
        if (!timer.isActive())
            return;
        checked(step);
        if (&timer == &polling.Timer1)
            checkBusyHasSequence();
    }

    // The clock moves on: reply windows and quiet gaps pass, and a
    // transfer in fast pace steps from the engine's wake-ups.
    void advance(int ms) {
        checked([this, ms] { clock.advanceMs(ms); });
    }

    void feed(const QByteArray& piece) {
        checked([this, &piece] { port.feed(piece); });
    }

    // The drive answers what it has not answered yet.
    void answerChecked() {
        checked([this] { answer(); });
    }

    void claimFromTables(const Taken& before, const Taken& after) {
        const int i = before.readIndex;
        if (before.reading && (after.readIndex != i || !after.reading))
            claims << Claim{QStringLiteral("read-all took register %1").arg(i), ReadShape,
                            tables.RegisterTable[i].ValueText};
        // Past the last entry the index only moves when a new pass starts.
        if (before.writing && before.writeIndex <= 128 && after.writeIndex != before.writeIndex)
            claims << Claim{QStringLiteral("write-all took an acknowledgement"), AckShape, {}};
        if (after.mismatches.size() > before.mismatches.size()) {
            const int entry = after.mismatches.last();
            claims << Claim{QStringLiteral("write-all read back register %1").arg(entry), ReadShape,
                            writeAll.ReadBack(entry)};
        }
        if (after.versionIndex > before.versionIndex)
            claims << Claim{
                QStringLiteral("version read took \"%1\"").arg(after.versionText), ReadShape, {}};
        if (after.alarmCode != before.alarmCode)
            claims << Claim{QStringLiteral("alarm code %1").arg(after.alarmCode), ReadShape, {}};
        if (after.alarmSlots != before.alarmSlots)
            claims << Claim{QStringLiteral("alarm history entry"), ReadShape, {}};
        if (after.channelValues != before.channelValues)
            claims << Claim{QStringLiteral("channel value stored"), kEitherReadShape, {}};
    }

    // A busy polling always has a page sequence or a direct read to continue.
    void checkBusyHasSequence() {
        FUZZ_CHECK(kTarget,
                   !line.PollBusy || line.MonitorReadActive || line.SignalReadActive ||
                       line.PageReadActive || line.DirectReadPending,
                   QStringLiteral("PollBusy with nothing to continue"));
    }

    QString ownershipText() const {
        return QStringLiteral("SequenceRunning %1, read-all %2, write-all %3, history %4, "
                              "Timer1 %5, Timer5 %6")
            .arg(line.SequenceRunning)
            .arg(readAll.running())
            .arg(writeAll.running())
            .arg(alarms.Timer4.isActive())
            .arg(polling.Timer1.isActive())
            .arg(polling.Timer5.isActive());
    }

    void checkOwnership() {
        const bool sequence = readAll.running() || writeAll.running() || alarms.Timer4.isActive();
        FUZZ_CHECK(kTarget, line.SequenceRunning == sequence, ownershipText());
        const bool polls = polling.Timer1.isActive() || polling.Timer5.isActive();
        FUZZ_CHECK(kTarget, !(polling.Timer1.isActive() && polling.Timer5.isActive()),
                   ownershipText());
        FUZZ_CHECK(kTarget, sequence != polls, ownershipText());
        const int pageSequences =
            int(line.MonitorReadActive) + int(line.SignalReadActive) + int(line.PageReadActive);
        FUZZ_CHECK(kTarget, pageSequences <= 1, QStringLiteral("two page sequences at once"));
        const int e = line.CurrentEntry;
        FUZZ_CHECK(kTarget, !line.MonitorReadActive || (e >= 0 && e < kChannelCount),
                   QStringLiteral("monitor channel %1").arg(e));
        FUZZ_CHECK(kTarget, !line.SignalReadActive || (e >= 63 && e <= 64),
                   QStringLiteral("signal entry %1").arg(e));
        FUZZ_CHECK(kTarget, !line.PageReadActive || (e >= 16 && e <= 61),
                   QStringLiteral("page entry %1").arg(e));
    }

    // A tick's worth of time passes, then every timer that runs fires once,
    // in a fixed order.
    void tickAll() {
        advance(kTickMs);
        tickChecked(polling.Timer5, [this] { polling.Timer5_Timer(); });
        tickChecked(polling.Timer1, [this] { polling.Timer1_Timer(); });
        tickChecked(writeAll.Timer2(), [this] { writeAll.Timer2_Timer(); });
        tickChecked(readAll.Timer3(), [this] { readAll.Timer3_Timer(); });
        tickChecked(alarms.Timer4, [this] { alarms.Timer4_Timer(); });
        checkOwnership();
    }

    // Start-up on a drive that answers, then the sequence under test. The
    // high bit of the detail runs a transfer in fast pace.
    void begin(Sequence sequence, std::uint8_t detail) {
        polling.start();
        for (int i = 0; i < 40 && !polling.Timer1.isActive(); ++i) {
            tickAll();
            answerChecked();
        }
        tickAll(); // the watchdog sees the drive: connected
        answerChecked();
        const bool fast = detail & 0x80;
        readAll.setFast(fast);
        writeAll.setFast(fast);
        switch (sequence) {
        case Sequence::ReadAll:
            readAll.Read_Click();
            // Short inputs reach the end of the transfer too.
            readAll.TransferIndex = 1 + detail % 128;
            break;
        case Sequence::WriteAll: {
            // The last entries of the file only, so short inputs reach the
            // check that reads them back.
            QList<int> entries;
            for (int i = 1 + detail % 128; i <= 128; ++i)
                entries << i;
            writeAll.WriteFile(*ReadParameterFile(parameterFilePath()).file, entries);
            break;
        }
        case Sequence::Monitor:
        case Sequence::Signals:
        case Sequence::Page:
            tab = sequence == Sequence::Monitor   ? Tab::Monitor
                  : sequence == Sequence::Signals ? Tab::Signals
                                                  : Tab::System + detail % 4;
            refresh.RefreshPage(tab, true);
            break;
        case Sequence::Direct: {
            static const char* const addresses[] = {"30", "06", "13", "A8", "10", "7F", "08"};
            tab = Tab::Direct;
            refresh.RefreshPage(tab, true);
            directTexts[2] = QString::fromLatin1(addresses[detail % 7]);
            direct.AddressEnter();
            break;
        }
        case Sequence::AlarmHistory:
        case Sequence::Count:
            alarms.Alarm_State_Click();
            break;
        }
        FUZZ_CHECK(kTarget,
                   line.SequenceRunning ==
                       (sequence == Sequence::ReadAll || sequence == Sequence::WriteAll ||
                        sequence == Sequence::AlarmHistory),
                   QStringLiteral("the sequence under test did not start"));
        checkOwnership();
        // What the drive has not answered by now stays unanswered.
        drive.answered = port.written.size();
    }

    // Garbage over: a drive that answers gets some sequence taking values
    // again, within 40 ticks once the line has let go of what the garbage
    // left behind: a reply window and a drain at the longest the engine
    // allows for each send still owed, and for the repeat of the last.
    void recover() {
        drive.answered = port.written.size();
        tookSomething = false;
        const LineTimings& t = engine.timings;
        const qint64 letGoMs = (3 * t.maxReplyWindowUs + 2 * t.maxDrainGapUs) / 1000;
        const int ticks = 40 + int(letGoMs / kTickMs);
        for (int i = 0; i < ticks && !tookSomething; ++i) {
            tickAll();
            answerChecked();
        }
        FUZZ_CHECK(kTarget, tookSomething,
                   QStringLiteral("nothing taken in %1 ticks of a drive that answers").arg(ticks));
    }

    // Values shown by the views count as taken.
    void setPanelText(int panel, const QString& text) override {
        PollingRig::setPanelText(panel, text);
        if (inStep && (panel == 2 || panel == 3))
            claims << Claim{
                QStringLiteral("panel %1 shows %2").arg(panel).arg(text), ReadShape, {}};
    }
    void setChannelValue(int channel, const QString& text) override {
        PollingRig::setChannelValue(channel, text);
        if (inStep)
            claims << Claim{
                QStringLiteral("channel %1 shows %2").arg(channel).arg(text), kEitherReadShape, {}};
    }
    void setSignal(int label, const QString& caption, bool red) override {
        PollingRig::setSignal(label, caption, red);
        if (inStep)
            claims << Claim{QStringLiteral("signal %1").arg(label), ReadShape, {}};
    }
    void setBoxText(int box, const QString& text) override {
        PollingRig::setBoxText(box, text);
        if (inStep && !text.isEmpty())
            claims << Claim{QStringLiteral("box %1 shows %2").arg(box).arg(text), ReadShape, {}};
    }
    void setDirectText(int box, const QString& text) override {
        PollingRig::setDirectText(box, text);
        if (!inStep || text.isEmpty())
            return;
        // A 32-bit read's reply is judged against its own, longer shape.
        const bool wide = direct.LastFrame.startsWith(QLatin1Char('L'));
        claims << Claim{QStringLiteral("direct box %1 shows %2").arg(box).arg(text),
                        wide ? LongShape : ReadShape, box == 3 ? text : QString()};
    }

    // TransferView: the dialog is not looked at.
    void showTransferDialog() override {}
    void hideTransferDialog() override {}
    void setTransferLabel(const QString&) override {}
    void setTransferBar(int, int) override {}
    void setTransferList(const QString&) override {}
    void hideProgress() override { PollingRig::hideProgress(); }
    void sequenceStateChanged() override { PollingRig::sequenceStateChanged(); }

    ReadAll readAll{line, engine, tables, polling.Timer1, prompter, *this};
    WriteAll writeAll{line, engine, tables, polling.Timer1, prompter, *this};
    QList<Claim> claims;
    // The texts the engine judged during the current step (see the constructor).
    // The text the port delivered lately: as much as the replies still owed
    // and an answer waiting to be taken can span.
    static constexpr qsizetype kDeliveredTail = 512;
    QString delivered;
    bool inStep = false;
    bool tookSomething = false;
};

// Reads the input: operation bytes, and the bytes some operations take.
class Ops {
public:
    Ops(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_pos >= m_size; }
    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_pos++]; }
    QByteArray bytes(std::size_t n) {
        n = std::min(n, m_size - m_pos);
        const QByteArray piece(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return piece;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// "%", one hexadecimal digit per input byte, and two closing characters.
QByteArray hexReply(Ops& ops, std::size_t digits) {
    QByteArray reply = "%";
    for (const char b : ops.bytes(digits))
        reply += "0123456789ABCDEF"[b & 15];
    return reply + "\r\n";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The timers need an application object to run on.
    static QCoreApplication app(*argc, *argv);
    parameterFilePath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    Ops ops(data, size);
    ReplyPathRig rig;
    const auto sequence = Sequence(ops.byte() % int(Sequence::Count));
    rig.begin(sequence, ops.byte());
    // Each operation is a byte: the low three bits the kind, the rest its argument.
    while (!ops.atEnd()) {
        const std::uint8_t op = ops.byte();
        const int argument = op >> 3;
        switch (op & 7) {
        case 0: // a piece of 1..32 bytes arrives
            rig.feed(ops.bytes(std::size_t(argument) + 1));
            break;
        case 1: // a reply of the right shape with the digits of the next 4 (or 8) bytes
            rig.feed(hexReply(ops, argument & 1 ? 8 : 4));
            break;
        case 2: // an acknowledgement, or 1..16 ms pass without a tick
            if (argument & 1)
                rig.advance(argument / 2 + 1);
            else
                rig.feed("%");
            break;
        case 3: // the drive answers what it has not answered yet
            rig.answerChecked();
            break;
        case 4: // the drive drops what it has not answered yet
            rig.drive.answered = rig.port.written.size();
            break;
        case 5: // a silent stretch of 1..32 ticks
            for (int i = 0; i <= argument; ++i)
                rig.tickAll();
            break;
        default: // the timers fire
            rig.tickAll();
            break;
        }
        rig.checkOwnership();
    }
    rig.recover();
    return 0;
}
