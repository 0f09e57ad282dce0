/*
 * Checks the simulated drive's register model only through word, long32, setWord, advanceTo and
 * versionText. Preset parameter words must lie in the ranges the parameter pages accept, and
 * settings must not move with time. The version registers must spell the version text. Monitor
 * words must change with the time given: counters climb and carry, the speed swings smoothly, and
 * every value stays in range. Each test builds its own model, so no state passes between tests.
 * stateDependsOnlyOnTheTimeGiven requires the result of advanceTo to depend on the time alone,
 * whatever calls came before.
 */
#include "simtests.h"

#include "registermodel.h"

#include <QtTest>

using sim::RegisterModel;

namespace {

// Reads a register as two's complement: 0xF830 is above 0x7FFF, so it gives 63536 - 65536 = -2000,
// while 0x03E8 stays 1000.
int signedWord(quint16 w) {
    return w > 0x7FFF ? int(w) - 0x10000 : int(w);
}

// Two-register parameters split in decimal: high * 10000 + low, each half signed.
int decimalPair(const RegisterModel& model, int lowAddress) {
    // The word after lowAddress holds the high half. High 5 and low 1234 give 51234; high -5
    // (0xFFFB) and low -1234 give -51234.
    return signedWord(model.word(lowAddress + 1)) * 10000 + signedWord(model.word(lowAddress));
}

} // namespace

// Each slot with a _data partner runs once per row added there, and QFETCH reads that row's
// columns.
class TestRegisterModel : public QObject {
    Q_OBJECT
private slots:
    void parametersStayInTheirRanges_data();
    void parametersStayInTheirRanges();
    void splitParametersStayInTheirRanges_data();
    void splitParametersStayInTheirRanges();
    void presetsTheToolRelatesTo_data();
    void presetsTheToolRelatesTo();
    void alarmHistoryHoldsKnownCodes();
    void versionRegistersSpellTheVersion();
    void longValueJoinsLowAndHighWord();
    void countersCountUpWithTime_data();
    void countersCountUpWithTime();
    void countersCarryIntoTheHighWord_data();
    void countersCarryIntoTheHighWord();
    void monitorValuesStayInRange_data();
    void monitorValuesStayInRange();
    void speedFollowsASlowSwing();
    void peakLoadIsNeverBelowEffectiveLoad();
    void stateDependsOnlyOnTheTimeGiven();
};

// The ranges the parameter pages accept; a preset outside them would be
// refused when the user reads a page and confirms it unchanged.
void TestRegisterModel::parametersStayInTheirRanges_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    const struct {
        int address, lowest, highest;
    } rows[] = {
        {0x31, 0, 4},        {0x32, 0, 7},        {0x33, 1, 63},       {0x34, 0, 3000},
        {0x35, 0, 1},        {0x36, 0, 1},        {0x37, 0, 300},      {0x38, -300, 0},
        {0x39, 0, 1000},     {0x3B, 0, 1},        {0x3C, 0, 10000},    {0x3D, 30, 300},
        {0x3E, -9999, 9999}, {0x3F, -2000, 2000}, {0x40, 0, 15},       {0x41, 0, 1},
        {0x42, 0, 2},        {0x43, 1, 9999},     {0x44, 1, 9999},     {0x45, 0, 150},
        {0x46, 10, 1000},    {0x47, 1, 1000},     {0x48, 0, 3000},     {0x49, 100, 5000},
        {0x4A, -9999, 9999}, {0x4B, 0, 2},        {0x56, 0, 500},      {0x57, 0, 100},
        {0x58, 0, 9999},     {0x59, 0, 3000},     {0x5A, 0, 3000},     {0x5B, 0, 3000},
        {0x5C, -3000, 3000}, {0x5D, -3000, 3000}, {0x5E, -3000, 3000},
    };
    // Row names are the address in two hex digits, such as 0x3B. Addresses 0x4C through 0x55 hold
    // five two-word values, which splitParametersStayInTheirRanges checks instead.
    for (const auto& r : rows)
        QTest::addRow("0x%02X", r.address) << r.address << r.lowest << r.highest;
}

void TestRegisterModel::parametersStayInTheirRanges() {
    QFETCH(int, address);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    const RegisterModel model;
    // Every word is read as signed, so rows with negative bounds such as 0x38 (-300..0) work. On
    // an unsigned row, a word above 0x7FFF comes out negative and fails the lower bound.
    const int value = signedWord(model.word(address));
    QVERIFY2(value >= lowest && value <= highest, qPrintable(QString::number(value)));
}

void TestRegisterModel::splitParametersStayInTheirRanges_data() {
    QTest::addColumn<int>("lowAddress");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::newRow("gear numerator 0x4C") << 0x4C << 1 << 50000;
    QTest::newRow("gear denominator 0x4E") << 0x4E << 1 << 50000;
    QTest::newRow("in-position window 0x50") << 0x50 << 0 << 50000;
    QTest::newRow("forward limit 0x52") << 0x52 << 1 << 500000;
    QTest::newRow("reverse limit 0x54") << 0x54 << -500000 << -1;
}

