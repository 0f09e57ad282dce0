#include "pollingrig.h"

#include <QTest>

#include <memory>

class AlarmHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void init() { rig = std::make_unique<PollingRig>(); }
    void cleanup() { rig.reset(); }

    void alarmTexts_data();
    void alarmTexts();
    void historyFillsRowsPairByPairAndHandsBack();
    void silentDriveKeepsAskingAndNeverShowsTheWindow();
    void clearShowsNormalAndWritesTheFiveRegisters();

private:
    std::unique_ptr<PollingRig> rig;
};

void AlarmHistoryTest::alarmTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "正常";
    QTest::newRow("2") << 2 << "回生異常(電壓過高)";
    QTest::newRow("6") << 6 << "溫度異常(Over heat)";
    QTest::newRow("7 has none") << 7 << "";
    QTest::newRow("8") << 8 << "記憶體異常";
    QTest::newRow("10 has none") << 10 << "";
    QTest::newRow("11") << 11 << "位置偏差過大";
    QTest::newRow("14") << 14 << "驅動禁止異常";
    QTest::newRow("15 has none") << 15 << "";
    QTest::newRow("32 has none") << 32 << "";
}

void AlarmHistoryTest::alarmTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(AlarmText(code).value_or(QString()), text);
}

void AlarmHistoryTest::historyFillsRowsPairByPairAndHandsBack() {
    // Low byte first: 0x80 = 0B01 puts code 1 in row 1 and code 11 in row 2.
    const quint16 words[5] = {0x0B01, 0x0302, 0x2009, 0x0E0D, 0x0C04};
    for (int i = 0; i < 5; ++i)
        rig->model.setWord(0x80 + i, words[i]);
    rig->historyRows[5] = QStringLiteral("kept");
    rig->polling.Timer1.start();
    rig->alarms.Alarm_State_Click();
    QVERIFY(!rig->polling.Timer1.isActive());
    QVERIFY(rig->alarms.Timer4.isActive());
    QCOMPARE(rig->port.written.last(), QByteArray("R580EF"));

    QList<QStringList> sent;
    for (int i = 0; i < 6; ++i)
        sent << rig->tick4();
    // After the fifth register the read of 0x85 goes out, and nobody takes its reply.
    QCOMPARE(sent,
             (QList<QStringList>{{"R581F0"}, {"R582F1"}, {"R583F2"}, {"R584F3"}, {"R585F4"}, {}}));
    QCOMPARE(rig->alarmWindowShown, 1);
    const QStringList rows = {
        "主迴路電壓不足", "位置偏差過大", "回生異常(電壓過高)", "過負載",  "緊急停止",
        "kept",           "CPU異常",      "驅動禁止異常",       "IPM異常", "過速度"};
    for (int row = 0; row < 10; ++row)
        QCOMPARE(rig->historyRows.value(row), rows.at(row));
    QVERIFY(rig->polling.Timer1.isActive());
    QVERIFY(!rig->alarms.Timer4.isActive());
    // The 0x85 reply is waiting as the answer to its own request, and to no other.
    QVERIFY(!rig->engine.take(QStringLiteral("R530EA")));
    QVERIFY(rig->engine.take(QStringLiteral("R585F4")));
}

void AlarmHistoryTest::silentDriveKeepsAskingAndNeverShowsTheWindow() {
    rig->driveOn = false;
    rig->alarms.Alarm_State_Click();
    // Asked again once per reply window, never on every tick.
    QList<int> sendingTicks{0};
    for (int tick = 1; tick <= 20; ++tick) {
        const QStringList sent = rig->tick4();
        QCOMPARE(sent, sent.isEmpty() ? QStringList{} : QStringList{"R580EF"});
        if (!sent.isEmpty())
            sendingTicks << tick;
    }
    QVERIFY(sendingTicks.size() >= 3);
    for (qsizetype i = 1; i < sendingTicks.size(); ++i)
        QVERIFY((sendingTicks[i] - sendingTicks[i - 1]) * 20 > 100);
    // A reply still arriving is awaited; one that is too long is thrown away.
    // (Once the unanswered sends have been given up: while they are owed, a
    // second reply would be an answer to one of them.)
    rig->clock.advanceMs(3000);
    for (int tick = 0; tick < 10 && rig->tick4().isEmpty(); ++tick) {
    }
    rig->replyTo(QStringLiteral("R580EF"), "%0B");
    QCOMPARE(rig->tick4(), QStringList{});
    rig->port.feed("01xx%");
    QCOMPARE(rig->tick4(), QStringList{"R580EF"});
    QCOMPARE(rig->alarmWindowShown, 0);
    QVERIFY(!rig->polling.Timer1.isActive());
    // Choosing the menu again starts over at 0x80 (once the last unanswered
    // send has had its window).
    rig->driveOn = true;
    rig->alarms.Alarm_State_Click();
    for (int i = 0; i < 60 && rig->alarmWindowShown == 0; ++i)
        rig->tick4();
    QCOMPARE(rig->alarmWindowShown, 1);
}

void AlarmHistoryTest::clearShowsNormalAndWritesTheFiveRegisters() {
    rig->model.setWord(0x80, 0x0B01);
    const qsizetype before = rig->port.written.size();
    rig->alarms.Command2_Click();
    QCOMPARE(
        rig->port.written.mid(before),
        (QByteArrayList{"W5800000B4", "W5810000B5", "W5820000B6", "W5830000B7", "W5840000B8"}));
    for (int row = 0; row < 10; ++row)
        QCOMPARE(rig->historyRows.value(row), QStringLiteral("正常"));
    // The five acknowledgements are expected and thrown away together.
    QVERIFY(!rig->engine.lineFree());
    rig->answer();
    QVERIFY(rig->engine.lineFree());
    QVERIFY(rig->line.ReceiveBuffer.isEmpty());
    QCOMPARE(rig->model.word(0x80), quint16(0));
}

QTEST_GUILESS_MAIN(AlarmHistoryTest)
#include "tst_alarmhistory.moc"
