/*
 * Exercises TrafficWindow through a Rig that wires a FakeSerialPort, a LineState and a
 * SerialSession to the window, with a clock that moves 5 ms each time a row is stamped. Frames
 * sent through the session and pieces fed into the port become rows, but the table shows them only
 * when the single-shot batch timer fires, which the tests force by sending its timer event
 * directly. A ring of fixed capacity keeps the rows and drops the oldest; the tests read them back
 * through the table's model, either with all columns joined or as the raw column only. Pause,
 * clear, the address filter, saving through FakePrompter, following the end, memory per row,
 * closing and the interface language are covered in turn.
 */
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "language.h"
#include "serialsession.h"
#include "trafficwindow.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The traffic window on a scripted line: rows in batches, pause, clear,
// the address filter, saving, following the end, bounded memory.
class TrafficWindowTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAppearInOrderOnlyWithTheBatch();
    void pauseHoldsRowsBackAndResumeAppendsThem();
    void echoesAndTheLinesNoteAreShown();
    void clearEmptiesTheTable();
    void filterShowsOneRegistersRows_data();
    void filterShowsOneRegistersRows();
    void saveWritesTheShownRowsWithABom();
    void failingSaveSaysSoOnce();
    void followsTheEndUnlessScrolledUp();
    void keepsOnlyTheNewestRows();
    void rowsHoldOnlyTheirOwnCharacters();
    void closedWindowKeepsRowsButNoTable();
    void speaksTheInterfaceLanguage();
};

namespace {

// A clock that moves 5 ms a call from 10:00:00.
std::function<QDateTime()> steppingClock() {
    // The shared pointer is held by every copy of the returned function, so all copies advance one
    // and the same time.
    auto next = std::make_shared<QDateTime>(QDate(2024, 5, 1), QTime(10, 0));
    return [next] {
        const QDateTime now = *next;
        *next = next->addMSecs(5);
        return now;
    };
}

// Members are built in declaration order, so port, prompter and line exist before the session that
// uses them, and the session before the window.
struct Rig {
    // capacity is the number of rows the ring keeps; 100 ms is the batch interval; COM1_Click
    // opens the line on the fake port before the window shows.
    explicit Rig(qsizetype capacity = 100000)
        : window(session, prompter, {capacity, std::chrono::milliseconds(100), steppingClock()}) {
        session.COM1_Click();
        window.show();
    }

    // "> frame" is sent by the program, "< piece" comes from the drive.
    void exchange(const QStringList& script) {
        for (const QString& step : script) {
            // The payload starts after the direction sign and a space; sent frames go through the
            // session so they are both written to the port and recorded.
            if (step.startsWith(u'>'))
                session.send(step.mid(2));
            else
                port.feed(step.mid(2).toLatin1());
        }
    }
    // What the batch timer does when it runs out.
    void fireBatch() {
        // Sending a QTimerEvent with the timer's own id runs its timeout at once instead of after
        // 100 ms; a failing QVERIFY here returns from fireBatch only.
        QTimer& timer = window.batchTimer();
        QVERIFY(timer.isActive());
        QTimerEvent event(timer.timerId());
        QCoreApplication::sendEvent(&timer, &event);
    }
    QTableView* table() { return window.findChild<QTableView*>(QStringLiteral("TrafficTable")); }
    template <typename T> T* child(const char* name) {
        return window.findChild<T*>(QLatin1String(name));
    }
    // The rows the table shows, columns joined by " | ".
    QStringList rows() {
        QAbstractItemModel* model = table()->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList fields;
            for (int column = 0; column < model->columnCount(); ++column)
                fields << model->index(row, column).data().toString();
            texts << fields.join(QStringLiteral(" | "));
        }
        return texts;
    }
    // The raw column only.
    QStringList raw() {
        QAbstractItemModel* model = table()->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, TrafficModel::Raw).data().toString();
        return texts;
    }

    FakeSerialPort port;
    FakePrompter prompter;
    LineState line;
    SerialSession session{port, line, prompter, PortMap{}};
    TrafficWindow window;
};

