/*
 * Checks the fault plan that decides, reply by reply, how the simulated drive mangles what it
 * sends back. A plan is built either from per-kind rates plus a seed, or from a fixed script of
 * faults. next() draws only a fault kind, while apply() turns one reply into a Delivery of byte
 * pieces with pauses and a silence length. The tests compare whole traces for determinism, count
 * draws against the rates, and check the delivery shape of each fault. They also feed good and bad
 * text to parseRates, which must either return rates or fill in the error text.
 */
#include "simtests.h"

#include "faultplan.h"

#include <QtTest>

using sim::Delivery;
using sim::Fault;
using sim::FaultPlan;
using sim::FaultRates;

namespace {

// Listed in the same order as the rate fields of FaultRates, because ratesShowInTheFrequencies
// pairs this list with its expected shares by index; None is left out because it has no rate of
// its own.
const QList<Fault> kFaultKinds = {Fault::Drop, Fault::Garble, Fault::Split, Fault::Late,
                                  Fault::Silent};

// Everything a delivery decides, in one comparable text.
QString describe(const Delivery& d) {
    // Fault number and a colon, then each piece as "[bytes+pause]", then the silence length; a
    // clean "%0000E5" therefore ends in "[%0000E5+0]0", since deliveryOfEachFault expects one
    // unpaused piece and no silence for None.
    QString text = QString::number(int(d.fault)) + QLatin1Char(':');
    for (const auto& piece : d.pieces)
        text += QStringLiteral("[%1+%2]").arg(QString::fromLatin1(piece.bytes)).arg(piece.pauseMs);
    return text + QString::number(d.silentMs);
}

// The plan is taken by value, so each call starts from a copy of the plan's state as passed in;
// every reply is the same read answer, so any difference between two traces comes from the plan
// alone.
QStringList run(FaultPlan plan, int replies) {
    QStringList trace;
    for (int i = 0; i < replies; ++i)
        trace << describe(plan.apply("%0000E5"));
    return trace;
}

// Visible ASCII only, space excluded; garbleChangesExactlyOneCharacter requires the replacement
// character to fall in this range.
bool isPrintable(char c) {
    return c >= 0x21 && c <= 0x7E;
}

} // namespace

class TestFaultPlan : public QObject {
    Q_OBJECT
private slots:
    void sameSeedSameFaults_data();
    void sameSeedSameFaults();
    void ratesShowInTheFrequencies_data();
    void ratesShowInTheFrequencies();
    void scriptAppliesInOrderThenRunsClean();
    void deliveryOfEachFault_data();
    void deliveryOfEachFault();
    void garbleChangesExactlyOneCharacter();
    void splitCutsTheReplyInTwo();
    void parsesFaultText_data();
    void parsesFaultText();
    void refusesBadFaultText_data();
    void refusesBadFaultText();
};

void TestFaultPlan::sameSeedSameFaults_data() {
    QTest::addColumn<double>("rate");
    QTest::newRow("rare faults") << 0.02;
    QTest::newRow("frequent faults") << 0.15;
}

// With five kinds at 0.02 each, about one reply in ten is faulted, so seed 43 is expected to part
// from seed 42 somewhere in 2000 replies, while seed 42 must repeat its trace exactly.
void TestFaultPlan::sameSeedSameFaults() {
    QFETCH(double, rate);
    // The sixth field is the silence length in milliseconds, the same field parsesFaultText reads
    // back as silentMs.
    const FaultRates rates{rate, rate, rate, rate, rate, 500};
    const QStringList first = run(FaultPlan(rates, 42), 2000);
    QCOMPARE(run(FaultPlan(rates, 42), 2000), first);
    QVERIFY(run(FaultPlan(rates, 43), 2000) != first);
}

