#pragma once

#include "linestate.h"
#include "parameterfields.h"
#include "registertables.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class PageRefresh;
class Prompter;
class LineEngine;

// What the parameter editing asks of the window's boxes.
class ParameterView {
public:
    virtual ~ParameterView() = default;
    virtual QString boxText(int box) const = 0;
    virtual void setBoxText(int box, const QString& text) = 0;
    virtual void setBoxRed(int box, bool red) = 0;
    // Focus to the box with its whole text selected.
    virtual void focusBox(int box) = 0;
    virtual void focusTabStrip() = 0;
    virtual int currentTab() const = 0;
};

// The caret and selection of a box when a key is typed.
struct Caret {
    int selectionStart = 0;
    int selectionLength = 0;
};

// Editing on the four parameter pages: key handling, validation, staging
// of write frames and sending them after confirmation.
class ParameterEditor {
    Q_DECLARE_TR_FUNCTIONS(ParameterEditor)

public:
    enum class Key { Up, Down, Escape, Other };

    ParameterEditor(LineState& line, LineEngine& engine, RegisterTables& tables,
                    PageRefresh& refresh, Prompter& prompter, ParameterView& view);

    // Box events (box 0 is Text5).
    void GotFocus(int box);
    void Changed() { JustSent = false; }
    void KeyDown(int box, Key key);
    // True when the typed character goes into the box; Enter is handled here
    // and never goes in.
    bool KeyPress(int box, QChar character, const Caret& caret);
    void LostFocus(int box) { CommitField(box); }

    // The box the user works in changed. Told by focus events and also by
    // the user's keys and clicks, because a window that is not active (no
    // window manager, or just after a message box) gets no focus events.
    // Entering a box first leaves the previous one; when that one refuses
    // its value and keeps the caret, the new box is not entered.
    void Entered(int box);
    void Left(int box);
    // The program wrote into a box (a page read): that text is what the user
    // has not changed.
    void ShownByProgram(int box);
    std::optional<int> editBox() const { return m_editBox; }

    void CommitField(int box);

    QString SavedText;
    QString NewText;
    int EditTab = 0;
    bool JustSent = false;
    bool ValueRejected = false;
    int RejectedIndex = 0;
    // Field index 1..41 has a staged write.
    std::array<bool, kFieldCount + 1> EditedFlags{};
    // MonitorTable entries whose WriteFrame waits to be sent, in order.
    QList<int> PendingWrites;

private:
    void StageField(int box);
    void enterKey(int box);
    void sendStagedWrites();
    void dropStagedWrites();
    bool acceptMinus(int box, const Caret& caret) const;
    bool roomFor(int box, const Caret& caret) const;

    LineState& m_line;
    LineEngine& m_engine;
    RegisterTables& m_tables;
    PageRefresh& m_refresh;
    Prompter& m_prompter;
    ParameterView& m_view;
    // The box being edited, if any.
    std::optional<int> m_editBox;
};

// The box after `box` on its page going down (or up), wrapping at the ends.
int NextBox(int box, bool down);
// The first (or last) box of a parameter page.
int FirstBox(int tab);
int LastBox(int tab);
