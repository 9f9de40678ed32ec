/*
 * Simulates a test kit's registers in memory, one transaction at a time. handle classifies a
 * request by register block, then refuses it, applies an injected fault, or reads or writes.
 * Writing the command block runs the command at once and stores its result code and reply, which
 * later reads of the result pair and reply buffer fetch. Write access must be written first, or
 * the command ends with a protected-mode result. Each transaction adds one transcript line, which
 * transactionCount searches.
 */
#include "simkit/SimKitDevice.h"

#include "simkit/SimKitRecordCommands.h"
#include "simkit/SimKitServiceCommands.h"
#include "simkit/SimKitTestCommands.h"

#include "bus/StrConvert.h"
#include "link/ZentraProtocol.h"
#include "platform/AnsiCodec.h"

#include <QFile>

namespace {

using namespace ZentraProtocol;

// The Modbus limits for one request: 125 registers for a read and 123 for a write.
constexpr int kMaxReadCount = 125;
constexpr int kMaxWriteCount = 123;
constexpr int kVersionRegisterCount = 8;
constexpr quint16 kSemaphoreValue = 1;

bool within(int start, int count, int blockStart, int blockSize)
{
    // The whole range must fit: two registers starting at the second one of a two-register block
    // do not match.
    return start >= blockStart && start + count <= blockStart + blockSize;
}

QString hexList(const QVector<quint16> &values)
{
    QStringList words;
    // Pads to four upper-case hex digits, so 10 appears as 000A.
    for (quint16 v : values)
        words << QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
    return QLatin1Char('[') + words.join(QLatin1Char(' ')) + QLatin1Char(']');
}

} // namespace

SimKitDevice::SimKitDevice(SimKitScenario scenario, QObject *parent)
    : QObject(parent)
    , m_scenario(std::move(scenario))
{
    installStandardCommands();
}

void SimKitDevice::installStandardCommands()
{
    SimKitRecordCommands::install(*this);
    SimKitTestCommands::install(*this);
    SimKitServiceCommands::install(*this);
}

void SimKitDevice::registerCommand(int commandId, SimKitCommandHandler handler)
{
    m_handlers.insert(commandId, std::move(handler));
}

void SimKitDevice::addFault(const SimKitFault &fault)
{
    // A count of zero means used up, so such a fault is not stored. A negative count is never
    // decremented by consume and stays in the list.
    if (fault.count != 0)
        m_faults.append(fault);
}

int SimKitDevice::transactionCount(int step) const
{
    // The spaces on both sides keep step 1 from matching "step=12"; log must go on writing a space
    // after the number.
    const QString tag = QStringLiteral(" step=%1 ").arg(step);
    int n = 0;
    for (const QString &line : m_transcript)
        n += line.contains(tag) ? 1 : 0;
    return n;
}

SimKitDevice::Block SimKitDevice::blockOf(int functionCode, int startRegister, int count) const
{
    // Every function code but 3 is classified as a write here; handle refuses those other than 16
    // before the block is used.
    if (functionCode == 3) {
        if (within(startRegister, count, kSemaphoreRegister, 1))
            return Block::Semaphore;
        if (within(startRegister, count, kResultPairRegister, 2))
            return Block::ResultPair;
        if (within(startRegister, count, kReplyBufferRegister, kReplyBufferSize))
            return Block::ReplyBuffer;
        if (within(startRegister, count, kVersionInfoRegister, kVersionRegisterCount))
            return Block::Version;
    } else {
        if (within(startRegister, count, kWriteAccessRegister, kWriteAccessRegisterCount))
            return Block::WriteAccess;
        // A block is only ever written whole, from its first register.
        if (startRegister == kCommandBlockRegister && count <= kCommandBlockSize)
            return Block::CommandBlock;
    }
    return Block::None;
}

int SimKitDevice::stepOf(Block block, const QVector<quint16> &values) const
{
    switch (block) {
    case Block::Semaphore:
        return SimKitFault::StepSemaphore;
    case Block::WriteAccess:
        // Only the first register tells a relock from any other password write. value(0) yields 0
        // for an empty list instead of failing.
        return values.value(0) == StrConvert::stringToRegisters(relockWord()).value(0) ? SimKitFault::StepRelock
                                                                                       : SimKitFault::StepWriteAccess;
    case Block::CommandBlock:
        return SimKitFault::StepCommandBlock;
    case Block::ResultPair:
        return SimKitFault::StepResultPair;
    case Block::ReplyBuffer:
        // m_replyReads is raised in read, after this check, so 0 marks the first reply read of a
        // command. A read stopped by a fault is not counted, and its repeat is still the fixed
        // part.
        return m_replyReads == 0 ? SimKitFault::StepFixedReply : SimKitFault::StepVariableReply;
    case Block::Version:
        return SimKitFault::StepPlainRead;
    case Block::None:
        break;
    }
    return SimKitFault::StepNone;
}

