// The simulated kit's RTU framing on a pty, byte by byte: CRC, unit address,
// frame length by function, the inter-character gap, exception replies.
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitPtyServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// A frame with its CRC appended, low byte first.
QByteArray frame(const char *hex)
{
    QByteArray f = bytes(hex);
    // The CRC is taken before anything is appended. It comes from the server's own crc16(), so
    // only rows with literal CRC bytes can show that function to be wrong.
    const quint16 crc = SimKitPtyServer::crc16(f);
    // A CRC of 0x2822 goes out as 22 28, as in the first row of frames_data().
    return f.append(char(crc & 0xFF)).append(char(crc >> 8));
}

// The master's end: the pty slave opened raw, as a serial port would be.
class PtyClient
{
public:
    // O_NOCTTY keeps the pty from becoming the controlling terminal, and O_NONBLOCK lets the read
    // loop in collect() end once the input is drained. A failed open leaves m_fd negative for
    // isOpen() to report.
    explicit PtyClient(const QString &path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        tcgetattr(m_fd, &tio);
        // Without raw mode the line discipline would echo the server's replies back to it, hold
        // input until a newline and translate bytes such as 0x0d.
        cfmakeraw(&tio);
        tcsetattr(m_fd, TCSANOW, &tio);
    }
    ~PtyClient() { ::close(m_fd); }
    bool isOpen() const { return m_fd >= 0; }

    void write(const QByteArray &data) { QCOMPARE(::write(m_fd, data.constData(), data.size()), data.size()); }

    // Everything that arrives until the line has been quiet for quietMs.
    QByteArray collect(int quietMs)
    {
        QByteArray got;
        // Server and client share this thread, so this loop also lets the server read the request
        // and answer it.
        QEventLoop loop;
        QSocketNotifier notifier(m_fd, QSocketNotifier::Read);
        QTimer quiet;
        quiet.setSingleShot(true);
        QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            char buf[256];
            ssize_t n;
            while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
                got.append(buf, n);
            // Each arrival restarts the countdown, so a reply that comes in pieces is gathered
            // whole.
            quiet.start(quietMs);
        });
        // Started once before any data, so that a silent server ends the loop after quietMs with
        // an empty result.
        quiet.start(quietMs);
        loop.exec();
        return got;
    }

    // Waits the given time with the event loop running (the server's timers).
    static void pause(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    int m_fd = -1;
};

} // namespace

// The table rows share one body that builds a new device, server and client each time, so no
// buffered bytes pass from row to row. An empty expected value means that the server must stay
// silent, whereas an exception reply is a frame of its own.
class TestSimKitPtyServer : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void linkPathFollowsTheServer();
};

