#pragma once
// A window written to an .xlsx file through its view manager's spreadsheet
// export, as the user's "Через файл" choice does: the save dialog answers
// Target and the written file is not opened (the names the export asked to
// open are answered).
//
//   QTemporaryDir folder;
//   const QString target = folder.filePath(u"window.xlsx"_s);
//   EXPECT_EQ(ExportWindowToXlsxFile(*m_manager, form, target), QStringList{target});

#include "common/RecordingExports.h"
#include "common/ZxSeamsGuards.h"
#include "core/ExportManagers.h"
#include "core/ExportSettings.h"
#include "exchange/ExcelExporterFactory.h"
#include "views/PrimaryForms.h"
#include "views/ViewMgrs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

inline QStringList ExportWindowToXlsxFile(TViewManager &Manager, TPrimaryForm *Form, const QString &Target)
{
    Form->setFocus();
    Manager.SetCurrentView(Form);
    RecordingExportServices exports;
    exports.Services.CreateStatementExportManager = nullptr;
    exports.Services.CreateExportManager = [](TKvorObject *Owner) -> std::unique_ptr<TExportManager> {
        return std::make_unique<TSheetExportManager>(Owner);
    };
    exports.Services.CreateExcelExporter = [] { return ::CreateExcelExporter(); };
    exports.Services.FreeExcelExporter = [](TCustomExcelExporter *&Exporter) { ::FreeExcelExporter(Exporter); };
    ZxSeamsGuard seams;
    const TExcelExportKind backEnd = std::exchange(ExportSettings().ExcelBackEnd, eekViaFile);
    ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({Target, 1}); };
    QStringList opened;
    ZxExportSeams().OpenFile = [&](const QString &Name) { return opened << Name, true; };
    InstallExportFrame();
    Manager.ExportCurrentViewToMSExcel();
    RemoveExportFrame();
    ExportSettings().ExcelBackEnd = backEnd;
    return opened;
}
