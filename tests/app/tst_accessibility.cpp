/*
 * Checks what a screen reader would hear from a main window after Form_Load and from an alarm
 * window with one row filled, using Qt's accessibility interfaces. init builds the window from a
 * fake serial port and a fake prompter and waits until it is on screen; cleanup destroys the
 * window before the fakes it was built from. unnamedControls walks the accessibility tree
 * recursively and returns one readable line per offending node. The other two tests compare exact
 * Name or Description texts of chosen labels, group boxes and line edits.
 */
#include "alarmwindow.h"
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "mainwindow.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

// What a screen reader gets from the windows: every control it can reach
// has a name a user understands.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyVisibleControlHasAName();
    void valuesAreHeardWithTheirNames();
    void parameterFramesAndBoxesSayWhatTheyAre();

private:
    // "Problems" of the visible accessibility tree below `root`: controls
    // without a name, or named only by their object name.
    static QStringList unnamedControls(QWidget* root);

    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    std::unique_ptr<MainWindow> m_window;
};

void AccessibilityTest::init() {
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    // An empty PortMap and an empty help path are enough here; only the widgets Form_Load builds
    // are inspected.
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{}, QString());
    m_window->Form_Load();
    m_window->show();
    // Waiting for exposure matters because hidden widgets report the invisible state, and the walk
    // would then prune everything and find no problems.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void AccessibilityTest::cleanup() {
    // The window goes first because it was constructed from the prompter and port, so it must not
    // outlive them.
    m_window.reset();
    m_prompter.reset();
    m_port.reset();
}

QStringList AccessibilityTest::unnamedControls(QWidget* root) {
    QStringList problems;
    // Held in a std::function so the lambda can call itself for each child.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        // Pruning here skips the whole subtree, so controls on tab pages that are not current are
        // never reported.
        if (node->state().invisible)
            return;
        const QAccessible::Role role = node->role();
        // Plain containers and separators are not controls.
        const bool control = role != QAccessible::Client && role != QAccessible::Separator &&
                             role != QAccessible::LayeredPane;
        const QString name = node->text(QAccessible::Name);
        const QString objectName = node->object() ? node->object()->objectName() : QString();
        // A name equal to the object name counts as unnamed, e.g. an edit whose objectName and
        // Name are both "Text5"; trimmed() also treats a name of only spaces as empty.
        if (control && (name.trimmed().isEmpty() || name == objectName))
            problems << QStringLiteral("%1 \"%2\" (role 0x%3) is named \"%4\"")
                            .arg(QString::fromLatin1(node->object()
                                                         ? node->object()->metaObject()->className()
                                                         : "?"),
                                 objectName, QString::number(role, 16), name);
        // A null child is skipped rather than walked.
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* child = node->child(i))
                walk(child);
    };
    walk(QAccessible::queryAccessibleInterface(root));
    return problems;
}

void AccessibilityTest::everyVisibleControlHasAName() {
    // Each tab is made current in turn, because the walk ignores hidden pages; each problem is
    // prefixed with its tab index.
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    QStringList problems;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        // The page read's progress bar is shown on the parameter pages.
        for (const QString& problem : unnamedControls(m_window.get()))
            problems << QStringLiteral("tab %1: %2").arg(tab).arg(problem);
    }
    // The alarm window is a separate top-level window, so it is walked on its own after a row is
    // filled to give its row label a value.
    AlarmWindow alarms;
    alarms.setRow(0, QStringLiteral("過電流"));
    alarms.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alarms));
    for (const QString& problem : unnamedControls(&alarms))
        problems << QStringLiteral("alarm window: %1").arg(problem);
    // Problems are gathered first, so a single failure lists every offending control at once.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// A label that shows a value is heard with its name and the value.
void AccessibilityTest::valuesAreHeardWithTheirNames() {
    AlarmWindow alarms;
    alarms.setRow(0, QStringLiteral("過電流"));
    // Label3(0) is the row just set; its accessible name joins a fixed prefix with the row text.
    QAccessibleInterface* row =
        QAccessible::queryAccessibleInterface(alarms.findChild<QLabel*>(QStringLiteral("Label3(0)")));
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("前一次Alarn的名稱：過電流"));

    // Panels(5) is heard as its panel name followed by the text just written.
    m_window->setPanelText(5, QStringLiteral("未連線"));
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(
        m_window->findChild<QLabel*>(QStringLiteral("Panels(5)")));
    QCOMPARE(link->text(QAccessible::Name), QStringLiteral("連線狀態：未連線"));
}

void AccessibilityTest::parameterFramesAndBoxesSayWhatTheyAre() {
    // frame, its name; a box, its range
    const QList<QStringList> pages = {
        {"Frame1(0)", "系統參數", "Text1(25)", "輸入範圍 0 ~ 15"},
        {"Frame1(5)", "位置參數", "Text1(38)", "輸入範圍 -500000 ~ -1 (pulse)"},
        {"Frame1(3)", "速度參數", "Text5", "輸入範圍 0 ~ 1"},
        {"Frame1(4)", "扭力參數", "Text1(29)", "輸入範圍 -9.999 ~ 9.999 (V)"},
    };
    for (const QStringList& page : pages) {
        QAccessibleInterface* frame =
            QAccessible::queryAccessibleInterface(m_window->findChild<QGroupBox*>(page[0]));
        // A group box is announced by its title-like name, while each line edit carries its
        // allowed range in its Description.
        QCOMPARE(frame->text(QAccessible::Name), page[1]);
        QAccessibleInterface* box =
            QAccessible::queryAccessibleInterface(m_window->findChild<QLineEdit*>(page[2]));
        QCOMPARE(box->text(QAccessible::Description), page[3]);
    }
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
