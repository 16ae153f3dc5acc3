#pragma once
// A single-byte code page whose bytes 0x00..0x7F are ASCII and whose upper
// half is given by a table of its own (the 1251 and 866 code pages).

#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <array>

using TCodePageHighHalf = std::array<char16_t, 128>;

inline QChar DecodeCodePageByte(unsigned char Byte, const TCodePageHighHalf &HighHalf)
{
    return Byte < 0x80 ? QChar(char16_t(Byte)) : QChar(HighHalf[Byte - 0x80]);
}

inline QString DecodeCodePage(QByteArrayView Bytes, const TCodePageHighHalf &HighHalf)
{
    QString result(Bytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < Bytes.size(); ++i)
        out[i] = DecodeCodePageByte(static_cast<unsigned char>(Bytes[i]), HighHalf);
    return result;
}
