/*
 * Drives SplashWindow's animation tick by tick by calling Timer1_Timer and Timer2_Timer directly
 * instead of waiting for the timers, and checks label texts, twip geometry, fonts and palette
 * colours at chosen ticks. Geometry is read in twips through twipsGeometry and compared with
 * multiples of the static unit U, which opening the start-up window derives from its width. A
 * greeting first slides in while Tick stays 0; Tick then counts up as the other lines appear, and
 * at tick 85 Timer2 is armed, whose firing emits handOver and deletes the window later. The static
 * ShowingAbout and U carry over between windows, so init resets them.
 */
#include "splashwindow.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// 640 pixels are 9600 twips: U = round(9600 / 214.5) = 45.
constexpr int kU = 45;
// Window size in twips at the design size, 15 twips a pixel, so 640 x 400 pixels.
constexpr double kWidth = 9600;
constexpr double kHeight = 6000;

// Text colour is read from the palette's WindowText role, where a label's colour is set.
QColor Colour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class SplashTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadPreparesTheSlide();
    void greetingSlidesInThenArrives();
    void animation_data();
    void animation();
    void brandNameZoomsAndLandsAfterTo();
    void colourIndexWrapsFrom47To0();
    void lowerLinesArePlacedUnderTo();
    void handOverIsArmedAtTick85();
    void skipDuringSliding_data();
    void skipDuringSliding();
    void aboutShowsTheFinalPictureAndNeverHandsOver_data();
    void aboutShowsTheFinalPictureAndNeverHandsOver();
    void aboutReusesTheStartUpUnit();

private:
    // Deletes any window still open first, so each call yields one fresh window; the QPointer goes
    // null by itself if the window deletes itself.
    SplashWindow* open(QSize size = SplashWindow::kDesignSize);
    QLabel* label(const char* name) const {
        return splash->findChild<QLabel*>(QString::fromLatin1(name));
    }
    // The window's own twips rectangle for a label, so expected values can be written exactly in
    // twips rather than rounded pixels.
    QRectF at(const char* name) const { return splash->twipsGeometry(label(name)); }
    // Ticks until the greeting has arrived and Tick has reached `tick`.
    void runTo(int tick);
    void verifyFinalPicture(int u);

    QPointer<SplashWindow> splash;
};

// ShowingAbout decides whether the next window opens as the about box; U is cleared so the next
// start-up window computes it afresh, while an about window takes the U a start-up window left, as
// aboutReusesTheStartUpUnit shows.
void SplashTest::init() {
    SplashWindow::ShowingAbout = false;
    SplashWindow::U = 0;
}

void SplashTest::cleanup() {
    // After a handover the window has deleted itself and the QPointer is null, so this delete does
    // nothing.
    delete splash.data();
}

SplashWindow* SplashTest::open(QSize size) {
    delete splash.data();
    splash = new SplashWindow(nullptr, size);
    splash->show();
    return splash;
}

// Tick n is reached after 24 + n calls, since the greeting takes 24 ticks to slide in; 85 needs
// 109 calls, well under the guard of 200, which turns a Tick that never gets there into a failed
// QCOMPARE rather than an endless loop.
void SplashTest::runTo(int tick) {
    for (int guard = 0; splash->Tick < tick && guard < 200; ++guard)
        splash->Timer1_Timer();
    QCOMPARE(splash->Tick, tick);
}

