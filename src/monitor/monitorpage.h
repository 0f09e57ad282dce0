#pragma once

#include "channelselection.h"

#include <QWidget>

#include <array>

class QAction;
class QCheckBox;
class QGridLayout;
class QPushButton;
class QRadioButton;
class ValueLabel;

// The status monitor page: fourteen channel rows (check box, value, unit),
// the options "選取全部" / "取消全部" and the coloured corner squares.
class MonitorPage : public QWidget, public SelectionView {
    Q_OBJECT
public:
    explicit MonitorPage(QWidget* parent = nullptr);

    // The logic the page's events go to; set once, before the page is used.
    void setSelection(ChannelSelection* selection) { m_selection = selection; }

    // A button for `action` beside the two options, below the channel rows.
    void addCommand(QAction* action);

    void setChannelValue(int channel, const QString& text);
    void setChannelValueVisible(int channel, bool visible);
    // The link went down: the values shown are the last ones read, greyed
    // until the drive answers for them again.
    void showValuesNotCurrent();

    void setBoxChecked(int box, bool checked) override;
    void setValueVisible(int box, bool visible) override;
    void setOptionValue(int option, bool value) override;
    void setOptionRed(int option, bool red) override;
    void setCheckRed(int box, bool red) override;
    void setBoxLocked(int box, bool locked) override;
    void focusTabStrip() override { emit tabStripFocusRequested(); }
    void bringChartToFront() override { emit chartToFrontRequested(); }

signals:
    void tabStripFocusRequested();
    void chartToFrontRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildChannelGrid();
    QWidget* buildCornerRow(bool outer);
    QPushButton* cornerSquare(bool orange);

    ChannelSelection* m_selection = nullptr;
    QGridLayout* m_grid = nullptr;
    std::array<QCheckBox*, 15> m_boxes{};   // 1..14
    std::array<ValueLabel*, 15> m_values{}; // 1..14
    std::array<QRadioButton*, 2> m_options{};
    std::array<bool, 2> m_optionValues{};
    int m_squares = 0;
};

// Sets the text colour of a control: red (255, 0, 0) or the window-text colour.
void SetRed(QWidget* widget, bool red);
