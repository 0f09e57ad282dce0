/*
 * Exercises the parameter pages of the main window through their real widgets, with a fake port
 * and a fake prompter that records questions and messages and returns queued confirm answers. Page
 * font substitutes are installed once, and init then builds a connected, shown and active window
 * for each test. The tests cover row layout and fonts, per-box key filtering, focus moves on Up,
 * Down and Escape, Enter confirmation, range checks on leaving a box, name cutting in English, and
 * how dark values are drawn. answerPageRead completes a page read by ticking the polling itself
 * and answering every request it sees with a word chosen by the line's current entry.
 */
#include "fakeprompter.h"
#include "fakeserialport.h"
#include "language.h"
#include "mainwindow.h"
#include "parameterpages.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

// The parameter pages on the real widgets: layout texts, keys typed into the
// boxes, focus moves and the Enter confirmation.
class ParameterPagesTest : public QObject {
    Q_OBJECT
private slots:
    // Installed once, before any window exists, so every window's page fonts resolve the same way.
    // The family names checked later are the ones the widgets request.
    void initTestCase() { InstallPageFontSubstitutes(); }
    void init();
    void cleanup();

    void pagesShowTheirRows();
    void typingIsFiltered_data();
    void typingIsFiltered();
    void upDownAndEscapeMoveTheFocus();
    void tabStripKeysLeadIntoThePage();
    void enterConfirmsAndSendsTheStagedValue();
    void leavingAnEmptyBoxKeepsTheCaret();
    void namesFitTheirColumnInEitherLanguage();
    void driveValuesAreShownWhole_data();
    void driveValuesAreShownWhole();
    void aPageReadIntoTheBoxBeingEditedIsNoEdit();
    void theRangeIsCheckedInAnInactiveWindow_data();
    void theRangeIsCheckedInAnInactiveWindow();
    void valuesAreDrawnAsDarkAsTheLabels();

private:
    // Returns null when no line edit has that name.
    QLineEdit* box(const QString& name) { return m_window->findChild<QLineEdit*>(name); }
    void showTab(int tab);
    // Answers the page read of the tab shown: `words` by entry, 0001 elsewhere.
    void answerPageRead(const QMap<int, QString>& words = {});
    // The focus widget of the whole application, which is null when no window holds the focus.
    QWidget* focused() const { return QApplication::focusWidget(); }

    std::unique_ptr<FakeSerialPort> m_port;
    std::unique_ptr<FakePrompter> m_prompter;
    std::unique_ptr<MainWindow> m_window;
};

