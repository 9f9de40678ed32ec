// Line rules of "TabFile.txt": unknown values, delay texts, rounding to n
// places from the float's binary value, manual files and absent bands.
#include "app/TripTestDataView.h"
#include "console/mainForm.h"
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/tripBandLogger.h"
#include "support/KitConnection.h"
#include "records/TkStoredTestFileData.h"
#include "support/ModalDriver.h"
#include "support/StringsDbFile.h"
#include "testing/performTestForm.h"

#include <QMessageBox>
#include <QtTest>

#include <functional>

namespace {

using Setup = std::function<void(TkStoredTestFileData &)>;

// Gives what follows the key and its tab in the first matching line: "InVal" in "InVal\t1250.5"
// gives "1250.5". Matching the tab as well keeps a key from hitting a longer one that starts the
// same. "<missing>" tells an absent line from one with an empty value.
QString valueOf(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines)
        if (line.startsWith(key + QLatin1Char('\t')))
            return line.mid(key.size() + 1);
    return QStringLiteral("<missing>");
}

} // namespace

// Allows a function as a data column; it must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestTabDelimitedReport : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests here, so one that points the program folder elsewhere has to set it
    // back.
    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        mainForm::registerWithTestWindow();
        ProgramPaths::setProgramFolder(folder.path());
        // filePath() builds on the program folder, so this has to come after setProgramFolder().
        tripBandLogger::instance()->setFileSpec(ProgramPaths::filePath(QStringLiteral("tripBand.log")));
        QVERIFY(StringsDbFile::installTwoPerSet());
    }

    void cleanupTestCase() { ProgramPaths::setProgramFolder(QString()); }

    void line_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // Wraps a change to the breaker alone as a Setup for the whole record. f is captured by
        // value, because it is called only later, in line().
        const auto b = [](std::function<void(breaker &)> f) {
            return Setup([f](TkStoredTestFileData &d) { f(d.theBreaker()); });
        };
        // The setup does nothing, so this shows how a field nobody has set is reported: the key
        // stays and the value is empty.
        QTest::newRow("poles unknown") << b([](breaker &) {}) << "Number of Poles:" << "";
        QTest::newRow("poles known") << b([](breaker &x) { x.setNumPoles(4); }) << "Number of Poles:" << "4";
        QTest::newRow("hardware version unknown") << b([](breaker &) {}) << "Hardware Version:" << "";
        QTest::newRow("firmware to 3 places") << b([](breaker &x) { x.setFwVersion(3.14159f); }) << "Firmware Version:" << "3.142";
        QTest::newRow("family text") << b([](breaker &x) { x.setBreakerFamily(1); }) << "Breaker Family:" << "S1 one";
        // The installed set has no text for code 7. A family that was never set also gives
        // "Unknown", unlike idmtlVal below, which is then empty.
        QTest::newRow("family not in the set") << b([](breaker &x) { x.setBreakerFamily(7); }) << "Breaker Family:" << "Unknown";
        QTest::newRow("family unknown code") << b([](breaker &) {}) << "Breaker Family:" << "Unknown";
        // The installed texts name their set, so reading a code from the wrong set would show in
        // the value.
        QTest::newRow("rating from set 4") << b([](breaker &x) { x.setRating(0); }) << "Interrupt Rating:" << "S4 zero";
        QTest::newRow("standard from set 3") << b([](breaker &x) { x.setStandard(1); }) << "Standard:" << "S3 one";
        QTest::newRow("trip unit family from set 6") << b([](breaker &x) { x.setTripUnitFamily(0); }) << "Trip Unit Family:" << "S6 zero";
        QTest::newRow("trip unit type from set 5") << b([](breaker &x) { x.setTripUnitType(1); }) << "Trip Unit Type:" << "S5 one";
        QTest::newRow("comm type from set 7") << b([](breaker &x) { x.setCommType(1); }) << "Comm Type:" << "S7 one";
        QTest::newRow("idmtl unknown is empty") << b([](breaker &) {}) << "idmtlVal" << "";
        QTest::newRow("idmtl from set 9") << b([](breaker &x) { x.setIdmtlVal(0); }) << "idmtlVal" << "S9 zero";
        // Only the leading blanks go; the one at the end stays.
        QTest::newRow("serial without leading spaces") << b([](breaker &x) { x.setSerialNum(QStringLiteral("  AB 12 ")); }) << "Serial Number:" << "AB 12 ";
        QTest::newRow("serial of spaces only") << b([](breaker &x) { x.setSerialNum(QStringLiteral("   ")); }) << "Serial Number:" << "";
        QTest::newRow("In plain") << b([](breaker &x) { x.setInVal(1250.5f); }) << "InVal" << "1250.5";
        QTest::newRow("In unknown") << b([](breaker &) {}) << "InVal" << "";
        QTest::newRow("Io plain keeps 7 digits") << b([](breaker &x) { x.setIoVal(0.123456789f); }) << "IoVal" << "0.1234568";
        // 0.125 is exact in binary: the half goes to the even digit.
        QTest::newRow("Ir exact half to even") << b([](breaker &x) { x.setIrVal(0.125f); }) << "IrVal" << "0.12";
        // As a float this is about 0.135000005, so it is no tie and rounds up.
        QTest::newRow("Ir 0.135 lies above the half") << b([](breaker &x) { x.setIrVal(0.135f); }) << "IrVal" << "0.14";
        // As a float this is about 2.67499995, so it rounds down although the decimal text looks
        // like a tie.
        QTest::newRow("Ir 2.675 lies below the half") << b([](breaker &x) { x.setIrVal(2.675f); }) << "IrVal" << "2.67";
        // 12.25 is exact in binary, so the tie goes to the even digit 2.
        QTest::newRow("Ii to 1 place") << b([](breaker &x) { x.setIiVal(12.25f); }) << "IiVal" << "12.2";
        // Trailing zeros are dropped: 0.4 and not 0.40.
        QTest::newRow("Ig to 2 places") << b([](breaker &x) { x.setIgVal(0.4f); }) << "IgVal" << "0.4";
        // Unknown has to be decided on the stored value before rounding. This one rounds to -1.00
        // and prints as "-1", yet it must not be reported as empty.
        QTest::newRow("near -1 is a value") << b([](breaker &x) { x.setIgVal(-0.999999f); }) << "IgVal" << "-1";
        QTest::newRow("tsd 0 is on") << b([](breaker &x) { x.setTsdVal(0.0f); }) << "tsdVal" << "0 ON";
        // The sign carries the switch state: zero or below is ON, above zero is OFF, and the
        // number is printed without its sign.
        QTest::newRow("tsd -0.3 is on") << b([](breaker &x) { x.setTsdVal(-0.3f); }) << "tsdVal" << "0.3 ON";
        QTest::newRow("tsd positive is off") << b([](breaker &x) { x.setTsdVal(0.4f); }) << "tsdVal" << "0.4 OFF";
        QTest::newRow("tsd unknown") << b([](breaker &) {}) << "tsdVal" << "";
        // Rounding to one place comes with the ON/OFF suffix: the tie 0.25 goes to 0.2, and the
        // positive sign gives OFF.
        QTest::newRow("tg exact half to even") << b([](breaker &x) { x.setTgVal(0.25f); }) << "TgVal" << "0.2 OFF";
        QTest::newRow("Im plain") << b([](breaker &x) { x.setImVal(10.0f); }) << "ImVal" << "10";
        QTest::newRow("tr plain") << b([](breaker &x) { x.setTrVal(0.5f); }) << "TrVal" << "0.5";

        // Fills the set at index 2, which the "Short Test" lines report. Test type, band mask and
        // actual time vary by row, while the rest is fixed, so a value missing from the report was
        // left out by the report and not by the record.
        const auto band = [](qint16 type, qint16 mask, float actual) {
            return Setup([=](TkStoredTestFileData &d) {
                d.setTestType(type);
                d.setTripTestsMask(mask);
                d.tripTestCfgSet(2).setIrms(1234.567f);
                d.tripTestCfgSet(2).setTdMin(0.125f);
                // Also a tie at two places, but here the even digit lies above: 0.375 gives 0.38,
                // where 0.125 gives 0.12.
                d.tripTestCfgSet(2).setTdMax(0.375f);
                d.tripTestDataSet(2).setTdActual(actual);
                d.tripTestDataSet(2).setStatus(7);
            });
        };
        QTest::newRow("automatic current") << band(1, 0x4000, 0.2f) << "Short Test Current" << "1234.57";
        QTest::newRow("automatic min") << band(1, 0x4000, 0.2f) << "Short Test Min Time" << "0.12";
        QTest::newRow("automatic max") << band(1, 0x4000, 0.2f) << "Short Test Max Time" << "0.38";
        // A manual file leaves out the time limits even though the record holds them; the actual
        // time is still reported.
        QTest::newRow("manual min is empty") << band(0, 0x4000, 0.2f) << "Short Test Min Time" << "";
        QTest::newRow("manual max is empty") << band(0, 0x4000, 0.2f) << "Short Test Max Time" << "";
        QTest::newRow("manual actual") << band(0, 0x4000, 0.2f) << "Short Test Actual Time" << "0.2";
        QTest::newRow("actual unknown") << band(1, 0x4000, -1.0f) << "Short Test Actual Time" << "";
        // The status does not depend on the actual time, which is unknown in this row.
        QTest::newRow("status") << band(1, 0x4000, -1.0f) << "Short Test Status" << "Test Passed";
        // The cast gives -32768, which has only the top bit set. The Short band's bit 0x4000 is
        // clear, so its values stay out although the record has them.
        QTest::newRow("band bit clear") << band(1, qint16(0x8000), 0.2f) << "Short Test Current" << "";
        QTest::newRow("band bit clear status") << band(1, qint16(0x8000), 0.2f) << "Short Test Status" << "";
        QTest::newRow("test type") << band(0, 0, 0) << "Test_Type" << "MANUAL";
        // Automatic is not just the value 1: -1 counts as well.
        QTest::newRow("test type automatic") << band(-1, 0, 0) << "Test_Type" << "AUTOMATIC";
    }

    void line()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TkStoredTestFileData data;
        setup(data);
        const QStringList lines = TripTestDataView::tabDelimitedReportLines(data);
        // The number of lines is the same for every setup, because unknown values and absent bands
        // keep their keys.
        QCOMPARE(lines.size(), 44);
        QCOMPARE(valueOf(lines, key), value);
    }

    void emptyMaskGivesTwentyBareKeys()
    {
        TkStoredTestFileData data;
        // An automatic type, so the empty time limits come from the mask and not from the rule for
        // manual files.
        data.setTestType(1);
        data.setTripTestsMask(0);
        const QStringList lines = TripTestDataView::tabDelimitedReportLines(data);
        // The band lines are the last twenty, 24 to 43. One tab, standing at the very end, means a
        // key without a value.
        for (int i = 24; i < 44; ++i)
            QVERIFY2(lines[i].endsWith(QLatin1Char('\t')) && lines[i].count(QLatin1Char('\t')) == 1, qPrintable(lines[i]));
        QCOMPARE(lines[24], QStringLiteral("Long Test Current\t"));
        QCOMPARE(lines[43], QStringLiteral("GF Test Status\t"));
    }

    void fileIsWindows1252WithCrLf()
    {
        // The test window that follows the report needs a kit to end its run.
        KitConnection kit(KitConnection::InMemory);
        QVERIFY(kit.start());
        TkStoredTestFileData data;
        // The two characters tell the encodings apart: Windows-1252 has one byte for each, E9 and
        // 80, while Latin-1 has no euro sign and UTF-8 needs several bytes for both.
        data.setNameAtTestkit(QStringLiteral("Caf\u00E9 \u20AC1"));
        TripTestDataView view;
        view.createTabDelimitedReport(data);
        QFile file(ProgramPaths::filePath(QStringLiteral("TabFile.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The literal is split after \x80 because a hex escape would otherwise take in the digit
        // 1. The record's test type was never set and is reported as MANUAL.
        QVERIFY(bytes.startsWith("VRNL_file\tCaf\xE9 \x80" "1\r\nTest_Type\tMANUAL\r\n"));
        QVERIFY(bytes.endsWith("GF Test Status\t\r\n"));
        QCOMPARE(bytes.count("\r\n"), 44);
        // Equal counts of line feeds and CR LF pairs mean that no line ends in a bare line feed.
        QCOMPARE(bytes.count('\n'), 44);
    }

    // A report that cannot be written is said so, and the road goes no
    // further. A folder in the file's place refuses the write even to root.
    void unwritableReportPathEndsTheRoad()
    {
        QDir(folder.path()).mkdir(QStringLiteral("blocked"));
        ProgramPaths::setProgramFolder(folder.path() + QStringLiteral("/blocked"));
        QDir(folder.path() + QStringLiteral("/blocked")).mkdir(QStringLiteral("TabFile.txt"));
        // Taken beforehand because the test window is a shared instance whose count may already
        // include showings by other tests.
        const int shownBefore = performTestForm::instance()->timesShown();
        ModalDriver driver(5000);
        driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("TabFile.txt"));
        TkStoredTestFileData data;
        TripTestDataView view;
        view.createTabDelimitedReport(data);
        // Put back before the checks, since a failing one returns at once and would leave later
        // tests in the blocked folder.
        ProgramPaths::setProgramFolder(folder.path());
        QVERIFY(driver.allHandled());
        // value(0) gives an empty string when no box was seen, where at(0) would be out of range.
        QVERIFY(driver.messageTexts.value(0).startsWith(QStringLiteral("An error occurred while attempting to save the file.")));
        QCOMPARE(performTestForm::instance()->timesShown(), shownBefore);
    }
};

QTEST_MAIN(TestTabDelimitedReport)
#include "tst_tabdelimitedreport.moc"
