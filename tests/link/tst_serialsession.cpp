/*
 * Tests SerialSession against a fake serial port and a fake prompter. They check which device each
 * COM choice opens, that a switch closes the old port before opening the new one, and how received
 * pieces land in the shared LineState receive buffer. They also check which message and selection
 * follow a failed open or a port error. Each test gets fresh objects from init, and the session
 * only holds references to them. Free helpers are checked directly as well: the reply shape tests,
 * the mapping from Qt errors to SerialPort::Failure, and reading the holder of a device lock file.
 */
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "frames.h"
#include "qtserialport.h"
#include "serialsession.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

class SerialSessionTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void staleLockIsNotAPortInUse();

    void startsOnNothingAndOpensChosenDevice();
    void choosingTheOpenPortAgainDoesNothing();
    void switchingClosesBeforeOpeningAndKeepsReceiveBuffer();
    void sendWritesTheFrameWithoutLineEnding();
    void receivedPiecesAreTrimmedOfSpacesOnly_data();
    void receivedPiecesAreTrimmedOfSpacesOnly();
    void repliesSplitAtEveryByteFollowTheShapeRules_data();
    void repliesSplitAtEveryByteFollowTheShapeRules();
    void replyJoinedWithTheNextIsNotAccepted();
    void failedOpenGivesOneMessageAndNoSelection_data();
    void failedOpenGivesOneMessageAndNoSelection();
    void openFailuresAreToldApart_data();
    void openFailuresAreToldApart();
    void failuresInUseKeepOnlyTrueWords_data();
    void failuresInUseKeepOnlyTrueWords();
    void portErrorClosesOnceAndClearsSelection();
    void aSenderLearnsThatNoPortIsOpen();

private:
    FakeSerialPort* m_port = nullptr;
    FakePrompter* m_prompter = nullptr;
    // The session appends received text to this object's ReceiveBuffer, and the tests read and
    // clear that buffer directly.
    LineState* m_line = nullptr;
    SerialSession* m_session = nullptr;
};

void SerialSessionTest::init() {
    m_port = new FakeSerialPort;
    m_prompter = new FakePrompter;
    m_line = new LineState;
    // Only com1 is set here, yet COM2 still opens /dev/ttyS1, as
    // startsOnNothingAndOpensChosenDevice shows.
    PortMap ports;
    ports.com1 = QStringLiteral("/dev/ttyUSB0");
    m_session = new SerialSession(*m_port, *m_line, *m_prompter, ports);
}

void SerialSessionTest::cleanup() {
    // The session is deleted first because it refers to the port, line state and prompter it was
    // built with.
    delete m_session;
    delete m_line;
    delete m_prompter;
    delete m_port;
}

void SerialSessionTest::startsOnNothingAndOpensChosenDevice() {
    QVERIFY(!m_session->Com1Selected());
    QVERIFY(!m_session->Com2Selected());
    // The spy is made before the click so it catches the one selectionChanged that the open emits;
    // its first argument is the chosen port number, 1 for COM1.
    QSignalSpy changed(m_session, &SerialSession::selectionChanged);
    m_session->COM1_Click();
    QCOMPARE(m_port->events, QStringList{QStringLiteral("open /dev/ttyUSB0")});
    QVERIFY(m_session->Com1Selected());
    QVERIFY(!m_session->Com2Selected());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 1);
    m_session->COM2_Click();
    QCOMPARE(m_port->events.last(), QStringLiteral("open /dev/ttyS1"));
    QVERIFY(!m_session->Com1Selected());
    QVERIFY(m_session->Com2Selected());
}

void SerialSessionTest::choosingTheOpenPortAgainDoesNothing() {
    m_session->COM1_Click();
    QSignalSpy changed(m_session, &SerialSession::selectionChanged);
    // A second click on the already open COM1 does not reopen it: the fake port's event list stays
    // at the single open and no signal fires.
    m_session->COM1_Click();
    QCOMPARE(m_port->events.size(), 1);
    QVERIFY(m_port->isOpen());
    QCOMPARE(changed.count(), 0);
}

