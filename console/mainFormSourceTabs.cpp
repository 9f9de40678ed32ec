// The Set Power Source and Pulse Current tabs of mainForm: the current and
// voltage sources switched on and off, and the current source pulsed.

#include "console/mainForm.h"

#include "console/ConsoleCommand.h"
#include "console/FieldValidation.h"
#include "console/SourceCommandTexts.h"
#include "console/mainFormInternal.h"
#include "link/CurrentSrc.h"
#include "link/VoltageSrc.h"
#include "records/TypedNumber.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "windowing/AppMessageBox.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

using namespace mainFormInternal;

namespace {

// The numeric boxes of the Set Power Source and Pulse Current tabs.
const FieldValidation::Field kDcLevelField{MsgId::kDCCurrentSourceAmplitude, -2.38f, 2.38f};
// The two numbers are the lowest and highest values for the box, so an amplitude of 30 is refused.
const FieldValidation::Field kAcAmplitudeField{MsgId::kACVoltageSourceAmplitude, 0.0f, 22.5f};
const FieldValidation::Field kAcFrequencyField{MsgId::kACVoltageSourceFrequency, 1.0f, 100.0f};
const FieldValidation::Field kAcPhaseField{MsgId::kACVoltageSourcePhaseAngle, 0.0f, 360.0f};
const FieldValidation::Field kPulseOnTimeField{MsgId::kDCCurrentSourceTime, 0.0f, 60.0f};
const FieldValidation::Field kPulseOffTimeField{MsgId::kDCCurrentSourceOffTime, 0.0f, 60.0f};
const FieldValidation::Field kPulseDurationField{MsgId::kDCCurrentSourceDurationEnter, 0.0f, 0.0f, true};
// Passed to CurrentSrc::pulse as the duration when the Indefinite box is ticked. It goes straight
// to the command and is neither tested against kPulseDurationField nor stored.
constexpr float kIndefinitePulse = -1.0f;

} // namespace

// Refuses an entry: names the field in the command text, then puts the last accepted value back in
// the box, selected so that typing replaces it. setText clears the selection, so selectAll must
// come last.
void mainForm::showFieldError(QLineEdit *box, const FieldValidation::Field &field, float kept)
{
    showCommandText(FieldValidation::errorText(field));
    box->setText(FieldValidation::keptText(kept));
    box->selectAll();
}

// Returns the number in the box, or an empty optional after showFieldError has told the user, so
// callers simply return. It does not update the kept value; each caller stores that once its own
// checks have passed.
std::optional<float> mainForm::checkedField(QLineEdit *box, const FieldValidation::Field &field, float kept)
{
    const std::optional<float> value = FieldValidation::accepted(box->text(), field);
    if (!value)
        showFieldError(box, field, kept);
    return value;
}

void mainForm::cmdTurnOnDcCurrentSrc_Click()
{
    const std::optional<float> level = checkedField(txtDcCurrentSrcSetting, kDcLevelField, lastDcLevel);
    if (!level)
        return;
    // The tag goes to the opposite button: switching on marks the Turn Off button for the focus,
    // and the off handler does the reverse.
    setTag(cmdTurnOffDcCurrentSrc, QString::number(kFocusAfterCommandTag));
    // The lambda copies level, so it does not depend on this handler still running.
    ConsoleCommand::on(*this, myISrc)
        .ending(&CurrentSrc::enabled, [this](int errorCode, float measured) { return myISrc_enabled(errorCode, measured); })
        .send([this, level] { myISrc->enable(*level); });
    lastDcLevel = *level;
}

void mainForm::cmdTurnOffDcCurrentSrc_Click()
{
    setTag(cmdTurnOnDcCurrentSrc, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myISrc)
        .ending(&CurrentSrc::disabled, [this] { return myISrc_disabled(); })
        .send([this] { myISrc->disable(); });
}

