// The entry point of libSorvane.so: the export object for the caller's
// records. It checks the records' size fields before it reads them and lets
// no exception out; the object lives until the caller's last Release.
#include "sorvane/RtfModel.h"

#include <QWidget>

namespace {

QString Utf16(const char16_t *Text)
{
    return Text ? QString::fromUtf16(Text) : QString();
}

// The main window's caption up to its first digit ("Name 2.0" gives "Name ").
QString ProgramName(QWidget *Window)
{
    QString caption = Window ? Window->windowTitle().left(255) : QString();
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i].isDigit())
            return caption.left(i);
    return caption;
}

} // namespace

qint32 GetRTFExport(const TRTFExportParams *Params, IRTFExport **Exporter)
{
    if (!Exporter)
        return 1;
    *Exporter = nullptr;
    if (!IsRTFExportParams(Params))
        return 1;
    try {
        TRTFPtr<TRtfExport> exporter(new TRtfExport);
        exporter->SetRegKey(Utf16(Params->RegKey));
        if (const TRTFFileParams *file = Params->FileParams; file && !Utf16(file->FileName).isEmpty()) {
            exporter->SetFileName(Utf16(file->FileName));
            exporter->SetDirectExport(true);
            exporter->SetShowAppend(file->ShowAppend != 0);
            const int permission = file->Permission & 0xFF;
            exporter->SetPermission(permission <= ptAppend ? TPermissionType(permission) : ptNone);
        }
        exporter->SetHeader(ProgramName(Params->Handle));
        *Exporter = exporter.Detach();
        return 0;
    } catch (...) {
        return 1;
    }
}
