/*
 * Answers from the file system without opening the device, by comparing this process's descriptor
 * links and by looking for a lock file name.
 */
#include "support/SerialPortUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SerialPortUse {

int openCountHere(const QString &devicePath)
{
    // Descriptor links hold resolved paths, so a symlink to the device has to be resolved before
    // the comparison.
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int count = 0;
    // QDir::System is needed because Files alone leaves out device files.
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            ++count;
    }
    return count;
}

QString lockFile(const QString &devicePath)
{
    // "/dev/pts/7" is locked as "LCK..pts_7".
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name = QStringLiteral("LCK..") + name.replace(u'/', u'_');
    for (const char *folder : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"}) {
        const QString path = QString::fromLatin1(folder) + u'/' + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace SerialPortUse
