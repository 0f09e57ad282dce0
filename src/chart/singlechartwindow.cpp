/*
 * Plots one monitor channel as a scrolling curve. A precise timer reads the selected entry of the
 * shared channel array, shifts every sample one place left and puts the new value at the right
 * end; painting and the readout then go through a RepaintLimiter. The vertical axis is refitted
 * after each sample in automatic mode or taken from the manual boxes, whose keys are screened to a
 * signed decimal. Activating the window with another channel selected retitles it, clears the plot
 * and returns to automatic.
 */
#include "singlechartwindow.h"

#include "axisvalues.h"
#include "channels.h"
#include "chartexport.h"
#include "samplechart.h"
#include "valuecodec.h"
#include "valuelabel.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The window's texts, together for review.
const char* const kFrameChart = QT_TRANSLATE_NOOP("SingleChartWindow", "圖表");
const char* const kTimingLabel = QT_TRANSLATE_NOOP("SingleChartWindow", "速 度");
const char* const kFrameAxis = QT_TRANSLATE_NOOP("SingleChartWindow", "座標軸設定");
const char* const kMaxLabel = QT_TRANSLATE_NOOP("SingleChartWindow", "Y軸座標最大值：");
const char* const kMinLabel = QT_TRANSLATE_NOOP("SingleChartWindow", "Y軸座標最小值：");
const char* const kMajorLabel = QT_TRANSLATE_NOOP("SingleChartWindow", "主要間隔數：");
const char* const kMinorLabel = QT_TRANSLATE_NOOP("SingleChartWindow", "次要間隔數：");
const char* const kManual = QT_TRANSLATE_NOOP("SingleChartWindow", "手動設定");
const char* const kAutomatic = QT_TRANSLATE_NOOP("SingleChartWindow", "自動設定");
const char* const kClear = QT_TRANSLATE_NOOP("SingleChartWindow", "清除");
const char* const kClearTip = QT_TRANSLATE_NOOP("SingleChartWindow", "清除曲線,重新抓取資料");
const char* const kRunning = QT_TRANSLATE_NOOP("SingleChartWindow", "模式：啟動");
const char* const kPaused = QT_TRANSLATE_NOOP("SingleChartWindow", "模式：暫停");

// The axis mode shows on the buttons and in the manual inputs.
const QColor kHighlightedButton(255, 128, 128);
const QColor kGreyedText(128, 128, 128);

// The scroll bar gives the sampling interval in steps of 5 ms.
constexpr int kTimingMinimum = 5;
// Scroll values 5 to 200 give intervals of 25 ms to 1000 ms.
constexpr int kTimingMaximum = 200;
constexpr int kMillisecondsPerStep = 5;

// Drawing more grid lines than this only hides the curve.
constexpr int kMostMajorDivisions = 100;
constexpr int kMostMinorDivisions = 10;

// The context must match the QT_TRANSLATE_NOOP markers above, or the lookup finds nothing and the
// source text shows.
QString Text(const char* source) {
    return QCoreApplication::translate("SingleChartWindow", source);
}

// Only the one role changes; the widget's other colours stay as they were.
void SetRole(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Taken from the application palette, not the widget's, so undoing a highlight returns to the
// system colour even after SetRole changed the widget's own.
QColor SystemColour(QPalette::ColorRole role) {
    return QApplication::palette().color(role);
}

// "0.0000": at least one integer digit, four decimals, half away from zero;
// a value that rounds to zero shows without a sign.
QString FormatFourDecimals(double value) {
    // Rounds half away from zero, then tests the rounded count: -0.00004 gives -0, which compares
    // equal to 0, so it shows as 0.0000; 2999.81694 gives 29998169 and shows 2999.8169.
    const double tenThousandths = std::round(value * 10000.0);
    if (tenThousandths == 0)
        return QStringLiteral("0.0000");
    return QString::number(tenThousandths / 10000.0, 'f', 4);
}

bool IsDigit(QChar key) {
    // Only ASCII digits; QChar::isDigit would also let through digits of other scripts.
    return key >= u'0' && key <= u'9';
}

} // namespace