void TestSimKitPtyServer::frames_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("splitAt"); // -1: one write; else a pause after this many bytes
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QByteArray>("expected");

    // The first row is a frame Qt's own client sent, CRC and all.
    QTest::newRow("semaphore read, literal CRCs")
        << bytes("01 03 1e 22 00 01 22 28") << -1 << 0 << bytes("01 03 02 00 01 79 84");
    // Register 0x0063 holds the first version value that frames() sets, 0x0102, and the next is 0.
    // Two registers make a byte count of 04.
    QTest::newRow("version registers")
        << frame("01 03 00 63 00 02") << -1 << 0 << frame("01 03 04 01 02 00 00");
    // Four registers carry eight data bytes; the reply repeats only the start address and the
    // register count.
    QTest::newRow("write access block, function 16")
        << frame("01 10 00 c7 00 04 08 74 72 65 76 6f 6e 64 00") << -1 << 0 << frame("01 10 00 c7 00 04");
    QTest::newRow("other unit address") << frame("02 03 1e 22 00 01") << -1 << 0 << QByteArray();
    QTest::newRow("broadcast") << frame("00 03 1e 22 00 01") << -1 << 0 << QByteArray();
    QTest::newRow("bad CRC") << bytes("01 03 1e 22 00 01 22 29") << -1 << 0 << QByteArray();
    // An exception reply sets the top bit of the function code, so 06 becomes 86, followed by the
    // exception code, here 01.
    QTest::newRow("write single register, function 6")
        << frame("01 06 00 c7 78 00") << -1 << 0 << frame("01 86 01");
    // One register needs two bytes but the count says four. Four are sent and the CRC is right, so
    // only the mismatch can cause the 03 reply.
    QTest::newRow("byte count not twice the register count")
        << frame("01 10 00 c7 00 01 04 78 00 00 00") << -1 << 0 << frame("01 90 03");
    // 0x7e is 126, one more than the 125 registers Modbus allows in a single read.
    QTest::newRow("read of 126 registers") << frame("01 03 1e 2b 00 7e") << -1 << 0 << frame("01 83 03");
    QTest::newRow("read outside the kit's blocks") << frame("01 03 00 00 00 01") << -1 << 0 << frame("01 83 02");
    // The zero pause still runs the event loop, so the server may see three bytes alone and must
    // keep them for the rest.
    QTest::newRow("frame split, no pause")
        << frame("01 03 1e 22 00 01") << 3 << 0 << frame("01 03 02 00 01");
    // After three gaps the first three bytes are dropped, and the remainder, starting with 22, is
    // no request for unit 01, so nothing comes back.
    QTest::newRow("frame split by a long pause")
        << frame("01 03 1e 22 00 01") << 3 << 3 * SimKitPtyServer::kInterCharacterGapMs << QByteArray();
    // Both replies are expected back to back, in the order of the requests.
    QTest::newRow("two frames in one write")
        << frame("01 03 1e 22 00 01") + frame("01 03 00 63 00 01") << -1 << 0
        << frame("01 03 02 00 01") + frame("01 03 02 01 02");
    // The three stray bytes must be discarded during the pause, or they would shift the whole
    // frame that follows.
    QTest::newRow("fragment, pause, whole frame")
        << bytes("01 03 1e") + frame("01 03 1e 22 00 01") << 3 << 3 * SimKitPtyServer::kInterCharacterGapMs
        << frame("01 03 02 00 01");
}

void TestSimKitPtyServer::frames()
{
    QFETCH(QByteArray, wire);
    QFETCH(int, splitAt);
    QFETCH(int, pauseMs);
    QFETCH(QByteArray, expected);

    SimKitScenario scenario;
    scenario.versionRegisters = {0x0102, 0, 0, 0, 0, 0, 0, 0};
    SimKitDevice kit(scenario);
    SimKitPtyServer server(kit);
    QVERIFY(server.start());
    PtyClient client(server.slavePath());
    QVERIFY(client.isOpen());

    if (splitAt < 0) {
        client.write(wire);
    } else {
        client.write(wire.left(splitAt));
        PtyClient::pause(pauseMs);
        client.write(wire.mid(splitAt));
    }
    // The quiet time is longer than one inter-character gap, so a reply sent only after the gap
    // runs out is still caught. Hex text makes a mismatch readable.
    QCOMPARE(client.collect(4 * SimKitPtyServer::kInterCharacterGapMs).toHex(' '), expected.toHex(' '));
}

void TestSimKitPtyServer::linkPathFollowsTheServer()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("kit"));
    // The target does not exist, so the link dangles, and start() has to replace it rather than
    // fail on the taken name.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent"), link)); // a stale link from an earlier run

    SimKitDevice kit(SimKitScenario{});
    SimKitPtyServer server(kit);
    QVERIFY(server.start(link));
    QCOMPARE(QFileInfo(link).symLinkTarget(), server.slavePath());
    {
        // Opened through the link, not slavePath(), to show that the link leads to a working line.
        // The inner scope closes the client before the server stops.
        PtyClient client(link);
        QVERIFY(client.isOpen());
        client.write(frame("01 03 1e 22 00 01"));
        QCOMPARE(client.collect(80).toHex(' '), frame("01 03 02 00 01").toHex(' '));
    }
    server.stop();
    // exists() follows the link and is false for a dangling one, so isSymLink() is needed to prove
    // that the link itself is gone.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    QVERIFY(server.slavePath().isEmpty());
}

QTEST_GUILESS_MAIN(TestSimKitPtyServer)
#include "tst_simkitptyserver.moc"
