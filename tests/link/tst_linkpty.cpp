// The real stack (command link, serial register bus, Qt's Modbus RTU client)
// against the simulated kit on a pseudo-terminal, with real timers. Each test
// gets a fresh pty and a fresh serial bus, both shut down in cleanup().
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitFault.h"
#include "simkit/SimKitPtyServer.h"

#include "bus/ModbusRegisterControl.h"
#include "bus/ModbusResult.h"
#include "bus/SerialRegisterBus.h"
#include "bus/StrConvert.h"
#include "link/zentraPrCmdForm.h"
#include "support/CompletionRecorder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int kNoReplyOutcomeMs = 8000; // seven tries of a 500 ms time-out and six retry delays

void send(const QVector<int> &block, bool doGetSemaphore = true)
{
    ModbusRegisterControl *cmd = zentraPrCmdForm::instance()->protectedCmdAS();
    cmd->setRegisterCount(int(block.size()));
    for (int i = 0; i < block.size(); ++i)
        cmd->setRegisterValue(i, block[i]);
    zentraPrCmdForm::instance()->sendCmd(doGetSemaphore);
}

QByteArray failureText(const CompletionRecorder &recorder)
{
    return QByteArray("failed with ") + QByteArray::number(recorder.lastErrorCode) + " / "
           + QByteArray::number(recorder.lastSecondArgument);
}

} // namespace

class TestLinkPty : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void directoryThenFirstName();
    void kitThatNeverAnswers();
    void refusedRegisterFailsAtOnce();
    void portThatCannotBeOpened();
    void kitErrorCodeWithCommandId();
    void pacedLineTakesWireTime();
    void gapsOnTheLine_data();
    void gapsOnTheLine();

private:
    std::unique_ptr<SimKitDevice> kit;
    std::unique_ptr<SimKitPtyServer> server;
    std::unique_ptr<SerialRegisterBus> bus;
    std::unique_ptr<CompletionRecorder> recorder;
};

void TestLinkPty::init()
{
    kit = std::make_unique<SimKitDevice>();
    server = std::make_unique<SimKitPtyServer>(*kit);
    QString error;
    QVERIFY2(server->start(QString(), &error), qPrintable(error));
    qputenv("TREVOND_COM1", server->slavePath().toLocal8Bit());

    bus = std::make_unique<SerialRegisterBus>();
    RegisterBus::setCurrent(bus.get());
    recorder = std::make_unique<CompletionRecorder>();
    zentraPrCmdForm::instance()->cmdCompleteHandler = recorder.get();
}

void TestLinkPty::cleanup()
{
    zentraPrCmdForm::instance()->cmdCompleteHandler = nullptr;
    // The client lets go of the port before the pty goes away.
    RegisterBus::setCurrent(nullptr);
    bus.reset();
    server.reset();
    kit.reset();
    recorder.reset();
    qunsetenv("TREVOND_COM1");
}

void TestLinkPty::directoryThenFirstName()
{
    zentraPrCmdForm *link = zentraPrCmdForm::instance();
    send({294, 2, 1});
    QVERIFY(recorder->waitForOutcome());
    QVERIFY2(recorder->failures == 0, failureText(*recorder));
    // The built-in scenario stores files at 0, 3 and 7.
    QCOMPARE(link->cmdReturnVariableLenDataAS()->registerValues(0, 4), (QVector<quint16>{3, 0, 3, 7}));

    send({293, 3, 1, link->cmdReturnVariableLenDataAS()->registerValue(1)}, false);
    QVERIFY(recorder->waitForOutcome());
    QCOMPARE(recorder->completions, 2);
    ModbusRegisterControl *reply = link->cmdReturnVariableLenDataAS();
    QCOMPARE(reply->registerCount(), 8); // 13 characters: the length and 7 registers
    QCOMPARE(reply->registerValue(0), qint16(13));
    QCOMPARE(StrConvert::registersToString(reply->registerValues(1, 7)), QStringLiteral("Feeder 3 LSIG"));

    // The follow-up skipped the semaphore: one read of it over both commands.
    QCOMPARE(kit->transactionCount(SimKitFault::StepSemaphore), 1);
    QCOMPARE(kit->transactionCount(SimKitFault::StepCommandBlock), 2);
}

void TestLinkPty::kitThatNeverAnswers()
{
    kit->addFault({SimKitFault::NoReply});
    send({294, 2, 1});
    QVERIFY(recorder->waitForOutcome(kNoReplyOutcomeMs));
    QCOMPARE(recorder->lastErrorCode, ModbusResult::kNoReply);
    QCOMPARE(recorder->lastSecondArgument, 0);
    QCOMPARE(kit->transactionCount(SimKitFault::StepSemaphore), 7);
    QCOMPARE(kit->transcript().size(), 7);
}

