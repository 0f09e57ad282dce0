#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class QChartView;
class QXYSeries;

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

// The points a chart shows, as the rows of a table: a header naming the
// sample number and each visible series, then one row per sample number
// along the bottom axis. Series sampled on the same tick share their sample
// numbers and so fill one row together; a series without a point at some
// number leaves its cell empty. Hidden series are left out.
QList<QStringList> ChartTable(const QList<ExportedSeries>& columns);

// The export commands of one chart view, "匯出 CSV…" and "匯出圖片…", in
// its context menu: the windows' own controls stay as they are.
// `columns` says, at the moment of export, which series the table holds.
class ChartExport : public QObject {
    Q_OBJECT
public:
    using Columns = std::function<QList<ExportedSeries>()>;

    // prompter must outlive the view.
    ChartExport(QChartView* view, Prompter& prompter, Columns columns);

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
    Columns m_columns;
};
