// The command link's register sequence against a scripted bus, with every
// fixed delay cut to zero so retries and polling run fast.
#include "bus/ModbusRegisterControl.h"
#include "bus/StrConvert.h"
#include "link/ZentraProtocol.h"
#include "link/zentraPrCmdForm.h"
#include "support/CompletionRecorder.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedRegisterBus.h"

#include <QtTest>

#include <limits>

namespace {

using Answer = ScriptedRegisterBus::Answer;

// Writes a command block into the link as a service does.
void writeBlock(const QVector<int> &block)
{
    // The control belongs to the link, which lives on from test to test, so the count is set anew
    // for each block.
    ModbusRegisterControl *cmd = zentraPrCmdForm::instance()->protectedCmdAS();
    cmd->setRegisterCount(int(block.size()));
    for (int i = 0; i < block.size(); ++i)
        cmd->setRegisterValue(i, block[i]);
}

// How often the bus was asked for each step, 5 and 6 told apart by order.
struct StepCounts
{
    int count[7] = {};
};

StepCounts countSteps(const QVector<RegisterTransaction> &transactions)
{
    StepCounts c;
    bool seenFixed = false;
    int lastStep = -1;
    for (const RegisterTransaction &t : transactions) {
        int step = ScriptedRegisterBus::stepOf(t);
        if (step == 5) {
            if (seenFixed && lastStep != 5)
                step = 6;
            else if (seenFixed && t.count != transactions.first().count)
                step = lastStep;
            seenFixed = true;
        }
        if (step >= 0)
            ++c.count[step];
        lastStep = step;
    }
    return c;
}

} // namespace

// A request runs as numbered steps: 0 reads the semaphore at 47715, 1 writes the access word to
// 40200, 2 writes the block to 47720, 3 relocks 40200, 4 polls the result at 47718, 5 and 6 read
// the fixed and the variable reply, both at 47730. A test scripts the bus where its default
// answers will not do, fills the block, calls sendCmd and waits on the recorder, then compares the
// bus's list of transactions with the steps it expects.
class TestZentraPrCmdForm : public QObject
{
    Q_OBJECT

private:
    // The link is the shared instance and is not deleted here; the recorder and the bus belong to
    // the test, made in init() and deleted in cleanup().
    zentraPrCmdForm *link = nullptr;
    CompletionRecorder *recorder = nullptr;
    ScriptedRegisterBus *bus = nullptr;

private slots:
    // Zero replaces the fixed delays for the whole run, and std::nullopt hands the link back its
    // own; a test that lifts the override has to set 0 again for the tests after it.
    void initTestCase() { zentraPrCmdForm::setDelayOverrideForTests(0); }
    void cleanupTestCase() { zentraPrCmdForm::setDelayOverrideForTests(std::nullopt); }

    void init()
    {
        bus = new ScriptedRegisterBus;
        recorder = new CompletionRecorder;
        link = zentraPrCmdForm::instance();
        link->load();
        link->cmdCompleteHandler = recorder;
    }

    void cleanup()
    {
        // The link outlives the recorder, so its handler pointer is cleared before the delete, and
        // unload() ends a request still running before the bus goes away.
        link->cmdCompleteHandler = nullptr;
        link->unload();
        delete recorder;
        delete bus;
    }

    void fullSequenceWritesGuardWordsAndBlock()
    {
        // The result read answers {1, 0}: the first register says done, the second is the kit's
        // code, 0 for success. Steps 5 and 6 share a start register, so the count tells them
        // apart: the one-register read gets 2, and two elements plus the count itself make the
        // next read three registers long.
        bus->setResponder([](const RegisterTransaction &t) -> Answer {
            switch (ScriptedRegisterBus::stepOf(t)) {
            case 4: return {0, {1, 0}};
            case 5: return {0, t.count == 1 ? QVector<quint16>{2} : QVector<quint16>{2, 3, 7}};
            default: return {};
            }
        });
        writeBlock({294, 2, 1});
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());
        QCOMPARE(recorder->completions, 1);

