// The plain register read: one transaction with its own retry rule, against a
// scripted bus answering with the real retry delay.
#include "bus/ModbusRegisterControl.h"
#include "link/ModbusCmdCompletion.h"
#include "link/genModbusReadWriteForm.h"
#include "support/ScriptedRegisterBus.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Answer = ScriptedRegisterBus::Answer;

class ReadRecorder : public QObject, public ModbusCmdCompletion
{
    Q_OBJECT

public:
    void handleCompletedOK() override
    {
        ++completions;
        emit outcome();
    }
    void handleFailedToComplete(int errorCode) override
    {
        ++failures;
        lastErrorCode = errorCode;
        emit outcome();
    }
    bool waitForOutcome(int timeoutMs = 5000)
    {
        QSignalSpy spy(this, &ReadRecorder::outcome);
        return spy.wait(timeoutMs);
    }

    int completions = 0;
    int failures = 0;
    int lastErrorCode = 0;

signals:
    void outcome();
};

} // namespace

class TestGenModbusReadWriteForm : public QObject
{
    Q_OBJECT

private:
    genModbusReadWriteForm *form = nullptr;
    ReadRecorder *recorder = nullptr;
    ScriptedRegisterBus *bus = nullptr;

    // Answers the transactions in turn with these statuses; the last one
    // repeats. Each transaction's time is kept.
    void answerWith(const QVector<int> &statuses, QVector<qint64> *times = nullptr)
    {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto next = std::make_shared<int>(0);
        bus->setResponder([statuses, next, times, clock](const RegisterTransaction &) -> Answer {
            if (times)
                times->append(clock->elapsed());
            const int i = std::min(int((*next)++), int(statuses.size()) - 1);
            return {statuses[i], {}};
        });
    }

    // Nothing follows: a few event-loop passes beyond the retry delay.
    void letRetryDelayPass()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2 * genModbusReadWriteForm::kRetryDelayMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

private slots:
    void init()
    {
        bus = new ScriptedRegisterBus;
        recorder = new ReadRecorder;
        form = genModbusReadWriteForm::instance();
        form->load();
        form->cmdCompleteHandler = recorder;
    }

    void cleanup()
    {
        form->cmdCompleteHandler = nullptr;
        form->unload();
        delete recorder;
        delete bus;
    }

    void retryRule_data()
    {
        QTest::addColumn<QVector<int>>("statuses");
        QTest::addColumn<bool>("writeAccessFirst");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<int>("tries");

        QTest::newRow("success at once") << QVector<int>{0} << false << true << 0 << 1;
        QTest::newRow("success on the third try") << QVector<int>{256, 256, 0} << false << true << 0 << 3;
        QTest::newRow("write-access flag changes nothing") << QVector<int>{256, 256, 0} << true << true << 0 << 3;
        QTest::newRow("success on the seventh try") << QVector<int>{256, 256, 256, 256, 256, 256, 0} << false << true << 0 << 7;
        QTest::newRow("negative result is retried") << QVector<int>{-1, 0} << false << true << 0 << 2;
        QTest::newRow("refused register fails at once") << QVector<int>{2} << false << false << 2 << 1;
        QTest::newRow("refused register after a retry") << QVector<int>{256, 2} << false << false << 2 << 2;
        QTest::newRow("kit never answers") << QVector<int>{256} << false << false << 256 << 7;
        QTest::newRow("port cannot be opened") << QVector<int>{1280} << true << false << 1280 << 7;
        QTest::newRow("last try's status is reported") << QVector<int>{256, 256, 256, 256, 256, 256, 3} << false << false << 3 << 7;
    }

