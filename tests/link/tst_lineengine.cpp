#include "fakeline.h"
#include "lineclock.h"

#include <QSignalSpy>
#include <QTest>

#include <QList>
#include <QPair>

#include <memory>

// The transaction rules on their own: what counts as the answer to a
// request, when a request may go out again, and what is thrown away.
class LineEngineTest : public QObject {
    Q_OBJECT
private slots:
    void init() { rig = std::make_unique<FakeLine>(); }
    void cleanup() { rig.reset(); }

    void judging_data();
    void judging();
    void lateAnswerToAFailedSendIsDrained();
    void requestsOfOneStepShareTheLineLaterOnesWait();
    void takeOverWaitsForTheOldOwnersAnswer();
    void fastPaceSignalsAfterTheMinimumGap();
    void steadyClockWakesOnceAtTheLastMomentAskedFor_data();
    void steadyClockWakesOnceAtTheLastMomentAskedFor();

private:
    void feed(const QByteArray& piece) { rig->port.feed(piece); }
    QByteArray lastSent() const { return rig->port.written.last(); }

    std::unique_ptr<FakeLine> rig;
};

void LineEngineTest::judging_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QString>("taken"); // empty: nothing to take
    QTest::addColumn<bool>("drained");  // thrown away: asked again after a quiet gap
    QTest::newRow("read") << "R530EA" << QByteArrayList{"%00C8xx"} << "%00C8xx" << false;
    QTest::newRow("read in three pieces")
        << "R530EA" << QByteArrayList{"%0", "0C", "8xx"} << "%00C8xx" << false;
    QTest::newRow("read still arriving") << "R530EA" << QByteArrayList{"%00C"} << "" << false;
    QTest::newRow("32-bit read") << "L506E7" << QByteArrayList{"%FFFFFFFFzz"} << "%FFFFFFFFzz"
                                 << false;
    QTest::newRow("acknowledgement") << "W5300001B0" << QByteArrayList{"%"} << "%" << false;
    QTest::newRow("digit not hexadecimal") << "R530EA" << QByteArrayList{"%07hExx"} << "" << true;
    // Found by fuzzing: a control character in the value of an alarm reply.
    QTest::newRow("control character in the value") << "R510E8"
                                                    << QByteArrayList{"%05D\x19"
                                                                      "0'"}
                                                    << "" << true;
    QTest::newRow("two replies in eleven")
        << "L506E7" << QByteArrayList{"%0001xx%000"} << "" << true;
    QTest::newRow("short reply to a 32-bit read")
        << "L506E7" << QByteArrayList{"%0001xx"} << "" << true;
    QTest::newRow("joined with the next") << "R530EA" << QByteArrayList{"%00C8xx%"} << "" << true;
    QTest::newRow("stray character first") << "R530EA" << QByteArrayList{"x%00C8xx"} << "" << true;
    QTest::newRow("repeated acknowledgement")
        << "W5300001B0" << QByteArrayList{"%", "%"} << "" << true;
}

void LineEngineTest::judging() {
    QFETCH(QString, frame);
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, taken);
    QFETCH(bool, drained);
    QVERIFY(rig->engine.request(frame));
    for (const QByteArray& piece : pieces)
        feed(piece);
    const std::optional<QString> reply = rig->engine.take(frame);
    QCOMPARE(reply.value_or(QString()), taken);
    // Once taken, the line is free; a drained request goes out again only
    // after the line has been quiet; one still awaited is not sent twice.
    const qsizetype sent = rig->port.written.size();
    rig->clock.advanceMs(15);
    rig->engine.beginStep();
    rig->engine.request(frame);
    QCOMPARE(rig->port.written.size() - sent, taken.isEmpty() ? 0 : 1);
    if (!taken.isEmpty())
        return;
    rig->clock.advanceMs(10);
    rig->engine.request(frame);
    QCOMPARE(rig->port.written.size() - sent, drained ? 1 : 0);
}

