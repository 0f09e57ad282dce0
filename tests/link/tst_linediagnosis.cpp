// What the user is told when characters come back but no usable reply does:
// the adapter echoes the requests, or what comes has the wrong shape.

#include "fakeline.h"
#include "linediagnosis.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class LineDiagnosisTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void namesWhatCameBack_data();
    void namesWhatCameBack();
    void toldOncePerConnectionAndWithdrawnWhenTheDriveAnswers();
    void runsOnlyWhileAPortIsOpen();

private:
    // One exchange: the request goes out, `piece` comes back, and the reply
    // window runs out if that was no reply.
    void exchange(const QByteArray& piece);

    std::unique_ptr<FakeLine> rig;
    std::unique_ptr<LineDiagnosis> diagnosis;
};

void LineDiagnosisTest::init() {
    rig = std::make_unique<FakeLine>();
    diagnosis = std::make_unique<LineDiagnosis>(rig->engine, rig->session);
}

void LineDiagnosisTest::cleanup() {
    diagnosis.reset();
    rig.reset();
}

void LineDiagnosisTest::exchange(const QByteArray& piece) {
    const QString frame = QStringLiteral("R5A800");
    rig->clock.advanceMs(200);
    rig->engine.beginStep();
    rig->engine.request(frame);
    if (!piece.isEmpty())
        rig->port.feed(piece);
    (void)rig->engine.take(frame);
    rig->clock.advanceMs(200);
}

void LineDiagnosisTest::namesWhatCameBack_data() {
    QTest::addColumn<QByteArrayList>("pieces"); // one exchange each
    QTest::addColumn<QString>("note");          // empty: nothing to say
    QTest::newRow("only the echo")
        << QByteArrayList{"R5A800", "R5A800", "R5A800"} << "驅動器沒有回覆：只收到送出命令的回音。";
    QTest::newRow("garbage") << QByteArrayList{"?x?x?x?", "#12"}
                             << "驅動器沒有可用的回覆：收到的資料都不符合回覆的格式。";
    QTest::newRow("reply not hexadecimal")
        << QByteArrayList{"%QQQQxx"} << "驅動器沒有可用的回覆：收到的資料都不符合回覆的格式。";
    QTest::newRow("echo and garbage") << QByteArrayList{"R5A800", "~~~~~~~"}
                                      << "驅動器沒有可用的回覆：只收到送出命令的回音，"
                                         "以及不符合回覆格式的資料。";
    QTest::newRow("replies cut short")
        << QByteArrayList{"%41", "%4"} << "驅動器沒有可用的回覆：收到了資料，但沒有完整的回覆。";
    // Silence is the link watchdog's to report; a drive that answers needs no note.
    QTest::newRow("silence") << QByteArrayList{"", ""} << "";
    QTest::newRow("a drive that answers") << QByteArrayList{"%4142xx", "R5A800"} << "";
}

void LineDiagnosisTest::namesWhatCameBack() {
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, note);
    QSignalSpy changed(diagnosis.get(), &LineDiagnosis::noteChanged);
    for (const QByteArray& piece : pieces)
        exchange(piece);
    diagnosis->Tick();
    QCOMPARE(diagnosis->note(), note);
    QCOMPARE(changed.count(), note.isEmpty() ? 0 : 1);
    QVERIFY(rig->prompter.messages.isEmpty());
}

void LineDiagnosisTest::toldOncePerConnectionAndWithdrawnWhenTheDriveAnswers() {
    QSignalSpy changed(diagnosis.get(), &LineDiagnosis::noteChanged);
    exchange("R5A800");
    diagnosis->Tick();
    QVERIFY(!diagnosis->note().isEmpty());
    // Look after look of the same: no new note.
    for (int look = 0; look < 5; ++look) {
        exchange("R5A800");
        diagnosis->Tick();
    }
    QCOMPARE(changed.count(), 1);
    // The drive answers: the note goes.
    exchange("%4142xx");
    diagnosis->Tick();
    QVERIFY(diagnosis->note().isEmpty());
    QCOMPARE(changed.count(), 2);
    // The same trouble again on this connection is not told again.
    exchange("R5A800");
    diagnosis->Tick();
    QVERIFY(diagnosis->note().isEmpty());
    // Another connection starts afresh.
    rig->session.COM2_Click();
    diagnosis->Tick();
    QVERIFY(diagnosis->note().isEmpty());
    exchange("?????");
    diagnosis->Tick();
    QCOMPARE(diagnosis->note(),
             QStringLiteral("驅動器沒有可用的回覆：收到的資料都不符合回覆的格式。"));
}

void LineDiagnosisTest::runsOnlyWhileAPortIsOpen() {
    rig->session.COM2_Click();
    QVERIFY(diagnosis->Timer.isActive());
    exchange("R5A800");
    diagnosis->Tick();
    QVERIFY(!diagnosis->note().isEmpty());
    // The port fails: its note goes with it, and nobody looks any more.
    rig->port.raise(SerialPort::Failure::Unplugged);
    QVERIFY(!diagnosis->Timer.isActive());
    QVERIFY(diagnosis->note().isEmpty());
}

QTEST_GUILESS_MAIN(LineDiagnosisTest)
#include "tst_linediagnosis.moc"
