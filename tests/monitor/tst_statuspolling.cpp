#include "channels.h"
#include "frames.h"
#include "pollingrig.h"

#include "frameresponder.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>

class StatusPollingTest : public QObject {
    Q_OBJECT
private slots:
    void init() { rig = std::make_unique<PollingRig>(); }
    void cleanup() { rig.reset(); }

    void monitorPageFrameOrder();
    void slowDriveNeverShowsAValueUnderAnotherChannel();
    void driveSlowerThanTenTicksKeepsTheLink_data();
    void driveSlowerThanTenTicksKeepsTheLink();
    void startUpWithoutDriveKeepsAskingForTheVersion();
    void startUpWithDriveShowsVersionAndStartsPolling();
    void linkLossRestartsVersionReadOnlyAfterAReply();
    void silentTickCounterNeverOverflows();
    void modeStep_data();
    void modeStep();
    void alarmStep_data();
    void alarmStep();
    void monitorReplies_data();
    void monitorReplies();
    void unselectedChannelIsPolledButNeitherShownNorStored();
    void signalWords_data();
    void signalWords();
    void signalReplyStillArrivingIsKept();
    void ioPageReadsBothWordsThenHandsBack();
    void steadyDriveGivesSteadySamples_data();
    void steadyDriveGivesSteadySamples();

private:
    // Puts the engine in the middle of a monitor round at `channel`.
    void atChannel(int channel, const QString& buffer);

    std::unique_ptr<PollingRig> rig;
};

void StatusPollingTest::monitorPageFrameOrder() {
    rig->polling.start();
    QVERIFY(rig->finishVersionRead());
    const QList<QStringList> round = {
        {"R530EA", "R502E9", "R502E9"}, // alarm taken: mode read, then channel 0 twice
        {"R502E9"},                     // three replies together: discarded
        {"R503EA"}, {"R515ED"}, {"R516EE"}, {"R517EF"}, {"R505EC"}, {"R50AF8"}, {"R50BF9"},
        {"R50DFB"}, {"R50EFC"}, {"R50FFD"}, {"L506E7"}, {"L508E9"}, {"L513E5"},
        {"R530EA"},                     // channel 13 taken: back to the mode step
        {"R510E8", "R510E8"},           // mode taken; the alarm step asks again at once
        {"R510E8"},                     // two alarm replies together: discarded
    };
    // The first idle cycle after the version read begins with the alarm step.
    QCOMPARE(rig->tick1(), QStringList{"R510E8"});
    QList<QStringList> sent;
    for (int i = 0; i < 2 * round.size(); ++i)
        sent << rig->tick1();
    QCOMPARE(sent, round + round);
    QCOMPARE(rig->panels.value(5), QStringLiteral("連線中"));
    QCOMPARE(rig->panels.value(3), QStringLiteral("速度模式"));
    QCOMPARE(rig->panels.value(2), QStringLiteral("正常"));
}

void StatusPollingTest::slowDriveNeverShowsAValueUnderAnotherChannel() {
    // Every channel's register holds a value no other channel's holds.
    QMap<int, QString> expected;
    for (int channel = 0; channel < 14; ++channel) {
        const QString frame = QString::fromLatin1(Channel(channel).request);
        const int address = int(HexToNumber(frame.mid(2, 2)));
        const bool wide = frame.startsWith(QLatin1Char('L'));
        rig->model.setWord(address, quint16(0x0100 * (channel + 1) + 0x11));
        if (wide)
            rig->model.setWord(address + 1, quint16(channel + 1));
        const QString digits =
            wide ? PadLeftZeros(QString::number(rig->model.long32(address), 16).toUpper(), 8)
                 : PadLeftZeros(QString::number(rig->model.word(address), 16).toUpper(), 4);
        expected[channel] =
            ReadChannel(channel, QLatin1Char('%') + digits + QStringLiteral("zz")).caption;
    }
    // Each reply arrives 40 ms after its request: after the next 25 ms tick.
    rig->drive.delayMs = 40;
    rig->polling.start();
    QVERIFY(rig->finishVersionRead());
    for (int tick = 0; tick < 600; ++tick) {
        rig->tick1();
        for (auto shown = rig->values.cbegin(); shown != rig->values.cend(); ++shown)
            QCOMPARE(shown.value(), expected.value(shown.key()));
    }
    // Every channel was shown, and more than once round.
    QCOMPARE(rig->values.size(), 14);
    QVERIFY(rig->port.written.count("L513E5") >= 3);
}

