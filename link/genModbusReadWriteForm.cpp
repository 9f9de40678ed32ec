/*
 * Runs one register transaction at a time on a single shared control and repeats it after a pause
 * when it fails. The caller sets up the control and cmdCompleteHandler, then calls sendCmd; each
 * completion event either ends the read through the handler or starts the retry timer, whose
 * timeout refreshes the same control again. The control can be unloaded and recreated, while the
 * timer and the cumulative counter last as long as the object.
 */
#include "link/genModbusReadWriteForm.h"

#include "bus/ModbusRegisterControl.h"
#include "bus/ModbusResult.h"
#include "bus/RegisterBus.h"
#include "link/ModbusCmdCompletion.h"

#include <QTimer>

namespace {
// The largest value a qint16 holds; the cumulative counter stops there instead of wrapping to a
// negative number.
constexpr qint16 kCounterMax = 32767;
}

genModbusReadWriteForm *genModbusReadWriteForm::instance()
{
    static genModbusReadWriteForm *form = new genModbusReadWriteForm;
    return form;
}

genModbusReadWriteForm::genModbusReadWriteForm(QObject *parent)
    : QObject(parent)
{
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setTimerType(Qt::PreciseTimer);
    connect(m_retryTimer, &QTimer::timeout, this, &genModbusReadWriteForm::retryTimer_Timer);
}

void genModbusReadWriteForm::load()
{
    if (m_genModbusAS)
        return;
    m_genModbusAS = new ModbusRegisterControl(3, 1, kBaseRegister, this);
    connect(m_genModbusAS, &ModbusRegisterControl::transactionCompleted, this,
            &genModbusReadWriteForm::genModbusAS_transactionCompleted);
}

void genModbusReadWriteForm::unload()
{
    // A retry left pending would otherwise refresh whatever control the next load creates, for a
    // read that was given up.
    m_retryTimer->stop();
    delete m_genModbusAS;
    m_genModbusAS = nullptr;
}

ModbusRegisterControl *genModbusReadWriteForm::genModbusAS()
{
    load();
    return m_genModbusAS;
}

void genModbusReadWriteForm::sendCmd(bool doEnableModbusWriteRegisterAccessFirst)
{
    Q_UNUSED(doEnableModbusWriteRegisterAccessFirst);
    // Cancels a retry still waiting from the previous read, which would otherwise run the
    // transaction a second time, and gives the new read its full number of retries.
    m_retryTimer->stop();
    m_retryCount = 0;
    genModbusAS()->refresh();
}

void genModbusReadWriteForm::genModbusAS_transactionCompleted(int status)
{
    // A refused register ends the read at once, without using any retries.
    if (status == ModbusResult::kRefusedRegister) {
        if (cmdCompleteHandler)
            cmdCompleteHandler->handleFailedToComplete(status);
        return;
    }
    // The control's own result decides, so a negative one is retried too; the
    // code reported is the event's.
    if (m_genModbusAS->result() == ModbusResult::kSuccess) {
        if (cmdCompleteHandler)
            cmdCompleteHandler->handleCompletedOK();
        return;
    }
    // With kMaxRetries at 6, a read that keeps failing makes seven transactions, the first and six
    // repeats, before the handler is told.
    if (m_retryCount >= kMaxRetries) {
        if (cmdCompleteHandler)
            cmdCompleteHandler->handleFailedToComplete(status);
        return;
    }
    ++m_retryCount;
    if (m_retryCountCumulative < kCounterMax)
        ++m_retryCountCumulative;
    // The delay is a gap on the line: the part the bus waits by itself before
    // sending is not waited twice.
    m_retryTimer->start(std::max(0, kRetryDelayMs - RegisterBus::current()->sendLeadTimeMs()));
}

void genModbusReadWriteForm::retryTimer_Timer()
{
    if (m_genModbusAS)
        m_genModbusAS->refresh();
}