void ParameterPagesTest::init() {
    m_port = std::make_unique<FakeSerialPort>();
    m_prompter = std::make_unique<FakePrompter>();
    m_window = std::make_unique<MainWindow>(*m_port, *m_prompter, PortMap{}, QString());
    m_window->Form_Load();
    // Marked connected so confirmed values are written to the port. The window must be active, or
    // the focus moves these tests make would not reach the boxes.
    m_window->line().IsConnected = true;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void ParameterPagesTest::cleanup() {
    m_window.reset();
    m_prompter.reset();
    m_port.reset();
}

void ParameterPagesTest::showTab(int tab) {
    // Switches the page programmatically, without the tab bar's mouse handling.
    m_window->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(tab);
}

void ParameterPagesTest::pagesShowTheirRows() {
    // page frame, header, a row's name, its box and its range text
    const QList<QStringList> rows = {
        {"Frame1(3)", "速度參數名稱", "內部指令速度一", "Text1(1)", "-3000 ~ 3000 (rpm) "},
        {"Frame1(3)", "速度參數名稱", "零速度/煞車輸出切換", "Text5", "0 ~ 1"},
        {"Frame1(4)", "扭力參數名稱", "外部扭力指令offset", "Text1(29)", "-9.999 ~ 9.999 (V)"},
        {"Frame1(5)", "位置參數名稱", "電子齒輪比(分子)", "Text1(34)", "1 ~ 50000 "},
        {"Frame1(0)", "系統參數名稱", "電子溫度偵測LEVEL", "Text1(26)", "0 ~ 150 (%)"},
    };
    // Each row names the frame, the header, the row's name, its box and its range text.
    for (const QStringList& row : rows) {
        auto* frame = m_window->findChild<QGroupBox*>(row[0]);
        QVERIFY2(frame, qPrintable(row[0]));
        QCOMPARE(frame->title(), QStringLiteral("參數設定"));
        QStringList texts;
        QLabel* nameLabel = nullptr;
        for (QLabel* label : frame->findChildren<QLabel*>()) {
            texts << label->text();
            if (label->text() == row[2])
                nameLabel = label;
        }
        QVERIFY(texts.contains(row[1]));
        QVERIFY(texts.contains(QStringLiteral("輸入值")));
        QVERIFY(texts.contains(QStringLiteral("輸入範圍")));
        QVERIFY2(texts.contains(row[4]), qPrintable(row[4]));
        QVERIFY2(nameLabel, qPrintable(row[2]));
        // The buddy link is also how namesFitTheirColumnInEitherLanguage pairs each name with its
        // box.
        QCOMPARE(nameLabel->buddy(), box(row[3]));
        QCOMPARE(nameLabel->font().family(), QStringLiteral("標楷體"));
        QCOMPARE(box(row[3])->font().family(), QStringLiteral("新細明體"));
        QCOMPARE(box(row[3])->font().pointSize(), 12);
        // Name column, box column and range column on one row.
        QCOMPARE(nameLabel->geometry().top(), box(row[3])->geometry().top());
        // 3480 twips at 15 twips per pixel gives 232 pixels.
        QCOMPARE(box(row[3])->geometry().left(), 232); // 3480 twips
    }
    // Editable parameter boxes use a light yellow base colour.
    QCOMPARE(box(QStringLiteral("Text1(1)"))->palette().color(QPalette::Base),
             QColor(255, 255, 192));
}

// Each row sets a box, its text before typing, a caret position or a full selection, the keys
// typed, and the text expected afterwards.
void ParameterPagesTest::typingIsFiltered_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // Text1(4) drops the minus, and Text1(1) drops the point, so "1.5" becomes "15".
    QTest::newRow("minus into Text1(4)") << "Text1(4)"
                                         << "" << 0 << false << "-1"
                                         << "1";
    QTest::newRow("point into Text1(1)") << "Text1(1)"
                                         << "" << 0 << false << "1.5"
                                         << "15";
    // In Text1(1), a minus is accepted only at position 0 and only once. When the whole text is
    // selected, it replaces the selection.
    QTest::newRow("minus after a digit") << "Text1(1)"
                                         << "1" << 1 << false << "-2"
                                         << "12";
    QTest::newRow("minus at the start") << "Text1(1)"
                                        << "12" << 0 << false << "-"
                                        << "-12";
    QTest::newRow("second minus") << "Text1(1)"
                                  << "-12" << 0 << false << "-"
                                  << "-12";
    QTest::newRow("minus over the selection") << "Text1(1)"
                                              << "-12" << 0 << true << "-"
                                              << "-";
    QTest::newRow("letters") << "Text1(27)"
                             << "" << 0 << false << "1a2b"
                             << "12";
    // Text1(16) holds two characters. Text1(38) holds seven, minus included, so "-12345678" stops
    // at "-123456". Text1(12) holds six, minus and point included.
    QTest::newRow("max length") << "Text1(16)"
                                << "" << 0 << false << "123"
                                << "12";
    QTest::newRow("seven in Text1(38)") << "Text1(38)"
                                        << "" << 0 << false << "-12345678"
                                        << "-123456";
    QTest::newRow("six in Text1(12)") << "Text1(12)"
                                      << "" << 0 << false << "-1.2345"
                                      << "-1.234";
    // Text5 has no length limit but takes digits only, so "-1." becomes "1".
    QTest::newRow("Text5 unlimited") << "Text5"
                                     << "" << 0 << false << "12345678"
                                     << "12345678";
    QTest::newRow("full box, selection replaced") << "Text1(16)"
                                                  << "63" << 0 << true << "7"
                                                  << "7";
    QTest::newRow("decimal offset") << "Text1(12)"
                                    << "" << 0 << false << "-1.25"
                                    << "-1.25";
    QTest::newRow("Text5 digits only") << "Text5"
                                       << "" << 0 << false << "-1."
                                       << "1";
}

void ParameterPagesTest::typingIsFiltered() {
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(bool, selectAll);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QLineEdit* edit = box(name);
    // Boxes not on tab 4 are mapped to their own tab; every other name defaults to tab 4.
    const QMap<QString, int> tabOf{{"Text1(27)", 5}, {"Text1(16)", 2}, {"Text1(38)", 3}};
    showTab(tabOf.value(name, 4));
    edit->setText(before);
    edit->setFocus();
    if (selectAll)
        edit->selectAll();
    else
        edit->setCursorPosition(caret);
    // keyClicks sends one key at a time through the box's key handling, so every filter sees each
    // character.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), after);
}