// A read of register 30 whose reply arrives in two pieces, then a write to register 80 whose
// acknowledgement ends in a carriage return.
const QStringList kReadThenWrite = {"> R530EA", "< %00", "< 01ab", "> W5800B01C7", "< %\r"};

} // namespace

void TrafficWindowTest::rowsAppearInOrderOnlyWithTheBatch() {
    Rig rig;
    QTimer& timer = rig.window.batchTimer();
    // Single-shot and idle until traffic arrives, so a quiet line costs no batches.
    QVERIFY(timer.isSingleShot());
    QCOMPARE(timer.interval(), 100);
    QVERIFY(!timer.isActive());
    rig.exchange(kReadThenWrite);
    QVERIFY(rig.rows().isEmpty());
    rig.fireBatch();
    // Each row's time is one 5 ms step after the last; a piece that leaves a reply unfinished gets
    // its own row, and a carriage return is shown escaped as \x0D.
    QCOMPARE(rig.rows(), (QStringList{
                             "10:00:00.000 | 送出 | R530EA | 讀取 0x30 控制模式",
                             "10:00:00.005 | 接收 | %00 | 回覆未完",
                             "10:00:00.010 | 接收 | 01ab | 回覆 0001",
                             "10:00:00.015 | 送出 | W5800B01C7 | 寫入 0x80 = 0x0B01",
                             "10:00:00.020 | 接收 | %\\x0D | 無法辨識",
                         }));
    // The batch does not re-arm its timer; the next traffic does, as the sixth row shows.
    QVERIFY(!timer.isActive());
    rig.exchange({"> R530EA"});
    QCOMPARE(rig.rows().size(), 5);
    rig.fireBatch();
    QCOMPARE(rig.rows().size(), 6);
    // Watching changes nothing on the line.
    QCOMPARE(rig.port.written, (QByteArrayList{"R530EA", "W5800B01C7", "R530EA"}));
}

// Behind an echoing adapter every request comes back before its reply; the
// line engine's remark about it gets a row of its own.
void TrafficWindowTest::echoesAndTheLinesNoteAreShown() {
    Rig rig;
    // An echoed request and a piece that begins with one are recognised as echoes, and the replies
    // after them still decode as 0001.
    rig.exchange({"> R530EA", "< R530EA", "< %0001ab", "> R502E9", "< R502E9%00", "< 01ab"});
    // A note from the session becomes a row with an empty raw column, stamped in turn with the
    // traffic.
    rig.session.note(QStringLiteral("轉接器回音"));
    rig.fireBatch();
    QCOMPARE(rig.rows(), (QStringList{
                             "10:00:00.000 | 送出 | R530EA | 讀取 0x30 控制模式",
                             "10:00:00.005 | 接收 | R530EA | 回音（轉接器送回的命令）",
                             "10:00:00.010 | 接收 | %0001ab | 回覆 0001",
                             "10:00:00.015 | 送出 | R502E9 | 讀取 0x02 SPD_FB",
                             "10:00:00.020 | 接收 | R502E9%00 | 回覆未完",
                             "10:00:00.025 | 接收 | 01ab | 回覆 0001",
                             "10:00:00.030 | 註記 |  | 轉接器回音",
                         }));
}

void TrafficWindowTest::pauseHoldsRowsBackAndResumeAppendsThem() {
    Rig rig;
    auto* pause = rig.child<QPushButton>("PauseButton");
    QCOMPARE(pause->text(), QStringLiteral("暫停"));
    rig.exchange({"> R530EA", "< %0001ab"});
    rig.fireBatch();
    QCOMPARE(rig.rows().size(), 2);
    // Paused with a batch already on its way: it does not land either.
    rig.exchange({"> R548F3"});
    pause->click();
    QVERIFY(rig.window.paused());
    QCOMPARE(pause->text(), QStringLiteral("繼續"));
    // Firing while paused shows nothing, and traffic that comes while paused does not arm the
    // timer.
    rig.fireBatch();
    rig.exchange({"< %05DCab"});
    QVERIFY(!rig.window.batchTimer().isActive());
    QCOMPARE(rig.rows().size(), 2);
    // Resuming appends every held row in arrival order, the reply that came while paused included.
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("暫停"));
    QCOMPARE(rig.raw(), (QStringList{"R530EA", "%0001ab", "R548F3", "%05DCab"}));
}

