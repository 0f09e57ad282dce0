/*
 * Checks the traffic tap on SerialSession and what reads it. The session emits each frame it sends
 * as frameSent and each raw piece it receives as pieceReceived. These tests turn those bytes into
 * escaped text with a direction word, keep recent TrafficEntry values in a fixed-capacity
 * TrafficRing, format entry times, and check that a TraceFile built on the session writes one line
 * per event, stamped by an injected clock.
 */
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "serialsession.h"
#include "tracefile.h"
#include "traffic.h"

#include <QTemporaryDir>
#include <QTest>

#include <ctime>

// The tap on the drive line and what reads it: the escaped text, the ring of
// recent entries and the trace file.
class TrafficTest : public QObject {
    Q_OBJECT
private slots:
    void tapSeesEveryFrameAndPieceInOrderAndChangesNothing();
    void escapedBytes_data();
    void escapedBytes();
    void ringKeepsTheLastEntries();
    void clearedRingLetsGoOfItsEntries();
    void timesShowInLocalTime();
    void traceWritesOneFlushedLinePerFrameAndPiece();
    void failingTraceWriteEndsTheTrace();
};

namespace {

struct Line {
    FakeSerialPort port;
    FakePrompter prompter;
    LineState line;
    // With an empty PortMap the tests only open COM1 and check what the fake port recorded.
    SerialSession session{port, line, prompter, PortMap{}};
};

// "送出 R502E9" for each event of the tap, in order.
struct TapRecord : QObject {
    // Both connections append in signal order, so the list interleaves sent and received events as
    // they happened.
    explicit TapRecord(SerialSession& session) {
        connect(&session, &SerialSession::frameSent, this, [this](const QByteArray& bytes) {
            events << DirectionText(TrafficEntry::Direction::Sent) + u' ' + EscapedBytes(bytes);
        });
        connect(&session, &SerialSession::pieceReceived, this, [this](const QByteArray& bytes) {
            events << DirectionText(TrafficEntry::Direction::Received) + u' ' + EscapedBytes(bytes);
        });
    }
    QStringList events;
};

// A sent entry whose bytes are the number's decimal text, so the ring's order can be read back
// from the bytes.
TrafficEntry entry(int number) {
    return {QDateTime(), TrafficEntry::Direction::Sent, QByteArray::number(number), {}};
}

// A clock that moves 5 ms a call from 10:00:00 on 1 May 2024.
TraceFile::Clock steppingClock() {
    // The time sits behind a shared_ptr so every copy of the returned callable advances the same
    // value: the first call gives 10:00:00.000 and the second 10:00:00.005.
    auto next = std::make_shared<QDateTime>(QDate(2024, 5, 1), QTime(10, 0));
    return [next] {
        const QDateTime now = *next;
        *next = next->addMSecs(5);
        return now;
    };
}

} // namespace

void TrafficTest::tapSeesEveryFrameAndPieceInOrderAndChangesNothing() {
    Line line;
    TapRecord tap(line.session);
    line.session.send(QStringLiteral("R502E9")); // no port open yet: nothing goes out
    line.session.COM1_Click();
    line.session.send(QStringLiteral("R502E9"));
    // Pieces reach the tap exactly as received, trailing spaces included, while the receive buffer
    // holds the space-trimmed form; the port gets the frames unchanged.
    line.port.feed("%40");
    line.port.feed("00ab  ");
    line.session.send(QStringLiteral("W5800000B4"));
    line.port.feed(QByteArray("%\r\n\x81", 4));
    QCOMPARE(tap.events, (QStringList{"送出 R502E9", "接收 %40", "接收 00ab  ", "送出 W5800000B4",
                                      "接收 %\\x0D\\x0A\\x81"}));
    QCOMPARE(line.port.written, (QByteArrayList{"R502E9", "W5800000B4"}));
    QCOMPARE(line.line.ReceiveBuffer, QStringLiteral("%4000ab%\r\n\x81"));
}

void TrafficTest::escapedBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("frame as it is") << QByteArray("R530EA") << "R530EA";
    // Printable ASCII, space included, stays as it is. Other bytes become \x and two uppercase hex
    // digits, and a backslash is doubled so a literal "\x0D" cannot be taken for an escape.
    QTest::newRow("carriage return") << QByteArray("%\r") << "%\\x0D";
    QTest::newRow("nul and delete") << QByteArray("\0\x7F", 2) << "\\x00\\x7F";
    QTest::newRow("high byte") << QByteArray("\xFF") << "\\xFF";
    QTest::newRow("backslash doubled") << QByteArray("a\\x0D") << "a\\\\x0D";
    QTest::newRow("spaces kept") << QByteArray(" % ") << " % ";
}

void TrafficTest::escapedBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(EscapedBytes(bytes), text);
}

