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
    void roundWithoutARecordedValueWritesNoRow();
    void channelsAreReadOnEveryPageOnlyWhileAsked_data();
    void channelsAreReadOnEveryPageOnlyWhileAsked();
    void directReadTakesTheLineFromARoundUnderWay();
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
    m_rig->setBoxChecked(4, false); // channel 3 is not shown, nor recorded
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("記錄.csv"));
    const auto recording = recordingOnAClock();
    QList<int> channels;
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (channel != 3)
            channels << channel;
    QCOMPARE(recording->start(path, channels), std::nullopt);
    QVERIFY(recording->recording());
    QVERIFY(runRounds(2));
    // A round under way adds nothing.
    for (int tick = 0; tick < 10; ++tick)
        m_rig->tick1();
    QCOMPARE(recording->rows(), 2);

    QStringList values;
    for (int channel : channels) {
        values << QString::fromUtf8(kReadings[channel].shown);
        QCOMPARE(m_rig->values.value(channel), values.last()); // the page's own text
    }
    const QList<QByteArray> lines = FileLines(path);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0),
             QByteArray("\xEF\xBB\xBF") +
                 QStringLiteral("時間,現在速度值 [rpm],現在扭力 [%],回生負荷率 [%],"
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

// A channel ticked while a round is under way has no value in that round;
// the row would show a gap where the recording promised a value.
void MonitorRecordingTest::roundWithoutARecordedValueWritesNoRow() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.csv"));
    const auto recording = recordingOnAClock();
    QCOMPARE(recording->start(path, {0, 11}), std::nullopt);
    MonitorRound round;
    round.values[0] = QStringLiteral("3000.00");
    round.values[5] = QStringLiteral("1.00"); // a channel not recorded
    recording->record(round);
    QCOMPARE(recording->rows(), 0);
    round.values[11] = QStringLiteral("-1");
    round.values[5].clear();
    recording->record(round);
    QCOMPARE(recording->rows(), 1);
    const QList<QByteArray> lines = FileLines(path);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1), QByteArray("2026-05-01T10:00:00.123,3000.00,-1\r"));
}

void MonitorRecordingTest::channelsAreReadOnEveryPageOnlyWhileAsked_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("everyPage");
    QTest::newRow("I/O page, recording") << 1 << true;
    QTest::newRow("system page, recording") << 2 << true;
    QTest::newRow("speed page, recording") << 4 << true;
    QTest::newRow("direct page, recording") << 6 << true;
    QTest::newRow("I/O page, not recording") << 1 << false;
    QTest::newRow("system page, not recording") << 2 << false;
    QTest::newRow("direct page, not recording") << 6 << false;
}

// While a recording runs the channels are read whichever page is shown; the
// page's own reading goes on beside them. Without one, the other pages poll
// as they always have: no channel frame goes out.
void MonitorRecordingTest::channelsAreReadOnEveryPageOnlyWhileAsked() {
    QFETCH(int, tab);
    QFETCH(bool, everyPage);
    // As a recording does: its channels stay ticked on the other pages.
    if (everyPage)
        m_rig->selection.hold(m_rig->selection.selectedBoxes());
    m_rig->polling.setMonitorOnEveryPage(everyPage);
    m_rig->tab = tab;
    m_rig->refresh.RefreshPage(tab, true);
    QList<MonitorRound> rounds;
    QObject listener;
    QObject::connect(&m_rig->polling, &StatusPolling::monitorRoundCompleted, &listener,
                     [&rounds](const MonitorRound& round) { rounds << round; });
    QStringList sent;
    for (int tick = 0; tick < 200; ++tick)
        sent << m_rig->tick1();
    QCOMPARE(sent.contains(QStringLiteral("R502E9")), everyPage);
    QCOMPARE(sent.contains(QStringLiteral("L513E5")), everyPage);
    if (everyPage) {
        QVERIFY2(rounds.size() >= 3, qPrintable(QString::number(rounds.size())));
        for (int channel = 0; channel < kChannelCount; ++channel)
            QCOMPARE(rounds.last().values.at(static_cast<std::size_t>(channel)),
                     QString::fromUtf8(kReadings[channel].shown));
    } else {
        QCOMPARE(rounds.size(), 0);
    }
    // The page shown keeps its own reading.
    if (tab == 1) {
        QVERIFY(sent.count(QStringLiteral("R511E9")) >= 3);
        QVERIFY(sent.count(QStringLiteral("R512EA")) >= 3);
    }
    if (tab >= 2 && tab <= 5) {
        QVERIFY(m_rig->line.PageReadDone);
        QVERIFY(!m_rig->progressVisible);
    }
}

// A register read on the direct-access page takes the line at once, even
// in the middle of a round read for a recording; the rounds go on after it.
void MonitorRecordingTest::directReadTakesTheLineFromARoundUnderWay() {
    m_rig->selection.hold(m_rig->selection.selectedBoxes());
    m_rig->polling.setMonitorOnEveryPage(true);
    m_rig->tab = 6;
    m_rig->refresh.RefreshPage(6, true);
    for (int tick = 0;
         tick < 200 && !(m_rig->line.MonitorReadActive && m_rig->line.CurrentEntry == 5); ++tick)
        m_rig->tick1();
    QVERIFY(m_rig->line.MonitorReadActive);
    m_rig->model.setWord(0x40, 0x1234);
    m_rig->directTexts[2] = QStringLiteral("40");
    m_rig->direct.KeyPress(2, QLatin1Char('\r'));
    QVERIFY(m_rig->line.DirectReadPending);
    for (int tick = 0; tick < 20 && m_rig->line.DirectReadPending; ++tick)
        m_rig->tick1();
    QCOMPARE(m_rig->directTexts.value(3), QStringLiteral("1234"));
    QVERIFY(runRounds(1));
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
    const std::optional<QString> reason = recording.start(path, {0});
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
    const std::optional<QString> error = recording.start(path, {0});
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
    QList<int> everyChannel;
    for (int channel = 0; channel < kChannelCount; ++channel)
        everyChannel << channel;
    QCOMPARE(recording->start(path, everyChannel), std::nullopt);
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
