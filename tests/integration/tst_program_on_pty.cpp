// The main window with the real serial port, real timers and the simulated
// drive on a pseudo-terminal: what a user sees after starting the program
// with --simulate.

#include "fakeprompter.h"
#include "faultplan.h"
#include "frames.h"
#include "parameterfile.h"
#include "mainwindow.h"
#include "ptyendpoint.h"
#include "qtserialport.h"
#include "waituntil.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {


// The program's main window on COM1, which is the simulated drive.
struct ProgramOnDrive {
    ProgramOnDrive() {
        opened = drive.open();
        // Unpaced, a reply is in long before the next 20 ms tick even on a
        // busy machine; a reply that misses its tick is asked for again and
        // the two answers would then be taken for two registers.
        drive.setPaced(false);
        ports.com1 = drive.slavePath();
        window = std::make_unique<MainWindow>(port, prompter, ports, QString());
    }

    sim::PtyEndpoint drive;
    bool opened = false;
    QtSerialPort port;
    FakePrompter prompter;
    PortMap ports;
    std::unique_ptr<MainWindow> window;
};

} // namespace

class ProgramOnPtyTest : public QObject {
    Q_OBJECT
private slots:
    void connectsShowsVersionAndFollowsTheDrive();
    void editedParameterReachesTheDrive();
    void readAllThenWriteAllOverAFaultyLine();
    void drivePtyRecreatedUnderItsLinkIsFoundAgain();
};

void ProgramOnPtyTest::connectsShowsVersionAndFollowsTheDrive() {
    ProgramOnDrive program;
    QVERIFY2(program.opened, qPrintable(program.drive.errorString()));
    sim::PtyEndpoint& drive = program.drive;
    MainWindow& window = *program.window;
    FakePrompter& prompter = program.prompter;
    window.Form_Load();
    QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messages.value(0).text));

    const auto panelReads = [&](int panel, const QString& text) {
        waitUntil([&] { return window.panelText(panel) == text; });
        return window.panelText(panel);
    };
    // Read once, at line speed, one register per reply.
    waitUntil([&] { return window.panelText(4) != QStringLiteral("參數版本"); });
    QCOMPARE(window.panelText(4), drive.model().versionText());
    QCOMPARE(panelReads(5, QStringLiteral("連線中")), QStringLiteral("連線中"));
    QCOMPARE(panelReads(3, QStringLiteral("速度模式")), QStringLiteral("速度模式"));
    QCOMPARE(panelReads(2, QStringLiteral("正常")), QStringLiteral("正常"));
    auto* pulses = window.findChild<QLabel*>(QStringLiteral("Label1(313)"));
    QVERIFY(pulses);
    QVERIFY(waitUntil([&] { return !pulses->text().isEmpty(); }));

    // Unplugged: the status bar says so and the version read takes over.
    drive.setSilent(true);
    QCOMPARE(panelReads(5, QStringLiteral("未連線")), QStringLiteral("未連線"));
    QVERIFY(window.timer(5).isActive());
    QVERIFY(!window.timer(1).isActive());
    QVERIFY(!window.line().IsConnected);

    // Plugged in again: the version is read again and polling resumes.
    drive.setSilent(false);
    QVERIFY(waitUntil([&] { return window.timer(1).isActive(); }));
    QCOMPARE(panelReads(5, QStringLiteral("連線中")), QStringLiteral("連線中"));

    // The alarm history comes up in its own window and the polling goes on.
    window.findChild<QAction*>(QStringLiteral("Alarm_State"))->trigger();
    QVERIFY(waitUntil([&] {
        auto* form3 = window.findChild<QWidget*>(QStringLiteral("Form3"));
        return form3 && form3->isVisible();
    }));
    QVERIFY(window.timer(1).isActive());
    window.Exit_Click();
}

void ProgramOnPtyTest::editedParameterReachesTheDrive() {
    ProgramOnDrive program;
    QVERIFY2(program.opened, qPrintable(program.drive.errorString()));
    sim::PtyEndpoint& drive = program.drive;
    MainWindow& window = *program.window;
    FakePrompter& prompter = program.prompter;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Form_Load();
    QVERIFY(waitUntil([&] { return window.line().IsConnected; }));

    window.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(4);
    auto* zeroSpeed = window.findChild<QLineEdit*>(QStringLiteral("Text1(10)"));
    const QString before = QString::number(drive.model().word(0x48));
    QVERIFY(waitUntil([&] { return zeroSpeed->text() == before; }));
    QVERIFY(waitUntil([&] { return !window.line().PageReadActive; }));

    zeroSpeed->setFocus();
    zeroSpeed->selectAll();
    QTest::keyClicks(zeroSpeed, QStringLiteral("1234"));
    prompter.confirmAnswers = {true};
    QTest::keyClick(zeroSpeed, Qt::Key_Return);
    QCOMPARE(prompter.questions, 1);
    QVERIFY(waitUntil([&] { return drive.model().word(0x48) == 1234; }));

    // Read back from the drive when the page is chosen again.
    window.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(2);
    window.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(4);
    QVERIFY(waitUntil([&] { return zeroSpeed->text() == QStringLiteral("1234"); }));
    window.Exit_Click();
}