void StatusPollingTest::driveSlowerThanTenTicksKeepsTheLink_data() {
    QTest::addColumn<int>("delayMs");
    QTest::newRow("150 ms") << 150;
    QTest::newRow("400 ms, longer than ten ticks") << 400;
}

// A drive that takes longer to answer than ten ticks of silence is still
// there: once its pace is known, the polling waits for it instead of taking
// every pause for a lost link and starting over with the version read.
void StatusPollingTest::driveSlowerThanTenTicksKeepsTheLink() {
    QFETCH(int, delayMs);
    rig->drive.delayMs = delayMs;
    rig->polling.start();
    for (int i = 0; i < 2000 && !rig->polling.Timer1.isActive(); ++i)
        rig->tick5();
    QVERIFY(rig->polling.Timer1.isActive());
    int rounds = 0;
    connect(&rig->polling, &StatusPolling::monitorRoundCompleted, this, [&rounds] { ++rounds; });
    for (int tick = 0; tick < 1200; ++tick) {
        rig->tick1();
        QVERIFY2(!rig->polling.Timer5.isActive(),
                 qPrintable(QStringLiteral("the version read restarted at tick %1").arg(tick)));
        if (tick > 40)
            QCOMPARE(rig->panels.value(5), QStringLiteral("連線中"));
    }
    QVERIFY(rounds >= 1);
}

void StatusPollingTest::startUpWithoutDriveKeepsAskingForTheVersion() {
    rig->driveOn = false;
    rig->polling.start();
    // Asked again once the reply window has passed, never on every tick: a
    // late answer to one send must not meet the next one.
    QList<int> sendingTicks;
    for (int tick = 1; tick <= 14; ++tick) {
        const QStringList sent = rig->tick5();
        if (!sent.isEmpty())
            sendingTicks << tick;
        QCOMPARE(sent, sent.isEmpty() ? QStringList{} : QStringList{"R5A800"});
        QCOMPARE(rig->panels.value(5), tick >= 10 ? QStringLiteral("未連線") : QString());
    }
    QCOMPARE(sendingTicks.first(), 1);
    QVERIFY2(sendingTicks.size() >= 2, "the read is asked again");
    for (qsizetype i = 1; i < sendingTicks.size(); ++i)
        QVERIFY((sendingTicks[i] - sendingTicks[i - 1]) * 20 > 100);
    QVERIFY(!rig->line.IsConnected);
    QVERIFY(!rig->polling.Timer1.isActive());
    QVERIFY(rig->polling.Timer5.isActive());
}

void StatusPollingTest::startUpWithDriveShowsVersionAndStartsPolling() {
    rig->polling.start();
    QStringList versionFrames;
    for (int i = 0; i < 14; ++i)
        versionFrames << rig->tick5();
    QCOMPARE(versionFrames, (QStringList{"R5A800", "R5A901", "R5AA09", "R5AB0A", "R5AC0B",
                                         "R5AD0C", "R5AE0D"}));
    QVERIFY(rig->polling.Timer1.isActive());
    QVERIFY(!rig->polling.Timer5.isActive());
    QCOMPARE(rig->panels.value(4), QStringLiteral("QX-SIM V1.00  "));
    QCOMPARE(rig->panels.value(4), rig->model.versionText());
    QVERIFY(!rig->polling.LinkWasUp);
    rig->tick1();
    rig->tick1();
    QCOMPARE(rig->panels.value(5), QStringLiteral("連線中"));
    QVERIFY(rig->line.IsConnected);
}

void StatusPollingTest::linkLossRestartsVersionReadOnlyAfterAReply() {
    rig->polling.start();
    QVERIFY(rig->finishVersionRead());
    for (int i = 0; i < 5; ++i)
        rig->tick1();
    QVERIFY(rig->polling.LinkWasUp);

    rig->driveOn = false;
    rig->tick1(); // still hears the last reply
    for (int i = 1; i <= 9; ++i)
        rig->tick1();
    QVERIFY(rig->polling.Timer1.isActive());
    QCOMPARE(rig->panels.value(5), QStringLiteral("連線中"));
    rig->tick1();
    QCOMPARE(rig->panels.value(5), QStringLiteral("未連線"));
    QVERIFY(!rig->line.IsConnected);
    QVERIFY(!rig->polling.Timer1.isActive());
    QVERIFY(rig->polling.Timer5.isActive());
    QCOMPARE(rig->polling.VersionIndex, 121);
    // The version read starts once the polling's last request has had its
    // reply window and the line has stayed quiet.
    QStringList sent;
    for (int i = 0; i < 8 && sent.isEmpty(); ++i)
        sent = rig->tick5();
    QCOMPARE(sent, QStringList{"R5A800"});

    // The drive comes back: the version is read again and polling resumes.
    rig->driveOn = true;
    rig->panels.remove(4);
    QVERIFY(rig->finishVersionRead());
    QCOMPARE(rig->panels.value(4), rig->model.versionText());

    // Lost again before any reply: only the status bar says so.
    rig->driveOn = false;
    for (int i = 0; i < 16; ++i)
        rig->tick1();
    QCOMPARE(rig->panels.value(5), QStringLiteral("未連線"));
    QVERIFY(rig->polling.Timer1.isActive());
    QVERIFY(!rig->polling.Timer5.isActive());
}

