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

#include <cmath>
#include <map>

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

QList<QStringList> ChartTable(const QList<ExportedSeries>& columns) {
    QStringList header{ChartExport::tr("取樣點")};
    QList<const QXYSeries*> shown;
    for (const ExportedSeries& column : columns) {
        if (!column.series->isVisible())
            continue;
        header << column.heading;
        shown << column.series;
    }
    // Rows in the order of the bottom axis, whichever series has the point.
    std::map<double, QStringList> rows;
    for (qsizetype c = 0; c < shown.size(); ++c) {
        for (const QPointF& point : shown[c]->points()) {
            QStringList& row = rows[point.x()];
            if (row.isEmpty()) {
                row.fill(QString(), shown.size() + 1);
                row[0] = ExportedValue(point.x());
            }
            row[c + 1] = ExportedValue(point.y());
        }
    }
    QList<QStringList> table{header};
    for (auto& entry : rows)
        table << std::move(entry.second);
    return table;
}

ChartExport::ChartExport(QChartView* view, Prompter& prompter, Columns columns)
    : QObject(view), m_view(view), m_prompter(prompter), m_columns(std::move(columns)) {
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
    return CsvDocument(ChartTable(m_columns()));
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
