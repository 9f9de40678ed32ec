/*
 * Maps a COM port number to a device path, where a non-empty environment variable wins over the
 * numbered default.
 */
#include "platform/ComPorts.h"

#include <QFileInfo>

namespace ComPorts {

QString devicePath(int comPort)
{
    const QByteArray name = "TREVOND_COM" + QByteArray::number(comPort);
    QString path = qEnvironmentVariable(name.constData());
    if (path.isEmpty())
        path = QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty when the path does not exist, so the absolute form is the
    // fallback.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace ComPorts
