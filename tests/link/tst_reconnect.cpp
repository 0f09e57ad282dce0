// Finding a chosen port again, under another path if need be, and bringing
// the line back by itself after the open port failed.

#include "fakeportlister.h"
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "portidentity.h"
#include "reconnector.h"
#include "serialsession.h"

#include <QSignalSpy>
#include <QTest>

// Lets PortIdentity be a QTest data column and go through QFETCH.
Q_DECLARE_METATYPE(PortIdentity)

namespace {

// Builds the identity recorded for an adapter when it was chosen, from a fake USB listing with the
// same fields.
PortIdentity adapter(const QString& path, const QString& serialNumber, quint16 vendorId,
                     quint16 productId, const QString& position = {}) {
    return IdentityOf(FakePortLister::usb(path, serialNumber, vendorId, productId, position));
}

} // namespace

// Two groups of tests: findDevice and identityOfTypedPathKeepsWhatTheListKnows use their own
// lists, while the rest use the session and reconnector built by init. QTest calls init and
// cleanup around every test function, the lookup tests included.
class ReconnectTest : public QObject {
    Q_OBJECT
private slots:
    void findDevice_data();
    void findDevice();
    void identityOfTypedPathKeepsWhatTheListKnows();

    void init();
    void cleanup();
    void failureIsFollowedByLooksOnlyOnTheTimer();
    void reappearingAdapterIsReopenedUnderItsNewPathWithoutAMessage();
    void deviceBackButNotYetUsableIsTriedAgainQuietly();
    void portChosenByHandEndsTheWait();

private:
    // Created in init and deleted in cleanup; the session and reconnector keep references to the
    // others.
    FakeSerialPort* m_port = nullptr;
    FakePrompter* m_prompter = nullptr;
    LineState* m_line = nullptr;
    SerialSession* m_session = nullptr;
    FakePortLister* m_lister = nullptr;
    PortAssignment* m_assignment = nullptr;
    Reconnector* m_reconnector = nullptr;
};

// The lookup rules, one row each: a serial number counts only together with vendor and product;
// without one, the USB position decides, or else a sole adapter of that vendor and product; a
// plain path must be listed as it is.
void ReconnectTest::findDevice_data() {
    QTest::addColumn<QList<PortInfo>>("listed");
    QTest::addColumn<PortIdentity>("identity");
    QTest::addColumn<QString>("found");
    const PortInfo ftdiA = FakePortLister::usb("/dev/ttyUSB1", "A1", 0x0403, 0x6001);
    const PortInfo ftdiB = FakePortLister::usb("/dev/ttyUSB0", "B2", 0x0403, 0x6001);
    const PortInfo chLeft = FakePortLister::usb("/dev/ttyUSB2", "", 0x1a86, 0x7523, "usb-0:1:1.0");
    const PortInfo chRight = FakePortLister::usb("/dev/ttyUSB3", "", 0x1a86, 0x7523, "usb-0:2:1.0");

    // The chosen adapter A1 is now at ttyUSB1, while its old path belongs to B2, so the serial
    // number wins over the path.
    QTest::newRow("serial number under a new path")
        << QList<PortInfo>{ftdiB, ftdiA} << adapter("/dev/ttyUSB0", "A1", 0x0403, 0x6001)
        << "/dev/ttyUSB1";
    // The old path is not reused when the serial number there differs.
    QTest::newRow("serial number not plugged in, its old path taken by another")
        << QList<PortInfo>{ftdiB} << adapter("/dev/ttyUSB0", "A1", 0x0403, 0x6001) << "";
    QTest::newRow("same serial number on another model")
        << QList<PortInfo>{FakePortLister::usb("/dev/ttyUSB0", "A1", 0x067b, 0x2303)}
        << adapter("/dev/ttyUSB0", "A1", 0x0403, 0x6001) << "";
    QTest::newRow("no serial number: the same socket")
        << QList<PortInfo>{chLeft, chRight}
        << adapter("/dev/ttyUSB0", "", 0x1a86, 0x7523, "usb-0:2:1.0") << "/dev/ttyUSB3";
    // The socket differs, but only one adapter with this vendor and product is listed, so that one
    // is taken.
    QTest::newRow("no serial number: the only adapter of its kind, other socket")
        << QList<PortInfo>{ftdiA, chLeft}
        << adapter("/dev/ttyUSB0", "", 0x1a86, 0x7523, "usb-0:2:1.0") << "/dev/ttyUSB2";
    // Two candidates and neither in the recorded socket: no guess is made.
    QTest::newRow("no serial number: two of a kind, neither in its socket")
        << QList<PortInfo>{chLeft, chRight}
        << adapter("/dev/ttyUSB5", "", 0x1a86, 0x7523, "usb-0:3:1.0") << "";
    QTest::newRow("plain path that is listed")
        << QList<PortInfo>{ftdiA} << PortIdentity{"/dev/ttyUSB1"} << "/dev/ttyUSB1";
    QTest::newRow("plain path that is gone")
        << QList<PortInfo>{ftdiA} << PortIdentity{"/dev/ttyS0"} << "";
}

