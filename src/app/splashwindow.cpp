/*
 * Draws and animates the start-up picture: a backdrop and an emblem painted into two picture
 * labels, with five text labels whose geometry is kept in twips and turned into pixels on every
 * change. Form_Load sizes the pictures, derives the scale U and a shared font stretch, then either
 * resets the animation or, in About mode, jumps to the final layout through Skip. Timer1 drives
 * the animation every 100 ms: Timer1_Timer slides the greeting in, counts Tick once it has landed,
 * and act() runs the step for that tick. Every item setter except setColour ends in refresh, which
 * resizes auto-sized labels to their text before placing them. Timer2 ends the window and, outside
 * About mode, emits handOver first.
 */
#include "splashwindow.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The window's texts, together for review.
const char* const kCaption = "VUROZOVE";
const char* const kWelcomeSliding = "welcome";
const char* const kWelcome = "Welcome";
const char* const kTo = "To";
const char* const kTitle = "VUROZOVE";
const char* const kSoft = "Amplifier Series Communication Software";
const char* const kVer = "Ver：1.00";

constexpr double kTwipsPerPixel = 15;

// The brand name's colour cycle, 0x00BBGGRR.
constexpr std::array<quint32, 48> kPalette = {
    0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xE0E0E0, 0xFFFFFF, 0xC0C0FF, 0x8080FF,
    0x0000FF, 0x0000C0, 0x000080, 0x000040, 0x404080, 0x004080, 0x0040C0, 0x0080FF,
    0x80C0FF, 0xC0E0FF, 0xC0FFFF, 0x80FFFF, 0x00FFFF, 0x00C0C0, 0x008080, 0x004040,
    0x004000, 0x008000, 0x00C000, 0x00FF00, 0x80FF80, 0xC0FFC0, 0xFFFFC0, 0xFFFF80,
    0xFFFF00, 0xC0C000, 0x808000, 0x404000, 0x400000, 0x800000, 0xC00000, 0xFF0000,
    0xFF8080, 0xFFC0C0, 0xFFC0FF, 0xFF80FF, 0xFF00FF, 0xC000C0, 0x800080, 0x400040,
};

// The two lower lines fade from white to their own colours: tick, product
// line colour, version colour (0x00BBGGRR).
struct FadeStep {
    int tick;
    quint32 soft;
    quint32 ver;
};
// act() looks each step up by exact tick, and only the step at 85 starts Timer2, so changing the
// last tick also changes when the window hands over.
constexpr std::array<FadeStep, 6> kFade = {{
    {60, 0xFFFFFF, 0xFFFFFF},
    {65, 0xE0E0E0, 0xC0E0FF},
    {70, 0xC0C0C0, 0x80C0FF},
    {75, 0x808080, 0x0080FF},
    {80, 0x404040, 0x0040C0},
    {85, 0x000000, 0x004080},
}};
constexpr quint32 kBlack = 0x000000;
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kVersionColour = 0x004080;
// The greeting and "To" in the house navy; the brand name starts small.
constexpr quint32 kGreetingColour = 0x800000;
// Each of the 25 zoom ticks (20 to 44) adds 10 points, so the name reaches 262 points before tick
// 45 sets it to U.
constexpr double kTitleStartPoints = 12;

// The families are tried in order and the first installed one is used; Form_Load later applies one
// stretch on top for every label.
QFont SplashFont() {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Sans Serif")});
    return font;
}

// A clean light backdrop: white at the top, where the lines fade in from
// white, turning to a pale steel blue, with two thin accent rules near the foot.
QPixmap Backdrop(QSize size) {
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(255, 255, 255));
    sky.setColorAt(0.55, QColor(244, 247, 251));
    sky.setColorAt(1, QColor(214, 226, 240));
    painter.fillRect(pixmap.rect(), sky);
    // For a height of 400 the first rule starts at 360 and is 5 pixels tall (400/100 + 1), the
    // second starts at 368 and is 3 tall; the +1 keeps both visible on small windows.
    const qreal foot = size.height() * 0.9;
    painter.fillRect(QRectF(0, foot, size.width(), size.height() / 100.0 + 1), QColor(0, 0, 128));
    painter.fillRect(
        QRectF(0, foot + size.height() / 50.0, size.width(), size.height() / 200.0 + 1),
        QColor(128, 64, 0));
    return pixmap;
}

