/*
 * Packs the bytes of a text two to a register and unpacks them up to the first zero byte, with
 * AnsiCodec translating the characters.
 */
#include "bus/StrConvert.h"

#include "platform/AnsiCodec.h"

namespace StrConvert {

QVector<quint16> stringToRegisters(const QString &text)
{
    if (text.isEmpty())
        return {0};
    const QByteArray bytes = AnsiCodec::fromUnicode(text);
    const qsizetype n = bytes.size();
    // Leaves room for at least one zero byte: "AB" takes two registers, 0x4142 and 0, and "ABC"
    // also two, 0x4142 and 0x4300.
    QVector<quint16> regs((n + 2) / 2, 0);
    for (qsizetype i = 0; i < n; ++i) {
        const quint16 b = static_cast<unsigned char>(bytes[i]);
        regs[i / 2] |= (i % 2 == 0) ? quint16(b << 8) : b;
    }
    return regs;
}

QString registersToString(const QVector<quint16> &registers)
{
    QByteArray bytes;
    bytes.reserve(registers.size() * 2);
    for (quint16 r : registers) {
        const char hi = char(r >> 8);
        if (hi == 0)
            break;
        bytes.append(hi);
        const char lo = char(r & 0xFF);
        if (lo == 0)
            break;
        bytes.append(lo);
    }
    return AnsiCodec::toUnicode(bytes);
}

} // namespace StrConvert
