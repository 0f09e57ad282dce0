/*
 * Checks the pseudo-terminal endpoint that serves the simulated drive, together with the ReplyLine
 * timing it relies on. PtyClient opens the slave device the way a plain program would and records
 * what arrives, with times measured from its latest send. Each test sets pacing, latency, echo or
 * a fault plan on the endpoint before open(), or switches silence by hand while it runs. The tests
 * then compare the bytes and arrival times seen by the client. The QTRY macros spin the event loop
 * so that the endpoint and the client's socket notifier both get to run.
 */
#include "simtests.h"

#include "faultplan.h"
#include "ptyendpoint.h"
#include "replyline.h"

#include <QSocketNotifier>
#include <QtTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using sim::Fault;
using sim::FaultPlan;
using sim::PtyEndpoint;

namespace {

// The client end as a plain program sees it: the device opened with POSIX
// calls in raw mode, with the arrival time of what it reads.
class PtyClient : public QObject {
public:
    // Closing here lets each test just drop the client; close() is written so that a second call
    // after an explicit close does nothing.
    ~PtyClient() override { close(); }

    bool open(const QString& path) {
        // O_NONBLOCK lets readAvailable drain the device in a loop that ends when no data is left
        // instead of blocking; O_NOCTTY keeps the device from becoming the process's controlling
        // terminal.
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios raw{};
        if (m_fd < 0 || ::tcgetattr(m_fd, &raw) != 0)
            return false;
        ::cfmakeraw(&raw);
        if (::tcsetattr(m_fd, TCSANOW, &raw) != 0)
            return false;
        // The notifier is a child of this object, but close() deletes it itself and nulls the
        // pointer, so it is gone before the descriptor it watches is closed.
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &PtyClient::readAvailable);
        return true;
    }

    void close() {
        delete m_notifier;
        m_notifier = nullptr;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    bool send(const QByteArray& bytes) {
        // The clock restarts on every send, so arrival times always refer to the most recent
        // request.
        m_sent.start();
        // A short write counts as failure, just like an error.
        return ::write(m_fd, bytes.constData(), bytes.size()) == bytes.size();
    }

    QByteArray received;
    double firstArrivalMs = -1;
    double lastArrivalMs = -1;

private:
    void readAvailable() {
        char buffer[256];
        ssize_t n;
        // Reads until the device is empty; on a non-blocking descriptor that ends with -1 rather
        // than waiting.
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            const double ms = m_sent.nsecsElapsed() / 1e6;
            // firstArrivalMs is only set while received is empty, so a caller that wants it per
            // request must clear received before sending, as readLong does.
            if (received.isEmpty())
                firstArrivalMs = ms;
            lastArrivalMs = ms;
            received.append(buffer, n);
        }
    }

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QElapsedTimer m_sent;
};

// Sends a 32-bit read and waits for its reply; 0 when none came.
quint32 readLong(PtyClient& client, const QByteArray& frame) {
    client.received.clear();
    // 11 characters is the full 32-bit reply, "%" plus eight hex digits plus two checksum
    // characters, as in "%12345678C9".
    if (!client.send(frame) || !QTest::qWaitFor([&] { return client.received.size() >= 11; }, 2000))
        return 0;
    // Characters 1..8 read as hex, e.g. "%12345678C9" gives 0x12345678; a timeout also yields 0,
    // so the result cannot tell no reply from a real zero.
    return client.received.mid(1, 8).toUInt(nullptr, 16);
}

} // namespace

class TestPtyEndpoint : public QObject {
    Q_OBJECT
private slots:
    void answersOverThePseudoTerminal();
    void keepsAnsweringAfterTheClientReopens();
    void pacedReplyTakesTheLineTime();
    void countersMoveWhileRunning();
    void faultsShapeTheReplies_data();
    void faultsShapeTheReplies();
    void silenceFaultIgnoresTheLineThenRecovers();
    void unpluggedByHandIgnoresTheLine();
    void replyTimingOfBusyAndSideBySideDrives_data();
    void replyTimingOfBusyAndSideBySideDrives();
    void latencyTextKnowsBusyAndEcho_data();
    void latencyTextKnowsBusyAndEcho();
    void echoingAdapterSendsTheRequestBackFirst();
};

