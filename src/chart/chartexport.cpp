#include "chartexport.h"

#include "channels.h"
#include "csvfile.h"
#include "prompter.h"

#include <QAction>
#include <QBuffer>
#include <QChartView>
#include <QFileInfo>
#include <QPixmap>
#include <QXYSeries>

#include <algorithm>
#include <cmath>

QString ChannelHeading(int channel) {
    const QString unit = QString::fromLatin1(Channel(channel).unit).trimmed();
    return QStringLiteral("%1 (%2)").arg(ChannelCaption(channel), unit);
}

QString ExportedValue(double value) {
    const double tenThousandths = std::round(value * 10000.0);
    // A value that rounds to zero is written without a sign.
    if (tenThousandths == 0)
        return QStringLiteral("0");
    QString text = QString::number(tenThousandths / 10000.0, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

SampleTimes::SampleTimes(int rows, Clock clockNow) : clock(std::move(clockNow)), m_rows(rows) {}

void SampleTimes::taken() {
    m_times.append(clock());
    if (m_times.size() > m_rows)
        m_times.removeFirst();
}

QList<QStringList> ChartTable(const QList<ExportedSeries>& columns, const SampleTimes& times) {
    QStringList header{ChartExport::tr("取樣點"), ChartExport::tr("時間")};
    QList<QList<QPointF>> shown;
    for (const ExportedSeries& column : columns) {
        if (!column.series->isVisible())
            continue;
        header << column.heading;
        shown << column.series->points();
    }
    QList<QStringList> table{header};
    if (shown.isEmpty())
        return table;
    // The newest points are the measured ones; every series took its sample
    // on the same tick, so they share the sample number of the bottom axis.
    qsizetype measured = times.count();
    for (const QList<QPointF>& points : shown)
        measured = std::min(measured, points.size());
    const qsizetype firstTime = times.count() - measured;
    for (qsizetype i = 0; i < measured; ++i) {
        const qsizetype point = shown.first().size() - measured + i;
        QStringList row{ExportedValue(shown.first().at(point).x()),
                        times.at(int(firstTime + i)).toString(QStringLiteral("HH:mm:ss.zzz"))};
        for (const QList<QPointF>& points : shown)
            row << ExportedValue(points.at(points.size() - measured + i).y());
        table << row;
    }
    return table;
}

ChartExport::ChartExport(QChartView* view, Prompter& prompter, const SampleTimes& times,
                         Columns columns)
    : QObject(view), m_view(view), m_prompter(prompter), m_times(times),
      m_columns(std::move(columns)) {
    auto* csv = new QAction(tr("匯出 CSV…"), view);
    csv->setObjectName(QStringLiteral("ExportCsv"));
    auto* image = new QAction(tr("匯出圖片…"), view);
    image->setObjectName(QStringLiteral("ExportImage"));
    connect(csv, &QAction::triggered, this, &ChartExport::ExportCsv_Click);
    connect(image, &QAction::triggered, this, &ChartExport::ExportImage_Click);
    view->addAction(csv);
    view->addAction(image);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ChartExport::ExportCsv_Click() {
    saveAs(tr("匯出 CSV"), tr("CSV 檔案 (*.csv)"), csvContents());
}

void ChartExport::ExportImage_Click() {
    saveAs(tr("匯出圖片"), tr("PNG 圖片 (*.png)"), pngContents());
}

QByteArray ChartExport::csvContents() const {
    return CsvDocument(ChartTable(m_columns(), m_times));
}

QByteArray ChartExport::pngContents() const {
    // What the screen shows, at the screen's own resolution.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!m_view->grab().save(&buffer, "PNG"))
        return {};
    return png;
}

// The contents are taken when the command is given, so the file holds the
// chart as it was then, however long the user spends choosing a name.
void ChartExport::saveAs(const QString& dialogTitle, const QString& filter,
                         const QByteArray& contents) {
    const QString path = m_prompter.saveFileName(dialogTitle, filter);
    if (path.isEmpty())
        return;
    // Only a regular file can be kept; a folder or device there is refused.
    const bool existed = QFileInfo(path).isFile();
    std::optional<QString> error;
    if (contents.isEmpty())
        error = tr("無法產生圖片。");
    else
        error = WriteWholeFile(path, contents);
    if (!error)
        return;
    m_prompter.message(
        tr("錯誤訊息"),
        tr("無法匯出圖表：\n%1\n原因：%2\n%3")
            .arg(path, *error, existed ? tr("原有的檔案保持不變。") : tr("沒有寫入任何檔案。")),
        Prompter::Icon::Critical);
}
