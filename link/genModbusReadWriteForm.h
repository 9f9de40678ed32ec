#pragma once

#include <QObject>

class ModbusCmdCompletion;
class ModbusRegisterControl;
class QTimer;

// Reads holding registers of the kit directly, outside the command protocol:
// one transaction with retries, no semaphore, write access or result polling.
// A hidden object that is never shown; created on first reference.
class genModbusReadWriteForm : public QObject
{
    Q_OBJECT

public:
    // The register a caller counts its start register from.
    static constexpr int kBaseRegister = 40000;
    static constexpr int kRetryDelayMs = 75;
    static constexpr int kMaxRetries = 6;

    static genModbusReadWriteForm *instance();

    // The register control is created by load and deleted by unload; the
    // cumulative retry counter survives both. Any use of the control loads.
    void load();
    void unload();
    bool isLoaded() const { return m_genModbusAS != nullptr; }

    // The one register control: read holding registers, 1 register from
    // kBaseRegister until the caller sets its own.
    ModbusRegisterControl *genModbusAS();

    // The one receiver of the running read's outcome; the window never clears it.
    ModbusCmdCompletion *cmdCompleteHandler = nullptr;

    // Runs the transaction of genModbusAS as the caller has set it up. The
    // argument is accepted for the callers' sake: there is no write-access step.
    void sendCmd(bool doEnableModbusWriteRegisterAccessFirst);

    // Retries since the window was first created (saturating at 32767).
    int retryCountCumulative() const { return m_retryCountCumulative; }

private:
    explicit genModbusReadWriteForm(QObject *parent = nullptr);

    void genModbusAS_transactionCompleted(int status);
    void retryTimer_Timer();

    ModbusRegisterControl *m_genModbusAS = nullptr;
    QTimer *m_retryTimer = nullptr;
    qint16 m_retryCount = 0;
    qint16 m_retryCountCumulative = 0;
};
