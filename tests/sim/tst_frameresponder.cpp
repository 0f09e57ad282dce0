/*
 * Checks the frame responder, which reads a byte stream of request frames against a register model
 * and returns the replies completed by each feed() call. Reads answer with a "%"-led reply, 32-bit
 * reads give the high word first, and writes store one word and answer with a bare "%". A frame
 * with a bad checksum counts as ignored and changes nothing, while bytes that cannot begin a frame
 * count as skipped. feed() keeps a partial frame between calls, so replies do not depend on how
 * the stream is cut, and reset() drops that partial frame.
 */
#include "simtests.h"

#include "frameresponder.h"
#include "registermodel.h"

#include <QtTest>

using sim::FrameResponder;
using sim::RegisterModel;

namespace {

// A drive with a recognisable 32-bit value in 0x06/0x07.
void preparePair(RegisterModel& model) {
    // 0x06 holds the low word and 0x07 the high word, so "L506E7" answers "%12345678C9": 0x1234
    // from 0x07 comes before 0x5678 from 0x06.
    model.setWord(0x06, 0x5678);
    model.setWord(0x07, 0x1234);
}

// Covers all 256 addresses, so a comparison shows whether a write touched exactly one word or
// none.
QList<quint16> snapshot(const RegisterModel& model) {
    QList<quint16> words;
    for (int address = 0; address < 0x100; ++address)
        words << model.word(address);
    return words;
}

// Several frames back to back, with a line-end, a corrupted frame and a
// write among them.
const QByteArray kStream = QByteArrayLiteral("R530EA"
                                             "L506E7"
                                             "\r\n"
                                             "W5800000B4"
                                             "R530EB"
                                             "R580EF"
                                             "R5A800");

// One reply per accepted frame of kStream, in order: the read at 0x30, the 32-bit read, the
// write's bare "%", the read of 0x80 now cleared, and the read at 0xA8. The "\r\n" is skipped and
// "R530EB" is the one refused.
const QList<QByteArray> kStreamReplies = {"%0000E5", "%12345678C9", "%", "%0000E5", "%5158F8"};

} // namespace

class TestFrameResponder : public QObject {
    Q_OBJECT
private slots:
    void answersEachFrameShape_data();
    void answersEachFrameShape();
    void writeStoresTheWord_data();
    void writeStoresTheWord();
    void ignoresFrameWithWrongChecksum_data();
    void ignoresFrameWithWrongChecksum();
    void skipsGarbageBeforeFrame_data();
    void skipsGarbageBeforeFrame();
    void sameRepliesHoweverTheStreamIsCut_data();
    void sameRepliesHoweverTheStreamIsCut();
    void answersAsSoonAsAFrameIsComplete();
    void resetForgetsHalfAFrame();
};

void TestFrameResponder::answersEachFrameShape_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::newRow("read control mode") << QByteArray("R530EA") << QList<QByteArray>{"%0000E5"};
    QTest::newRow("read version start") << QByteArray("R5A800") << QList<QByteArray>{"%5158F8"};
    QTest::newRow("read negative word") << QByteArray("R55E01") << QList<QByteArray>{"%F83006"};
    QTest::newRow("32-bit read, high word first")
        << QByteArray("L506E7") << QList<QByteArray>{"%12345678C9"};
    QTest::newRow("write") << QByteArray("W5800000B4") << QList<QByteArray>{"%"};
    QTest::newRow("write, then read back")
        << QByteArray("W5800000B4R580EF") << QList<QByteArray>{"%", "%0000E5"};
    // Reading 0x80 before the write shows a nonzero starting word; after the write the same read
    // gives "%0000E5".
    QTest::newRow("read before write")
        << QByteArray("R580EFW5800000B4") << QList<QByteArray>{"%0309F1", "%"};
}

void TestFrameResponder::answersEachFrameShape() {
    QFETCH(QByteArray, input);
    QFETCH(QList<QByteArray>, replies);
    RegisterModel model;
    preparePair(model);
    FrameResponder responder(model);
    QCOMPARE(responder.feed(input), replies);
    QCOMPARE(responder.answered(), replies.size());
    QCOMPARE(responder.ignored(), 0);
}

void TestFrameResponder::writeStoresTheWord_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("word");
    QTest::newRow("clear alarm history") << QByteArray("W5800000B4") << 0x80 << 0x0000;
    QTest::newRow("negative speed") << QByteArray("W55CFC18F6") << 0x5C << 0xFC18;
    QTest::newRow("control mode") << QByteArray("W5300001B0") << 0x30 << 0x0001;
}

void TestFrameResponder::writeStoresTheWord() {
    QFETCH(QByteArray, frame);
    QFETCH(int, address);
    QFETCH(int, word);
    RegisterModel model;
    // The starting word must differ from the one written, otherwise an unchanged model would also
    // pass.
    QVERIFY(model.word(address) != word);
    QList<quint16> expected = snapshot(model);
    // Only the written address may differ from the starting snapshot.
    expected[address] = quint16(word);
    FrameResponder responder(model);
    QCOMPARE(responder.feed(frame), QList<QByteArray>{"%"});
    QCOMPARE(snapshot(model), expected);
}

