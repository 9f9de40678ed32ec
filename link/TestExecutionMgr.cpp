/*
 * Turns each trip-test request into a kit command and the reply into a signal. A public method
 * stores its arguments in members and calls send, which records the operation; writeArguments then
 * fills the command block and replyReceived decodes the reply, both choosing by m_pendingOp. Since
 * there is one set of these members, a reply is read as belonging to the request stored last. A
 * status poll that reports done is repeated before results are stored, and trip-band points are
 * replaced only once the whole reply has been checked.
 */
#include "link/TestExecutionMgr.h"

#include "bus/motorolaConvert.h"
#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <QDebug>

namespace {

// Three floats of two registers each, in the order minimum time, maximum time, Ie value.
constexpr int kRegistersPerPoint = 6;

// Reply registers of the status and configuration replies.
constexpr int kStatusDoneRegister = 2;
// In a status reply register 2 is the done flag, in a configuration reply the mask of valid tests;
// the records start right behind it in both.
constexpr int kFirstRecordRegister = 3;

// A function-local static, so the handler exists on first use whichever source file asks for it
// first. It starts empty, which sends messages to the log.
TestExecutionMgr::MessageBoxHandler &messageBoxHandler()
{
    static TestExecutionMgr::MessageBoxHandler handler;
    return handler;
}

void showMessage(const QString &text)
{
    if (messageBoxHandler())
        messageBoxHandler()(text);
    else
        qWarning().noquote() << text;
}

} // namespace

TestExecutionMgr *TestExecutionMgr::instance()
{
    static TestExecutionMgr *mgr = new TestExecutionMgr;
    return mgr;
}

// Clears stored data in place, so references handed out earlier stay valid. The pending operation,
// its arguments and the installed message handler are left as they were.
void TestExecutionMgr::resetForTests()
{
    TestExecutionMgr *mgr = instance();
    mgr->m_ieVals.clear();
    mgr->m_tdMinVals.clear();
    mgr->m_tdMaxVals.clear();
    mgr->m_automaticTripTestCfgs.fill(TripTestConfig{});
    mgr->m_automaticTripTestResults.fill(TripTestData{});
    mgr->m_manualTripTestResult = TripTestData{};
    mgr->m_statusDoneSeen = false;
    mgr->m_silentMode = false;
}

TestExecutionMgr::TestExecutionMgr() = default;

void TestExecutionMgr::setMessageBoxHandler(MessageBoxHandler handler)
{
    messageBoxHandler() = std::move(handler);
}

TripTestConfig &TestExecutionMgr::automaticTripTestCfgObject(int Index)
{
    if (Index > 3 && !m_silentMode)
        showMessage(MessageTable::text(MsgId::kTripTestCfgIndexError) + QString::number(Index));
    // The mask keeps every index inside the four elements: 6 gives 2 and -1 gives 3. An index
    // above 3 therefore still returns an element after the message.
    return m_automaticTripTestCfgs[Index & 3];
}

TripTestData &TestExecutionMgr::automaticTripTestDataObject(int Index)
{
    if (Index > 3 && !m_silentMode)
        showMessage(MessageTable::text(MsgId::kTripTestDataIndexError) + QString::number(Index));
    return m_automaticTripTestResults[Index & 3];
}

void TestExecutionMgr::startAutomaticTripTest(breaker &automaticTestBreakerCfg, int whichTripTest,
                                              TripTestConfig &whichTripTestConfig)
{
    m_breaker = &automaticTestBreakerCfg;
    m_whichTripTest = whichTripTest;
    m_tripTestConfig = &whichTripTestConfig;
    send(OpStartAutomatic, KitCommand::kStartAutomaticTest);
}

void TestExecutionMgr::stopAutomaticTripTest()
{
    send(OpStopAutomatic, KitCommand::kStopAutomaticTest);
}

void TestExecutionMgr::getAutomaticTripTestStatus()
{
    send(OpAutomaticStatus, KitCommand::kAutomaticTestStatus);
}