// The emblem: the face of a servo motor (flange, bolt holes, shaft) with a
// sine wave across it, drawn pale so that the texts over it stay legible.
QPixmap Emblem(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    const QColor line(70, 110, 160, 70);
    const QColor fill(120, 160, 210, 40);

    // Flange: a square with rounded corners; the top of the emblem stays
    // empty because the product line runs across it.
    const qreal side = w * 0.8;
    // At the default 160 by 224 emblem the side is 128, the flange starts 16 from the left and
    // 67.2 from the top, and its bottom at 195.2 leaves 28.8 pixels for the wave.
    const QRectF flange((w - side) / 2, h * 0.3, side, side);
    painter.setPen(QPen(line, std::max<qreal>(1, w / 80)));
    painter.setBrush(fill);
    painter.drawRoundedRect(flange, side / 8, side / 8);
    const QPointF centre = flange.center();
    QRadialGradient body(centre, side * 0.4);
    body.setColorAt(0, QColor(255, 255, 255, 0));
    body.setColorAt(1, QColor(90, 130, 190, 60));
    painter.setBrush(body);
    painter.drawEllipse(centre, side * 0.38, side * 0.38);
    painter.setBrush(fill);
    painter.drawEllipse(centre, side * 0.12, side * 0.12);
    const qreal bolt = side * 0.05;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            painter.drawEllipse(centre + QPointF(sx * side * 0.36, sy * side * 0.36), bolt, bolt);

    // Signal: one period of a sine wave below the flange.
    QPainterPath wave;
    // The wave is centred in the strip below the flange and swings a quarter of it each way: with
    // 28.8 pixels it runs 7.2 either side of 209.6, and 65 points give one smooth period across
    // the flange.
    const qreal top = flange.bottom() + (h - flange.bottom()) / 2;
    const qreal amplitude = (h - flange.bottom()) / 4;
    for (int i = 0; i <= 64; ++i) {
        const qreal x = flange.left() + side * i / 64.0;
        const qreal y = top - amplitude * std::sin(2 * M_PI * i / 64.0);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(QColor(128, 64, 0, 90), std::max<qreal>(1.5, w / 50), Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(wave);
    return pixmap;
}

} // namespace

SplashWindow::SplashWindow(QWidget* parent, QSize size)
    : QWidget(parent, Qt::Window), m_size(size) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size);
    setFocusPolicy(Qt::StrongFocus);
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(100);
    Timer2.setTimerType(Qt::PreciseTimer);
    Timer2.setInterval(2000);
    connect(&Timer1, &QTimer::timeout, this, &SplashWindow::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, &SplashWindow::Timer2_Timer);

    // The pictures are created before the texts, so as earlier siblings they stack beneath the
    // labels.
    buildPictures();
    // Design state of the texts; the load below moves them into place.
    const std::array<std::pair<const char*, const char*>, ItemCount> names = {{
        {"lblwelcome", kWelcome},
        {"lblTo", kTo},
        {"lblTitle", kTitle},
        {"lblSoft", kSoft},
        {"lblVer", kVer},
    }};
    for (int i = 0; i < ItemCount; ++i) {
        Placed& placed = m_items[static_cast<std::size_t>(i)];
        placed.label =
            new QLabel(QString::fromUtf8(names[static_cast<std::size_t>(i)].second), this);
        placed.label->setObjectName(QString::fromLatin1(names[static_cast<std::size_t>(i)].first));
        placed.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        placed.label->setAttribute(Qt::WA_TransparentForMouseEvents);
        placed.label->setFont(SplashFont());
    }
    // Only the greeting keeps the box it is given (74.5 by 19 U); refresh resizes every other
    // label to its text, and placeTo measures from this fixed box rather than from the greeting's
    // text.
    at(Welcome).autoSize = false;
    setColour(Welcome, ColourFromBgr(kGreetingColour));
    setColour(To, ColourFromBgr(kGreetingColour));
    setColour(Title, ColourFromBgr(kBlack));
    setColour(Soft, ColourFromBgr(kBlack));
    setColour(Ver, ColourFromBgr(kVersionColour));
    setFontSize(Title, kTitleStartPoints);
    for (Item item : {To, Title, Soft, Ver})
        at(item).label->hide();

    // Timer1 starts before Form_Load so that the Skip it calls in About mode stops it again;
    // started afterwards, it would run the animation over the final picture.
    Timer1.start();
    Form_Load();

    // The start-up picture sits in the middle of the screen.
    if (!parent)
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
}

