// Read-all and write-all against a simulated drive that answers late, in
// pieces or whole, and misbehaves about once in twenty replies: the file must
// equal the drive and the drive must end up equal to the file, every time.
// Also drives slower than the line's first reply window, drives that answer
// every request (repeats too) one after another, and adapters that echo the
// requests: there a transfer may end with a failure, but never complete with
// a wrong file or a wrong drive.

#include "frames.h"
#include "parameterfile.h"
#include "simline.h"
#include "transfers.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr double kOneInTwenty = 0.05;
constexpr int kSeeds = 3;
constexpr qint64 kLimitMs = 600'000;
// Up to this latency every transfer must complete.
constexpr int kLatencyMs = 40;

struct MatrixRig : SimLine, TransferView {
    MatrixRig(const sim::Latency& latency, const sim::FaultRates& rates, quint32 seed)
        : SimLine(latency, rates, seed) {
        line.IsConnected = true;
    }

    void showTransferDialog() override {}
    void hideTransferDialog() override {}
    void setTransferLabel(const QString&) override {}
    void setTransferBar(int, int) override {}
    void setTransferList(const QString&) override {}
    void hideProgress() override {}
    void sequenceStateChanged() override {}

    QTimer polling;
    ReadAll readAll{line, engine, tables, polling, prompter, *this};
    WriteAll writeAll{line, engine, tables, polling, prompter, *this};
};

sim::FaultRates ratesFor(const QString& fault) {
    sim::FaultRates rates;
    if (fault == QLatin1String("drop"))
        rates.drop = kOneInTwenty;
    else if (fault == QLatin1String("garble")) {
        // Half of them still look like a valid reply.
        rates.garble = kOneInTwenty / 2;
        rates.hexgarble = kOneInTwenty / 2;
    } else if (fault == QLatin1String("duplicate"))
        rates.duplicate = kOneInTwenty;
    else if (fault == QLatin1String("stray"))
        rates.stray = kOneInTwenty;
    return rates;
}

// Neighbouring registers never hold the same value, so a value taken for the
// wrong register shows.
quint16 valueOf(int address, quint32 seed, quint16 salt) {
    return quint16((address * 0x9E37u + seed * 0x3C6Fu + salt) & 0xFFFF);
}

QStringList wrongRegisters(const sim::RegisterModel& model, const ParameterFile& file) {
    QStringList wrong;
    for (int k = 1; k <= 128; ++k) {
        const int address = 0x2F + k;
        const QString drive = PadLeftZeros(QString::number(model.word(address), 16).toUpper(), 4);
        if (file.FileValues[k].toUpper() != drive)
            wrong << QStringLiteral("%1: file %2, drive %3")
                         .arg(address, 2, 16)
                         .arg(file.FileValues[k], drive);
    }
    return wrong;
}

} // namespace

class FaultMatrixTest : public QObject {
    Q_OBJECT
private slots:
    void transfers_data();
    void transfers();
};

void FaultMatrixTest::transfers_data() {
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<int>("seeds");
    const char* const faults[] = {"", "drop", "garble", "duplicate", "stray"};
    for (int latency : {0, 5, 15, 40})
        for (bool whole : {false, true})
            for (const char* fault : {"drop", "garble", "duplicate", "stray"})
                QTest::addRow("%d ms %s %s", latency, whole ? "whole" : "per character", fault)
                    << latency << whole << QString::fromLatin1(fault) << true << false << false
                    << kSeeds;
    // One register per 20 ms tick against a slow adapter: the drive answers
    // after the next tick has come.
    for (int latency : {5, 15, 40})
        QTest::addRow("%d ms whole, clean line, one register per tick", latency)
            << latency << true << QString() << false << false << false << kSeeds;
    // Slower than the first reply window; the drive answers repeats too,
    // preparing replies side by side or busy with one after another.
    for (int latency : {150, 300})
        for (bool busy : {false, true})
            for (const char* fault : faults)
                QTest::addRow("%d ms %s %s", latency, busy ? "busy" : "side by side",
                              *fault ? fault : "clean")
                    << latency << false << QString::fromLatin1(fault) << true << busy << false << 2;
    QTest::addRow("150 ms busy, clean line, one register per tick")
        << 150 << false << QString() << false << true << false << 1;
    // An adapter that echoes every request.
    for (int latency : {0, 150})
        for (const char* fault : faults)
            QTest::addRow("%d ms busy, echo, %s", latency, *fault ? fault : "clean")
                << latency << (latency == 0) << QString::fromLatin1(fault) << true << true << true
                << 2;
}

