#pragma once

#include "traffic.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class SerialSession;
class TrafficAddressFilter;

// The rows of the traffic window, oldest first, at most `capacity` of them:
// a batch beyond that pushes the oldest rows out.
class TrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Direction, Raw, Decoded, ColumnCount };
    // The register a row belongs to (int, -1 for none): a request's own, a
    // received piece's that of the request it answers.
    static constexpr int AddressRole = Qt::UserRole;

    explicit TrafficModel(qsizetype capacity, QObject* parent = nullptr);

    void append(QList<TrafficEntry> batch);
    void clear();
    const TrafficRing& ring() const { return m_ring; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TrafficRing m_ring;
    // Asked for by every raw cell on every repaint; the system's answer does not change.
    const QFont m_rawFont;
};

struct TrafficWindowOptions {
    qsizetype capacity = 100000;
    // New rows are appended at most once per interval, not one by one.
    std::chrono::milliseconds batchInterval{100};
    // Universal time is read without looking up the time zone, which costs
    // more than the rest of taking a frame; rows show local time.
    std::function<QDateTime()> clock = &QDateTime::currentDateTimeUtc;
};

// What goes over the drive line, as a table: time, direction, the bytes as
// they were and what they mean. It reads the session's tap from the moment
// it is made until it is destroyed (closing only hides it), so the history
// is there when it is opened again. It only looks: the line sends the same
// frames at the same times whether it exists or not. While it is closed the
// table is let go of its rows, so a frame costs no more than being kept.
class TrafficWindow : public QWidget {
    Q_OBJECT
public:
    TrafficWindow(SerialSession& session, Prompter& prompter, TrafficWindowOptions options = {},
                  QWidget* parent = nullptr);

    // The timer whose timeout appends what came in since the last batch.
    QTimer& batchTimer() { return m_batch; }
    const TrafficModel& model() const { return *m_model; }
    bool paused() const { return m_paused; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLayout();
    void retranslate();
    void collect(TrafficEntry::Direction direction, const QByteArray& bytes);
    void collectNote(const QString& text);
    void appendBatch();
    void setPaused(bool paused);
    void clearRows();
    void saveRows();
    void filterOn(const QString& text);
    void showRowsIn(bool shown);
    void followUnlessScrolledUp(int value);
    void keepPlaceWhenOldRowsGo(QAbstractItemModel* model, int first, int last);

    Prompter& m_prompter;
    TrafficWindowOptions m_options;
    TrafficDecoder m_decoder;
    QList<TrafficEntry> m_waiting;
    QTimer m_batch;
    bool m_paused = false;
    // The view shows the newest row until the user scrolls up.
    bool m_following = true;
    TrafficModel* m_model = nullptr;
    TrafficAddressFilter* m_filter = nullptr;
    // The register typed in the filter box, or one of the values that let
    // every row through or none.
    int m_address = -1;
    QTableView* m_table = nullptr;
    // The column widths, kept while the table shows no rows.
    QList<int> m_widths;
    QPushButton* m_pause = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLineEdit* m_addressBox = nullptr;
};