// Two requests reach the drive 1 ms apart; each reply is two characters of
// 1 us. Side by side both replies are prepared at once and only queue for
// the wire; a busy drive starts the second delay once the first reply is out.
void TestPtyEndpoint::replyTimingOfBusyAndSideBySideDrives_data() {
    QTest::addColumn<int>("busy");
    QTest::addColumn<qint64>("secondStartsNs");
    // Side by side: the request at 1 ms plus the 10 ms delay plus one 1 us character gives
    // 11'001'000 ns. Busy: the first reply's two characters end at 10'002'000, then the 10 ms
    // delay and one character follow.
    QTest::newRow("side by side") << 0 << qint64(11'000'000 + 1'000);
    QTest::newRow("busy") << 1 << qint64(10'002'000 + 10'000'000 + 1'000);
}

void TestPtyEndpoint::replyTimingOfBusyAndSideBySideDrives() {
    QFETCH(int, busy);
    QFETCH(qint64, secondStartsNs);
    sim::Latency latency;
    latency.delayMs = 10;
    latency.busy = busy;
    // As the expected values show, the first argument is the time of one character in nanoseconds:
    // the first byte is due at 0 + 10 ms + 1'000 ns.
    sim::ReplyLine line(1'000, latency);
    const QList<sim::TimedByte> first = line.send("%1", 0);
    QCOMPARE(first.first().dueNs, qint64(10'001'000));
    const QList<sim::TimedByte> second = line.send("%2", 1'000'000);
    QCOMPARE(second.first().dueNs, secondStartsNs);
    // A further piece of the same reply does not wait the delay again.
    const QList<sim::TimedByte> rest = line.send("xx", 1'000'000, 0, true);
    // The fourth argument marks a further piece of a reply already in progress; its first byte
    // follows the last byte of "%2" one character later, with no new delay.
    QCOMPARE(rest.first().dueNs, second.last().dueNs + 1'000);
}

void TestPtyEndpoint::latencyTextKnowsBusyAndEcho_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("busy");
    QTest::addColumn<int>("echo");
    // busy and echo accept only 0 or 1 and default to 0 when not named; any other value makes
    // parse fail with a non-empty error.
    QTest::newRow("both") << "delay=150,busy=1,echo=1" << true << 1 << 1;
    QTest::newRow("neither") << "delay=5" << true << 0 << 0;
    QTest::newRow("busy is on or off") << "busy=2" << false << 0 << 0;
    QTest::newRow("echo is on or off") << "echo=-1" << false << 0 << 0;
}

void TestPtyEndpoint::latencyTextKnowsBusyAndEcho() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, busy);
    QFETCH(int, echo);
    QString error;
    const std::optional<sim::Latency> latency = sim::ReplyLine::parse(text, &error);
    QCOMPARE(latency.has_value(), valid);
    QCOMPARE(error.isEmpty(), valid);
    if (!latency)
        return;
    QCOMPARE(latency->busy, busy);
    QCOMPARE(latency->echo, echo);
}

void TestPtyEndpoint::echoingAdapterSendsTheRequestBackFirst() {
    PtyEndpoint drive;
    drive.setPaced(false);
    sim::Latency latency;
    latency.delayMs = 20;
    latency.echo = 1;
    drive.setLatency(latency, 1);
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    PtyClient client;
    QVERIFY(client.open(drive.slavePath()));
    QVERIFY(client.send("R5A800"));
    // The 6 echoed request characters plus the 7-character reply make 13; the request must come
    // first.
    QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), 13, 2000);
    QCOMPARE(client.received, QByteArray("R5A800%5158F8"));
}

void TestPtyEndpoint::answersOverThePseudoTerminal() {
    PtyEndpoint drive;
    drive.setPaced(false);
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    // The slave path is what a client program opens, so it must be a real device path.
    QVERIFY(drive.slavePath().startsWith(QLatin1String("/dev/")));
    PtyClient client;
    QVERIFY(client.open(drive.slavePath()));
    QVERIFY(client.send("R5A800"));
    QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), 7, 2000);
    QVERIFY(client.received.startsWith('%'));
    QCOMPARE(client.received, QByteArray("%5158F8"));
}

// A user closing and reopening the port must find the drive still there.
void TestPtyEndpoint::keepsAnsweringAfterTheClientReopens() {
    PtyEndpoint drive;
    drive.setPaced(false);
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    for (int round = 0; round < 2; ++round) {
        PtyClient client;
        QVERIFY(client.open(drive.slavePath()));
        QVERIFY(client.send("R530EA"));
        QTRY_COMPARE_WITH_TIMEOUT(client.received, QByteArray("%0000E5"), 2000);
        client.close();
        // Give the endpoint its chance to notice that nobody holds the port.
        QCoreApplication::processEvents();
    }
}

// Six request characters in and seven reply characters out at about 1.04 ms
// each: the reply starts after the request has fully arrived and ends no
// earlier than 13.5 ms after it was sent.
void TestPtyEndpoint::pacedReplyTakesTheLineTime() {
    PtyEndpoint drive;
    // Pacing is on by default; it is the only test that leaves it on.
    QVERIFY(drive.isPaced());
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    PtyClient client;
    QVERIFY(client.open(drive.slavePath()));
    QVERIFY(client.send("R530EA"));
    QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), 7, 2000);
    QCOMPARE(client.received, QByteArray("%0000E5"));
    // The limits leave slack below the 7.3 ms and 13.5 ms of the stated line times, and the 500 ms
    // ceiling catches a reply that is held back.
    QVERIFY2(client.firstArrivalMs >= 7.0, qPrintable(QString::number(client.firstArrivalMs)));
    QVERIFY2(client.lastArrivalMs >= 13.0, qPrintable(QString::number(client.lastArrivalMs)));
    QVERIFY2(client.lastArrivalMs < 500, qPrintable(QString::number(client.lastArrivalMs)));
}