void TrafficTest::ringKeepsTheLastEntries() {
    // With capacity 3, appending 1 to 7 drops and counts the four oldest, leaving 5, 6, 7
    // oldest-first at indices 0 to 2.
    TrafficRing ring(3);
    for (int number = 1; number <= 2; ++number)
        ring.append(entry(number));
    QCOMPARE(ring.size(), 2);
    QCOMPARE(ring.at(0).bytes, QByteArray("1"));
    for (int number = 3; number <= 7; ++number)
        ring.append(entry(number));
    QCOMPARE(ring.size(), 3);
    QCOMPARE(ring.capacity(), 3);
    QCOMPARE(ring.dropped(), 4);
    QByteArrayList kept;
    for (qsizetype i = 0; i < ring.size(); ++i)
        kept << ring.at(i).bytes;
    QCOMPARE(kept, (QByteArrayList{"5", "6", "7"}));
    // dropOldest(2) removes 5 and 6 and adds them to dropped, 4 + 2 = 6; asking for 5 when only 1
    // remains just empties the ring.
    ring.dropOldest(2);
    QCOMPARE(ring.size(), 1);
    QCOMPARE(ring.at(0).bytes, QByteArray("7"));
    QCOMPARE(ring.dropped(), 6);
    ring.dropOldest(5);
    QCOMPARE(ring.size(), 0);
    ring.append(entry(9));
    QCOMPARE(ring.at(0).bytes, QByteArray("9"));
    // After clear the ring starts over, so the next append lands at index 0 again.
    ring.clear();
    QCOMPARE(ring.size(), 0);
    ring.append(entry(8));
    QCOMPARE(ring.at(0).bytes, QByteArray("8"));
}

// Clearing frees what the entries held at once, not when new entries
// happen to overwrite their slots.
void TrafficTest::clearedRingLetsGoOfItsEntries() {
    TrafficRing ring(4);
    QByteArray piece("%0001ab");
    ring.append({QDateTime(), TrafficEntry::Direction::Received, piece, {}});
    ring.append(entry(2));
    // While the ring holds a copy, piece shares its data and is not detached; after clear it is
    // the sole owner again.
    QVERIFY(!piece.isDetached());
    ring.clear();
    QVERIFY(piece.isDetached());
}

// The window takes its times in universal time (cheaper to read) and shows
// them as the clock on the wall says.
void TrafficTest::timesShowInLocalTime() {
    const QByteArray savedZone = qgetenv("TZ");
    // tzset makes the C library reread TZ so local conversion uses the fixed zone; the old value,
    // or its absence, is restored afterwards.
    qputenv("TZ", "Asia/Taipei");
    ::tzset();
    const QDateTime local(QDate(2024, 5, 1), QTime(10, 0, 0, 123));
    // The same instant, given as UTC or as local time, prints the same local wall-clock time with
    // milliseconds.
    QCOMPARE(TrafficTime(local.toUTC()), QStringLiteral("10:00:00.123"));
    QCOMPARE(TrafficTime(local), QStringLiteral("10:00:00.123"));
    savedZone.isNull() ? qunsetenv("TZ") : qputenv("TZ", savedZone);
    ::tzset();
}

void TrafficTest::traceWritesOneFlushedLinePerFrameAndPiece() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    Line line;
    line.session.COM1_Click();
    // Each line holds the clock's ISO time with milliseconds, the direction word and the escaped
    // bytes; the stepping clock stamps the send 10:00:00.000 and the reply 10:00:00.005.
    TraceFile trace(line.session, steppingClock());
    QVERIFY(trace.open(path));
    line.session.send(QStringLiteral("R530EA"));
    line.port.feed("%0000\r");
    // Read while the program still runs: every line is already on disk.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("2024-05-01T10:00:00.000 送出 R530EA\n"
                            "2024-05-01T10:00:00.005 接收 %0000\\x0D\n"));
}

void TrafficTest::failingTraceWriteEndsTheTrace() {
    // Writes to /dev/full fail for lack of space, but opening it succeeds, so the first traced
    // frame is the first failure.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    Line line;
    line.session.COM1_Click();
    TraceFile trace(line.session, steppingClock());
    QVERIFY(trace.open(QStringLiteral("/dev/full")));
    QVERIFY(trace.tracing());
    line.session.send(QStringLiteral("R530EA"));
    // One failed write turns tracing off, so the second send is no longer traced.
    QVERIFY(!trace.tracing());
    line.session.send(QStringLiteral("R530EA"));
    // The line itself is not disturbed by the failing trace.
    QCOMPARE(line.port.written, (QByteArrayList{"R530EA", "R530EA"}));
}

QTEST_GUILESS_MAIN(TrafficTest)
#include "tst_traffic.moc"
