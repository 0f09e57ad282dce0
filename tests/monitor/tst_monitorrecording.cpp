#include "channels.h"
#include "monitorrecording.h"
#include "pollingrig.h"
#include "smalldisk.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// The raw words put in the drive's registers, and what the page shows for them.
struct Reading {
    int address;
    QList<quint16> words; // two for a 32-bit register
    const char* shown;
};

const Reading kReadings[kChannelCount] = {
    {0x02, {0x8000}, "-6000.00"},
    {0x03, {0x6000}, "300.00"},
    {0x15, {1234}, "123.40"},
    {0x16, {5}, "0.50"},
    {0x17, {0}, "0.00"},
    {0x05, {0x4000}, "3000.00"},
    {0x0A, {511}, "10.50"},
    {0x0B, {0xFE01}, "-10.50"},
    {0x0D, {0x2000}, "1500.00"},
    {0x0E, {0x3000}, "150.00"},
    {0x0F, {0xD000}, "-150.00"},
    {0x06, {0xFFFF, 0xFFFF}, "-1"},
    {0x08, {0x0001, 0x0001}, "65537"},
    {0x13, {0x0010, 0x0010}, "1048592"},
};

QList<QByteArray> FileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class MonitorRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_rig.reset(); }

    void headerAndOneRowPerCompletedRoundAsThePageShowsThem();
    void onlyARegularFileIsRecordedInto_data();
    void onlyARegularFileIsRecordedInto();
    void startOnADiskThatRefusesFailsWithTheReason_data();
    void startOnADiskThatRefusesFailsWithTheReason();
    void fullDiskEndsTheRecordingOnceAndKeepsWholeRows();

private:
    // Starts a recording whose rows are stamped one second apart.
    std::unique_ptr<MonitorRecording> recordingOnAClock();
    // Runs the polling until `rounds` more monitor rounds are complete.
    bool runRounds(int rounds);

    std::unique_ptr<PollingRig> m_rig;
};

void MonitorRecordingTest::init() {
    m_rig = std::make_unique<PollingRig>();
    for (const Reading& reading : kReadings)
        for (int i = 0; i < reading.words.size(); ++i)
            m_rig->model.setWord(reading.address + i, reading.words.at(i));
    m_rig->polling.start();
    QVERIFY(m_rig->finishVersionRead());
}

std::unique_ptr<MonitorRecording> MonitorRecordingTest::recordingOnAClock() {
    auto seconds = std::make_shared<int>(0);
    const QDateTime start(QDate(2026, 5, 1), QTime(10, 0, 0, 123));
    auto recording = std::make_unique<MonitorRecording>(
        [start, seconds] { return start.addSecs((*seconds)++); });
    QObject::connect(&m_rig->polling, &StatusPolling::monitorRoundCompleted, recording.get(),
                     &MonitorRecording::record);
    return recording;
}

bool MonitorRecordingTest::runRounds(int rounds) {
    QSignalSpy completed(&m_rig->polling, &StatusPolling::monitorRoundCompleted);
    for (int tick = 0; tick < 40 * rounds && completed.count() < rounds; ++tick)
        m_rig->tick1();
    return completed.count() == rounds;
}

void MonitorRecordingTest::headerAndOneRowPerCompletedRoundAsThePageShowsThem() {
    m_rig->setBoxChecked(4, false); // channel 3 is not shown
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("記錄.csv"));
    const auto recording = recordingOnAClock();
    QCOMPARE(recording->start(path), std::nullopt);
    QVERIFY(recording->recording());
    QVERIFY(runRounds(2));
    // A round under way adds nothing.
    for (int tick = 0; tick < 10; ++tick)
        m_rig->tick1();
    QCOMPARE(recording->rows(), 2);

    QStringList values;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        values << (channel == 3 ? QString() : QString::fromUtf8(kReadings[channel].shown));
        if (channel != 3)
            QCOMPARE(m_rig->values.value(channel), values.last()); // the page's own text
    }
    const QList<QByteArray> lines = FileLines(path);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0),
             QByteArray("\xEF\xBB\xBF") +
                 QStringLiteral("時間,現在速度值 [rpm],現在扭力 [%],回生負荷率 [%],實效負荷率 [%],"
                                "最高負荷率 [%],速度指令值 [rpm],速度指令電壓 [V],扭力指令電壓 [V],"
                                "外部限制速度 [rpm],外部限制扭力(正) [%],外部限制扭力(負) [%],"
                                "位置偏差累積量 [pulse],指令脈波累積量 [pulse],"
                                "編碼器脈波累積量 [pulse]\r")
                     .toUtf8());
    const QStringList times = {"2026-05-01T10:00:00.123", "2026-05-01T10:00:01.123"};
    for (int row = 0; row < 2; ++row)
        QCOMPARE(lines.at(row + 1),
                 (QStringList{times.at(row)} + values).join(QLatin1Char(',')).toUtf8() + '\r');

    // Stopped, the file keeps its rows and takes no more.
    recording->stop();
    QVERIFY(!recording->recording());
    QVERIFY(runRounds(1));
    QCOMPARE(FileLines(path).size(), 3);
}

