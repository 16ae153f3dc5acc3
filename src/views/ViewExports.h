#pragma once
// What data windows use of the export subsystem, as a seam the export code
// implements: the export description record a window fills, the managers
// that write a window into a document table, a spreadsheet sheet or a text
// file, the document and spreadsheet targets, and the dialogs around an
// export. The export subsystem installs its implementation at start with
// InstallExportServices; until then no export target can be chosen and every
// export ends before it starts.

#include "core/DateSerials.h"
#include "core/ExportInfos.h"
#include "core/ExportManagers.h"
#include "core/CustomExcelExporters.h"
#include "core/KvorObjects.h"
#include "core/DocumentLibraries.h"
#include "core/OfficeConsts.h"
#include "core/TextExportManagers.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TPrimaryForm;

// The wait dialog of a spreadsheet export ("Экспорт в MS Excel").
class TXLWaitDialog
{
public:
    virtual ~TXLWaitDialog() = default;
    virtual void SetLimit(int N) = 0;
    virtual void SetFormName(const QString &Text) = 0;
    virtual void StepGauge() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The export subsystem's services. A missing entry answers as a cancelled or
// refused step.
struct TExportServices {
    // The manager of a window's export, owned by the caller.
    std::function<std::unique_ptr<TExportManager>(TKvorObject *Owner)> CreateExportManager =
        [](TKvorObject *Owner) -> std::unique_ptr<TExportManager> { return std::make_unique<TSheetExportManager>(Owner); };
    std::function<std::unique_ptr<TTextExportManager>(const QString &FileName)> CreateTextExportManager;
    // The statutory form of a statement window by its manager's class name
    // ("TFactBalanceExportManager_2011Y", ...), with the export date and,
    // for the managers that take it, the window's user-report mode.
    std::function<std::unique_ptr<TExportManager>(const QString &ManagerName, TKvorObject *Owner, TDateTime ExportDate,
                                                  std::optional<bool> UserReportMode)>
        CreateStatementExportManager;
    // The statutory text form of a statement window by its manager's class
    // name ("TTextBalanceExportManager2011", "TTextReportExportManager2011").
    std::function<std::unique_ptr<TTextExportManager>(const QString &ManagerName, const QString &FileName)>
        CreateStatementTextExportManager;
    // Asks for the target file; null when the user cancels.
    std::function<IRTFExport *(bool IsGraphic, TPrimaryForm *Window)> CreateRTFExportByDialog;
    // Runs the filled document; by default through its library.
    std::function<void(IRTFExport *Document)> FinishWordExport = &::FinishWordExport;
    // Lets the document's library go once the document was released.
    std::function<void()> ReleaseExportManager = [] {
        TRTFPtr<IRTFExport> released;
        ::ReleaseExportManager(released);
    };
    std::function<bool(const std::vector<TPrimaryForm *> &Source, std::vector<TPrimaryForm *> &Chosen)>
        ChooseExcelExportList;
    std::function<void(const QStringList &Windows, int Limit)> ShowXLExceedDlg;
    std::function<TCustomExcelExporter *()> CreateExcelExporter;
    std::function<void(TCustomExcelExporter *&Exporter)> FreeExcelExporter;
    std::function<std::unique_ptr<TXLWaitDialog>()> CreateXLWaitDialog;
    // The version of the spreadsheet format the exporter writes (12 and above
    // allow 16384 columns); 0 when it is not known.
    std::function<int()> ExcelVersion;
};

// Installs services that the caller keeps alive; returns the previous ones.
TExportServices *InstallExportServices(TExportServices *Services);
// The installed services; an empty set when none is installed.
TExportServices &ExportServices();
