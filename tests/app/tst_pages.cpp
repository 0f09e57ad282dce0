#include "alarmwindow.h"
#include "channels.h"
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "mainwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <memory>

// The monitor, I/O and alarm windows as the user meets them: texts as
// designed and the widgets' own events reaching the logic.
class PagesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void monitorPageRowsAsDesigned();
    void ioPageNamesStandBesideTheirStates();
    void clickingABoxAndFocusingAnOptionChangeTheSelection();
    void escapeOnABoxGoesToTheTabStripAndPreparesThePage();
    void alarmWindowTextsAndButtons();

private:
    template <typename T>
    T* child(const QString& name) {
        return m_window->findChild<T*>(name);
    }

    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    std::unique_ptr<MainWindow> m_window;
};

void PagesTest::init() {
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{}, QString());
    m_window->Form_Load();
}

void PagesTest::cleanup() {
    m_window.reset();
    m_prompter.reset();
    m_port.reset();
}

void PagesTest::monitorPageRowsAsDesigned() {
    const QStringList captions = {"現在速度值",     "現在扭力",       "回生負荷率",
                                  "實效負荷率",     "最高負荷率",     "速度指令值",
                                  "速度指令電壓",   "扭力指令電壓",   "外部限制速度",
                                  "外部限制扭力(正)", "外部限制扭力(負)", "位置偏差累積量",
                                  "指令脈波累積量", "編碼器脈波累積量"};
    const QStringList units = {"  rpm", "  %", "  %", "  %", "  %",     "  rpm",   "  V",
                               "  V",   "  rpm", "  %", "  %", "  pulse", "  pulse", "  pulse"};
    auto* page = child<QWidget>(QStringLiteral("Frame1(1)"));
    QVERIFY(page);
    QStringList unitTexts;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("  ")))
            unitTexts << label->text();
    QCOMPARE(unitTexts, units);
    for (int box = 1; box <= 14; ++box) {
        auto* check = child<QCheckBox>(QStringLiteral("Check1(%1)").arg(box));
        QVERIFY(check);
        QCOMPARE(check->text(), captions.at(box - 1));
        QVERIFY(check->isChecked());
        QVERIFY(child<QLabel>(QStringLiteral("Label1(%1)").arg(300 + box)));
    }
    QCOMPARE(child<QRadioButton>(QStringLiteral("Option1(0)"))->text(), QStringLiteral("選取全部"));
    QCOMPARE(child<QRadioButton>(QStringLiteral("Option1(1)"))->text(), QStringLiteral("取消全部"));
    QVERIFY(child<QRadioButton>(QStringLiteral("Option1(0)"))->isChecked());
    int orange = 0;
    int yellow = 0;
    for (int i = 0; i < 12; ++i) {
        auto* square = child<QPushButton>(QStringLiteral("Command1(%1)").arg(i));
        QVERIFY(square);
        QCOMPARE(square->size(), QSize(25, 25));
        orange += square->styleSheet().contains(QStringLiteral("255, 192, 128")) ? 1 : 0;
        yellow += square->styleSheet().contains(QStringLiteral("255, 255, 128")) ? 1 : 0;
    }
    QCOMPARE(orange, 4);
    QCOMPARE(yellow, 8);
}

void PagesTest::ioPageNamesStandBesideTheirStates() {
    auto* page = child<QWidget>(QStringLiteral("Frame1(2)"));
    QVERIFY(page);
    QStringList frames;
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        frames << box->title();
    QCOMPARE(frames, (QStringList{"輸入信號", "輸出信號"}));
    // label, the name on its row
    const QList<std::pair<int, QString>> rows = {
        {193, " 伺服激磁信號"}, {205, " 緊急停止"}, {196, " 指令脈衝禁止"},
        {158, " 伺服Ready"},    {161, " 警報碼2/停止中 "}, {162, " 警報碼3/GATE OFF"},
    };
    for (const auto& [label, name] : rows) {
        auto* state = child<QLabel>(QStringLiteral("Label1(%1)").arg(label));
        QVERIFY(state);
        QCOMPARE(state->accessibleName(), name.trimmed());
        auto* grid = qobject_cast<QGridLayout*>(state->parentWidget()->layout());
        QVERIFY(grid);
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(state), &row, &column, &rowSpan, &columnSpan);
        auto* nameLabel = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        QVERIFY(nameLabel);
        QCOMPARE(nameLabel->text(), name);
    }
}

