// The register control on Qt's Modbus RTU client against the simulated kit
// on a pseudo-terminal: what reaches the wire, and how the control behaves
// when the line goes away.
#include "bus/ModbusRegisterControl.h"
#include "bus/ModbusResult.h"
#include "bus/SerialRegisterBus.h"
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitPtyServer.h"

#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs one transaction and returns its result; -1 when none arrived in time.
int run(ModbusRegisterControl &control, int timeoutMs = 3000)
{
    QSignalSpy done(&control, &ModbusRegisterControl::transactionCompleted);
    control.refresh();
    // The outcome is an event: it never arrives inside refresh().
    if (done.count() != 0)
        return -2;
    if (!done.wait(timeoutMs))
        return -1;
    return done.takeFirst().at(0).toInt();
}

} // namespace

class TestSerialRegisterBus : public QObject
{
    Q_OBJECT

private:
    SimKitDevice *kit = nullptr;
    SimKitPtyServer *server = nullptr;
    SerialRegisterBus *bus = nullptr;

private slots:
    void init()
    {
        kit = new SimKitDevice;
        server = new SimKitPtyServer(*kit);
        QString error;
        QVERIFY2(server->start(QString(), &error), qPrintable(error));
        qputenv("TREVOND_COM1", server->slavePath().toLocal8Bit());
        bus = new SerialRegisterBus;
        RegisterBus::setCurrent(bus);
    }

    void cleanup()
    {
        RegisterBus::setCurrent(nullptr);
        delete bus;
        delete server;
        delete kit;
        qunsetenv("TREVOND_COM1");
    }

    // 250 registers do not fit one Modbus read: two requests, one result.
    void longReadGoesOutInChunks()
    {
        ModbusRegisterControl control(3, 250, 47730);
        QCOMPARE(run(control), 0);
        QStringList reads;
        for (const QString &line : kit->transcript())
            if (line.startsWith(QStringLiteral("read")))
                reads << line.section(QLatin1Char(' '), 2, 3);
        QCOMPARE(reads, (QStringList{QStringLiteral("47730 n=125"), QStringLiteral("47855 n=125")}));
    }

    // A single register is still written with function 16.
    void singleRegisterWriteUsesFunction16()
    {
        ModbusRegisterControl control(16, 1, 40200);
        control.setRegisterValue(0, 0x7800);
        QCOMPARE(run(control), 0);
        QVERIFY2(kit->transcript().last().contains(QStringLiteral("fn16 40200 n=1")), qPrintable(kit->transcript().last()));
    }

    void registersOutsideTheKitAreRefused()
    {
        ModbusRegisterControl control(3, 1, 40000 + 5000);
        QCOMPARE(run(control), ModbusResult::kRefusedRegister);
    }

    void registerNumbersBelowTheHoldingRangeAreNotSent()
    {
        ModbusRegisterControl control(3, 1, 40000);
        QCOMPARE(run(control), ModbusResult::kBadRequest);
        QCOMPARE(kit->transcript().size(), 0);
    }

    void portThatCannotBeOpenedAnswersLater()
    {
        qputenv("TREVOND_COM1", "/nonexistent/tty");
        ModbusRegisterControl control(3, 1, 47715);
        QCOMPARE(run(control), ModbusResult::kPortCannotBeOpened);
    }

    // The serial line is only used where it was installed: without a bus the
    // kit on COM 1 is never reached.
    void withoutInstalledBusNoPortIsOpened()
    {
        RegisterBus::setCurrent(nullptr);
        ModbusRegisterControl control(3, 1, 47715);
        QCOMPARE(run(control), ModbusResult::kPortCannotBeOpened);
        QVERIFY(kit->transcript().isEmpty());
    }

    // A second run before the first completed replaces it: one outcome.
    void supersededTransactionIsDropped()
    {
        ModbusRegisterControl control(3, 2, 47718);
        QSignalSpy done(&control, &ModbusRegisterControl::transactionCompleted);
        control.refresh();
        control.refresh();
        QVERIFY(done.wait(2000));
        // A later transaction on the same line ends after anything the
        // dropped one could still bring.
        ModbusRegisterControl later(3, 1, 47715);
        QCOMPARE(run(later), 0);
        QCOMPARE(done.count(), 1);
    }

    // COM 1 is looked up again whenever its port has to be opened: after
    // the port was closed, the device it names now is the one reached.
    void closedPortIsLookedUpAgain()
    {
        ModbusRegisterControl control(3, 1, 47715);
        QCOMPARE(run(control), 0);
        SimKitDevice otherKit;
        SimKitPtyServer otherServer(otherKit);
        QString error;
        QVERIFY2(otherServer.start(QString(), &error), qPrintable(error));
        qputenv("TREVOND_COM1", otherServer.slavePath().toLocal8Bit());
        QCOMPARE(run(control), 0);
        QCOMPARE(otherKit.transcript().size(), 0); // still open on the first kit

        bus->closePorts();
        QCOMPARE(run(control), 0);
        QCOMPARE(kit->transcript().size(), 2);
        QCOMPARE(otherKit.transcript().size(), 1);
        bus->closePorts();
    }

    // The kit's end of the line vanishes: the transaction ends as "no reply",
    // the process does not spin on the dead port, and a kit that comes back
    // on the same device is reached again.
    void vanishedLineIsLetGo()
    {
        ModbusRegisterControl control(3, 1, 47715);
        QCOMPARE(run(control), 0);

        server->stop();
        const int result = run(control);
        QVERIFY2(result == ModbusResult::kNoReply || result == ModbusResult::kPortCannotBeOpened
                     || result == ModbusResult::kPortLost,
                 qPrintable(QString::number(result)));

        const double before = cpuSeconds();
        QTest::qWait(1000);
        const double used = cpuSeconds() - before;
        QVERIFY2(used < 0.3, qPrintable(QStringLiteral("%1 s of CPU while idle").arg(used)));

        QString error;
        QVERIFY2(server->start(QString(), &error), qPrintable(error));
        qputenv("TREVOND_COM1", server->slavePath().toLocal8Bit());
        QCOMPARE(run(control), 0);
    }
};

QTEST_GUILESS_MAIN(TestSerialRegisterBus)
#include "tst_serialregisterbus.moc"
