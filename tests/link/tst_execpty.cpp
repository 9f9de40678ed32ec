// The test execution and breaker parameter services over the real stack
// (command link, serial register bus, Qt's Modbus RTU client) against the
// simulated kit on a pseudo-terminal, with real timers: one trip-band
// acquisition written to "tripBand.log", and one breaker-parameter read with
// every valid-option list.
#include "simkit/SimKitDevice.h"
#include "simkit/SimKitTestCommands.h"

#include "link/BreakerParamsMgr.h"
#include "link/TestExecutionMgr.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/breaker.h"
#include "records/tripBandLogger.h"
#include "support/KitConnection.h"

#include <QtTest>

#include <memory>

// Each test gets its own kit connection, but the temporary program folder lasts for the whole run,
// and so does any log file written into it.
class TestExecPty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void tripBandAcquisitionIsLogged();
    void breakerParametersWithEveryOptionList();

private:
    QTemporaryDir folder;
    std::unique_ptr<KitConnection> kit;
};

void TestExecPty::initTestCase()
{
    QVERIFY(folder.isValid());
    // This has to precede the tests, because the trip-band test expects the logger's file to lie
    // in this folder.
    ProgramPaths::setProgramFolder(folder.path());
}

void TestExecPty::cleanupTestCase()
{
    ProgramPaths::setProgramFolder(QString());
}

void TestExecPty::init()
{
    kit = std::make_unique<KitConnection>();
    QString error;
    // A failure here makes Qt Test skip the test function, so the tests can use the kit without
    // checking it.
    QVERIFY2(kit->start(&error), qPrintable(error));
}

void TestExecPty::cleanup()
{
    // Dropping the connection also drops the simulated kit's command history, so the counts in the
    // next test start from zero.
    kit.reset();
}

void TestExecPty::tripBandAcquisitionIsLogged()
{
    TestExecutionMgr *service = TestExecutionMgr::instance();
    QSignalSpy acquired(service, &TestExecutionMgr::tripBandDataAcquired);
    QSignalSpy failed(service, &TestExecutionMgr::handleFailedToComplete);
    QSignalSpy kitError(service, &TestExecutionMgr::errorAtTestkit);

    tripBandLogger *log = tripBandLogger::instance();
    QCOMPARE(log->fileSpec(), folder.filePath("tripBand.log"));
    log->setIsEnabled(true);

    breaker roadBreaker;
    roadBreaker.setIrVal(1.0f);
    roadBreaker.setIoVal(1.0f);
    // Asks for five points from 3.0 in steps of 0.2, that is 3.0, 3.2, 3.4, 3.6 and 3.8. The
    // product is narrowed to float, giving exactly the 0x3E4CCCCD expected in the request below.
    service->getTripBandDataPoints(roadBreaker, 5, 3.0f, float(roadBreaker.IrVal() * 0.2), 0xE000);
    // Any of the three outcomes ends the wait, so an error is reported by its own comparison
    // instead of by a ten-second time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!acquired.isEmpty() || !failed.isEmpty() || !kitError.isEmpty(), 10000);
    QCOMPARE(failed, QList<QList<QVariant>>{});
    QCOMPARE(kitError, QList<QList<QVariant>>{});
    log->logData(5, service->ieVals(), service->tdMinVals(), service->tdMaxVals());
    log->setIsEnabled(false);

    // What reached the kit: the header, the breaker, then the request itself.
    const QVector<quint16> block = kit->device().commandsReceived().last();
    // Four header registers, 43 for the breaker and six for the request make 53. The header's
    // second word, 52, counts the registers after the command id.
    QCOMPARE(block.size(), 53);
    QCOMPARE(block.mid(0, 4), (QVector<quint16>{309, 52, 1, 3}));
    // Each float takes two registers, high word first: 3.0f is 0x40400000.
    QCOMPARE(block.mid(47), (QVector<quint16>{0xE000, 5, 0x4040, 0x0000, 0x3E4C, 0xCCCD}));

    QFile file(log->fileSpec());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = AnsiCodec::toUnicode(file.readAll()).split(QStringLiteral("\r\n"));
    // Three heading lines and five data lines, plus the empty piece that split() leaves after the
    // final line break.
    QCOMPARE(lines.size(), 3 + 5 + 1);
    QVERIFY(lines[0].startsWith(QString(29, ' ') + "Logging started at: "));
    QVERIFY(lines[1].isEmpty() && lines[2].isEmpty() && lines[8].isEmpty());
    for (int i = 0; i < 5; ++i) {
        // The value is worked out in float because its text must match the logged line character
        // for character.
        const float ie = 3.0f + float(i) * 0.2f;
        // The expected times are computed from the running kit's scenario options, so they follow
        // that scenario and aren't fixed here.
        const auto [tdMin, tdMax] = SimKitTestCommands::tripBandTimes(kit->device().scenario().options, ie, 0xE000);
        QCOMPARE(service->ieVals()[i], ie);
        QCOMPARE(service->tdMaxVals()[i], tdMax);
        const QString expected = QString(29, ' ') + GenPurposeFormatRoutines::plainNumberText(ie) + '\t'
                                 + GenPurposeFormatRoutines::plainNumberText(tdMin) + '\t'
                                 + GenPurposeFormatRoutines::plainNumberText(tdMax).leftJustified(20);
        QCOMPARE(lines[3 + i], expected);
    }
}

