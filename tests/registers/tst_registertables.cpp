/*
 * Checks the register and monitor tables that BuildRegisterTables fills. Sampled entries are
 * compared field by field against expected address text, read frame, write prefix and name. Every
 * entry is also checked for field widths, for a read frame that ends in its checksum and matches
 * its address, and for which entries are unnamed or writable. The tables are built once into
 * m_tables in initTestCase and only read after that; the last test builds its own RegisterTables
 * to see that building clears values set earlier. It runs without a QApplication.
 */
#include "frames.h"
#include "registertables.h"

#include <QTest>

class RegisterTablesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test function, so every test below reads the same filled tables.
    void initTestCase() { BuildRegisterTables(m_tables); }
    void registerEntries_data();
    void registerEntries();
    void unnamedRegistersStillHaveFrames();
    void monitorEntries_data();
    void monitorEntries();
    void everyStoredFrameCarriesItsChecksum();
    void writeFramesAndValuesStartEmpty();

private:
    // After initTestCase fills it, the tests only read it: RegisterTable at indices 1–128 and
    // MonitorTable at 0–64.
    RegisterTables m_tables;
};

void RegisterTablesTest::registerEntries_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("addressText");
    QTest::addColumn<QString>("readFrame");
    QTest::addColumn<QString>("writePrefix");
    QTest::addColumn<QString>("name");
    // Register index and address go together as address = 0x2F + index: index 1 gives 0x30, 30
    // gives 0x4D and 128 gives 0xAF. Register address text is four hex digits and a trailing
    // space, where the monitor table uses an H suffix.
    QTest::newRow("first") << 1 << "0030 " << "R530EA" << "W530" << "CTRL_MODE";
    QTest::newRow("quote in name") << 2 << "0031 " << "R531EB" << "W531" << "D'A_MODE";
    // The frame's last two hex digits are the low byte of the ASCII sum of its first four
    // characters: R, 5, 3, F give 0x52 + 0x35 + 0x33 + 0x46 = 0x100, so 00.
    QTest::newRow("checksum 00") << 16 << "003F " << "R53F00" << "W53F" << "BRK_TIME";
    QTest::newRow("gear high") << 30 << "004D " << "R54DFF" << "W54D" << "NEW_P_NGEAR_H";
    QTest::newRow("name ends in a space") << 69 << "0074 " << "R574F2" << "W574" << "DB_V ";
    QTest::newRow("cpu") << 80 << "007F " << "R57F04" << "W57F" << "CPU_VAR";
    QTest::newRow("alarm history") << 81 << "0080 " << "R580EF" << "W580" << "ALMT_01";
    QTest::newRow("version start") << 121 << "00A8 " << "R5A800" << "W5A8" << "PRM_VAR_01";
    QTest::newRow("version end") << 127 << "00AE " << "R5AE0D" << "W5AE" << "PRM_VAR_CD";
    QTest::newRow("last") << 128 << "00AF " << "R5AF0E" << "W5AF" << "PRM_VAR_EF";
}

void RegisterTablesTest::registerEntries() {
    QFETCH(int, index);
    QFETCH(QString, addressText);
    QFETCH(QString, readFrame);
    QFETCH(QString, writePrefix);
    QFETCH(QString, name);
    // RegisterTable is indexed from 1 in every test here; index 0 is not read.
    const RegisterRecord& r = m_tables.RegisterTable[index];
    QCOMPARE(r.AddressText, addressText);
    QCOMPARE(r.ReadFrame, readFrame);
    QCOMPARE(r.WritePrefix, writePrefix);
    QCOMPARE(r.RegisterName, name);
}

void RegisterTablesTest::unnamedRegistersStillHaveFrames() {
    QList<int> unnamed;
    // Every register, named or not, must still have a 5-character address text, a 6-character read
    // frame and a 4-character write prefix.
    for (int i = 1; i <= 128; ++i) {
        const RegisterRecord& r = m_tables.RegisterTable[i];
        QCOMPARE(r.AddressText.size(), 5);
        QCOMPARE(r.ReadFrame.size(), 6);
        QCOMPARE(r.WritePrefix.size(), 4);
        if (r.RegisterName.isEmpty())
            unnamed << i;
    }
    // Indices 71–79 are addresses 0x76–0x7E and 86–120 are 0x85–0xA7. Comparing the lists also
    // requires them in ascending order with nothing extra.
    QList<int> expected;
    for (int i = 71; i <= 79; ++i)
        expected << i;
    for (int i = 86; i <= 120; ++i)
        expected << i;
    QCOMPARE(unnamed, expected);
}

