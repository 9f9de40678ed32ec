/*
 * Copies the built program into a temporary folder, runs it from a second one and collects what it
 * prints. install() must have succeeded before start(); the destructor ends a program still
 * running before the folders are removed.
 */
#include "support/TrevondProcess.h"

#include "support/EventLoopWait.h"

#include <QFile>

namespace {

constexpr int kKillMs = 5000;

} // namespace

TrevondProcess::~TrevondProcess()
{
    kill();
}

bool TrevondProcess::install(QString *error)
{
    const QString target = m_dir.filePath(QStringLiteral("trevond"));
    if (m_dir.isValid() && QFile::copy(QStringLiteral(TREVOND_EXE), target))
        return true;
    if (error)
        *error = QStringLiteral("cannot copy %1 to %2").arg(QStringLiteral(TREVOND_EXE), target);
    return false;
}

void TrevondProcess::start(const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_workingDir.path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_clock.start();
    m_process.start(m_dir.filePath(QStringLiteral("trevond")), {});
}

bool TrevondProcess::waitForEnd(int timeoutMs)
{
    return EventLoopWait::processEnd(m_process, timeoutMs);
}

void TrevondProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    EventLoopWait::processEnd(m_process, kKillMs);
}

QString TrevondProcess::output()
{
    // readAll() empties the process's buffer, so the text is gathered in m_output and a second
    // call still returns the whole of it.
    m_output += m_process.readAll();
    return QString::fromLocal8Bit(m_output).trimmed();
}
