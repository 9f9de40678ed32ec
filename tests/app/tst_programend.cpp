// The built program against the simulated kit on a pty, ended from outside
// while it holds the port: it must let go of the port's lock file first, or
// no other program or user could open the port afterwards.
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitPtyServer.h"
#include "support/EventLoopWait.h"
#include "support/SerialPortUse.h"
#include "support/TrevondProcess.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void terminationLeavesNoLockFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void terminationLeavesNoLockFile()
    {
        QFETCH(int, signal);
        SimKitDevice kit;
        SimKitPtyServer server(kit);
        QString error;
        QVERIFY2(server.start(QString(), &error), qPrintable(error));
        const QString port = server.slavePath();
        TrevondProcess app;
        QVERIFY2(app.install(&error), qPrintable(error));
        QSignalSpy reached(&kit, &SimKitDevice::transactionHandled);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TREVOND_COM1"), port);
        app.start(environment);
        QVERIFY2(reached.wait(20000), qPrintable(app.output()));
        QVERIFY2(!SerialPortUse::lockFile(port).isEmpty(), "no lock file while the program holds the port");

        ::kill(pid_t(app.processId()), signal);
        QVERIFY2(app.waitForEnd(10000), qPrintable(app.output()));
        QCOMPARE(SerialPortUse::lockFile(port), QString());
    }
};

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_programend.moc"
