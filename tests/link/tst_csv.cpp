/*
 * Checks the CSV helpers. CsvRow turns fields into one CRLF-ended row: it quotes fields that hold
 * commas, quotes or line breaks, doubles inner quotes, and puts an apostrophe before formula-like
 * text while leaving signed numbers bare. CsvDocument starts with the UTF-8 byte order mark.
 * WriteWholeFile replaces regular files and refuses anything else.
 */
#include "csvfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestCsv : public QObject {
    Q_OBJECT
private slots:
    void rowsReadBackAsTheFields_data();
    void rowsReadBackAsTheFields();
    void aDocumentOpensWithTheByteOrderMark();
    void onlyRegularFilesAreReplaced();
};

void TestCsv::rowsReadBackAsTheFields_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("plain and Chinese") << QStringList{"12:00:00.000", "送出", "R502E9"}
                                       << QByteArray("12:00:00.000,送出,R502E9\r\n");
    QTest::newRow("empty fields kept") << QStringList{"a", "", ""} << QByteArray("a,,\r\n");
    QTest::newRow("comma and quote")
        << QStringList{"讀取 0x30, 控制模式", "say \"hi\""}
        << QByteArray("\"讀取 0x30, 控制模式\",\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("line break") << QStringList{"a\r\nb"} << QByteArray("\"a\r\nb\"\r\n");
    QTest::newRow("negative numbers stay numbers")
        << QStringList{"-12.5", "+3", "-0"} << QByteArray("-12.5,+3,-0\r\n");
    // '-x' and '+%0001' get the apostrophe while '-12.5', '+3' and '-0' do not, so a leading sign
    // is kept bare only when a number follows it.
    QTest::newRow("formula-like text is shown, not run")
        << QStringList{"=1+2", "@SUM(A1)", "-x", "+%0001"}
        << QByteArray("'=1+2,'@SUM(A1),'-x,'+%0001\r\n");
}

void TestCsv::rowsReadBackAsTheFields() {
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, row);
    QCOMPARE(CsvRow(fields), row);
}

void TestCsv::aDocumentOpensWithTheByteOrderMark() {
    const QByteArray text = CsvDocument({{"時間", "方向"}, {"1", "2"}});
    QCOMPARE(text, QByteArray("\xEF\xBB\xBF時間,方向\r\n1,2\r\n"));
}

void TestCsv::onlyRegularFilesAreReplaced() {
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.csv");
    // WriteWholeFile gives an empty optional on success and a reason on failure, and the second
    // write replaces the first.
    QVERIFY(!WriteWholeFile(path, "old"));
    QVERIFY(!WriteWholeFile(path, "new"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));

    // Saving over a pipe (or, as root, over /dev/full) must not put a file in its place.
    const QString fifo = dir.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto reason = WriteWholeFile(fifo, "x");
    QVERIFY(reason && !reason->isEmpty());
    // The FIFO must still exist and must still not be a regular file, so nothing was put in its
    // place.
    QVERIFY(!QFileInfo(fifo).isFile() && QFileInfo::exists(fifo));
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
