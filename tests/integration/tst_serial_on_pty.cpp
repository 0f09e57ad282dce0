// The real serial port class against the simulated drive over a real
// pseudo-terminal: the path the program takes with --simulate and, but for the
// device, with a drive on an adapter.

#include "fakeprompter.h"
#include "frames.h"
#include "ptyendpoint.h"
#include "qtserialport.h"
#include "serialsession.h"

#include <QTest>

class SerialOnPtyTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheVersionRegisters();
    void writeIsAcknowledgedAndReadBack();
    void missingDeviceGivesOneMessage();

private:
    // Sends a frame and waits for a reply of the given shape.
    static QString ask(SerialSession& session, LineState& line, const QString& frame,
                       bool (*complete)(const QString&));
};

QString SerialOnPtyTest::ask(SerialSession& session, LineState& line, const QString& frame,
                             bool (*complete)(const QString&)) {
    line.ReceiveBuffer.clear();
    session.send(frame);
    // A timeout shows as the wrong reply in the caller's check.
    (void)QTest::qWaitFor([&] { return complete(line.ReceiveBuffer); }, 2000);
    return line.ReceiveBuffer;
}

void SerialOnPtyTest::readsTheVersionRegisters() {
    sim::PtyEndpoint drive;
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    drive.setPaced(false);
    QtSerialPort port;
    FakePrompter prompter;
    LineState line;
    PortMap ports;
    ports.com1 = drive.slavePath();
    SerialSession session(port, line, prompter, ports);
    session.COM1_Click();
    QVERIFY2(prompter.messages.isEmpty(),
             qPrintable(prompter.messages.value(0).text));
    QVERIFY(session.Com1Selected());

    QString version;
    for (const char* frame : {"R5A800", "R5A901", "R5AA09", "R5AB0A", "R5AC0B", "R5AD0C",
                              "R5AE0D"}) {
        const QString reply = ask(session, line, QLatin1String(frame), IsReadReply);
        QVERIFY2(IsReadReply(reply), qPrintable(QStringLiteral("%1 -> '%2'").arg(frame, reply)));
        const QString payload = ReadReplyPayload(reply);
        version += QChar(int(HexToNumber(payload.left(2))));
        version += QChar(int(HexToNumber(payload.mid(2))));
    }
    QCOMPARE(version.size(), 14);
    QCOMPARE(version, drive.model().versionText());
    session.closePort();
}

void SerialOnPtyTest::writeIsAcknowledgedAndReadBack() {
    sim::PtyEndpoint drive;
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    drive.setPaced(false);
    QtSerialPort port;
    FakePrompter prompter;
    LineState line;
    PortMap ports;
    ports.com2 = drive.slavePath();
    SerialSession session(port, line, prompter, ports);
    session.COM2_Click();
    QVERIFY(session.Com2Selected());
    QCOMPARE(ask(session, line, QStringLiteral("W54805DCE4"), IsWriteAck), QStringLiteral("%"));
    const QString reply = ask(session, line, QStringLiteral("R548F3"), IsReadReply);
    QCOMPARE(ReadReplyPayload(reply), QStringLiteral("05DC"));
    const QString pulses = ask(session, line, QStringLiteral("L506E7"), IsLongReadReply);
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

QTEST_GUILESS_MAIN(SerialOnPtyTest)
#include "tst_serial_on_pty.moc"
