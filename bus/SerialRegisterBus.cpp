/*
 * Turns each requested register transaction into one or more Modbus RTU requests on a shared
 * serial port and reports a single outcome for the whole. A request is checked, finds its port by
 * the adapter number, connects if need be and goes out chunk by chunk; each reply either ends the
 * job with a result code or starts the next chunk. Outcomes known before anything is on the wire
 * are posted through a zero timer, so the completion does not run inside execute.
 */
#include "bus/SerialRegisterBus.h"

#include "bus/ModbusResult.h"
#include "platform/ComPorts.h"

#include <QModbusReply>
#include <QModbusRtuSerialClient>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>
#include <QVariant>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

// Lives from the first use of its device path until the bus is destroyed, also while closed, so
// callbacks may hold a plain pointer to it.
struct SerialRegisterBus::Port
{
    QString devicePath;
    QModbusRtuSerialClient *client = nullptr;
};

// A transaction in flight; requests above one Modbus frame's capacity go out
// as consecutive chunks and complete as one.
struct SerialRegisterBus::Job
{
    RegisterTransaction transaction;
    Completion done;
    Port *port = nullptr;
    // Registers already transferred; the next chunk starts here, both in the address and in the
    // values to write.
    int offset = 0;
    QVector<quint16> values;
    bool finished = false;
};

SerialRegisterBus::SerialRegisterBus(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_LINUX
    // Every step of the link sleeps in the event loop until a timer is due;
    // the kernel's default slack (50 us) would be added to each of them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

SerialRegisterBus::~SerialRegisterBus()
{
    // The clients are children of the bus and go with it, so only the Port records are deleted
    // here. Client signals are cut first so that closing does not reach the error handler.
    for (Port *port : std::as_const(m_ports)) {
        if (port->client) {
            port->client->disconnect(this);
            port->client->disconnectDevice();
        }
        delete port;
    }
}

void SerialRegisterBus::closePorts()
{
    for (Port *port : std::as_const(m_ports))
        dropConnection(port);
}

int SerialRegisterBus::protocolAddress(int registerNumber)
{
    // 40001 gives 0 and 105536 gives 65535, the last address; 40000 falls below the range and
    // gives -1.
    const int address = registerNumber - 40001;
    return (address >= 0 && address <= 0xFFFF) ? address : -1;
}

SerialRegisterBus::Port *SerialRegisterBus::portFor(int adapter)
{
    // The shortcut holds only while the connection is up. After a drop the path is resolved anew,
    // so the same adapter number can then lead to another device.
    Port *known = m_adapterPorts.value(adapter);
    if (known && known->client->state() == QModbusDevice::ConnectedState)
        return known;
    const QString devicePath = ComPorts::devicePath(adapter);
    // Keyed by path, so two adapter numbers that resolve to the same device share one client.
    Port *&port = m_ports[devicePath];
    if (!port) {
        port = new Port;
        port->devicePath = devicePath;
        port->client = new QModbusRtuSerialClient(this);
        port->client->setTimeout(kReplyTimeoutMs);
        port->client->setNumberOfRetries(0);
        // Qt takes this delay in microseconds: 2 ms becomes 2000.
        port->client->setInterFrameDelay(kClientFrameGapMs * 1000);
        QModbusRtuSerialClient *client = port->client;
        connect(client, &QModbusDevice::errorOccurred, this, [this, port, client](QModbusDevice::Error e) {
            // A vanished tty keeps reporting read errors at full speed while the
            // client still claims to be connected: let go of it at the first one.
            if ((e == QModbusDevice::ReadError || e == QModbusDevice::WriteError
                 || e == QModbusDevice::ConnectionError)
                && client->state() == QModbusDevice::ConnectedState) {
                // Queued, because closing the device here would pull it down in the middle of its
                // own error signal. Errors raised while opening do not get this far;
                // ensureConnected reports those by its result.
                QMetaObject::invokeMethod(this, [this, port] { dropConnection(port); }, Qt::QueuedConnection);
            }
        });
    }
    m_adapterPorts.insert(adapter, port);
    return port;
}

void SerialRegisterBus::dropConnection(Port *port)
{
    if (port->client->state() != QModbusDevice::UnconnectedState)
        port->client->disconnectDevice();
}

bool SerialRegisterBus::ensureConnected(Port *port)
{
    QModbusRtuSerialClient *client = port->client;
    if (client->state() == QModbusDevice::ConnectedState)
        return true;
    // connectDevice refuses to start from any state but unconnected, so a half-open or closing
    // client is reset first.
    if (client->state() != QModbusDevice::UnconnectedState)
        client->disconnectDevice();
    client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, port->devicePath);
    client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, kBaudRate);
    client->setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::EvenParity);
    client->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
    client->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
    return client->connectDevice() && client->state() == QModbusDevice::ConnectedState;
}

