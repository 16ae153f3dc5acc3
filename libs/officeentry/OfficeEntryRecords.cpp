/*
 * Converts the raw UTF-16 pointers and numeric fields of the caller's export parameters into Qt
 * values. A failed check of the parameters ends the work before a field is read.
 */
#include "officeentry/OfficeEntryRecords.h"

#include <QWidget>

namespace {

QString Utf16(const char16_t *Text)
{
    return Text ? QString::fromUtf16(Text) : QString();
}

// Searches at most 255 characters; a caption without a digit comes back whole up to that length,
// and a null window gives an empty name.
QString ProgramName(QWidget *Window)
{
    QString caption = Window ? Window->windowTitle().left(255) : QString();
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i].isDigit())
            return caption.left(i);
    return caption;
}

} // namespace

std::optional<TOfficeEntryRecords> ReadOfficeEntryRecords(const TRTFExportParams *Params)
{
    if (!IsRTFExportParams(Params))
        return std::nullopt;
    TOfficeEntryRecords records;
    records.RegKey = Utf16(Params->RegKey);
    if (const TRTFFileParams *file = Params->FileParams) {
        records.FileName = Utf16(file->FileName);
        records.ShowAppend = file->ShowAppend != 0;
        // Only the low byte counts: 0x0102 is read as 2. A byte above ptAppend becomes ptNone
        // instead of being cast.
        const int permission = file->Permission & 0xFF;
        records.Permission = permission <= ptAppend ? TPermissionType(permission) : ptNone;
    }
    records.ProgramName = ProgramName(Params->Handle);
    records.Window = Params->Handle;
    return records;
}
