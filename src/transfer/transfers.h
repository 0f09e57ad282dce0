#pragma once

#include "frames.h"
#include "linestate.h"
#include "parameterfile.h"
#include "registertables.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>

class LineEngine;
class Prompter;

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
    Transfer(LineState& line, LineEngine& engine, RegisterTables& tables, QTimer& pollingTimer,
             Prompter& prompter, TransferView& view, QObject* parent = nullptr);

    bool running() const { return m_running; }
    // The user gave up on the transfer: the polling takes over again.
    virtual void cancel() = 0;
    // Fast: each request follows the previous reply at once, not on the next
    // 20 ms tick.
    void setFast(bool fast) { m_fast = fast; }
    bool fast() const { return m_fast; }
    // The port failed: the transfer ends at once. What it had done, for the
    // message about the failure; empty when it was not running.
    virtual QString portLost() = 0;

    int TransferIndex = 1;
    int ListedLines = 0;
    // Form2's list, lines ending in CR LF.
    QString ListText;

signals:
    // The transfer has ended: complete, or stopped, cancelled or left with
    // differences (complete false).
    void finished(bool complete);
    // Registers done of 128, as far as the dialog's bar shows them.
    void progress(int done);

protected:
    void begin(const QString& label);
    void end(bool complete = false);
    bool connectedOrSay();
    void listLine(const QString& line, int firstOfTen, int lastOfTen);
    // The transfer's step: on its timer, and in fast pace also whenever the
    // line has a reply or is free again.
    virtual void step() = 0;
    void stepBegins();
    void showBar(int value);

    LineState& m_line;
    LineEngine& m_engine;
    RegisterTables& m_tables;
    QTimer& m_pollingTimer;
    Prompter& m_prompter;
    TransferView& m_view;
    QTimer m_timer;
    bool m_running = false;
    bool m_fast = false;
    qint64 m_lastStepUs = 0;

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
    QString portLost() override;
    QTimer& Timer3() { return m_timer; }

    // A value counts only when two replies to separate requests agree, so a
    // digit garbled into another digit never reaches the file: after the
    // registers have been read in order, a second pass reads them again from
    // the last to the first. Replies taken for the wrong request would shift
    // one way in the first pass and the other way in the second, so they
    // cannot agree either.
    bool ConfirmReads = true;
    // Readings of one register that may disagree before the transfer stops.
    static constexpr int kMaxReadings = 5;
    // Registers in a row whose second reading contradicts the first before
    // the transfer stops: replies are being taken for other requests, and
    // readings of one register again and again would agree on a wrong value.
    static constexpr int kMaxContradictedInARow = 4;

    // The file's header carries the time it was written.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // False: the values stay in RegisterTable and no file is asked for (a
    // comparison, or a caller that saves the file itself).
    bool SaveAfterReading = true;
    // The parameter file of the values read, as it is saved under `path`.
    QByteArray FileContents(const QString& path) const;

private:
    void step() override { Timer3_Timer(); }
    void readStep(int entry, const QString& value);
    void confirmStep(int entry, const QString& value);
    void startConfirming();
    void finishReading();
    void stopUnconfirmed(int entry);
    QString listLineOf(int entry) const override;
    void SaveParameterFile();

    // The second pass is running.
    bool m_confirming = false;
    int m_contradictedInARow = 0;
    // The readings of the register being confirmed, the first pass's first.
    QStringList m_readings;
};

// A parameter file's 128 values written to the drive one by one, each
// waiting for its acknowledgement.
class WriteAll : public Transfer {
    Q_OBJECT
public:
    using Transfer::Transfer;

    void Write_Click();
    // Writes the given entries (1..128, in this order; all when empty) of a
    // file that has already been checked.
    void WriteFile(const ParameterFile& file, QList<int> entries = {});
    void Timer2_Timer();
    void cancel() override;
    QString portLost() override;
    QTimer& Timer2() { return m_timer; }

    ParameterFile File;
    // Registers whose value read back differs from the file after the last
    // pass (RegisterTable entries).
    QList<int> Mismatches;
    // Readings of one register while it is checked, before it counts as differing.
    static constexpr int kMaxCheckReadings = 3;
    // False: the transfer ends when every write is acknowledged, without
    // reading the registers back.
    bool VerifyAfterWriting = true;
    // The value read back from a register listed in Mismatches.
    QString ReadBack(int entry) const { return m_readBack.value(entry); }
    // The entries (1..128) whose write the drive has acknowledged in this
    // transfer, in entry order: what a broken-off transfer has surely changed.
    QList<int> AcknowledgedEntries() const;

private:
    // Writing the file's values, reading them back, or asking the user.
    enum class Phase { Writing, Checking, Asking };

    void step() override { Timer2_Timer(); }
    void writeStep();
    void checkStep();
    void finishWriting();
    void startChecking();
    void finishChecking();
    void startWriting(const QList<int>& entries);
    QString mismatchList() const;
    QString listLineOf(int entry) const override;
    bool isListed(int entry) const;
    void acknowledged(int entry);
    int acknowledgedCount() const;

    Phase m_phase = Phase::Writing;
    // The entries of the current pass and the position in them.
    QList<int> m_entries;
    qsizetype m_position = 0;
    bool m_firstPass = true;
    QStringList m_readings;
    QMap<int, QString> m_readBack;
    std::array<bool, 129> m_acknowledged{};
};
