#pragma once

#include <QLineEdit>
#include <QWidget>

#include <array>
#include <optional>

class ParameterEditor;
class QProgressBar;

// The pages ask for the classic Traditional Chinese face names; this maps
// them to the Ming and Kai faces this system has.
void InstallPageFontSubstitutes();

// A parameter box: forwards its focus, key and mouse events to the editor.
class ParamBox : public QLineEdit {
    Q_OBJECT
public:
    ParamBox(int box, QWidget* parent);

    void setEditor(ParameterEditor* editor) { m_editor = editor; }
    void setRed(bool red);
    // Focus and select all; from inside this box's own focus-out the move
    // waits until the focus change under way has finished.
    void takeFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_box;
    ParameterEditor* m_editor = nullptr;
    bool m_inFocusOut = false;
};

// The four parameter pages (system, position, speed, torque) built from the
// field table, and the progress bar of their page reads.
class ParameterPages : public QObject {
    Q_OBJECT
public:
    explicit ParameterPages(QObject* parent = nullptr);

    // The page widget of tab 2..5.
    QWidget* buildPage(int tab, QWidget* parent);
    QProgressBar* buildProgressBar(QWidget* parent);
    void setEditor(ParameterEditor* editor);

    ParamBox* box(int box) const { return m_boxes[static_cast<std::size_t>(box)]; }
    QProgressBar* progressBar() const { return m_progress; }

private:
    std::array<ParamBox*, 42> m_boxes{}; // 0 is Text5
    QProgressBar* m_progress = nullptr;
};