void ProgramOnPtyTest::readAllThenWriteAllOverAFaultyLine() {
    ProgramOnDrive program;
    QVERIFY2(program.opened, qPrintable(program.drive.errorString()));
    sim::PtyEndpoint& drive = program.drive;
    MainWindow& window = *program.window;
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("drive.HDT"));
    program.prompter.fileAnswers = {saved};
    window.Form_Load();
    QVERIFY(waitUntil([&] { return window.line().IsConnected; }));

    window.Read_Click();
    QVERIFY(window.readAll().running());
    QVERIFY(waitUntil([&] { return !window.readAll().running(); }, 15000));
    QVERIFY(waitUntil([&] { return QFile::exists(saved); }));
    ParameterFileResult read = ReadParameterFile(saved);
    QVERIFY2(read.file, qPrintable(read.error));
    for (int k = 1; k <= 128; ++k)
        QCOMPARE(HexToNumber(read.file->FileValues[k]), double(drive.model().word(0x2F + k)));

    // Change every value in the file, then write it back over a line that
    // drops and garbles replies.
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    for (int k = 1; k <= 128; ++k) {
        const QByteArray old = "H'" + read.file->FileValues[k].toLatin1();
        const QByteArray replacement =
            "H'" + PadLeftZeros(QString::number(0x4000 + k, 16), 4).toLatin1();
        text.replace(text.indexOf(old, text.indexOf(".DATA.W")), old.size(), replacement);
    }
    const QString modified = dir.filePath(QStringLiteral("modified.SRC"));
    QFile out(modified);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();

    sim::FaultRates rates;
    rates.drop = 0.05;
    rates.garble = 0.05;
    drive.setFaultPlan(sim::FaultPlan(rates, 7));
    program.prompter.fileAnswers = {modified};
    window.Write_Click();
    QVERIFY(window.writeAll().running());
    QVERIFY(waitUntil([&] { return !window.writeAll().running(); }, 20000));
    for (int k = 1; k <= 128; ++k)
        QCOMPARE(drive.model().word(0x2F + k), quint16(0x4000 + k));
    QVERIFY(window.timer(1).isActive());
    window.Exit_Click();
}

// The drive's pseudo-terminal goes away like an unplugged adapter and comes
// back as a new one behind the same link path: the program notices, waits,
// and is on the line again without the user doing anything.
void ProgramOnPtyTest::drivePtyRecreatedUnderItsLinkIsFoundAgain() {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("drive"));
    sim::PtyEndpoint drive;
    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    drive.setPaced(false);
    QVERIFY(QFile::link(drive.slavePath(), link));
    QtSerialPort port;
    FakePrompter prompter;
    PortMap ports;
    ports.com1 = link;
    MainWindow window(port, prompter, ports, QString());
    // A shorter look interval keeps the test quick; the logic is the same.
    window.reconnector().Timer.setInterval(50);
    window.Form_Load();
    QVERIFY(waitUntil([&] { return window.panelText(5) == QStringLiteral("連線中"); }));

    drive.close();
    QVERIFY(QFile::remove(link));
    QVERIFY(waitUntil([&] { return window.reconnector().waiting(); }));
    QCOMPARE(window.panelText(5), QStringLiteral("重新連線中…"));
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(!window.session().Com1Selected());

    QVERIFY2(drive.open(), qPrintable(drive.errorString()));
    QVERIFY(QFile::link(drive.slavePath(), link));
    QVERIFY(waitUntil([&] { return window.panelText(5) == QStringLiteral("連線中"); }));
    QVERIFY(window.session().Com1Selected());
    QVERIFY(window.timer(1).isActive());
    QCOMPARE(prompter.messages.size(), 1);
    window.Exit_Click();
}

QTEST_MAIN(ProgramOnPtyTest)
#include "tst_program_on_pty.moc"
