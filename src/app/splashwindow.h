#pragma once

#include <QRectF>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <array>

class QLabel;

// The window the program opens with (Form6): "welcome" slides in, "To"
// appears, the brand name zooms through the colours, the product line and
// version fade in, then the main window takes over. Opened from the About
// menu the same window shows its final picture at once and stays until the
// user closes it.
//
// Layout lengths are twips (15 to a pixel), all scaled by U, so the picture
// keeps its proportions at any window size.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kDesignSize{640, 400};

    // Runs the window's load: the animation starts, or in About mode the
    // final picture is laid out at once.
    explicit SplashWindow(QWidget* parent = nullptr, QSize size = kDesignSize);

    // Twips to whole pixels.
    static int Px(double twips);
    // A colour packed as 0x00BBGGRR.
    static QColor ColourFromBgr(quint32 bgr);

    // Program-wide: the About menu sets it before creating the window; never reset.
    static inline bool ShowingAbout = false;
    // Program-wide scale unit, from the start-up showing; the About box reuses it.
    static inline int U = 0;

    int SlideOffset = 0;
    // Ticks since the greeting arrived.
    int Tick = 0;
    int ColourIndex = 0;
    // The brand name's colour cycle, packed as 0x00BBGGRR.
    std::array<quint32, 48> Palette{};

    // Animation, every 100 ms.
    QTimer Timer1;
    // Hand-over to the main window.
    QTimer Timer2;

    void Timer1_Timer();
    void Timer2_Timer();
    // A key or a click: straight to the final picture.
    void Skip();

    // Where a label (lblwelcome, lblTo, lblTitle, lblSoft, lblVer) stands, in twips.
    QRectF twipsGeometry(const QLabel* label) const;

signals:
    // Start-up is over: the main window should open now. The splash closes itself.
    void handOver();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    enum Item { Welcome, To, Title, Soft, Ver, ItemCount };
    struct Placed {
        QLabel* label = nullptr;
        QRectF twips;
        // Sized to its text whenever its text or font changes.
        bool autoSize = true;
    };

    void Form_Load();
    void buildPictures();
    void act();
    void layOutGreeting();
    void placeTo();
    void placeTitle();
    void placeSoft();
    void placeVer();

    Placed& at(Item item) { return m_items[item]; }
    double twipsWidth() const { return m_size.width() * 15.0; }
    double twipsHeight() const { return m_size.height() * 15.0; }
    void setLeft(Item item, double twips);
    void setTop(Item item, double twips);
    void setWidth(Item item, double twips);
    void setHeight(Item item, double twips);
    void setText(Item item, const QString& text);
    void setFontSize(Item item, double points);
    void setBold(Item item, bool bold);
    void setItalic(Item item, bool italic);
    void setColour(Item item, const QColor& colour);
    void refresh(Item item);

    QSize m_size;
    QLabel* m_image1 = nullptr;
    QLabel* m_image2 = nullptr;
    std::array<Placed, ItemCount> m_items{};
    // How much the faces are narrowed so the greeting fits its box.
    int m_stretch = 100;
};