void ParameterPagesTest::upDownAndEscapeMoveTheFocus() {
    showTab(4);
    // Down from Text1(9) goes to Text5 rather than Text1(10) and selects its text. Text5 is filled
    // first so there is something to select.
    box(QStringLiteral("Text1(9)"))->setFocus();
    box(QStringLiteral("Text5"))->setText(QStringLiteral("1"));
    QTest::keyClick(focused(), Qt::Key_Down);
    QCOMPARE(focused(), box(QStringLiteral("Text5")));
    QVERIFY(box(QStringLiteral("Text5"))->hasSelectedText());
    QTest::keyClick(focused(), Qt::Key_Down);
    QCOMPARE(focused(), box(QStringLiteral("Text1(10)")));
    QTest::keyClick(focused(), Qt::Key_Up);
    QTest::keyClick(focused(), Qt::Key_Up);
    QCOMPARE(focused(), box(QStringLiteral("Text1(9)")));
    box(QStringLiteral("Text1(12)"))->setFocus();
    // Down from Text1(12) wraps round to Text1(1), and Escape then leaves the page for the tab
    // strip.
    QTest::keyClick(focused(), Qt::Key_Down);
    QCOMPARE(focused(), box(QStringLiteral("Text1(1)")));
    QTest::keyClick(focused(), Qt::Key_Escape);
    QCOMPARE(focused(), m_window->findChild<QTabBar*>(QStringLiteral("SSTab1.TabStrip")));
}

void ParameterPagesTest::tabStripKeysLeadIntoThePage() {
    auto* strip = m_window->findChild<QTabBar*>(QStringLiteral("SSTab1.TabStrip"));
    // tab, key, where the focus goes
    const QList<std::tuple<int, Qt::Key, QString>> moves = {
        {4, Qt::Key_Up, "Text1(12)"},     {4, Qt::Key_Down, "Text1(1)"},
        {2, Qt::Key_Up, "Text1(26)"},     {2, Qt::Key_Down, "Text1(13)"},
        {5, Qt::Key_Up, "Text1(32)"},     {5, Qt::Key_Down, "Text1(27)"},
        {3, Qt::Key_Up, "Text1(41)"},     {3, Qt::Key_Down, "Text1(33)"},
        {0, Qt::Key_Escape, "Check1(1)"},
    };
    // From the strip, Up enters a page at the box listed and Down at another. On tab 0, Escape
    // leads to Check1(1).
    for (const auto& [tab, key, target] : moves) {
        showTab(tab);
        strip->setFocus();
        QTest::keyClick(strip, key);
        // Names are compared because the targets are of different widget types.
        QVERIFY2(focused() && focused()->objectName() == target, qPrintable(target));
    }
}

void ParameterPagesTest::enterConfirmsAndSendsTheStagedValue() {
    showTab(4);
    QLineEdit* speed = box(QStringLiteral("Text1(10)"));
    speed->setText(QStringLiteral("30"));
    speed->setFocus();
    speed->selectAll();
    // The typed 1500 replaces the selected 30.
    QTest::keyClicks(speed, QStringLiteral("1500"));
    // One queued answer of yes for the confirmation that Enter raises.
    m_prompter->confirmAnswers = {true};
    // Cleared so only the frames sent by Enter are compared.
    m_port->written.clear();
    QTest::keyClick(speed, Qt::Key_Return);
    QCOMPARE(m_prompter->questions, 1);
    // One question and exactly one frame. Afterwards the text stays 1500 and is drawn in the
    // palette's WindowText colour.
    QCOMPARE(m_port->written, QByteArrayList{"W54805DCE4"});
    QCOMPARE(speed->text(), QStringLiteral("1500"));
    QCOMPARE(speed->palette().color(QPalette::Text),
             QApplication::palette().color(QPalette::WindowText));
}

void ParameterPagesTest::leavingAnEmptyBoxKeepsTheCaret() {
    showTab(5);
    QLineEdit* first = box(QStringLiteral("Text1(30)"));
    QLineEdit* second = box(QStringLiteral("Text1(31)"));
    first->setText(QStringLiteral("100"));
    second->setText(QStringLiteral("200"));
    first->setFocus();
    first->clear();
    second->setFocus();
    // Polled, because the focus returns to the first box only after the move to the second has
    // been handled. The emptied box gets its old 100 back, selected, with no message.
    QTRY_COMPARE(focused(), first);
    QCOMPARE(first->text(), QStringLiteral("100"));
    QVERIFY(first->hasSelectedText());
    QVERIFY(m_prompter->messages.isEmpty());

    // Out of range: the message, then the same.
    QTest::keyClicks(first, QStringLiteral("9999"));
    // 9999 is out of range, so leaving now also shows a single message naming the range 0 ~ 3000
    // and restores 100.
    second->setFocus();
    QTRY_COMPARE(focused(), first);
    QCOMPARE(first->text(), QStringLiteral("100"));
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages.first().text, QStringLiteral("請確定輸入的值介於 0 ~ 3000"));
}

