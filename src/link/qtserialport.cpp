#include "qtserialport.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <limits>

#include <unistd.h>

QString RealDevicePath(const QString& device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    return real.isEmpty() ? device : real;
}

QString LockPathOf(const QString& device) {
    // Qt names the lock after the path below /dev, slashes made underscores,
    // and puts it in the first of these folders it can use.
    static const char* const kLockFolders[] = {
        "/var/lock", "/etc/locks", "/var/spool/locks",  "/var/spool/uucp",
        "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock",
    };
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString fileName = QStringLiteral("/LCK..") + name;
    for (const char* folder : kLockFolders) {
        const QString path = QLatin1String(folder) + fileName;
        const QFileInfo info{QString::fromLatin1(folder)};
        if (info.isReadable() && (QFile::exists(path) || info.isWritable()))
            return path;
    }
    return QLatin1String(kLockFolders[0]) + fileName;
}

qint64 LockHolder(const QString& lockPath) {
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = lock.readLine(64).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return 0;
    // Signal 0 only asks whether the process exists; EPERM means it does,
    // under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM ? pid : 0;
}

SerialPort::Failure OpenFailureOf(QSerialPort::SerialPortError error, const QString& errorText,
                                  qint64 lockHolder, bool asRoot) {
    using Failure = SerialPort::Failure;
    switch (error) {
    case QSerialPort::NoError:
        return Failure::None;
    case QSerialPort::DeviceNotFoundError:
        return Failure::NotFound;
    case QSerialPort::PermissionError:
        // Qt reports a device held by another program (its lock, or the
        // device's exclusive mode) as a permission error too.
        if (lockHolder != 0 || errorText.contains(QLatin1String("busy"), Qt::CaseInsensitive))
            return Failure::Busy;
        // A lock Qt could not take although nobody living holds it, and a
        // refusal to root, are no matter of the user's groups: the system's
        // own words say what it is.
        if (errorText.contains(QLatin1String("lock"), Qt::CaseInsensitive) || asRoot)
            return Failure::Other;
        return Failure::PermissionDenied;
    case QSerialPort::ResourceError:
        return Failure::Unplugged;
    default:
        return Failure::Other;
    }
}

namespace {

bool describesDeviceGone(const QString& text) {
    for (int code : {EIO, ENXIO, ENODEV})
        if (text == qt_error_string(code))
            return true;
    return false;
}

} // namespace

FailureInUse FailureInUseOf(QSerialPort::SerialPortError error, const QString& errorText,
                            bool deviceThere) {
    const QString goneText = describesDeviceGone(errorText) ? errorText : QString();
    if (!deviceThere)
        return {SerialPort::Failure::Unplugged,
                goneText.isEmpty() ? qt_error_string(ENODEV) : goneText};
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        return {SerialPort::Failure::Unplugged, goneText};
    return {SerialPort::Failure::Other, errorText};
}

QtSerialPort::QtSerialPort(QObject* parent) : SerialPort(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialPort::onError);
}

bool QtSerialPort::open(const QString& device) {
    m_failure = Failure::None;
    m_failureText.clear();
    m_holderPid = 0;
    m_device = RealDevicePath(device);
    m_port.setPortName(m_device);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    // The drive protocol has no flow control of any kind.
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (m_port.open(QIODevice::ReadWrite))
        return true;
    const QSerialPort::SerialPortError error = m_port.error();
    m_failureText = m_port.errorString();
    if (error == QSerialPort::PermissionError)
        m_holderPid = LockHolder(LockPathOf(m_device));
    m_failure = OpenFailureOf(error, m_failureText, m_holderPid, ::geteuid() == 0);
    return false;
}

void QtSerialPort::close() {
    if (m_port.isOpen())
        m_port.close();
}

bool QtSerialPort::isOpen() const {
    return m_port.isOpen();
}

void QtSerialPort::write(const QByteArray& bytes) {
    if (m_port.isOpen())
        m_port.write(bytes);
}

void QtSerialPort::onReadyRead() {
    // Copied out into an array of its own size: readAll() and read() hand
    // over the port's whole buffer block when the piece fills it, so a piece
    // of a few characters would hold tens of kilobytes for as long as anyone
    // keeps it.
    QByteArray piece(m_port.bytesAvailable(), Qt::Uninitialized);
    piece.resize(qMax<qint64>(0, m_port.read(piece.data(), piece.size())));
    if (!piece.isEmpty())
        emit received(piece);
}

void QtSerialPort::onError(QSerialPort::SerialPortError error) {
    // Open failures are reported through open()'s result; timeouts are not failures.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !m_port.isOpen())
        return;
    const FailureInUse found =
        FailureInUseOf(error, m_port.errorString(), QFileInfo::exists(m_device));
    m_failure = found.failure;
    m_failureText = found.text;
    emit failed(m_failure);
}
