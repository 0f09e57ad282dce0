#pragma once

#include <QWidget>

#include <array>

class ValueLabel;

// The alarm history window: ten rows from the most recent alarm back.
// "確定" only hides it; "清除" is handed to the alarm history.
class AlarmWindow : public QWidget {
    Q_OBJECT
public:
    explicit AlarmWindow(QWidget* parent = nullptr);

    // Label3(row), row 0..9.
    void setRow(int row, const QString& text);
    QString rowText(int row) const;

signals:
    void clearRequested();

private:
    std::array<ValueLabel*, 10> m_rows{};
};
