#include "transfers.h"

#include "frames.h"
#include "prompter.h"
#include "serialsession.h"

#include <cmath>

namespace {

constexpr int kRegisters = 128;
constexpr int kBarMaximum = 64;

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

Transfer::Transfer(LineState& line, SerialSession& session, RegisterTables& tables,
                   QTimer& pollingTimer, Prompter& prompter, TransferView& view,
                   QObject* parent)
    : QObject(parent), m_line(line), m_session(session), m_tables(tables),
      m_pollingTimer(pollingTimer), m_prompter(prompter), m_view(view) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(20);
}

bool Transfer::connectedOrSay() {
    if (m_line.IsConnected)
        return true;
    m_prompter.message(QStringLiteral("錯誤訊息"),
                       QStringLiteral("請確定已連線。若未連線，請連線後再重執行此功能。"),
                       Prompter::Icon::Critical);
    return false;
}

// The transfer takes the line: the polling stops and nothing else may send.
void Transfer::begin(const QString& label) {
    TransferIndex = 1;
    ListedLines = 0;
    ListText.clear();
    m_view.hideProgress();
    m_view.showTransferDialog();
    m_view.setTransferLabel(label);
    m_view.setTransferBar(kBarMaximum, 0);
    m_view.setTransferList(ListText);
    m_line.ReceiveBuffer.clear();
    m_pollingTimer.stop();
    m_timer.start();
    m_line.SequenceRunning = true;
    m_view.sequenceStateChanged();
}

void Transfer::end() {
    m_view.hideTransferDialog();
    m_timer.stop();
    m_pollingTimer.start();
    m_line.SequenceRunning = false;
    m_view.sequenceStateChanged();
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
    begin(QStringLiteral("資料讀取中...... 0 %"));
    m_session.send(m_tables.RegisterTable[1].ReadFrame);
}

QString ReadAll::listLineOf(int entry) const {
    const RegisterRecord& r = m_tables.RegisterTable[entry];
    return r.AddressText + QLatin1Char('\t') + r.ValueText + QLatin1Char('\t') + r.RegisterName +
           kCrLf;
}

void ReadAll::Timer3_Timer() {
    const int i = TransferIndex;
    QString& buffer = m_line.ReceiveBuffer;
    const QString& frame = m_tables.RegisterTable[i].ReadFrame;
    if (buffer.isEmpty()) {
        m_session.send(frame);
        return;
    }
    // A reply still arriving is awaited; anything else is asked for again.
    if (m_arriving.stillArriving(buffer))
        return;
    if (!IsReadReply(buffer)) {
        buffer.clear();
        m_session.send(frame);
        return;
    }
    m_tables.RegisterTable[i].ValueText = ReadReplyPayload(buffer);
    buffer.clear();
    if (i == kRegisters) {
        end();
        SaveParameterFile();
        return;
    }
    m_session.send(m_tables.RegisterTable[i + 1].ReadFrame);
    listLine(listLineOf(i), i - 9, i);
    const auto percent = qint64(std::floor(i * 100.0 / kRegisters + 0.5));
    m_view.setTransferLabel(QStringLiteral("資料讀取中......%1").arg(percent));
    m_view.setTransferBar(kBarMaximum, i / 2);
    TransferIndex = i + 1;
}

void ReadAll::cancel() {
    if (!running())
        return;
    // Nothing is saved from an incomplete read.
    end();
    m_line.ReceiveBuffer.clear();
}

void ReadAll::SaveParameterFile() {
    const QString path = m_prompter.saveFileName(QStringLiteral("另存新檔"), ParameterFileFilter());
    if (path.isEmpty())
        return;
    m_line.ReceiveBuffer.clear();
    if (const auto error = WriteParameterFile(path, FormatParameterFile(path, m_tables, clock())))
        m_prompter.message(QStringLiteral("錯誤訊息"),
                           QStringLiteral("無法儲存參數檔：\n%1\n%2").arg(path, *error),
                           Prompter::Icon::Critical);
    m_view.hideProgress();
}

// ---- write-all --------------------------------------------------------

void WriteAll::Write_Click() {
    if (m_line.SequenceRunning || !connectedOrSay())
        return;
    const QString path = m_prompter.openFileName(QStringLiteral("開啟舊檔"), ParameterFileFilter());
    if (path.isEmpty())
        return;
    // The file is checked completely before anything goes to the drive.
    const ParameterFileResult result = ReadParameterFile(path);
    if (!result.file) {
        m_prompter.message(QStringLiteral("錯誤訊息"), result.error, Prompter::Icon::Critical);
        return;
    }
    File = *result.file;
    for (int i = 1; i <= kRegisters; ++i) {
        RegisterRecord& r = m_tables.RegisterTable[i];
        r.WriteFrame = FrameChecksum(r.WritePrefix + File.FileValues[i].toUpper());
    }
    begin(QStringLiteral(" 資料寫入中...... 0 %"));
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

void WriteAll::Timer2_Timer() {
    const int i = TransferIndex;
    if (i > kRegisters) {
        ListText.clear();
        for (int entry = kRegisters - 9; entry <= kRegisters; ++entry)
            ListText += listLineOf(entry);
        m_view.setTransferList(ListText);
        m_view.hideProgress();
        end();
        return;
    }
    if (!IsWriteAck(m_line.ReceiveBuffer)) {
        m_line.ReceiveBuffer.clear();
        m_session.send(m_tables.RegisterTable[i].WriteFrame);
        return;
    }
    acknowledged(i);
    TransferIndex = i + 1;
    if (TransferIndex <= kRegisters)
        m_session.send(m_tables.RegisterTable[TransferIndex].WriteFrame);
    m_line.ReceiveBuffer.clear();
}

void WriteAll::acknowledged(int entry) {
    if (!isListed(entry))
        return;
    m_view.setTransferLabel(QStringLiteral("資料寫入中......%1%").arg(entry * 100 / kRegisters));
    m_view.setTransferBar(kBarMaximum, entry / 2);
    listLine(listLineOf(entry), entry - 10, entry - 1);
}

void WriteAll::cancel() {
    if (!running())
        return;
    const int written = TransferIndex - 1;
    end();
    m_line.ReceiveBuffer.clear();
    m_prompter.message(QStringLiteral("寫入QX"),
                       QStringLiteral("寫入已取消：已寫入 %1 個暫存器（共 128 個）。").arg(written),
                       Prompter::Icon::Information);
}
