/*
 * Checks the parameter file. FormatParameterFile turns the register tables into one comment header
 * and 128 .DATA.W lines, each ending in CR LF. WriteParameterFile saves those bytes and returns no
 * value on success and an error text on failure. ParseParameterFile and ReadParameterFile give
 * either the file values and addresses or an error. That error names the path and, for a bad line,
 * its line number. initTestCase fills the shared tables once, and dataLines builds the matching
 * expected lines. The disk tests make a folder read-only, or fill a small mounted disk, and skip
 * when the machine refuses.
 */
#include "parameterfile.h"
#include "smalldisk.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLibraryInfo>
#include <QTest>
#include <QTranslator>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class ParameterFileTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writtenFileHasTheExactLayout();
    void writtenFileReadsBack();
    void headerMayBeMissingAndLowerCaseIsAccepted();
    void malformedFilesAreRefused_data();
    void malformedFilesAreRefused();
    void unreadableFileIsRefused();
    void failedSaveKeepsTheExistingFile();
    void saveOnAFullOrReadOnlyDiskFailsAndKeepsTheFile_data();
    void saveOnAFullOrReadOnlyDiskFailsAndKeepsTheFile();
    void onlyRegularFilesOfSensibleSizeAreRead();

private:
    // The 128 data lines as this program writes them, values 0000..007F.
    static QStringList dataLines();
    // Filled once by initTestCase and shared by every test: register k holds value k - 1.
    RegisterTables m_tables;
};

void ParameterFileTest::initTestCase() {
    BuildRegisterTables(m_tables);
    // Four upper-case hex digits: k = 1 gives 0000, and k = 128 gives 007F.
    for (int i = 1; i <= 128; ++i)
        m_tables.RegisterTable[i].ValueText =
            QStringLiteral("%1").arg(i - 1, 4, 16, QLatin1Char('0')).toUpper();
}

// Builds its own tables and takes only the register names from them. Values are i - 1 and
// addresses are 0x2F + i, so the first line names 0030 and the last names 00AF.
QStringList ParameterFileTest::dataLines() {
    RegisterTables tables;
    BuildRegisterTables(tables);
    QStringList lines;
    for (int i = 1; i <= 128; ++i)
        lines << QStringLiteral("          .DATA.W    H'%1    ;%2       ;%3")
                     .arg(QStringLiteral("%1").arg(i - 1, 4, 16, QLatin1Char('0')).toUpper(),
                          QStringLiteral("%1").arg(0x2F + i, 4, 16, QLatin1Char('0')).toUpper(),
                          tables.RegisterTable[i].RegisterName);
    return lines;
}

void ParameterFileTest::writtenFileHasTheExactLayout() {
    const QDateTime when(QDate(2026, 12, 12), QTime(14, 5, 9));
    const QByteArray text =
        FormatParameterFile(QStringLiteral("/home/eng/drive1.HDT"), m_tables, when);
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.size(), 130); // 129 lines, each ending in CR LF
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 129; ++i)
        QVERIFY2(lines.at(i).endsWith('\r'), qPrintable(QString::number(i)));
    // The header carries the path and the time as hh:mm:ss; only its start is compared.
    QVERIFY(lines.at(0).startsWith(";          /home/eng/drive1.HDT          14:05:09   "));
    // Written by hand from the layout: columns 1-10 spaces, 11-17 directive,
    // 22-27 value, 32 ";", 33-37 address text, 44 ";", name from 45.
    QCOMPARE(lines.at(1), QByteArray("          .DATA.W    H'0000    ;0030       ;CTRL_MODE\r"));
    QCOMPARE(lines.at(2), QByteArray("          .DATA.W    H'0001    ;0031       ;D'A_MODE\r"));
    QCOMPARE(lines.at(69), QByteArray("          .DATA.W    H'0044    ;0074       ;DB_V \r"));
    QCOMPARE(lines.at(71), QByteArray("          .DATA.W    H'0046    ;0076       ;\r"));
    QCOMPARE(lines.at(128), QByteArray("          .DATA.W    H'007F    ;00AF       ;PRM_VAR_EF\r"));
    const QStringList expected = dataLines();
    for (int i = 1; i <= 128; ++i)
        QCOMPARE(QString::fromLatin1(lines.at(i)).chopped(1), expected.at(i - 1));
}

void ParameterFileTest::writtenFileReadsBack() {
    QTemporaryDir dir;
    // A non-Latin file name checks that the path survives both the write and the read back.
    const QString path = dir.filePath(QStringLiteral("參數.HDT"));
    QVERIFY(!WriteParameterFile(path, FormatParameterFile(path, m_tables, QDateTime::currentDateTime())));
    const ParameterFileResult result = ReadParameterFile(path);
    QVERIFY2(result.file, qPrintable(result.error));
    for (int k = 1; k <= 128; ++k) {
        // FileValues and FileAddresses are indexed 1..128 like RegisterTable. Each address is
        // compared to the first four characters of AddressText.
        QCOMPARE(result.file->FileValues[k], m_tables.RegisterTable[k].ValueText);
        QCOMPARE(result.file->FileAddresses[k], m_tables.RegisterTable[k].AddressText.left(4));
    }
}

