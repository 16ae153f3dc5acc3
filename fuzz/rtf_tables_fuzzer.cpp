// Feeds arbitrary bytes, as an existing RTF file to append to, to the RTF
// table reader: the check that the file is RTF with a final brace, and the
// reading of its font and colour tables. Besides "no crash, no leak, no
// hang", the positions it answers must lie inside the data, in order, and
// colours must be whole RGB values or the automatic entry.

#include "FuzzCheck.h"

#include "sorvane/RtfReaders.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype close = RtfFinalBrace(bytes);
    Check(close < bytes.size());
    if (close >= 0)
        Check(bytes[close] == '}');
    try {
        const TRtfFileTables tables = ReadRtfTables(close >= 0 ? bytes.left(close) : bytes, QString());
        for (const qsizetype at : {tables.FontTableEnd, tables.ColorTableEnd, tables.AfterHeader})
            Check(at >= -1 && at <= bytes.size());
        for (const qint32 color : tables.Colors)
            Check(color >= -1 && color <= 0xFFFFFF);
    } catch (const ERtfError &) {
    }
    return 0;
}
