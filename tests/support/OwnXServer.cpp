/*
 * Splits a test run into two processes, told apart by an environment variable that the first sets
 * for the second. The first uses only a QCoreApplication, so it picks no window platform itself,
 * and passes on the second's output and exit code.
 */
#include "support/OwnXServer.h"

#include "support/XSession.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

// Set for the run on the server: "1", or why there is no server.
constexpr char kOnServer[] = "TREVOND_TEST_ON_X_SERVER";

} // namespace

std::optional<int> OwnXServer::runAgainOnIt(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kOnServer))
        return std::nullopt;
    QCoreApplication app(argc, argv);
    // Lives until this function returns, which keeps the server up for the whole of the second
    // run.
    XSession x;
    QString why = XSession::missingTools();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (why.isEmpty() && x.start(&why)) {
        environment = x.environment(environment);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QString::fromLatin1(kOnServer), QStringLiteral("1"));
    } else {
        // The second run takes place even without a server, so that its tests can ask whyNone()
        // and react to the reason.
        environment.insert(QString::fromLatin1(kOnServer), QStringLiteral("no X server: ") + why);
    }
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    // There is no time limit here; a run that crashes or does not start counts as exit code 1.
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit)
        return 1;
    return run.exitCode();
}

QString OwnXServer::whyNone()
{
    const QString onServer = qEnvironmentVariable(kOnServer);
    return onServer == QLatin1String("1") ? QString() : onServer;
}
