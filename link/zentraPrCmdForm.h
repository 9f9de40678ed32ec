#pragma once

#include "link/KitCommandTable.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <optional>

class ModbusRegisterControl;
class QTimer;
class ZentPrCmdCompletion;

// The command link: carries one kit command at a time through the register
// sequence (semaphore, write access, command block, relock, result polling,
// fixed and variable reply), one register control per step. A hidden object
// that is never shown; created on first reference.
class zentraPrCmdForm : public QObject
{
    Q_OBJECT

public:
    enum Step {
        StepSemaphore = 0,
        StepEnableSend = 1,
        StepSendCommand = 2,
        StepDisableSend = 3,
        StepGetResult = 4,
        StepFixedReply = 5,
        StepVariableReply = 6,
        StepCount = 7
    };

    static zentraPrCmdForm *instance();

    // The register controls are created by load and deleted by unload; the
    // cumulative retry counters survive both. Any use of a control loads.
    void load();
    void unload();
    bool isLoaded() const { return m_loaded; }

    ModbusRegisterControl *semRequestAS();
    ModbusRegisterControl *enableModbusWriteRegisterAccessAS();
    ModbusRegisterControl *protectedCmdAS();
    ModbusRegisterControl *disableModbusWriteRegisterAccessAS();
    ModbusRegisterControl *cmdResultAS();
    ModbusRegisterControl *cmdReturnDataBufferAS();
    ModbusRegisterControl *cmdReturnVariableLenDataAS();
    ModbusRegisterControl *control(int step);

    // The one receiver of the running request's outcome.
    ZentPrCmdCompletion *cmdCompleteHandler = nullptr;

    void sendCmd(bool doGetSemaphore);

    // Retries of a step since the link was first created (saturating at 32767).
    int retryCountCumulative(int counterIndex) const;
    int retryCount(int step) const;

    // The command's reply rules, from the command table.
    static KitCommandInfo cmdInfo(int commandId);

    // The failure code for a kit result code; codes outside 1 to 0xFFF are
    // moved above the 16-bit range so they never read as one of the
    // application's own codes.
    static int kitResultFailureCode(quint16 kitResultCode);

    // Tests only: every fixed delay (step, result delay, poll, retry) becomes
    // ms; std::nullopt restores the real delays.
    static void setDelayOverrideForTests(std::optional<int> ms);

private:
    explicit zentraPrCmdForm(QObject *parent = nullptr);

    void schedule(int step, int ms);
    void retry(int step, int result);
    void runScheduledStep();
    void resultDelayElapsed();
    void onTransactionCompleted(int step, int result);
    void stepSucceeded(int step);
    void fail(int errorCode, int secondArgument);
    void complete();
    // Registers to read from the reply buffer, the fixed part included.
    int variableReplyLength(int r0, int r1) const;
    int delay(int ms) const;
    void writeGuardWord(ModbusRegisterControl *control, const QString &word, int count);

    bool m_loaded = false;
    std::array<ModbusRegisterControl *, StepCount> m_controls{};
    QTimer *m_retryTimer = nullptr;
    QTimer *m_delayTimer = nullptr;
    int m_scheduledStep = -1;
    std::array<qint16, StepCount> m_retryCount{};
    std::array<qint16, StepCount> m_retryCumulative{};
    int m_currentCmdId = 0;
    int m_stringSet = 0;
    int m_stringItem = 0;
    int m_optionFlags = 0;
    // The step whose transaction is out; a completion of any other step
    // belongs to a request that a new sendCmd replaced.
    int m_runningStep = -1;
};
