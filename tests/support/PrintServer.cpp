#include "support/PrintServer.h"

#include "support/EventLoopWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kStartMs = 15000;
constexpr int kStopMs = 5000;
constexpr int kToolMs = 15000;

const QString kQueue = QStringLiteral("capture");

// cupsd and the administration tools live in sbin, which a user's PATH may
// leave out.
QString locate(const QString &tool)
{
    const QString found = QStandardPaths::findExecutable(tool);
    return found.isEmpty() ? QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                           : found;
}

bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.setPermissions(permissions);
}

// Only its owner may run it, so cupsd runs it as the user the server runs
// as (root included), never as an unprivileged user of its own: it keeps
// each job's data, from the file named by its sixth argument or from its
// input, as job-<id>.data in the folder its device URI names. The name comes
// last, so a file there is whole.
const char kBackend[] = R"(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Job data kept in a folder"'
  exit 0
fi
folder=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then
  cp "$6" "$folder/job-$1.part" || exit 1
else
  cat > "$folder/job-$1.part" || exit 1
fi
mv "$folder/job-$1.part" "$folder/job-$1.data"
)";

// cupsd lets only its system group add queues or refuse jobs, by default
// root's and lpadmin's, which an ordinary user running the tests is not in.
// The group of whoever runs the server makes the server theirs to administer.
QByteArray ownGroup()
{
    const group *own = getgrgid(getgid());
    return own ? QByteArray(own->gr_name) : QByteArray();
}

} // namespace

PrintServer::PrintServer()
    : m_folder(QDir::tempPath() + QStringLiteral("/print-server-XXXXXX"))
{
}

PrintServer::~PrintServer()
{
    stop();
}

void PrintServer::serveThisProcess() const
{
    qputenv("CUPS_SERVER", QFile::encodeName(path(QStringLiteral("cups.sock"))));
    // Either would name the default destination in place of the server.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}

bool PrintServer::writeSetup(QString *error) const
{
    const QString root = m_folder.path();
    for (const char *folder : {"etc", "serverbin/backend", "spool", "tmp", "cache", "state", "log", "jobs"}) {
        if (!QDir(root).mkpath(QString::fromLatin1(folder))) {
            *error = QStringLiteral("cannot make %1 in %2").arg(QLatin1String(folder), root);
            return false;
        }
    }
    // The server's own programs, but backends of this server's own only.
    const QDir installed(QStringLiteral("/usr/lib/cups"));
    for (const QString &entry : installed.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry != QLatin1String("backend") && !QFile::link(installed.filePath(entry), path(QStringLiteral("serverbin/") + entry))) {
            *error = QStringLiteral("cannot link %1").arg(installed.filePath(entry));
            return false;
        }
    }
    const QByteArray r = QFile::encodeName(root);
    const QByteArray group = ownGroup();
    const QByteArray server = "Listen " + r + "/cups.sock\n"
                              "WebInterface No\n"
                              "Browsing No\n"
                              "DefaultAuthType None\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n";
    const QByteArray files = "ServerRoot " + r + "/etc\n"
                             "ServerBin " + r + "/serverbin\n"
                             "RequestRoot " + r + "/spool\n"
                             "TempDir " + r + "/tmp\n"
                             "CacheDir " + r + "/cache\n"
                             "StateDir " + r + "/state\n"
                             "AccessLog " + r + "/log/access_log\n"
                             "ErrorLog " + r + "/log/error_log\n"
                             "PageLog " + r + "/log/page_log\n"
                             "Sandboxing Relaxed\n"
                             + (group.isEmpty() ? QByteArray() : "SystemGroup " + group + "\n");
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (!writeFile(path(QStringLiteral("etc/cupsd.conf")), server, readable)
        || !writeFile(path(QStringLiteral("etc/cups-files.conf")), files, readable)
        || !writeFile(path(QStringLiteral("serverbin/backend/capture")), kBackend,
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot write the server's files in %1").arg(root);
        return false;
    }
    return true;
}

bool PrintServer::start(QString *error)
{
    stop();
    const QString cupsd = locate(QStringLiteral("cupsd"));
    QStringList missing;
    for (const char *tool : {"cupsd", "lpadmin", "lpstat", "cupsaccept", "cupsreject"}) {
        if (locate(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    }
    if (!missing.isEmpty()) {
        *error = QStringLiteral("not installed: ") + missing.join(QStringLiteral(", "));
        return false;
    }
    if (!m_folder.isValid()) {
        *error = QStringLiteral("no folder for the print server: ") + m_folder.errorString();
        return false;
    }
    if (!writeSetup(error))
        return false;

    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    m_server->setStandardOutputFile(path(QStringLiteral("log/cupsd_output")));
    // Left behind by a test process that dies, the server would go on.
    m_server->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_server->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("etc/cupsd.conf")),
                            QStringLiteral("-s"), path(QStringLiteral("etc/cups-files.conf"))});
    const QString socket = path(QStringLiteral("cups.sock"));
    const bool listening = EventLoopWait::until(
        [&] { return QFileInfo::exists(socket) || m_server->state() == QProcess::NotRunning; }, kStartMs);
    QString why;
    if (!listening || m_server->state() != QProcess::Running)
        why = QStringLiteral("cupsd did not start listening on ") + socket;
    else if (!run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &why))
        why = QStringLiteral("cupsd does not answer: ") + why;
    if (why.isEmpty())
        return true;
    *error = why + QLatin1Char('\n') + logTail();
    stop();
    return false;
}