void TestExecutionMgr::getAutomaticTripTestConfiguration(breaker &automaticTestBreakerCfg)
{
    m_breaker = &automaticTestBreakerCfg;
    send(OpAutomaticConfig, KitCommand::kAutomaticTestConfiguration);
}

void TestExecutionMgr::startManualTripTest(breaker &manualTestBreakerCfg, int whichTripTest,
                                           float whichIRmsValue)
{
    m_breaker = &manualTestBreakerCfg;
    m_whichTripTest = whichTripTest;
    m_whichIRmsValue = whichIRmsValue;
    send(OpStartManual, KitCommand::kStartManualTest);
}

void TestExecutionMgr::stopManualTripTest()
{
    send(OpStopManual, KitCommand::kStopManualTest);
}

void TestExecutionMgr::getManualTripTestStatus()
{
    send(OpManualStatus, KitCommand::kManualTestStatus);
}

void TestExecutionMgr::getTripBandDataPoints(breaker &cfgdBreaker, int numSamples, float startingIeVal,
                                             float incrIeVal, int faultStyle)
{
    m_breaker = &cfgdBreaker;
    // Narrowed to the signed 16-bit form in which the count comes back, so that tripBandReplied
    // compares like with like: 70000 is kept as 4464.
    m_numSamples = qint16(numSamples);
    m_startingIeVal = startingIeVal;
    m_incrIeVal = incrIeVal;
    m_faultStyle = faultStyle;
    send(OpTripBand, KitCommand::kTripBandPoints);
}

void TestExecutionMgr::clearTestError(int theErrToClear)
{
    m_theErrToClear = theErrToClear;
    send(OpClearTestError, KitCommand::kClearTestError);
}

void TestExecutionMgr::send(PendingOp op, int commandId)
{
    // Must be set before sendCommand, because writeArguments chooses the arguments by it.
    m_pendingOp = op;
    // A fresh poll needs two done replies of its own. The repeat made with sendAgain does not pass
    // through here, so the flag survives it.
    if (op == OpAutomaticStatus || op == OpManualStatus)
        m_statusDoneSeen = false;
    sendCommand(commandId, [this](CommandBlockWriter &block) { writeArguments(block); });
}

void TestExecutionMgr::writeArguments(CommandBlockWriter &block)
{
    // The order of the put calls is the order of the arguments in the command block; changing it
    // changes what the kit reads.
    switch (m_pendingOp) {
    case OpStartAutomatic:
        block.putBreaker(*m_breaker);
        block.put(m_whichTripTest);
        block.putConfig(*m_tripTestConfig);
        break;
    case OpStartManual:
        block.putBreaker(*m_breaker);
        block.put(m_whichTripTest);
        block.putSingle(m_whichIRmsValue);
        break;
    case OpAutomaticConfig:
        block.putBreaker(*m_breaker);
        break;
    case OpTripBand:
        block.putBreaker(*m_breaker);
        block.put(m_faultStyle);
        block.put(m_numSamples);
        block.putSingle(m_startingIeVal);
        block.putSingle(m_incrIeVal);
        break;
    case OpClearTestError:
        block.put(m_theErrToClear);
        break;
    // These commands carry no arguments, so the block is left as it came.
    case OpStopAutomatic:
    case OpStopManual:
    case OpAutomaticStatus:
    case OpManualStatus:
        break;
    }
}

