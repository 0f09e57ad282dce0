#include "qtserialport.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <limits>

QString LockPathOf(const QString& device) {
    return QStringLiteral("/var/lock/LCK..") + QFileInfo(device).fileName();
}

bool LockOwnerAlive(const QString& lockPath) {
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const qint64 pid = lock.read(64).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 only asks whether the process exists; EPERM means it does,
    // under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QtSerialPort::QtSerialPort(QObject* parent) : SerialPort(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialPort::onError);
}

bool QtSerialPort::open(const QString& device) {
    m_failure = Failure::None;
    m_failureText.clear();
    m_port.setPortName(device);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    // The drive protocol has no flow control of any kind.
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (m_port.open(QIODevice::ReadWrite))
        return true;
    remember(m_port.error());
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
    remember(error);
    emit failed(m_failure);
}

void QtSerialPort::remember(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        m_failure = Failure::NotFound;
        break;
    case QSerialPort::PermissionError:
        // Qt reports a port held by another program as a permission error too;
        // its own text tells the two apart.
        // A lock is only "in use" while its owner lives; a stale one that Qt
        // could not remove is a permission matter of the lock folder.
        m_failure = m_port.errorString().contains(QLatin1String("busy"), Qt::CaseInsensitive) ||
                            (m_port.errorString().contains(QLatin1String("lock"),
                                                           Qt::CaseInsensitive) &&
                             LockOwnerAlive(LockPathOf(m_port.portName())))
                        ? Failure::Busy
                        : Failure::PermissionDenied;
        break;
    case QSerialPort::ResourceError:
        m_failure = Failure::Unplugged;
        break;
    default:
        m_failure = Failure::Other;
        break;
    }
    m_failureText = m_port.errorString();
}
