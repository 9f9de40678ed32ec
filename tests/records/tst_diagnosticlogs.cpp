// The time-stamped logs of the console's logging menu: their files, headers
// and records byte for byte, switching on and off, and the file errors each
// passes on (or, for the trace log, swallows).
#include "platform/ProgramPaths.h"
#include "records/AutoTestLogger.h"
#include "records/Logger.h"
#include "records/LoggerError.h"
#include "records/MaintenanceLogger.h"
#include "records/ManualTestLogger.h"
#include "records/SensorsLogger.h"
#include "records/SetPowerSrcLogger.h"
#include "records/SingLineAutTstLog.h"
#include "records/TripTestConfig.h"
#include "records/TripTestData.h"
#include "records/breaker.h"
#include "support/LogLines.h"

#include <QScopeGuard>
#include <QtTest>

#include <functional>

using Write = std::function<void()>;
// Q_DECLARE_METATYPE makes both types usable as QTest columns; without it addColumn() and QFETCH
// would not compile for them.
Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(HeaderedLogger *)

namespace {

// Every stamp of these tests shows this moment.
const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7));

using LogLines::fileContents;
using LogLines::stamped;

const QString kStarted = QStringLiteral("Logging started\r\n\r\n");

// Builds the reading that the manual and single-line logs take. Status is narrowed to 8 bits and
// the error code to 16 signed bits, so keep arguments inside those ranges.
TripTestData result(float tdActual, int status, int errorCode = 0)
{
    TripTestData data;
    data.setTdActual(tdActual);
    data.setStatus(quint8(status));
    data.setErrorCode(qint16(errorCode));
    return data;
}

TripTestConfig band(float tdMin, float tdMax)
{
    TripTestConfig cfg;
    cfg.setTdMin(tdMin);
    cfg.setTdMax(tdMax);
    return cfg;
}

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