void LineEngineTest::lateAnswerToAFailedSendIsDrained() {
    rig->engine.request(QStringLiteral("R530EA"));
    rig->clock.advanceMs(100); // the reply window has passed
    rig->engine.beginStep();
    QVERIFY(!rig->engine.request(QStringLiteral("R530EA")));
    rig->clock.advanceMs(10);
    feed("%1111xx"); // the late answer to the first send
    rig->clock.advanceMs(15);
    QVERIFY(!rig->engine.request(QStringLiteral("R530EA")));
    rig->clock.advanceMs(10);
    QVERIFY(rig->engine.request(QStringLiteral("R530EA")));
    QVERIFY(!rig->engine.take(QStringLiteral("R530EA")));
    feed("%2222xx");
    QCOMPARE(rig->engine.take(QStringLiteral("R530EA")).value_or(QString()),
             QStringLiteral("%2222xx"));
    // After a request that went out twice, the next waits out the window in
    // which the second answer could still come.
    QVERIFY(!rig->engine.request(QStringLiteral("R531EB")));
    rig->clock.advanceMs(100);
    QVERIFY(rig->engine.request(QStringLiteral("R531EB")));
    QCOMPARE(rig->engine.resends(), 1);
}

void LineEngineTest::requestsOfOneStepShareTheLineLaterOnesWait() {
    rig->engine.beginStep();
    QVERIFY(rig->engine.request(QStringLiteral("R530EA")));
    QVERIFY(rig->engine.request(QStringLiteral("R502E9")));
    rig->clock.advanceMs(25);
    rig->engine.beginStep();
    QVERIFY(!rig->engine.request(QStringLiteral("R502E9")));
    // Both replies in: neither is taken, the line is free at once.
    feed("%0001xx%0002xx");
    QVERIFY(!rig->engine.take(QStringLiteral("R502E9")));
    QVERIFY(rig->engine.request(QStringLiteral("R502E9")));
    QCOMPARE(lastSent(), QByteArray("R502E9"));
}

void LineEngineTest::takeOverWaitsForTheOldOwnersAnswer() {
    rig->engine.request(QStringLiteral("R530EA"));
    rig->engine.beginStep();
    rig->engine.takeOver();
    QVERIFY(!rig->engine.request(QStringLiteral("R580EF")));
    feed("%0001xx");
    QVERIFY(!rig->engine.take(QStringLiteral("R530EA")));
    QVERIFY(rig->engine.request(QStringLiteral("R580EF")));
    feed("%0B01xx");
    QCOMPARE(rig->engine.take(QStringLiteral("R580EF")).value_or(QString()),
             QStringLiteral("%0B01xx"));
}

void LineEngineTest::fastPaceSignalsAfterTheMinimumGap() {
    rig->engine.setPace(Pace::Fast);
    QSignalSpy ready(&rig->engine, &LineEngine::ready);
    rig->engine.request(QStringLiteral("R530EA"));
    feed("%0001xx");
    QCOMPARE(ready.size(), 0);
    QVERIFY(rig->engine.take(QStringLiteral("R530EA")));
    QVERIFY(!rig->engine.request(QStringLiteral("R531EB")));
    rig->clock.advanceMs(2);
    QCOMPARE(ready.size(), 1);
    QVERIFY(rig->engine.request(QStringLiteral("R531EB")));
}

// The production clock, on real time: the engine asks it for the same
// moment again with every received character.
void LineEngineTest::steadyClockWakesOnceAtTheLastMomentAskedFor_data() {
    QTest::addColumn<int>("firstMs");
    QTest::addColumn<int>("secondMs");
    QTest::newRow("the same moment again") << 30 << 30;
    QTest::newRow("a later moment") << 10 << 40;
    QTest::newRow("an earlier moment") << 300 << 20;
}

void LineEngineTest::steadyClockWakesOnceAtTheLastMomentAskedFor() {
    QFETCH(int, firstMs);
    QFETCH(int, secondMs);
    SteadyClock clock;
    const qint64 startUs = clock.nowUs();
    QList<QPair<int, qint64>> wakes; // which wake-up, and when
    clock.wakeAt(startUs + firstMs * 1000, [&] { wakes.append({1, clock.nowUs()}); });
    clock.wakeAt(startUs + secondMs * 1000, [&] { wakes.append({2, clock.nowUs()}); });
    QTRY_COMPARE_WITH_TIMEOUT(wakes.size(), 1, 2000);
    QCOMPARE(wakes.first().first, 2);
    QVERIFY(wakes.first().second >= startUs + secondMs * 1000);
    // Once it has come, the same moment asked for again comes again at once.
    clock.wakeAt(startUs + secondMs * 1000, [&] { wakes.append({3, clock.nowUs()}); });
    QTRY_COMPARE_WITH_TIMEOUT(wakes.size(), 2, 2000);
    QCOMPARE(wakes.last().first, 3);
}

QTEST_GUILESS_MAIN(LineEngineTest)
#include "tst_lineengine.moc"
