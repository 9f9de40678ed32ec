/*
 * Turns the result of one manual trip test into a fixed-column record and hands it to the base
 * class log. The fault code is translated to a band name first, and the numbers are formatted as
 * text before columnRecord places them.
 */
#include "records/ManualTestLogger.h"

#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/TripTestData.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <array>
#include <utility>

namespace {

QString bandName(int faultType)
{
    static constexpr std::array<std::pair<quint16, int>, 4> names{{
        {0x8000, MsgId::kLongTime},
        {0x4000, MsgId::kShortTime},
        {0x2000, MsgId::kInstantaneous},
        {0x1000, MsgId::kGroundFault},
    }};
    for (const auto &[code, msgId] : names) {
        // The cast keeps the low 16 bits, so a sign-extended code such as -32768 still matches
        // 0x8000. The comparison is for the whole code, not for single bits: 0xC000 matches
        // nothing and gives an empty name.
        if (quint16(faultType) == code)
            return MessageTable::text(msgId);
    }
    return {};
}

} // namespace

ManualTestLogger *ManualTestLogger::instance()
{
    static ManualTestLogger *log = new ManualTestLogger;
    return log;
}

ManualTestLogger::ManualTestLogger()
    : HeaderedLogger(ProgramPaths::logPath(QStringLiteral("c:\\mnltest.log")), true)
{
}

void ManualTestLogger::logData(float injectedIRms, int faultType, const TripTestData &resultsData)
{
    // Spares the name lookup and the formatting while the log is off.
    if (!isEnabled())
        return;
    using namespace GenPurposeFormatRoutines;
    writeRecord(Logger::columnRecord({
        {0, bandName(faultType)},
        {20, plainNumberText(injectedIRms)},
        {30, formatNumber(resultsData.tdActual(), u"0.###")},
        {40, formatTestStatus(resultsData.errorCode(), resultsData.status())},
    }));
}
