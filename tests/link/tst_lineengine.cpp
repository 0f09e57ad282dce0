#include "fakeline.h"
#include "lineclock.h"
#include "tracefile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QList>
#include <QPair>
#include <QStringList>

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
    void slowDrivesAndEchoes_data();
    void slowDrivesAndEchoes();
    void echoIsNotedOnceInTheTrace();
    void requestsOfOneStepShareTheLineLaterOnesWait();
    void takeOverWaitsForTheOldOwnersAnswer();
    void fastPaceSignalsAfterTheMinimumGap();
    void steadyClockWakesOnceAtTheLastMomentAskedFor_data();
    void steadyClockWakesOnceAtTheLastMomentAskedFor();

private:
    void feed(const QByteArray& piece) { rig->port.feed(piece); }
    void play(const QString& operation);
    QString countersText() const;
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

// A line played by a script, one operation a line:
//   at MS             the clock moves to MS milliseconds
//   ask FRAME         a new step asks for FRAME, and it goes out now
//   wait FRAME        a new step asks for FRAME, and it does not go out
//   also FRAME        the same step asks for FRAME too, and it goes out
//   feed TEXT         the port delivers TEXT
//   take FRAME TEXT   the answer to FRAME is TEXT ("-": there is none)
// The drives below answer 150 ms after a request (a request takes some 6 ms
// to reach them): later than the 100 ms the line waits for a prompt drive.
void LineEngineTest::slowDrivesAndEchoes_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("counters");
    QTest::addColumn<int>("windowMs"); // the reply window at the end
    const QString clean = QStringLiteral("requests=1 replies=1 resends=0 echoes=0 unusable=0 "
                                         "late=0 timeouts=0");
    // The first send gets no reply within the window; the line is drained
    // and the frame sent again while the first send still owes its reply.
    // That reply is taken for the frame and teaches the drive's latency; the
    // next frame waits for the second reply, never taking it for its own.
    QTest::newRow("repeat answered twice")
        << QStringList{"ask R530EA",  "at 100", "wait R530EA",  "at 120",
                       "ask R530EA",  "at 157", "feed %1111xx", "take R530EA %1111xx",
                       "wait R531EB", "at 270", "wait R531EB",  "feed %1111xx",
                       "ask R531EB",  "at 280", "feed %2222xx", "take R531EB %2222xx"}
        << "requests=3 replies=2 resends=1 echoes=0 unusable=0 late=2 timeouts=1" << 255;
    QTest::newRow("repeat answered twice by a drive busy with the first")
        << QStringList{"ask R530EA",   "at 120",
                       "ask R530EA",   "at 157",
                       "feed %1111xx", "take R530EA %1111xx",
                       "at 300",       "wait R531EB",
                       "at 314",       "feed %1111xx",
                       "ask R531EB",   "at 480",
                       "feed %2222xx", "take R531EB %2222xx"}
        << "requests=3 replies=2 resends=1 echoes=0 unusable=0 late=2 timeouts=1" << 311;
    // The first reply was lost after all: the one taken was the repeat's own,
    // the next frame goes once the line has been quiet long enough, and the
    // window shrinks back to what a prompt drive needs.
    QTest::newRow("repeat answered once: the first reply was lost")
        << QStringList{"ask R530EA", "at 120",       "ask R530EA",
                       "at 127",     "feed %1111xx", "take R530EA %1111xx",
                       "at 368",     "wait R531EB",  "at 370",
                       "ask R531EB", "feed %2222xx", "take R531EB %2222xx"}
        << "requests=3 replies=2 resends=1 echoes=0 unusable=0 late=1 timeouts=1" << 100;
    // A drive known to be prompt stalls: three sends of one frame go out
    // before the first reply comes, and then all three are answered. Every
    // send stays owed while its frame is repeated, however long the stall, so
    // the third reply is never taken for the next frame's.
    QTest::newRow("stall past two windows, every send answered")
        << QStringList{"ask R530EA",   "at 8",          "feed %0000xx", "take R530EA %0000xx",
                       "at 20",        "ask R531EB",    "at 140",       "ask R531EB",
                       "at 260",       "ask R531EB",    "at 270",       "feed %1111xx",
                       "at 275",       "feed %1111xx",  "take R531EB %1111xx",
                       "at 280",       "wait R532EC",   "at 285",       "feed %1111xx",
                       "at 290",       "ask R532EC",    "feed %2222xx", "take R532EC %2222xx"}
        << "requests=5 replies=3 resends=2 echoes=0 unusable=0 late=2 timeouts=2" << 395;
    QTest::newRow("late reply in the drain is not taken")
        << QStringList{"ask R530EA",  "at 110", "feed %1111xx", "take R530EA -",
                       "wait R531EB", "at 130", "wait R530EA",  "at 138",
                       "ask R530EA",  "at 150", "feed %2222xx", "take R530EA %2222xx"}
        << "requests=2 replies=1 resends=1 echoes=0 unusable=0 late=1 timeouts=1" << 185;
    QTest::newRow("reply begun in the window, completed past it")
        << QStringList{"ask R530EA", "at 98",     "feed %11",
                       "at 105",     "feed 11xx", "take R530EA %1111xx"}
        << clean << 167;
    QTest::newRow("prompt drive keeps the window")
        << QStringList{"ask R530EA", "at 8", "feed %1111xx", "take R530EA %1111xx"} << clean << 100;
    QTest::newRow("echo stripped whole")
        << QStringList{"ask R530EA", "at 6",         "feed R530EA",
                       "at 14",      "feed %1111xx", "take R530EA %1111xx"}
        << "requests=1 replies=1 resends=0 echoes=1 unusable=0 late=0 timeouts=0" << 100;
    QTest::newRow("echo split across pieces")
        << QStringList{"ask R530EA",         "feed R5",       "feed 30",
                       "feed EA%1",          "take R530EA -", "feed 111xx",
                       "take R530EA %1111xx"}
        << "requests=1 replies=1 resends=0 echoes=1 unusable=0 late=0 timeouts=0" << 100;
    QTest::newRow("echo joined with the reply")
        << QStringList{"ask L506E7", "feed L506E7%FFFFFFFFzz", "take L506E7 %FFFFFFFFzz"}
        << "requests=1 replies=1 resends=0 echoes=1 unusable=0 late=0 timeouts=0" << 100;
    QTest::newRow("echoes of requests sent together")
        << QStringList{"ask R510E8",         "also R510E8", "feed R510E8R510E8%0001xx%0001xx",
                       "take R510E8 -",      "ask R530EA",  "feed R530EA%0002xx",
                       "take R530EA %0002xx"}
        << "requests=3 replies=1 resends=0 echoes=3 unusable=0 late=0 timeouts=0" << 100;
    QTest::newRow("another request's text is no echo")
        << QStringList{"ask R530EA", "feed R531EB%1111xx", "take R530EA -"}
        << "requests=1 replies=0 resends=0 echoes=0 unusable=1 late=0 timeouts=0" << 100;
    QTest::newRow("garbled reply counted once")
        << QStringList{"ask R530EA", "feed %1",       "feed G",
                       "feed 11xx",  "take R530EA -", "at 30",
                       "ask R530EA", "feed %1111xx",  "take R530EA %1111xx"}
        << "requests=2 replies=1 resends=1 echoes=0 unusable=1 late=0 timeouts=0" << 100;
    QTest::newRow("reply sent twice counted once")
        << QStringList{"ask R530EA", "feed %1111xx", "feed %1111xx", "take R530EA -"}
        << "requests=1 replies=0 resends=0 echoes=0 unusable=1 late=0 timeouts=0" << 100;
    QTest::newRow("silence counted once per window")
        << QStringList{"ask R530EA", "at 120", "ask R530EA", "at 240", "ask R530EA"}
        << "requests=3 replies=0 resends=2 echoes=0 unusable=0 late=0 timeouts=2" << 100;
}

