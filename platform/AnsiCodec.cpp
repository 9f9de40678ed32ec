#include "platform/AnsiCodec.h"

namespace {
// 0x80 to 0x9F; 0 marks the five bytes that Windows-1252 leaves undefined,
// which we map to the C1 control of the same value so that bytes round-trip.
constexpr char16_t kHighBlock[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};
} // namespace

namespace AnsiCodec {

QChar toUnicode(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F && kHighBlock[b - 0x80] != 0)
        return QChar(kHighBlock[b - 0x80]);
    return QChar(char16_t(b));
}

char fromUnicode(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i) {
        if (kHighBlock[i] == u)
            return char(0x80 + i);
        if (kHighBlock[i] == 0 && u == 0x80 + i)
            return char(u);
    }
    return '?';
}

bool canEncode(QChar c)
{
    return c == u'?' || fromUnicode(c) != '?';
}

QByteArray fromUnicode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(fromUnicode(c));
    return out;
}

QString toUnicode(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(toUnicode(static_cast<unsigned char>(b)));
    return out;
}

} // namespace AnsiCodec
