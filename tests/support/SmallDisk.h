#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A small tmpfs file system mounted in a temporary folder for the life of the object, to see
// what the program does when the disk is full. Mounting needs root (or the right capability);
// where it is not possible isMounted() is false and the test skips.
class SmallDisk {
  public:
    explicit SmallDisk(int kilobytes = 256) {
        if (!m_dir.isValid())
            return;
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1k,mode=1777").arg(kilobytes), QStringLiteral("tmpfs"),
                     m_dir.path()});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                    mount.exitCode() == 0;
    }
    ~SmallDisk() {
        if (m_mounted) {
            QProcess umount;
            umount.start(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
            umount.waitForFinished(10000);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Fills what is left of the file system with one file, so that the next write fails.
    bool fill() {
        QFile f(filePath(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'x');
        while (f.write(byte) == 1) {
        }
        return true;
    }

  private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
