/*
 * Runs the kit as a child process that reports in two ways: its first output line names the pty,
 * and a log in a temporary folder holds the transcript. The query methods read that log anew at
 * each call and filter its lines by their text, so they work while the kit runs and after stop.
 * The next start deletes the log.
 */
#include "support/SimKitProcess.h"

#include "platform/AnsiCodec.h"
#include "support/EventLoopWait.h"

#include <QFile>
#include <QRegularExpression>

namespace {

constexpr int kStartMs = 5000;
constexpr int kStopMs = 5000;

} // namespace

SimKitProcess::~SimKitProcess()
{
    // The process has to end before the members go, because the folder it logs to is destroyed
    // before m_process.
    stop();
}

QString SimKitProcess::scenarioFile(const QString &name)
{
    return QStringLiteral(TREVOND_SOURCE_DIR "/simkit/scenarios/") + name;
}

bool SimKitProcess::start(const Options &options, QString *error)
{
    // Each failure goes through stop, so a failed start leaves the slave path empty.
    auto fail = [this, error](const QString &why) {
        if (error)
            *error = why + QStringLiteral(" ") + QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
        stop();
        return false;
    };
    // A second start replaces a kit that is still running, and removing the old log keeps its
    // lines out of the new transcript.
    stop();
    QFile::remove(m_dir.filePath(QStringLiteral("kit.log")));
    QStringList arguments{QStringLiteral("--scenario"), options.scenarioPath, QStringLiteral("--transcript"),
                          m_dir.filePath(QStringLiteral("kit.log"))};
    if (options.pace)
        arguments << QStringLiteral("--pace");
    for (const QString &fault : options.faults)
        arguments << QStringLiteral("--fault") << fault;
    m_process.start(QStringLiteral(SIMKIT_EXE), arguments);
    // The wait also ends when the process exits, so a kit that fails at once does not use up the
    // full time-out.
    const bool printed = EventLoopWait::until(
        [this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, kStartMs, 10);
    if (!printed || !m_process.canReadLine())
        return fail(QStringLiteral("the simulated kit did not start"));
    // The line has to be an absolute path, such as "/dev/pts/7".
    m_slavePath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    if (!m_slavePath.startsWith(QLatin1Char('/')))
        return fail(QStringLiteral("the simulated kit printed no device path: ") + m_slavePath);
    return true;
}

void SimKitProcess::stop()
{
    // SIGTERM lets the kit close its pty properly; a killed one can leave the
    // line in a state the next client cannot configure.
    m_process.terminate();
    if (!EventLoopWait::processEnd(m_process, kStopMs))
        m_process.kill();
    // After a kill the end still has to be awaited, so that QProcess can be started again.
    EventLoopWait::processEnd(m_process, kStopMs);
    m_slavePath.clear();
}

QStringList SimKitProcess::transcript() const
{
    QFile file(m_dir.filePath(QStringLiteral("kit.log")));
    // A log that does not exist yet counts as an empty transcript.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return AnsiCodec::toUnicode(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QList<QVector<quint16>> SimKitProcess::commandBlocks(int commandId) const
{
    // Captures all words of the block, while commandIds needs only the first. "[0125 0002 0001
    // 0003]" gives four registers and matches command 293, which is hexadecimal 0125.
    static const QRegularExpression blockWrite(QStringLiteral("^write fn16 47720 n=\\d+ step=2 \\[([0-9A-F ]+)\\]"));
    QList<QVector<quint16>> blocks;
    for (const QString &line : transcript()) {
        const QRegularExpressionMatch m = blockWrite.match(line);
        if (!m.hasMatch())
            continue;
        QVector<quint16> block;
        for (const QString &word : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            block << quint16(word.toUInt(nullptr, 16));
        if (block.value(0) == commandId)
            blocks << block;
    }
    return blocks;
}

int SimKitProcess::transactionCount(int step) const
{
    // The spaces keep step=1 from matching a line with step=10.
    const QString tag = QStringLiteral(" step=%1 ").arg(step);
    const QStringList lines = transcript();
    return int(std::count_if(lines.begin(), lines.end(), [&tag](const QString &l) { return l.contains(tag); }));
}

QList<int> SimKitProcess::commandIds() const
{
    // "write fn16 47720 n=4 step=2 [0125 0002 0001 0003] -> ok": the first
    // register written is the command id.
    static const QRegularExpression blockWrite(QStringLiteral("^write fn16 47720 n=\\d+ step=2 \\[([0-9A-F]{4})"));
    QList<int> ids;
    for (const QString &line : transcript()) {
        const QRegularExpressionMatch m = blockWrite.match(line);
        if (m.hasMatch())
            ids << m.captured(1).toInt(nullptr, 16);
    }
    return ids;
}

QString SimKitProcess::tail(int lines)
{
    const QStringList all = transcript();
    // When the transcript is shorter than the number asked for, the start is held at 0 and the
    // whole of it is shown.
    QString text = QStringLiteral("kit transcript (%1 lines), last: ").arg(all.size())
                   + all.mid(std::max(0, int(all.size()) - lines)).join(QStringLiteral(" | "));
    // Reading empties the buffer, so a second call shows only what the kit printed since.
    const QByteArray stderrText = m_process.readAllStandardError();
    if (!stderrText.isEmpty())
        text += QStringLiteral("; kit stderr: ") + QString::fromLocal8Bit(stderrText).trimmed();
    return text;
}
