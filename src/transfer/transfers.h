#pragma once

#include "frames.h"
#include "linestate.h"
#include "parameterfile.h"
#include "registertables.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class Prompter;
class SerialSession;

// What the transfers ask of the window: the progress dialog Form2 and the
// main window's own progress bar.
class TransferView {
public:
    virtual ~TransferView() = default;
    virtual void showTransferDialog() = 0;
    virtual void hideTransferDialog() = 0;
    virtual void setTransferLabel(const QString& text) = 0;
    virtual void setTransferBar(int maximum, int value) = 0;
    virtual void setTransferList(const QString& text) = 0;
    virtual void hideProgress() = 0;
    // A sequence that owns the line started or ended.
    virtual void sequenceStateChanged() = 0;
};

// What read-all and write-all share: the line, the polling they suspend,
// the dialog, and the way a transfer is abandoned.
class Transfer : public QObject {
    Q_OBJECT
public:
    Transfer(LineState& line, SerialSession& session, RegisterTables& tables,
             QTimer& pollingTimer, Prompter& prompter, TransferView& view,
             QObject* parent = nullptr);

    bool running() const { return m_timer.isActive(); }
    // The user gave up on the transfer: the polling takes over again.
    virtual void cancel() = 0;

    int TransferIndex = 1;
    int ListedLines = 0;
    // Form2's list, lines ending in CR LF.
    QString ListText;

protected:
    void begin(const QString& label);
    void end();
    bool connectedOrSay();
    void listLine(const QString& line, int firstOfTen, int lastOfTen);

    LineState& m_line;
    SerialSession& m_session;
    RegisterTables& m_tables;
    QTimer& m_pollingTimer;
    Prompter& m_prompter;
    TransferView& m_view;
    QTimer m_timer;

private:
    virtual QString listLineOf(int entry) const = 0;
};

// All 128 parameter registers from the drive into RegisterTable, then saved
// as a parameter file.
class ReadAll : public Transfer {
    Q_OBJECT
public:
    using Transfer::Transfer;

    void Read_Click();
    void Timer3_Timer();
    void cancel() override;
    QTimer& Timer3() { return m_timer; }

    // The file's header carries the time it was written.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

private:
    QString listLineOf(int entry) const override;
    void SaveParameterFile();

    ArrivingReply m_arriving;
};

// A parameter file's 128 values written to the drive one by one, each
// waiting for its acknowledgement.
class WriteAll : public Transfer {
    Q_OBJECT
public:
    using Transfer::Transfer;

    void Write_Click();
    void Timer2_Timer();
    void cancel() override;
    QTimer& Timer2() { return m_timer; }

    ParameterFile File;

private:
    QString listLineOf(int entry) const override;
    bool isListed(int entry) const;
    void acknowledged(int entry);
};