void SerialSessionTest::switchingClosesBeforeOpeningAndKeepsReceiveBuffer() {
    m_session->COM1_Click();
    m_port->feed("%0001");
    m_session->COM2_Click();
    m_session->COM1_Click();
    // Two switches give open, close, open, close, open, so the old port is closed before the new
    // one opens. The "%0001" fed on the first port is still there afterwards, so switching leaves
    // ReceiveBuffer alone.
    QCOMPARE(m_port->events, (QStringList{"open /dev/ttyUSB0", "close", "open /dev/ttyS1", "close",
                                          "open /dev/ttyUSB0"}));
    QCOMPARE(m_line->ReceiveBuffer, QStringLiteral("%0001"));
}

void SerialSessionTest::sendWritesTheFrameWithoutLineEnding() {
    // Before any port is open the frame is dropped. Once COM1 is open, each frame is written as
    // exactly its characters, with no CR or LF added.
    m_session->send(QStringLiteral("R530EA"));
    QVERIFY2(m_port->written.isEmpty(), "nothing goes out while no port is open");
    m_session->COM1_Click();
    m_session->send(QStringLiteral("R530EA"));
    m_session->send(QStringLiteral("W5800000B4"));
    QCOMPARE(m_port->written, (QByteArrayList{"R530EA", "W5800000B4"}));
}

void SerialSessionTest::receivedPiecesAreTrimmedOfSpacesOnly_data() {
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QString>("buffer");
    // Each piece is trimmed of spaces at both ends before it is appended: "   " becomes empty and
    // adds nothing, so "%", "   ", "05" gives "%05".
    QTest::newRow("only spaces adds nothing") << QByteArrayList{"%", "   ", "05"} << "%05";
    QTest::newRow("leading and trailing spaces go") << QByteArrayList{"  %05DC  "} << "%05DC";
    // Trimming is per piece and only at its ends: "%0 5" keeps its inner space and " D C" loses
    // only its leading one, giving "%0 5D C".
    QTest::newRow("inner spaces stay") << QByteArrayList{"%0 5", " D C"} << "%0 5D C";
    // Only the space character is trimmed; carriage return and line feed pass into the buffer as
    // they are.
    QTest::newRow("other whitespace stays") << QByteArrayList{"%\r\n"} << "%\r\n";
}

void SerialSessionTest::receivedPiecesAreTrimmedOfSpacesOnly() {
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, buffer);
    m_session->COM1_Click();
    for (const QByteArray& piece : pieces)
        m_port->feed(piece);
    QCOMPARE(m_line->ReceiveBuffer, buffer);
}

void SerialSessionTest::repliesSplitAtEveryByteFollowTheShapeRules_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("longRead");
    QTest::newRow("read reply") << QByteArray("%05DC1A") << false;
    QTest::newRow("32-bit reply") << QByteArray("%FFFFFFFF2B") << true;
    QTest::newRow("acknowledgement") << QByteArray("%") << false;
}

void SerialSessionTest::repliesSplitAtEveryByteFollowTheShapeRules() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, longRead);
    m_session->COM1_Click();
    // cut runs from 0 up to the reply's full length, so every split point is tried, including an
    // empty first piece and an empty second piece; for "%05DC1A" that makes eight rounds.
    for (int cut = 0; cut <= reply.size(); ++cut) {
        // The buffer is cleared each round so every split starts from nothing.
        m_line->ReceiveBuffer.clear();
        m_port->feed(reply.left(cut));
        // Until the last byte is in, the reply does not pass its own shape test.
        if (cut < reply.size())
            QVERIFY(longRead ? !IsLongReadReply(m_line->ReceiveBuffer)
                             : !IsReadReply(m_line->ReceiveBuffer));
        m_port->feed(reply.mid(cut));
        QCOMPARE(m_line->ReceiveBuffer, QString::fromLatin1(reply));
        // After both pieces the whole reply is in the buffer and exactly one shape test holds: the
        // 11-character reply is a long read, the 7-character one a read reply, and the lone "%" an
        // acknowledgement.
        QCOMPARE(IsLongReadReply(m_line->ReceiveBuffer), longRead);
        QCOMPARE(IsReadReply(m_line->ReceiveBuffer), reply.size() == 7);
        QCOMPARE(IsWriteAck(m_line->ReceiveBuffer), reply == "%");
    }
}

