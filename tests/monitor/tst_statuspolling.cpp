#include "pollingrig.h"

#include <QTest>

#include <memory>

class StatusPollingTest : public QObject {
    Q_OBJECT
private slots:
    void init() { rig = std::make_unique<PollingRig>(); }
    void cleanup() { rig.reset(); }

    void monitorPageFrameOrder();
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
    void garbledValueDigitsAreAskedForAgain_data();
    void garbledValueDigitsAreAskedForAgain();
    void ioPageReadsBothWordsThenHandsBack();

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

void StatusPollingTest::startUpWithoutDriveKeepsAskingForTheVersion() {
    rig->driveOn = false;
    rig->polling.start();
    for (int tick = 1; tick <= 12; ++tick) {
        QCOMPARE(rig->tick5(), QStringList{"R5A800"});
        QCOMPARE(rig->panels.value(5), tick >= 10 ? QStringLiteral("未連線") : QString());
    }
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
    rig->line.ReceiveBuffer.clear();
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
    QCOMPARE(rig->tick5(), QStringList{"R5A800"});

    // The drive comes back: the version is read again and polling resumes.
    rig->driveOn = true;
    rig->panels.remove(4);
    QVERIFY(rig->finishVersionRead());
    QCOMPARE(rig->panels.value(4), rig->model.versionText());

    // Lost again before any reply: only the status bar says so.
    rig->driveOn = false;
    rig->line.ReceiveBuffer.clear();
    for (int i = 0; i < 15; ++i)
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
    rig->line.ReceiveBuffer = reply;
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
    rig->line.ReceiveBuffer = reply;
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
    rig->line.ReceiveBuffer = buffer;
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

// A reply of the right length whose value has a character that is no
// hexadecimal digit is line noise: each step sends its request again and
// nothing is shown or stored.
void StatusPollingTest::garbledValueDigitsAreAskedForAgain_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("again");
    QTest::newRow("mode") << "mode" << "%000Gxx" << "R530EA";
    QTest::newRow("alarm, control character") << "alarm" << "%05D\x19" "0'" << "R510E8";
    QTest::newRow("speed channel") << "channel 0" << "%40 0xx" << "R502E9";
    QTest::newRow("pulse channel") << "channel 11" << "%FFFFgFFFzz" << "L506E7";
    QTest::newRow("input word") << "signals" << "%00:1xx" << "R511E9";
}

void StatusPollingTest::garbledValueDigitsAreAskedForAgain() {
    QFETCH(QString, step);
    QFETCH(QString, reply);
    QFETCH(QString, again);
    rig->driveOn = false;
    rig->tab = 6;
    rig->panels[2] = rig->panels[3] = QStringLiteral("before");
    const QString alarmCode = rig->tables.MonitorTable[62].ValueText;
    if (step == QLatin1String("mode")) {
        rig->line.ModePollPending = true;
    } else if (step.startsWith(QLatin1String("channel"))) {
        atChannel(step.section(QLatin1Char(' '), 1).toInt(), reply);
    } else if (step == QLatin1String("signals")) {
        rig->line.PollBusy = rig->line.SignalReadActive = true;
        rig->line.CurrentEntry = 63;
        rig->line.LastEntry = 64;
    }
    rig->line.ReceiveBuffer = reply;
    const int entry = rig->line.CurrentEntry;
    QCOMPARE(rig->tick1(), QStringList{again});
    QCOMPARE(rig->panels.value(2), QStringLiteral("before"));
    QCOMPARE(rig->panels.value(3), QStringLiteral("before"));
    QCOMPARE(rig->tables.MonitorTable[62].ValueText, alarmCode);
    QVERIFY(rig->values.isEmpty());
    QVERIFY(rig->signalCaptions.isEmpty());
    QCOMPARE(rig->line.CurrentEntry, entry);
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
    // the round moves on.
    rig->polling.ChannelValues[11] = 7;
    atChannel(11, QStringLiteral("%0001xx%000"));
    QCOMPARE(rig->tick1(), QStringList{"L508E9"});
    QCOMPARE(rig->polling.ChannelValues[11], 7.0);
    QVERIFY(!rig->values.contains(11));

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
    rig->line.ReceiveBuffer = reply;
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
    rig->line.ReceiveBuffer = QStringLiteral("%00");
    QCOMPARE(rig->tick1(), QStringList{});
    QCOMPARE(rig->line.ReceiveBuffer, QStringLiteral("%00"));
    rig->line.ReceiveBuffer = QStringLiteral("%000");
    QCOMPARE(rig->tick1(), QStringList{});
    // A reply that has stopped short is asked for again.
    QCOMPARE(rig->tick1(), QStringList{"R511E9"});
    QVERIFY(rig->line.ReceiveBuffer.isEmpty());
    rig->line.ReceiveBuffer = QStringLiteral("%0001xx%");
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

QTEST_GUILESS_MAIN(StatusPollingTest)
#include "tst_statuspolling.moc"
