/*
 * Carries one kit command through a chain of register transactions: take the semaphore, open write
 * access, write the command block, close write access, poll for the result, then read the fixed
 * and, if there is one, the variable reply. The caller fills the block of protectedCmdAS and calls
 * sendCmd; from there each completed transaction leads stepSucceeded to schedule the next step
 * through a timer, or to end the request through cmdCompleteHandler. m_scheduledStep is the step
 * waiting for its timer and m_runningStep the one on the line, so one request runs at a time.
 */
#include "link/zentraPrCmdForm.h"

#include "bus/ModbusRegisterControl.h"
#include "bus/RegisterBus.h"
#include "bus/StrConvert.h"
#include "link/FailureCode.h"
#include "link/KitCommandTable.h"
#include "link/ZentPrCmdCompletion.h"
#include "link/ZentraProtocol.h"

#include <QTimer>

namespace {

constexpr int kStepDelayMs = 5;
constexpr int kPollDelayMs = 10;
constexpr int kRetryDelayMs = 75;
constexpr int kMaxRetries = 6;
constexpr qint16 kCounterMax = 32767;

// What the link keeps of a request's block to size its variable reply.
constexpr int kStringsCountRequest = -1;
constexpr int kErrorTextSet = 8;
// Tested against m_optionFlags, which holds the high byte of block register 3 in its original
// position.
constexpr int kTwoRegistersPerValue = 0x200;

// Holds the test delay in a function-local static; while it is empty the normal delays apply.
std::optional<int> &delayOverride()
{
    static std::optional<int> ms;
    return ms;
}

struct StepSetup
{
    int function;
    int count;
    int startRegister;
};

// Indexed by step number, so the rows must keep the order of the steps. Function 3 reads holding
// registers and 16 writes several. The counts of the last two rows are only starting values:
// stepSucceeded sets the real length before each of those reads.
constexpr StepSetup kStepSetup[zentraPrCmdForm::StepCount] = {
    {3, 1, ZentraProtocol::kSemaphoreRegister},
    {16, ZentraProtocol::kWriteAccessRegisterCount, ZentraProtocol::kWriteAccessRegister},
    {16, 10, ZentraProtocol::kCommandBlockRegister},
    {16, ZentraProtocol::kRelockRegisterCount, ZentraProtocol::kWriteAccessRegister},
    {3, 2, ZentraProtocol::kResultPairRegister},
    {3, 127, ZentraProtocol::kReplyBufferRegister},
    {3, 1, ZentraProtocol::kReplyBufferRegister},
};

// Saturates at 32767 so that a long run cannot turn a counter negative.
void bump(qint16 &counter)
{
    if (counter < kCounterMax)
        ++counter;
}

} // namespace

zentraPrCmdForm *zentraPrCmdForm::instance()
{
    static zentraPrCmdForm *form = new zentraPrCmdForm;
    return form;
}

// Two timers serve different waits: m_retryTimer starts every scheduled step, first attempts as
// well as retries, and m_delayTimer covers the command's own processing time before the first
// result poll.
zentraPrCmdForm::zentraPrCmdForm(QObject *parent)
    : QObject(parent)
{
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setTimerType(Qt::PreciseTimer);
    connect(m_retryTimer, &QTimer::timeout, this, &zentraPrCmdForm::runScheduledStep);
    m_delayTimer = new QTimer(this);
    m_delayTimer->setSingleShot(true);
    m_delayTimer->setTimerType(Qt::PreciseTimer);
    connect(m_delayTimer, &QTimer::timeout, this, &zentraPrCmdForm::resultDelayElapsed);
}

KitCommandInfo zentraPrCmdForm::cmdInfo(int commandId)
{
    return KitCommandTable::info(commandId);
}

// Codes 1 to 0xFFF map into the kKitResult range, so 0xC8 becomes kKitResult + 200. Larger ones,
// such as 0x1000, get a separate base.
int zentraPrCmdForm::kitResultFailureCode(quint16 kitResultCode)
{
    if (kitResultCode >= 1 && kitResultCode <= 0xFFF)
        return FailureCode::kKitResult + kitResultCode;
    return FailureCode::kKitResultOutOfRange + kitResultCode;
}

void zentraPrCmdForm::setDelayOverrideForTests(std::optional<int> ms)
{
    delayOverride() = ms;
}

