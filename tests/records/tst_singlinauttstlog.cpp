// The one-row-per-test log of automatic trip tests: each field at its
// column, settings outside the breaker's mask left empty, names from the
// strings database, and fields too long for their column kept whole.
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/Logger.h"
#include "records/SingLineAutTstLog.h"
#include "records/TripTestConfig.h"
#include "records/TripTestData.h"
#include "records/breaker.h"
#include "support/LogLines.h"
#include "support/StringsDbFile.h"

#include <QtTest>

#include <functional>
#include <utility>

using Change = std::function<void(breaker &, TripTestConfig &, TripTestData &, int &)>;
using Fields = QList<std::pair<int, QString>>;
// QTest keeps data columns as QVariant values, so both aliases need a metatype before addColumn
// and QFETCH can use them.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Fields)

namespace {

using LogLines::fileContents;
using LogLines::stamped;

// Each text blank-padded up to the column of the next; the last as it is.
QString row(const Fields &fields)
{
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        // The pad width is the distance to the next column: "400" at 0 with the next field at 8
        // gets five blanks. leftJustified does not cut here, so a text longer than its gap stays
        // whole and shifts what follows. An empty text still fills its gap with blanks.
        text += last ? fields[i].second
                     : fields[i].second.leftJustified(fields[i + 1].first - fields[i].first, QLatin1Char(' '));
    }
    return text;
}

// The row of the test below with some fields replaced.
Fields typical(const Fields &changed = {})
{
    // The amperes follow from the settings made in rows(): Io is 0.8 x 400 = 320 A, and Ir, Isd
    // and Im multiply that 320 A (6 x 320 = 1920, 8 x 320 = 2560), while Ii and Ig multiply In
    // itself (10 x 400 = 4000, 0.5 x 400 = 200).
    Fields fields{
        {0, "400"},
        {8, "Micro"},
        {22, "T0"},
        {35, "0.8   (320 A)"},
        {55, "1.   (320 A)"},
        {75, "4. s"},
        {95, "6.   (1920 A)"},
        {115, "8.   (2560 A)"},
        {135, "0.2 s  On"},
        {155, "10.   (4000 A)"},
        {175, "0.5   (200 A)"},
        {195, "0.1 s  Off"},
        {215, "1200"},
        {230, "10.000"},
        {245, "20.500"},
        {260, "15.250 s"},
        {275, "Test Passed"},
        {300, "Long Time"},
        {320, "FamA"},
        {330, "TypeA"},
        {345, "IEC"},
        {360, "50 kA"},
    };
    // Fields are matched by column number; a change whose column is not in the list has no effect,
    // so columns must be spelled exactly as above.
    for (const auto &[column, text] : changed) {
        for (auto &field : fields) {
            if (field.first == column)
                field.second = text;
        }
    }
    return fields;
}

} // namespace

