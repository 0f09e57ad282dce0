/*
 * Drives the main window against a fake serial port and a fake prompter, checking the monitor,
 * I/O, alarm, direct-access and transfer pages through their real widgets. Each test gets a new
 * window from init. The fakes are built first because the window takes them by reference, and
 * cleanup tears everything down in reverse. Widgets are found by object names of the form
 * Name(index), clicked or typed into with QTest, and checked through widget state or the window's
 * selection, line state and timers. Where polling matters, a test stops the timers and calls the
 * tick handlers itself, feeding replies into the fake port between ticks.
 */
#include "alarmwindow.h"
#include "channels.h"
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "mainwindow.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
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
    void returningToTheMonitorPageLeavesTheSelectionCleared();
    void liveValuesReachAssistiveTechnology();
    void alarmWindowTextsAndButtons();
    void directPageAsDesigned();
    void transferDialogAndCommandsDuringATransfer();

private:
    // Finds a descendant of the window by object name. It returns null when no object of that type
    // has the name, so callers QVERIFY the result before using it.
    template <typename T>
    T* child(const QString& name) {
        return m_window->findChild<T*>(name);
    }

    // The window holds the port and prompter by reference, so both must outlive it. The members
    // are declared so that destruction, and the explicit resets in cleanup, remove the window
    // first.
    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    std::unique_ptr<MainWindow> m_window;
};

void PagesTest::init() {
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    // The window is built with an empty PortMap and an empty string, then Form_Load is called
    // explicitly. Later checks on running timers depend on the state that call leaves.
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{}, QString());
    m_window->Form_Load();
}

void PagesTest::cleanup() {
    // The window goes first because it still refers to the prompter and port.
    m_window.reset();
    m_prompter.reset();
    m_port.reset();
}

void PagesTest::monitorPageRowsAsDesigned() {
    // Captions follow box order, so Check1(n) is compared with captions[n - 1].
    const QStringList captions = {"現在速度值",     "現在扭力",       "回生負荷率",
                                  "實效負荷率",     "最高負荷率",     "速度指令值",
                                  "速度指令電壓",   "扭力指令電壓",   "外部限制速度",
                                  "外部限制扭力(正)", "外部限制扭力(負)", "位置偏差累積量",
                                  "指令脈波累積量", "編碼器脈波累積量"};
    // Unit labels are picked out from the page's other labels by their two leading spaces. The
    // comparison relies on findChildren returning them in child order.
    const QStringList units = {"  rpm", "  %", "  %", "  %", "  %",     "  rpm",   "  V",
                               "  V",   "  rpm", "  %", "  %", "  pulse", "  pulse", "  pulse"};
    auto* page = child<QWidget>(QStringLiteral("Frame1(1)"));
    QVERIFY(page);
    QStringList unitTexts;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("  ")))
            unitTexts << label->text();
    QCOMPARE(unitTexts, units);
    // For box 3, the test expects the caption at index 2, a checked box and a value label named
    // Label1(303).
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
    // The twelve squares are told apart only by the RGB triplet in their style sheets: four of one
    // colour and eight of the other.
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
    // The group boxes must appear in child order, inputs before outputs.
    QCOMPARE(frames, (QStringList{"輸入信號", "輸出信號"}));
    // label, the name on its row
    const QList<std::pair<int, QString>> rows = {
        {193, " 伺服激磁信號"}, {205, " 緊急停止"}, {196, " 指令脈衝禁止"},
        {158, " 伺服Ready"},    {161, " 警報碼2/停止中 "}, {162, " 警報碼3/GATE OFF"},
    };
    // For each state label, the name is found in column 0 of the same grid row. The accessible
    // name is that text trimmed, so " 警報碼2/停止中 " must be read as "警報碼2/停止中".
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

// Unchecking one box clears only that entry of the selection, and it also unchecks the select-all
// option.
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
    // Choosing cancel-all zeroes all 14 selection entries and hides the value labels. The red
    // style sheet marks the option holding the focus, as it does for the check box in the escape
    // test.
    QTest::mouseClick(cancelAll, Qt::LeftButton);
    QVERIFY(cancelAll->isChecked());
    QVERIFY(cancelAll->styleSheet().contains(QStringLiteral("255, 0, 0")));
    for (int box = 1; box <= 14; ++box)
        QCOMPARE(m_window->selection()(box), 0);
    QVERIFY(!child<QLabel>(QStringLiteral("Label1(301)"))->isVisible());
}