// The resting picture every path ends in: all five labels shown with their final texts, each
// placed relative to the one before in units of u, fonts of u or u / 3 points, the final colours,
// Timer1 stopped and Timer2 set to 500 ms.
void SplashTest::verifyFinalPicture(int u) {
    const double w = kWidth;
    const double h = kHeight;
    for (const char* name : {"lblwelcome", "lblTo", "lblTitle", "lblSoft", "lblVer"})
        QVERIFY2(label(name)->isVisible(), name);
    QCOMPARE(label("lblwelcome")->text(), QStringLiteral("Welcome"));
    QCOMPARE(label("lblTo")->text(), QStringLiteral("To"));
    QCOMPARE(label("lblTitle")->text(), QStringLiteral("VUROZOVE"));
    QCOMPARE(label("lblSoft")->text(), QStringLiteral("Amplifier Series Communication Software"));
    QCOMPARE(label("lblVer")->text(), QStringLiteral("Ver：1.00"));

    const QRectF welcome = at("lblwelcome");
    // With u = 45: left 193.5, top 1200, width 3352.5 and height 855 twips.
    QCOMPARE(welcome, QRectF(u * 4.3, 0.2 * h, u * 74.5, u * 19));
    const QRectF to = at("lblTo");
    // To follows Welcome after a gap of 6.25 u, 281.25 twips when u is 45.
    QCOMPARE(to.left(), welcome.left() + welcome.width() + u * 6.25);
    QCOMPARE(to.top(), welcome.top());
    const QRectF title = at("lblTitle");
    QCOMPARE(title.left(), to.left() + to.width() + u * 6.25);
    QCOMPARE(title.top(), to.top());
    const QRectF soft = at("lblSoft");
    QCOMPARE(soft.left(), to.left());
    QCOMPARE(soft.top(), to.top() + to.height() + u * 1.35);
    const QRectF ver = at("lblVer");
    QCOMPARE(ver.left(), w - u * 40);
    QCOMPARE(ver.top(), soft.top() + soft.height() + u * 1.35);
    // Pixels follow the twips, 15 to a pixel.
    QCOMPARE(label("lblTitle")->x(), SplashWindow::Px(title.left()));
    QCOMPARE(label("lblVer")->y(), SplashWindow::Px(ver.top()));

    for (const char* name : {"lblwelcome", "lblTo", "lblTitle"}) {
        QCOMPARE(label(name)->font().pointSizeF(), double(u));
        QVERIFY2(label(name)->font().bold(), name);
        QVERIFY2(!label(name)->font().italic(), name);
    }
    QCOMPARE(label("lblSoft")->font().pointSizeF(), u / 3.0);
    QVERIFY(label("lblSoft")->font().bold());
    QVERIFY(!label("lblSoft")->font().italic());
    QCOMPARE(label("lblVer")->font().pointSizeF(), u / 3.0);
    QVERIFY(!label("lblVer")->font().bold());
    QVERIFY(label("lblVer")->font().italic());
    QCOMPARE(Colour(label("lblTitle")), QColor(0, 0, 0));
    QCOMPARE(Colour(label("lblVer")), QColor(0x80, 0x40, 0x00));
    QVERIFY(!splash->Timer1.isActive());
    QCOMPARE(splash->Timer2.interval(), 500);
}

// Before any tick: U computed, Timer1 running at 100 ms, Timer2 set to 2000 ms but idle, the
// greeting lowercase at the right edge in a half-size font and every other line hidden.
void SplashTest::loadPreparesTheSlide() {
    open();
    QCOMPARE(splash->objectName(), QStringLiteral("Form6"));
    QCOMPARE(splash->windowTitle(), QStringLiteral("VUROZOVE"));
    QCOMPARE(SplashWindow::U, kU);
    QVERIFY(splash->Timer1.isActive());
    QCOMPARE(splash->Timer1.interval(), 100);
    QVERIFY(!splash->Timer2.isActive());
    QCOMPARE(splash->Timer2.interval(), 2000);
    QCOMPARE(splash->Tick, 0);
    QCOMPARE(splash->SlideOffset, 0);
    QCOMPARE(splash->ColourIndex, 0);

    QCOMPARE(label("lblwelcome")->text(), QStringLiteral("welcome"));
    QCOMPARE(at("lblwelcome").left(), kWidth);
    QCOMPARE(label("lblwelcome")->font().pointSizeF(), kU / 2.0);
    for (const char* name : {"lblTo", "lblTitle", "lblSoft", "lblVer"})
        QVERIFY2(!label(name)->isVisible(), name);
    QCOMPARE(at("lblTitle").left(), 0.0);

    // The background fills the window's height; the emblem is a quarter of
    // its width, 1.4 times as tall, centred, a third of the way down.
    auto* image1 = splash->findChild<QLabel*>(QStringLiteral("Image1"));
    auto* image2 = splash->findChild<QLabel*>(QStringLiteral("Image2"));
    // At 640 x 400 the emblem is 640 / 4 = 160 wide and 160 * 1.4 = 224 tall, at left (640 - 160)
    // / 2 = 240 and top 400 / 3 = 133.
    QCOMPARE(image1->geometry(), QRect(0, 0, 640, 400));
    QCOMPARE(image2->geometry(), QRect(240, 133, 160, 224));
    QVERIFY(!image1->pixmap().isNull());
    QVERIFY(!image2->pixmap().isNull());
}