// An override replaces the delay whole, without subtracting the lead time. Otherwise a 75 ms delay
// with a lead time of 20 ms becomes 55 ms, and with 100 ms it becomes 0.
int zentraPrCmdForm::delay(int ms) const
{
    if (delayOverride())
        return *delayOverride();
    // The fixed delays are gaps on the line: the part the bus waits by itself
    // before sending is not waited twice.
    return std::max(0, ms - RegisterBus::current()->sendLeadTimeMs());
}

void zentraPrCmdForm::load()
{
    if (m_loaded)
        return;
    for (int step = 0; step < StepCount; ++step) {
        const StepSetup &s = kStepSetup[step];
        auto *control = new ModbusRegisterControl(s.function, s.count, s.startRegister, this);
        // The lambda captures step by value, so each control reports its own index to the common
        // completion method.
        connect(control, &ModbusRegisterControl::transactionCompleted, this,
                [this, step](int result) { onTransactionCompleted(step, result); });
        m_controls[step] = control;
    }
    m_loaded = true;
}

void zentraPrCmdForm::unload()
{
    if (!m_loaded)
        return;
    // Timers and step numbers are cleared so that no step of the abandoned request runs after a
    // later load. The handler is not told that the request was dropped.
    m_retryTimer->stop();
    m_delayTimer->stop();
    m_runningStep = -1;
    m_scheduledStep = -1;
    for (ModbusRegisterControl *&control : m_controls) {
        delete control;
        control = nullptr;
    }
    // The port stays locked for as long as it is open: no other program (or
    // user) can open it until then.
    RegisterBus::current()->closePorts();
    m_loaded = false;
}

ModbusRegisterControl *zentraPrCmdForm::control(int step)
{
    // Creates the controls on demand. After an unload they start again from kStepSetup, so a
    // command block filled earlier has to be filled again.
    load();
    return m_controls.at(step);
}

ModbusRegisterControl *zentraPrCmdForm::semRequestAS() { return control(StepSemaphore); }
ModbusRegisterControl *zentraPrCmdForm::enableModbusWriteRegisterAccessAS() { return control(StepEnableSend); }
ModbusRegisterControl *zentraPrCmdForm::protectedCmdAS() { return control(StepSendCommand); }
ModbusRegisterControl *zentraPrCmdForm::disableModbusWriteRegisterAccessAS() { return control(StepDisableSend); }
ModbusRegisterControl *zentraPrCmdForm::cmdResultAS() { return control(StepGetResult); }
ModbusRegisterControl *zentraPrCmdForm::cmdReturnDataBufferAS() { return control(StepFixedReply); }
ModbusRegisterControl *zentraPrCmdForm::cmdReturnVariableLenDataAS() { return control(StepVariableReply); }

int zentraPrCmdForm::retryCountCumulative(int counterIndex) const
{
    if (counterIndex < 0 || counterIndex >= StepCount)
        return -1;
    return m_retryCumulative[counterIndex];
}

int zentraPrCmdForm::retryCount(int step) const
{
    if (step < 0 || step >= StepCount)
        return -1;
    return m_retryCount[step];
}

void zentraPrCmdForm::writeGuardWord(ModbusRegisterControl *target, const QString &word, int count)
{
    const QVector<quint16> packed = StrConvert::stringToRegisters(word);
    // Registers beyond the end of the packed word are set to 0, so nothing from earlier contents
    // is written with it.
    for (int i = 0; i < count; ++i)
        target->setRegisterValue(i, i < packed.size() ? packed[i] : 0);
}