// A command filter needs the command id, which the kit learns only from the
// command-block write on: before it, and on the plain read, which belongs to
// no command, such a fault never matches. Every matching fault counts the
// transaction, also when another one fires on it.
SimKitFault *SimKitDevice::matchTransactionFault(int step)
{
    // The comparison relies on the step constants being in transaction order. -2 can equal no id
    // taken from a register, as those are never negative.
    const bool inCommand = step >= SimKitFault::StepCommandBlock && step != SimKitFault::StepPlainRead;
    const int command = inCommand ? m_currentCommand : -2;
    SimKitFault *firing = nullptr;
    for (SimKitFault &f : m_faults) {
        if (f.isCommandFault())
            continue;
        if (f.step != SimKitFault::kAnyStep && f.step != step)
            continue;
        if (f.commandId != SimKitFault::kAnyCommand && f.commandId != command)
            continue;
        // fires() must come first: with the operands swapped, short-circuiting would skip the
        // counting once a fault has been found.
        if (f.fires() && !firing)
            firing = &f;
    }
    return firing;
}

// The value of the first command fault of the kind that fires on the running
// command (0: none), noted in `applied`.
int SimKitDevice::takeCommandFault(SimKitFault::Kind kind, int band, QStringList &applied)
{
    SimKitFault *firing = nullptr;
    for (SimKitFault &f : m_faults) {
        if (f.kind != kind || (f.commandId != SimKitFault::kAnyCommand && f.commandId != m_currentCommand))
            continue;
        if (f.band != SimKitFault::kAnyBand && f.band != band)
            continue;
        if (f.fires() && !firing)
            firing = &f;
    }
    if (!firing)
        return 0;
    // Value and text are read before consume, which may remove the fault from the list and leave
    // the pointer dangling.
    const int value = firing->effectiveValue();
    applied << firing->toString();
    consume(firing);
    return value;
}

void SimKitDevice::consume(SimKitFault *fault)
{
    // A count of 2 drops to 1 and the fault stays; a count of 1 drops to 0 and it is removed. The
    // pointer must not be used afterwards.
    if (fault->count > 0 && --fault->count == 0)
        m_faults.removeIf([](const SimKitFault &f) { return f.count == 0; });
}

SimKitDevice::Outcome SimKitDevice::handle(int functionCode, int startRegister, int count,
                                           const QVector<quint16> &values)
{
    Outcome outcome;
    auto refuse = [&outcome](int code) {
        outcome.kind = Outcome::Exception;
        outcome.exceptionCode = code;
    };

    const Block block = blockOf(functionCode, startRegister, count);
    int step = stepOf(block, values);
    QString faultText;
    const int commandBefore = m_currentCommand;
    // Set ahead of the checks because matchTransactionFault filters on this id; commandBefore
    // brings the old one back if the write is not answered.
    if (step == SimKitFault::StepCommandBlock)
        m_currentCommand = values.value(0);

    // The codes are Modbus exceptions: 1 illegal function, 3 illegal data value, 2 illegal data
    // address. Faults are matched only after these checks, so a malformed request uses none up.
    // The answering branches set no kind and rely on Outcome starting as Answered.
    if (functionCode != 3 && functionCode != 16) {
        refuse(1);
    } else if (count < 1 || count > (functionCode == 3 ? kMaxReadCount : kMaxWriteCount)
               || (functionCode == 16 && values.size() != count)) {
        refuse(3);
    } else if (block == Block::None) {
        refuse(2);
    } else if (SimKitFault *fault = matchTransactionFault(step)) {
        faultText = fault->toString();
        if (fault->kind == SimKitFault::NoReply)
            outcome.kind = Outcome::NoReply;
        else
            refuse(fault->effectiveValue());
        consume(fault);
    } else if (functionCode == 3) {
        outcome.values = read(block, startRegister, count);
    } else {
        write(block, values);
        if (step == SimKitFault::StepCommandBlock)
            faultText = m_lastCommandFaults;
    }

    // A command block the kit never took leaves the running command alone.
    if (step == SimKitFault::StepCommandBlock && outcome.kind != Outcome::Answered)
        m_currentCommand = commandBefore;
    log(functionCode, startRegister, count, step, functionCode == 16 ? values : QVector<quint16>{}, outcome,
        faultText);
    return outcome;
}