void TestExecutionMgr::statusReplied()
{
    // A refused reply leaves the stored results and the done flag untouched.
    if (!replyAccepted<TestExecutionMgr>(kStatusDataVersion))
        return;
    const ModbusRegisterControl &reply = fixedReply();
    const bool done = reply.registerValue(kStatusDoneRegister) != 0;
    // The first done reply only sets the flag and asks again; the second passes this test and is
    // stored. If the repeat says not done, that is what gets emitted, with no results taken.
    if (done && !m_statusDoneSeen) {
        // Results are taken only from a second consecutive done reply: the
        // kit may flag done a moment before it has stored the results.
        m_statusDoneSeen = true;
        sendAgain();
        return;
    }
    if (m_pendingOp == OpAutomaticStatus) {
        if (done) {
            int next = kFirstRecordRegister;
            // fromTestkit returns how many registers it consumed, so each record starts where the
            // one before it ended.
            for (TripTestData &result : m_automaticTripTestResults)
                next += result.fromTestkit(reply, next);
        }
        emit automaticTripTestStatusObtained(done);
    } else {
        if (done)
            m_manualTripTestResult.fromTestkit(reply, kFirstRecordRegister);
        // While the test is not done the pointer still leads to the result stored last, so
        // receivers have to look at the flag first.
        emit manualTripTestStatusObtained(done, &m_manualTripTestResult);
    }
}

void TestExecutionMgr::replyReceived()
{
    const ModbusRegisterControl &reply = fixedReply();
    switch (m_pendingOp) {
    case OpStartAutomatic:
        emit automaticTestStartRequestIssued(reply.registerValue(0));
        break;
    case OpStartManual:
        emit manualTestStartRequestIssued(reply.registerValue(0));
        break;
    case OpStopAutomatic:
        emit automaticTestStopRequestIssued();
        break;
    case OpStopManual:
        emit manualTestStopRequestIssued();
        break;
    case OpClearTestError:
        emit clearTestErrorCalled();
        break;
    case OpAutomaticStatus:
    case OpManualStatus:
        statusReplied();
        break;
    case OpAutomaticConfig: {
        if (!replyAccepted<TestExecutionMgr>(kStatusDataVersion))
            break;
        const int validTripTestMask = reply.registerValue(kStatusDoneRegister);
        int next = kFirstRecordRegister;
        // All four configurations are refilled whatever the mask says; the mask goes out with the
        // signal so that the receiver can tell which ones count.
        for (TripTestConfig &config : m_automaticTripTestCfgs)
            next += config.fromTestkit(reply, next);
        emit automaticTripTestCfgInfoObtained(validTripTestMask);
        break;
    }
    case OpTripBand:
        tripBandReplied();
        break;
    }
}

void TestExecutionMgr::tripBandReplied()
{
    // The link sized the variable read from the count in the fixed reply; a
    // count the kit changed between the two reads, or one the link could not
    // read behind, must not be taken as points.
    const int count = fixedReply().registerValue(0);
    const ModbusRegisterControl &points = variableReply();
    // The count itself goes out as the error code: -5 in answer to a request for 10 points emits
    // errorAtTestkit(-5). The test for a negative count also covers a request that narrowed to a
    // negative number, which would match and then size the vectors below.
    if (count != m_numSamples || count < 0) {
        emit errorAtTestkit(count);
        return;
    }
    // The variable reply repeats the count in register 0 ahead of the points, so 10 points need 6
    // x 10 + 1 = 61 registers.
    if (points.registerCount() != kRegistersPerPoint * count + 1 || points.registerValue(0) != count) {
        emit errorAtTestkit(points.registerValue(0));
        return;
    }

    QVector<float> ie(count);
    QVector<float> tdMin(count);
    QVector<float> tdMax(count);
    for (int i = 0; i < count; ++i) {
        // The 1 skips the leading count: point 0 takes registers 1 to 6, point 2 takes 13 to 18.
        const QVector<quint16> r = points.registerValues(kRegistersPerPoint * i + 1, kRegistersPerPoint);
        tdMin[i] = motorolaConvert::registersToSingle(r[0], r[1]);
        tdMax[i] = motorolaConvert::registersToSingle(r[2], r[3]);
        ie[i] = motorolaConvert::registersToSingle(r[4], r[5]);
    }
    // Assigned together after decoding, so the three lists keep equal lengths and a rejected reply
    // leaves the previous points in place.
    m_ieVals = ie;
    m_tdMinVals = tdMin;
    m_tdMaxVals = tdMax;
    emit tripBandDataAcquired();
}