void SerialSessionTest::replyJoinedWithTheNextIsNotAccepted() {
    m_session->COM1_Click();
    // "%05DC1A" followed by the start of the next reply makes nine characters, which is not a read
    // reply even though its first seven are one.
    m_port->feed("%05DC1A%0");
    QVERIFY(!IsReadReply(m_line->ReceiveBuffer));
    m_port->feed("01");
    // Eleven characters, but the eighth is "%": two short replies, not one long one.
    QCOMPARE(m_line->ReceiveBuffer.size(), 11);
    QVERIFY(!IsLongReadReply(m_line->ReceiveBuffer));
    m_line->ReceiveBuffer.clear();
    // Two acknowledgements run together as "%%" do not pass as one acknowledgement.
    m_port->feed("%");
    m_port->feed("%");
    QVERIFY(!IsWriteAck(m_line->ReceiveBuffer));
}

void SerialSessionTest::failedOpenGivesOneMessageAndNoSelection_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("systemText");
    QTest::addColumn<qint64>("holderPid");
    QTest::addColumn<QString>("reasonHint");
    QTest::addColumn<QString>("absent");
    // The C library's text for ENOTTY in the current locale is used, so the expected message
    // matches whatever language the system speaks.
    const QString notTty = QString::fromLocal8Bit(std::strerror(ENOTTY));
    const QString lockText = QStringLiteral("Permission error while locking the device");
    // Each row gives the failure the fake open reports, the system text and lock holder pid it
    // offers, a piece the message must contain and a piece it must not; the plain permission row
    // must mention dialout, which the missing, busy and other rows may not.
    QTest::newRow("missing device")
        << int(SerialPort::Failure::NotFound) << "system text" << qint64(0) << "找不到這個裝置"
        << "dialout";
    QTest::newRow("no permission")
        << int(SerialPort::Failure::PermissionDenied) << "system text" << qint64(0) << "dialout"
        << "使用中";
    // Busy with no holder pid puts the system text in parentheses after the in-use wording.
    QTest::newRow("busy") << int(SerialPort::Failure::Busy) << "Device or resource busy"
                          << qint64(0) << "使用中。請先關閉該程式再試。（Device or resource busy）"
                          << "dialout";
    // Another program holds the lock: it is named by its process id, and
    // Qt's talk of permissions stays out of it.
    QTest::newRow("busy, holder named")
        << int(SerialPort::Failure::Busy) << lockText << qint64(4321)
        << "這個裝置正被其他程式（程序編號 4321）使用中。"
        << "ermission";
    // Other failures show the system text in parentheses inside the generic error wording.
    QTest::newRow("other") << int(SerialPort::Failure::Other) << "system text" << qint64(0)
                           << "系統錯誤（system text）"
                           << "dialout";
    // The system's English stays only as a detail behind words of our own.
    QTest::newRow("not a serial device")
        << int(SerialPort::Failure::Other) << notTty << qint64(0)
        << QStringLiteral("這個裝置不是序列埠（%1）").arg(notTty) << "dialout";
    QTest::newRow("no permission, system text")
        << int(SerialPort::Failure::PermissionDenied) << "system text" << qint64(0)
        << "重新登入後再試。（system text）"
        << "使用中";
    // Refused to root: said as it is, with no advice about groups.
    QTest::newRow("refused to root")
        << int(SerialPort::Failure::Other) << QString::fromLocal8Bit(std::strerror(EACCES))
        << qint64(0)
        << QStringLiteral("原因：沒有權限（%1）").arg(QString::fromLocal8Bit(std::strerror(EACCES)))
        << "dialout";
}

