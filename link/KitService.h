#pragma once

#include "bus/ModbusRegisterControl.h"
#include "link/ZentPrCmdCompletion.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class CommandBlockWriter;

// What every kit service shares: it takes the command link for one request,
// writes and sends a command block, hears how the request ended and gives
// the link's completion handler back to whoever held it before (a window
// that borrowed the link for its own requests gets it back; a service whose
// request was replaced does not). Replies are read, checked and decoded here.
//
// A new service derives from it and adds only its command blocks, its reply
// reading and its events:
//
//   class TestkitSwitches : public KitService
//   {
//       Q_OBJECT
//   public:
//       void readSwitches() { m_pendingOp = OpRead; sendCommand(KitCommand::kReadSwitches); }
//       void writeSwitches(int settings)
//       {
//           m_pendingOp = OpWrite;
//           sendCommand(KitCommand::kWriteSwitches, [settings](CommandBlockWriter &block) { block.put(settings); });
//       }
//   signals:
//       void readFinished(int currentSwitchSettings);
//       void writeFinished();
//   private:
//       void replyReceived() override
//       {
//           if (m_pendingOp == OpRead)
//               emit readFinished(fixedReply().registerValue(0));
//           else
//               emit writeFinished();
//       }
//       enum { OpWrite, OpRead } m_pendingOp = OpWrite;
//   };
//
// Link failures reach the service's handleFailedToComplete unchanged unless
// it overrides linkFailed. A reply that carries the kit's error code and a
// data version is checked with replyAccepted<Service>(version), which raises
// the service's own errorAtTestkit / wrongDataVersionFromTestkit.
class KitService : public QObject
{
    Q_OBJECT

public:
    explicit KitService(QObject *parent = nullptr);
    ~KitService() override;

signals:
    // A link failure, both values as the link gave them.
    void handleFailedToComplete(int errCode, int additionalErrorInfo);

protected:
    // Writes the arguments after the three head registers of the block. It
    // may finish the block itself to announce a length of its own.
    using BlockArguments = std::function<void(CommandBlockWriter &block)>;

    // doGetSemaphore: true for the first request of an operation, false for
    // a follow-up that a reply handler sends inside one operation.
    void sendCommand(int commandId, const BlockArguments &arguments = {}, bool doGetSemaphore = true);
    // Sends the block that is still in the link once more, as a follow-up.
    void sendAgain();

    // The request completed; the link's handler is already given back, so a
    // new request may be sent from here.
    virtual void replyReceived() = 0;
    virtual void linkFailed(int errorCode, int stateErrorIncurred);

    static const ModbusRegisterControl &fixedReply();
    // The fixed and the variable part together, from reply register 0.
    static const ModbusRegisterControl &variableReply();
    // A text reply: its length in characters in register 0, then the packed
    // text; only what the link read counts, and line breaks are removed.
    static QString textReply();
    // A list reply: its count in register 0, then one value per register;
    // only the values the link actually read.
    static QVector<int> listReply();

    // Register 0 of the fixed reply is the kit's error code and register 1
    // the data version: false, with the service's event raised, when either
    // is not what it must be.
    template<class Service>
    bool replyAccepted(int dataVersion)
    {
        Service *self = static_cast<Service *>(this);
        const ModbusRegisterControl &reply = fixedReply();
        if (reply.registerValue(0) != 0) {
            emit self->errorAtTestkit(reply.registerValue(0));
            return false;
        }
        if (reply.registerValue(1) != dataVersion) {
            emit self->wrongDataVersionFromTestkit(reply.registerValue(1));
            return false;
        }
        return true;
    }

private:
    class Completion : public ZentPrCmdCompletion
    {
    public:
        explicit Completion(KitService &service) : m_service(service) {}
        void handleCompletedOK() override;
        void handleFailedToComplete(int errorCode, int stateErrorIncurred) override;
        KitService &m_service;
    };

    void takeLink();
    void giveLinkBack();

    Completion m_completion{*this};
    // The handler the link had before this service took it.
    ZentPrCmdCompletion *m_lender = nullptr;
};