void TestRegisterModel::splitParametersStayInTheirRanges() {
    QFETCH(int, lowAddress);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    const RegisterModel model;
    // The low half is four decimal digits at most, with the sign of the whole.
    const int low = signedWord(model.word(lowAddress));
    // Strictly inside ±9999, so that the join in decimalPair cannot be read two ways.
    QVERIFY(low > -10000 && low < 10000);
    const int value = decimalPair(model, lowAddress);
    QVERIFY2(value >= lowest && value <= highest, qPrintable(QString::number(value)));
    // A zero low half may go with either sign. Otherwise its sign must match the whole: -51234
    // must be stored as -5 and -1234, not as -6 and 8766, although both pairs join to the same
    // number.
    QVERIFY(low == 0 || (low < 0) == (value < 0));
}

void TestRegisterModel::presetsTheToolRelatesTo_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("expected");
    QTest::newRow("control mode: speed") << 0x30 << 0x0000;
    QTest::newRow("speed command 1: 1000 rpm") << 0x5C << 0x03E8;
    QTest::newRow("speed command 2: 1500 rpm") << 0x5D << 0x05DC;
    // The column holds the raw unsigned pattern that word() returns; 0xF830 is -2000 only when
    // read as signed.
    QTest::newRow("speed command 3: -2000 rpm") << 0x5E << 0xF830;
    QTest::newRow("no current alarm") << 0x10 << 0x0000;
}

void TestRegisterModel::presetsTheToolRelatesTo() {
    QFETCH(int, address);
    QFETCH(int, expected);
    RegisterModel model;
    QCOMPARE(model.word(address), quint16(expected));
    // Time moves the monitor values, never the settings.
    model.advanceTo(123456);
    QCOMPARE(model.word(address), quint16(expected));
}

void TestRegisterModel::alarmHistoryHoldsKnownCodes() {
    const RegisterModel model;
    const QList<int> codesWithText = {1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 14};
    for (int address = 0x80; address <= 0x84; ++address) {
        const quint16 w = model.word(address);
        // Each history word packs two alarm codes, one per byte, and both must be in the list. A
        // zero byte is not in the list, so an empty slot fails. The failure message names the
        // address in hex.
        QVERIFY2(codesWithText.contains(w & 0xFF), qPrintable(QString::number(address, 16)));
        QVERIFY2(codesWithText.contains(w >> 8), qPrintable(QString::number(address, 16)));
    }
}

void TestRegisterModel::versionRegistersSpellTheVersion() {
    const RegisterModel model;
    QByteArray text;
    for (int address = 0xA8; address <= 0xAE; ++address) {
        // High byte first: the seven words 0xA8..0xAE give fourteen characters, which matches the
        // expected text with its two trailing spaces.
        text += char(model.word(address) >> 8);
        text += char(model.word(address) & 0xFF);
    }
    QCOMPARE(text, QByteArray("QX-SIM V1.00  "));
    QCOMPARE(model.versionText(), QStringLiteral("QX-SIM V1.00  "));
    // The raw registers, versionText() and kVersionText must all agree.
    QCOMPARE(QByteArray(RegisterModel::kVersionText), text);
}

void TestRegisterModel::longValueJoinsLowAndHighWord() {
    RegisterModel model;
    model.setWord(0x06, 0x5678);
    model.setWord(0x07, 0x1234);
    // long32 puts the word at the given address low and the next word high: 0x1234 << 16 | 0x5678.
    QCOMPARE(model.long32(0x06), quint32(0x12345678));
    model.setWord(0x13, 0xFFFF);
    model.setWord(0x14, 0x0001);
    // The low word 0xFFFF must join without sign extension, giving 0x0001FFFF.
    QCOMPARE(model.long32(0x13), quint32(0x0001FFFF));
}

void TestRegisterModel::countersCountUpWithTime_data() {
    QTest::addColumn<int>("address");
    QTest::newRow("position deviation 0x06") << 0x06;
    QTest::newRow("command pulses 0x08") << 0x08;
    QTest::newRow("encoder pulses 0x13") << 0x13;
}

void TestRegisterModel::countersCountUpWithTime() {
    QFETCH(int, address);
    RegisterModel model;
    quint32 previous = model.long32(address);
    const quint32 atStart = previous;
    // 240 steps of 500 ms over two minutes. Each reading must be at least the previous one, and
    // the last must be strictly above the start.
    for (qint64 ms = 500; ms <= 120000; ms += 500) {
        model.advanceTo(ms);
        const quint32 now = model.long32(address);
        QVERIFY2(now >= previous, qPrintable(QStringLiteral("fell back at %1 ms").arg(ms)));
        previous = now;
    }
    QVERIFY(previous > atStart);
}

void TestRegisterModel::countersCarryIntoTheHighWord_data() {
    // Reuses the three counter rows, so both tests cover the same addresses.
    countersCountUpWithTime_data();
}

