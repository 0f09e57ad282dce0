/*
 * Builds a Drive on the given serial port, with a ConsolePrompter and this object as every one of
 * its views, and copies what the drive reports through its signals (version, control mode, channel
 * captions) into fields. open() has to succeed before linkUp() or statusKnown() can turn true.
 * Those two combine the copied fields with the drive's line state, its polling timer and its
 * monitor table. PortFailureReason turns a port failure kind into a message for the user.
 */
#include "drivecore.h"

#include <QCoreApplication>

// The device name fills both halves of the PortMap, and this object is passed once for each of the
// five views the Drive takes. m_drive is initialised after the prompter and the view fields.
DriveCore::DriveCore(SerialPort& port, const QString& device, QObject* parent)
    : QObject(parent), m_device(device), m_port(port),
      m_drive(port, m_prompter, PortMap{device, device},
              DriveViews{*this, *this, *this, *this, *this}) {
    connect(&m_drive, &Drive::monitorRound, this, &DriveCore::monitorRound);
    connect(&m_drive, &Drive::transferProgress, this, &DriveCore::transferProgress);
    connect(&m_drive, &Drive::versionRead, this, [this](const QString& text) { m_version = text; });
    connect(&m_drive, &Drive::modeChanged, this, [this](const QString& text) { m_mode = text; });
    // The channel number indexes the 16 stored captions directly; channelText() later returns the
    // caption last reported for that channel.
    connect(&m_drive, &Drive::channelRead, this, [this](int channel, const QString& caption) {
        m_channels[static_cast<std::size_t>(channel)] = caption;
    });
}

DriveCore::~DriveCore() = default;

// COM1_Click runs before the port is opened. A result of 0 from openPort() is a failure, and the
// port's own failure kind, text and holder process are turned into failureText(). Polling starts
// only after a successful open.
bool DriveCore::open() {
    m_drive.session().COM1_Click();
    if (m_drive.session().openPort() == 0) {
        m_failure = PortFailureReason(m_port.failure(), m_port.failureText(), m_port.holderPid());
        return false;
    }
    m_drive.polling().start();
    return true;
}

// All three must hold. The version text is filled only by the versionRead signal, so a link counts
// as up only after the drive has answered the version read.
bool DriveCore::linkUp() const {
    return m_drive.line().IsConnected && m_drive.polling().Timer1.isActive() &&
           !m_version.isEmpty();
}

// The mode comes from the modeChanged signal, and the alarm from the value text of the monitor
// table's current-alarm entry.
bool DriveCore::statusKnown() const {
    return linkUp() && !m_mode.isEmpty() &&
           !m_drive.tables().MonitorTable[MonitorEntry::CurrentAlarm].ValueText.isEmpty();
}

// Only boxes 0 to 4 exist. Reading another index gives an empty string, and writing one is
// ignored.
QString DriveCore::directText(int box) const {
    return box >= 0 && box < 5 ? m_directBoxes[static_cast<std::size_t>(box)] : QString();
}

void DriveCore::setDirectText(int box, const QString& text) {
    if (box >= 0 && box < 5)
        m_directBoxes[static_cast<std::size_t>(box)] = text;
}

// For Busy, a non-zero holder pid is put into the message. None and Other fall through to the
// system's own text, or to a generic message when that text is empty.
QString PortFailureReason(SerialPort::Failure failure, const QString& systemText,
                          qint64 holderPid) {
    switch (failure) {
    case SerialPort::Failure::NotFound:
        return QCoreApplication::translate("DriveCore", "找不到這個裝置");
    case SerialPort::Failure::PermissionDenied:
        return QCoreApplication::translate("DriveCore", "沒有權限（請把使用者加入 dialout 群組）");
    case SerialPort::Failure::Busy:
        // The lock of a port in use names the program holding it.
        if (holderPid != 0)
            return QCoreApplication::translate("DriveCore", "裝置正被其他程式（程序 %1）使用")
                .arg(holderPid);
        return QCoreApplication::translate("DriveCore", "裝置正被其他程式使用");
    case SerialPort::Failure::Unplugged:
        return QCoreApplication::translate("DriveCore", "裝置已無法存取（可能已被拔除）");
    case SerialPort::Failure::None:
    case SerialPort::Failure::Other:
        break;
    }
    return systemText.isEmpty() ? QCoreApplication::translate("DriveCore", "不明的錯誤")
                                : systemText;
}
