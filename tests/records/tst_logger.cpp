// The base log and the trip-band log: switching on and off, the record gap,
// the file errors they raise, and the point lines of a trip-band reply.
#include "link/TestExecutionMgr.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/Logger.h"
#include "records/LoggerError.h"
#include "records/breaker.h"
#include "records/tripBandLogger.h"
#include "support/KitReplyScript.h"

#include <QtTest>

#include <cstring>

namespace {

// Blanks that stand before the text of a record written without a time stamp. A line break inside
// a record is not followed by them.
const QString kGap(29, QLatin1Char(' '));

// Reads the raw bytes, without the Text flag, so that CR LF stays visible to the comparisons. A
// file that cannot be opened gives "<missing>", which keeps it apart from an existing but empty
// file, whose contents equal QByteArray().
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Delivers one trip-band reply of these points (Ie, tdMin, tdMax) to the
// shared test execution service.
void acquire(const QVector<std::array<float, 3>> &points)
{
    ScriptedRegisterBus bus;
    KitReplyScript kit(bus);
    // The reply starts with the number of points, then takes six registers a point: three singles
    // of two registers each. Two points make 1 + 2 * 6 = 13 registers.
    QVector<quint16> reply{quint16(points.size())};
    for (const auto &p : points) {
        // The reply carries tdMin, tdMax, Ie, while callers give their points as Ie, tdMin, tdMax,
        // hence the changed order of the indexes.
        for (float v : {p[1], p[2], p[0]}) {
            quint32 bits;
            // Copies the bit pattern of the single; a cast would convert the value instead. 1.5f
            // has the bits 0x3FC00000 and goes out high word first, as 0x3FC0 and 0x0000.
            std::memcpy(&bits, &v, 4);
            reply << quint16(bits >> 16) << quint16(bits);
        }
    }
    kit.setReply(309, reply);
    breaker b;
    // The spy has to be connected before the request, or a signal raised early would go unseen.
    QSignalSpy acquired(TestExecutionMgr::instance(), &TestExecutionMgr::tripBandDataAcquired);
    TestExecutionMgr::instance()->getTripBandDataPoints(b, int(points.size()), 1.0f, 0.2f, 0xE000);
    // wait() runs the event loop and counts only signals that arrive while it runs, here for at
    // most five seconds.
    QVERIFY(acquired.wait(5000));
    // Comes while bus and kit, both locals of this function, still exist.
    zentraPrCmdForm::instance()->unload();
}

// Logs the first numSamples points of the shared service's last reply, as
// the test window does.
void logReplyPoints(tripBandLogger *log, int numSamples)
{
    const TestExecutionMgr *service = TestExecutionMgr::instance();
    // The count travels apart from the three lists, so a test can ask for more points than the
    // last reply held.
    log->logData(numSamples, service->ieVals(), service->tdMinVals(), service->tdMaxVals());
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole test object and is deleted with it, so files written by one test
    // are still there for the next unless removed.
    QTemporaryDir dir;
    QString path;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The trip-band log is expected to put its file in this folder; see tripBandLogSwitching.
        ProgramPaths::setProgramFolder(dir.path());
        zentraPrCmdForm::setDelayOverrideForTests(0);
    }

    void cleanupTestCase()
    {
        // Both overrides are static state that outlives this object, so they are given back here.
        zentraPrCmdForm::setDelayOverrideForTests(std::nullopt);
        ProgramPaths::setProgramFolder(QString());
    }

    // Runs before each test function and each data row. The trip-band log is one shared object, so
    // a test that stopped at a failed check may have left it switched on.
    void init()
    {
        path = dir.filePath(QStringLiteral("test.log"));
        QFile::remove(path);
        tripBandLogger::instance()->setIsEnabled(false);
    }

    void logDataBeforeAnyReplyIsAnIndexError()
    {
        // Clears what the shared service holds, so the result does not depend on a reply delivered
        // earlier in the process.
        TestExecutionMgr::resetForTests();
        tripBandLogger *log = tripBandLogger::instance();
        log->setIsEnabled(true);
        try {
            logReplyPoints(log, 1);
            QFAIL("no error");
        } catch (const LoggerError &e) {
            QCOMPARE(e.number(), int(LoggerError::kSubscriptOutOfRange));
        }
        log->setIsEnabled(false);
    }