// Starts the request whose block the caller has already filled, replacing any that is still under
// way without reporting it.
void zentraPrCmdForm::sendCmd(bool doGetSemaphore)
{
    load();
    m_retryTimer->stop();
    m_delayTimer->stop();
    m_runningStep = -1;
    // Only the steps up to closing write access are reset here; the later ones get their counts
    // reset just before they start.
    for (int step = StepSemaphore; step <= StepDisableSend; ++step)
        m_retryCount[step] = 0;

    ModbusRegisterControl *block = protectedCmdAS();
    m_currentCmdId = block->registerValue(0);
    // The reply length for this command depends on the set and item asked for, so both are kept
    // from the block for variableReplyLength.
    if (m_currentCmdId == KitCommand::kStringsDatabase) {
        m_stringSet = block->registerValue(3);
        m_stringItem = block->registerValue(4);
    } else if (m_currentCmdId == KitCommand::kValidOptions) {
        const quint16 reg3 = quint16(block->registerValue(3));
        // The high byte is for the link alone and is stripped before sending: 0x0203 leaves flags
        // 0x0200 here and sends 3.
        m_optionFlags = reg3 & 0xFF00;
        block->setRegisterValue(3, reg3 & 0xFF);
    }

    if (doGetSemaphore) {
        schedule(StepSemaphore, kStepDelayMs);
    } else {
        // The write-access word is otherwise filled in when the semaphore step succeeds; as that
        // step is skipped, it has to be done here.
        writeGuardWord(enableModbusWriteRegisterAccessAS(), ZentraProtocol::writeAccessWord(),
                       ZentraProtocol::kWriteAccessRegisterCount);
        schedule(StepEnableSend, kStepDelayMs);
    }
}

// There is one slot and one timer, so scheduling a step replaces any step still waiting.
void zentraPrCmdForm::schedule(int step, int ms)
{
    m_scheduledStep = step;
    m_retryTimer->start(delay(ms));
}

void zentraPrCmdForm::retry(int step, int result)
{
    // True from the sixth retry on, so a step that keeps failing is tried seven times. The failure
    // then carries the last result and the step number.
    if (m_retryCount[step] > kMaxRetries - 1) {
        fail(result, step);
        return;
    }
    bump(m_retryCount[step]);
    bump(m_retryCumulative[step]);
    schedule(step, kRetryDelayMs);
}

void zentraPrCmdForm::runScheduledStep()
{
    if (!m_loaded || m_scheduledStep < 0)
        return;
    m_runningStep = m_scheduledStep;
    m_controls[m_runningStep]->refresh();
}

void zentraPrCmdForm::resultDelayElapsed()
{
    if (!m_loaded)
        return;
    m_retryCount[StepGetResult] = 0;
    // Runs the poll directly instead of through schedule, because the command's result delay has
    // just passed.
    m_scheduledStep = StepGetResult;
    runScheduledStep();
}

void zentraPrCmdForm::onTransactionCompleted(int step, int result)
{
    // Drops a completion that doesn't belong to the step on the line, such as one arriving after
    // sendCmd has reset m_runningStep.
    if (step != m_runningStep)
        return;
    m_runningStep = -1;

    const qint16 s = qint16(result);
    // The result is judged as a signed 16-bit number. Zero or below counts as success, except for
    // the command block, where a negative result is retried because only exactly 0 counts.
    const bool ok = step == StepSendCommand ? s == 0 : s <= 0;
    if (ok)
        stepSucceeded(step);
    else if (s == FailureCode::kRefusedRegister)
        fail(FailureCode::kRefusedRegister, step);
    else
        retry(step, result);
}

