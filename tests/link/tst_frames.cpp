/*
 * Checks the pure frame helpers against hand-worked cases, each test pairing a _data table with a
 * body that fetches one row and compares. Checksum cases append two uppercase hex digits of the
 * byte sum modulo 256 to a frame body, and the frame builders are checked against that same rule.
 * Reply shape cases feed raw receive buffers to the four shape predicates. The last test reads hex
 * as unsigned, then takes the signed 16- or 32-bit view of the result.
 */
#include "frames.h"

#include <QTest>

class FramesTest : public QObject {
    Q_OBJECT
private slots:
    void checksum_data();
    void checksum();
    void hexToNumber_data();
    void hexToNumber();
    void padLeftZeros_data();
    void padLeftZeros();
    void frameBuilders();
    void replyShapes_data();
    void replyShapes();
    void signedViews();
};

void FramesTest::checksum_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("frame");
    // R=82, 5=53, 3=51, 0=48 sum to 234, which is 0xEA.
    QTest::newRow("read 0x30, sum 234") << "R530" << "R530EA";
    QTest::newRow("32-bit read 0x06") << "L506" << "L506E7";
    QTest::newRow("32-bit read 0x08") << "L508" << "L508E9";
    QTest::newRow("32-bit read 0x13") << "L513" << "L513E5";
    // W=87, 5=53, 8=56 and five zeros (240) give 436; 436-256=180, which is 0xB4.
    QTest::newRow("write 0x80, sum 436") << "W5800000" << "W5800000B4";
    // 82+53+65+56=256 wraps to 0, written as two digits, 00.
    QTest::newRow("sum exactly 256") << "R5A8" << "R5A800";
    QTest::newRow("sum 256 again") << "R53F" << "R53F00";
    QTest::newRow("sum 512") << "W500BFFF" << "W500BFFF00";
    QTest::newRow("remainder 176") << "W5300001" << "W5300001B0";
    // 82+53+65+65=265 leaves 9, padded to 09.
    QTest::newRow("remainder 9 gets a leading zero") << "R5AA" << "R5AA09";
    QTest::newRow("remainder 10 is 0A") << "R5AB" << "R5AB0A";
    QTest::newRow("version register 0xAE") << "R5AE" << "R5AE0D";
}

void FramesTest::checksum() {
    QFETCH(QString, body);
    QFETCH(QString, frame);
    QCOMPARE(FrameChecksum(body), frame);
}

void FramesTest::hexToNumber_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << "0000" << 0.0;
    // Values at or above 0x8000 stay positive here; the signed reading is the separate step in
    // signedViews.
    QTest::newRow("8000 is unsigned") << "8000" << 32768.0;
    QTest::newRow("FFFF is unsigned") << "FFFF" << 65535.0;
    QTest::newRow("32-bit all ones") << "FFFFFFFF" << 4294967295.0;
    QTest::newRow("mixed digits") << "05DC" << 1500.0;
    QTest::newRow("one digit") << "C" << 12.0;
    // An empty string parses as zero rather than failing.
    QTest::newRow("empty") << "" << 0.0;
}

void FramesTest::hexToNumber() {
    QFETCH(QString, hex);
    QFETCH(double, value);
    QCOMPARE(HexToNumber(hex), value);
}

void FramesTest::padLeftZeros_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");
    QTest::newRow("one digit to two") << "A" << 2 << "0A";
    QTest::newRow("empty to four") << "" << 4 << "0000";
    // Padding only ever adds zeros, so a too-long text comes back whole.
    QTest::newRow("longer is never cut") << "12345" << 4 << "12345";
    QTest::newRow("exact width unchanged") << "5C" << 2 << "5C";
}

void FramesTest::padLeftZeros() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, padded);
    QCOMPARE(PadLeftZeros(text, width), padded);
}