void mainForm::cmdTurnOnAcVoltageSrc_Click()
{
    struct Entry
    {
        QLineEdit *box;
        const FieldValidation::Field &field;
        float kept;
        std::optional<float> value;
    };
    // The order decides which box is refused first and must match the indexes 0, 1 and 2 read
    // after the loops.
    std::array<Entry, 3> entries{{{txtAcVoltageSrcAmplitudeSetting, kAcAmplitudeField, lastAcAmplitude, {}},
                                  {txtAcVoltageSrcFreqSetting, kAcFrequencyField, lastAcFrequency, {}},
                                  {txtAcVoltageSrcPhaseSetting, kAcPhaseField, lastAcPhase, {}}}};
    // All three are converted before any range is tested: a text that does
    // not convert is named even when an earlier value is out of range.
    for (Entry &e : entries) {
        e.value = TypedNumber::toSingle(e.box->text());
        if (!e.value) {
            showFieldError(e.box, e.field, e.kept);
            return;
        }
    }
    // With amplitude 30 and frequency abc, the first loop has already stopped at the frequency.
    // With 30, 50 and 0 all three convert, and this loop refuses the amplitude.
    for (const Entry &e : entries) {
        if (!FieldValidation::withinBounds(*e.value, e.field)) {
            showFieldError(e.box, e.field, e.kept);
            return;
        }
    }
    // Stored only after all three have passed, so one bad entry leaves every kept value as it was.
    // They must be set before the command is sent: its lambda reads these members, and
    // myVSrc_enabled passes lastAcAmplitude on as the requested level.
    lastAcAmplitude = *entries[0].value;
    lastAcFrequency = *entries[1].value;
    lastAcPhase = *entries[2].value;
    setTag(cmdTurnOffAcVoltageSrc, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myVSrc)
        .ending(&VoltageSrc::enabled, [this](int errorCode, float measured) { return myVSrc_enabled(errorCode, measured); })
        .send([this] { myVSrc->enable(lastAcAmplitude, lastAcFrequency, lastAcPhase); });
}

void mainForm::cmdTurnOffAcVoltageSrc_Click()
{
    // Switching this source off needs a phase too, so its box is checked here as well. A refused
    // entry sends no command and leaves the last accepted phase in the box.
    const std::optional<float> phase = checkedField(txtAcVoltageSrcPhaseSetting, kAcPhaseField, lastAcPhase);
    if (!phase)
        return;
    lastAcPhase = *phase;
    setTag(cmdTurnOnAcVoltageSrc, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myVSrc)
        .ending(&VoltageSrc::disabled, [this] { return myVSrc_disabled(); })
        .send([this, phase] { myVSrc->disable(*phase); });
}

// Checks the boxes one at a time and stops at the first refusal. Nothing is stored until all
// checks have passed: with level 1.5 and on time 70, the on time is refused and lastPulseLevel
// keeps its old value.
void mainForm::cmdPulseCurrent_Click()
{
    const std::optional<float> level = checkedField(txtPulseLevel, kDcLevelField, lastPulseLevel);
    if (!level)
        return;
    const std::optional<float> onTime = checkedField(txtPulseOnTime, kPulseOnTimeField, lastPulseOnTime);
    if (!onTime)
        return;
    const std::optional<float> offTime = checkedField(txtPulseOffTime, kPulseOffTimeField, lastPulseOffTime);
    if (!offTime)
        return;
    const bool indefinite = chkPulseCurrentIndefinite->isChecked();
    std::optional<float> duration = kIndefinitePulse;
    if (indefinite) {
        if (!AppMessageBox::confirmWithoutIcon(this, MessageTable::text(MsgId::kChoosingPulseIndefinitelyRequiresCycle)))
            return;
    } else {
        duration = checkedField(txtPulseDuration, kPulseDurationField, lastPulseDuration);
        if (!duration)
            return;
    }
    lastPulseLevel = *level;
    lastPulseOnTime = *onTime;
    lastPulseOffTime = *offTime;
    lastPulseIndefinite = indefinite;
    // The indefinite value is kept out of lastPulseDuration, so the last typed duration can still
    // be put back after a later bad entry.
    if (!indefinite)
        lastPulseDuration = *duration;
    setTag(cmdPulseCurrent, QString::number(kFocusAfterCommandTag));
    ConsoleCommand::on(*this, myISrc)
        .ending(&CurrentSrc::pulseCommandApplied, [this](int errorCode) { return myISrc_pulseCommandApplied(errorCode); })
        .send([this, level, onTime, offTime, duration] { myISrc->pulse(*level, *onTime, *offTime, *duration); });
}