void StatusPollingTest::silentTickCounterNeverOverflows() {
    rig->polling.SilentTicks = 32766;
    rig->polling.Timer1_Timer();
    QCOMPARE(rig->polling.SilentTicks, 10);
    QCOMPARE(rig->panels.value(5), QStringLiteral("未連線"));
    rig->polling.SilentTicks = 32766;
    rig->polling.Timer5_Timer();
    QCOMPARE(rig->polling.SilentTicks, 10);
}

void StatusPollingTest::modeStep_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("panel");
    QTest::newRow("speed") << "%0000xx" << "速度模式";
    QTest::newRow("position") << "%0001xx" << "位置模式";
    QTest::newRow("torque") << "%0002xx" << "扭力模式";
    QTest::newRow("unknown keeps the text") << "%0003xx" << "before";
}

void StatusPollingTest::modeStep() {
    QFETCH(QString, reply);
    QFETCH(QString, panel);
    rig->panels[3] = QStringLiteral("before");
    rig->line.ModePollPending = true;
    rig->replyTo(QStringLiteral("R530EA"), reply.toLatin1());
    QCOMPARE(rig->tick1(), (QStringList{"R510E8", "R510E8"}));
    QCOMPARE(rig->panels.value(3), panel);
    QVERIFY(!rig->line.ModePollPending);
}

void StatusPollingTest::alarmStep_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("panel");
    QTest::newRow("only the lowest digit counts") << "%1234xx" << "4" << "IPM異常";
    QTest::newRow("F1 is code 1") << "%00F1xx" << "1" << "主迴路電壓不足";
    QTest::newRow("overload") << "%0003xx" << "3" << "過負載";
    QTest::newRow("no text keeps the panel") << "%0007xx" << "7" << "before";
}

void StatusPollingTest::alarmStep() {
    QFETCH(QString, reply);
    QFETCH(QString, code);
    QFETCH(QString, panel);
    rig->tab = 6;
    rig->panels[2] = QStringLiteral("before");
    rig->replyTo(QStringLiteral("R510E8"), reply.toLatin1());
    QCOMPARE(rig->tick1(), QStringList{"R530EA"});
    QCOMPARE(rig->tables.MonitorTable[62].ValueText, code);
    QCOMPARE(rig->panels.value(2), panel);
    QVERIFY(rig->line.ModePollPending);
    // On the direct-access page nothing else starts; the line is free again.
    QVERIFY(!rig->line.PollBusy);
}

void StatusPollingTest::atChannel(int channel, const QString& buffer) {
    rig->line.PollBusy = true;
    rig->line.MonitorReadActive = true;
    rig->line.CurrentEntry = channel;
    rig->replyTo(QString::fromLatin1(Channel(channel).request), buffer.toLatin1());
}

void StatusPollingTest::monitorReplies_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("next");
    QTest::newRow("speed 0x8000") << 0 << "%8000xx" << "-6000.00" << -6000.0 << "R503EA";
    QTest::newRow("speed 0x4000") << 0 << "%4000xx" << "3000.00" << 3000.0 << "R503EA";
    QTest::newRow("torque full") << 1 << "%6000xx" << "300.00" << 300.0 << "R515ED";
    QTest::newRow("voltage 511") << 6 << "%01FFxx" << "10.50" << 10.5 << "R50BF9";
    QTest::newRow("load 1234") << 2 << "%04D2xx" << "123.40" << 123.4 << "R516EE";
    QTest::newRow("limit speed skips entry 8") << 7 << "%0000xx" << "0.00" << 0.0 << "R50DFB";
    QTest::newRow("pulses -1") << 11 << "%FFFFFFFFzz" << "-1" << -1.0 << "L508E9";
    QTest::newRow("pulses 65536") << 12 << "%00010000zz" << "65536" << 65536.0 << "L513E5";
    QTest::newRow("last channel ends the round") << 13 << "%00000010zz" << "16" << 16.0
                                                 << "R530EA";
}

