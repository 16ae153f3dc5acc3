// The entry point of libSorvane.so: the export object for the caller's
// records. It checks the records' size fields before it reads them and lets
// no exception out; the object lives until the caller's last Release.
#include "sorvane/RtfModel.h"

#include "officeentry/OfficeEntryRecords.h"

#include <type_traits>

// The entries the program looks up by name, of the types it calls them by.
extern "C" {
Q_DECL_EXPORT qint32 GetRTFExport(const TRTFExportParams *Params, IRTFExport **Exporter);
}
static_assert(std::is_same_v<decltype(&GetRTFExport), TGetRTFExportProc>);

qint32 GetRTFExport(const TRTFExportParams *Params, IRTFExport **Exporter)
{
    if (!Exporter)
        return 1;
    *Exporter = nullptr;
    try {
        const std::optional<TOfficeEntryRecords> records = ReadOfficeEntryRecords(Params);
        if (!records)
            return 1;
        TRTFPtr<TRtfExport> exporter(new TRtfExport);
        exporter->SetRegKey(records->RegKey);
        exporter->SetWindow(records->Window);
        if (!records->FileName.isEmpty()) {
            exporter->SetFileName(records->FileName);
            exporter->SetDirectExport(true);
            exporter->SetShowAppend(records->ShowAppend);
            exporter->SetPermission(records->Permission);
        }
        // The page header names the program by the bare caption.
        exporter->SetHeader(records->ProgramName);
        *Exporter = exporter.Detach();
        return 0;
    } catch (...) {
        return 1;
    }
}
