#pragma once

#include "chartexport.h"

#include <QTimer>
#include <QWidget>

#include <array>

class Prompter;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QScrollBar;
class QValueAxis;
class RepaintLimiter;
class ValueLabel;

// One monitor channel on its own chart (Form5): its own sampling interval,
// the current value as a number, pause / resume, clear, and a vertical axis
// that is either automatic or a manual range with chosen divisions.
//
// It reads the channel to show from the trend chart's selection each time it
// is activated; a new channel starts a clean plot in automatic mode, the same
// channel again leaves everything as it is.
class SingleChartWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowCount = 100;

    // channelValues: the polling's latest value of each channel (0..13 used).
    // selectedSeries: 1-based channel last selected on the trend chart;
    // prompter: for the export commands. All three must outlive the window.
    SingleChartWindow(const std::array<double, 16>& channelValues, const int& selectedSeries,
                      Prompter& prompter, QWidget* parent = nullptr);

    // What the vertical axis was last told: automatic, or the manual range
    // and divisions as applied.
    struct VerticalAxis {
        bool automatic = true;
        double maximum = 100;
        double minimum = 0;
        int majorDivisions = 5;
        int minorDivisions = 2;
    };
    const VerticalAxis& verticalAxis() const { return m_axis; }

    // Activation: sets the window up when the selected channel is not the
    // one it shows.
    void Form_Activate();
    // Sampling tick: shifts the plot left and appends the channel's value.
    void Timer1_Timer();
    void CmdPause_Click();
    void CmdClear_Click();
    void CmdAuto_Click();
    void CmdManu_Click();

    QLineSeries* series() const { return m_series; }
    QValueAxis* axisY() const { return m_axisY; }

    QTimer Timer1;
    // The channel the window was last set up for.
    int LastShownSeries = 0;
    bool SamplingRunning = true;
    // Milliseconds to sample at once sampling resumes.
    int SavedInterval = 0;
    // When the samples on the plot were taken, for the export.
    SampleTimes Times{kRowCount};

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets(Prompter& prompter);
    void VSclTiming_Change(int value);
    void setAutomaticLook(bool automatic);
    void redrawAxis();
    bool acceptAxisKey(const QLineEdit* box, QChar key) const;

    const std::array<double, 16>& m_channelValues;
    const int& m_selectedSeries;
    VerticalAxis m_axis;

    QChartView* m_chartView = nullptr;
    QLineSeries* m_series = nullptr;
    QValueAxis* m_axisY = nullptr;
    QScrollBar* m_timing = nullptr;
    ValueLabel* m_value = nullptr;
    QString m_readout;
    RepaintLimiter* m_repaints = nullptr;
    QLineEdit* m_max = nullptr;
    QLineEdit* m_min = nullptr;
    QComboBox* m_major = nullptr;
    QComboBox* m_minor = nullptr;
    QPushButton* m_manual = nullptr;
    QPushButton* m_auto = nullptr;
    QPushButton* m_pause = nullptr;
};
