#pragma once

#include <QtGlobal>

// 32-bit floats in two registers, high-order word first.
namespace motorolaConvert {

// Low-order half of the result: the float's high word (goes to register r);
// high-order half: the float's low word (register r + 1).
qint32 singleToMotorola(float value);
// Register r in the low-order half, register r + 1 in the high-order half.
float motorolaToSingle(qint32 packed);

// Conveniences for the common case of two register values.
float registersToSingle(quint16 first, quint16 second);
void singleToRegisters(float value, quint16 &first, quint16 &second);

} // namespace motorolaConvert