void TestExecPty::breakerParametersWithEveryOptionList()
{
    BreakerParamsMgr service;
    QSignalSpy obtained(&service, &BreakerParamsMgr::dataObtained);
    QSignalSpy failed(&service, &BreakerParamsMgr::handleFailedToComplete);

    service.updateBreakerParameters(3);
    // This one request leads to 23 commands over real timers, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(!obtained.isEmpty() || !failed.isEmpty(), 20000);
    QCOMPARE(failed, QList<QList<QVariant>>{});
    QCOMPARE(obtained.first().first().toInt(), 3);

    // The parameter read, 20 slots, and a second sub-list for Ir and Ii.
    QCOMPARE(kit->device().commandsReceived().size(), 1 + 20 + 1 + 1);
    // The breaker at the trip unit: the built-in scenario's first file's.
    QCOMPARE(service.breaker().serialNum(), QStringLiteral("TU40872159"));
    QCOMPARE(service.breaker().InVal(), 1600.0f);
    QVERIFY(service.isHardwareConnected());

    QCOMPARE(service.validByteOptions(5), (QVector<quint8>{0, 2, 5}));
    QCOMPARE(service.validFloatOptions(6), (QVector<float>{800, 1600, 3200}));
    // The lists are compared element by element, so order counts; this one is not in numerical
    // order.
    QCOMPARE(service.validFloatOptions(14), (QVector<float>{-0.1f, -0.2f, 0.1f, 0.2f}));
    // Slots 8 and 15 have two sub-lists each, which accounts for the two extra commands counted
    // above.
    QCOMPARE(service.validListOptions(8),
             (QVector<QVector<float>>{{0.4f, 0.6f, 0.8f, 1.0f}, {0.5f, 0.7f, 0.9f}}));
    QCOMPARE(service.validFloatOptions(9), (QVector<float>{0.5f, 0.7f, 0.9f}));
    QCOMPARE(service.validListOptions(15), (QVector<QVector<float>>{{2, 4, 6}, {8, 10, 12}}));
    // A slot with a single sub-list still comes back as a list of lists, and costs no extra
    // command.
    QCOMPARE(service.validListOptions(17), (QVector<QVector<float>>{{0.2f, 0.4f}}));
    QCOMPARE(service.numValidOptions(18), 2);
    QCOMPARE(service.numValidOptions(19), 3);
}

QTEST_GUILESS_MAIN(TestExecPty)
#include "tst_execpty.moc"