// The columns were drawn for Chinese: a longer name is cut with "…" and
// tooltipped, while the Chinese names stay whole and without tooltips.
void ParameterPagesTest::namesFitTheirColumnInEitherLanguage() {
    // Checks every label whose buddy is Text1(n) or Text5, and expects 42 of them. A name must fit
    // its label's width. Untipped or Chinese names equal the box's accessible name. A tipped name
    // carries the whole name in its tooltip, ends with U+2026, and is a prefix of the whole name
    // without that character.
    const auto checkNames = [](const MainWindow& window, bool chinese) {
        static const QRegularExpression parameterBox(QStringLiteral("^Text(1\\(\\d+\\)|5)$"));
        int names = 0;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->buddy() || !parameterBox.match(label->buddy()->objectName()).hasMatch())
                continue;
            ++names;
            const QString whole = label->buddy()->accessibleName();
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
            if (chinese || label->toolTip().isEmpty()) {
                QCOMPARE(label->text(), whole);
                QVERIFY(label->toolTip().isEmpty());
            } else {
                QCOMPARE(label->toolTip(), whole);
                QVERIFY(label->text().endsWith(QChar(0x2026)));
                QVERIFY(whole.startsWith(label->text().chopped(1)));
            }
        }
        QCOMPARE(names, 42);
    };
    checkNames(*m_window, true);
    // The English window is built only after use(), so its texts are English. Chinese is set back
    // at the end because later tests compare Chinese texts.
    Translations translations;
    QVERIFY(translations.use(Language::English));
    // The second window shares the first one's port and prompter.
    MainWindow english(*m_port, *m_prompter, PortMap{}, QString());
    checkNames(english, false);
    QCOMPARE(english.findChild<QGroupBox*>(QStringLiteral("Frame1(0)"))->title(),
             QStringLiteral("Parameters"));
    // A screen reader hears which page's frame and range in English too.
    QCOMPARE(english.findChild<QGroupBox*>(QStringLiteral("Frame1(0)"))->accessibleName(),
             QStringLiteral("System parameters"));
    // The range also reaches the box's accessible description in English.
    QCOMPARE(english.findChild<QLineEdit*>(QStringLiteral("Text1(25)"))->accessibleDescription(),
             QStringLiteral("Range 0 ~ 15"));
    QVERIFY(translations.use(Language::Chinese));
}

// An empty map answers every entry with 0001.
void ParameterPagesTest::answerPageRead(const QMap<int, QString>& words) {
    LineState& line = m_window->line();
    // The test ticks the polling itself; the timers would tick it too while it waits.
    m_window->timer(5).stop();
    m_window->timer(1).stop();
    // Each request is answered as it goes out. The read's first request
    // waits until the start-up's unanswered request has been drained.
    for (int step = 0; step < 200 && line.PageReadActive; ++step) {
        // Each tick that writes a request is answered with % plus the word for the current entry
        // plus 00, so entry 40 with "0064" is fed "%006400". Ticks that write nothing wait 2 ms.
        // After 200 steps the read must have finished.
        const qsizetype sent = m_port->written.size();
        m_window->polling().Timer1_Timer();
        if (m_port->written.size() > sent)
            m_port->feed((QLatin1Char('%') +
                          words.value(line.CurrentEntry, QStringLiteral("0001")) +
                          QStringLiteral("00"))
                             .toLatin1());
        else
            QTest::qWait(2);
    }
    QVERIFY(!line.PageReadActive);
}

// Each word is four hex digits. Per the row names, 0x0064 becomes 100, 0x03E8 becomes 1000, and
// 0x083D (2109) is shown with one decimal as 210.9.
void ParameterPagesTest::driveValuesAreShownWhole_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // Each value is longer than what the box lets the user type.
    QTest::newRow("drive id 0x0064") << 40 << "0064"
                                     << "Text1(25)"
                                     << "100";
    QTest::newRow("temperature level 0x03E8") << 41 << "03E8"
                                              << "Text1(26)"
                                              << "1000";
    QTest::newRow("regeneration level 2109") << 38 << "083D"
                                             << "Text1(23)"
                                             << "210.9";
}

void ParameterPagesTest::driveValuesAreShownWhole() {
    QFETCH(int, entry);
    QFETCH(QString, word);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // Only the row's entry gets its word; every other entry on tab 2 reads 0001.
    showTab(2);
    answerPageRead({{entry, word}});
    QCOMPARE(box(name)->text(), shown);
}