void PagesTest::clickingABoxAndFocusingAnOptionChangeTheSelection() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* check = child<QCheckBox>(QStringLiteral("Check1(3)"));
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(!check->isChecked());
    QCOMPARE(m_window->selection()(3), 0);
    QVERIFY(!child<QRadioButton>(QStringLiteral("Option1(0)"))->isChecked());

    // The option acts as soon as it gets the focus, and a click does not undo it.
    auto* cancelAll = child<QRadioButton>(QStringLiteral("Option1(1)"));
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    QVERIFY(cancelAll->isChecked());
    QVERIFY(cancelAll->styleSheet().contains(QStringLiteral("255, 0, 0")));
    for (int box = 1; box <= 14; ++box)
        QCOMPARE(m_window->selection()(box), 0);
    QVERIFY(!child<QLabel>(QStringLiteral("Label1(301)"))->isVisible());
}

void PagesTest::escapeOnABoxGoesToTheTabStripAndPreparesThePage() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* check = child<QCheckBox>(QStringLiteral("Check1(2)"));
    check->setFocus();
    QVERIFY(check->styleSheet().contains(QStringLiteral("255, 0, 0")));
    m_window->line().MonitorReadActive = false;
    const qsizetype before = m_port->written.size();
    QTest::keyClick(check, Qt::Key_Escape);
    QVERIFY(child<QTabBar>(QStringLiteral("SSTab1.TabStrip"))->hasFocus());
    QVERIFY(check->styleSheet().isEmpty());
    // The monitor sequence is set up; its first request waits for the next tick.
    QVERIFY(m_window->line().MonitorReadActive);
    QCOMPARE(m_port->written.size(), before);
}

void PagesTest::alarmWindowTextsAndButtons() {
    // A history read of a drive with no alarms brings the window up.
    AlarmHistory& alarms = m_window->alarms();
    m_window->Alarm_State_Click();
    for (int i = 0; i < 6; ++i) {
        m_port->feed("%0000E5");
        alarms.Timer4_Timer();
    }
    auto* form3 = child<AlarmWindow>(QStringLiteral("Form3"));
    QVERIFY(form3);
    QVERIFY(form3->isVisible());
    QCOMPARE(form3->rowText(3), QStringLiteral("正常"));
    form3->setRow(0, QStringLiteral("過負載"));
    QCOMPARE(form3->windowTitle(), QStringLiteral("Alarm"));
    QCOMPARE(form3->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Alarm 的 名 稱"));
    QCOMPARE(form3->findChild<QLabel*>(QStringLiteral("Label2(0)"))->text(),
             QStringLiteral("前一次Alarn的名稱"));
    QCOMPARE(form3->findChild<QLabel*>(QStringLiteral("Label2(9)"))->text(),
             QStringLiteral("前十次Alarn的名稱"));
    auto* ok = form3->findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* clear = form3->findChild<QPushButton*>(QStringLiteral("Command2"));
    QCOMPARE(ok->text(), QStringLiteral("確定"));
    QCOMPARE(clear->text(), QStringLiteral("清除"));
    const qsizetype before = m_port->written.size();
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(m_port->written.size() - before, 5);
    QCOMPARE(m_port->written.at(before), QByteArray("W5800000B4"));
    for (int row = 0; row < 10; ++row)
        QCOMPARE(form3->rowText(row), QStringLiteral("正常"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!form3->isVisible());
    QCOMPARE(form3->rowText(0), QStringLiteral("正常"));
}

QTEST_MAIN(PagesTest)
#include "tst_pages.moc"
