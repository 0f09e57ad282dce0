#pragma once

#include <functional>

#include "linestate.h"
#include "registertables.h"

#include <QCoreApplication>
#include <QString>

class Prompter;
class LineEngine;

// How an address may be read from the direct-access page.
enum class AddressClass { Readable, LongReadable, PairHalf, WriteOnly, Reserved, Invalid };

AddressClass AddressClassOf(int address);
// The warning shown for the classes that are not read; empty for the others.
QString AddressWarning(int address);
// Registers that a direct write refuses.
bool IsReadOnlyAddress(int address);

// What direct access asks of its page. Boxes: 2 address, 3 hex value, 4 decimal value.
class DirectView {
public:
    virtual ~DirectView() = default;
    virtual QString directText(int box) const = 0;
    virtual void setDirectText(int box, const QString& text) = 0;
    virtual void setValueBoxesEnabled(bool enabled) = 0;
    virtual void setDirectRed(int box, bool red) = 0;
    virtual void focusTabStrip() = 0;
};

// Reading and writing any register by its address.
class DirectAccess {
    Q_DECLARE_TR_FUNCTIONS(DirectAccess)

public:
    enum class Key { Up, Down, Escape, Delete, Other };

    DirectAccess(LineState& line, LineEngine& engine, const RegisterTables& tables,
                 Prompter& prompter, DirectView& view);

    // Raw keys; a key pressed while the link is down also says so.
    void KeyDown(int box, Key key);
    // True when the typed character goes into the box; Enter is handled here.
    bool KeyPress(int box, QChar character);

    // Enter in the address box: classify, and read a readable register.
    void AddressEnter();
    // Enter in the hex / decimal value box: write after confirmation.
    void HexEnter();
    void DecimalEnter();
    // The polling tick's section while a direct read is pending.
    void DirectReplyStep();

    // The same commands for a caller that has the address and the word
    // rather than boxes: they go through the boxes as typed ones would.
    void ReadAddress(int address);
    void WriteAddress(int address, int word);
    // Told of every value a direct read shows, once the read is complete.
    void setReadReport(std::function<void(int address, quint32 value)> report) {
        m_readReport = std::move(report);
    }

    QString LastFrame;

private:
    int address() const;
    QString addressDigits() const;
    bool refuseReadOnly();
    bool confirmSend();
    void rereadAfterRefusal();
    void writeWord(int box, const QString& data);
    void completeRead();
    void stepHexValue(int delta);
    void stepAddress(int delta);
    void showNotConnected();

    LineState& m_line;
    LineEngine& m_engine;
    const RegisterTables& m_tables;
    Prompter& m_prompter;
    DirectView& m_view;
    std::function<void(int, quint32)> m_readReport;
};

// The direct-access help text.
QString DirectHelpText();
