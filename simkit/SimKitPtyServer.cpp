/*
 * Answers Modbus RTU requests on a pseudo-terminal by passing them to the simulated device. Bytes
 * read from the master side gather in m_buffer, processBuffer cuts frames from it, answer checks
 * and decodes a frame and calls the device, and send adds the unit address and CRC. Without pacing
 * the reply is written at once; with pacing it waits in m_held until a timerfd reports that its
 * line time has passed. start opens the descriptors and notifiers this needs, and stop releases
 * them and drops pending data.
 */
#include "simkit/SimKitPtyServer.h"

#include "simkit/SimKitDevice.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Frames carry addresses counted from 0, the device takes conventional numbers: address 7719
// becomes register 47720.
constexpr int kFirstHoldingRegister = 40001;
constexpr quint8 kExceptionFlag = 0x80;

// Length of a request frame from its first bytes, 0 while not yet known, -1
// for a function this server does not know (answered after the gap).
int expectedLength(const QByteArray &buffer)
{
    if (buffer.size() < 2)
        return 0;
    switch (quint8(buffer[1])) {
    case 3:
        return 8;
    case 16:
        // Byte 6 holds the data byte count; the 9 covers the seven bytes up to it and the two CRC
        // bytes. Writing two registers gives 9 + 4 = 13.
        return buffer.size() < 7 ? 0 : 9 + quint8(buffer[6]);
    default:
        return -1;
    }
}

quint16 word(const QByteArray &bytes, int at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

void appendWord(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8)).append(char(value & 0xFF));
}

} // namespace

SimKitPtyServer::SimKitPtyServer(SimKitDevice &device, QObject *parent)
    : QObject(parent)
    , m_device(device)
    , m_gapTimer(new QTimer(this))
{
    m_gapTimer->setSingleShot(true);
    m_gapTimer->setInterval(kInterCharacterGapMs);
    connect(m_gapTimer, &QTimer::timeout, this, [this] {
        // A frame of an unknown function is taken as complete at the gap;
        // anything else still waiting is a fragment and is dropped.
        if (expectedLength(m_buffer) < 0)
            answer(m_buffer);
        m_buffer.clear();
    });
}

SimKitPtyServer::~SimKitPtyServer()
{
    stop();
}