void TestFaultPlan::ratesShowInTheFrequencies_data() {
    QTest::addColumn<double>("drop");
    QTest::addColumn<double>("garble");
    QTest::addColumn<double>("split");
    QTest::addColumn<double>("late");
    QTest::addColumn<double>("silent");
    QTest::newRow("clean") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("drops only") << 0.25 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("garbles only") << 0.0 << 0.25 << 0.0 << 0.0 << 0.0;
    QTest::newRow("splits only") << 0.0 << 0.0 << 0.25 << 0.0 << 0.0;
    QTest::newRow("late only") << 0.0 << 0.0 << 0.0 << 0.25 << 0.0;
    QTest::newRow("silences only") << 0.0 << 0.0 << 0.0 << 0.0 << 0.25;
    QTest::newRow("all kinds") << 0.05 << 0.1 << 0.15 << 0.2 << 0.02;
    QTest::newRow("always dropped") << 1.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestFaultPlan::ratesShowInTheFrequencies() {
    QFETCH(double, drop);
    QFETCH(double, garble);
    QFETCH(double, split);
    QFETCH(double, late);
    QFETCH(double, silent);
    const QList<double> expected = {drop, garble, split, late, silent};
    // Seed 7 keeps the draw sequence repeatable. With 20000 draws each share must lie within 0.02
    // of its rate; for "all kinds" the rates sum to 0.52, leaving 48% for None, which is counted
    // but not checked.
    FaultPlan plan(FaultRates{drop, garble, split, late, silent, 2000}, 7);
    const int draws = 20000;
    QMap<Fault, int> seen;
    for (int i = 0; i < draws; ++i)
        ++seen[plan.next()];
    for (int k = 0; k < kFaultKinds.size(); ++k) {
        const double share = double(seen.value(kFaultKinds[k])) / draws;
        QVERIFY2(qAbs(share - expected[k]) < 0.02,
                 qPrintable(QStringLiteral("kind %1: %2").arg(k).arg(share)));
        // The 0.02 tolerance alone would let a zero-rate kind appear up to 399 times in 20000
        // draws, so a zero rate must mean the kind never appears.
        if (expected[k] == 0)
            QCOMPARE(seen.value(kFaultKinds[k]), 0);
    }
}

void TestFaultPlan::scriptAppliesInOrderThenRunsClean() {
    const QList<Fault> script = {Fault::Drop,  Fault::Late,   Fault::None,  Fault::Split,
                                 Fault::Split, Fault::Garble, Fault::Silent};
    // A scripted plan takes no seed: it replays the list one fault per reply, where a None entry
    // passes that reply clean, and once the list is used up every later reply is clean.
    FaultPlan plan(script);
    for (Fault expected : script)
        QCOMPARE(plan.apply("%0000E5").fault, expected);
    for (int i = 0; i < 50; ++i)
        QCOMPARE(plan.apply("%0000E5").fault, Fault::None);
}

void TestFaultPlan::deliveryOfEachFault_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<int>>("pauses");
    QTest::addColumn<int>("silentMs");
    const QByteArray read = "%0000E5";
    // The expected pieces are drawn from the rows: Late keeps the whole reply but pauses it 80 ms,
    // while Drop and Silent send no piece at all and differ only in silentMs.
    QTest::newRow("none") << Fault::None << read << QList<QByteArray>{read} << QList<int>{0} << 0;
    QTest::newRow("drop") << Fault::Drop << read << QList<QByteArray>{} << QList<int>{} << 0;
    QTest::newRow("late") << Fault::Late << read << QList<QByteArray>{read} << QList<int>{80} << 0;
    QTest::newRow("silent") << Fault::Silent << read << QList<QByteArray>{} << QList<int>{} << 150;
    // An acknowledgement is one character: there is nothing to split.
    QTest::newRow("split acknowledgement")
        << Fault::Split << QByteArray("%") << QList<QByteArray>{"%"} << QList<int>{0} << 0;
}

void TestFaultPlan::deliveryOfEachFault() {
    QFETCH(Fault, fault);
    QFETCH(QByteArray, reply);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<int>, pauses);
    QFETCH(int, silentMs);
    // The second argument is the silence length; only the "silent" row expects these 150 ms back,
    // and every other fault reports 0.
    FaultPlan plan({fault}, 150);
    const Delivery delivery = plan.apply(reply);
    QCOMPARE(delivery.fault, fault);
    QList<QByteArray> gotPieces;
    QList<int> gotPauses;
    for (const auto& piece : delivery.pieces) {
        gotPieces << piece.bytes;
        gotPauses << piece.pauseMs;
    }
    QCOMPARE(gotPieces, pieces);
    QCOMPARE(gotPauses, pauses);
    QCOMPARE(delivery.silentMs, silentMs);
}

void TestFaultPlan::garbleChangesExactlyOneCharacter() {
    const QByteArray reply = "%12345678C9";
    const int replies = 300;
    // A script of 300 Garble entries, so every apply() in the loop garbles.
    FaultPlan plan(QList<Fault>(replies, Fault::Garble));
    QSet<int> positions;
    QSet<QByteArray> variants;
    for (int i = 0; i < replies; ++i) {
        const Delivery d = plan.apply(reply);
        QCOMPARE(d.pieces.size(), 1);
        QCOMPARE(d.pieces[0].pauseMs, 0);
        const QByteArray garbled = d.pieces[0].bytes;
        QCOMPARE(garbled.size(), reply.size());
        QList<int> changed;
        for (int at = 0; at < reply.size(); ++at) {
            if (garbled[at] != reply[at])
                changed << at;
        }
        // Exactly one byte must differ and the length must stay the same, so a garble never
        // inserts, deletes or touches two places.
        QCOMPARE(changed.size(), 1);
        QVERIFY(isPrintable(garbled[changed[0]]));
        positions << changed[0];
        variants << garbled;
    }
    // Every position is hit sooner or later, the leading "%" included.
    QCOMPARE(positions.size(), reply.size());
    QVERIFY(variants.size() > 100);
}

