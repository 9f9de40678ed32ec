/*
 * Turns a numeric failure code into display text by testing it against single codes and code
 * ranges in a fixed order, and computes a signed percentage deviation. The specific codes come
 * before the ranges that contain them, so the order of the tests decides which text appears.
 * Numbers are shown in decimal, and the fixed wording comes from the message table.
 */
#include "link/CommonRoutines.h"

#include "link/FailureCode.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"

#include <cmath>

namespace {

constexpr int kLastStep = 6;

const QString kCrLf = QStringLiteral("\r\n");

QString msg(int id)
{
    return MessageTable::text(id);
}

QString parenthesized(const QString &inner)
{
    return msg(MsgId::kOpenParen) + inner + msg(MsgId::kCloseParen);
}

// The second argument as it is shown; a caller that has none gets nothing
// in its place rather than a made-up number.
QString infoText(std::optional<int> info)
{
    return info ? QString::number(*info) : QString();
}

// The step names stop at 6; a number beyond them would read an unrelated
// message, so it is shown as the number itself.
QString stepPart(int step)
{
    // The step names must keep consecutive message ids from kGettingSemaphore on, because step 2
    // reads the id two above it. A negative step is shown as a number too.
    const QString name = step >= 0 && step <= kLastStep ? msg(MsgId::kGettingSemaphore + step)
                                                        : QString::number(step);
    return parenthesized(msg(MsgId::kCommandState) + name);
}

// Headline, an empty line, then the details in parentheses.
QString withDetail(int headlineId, const QString &detail)
{
    return msg(headlineId) + kCrLf + kCrLf + parenthesized(detail);
}

} // namespace

namespace CommonRoutines {

QString buildErrorMessage(int errCode, std::optional<int> additionalErrorInfo)
{
    const QString info = infoText(additionalErrorInfo);
    const QString code = QString::number(errCode);

    if (errCode == FailureCode::kNoReply) {
        QString text = msg(MsgId::kCouldNotLocateVarnel) + kCrLf + msg(MsgId::kCheckCabling);
        // Tests whether a value was passed, not whether it is nonzero: step 0 is a real step with
        // its own name.
        if (additionalErrorInfo)
            text += kCrLf + kCrLf + stepPart(*additionalErrorInfo);
        return text;
    }
    if (errCode == FailureCode::kPortCannotBeOpened)
        return msg(MsgId::kErrorOpeningCOMPortPort);
    if (errCode == FailureCode::kRefusedRegister)
        return msg(MsgId::kInaccessibleModbusRegisterOperationAborted);
    if (errCode == FailureCode::kIllegalCommand)
        return withDetail(MsgId::kIllegalCommandSentVarnel, msg(MsgId::kCommandId) + info);
    if (errCode == FailureCode::kInvalidStringIndex)
        return withDetail(MsgId::kInvalidIndexWhileProcessingStrings, msg(MsgId::kIndex) + info);
    if (errCode == FailureCode::kInvalidPickListId)
        return msg(MsgId::kInvalidPickListListIdProcessed);
    // The detail is the code and the received version, so 0x500A with version 2 reads "20490 2".
    if (errCode >= FailureCode::kWrongTestExecutionDataVersion && errCode <= FailureCode::kWrongTestRecordDataVersion)
        return withDetail(MsgId::kDataReceivedVarnelNotCorrectly, code + u' ' + info);
    if (errCode >= FailureCode::kUnexpectedDataObtained && errCode <= FailureCode::kUnexpectedScannerStopped)
        return withDetail(MsgId::kUnexpectedEventMessageReceivedApplication, code + u' ' + info);

    const bool kitResult = errCode >= FailureCode::kKitResult && errCode <= FailureCode::kLastKitResult;
    // Catches what lies above the Modbus range and outside 0x4000 to 0x4FFF and was not matched
    // earlier. A code of 0x14000, for example, is shown as 81920.
    if (errCode > FailureCode::kLastModbusError && !kitResult)
        return withDetail(MsgId::kUnknownErrorOccurred, msg(MsgId::kErrorCode) + code);
    // Must stay below the tests for no reply, port and refused register, which are Modbus results
    // themselves and would otherwise get this general text.
    if (errCode <= FailureCode::kLastModbusError) {
        QString text = withDetail(MsgId::kGenericModbusErrorOccurred, msg(MsgId::kErrorCode) + code);
        if (additionalErrorInfo)
            text += kCrLf + stepPart(*additionalErrorInfo);
        return text;
    }
    if (errCode == FailureCode::kInvalidCommandAtKit)
        return withDetail(MsgId::kInvalidCommandReceivedVarnel, msg(MsgId::kCommandId) + info);
    if (errCode == FailureCode::kProtectedModeNotEnabled)
        return withDetail(MsgId::kProtectedModeNotEnabledOperation, msg(MsgId::kCommandId) + info);
    // Only kit results without a text of their own get here. The base is subtracted to show the
    // kit's own number: 0x4012 becomes 18, followed by the colon text and the command id.
    return withDetail(MsgId::kFailureVarnelWhileProcessingProtected, QString::number(errCode - FailureCode::kKitResult) + msg(MsgId::kColon) + info);
}

// The sign of the result gives the direction: expected -10 and measured 12 become 10 and 12 and
// give 20, while a measured 8 gives -20. A caller that still needs the original signs must keep
// copies.
float percentError(float &expected, float &measured)
{
    // Avoids a division by zero: a reading other than 0 counts as 100 percent off, and 0 against 0
    // as no error.
    if (expected == 0.0f)
        return measured != 0.0f ? 100.0f : 0.0f;
    expected = std::fabs(expected);
    measured = std::fabs(measured);
    return (measured - expected) / expected * 100.0f;
}

} // namespace CommonRoutines