void SplashTest::greetingSlidesInThenArrives() {
    open();
    splash->Timer1_Timer();
    // The first sliding tick places the greeting at the edge, then moves 400 a tick.
    QCOMPARE(at("lblwelcome").left(), kWidth);
    QCOMPARE(at("lblwelcome").top(), 0.26 * kHeight);
    QVERIFY(label("lblwelcome")->font().italic());
    QCOMPARE(splash->SlideOffset, 400);
    splash->Timer1_Timer();
    QCOMPARE(at("lblwelcome").left(), kWidth - 400);
    // Until it is no further right than 10.5 U (472.5): 9600 - 23 * 400 = 400.
    for (int i = 3; i <= 24; ++i)
        splash->Timer1_Timer();
    QCOMPARE(at("lblwelcome").left(), 400.0);
    QCOMPARE(splash->Tick, 0);
    QCOMPARE(label("lblwelcome")->text(), QStringLiteral("welcome"));

    // At 400 twips the greeting is within 472.5, so the 25th tick lands it: Tick becomes 1,
    // SlideOffset jumps to the full width 9600 and the greeting takes its final text, place and
    // bold font.
    splash->Timer1_Timer();
    QCOMPARE(splash->Tick, 1);
    QCOMPARE(splash->SlideOffset, 9600);
    QCOMPARE(label("lblwelcome")->text(), QStringLiteral("Welcome"));
    QCOMPARE(at("lblwelcome"), QRectF(kU * 4.3, 0.2 * kHeight, kU * 74.5, kU * 19));
    QCOMPARE(label("lblwelcome")->font().pointSizeF(), double(kU));
    QVERIFY(label("lblwelcome")->font().bold());
    QVERIFY(!label("lblwelcome")->font().italic());
    splash->Timer1_Timer();
    QCOMPARE(splash->Tick, 2);
}

// Each row checks one label at one tick; an invalid colour and zero points mean that value is not
// checked.
void SplashTest::animation_data() {
    QTest::addColumn<int>("tick");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("points"); // 0: not checked

    const QColor none;
    QTest::newRow("9: To still hidden") << 9 << "lblTo" << false << none << 0.0;
    QTest::newRow("10: To") << 10 << "lblTo" << true << none << double(kU);
    QTest::newRow("19: brand name still hidden") << 19 << "lblTitle" << false << none << 0.0;
    // Palette entries are 0x00BBGGRR.
    QTest::newRow("20: palette 0") << 20 << "lblTitle" << true << QColor(0, 0, 0) << 0.0;
    // From tick 20 on, tick t shows palette entry t - 20, since ColourIndex advances by one each
    // tick.
    QTest::newRow("21: palette 1") << 21 << "lblTitle" << true << QColor(0x40, 0x40, 0x40) << 0.0;
    QTest::newRow("28: palette 8 is red") << 28 << "lblTitle" << true << QColor(255, 0, 0) << 0.0;
    QTest::newRow("33: palette 13") << 33 << "lblTitle" << true << QColor(0x80, 0x40, 0) << 0.0;
    QTest::newRow("37: palette 17") << 37 << "lblTitle" << true << QColor(0xFF, 0xE0, 0xC0) << 0.0;
    QTest::newRow("44: palette 24") << 44 << "lblTitle" << true << QColor(0, 0x40, 0) << 0.0;
    // At tick 45 the cycling stops and the brand name lands black at full size.
    QTest::newRow("45: brand name black")
        << 45 << "lblTitle" << true << QColor(0, 0, 0) << double(kU);
    QTest::newRow("54: product line still hidden") << 54 << "lblSoft" << false << none << 0.0;
    // The product line and the version appear together, white, at tick 55, then change colour
    // every five ticks until their final colours at tick 85.
    QTest::newRow("55: product line white")
        << 55 << "lblSoft" << true << QColor(255, 255, 255) << kU / 3.0;
    QTest::newRow("55: version white")
        << 55 << "lblVer" << true << QColor(255, 255, 255) << kU / 3.0;
    QTest::newRow("60: product line") << 60 << "lblSoft" << true << QColor(255, 255, 255) << 0.0;
    QTest::newRow("64: version unchanged")
        << 64 << "lblVer" << true << QColor(255, 255, 255) << 0.0;
    QTest::newRow("65: product line") << 65 << "lblSoft" << true << QColor(0xE0, 0xE0, 0xE0) << 0.0;
    QTest::newRow("65: version") << 65 << "lblVer" << true << QColor(0xFF, 0xE0, 0xC0) << 0.0;
    QTest::newRow("70: product line") << 70 << "lblSoft" << true << QColor(0xC0, 0xC0, 0xC0) << 0.0;
    QTest::newRow("70: version") << 70 << "lblVer" << true << QColor(0xFF, 0xC0, 0x80) << 0.0;
    QTest::newRow("75: product line") << 75 << "lblSoft" << true << QColor(0x80, 0x80, 0x80) << 0.0;
    QTest::newRow("75: version") << 75 << "lblVer" << true << QColor(0xFF, 0x80, 0x00) << 0.0;
    QTest::newRow("80: product line") << 80 << "lblSoft" << true << QColor(0x40, 0x40, 0x40) << 0.0;
    QTest::newRow("80: version") << 80 << "lblVer" << true << QColor(0xC0, 0x40, 0x00) << 0.0;
    QTest::newRow("85: product line") << 85 << "lblSoft" << true << QColor(0, 0, 0) << kU / 3.0;
    QTest::newRow("85: version") << 85 << "lblVer" << true << QColor(0x80, 0x40, 0x00) << kU / 3.0;
}