// The duration box can be edited only while its value would be used; cmdPulseCurrent_Click does
// not read it when Indefinite is ticked.
void mainForm::chkPulseCurrentIndefinite_Click()
{
    txtPulseDuration->setEnabled(!chkPulseCurrentIndefinite->isChecked());
}

// Shared by both sources when a switch-on ends. SourceCommandTexts judges the outcome from the
// error code and the requested and measured levels; this method shows the status line and returns
// the texts to the command's ending handler.
QStringList mainForm::sourceSwitchedOn(const SourceCommandTexts::Source &source, QLabel *status, int errorCode,
                                       float requested, float measured)
{
    // Once the user has moved to another tab, the status label is left alone and logSwitchOn is
    // not called.
    if (currentTab != kSetPowerSourceTab)
        return {};
    const SourceCommandTexts::SwitchOn outcome = SourceCommandTexts::switchOn(source, errorCode, requested, measured);
    // On a kit error the label is hidden, so a status line from an earlier command does not stay
    // up as if it still held.
    if (outcome.kitError)
        status->hide();
    else
        showStatus(status, outcome.statusLine, kStatusGreen);
    QStringList boxes = outcome.boxes;
    boxes << SourceCommandTexts::logSwitchOn(source, outcome);
    return boxes;
}

QStringList mainForm::sourceSwitchedOff(const SourceCommandTexts::Source &source, QLabel *status)
{
    if (currentTab == kSetPowerSourceTab)
        showStatus(status, SourceCommandTexts::turnedOff(source), kStatusRed);
    return {};
}

QStringList mainForm::myISrc_enabled(int errorCode, float iLevelMeasured)
{
    return sourceSwitchedOn(SourceCommandTexts::currentSource(), lblCurrentSourceEnabledStatus, errorCode, lastDcLevel,
                            iLevelMeasured);
}

QStringList mainForm::myISrc_disabled()
{
    return sourceSwitchedOff(SourceCommandTexts::currentSource(), lblCurrentSourceEnabledStatus);
}

QStringList mainForm::myISrc_pulseCommandApplied(int errorCode)
{
    return {SourceCommandTexts::pulseApplied(errorCode)};
}

QStringList mainForm::myVSrc_enabled(int errorCode, float vLevelMeasured)
{
    return sourceSwitchedOn(SourceCommandTexts::voltageSource(), lblVoltageSourceEnabledStatus, errorCode,
                            lastAcAmplitude, vLevelMeasured);
}

QStringList mainForm::myVSrc_disabled()
{
    return sourceSwitchedOff(SourceCommandTexts::voltageSource(), lblVoltageSourceEnabledStatus);
}

// Returning true stops an event before the box sees it. Enter moves along the chain from amplitude
// to frequency to phase and then to the turn-on button, which gets the focus without being
// pressed. The cast relies on the filter being installed on widgets only.
bool mainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Qt clears the selection of a text box without the focus whenever its
    // window becomes active again, as it does when a message box closes: the
    // kept value a refused entry or the tab refresh left selected would lose
    // its selection before the user gets to it.
    if (event->type() == QEvent::WindowActivate && !static_cast<QWidget *>(watched)->hasFocus())
        return true;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const std::pair<QObject *, QWidget *> chain[] = {
                {txtDcCurrentSrcSetting, cmdTurnOnDcCurrentSrc},
                {txtAcVoltageSrcAmplitudeSetting, txtAcVoltageSrcFreqSetting},
                {txtAcVoltageSrcFreqSetting, txtAcVoltageSrcPhaseSetting},
                {txtAcVoltageSrcPhaseSetting, cmdTurnOnAcVoltageSrc},
            };
            for (const auto &[box, next] : chain) {
                if (watched == box) {
                    next->setFocus();
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