void FaultMatrixTest::transfers() {
    QFETCH(int, latencyMs);
    QFETCH(bool, whole);
    QFETCH(QString, fault);
    QFETCH(bool, fast);
    QFETCH(bool, busy);
    QFETCH(bool, echo);
    QFETCH(int, seeds);
    QTemporaryDir dir;
    for (quint32 seed = 1; seed <= quint32(seeds); ++seed) {
        sim::Latency latency;
        latency.delayMs = latencyMs;
        latency.jitterMs = latencyMs / 5;
        latency.usbLatencyMs = whole ? 16 : 0;
        latency.busy = busy ? 1 : 0;
        latency.echo = echo ? 1 : 0;
        MatrixRig rig(latency, ratesFor(fault), seed);
        rig.readAll.setFast(fast);
        rig.writeAll.setFast(fast);
        const auto tick3 = fast ? std::function<void()>() : [&rig] { rig.readAll.Timer3_Timer(); };
        const auto tick2 = fast ? std::function<void()>() : [&rig] { rig.writeAll.Timer2_Timer(); };
        for (int a = 0x30; a <= 0xAF; ++a)
            rig.model.setWord(a, valueOf(a, seed, 0));

        const QString readPath = dir.filePath(QStringLiteral("read%1.HDT").arg(seed));
        rig.prompter.fileAnswers = {readPath};
        rig.readAll.Read_Click();
        QVERIFY(rig.run([&] { return !rig.readAll.running(); }, kLimitMs, tick3));
        const ParameterFileResult read = ReadParameterFile(readPath);
        // A transfer that gave up has said so and saved nothing.
        if (!rig.prompter.messages.isEmpty()) {
            if (qEnvironmentVariableIsSet("MATRIX_DEBUG"))
                qWarning() << "read-all gave up:" << rig.prompter.messages.last().text;
            QVERIFY(!read.file);
            QVERIFY(latencyMs > kLatencyMs && !fault.isEmpty());
            continue;
        }
        QVERIFY2(read.file, qPrintable(read.error));
        const QStringList wrongRead = wrongRegisters(rig.model, *read.file);
        QVERIFY2(wrongRead.isEmpty(), qPrintable(wrongRead.join(QStringLiteral("; "))));
        if (echo)
            QCOMPARE(rig.engine.counters().echoes, rig.engine.counters().requests);

        for (int k = 1; k <= 128; ++k)
            rig.tables.RegisterTable[k].ValueText =
                PadLeftZeros(QString::number(valueOf(0x2F + k, seed, 0x5A5A), 16).toUpper(), 4);
        const QString writePath = dir.filePath(QStringLiteral("write%1.HDT").arg(seed));
        QVERIFY(!WriteParameterFile(writePath, FormatParameterFile(writePath, rig.tables, {})));
        rig.prompter.fileAnswers = {writePath};
        rig.prompter.confirmAnswers = {true, true, true, true};
        rig.writeAll.Write_Click();
        QVERIFY(rig.run([&] { return !rig.writeAll.running(); }, kLimitMs, tick2));
        const QStringList wrongWritten = wrongRegisters(rig.model, rig.writeAll.File);
        if (!rig.prompter.messages.isEmpty() && latencyMs > kLatencyMs && !fault.isEmpty())
            continue;
        QVERIFY2(wrongWritten.isEmpty(), qPrintable(wrongWritten.join(QStringLiteral("; "))));

        QVERIFY2(rig.prompter.messages.isEmpty(), qPrintable(rig.prompter.messages.value(0).text));
        if (!fault.isEmpty())
            QVERIFY2(rig.faulted >= 5, "the faults really happened");
    }
}

QTEST_GUILESS_MAIN(FaultMatrixTest)
#include "tst_faultmatrix.moc"