class TestSingLineAutTstLog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Puts the strings service into a known state: the old file goes first, and the service is
    // reset only once the new file is in place, so that the next instance() reflects it. With
    // complete false no file is left and isFull() must be false.
    void loadStrings(bool complete)
    {
        const QString path = ProgramPaths::filePath(QStringLiteral("str.db"));
        QFile::remove(path);
        if (complete) {
            // Codes in the breaker are zero-based positions in these lists, so family 1 is
            // "LongFamilyName12". The kit error text is the exception: it is looked up by code 42,
            // passed to write() below.
            const std::array<QStringList, 9> sets = {
                QStringList{"FamA", "LongFamilyName12"},
                QStringList{"TypeA"},
                QStringList{"IEC"},
                QStringList{"50 kA"},
                QStringList{"T0"},
                QStringList{"Micro"},
                QStringList{"None"},
                QStringList{"Kit overtemperature during injection"},
                QStringList{"SIT"},
            };
            QVERIFY(StringsDbFile::write(path, sets, {42}));
        }
        testkitStringMgr::resetForTests();
        QCOMPARE(testkitStringMgr::instance()->isFull(), complete);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        ProgramPaths::setProgramFolder(dir.path());
        // With the clock fixed, the stamp that starts a row is the same on every run and the whole
        // file can be compared as text.
        Logger::setNowForTests(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        loadStrings(true);
        SingLineAutTstLog::instance()->setFileSpec(dir.filePath(QStringLiteral("Trips.log")));
    }

    void cleanupTestCase()
    {
        // The log, the clock, the program folder and the strings service are process-wide, so each
        // is put back before the temporary folder disappears with this object.
        SingLineAutTstLog::instance()->setIsEnabled(false);
        Logger::setNowForTests(std::nullopt);
        ProgramPaths::setProgramFolder(QString());
        testkitStringMgr::resetForTests();
    }

    void rows_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Fields>("fields");
        QTest::newRow("every setting in the mask") << Change([](breaker &, TripTestConfig &, TripTestData &, int &) {})
                                                   << typical();
        // 0xC000 has just the two top bits set, for Io and Ir; the seven other settings keep their
        // values in the breaker but must print as blanks.
        QTest::newRow("only Io and Ir in the mask")
            << Change([](breaker &b, TripTestConfig &, TripTestData &, int &) { b.setProtectionParamsMask(0xC000); })
            << typical({{75, ""}, {95, ""}, {115, ""}, {135, ""}, {155, ""}, {175, ""}, {195, ""}});
        // Without In there is no base for amperes, so the current settings lose their brackets,
        // while the times in columns 75, 135 and 195 stay as they were.
        QTest::newRow("In unknown: multipliers alone")
            << Change([](breaker &b, TripTestConfig &, TripTestData &, int &) { b.setInVal(-1.0f); })
            << typical({{0, "Unknown"}, {35, "0.8"}, {55, "1."}, {95, "6."}, {115, "8."}, {155, "10."}, {175, "0.5"}});
        QTest::newRow("unknown settings and codes")
            << Change([](breaker &b, TripTestConfig &, TripTestData &, int &) {
                   // An unknown Io also takes the amperes from Ir, Isd and Im, which are multiples
                   // of it; Ii and Ig depend on In alone and keep theirs.
                   b.setIoVal(-1.0f);
                   b.setTgVal(-1.0f);
                   b.setTripUnitFamily(255);
                   b.setRating(255);
               })
            << typical({{8, "Unknown"}, {35, "Unknown"}, {55, "1."}, {95, "6."}, {115, "8."}, {195, "Unknown"},
                        {360, "Unknown"}});
        // 0.3 A would round to 0, and the field is left blank instead of showing a zero current.
        QTest::newRow("test current below one half: empty field")
            << Change([](breaker &, TripTestConfig &cfg, TripTestData &, int &) { cfg.setIrms(0.3f); })
            << typical({{215, ""}});
        QTest::newRow("instantaneous")
            << Change([](breaker &, TripTestConfig &, TripTestData &, int &type) { type = 2; })
            << typical({{300, "Instantaneous"}});
        QTest::newRow("band index outside 0 to 3: empty field")
            << Change([](breaker &, TripTestConfig &, TripTestData &, int &type) { type = 7; })
            << typical({{300, ""}});
        // mid(0, 18) keeps the fields up to column 300. The 16-character name overruns its 10
        // columns, so one blank and "TypeA" follow it, ending at 342, and the standard is back in
        // place at 345.
        QTest::newRow("breaker family past its column: kept whole, one blank")
            << Change([](breaker &b, TripTestConfig &, TripTestData &, int &) { b.setBreakerFamily(1); })
            << Fields(typical().mid(0, 18)
                      << Fields{{320, "LongFamilyName12 TypeA"}, {345, "IEC"}, {360, "50 kA"}});
        QTest::newRow("kit error text past the status column")
            << Change([](breaker &, TripTestConfig &, TripTestData &result, int &) {
                   // Status 10 makes the row show the text of the error code instead of a result.
                   // Its 36 characters run from 275 to 311, past column 300, so "Long Time" and
                   // "FamA" each follow after one blank and end at 326; "TypeA" can then stand at
                   // 330 again.
                   result.setStatus(10);
                   result.setErrorCode(42);
               })
            << Fields(typical().mid(0, 16)
                      << Fields{{275, "Kit overtemperature during injection Long Time FamA"},
                                {330, "TypeA"},
                                {345, "IEC"},
                                {360, "50 kA"}});
    }

    void rows()
    {
        QFETCH(Change, change);
        QFETCH(Fields, fields);
        breaker b;
        b.setInVal(400);
        b.setTripUnitFamily(0);
        b.setTripUnitType(0);
        b.setProtectionParamsMask(qint16(0xFFC0));
        b.setIoVal(0.8f);
        b.setIrVal(1);
        b.setTrVal(4);
        b.setIsdVal(6);
        b.setImVal(8);
        // The sign carries the On or Off part: -0.2 prints as "0.2 s  On", while the positive Tg
        // of 0.1 prints as "0.1 s  Off".
        b.setTsdVal(-0.2f);
        b.setIiVal(10);
        b.setIgVal(0.5f);
        b.setTgVal(0.1f);
        b.setBreakerFamily(0);
        b.setBreakerType(0);
        b.setStandard(0);
        b.setRating(0);
        TripTestConfig cfg;
        cfg.setIrms(1200);
        cfg.setTdMin(10);
        cfg.setTdMax(20.5f);
        TripTestData result;
        result.setTdActual(15.25f);
        result.setStatus(7);
        int type = 0;
        // Applied after the defaults, so a case states only what differs from the typical row.
        change(b, cfg, result, type);

        SingLineAutTstLog *log = SingLineAutTstLog::instance();
        log->setIsEnabled(true);
        log->setIsEnabled(true); // emptied, without the titles
        log->logData(b, cfg, result, type);
        QCOMPARE(fileContents(log->fileSpec()), stamped(row(fields)));
    }

    // Without every name the row would be misleading: the line holds only
    // the stamp and the gap.
    void incompleteStringsGiveAnEmptyRow()
    {
        loadStrings(false);
        SingLineAutTstLog *log = SingLineAutTstLog::instance();
        log->setIsEnabled(true);
        log->setIsEnabled(true);
        breaker b;
        b.setInVal(400);
        log->logData(b, TripTestConfig(), TripTestData(), 0);
        // In is known here and would fill column 0 with "400"; expecting nothing after the stamp
        // shows that the whole row is dropped, not just the names.
        QCOMPARE(fileContents(log->fileSpec()), stamped(QString()));
        loadStrings(true);
    }
};

QTEST_GUILESS_MAIN(TestSingLineAutTstLog)
#include "tst_singlinauttstlog.moc"
