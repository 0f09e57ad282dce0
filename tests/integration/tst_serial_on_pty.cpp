// The real serial port class against the simulated drive over a real
// pseudo-terminal: the path the program takes with --simulate and, but for the
// device, with a drive on an adapter.

#include "fakeprompter.h"
#include "frames.h"
#include "ptyendpoint.h"
#include "qtserialport.h"
#include "serialsession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The simulated drive on its pseudo-terminal, and the real port opened on it
// as COM1 or COM2.
struct DriveOnPty {
    explicit DriveOnPty(int portNumber) {
        opened = drive.open();
        drive.setPaced(false);
        PortMap ports;
        (portNumber == 1 ? ports.com1 : ports.com2) = drive.slavePath();
        session = std::make_unique<SerialSession>(port, line, prompter, ports);
        portNumber == 1 ? session->COM1_Click() : session->COM2_Click();
    }

    // Sends a frame and waits for a reply of the given shape; a timeout shows
    // as the wrong reply in the caller's check.
    QString ask(const QString& frame, bool (*complete)(const QString&)) {
        line.ReceiveBuffer.clear();
        session->send(frame);
        (void)QTest::qWaitFor([&] { return complete(line.ReceiveBuffer); }, 2000);
        return line.ReceiveBuffer;
    }

    sim::PtyEndpoint drive;
    bool opened = false;
    QtSerialPort port;
    FakePrompter prompter;
    LineState line;
    std::unique_ptr<SerialSession> session;
};

class SerialOnPtyTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheVersionRegisters();
    void writeIsAcknowledgedAndReadBack();
    void missingDeviceGivesOneMessage();
    void receivedPiecesHoldOnlyTheirCharacters();
    void everyNameOfOneDeviceSharesOneLock_data();
    void everyNameOfOneDeviceSharesOneLock();
    void driveGoneWhileOpenGivesOneTrueMessage();
};

void SerialOnPtyTest::readsTheVersionRegisters() {
    DriveOnPty pty(1);
    QVERIFY2(pty.opened, qPrintable(pty.drive.errorString()));
    QVERIFY2(pty.prompter.messages.isEmpty(), qPrintable(pty.prompter.messages.value(0).text));
    QVERIFY(pty.session->Com1Selected());

    QString version;
    for (const char* frame :
         {"R5A800", "R5A901", "R5AA09", "R5AB0A", "R5AC0B", "R5AD0C", "R5AE0D"}) {
        const QString reply = pty.ask(QLatin1String(frame), IsReadReply);
        QVERIFY2(IsReadReply(reply), qPrintable(QStringLiteral("%1 -> '%2'").arg(frame, reply)));
        const QString payload = ReadReplyPayload(reply);
        version += QChar(int(HexToNumber(payload.left(2))));
        version += QChar(int(HexToNumber(payload.mid(2))));
    }
    QCOMPARE(version.size(), 14);
    QCOMPARE(version, pty.drive.model().versionText());
}

void SerialOnPtyTest::writeIsAcknowledgedAndReadBack() {
    DriveOnPty pty(2);
    QVERIFY2(pty.opened, qPrintable(pty.drive.errorString()));
    QVERIFY(pty.session->Com2Selected());
    QCOMPARE(pty.ask(QStringLiteral("W54805DCE4"), IsWriteAck), QStringLiteral("%"));
    const QString reply = pty.ask(QStringLiteral("R548F3"), IsReadReply);
    QCOMPARE(ReadReplyPayload(reply), QStringLiteral("05DC"));
    const QString pulses = pty.ask(QStringLiteral("L506E7"), IsLongReadReply);
    QVERIFY2(IsLongReadReply(pulses), qPrintable(pulses));
}

void SerialOnPtyTest::missingDeviceGivesOneMessage() {
    QtSerialPort port;
    FakePrompter prompter;
    LineState line;
    PortMap ports;
    ports.com1 = QStringLiteral("/dev/qxcomm-no-such-device");
    SerialSession session(port, line, prompter, ports);
    session.COM1_Click();
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY2(prompter.messages.first().text.contains(QStringLiteral("找不到這個裝置")),
             qPrintable(prompter.messages.first().text));
    QVERIFY(!session.Com1Selected());
    QVERIFY(!port.isOpen());
}

