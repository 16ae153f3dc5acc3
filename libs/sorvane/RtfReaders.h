#pragma once
// Reading an existing RTF file for appending: whether it looks like RTF and
// where its final brace stands, and its font and colour tables, read with a
// small tokenizer (braces, control words with their numbers, control
// symbols, ";" and text, "\\'hh" escapes decoded as Windows-1251).
// Nothing here trusts the file: a malformed colour is an error, anything
// else unreadable is passed over.

#include "core/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Every error the RTF library raises itself.
KVOR_DECLARE_EXCEPTION(ERtfError, Exception)

// What appending needs of the file: its fonts by number, its colours by
// number (-1 for the automatic entry), where its two tables close, and
// where a missing table may go (after the "\\rtf" word).
struct TRtfFileTables {
    std::vector<std::pair<int, QString>> Fonts;
    std::vector<qint32> Colors;
    qsizetype FontTableEnd = -1;
    qsizetype ColorTableEnd = -1;
    qsizetype AfterHeader = -1;
};

// The tables of the file ("\\fonttbl" and "\\colortbl" groups one level
// inside the document). ERtfError for a colour with a malformed number.
TRtfFileTables ReadRtfTables(const QByteArray &Data, const QString &FileName);

// The position of the file's final "}"; -1 when the file is no RTF (no "{"
// followed by "\\rtf", or no "}" after it).
qsizetype RtfFinalBrace(const QByteArray &Data);
