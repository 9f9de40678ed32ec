#pragma once

#include <QByteArray>
#include <QString>

// The single-byte code page that the kit and the program's text files use:
// Windows-1252. Qt has no converter for it without ICU, so the 0x80-0x9F
// block is our own table; the rest is Latin-1.
namespace AnsiCodec {

// A character outside the code page becomes '?'.
QByteArray fromUnicode(const QString &text);
QString toUnicode(const QByteArray &bytes);
char fromUnicode(QChar c);
QChar toUnicode(unsigned char b);
// Whether c has a byte of its own in the code page (and so survives a
// write and a read unchanged).
bool canEncode(QChar c);

} // namespace AnsiCodec