// On failure everything opened so far is released through stop, so the object can be started
// again.
bool SimKitPtyServer::start(const QString &linkPath, QString *error)
{
    auto fail = [this, error](const QString &why) {
        if (error)
            *error = why;
        stop();
        return false;
    };

    stop();
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return fail(QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_slavePath = QString::fromLocal8Bit(name);

    // The slave stays open here too, so the master never sees a hang-up
    // while no client holds the port.
    termios tio{};
    // Raw mode turns off echo and character translation, which would otherwise alter binary
    // frames, for example by turning a carriage return into a line feed.
    if (tcgetattr(m_slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(m_slave, TCSANOW, &tio);
    }
    // readMaster reads until nothing is left; on a blocking descriptor that last read would stall
    // the event loop.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    if (!linkPath.isEmpty()) {
        const QFileInfo existing(linkPath);
        // Only a symbolic link is replaced, even a dangling one. An ordinary file at that path
        // stays and makes the link call fail.
        if (existing.isSymLink())
            QFile::remove(linkPath);
        if (!QFile::link(m_slavePath, linkPath))
            return fail(QStringLiteral("cannot create the link %1").arg(linkPath));
        // Stored only once the link exists, so that stop does not remove a file this server did
        // not create.
        m_linkPath = linkPath;
    }

    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimKitPtyServer::readMaster);

    m_pacingTimer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_pacingTimer < 0)
        return fail(QStringLiteral("timerfd_create: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_pacingNotifier = new QSocketNotifier(m_pacingTimer, QSocketNotifier::Read, this);
    connect(m_pacingNotifier, &QSocketNotifier::activated, this, &SimKitPtyServer::sendDueReplies);
    m_clock.start();
    return true;
}

// May be called repeatedly or before start. The notifiers go before their descriptors are closed,
// so none watches a closed or reused number.
void SimKitPtyServer::stop()
{
    delete m_notifier;
    m_notifier = nullptr;
    delete m_pacingNotifier;
    m_pacingNotifier = nullptr;
    if (m_pacingTimer >= 0)
        ::close(m_pacingTimer);
    m_pacingTimer = -1;
    m_held.clear();
    m_gapTimer->stop();
    m_buffer.clear();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    m_linkPath.clear();
    m_slavePath.clear();
}

// CRC-16 as Modbus RTU defines it, processed low bit first; the result goes on the line low byte
// first.
quint16 SimKitPtyServer::crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

void SimKitPtyServer::readMaster()
{
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n > 0) {
            // Repeats the gap check by clock, because a busy event loop can deliver new bytes
            // before the gap timer's timeout; the old fragment must not prefix a new frame.
            if (m_sinceLastByte.isValid() && m_sinceLastByte.elapsed() > kInterCharacterGapMs)
                m_buffer.clear();
            m_sinceLastByte.start();
            m_buffer.append(chunk, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        // The pty failed under us; a notifier left on would spin.
        m_notifier->setEnabled(false);
        break;
    }
    processBuffer();
}

// One read may bring several frames or part of one. An incomplete frame and an unknown function
// both leave the loop with bytes waiting, and the restarted gap timer then decides their fate.
void SimKitPtyServer::processBuffer()
{
    for (;;) {
        const int length = expectedLength(m_buffer);
        if (length <= 0 || m_buffer.size() < length)
            break;
        const QByteArray frame = m_buffer.left(length);
        m_buffer.remove(0, length);
        answer(frame);
    }
    if (m_buffer.isEmpty())
        m_gapTimer->stop();
    else
        m_gapTimer->start();
}

void SimKitPtyServer::answer(const QByteArray &frame)
{
    // The shortest frame is address, function and two CRC bytes.
    if (frame.size() < 4)
        return;
    const QByteArray body = frame.left(frame.size() - 2);
    const quint16 crc = quint16(quint8(frame[frame.size() - 2]) | quint8(frame[frame.size() - 1]) << 8);
    // A damaged frame or one for another unit gets no reply, as on a shared serial line.
    if (crc != crc16(body) || quint8(body[0]) != kUnitAddress)
        return;

    const quint8 function = quint8(body[1]);
    QByteArray pdu(1, char(function));
    auto exception = [&pdu, function](int code) {
        pdu = QByteArray(1, char(function | kExceptionFlag));
        pdu.append(char(code));
    };

    if (function != 3 && function != 16) {
        exception(1);
        send(pdu, int(frame.size()));
        return;
    }
    const quint16 address = word(body, 2);
    const quint16 count = word(body, 4);
    QVector<quint16> values;
    if (function == 16) {
        // The frame was cut by its byte count, so this match also keeps the reads below inside it.
        // The product is an int and does not wrap: count 200 needs 400, which no byte can hold,
        // and gets exception 3.
        if (quint8(body[6]) != 2 * count) {
            exception(3);
            send(pdu, int(frame.size()));
            return;
        }
        for (int i = 0; i < count; ++i)
            values << word(body, 7 + 2 * i);
    }

    const SimKitDevice::Outcome outcome = m_device.handle(function, kFirstHoldingRegister + address, count, values);
    switch (outcome.kind) {
    case SimKitDevice::Outcome::NoReply:
        return;
    case SimKitDevice::Outcome::Exception:
        exception(outcome.exceptionCode);
        break;
    case SimKitDevice::Outcome::Answered:
        if (function == 3) {
            pdu.append(char(2 * outcome.values.size()));
            for (quint16 v : outcome.values)
                appendWord(pdu, v);
        } else {
            // A write is confirmed by echoing its start address and count.
            appendWord(pdu, address);
            appendWord(pdu, count);
        }
        break;
    }
    send(pdu, int(frame.size()));
}

void SimKitPtyServer::send(const QByteArray &pdu, int requestBytes)
{
    QByteArray adu(1, char(kUnitAddress));
    adu.append(pdu);
    const quint16 crc = crc16(adu);
    adu.append(char(crc & 0xFF)).append(char(crc >> 8));

    if (!m_pacing) {
        writeReply(adu);
        return;
    }
    // The line carries one reply after the other.
    const qint64 wireNs = qint64(requestBytes + int(adu.size())) * kCharacterTimeUs * 1000;
    qint64 dueNs = m_clock.nsecsElapsed() + wireNs;
    // Keeps due times from decreasing along the queue, so checking the front is enough to find
    // what is due.
    if (!m_held.empty())
        dueNs = std::max(dueNs, m_held.back().dueNs);
    m_held.push_back({dueNs, adu});
    // With earlier replies queued the timer already runs for the front one, and sendDueReplies
    // rearms it for the next.
    if (m_held.size() == 1)
        armPacingTimer();
}

void SimKitPtyServer::writeReply(const QByteArray &adu)
{
    if (m_master < 0)
        return;
    qsizetype done = 0;
    while (done < adu.size()) {
        const ssize_t n = ::write(m_master, adu.constData() + done, size_t(adu.size() - done));
        if (n <= 0)
            break; // a full pty buffer: the client will time out as on a broken line
        done += n;
    }
}

void SimKitPtyServer::armPacingTimer()
{
    if (m_held.empty() || m_pacingTimer < 0)
        return;
    // Zero would disarm the timer: a reply already due waits one nanosecond.
    const qint64 ns = std::max<qint64>(1, m_held.front().dueNs - m_clock.nsecsElapsed());
    // The interval stays zero, so the timer expires once per arming. A wait of 1500000000 ns
    // splits into 1 s and 500000000 ns.
    itimerspec due{};
    due.it_value.tv_sec = time_t(ns / 1000000000);
    due.it_value.tv_nsec = long(ns % 1000000000);
    timerfd_settime(m_pacingTimer, 0, &due, nullptr);
}

void SimKitPtyServer::sendDueReplies()
{
    quint64 expirations = 0;
    // Reading the expiration count clears the descriptor's readable state; left unread, the
    // notifier would keep firing.
    if (::read(m_pacingTimer, &expirations, sizeof expirations) < 0 && errno != EAGAIN)
        return;
    // Several replies can be due after a late wake-up and go out together in order; the timer is
    // then set for the first one left.
    while (!m_held.empty() && m_held.front().dueNs <= m_clock.nsecsElapsed()) {
        writeReply(m_held.front().adu);
        m_held.pop_front();
    }
    armPacingTimer();
}