// Uses a lister of its own, separate from the one init sets up.
void ReconnectTest::findDevice() {
    QFETCH(QList<PortInfo>, listed);
    QFETCH(PortIdentity, identity);
    QFETCH(QString, found);
    FakePortLister lister;
    lister.listed = listed;
    QCOMPARE(FindDevice(identity, lister), found);
}

// A path typed by hand picks up serial number, ids and position from the matching list entry; an
// unlisted path stays a plain identity that is not USB.
void ReconnectTest::identityOfTypedPathKeepsWhatTheListKnows() {
    const QList<PortInfo> listed{
        FakePortLister::usb("/dev/ttyUSB0", "A1", 0x0403, 0x6001, "usb-0:1:1.0"),
        FakePortLister::usb("/dev/ttyUSB1", "", 0x1a86, 0x7523, "usb-0:2:1.0")};
    const PortIdentity withSerial = IdentityOfPath("/dev/ttyUSB0", listed);
    QCOMPARE(withSerial.serialNumber, QStringLiteral("A1"));
    QCOMPARE(withSerial.vendorId, quint16(0x0403));
    const PortIdentity bySocket = IdentityOfPath("/dev/ttyUSB1", listed);
    QCOMPARE(bySocket.position, QStringLiteral("usb-0:2:1.0"));
    QCOMPARE(bySocket.productId, quint16(0x7523));
    const PortIdentity typed = IdentityOfPath("/tmp/qxsim-drive", listed);
    QCOMPARE(typed, PortIdentity{"/tmp/qxsim-drive"});
    QVERIFY(!typed.isUsb());
}

// Port 1 is tied to adapter A1, listed at ttyUSB0, and COM1 is opened on it, so each test starts
// connected.
void ReconnectTest::init() {
    m_port = new FakeSerialPort;
    m_prompter = new FakePrompter;
    m_line = new LineState;
    m_lister = new FakePortLister;
    m_assignment = new PortAssignment;
    m_assignment->setIdentity(1, adapter("/dev/ttyUSB0", "A1", 0x0403, 0x6001));
    PortMap ports;
    ports.com1 = QStringLiteral("/dev/ttyUSB0");
    m_session = new SerialSession(*m_port, *m_line, *m_prompter, ports);
    m_reconnector = new Reconnector(*m_session, *m_assignment, *m_lister);
    m_lister->listed = {FakePortLister::usb("/dev/ttyUSB0", "A1", 0x0403, 0x6001)};
    m_session->COM1_Click();
    QVERIFY(m_session->Com1Selected());
}

// Deleted in reverse order of dependence: the reconnector first, then the session, before the
// objects they refer to.
void ReconnectTest::cleanup() {
    delete m_reconnector;
    delete m_session;
    delete m_assignment;
    delete m_lister;
    delete m_line;
    delete m_prompter;
    delete m_port;
}

