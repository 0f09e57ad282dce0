#include "trafficwindow.h"

#include "csvfile.h"
#include "prompter.h"
#include "serialsession.h"
#include "traffictext.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char* const kHeaders[TrafficModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("TrafficWindow", "時間"),
    QT_TRANSLATE_NOOP("TrafficWindow", "方向"),
    QT_TRANSLATE_NOOP("TrafficWindow", "原始內容"),
    QT_TRANSLATE_NOOP("TrafficWindow", "解讀"),
};

const char* const kPause = QT_TRANSLATE_NOOP("TrafficWindow", "暫停");
const char* const kResume = QT_TRANSLATE_NOOP("TrafficWindow", "繼續");

constexpr int kAnyAddress = -1;
constexpr int kNoAddress = -2;

// "30", "0x30" or "30h" names register 0x30 (a base-16 number may start
// with 0x); empty text names none and lets every row through; anything else
// matches no row.
int addressFilterFrom(QString text) {
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('h'), Qt::CaseInsensitive))
        text.chop(1);
    if (text.isEmpty())
        return kAnyAddress;
    bool ok = false;
    const int address = text.toInt(&ok, 16);
    return ok && address >= 0 && address <= 0xFF ? address : kNoAddress;
}

QString directionText(TrafficEntry::Direction direction) {
    return QCoreApplication::translate("Traffic", DirectionText(direction).toUtf8().constData());
}

// The rows of register `address`: its requests and the replies to them.
bool rowOfAddress(const QModelIndex& row, int address) {
    return address == kAnyAddress || row.data(TrafficModel::AddressRole).toInt() == address;
}

// Rows drawn as plain text, without the style's item layout (room for icons
// and check boxes, eliding, focus frames): while the line is busy the table
// is drawn ten times a second, and the layout cost more than the text.
class PlainTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const QVariant colour = index.data(Qt::ForegroundRole);
        painter->setPen(selected           ? option.palette.highlightedText().color()
                        : colour.isValid() ? colour.value<QColor>()
                                           : option.palette.text().color());
        const QVariant font = index.data(Qt::FontRole);
        painter->setFont(font.isValid() ? font.value<QFont>() : option.font);
        constexpr int kMargin = 3;
        painter->drawText(option.rect.adjusted(kMargin, 0, -kMargin, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
    }
};

} // namespace

// The table's rows while an address is typed in the filter box.
class TrafficAddressFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setAddress(int address) {
        m_address = address;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        return rowOfAddress(sourceModel()->index(row, 0, parent), m_address);
    }

private:
    int m_address = kAnyAddress;
};

// ---- the rows ---------------------------------------------------------

TrafficModel::TrafficModel(qsizetype capacity, QObject* parent)
    : QAbstractTableModel(parent), m_ring(capacity),
      m_rawFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {}

void TrafficModel::append(QList<TrafficEntry> batch) {
    const qsizetype capacity = m_ring.capacity();
    if (batch.size() > capacity)
        batch.remove(0, batch.size() - capacity);
    // The view is told of the rows that go and of those that come as two
    // steps, so it never sees a row change under it.
    const qsizetype overflow = m_ring.size() + batch.size() - capacity;
    if (overflow > 0) {
        beginRemoveRows({}, 0, static_cast<int>(overflow - 1));
        m_ring.dropOldest(overflow);
        endRemoveRows();
    }
    if (batch.isEmpty())
        return;
    const int first = static_cast<int>(m_ring.size());
    beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
    for (TrafficEntry& entry : batch)
        m_ring.append(std::move(entry));
    endInsertRows();
}

void TrafficModel::clear() {
    beginResetModel();
    m_ring.clear();
    endResetModel();
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_ring.size());
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Texts are made when a row is shown, so a row costs its bytes and its
// meaning, not four strings.
QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_ring.size())
        return {};
    const TrafficEntry& entry = m_ring.at(index.row());
    if (role == AddressRole)
        return entry.meaning.address;
    if (role == Qt::FontRole && index.column() == Raw)
        return m_rawFont;
    // A reply that comes a character a piece would fill the column with
    // "incomplete"; greyed, the piece that completes it stands out.
    if (role == Qt::ForegroundRole && index.column() == Decoded &&
        entry.meaning.kind == TrafficMeaning::Kind::Partial)
        return QColor(Qt::gray);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time:
        return TrafficTime(entry.time);
    case Direction:
        return directionText(entry.direction);
    case Raw:
        if (entry.direction == TrafficEntry::Direction::Note)
            return QString();
        return EscapedBytes(entry.bytes);
    case Decoded:
        if (entry.direction == TrafficEntry::Direction::Note)
            return QString::fromUtf8(entry.bytes);
        return TrafficText(entry.meaning);
    default:
        return {};
    }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QCoreApplication::translate("TrafficWindow", kHeaders[section]);
}

