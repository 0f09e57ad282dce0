#pragma once

#include "chartexport.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

class ChannelSelection;
class Prompter;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
class SingleChartWindow;
struct LineState;

// The trend chart (Form4): the fourteen monitor channels as scrolling line
// series of the last 50 samples, one sample a second; a series shows while
// its channel is ticked on the monitor page. Selecting a series (on its line
// or its legend entry) opens that channel on its own chart.
//
// The window deletes itself when closed, so opening it again starts from
// zeros. Whoever opens it sets LineState::ChartOpen; closing clears it.
class TrendChartWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowCount = 50;

    // channelValues: the polling's latest value of each channel (0..13 used);
    // selection: the channel check boxes; line: for ChartOpen; prompter: for
    // the export commands' file dialogs and messages. All four must outlive
    // the window.
    TrendChartWindow(const std::array<double, 16>& channelValues, const ChannelSelection& selection,
                     LineState& line, Prompter& prompter, QWidget* parent = nullptr);
    ~TrendChartWindow() override;

    // Sampling tick: every series takes its channel's value at the right.
    void Timer1_Timer();
    // Visibility tick: a series shows exactly while its channel is ticked.
    void Timer2_Timer();
    // The user selected series `series` (1..14): show it on its own chart.
    void SeriesSelected(int series);

    // Series 1..14.
    QLineSeries* series(int series) const;
    QValueAxis* axisY() const { return m_axisY; }
    QChart* chart() const;
    // The single-channel window, while it is open.
    SingleChartWindow* singleChart() const;

    QTimer Timer1;
    QTimer Timer2;
    // The channel last selected on the chart, 1-based; 0 before any.
    int SelectedSeries = 0;
    // When the samples on the plot were taken, for the export.
    SampleTimes Times{kRowCount};

signals:
    // The window is closing: ChartOpen is already false.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateAxis();

    const std::array<double, 16>& m_channelValues;
    const ChannelSelection& m_selection;
    LineState& m_line;
    Prompter& m_prompter;
    QChartView* m_view = nullptr;
    QValueAxis* m_axisY = nullptr;
    std::array<QLineSeries*, 14> m_series{};
    QPointer<SingleChartWindow> m_single;
};