// After an hour and more every counter has passed 65535: the count must go
// on in the high word rather than wrap in the low one.
void TestRegisterModel::countersCarryIntoTheHighWord() {
    QFETCH(int, address);
    RegisterModel model;
    // 4000000 ms is 66 min 40 s.
    model.advanceTo(4000000);
    const quint32 before = model.long32(address);
    QVERIFY(model.word(address + 1) != 0);
    QVERIFY(before > 0xFFFF);
    // A minute later the count must still rise, past the carry into the high word.
    model.advanceTo(4060000);
    QVERIFY(model.long32(address) > before);
}

void TestRegisterModel::monitorValuesStayInRange_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    // Raw units: 32768 is 6000 rpm, 24576 is 300 %, 511 is 10.5 V, loads in tenths of %.
    QTest::newRow("speed 0x02") << 0x02 << -32767 << 32767;
    QTest::newRow("torque 0x03") << 0x03 << -24576 << 24576;
    QTest::newRow("speed command 0x05") << 0x05 << -32767 << 32767;
    QTest::newRow("speed command voltage 0x0A") << 0x0A << -511 << 511;
    QTest::newRow("torque command voltage 0x0B") << 0x0B << -511 << 511;
    QTest::newRow("regeneration load 0x15") << 0x15 << 0 << 1000;
    QTest::newRow("effective load 0x16") << 0x16 << 0 << 1000;
    QTest::newRow("peak load 0x17") << 0x17 << 0 << 1000;
    // 0x1FFF is thirteen bits set and 0xFF is eight, one bit per signal.
    QTest::newRow("inputs 0x11, 13 signals") << 0x11 << 0 << 0x1FFF;
    QTest::newRow("outputs 0x12, 8 signals") << 0x12 << 0 << 0xFF;
}

void TestRegisterModel::monitorValuesStayInRange() {
    QFETCH(int, address);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    RegisterModel model;
    // Only rows with a negative lower bound are read as signed. The loads and bit fields are read
    // unsigned, so a word above 0x7FFF shows as a large value and fails the upper bound.
    const bool isSigned = lowest < 0;
    // 481 samples, 125 ms apart, over one minute.
    for (qint64 ms = 0; ms <= 60000; ms += 125) {
        model.advanceTo(ms);
        const int value = isSigned ? signedWord(model.word(address)) : model.word(address);
        QVERIFY2(value >= lowest && value <= highest,
                 qPrintable(QStringLiteral("%1 at %2 ms").arg(value).arg(ms)));
    }
}

// Charts should show a smooth curve through both directions of rotation.
void TestRegisterModel::speedFollowsASlowSwing() {
    RegisterModel model;
    const int smallStep = 32768 / 20; // 300 rpm in a quarter second is plenty
    bool forward = false;
    bool reverse = false;
    int previous = signedWord(model.word(0x02));
    for (qint64 ms = 250; ms <= 60000; ms += 250) {
        model.advanceTo(ms);
        const int speed = signedWord(model.word(0x02));
        // A change of 1638 raw or more between samples 250 ms apart fails.
        QVERIFY2(qAbs(speed - previous) < smallStep, qPrintable(QString::number(ms)));
        // Each direction must pass ±1000 raw at least once in the minute. At 32768 per 6000 rpm,
        // that is about ±183 rpm.
        forward |= speed > 1000;
        reverse |= speed < -1000;
        previous = speed;
    }
    QVERIFY(forward);
    QVERIFY(reverse);
}

void TestRegisterModel::peakLoadIsNeverBelowEffectiveLoad() {
    RegisterModel model;
    for (qint64 ms = 0; ms <= 60000; ms += 100) {
        model.advanceTo(ms);
        // Both loads are unsigned tenths of a percent in 0..1000, so the raw words compare
        // directly.
        QVERIFY2(model.word(0x17) >= model.word(0x16), qPrintable(QString::number(ms)));
    }
}

void TestRegisterModel::stateDependsOnlyOnTheTimeGiven() {
    RegisterModel stepped;
    // The times go forward, then back, and end at 12345. Any state kept from earlier calls would
    // make stepped differ from direct.
    for (qint64 ms : {5000, 61000, 700, 12345})
        stepped.advanceTo(ms);
    RegisterModel direct;
    direct.advanceTo(12345);
    RegisterModel elsewhere;
    elsewhere.advanceTo(33333);
    bool differsAtOtherTime = false;
    // All 256 addresses must match. At least one must differ at 33333 ms; without that check, a
    // model that ignored time would pass.
    for (int address = 0; address < 0x100; ++address) {
        QCOMPARE(stepped.word(address), direct.word(address));
        differsAtOtherTime |= elsewhere.word(address) != direct.word(address);
    }
    QVERIFY(differsAtOtherTime);
}

int runRegisterModelTests(int argc, char** argv) {
    TestRegisterModel tests;
    // Returns the QTest::qExec result, which is nonzero when any test fails.
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_registermodel.moc"