void SplashTest::animation() {
    QFETCH(int, tick);
    QFETCH(QString, name);
    QFETCH(bool, visible);
    QFETCH(QColor, colour);
    QFETCH(double, points);
    open();
    runTo(tick);
    auto* shown = splash->findChild<QLabel*>(name);
    QCOMPARE(shown->isVisible(), visible);
    // Of the labels checked, only lblVer has a final font that is not bold.
    if (colour.isValid())
        QCOMPARE(Colour(shown), colour);
    if (points > 0) {
        QCOMPARE(shown->font().pointSizeF(), points);
        QVERIFY(shown->font().bold() || name == QStringLiteral("lblVer"));
    }
    // Whatever the row, Timer2 runs exactly from tick 85 on.
    QCOMPARE(splash->Timer2.isActive(), tick >= 85);
}

// Over ticks 21 to 44 each tick grows the brand name's font by 10 points and moves it 500 twips
// right and down; tick 45 puts it in its place after To.
void SplashTest::brandNameZoomsAndLandsAfterTo() {
    open();
    runTo(20);
    QVERIFY(label("lblTitle")->font().bold());
    double size = label("lblTitle")->font().pointSizeF();
    QRectF title = at("lblTitle");
    QCOMPARE(splash->ColourIndex, 1);
    for (int tick = 21; tick <= 44; ++tick) {
        splash->Timer1_Timer();
        QCOMPARE(label("lblTitle")->font().pointSizeF(), size + 10);
        QCOMPARE(at("lblTitle").left(), title.left() + 500);
        QCOMPARE(at("lblTitle").top(), title.top() + 500);
        size += 10;
        title = at("lblTitle");
    }
    QCOMPARE(splash->ColourIndex, 25);

    splash->Timer1_Timer();
    QCOMPARE(splash->Tick, 45);
    const QRectF to = at("lblTo");
    QCOMPARE(at("lblTitle").left(), to.left() + to.width() + kU * 6.25);
    QCOMPARE(at("lblTitle").top(), to.top());
    // With kU = 45, To's left is 193.5 + 3352.5 + 281.25 = 3827.25 twips.
    QCOMPARE(to.left(), kU * 4.3 + kU * 74.5 + kU * 6.25);
    QCOMPARE(to.top(), 0.2 * kHeight);
    // Placed after To, the brand name stays inside the window.
    QVERIFY(label("lblTitle")->geometry().right() < splash->width());
}

// Setting ColourIndex to 47 just before tick 20 makes that tick show the last entry and wrap the
// index to 0, so the next tick shows entry 0.
void SplashTest::colourIndexWrapsFrom47To0() {
    open();
    runTo(19);
    splash->ColourIndex = 47;
    splash->Timer1_Timer();
    QCOMPARE(Colour(label("lblTitle")), QColor(0x40, 0x00, 0x40)); // 0x400040
    QCOMPARE(splash->ColourIndex, 0);
    splash->Timer1_Timer();
    QCOMPARE(Colour(label("lblTitle")), QColor(0, 0, 0));
    QCOMPARE(splash->ColourIndex, 1);
}

