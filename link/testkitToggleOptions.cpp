/*
 * Turns each on or off request into one kit command by way of a table. The PendingOp passed to
 * send picks the row that supplies the command id and the setting, and the same value, kept in
 * m_pendingOp, picks the signal once the command has completed. A new option therefore needs an
 * enum value and a row at the same position.
 */
#include "link/testkitToggleOptions.h"

#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"

#include <iterator>

namespace {

// One row per PendingOp, in its order. Switching on sends 1, never -1.
struct OptionRow
{
    int commandId;
    int setting;
    void (testkitToggleOptions::*completed)();
};

const OptionRow kOptions[] = {
    {KitCommand::kPowerSourceAccuracy, 1, &testkitToggleOptions::powerSrcAccuracyEnabled},
    {KitCommand::kPowerSourceAccuracy, 0, &testkitToggleOptions::powerSrcAccuracyDisabled},
    {KitCommand::kLocalInterTestWait, 1, &testkitToggleOptions::localInterTestWaitEnabled},
    {KitCommand::kLocalInterTestWait, 0, &testkitToggleOptions::localInterTestWaitDisabled},
    {KitCommand::kLocalHelpScreens, 1, &testkitToggleOptions::localHelpScreensEnabled},
    {KitCommand::kLocalHelpScreens, 0, &testkitToggleOptions::localHelpScreensDisabled},
};

// Catches a missing or surplus row at compile time, but not two rows in the wrong order: those
// would send the wrong command.
static_assert(std::size(kOptions) == testkitToggleOptions::OpDisableLocalHelpScreens + 1);

} // namespace

testkitToggleOptions::testkitToggleOptions(QObject *parent)
    : KitService(parent)
{
}

void testkitToggleOptions::send(PendingOp op)
{
    m_pendingOp = op;
    const OptionRow &row = kOptions[op];
    sendCommand(row.commandId, [setting = row.setting](CommandBlockWriter &block) { block.put(setting); });
}

void testkitToggleOptions::replyReceived()
{
    // Calls the row's signal through its member pointer; emit expands to nothing, so this is an
    // ordinary call on this object.
    emit(this->*kOptions[m_pendingOp].completed)();
}
