#pragma once
// Rows of a mirrored section as files before version 27 stored them: the
// row's head, its flag word and its values without their count.

#include "core/KvorItems.h"
#include "core/Streams.h"

#include <QtEndian>

// The values of a one-value row with Range + 1 periods, period Period given.
inline void WriteOldValues(TStream &Stream, int Range, Currency Value, int Period = 2)
{
    for (int p = 0; p <= Range; ++p) {
        unsigned char bytes[8];
        qToLittleEndian(p == Period ? Value.Raw() : qint64(0), bytes);
        Stream.WriteBuffer(bytes, 8);
    }
}

inline void WriteOldRow(TStream &Stream, TKvorItem *Row, Currency Value, int Period = 2)
{
    Row->TItemStub::SaveHeadToStream(Stream);
    TStreamable::WriteInteger(Stream, 0);
    WriteOldValues(Stream, Row->GetRange(), Value, Period);
}
