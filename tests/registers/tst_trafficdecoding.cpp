/*
 * Drives a TrafficDecoder with scripted sent frames and received pieces. For each step it compares
 * the text TrafficText makes of the result, together with the register address the result is filed
 * under. The helper decode keeps a millisecond clock that advances each step, hands it to sent
 * only, and turns each TrafficMeaning into one row. The rows cover replies matched to outstanding
 * requests in order, pieces that split or join replies, write acknowledgements, adapter echoes,
 * requests dropped after a wait, and frames that are not recognized.
 */
#include "traffic.h"
#include "traffictext.h"

#include <QTest>

// What the decoded column of the traffic window says about each frame and
// piece of an exchange, and to which register it files a received piece.
class TrafficDecodingTest : public QObject {
    Q_OBJECT
private slots:
    void exchangeIsDecodedInOrder_data();
    void exchangeIsDecodedInOrder();
};

namespace {

// "> R530EA" is a frame sent, "< %0001AB" a piece received, each 1 ms after
// the one before; "+150" lets 150 ms go by. Each frame and piece gives
// "decoded text @address", the address in hex or "-".
QStringList decode(const QStringList& script) {
    TrafficDecoder decoder;
    QStringList rows;
    // Only sent frames are stamped with this time; received pieces are decoded without one.
    qint64 now = 0;
    for (const QString& step : script) {
        // The clock also advances before the + check, so "+150" moves it by 151 ms in all.
        ++now;
        if (step.startsWith(u'+')) {
            now += step.mid(1).toLongLong();
            continue;
        }
        // Drops the two-character "> " or "< " marker. Anything after it, extra spaces included,
        // is passed on as Latin-1 bytes.
        const QByteArray bytes = step.mid(2).toLatin1();
        const TrafficMeaning meaning =
            step.startsWith(u'>') ? decoder.sent(bytes, now) : decoder.received(bytes);
        // A negative address means the result is filed under no register. Otherwise the address is
        // printed in upper-case hex with no padding, so 0x02 shows as 2.
        const QString address = meaning.address < 0
                                    ? QStringLiteral("-")
                                    : QString::number(meaning.address, 16).toUpper();
        rows << TrafficText(meaning) + QStringLiteral(" @") + address;
    }
    return rows;
}

} // namespace