        const auto &tx = bus->transactions;
        QCOMPARE(tx.size(), 7);
        QCOMPARE(tx[0].startRegister, 47715);
        QCOMPARE(tx[0].functionCode, 3);
        QCOMPARE(tx[1].startRegister, 40200);
        QCOMPARE(tx[1].functionCode, 16);
        QCOMPARE(tx[1].values, StrConvert::stringToRegisters(ZentraProtocol::writeAccessWord()).mid(0, 4));
        QCOMPARE(tx[1].values.size(), 4);
        QCOMPARE(tx[2].startRegister, 47720);
        QCOMPARE(tx[2].values, (QVector<quint16>{294, 2, 1}));
        QCOMPARE(tx[3].startRegister, 40200);
        QCOMPARE(tx[3].count, 1);
        QCOMPARE(tx[3].values, QVector<quint16>{StrConvert::stringToRegisters(ZentraProtocol::relockWord()).first()});
        QCOMPARE(tx[4].startRegister, 47718);
        QCOMPARE(tx[4].count, 2);
        QCOMPARE(tx[5].startRegister, 47730);
        QCOMPARE(tx[5].count, 1);
        QCOMPARE(tx[6].startRegister, 47730);
        QCOMPARE(tx[6].count, 3);
        // The variable read starts at the count register again, so the buffer holds the count 2
        // ahead of the two elements 3 and 7.
        QCOMPARE(link->cmdReturnVariableLenDataAS()->registerValues(0, 3), (QVector<quint16>{2, 3, 7}));
    }

    void withoutSemaphoreStartsAtWriteAccess()
    {
        writeBlock({293, 3, 1, 4});
        link->sendCmd(false);
        QVERIFY(recorder->waitForOutcome());
        QCOMPARE(ScriptedRegisterBus::stepOf(bus->transactions.first()), 1);
        QCOMPARE(bus->countOf(0), 0);
        QCOMPARE(bus->transactions.first().values.size(), 4);
    }

    void stepOutcome_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("outcome"); // ok, failAtOnce, retried

        const char *names[] = {"semaphore", "enable", "block", "relock", "result", "fixed", "variable"};
        for (int step = 0; step < 7; ++step) {
            const QByteArray n = names[step];
            QTest::newRow(n + " 0 succeeds") << step << 0 << "ok";
            QTest::newRow(n + " 2 fails at once") << step << 2 << "failAtOnce";
            QTest::newRow(n + " 256 retried") << step << 256 << "retried";
            QTest::newRow(n + " 1280 retried") << step << 1280 << "retried";
            QTest::newRow(n + " 3 retried") << step << 3 << "retried";
            // A result of -1 passes for success at six steps, but the block write is repeated on
            // it, as on 256, 1280 and 3.
            QTest::newRow(n + " -1") << step << -1 << (step == 2 ? "retried" : "ok");
        }
    }

    // Every row of the outcome table: success, fail at once, or seven tries
    // then the failure with the step as second argument.
    void stepOutcome()
    {
        QFETCH(int, step);
        QFETCH(int, result);
        QFETCH(QString, outcome);

        int fixedReads = 0;
        int stepTries = 0;
        bus->setResponder([&](const RegisterTransaction &t) -> Answer {
            int s = ScriptedRegisterBus::stepOf(t);
            // stepOf() reports 5 for both reply reads. The first is step 5; a later one is still
            // step 5 when that step is under test, has been given its result, and asks for one
            // register again. The count of 1 in the fixed reply makes the variable read two
            // registers long, so it cannot pass for such a retry.
            if (s == 5)
                s = (fixedReads++ == 0 || (step == 5 && stepTries > 0 && t.count == 1)) ? 5 : 6;
            if (s == 6 && step != 6)
                s = 6;
            Answer a;
            if (s == 4)
                a.values = {1, 0};
            if (s == 5)
                a.values = {1};
            // A result counted as success is given once; the control then
            // keeps its previous values, as after any transaction that read nothing.
            if (s == step && (outcome != "ok" || stepTries == 0)) {
                ++stepTries;
                a.result = result;
            }
            return a;
        });
        // The cumulative counter runs on across rows, so the row measures its growth instead of
        // its value.
        const int before = link->retryCountCumulative(step);
        writeBlock({294, 2, 1});
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());

        if (outcome == "ok") {
            QCOMPARE(recorder->completions, 1);
            QCOMPARE(link->retryCountCumulative(step), before);
        } else if (outcome == "failAtOnce") {
            QCOMPARE(recorder->failures, 1);
            QCOMPARE(recorder->lastErrorCode, 2);
            // A failed transaction reports the step here, where a code from the kit or a bad
            // command id reports the id.
            QCOMPARE(recorder->lastSecondArgument, step);
            QCOMPARE(stepTries, 1);
            QCOMPARE(link->retryCountCumulative(step), before);
        } else {
            QCOMPARE(recorder->failures, 1);
            QCOMPARE(recorder->lastErrorCode, result);
            QCOMPARE(recorder->lastSecondArgument, step);
            // One first try and six retries make seven; the first is no retry, so the counter
            // grows by 6.
            QCOMPARE(stepTries, 7);
            QCOMPARE(link->retryCountCumulative(step), before + 6);
        }
        // No relock follows a failure, and nothing runs afterwards.
        const int count = int(bus->transactions.size());
        EventLoopWait::passes();
        QCOMPARE(int(bus->transactions.size()), count);
    }

    // The kit may keep answering "not done"; each failed poll is retried and
    // the retry budget starts again after every answered poll.
    void resultPollingHasNoLimitAndBudgetRestarts()
    {
        // Polls 1 to 6 fail, 7 to 200 answer not done, 201 to 206 fail and 207 answers done. That
        // is twelve failures in one request against a budget of six retries, so it can complete
        // only if a good poll restores the budget.
        int polls = 0;
        bus->setResponder([&](const RegisterTransaction &t) -> Answer {
            if (ScriptedRegisterBus::stepOf(t) != 4)
                return {};
            ++polls;
            if (polls <= 6)
                return {256, {}};      // six failed polls: still within budget
            if (polls <= 200)
                return {0, {0, 0}};    // not done, many times
            if (polls <= 206)
                return {256, {}};      // six more failures after a good poll
            return {0, {1, 0}};
        });
        writeBlock({202, 2, 1});
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());
        QCOMPARE(recorder->completions, 1);
        QCOMPARE(polls, 207);
        // Command 202 has no fixed reply: nothing is read after the result.
        QCOMPARE(bus->countOf(5), 0);
    }

    void replyLength_data()
    {
        QTest::addColumn<QVector<int>>("block");
        QTest::addColumn<QVector<quint16>>("fixedReply");
        QTest::addColumn<int>("fixedCount");
        QTest::addColumn<int>("variableCount"); // -1: no variable read

        // The count sits in the first register and each file takes one more, so 0 gives 1 and 3
        // gives 4; the variable read covers the count too.
        QTest::newRow("294 no files") << QVector<int>{294, 2, 1} << QVector<quint16>{0} << 1 << 1;
        QTest::newRow("294 three files") << QVector<int>{294, 2, 1} << QVector<quint16>{3} << 1 << 4;
        // Names are packed two characters to a register, an odd one rounded up: 5 takes 3
        // registers and the count makes 4, while 4 takes 2 and makes 3.
        QTest::newRow("293 name of 5") << QVector<int>{293, 3, 1, 2} << QVector<quint16>{5} << 1 << 4;
        QTest::newRow("293 name of 4") << QVector<int>{293, 3, 1, 2} << QVector<quint16>{4} << 1 << 3;
        QTest::newRow("266 item of 5") << QVector<int>{266, 4, 1, 3, 0} << QVector<quint16>{5} << 1 << 4;
        QTest::newRow("266 item of 0") << QVector<int>{266, 4, 1, 3, 0} << QVector<quint16>{0} << 1 << 1;
        // With -1 in the last register the command asks for a count. For set 3 the count 12 is the
        // whole answer; for set 8 the count 3 is followed by three registers, hence 4.
        QTest::newRow("266 count of set 3") << QVector<int>{266, 4, 1, 3, -1} << QVector<quint16>{12} << 1 << -1;
        QTest::newRow("266 count of set 8") << QVector<int>{266, 4, 1, 8, -1} << QVector<quint16>{3} << 1 << 4;
        // Two fixed registers come first and the second is the count: 5 + 2 = 7.
        QTest::newRow("297") << QVector<int>{297, 2, 1} << QVector<quint16>{9, 5} << 2 << 7;
        // The high byte of register 3 gives the registers per element: 0x207 makes 4 * 2 + 1 = 9,
        // 0x105 makes 4 * 1 + 1 = 5.
        QTest::newRow("301 two per element") << QVector<int>{301, 4, 1, 0x207} << QVector<quint16>{4} << 1 << 9;
        QTest::newRow("301 one per element") << QVector<int>{301, 4, 1, 0x105} << QVector<quint16>{4} << 1 << 5;
        // Six registers per point: 5 * 6 + 1 = 31.
        QTest::newRow("309 five points") << QVector<int>{309, 2, 1} << QVector<quint16>{5} << 1 << 31;
        // 30 * 6 + 1 = 181 is more than the 125 registers one Modbus read may ask for, yet the
        // bus's list must show it as a single read of 181.
        QTest::newRow("309 long reply read in chunks") << QVector<int>{309, 2, 1} << QVector<quint16>{30} << 1 << 181;
        QTest::newRow("295 fixed only") << QVector<int>{295, 3, 1, 0} << QVector<quint16>{0, 3} << 100 << -1;
        QTest::newRow("300 fixed only") << QVector<int>{300, 2, 1} << QVector<quint16>{0, 3} << 48 << -1;
        // 0xFFFE is -2 as a signed register, and a negative count must lead to no second read.
        QTest::newRow("294 negative count") << QVector<int>{294, 2, 1} << QVector<quint16>{0xFFFE} << 1 << -1;
    }

    void replyLength()
    {
        QFETCH(QVector<int>, block);
        QFETCH(QVector<quint16>, fixedReply);
        QFETCH(int, fixedCount);
        QFETCH(int, variableCount);

        int replyReads = 0;
        bus->setResponder([&](const RegisterTransaction &t) -> Answer {
            const int s = ScriptedRegisterBus::stepOf(t);
            if (s == 4)
                return {0, {1, 0}};
            if (s == 5 && replyReads++ == 0)
                return {0, fixedReply};
            if (s == 5) {
                // Later reads repeat the fixed reply and fill up with 100 + i, so each filler
                // register names its own index. With {3} and a count of 4 the last one is 103,
                // which proves that the whole length arrived.
                QVector<quint16> v(t.count);
                for (int i = 0; i < t.count; ++i)
                    v[i] = quint16(i < fixedReply.size() ? fixedReply[i] : 100 + i);
                return {0, v};
            }
            return {};
        });
        writeBlock(block);
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());
        QCOMPARE(recorder->completions, 1);

        QVector<int> reads;
        for (const RegisterTransaction &t : bus->transactions)
            if (ScriptedRegisterBus::stepOf(t) == 5)
                reads.append(t.count);
        QCOMPARE(reads.value(0), fixedCount);
        if (variableCount < 0) {
            QCOMPARE(reads.size(), 1);
        } else {
            QCOMPARE(reads.size(), 2);
            QCOMPARE(reads[1], variableCount);
            QCOMPARE(link->cmdReturnVariableLenDataAS()->registerValue(variableCount - 1),
                     qint16(variableCount - 1 < fixedReply.size() ? fixedReply[variableCount - 1] : 100 + variableCount - 1));
        }
    }

    // The option-list flags travel in the high byte of register 3 but never reach the kit.
    void optionFlagsAreStrippedFromTheBlock()
    {
        // 0x207 holds 2 in the high byte, which the link needs to size the reply, and 7 in the low
        // byte, which is what must go out.
        writeBlock({301, 4, 1, 0x207, 0});
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());
        const RegisterTransaction &blockWrite = bus->transactions[2];
        QCOMPARE(blockWrite.values[3], quint16(7));
    }

    void commandIdChecks_data()
    {
        // The id is judged after the block has gone out, so even an unknown one ends at step 2,
        // before the relock and the polling. Ids 201 and 314 are the ends of the accepted range; a
        // last step of 5 stands for either reply read, since stepOf() does not tell them apart.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("expectedCode"); // 0: completes
        QTest::addColumn<int>("lastStep");
        QTest::newRow("401 completes after the block") << 401 << 0 << 2;
        QTest::newRow("200 below the table") << 200 << 0x3000 << 2;
        QTest::newRow("315 above the table") << 315 << 0x3000 << 2;
        QTest::newRow("201 first id") << 201 << 0 << 5;
        QTest::newRow("314 last id") << 314 << 0 << 5;
    }

    void commandIdChecks()
    {
        QFETCH(int, id);
        QFETCH(int, expectedCode);
        QFETCH(int, lastStep);
        writeBlock({id, 2, 1});
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());
        if (expectedCode == 0) {
            QCOMPARE(recorder->completions, 1);
        } else {
            QCOMPARE(recorder->lastErrorCode, expectedCode);
            QCOMPARE(recorder->lastSecondArgument, id);
        }
        QCOMPARE(ScriptedRegisterBus::stepOf(bus->transactions.last()), lastStep);
    }

    void kitResultCode_data()
    {
        // A code from 1 to 0xFFF has 0x4000 added: 5 becomes 0x4005. Adding that to 0x1001 would
        // give 0x5001, so larger codes get 0x14000 instead: 0x1001 becomes 0x15001 and 0xFFFF
        // becomes 0x23FFF.
        QTest::addColumn<int>("kitCode");
        QTest::addColumn<int>("expectedCode");
        QTest::newRow("5") << 5 << 0x4005;
        QTest::newRow("protected mode") << 0xC8 << 0x40C8;
        QTest::newRow("largest in range") << 0xFFF << 0x4FFF;
        // Outside 1..0xFFF the code must not read as one of the program's own.
        QTest::newRow("0x1001 kept clear of 0x5001") << 0x1001 << 0x15001;
        QTest::newRow("0xFFFF") << 0xFFFF << 0x14000 + 0xFFFF;
    }

    void kitResultCode()
    {
        QFETCH(int, kitCode);
        QFETCH(int, expectedCode);
        bus->setResponder([&](const RegisterTransaction &t) -> Answer {
            if (ScriptedRegisterBus::stepOf(t) == 4)
                return {0, {1, quint16(kitCode)}};
            return {};
        });
        writeBlock({295, 3, 1, 4});
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());
        QCOMPARE(recorder->lastErrorCode, expectedCode);
        QCOMPARE(recorder->lastSecondArgument, 295);
        QCOMPARE(bus->countOf(5), 0);
    }

    // A handler may send the follow-up request from inside its completion.
    void reentrantSendFromHandler()
    {
        int sent = 0;
        recorder->onCompleted = [&] {
            if (sent++ == 0) {
                writeBlock({293, 3, 1, 1});
                link->sendCmd(false);
            }
        };
        writeBlock({294, 2, 1});
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());
        QVERIFY(recorder->waitForOutcome());
        QCOMPARE(recorder->completions, 2);
        // The follow-up skips the semaphore, so two requests leave one step 0 and two step 1.
        QCOMPARE(bus->countOf(0), 1);
        QCOMPARE(bus->countOf(1), 2);
        QCOMPARE(bus->transactions.last().startRegister, 47730);
    }

    void cumulativeCountersSpanRequests()
    {
        // Each request fails twice at the semaphore and then gets through. The per-request counter
        // reads 2 each time because it starts over, while the cumulative one gains 3 * 2 = 6.
        int failuresLeft = 0;
        bus->setResponder([&](const RegisterTransaction &t) -> Answer {
            if (ScriptedRegisterBus::stepOf(t) == 0 && failuresLeft > 0) {
                --failuresLeft;
                return {256, {}};
            }
            return ScriptedRegisterBus::stepOf(t) == 4 ? Answer{0, {1, 0}} : Answer{};
        });
        const int before = link->retryCountCumulative(0);
        for (int request = 0; request < 3; ++request) {
            failuresLeft = 2;
            writeBlock({202, 2, 1});
            link->sendCmd(true);
            QVERIFY(recorder->waitForOutcome());
            QCOMPARE(link->retryCount(0), 2);
        }
        QCOMPARE(recorder->completions, 3);
        QCOMPARE(link->retryCountCumulative(0), before + 6);
        // Unloading the link keeps the run's counters.
        link->unload();
        link->load();
        QCOMPARE(link->retryCountCumulative(0), before + 6);
    }

    void counterIndexOutsideTheSteps_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        QTest::newRow("7, one past the last step") << 7;
        QTest::newRow("smallest int") << std::numeric_limits<int>::min();
        QTest::newRow("largest int") << std::numeric_limits<int>::max();
    }

    // An index that names no step is answered, never a crash, and the
    // answer cannot be taken for a count.
    void counterIndexOutsideTheSteps()
    {
        QFETCH(int, index);
        QCOMPARE(link->retryCountCumulative(index), -1);
        QCOMPARE(link->retryCount(index), -1);
        for (int step = 0; step < zentraPrCmdForm::StepCount; ++step) {
            QVERIFY(link->retryCountCumulative(step) >= 0);
            QVERIFY(link->retryCount(step) >= 0);
        }
    }

    // A new request replaces the running one: the old outcome never arrives.
    void newRequestReplacesRunningOne()
    {
        bool stalled = true;
        bus->setResponder([&](const RegisterTransaction &t) -> Answer {
            if (ScriptedRegisterBus::stepOf(t) == 4)
                return {0, {quint16(stalled ? 0 : 1), 0}};
            return {};
        });
        writeBlock({202, 2, 1});
        link->sendCmd(true);
        QTRY_VERIFY(bus->countOf(4) > 3);
        // The flag changes with no event loop in between, so the first request gets no chance to
        // read the done answer before sendCmd() replaces it.
        stalled = false;
        writeBlock({206, 2, 1});
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());
        EventLoopWait::passes();
        QCOMPARE(recorder->completions, 1);
        QCOMPARE(bus->transactions.last().startRegister, 47718);
    }

    void unloadDuringRequestStopsIt()
    {
        bus->setResponder([](const RegisterTransaction &t) -> Answer {
            return ScriptedRegisterBus::stepOf(t) == 4 ? Answer{0, {0, 0}} : Answer{};
        });
        writeBlock({202, 2, 1});
        link->sendCmd(true);
        QTRY_VERIFY(bus->countOf(4) > 0);
        link->unload();
        const int count = int(bus->transactions.size());
        EventLoopWait::passes();
        QCOMPARE(int(bus->transactions.size()), count);
        QCOMPARE(recorder->completions + recorder->failures, 0);
    }

    void realDelaysAreTheDefaults()
    {
        // Command 202 makes five transactions, so four gaps of 5 ms and the result delay come to
        // 30 ms. It is a lower bound: a busy machine may take longer.
        zentraPrCmdForm::setDelayOverrideForTests(std::nullopt);
        QElapsedTimer timer;
        timer.start();
        writeBlock({202, 2, 1});
        link->sendCmd(true);
        QVERIFY(recorder->waitForOutcome());
        // Set back before the time is checked, because a failing QVERIFY2 leaves the method at
        // once.
        zentraPrCmdForm::setDelayOverrideForTests(0);
        // Four step delays of 5 ms and the 10 ms result delay.
        QVERIFY2(timer.elapsed() >= 30, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestZentraPrCmdForm)
#include "tst_zentraprcmdform.moc"
