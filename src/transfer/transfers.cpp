#include "transfers.h"

#include "frames.h"
#include "lineengine.h"
#include "prompter.h"

#include <QFileInfo>
#include <algorithm>

#include <cmath>

namespace {

constexpr int kRegisters = 128;
constexpr int kBarMaximum = 64;

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

Transfer::Transfer(LineState& line, LineEngine& engine, RegisterTables& tables,
                   QTimer& pollingTimer, Prompter& prompter, TransferView& view, QObject* parent)
    : QObject(parent), m_line(line), m_engine(engine), m_tables(tables),
      m_pollingTimer(pollingTimer), m_prompter(prompter), m_view(view) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(20);
    // The transfer runs its own step on its own timer, so every composer gets
    // the same ticking.
    connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
    // In fast pace a step follows every reply. On ticks, a reply that comes
    // after its tick has passed is taken at once and the ticks start over from
    // it, so a slow reply costs its delay and not a whole further tick.
    connect(&m_engine, &LineEngine::ready, this, [this] {
        if (!m_running)
            return;
        if (m_engine.pace() == Pace::Fast) {
            step();
        } else if (m_engine.nowUs() - m_lastStepUs >= m_timer.interval() * 1000) {
            m_timer.start();
            step();
        }
    });
}

// The dialog's bar counts pairs of registers; the count of registers done
// goes to whoever follows the transfer without the dialog.
void Transfer::showBar(int value) {
    m_view.setTransferBar(kBarMaximum, value);
    emit progress(value * 128 / kBarMaximum);
}

bool Transfer::connectedOrSay() {
    if (m_line.IsConnected)
        return true;
    m_prompter.message(tr("錯誤訊息"), tr("請確定已連線。若未連線，請連線後再重執行此功能。"),
                       Prompter::Icon::Critical);
    return false;
}

// The transfer takes the line: the polling stops and nothing else may send.
// Its first request waits until whatever the polling asked last has come in.
void Transfer::begin(const QString& label) {
    TransferIndex = 1;
    ListedLines = 0;
    ListText.clear();
    m_view.hideProgress();
    m_view.showTransferDialog();
    m_view.setTransferLabel(label);
    showBar(0);
    m_view.setTransferList(ListText);
    m_pollingTimer.stop();
    m_engine.beginStep();
    m_engine.setPace(m_fast ? Pace::Fast : Pace::Tick);
    m_engine.takeOver();
    m_running = true;
    m_timer.start();
    m_line.SequenceRunning = true;
    m_view.sequenceStateChanged();
}

void Transfer::end(bool complete) {
    m_view.hideTransferDialog();
    m_timer.stop();
    m_running = false;
    m_engine.setPace(Pace::Tick);
    m_engine.takeOver();
    m_pollingTimer.start();
    m_line.SequenceRunning = false;
    m_view.sequenceStateChanged();
    emit finished(complete);
}

void Transfer::stepBegins() {
    m_lastStepUs = m_engine.nowUs();
    m_engine.beginStep();
}

// The list shows every entry until it holds ten, then always a window of ten.
void Transfer::listLine(const QString& line, int firstOfTen, int lastOfTen) {
    if (ListedLines < 10) {
        ListText += line;
    } else {
        ListText.clear();
        for (int i = firstOfTen; i <= lastOfTen; ++i)
            ListText += listLineOf(i);
    }
    ++ListedLines;
    m_view.setTransferList(ListText);
}

// ---- read-all ---------------------------------------------------------

void ReadAll::Read_Click() {
    if (m_line.SequenceRunning || !connectedOrSay())
        return;
    m_readings.clear();
    m_confirming = false;
    begin(tr("資料讀取中...... 0 %"));
    m_engine.request(m_tables.RegisterTable[1].ReadFrame);
}

QString ReadAll::listLineOf(int entry) const {
    const RegisterRecord& r = m_tables.RegisterTable[entry];
    return r.AddressText + QLatin1Char('\t') + r.ValueText + QLatin1Char('\t') + r.RegisterName +
           kCrLf;
}