// The channel array and the selected number are held by reference and read on every tick, so both
// must outlive the window.
SingleChartWindow::SingleChartWindow(const std::array<double, 16>& channelValues,
                                     const int& selectedSeries, Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_channelValues(channelValues),
      m_selectedSeries(selectedSeries) {
    setObjectName(QStringLiteral("Form5"));
    setAttribute(Qt::WA_DeleteOnClose);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &SingleChartWindow::Timer1_Timer);
    buildWidgets(prompter);

    // No channel has this number, so the first activation always sets up.
    LastShownSeries = kChannelCount + 3;
    m_max->setText(ShortestDecimal(m_axis.maximum));
    m_min->setText(ShortestDecimal(m_axis.minimum));
    m_major->setEditText(QStringLiteral("0") + QString::number(m_axis.majorDivisions));
    m_minor->setEditText(QStringLiteral("0") + QString::number(m_axis.minorDivisions));
    // Set before the scroll bar moves: its handler hands the interval to the timer only while
    // sampling runs, otherwise only to SavedInterval.
    SamplingRunning = true;
    m_timing->setValue(kTimingMaximum);
    // The scroll bar value 200 gives a first interval of 1000 ms.
    Timer1.setInterval(m_timing->value() * kMillisecondsPerStep);
    Timer1.start();
    redrawAxis();
}

