/*
 * Writes automatic trip tests as table rows. headerRecord supplies the titles and logData the
 * rows, and both go through Logger::columnRecord with the same column numbers, so a column moved
 * in one must be moved in the other. Each row joins values from the breaker, the test's
 * configuration and its results with names looked up by code. Settings the breaker does not have
 * stay blank, so the later columns keep their places.
 */
#include "records/SingLineAutTstLog.h"

#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/StringsDatabase.h"
#include "records/TripTestConfig.h"
#include "records/TripTestData.h"
#include "records/breaker.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <iterator>

namespace {

// Passed to breaker::codeText to choose the list in which a code is looked up; a changed number
// would print a name of another kind.
enum StringSet : int {
    kBreakerFamilies = 1,
    kBreakerTypes = 2,
    kStandards = 3,
    kRatings = 4,
    kTripUnitTypes = 5,
    kTripUnitFamilies = 6,
};

QString bandName(int theTripTestType)
{
    // Indexed by theTripTestType, so the order matters: 0 is long time and 3 is ground fault. Any
    // number outside 0 to 3 gives an empty name.
    static constexpr int names[] = {MsgId::kLongTime, MsgId::kShortTime, MsgId::kInstantaneous, MsgId::kGroundFault};
    if (theTripTestType < 0 || theTripTestType >= int(std::size(names)))
        return {};
    return MessageTable::text(names[theTripTestType]);
}

} // namespace

SingLineAutTstLog *SingLineAutTstLog::instance()
{
    // Never deleted, so the log can still be used while other static objects are being destroyed.
    static SingLineAutTstLog *log = new SingLineAutTstLog;
    return log;
}

SingLineAutTstLog::SingLineAutTstLog()
    : HeaderedLogger(ProgramPaths::logPath(QStringLiteral("c:\\Trips.log")), true)
{
}

QString SingLineAutTstLog::headerRecord() const
{
    // The titles at 8 and 320 each cover two columns of a row: family and type stand at 8 and 22,
    // and at 320 and 330.
    return Logger::columnRecord({
               {0, QStringLiteral("In:")},
               {8, QStringLiteral("TU Family-Type:")},
               {35, QStringLiteral("Io:")},
               {55, QStringLiteral("Ir:")},
               {75, QStringLiteral("tr:")},
               {95, QStringLiteral("Isd:")},
               {115, QStringLiteral("Im:")},
               {135, QStringLiteral("Tsd:")},
               {155, QStringLiteral("Ii:")},
               {175, QStringLiteral("Ig:")},
               {195, QStringLiteral("tg:")},
               {215, QStringLiteral("Sim I:")},
               {230, QStringLiteral("td Min:")},
               {245, QStringLiteral("td Max:")},
               {260, QStringLiteral("td Act:")},
               {275, QStringLiteral("Status:")},
               {300, QStringLiteral("Fault Type:")},
               {320, QStringLiteral("Breaker Family-Type:")},
               {345, QStringLiteral("Standard:")},
               {360, QStringLiteral("Rating:")},
           })
           + QStringLiteral("\r\n\r\n");
}

void SingLineAutTstLog::logData(const breaker &theBreakerCfg, const TripTestConfig &theTripTestCfg,
                                const TripTestData &theTripTestResults, int theTripTestType)
{
    // Checked before the strings database, so a log that is off does not cause the database to be
    // created and its cache read.
    if (!isEnabled())
        return;
    if (!StringsDatabase::instance()->isFull()) {
        writeRecord(QString());
        return;
    }
    using namespace GenPurposeFormatRoutines;
    const breaker &b = theBreakerCfg;
    const int mask = b.protectionParamsMask();
    // Gives an empty text for a setting whose bit the mask lacks. Without 0x0800, for example, the
    // field at 115 is blank and columnRecord still pads up to 135 for the next one.
    const auto setting = [&](int bit) { return (mask & bit) ? b.protectionSettingText(bit) : QString(); };
    // The unknown marker must be caught before formatting, or it would be printed as if it were a
    // rating.
    const QString inText = breaker::isUnknownSingle(b.InVal()) ? MessageTable::text(MsgId::kUnknown)
                                                                : plainNumberText(b.InVal());
    // The bits do not fall steadily from left to right: 0x0400 stands at 95, ahead of 0x0800 at
    // 115, to agree with the titles "Isd:" and "Im:".
    writeRecord(Logger::columnRecord({
        {0, inText},
        {8, breaker::codeText(kTripUnitFamilies, b.tripUnitFamily())},
        {22, breaker::codeText(kTripUnitTypes, b.tripUnitType())},
        {35, setting(0x8000)},
        {55, setting(0x4000)},
        {75, setting(0x2000)},
        {95, setting(0x0400)},
        {115, setting(0x0800)},
        {135, setting(0x0200)},
        {155, setting(0x0100)},
        {175, setting(0x0080)},
        {195, setting(0x0040)},
        {215, formatNumber(theTripTestCfg.Irms(), u"#")},
        {230, formatNumber(theTripTestCfg.tdMin(), u"0.000")},
        {245, formatNumber(theTripTestCfg.tdMax(), u"0.000")},
        {260, formatSeconds(theTripTestResults.tdActual())},
        {275, formatTestStatus(theTripTestResults.errorCode(), theTripTestResults.status())},
        {300, bandName(theTripTestType)},
        {320, breaker::codeText(kBreakerFamilies, b.breakerFamily())},
        {330, breaker::codeText(kBreakerTypes, b.breakerType())},
        {345, breaker::codeText(kStandards, b.standard())},
        {360, breaker::codeText(kRatings, b.rating())},
    }));
}