void ParameterFileTest::headerMayBeMissingAndLowerCaseIsAccepted() {
    QStringList lines = dataLines();
    // Lower-case digits are kept as written (00c8), not upper-cased.
    lines[0].replace(QStringLiteral("H'0000"), QStringLiteral("H'00c8"));
    const QByteArray text =
        (QStringList{"garbage", "; another comment"} + lines).join(QStringLiteral("\r\n")).toLatin1() +
        "\r\n\r\n\r\n";
    const ParameterFileResult result = ParseParameterFile(QStringLiteral("x.SRC"), text);
    QVERIFY2(result.file, qPrintable(result.error));
    QCOMPARE(result.file->FileValues[1], QStringLiteral("00c8"));
    QCOMPARE(result.file->FileAddresses[128], QStringLiteral("00AF"));
}

void ParameterFileTest::malformedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line"); // 0: no line named
    QTest::addColumn<QString>("what");
    const QStringList good = dataLines();
    const auto file = [](QStringList lines) {
        return (QStringList{QStringLiteral(";   header")} + lines).join(QStringLiteral("\r\n")).toUtf8();
    };
    QStringList lines = good;
    // No data line at all, so the error names no line.
    QTest::newRow("no data line") << QByteArray(";header\r\nnothing\r\n") << 0 << ".DATA.W";
    lines = good;
    lines[4].remove(QLatin1Char('\''));
    QTest::newRow("no apostrophe") << file(lines) << 6 << "'";
    lines = good;
    // Cut at 30 characters, before the semicolon column.
    lines[9] = lines[9].left(30);
    QTest::newRow("no semicolon") << file(lines) << 11 << ";";
    lines = good;
    lines[2].replace(QStringLiteral("H'0002"), QStringLiteral("H'00G2"));
    QTest::newRow("value not hexadecimal") << file(lines) << 4 << "00G2";
    lines = good;
    // A digit of another script is no hexadecimal digit: the write frame could not carry it.
    lines[2].replace(QStringLiteral("H'0002"), QStringLiteral("H'00\u0663" "2"));
    QTest::newRow("value with an Arabic-Indic digit") << file(lines) << 4 << "00\u0663" "2";
    lines = good;
    lines[2].replace(QStringLiteral("H'0002"), QStringLiteral("H'2  "));
    // For this row and the rows below with the same kind of text, the expected text is part of the
    // message's own wording, not the bad value.
    QTest::newRow("short value") << file(lines) << 4 << "十六進位";
    lines = good;
    lines.swapItemsAt(40, 41);
    QTest::newRow("lines out of order") << file(lines) << 42 << "0058";
    lines = good;
    lines.removeAt(127);
    QTest::newRow("127 data lines") << file(lines) << 128 << "127";
    lines = good;
    lines << good.last();
    QTest::newRow("129 data lines") << file(lines) << 130 << "129";
    lines = good;
    lines.insert(64, QString());
    QTest::newRow("empty line inside") << file(lines) << 66 << "'";
    QTest::newRow("empty line shows the shape")
        << file(lines) << 66 << "應像：「          .DATA.W    H'0000    ;0070       ;」";
    lines = good;
    lines[2].replace(QStringLiteral("H'0002"), QStringLiteral("H'00021"));
    QTest::newRow("five digits") << file(lines) << 4 << "四位十六進位數字";
    lines = good;
    lines[2].replace(QStringLiteral("H'0002"), QStringLiteral("H'"));
    // lines[2] is the line for address 0032, which appears in the shape the message shows.
    QTest::newRow("no value") << file(lines) << 4 << "應像：「          .DATA.W    H'0000    ;0032";
}

void ParameterFileTest::malformedFilesAreRefused() {
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, what);
    const ParameterFileResult result = ParseParameterFile(QStringLiteral("/data/bad.HDT"), text);
    QVERIFY(!result.file);
    // Every error must name the path. Rows with a line number also need the line phrase built from
    // it. The row without one must not contain the text that introduces a line.
    QVERIFY2(result.error.contains(QStringLiteral("/data/bad.HDT")), qPrintable(result.error));
    QVERIFY2(result.error.contains(what), qPrintable(result.error));
    if (line > 0)
        QVERIFY2(result.error.contains(QStringLiteral("第 %1 行").arg(line)), qPrintable(result.error));
    else
        QVERIFY2(!result.error.contains(QStringLiteral("行：")), qPrintable(result.error));
}

void ParameterFileTest::unreadableFileIsRefused() {
    const ParameterFileResult result = ReadParameterFile(QStringLiteral("/nonexistent/x.HDT"));
    QVERIFY(!result.file);
    QVERIFY(result.error.contains(QStringLiteral("/nonexistent/x.HDT")));
}

