/*
 * Opens one of COM1 or COM2 on the single SerialPort, tracks which one is open with two flags, and
 * appends received text to the shared LineState buffer. choosePort reports a failed open to the
 * user, while openQuietly only returns the reason. When an open port fails, onFailed closes it and
 * emits portFailed, so that listeners can act and add paragraphs through addToFailureMessage
 * before one combined message is shown. PortFailureText and failureReason compose the user-facing
 * wording for both kinds of failure.
 */
#include "serialsession.h"

#include "prompter.h"
#include "systemerror.h"

#include <utility>

SerialSession::SerialSession(SerialPort& port, LineState& line, Prompter& prompter, PortMap ports,
                             QObject* parent)
    : QObject(parent), m_port(port), m_line(line), m_prompter(prompter), m_ports(std::move(ports)) {
    connect(&m_port, &SerialPort::received, this, &SerialSession::onReceived);
    connect(&m_port, &SerialPort::failed, this, &SerialSession::onFailed);
}

void SerialSession::choosePort(int number) {
    // Choosing the port that is already open does nothing, so a repeated click does not drop and
    // reopen the line.
    if (openPort() == number)
        return;
    const SerialPort::Failure failure = openQuietly(number);
    if (failure != SerialPort::Failure::None)
        m_prompter.message(tr("錯誤訊息"), openFailureText(number, failure),
                           Prompter::Icon::Critical);
}

SerialPort::Failure SerialSession::openQuietly(int number) {
    // One SerialPort serves both numbers, so the other port is closed first; a failed open leaves
    // neither selected.
    closePort();
    if (!m_port.open(m_ports.device(number))) {
        setSelection(0);
        return m_port.failure();
    }
    setSelection(number);
    return SerialPort::Failure::None;
}

QString SerialSession::openFailureText(int number, SerialPort::Failure failure) const {
    return PortFailureText(number, m_ports.device(number), failure, m_port.failureText(), false,
                           m_port.holderPid());
}

void SerialSession::setDevice(int number, const QString& device) {
    if (m_ports.device(number) == device)
        return;
    (number == 2 ? m_ports.com2 : m_ports.com1) = device;
    if (openPort() != number)
        return;
    m_port.close();
    // The selection is cleared first because choosePort returns at once when the number is still
    // marked open. If the new device fails to open, the user is told and no port stays selected.
    setSelection(0);
    choosePort(number);
}

void SerialSession::setSelection(int number) {
    m_com1Selected = number == 1;
    m_com2Selected = number == 2;
    emit selectionChanged(number);
}

bool SerialSession::send(const QString& frame) {
    if (openPort() == 0 || !m_port.isOpen())
        return false;
    const QByteArray bytes = frame.toLatin1();
    m_port.write(bytes);
    emit frameSent(bytes);
    return true;
}

void SerialSession::closePort() {
    if (openPort() != 0)
        m_port.close();
}

void SerialSession::onReceived(const QByteArray& piece) {
    // The tap sees the raw piece; a piece of spaces alone adds nothing to ReceiveBuffer and emits
    // no received().
    emit pieceReceived(piece);
    const QByteArray kept = PieceWithoutSpaces(piece);
    if (kept.isEmpty())
        return;
    m_line.ReceiveBuffer += QString::fromLatin1(kept);
    emit received();
}

void SerialSession::onFailed(SerialPort::Failure failure) {
    // A dying adapter reports error after error; the first one closes the port
    // and every later one finds nothing open and is ignored.
    const int number = openPort();
    if (number == 0)
        return;
    const QString systemText = m_port.failureText();
    m_port.close();
    setSelection(0);
    // The link state, a running transfer and whoever waits for the device to
    // come back act before the message, which stays up until it is dismissed.
    m_failureParagraphs.clear();
    emit portFailed(number);
    QStringList text{PortFailureText(number, m_ports.device(number), failure, systemText, true)};
    text += std::exchange(m_failureParagraphs, {});
    m_prompter.message(tr("錯誤訊息"), text.join(QStringLiteral("\n\n")), Prompter::Icon::Critical);
}

void SerialSession::addToFailureMessage(const QString& paragraph) {
    if (!paragraph.isEmpty())
        m_failureParagraphs << paragraph;
}

static QString failureReason(SerialPort::Failure failure, const QString& systemText,
                             qint64 holderPid) {
    switch (failure) {
    case SerialPort::Failure::NotFound:
        return SerialSession::tr("找不到這個裝置。請確認轉接器已接上，"
                                 "或在「設定」→「通訊埠設定…」指定正確的裝置。");
    case SerialPort::Failure::PermissionDenied:
        return SerialSession::tr("沒有使用這個裝置的權限。請將使用者加入 dialout 群組"
                                 "（sudo usermod -aG dialout 使用者名稱），重新登入後再試。");
    case SerialPort::Failure::Busy:
        if (holderPid != 0)
            return SerialSession::tr("這個裝置正被其他程式（程序編號 %1）使用中。"
                                     "請先關閉該程式再試。")
                .arg(holderPid);
        return SerialSession::tr("這個裝置正被其他程式使用中。請先關閉該程式再試。");
    case SerialPort::Failure::Unplugged:
        return SerialSession::tr("裝置已無法存取，可能是轉接器被拔除。");
    // None and Other have no advice of their own and fall through to the system's reason.
    case SerialPort::Failure::None:
    case SerialPort::Failure::Other:
        break;
    }
    return SerialSession::tr("原因：%1").arg(SystemReason(systemText));
}

QString PortFailureText(int number, const QString& device, SerialPort::Failure failure,
                        const QString& systemText, bool duringUse, qint64 holderPid) {
    const QString port = SerialSession::tr("%1（%2）").arg(PortCaption(number), device);
    QString reason = failureReason(failure, systemText, holderPid);
    // The system's own text stays only as a detail; a lock whose holder is
    // named needs none.
    const bool detail = failure != SerialPort::Failure::Other &&
                        failure != SerialPort::Failure::None && !systemText.isEmpty() &&
                        !(failure == SerialPort::Failure::Busy && holderPid != 0);
    if (detail)
        reason += SerialSession::tr("（%1）").arg(systemText);
    if (!duringUse)
        return SerialSession::tr("無法開啟通訊埠 %1。\n%2").arg(port, reason);
    return SerialSession::tr("通訊埠 %1 發生錯誤，已關閉。\n%2\n"
                             "裝置接回後會自動重新連線。")
        .arg(port, reason);
}

// Only spaces are trimmed; anything else the drive sent is kept for the
// reply-shape checks to judge.
QByteArray PieceWithoutSpaces(const QByteArray& piece) {
    // For example, "  12 " becomes "12" and a piece of spaces alone becomes empty; tabs and line
    // endings are kept.
    qsizetype first = 0;
    qsizetype last = piece.size();
    while (first < last && piece.at(first) == ' ')
        ++first;
    while (last > first && piece.at(last - 1) == ' ')
        --last;
    return piece.mid(first, last - first);
}
