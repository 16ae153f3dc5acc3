#pragma once
// The use of profit section (family 11) as variant files before format 35
// stored it, written byte by byte.

#include "common/ItemFixtures.h"

#include <QByteArray>
#include <QString>

// The tail of the section as a file of format Version (10 to 34) stored it:
// the root (8192, 0) with the rows (8192, 50) and (8192, 20) under it, 42 in
// S of period 3 of each. From format 11 on each row has its code, formats 23
// to 25 put its flag letters after it, from 26 on they follow its name and
// from 27 on the matrix is led by its field count.
inline QByteArray UseProfitTail(int Range, qint32 Version)
{
    TBytes b;
    b.Int(3).Byte(1);
    for (qint16 ident : {0, 50, 20}) {
        b.Str(QStringLiteral("TOneDataEcoItem"));
        b.ItemHead(8192, ident, ident == 0 ? 0 : 8192, 0, 0, 0);
        if (Version >= 27)
            b.Int(1);   // the matrix's field count
        for (int k = 0; k <= Range; ++k)
            b.Raw64(k == 3 ? 420'000 : 0);
        b.Str(QStringLiteral("Статья %1").arg(ident)).Int(0);
        if (Version >= 26)
            b.Str(QString());   // the row's flag letters
        b.Int(0).Int(0).Int(0);
        if (Version >= 11)
            b.Str(QString());
        if (Version >= 23 && Version <= 25)
            b.Str(QString());
    }
    b.Byte(0);
    return b.Bytes();
}