void TrafficWindowTest::clearEmptiesTheTable() {
    Rig rig;
    rig.exchange({"> R530EA", "< %0001ab", "> R548F3"});
    rig.fireBatch();
    rig.exchange({"< %05"}); // waiting for the next batch
    // Clearing empties both the view and the ring, but the session still has the request the
    // pending reply belongs to.
    rig.child<QPushButton>("ClearButton")->click();
    QVERIFY(rig.rows().isEmpty());
    QCOMPARE(rig.window.model().ring().size(), 0);
    // The rest of the reply still knows its request.
    rig.exchange({"< DCab"});
    rig.fireBatch();
    // The clock kept running through the cleared rows: R530EA, %0001ab and R548F3 took 000 to 010
    // and %05 took 015, so DCab is stamped 020 and decodes, joined with %05, to 05DC.
    QCOMPARE(rig.rows(), QStringList{"10:00:00.020 | 接收 | DCab | 回覆 05DC"});
}

// Rows give a filter text and the raw column expected afterwards.
void TrafficWindowTest::filterShowsOneRegistersRows_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("raw");
    const QStringList register30 = {"R530EA", "%00", "01ab"};
    QTest::newRow("digits") << "30" << register30;
    QTest::newRow("0x prefix") << "0x30" << register30;
    QTest::newRow("upper case and spaces") << " 0X30 " << register30;
    QTest::newRow("h suffix") << "30h" << register30;
    // A reply is filtered by its request's register, so the bare acknowledgement shows under
    // register 80.
    QTest::newRow("a write and its acknowledgement") << "80" << QStringList{"W5800B01C7", "%"};
    // A one-digit filter shows no register 30 rows, so matching is on the whole register number,
    // not a prefix; text that is no number shows nothing rather than everything.
    QTest::newRow("one digit") << "3" << QStringList{};
    QTest::newRow("no register of that name") << "zz" << QStringList{};
    QTest::newRow("empty shows all")
        << "" << QStringList{"R530EA", "%00", "01ab", "R548F3", "%05DCab", "W5800B01C7", "%"};
}

void TrafficWindowTest::filterShowsOneRegistersRows() {
    QFETCH(QString, filter);
    QFETCH(QStringList, raw);
    Rig rig;
    rig.exchange({"> R530EA", "< %00", "< 01ab", "> R548F3", "< %05DCab"});
    rig.fireBatch();
    // Set after the first batch, the filter applies both to the rows already in the table and to
    // later ones.
    rig.child<QLineEdit>("AddressFilter")->setText(filter);
    // Rows that come later are filtered as they come.
    rig.exchange({"> W5800B01C7", "< %"});
    rig.fireBatch();
    QCOMPARE(rig.raw(), raw);
}

void TrafficWindowTest::saveWritesTheShownRowsWithABom() {
    QTemporaryDir dir;
    const QString all = dir.filePath(QStringLiteral("all.csv"));
    const QString register48 = dir.filePath(QStringLiteral("48.csv"));
    Rig rig;
    rig.exchange({"> R530EA", "< %0001ab", "> R548F3"});
    rig.fireBatch();
    rig.exchange({"< %05DCab"}); // saved though its batch is still to come
    // FakePrompter answers each save dialog with the next name in turn: all.csv first, then
    // 48.csv.
    rig.prompter.fileAnswers << all << register48;
    auto* save = rig.child<QPushButton>("SaveButton");
    save->click();
    rig.child<QLineEdit>("AddressFilter")->setText(QStringLiteral("48"));
    save->click();
    // No message means both saves succeeded.
    QVERIFY(rig.prompter.messages.isEmpty());
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A UTF-8 byte order mark, then a header and rows with time, direction, raw and meaning
    // separated by commas and ended by CRLF.
    const QByteArray header = "\xEF\xBB\xBF時間,方向,原始內容,解讀\r\n";
    QCOMPARE(contents(all), header + "10:00:00.000,送出,R530EA,讀取 0x30 控制模式\r\n"
                                     "10:00:00.005,接收,%0001ab,回覆 0001\r\n"
                                     "10:00:00.010,送出,R548F3,讀取 0x48 零速度判定值\r\n"
                                     "10:00:00.015,接收,%05DCab,回覆 05DC\r\n");
    QCOMPARE(contents(register48), header + "10:00:00.010,送出,R548F3,讀取 0x48 零速度判定值\r\n"
                                            "10:00:00.015,接收,%05DCab,回覆 05DC\r\n");
}