// Pulled out: the session closes and says so once; from then on the only
// looks for the device are the ticks of a timer of about a second, and
// nothing is opened while the device is not there.
void ReconnectTest::failureIsFollowedByLooksOnlyOnTheTimer() {
    QVERIFY(!m_reconnector->waiting());
    QSignalSpy waiting(m_reconnector, &Reconnector::waitingStarted);
    // Emptied before the failure so nothing can be found or reopened.
    m_lister->listed.clear();
    m_lister->looks = 0;
    m_port->events.clear();
    // Twenty failures in a row still give one message and one waitingStarted.
    for (int i = 0; i < 20; ++i)
        m_port->raise(SerialPort::Failure::Unplugged);
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(waiting.count(), 1);
    QCOMPARE(waiting.first().first().toInt(), 1);
    QVERIFY(m_reconnector->Timer.isActive());
    QVERIFY(!m_reconnector->Timer.isSingleShot());
    QVERIFY2(m_reconnector->Timer.interval() >= 900 && m_reconnector->Timer.interval() <= 1100,
             "the device is looked for about once a second");
    // Nothing is looked for or opened between ticks.
    QCOMPARE(m_lister->looks, 0);
    // The only port event after the failure is the close: no open is tried before a tick.
    QCOMPARE(m_port->events, QStringList{"close"});

    // Each tick makes exactly one look at the list.
    for (int tick = 1; tick <= 5; ++tick) {
        m_reconnector->Tick();
        QCOMPARE(m_lister->looks, tick);
    }
    QCOMPARE(m_port->events, QStringList{"close"});
    QVERIFY(m_reconnector->waiting());
    QCOMPARE(m_reconnector->awaitedPort(), 1);
}

void ReconnectTest::reappearingAdapterIsReopenedUnderItsNewPathWithoutAMessage() {
    QSignalSpy reconnected(m_reconnector, &Reconnector::reconnected);
    m_lister->listed.clear();
    // The device is absent at the failure and at the first tick, so nothing reconnects yet.
    m_port->raise(SerialPort::Failure::Unplugged);
    m_reconnector->Tick();
    QCOMPARE(reconnected.count(), 0);

    // Plugged into another socket it comes back as ttyUSB1, next to another adapter.
    m_lister->listed = {FakePortLister::usb("/dev/ttyUSB0", "B2", 0x0403, 0x6001),
                        FakePortLister::usb("/dev/ttyUSB1", "A1", 0x0403, 0x6001)};
    m_port->events.clear();
    m_reconnector->Tick();
    // The adapter is opened at its new path, found by serial number, and port 1's device is
    // updated to ttyUSB1.
    QCOMPARE(m_port->events, QStringList{"open /dev/ttyUSB1"});
    QVERIFY(m_session->Com1Selected());
    QCOMPARE(m_session->ports().device(1), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(reconnected.count(), 1);
    QCOMPARE(reconnected.first().first().toInt(), 1);
    QVERIFY(!m_reconnector->Timer.isActive());
    // The one message is still the failure's; reconnecting adds none.
    QCOMPARE(m_prompter->messages.size(), 1);

    // Connected again, ticks do nothing.
    m_reconnector->Tick();
    QCOMPARE(m_port->events, QStringList{"open /dev/ttyUSB1"});
}

void ReconnectTest::deviceBackButNotYetUsableIsTriedAgainQuietly() {
    m_port->raise(SerialPort::Failure::Unplugged);
    m_port->events.clear();
    // The device is listed but cannot be opened; each tick tries again without a new message and
    // keeps waiting.
    m_port->failOpenWith = SerialPort::Failure::PermissionDenied;
    m_reconnector->Tick();
    m_reconnector->Tick();
    QCOMPARE(m_port->events.count(QStringLiteral("open /dev/ttyUSB0")), 2);
    QVERIFY(m_reconnector->waiting());
    m_port->failOpenWith = SerialPort::Failure::None;
    m_reconnector->Tick();
    QVERIFY(m_session->Com1Selected());
    QVERIFY(!m_reconnector->waiting());
    QCOMPARE(m_prompter->messages.size(), 1);
}

void ReconnectTest::portChosenByHandEndsTheWait() {
    m_port->raise(SerialPort::Failure::Unplugged);
    QVERIFY(m_reconnector->waiting());
    // Choosing another port by hand stops the wait, so a later tick opens nothing.
    m_session->COM2_Click();
    QVERIFY(!m_reconnector->waiting());
    m_port->events.clear();
    m_reconnector->Tick();
    QVERIFY(m_port->events.isEmpty());
    QVERIFY(m_session->Com2Selected());
}

// Makes a QCoreApplication, which the reconnector's QTimer needs.
QTEST_GUILESS_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