// The caret sits in a box the page read has not filled yet when the user
// clicks a tab; the value the read brings in is not the user's edit.
void ParameterPagesTest::aPageReadIntoTheBoxBeingEditedIsNoEdit() {
    // Tab 3 is read fully first, so the focused Text1(39) holds a value before the user switches
    // to tab 2.
    showTab(3);
    answerPageRead();
    box(QStringLiteral("Text1(39)"))->setFocus();
    auto* strip = m_window->findChild<QTabBar*>(QStringLiteral("SSTab1.TabStrip"));
    // The tab is clicked rather than switched with showTab, so the focus follows as it would for a
    // user. It lands in a tab 2 box that is still empty.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
    auto* caret = qobject_cast<QLineEdit*>(focused());
    QVERIFY(caret);
    QCOMPARE(caret->text(), QString());
    // Only entry 37 is given a word; the rest of tab 2 reads 0001. The caret's box gets a
    // non-empty value either way.
    answerPageRead({{37, QStringLiteral("FED4")}});
    QVERIFY(!caret->text().isEmpty());
    m_port->written.clear();
    m_prompter->confirmAnswers = {true};
    // Enter still asks the confirmation, which is answered yes, yet nothing is written because the
    // box's text came from the read, not from typing.
    QTest::keyClick(caret, Qt::Key_Return);
    QCOMPARE(m_prompter->questions, 1);
    QCOMPARE(m_port->written, QByteArrayList{});
}

void ParameterPagesTest::theRangeIsCheckedInAnInactiveWindow_data() {
    QTest::addColumn<int>("leavingKey");
    // The range check must run when the box is left by either key.
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Down") << int(Qt::Key_Down);
}

// Without a window manager the main window may not be active: no focus
// events reach the boxes, yet keys do.
void ParameterPagesTest::theRangeIsCheckedInAnInactiveWindow() {
    // Tab 2 is read first, so Text1(15) holds the 1 that the word 0001 gives.
    QFETCH(int, leavingKey);
    showTab(2);
    answerPageRead();
    // A second top-level widget takes the activation, so the main window gets no focus-in or
    // focus-out events for its boxes.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!m_window->isActiveWindow());
    QLineEdit* direction = box(QStringLiteral("Text1(15)"));
    direction->setFocus();
    direction->selectAll();
    QTest::keyClicks(direction, QStringLiteral("8"));
    QCOMPARE(direction->text(), QStringLiteral("8"));
    // 8 is outside 0 ~ 7, so the leaving key brings up one message, and the box returns to the 1
    // read from the drive.
    QTest::keyClick(direction, Qt::Key(leavingKey));
    QVERIFY(!m_prompter->messages.isEmpty());
    QCOMPARE(m_prompter->messages.first().text, QStringLiteral("請確定輸入的值介於 0 ~ 7 "));
    QCOMPARE(direction->text(), QStringLiteral("1"));
}

namespace {

// The darkest channel of the darkest pixel: 0 is black ink.
int darkest(QWidget* widget) {
    // Each pixel scores its brightest channel, and the lowest score wins. A pixel therefore counts
    // as dark only when all three channels are low: (40, 60, 20) scores 60.
    const QImage image = widget->grab().toImage();
    int least = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            least = qMin(least, qMax(c.red(), qMax(c.green(), c.blue())));
        }
    return least;
}

} // namespace

// Values in the boxes are read at a glance like the labels beside them.
void ParameterPagesTest::valuesAreDrawnAsDarkAsTheLabels() {
    showTab(2);
    QLineEdit* value = box(QStringLiteral("Text1(26)"));
    // The comparison is only meaningful with the Ming face, so it is skipped when the box's font
    // resolves to another family.
    if (!QFontInfo(value->font()).family().contains(QLatin1String("UMing")))
        QSKIP("the Ming face (fonts-arphic-uming) is not installed");
    value->setText(QStringLiteral("1000"));
    value->setFrame(false); // the frame's own dark edge is not ink
    QLabel* name = nullptr;
    for (QLabel* label : m_window->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("電子溫度偵測LEVEL"))
            name = label;
    QVERIFY(name);
    // The box's ink may be at most 8 levels lighter than the label's; for a label at 0, the box
    // may reach 8.
    QVERIFY2(darkest(value) <= darkest(name) + 8,
             qPrintable(QStringLiteral("box %1, label %2").arg(darkest(value)).arg(darkest(name))));
}

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(ParameterPagesTest)
#include "tst_parameterpages.moc"