void SingleChartWindow::buildWidgets(Prompter& prompter) {
    QChart* chart = NewSampleChart();
    chart->legend()->hide();
    const SampleAxes axes = AddSampleAxes(chart, kRowCount);
    m_axisY = axes.vertical;
    m_series = AddZeroSeries(chart, axes, kRowCount);

    auto* frame2 = new QGroupBox(Text(kFrameChart), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    m_chartView = new QChartView(chart, frame2);
    m_chartView->setObjectName(QStringLiteral("MSChart2"));
    m_chartView->setAccessibleName(Text(kFrameChart));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // The readout is pushed only when the limiter repaints, from m_readout, which holds the latest
    // sample's text.
    m_repaints = new RepaintLimiter(m_chartView, [this] { m_value->showValue(m_readout); });
    m_chartView->setFocusPolicy(Qt::StrongFocus);
    m_chartView->setMinimumSize(480, 300);
    // The export is parented to the view and the lambda is run at export time: LastShownSeries
    // counts channels from 1 while ChannelHeading counts from 0, and before any channel is shown
    // the window title heads the column.
    new ChartExport(m_chartView, prompter, Times, [this] {
        const bool channelShown = LastShownSeries >= 1 && LastShownSeries <= kChannelCount;
        return QList<ExportedSeries>{
            {channelShown ? ChannelHeading(LastShownSeries - 1) : windowTitle(), m_series}};
    });
    auto* timingLabel = new QLabel(Text(kTimingLabel), frame2);
    timingLabel->setObjectName(QStringLiteral("Label3"));
    timingLabel->setAlignment(Qt::AlignHCenter);
    m_timing = new QScrollBar(Qt::Vertical, frame2);
    m_timing->setObjectName(QStringLiteral("VSclTiming"));
    m_timing->setRange(kTimingMinimum, kTimingMaximum);
    // One step of 10 is 50 ms of interval, a page of 20 is 100 ms.
    m_timing->setSingleStep(10);
    m_timing->setPageStep(20);
    m_timing->setAccessibleName(timingLabel->text());
    m_value = new ValueLabel(QStringLiteral("0"), frame2);
    m_value->setObjectName(QStringLiteral("Label2"));
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_value->setMinimumWidth(120);
    // Wide enough for a pulse count, the widest value a channel takes.
    m_value->fixSizeFor({FormatFourDecimals(-2147483648.0)});
    auto* chartGrid = new QGridLayout(frame2);
    // The chart spans the label and scroll bar rows; stretching row 1 gives the scroll bar the
    // spare height.
    chartGrid->addWidget(m_chartView, 0, 0, 2, 1);
    chartGrid->addWidget(timingLabel, 0, 1);
    chartGrid->addWidget(m_timing, 1, 1, Qt::AlignHCenter);
    chartGrid->addWidget(m_value, 2, 0, Qt::AlignHCenter);
    chartGrid->setRowStretch(1, 1);
    chartGrid->setColumnStretch(0, 1);

    auto* frame1 = new QGroupBox(Text(kFrameAxis), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* axisGrid = new QGridLayout(frame1);
    auto addRow = [&](int row, const char* label, QWidget* input) {
        auto* name = new QLabel(Text(label), frame1);
        name->setBuddy(input);
        axisGrid->addWidget(name, row, 0);
        axisGrid->addWidget(input, row, 1);
    };
    m_max = new QLineEdit(frame1);
    m_max->setObjectName(QStringLiteral("TxtMax"));
    m_min = new QLineEdit(frame1);
    m_min->setObjectName(QStringLiteral("TxtMin"));
    for (QLineEdit* box : {m_max, m_min}) {
        // Key presses in both boxes are screened by eventFilter before the box sees them.
        box->installEventFilter(this);
        // Characters arrive through the key filter only.
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    m_major = new QComboBox(frame1);
    m_major->setObjectName(QStringLiteral("CboMajor"));
    m_major->setEditable(true);
    // Typed counts are not added to the list; CmdManu_Click reads them from currentText.
    m_major->setInsertPolicy(QComboBox::NoInsert);
    m_major->addItems({"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"});
    m_minor = new QComboBox(frame1);
    m_minor->setObjectName(QStringLiteral("CboMinor"));
    m_minor->setEditable(true);
    m_minor->setInsertPolicy(QComboBox::NoInsert);
    m_minor->addItems({"01", "02", "03"});
    addRow(0, kMaxLabel, m_max);
    addRow(1, kMinLabel, m_min);
    addRow(2, kMajorLabel, m_major);
    addRow(3, kMinorLabel, m_minor);
    m_manual = new QPushButton(Text(kManual), frame1);
    m_manual->setObjectName(QStringLiteral("CmdManu"));
    m_auto = new QPushButton(Text(kAutomatic), frame1);
    m_auto->setObjectName(QStringLiteral("CmdAuto"));
    auto* clear = new QPushButton(Text(kClear), frame1);
    clear->setObjectName(QStringLiteral("CmdClear"));
    clear->setToolTip(Text(kClearTip));
    m_pause = new QPushButton(Text(kRunning), frame1);
    m_pause->setObjectName(QStringLiteral("CmdPause"));
    axisGrid->addWidget(m_manual, 4, 0);
    axisGrid->addWidget(m_auto, 4, 1);
    axisGrid->addWidget(clear, 5, 0);
    axisGrid->addWidget(m_pause, 5, 1);
    axisGrid->setRowStretch(6, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame2, 1);
    layout->addWidget(frame1);

    connect(m_timing, &QScrollBar::valueChanged, this, &SingleChartWindow::VSclTiming_Change);
    connect(m_pause, &QPushButton::clicked, this, &SingleChartWindow::CmdPause_Click);
    connect(clear, &QPushButton::clicked, this, &SingleChartWindow::CmdClear_Click);
    connect(m_auto, &QPushButton::clicked, this, &SingleChartWindow::CmdAuto_Click);
    connect(m_manual, &QPushButton::clicked, this, &SingleChartWindow::CmdManu_Click);
}

void SingleChartWindow::Form_Activate() {
    // An activation with the same channel leaves the plot alone, and a number outside
    // 1..kChannelCount changes nothing.
    if (m_selectedSeries == LastShownSeries || m_selectedSeries < 1 ||
        m_selectedSeries > kChannelCount)
        return;
    LastShownSeries = m_selectedSeries;
    setWindowTitle(ChannelCaption(m_selectedSeries - 1));
    // The readout is announced by the name of the channel it shows.
    m_value->setAccessibleName(windowTitle());
    // Clearing comes before automatic is set, so the redraw below fits the fresh zeros with the
    // 0..1 default range.
    CmdClear_Click();
    m_axis.automatic = true;
    redrawAxis();
    setAutomaticLook(true);
}

void SingleChartWindow::Timer1_Timer() {
    // Checked against the array's own size, so the index below stays in range.
    if (m_selectedSeries < 1 || m_selectedSeries > int(m_channelValues.size()))
        return;
    const double value = m_channelValues[static_cast<std::size_t>(m_selectedSeries - 1)];
    QList<QPointF> points = m_series->points();
    // Each point takes its right neighbour's value while keeping its own sample number: values [a,
    // b, c] become [b, c, new], and the oldest falls off the left.
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        points[i].setY(points[i + 1].y());
    points.last().setY(value);
    // One replace is one repaint, however many points moved.
    m_series->replace(points);
    Times.taken();
    // The readout changes with the plot, at the rate the screen is repainted.
    m_readout = FormatFourDecimals(value);
    // An empty request adds nothing to the dirty region but still runs the readout callback on the
    // limiter's next repaint.
    m_repaints->request();
    // Refitting after every sample keeps zero in range: values up to 2999 give a step of 1000 and
    // a 0..3000 axis with three divisions.
    if (m_axis.automatic)
        redrawAxis();
}

void SingleChartWindow::VSclTiming_Change(int value) {
    const int interval = value * kMillisecondsPerStep;
    // While paused the timer is stopped; the value is kept so that resuming starts at the latest
    // setting.
    if (SamplingRunning)
        Timer1.setInterval(interval);
    else
        SavedInterval = interval;
}

void SingleChartWindow::CmdPause_Click() {
    if (SamplingRunning) {
        m_pause->setText(Text(kPaused));
        SamplingRunning = false;
        SavedInterval = Timer1.interval();
        Timer1.stop();
    } else {
        m_pause->setText(Text(kRunning));
        SamplingRunning = true;
        Timer1.start(SavedInterval);
    }
    m_chartView->setFocus();
}

void SingleChartWindow::CmdClear_Click() {
    // Only the values are zeroed; the sample numbers along the bottom stay, and clearing Times
    // makes the export leave out every point until new samples come.
    QList<QPointF> points = m_series->points();
    for (QPointF& point : points)
        point.setY(0);
    m_series->replace(points);
    Times.clear();
    if (m_axis.automatic)
        redrawAxis();
    m_chartView->setFocus();
}

void SingleChartWindow::CmdAuto_Click() {
    m_axis.automatic = true;
    redrawAxis();
    setAutomaticLook(true);
    m_chartView->setFocus();
}

void SingleChartWindow::CmdManu_Click() {
    m_axis.automatic = false;
    const double maximum = NumericValue(m_max->text());
    const double minimum = NumericValue(m_min->text());
    m_axis.maximum = maximum;
    m_axis.minimum = minimum;
    // Counts are clamped to 16 bits here and to the drawable limits in redrawAxis: a count of
    // 99999 becomes 32767 and then 100 divisions.
    m_axis.majorDivisions = RoundToInt16(NumericValue(m_major->currentText()));
    m_axis.minorDivisions = RoundToInt16(NumericValue(m_minor->currentText()));
    redrawAxis();
    // The boxes are rewritten in shortest decimal form; given minimum 5 and maximum 3, the axis is
    // drawn 3..5 while the maximum box shows 6.
    m_max->setText(ShortestDecimal(maximum));
    m_min->setText(ShortestDecimal(minimum));
    // The boxes never show an empty range, though the axis keeps what it was given.
    if (minimum >= maximum)
        m_max->setText(ShortestDecimal(minimum + 1));
    setAutomaticLook(false);
    m_chartView->setFocus();
}

void SingleChartWindow::setAutomaticLook(bool automatic) {
    SetRole(m_auto, QPalette::Button,
            automatic ? kHighlightedButton : SystemColour(QPalette::Button));
    SetRole(m_manual, QPalette::Button,
            automatic ? SystemColour(QPalette::Button) : kHighlightedButton);
    const QColor text = automatic ? kGreyedText : SystemColour(QPalette::Text);
    // The combo boxes' line edits get the colour too, since they draw the typed text.
    for (QWidget* input : std::initializer_list<QWidget*>{m_max, m_min, m_major, m_minor,
                                                          m_major->lineEdit(), m_minor->lineEdit()})
        SetRole(input, QPalette::Text, text);
}

void SingleChartWindow::redrawAxis() {
    if (m_axis.automatic) {
        double low = 0;
        double high = 0;
        for (const QPointF& point : m_series->points()) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
        const AxisRange range = AutomaticRange(low, high);
        m_axisY->setRange(range.minimum, range.maximum);
        // Ticks count both ends, so five divisions need six ticks.
        m_axisY->setTickCount(range.majorDivisions + 1);
        m_axisY->setMinorTickCount(0);
        return;
    }
    // A range given upside down is drawn the right way up, and an empty one
    // gets one unit of height, so the curve never vanishes.
    double low = std::min(m_axis.minimum, m_axis.maximum);
    double high = std::max(m_axis.minimum, m_axis.maximum);
    // Equal bounds such as 4 and 4 become 4..5.
    if (!(high > low))
        high = low + 1;
    m_axisY->setRange(low, high);
    m_axisY->setTickCount(std::clamp(m_axis.majorDivisions, 1, kMostMajorDivisions) + 1);
    // Minor ticks sit between majors: 3 minor divisions need 2 ticks, and the clamp keeps the
    // count within 0..9.
    m_axisY->setMinorTickCount(std::clamp(m_axis.minorDivisions, 1, kMostMinorDivisions) - 1);
}

void SingleChartWindow::changeEvent(QEvent* event) {
    // Activation changes come both when the window gains and loses focus; only gaining it reruns
    // the channel check.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    QWidget::changeEvent(event);
}

bool SingleChartWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_max || watched == m_min) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts such as copy and select-all are not typed characters,
        // nor are the editing and moving keys, which carry no printable text.
        const bool shortcut =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const QString text = key->text();
        // Only one printable character or a backspace is screened; arrows and the other keys
        // without printable text reach the box untouched.
        if (!shortcut && text.size() == 1 && (text.at(0).isPrint() || text.at(0) == u'\b'))
            return !acceptAxisKey(static_cast<const QLineEdit*>(watched), text.at(0));
    }
    return QWidget::eventFilter(watched, event);
}

bool SingleChartWindow::acceptAxisKey(const QLineEdit* box, QChar key) const {
    if (key == u'\b')
        return true;
    const QString text = box->text();
    const bool selected = box->hasSelectedText();
    // Typing replaces a selection, so the character lands where the selection starts.
    const int caret = selected ? box->selectionStart() : box->cursorPosition();
    bool accept = false;
    if (caret != 0) {
        accept = IsDigit(key) || key == u'.';
    } else {
        // With the caret at the front of "-5" and nothing selected, typing 3 is refused; if the
        // sign is selected it would be replaced, so 3 is allowed.
        accept = IsDigit(key) || key == u'.' || key == u'-';
        // Nothing goes in front of a sign or a leading point.
        if ((text.startsWith(u'-') || text.startsWith(u'.')) && !selected)
            accept = false;
    }
    // A second point is refused while the text already holds one, selected or not.
    if (key == u'.' && text.contains(u'.'))
        accept = false;
    return accept;
}