// ---- the window -------------------------------------------------------

TrafficWindow::TrafficWindow(SerialSession& session, Prompter& prompter,
                             TrafficWindowOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window), m_prompter(prompter), m_options(std::move(options)) {
    setObjectName(QStringLiteral("TrafficWindow"));
    m_model = new TrafficModel(m_options.capacity, this);
    m_filter = new TrafficAddressFilter(this);
    buildLayout();
    retranslate();

    m_batch.setSingleShot(true);
    m_batch.setInterval(m_options.batchInterval);
    connect(&m_batch, &QTimer::timeout, this, &TrafficWindow::appendBatch);
    connect(&session, &SerialSession::frameSent, this,
            [this](const QByteArray& frame) { collect(TrafficEntry::Direction::Sent, frame); });
    connect(&session, &SerialSession::pieceReceived, this,
            [this](const QByteArray& piece) { collect(TrafficEntry::Direction::Received, piece); });
    connect(&session, &SerialSession::noted, this, &TrafficWindow::collectNote);
    resize(720, 480);
}

void TrafficWindow::buildLayout() {
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("TrafficTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_table->setWordWrap(false);
    m_table->setItemDelegate(new PlainTextDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Fixed widths: measuring 100,000 rows for their contents would cost
    // more than the rows themselves.
    const QFontMetrics metrics = fontMetrics();
    const int padding = 16;
    m_widths = {
        metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + padding,
        qMax(metrics.horizontalAdvance(tr(kHeaders[TrafficModel::Direction])),
             metrics.horizontalAdvance(directionText(TrafficEntry::Direction::Received))) +
            padding,
        QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont))
                .horizontalAdvance(QStringLiteral("W5800B01C7\\x0D\\x0A")) +
            padding,
    };
    m_table->horizontalHeader()->setStretchLastSection(true);
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TrafficWindow::followUnlessScrolledUp);
    for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{m_model, m_filter})
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this, model](const QModelIndex&, int first, int last) {
                    keepPlaceWhenOldRowsGo(model, first, last);
                });

    m_pause = new QPushButton(this);
    m_pause->setObjectName(QStringLiteral("PauseButton"));
    m_pause->setCheckable(true);
    connect(m_pause, &QPushButton::toggled, this, &TrafficWindow::setPaused);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("ClearButton"));
    connect(m_clear, &QPushButton::clicked, this, &TrafficWindow::clearRows);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("SaveButton"));
    connect(m_save, &QPushButton::clicked, this, &TrafficWindow::saveRows);
    m_addressLabel = new QLabel(this);
    m_addressBox = new QLineEdit(this);
    m_addressBox->setObjectName(QStringLiteral("AddressFilter"));
    m_addressBox->setClearButtonEnabled(true);
    m_addressLabel->setBuddy(m_addressBox);
    connect(m_addressBox, &QLineEdit::textChanged, this, &TrafficWindow::filterOn);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pause);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(m_addressLabel);
    buttons->addWidget(m_addressBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_table);
}

void TrafficWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Captions in the language installed now; the rows' texts are made as they
// are shown, so a repaint brings them over too.
void TrafficWindow::retranslate() {
    setWindowTitle(tr("通訊記錄"));
    m_table->setAccessibleName(tr("通訊記錄"));
    m_pause->setText(tr(m_paused ? kResume : kPause));
    m_clear->setText(tr("清除"));
    m_save->setText(tr("儲存…"));
    m_addressLabel->setText(tr("暫存器位址："));
    m_addressBox->setPlaceholderText(tr("全部，或如 30、0x30"));
    // Wide enough for the hint and the clear button beside it.
    m_addressBox->setFixedWidth(
        m_addressBox->fontMetrics().horizontalAdvance(m_addressBox->placeholderText()) + 48);
    emit m_model->headerDataChanged(Qt::Horizontal, 0, TrafficModel::ColumnCount - 1);
    m_table->viewport()->update();
}