    void recordsAfterTheGap()
    {
        Logger log;
        log.setFileSpec(path);
        log.setIsEnabled(true);
        // Switching on the base log creates the file but writes no header into it; a file not
        // created would read as "<missing>".
        QCOMPARE(contents(path), QByteArray());
        log.logRecord(QStringLiteral("first"));
        log.logRecord(QStringLiteral("two\r\nlines"));
        log.logRecord(QString::fromUtf8("\u00DC \u20AC"));
        // The last record is spelled in bytes because the euro sign has no place in Latin-1, so
        // toLatin1() could not build it. The log writes Windows-1252, where it is 0x80.
        QCOMPARE(contents(path), (kGap + "first\r\n" + kGap + "two\r\nlines\r\n" + kGap).toLatin1()
                                     + QByteArray("\xDC \x80\r\n"));
    }

    void stampComesBeforeTheGap()
    {
        Logger log;
        log.setFileSpec(path);
        log.setDoTimeStampLogging(true);
        log.setIsEnabled(true);
        const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
        log.logRecord(QStringLiteral("stamped"));
        const QString line = QString::fromLatin1(contents(path));
        QVERIFY2(line.startsWith(today + QLatin1Char(' ')), qPrintable(line));
        QVERIFY(line.endsWith(QStringLiteral("stamped\r\n")));
        // kRecordColumn counts from one and indexOf from zero. The clock time is not compared;
        // only the date, the column and the blank before the text are.
        QCOMPARE(line.indexOf(QStringLiteral("stamped")), Logger::kRecordColumn - 1);
        QVERIFY(line.at(Logger::kRecordColumn - 2) == QLatin1Char(' '));
    }

    void offWritesNothing_data()
    {
        QTest::addColumn<QString>("fileSpec");
        QTest::newRow("valid path") << "test.log";
        QTest::newRow("empty path") << "";
        QTest::newRow("a folder that does not exist") << "missing/test.log";
    }

    void offWritesNothing()
    {
        QFETCH(QString, fileSpec);
        Logger log;
        // An empty spec is handed on empty; joined to the folder it would become a path.
        log.setFileSpec(fileSpec.isEmpty() ? QString() : dir.filePath(fileSpec));
        log.logRecord(QStringLiteral("never"));
        QVERIFY(!QFile::exists(path));
        // Second half: switching on creates the empty file, and after switching off the record
        // must leave it empty.
        log.setFileSpec(path);
        log.setIsEnabled(true);
        log.setIsEnabled(false);
        log.logRecord(QStringLiteral("never"));
        QCOMPARE(contents(path), QByteArray());
    }

    void fileErrors_data()
    {
        QTest::addColumn<QString>("fileSpec");
        QTest::newRow("empty path") << QString();
        QTest::newRow("a folder that does not exist") << dir.filePath("missing/x.log");
        QTest::newRow("the path is a folder") << dir.path();
        QTest::newRow("read-only folder") << dir.filePath("readonly/x.log");
    }