// The focus goes back to the option when its page is shown again; only a
// user's click or Tab chooses it.
void PagesTest::returningToTheMonitorPageLeavesTheSelectionCleared() {
    // An active window is required here, not just an exposed one, because the hasFocus checks only
    // hold in the active window.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* selectAll = child<QRadioButton>(QStringLiteral("Option1(0)"));
    auto* tabStrip = child<QTabBar>(QStringLiteral("SSTab1.TabStrip"));
    // Tabs are clicked at the centre of their rectangles, so the tab bar's own mouse handling
    // changes the page and the focus as a user's click would.
    const auto clickTab = [tabStrip](int tab) {
        QTest::mouseClick(tabStrip, Qt::LeftButton, {}, tabStrip->tabRect(tab).center());
    };
    QTest::mouseClick(selectAll, Qt::LeftButton);
    QVERIFY(selectAll->hasFocus());
    // Leaving the monitor page clears every selection entry, even though select-all was chosen
    // just before.
    clickTab(1);
    for (int box = 1; box <= 14; ++box)
        QCOMPARE(m_window->selection()(box), 0);

    // Coming back restores the focus to select-all without checking it, so the boxes stay
    // unchecked and the value labels stay hidden.
    clickTab(0);
    QVERIFY(selectAll->hasFocus());
    QVERIFY(!selectAll->isChecked());
    for (int box = 1; box <= 14; ++box) {
        QCOMPARE(m_window->selection()(box), 0);
        QVERIFY(!child<QCheckBox>(QStringLiteral("Check1(%1)").arg(box))->isChecked());
        QVERIFY(!child<QLabel>(QStringLiteral("Label1(%1)").arg(300 + box))->isVisible());
    }

    // Clicking the option that already holds the focus is a choice.
    QTest::mouseClick(selectAll, Qt::LeftButton);
    // A second click on the focused option checks it and sets all 14 entries back to 1.
    QVERIFY(selectAll->isChecked());
    for (int box = 1; box <= 14; ++box)
        QCOMPARE(m_window->selection()(box), 1);
}

namespace {

// Counts the restyles of one widget.
struct StyleChanges : QObject {
    // The filter counts StyleChange events and returns false, so the widget still receives and
    // handles every event.
    explicit StyleChanges(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::StyleChange ? 1 : 0;
        return false;
    }
    int count = 0;
};

} // namespace

