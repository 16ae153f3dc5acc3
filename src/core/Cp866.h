#pragma once
// The Cyrillic OEM code page 866 (the code page of old DOS text files). Like
// Cp1251, our own table: the result never depends on the machine's code pages.

#include <QByteArrayView>
#include <QChar>
#include <QString>

namespace Cp866 {

// Every byte has a character: 0x00..0x7F are ASCII.
QString Decode(QByteArrayView bytes);
QChar DecodeByte(unsigned char byte);

} // namespace Cp866