void TrafficWindowTest::failingSaveSaysSoOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/traffic.csv"));
    Rig rig;
    rig.exchange({"> R530EA"});
    rig.fireBatch();
    // An empty answer stands for a cancelled dialog; the second answer lies in a folder that does
    // not exist, so writing fails.
    rig.prompter.fileAnswers << QString() << path;
    auto* save = rig.child<QPushButton>("SaveButton");
    save->click(); // cancelled: nothing to say
    QVERIFY(rig.prompter.messages.isEmpty());
    save->click();
    // Exactly one Critical message that names the path and gives the reason.
    QCOMPARE(rig.prompter.messages.size(), 1);
    const FakePrompter::Message& message = rig.prompter.messages.first();
    QCOMPARE(message.title, QStringLiteral("錯誤訊息"));
    QCOMPARE(message.icon, Prompter::Icon::Critical);
    QVERIFY2(message.text.contains(path), qPrintable(message.text));
    QVERIFY2(message.text.contains(QStringLiteral("原因：")), qPrintable(message.text));
    QVERIFY(!QFile::exists(path));
}

void TrafficWindowTest::followsTheEndUnlessScrolledUp() {
    Rig rig(60);
    // A short window, so ten exchanges already overflow the view and the scroll bar gets a range.
    rig.window.resize(600, 240);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QScrollBar* bar = rig.table()->verticalScrollBar();
    const auto exchanges = [&rig](int count) {
        for (int i = 0; i < count; ++i)
            rig.exchange({"> R530EA", "< %0001ab"});
        rig.fireBatch();
    };
    const auto topRaw = [&rig] {
        return rig.table()->indexAt(QPoint(2, 2)).siblingAtColumn(TrafficModel::Raw).data();
    };
    exchanges(10);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled up: the rows in sight stay in sight as rows come and the
    // oldest go.
    bar->setValue(bar->maximum() - 3);
    const int top = bar->value();
    rig.exchange({"> R548F3"});
    rig.fireBatch();
    QCOMPARE(bar->value(), top);
    const QVariant shown = topRaw();
    exchanges(20); // 61 rows: beyond the capacity, the oldest go
    QCOMPARE(rig.rows().size(), 60);
    QVERIFY(bar->value() < bar->maximum());
    QCOMPARE(topRaw(), shown);
    // 20 + 1 + 40 = 61 rows against a capacity of 60 drops one from the top, so the bar moves up
    // by one to keep the same row in sight.
    QCOMPARE(bar->value(), top - 1);

    // Back at the end: it follows again.
    bar->setValue(bar->maximum());
    exchanges(5);
    QCOMPARE(bar->value(), bar->maximum());
    // Row 59, the last at capacity 60, is the newest reply.
    QCOMPARE(rig.table()->model()->index(59, TrafficModel::Raw).data(), QVariant("%0001ab"));
}