void ReadAll::Timer3_Timer() {
    if (!m_running)
        return;
    stepBegins();
    const int i = TransferIndex;
    const QString& frame = m_tables.RegisterTable[i].ReadFrame;
    const std::optional<QString> reply = m_engine.take(frame);
    if (!reply) {
        m_engine.request(frame);
        return;
    }
    const QString value = ReadReplyPayload(*reply);
    if (m_confirming)
        confirmStep(i, value);
    else
        readStep(i, value);
}

// The first pass, in register order, with the dialog's list and percentage.
void ReadAll::readStep(int i, const QString& value) {
    m_tables.RegisterTable[i].ValueText = value;
    if (i == kRegisters) {
        if (ConfirmReads)
            startConfirming();
        else
            finishReading();
        return;
    }
    m_engine.request(m_tables.RegisterTable[i + 1].ReadFrame);
    listLine(listLineOf(i), i - 9, i);
    const auto percent = qint64(std::floor(i * 100.0 / kRegisters + 0.5));
    m_view.setTransferLabel(tr("資料讀取中......%1").arg(percent));
    showBar(i / 2);
    TransferIndex = i + 1;
}

void ReadAll::startConfirming() {
    m_confirming = true;
    m_contradictedInARow = 0;
    m_readings = {m_tables.RegisterTable[kRegisters].ValueText};
    m_view.setTransferLabel(tr("資料確認中...... 0 %"));
    showBar(0);
    m_engine.request(m_tables.RegisterTable[kRegisters].ReadFrame);
}

// The second pass, from the last register to the first: a value stands when
// two of its readings agree; one that disagrees is read again.
void ReadAll::confirmStep(int i, const QString& value) {
    if (m_readings.size() == 1)
        m_contradictedInARow = m_readings.contains(value) ? 0 : m_contradictedInARow + 1;
    if (!m_readings.contains(value)) {
        m_readings << value;
        if (m_readings.size() >= kMaxReadings || m_contradictedInARow >= kMaxContradictedInARow)
            stopUnconfirmed(i);
        else
            m_engine.request(m_tables.RegisterTable[i].ReadFrame);
        return;
    }
    m_tables.RegisterTable[i].ValueText = value;
    if (i == 1) {
        finishReading();
        return;
    }
    m_readings = {m_tables.RegisterTable[i - 1].ValueText};
    m_engine.request(m_tables.RegisterTable[i - 1].ReadFrame);
    const int done = kRegisters - i + 1;
    const auto percent = qint64(std::floor(done * 100.0 / kRegisters + 0.5));
    m_view.setTransferLabel(tr("資料確認中......%1").arg(percent));
    showBar(done / 2);
    TransferIndex = i - 1;
}

void ReadAll::finishReading() {
    m_confirming = false;
    end(true);
    if (SaveAfterReading)
        SaveParameterFile();
}

void ReadAll::stopUnconfirmed(int entry) {
    const RegisterRecord& r = m_tables.RegisterTable[entry];
    const QString readings = m_readings.join(tr("、"));
    m_readings.clear();
    end();
    m_prompter.message(tr("錯誤訊息"),
                       tr("暫存器 %1（%2）每次讀到的值都不同：%3。\n"
                          "線路可能受到干擾，讀取已停止，沒有儲存參數檔。")
                           .arg(r.AddressText.trimmed(), r.RegisterName.trimmed(), readings),
                       Prompter::Icon::Critical);
}

void ReadAll::cancel() {
    if (!running())
        return;
    // Nothing is saved from an incomplete read.
    end();
}

QString ReadAll::portLost() {
    if (!running())
        return {};
    const int read = TransferIndex - 1;
    end();
    return tr("讀取中斷：通訊埠已關閉。已讀取 %1 個暫存器（共 128 個），"
              "參數檔沒有儲存。")
        .arg(read);
}

QByteArray ReadAll::FileContents(const QString& path) const {
    return FormatParameterFile(path, m_tables, clock());
}

