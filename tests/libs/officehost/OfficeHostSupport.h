#pragma once
// A document library loaded by absolute path as the program loads it, and
// an export made through its entry point with the caller's records.

#include "core/OfficeConsts.h"

#include <QLibrary>
#include <QString>

class QWidget;

struct TOfficeHostLibrary {
    QLibrary Lib;
    TGetRTFExportProc Entry = nullptr;
    explicit TOfficeHostLibrary(const QString &Path) : Lib(Path)
    {
        Lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (Lib.load())
            Entry = reinterpret_cast<TGetRTFExportProc>(Lib.resolve(kGetRTFExportEntry));
    }
};

// An export for the target through the entry, the main window given as the
// caller's window; a test never starts a desktop application.
inline TRTFPtr<IRTFExport> NewHostExport(TGetRTFExportProc Entry, QWidget *Window, const QString &Target,
                                         TPermissionType Permission = ptOverWrite)
{
    const std::u16string file = Target.toStdU16String();
    const TRTFFileParams fileParams{sizeof(TRTFFileParams), file.c_str(), -1, static_cast<qint16>(Permission)};
    const TRTFExportParams params{sizeof(TRTFExportParams), Window, u"Software/Zorv/Test",
                                  Target.isEmpty() ? nullptr : &fileParams};
    IRTFExport *exporter = nullptr;
    if (!Entry || Entry(&params, &exporter) != 0)
        return nullptr;
    TRTFPtr<IRTFExport> owned = TRTFPtr<IRTFExport>::Adopt(exporter);
    owned->SetAutoShowWord(false);
    return owned;
}
