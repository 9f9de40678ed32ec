/*
 * Swaps the two 16-bit halves of a float's bit pattern; the swap is its own inverse, so both
 * directions use the same shifts.
 */
#include "bus/motorolaConvert.h"

#include <bit>

namespace motorolaConvert {

qint32 singleToMotorola(float value)
{
    const quint32 bits = std::bit_cast<quint32>(value);
    // 1.0f is 0x3F800000 and becomes 0x00003F80, so register r gets 0x3F80 and r + 1 gets 0.
    return qint32((bits >> 16) | (bits << 16));
}

float motorolaToSingle(qint32 packed)
{
    const quint32 p = quint32(packed);
    return std::bit_cast<float>((p >> 16) | (p << 16));
}

float registersToSingle(quint16 first, quint16 second)
{
    return motorolaToSingle(qint32(quint32(first) | (quint32(second) << 16)));
}

void singleToRegisters(float value, quint16 &first, quint16 &second)
{
    const quint32 packed = quint32(singleToMotorola(value));
    first = quint16(packed & 0xFFFF);
    second = quint16(packed >> 16);
}

} // namespace motorolaConvert