void TrafficWindow::collect(TrafficEntry::Direction direction, const QByteArray& bytes) {
    const QDateTime now = m_options.clock();
    const TrafficMeaning meaning = direction == TrafficEntry::Direction::Sent
                                       ? m_decoder.sent(bytes, now.toMSecsSinceEpoch())
                                       : m_decoder.received(bytes);
    // Bounded while paused too: what waits longer than the window keeps
    // would be pushed out the moment it is shown.
    if (m_waiting.size() >= m_options.capacity)
        m_waiting.removeFirst();
    // A piece may share a block far larger than its few characters with
    // whoever read it from the port; a hundred thousand of those would be
    // gigabytes. The window keeps its own copy of just the characters.
    QByteArray kept = bytes;
    kept.squeeze();
    m_waiting.append({now, direction, std::move(kept), meaning});
    if (!m_paused && !m_batch.isActive())
        m_batch.start();
}

// A remark of the line engine, in the table where it happened.
void TrafficWindow::collectNote(const QString& text) {
    if (m_waiting.size() >= m_options.capacity)
        m_waiting.removeFirst();
    m_waiting.append({m_options.clock(), TrafficEntry::Direction::Note, text.toUtf8(), {}});
    if (!m_paused && !m_batch.isActive())
        m_batch.start();
}

void TrafficWindow::appendBatch() {
    if (m_paused || m_waiting.isEmpty())
        return;
    const bool follow = m_following;
    m_model->append(std::exchange(m_waiting, {}));
    if (follow)
        m_table->scrollToBottom();
}

void TrafficWindow::setPaused(bool paused) {
    m_paused = paused;
    m_pause->setText(tr(paused ? kResume : kPause));
    if (!paused)
        appendBatch();
}

void TrafficWindow::clearRows() {
    m_waiting.clear();
    m_model->clear();
    m_following = true;
}

// The rows as the table shows them (the filter applies), with the headers;
// unless paused, up to the frame that went out last.
void TrafficWindow::saveRows() {
    const QString path = m_prompter.saveFileName(tr("儲存通訊記錄"), tr("CSV 檔案 (*.csv)"));
    if (path.isEmpty())
        return;
    appendBatch();
    QList<QStringList> rows;
    QStringList headers;
    for (const char* header : kHeaders)
        headers << tr(header);
    rows << headers;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!rowOfAddress(m_model->index(row, 0), m_address))
            continue;
        QStringList fields;
        for (int column = 0; column < TrafficModel::ColumnCount; ++column)
            fields << m_model->index(row, column).data().toString();
        rows << fields;
    }
    if (const auto reason = WriteWholeFile(path, CsvDocument(rows)))
        m_prompter.message(tr("錯誤訊息"),
                           tr("無法儲存通訊記錄：\n%1\n原因：%2").arg(path, *reason),
                           Prompter::Icon::Critical);
}

void TrafficWindow::filterOn(const QString& text) {
    m_address = addressFilterFrom(text);
    m_filter->setAddress(m_address);
    showRowsIn(isVisible());
}

void TrafficWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showRowsIn(true);
}

void TrafficWindow::hideEvent(QHideEvent* event) {
    showRowsIn(false);
    QWidget::hideEvent(event);
}

// What the table shows: nothing while the window is closed, so that a batch
// then costs next to nothing; the rows themselves; or, while an address is
// typed, the filter over them (a filter follows every row that comes and
// goes, so it is only there while it is wanted). The view starts again at
// the newest row.
void TrafficWindow::showRowsIn(bool shown) {
    QAbstractItemModel* wanted = !shown ? nullptr
                                 : m_address == kAnyAddress
                                     ? static_cast<QAbstractItemModel*>(m_model)
                                     : m_filter;
    if (m_table->model() != wanted) {
        QHeaderView* header = m_table->horizontalHeader();
        if (m_table->model())
            for (int column = 0; column < m_widths.size(); ++column)
                m_widths[column] = header->sectionSize(column);
        m_filter->setSourceModel(wanted == m_filter ? m_model : nullptr);
        m_table->setModel(wanted);
        if (wanted)
            for (int column = 0; column < m_widths.size(); ++column)
                header->resizeSection(column, m_widths[column]);
    }
    m_following = true;
    if (wanted)
        m_table->scrollToBottom();
}

// The user's scrolling decides: at the end the view follows new rows,
// anywhere above it stays where it is.
void TrafficWindow::followUnlessScrolledUp(int value) {
    m_following = value >= m_table->verticalScrollBar()->maximum();
}

// When the oldest rows are pushed out, the rows the user scrolled to move
// up; the view moves with them so they stay in sight.
void TrafficWindow::keepPlaceWhenOldRowsGo(QAbstractItemModel* model, int first, int last) {
    if (m_following || first != 0 || model != m_table->model())
        return;
    QScrollBar* bar = m_table->verticalScrollBar();
    bar->setValue(qMax(0, bar->value() - (last - first + 1)));
}