// A screen reader reads what a value label shows, not only what it is; the
// polling repeats the same values every round, which must cost nothing.
void PagesTest::liveValuesReachAssistiveTechnology() {
    // Only exposure is awaited here; this test checks accessibility text, not focus.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    LineState& line = m_window->line();
    // The test ticks the polling itself. A request goes out on a tick once
    // the line is free; the reply fed then is taken on the next tick.
    m_window->timer(1).stop();
    m_window->timer(5).stop();
    // Ticks until a new request shows up on the port, up to 300 tries with 2 ms waits, so a line
    // still busy from earlier traffic has time to free. It then feeds the reply and ticks once
    // more, which is when the reply is taken.
    const auto answeredTick = [this](const char* reply) {
        const qsizetype before = m_port->written.size();
        for (int i = 0; i < 300 && m_port->written.size() == before; ++i) {
            m_window->polling().Timer1_Timer();
            if (m_port->written.size() == before)
                QTest::qWait(2);
        }
        QVERIFY(m_port->written.size() > before);
        m_port->feed(reply);
        m_window->polling().Timer1_Timer();
    };
    // Forces the line into a monitor read at entry 0 before ticking. Afterwards the flag is
    // cleared so the next tick does not start another monitor round.
    const auto monitorTick = [&](const char* reply) {
        line.PollBusy = true;
        line.MonitorReadActive = true;
        line.CurrentEntry = 0;
        answeredTick(reply);
        line.MonitorReadActive = false;
    };
    // Forces a signal read positioned at entry 63 with 64 as the last entry, then clears the flag
    // the same way.
    const auto inputTick = [&](const char* reply) {
        line.PollBusy = true;
        line.SignalReadActive = true;
        line.CurrentEntry = 63;
        line.LastEntry = 64;
        answeredTick(reply);
        line.SignalReadActive = false;
    };
    // The expected table below shows that the reply "%4000xx" becomes 3000.00 on Label1(301), and
    // "%0001xx" turns Label1(193) ON while Label1(194) stays OFF.
    monitorTick("%4000xx");
    inputTick("%0001xx");
    m_window->setPanelText(3, QStringLiteral("速度模式"));

    struct Expected {
        const char* label;
        const char* name;
        const char* value;
    };
    // The name is the caption, a full-width colon and the value, trailing padding included. A null
    // name skips the name check for the status panel.
    const Expected expected[] = {
        {"Label1(301)", "現在速度值：3000.00", "3000.00"},
        {"Label1(193)", "伺服激磁信號：ON    ", "ON    "},
        {"Label1(194)", "警報重設：OFF   ", "OFF   "},
        {"Panels(3)", nullptr, "速度模式"},
    };
    // The value is checked both through text(Value) and through the text interface. The character
    // count must match the QString length, so the padding spaces in "ON    " count too.
    for (const Expected& row : expected) {
        auto* label = child<QLabel>(QString::fromLatin1(row.label));
        QVERIFY2(label, row.label);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
        QVERIFY(iface);
        if (row.name)
            QCOMPARE(iface->text(QAccessible::Name), QString::fromUtf8(row.name));
        const QString value = QString::fromUtf8(row.value);
        QCOMPARE(iface->text(QAccessible::Value), value);
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), value.size());
        QCOMPARE(text->text(0, text->characterCount()), value);
    }

    // The next rounds: the same states leave the labels alone, a new speed
    // is read out at once.
    StyleChanges servoOn(child<QLabel>(QStringLiteral("Label1(193)")));
    // The filter is attached only now, so restyles from the first rounds are not counted. An
    // identical reply must cause none, and a changed one at least one.
    inputTick("%0001xx");
    QCOMPARE(servoOn.count, 0);
    inputTick("%0000xx");
    QVERIFY(servoOn.count > 0);
    // "%2000xx" reads as 1500.00, half of the 3000.00 shown for "%4000xx".
    monitorTick("%2000xx");
    auto* speed = child<QLabel>(QStringLiteral("Label1(301)"));
    QCOMPARE(QAccessible::queryAccessibleInterface(speed)->text(QAccessible::Value),
             QStringLiteral("1500.00"));
}

void PagesTest::escapeOnABoxGoesToTheTabStripAndPreparesThePage() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* check = child<QCheckBox>(QStringLiteral("Check1(2)"));
    // Giving the box the focus applies the red focus style; Escape must remove it again.
    check->setFocus();
    QVERIFY(check->styleSheet().contains(QStringLiteral("255, 0, 0")));
    // The flag is cleared first, so the later assertion proves that Escape set it rather than an
    // earlier round.
    m_window->line().MonitorReadActive = false;
    const qsizetype before = m_port->written.size();
    QTest::keyClick(check, Qt::Key_Escape);
    QVERIFY(child<QTabBar>(QStringLiteral("SSTab1.TabStrip"))->hasFocus());
    QVERIFY(check->styleSheet().isEmpty());
    // The monitor sequence is set up; its first request waits for the next tick.
    QVERIFY(m_window->line().MonitorReadActive);
    // The port count is unchanged, so Escape only prepares the sequence and sends nothing itself.
    QCOMPARE(m_port->written.size(), before);
}

void PagesTest::alarmWindowTextsAndButtons() {
    // A history read of a drive with no alarms brings the window up.
    AlarmHistory& alarms = m_window->alarms();
    // The history read is advanced by six replies, each followed by a Timer4_Timer tick; the
    // window is expected to be visible afterwards.
    m_window->Alarm_State_Click();
    for (int i = 0; i < 6; ++i) {
        m_port->feed("%0000E5");
        alarms.Timer4_Timer();
    }
    auto* form3 = child<AlarmWindow>(QStringLiteral("Form3"));
    QVERIFY(form3);
    QVERIFY(form3->isVisible());
    QCOMPARE(form3->rowText(3), QStringLiteral("正常"));
    // Row 0 is given a non-normal text so the clear below can be seen resetting it.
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
    // Clear writes five frames, the first being "W5800000B4", and afterwards all ten rows read 正常.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(m_port->written.size() - before, 5);
    QCOMPARE(m_port->written.at(before), QByteArray("W5800000B4"));
    for (int row = 0; row < 10; ++row)
        QCOMPARE(form3->rowText(row), QStringLiteral("正常"));
    // OK only hides the window; the rows keep the values left by the clear.
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!form3->isVisible());
    QCOMPARE(form3->rowText(0), QStringLiteral("正常"));
}

