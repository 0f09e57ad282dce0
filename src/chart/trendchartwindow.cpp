#include "trendchartwindow.h"

#include "axisvalues.h"
#include "channels.h"
#include "channelselection.h"
#include "chartexport.h"
#include "linestate.h"
#include "samplechart.h"
#include "singlechartwindow.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

const char* const kCaption = QT_TRANSLATE_NOOP("TrendChartWindow", "圖表");

// Fourteen colours that stay apart from each other on a white plot; the
// chart theme alone would repeat its five colours.
const std::array<QColor, 14> kSeriesColours = {{
    QColor(31, 119, 180),
    QColor(255, 127, 14),
    QColor(44, 160, 44),
    QColor(214, 39, 40),
    QColor(148, 103, 189),
    QColor(140, 86, 75),
    QColor(227, 119, 194),
    QColor(127, 127, 127),
    QColor(188, 189, 34),
    QColor(23, 190, 207),
    QColor(0, 0, 128),
    QColor(128, 0, 0),
    QColor(0, 100, 0),
    QColor(255, 0, 255),
}};

} // namespace

TrendChartWindow::TrendChartWindow(const std::array<double, 16>& channelValues,
                                   const ChannelSelection& selection, LineState& line,
                                   Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_channelValues(channelValues), m_selection(selection),
      m_line(line), m_prompter(prompter) {
    setObjectName(QStringLiteral("Form4"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr(kCaption));
    resize(860, 520);
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(1000);
    Timer2.setTimerType(Qt::PreciseTimer);
    Timer2.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TrendChartWindow::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, &TrendChartWindow::Timer2_Timer);

    QChart* chart = NewSampleChart();
    const SampleAxes axes = AddSampleAxes(chart, kRowCount);
    m_axisY = axes.vertical;
    for (int k = 1; k <= kChannelCount; ++k)
        m_series[static_cast<std::size_t>(k - 1)] = AddZeroSeries(chart, axes, kRowCount);
    // One channel a line beside the plot: the legend takes the width of the
    // longest name. Below the plot all fourteen shared one line and were cut
    // to their first two characters, so "現在速度值" and "現在扭力" read alike.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->show();
    // Should a very narrow window still cut a name, hovering shows it whole.
    chart->legend()->setShowToolTips(true);
    for (int k = 1; k <= kChannelCount; ++k) {
        QLineSeries* plot = series(k);
        plot->setName(ChannelCaption(k - 1));
        QPen pen(kSeriesColours[static_cast<std::size_t>(k - 1)]);
        // A wider line is easier to hit when selecting it.
        pen.setWidthF(2);
        plot->setPen(pen);
        plot->hide();
        connect(plot, &QLineSeries::clicked, this, [this, k] { SeriesSelected(k); });
        for (QLegendMarker* marker : chart->legend()->markers(plot))
            connect(marker, &QLegendMarker::clicked, this, [this, k] { SeriesSelected(k); });
    }
    updateAxis();

    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("MSChart1"));
    m_view->setAccessibleName(tr(kCaption));
    m_view->setRenderHint(QPainter::Antialiasing);
    new RepaintLimiter(m_view);
    new ChartExport(m_view, m_prompter, Times, [this] {
        QList<ExportedSeries> columns;
        for (int k = 1; k <= kChannelCount; ++k)
            columns.append({ChannelHeading(k - 1), series(k)});
        return columns;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    Timer1.start();
    Timer2.start();
}

TrendChartWindow::~TrendChartWindow() {
    // The single-channel window reads SelectedSeries; it must not outlive it.
    delete m_single.data();
}

QLineSeries* TrendChartWindow::series(int series) const {
    return m_series.at(static_cast<std::size_t>(series - 1));
}

QChart* TrendChartWindow::chart() const {
    return m_view->chart();
}

void TrendChartWindow::Timer1_Timer() {
    for (int k = 1; k <= kChannelCount; ++k) {
        const float sample = static_cast<float>(m_channelValues[static_cast<std::size_t>(k - 1)]);
        QLineSeries* plot = series(k);
        QList<QPointF> points = plot->points();
        for (qsizetype i = 0; i + 1 < points.size(); ++i)
            points[i].setY(points[i + 1].y());
        points.last().setY(sample);
        // The whole shifted series in one call: one repaint per series, not 50.
        plot->replace(points);
    }
    Times.taken();
    updateAxis();
}

void TrendChartWindow::Timer2_Timer() {
    bool changed = false;
    for (int k = 1; k <= kChannelCount; ++k) {
        const bool ticked = m_selection(k) == 1;
        QLineSeries* plot = series(k);
        if (plot->isVisible() != ticked) {
            plot->setVisible(ticked);
            changed = true;
        }
    }
    if (changed)
        updateAxis();
}

void TrendChartWindow::SeriesSelected(int selected) {
    if (selected < 1 || selected > kChannelCount)
        return;
    SelectedSeries = selected;
    if (!m_single)
        m_single = new SingleChartWindow(m_channelValues, SelectedSeries, m_prompter, this);
    m_single->show();
    m_single->raise();
    m_single->activateWindow();
    // The window manager may refuse the activation; the window still has to
    // follow the selection.
    m_single->Form_Activate();
}

void TrendChartWindow::closeEvent(QCloseEvent* event) {
    m_line.ChartOpen = false;
    if (m_single)
        m_single->close();
    Timer1.stop();
    Timer2.stop();
    emit closed();
    QWidget::closeEvent(event);
}

void TrendChartWindow::updateAxis() {
    // Only what can be seen decides the scale.
    double low = 0;
    double high = 0;
    for (const QLineSeries* plot : m_series) {
        if (!plot->isVisible())
            continue;
        for (const QPointF& point : plot->points()) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
    }
    const AxisRange range = AutomaticRange(low, high);
    m_axisY->setRange(range.minimum, range.maximum);
    m_axisY->setTickCount(range.majorDivisions + 1);
}

SingleChartWindow* TrendChartWindow::singleChart() const {
    return m_single;
}
