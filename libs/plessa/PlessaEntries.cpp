// The entry point of libPlessa.so: the export object for the caller's
// records. It checks the records' size fields before reading them and lets
// no exception out; the object lives until the caller's last Release.
#include "plessa/DocxImplement.h"

#include "officeentry/OfficeEntryRecords.h"

#include <type_traits>

// The entries the program looks up by name, of the types it calls them by.
extern "C" {
Q_DECL_EXPORT qint32 GetRTFExport(const TRTFExportParams *Params, IRTFExport **Exporter);
}
static_assert(std::is_same_v<decltype(&GetRTFExport), TGetRTFExportProc>);

using namespace Qt::StringLiterals;

qint32 GetRTFExport(const TRTFExportParams *Params, IRTFExport **Exporter)
{
    if (!Exporter)
        return 1;
    *Exporter = nullptr;
    try {
        const std::optional<TOfficeEntryRecords> records = ReadOfficeEntryRecords(Params);
        if (!records)
            return 1;
        TRTFPtr<TDocxExport> exporter(new TDocxExport);
        exporter->SetRegKey(records->RegKey);
        exporter->SetWindow(records->Window);
        if (!records->FileName.isEmpty()) {
            exporter->SetFileName(records->FileName);
            exporter->SetDirectExport(true);
            exporter->SetShowAppend(records->ShowAppend);
            exporter->SetPermission(records->Permission);
        }
        exporter->SetHeader(u"Программный комплекс \"%1\""_s.arg(records->ProgramName));
        *Exporter = exporter.Detach();
        return 0;
    } catch (...) {
        return 1;
    }
}