void SerialSessionTest::failedOpenGivesOneMessageAndNoSelection() {
    QFETCH(int, failure);
    QFETCH(QString, systemText);
    QFETCH(qint64, holderPid);
    QFETCH(QString, reasonHint);
    QFETCH(QString, absent);
    // COM2 is opened first, so the failing COM1 click also has to close a working port; afterwards
    // neither port is selected.
    m_session->COM2_Click();
    QSignalSpy changed(m_session, &SerialSession::selectionChanged);
    // The failure is set only after COM2 has opened, so just the COM1 open fails.
    m_port->failOpenWith = SerialPort::Failure(failure);
    m_port->failureTextValue = systemText;
    m_port->holderPidValue = holderPid;
    m_session->COM1_Click();
    // Exactly one prompt appears, with the error title, a critical icon, the port name and its
    // device path.
    QCOMPARE(m_prompter->messages.size(), 1);
    const auto& message = m_prompter->messages.first();
    QCOMPARE(message.title, QStringLiteral("錯誤訊息"));
    QCOMPARE(message.icon, Prompter::Icon::Critical);
    QVERIFY2(message.text.contains(QStringLiteral("COM1")), qPrintable(message.text));
    QVERIFY2(message.text.contains(QStringLiteral("/dev/ttyUSB0")), qPrintable(message.text));
    QVERIFY2(message.text.contains(reasonHint), qPrintable(message.text));
    QVERIFY2(!message.text.contains(absent), qPrintable(message.text));
    QVERIFY(!m_session->Com1Selected());
    QVERIFY(!m_session->Com2Selected());
    // A single selectionChanged carrying 0 shows that the failed open reports no selection rather
    // than leaving COM2 shown.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 0);
    // The program keeps going: another port can be chosen.
    m_port->failOpenWith = SerialPort::Failure::None;
    m_session->COM2_Click();
    QVERIFY(m_session->Com2Selected());
}

// What Qt says when an open fails, turned into the reason the user is given.
void SerialSessionTest::openFailuresAreToldApart_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<qint64>("lockHolder");
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<int>("failure");
    const QString lockText = QStringLiteral("Permission error while locking the device");
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    const QString busy = QString::fromLocal8Bit(std::strerror(EBUSY));
    using F = SerialPort::Failure;
    // Each row gives Qt's error code and text, the pid found in the lock, whether the program runs
    // as root, and the Failure expected.
    QTest::newRow("missing") << int(QSerialPort::DeviceNotFoundError) << "No such file or directory"
                             << qint64(0) << false << int(F::NotFound);
    // A PermissionError with the lock text means Busy only when the lock names a holder (4321),
    // root or not; with holder 0 the same text maps to Other.
    QTest::newRow("locked by a live program")
        << int(QSerialPort::PermissionError) << lockText << qint64(4321) << false << int(F::Busy);
    QTest::newRow("locked by a live program, as root")
        << int(QSerialPort::PermissionError) << lockText << qint64(4321) << true << int(F::Busy);
    // A PermissionError carrying the EBUSY text is also Busy, with no lock holder needed.
    QTest::newRow("device in exclusive use")
        << int(QSerialPort::PermissionError) << busy << qint64(0) << false << int(F::Busy);
    QTest::newRow("lock not taken, nobody holds it")
        << int(QSerialPort::PermissionError) << lockText << qint64(0) << false << int(F::Other);
    // The EACCES text maps to PermissionDenied for a normal user but to Other when running as
    // root.
    QTest::newRow("user not allowed") << int(QSerialPort::PermissionError) << denied << qint64(0)
                                      << false << int(F::PermissionDenied);
    QTest::newRow("root refused") << int(QSerialPort::PermissionError) << denied << qint64(0)
                                  << true << int(F::Other);
    // A ResourceError during open is reported as Unplugged.
    QTest::newRow("device gone") << int(QSerialPort::ResourceError) << "Input/output error"
                                 << qint64(0) << false << int(F::Unplugged);
}

