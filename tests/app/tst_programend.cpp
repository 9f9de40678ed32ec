// The built program against the simulated kit on a pty, ended from outside
// while it holds the port (a termination signal, or its display going away):
// it must let go of the port's lock file first, or no other program or user
// could open the port afterwards.
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitPtyServer.h"
#include "support/EventLoopWait.h"
#include "support/SerialPortUse.h"
#include "support/TrevondProcess.h"
#include "support/XSession.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <memory>

class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void terminationLeavesNoLockFile_data()
    {
        QTest::addColumn<int>("signal"); // 0: the display goes away
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("display lost") << 0;
    }

    void terminationLeavesNoLockFile()
    {
        QFETCH(int, signal);
        std::unique_ptr<XSession> x;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (signal == 0) {
            if (!XSession::missingTools().isEmpty())
                QSKIP(qPrintable(QStringLiteral("not installed: ") + XSession::missingTools()));
            x = std::make_unique<XSession>();
            QString error;
            QVERIFY2(x->start(&error), qPrintable(error));
            environment = x->environment(environment);
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        SimKitDevice kit;
        SimKitPtyServer server(kit);
        QString error;
        QVERIFY2(server.start(QString(), &error), qPrintable(error));
        const QString port = server.slavePath();
        TrevondProcess app;
        QVERIFY2(app.install(&error), qPrintable(error));
        QSignalSpy reached(&kit, &SimKitDevice::transactionHandled);

        environment.insert(QStringLiteral("TREVOND_COM1"), port);
        app.start(environment);
        QVERIFY2(reached.wait(20000), qPrintable(app.output()));
        QVERIFY2(!SerialPortUse::lockFile(port).isEmpty(), "no lock file while the program holds the port");

        if (signal != 0)
            ::kill(pid_t(app.processId()), signal);
        else
            x->stop();
        QVERIFY2(app.waitForEnd(10000), qPrintable(app.output()));
        QCOMPARE(SerialPortUse::lockFile(port), QString());
    }
};

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_programend.moc"