void ReadAll::SaveParameterFile() {
    const QString path = m_prompter.saveFileName(tr("另存新檔"), ParameterFileFilter());
    if (path.isEmpty())
        return;
    const bool existed = QFileInfo::exists(path);
    if (const auto error = WriteParameterFile(path, FileContents(path)))
        m_prompter.message(
            tr("錯誤訊息"),
            tr("無法儲存參數檔：\n%1\n原因：%2\n%3")
                .arg(path, *error, existed ? tr("原有的檔案保持不變。") : tr("沒有寫入任何檔案。")),
            Prompter::Icon::Critical);
    m_view.hideProgress();
}

// ---- write-all --------------------------------------------------------

void WriteAll::Write_Click() {
    if (m_line.SequenceRunning || !connectedOrSay())
        return;
    const QString path = m_prompter.openFileName(tr("開啟舊檔"), ParameterFileFilter());
    if (path.isEmpty())
        return;
    // The file is checked completely before anything goes to the drive.
    const ParameterFileResult result = ReadParameterFile(path);
    if (!result.file) {
        m_prompter.message(tr("錯誤訊息"), result.error, Prompter::Icon::Critical);
        return;
    }
    WriteFile(*result.file);
}

void WriteAll::WriteFile(const ParameterFile& file, QList<int> entries) {
    if (m_line.SequenceRunning || !connectedOrSay())
        return;
    File = file;
    for (int i = 1; i <= kRegisters; ++i) {
        RegisterRecord& r = m_tables.RegisterTable[i];
        r.WriteFrame = FrameChecksum(r.WritePrefix + File.FileValues[i].toUpper());
    }
    m_acknowledged.fill(false);
    Mismatches.clear();
    if (entries.isEmpty())
        for (int i = 1; i <= kRegisters; ++i)
            entries << i;
    m_firstPass = true;
    begin(tr(" 資料寫入中...... 0 %"));
    startWriting(entries);
}

QString WriteAll::listLineOf(int entry) const {
    const QString gap(3, QLatin1Char(' '));
    return m_tables.RegisterTable[entry].AddressText + gap + File.FileValues[entry] + gap +
           m_tables.RegisterTable[entry].RegisterName + kCrLf;
}

// Registers 0x6A..0x71 and 0x74 are written like all others but not listed.
bool WriteAll::isListed(int entry) const {
    const auto a = int(HexToNumber(File.FileAddresses[entry]));
    return (a < 0x6A || a > 0x71) && a != 0x74;
}

// No frame is sent here: the first tick sends the first one.
void WriteAll::startWriting(const QList<int>& entries) {
    m_entries = entries;
    m_position = 0;
    TransferIndex = m_entries.first();
    m_phase = Phase::Writing;
    m_engine.setPace(m_fast ? Pace::Fast : Pace::Tick);
    m_timer.start();
}

void WriteAll::Timer2_Timer() {
    if (!m_running)
        return;
    stepBegins();
    if (m_phase == Phase::Writing)
        writeStep();
    else if (m_phase == Phase::Checking)
        checkStep();
}

void WriteAll::writeStep() {
    if (m_position >= m_entries.size()) {
        finishWriting();
        return;
    }
    const int i = TransferIndex;
    const QString& frame = m_tables.RegisterTable[i].WriteFrame;
    if (!m_engine.take(frame)) {
        m_engine.request(frame);
        return;
    }
    acknowledged(i);
    ++m_position;
    TransferIndex = m_position < m_entries.size() ? m_entries.at(m_position) : kRegisters + 1;
    if (m_position < m_entries.size())
        m_engine.request(m_tables.RegisterTable[TransferIndex].WriteFrame);
}

void WriteAll::acknowledged(int entry) {
    m_acknowledged[static_cast<std::size_t>(entry)] = true;
    if (!m_firstPass || !isListed(entry))
        return;
    m_view.setTransferLabel(tr("資料寫入中......%1%").arg(entry * 100 / kRegisters));
    showBar(entry / 2);
    listLine(listLineOf(entry), entry - 10, entry - 1);
}

QList<int> WriteAll::AcknowledgedEntries() const {
    QList<int> entries;
    for (int entry = 1; entry <= kRegisters; ++entry)
        if (m_acknowledged[static_cast<std::size_t>(entry)])
            entries << entry;
    return entries;
}