void SerialSessionTest::openFailuresAreToldApart() {
    QFETCH(int, error);
    QFETCH(QString, errorText);
    QFETCH(qint64, lockHolder);
    QFETCH(bool, asRoot);
    QFETCH(int, failure);
    QCOMPARE(OpenFailureOf(QSerialPort::SerialPortError(error), errorText, lockHolder, asRoot),
             SerialPort::Failure(failure));
}

// A port that stops working names the reason that holds, not a stale one.
void SerialSessionTest::failuresInUseKeepOnlyTrueWords_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<bool>("deviceThere");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("text");
    // qt_error_string gives the system's text for an errno, so these rows carry the words Qt
    // itself would report.
    const QString notTty = qt_error_string(ENOTTY);
    const QString io = qt_error_string(EIO);
    using F = SerialPort::Failure;
    // A ReadError carrying the ENOTTY text counts as an unplug. With the device gone its text
    // becomes the ENODEV text; with the device still present (a hang-up) the text is dropped to
    // empty.
    QTest::newRow("unplugged, stale words") << int(QSerialPort::ReadError) << notTty << false
                                            << int(F::Unplugged) << qt_error_string(ENODEV);
    QTest::newRow("hung up, stale words")
        << int(QSerialPort::ReadError) << notTty << true << int(F::Unplugged) << QString();
    // A ResourceError keeps its own text and is Unplugged; a WriteError keeps its text but stays
    // Other.
    QTest::newRow("unplugged, true words")
        << int(QSerialPort::ResourceError) << io << false << int(F::Unplugged) << io;
    QTest::newRow("resource error")
        << int(QSerialPort::ResourceError) << io << true << int(F::Unplugged) << io;
    QTest::newRow("write refused")
        << int(QSerialPort::WriteError) << io << true << int(F::Other) << io;
}

void SerialSessionTest::failuresInUseKeepOnlyTrueWords() {
    QFETCH(int, error);
    QFETCH(QString, errorText);
    QFETCH(bool, deviceThere);
    QFETCH(int, failure);
    QFETCH(QString, text);
    const FailureInUse found =
        FailureInUseOf(QSerialPort::SerialPortError(error), errorText, deviceThere);
    QCOMPARE(found.failure, SerialPort::Failure(failure));
    QCOMPARE(found.text, text);
    // The message then says the adapter may be unplugged, never "not a serial port".
    m_session->COM1_Click();
    m_port->failureTextValue = found.text;
    m_port->raise(found.failure);
    QCOMPARE(m_prompter->messages.size(), 1);
    QVERIFY2(!m_prompter->messages.first().text.contains(QStringLiteral("不是序列埠")),
             qPrintable(m_prompter->messages.first().text));
}

void SerialSessionTest::portErrorClosesOnceAndClearsSelection() {
    m_session->COM1_Click();
    QSignalSpy changed(m_session, &SerialSession::selectionChanged);
    // An unplugged adapter reports one read error after another.
    for (int i = 0; i < 50; ++i)
        m_port->raise(SerialPort::Failure::Unplugged);
    // However many errors arrive, the port closes once, one error prompt naming /dev/ttyUSB0
    // appears and selectionChanged fires once; later sends go nowhere.
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages.first().title, QStringLiteral("錯誤訊息"));
    QVERIFY(m_prompter->messages.first().text.contains(QStringLiteral("/dev/ttyUSB0")));
    QCOMPARE(m_port->events.count(QStringLiteral("close")), 1);
    QVERIFY(!m_port->isOpen());
    QVERIFY(!m_session->Com1Selected());
    QCOMPARE(changed.count(), 1);
    m_session->send(QStringLiteral("R530EA"));
    QVERIFY(m_port->written.isEmpty());
}

