#pragma once

#include "simkit/SimKitFault.h"
#include "simkit/SimKitScenario.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

// What a command handler gets: the command block as the master wrote it
// (block[0] the command id, block[1] the count that follows, block[2] = 1,
// then the arguments) and the kit's stored data, which it may change.
struct SimKitRequest
{
    QVector<quint16> block;
    SimKitScenario &scenario;
    // A ShortPointCount fault is in force: a point-list reply should carry
    // this many points fewer than asked for (0 normally).
    int pointsShort = 0;

    // Takes a fault of a kind only the handler can apply (NoTripUnit,
    // RefuseStart) when one is in force for this command and, for a start,
    // its band code: its value, else 0.
    std::function<int(SimKitFault::Kind kind, int band)> takeFault;

    // Block register i as a signed 16-bit value; 0 beyond the block.
    int arg(int i) const { return i < block.size() ? int(qint16(block[i])) : 0; }
    int fault(SimKitFault::Kind kind, int band = SimKitFault::kAnyBand) const
    {
        return takeFault ? takeFault(kind, band) : 0;
    }
};

// What a handler returns.
struct SimKitReply
{
    // The kit's result code in the result pair; not 0 fails the command at
    // the master (0x4000 + code) and the reply is not read.
    int resultCode = 0;
    // The reply buffer from 47730: the fixed part, then any variable part
    // right behind it. Reads past its end give 0.
    QVector<quint16> registers;
    // Index of the reply register that carries a data version, -1 if none;
    // a WrongDataVersion fault overwrites it.
    int dataVersionRegister = -1;
    // Index of the register with the kit's error code or status word, -1 if
    // none; a KitError fault overwrites it.
    int errorRegister = -1;
};

using SimKitCommandHandler = std::function<SimKitReply(SimKitRequest &request)>;

// The simulated kit's holding-register space and its side of the command
// sequence, with no transport: SimKitBus (in memory) and SimKitPtyServer
// (Modbus RTU on a pty) feed it transactions.
//
// Register blocks (conventional numbers): semaphore 47715 (read), write
// access 40200-40203 (write), result pair 47718-47719 (read), command block
// from 47720 (write, up to 123 registers), reply buffer from 47730 (read, up
// to kReplyBufferSize), version registers 40100-40107 (read, outside the
// command sequence: the plain register read). A transaction
// that does not lie inside one block with the right direction is answered
// with exception 2; a bad function code with 1, a bad count with 3.
//
// Sequence: the write-access word in 40200 enables command writes; a write
// to 47720 then runs the command's handler at once, otherwise the command
// ends with result 200 (protected mode not enabled). An unknown command id
// ends with result 0x51. The result pair reads done = 0 for notDonePolls()
// reads after each command, then done = 1 and the result code. The relock
// word in 40200 disables command writes again.
//
// Commands are added with registerCommand, one call per id (ids in
// SimKitCommandIds.h); the standard ones are installed by the constructor
// (SimKitRecordCommands: stored files and strings; SimKitTestCommands: the
// scanner and trip tests; SimKitServiceCommands: sources, options,
// calibration and kit information).
class SimKitDevice : public QObject
{
    Q_OBJECT

public:
    struct Outcome
    {
        enum Kind { Answered, Exception, NoReply };
        Kind kind = Answered;
        int exceptionCode = 0;
        QVector<quint16> values; // registers read (function 3)
    };

    static constexpr int kReplyBufferSize = 250;
    static constexpr int kCommandBlockSize = 123;
    static constexpr int kResultInvalidCommand = 0x51;

    explicit SimKitDevice(SimKitScenario scenario = SimKitScenario::builtInDefault(),
                          QObject *parent = nullptr);

    // Adds or replaces the handler of a command id.
    void registerCommand(int commandId, SimKitCommandHandler handler);

    // One Modbus transaction: function 3 or 16, conventional register number,
    // count, and for function 16 the values.
    Outcome handle(int functionCode, int startRegister, int count, const QVector<quint16> &values = {});

    SimKitScenario &scenario() { return m_scenario; }

    void setNotDonePolls(int polls) { m_notDonePolls = polls; }
    int notDonePolls() const { return m_notDonePolls; }

    void addFault(const SimKitFault &fault);
    void clearFaults() { m_faults.clear(); }

    // Every command block the kit has accepted, in order (tests check what
    // the master wrote).
    const QVector<QVector<quint16>> &commandsReceived() const { return m_commandsReceived; }

    // One line per transaction: direction, function, register, count, step,
    // values written or read or the failure, and any fault applied.
    const QStringList &transcript() const { return m_transcript; }
    void clearTranscript() { m_transcript.clear(); }
    // Also appends each line to this file (Windows-1252, CRLF); empty: off.
    void setTranscriptFile(const QString &path) { m_transcriptPath = path; }
    // Lines of the transcript for one link step.
    int transactionCount(int step) const;

signals:
    void transactionHandled(const QString &line);

private:
    enum class Block { None, Semaphore, WriteAccess, ResultPair, CommandBlock, ReplyBuffer, Version };

    Block blockOf(int functionCode, int startRegister, int count) const;
    int stepOf(Block block, const QVector<quint16> &values) const;
    SimKitFault *matchTransactionFault(int step);
    int takeCommandFault(SimKitFault::Kind kind, int band, QStringList &applied);
    void consume(SimKitFault *fault);
    void startCommand(const QVector<quint16> &block);
    QVector<quint16> read(Block block, int startRegister, int count);
    void write(Block block, const QVector<quint16> &values);
    void log(int functionCode, int startRegister, int count, int step, const QVector<quint16> &written,
             const Outcome &outcome, const QString &faultText);
    void installStandardCommands();

    SimKitScenario m_scenario;
    QHash<int, SimKitCommandHandler> m_handlers;
    QVector<SimKitFault> m_faults;
    bool m_writeAccess = false;
    int m_currentCommand = -1;
    int m_resultCode = 0;
    int m_notDonePolls = 0;
    int m_pollsLeft = 0;
    int m_replyReads = 0;
    QVector<quint16> m_replyBuffer;
    QString m_lastCommandFaults; // command faults applied to the running command
    QVector<QVector<quint16>> m_commandsReceived;
    QStringList m_transcript;
    QString m_transcriptPath;
};
