// The way every console command runs, apart from any window: the busy state
// around one request, the first ending event turned into the texts shown,
// and the busy state ended exactly once on every path.
#include "console/ConsoleCommand.h"
#include "link/CommonRoutines.h"
#include "link/CurrentSrc.h"

#include <QtTest>

#include <stdexcept>

namespace {

// Records what a command asks of the console, in order.
class RecordingHost : public ConsoleCommandHost
{
public:
    QStringList calls;
    void disableControlsForCommand() override { calls << QStringLiteral("busy"); }
    void commandFinished() override { calls << QStringLiteral("finished"); }
    void showCommandText(const QString &text) override { calls << QStringLiteral("box: ") + text; }
};

} // namespace

class TestConsoleCommand : public QObject
{
    Q_OBJECT

private slots:
    // Which event ends the command, and what the console is asked to do.
    void endings_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QStringList>("calls");
        const QString failureText = CommonRoutines::buildErrorMessage(0x0B, 4);
        QTest::newRow("ending event: its texts, empty ones skipped, then finished")
            << 0 << QStringList{"busy", "sent", "box: first", "box: second", "finished"};
        QTest::newRow("link failure: the failure text with both arguments")
            << 1 << QStringList{"busy", "sent", "box: " + failureText, "finished"};
        QTest::newRow("an event the command does not wait for changes nothing")
            << 2 << QStringList{"busy", "sent"};
    }

    void endings()
    {
        QFETCH(int, event);
        QFETCH(QStringList, calls);
        RecordingHost host;
        CurrentSrc service;
        ConsoleCommand::on(host, &service)
            .ending(&CurrentSrc::enabled,
                    [](int errorCode, float measured) {
                        return QStringList{errorCode == 3 && measured == 1.5f ? QStringLiteral("first") : QString(),
                                           QString(), QStringLiteral("second")};
                    })
            .send([&host] { host.calls << QStringLiteral("sent"); });
        for (int i = 0; i < 2; ++i) {
            // The second of each is late: one outcome per command.
            if (event == 0)
                emit service.enabled(3, 1.5f);
            else if (event == 1)
                emit service.handleFailedToComplete(0x0B, 4);
            else
                emit service.disabled();
        }
        QCOMPARE(host.calls, calls);
    }

    // A command that names its own failure handler replaces the standard text.
    void ownFailureHandler()
    {
        RecordingHost host;
        CurrentSrc service;
        ConsoleCommand::on(host, &service)
            .ending(&KitService::handleFailedToComplete,
                    [](int errCode, int) { return QStringLiteral("own %1").arg(errCode); })
            .send([] {});
        emit service.handleFailedToComplete(7, 2);
        QCOMPARE(host.calls, (QStringList{"busy", "box: own 7", "finished"}));
    }

    // A request that fails before anything is sent ends the busy state and
    // passes the failure on; a later event is not this command's.
    void sendThatThrows()
    {
        RecordingHost host;
        CurrentSrc service;
        ConsoleCommand &command = ConsoleCommand::on(host, &service);
        command.ending(&CurrentSrc::disabled, [] { return QStringLiteral("off"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, command.send([] { throw std::runtime_error("no link"); }));
        emit service.disabled();
        QCOMPARE(host.calls, (QStringList{"busy", "finished"}));
    }
};

QTEST_MAIN(TestConsoleCommand)
#include "tst_consolecommand.moc"