void LineEngineTest::slowDrivesAndEchoes() {
    QFETCH(QStringList, script);
    QFETCH(QString, counters);
    QFETCH(int, windowMs);
    QSignalSpy echoes(&rig->engine, &LineEngine::echoDetected);
    for (const QString& operation : script) {
        play(operation);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(countersText(), counters);
    QCOMPARE(rig->engine.replyWindowUs() / 1000, qint64(windowMs));
    QCOMPARE(echoes.size(), rig->engine.counters().echoes > 0 ? 1 : 0);
}

// An echoing adapter is said once, after the port was opened or the counters
// were reset; the echoes themselves stay in the trace as they came.
void LineEngineTest::echoIsNotedOnceInTheTrace() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    TraceFile trace(rig->session);
    QVERIFY(trace.open(path));
    QSignalSpy echoes(&rig->engine, &LineEngine::echoDetected);
    for (const char* frame : {"R530EA", "R531EB", "R532EC"}) {
        play(QLatin1String("ask ") + QLatin1String(frame));
        play(QLatin1String("feed ") + QLatin1String(frame) + QLatin1String("%0001xx"));
        play(QLatin1String("take ") + QLatin1String(frame) + QLatin1String(" %0001xx"));
        if (frame == QByteArrayView("R531EB"))
            rig->engine.resetCounters();
    }
    QCOMPARE(echoes.size(), 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QCOMPARE(text.count(QStringLiteral(" 註記 ")), 2);
    QCOMPARE(text.count(QStringLiteral(" 接收 R53")), 3);
}

void LineEngineTest::play(const QString& operation) {
    const QStringList words = operation.split(QLatin1Char(' '));
    const QString& verb = words.at(0);
    const QString& what = words.value(1);
    const QByteArray context = operation.toLatin1();
    if (verb == QLatin1String("at")) {
        rig->clock.advanceTo(what.toLongLong() * 1000);
    } else if (verb == QLatin1String("feed")) {
        feed(what.toLatin1());
    } else if (verb == QLatin1String("take")) {
        const QString expected = words.value(2) == QLatin1String("-") ? QString() : words.value(2);
        QVERIFY2(rig->engine.take(what).value_or(QString()) == expected, context);
    } else {
        if (verb != QLatin1String("also"))
            rig->engine.beginStep();
        const qsizetype before = rig->port.written.size();
        const bool went = rig->engine.request(what);
        const bool expected = verb != QLatin1String("wait");
        QVERIFY2(went == expected, context);
        QVERIFY2((rig->port.written.size() > before) == expected, context);
    }
}

QString LineEngineTest::countersText() const {
    const LineCounters& c = rig->engine.counters();
    return QStringLiteral("requests=%1 replies=%2 resends=%3 echoes=%4 unusable=%5 late=%6 "
                          "timeouts=%7")
        .arg(c.requests)
        .arg(c.replies)
        .arg(c.resends)
        .arg(c.echoes)
        .arg(c.unusable)
        .arg(c.late)
        .arg(c.timeouts);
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