void TestPtyEndpoint::countersMoveWhileRunning() {
    PtyEndpoint drive;
    drive.setPaced(false);
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    PtyClient client;
    QVERIFY(client.open(drive.slavePath()));
    // The 32-bit read "L508E9"; the second read inside QTRY must eventually exceed the first. A
    // failed read returns 0, so a silent drive can never pass.
    const quint32 first = readLong(client, "L508E9");
    QVERIFY(client.received.startsWith('%'));
    QTRY_VERIFY_WITH_TIMEOUT(readLong(client, "L508E9") > first, 2000);
}

void TestPtyEndpoint::faultsShapeTheReplies_data() {
    QTest::addColumn<QList<Fault>>("script");
    QTest::addColumn<QByteArray>("requests");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<double>("earliestMs");
    QTest::newRow("clean") << QList<Fault>{} << QByteArray("R530EA") << QByteArray("%0000E5")
                           << 0.0;
    QTest::newRow("first reply dropped")
        << QList<Fault>{Fault::Drop} << QByteArray("R530EAR5A800") << QByteArray("%5158F8") << 0.0;
    QTest::newRow("late") << QList<Fault>{Fault::Late} << QByteArray("R530EA")
                          << QByteArray("%0000E5") << 80.0;
    QTest::newRow("split") << QList<Fault>{Fault::Split} << QByteArray("R530EA")
                           << QByteArray("%0000E5") << 30.0;
    // The reply after a late one waits its turn instead of overtaking it.
    QTest::newRow("late, then clean") << QList<Fault>{Fault::Late} << QByteArray("R530EAR5A800")
                                      << QByteArray("%0000E5%5158F8") << 80.0;
}

void TestPtyEndpoint::faultsShapeTheReplies() {
    QFETCH(QList<Fault>, script);
    QFETCH(QByteArray, requests);
    QFETCH(QByteArray, expected);
    QFETCH(double, earliestMs);
    PtyEndpoint drive;
    // With pacing off only the fault pauses add to the arrival time, which lets earliestMs stand
    // as a plain lower bound.
    drive.setPaced(false);
    drive.setFaultPlan(FaultPlan(script));
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    PtyClient client;
    QVERIFY(client.open(drive.slavePath()));
    QVERIFY(client.send(requests));
    QTRY_COMPARE_WITH_TIMEOUT(client.received, expected, 2000);
    QVERIFY2(client.lastArrivalMs >= earliestMs, qPrintable(QString::number(client.lastArrivalMs)));
}

void TestPtyEndpoint::silenceFaultIgnoresTheLineThenRecovers() {
    const int silentMs = 300;
    PtyEndpoint drive;
    drive.setPaced(false);
    // The first reply draws Silent, whose delivery has no pieces, so "R530EA" is never answered
    // and the drive goes silent for 300 ms.
    drive.setFaultPlan(FaultPlan({Fault::Silent}, silentMs));
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    PtyClient client;
    QVERIFY(client.open(drive.slavePath()));
    QElapsedTimer since;
    since.start();
    QVERIFY(client.send("R530EA"));
    QTRY_VERIFY_WITH_TIMEOUT(drive.isSilent(), 2000);
    QVERIFY(client.send("R5A800"));
    // 12 bytes means both 6-byte requests were read, so the second was heard and not answered,
    // rather than left unread.
    QTRY_COMPARE_WITH_TIMEOUT(drive.bytesReceived(), qint64(12), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!drive.isSilent(), 2000);
    // The drive may only recover once the whole silence has passed.
    QVERIFY(since.elapsed() >= silentMs);
    QVERIFY(client.send("R55E01"));
    // Only the request sent after the silence is answered.
    QTRY_COMPARE_WITH_TIMEOUT(client.received, QByteArray("%F83006"), 2000);
}

void TestPtyEndpoint::unpluggedByHandIgnoresTheLine() {
    PtyEndpoint drive;
    drive.setPaced(false);
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    PtyClient client;
    QVERIFY(client.open(drive.slavePath()));
    // Manual silence works like the fault: requests are still read and counted, but no reply is
    // sent.
    drive.setSilent(true);
    QVERIFY(drive.isSilent());
    QVERIFY(client.send("R530EA"));
    QTRY_COMPARE_WITH_TIMEOUT(drive.bytesReceived(), qint64(6), 2000);
    drive.setSilent(false);
    QVERIFY(!drive.isSilent());
    QVERIFY(client.send("R5A800"));
    // received holds only the second reply, so the request sent during the silence was never
    // answered later either.
    QTRY_COMPARE_WITH_TIMEOUT(client.received, QByteArray("%5158F8"), 2000);
}

// Returns qExec's result for main to add up.
int runPtyEndpointTests(int argc, char** argv) {
    TestPtyEndpoint tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_ptyendpoint.moc"
