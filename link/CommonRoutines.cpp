#include "link/CommonRoutines.h"

#include "resources/MessageTable.h"

#include <cmath>

namespace {

// Message ids of the failure texts.
enum : int {
    kMsgOpenParen = 139,
    kMsgCloseParen = 140,
    kMsgCouldNotLocateKit = 186,
    kMsgCheckCabling = 187,
    kMsgCommandState = 188,
    kMsgFirstStepName = 189,
    kMsgRefusedRegister = 196,
    kMsgIllegalCommand = 197,
    kMsgCommandId = 198,
    kMsgIndex = 200,
    kMsgInvalidStringIndex = 201,
    kMsgInvalidCommandAtKit = 202,
    kMsgProtectedModeNotEnabled = 203,
    kMsgKitFailure = 204,
    kMsgGenericModbusError = 205,
    kMsgErrorCode = 206,
    kMsgUnknownError = 207,
    kMsgColon = 208,
    kMsgInvalidPickListId = 325,
    kMsgUnexpectedEvent = 326,
    kMsgWrongDataVersion = 328,
    kMsgCannotOpenPort = 344,
};

constexpr int kLastStep = 6;

const QString kCrLf = QStringLiteral("\r\n");

QString msg(int id)
{
    return MessageTable::text(id);
}

QString parenthesized(const QString &inner)
{
    return msg(kMsgOpenParen) + inner + msg(kMsgCloseParen);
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
    const QString name = step >= 0 && step <= kLastStep ? msg(kMsgFirstStepName + step)
                                                        : QString::number(step);
    return parenthesized(msg(kMsgCommandState) + name);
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

    if (errCode == 0x100) {
        QString text = msg(kMsgCouldNotLocateKit) + kCrLf + msg(kMsgCheckCabling);
        if (additionalErrorInfo)
            text += kCrLf + kCrLf + stepPart(*additionalErrorInfo);
        return text;
    }
    if (errCode == 0x500)
        return msg(kMsgCannotOpenPort);
    if (errCode == 2)
        return msg(kMsgRefusedRegister);
    if (errCode == 0x3000)
        return withDetail(kMsgIllegalCommand, msg(kMsgCommandId) + info);
    if (errCode == 0x5001)
        return withDetail(kMsgInvalidStringIndex, msg(kMsgIndex) + info);
    if (errCode == 0x5002)
        return msg(kMsgInvalidPickListId);
    if (errCode >= 0x500A && errCode <= 0x500C)
        return withDetail(kMsgWrongDataVersion, code + u' ' + info);
    if (errCode >= 0x5003 && errCode <= 0x5007)
        return withDetail(kMsgUnexpectedEvent, code + u' ' + info);

    const bool kitResult = errCode >= 0x4000 && errCode <= 0x4FFF;
    if (errCode > 0x2FFF && !kitResult)
        return withDetail(kMsgUnknownError, msg(kMsgErrorCode) + code);
    if (errCode <= 0x2FFF) {
        QString text = withDetail(kMsgGenericModbusError, msg(kMsgErrorCode) + code);
        if (additionalErrorInfo)
            text += kCrLf + stepPart(*additionalErrorInfo);
        return text;
    }
    if (errCode == 0x4051)
        return withDetail(kMsgInvalidCommandAtKit, msg(kMsgCommandId) + info);
    if (errCode == 0x40C8)
        return withDetail(kMsgProtectedModeNotEnabled, msg(kMsgCommandId) + info);
    return withDetail(kMsgKitFailure, QString::number(errCode - 0x4000) + msg(kMsgColon) + info);
}

float percentError(float &expected, float &measured)
{
    if (expected == 0.0f)
        return measured != 0.0f ? 100.0f : 0.0f;
    expected = std::fabs(expected);
    measured = std::fabs(measured);
    return (measured - expected) / expected * 100.0f;
}

} // namespace CommonRoutines