void RegisterTablesTest::monitorEntries_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("addressText");
    QTest::addColumn<QString>("readFrame");
    QTest::addColumn<QString>("writePrefix");
    QTest::addColumn<QString>("name");
    // Monitor address text ends in H, and an empty write prefix marks a read-only entry.
    QTest::newRow("speed feedback") << 0 << "0002H" << "R502E9" << "" << "SPD_FB";
    QTest::newRow("load ratio") << 4 << "0017H" << "R517EF" << "" << "RMS_RATION";
    QTest::newRow("never polled") << 8 << "000CH" << "R50CFA" << "" << "E_SLMT_P";
    // A read frame that starts with L instead of R is checksummed the same way: 0x4C + 0x35 + 0x30
    // + 0x36 = 0xE7.
    QTest::newRow("32-bit pair 06") << 12 << "0006H" << "L506E7" << "" << "POS_ERR_L";
    QTest::newRow("high half") << 13 << "0007H" << "R507EE" << "" << "POS_ERR_H";
    QTest::newRow("32-bit pair 08") << 14 << "0008H" << "L508E9" << "" << "POS_CMD_L";
    QTest::newRow("first writable") << 16 << "005CH" << "R55CFF" << "W55C" << "SPD_COM_1";
    QTest::newRow("unnamed 44") << 22 << "0044H" << "R544EF" << "W544" << "";
    QTest::newRow("offset") << 27 << "004AH" << "R54AFC" << "W54A" << "SPD_OFFSET";
    // Each table keeps its own name for a register: 0x30 here has the same frames as
    // RegisterTable[1] but a differently spelled name.
    QTest::newRow("control mode") << 28 << "0030H" << "R530EA" << "W530" << "CTLR_MODE";
    QTest::newRow("checksum 00") << 29 << "003FH" << "R53F00" << "W53F" << "BRK_TIME";
    QTest::newRow("lower-case name") << 34 << "0035H" << "R535EF" << "W535" << "D_brake";
    QTest::newRow("brake switch") << 39 << "003BH" << "R53BFC" << "W53B" << "";
    QTest::newRow("torque filter") << 42 << "003CH" << "R53CFD" << "W53C" << "SMOOTH_TIME_TRQ";
    QTest::newRow("gear") << 51 << "004EH" << "R54E00" << "W54E" << "NEW_P_GEAR_L";
    QTest::newRow("last writable") << 61 << "0058H" << "R558F4" << "W558" << "P_SMOOTH_TIME";
    QTest::newRow("alarm") << 62 << "0010H" << "R510E8" << "" << "now_ALARM";
    QTest::newRow("inputs") << 63 << "0011H" << "R511E9" << "" << "DIN";
    QTest::newRow("outputs") << 64 << "0012H" << "R512EA" << "" << "DOUT";
}

void RegisterTablesTest::monitorEntries() {
    QFETCH(int, index);
    QFETCH(QString, addressText);
    QFETCH(QString, readFrame);
    QFETCH(QString, writePrefix);
    QFETCH(QString, name);
    const RegisterRecord& r = m_tables.MonitorTable[index];
    QCOMPARE(r.AddressText, addressText);
    QCOMPARE(r.ReadFrame, readFrame);
    QCOMPARE(r.WritePrefix, writePrefix);
    QCOMPARE(r.RegisterName, name);
}

void RegisterTablesTest::everyStoredFrameCarriesItsChecksum() {
    const auto check = [](const RegisterRecord& r) {
        // FrameChecksum gets the first four characters and must return the whole six-character
        // frame, those four followed by the two checksum digits.
        QCOMPARE(FrameChecksum(r.ReadFrame.left(4)), r.ReadFrame);
        // The frame reads the register its address text names.
        QCOMPARE(r.ReadFrame.mid(2, 2), r.AddressText.mid(2, 2));
        // A read-only entry has no write prefix. A writable one must name the same address, e.g.
        // W530 and 0030 both give 30.
        if (!r.WritePrefix.isEmpty())
            QCOMPARE(r.WritePrefix.mid(2), r.AddressText.mid(2, 2));
    };
    for (int i = 1; i <= 128; ++i)
        check(m_tables.RegisterTable[i]);
    int writable = 0;
    for (int i = 0; i <= 64; ++i) {
        check(m_tables.MonitorTable[i]);
        writable += m_tables.MonitorTable[i].WritePrefix.isEmpty() ? 0 : 1;
    }
    // 46 of the 65 monitor entries are writable. The row names above put the first writable entry
    // at 16 and the last at 61, and 61 − 16 + 1 = 46.
    QCOMPARE(writable, 46);
}

void RegisterTablesTest::writeFramesAndValuesStartEmpty() {
    // A fresh table, not m_tables, gets a value and a write frame before building. This shows that
    // BuildRegisterTables clears both instead of leaving them.
    RegisterTables tables;
    tables.RegisterTable[5].ValueText = QStringLiteral("1234");
    tables.MonitorTable[62].WriteFrame = QStringLiteral("W5...");
    BuildRegisterTables(tables);
    QVERIFY(tables.RegisterTable[5].ValueText.isEmpty());
    QVERIFY(tables.MonitorTable[62].WriteFrame.isEmpty());
}

QTEST_APPLESS_MAIN(RegisterTablesTest)
#include "tst_registertables.moc"