// Rounds to the nearest pixel, halves away from zero: 3827.25 twips give 255 pixels, 7.5 twips
// give 1.
int SplashWindow::Px(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

QColor SplashWindow::ColourFromBgr(quint32 bgr) {
    // The low byte is red and the third byte blue, so 0x123456 becomes red 0x56, green 0x34, blue
    // 0x12; the top byte is ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void SplashWindow::buildPictures() {
    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image2 = new QLabel(this);
    m_image2->setObjectName(QStringLiteral("Image2"));
    for (QLabel* image : {m_image1, m_image2}) {
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setScaledContents(true);
    }
}

void SplashWindow::Form_Load() {
    Timer2.stop();
    m_image1->setGeometry(0, 0, m_size.width(), Px(twipsHeight()));
    m_image1->setPixmap(Backdrop(m_image1->size()));
    // At the default 640 by 400 the area is 9600 by 6000 twips, so the emblem is 2400 by 3360
    // twips (160 by 224 pixels), centred across at 240, 133 pixels, a third of the way down.
    const double emblemWidth = twipsWidth() / 4;
    const double emblemHeight = 1.4 * emblemWidth;
    m_image2->setGeometry(Px(twipsWidth() / 2 - emblemWidth / 2), Px(twipsHeight() / 3),
                          Px(emblemWidth), Px(emblemHeight));
    m_image2->setPixmap(Emblem(m_image2->size()));

    // Should the About box ever come first, it still needs a scale.
    if (!ShowingAbout || U == 0)
        U = static_cast<int>(std::nearbyint(twipsWidth() / 214.5));

    // Narrow the face just enough for the greeting to fit the box the final
    // layout gives it, with a little room for the last letter's overhang,
    // whatever face this system offers; every text shares it.
    QFont probe = SplashFont();
    probe.setPointSizeF(U);
    probe.setBold(true);
    // The box is the greeting's 74.5 U width less 5 percent, in twips (3184.875 at U 45, about 212
    // pixels), compared with the bold advance times 15; if nothing down to 51 fits, the loop ends
    // at 50 untested and that stretch is used.
    const double box = U * 74.5 * 0.95;
    for (m_stretch = 100; m_stretch > 50; --m_stretch) {
        probe.setStretch(m_stretch);
        const double advance =
            QFontMetricsF(probe, this).horizontalAdvance(QString::fromUtf8(kWelcome));
        if (advance * kTwipsPerPixel <= box)
            break;
    }
    // refresh resizes each auto-sized label to its narrower text.
    for (Item item : {Welcome, To, Title, Soft, Ver}) {
        QFont font = at(item).label->font();
        font.setStretch(m_stretch);
        at(item).label->setFont(font);
        refresh(item);
    }

    // The About box shows the final picture at once, as if a key had been pressed.
    if (ShowingAbout) {
        Skip();
        return;
    }
    at(Title).label->hide();
    setText(Title, QString::fromUtf8(kTitle));
    setLeft(Title, 0);
    setText(Welcome, QString::fromUtf8(kWelcomeSliding));
    setWidth(Welcome, U * 74.5);
    setHeight(Welcome, U * 19);
    // The greeting starts at the right edge (left equals the full width), lower case and half
    // size, ready to slide in.
    setLeft(Welcome, twipsWidth());
    setFontSize(Welcome, U / 2.0);
    at(To).label->hide();
    setText(To, QString::fromUtf8(kTo));
    at(Soft).label->hide();
    setText(Soft, QString::fromUtf8(kSoft));
    at(Ver).label->hide();
    setText(Ver, QString::fromUtf8(kVer));
    ColourIndex = 0;
    SlideOffset = 0;
    // act() reads this copy of the cycle by ColourIndex, which starts again at 0 each load.
    Palette = kPalette;
}

void SplashWindow::Timer1_Timer() {
    // While the greeting lies right of 10.5 U (472.5 twips at U 45) it moves 400 twips per tick:
    // ticks set left to 9600, 9200 and on down to 400 on the 24th, so the 25th lays out the
    // greeting, 2.5 seconds in. act() also runs during the slide with Tick 0, which matches no
    // step.
    if (at(Welcome).twips.left() > U * 10.5) {
        setLeft(Welcome, twipsWidth() - SlideOffset);
        setTop(Welcome, 0.26 * twipsHeight());
        SlideOffset += 400;
        setItalic(Welcome, true);
    } else {
        if (Tick == 0)
            layOutGreeting();
        // Tick keeps counting past 85 until Timer2 stops Timer1.
        ++Tick;
    }
    act();
}

void SplashWindow::act() {
    if (Tick == 10) {
        setBold(To, true);
        setFontSize(To, U);
        placeTo();
        at(To).label->show();
    } else if (Tick >= 20 && Tick <= 44) {
        at(Title).label->show();
        setBold(Title, true);
        setFontSize(Title, at(Title).label->font().pointSizeF() + 10);
        setTop(Title, at(Title).twips.top() + 500);
        setLeft(Title, at(Title).twips.left() + 500);
        setColour(Title, ColourFromBgr(Palette[static_cast<std::size_t>(ColourIndex)]));
        ColourIndex = (ColourIndex + 1) % 48;
    } else if (Tick == 45) {
        setColour(Title, ColourFromBgr(kBlack));
        // The zoom leaves the name large and off to the lower right; placeTitle reads only To's
        // rectangle, so resizing the name afterwards leaves its left edge in place.
        placeTitle();
        setBold(Title, true);
        setFontSize(Title, U);
    } else if (Tick == 55) {
        // placeSoft reads only To's rectangle, so Soft can be placed before it is sized; placeVer
        // reads Soft's height, so it comes after Soft's font is set. Both start white and fade
        // through kFade from tick 60.
        placeSoft();
        setBold(Soft, true);
        setFontSize(Soft, U / 3.0);
        setColour(Soft, ColourFromBgr(kWhite));
        at(Soft).label->show();
        // The version sits 40 U from the right edge: 9600 - 1800 = 7800 twips, 520 pixels at U 45.
        setLeft(Ver, twipsWidth() - U * 40);
        placeVer();
        setItalic(Ver, true);
        setFontSize(Ver, U / 3.0);
        setColour(Ver, ColourFromBgr(kWhite));
        at(Ver).label->show();
    } else {
        for (const FadeStep& step : kFade) {
            if (step.tick != Tick)
                continue;
            setColour(Soft, ColourFromBgr(step.soft));
            setColour(Ver, ColourFromBgr(step.ver));
            if (Tick == 85)
                Timer2.start();
        }
    }
}

void SplashWindow::layOutGreeting() {
    setFontSize(Welcome, U);
    setItalic(Welcome, false);
    setBold(Welcome, true);
    // Skip sets the greeting to these same values, so a change here belongs there too.
    setText(Welcome, QString::fromUtf8(kWelcome));
    setWidth(Welcome, U * 74.5);
    setHeight(Welcome, U * 19);
    setLeft(Welcome, U * 4.3);
    setTop(Welcome, 0.2 * twipsHeight());
}

void SplashWindow::placeTo() {
    const QRectF& greeting = at(Welcome).twips;
    // With U 45 the greeting's left 193.5 and width 3352.5 put "To" at 3827.25 twips, 255 pixels.
    setLeft(To, greeting.left() + greeting.width() + U * 6.25);
    setTop(To, greeting.top());
}

void SplashWindow::placeTitle() {
    const QRectF& to = at(To).twips;
    setLeft(Title, to.left() + to.width() + U * 6.25);
    setTop(Title, to.top());
}

void SplashWindow::placeSoft() {
    const QRectF& to = at(To).twips;
    setLeft(Soft, to.left());
    // The gap is 1.35 U, 60.75 twips at U 45; placeVer uses the same gap under the product line.
    setTop(Soft, to.top() + to.height() + U * 1.35);
}

// Below the product line, after it has its final size.
void SplashWindow::placeVer() {
    const QRectF& soft = at(Soft).twips;
    setTop(Ver, soft.top() + soft.height() + U * 1.35);
}

void SplashWindow::Skip() {
    at(Welcome).label->show();
    setBold(Welcome, true);
    setItalic(Welcome, false);
    setFontSize(Welcome, U);
    setWidth(Welcome, U * 74.5);
    setHeight(Welcome, U * 19);
    setText(Welcome, QString::fromUtf8(kWelcome));
    setLeft(Welcome, U * 4.3);
    setTop(Welcome, 0.2 * twipsHeight());

    at(To).label->show();
    setBold(To, true);
    setItalic(To, false);
    setFontSize(To, U);
    placeTo();

    at(Title).label->show();
    setBold(Title, true);
    setItalic(Title, false);
    setFontSize(Title, U);
    setColour(Title, ColourFromBgr(kBlack));
    placeTitle();

    at(Soft).label->show();
    setBold(Soft, true);
    setItalic(Soft, false);
    setFontSize(Soft, U / 3.0);
    placeSoft();
    // setText calls refresh, so setting the text after placing still resizes the label to it.
    setText(Soft, QString::fromUtf8(kSoft));

    at(Ver).label->show();
    setBold(Ver, false);
    setItalic(Ver, true);
    setFontSize(Ver, U / 3.0);
    setColour(Ver, ColourFromBgr(kVersionColour));
    setLeft(Ver, twipsWidth() - U * 40);
    setText(Ver, QString::fromUtf8(kVer));
    placeVer();

    // After a skip the hand-over follows 500 ms later instead of 2 s; in About mode no timer is
    // left running, so the window stays until closed.
    Timer2.setInterval(500);
    if (!ShowingAbout)
        Timer2.start();
    Timer1.stop();
}

void SplashWindow::Timer2_Timer() {
    Timer2.stop();
    Timer1.stop();
    // The About box never opens a second main window.
    if (!ShowingAbout)
        emit handOver();
    close();
}

QRectF SplashWindow::twipsGeometry(const QLabel* label) const {
    for (const Placed& placed : m_items)
        if (placed.label == label)
            return placed.twips;
    // A label that is not one of the five texts, such as a picture label, gets an empty rectangle.
    return {};
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
    // Any key jumps to the final picture; in About mode, where it is already shown, the same
    // layout is simply set again.
    Skip();
    event->accept();
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
    Skip();
    event->accept();
}

void SplashWindow::setLeft(Item item, double twips) {
    at(item).twips.moveLeft(twips);
    refresh(item);
}

void SplashWindow::setTop(Item item, double twips) {
    at(item).twips.moveTop(twips);
    refresh(item);
}

void SplashWindow::setWidth(Item item, double twips) {
    at(item).twips.setWidth(twips);
    refresh(item);
}

void SplashWindow::setHeight(Item item, double twips) {
    at(item).twips.setHeight(twips);
    refresh(item);
}

void SplashWindow::setText(Item item, const QString& text) {
    at(item).label->setText(text);
    refresh(item);
}

void SplashWindow::setFontSize(Item item, double points) {
    QFont font = at(item).label->font();
    font.setPointSizeF(points);
    at(item).label->setFont(font);
    refresh(item);
}

void SplashWindow::setBold(Item item, bool bold) {
    QFont font = at(item).label->font();
    font.setBold(bold);
    at(item).label->setFont(font);
    refresh(item);
}

void SplashWindow::setItalic(Item item, bool italic) {
    QFont font = at(item).label->font();
    font.setItalic(italic);
    at(item).label->setFont(font);
    refresh(item);
}

// A colour does not change a label's size, so unlike the other setters this one skips refresh.
void SplashWindow::setColour(Item item, const QColor& colour) {
    QPalette palette = at(item).label->palette();
    palette.setColor(QPalette::WindowText, colour);
    at(item).label->setPalette(palette);
}

void SplashWindow::refresh(Item item) {
    Placed& placed = at(item);
    if (placed.autoSize) {
        const QFontMetricsF metrics(placed.label->font(), this);
        // A little room on the right for the slant of italic letters.
        const double slant = placed.label->font().italic() ? metrics.height() / 5 : 0;
        // An upright text 100 pixels wide is stored as (100 + 1) × 15 = 1515 twips and placed 101
        // pixels wide.
        placed.twips.setWidth((metrics.horizontalAdvance(placed.label->text()) + slant + 1) *
                              kTwipsPerPixel);
        placed.twips.setHeight(metrics.height() * kTwipsPerPixel);
    }
    const QRectF& t = placed.twips;
    // Each edge is rounded on its own, so position and size can each differ by up to half a pixel
    // from the twips rectangle.
    placed.label->setGeometry(Px(t.left()), Px(t.top()), Px(t.width()), Px(t.height()));
}
