#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QProcess;

// A print server of the test's own: cupsd with its configuration, spool and
// logs in a folder of its own, listening only on a socket there, so the
// machine's print system is neither used nor changed. It has at most one
// queue, which keeps the data of each job it prints as a file instead of
// sending it to a device. cupsd runs as whoever runs the test, root or not,
// and takes that user's administration; every wait is bounded, and the
// server ends with this object or with the test process.
class PrintServer
{
public:
    PrintServer();
    ~PrintServer();

    // Points this process's print clients (libcups, so Qt's print support,
    // and the tools run below) at this server. libcups looks at its server
    // once per thread: call this before anything in the process asks the
    // print system.
    void serveThisProcess() const;

    // Starts cupsd and waits until it answers; on failure says why (cupsd
    // or its tools missing, no answer) in error, with the server's log.
    bool start(QString *error);
    void stop();

    // The queue, made if there is none, taking jobs and the server's
    // default destination.
    bool addDefaultQueue(QString *error);
    // No queue, so no default destination.
    bool removeQueue(QString *error);
    // The queue refuses new jobs, or takes them again.
    bool setAcceptingJobs(bool accepting, QString *error);

    // The data of every job printed so far, as the print system got it, in
    // the order the jobs came.
    QList<QByteArray> printedJobs() const;
    // The data of the first job printed after `already` jobs, once there;
    // nothing after timeoutMs.
    std::optional<QByteArray> waitForJob(qsizetype already, int timeoutMs) const;

    // The end of the server's error log, for failure messages.
    QString logTail() const;

private:
    bool run(const QString &tool, const QStringList &arguments, QString *error) const;
    bool writeSetup(QString *error) const;
    QString path(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_server;
    bool m_hasQueue = false;
};