void ParameterFileTest::failedSaveKeepsTheExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.HDT"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents\r\n");
    old.close();
    // Make the folder refuse new files, even to root where possible.
    const bool immutable = QProcess::execute(QStringLiteral("chattr"), {"+i", dir.path()}) == 0;
    if (!immutable)
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Only a create that is actually refused proves the folder is locked. chattr or the permission
    // change may fail, and root may ignore permissions.
    QFile probe(dir.filePath(QStringLiteral("probe")));
    const bool folderWritable = probe.open(QIODevice::WriteOnly);
    // Removes the probe in case it was created.
    probe.remove();
    if (!folderWritable) {
        const auto error = WriteParameterFile(path, FormatParameterFile(path, m_tables, {}));
        QVERIFY(error);
        QVERIFY(!error->isEmpty());
    }
    if (immutable)
        QProcess::execute(QStringLiteral("chattr"), {"-i", dir.path()});
    // Restored before any skip or check, so that QTemporaryDir can still delete the folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    if (folderWritable)
        QSKIP("this machine cannot make a folder read-only for the test");
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old contents\r\n"));
    // No temporary or partial file may remain beside the kept one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.HDT")});
}

void ParameterFileTest::saveOnAFullOrReadOnlyDiskFailsAndKeepsTheFile_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("qtInChinese");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full") << false << false << "磁碟空間不足（";
    QTest::newRow("read-only") << true << false << "檔案系統是唯讀的（";
    // Qt's own translation words the system's reason in Chinese already.
    QTest::newRow("full, Qt in Chinese") << false << true << "磁碟空間不足（";
}

void ParameterFileTest::saveOnAFullOrReadOnlyDiskFailsAndKeepsTheFile() {
    QFETCH(bool, readOnly);
    QFETCH(bool, qtInChinese);
    QFETCH(QString, reason);
    QTranslator chinese;
    if (qtInChinese) {
        if (!chinese.load(QStringLiteral("qtbase_zh_TW"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QSKIP("Qt's Traditional Chinese translation is not installed");
        // The local translator removes itself when it is destroyed at the end of the test.
        QCoreApplication::installTranslator(&chinese);
    }
    SmallDisk disk;
    if (!disk.mounted)
        QSKIP("cannot mount a 16 KB tmpfs here (the test needs root); full-disk save not tested");
    const QString path = disk.path(QStringLiteral("old.HDT"));
    const QByteArray old = FormatParameterFile(path, m_tables, {});
    // The old file is written while space remains, before the disk is filled.
    QVERIFY(WriteParameterFile(path, old) == std::nullopt);
    disk.fill();
    if (readOnly)
        QVERIFY(disk.remountReadOnly());

    RegisterTables changed = m_tables;
    changed.RegisterTable[1].ValueText = QStringLiteral("FFFF");
    // One changed value, so the content to save differs from the old file.
    const auto error = WriteParameterFile(path, FormatParameterFile(path, changed, {}));
    QVERIFY(error);
    // The error must start with the row's reason text, and the text is the same whether or not
    // Qt's translation is installed.
    QVERIFY2(error->startsWith(reason), qPrintable(*error));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    // Only the filler from disk.fill and the old file may remain; no temporary file is left
    // behind.
    QCOMPARE(QDir(disk.dir.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("filler"), QStringLiteral("old.HDT")}));
}

// A pipe would block the program until someone writes into it; a huge file
// is no parameter file.
void ParameterFileTest::onlyRegularFilesOfSensibleSizeAreRead() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.HDT"));
    QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    // Should the reader block on the pipe, a writer lets it go after a while
    // so that the test fails instead of hanging.
    std::atomic<bool> done = false;
    std::thread release([&] {
        for (int i = 0; i < 100 && !done; ++i) {
            // A non-blocking open for writing fails until a reader has the pipe open. The loop
            // retries every 20 ms for up to about two seconds. Once the open succeeds, it closes
            // at once, so a blocked reader sees end of file.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const ParameterFileResult piped = ReadParameterFile(fifo);
    // Stops the retries when the reader returned without opening the pipe.
    done = true;
    release.join();
    QVERIFY(!piped.file);
    QVERIFY2(piped.error.contains(QStringLiteral("不是一般檔案")), qPrintable(piped.error));

    const QString big = dir.filePath(QStringLiteral("big.HDT"));
    QFile file(big);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A 2 MiB file well beyond any parameter file's size, refused before its content matters.
    QVERIFY(file.resize(2 * 1024 * 1024));
    file.close();
    const ParameterFileResult huge = ReadParameterFile(big);
    QVERIFY(!huge.file);
    QVERIFY2(huge.error.contains(QStringLiteral("遠大於參數檔")), qPrintable(huge.error));

    // A missing file gives the system's reason followed by an opening parenthesis, the same form
    // as the save errors.
    const ParameterFileResult missing = ReadParameterFile(dir.filePath(QStringLiteral("no.HDT")));
    QVERIFY2(missing.error.contains(QStringLiteral("找不到這個檔案或裝置（")),
             qPrintable(missing.error));
}

QTEST_GUILESS_MAIN(ParameterFileTest)
#include "tst_parameterfile.moc"