void TestLinkPty::refusedRegisterFailsAtOnce()
{
    SimKitFault refused{SimKitFault::Exception};
    refused.step = SimKitFault::StepResultPair;
    kit->addFault(refused);
    send({294, 2, 1});
    QVERIFY(recorder->waitForOutcome());
    QCOMPARE(recorder->lastErrorCode, ModbusResult::kRefusedRegister);
    QCOMPARE(recorder->lastSecondArgument, 4);
    QCOMPARE(kit->transactionCount(SimKitFault::StepResultPair), 1);
}

void TestLinkPty::portThatCannotBeOpened()
{
    qputenv("TREVOND_COM1", QByteArrayLiteral("/dev/trevond-no-such-port"));
    send({294, 2, 1});
    QVERIFY(recorder->waitForOutcome());
    QCOMPARE(recorder->lastErrorCode, ModbusResult::kPortCannotBeOpened);
    QCOMPARE(recorder->lastSecondArgument, 0);
    QVERIFY(kit->transcript().isEmpty());
}

void TestLinkPty::kitErrorCodeWithCommandId()
{
    kit->setNotDonePolls(3);
    kit->addFault(*SimKitFault::parse(QStringLiteral("kit-result=5,cmd=295")));
    send({295, 3, 1, 0});
    QVERIFY(recorder->waitForOutcome());
    QCOMPARE(recorder->lastErrorCode, 0x4005);
    QCOMPARE(recorder->lastSecondArgument, 295);
    QCOMPARE(kit->transactionCount(SimKitFault::StepResultPair), 4);
    QCOMPARE(kit->transactionCount(SimKitFault::StepFixedReply), 0);
}

void TestLinkPty::pacedLineTakesWireTime()
{
    server->setPacing(true);
    QElapsedTimer clock;
    clock.start();
    send({294, 2, 1});
    QVERIFY(recorder->waitForOutcome());
    QVERIFY2(recorder->completions == 1, failureText(*recorder));
    // Request and reply characters of the seven transactions at 0.573 ms each:
    // 15 + 25 + 23 + 19 + 17 + 15 + 21 = 135 characters, about 77 ms.
    QVERIFY2(clock.elapsed() >= 77, qPrintable(QString::number(clock.elapsed())));
}

void TestLinkPty::gapsOnTheLine_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("notDonePolls");
    QTest::addColumn<int>("previousStep");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("gaps");
    QTest::addColumn<double>("atLeastMs");
    QTest::addColumn<double>("medianBelowMs");
    // Exception 4 is no refused register, so the semaphore read is retried.
    QTest::newRow("retry after a failed try: 75 ms")
        << "exception=4,step=0,times=3" << 0 << 0 << 0 << 3 << 70.0 << 300.0;
    QTest::newRow("result polls while the kit is busy: 10 ms") << "" << 5 << 4 << 4 << 5 << 9.0 << 60.0;
    QTest::newRow("relock to the first result read: 10 ms") << "" << 0 << 3 << 4 << 1 << 9.0 << 60.0;
    QTest::newRow("semaphore to write access: 5 ms") << "" << 0 << 0 << 1 << 1 << 4.0 << 50.0;
}

// The link's delays as the kit sees them: from one request reaching the kit
// to the next, which includes the reply's way back and the link's wait. The
// lower bound holds under any load; the upper one only catches a delay far
// too long.
void TestLinkPty::gapsOnTheLine()
{
    QFETCH(QString, fault);
    QFETCH(int, notDonePolls);
    QFETCH(int, previousStep);
    QFETCH(int, step);
    QFETCH(int, gaps);
    QFETCH(double, atLeastMs);
    QFETCH(double, medianBelowMs);
    if (!fault.isEmpty())
        kit->addFault(*SimKitFault::parse(fault));
    kit->setNotDonePolls(notDonePolls);

    QElapsedTimer clock;
    clock.start();
    QVector<QPair<int, double>> arrivals; // step, ms
    connect(kit.get(), &SimKitDevice::transactionHandled, this, [&](const QString &line) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(" step=(\\d+) ")).match(line);
        arrivals.append({m.hasMatch() ? m.captured(1).toInt() : -1, clock.nsecsElapsed() / 1e6});
    });
    send({294, 2, 1});
    QVERIFY(recorder->waitForOutcome());
    QVERIFY2(recorder->completions == 1, failureText(*recorder));

    QVector<double> measured;
    for (int i = 1; i < arrivals.size(); ++i) {
        if (arrivals[i - 1].first == previousStep && arrivals[i].first == step)
            measured.append(arrivals[i].second - arrivals[i - 1].second);
    }
    QString shown;
    for (double ms : std::as_const(measured))
        shown += QString::number(ms, 'f', 1) + QLatin1Char(' ');
    QCOMPARE(measured.size(), gaps);
    std::sort(measured.begin(), measured.end());
    QVERIFY2(measured.first() >= atLeastMs, qPrintable(shown));
    QVERIFY2(measured[measured.size() / 2] < medianBelowMs, qPrintable(shown));
}

QTEST_GUILESS_MAIN(TestLinkPty)
#include "tst_linkpty.moc"