void TestFaultPlan::splitCutsTheReplyInTwo() {
    const QByteArray reply = "%12345678C9";
    const int replies = 200;
    // Each of the 200 replies is split. For an 11-character reply the cut can fall after 1 to 10
    // characters, and all 10 cut sizes must turn up.
    FaultPlan plan(QList<Fault>(replies, Fault::Split));
    QSet<int> cuts;
    for (int i = 0; i < replies; ++i) {
        const Delivery d = plan.apply(reply);
        QCOMPARE(d.pieces.size(), 2);
        QVERIFY(!d.pieces[0].bytes.isEmpty());
        QVERIFY(!d.pieces[1].bytes.isEmpty());
        QCOMPARE(d.pieces[0].bytes + d.pieces[1].bytes, reply);
        QCOMPARE(d.pieces[0].pauseMs, 0);
        // The first piece goes out at once and the second 30 ms later, which is the delay the
        // endpoint test "split" expects as the earliest arrival.
        QCOMPARE(d.pieces[1].pauseMs, 30);
        cuts << int(d.pieces[0].bytes.size());
    }
    QCOMPARE(cuts.size(), reply.size() - 1);
}

void TestFaultPlan::parsesFaultText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("rates");
    QTest::addColumn<int>("silentMs");
    // Kinds not named in the text come back as 0, and silentms defaults to 2000. Keys may come in
    // any order with spaces around them, and a rate of exactly 1 is accepted.
    QTest::newRow("all kinds") << "drop=0.05,garble=0.02,split=0.1,late=0.05,silent=0.001"
                               << QList<double>{0.05, 0.02, 0.1, 0.05, 0.001} << 2000;
    QTest::newRow("empty: clean line") << "" << QList<double>{0, 0, 0, 0, 0} << 2000;
    QTest::newRow("any order, spaces")
        << " late = 0.5 , drop=0.25" << QList<double>{0.25, 0, 0, 0.5, 0} << 2000;
    QTest::newRow("silence length")
        << "silent=0.01,silentms=500" << QList<double>{0, 0, 0, 0, 0.01} << 500;
    QTest::newRow("certain drop") << "drop=1" << QList<double>{1, 0, 0, 0, 0} << 2000;
}

void TestFaultPlan::parsesFaultText() {
    QFETCH(QString, text);
    QFETCH(QList<double>, rates);
    QFETCH(int, silentMs);
    QString error;
    const std::optional<FaultRates> parsed = FaultPlan::parseRates(text, &error);
    // The error text is only read on failure, where it becomes the test's message.
    QVERIFY2(parsed.has_value(), qPrintable(error));
    const QList<double> got = {parsed->drop, parsed->garble, parsed->split, parsed->late,
                               parsed->silent};
    QCOMPARE(got, rates);
    QCOMPARE(parsed->silentMs, silentMs);
}

void TestFaultPlan::refusesBadFaultText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentions");
    // Each complaint names what to fix.
    const struct {
        const char* name;
        const char* text;
        const char* mentions;
    } rows[] = {
        {"no value", "drop", "drop"},
        {"empty value", "drop=", "drop"},
        {"not a number", "drop=often", "often"},
        {"negative", "garble=-0.1", "garble"},
        {"above one", "split=1.5", "split"},
        {"not a number at all", "late=nan", "late"},
        {"unknown kind", "flood=0.1", "flood"},
        {"given twice", "drop=0.1,drop=0.2", "drop"},
        {"sum above one", "drop=0.6,late=0.6", "1.2"},
        {"empty item", "drop=0.1,,late=0.1", "empty"},
        {"trailing comma", "drop=0.1,", "empty"},
        {"two equals signs", "drop=0.1=0.2", "drop"},
        {"zero silence", "silentms=0", "silentms"},
        {"fractional silence", "silentms=1.5", "silentms"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.text) << QString::fromLatin1(r.mentions);
}

void TestFaultPlan::refusesBadFaultText() {
    QFETCH(QString, text);
    QFETCH(QString, mentions);
    QString error;
    QVERIFY(!FaultPlan::parseRates(text, &error).has_value());
    // A refusal must always explain itself; a bare empty optional with no message fails here.
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(mentions), qPrintable(error));
}

// Returns qExec's result, nonzero when any slot failed; main adds these results for all test
// groups.
int runFaultPlanTests(int argc, char** argv) {
    TestFaultPlan tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_faultplan.moc"