void MonitorRecordingTest::onlyARegularFileIsRecordedInto_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("device") << "/dev/full";
    QTest::newRow("folder") << "folder";
}

// A pipe would hold the program until someone reads it; a device or a folder
// is no place for a recording.
void MonitorRecordingTest::onlyARegularFileIsRecordedInto() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = kind;
    int reader = -1;
    if (kind == QLatin1String("pipe")) {
        path = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // With a reader there, opening the pipe would not hold the test.
        reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    } else if (kind == QLatin1String("folder")) {
        path = dir.path();
    }
    MonitorRecording recording;
    const std::optional<QString> reason = recording.start(path);
    if (reader >= 0)
        ::close(reader);
    QVERIFY(reason);
    QVERIFY2(reason->startsWith(QStringLiteral("這不是一般檔案")), qPrintable(*reason));
    QVERIFY(!recording.recording());
}

void MonitorRecordingTest::startOnADiskThatRefusesFailsWithTheReason_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder gone") << false << "找不到這個檔案或裝置（";
    QTest::newRow("read-only disk") << true << "檔案系統是唯讀的（";
}

void MonitorRecordingTest::startOnADiskThatRefusesFailsWithTheReason() {
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("gone/rec.csv"));
    SmallDisk disk;
    if (readOnly) {
        if (!disk.mounted)
            QSKIP("cannot mount a 16 KB tmpfs here (the test needs root)");
        QVERIFY(disk.remountReadOnly());
        path = disk.path(QStringLiteral("rec.csv"));
    }
    MonitorRecording recording;
    const std::optional<QString> error = recording.start(path);
    QVERIFY(error);
    QVERIFY2(error->startsWith(reason), qPrintable(*error));
    QVERIFY(!recording.recording());
}

// The first row that does not fit ends the recording with one report; the
// file keeps the header and every whole row, without the row cut short.
void MonitorRecordingTest::fullDiskEndsTheRecordingOnceAndKeepsWholeRows() {
    SmallDisk disk;
    if (!disk.mounted)
        QSKIP("cannot mount a 16 KB tmpfs here (the test needs root)");
    const QString path = disk.path(QStringLiteral("rec.csv"));
    const auto recording = recordingOnAClock();
    QCOMPARE(recording->start(path), std::nullopt);
    disk.fill();
    QSignalSpy failed(recording.get(), &MonitorRecording::failed);
    QSignalSpy changed(recording.get(), &MonitorRecording::changed);
    MonitorRound round;
    round.values.fill(QStringLiteral("-6000.00"));
    for (int i = 0; i < 2000 && recording->recording(); ++i)
        recording->record(round);
    QVERIFY(!recording->recording());
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.first().first().toString().startsWith(QStringLiteral("磁碟空間不足（")),
             qPrintable(failed.first().first().toString()));
    const int rows = recording->rows();
    QCOMPARE(changed.count(), rows + 1); // each row, then the end

    // Later rounds neither write nor report.
    const qint64 size = QFileInfo(path).size();
    recording->record(round);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(QFileInfo(path).size(), size);
    const QList<QByteArray> lines = FileLines(path);
    QCOMPARE(lines.size(), 1 + rows);
    for (int line = 1; line < lines.size(); ++line) {
        QVERIFY(lines.at(line).endsWith('\r'));
        QCOMPARE(lines.at(line).count(','), kChannelCount);
    }
}

QTEST_GUILESS_MAIN(MonitorRecordingTest)
#include "tst_monitorrecording.moc"