// At tick 55 the product line sits under To, and the version is anchored from the right edge: 9600
// - 40 * 45 = 7800 twips.
void SplashTest::lowerLinesArePlacedUnderTo() {
    open();
    runTo(55);
    const QRectF to = at("lblTo");
    const QRectF soft = at("lblSoft");
    QCOMPARE(soft.left(), to.left());
    QCOMPARE(soft.top(), to.top() + to.height() + kU * 1.35);
    QVERIFY(soft.height() > 0);
    QCOMPARE(at("lblVer").left(), kWidth - kU * 40);
    QCOMPARE(at("lblVer").top(), soft.top() + soft.height() + kU * 1.35);
    QVERIFY(label("lblVer")->font().italic());
    // Both lines fit the window.
    QVERIFY(label("lblSoft")->geometry().right() < splash->width());
    QVERIFY(label("lblVer")->geometry().right() < splash->width());
}

// Tick 85 only arms Timer2; handOver comes when Timer2 fires, after which the window hides and is
// deleted later.
void SplashTest::handOverIsArmedAtTick85() {
    open();
    QSignalSpy handOver(splash.data(), &SplashWindow::handOver);
    runTo(84);
    QVERIFY(!splash->Timer2.isActive());
    splash->Timer1_Timer();
    QVERIFY(splash->Timer2.isActive());
    QCOMPARE(splash->Timer2.interval(), 2000);
    // Later ticks do nothing more.
    splash->Timer1_Timer();
    QCOMPARE(splash->Tick, 86);
    QCOMPARE(handOver.count(), 0);

    splash->Timer2_Timer();
    QCOMPARE(handOver.count(), 1);
    QVERIFY(!splash->isVisible());
    // Deferred deletes run only when their events are sent; flushing them here lets the QPointer
    // be seen going null without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!splash);
}

void SplashTest::skipDuringSliding_data() {
    QTest::addColumn<bool>("click");
    QTest::newRow("key") << false;
    QTest::newRow("click") << true;
}

// A key or a click part-way through the slide jumps straight to the final picture and starts
// Timer2, with its 500 ms interval, instead of waiting for tick 85.
void SplashTest::skipDuringSliding() {
    QFETCH(bool, click);
    open();
    QSignalSpy handOver(splash.data(), &SplashWindow::handOver);
    for (int i = 0; i < 5; ++i)
        splash->Timer1_Timer();
    if (click)
        QTest::mouseClick(label("lblwelcome"), Qt::LeftButton); // a click anywhere
    else
        QTest::keyClick(splash.data(), Qt::Key_Q);
    verifyFinalPicture(kU);
    QVERIFY(splash->Timer2.isActive());
    QCOMPARE(handOver.count(), 0);

    splash->Timer2_Timer();
    QCOMPARE(handOver.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!splash);
}

void SplashTest::aboutShowsTheFinalPictureAndNeverHandsOver_data() {
    QTest::addColumn<int>("gesture"); // 0 none, 1 key, 2 click
    QTest::newRow("as opened") << 0;
    QTest::newRow("key") << 1;
    QTest::newRow("click") << 2;
}

// The about window shows the final picture at once with both timers stopped and ignores keys and
// clicks, so it never emits handOver and stays open.
void SplashTest::aboutShowsTheFinalPictureAndNeverHandsOver() {
    QFETCH(int, gesture);
    // The start-up splash runs first and hands over.
    open();
    // Handing over first leaves U at kU, which the about window takes over instead of computing
    // its own.
    splash->Timer2_Timer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    SplashWindow::ShowingAbout = true;
    open();
    QSignalSpy handOver(splash.data(), &SplashWindow::handOver);
    verifyFinalPicture(kU);
    QVERIFY(!splash->Timer2.isActive());
    if (gesture == 1)
        QTest::keyClick(splash.data(), Qt::Key_Escape);
    else if (gesture == 2)
        QTest::mouseClick(splash.data(), Qt::LeftButton);
    verifyFinalPicture(kU);
    QVERIFY(!splash->Timer1.isActive());
    QVERIFY(!splash->Timer2.isActive());
    QCOMPARE(handOver.count(), 0);
    QVERIFY(splash->isVisible());
    QVERIFY(SplashWindow::ShowingAbout);
}

void SplashTest::aboutReusesTheStartUpUnit() {
    // A start-up window of 858 pixels (12870 twips) gives U = 60.
    open(QSize(858, 536));
    // 858 pixels are 12870 twips, and 12870 / 214.5 = 60 exactly.
    QCOMPARE(SplashWindow::U, 60);
    splash->Timer2_Timer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!splash);

    SplashWindow::ShowingAbout = true;
    // Opened at the design size, whose own unit would be 45, the about window still draws with the
    // start-up window's 60.
    open();
    QCOMPARE(SplashWindow::U, 60);
    verifyFinalPicture(60);
}

QTEST_MAIN(SplashTest)
#include "tst_splash.moc"