void SerialRegisterBus::execute(const RegisterTransaction &transaction, Completion done)
{
    auto *job = new Job;
    job->transaction = transaction;
    job->done = std::move(done);

    const bool read = transaction.functionCode == 3;
    const bool write = transaction.functionCode == 16;
    const int first = protocolAddress(transaction.startRegister);
    // Checking the last register as well as the first keeps every later chunk inside the address
    // range: 105536 with a count of 2 is refused.
    const int last = protocolAddress(transaction.startRegister + transaction.count - 1);
    if ((!read && !write) || transaction.count < 1 || first < 0 || last < 0
        || (write && transaction.values.size() < transaction.count)) {
        QTimer::singleShot(0, this, [this, job] { finishJob(job, ModbusResult::kBadRequest); });
        return;
    }

    job->port = portFor(transaction.adapter);
    if (!ensureConnected(job->port)) {
        QTimer::singleShot(0, this, [this, job] { finishJob(job, ModbusResult::kPortCannotBeOpened); });
        return;
    }
    sendNextChunk(job->port, job);
}

void SerialRegisterBus::sendNextChunk(Port *port, Job *job)
{
    const RegisterTransaction &t = job->transaction;
    const bool read = t.functionCode == 3;
    // A read of 300 registers goes out as 125, 125 and 50, a write of 300 as 123, 123 and 54.
    const int chunk = std::min(t.count - job->offset, read ? kMaxReadCount : kMaxWriteCount);
    const int address = protocolAddress(t.startRegister) + job->offset;

    QModbusReply *reply = nullptr;
    if (read) {
        const QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, address, quint16(chunk));
        reply = port->client->sendReadRequest(unit, kUnitAddress);
    } else {
        // Always function 16: Qt's write request would send a single register
        // as function 6, which the kit does not take.
        const QModbusRequest request(QModbusRequest::WriteMultipleRegisters, quint16(address), quint16(chunk),
                                     quint8(2 * chunk), t.values.mid(job->offset, chunk));
        reply = port->client->sendRawRequest(request, kUnitAddress);
    }
    if (!reply) {
        QTimer::singleShot(0, this, [this, job] { finishJob(job, ModbusResult::kWriteFailed); });
        return;
    }

    auto *watchdog = new QTimer(reply);
    watchdog->setSingleShot(true);
    watchdog->setTimerType(Qt::PreciseTimer);
    QPointer<QModbusReply> guarded(reply);

    auto onFinished = [this, port, job, guarded, chunk, read, watchdog] {
        if (!guarded)
            return;
        QModbusReply *r = guarded.data();
        watchdog->stop();
        r->disconnect(this);
        r->deleteLater();

        int result = ModbusResult::kSuccess;
        switch (r->error()) {
        case QModbusDevice::NoError:
            if (read) {
                const QVector<quint16> got = r->result().values();
                if (got.size() != chunk)
                    result = ModbusResult::kBadReply;
                else
                    job->values += got;
            }
            break;
        case QModbusDevice::ProtocolError:
            result = r->rawResult().isException() ? int(r->rawResult().exceptionCode())
                                                  : ModbusResult::kBadReply;
            break;
        // An aborted reply counts as no reply too: this is how requests still out end when
        // closePorts or a drop closes the device.
        case QModbusDevice::TimeoutError:
        case QModbusDevice::ReplyAbortedError:
            result = ModbusResult::kNoReply;
            break;
        case QModbusDevice::WriteError:
            result = ModbusResult::kWriteFailed;
            break;
        case QModbusDevice::ReadError:
        case QModbusDevice::ConnectionError:
            result = ModbusResult::kPortLost;
            break;
        default:
            result = ModbusResult::kBadReply;
            break;
        }
        // The first failing chunk ends the transaction; write chunks that went through before it
        // are not undone.
        if (result != ModbusResult::kSuccess) {
            finishJob(job, result);
            return;
        }
        job->offset += chunk;
        if (job->offset < job->transaction.count)
            sendNextChunk(port, job);
        else
            finishJob(job, ModbusResult::kSuccess);
    };

    // A reply may come back already finished, and its signal would then be missed; the timer also
    // keeps the completion out of execute.
    if (reply->isFinished()) {
        QTimer::singleShot(0, this, onFinished);
        return;
    }
    connect(reply, &QModbusReply::finished, this, onFinished);
    // The reply is detached before the connection is dropped. Otherwise the drop would abort it,
    // onFinished would end and delete the job, and finishJob below would be handed a job that is
    // gone.
    connect(watchdog, &QTimer::timeout, this, [this, port, job, guarded] {
        if (guarded) {
            guarded->disconnect(this);
            guarded->deleteLater();
        }
        // Qt never finished the reply: the connection is no longer to be trusted.
        dropConnection(port);
        finishJob(job, ModbusResult::kNoReply);
    });
    watchdog->start(kWatchdogMs);
}

void SerialRegisterBus::finishJob(Job *job, int result)
{
    if (job->finished)
        return;
    job->finished = true;
    // Callback and values are taken out and the job deleted before the call, so the callback may
    // start another transaction at once.
    Completion done = std::move(job->done);
    const QVector<quint16> values = result == ModbusResult::kSuccess ? job->values : QVector<quint16>{};
    delete job;
    done(result, values);
}