void TrafficDecodingTest::exchangeIsDecodedInOrder_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("decoded");
    QTest::newRow("read with its reply, named by the page's label")
        << QStringList{"> R530EA", "< %0001AB"}
        << QStringList{"讀取 0x30 控制模式 @30", "回覆 0001 @30"};
    // The reply's last two characters are not decoded as hex (ab, xy and zz all pass), and 00ff is
    // shown upper-cased.
    QTest::newRow("register named by its mnemonic")
        << QStringList{"> R53AFB", "< %00ffxy"}
        << QStringList{"讀取 0x3A JOG_FLG @3A", "回覆 00FF @3A"};
    QTest::newRow("monitor register")
        << QStringList{"> R502E9"} << QStringList{"讀取 0x02 SPD_FB @2"};
    QTest::newRow("register without a name")
        << QStringList{"> R576F4", "< %1234zz"} << QStringList{"讀取 0x76 @76", "回覆 1234 @76"};
    QTest::newRow("write and its acknowledgement")
        << QStringList{"> W5800B01C7", "< %"} << QStringList{"寫入 0x80 = 0x0B01 @80", "確認 @80"};
    // A 32-bit read is answered by % and eight hex digits and two more characters. With more
    // characters than that, the reply is not recognized.
    QTest::newRow("32-bit reply with a character too many")
        << QStringList{"> L506E7", "< %0001E240..."}
        << QStringList{"讀取 0x06/0x07 POS_ERR_L @6", "無法辨識 @6"};
    QTest::newRow("32-bit reply") << QStringList{"> L506E7", "< %0001E240ab"}
                                  << QStringList{"讀取 0x06/0x07 POS_ERR_L @6", "回覆 0001E240 @6"};
    // A short reply followed by the start of another is not taken for the longer 32-bit reply.
    QTest::newRow("two short replies run together are no 32-bit reply")
        << QStringList{"> L506E7", "< %0001ab%0"}
        << QStringList{"讀取 0x06/0x07 POS_ERR_L @6", "無法辨識 @6"};
    // Each piece gives the unfinished row under the pending request's address until the reply is
    // complete. The seventh piece completes % plus four hex digits plus two characters.
    QTest::newRow("reply one character a piece")
        << QStringList{"> R548F3", "< %", "< 0", "< 5", "< D", "< C", "< a", "< b"}
        << QStringList{"讀取 0x48 零速度判定值 @48",
                       "回覆未完 @48",
                       "回覆未完 @48",
                       "回覆未完 @48",
                       "回覆未完 @48",
                       "回覆未完 @48",
                       "回覆未完 @48",
                       "回覆 05DC @48"};
    // Leading and trailing spaces of each piece are dropped, so a piece made only of spaces is not
    // recognized.
    QTest::newRow("spaces around pieces are trimmed as the line does")
        << QStringList{"> R530EA", "<  %00", "< 02ab ", "<    "}
        << QStringList{"讀取 0x30 控制模式 @30", "回覆未完 @30", "回覆 0002 @30", "無法辨識 @30"};
    // An unrecognized reply does not use up the request, so the good reply that follows is still
    // filed to 0x30.
    QTest::newRow("garbled reply, then a late good one")
        << QStringList{"> R530EA", "< %00G1ab", "< %0001ab"}
        << QStringList{"讀取 0x30 控制模式 @30", "無法辨識 @30", "回覆 0001 @30"};
    QTest::newRow("reply sent twice")
        << QStringList{"> R530EA", "< %0001ab", "< %0001ab"}
        << QStringList{"讀取 0x30 控制模式 @30", "回覆 0001 @30", "回覆 0001 @30"};
    QTest::newRow("acknowledgement with a line ending is not one")
        << QStringList{"> W5800B01C7", "< %\r\n"}
        << QStringList{"寫入 0x80 = 0x0B01 @80", "無法辨識 @80"};
    // With two writes outstanding, each % acknowledges the oldest remaining one: first 0x4C, then
    // 0x4D.
    QTest::newRow("writes back to back, answered one by one")
        << QStringList{"> W54C0001C4", "> W54D0002C6", "< %", "< %"}
        << QStringList{"寫入 0x4C = 0x0001 @4C", "寫入 0x4D = 0x0002 @4D", "確認 @4C", "確認 @4D"};
    // Both acknowledgements in one piece give a single counted row under the first write's
    // address.
    QTest::newRow("writes back to back, answered together")
        << QStringList{"> W54C0001C4", "> W54D0002C6", "< %%"}
        << QStringList{"寫入 0x4C = 0x0001 @4C", "寫入 0x4D = 0x0002 @4D", "確認 ×2 @4C"};
    QTest::newRow("a read after an answered write expects a read reply")
        << QStringList{"> W5800B01C7", "< %", "> R530EA", "< %", "< 0001ab"}
        << QStringList{"寫入 0x80 = 0x0B01 @80", "確認 @80", "讀取 0x30 控制模式 @30",
                       "回覆未完 @30", "回覆 0001 @30"};
    QTest::newRow("requests sent together are answered in order")
        << QStringList{"> R530EA", "> R502E9", "< %0000E5", "< %1234ab"}
        << QStringList{"讀取 0x30 控制模式 @30", "讀取 0x02 SPD_FB @2", "回覆 0000 @30",
                       "回覆 1234 @2"};
    // Two complete replies in one piece also give one row: the first reply's value under the first
    // request, with a note of one more.
    QTest::newRow("two replies in one piece")
        << QStringList{"> R530EA", "> R502E9", "< %0000E5%1234ab"}
        << QStringList{"讀取 0x30 控制模式 @30", "讀取 0x02 SPD_FB @2", "回覆 0000（另 1 則） @30"};
    // A piece that completes one reply and starts the next is reported as the completed reply. The
    // rest is kept for the second request.
    QTest::newRow("one reply ends and the next begins in one piece")
        << QStringList{"> R530EA", "> R502E9", "< %0000E", "< 5%12", "< 34ab"}
        << QStringList{"讀取 0x30 控制模式 @30", "讀取 0x02 SPD_FB @2", "回覆未完 @30",
                       "回覆 0000 @30", "回覆 1234 @2"};
    // The read of 0x10 goes unanswered for 150 ms and is dropped, so the reply goes to the later
    // read of 0x30.
    QTest::newRow("a request given up is answered no more")
        << QStringList{"> R510E8", "+150", "> R530EA", "< %0001ab"}
        << QStringList{"讀取 0x10 now_ALARM @10", "讀取 0x30 控制模式 @30", "回覆 0001 @30"};
    // The half reply already gathered is discarded as well, so the new reply is not joined to %00.
    QTest::newRow("half a reply to a request given up is dropped")
        << QStringList{"> R530EA", "< %00", "+150", "> R530EA", "< %0001ab"}
        << QStringList{"讀取 0x30 控制模式 @30", "回覆未完 @30", "讀取 0x30 控制模式 @30",
                       "回覆 0001 @30"};
    // A piece that repeats the sent frame is reported as an echo of that request and does not
    // count as its reply.
    QTest::newRow("an echoing adapter's echo, then the reply")
        << QStringList{"> R530EA", "< R530EA", "< %0001ab"}
        << QStringList{"讀取 0x30 控制模式 @30", "回音（轉接器送回的命令） @30", "回覆 0001 @30"};
    QTest::newRow("echo and reply in one piece")
        << QStringList{"> W5800B01C7", "< W5800B01C7%"}
        << QStringList{"寫入 0x80 = 0x0B01 @80", "確認 @80"};
    // Echo text split over pieces and run into reply text gets no echo row here. The two replies
    // still end in one row for the first read, with a note of one more.
    QTest::newRow("echo in pieces")
        << QStringList{"> R510E8", "> R510E8", "< R510", "< E8R510E8%00", "< 01ab%0001ab"}
        << QStringList{"讀取 0x10 now_ALARM @10", "讀取 0x10 now_ALARM @10", "回覆未完 @10",
                       "回覆未完 @10", "回覆 0001（另 1 則） @10"};
    // With no request outstanding, a complete reply is still decoded, under no address, but
    // fragments are not.
    QTest::newRow("pieces before any request")
        << QStringList{"< %0001ab", "< %4", "< 0"}
        << QStringList{"回覆 0001 @-", "無法辨識 @-", "無法辨識 @-"};
    // A wrong checksum (R530EB, W5800B01C8), an unknown first letter or a missing character makes
    // a frame unrecognized. Such frames start no request, so the reply after them has no address.
    QTest::newRow("frames the program does not send")
        << QStringList{"> R530EB", "> X530EA", "> R530E", "> W5800B01C8", "< %0001ab"}
        << QStringList{"無法辨識 @-", "無法辨識 @-", "無法辨識 @-", "無法辨識 @-", "回覆 0001 @-"};
}

void TrafficDecodingTest::exchangeIsDecodedInOrder() {
    QFETCH(QStringList, script);
    QFETCH(QStringList, decoded);
    QCOMPARE(decode(script), decoded);
}

QTEST_GUILESS_MAIN(TrafficDecodingTest)
#include "tst_trafficdecoding.moc"