void zentraPrCmdForm::stepSucceeded(int step)
{
    const bool idInRange = m_currentCmdId >= ZentraProtocol::kFirstCommandId
                           && m_currentCmdId <= ZentraProtocol::kLastCommandId;
    switch (step) {
    case StepSemaphore:
        writeGuardWord(m_controls[StepEnableSend], ZentraProtocol::writeAccessWord(),
                       ZentraProtocol::kWriteAccessRegisterCount);
        m_retryCount[StepEnableSend] = 0;
        schedule(StepEnableSend, kStepDelayMs);
        break;
    case StepEnableSend:
        m_retryCount[StepSendCommand] = 0;
        schedule(StepSendCommand, kStepDelayMs);
        break;
    case StepSendCommand:
        // This command ends with the block write, so it is checked before the id range, which 401
        // would fail.
        if (m_currentCmdId == ZentraProtocol::kImmediateCommandId) {
            complete();
        } else if (!idInRange) {
            fail(FailureCode::kIllegalCommand, m_currentCmdId);
        } else {
            writeGuardWord(m_controls[StepDisableSend], ZentraProtocol::relockWord(),
                           ZentraProtocol::kRelockRegisterCount);
            schedule(StepDisableSend, kStepDelayMs);
        }
        break;
    case StepDisableSend:
        // How long the kit is given before the first poll comes from the command table, not from a
        // fixed step delay.
        m_delayTimer->start(delay(cmdInfo(m_currentCmdId).resultDelayMs));
        break;
    case StepGetResult: {
        ModbusRegisterControl *pair = m_controls[StepGetResult];
        // A first register of 0 means there is no result yet, so the pair is read again after the
        // poll delay. Resetting the count means only failed reads in a row use up retries, however
        // many polls the command needs.
        if (pair->registerValue(0) == 0) {
            m_retryCount[StepGetResult] = 0;
            schedule(StepGetResult, kPollDelayMs);
        } else if (pair->registerValue(1) != 0) {
            // A nonzero second register is the kit's own result code; it is reported with the
            // command id, not the step, as second argument.
            fail(kitResultFailureCode(quint16(pair->registerValue(1))), m_currentCmdId);
        } else if (!idInRange) {
            fail(FailureCode::kIllegalCommand, m_currentCmdId);
        } else {
            ModbusRegisterControl *fixed = m_controls[StepFixedReply];
            const int length = cmdInfo(m_currentCmdId).fixedReturnLen;
            fixed->setStartRegister(ZentraProtocol::kReplyBufferRegister);
            fixed->setRegisterCount(length);
            // A command without a fixed reply is finished here, and neither reply buffer is read.
            if (length < 1) {
                complete();
            } else {
                m_retryCount[StepFixedReply] = 0;
                schedule(StepFixedReply, kStepDelayMs);
            }
        }
        break;
    }
    case StepFixedReply: {
        if (!cmdInfo(m_currentCmdId).hasVariableData()) {
            complete();
            break;
        }
        ModbusRegisterControl *fixed = m_controls[StepFixedReply];
        // The first two registers of the fixed reply carry the counts from which the length of the
        // second read is worked out.
        const int n = variableReplyLength(fixed->registerValue(0), fixed->registerValue(1));
        if (n < 1) {
            // A count request of a plain string set, or a length that names
            // nothing to read: the fixed reply is the whole answer.
            complete();
            break;
        }
        ModbusRegisterControl *variable = m_controls[StepVariableReply];
        // The second read starts at the reply buffer again, so n includes the leading registers
        // already read.
        variable->setRegisterCount(n);
        m_retryCount[StepVariableReply] = 0;
        schedule(StepVariableReply, kStepDelayMs);
        break;
    }
    case StepVariableReply:
        complete();
        break;
    default:
        break;
    }
}

// Returns the number of registers to read from the start of the reply buffer, or less than 1 when
// there is nothing more to read; a negative count from the kit ends up there as well.
int zentraPrCmdForm::variableReplyLength(int r0, int r1) const
{
    switch (cmdInfo(m_currentCmdId).variable) {
    case VariableReply::None:
        return 0;
    case VariableReply::Text:
        // Two characters share a register, rounded up, plus the length register: a length of 5
        // gives 3 + 1 = 4.
        return (r0 + 1) / 2 + 1;
    case VariableReply::List:
        return r0 + 1;
    case VariableReply::SecondCount:
        return r1 + 2;
    case VariableReply::OptionValues:
        // Four option values take 9 registers with the flag set and 5 without it, the count
        // register included.
        return (m_optionFlags & kTwoRegistersPerValue) ? 2 * r0 + 1 : r0 + 1;
    case VariableReply::Points:
        // Six registers for each point after the count: 2 points give 13.
        return 6 * r0 + 1;
    case VariableReply::StringsRequest:
        if (m_stringItem != kStringsCountRequest)
            return (r0 + 1) / 2 + 1;
        // A count request brings a list of ids only for set 8; for the other sets the 0 ends the
        // request with the fixed reply.
        return m_stringSet == kErrorTextSet ? r0 + 1 : 0;
    }
    return 0;
}

// Callers do nothing further with the link's state after this, and m_runningStep is already -1, so
// a handler can start its next command from inside the callback.
void zentraPrCmdForm::complete()
{
    if (cmdCompleteHandler)
        cmdCompleteHandler->handleCompletedOK();
}

void zentraPrCmdForm::fail(int errorCode, int secondArgument)
{
    if (cmdCompleteHandler)
        cmdCompleteHandler->handleFailedToComplete(errorCode, secondArgument);
}