void PrintServer::stop()
{
    if (!m_server)
        return;
    m_server->terminate();
    if (!EventLoopWait::processEnd(*m_server, kStopMs)) {
        m_server->kill();
        EventLoopWait::processEnd(*m_server, kStopMs);
    }
    m_server.reset();
    m_hasQueue = false;
}

bool PrintServer::run(const QString &tool, const QStringList &arguments, QString *error) const
{
    QProcess process;
    // Never the machine's own server, whatever this process points at.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), path(QStringLiteral("cups.sock")));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(locate(tool), arguments);
    const QString command = tool + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (!EventLoopWait::processEnd(process, kToolMs)) {
        process.kill();
        EventLoopWait::processEnd(process, kStopMs);
        *error = command + QStringLiteral(": no end in time");
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = command + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return true;
}

bool PrintServer::addDefaultQueue(QString *error)
{
    if (!m_hasQueue) {
        // A raw queue hands Qt's data on as it is (lpadmin warns that raw
        // queues are going away; they still work).
        if (!run(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), kQueue, QStringLiteral("-v"), QStringLiteral("capture:") + path(QStringLiteral("jobs")),
                  QStringLiteral("-m"), QStringLiteral("raw"), QStringLiteral("-E")},
                 error))
            return false;
        m_hasQueue = true;
    }
    // lpadmin -d sets the server's default; lpoptions -d would only set the
    // user's own.
    return run(QStringLiteral("cupsaccept"), {kQueue}, error)
           && run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), kQueue}, error);
}

bool PrintServer::removeQueue(QString *error)
{
    if (!m_hasQueue)
        return true;
    if (!run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue}, error))
        return false;
    m_hasQueue = false;
    return true;
}

bool PrintServer::setAcceptingJobs(bool accepting, QString *error)
{
    if (!m_hasQueue) {
        *error = QStringLiteral("there is no queue");
        return false;
    }
    return run(accepting ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"), {kQueue}, error);
}

QList<QByteArray> PrintServer::printedJobs() const
{
    QFileInfoList files = QDir(path(QStringLiteral("jobs"))).entryInfoList({QStringLiteral("job-*.data")}, QDir::Files);
    const auto id = [](const QFileInfo &f) { return f.completeBaseName().mid(4).toInt(); };
    std::sort(files.begin(), files.end(), [&id](const QFileInfo &a, const QFileInfo &b) { return id(a) < id(b); });
    QList<QByteArray> jobs;
    for (const QFileInfo &f : files) {
        QFile file(f.filePath());
        jobs << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return jobs;
}

std::optional<QByteArray> PrintServer::waitForJob(qsizetype already, int timeoutMs) const
{
    QList<QByteArray> jobs;
    if (!EventLoopWait::until(
            [&] {
                jobs = printedJobs();
                return jobs.size() > already;
            },
            timeoutMs))
        return std::nullopt;
    return jobs.at(already);
}

QString PrintServer::logTail() const
{
    QString tail;
    for (const char *name : {"log/cupsd_output", "log/error_log"}) {
        QFile f(path(QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        tail += QStringLiteral("--- %1:\n").arg(QLatin1String(name)) + lines.mid(qMax(0, int(lines.size()) - 20)).join(QLatin1Char('\n'))
                + QLatin1Char('\n');
    }
    return tail;
}
