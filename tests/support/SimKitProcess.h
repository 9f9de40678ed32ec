#pragma once

#include <QProcess>
#include <QStringList>
#include <QVector>
#include <QTemporaryDir>

// The trevond-simkit executable for an end-to-end run: a fresh pty per
// start, a transcript file of its own, a clean SIGTERM at the end.
class SimKitProcess
{
public:
    struct Options
    {
        QString scenarioPath = scenarioFile(QStringLiteral("default.json"));
        QStringList faults; // command-line form, e.g. "no-reply,step=0"
        bool pace = false;
    };

    ~SimKitProcess();

    // A scenario shipped in the source tree's simkit/scenarios folder.
    static QString scenarioFile(const QString &name);

    bool start(const Options &options, QString *error = nullptr);
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // The pty the program opens as COM 1.
    QString slavePath() const { return m_slavePath; }

    // The transcript so far: one line per transaction.
    QStringList transcript() const;
    // Lines of the transcript for one link step.
    int transactionCount(int step) const;
    // The command ids of the command blocks written, in order.
    QList<int> commandIds() const;
    // Every command block written for this command, register 0 first.
    QList<QVector<quint16>> commandBlocks(int commandId) const;
    // The last lines of the transcript and anything the kit printed to
    // stderr, for failure messages.
    QString tail(int lines = 6);

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_slavePath;
};