int WriteAll::acknowledgedCount() const {
    return int(std::count(m_acknowledged.begin(), m_acknowledged.end(), true));
}

// Every write is acknowledged; whether the drive holds the values is read back.
void WriteAll::finishWriting() {
    if (m_firstPass) {
        ListText.clear();
        for (int entry = kRegisters - 9; entry <= kRegisters; ++entry)
            ListText += listLineOf(entry);
        m_view.setTransferList(ListText);
        m_view.hideProgress();
    }
    m_firstPass = false;
    if (!VerifyAfterWriting) {
        end(true);
        return;
    }
    startChecking();
}

// The check runs in fast pace whatever the writes used: it only reads.
void WriteAll::startChecking() {
    m_phase = Phase::Checking;
    m_position = 0;
    m_readings.clear();
    Mismatches.clear();
    m_readBack.clear();
    m_view.setTransferLabel(tr("資料確認中......"));
    m_engine.setPace(Pace::Fast);
    m_engine.request(m_tables.RegisterTable[m_entries.first()].ReadFrame);
}

void WriteAll::checkStep() {
    const int entry = m_entries.at(m_position);
    const QString& frame = m_tables.RegisterTable[entry].ReadFrame;
    const std::optional<QString> reply = m_engine.take(frame);
    if (!reply) {
        m_engine.request(frame);
        return;
    }
    // A value equal to the file's counts at once (noise does not make the
    // right value); a different one only when it comes back the same again.
    const QString value = ReadReplyPayload(*reply).toUpper();
    if (value != File.FileValues[entry].toUpper()) {
        m_readings << value;
        if (m_readings.count(value) < 2 && m_readings.size() < kMaxCheckReadings) {
            m_engine.request(frame);
            return;
        }
        Mismatches << entry;
        m_readBack[entry] = value;
    }
    m_readings.clear();
    if (++m_position < m_entries.size()) {
        m_engine.request(m_tables.RegisterTable[m_entries.at(m_position)].ReadFrame);
        return;
    }
    finishChecking();
}

QString WriteAll::mismatchList() const {
    QString text;
    for (int entry : Mismatches)
        text += tr("%1  檔案 %2  讀回 %3  %4\n")
                    .arg(m_tables.RegisterTable[entry].AddressText.trimmed(),
                         File.FileValues[entry].toUpper(), m_readBack.value(entry),
                         m_tables.RegisterTable[entry].RegisterName.trimmed());
    return text;
}

// Success is only ever the silent end; a differing register is always shown.
void WriteAll::finishChecking() {
    if (Mismatches.isEmpty()) {
        end(true);
        return;
    }
    m_phase = Phase::Asking;
    m_timer.stop();
    const bool again = m_prompter.confirm(
        tr("寫入QX"),
        tr("下列 %1 個暫存器讀回的值與參數檔不同：\n%2\n要重新寫入這些暫存器嗎？")
            .arg(Mismatches.size())
            .arg(mismatchList()),
        Prompter::Icon::Warning);
    if (!m_running)
        return;
    if (again) {
        startWriting(Mismatches);
        return;
    }
    const QString list = mismatchList();
    const qsizetype count = Mismatches.size();
    end();
    m_prompter.message(
        tr("錯誤訊息"),
        tr("寫入未完成：下列 %1 個暫存器的值與參數檔不同。\n%2").arg(count).arg(list),
        Prompter::Icon::Critical);
}

void WriteAll::cancel() {
    if (!running())
        return;
    const int written = acknowledgedCount();
    end();
    m_prompter.message(tr("寫入QX"),
                       tr("寫入已取消：已寫入 %1 個暫存器（共 128 個）。").arg(written),
                       Prompter::Icon::Information);
}

QString WriteAll::portLost() {
    if (!running())
        return {};
    const int acknowledged = acknowledgedCount();
    end();
    return tr("寫入中斷：通訊埠已關閉。驅動器已確認 %1 個暫存器（共 128 個），"
              "其餘沒有寫入。")
        .arg(acknowledged);
}