void FramesTest::frameBuilders() {
    // The address becomes two hex digits: R503 sums to 234, giving EA.
    QCOMPARE(ReadFrameFor(0x03), QStringLiteral("R503EA"));
    QCOMPARE(LongReadFrameFor(0x06), QStringLiteral("L506E7"));
    QCOMPARE(WriteFrameFor(0x80, 0), QStringLiteral("W5800000B4"));
    // 1500 is 0x05DC, written as four digits after the address.
    QCOMPARE(WriteFrameFor(0x48, 1500), QStringLiteral("W54805DCE4"));
    // Negative quantities go out as their 16-bit two's complement.
    QCOMPARE(WriteFrameFor(0x5C, -50), FrameChecksum(QStringLiteral("W55CFFCE")));
}

void FramesTest::replyShapes_data() {
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("longRead");
    QTest::addColumn<bool>("ack");
    QTest::addColumn<bool>("partial");
    // A read reply is 7 characters, % then four hex digits then two trailing characters that are
    // not checked.
    QTest::newRow("read reply") << "%05DCxx" << true << false << false << false;
    // A 32-bit reply is 11 characters, with eight hex digits after %.
    QTest::newRow("32-bit reply") << "%00010000zz" << false << true << false << false;
    // The 11 characters are not a 32-bit reply, because % stands among the value digits.
    QTest::newRow("two short replies cut at 11") << "%12340A%567" << false << false << false
                                                   << false;
    QTest::newRow("acknowledgement") << "%" << false << false << true << true;
    // Only a lone % is an acknowledgement; a second one makes the buffer partial instead.
    QTest::newRow("two acknowledgements") << "%%" << false << false << false << true;
    QTest::newRow("read reply still arriving") << "%05D" << false << false << false << true;
    QTest::newRow("empty") << "" << false << false << false << false;
    QTest::newRow("wrong first character") << "#05DCxx" << false << false << false << false;
    // A buffer longer than one whole reply matches no shape and is not partial either.
    QTest::newRow("read reply with extra") << "%05DCxx%" << false << false << false << false;
    QTest::newRow("two read replies") << "%05DCxx%05DCxx" << false << false << false << false;
    // Where the value stands only hexadecimal digits count; a garbled digit is no value.
    QTest::newRow("lower-case digits") << "%05dcxx" << true << false << false << false;
    QTest::newRow("control character in the value")
        << "%05D\x19" "0'" << false << false << false << false;
    QTest::newRow("letter beyond F in the value") << "%07hExx" << false << false << false << false;
    QTest::newRow("space in a 32-bit value") << "%0001 000zz" << false << false << false << false;
}

void FramesTest::replyShapes() {
    QFETCH(QString, buffer);
    QFETCH(bool, read);
    QFETCH(bool, longRead);
    QFETCH(bool, ack);
    QFETCH(bool, partial);
    QCOMPARE(IsReadReply(buffer), read);
    QCOMPARE(IsLongReadReply(buffer), longRead);
    QCOMPARE(IsWriteAck(buffer), ack);
    QCOMPARE(IsPartialReply(buffer), partial);
}

void FramesTest::signedViews() {
    // 0x8000 is 32768, read as 32768-65536.
    QCOMPARE(SignedWord(HexToNumber(QStringLiteral("8000"))), -32768.0);
    QCOMPARE(SignedWord(HexToNumber(QStringLiteral("7FFF"))), 32767.0);
    // 0xFFCE is 65486; 65486-65536 gives -50, the value WriteFrameFor sent.
    QCOMPARE(SignedWord(HexToNumber(QStringLiteral("FFCE"))), -50.0);
    QCOMPARE(SignedLong(HexToNumber(QStringLiteral("FFFFFFFF"))), -1.0);
    QCOMPARE(SignedLong(HexToNumber(QStringLiteral("00010000"))), 65536.0);
    // The payload is the four characters after %, without the two trailing ones.
    QCOMPARE(ReadReplyPayload(QStringLiteral("%05DCxx")), QStringLiteral("05DC"));
    QCOMPARE(LongReplyPayload(QStringLiteral("%FFFFFFFFzz")), QStringLiteral("FFFFFFFF"));
}

// No application object is made, since only free functions are tested.
QTEST_APPLESS_MAIN(FramesTest)
#include "tst_frames.moc"
