#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A tiny tmpfs, so that a disk can be full or read-only for real. Needs
// root; where it cannot be mounted the test says so and skips.
struct SmallDisk {
    QTemporaryDir dir;
    bool mounted = false;
    SmallDisk() {
        mounted = dir.isValid() &&
                  QProcess::execute(QStringLiteral("mount"),
                                    {"-t", "tmpfs", "-o", "size=16k", "tmpfs", dir.path()}) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {dir.path()});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes until the disk has no room left.
    void fill() const {
        QFile filler(path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    bool remountReadOnly() const {
        return QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", dir.path()}) == 0;
    }
};