void TrafficWindowTest::keepsOnlyTheNewestRows() {
    Rig rig(5);
    // The view is told of every row that goes and comes, as it happens.
    QAbstractItemModelTester tester(rig.table()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    rig.exchange({"> R530EA", "< %0001ab", "> R548F3"});
    rig.fireBatch();
    rig.exchange({"< %05DCab", "> R530EA", "< %0002ab"});
    rig.fireBatch();
    // Six rows have arrived at a capacity of 5, so the first R530EA is gone.
    QCOMPARE(rig.raw(), (QStringList{"%0001ab", "R548F3", "%05DCab", "R530EA", "%0002ab"}));
    // More than the window keeps in one batch, and more while paused.
    rig.child<QPushButton>("PauseButton")->click();
    // Fourteen more rows while paused make 19; on resume only the newest five remain.
    for (int i = 3; i <= 9; ++i)
        rig.exchange(
            {"> R530EA", QStringLiteral("< %000") + QString::number(i) + QStringLiteral("ab")});
    rig.child<QPushButton>("PauseButton")->click();
    QCOMPARE(rig.raw(), (QStringList{"%0007ab", "R530EA", "%0008ab", "R530EA", "%0009ab"}));
    QCOMPARE(rig.window.model().ring().capacity(), 5);
}

// A piece can come in a block of the port's buffer size, as reading
// everything waiting gives it; a row keeps only its characters, not the
// block (a hundred thousand rows of such blocks were gigabytes).
void TrafficWindowTest::rowsHoldOnlyTheirOwnCharacters() {
    Rig rig;
    rig.exchange({"> R530EA"});
    QByteArray block;
    // 64 KiB reserved with only seven bytes used, like a block from reading all the port has
    // waiting; each row's capacity must stay under 64, so the rows copy only their own characters.
    block.reserve(64 * 1024);
    block.append("%0001ab");
    rig.port.feed(block);
    rig.fireBatch();
    QCOMPARE(rig.raw(), (QStringList{"R530EA", "%0001ab"}));
    const TrafficRing& ring = rig.window.model().ring();
    for (qsizetype row = 0; row < ring.size(); ++row)
        QVERIFY2(ring.at(row).bytes.capacity() < 64,
                 qPrintable(QString::number(ring.at(row).bytes.capacity())));
}

// Closed, the rows are kept without a table following each batch; opened
// again, the table shows them all from the newest.
void TrafficWindowTest::closedWindowKeepsRowsButNoTable() {
    Rig rig;
    rig.window.resize(600, 240);
    rig.exchange({"> R530EA", "< %0001ab"});
    rig.fireBatch();
    rig.window.close();
    // Closed, the window takes its model away from the table, so the table follows no batches.
    QVERIFY(!rig.table()->model());
    for (int i = 0; i < 30; ++i)
        rig.exchange({"> R548F3", "< %05DCab"});
    rig.fireBatch();
    // 2 + 30 * 2 = 62 rows are kept while the window is closed.
    QCOMPARE(rig.window.model().rowCount(), 62);
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QCOMPARE(rig.rows().size(), 62);
    QScrollBar* bar = rig.table()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Reopened, the table starts at the newest row.
    QCOMPARE(bar->value(), bar->maximum());
    // A filter typed while open follows the window the same way.
    rig.child<QLineEdit>("AddressFilter")->setText(QStringLiteral("30"));
    rig.window.close();
    QVERIFY(!rig.table()->model());
    rig.window.show();
    // The filter typed before closing still applies after reopening, so only the register 30 rows
    // show.
    QCOMPARE(rig.raw(), (QStringList{"R530EA", "%0001ab"}));
}

void TrafficWindowTest::speaksTheInterfaceLanguage() {
    Rig rig;
    rig.exchange({"> R530EA", "< %0001ab"});
    rig.fireBatch();
    auto* pause = rig.child<QPushButton>("PauseButton");
    const auto header = [&rig](int column) {
        return rig.table()->model()->headerData(column, Qt::Horizontal).toString();
    };
    Translations translations;
    QVERIFY(translations.use(Language::English));
    // Posted language-change events are delivered here without an event loop, and the table
    // renders its headers and its direction and meaning columns again in the new language.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(rig.window.windowTitle(), QStringLiteral("Line traffic"));
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    QCOMPARE(header(TrafficModel::Time), QStringLiteral("Time"));
    QCOMPARE(header(TrafficModel::Decoded), QStringLiteral("Meaning"));
    QCOMPARE(rig.rows(), (QStringList{"10:00:00.000 | Sent | R530EA | Read 0x30 Control mode",
                                      "10:00:00.005 | Received | %0001ab | Reply 0001"}));
    // Switching back restores the texts, so the change runs both ways.
    QVERIFY(translations.use(Language::Chinese));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(pause->text(), QStringLiteral("暫停"));
    QCOMPARE(header(TrafficModel::Decoded), QStringLiteral("解讀"));
}

QTEST_MAIN(TrafficWindowTest)
#include "tst_trafficwindow.moc"