// Frames sent while no port is open go nowhere, and the sender is told so;
// a failing port is announced before its message box.
void SerialSessionTest::aSenderLearnsThatNoPortIsOpen() {
    // send returns false when no port is open and true once the frame has gone to an open port.
    QVERIFY(!m_session->send(QStringLiteral("R530EA")));
    m_session->COM1_Click();
    QVERIFY(m_session->send(QStringLiteral("R530EA")));
    qsizetype messagesWhenLost = -1;
    // The slot records how many prompts exist when portFailed fires; a count of 0 shows the signal
    // comes before the error box.
    connect(m_session, &SerialSession::portFailed, this,
            [&] { messagesWhenLost = m_prompter->messages.size(); });
    QSignalSpy lost(m_session, &SerialSession::portFailed);
    m_port->raise(SerialPort::Failure::Unplugged);
    m_port->raise(SerialPort::Failure::Unplugged);
    // The second raise, after the port has already failed, emits nothing more.
    QCOMPARE(lost.count(), 1);
    QCOMPARE(messagesWhenLost, 0);
    QVERIFY(!m_session->send(QStringLiteral("W5800000B4")));
    QCOMPARE(m_port->written, QByteArrayList{"R530EA"});
    // A port closed at program end takes no more frames either.
    m_session->COM2_Click();
    // closePort ends the COM2 session the same way, so send afterwards returns false.
    m_session->closePort();
    QVERIFY(!m_session->send(QStringLiteral("R530EA")));
}

// QTEST_GUILESS_MAIN runs each private slot as a test without a GUI application; the slot defined
// below it belongs to the class and runs too.
QTEST_GUILESS_MAIN(SerialSessionTest)
// A program killed with its port open leaves its lock file behind; only a
// lock whose owner still runs means the port is in use.
void SerialSessionTest::staleLockIsNotAPortInUse() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // lockWith writes the given bytes over the same LCK..ttyUSB0 file in the temporary directory,
    // truncating it first, and returns its path, or an empty path if the file cannot be opened.
    const auto lockWith = [&dir](const QByteArray& contents) {
        const QString path = dir.filePath(QStringLiteral("LCK..ttyUSB0"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(contents);
        return path;
    };
    QProcess killed;
    // A sleeping child gives a pid that is surely alive, and its lock reads back as that pid.
    // After the child is killed and waitForFinished returns, the same pid counts as stale.
    killed.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(killed.waitForStarted());
    const QByteArray deadPid = QByteArray::number(killed.processId());
    QVERIFY(deadPid.toLongLong() > 0);
    QCOMPARE(LockHolder(lockWith(deadPid)), deadPid.toLongLong());
    killed.kill();
    QVERIFY(killed.waitForFinished());

    const qint64 self = QCoreApplication::applicationPid();
    // The test's own pid is live, and it is found as plain digits, with leading spaces and a
    // trailing newline, and in Qt's three-line format.
    QCOMPARE(LockHolder(lockWith(QByteArray::number(self))), self);
    QCOMPARE(LockHolder(lockWith("      " + QByteArray::number(self) + "\n")), self);
    // Qt's lock: the pid, then the program's name and host on lines of their own.
    QCOMPARE(LockHolder(lockWith(QByteArray::number(self) + "\nqxctl\nbench\n")), self);
    // A dead pid gives 0 in each of these formats, as do text that is not a number and a lock file
    // that does not exist.
    QCOMPARE(LockHolder(lockWith(deadPid.rightJustified(10) + "\n")), 0);
    QCOMPARE(LockHolder(lockWith(deadPid + "\nqxctl\nbench\n")), 0);
    QCOMPARE(LockHolder(lockWith("garbage\n")), 0);
    QCOMPARE(LockHolder(dir.filePath(QStringLiteral("LCK..none"))), 0);
    // LockPathOf takes the path after /dev/, turns its slashes into underscores and places it
    // under /var/lock with the LCK.. prefix, so /dev/pts/3 becomes LCK..pts_3.
    QCOMPARE(LockPathOf(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/var/lock/LCK..ttyUSB0"));
    QCOMPARE(LockPathOf(QStringLiteral("/dev/pts/3")), QStringLiteral("/var/lock/LCK..pts_3"));
}

#include "tst_serialsession.moc"