    // One outcome per read; every retry adds one to the cumulative counter.
    void retryRule()
    {
        QFETCH(QVector<int>, statuses);
        QFETCH(bool, writeAccessFirst);
        QFETCH(bool, succeeds);
        QFETCH(int, errorCode);
        QFETCH(int, tries);

        QVector<qint64> times;
        answerWith(statuses, &times);
        const int before = form->retryCountCumulative();
        form->sendCmd(writeAccessFirst);
        QVERIFY(recorder->waitForOutcome());
        letRetryDelayPass();

        QCOMPARE(recorder->completions, succeeds ? 1 : 0);
        QCOMPARE(recorder->failures, succeeds ? 0 : 1);
        if (!succeeds)
            QCOMPARE(recorder->lastErrorCode, errorCode);
        QCOMPARE(int(bus->transactions.size()), tries);
        QCOMPARE(form->retryCountCumulative(), before + tries - 1);
        // Only the read itself goes out, never a write.
        for (const RegisterTransaction &t : bus->transactions) {
            QCOMPARE(t.functionCode, 3);
            QCOMPARE(t.startRegister, genModbusReadWriteForm::kBaseRegister);
        }
        // Retries are spaced by the retry delay (less the bus's own lead).
        for (int i = 1; i < times.size(); ++i)
            QVERIFY2(times[i] - times[i - 1] >= genModbusReadWriteForm::kRetryDelayMs - 5,
                     qPrintable(QStringLiteral("gap %1 ms").arg(times[i] - times[i - 1])));
    }

    // A caller's read of eight registers from base + 100, as the version
    // information asks for it: the values are in the control afterwards.
    void readValuesReachTheCaller()
    {
        bus->setResponder([](const RegisterTransaction &t) -> Answer {
            if (t.startRegister != 40100 || t.count != 8)
                return {3, {}};
            return {0, {0x0102, 0x0203, 0x0304, 0x0405, 0x0506, 0x0607, 0xBEEF, 0xFFFF}};
        });
        ModbusRegisterControl *as = form->genModbusAS();
        as->setFunctionCode(3);
        as->setRegisterCount(8);
        as->setStartRegister(genModbusReadWriteForm::kBaseRegister + 100);
        form->sendCmd(false);
        QVERIFY(recorder->waitForOutcome());
        QCOMPARE(recorder->completions, 1);
        QCOMPARE(as->registerValues(0, 8),
                 (QVector<quint16>{0x0102, 0x0203, 0x0304, 0x0405, 0x0506, 0x0607, 0xBEEF, 0xFFFF}));
    }

    // A new read while a retry waits replaces it: the waiting retry never runs.
    void newReadCancelsWaitingRetry()
    {
        answerWith({256, 0});
        form->sendCmd(false);
        QTRY_COMPARE(int(bus->transactions.size()), 1);
        QCoreApplication::processEvents();
        form->sendCmd(false);
        QVERIFY(recorder->waitForOutcome());
        letRetryDelayPass();
        QCOMPARE(recorder->completions, 1);
        QCOMPARE(int(bus->transactions.size()), 2);
    }

    // The cumulative counter is never reset: not by a new read, not by
    // unloading the window.
    void cumulativeCounterSurvivesReadsAndUnload()
    {
        answerWith({256, 0});
        const int before = form->retryCountCumulative();
        form->sendCmd(false);
        QVERIFY(recorder->waitForOutcome());
        form->unload();
        form->load();
        answerWith({256, 256, 0});
        form->sendCmd(false);
        QVERIFY(recorder->waitForOutcome());
        QCOMPARE(form->retryCountCumulative(), before + 3);
    }

    // Unloading while a retry waits ends the read without an outcome.
    void unloadEndsWaitingRetry()
    {
        answerWith({256});
        form->sendCmd(false);
        QTRY_COMPARE(int(bus->transactions.size()), 1);
        QCoreApplication::processEvents();
        form->unload();
        letRetryDelayPass();
        QCOMPARE(int(bus->transactions.size()), 1);
        QCOMPARE(recorder->completions + recorder->failures, 0);
    }
};

QTEST_GUILESS_MAIN(TestGenModbusReadWriteForm)
#include "tst_genmodbusreadwriteform.moc"
