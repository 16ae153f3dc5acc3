#pragma once
// The Windows-1251 (Cyrillic ANSI) code page. Old streams and the fixed text
// fields of records hold text in this code page; we keep our own table so the
// result never depends on the locale or the code pages of the machine.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Cp1251 {

// Every byte has a character: the bytes 0x00..0x7F are ASCII and the one byte
// the code page leaves undefined (0x98) decodes to U+0098, so bytes round-trip.
QString Decode(QByteArrayView bytes);
QChar DecodeByte(unsigned char byte);

// Characters outside the code page become '?'; a surrogate pair (one character
// beyond the basic plane) becomes a single '?'.
QByteArray Encode(QStringView text);
// The byte of one character, or '?' when the code page has none.
char EncodeChar(QChar ch);

} // namespace Cp1251
