#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>

class QSocketNotifier;
class QTimer;
class SimKitDevice;

// The simulated kit as a Modbus RTU server on a pseudo-terminal: the program
// opens the slave side as if it were the kit's serial port. Unit address 1,
// functions 3 and 16 with CRC-16; frames for other addresses and garbled
// frames are ignored, as a real slave does. Frames are cut by their expected
// length, and a pause between characters drops a half-received frame.
//
// Stop it (or destroy it) before the process ends: a pty that a killed
// client had configured can refuse the next client's settings.
class SimKitPtyServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kUnitAddress = 1;
    // A pause this long inside a frame ends it (Modbus allows 1.5 characters;
    // a pty delivers in bursts, so the margin is generous).
    static constexpr int kInterCharacterGapMs = 20;
    // One 8E1 character (11 bits) at 19200 baud, in microseconds.
    static constexpr int kCharacterTimeUs = 573;

    explicit SimKitPtyServer(SimKitDevice &device, QObject *parent = nullptr);
    ~SimKitPtyServer() override;

    // Opens a fresh pty pair in raw mode; with linkPath, also a symlink there
    // to the slave (an existing symlink is replaced). False with a reason.
    bool start(const QString &linkPath = QString(), QString *error = nullptr);
    // Closes both sides and removes the symlink; safe to call twice.
    void stop();

    // The slave device, e.g. /dev/pts/7; empty when not started.
    QString slavePath() const { return m_slavePath; }

    // Holds each reply back for the time a 19200-baud 8E1 line would take to
    // carry the request and the reply, to the microsecond: the event loop's
    // timers only count whole milliseconds, which would hold every reply
    // longer than the line does.
    void setPacing(bool on) { m_pacing = on; }

    // Modbus CRC-16 (polynomial 0xA001, initial 0xFFFF); sent low byte first.
    static quint16 crc16(const QByteArray &bytes);

private:
    void readMaster();
    void processBuffer();
    void answer(const QByteArray &frame);
    void send(const QByteArray &pdu, int requestBytes);
    void writeReply(const QByteArray &adu);
    void sendDueReplies();
    void armPacingTimer();

    SimKitDevice &m_device;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_gapTimer = nullptr;
    QElapsedTimer m_sinceLastByte;
    QByteArray m_buffer;
    bool m_pacing = false;

    // Paced replies waiting for their time on the line, in order.
    struct HeldReply
    {
        qint64 dueNs;
        QByteArray adu;
    };
    std::deque<HeldReply> m_held;
    QElapsedTimer m_clock;
    int m_pacingTimer = -1;
    QSocketNotifier *m_pacingNotifier = nullptr;
};