void TestFrameResponder::ignoresFrameWithWrongChecksum_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("read, checksum one off") << QByteArray("R530EB");
    QTest::newRow("read, checksum digits swapped") << QByteArray("R530AE");
    QTest::newRow("32-bit read") << QByteArray("L506E8");
    QTest::newRow("write") << QByteArray("W5800000B5");
    QTest::newRow("write, data corrupted") << QByteArray("W5800100B4");
}

void TestFrameResponder::ignoresFrameWithWrongChecksum() {
    QFETCH(QByteArray, frame);
    RegisterModel model;
    const QList<quint16> before = snapshot(model);
    FrameResponder responder(model);
    QCOMPARE(responder.feed(frame), QList<QByteArray>{});
    QCOMPARE(responder.ignored(), 1);
    // A refused frame must leave the model untouched.
    QCOMPARE(snapshot(model), before);
    // The refused frame leaves nothing behind that could spoil the next one.
    QCOMPARE(responder.feed("R5A800"), QList<QByteArray>{"%5158F8"});
}

void TestFrameResponder::skipsGarbageBeforeFrame_data() {
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("letters") << QByteArray("xyz");
    QTest::newRow("line end") << QByteArray("\r\n");
    // The length is given explicitly because the data starts with a zero byte.
    QTest::newRow("control and high bytes") << QByteArray("\x00\x7F\xFF", 3);
    QTest::newRow("command letters") << QByteArray("RRLW");
    QTest::newRow("start of a read") << QByteArray("R5");
    // Prefixes of real frames that are then broken off must be dropped byte for byte, so that the
    // "R" starting the next frame is still read as a new frame.
    QTest::newRow("read cut after the address digit") << QByteArray("R53");
    QTest::newRow("start of a write") << QByteArray("W5800");
    QTest::newRow("a reply echoed back") << QByteArray("%0000E5");
    QTest::newRow("frame in lower case") << QByteArray("r530ea");
    QTest::newRow("checksum in lower case") << QByteArray("R530ea");
    QTest::newRow("wrong device digit") << QByteArray("R430");
}

void TestFrameResponder::skipsGarbageBeforeFrame() {
    QFETCH(QByteArray, garbage);
    RegisterModel model;
    FrameResponder responder(model);
    // skipped() must equal the garbage length exactly, and ignored() must stay 0: an abandoned
    // prefix counts as skipped bytes, not as a refused frame, and the real frame's first byte is
    // never eaten.
    QCOMPARE(responder.feed(garbage + "R530EA"), QList<QByteArray>{"%0000E5"});
    QCOMPARE(responder.skipped(), garbage.size());
    QCOMPARE(responder.ignored(), 0);
}

void TestFrameResponder::sameRepliesHoweverTheStreamIsCut_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::newRow("whole") << QList<QByteArray>{kStream};
    QList<QByteArray> bytes;
    for (char c : kStream)
        bytes << QByteArray(1, c);
    QTest::newRow("one character at a time") << bytes;
    // Besides the whole stream and single bytes, every two-piece cut from 1 to size-1 is tried, so
    // a cut lands inside each frame, between frames and inside the line end.
    for (int at = 1; at < kStream.size(); ++at)
        QTest::addRow("cut at %d", at) << QList<QByteArray>{kStream.left(at), kStream.mid(at)};
}

void TestFrameResponder::sameRepliesHoweverTheStreamIsCut() {
    QFETCH(QList<QByteArray>, pieces);
    RegisterModel model;
    preparePair(model);
    FrameResponder responder(model);
    QList<QByteArray> replies;
    for (const QByteArray& piece : pieces)
        replies += responder.feed(piece);
    QCOMPARE(replies, kStreamReplies);
    // Exactly one frame, "R530EB", is refused however the stream is cut, and the write in the
    // stream has cleared 0x80.
    QCOMPARE(responder.ignored(), 1);
    QCOMPARE(model.word(0x80), quint16(0));
}

// A reply must not wait for the next request's first character.
void TestFrameResponder::answersAsSoonAsAFrameIsComplete() {
    RegisterModel model;
    preparePair(model);
    FrameResponder responder(model);
    const QByteArray stream = "R530EAL506E7W5800000B4R5A800";
    QList<int> answeredAt;
    for (int i = 0; i < stream.size(); ++i) {
        if (!responder.feed(stream.mid(i, 1)).isEmpty())
            answeredAt << i;
    }
    // The frames are 6, 6, 10 and 6 characters long and occupy indices 0-5, 6-11, 12-21 and 22-27,
    // so each reply must appear on the call that delivers the frame's last character.
    QCOMPARE(answeredAt, (QList<int>{5, 11, 21, 27}));
}

void TestFrameResponder::resetForgetsHalfAFrame() {
    RegisterModel model;
    FrameResponder responder(model);
    // "R53" is a valid start, so it is held rather than skipped and nothing is answered yet.
    QCOMPARE(responder.feed("R53"), QList<QByteArray>{});
    responder.reset();
    // Without the reset "R53" + "0EA" would complete a frame.
    QCOMPARE(responder.feed("0EA"), QList<QByteArray>{});
    // After the reset the stray "0EA" must not block the next full frame.
    QCOMPARE(responder.feed("R5A800"), QList<QByteArray>{"%5158F8"});
}

// Returns qExec's result for main to add up.
int runFrameResponderTests(int argc, char** argv) {
    TestFrameResponder tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_frameresponder.moc"