    // Switching on fails, the switch stays on, and every record fails too.
    void fileErrors()
    {
        QFETCH(QString, fileSpec);
        if (QTest::currentDataTag() == QLatin1String("read-only folder")) {
            const QString folder = dir.filePath("readonly");
            QVERIFY(QDir().mkpath(folder));
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            QFile probe(folder + "/probe");
            // Some accounts and systems let a program write here in spite of the permissions. The
            // error could then not be provoked, so the row is skipped rather than failed.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("running with rights that write into read-only folders");
            }
        }
        Logger log;
        log.setFileSpec(fileSpec);
        // Each string picks the action and is also the source expected in its error. Switching on
        // comes first, because the record can only fail while the switch is on.
        for (const QString &source : {QStringLiteral("Logger.isEnabled"), QStringLiteral("Logger.logRecord")}) {
            try {
                if (source == QLatin1String("Logger.isEnabled"))
                    log.setIsEnabled(true);
                else
                    log.logRecord(QStringLiteral("lost"));
                QFAIL("no error");
            } catch (const LoggerError &e) {
                QCOMPARE(e.number(), 2000);
                QCOMPARE(e.source(), source);
            }
            QVERIFY(log.isEnabled());
        }
    }

    void tripBandLogSwitching()
    {
        tripBandLogger *log = tripBandLogger::instance();
        QCOMPARE(log->fileSpec(), dir.filePath("tripBand.log"));
        log->setIsEnabled(true);
        const QString header = QString::fromLatin1(contents(log->fileSpec()));
        const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
        QVERIFY2(header.startsWith(kGap + "Logging started at: " + today + " "), qPrintable(header));
        QVERIFY(header.endsWith("\r\n\r\n\r\n"));
        // One line end closes the header line and two make blank lines. With exactly three, all at
        // the end, the header text has no break of its own.
        QCOMPARE(header.count("\r\n"), 3);

        // On again while on: emptied, no header.
        log->setIsEnabled(true);
        QCOMPARE(contents(log->fileSpec()), QByteArray());
        QVERIFY(log->isEnabled());

        // Off keeps what was written; records while off are dropped.
        log->logHeader();
        const QByteArray written = contents(log->fileSpec());
        log->setIsEnabled(false);
        log->logHeader();
        // The same call raises an index error when the log is on and no reply has come, as in
        // logDataBeforeAnyReplyIsAnIndexError; switched off, it returns quietly.
        logReplyPoints(log, 1);
        QCOMPARE(contents(log->fileSpec()), written);
    }

    void pointLines_data()
    {
        QTest::addColumn<float>("ie");
        QTest::addColumn<float>("tdMin");
        QTest::addColumn<float>("tdMax");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("line");
        // tdMax is padded with blanks to 20 characters: "1.5" takes 17, and "1.234567E+20" in the
        // last row takes 8. Ie and tdMin are not padded and end in a tab.
        QTest::newRow("1.2 / 0.0345 / 1.5") << 1.2f << 0.0345f << 1.5f << "." << "1.2\t0.0345\t1.5" + QString(17, ' ');
        QTest::newRow("whole numbers") << 3.0f << 10.0f << 200.0f << "." << "3\t10\t200" + QString(17, ' ');
        QTest::newRow("regional comma") << 1.2f << 0.0345f << 1.5f << "," << "1,2\t0,0345\t1,5" + QString(17, ' ');
        QTest::newRow("tdMax in exponent form")
            << 1.0f << 2.0f << 1.234567e20f << "." << "1\t2\t1.234567E+20" + QString(8, ' ');
    }

    void pointLines()
    {
        QFETCH(float, ie);
        QFETCH(float, tdMin);
        QFETCH(float, tdMax);
        QFETCH(QString, separator);
        QFETCH(QString, line);
        GenPurposeFormatRoutines::setDecimalSeparatorForTests(separator);
        const QString got = tripBandLogger::pointLine(ie, tdMin, tdMax);
        // Cleared before the comparison, since a failed QCOMPARE returns at once and would leave
        // the separator set for later tests.
        GenPurposeFormatRoutines::setDecimalSeparatorForTests(std::nullopt);
        QCOMPARE(got, line);
    }

    void logDataWritesThePointsOfTheLastReply()
    {
        acquire({{1.2f, 0.0345f, 1.5f}, {1.4f, 0.02f, 1.25f}});
        tripBandLogger *log = tripBandLogger::instance();
        log->setIsEnabled(true);
        log->setIsEnabled(true); // drop the header
        logReplyPoints(log, 2);
        const QByteArray expected = (kGap + "1.2\t0.0345\t1.5" + QString(17, ' ') + "\r\n" + kGap + "1.4\t0.02\t1.25"
                                     + QString(16, ' ') + "\r\n")
                                        .toLatin1();
        QCOMPARE(contents(log->fileSpec()), expected);

        // More points than the reply had: the lines it has, then the error.
        log->setIsEnabled(true);
        QVERIFY_THROWS_EXCEPTION(LoggerError, logReplyPoints(log, 3));
        QCOMPARE(contents(log->fileSpec()), expected);
        log->setIsEnabled(false);
    }

    // The caller hands the three lists over: the shortest bounds the lines.
    void logDataStopsAtTheShortestList_data()
    {
        QTest::addColumn<QVector<float>>("ie");
        QTest::addColumn<QVector<float>>("tdMin");
        QTest::addColumn<QVector<float>>("tdMax");
        const QVector<float> two{1, 2};
        const QVector<float> one{1};
        QTest::newRow("Ie short") << one << two << two;
        QTest::newRow("tdMin short") << two << one << two;
        QTest::newRow("tdMax short") << two << two << one;
    }

    void logDataStopsAtTheShortestList()
    {
        QFETCH(QVector<float>, ie);
        QFETCH(QVector<float>, tdMin);
        QFETCH(QVector<float>, tdMax);
        tripBandLogger *log = tripBandLogger::instance();
        log->setIsEnabled(true);
        log->setIsEnabled(true); // drop the header
        QVERIFY_THROWS_EXCEPTION(LoggerError, log->logData(2, ie, tdMin, tdMax));
        // Two points are asked for, but one list ends after the first. In each row the point
        // complete in all three lists is written, and nothing of the second before the error.
        QCOMPARE(contents(log->fileSpec()), (kGap + "1\t1\t1" + QString(19, ' ') + "\r\n").toLatin1());
        log->setIsEnabled(false);
    }
};

// Needs no display, yet still creates the application object whose event loop acquire() waits in.
QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