void StatusPollingTest::monitorReplies() {
    QFETCH(int, channel);
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    QFETCH(QString, next);
    atChannel(channel, reply);
    QCOMPARE(rig->tick1(), QStringList{next});
    QCOMPARE(rig->values.value(channel), shown);
    QVERIFY(rig->valueVisible[static_cast<std::size_t>(channel + 1)]);
    QVERIFY(qAbs(rig->polling.ChannelValues[static_cast<std::size_t>(channel)] - stored) < 1e-9);
    QCOMPARE(rig->line.MonitorReadActive, channel != 13);
}

void StatusPollingTest::unselectedChannelIsPolledButNeitherShownNorStored() {
    rig->selection.Check1_Click(1); // channel 0 off
    QCOMPARE(rig->selection(1), 0);
    rig->polling.ChannelValues[0] = 42;
    rig->values[0] = QStringLiteral("42.00");
    atChannel(0, QStringLiteral("%4000xx"));
    QCOMPARE(rig->tick1(), QStringList{"R503EA"});
    QVERIFY(!rig->valueVisible[1]);
    QCOMPARE(rig->values.value(0), QStringLiteral("42.00"));
    QCOMPARE(rig->polling.ChannelValues[0], 42.0);

    // Two short replies run together in eleven characters: nothing decoded,
    // and the channel is asked again once the line is quiet.
    rig->polling.ChannelValues[11] = 7;
    atChannel(11, QStringLiteral("%0001xx%000"));
    QCOMPARE(rig->tick1(), QStringList{"L506E7"});
    QCOMPARE(rig->polling.ChannelValues[11], 7.0);
    QVERIFY(!rig->values.contains(11));
    QCOMPARE(rig->line.CurrentEntry, 11);

    // Two whole replies: cleared and the same channel asked again.
    atChannel(5, QStringLiteral("%0001xx%0002xx"));
    QCOMPARE(rig->tick1(), QStringList{"R505EC"});
    QCOMPARE(rig->line.CurrentEntry, 5);
}

void StatusPollingTest::signalWords_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QList<int>>("onLabels");
    QTest::newRow("input 0001: servo on") << 63 << "%0001xx" << QList<int>{193};
    QTest::newRow("input 1000: emergency stop") << 63 << "%1000xx" << QList<int>{205};
    QTest::newRow("output 00FF: all off") << 64 << "%00FFxx" << QList<int>{};
    QTest::newRow("output 0000: all on")
        << 64 << "%0000xx" << QList<int>{155, 156, 157, 158, 159, 160, 161, 162};
    QTest::newRow("output 0008: ready off")
        << 64 << "%0008xx" << QList<int>{155, 156, 157, 159, 160, 161, 162};
}

void StatusPollingTest::signalWords() {
    QFETCH(int, entry);
    QFETCH(QString, reply);
    QFETCH(QList<int>, onLabels);
    rig->line.PollBusy = true;
    rig->line.SignalReadActive = true;
    rig->line.CurrentEntry = entry;
    rig->line.LastEntry = 64;
    rig->replyTo(rig->tables.MonitorTable[entry].ReadFrame, reply.toLatin1());
    rig->tick1();
    const int first = entry == 63 ? 193 : 155;
    const int count = entry == 63 ? 13 : 8;
    QCOMPARE(rig->signalCaptions.size(), count);
    for (int label = first; label < first + count; ++label) {
        const bool on = onLabels.contains(label);
        QCOMPARE(rig->signalCaptions.value(label),
                 on ? QStringLiteral("ON    ") : QStringLiteral("OFF   "));
        QCOMPARE(rig->signalRed.value(label), on);
    }
}

void StatusPollingTest::signalReplyStillArrivingIsKept() {
    rig->line.PollBusy = true;
    rig->line.SignalReadActive = true;
    rig->line.CurrentEntry = 63;
    rig->line.LastEntry = 64;
    rig->driveOn = false;
    rig->replyTo(QStringLiteral("R511E9"), "%00");
    QCOMPARE(rig->tick1(), QStringList{});
    QCOMPARE(rig->line.ReceiveBuffer, QStringLiteral("%00"));
    // The rest, and one character too many: thrown away, asked again.
    rig->port.feed("01xx%");
    QCOMPARE(rig->tick1(), QStringList{"R511E9"});
    QVERIFY(rig->line.ReceiveBuffer.isEmpty());
}