// The loggers are singletons reached through instance(), so paths and switches set by one row are
// still there for the next. init() puts them back before each row, and a test that changes a log's
// file name has to restore it itself.
class TestDiagnosticLogs : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Every log of the menu with a record it writes and its header.
    static void eachLog()
    {
        QTest::addColumn<HeaderedLogger *>("log");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("header");
        QTest::addColumn<Write>("write");
        QTest::addColumn<bool>("recordsRaise");
        QTest::newRow("source set points") << static_cast<HeaderedLogger *>(SetPowerSrcLogger::instance())
                                           << "PwrSrc.log" << kStarted
                                           << Write([] { SetPowerSrcLogger::instance()->logData(1, 1, 0, "x"); })
                                           << true;
        QTest::newRow("sensors") << static_cast<HeaderedLogger *>(SensorsLogger::instance()) << "Sensors.log"
                                 << kStarted << Write([] { SensorsLogger::instance()->logData(25, 1, 0, 0); })
                                 << true;
        QTest::newRow("manual tests")
            << static_cast<HeaderedLogger *>(ManualTestLogger::instance()) << "mnltest.log" << kStarted
            << Write([] { ManualTestLogger::instance()->logData(1, 0x8000, result(1, 7)); }) << true;
        QTest::newRow("automatic tests, text")
            << static_cast<HeaderedLogger *>(AutoTestLogger::instance()) << "autotest.log" << kStarted
            << Write([] { AutoTestLogger::instance()->logDataString("x"); }) << true;
        // AutoTestLogger has a second row because logDataString() and logData() are separate ways
        // into the same file, and each has to respect the switch and pass on errors.
        QTest::newRow("automatic tests, band")
            << static_cast<HeaderedLogger *>(AutoTestLogger::instance()) << "autotest.log" << kStarted
            << Write([] { AutoTestLogger::instance()->logData("x", band(1, 2)); }) << true;
        QTest::newRow("event trace") << static_cast<HeaderedLogger *>(MaintenanceLogger::instance()) << "maint.log"
                                     << kStarted << Write([] { MaintenanceLogger::instance()->logData("x"); })
                                     << false;
        // Each title is padded to the width of its column: "In:" and 5 blanks make 8, "Io:" and 17
        // make 20, "Isd:" and 16 also make 20. The last title has no padding and is followed by an
        // empty line, as in the other headers.
        const QString titles =
            "In:" + blanks(5) + "TU Family-Type:" + blanks(12) + "Io:" + blanks(17) + "Ir:" + blanks(17) + "tr:"
            + blanks(17) + "Isd:" + blanks(16) + "Im:" + blanks(17) + "Tsd:" + blanks(16) + "Ii:" + blanks(17)
            + "Ig:" + blanks(17) + "tg:" + blanks(17) + "Sim I:" + blanks(9) + "td Min:" + blanks(8) + "td Max:"
            + blanks(8) + "td Act:" + blanks(8) + "Status:" + blanks(18) + "Fault Type:" + blanks(9)
            + "Breaker Family-Type:" + blanks(5) + "Standard:" + blanks(6) + "Rating:\r\n\r\n";
        QTest::newRow("automatic test rows")
            << static_cast<HeaderedLogger *>(SingLineAutTstLog::instance()) << "Trips.log" << titles
            << Write([] { SingLineAutTstLog::instance()->logData(breaker(), band(1, 2), result(1, 7), 0); })
            << true;
    }

    // init() resets just the logs listed here, so a log added to eachLog() must be added here too,
    // or its state would carry over between rows.
    static QList<HeaderedLogger *> allLogs()
    {
        return {SetPowerSrcLogger::instance(), SensorsLogger::instance(), ManualTestLogger::instance(),
                AutoTestLogger::instance(),    MaintenanceLogger::instance(), SingLineAutTstLog::instance()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The folder and the clock are set before any test slot runs, so that paths and stamps are
        // predictable from the first row on.
        ProgramPaths::setProgramFolder(dir.path());
        Logger::setNowForTests(kNow);
    }

    void cleanupTestCase()
    {
        // Both overrides are process-wide, so they are taken back once the last test is done.
        Logger::setNowForTests(std::nullopt);
        ProgramPaths::setProgramFolder(QString());
    }

    // Each test starts with every log off, at its own file, and the file gone.
    void init()
    {
        for (HeaderedLogger *log : allLogs()) {
            // Switched off before the path changes and the old file goes. The path is rebuilt from
            // the bare file name of the current one, so a name changed by an earlier test would
            // survive this step.
            log->setIsEnabled(false);
            log->setFileSpec(dir.filePath(QFileInfo(log->fileSpec()).fileName()));
            QFile::remove(log->fileSpec());
        }
    }

    void stampedWithTheInjectedClock()
    {
        // The fixed test locale writes the short date and the long time so.
        QCOMPARE(Logger::currentDateTimeText(), QStringLiteral("4 Mar 2026 05:06:07"));
    }

    void switching_data() { eachLog(); }

    // Emptied at every switch-on; the header only from off to on; off keeps
    // the file and drops every record.
    void switching()
    {
        QFETCH(HeaderedLogger *, log);
        QFETCH(QString, fileName);
        QFETCH(QString, header);
        QFETCH(Write, write);
        // Holds only while each log keeps its own file name, which is why fileErrors() puts the
        // name back.
        QCOMPARE(log->fileSpec(), dir.filePath(fileName));
        QVERIFY(!log->isEnabled());

        // While off, neither a record nor an explicit header may even create the file.
        write();
        log->logHeader();
        QVERIFY(!QFile::exists(log->fileSpec()));

        log->setIsEnabled(true);
        QCOMPARE(fileContents(log->fileSpec()), stamped(header));
        write();
        // Only growth is checked here, because the record text differs per log; records() compares
        // the exact bytes.
        QVERIFY(fileContents(log->fileSpec()).size() > stamped(header).size());

        // Setting true on a log that is already on still empties the file, but writes no header,
        // so the file has zero bytes until logHeader() is called.
        log->setIsEnabled(true);
        QCOMPARE(fileContents(log->fileSpec()), QByteArray());
        log->logHeader();
        QCOMPARE(fileContents(log->fileSpec()), stamped(header));

        log->setIsEnabled(false);
        write();
        log->logHeader();
        QCOMPARE(fileContents(log->fileSpec()), stamped(header));

        // The file already held one header. Finding exactly one again shows that it was emptied
        // before the new header was written; appending would have left two.
        log->setIsEnabled(true);
        QCOMPARE(fileContents(log->fileSpec()), stamped(header));
    }

    void fileErrors_data() { eachLog(); }

    // A path that cannot be written: switching on raises (and stays on), and
    // every later record raises too, except in the event trace, which must
    // never interrupt the test window.
    void fileErrors()
    {
        QFETCH(HeaderedLogger *, log);
        QFETCH(Write, write);
        QFETCH(bool, recordsRaise);
        // The log's own file again afterwards, however this test ends: the
        // next test checks the name it was given.
        const auto restore = qScopeGuard([log, own = log->fileSpec()] {
            // The guard copied the path into own when it was created, before the path below is
            // set. A failing check returns from the function early, and the guard still runs then.
            log->setIsEnabled(false);
            log->setFileSpec(own);
        });
        // No folder named "missing" is created in the temporary directory, so the file cannot be
        // opened for writing.
        log->setFileSpec(dir.filePath(QStringLiteral("missing/x.log")));
        try {
            log->setIsEnabled(true);
            QFAIL("switching on raised nothing");
        } catch (const LoggerError &e) {
            QCOMPARE(e.number(), 2000);
            QCOMPARE(e.source(), QStringLiteral("Logger.isEnabled"));
        }
        // The failed switch-on leaves the log enabled. The loop below depends on that, since a log
        // that is off would drop its records silently and raise nothing.
        QVERIFY(log->isEnabled());

        // Tries the log's own record and then the header. Both go through the same write path, so
        // both report Logger.logRecord as their source, not Logger.isEnabled.
        for (const Write &call : {write, Write([log] { log->logHeader(); })}) {
            bool raised = false;
            try {
                call();
            } catch (const LoggerError &e) {
                raised = true;
                QCOMPARE(e.number(), 2000);
                QCOMPARE(e.source(), QStringLiteral("Logger.logRecord"));
            }
            // Compared after the try block so that both outcomes are checked: an error that should
            // have come and one that should have been swallowed.
            QCOMPARE(raised, recordsRaise);
        }
        QVERIFY(!QFile::exists(log->fileSpec()));
    }

    void records_data()
    {
        QTest::addColumn<HeaderedLogger *>("log");
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("record");

        auto *power = SetPowerSrcLogger::instance();
        auto *sensors = SensorsLogger::instance();
        auto *manual = ManualTestLogger::instance();
        auto *automatic = AutoTestLogger::instance();
        auto *trace = MaintenanceLogger::instance();

        // Columns start at offsets 20, 30 and 40: 14 characters and 6 blanks, then twice 6
        // characters and 4 blanks. The last value has one decimal, so -0.0867 becomes -0.1.
        QTest::newRow("current source set point")
            << static_cast<HeaderedLogger *>(power)
            << Write([power] { power->logData(1.5f, 1.4987f, -0.0867f, "Current Source"); })
            << "Current Source" + blanks(6) + "1.5000" + blanks(4) + "1.4987" + blanks(4) + "-0.1";
        // The name is exactly 20 characters long, so the next value follows with no blank between.
        QTest::newRow("source name that fills its column exactly")
            << static_cast<HeaderedLogger *>(power)
            << Write([power] { power->logData(2, 2, 0, "Voltage Source (VAC)"); })
            << "Voltage Source (VAC)2.0000" + blanks(4) + "2.0000" + blanks(4) + "0.0";
        // Columns are fixed offsets, not widths added up. The 24-character name passes offset 20
        // and gets one blank; 1.5000 then ends at 31, past 30, and gets one blank; 1.4987 ends at
        // 38, so two blanks reach 40. The exact half 12.25 rounds away from zero to 12.3.
        QTest::newRow("source name past its column: kept whole, one blank")
            << static_cast<HeaderedLogger *>(power)
            << Write([power] { power->logData(1.5f, 1.4987f, 12.25f, "Current Source (bench 2)"); })
            << "Current Source (bench 2) 1.5000 1.4987  12.3";
        // Fahrenheit is derived from the Celsius argument: 25 * 9 / 5 + 32 = 77. Columns start at
        // 20, 40, 70 and 95.
        QTest::newRow("sensors at 25 C")
            << static_cast<HeaderedLogger *>(sensors)
            << Write([sensors] { sensors->logData(25, 1234, 1.23456f, 120.5f); })
            << "Temp (C): 25" + blanks(8) + "Temp (F): 77" + blanks(8) + "Trip Voltage(mV): 1234" + blanks(8)
                   + "Idc (Amps): 1.2346" + blanks(7) + "Vac (rms Volts): 120.5000";
        // 23 * 9 / 5 + 32 = 73.4, so the Fahrenheit value keeps a fraction when there is one and
        // has none at 77.
        QTest::newRow("sensors at 23 C, negative trip voltage")
            << static_cast<HeaderedLogger *>(sensors) << Write([sensors] { sensors->logData(23, -5, 0, 0); })
            << "Temp (C): 23" + blanks(8) + "Temp (F): 73.4" + blanks(6) + "Trip Voltage(mV): -5" + blanks(10)
                   + "Idc (Amps): 0.0000" + blanks(7) + "Vac (rms Volts): 0.0000";
        // -40 is the same on both scales. The nearest float to 123456789 is 123456792, and its
        // text makes the current field 26 characters in a 25-wide column, so one blank follows.
        QTest::newRow("sensors: current past its column")
            << static_cast<HeaderedLogger *>(sensors)
            << Write([sensors] { sensors->logData(-40, -2000000000, 123456789.0f, 2); })
            << "Temp (C): -40" + blanks(7) + "Temp (F): -40" + blanks(7) + "Trip Voltage(mV): -2000000000" + blanks(1)
                   + "Idc (Amps): 123456792.0000 Vac (rms Volts): 2.0000";
        // Band code 0x8000 is named "Long Time" and status 7 reads "Test Passed". The name takes
        // 20 characters, the current and the time 10 each.
        QTest::newRow("manual long time, passed")
            << static_cast<HeaderedLogger *>(manual)
            << Write([manual] { manual->logData(1200, 0x8000, result(0.25f, 7)); })
            << "Long Time" + blanks(11) + "1200" + blanks(6) + "0.25" + blanks(6) + "Test Passed";
        QTest::newRow("manual band code as a signed word")
            << static_cast<HeaderedLogger *>(manual)
            << Write([manual] { manual->logData(0.5f, qint16(0x1000), result(1.2345f, 8)); })
            << "Ground Fault" + blanks(8) + "0.5" + blanks(7) + "1.235" + blanks(5) + "Test Failed";
        // 0xE000 sets several band bits at once and matches no name, so the first column is 20
        // blanks. The whole time 1 is written "1." because the separator stays.
        QTest::newRow("manual overload: no band name")
            << static_cast<HeaderedLogger *>(manual)
            << Write([manual] { manual->logData(3.5f, 0xE000, result(1, 5)); })
            << blanks(20) + "3.5" + blanks(7) + "1." + blanks(8) + "Test Tripped";
        // Free text is neither padded nor altered: the tab and the non-ASCII degree sign have to
        // arrive as given.
        QTest::newRow("automatic free text")
            << static_cast<HeaderedLogger *>(automatic)
            << Write([automatic] { automatic->logDataString("Band 1\tstarted \u00B0"); })
            << "Band 1\tstarted \u00B0";
        // Times have three fixed decimals, so 0.0505 shows as 0.051. The title column is 20 wide
        // and the tdMin column 15.
        QTest::newRow("automatic band")
            << static_cast<HeaderedLogger *>(automatic)
            << Write([automatic] { automatic->logData("Short Time", band(0.0505f, 20.25f)); })
            << "Short Time" + blanks(10) + "tdMin: 0.051" + blanks(3) + "tdMax: 20.250";
        // The 24-character title passes offset 20 and gets one blank. tdMin then ends at 37, past
        // offset 35, so it too is followed by a single blank.
        QTest::newRow("automatic title past its column")
            << static_cast<HeaderedLogger *>(automatic)
            << Write([automatic] { automatic->logData("Instantaneous (repeat 2)", band(1, 2)); })
            << "Instantaneous (repeat 2) tdMin: 1.000 tdMax: 2.000";
        QTest::newRow("event trace")
            << static_cast<HeaderedLogger *>(trace)
            << Write([trace] { trace->logData("myTestExecMgr_statusObtained 3"); })
            << "myTestExecMgr_statusObtained 3";
    }

    // The header and one record, byte for byte.
    void records()
    {
        QFETCH(HeaderedLogger *, log);
        QFETCH(Write, write);
        QFETCH(QString, record);
        log->setIsEnabled(true);
        write();
        // The file is read while the log is still on, so a record has to be on disk by the time
        // the write returns.
        QCOMPARE(fileContents(log->fileSpec()), stamped(kStarted) + stamped(record));
    }
};

// Runs without a GUI application object. The moc include below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestDiagnosticLogs)
#include "tst_diagnosticlogs.moc"
