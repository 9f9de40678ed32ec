#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// The built program, copied into a folder of its own and run from there, so
// that everything it writes "beside the program" lands in that folder.
class TrevondProcess
{
public:
    ~TrevondProcess();

    // Copies the program into a fresh temporary folder.
    bool install(QString *error = nullptr);
    QString folder() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    void start(const QProcessEnvironment &environment);
    // True once the program has ended by itself within timeoutMs.
    bool waitForEnd(int timeoutMs);
    void kill();
    qint64 processId() const { return m_process.processId(); }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    bool endedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }
    qint64 msSinceStart() const { return m_clock.elapsed(); }
    // What the program printed, for failure messages.
    QString output();

private:
    QTemporaryDir m_dir;
    // Started from elsewhere: a file written relative to the working
    // directory instead of beside the program is missed.
    QTemporaryDir m_workingDir;
    QProcess m_process;
    QElapsedTimer m_clock;
    QByteArray m_output;
};