void StatusPollingTest::ioPageReadsBothWordsThenHandsBack() {
    rig->tab = 1;
    rig->refresh.RefreshPage(1, true);
    QCOMPARE(rig->port.written.last(), QByteArray("R511E9"));
    QCOMPARE(rig->line.CurrentEntry, 63);
    QCOMPARE(rig->line.LastEntry, 64);
    rig->model.setWord(0x11, 0x0001);
    rig->model.setWord(0x12, 0x00F7);
    // Input word taken; the output word is asked for on the next tick.
    QCOMPARE(rig->tick1(), QStringList{});
    QCOMPARE(rig->tick1(), QStringList{"R512EA"});
    QCOMPARE(rig->tick1(), QStringList{"R530EA"});
    QVERIFY(!rig->line.SignalReadActive);
    QVERIFY(!rig->line.PollBusy);
    QVERIFY(rig->line.ModePollPending);
    QCOMPARE(rig->signalCaptions.value(193), QStringLiteral("ON    "));
    QCOMPARE(rig->signalCaptions.value(158), QStringLiteral("ON    "));
    QCOMPARE(rig->signalCaptions.value(155), QStringLiteral("OFF   "));
}

namespace {

// A drive on a 9600-baud line: a request arrives a character time (10 bits)
// per character after it was written, the reply starts `latencyMs` after the
// whole request is in, and replies queue behind each other on the way back.
// Time is the test's own, in milliseconds.
struct PacedDrive {
    static constexpr double kCharacterMs = 10.0 / 9.6;

    PacedDrive(sim::RegisterModel& model, double latency) : responder(model), latencyMs(latency) {}

    void write(double now, const QByteArray& frame) {
        m_inputFree = std::max(now, m_inputFree) + double(frame.size()) * kCharacterMs;
        for (const QByteArray& reply : responder.feed(frame)) {
            double due = std::max(m_inputFree + latencyMs, m_outputFree);
            for (char byte : reply) {
                due += kCharacterMs;
                m_output.append({due, byte});
            }
            m_outputFree = due;
        }
    }
    // The characters that have come off the line by `now`.
    QByteArray arrived(double now) {
        QByteArray piece;
        while (!m_output.isEmpty() && m_output.first().first <= now)
            piece += m_output.takeFirst().second;
        return piece;
    }

    sim::FrameResponder responder;
    double latencyMs = 0;

private:
    double m_inputFree = 0;
    double m_outputFree = 0;
    QList<std::pair<double, char>> m_output;
};

} // namespace

void StatusPollingTest::steadyDriveGivesSteadySamples_data() {
    QTest::addColumn<double>("latencyMs");
    // Up to the latency at which a reply still arrives within one tick.
    for (double latency = 0; latency <= 11; latency += 0.5)
        QTest::addRow("reply after %.1f ms", latency) << latency;
}

// The motor runs at a steady 3000 rpm; what the charts sample of channel 0
// after every tick must be that speed, once it has been read.
void StatusPollingTest::steadyDriveGivesSteadySamples() {
    QFETCH(double, latencyMs);
    rig->model.setWord(0x02, 0x4000);
    rig->polling.start();
    QVERIFY(rig->finishVersionRead());
    rig->answer();
    rig->port.written.clear();
    rig->line.ReceiveBuffer.clear();

    PacedDrive drive(rig->model, latencyMs);
    constexpr double kTickMs = 25;
    QList<double> samples;
    for (int tick = 0; tick < 400; ++tick) {
        const double now = tick * kTickMs;
        if (const QByteArray piece = drive.arrived(now); !piece.isEmpty())
            rig->port.feed(piece);
        rig->polling.Timer1_Timer();
        for (const QByteArray& frame : std::as_const(rig->port.written))
            drive.write(now, frame);
        rig->port.written.clear();
        samples << rig->polling.ChannelValues[0];
    }
    const qsizetype firstReading = samples.indexOf(3000.0);
    QVERIFY2(firstReading >= 0 && firstReading < 40, "channel 0 was never read");
    QCOMPARE(samples.mid(firstReading).count(3000.0), samples.size() - firstReading);
    QCOMPARE(rig->values.value(0), QStringLiteral("3000.00"));
}

QTEST_GUILESS_MAIN(StatusPollingTest)
#include "tst_statuspolling.moc"
