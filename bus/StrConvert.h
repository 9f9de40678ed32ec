#pragma once

#include <QString>
#include <QVector>

// Texts in registers: two single-byte (Windows-1252) characters per register,
// the earlier one in the high byte, ended by a zero byte.
namespace StrConvert {

QVector<quint16> stringToRegisters(const QString &text);
QString registersToString(const QVector<quint16> &registers);

} // namespace StrConvert