QVector<quint16> SimKitDevice::read(Block block, int startRegister, int count)
{
    switch (block) {
    case Block::Semaphore:
        return {kSemaphoreValue};
    case Block::ResultPair: {
        // The first register is the done flag, the second the result code. With two polls left,
        // two reads return 0, 0 and the third the result; a read of just one of the registers also
        // uses up a poll.
        QVector<quint16> pair{1, quint16(m_resultCode)};
        if (m_pollsLeft > 0) {
            --m_pollsLeft;
            pair = {0, 0};
        }
        return pair.mid(startRegister - kResultPairRegister, count);
    }
    case Block::ReplyBuffer: {
        ++m_replyReads;
        // A read past the end of the reply is filled with zeros: with 10 registers stored, reading
        // 8 from offset 6 gives 4 values and 4 zeros.
        QVector<quint16> values = m_replyBuffer.mid(startRegister - kReplyBufferRegister, count);
        values.resize(count, 0);
        return values;
    }
    case Block::Version:
        return QVector<quint16>(m_scenario.versionRegisters.begin(), m_scenario.versionRegisters.end())
            .mid(startRegister - kVersionInfoRegister, count);
    default:
        return {};
    }
}

void SimKitDevice::write(Block block, const QVector<quint16> &values)
{
    if (block == Block::WriteAccess) {
        // Anything but the write-access word locks: a kit never stays open
        // on a garbled password.
        m_writeAccess = values == StrConvert::stringToRegisters(writeAccessWord()).mid(0, kWriteAccessRegisterCount);
    } else if (block == Block::CommandBlock) {
        startCommand(values);
    }
}

void SimKitDevice::startCommand(const QVector<quint16> &block)
{
    // Reset before the access check, so a refused command cannot expose the previous reply. Its
    // result, too, appears only after the not-done polls.
    m_pollsLeft = m_notDonePolls;
    m_replyReads = 0;
    m_replyBuffer.clear();
    m_lastCommandFaults.clear();
    if (!m_writeAccess) {
        m_resultCode = kResultProtectedModeNotEnabled;
        return;
    }
    m_commandsReceived.append(block);

    QStringList applied;
    auto take = [this, &applied](SimKitFault::Kind kind, int band = SimKitFault::kAnyBand) {
        return takeCommandFault(kind, band, applied);
    };

    // An injected result replaces the whole command: the handler does not run and the reply buffer
    // stays empty, so it reads as zeros.
    if (const int kitResult = take(SimKitFault::KitResult)) {
        m_resultCode = kitResult;
    } else if (!m_handlers.contains(m_currentCommand)) {
        m_resultCode = kResultInvalidCommand;
    } else {
        // Members are initialized in order, so the short point count is taken before the handler
        // runs. The handler can call take for further faults, but only during this call, because
        // take refers to the local list applied.
        SimKitRequest request{block, m_scenario, take(SimKitFault::ShortPointCount), take};
        const SimKitReply reply = m_handlers.value(m_currentCommand)(request);
        m_resultCode = reply.resultCode;
        m_replyBuffer = reply.registers.mid(0, kReplyBufferSize);
        auto overwrite = [this, &take](int index, SimKitFault::Kind kind) {
            // The index is checked before take, so a reply without that register does not use the
            // fault up.
            if (index >= 0 && index < m_replyBuffer.size()) {
                if (const int value = take(kind))
                    m_replyBuffer[index] = quint16(value);
            }
        };
        overwrite(reply.dataVersionRegister, SimKitFault::WrongDataVersion);
        overwrite(reply.errorRegister, SimKitFault::KitError);
    }
    // Joined last, so that faults taken by the handler are included.
    m_lastCommandFaults = applied.join(QLatin1Char(' '));
}

void SimKitDevice::log(int functionCode, int startRegister, int count, int step, const QVector<quint16> &written,
                       const Outcome &outcome, const QString &faultText)
{
    // A two-register read at 9999, if no block covers it, is logged as "read fn3 9999 n=2 step=-
    // -> exception 2".
    QString line = QStringLiteral("%1 fn%2 %3 n=%4 step=%5 ")
                       .arg(functionCode == 3 ? QStringLiteral("read") : QStringLiteral("write"))
                       .arg(functionCode)
                       .arg(startRegister)
                       .arg(count)
                       .arg(step == SimKitFault::StepNone ? QStringLiteral("-") : QString::number(step));
    if (!written.isEmpty())
        line += hexList(written) + QLatin1Char(' ');
    switch (outcome.kind) {
    case Outcome::Answered:
        line += QStringLiteral("-> ok");
        if (!outcome.values.isEmpty())
            line += QLatin1Char(' ') + hexList(outcome.values);
        break;
    case Outcome::Exception:
        line += QStringLiteral("-> exception %1").arg(outcome.exceptionCode);
        break;
    case Outcome::NoReply:
        line += QStringLiteral("-> no reply");
        break;
    }
    if (!faultText.isEmpty())
        line += QStringLiteral(" fault %1").arg(faultText);

    m_transcript << line;
    // The file is opened and closed for each line, so it is up to date after every transaction. If
    // it cannot be opened, the line is still kept in memory.
    if (!m_transcriptPath.isEmpty()) {
        QFile file(m_transcriptPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(AnsiCodec::fromUnicode(line + QStringLiteral("\r\n")));
    }
    // Directly connected slots run before handle returns the outcome to its caller.
    emit transactionHandled(line);
}