// A piece is handed on as just the characters that arrived: whoever keeps
// pieces (the traffic history keeps a hundred thousand) must not keep a
// block of the port's whole buffer size with each.
void SerialOnPtyTest::receivedPiecesHoldOnlyTheirCharacters() {
    DriveOnPty pty(1);
    QVERIFY2(pty.opened, qPrintable(pty.drive.errorString()));
    QByteArrayList pieces;
    connect(&pty.port, &SerialPort::received, this,
            [&pieces](const QByteArray& piece) { pieces << piece; });
    const auto anyReply = [](const QString& text) {
        return IsReadReply(text) || IsLongReadReply(text) || IsWriteAck(text);
    };
    for (const char* frame : {"R5A800", "L506E7", "W54805DCE4"})
        QVERIFY(!pty.ask(QLatin1String(frame), anyReply).isEmpty());
    QVERIFY(!pieces.isEmpty());
    for (const QByteArray& piece : pieces)
        QVERIFY2(piece.capacity() <= 2 * piece.size(),
                 qPrintable(QStringLiteral("%1 characters in a block of %2")
                                .arg(piece.size())
                                .arg(piece.capacity())));
}

void SerialOnPtyTest::everyNameOfOneDeviceSharesOneLock_data() {
    QTest::addColumn<bool>("linkFirst");
    QTest::newRow("device, then a link to it") << false;
    QTest::newRow("a link, then the device") << true;
}

// An adapter has several names (/dev/serial/by-id/..., /dev/ttyUSB0): whichever
// a program uses, a second program on another name finds the device in use
// and learns who holds it.
void SerialOnPtyTest::everyNameOfOneDeviceSharesOneLock() {
    QFETCH(bool, linkFirst);
    sim::PtyEndpoint drive;
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("usb-adapter-port0"));
    QVERIFY(QFile::link(drive.slavePath(), link));
    const QString firstName = linkFirst ? link : drive.slavePath();
    const QString secondName = linkFirst ? drive.slavePath() : link;

    QtSerialPort holder;
    QVERIFY2(holder.open(firstName), qPrintable(holder.failureText()));
    QtSerialPort port;
    FakePrompter prompter;
    LineState line;
    PortMap ports;
    ports.com1 = secondName;
    SerialSession session(port, line, prompter, ports);
    session.COM1_Click();
    QVERIFY(!port.isOpen());
    QCOMPARE(port.failure(), SerialPort::Failure::Busy);
    QCOMPARE(port.holderPid(), QCoreApplication::applicationPid());
    QCOMPARE(prompter.messages.size(), 1);
    const QString text = prompter.messages.first().text;
    QVERIFY2(text.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(text));
    QVERIFY2(text.contains(secondName), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("dialout")), qPrintable(text));

    // Once the first program lets go, the second name opens.
    holder.close();
    session.COM1_Click();
    QVERIFY(session.Com1Selected());
}

// The far end of the line goes away while the port is open, as when an
// adapter is pulled: one message, saying the device is gone.
void SerialOnPtyTest::driveGoneWhileOpenGivesOneTrueMessage() {
    DriveOnPty pty(1);
    QVERIFY2(pty.opened, qPrintable(pty.drive.errorString()));
    QVERIFY(pty.session->Com1Selected());
    pty.drive.close();
    QVERIFY(QTest::qWaitFor([&] { return !pty.prompter.messages.isEmpty(); }, 5000));
    QTest::qWait(50); // a flood of errors would come now
    QCOMPARE(pty.prompter.messages.size(), 1);
    const QString text = pty.prompter.messages.first().text;
    QVERIFY2(text.contains(QStringLiteral("可能是轉接器被拔除")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("不是序列埠")), qPrintable(text));
    QVERIFY(!pty.session->Com1Selected());
}

QTEST_GUILESS_MAIN(SerialOnPtyTest)
#include "tst_serial_on_pty.moc"
