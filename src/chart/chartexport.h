#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class Prompter;
class QChartView;
class QXYSeries;

// When a chart's samples were taken. A chart opens on a plot of zeros that
// were never read; only the samples taken since (at most as many as the plot
// holds) are measured, and they are the newest points of every series.
class SampleTimes {
public:
    using Clock = std::function<QTime()>;

    explicit SampleTimes(int rows, Clock clock = &QTime::currentTime);

    // Every series of the chart has taken one sample now.
    void taken();
    // The plot is back to zeros.
    void clear() { m_times.clear(); }
    // Measured samples still on the plot.
    int count() const { return int(m_times.size()); }
    // When the measured sample `i` (0 the oldest) was taken.
    QTime at(int i) const { return m_times.at(i); }

    // Tests set the time themselves.
    Clock clock;

private:
    int m_rows;
    QList<QTime> m_times;
};

// One column of an exported chart: a series and the heading it goes under.
struct ExportedSeries {
    QString heading;
    const QXYSeries* series = nullptr;
};

// A monitor channel's heading: its name and unit, "現在速度值 (rpm)".
QString ChannelHeading(int channel);

// A plotted value as the export writes it: rounded to four decimals like the
// single-channel readout, without the trailing zeros ("2999.8169", "3000",
// "16777216"), so whole pulse counts stay whole.
QString ExportedValue(double value);

// The measured samples of a chart, as the rows of a table: a header naming
// the sample number, the time and each visible series, then one row per
// measured sample, oldest first: its number along the bottom axis, the time
// of day it was taken (with milliseconds) and each series' value. The zeros
// the plot started with are not samples and are left out, and so are hidden
// series.
QList<QStringList> ChartTable(const QList<ExportedSeries>& columns, const SampleTimes& times);

// The export commands of one chart view, "匯出 CSV…" and "匯出圖片…", in
// its context menu: the windows' own controls stay as they are.
// `columns` says, at the moment of export, which series the table holds.
class ChartExport : public QObject {
    Q_OBJECT
public:
    using Columns = std::function<QList<ExportedSeries>()>;

    // prompter and times must outlive the view.
    ChartExport(QChartView* view, Prompter& prompter, const SampleTimes& times, Columns columns);

    // Ask for a file and save the chart's points or picture to it. A file
    // that cannot be written gives one message naming it and the reason;
    // an existing file is then left as it was.
    void ExportCsv_Click();
    void ExportImage_Click();

    // What the two commands save.
    QByteArray csvContents() const;
    QByteArray pngContents() const;

private:
    void saveAs(const QString& dialogTitle, const QString& filter, const QByteArray& contents);

    QChartView* m_view;
    Prompter& m_prompter;
    const SampleTimes& m_times;
    Columns m_columns;
};