void PagesTest::directPageAsDesigned() {
    auto* frame3 = child<QGroupBox>(QStringLiteral("Frame3"));
    QVERIFY(frame3);
    QCOMPARE(frame3->title(), QStringLiteral("位址存取設定"));
    QStringList texts;
    for (QLabel* label : frame3->findChildren<QLabel*>())
        texts << label->text();
    // Label texts are compared in child order, including the two hexadecimal notes before the
    // decimal one.
    QCOMPARE(texts, (QStringList{"輸入位址：", "顯示內容值：", "(十六進制)", "(十六進制)", "(十進制)"}));
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text2"))->maxLength(), 2);
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text3"))->maxLength(), 8);
    QVERIFY(child<QLabel>(QStringLiteral("LblHelp"))->text().startsWith(QStringLiteral("讀取位址設定值：\r\n")));

    // Escape on the tab strip of the direct-access page leads to the address box.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Index 6 is the direct-access page in this tab widget.
    child<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(6);
    auto* strip = child<QTabBar>(QStringLiteral("SSTab1.TabStrip"));
    strip->setFocus();
    QTest::keyClick(strip, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(QStringLiteral("Text2")));

    // Typing an address and Enter reads it through the real boxes.
    m_window->line().IsConnected = true;
    // The g is dropped as it is typed, so the keys 3, g, 0 leave "30" in the two-character box.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3g0"));
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text2"))->text(), QStringLiteral("30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Enter writes "R530EA" as the last frame and marks a direct read as pending.
    QCOMPARE(m_port->written.last(), QByteArray("R530EA"));
    QVERIFY(m_window->line().DirectReadPending);
}

void PagesTest::transferDialogAndCommandsDuringATransfer() {
    // The line must be connected for the Read action to start a transfer.
    m_window->line().IsConnected = true;
    QAction* read = m_window->findChild<QAction*>(QStringLiteral("Read"));
    QAction* write = m_window->findChild<QAction*>(QStringLiteral("Write"));
    QAction* alarm = m_window->findChild<QAction*>(QStringLiteral("Alarm_State"));
    read->trigger();
    auto* form2 = child<QWidget>(QStringLiteral("Form2"));
    QVERIFY(form2);
    QVERIFY(form2->isVisible());
    QCOMPARE(form2->windowTitle(), QStringLiteral("從QX讀取取"));
    QCOMPARE(form2->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral("資料讀取中...... 0 %"));
    QStringList ends;
    for (QLabel* label : form2->findChildren<QLabel*>())
        ends << label->text();
    QVERIFY(ends.contains(QStringLiteral("0 %")));
    QVERIFY(ends.contains(QStringLiteral("100 %")));
    // The progress bar runs from 0 to 64. Starting the transfer disables all three actions and
    // hands the ticking from timer 1 to timer 3.
    QCOMPARE(form2->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->maximum(), 64);
    QVERIFY(!read->isEnabled());
    QVERIFY(!write->isEnabled());
    QVERIFY(!alarm->isEnabled());
    QVERIFY(!m_window->timer(1).isActive());
    QVERIFY(m_window->timer(3).isActive());

    // Page and direct-access sends are refused while the transfer owns the line.
    const qsizetype before = m_port->written.size();
    child<QLineEdit>(QStringLiteral("Text2"))->setText(QStringLiteral("30"));
    m_window->direct().AddressEnter();
    child<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
    QCOMPARE(m_port->written.size(), before);

    // The drive never answers: the user gives up.
    QTest::mouseClick(form2->findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
    QVERIFY(!form2->isVisible());
    QVERIFY(read->isEnabled());
    QVERIFY(write->isEnabled());
    QVERIFY(alarm->isEnabled());
    QVERIFY(m_window->timer(1).isActive());
    QVERIFY(!m_window->timer(3).isActive());

    // The alarm read keeps only its own command available.
    alarm->trigger();
    // During the alarm read the Read action stays disabled while Alarm stays enabled.
    QVERIFY(!read->isEnabled());
    QVERIFY(alarm->isEnabled());
    // The first reply answers the read-all's last request, which nobody takes.
    for (int i = 0; i < 10 && !read->isEnabled(); ++i) {
        m_port->feed("%0000E5");
        m_window->alarms().Timer4_Timer();
    }
    QVERIFY(read->isEnabled());
}

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(PagesTest)
#include "tst_pages.moc"
