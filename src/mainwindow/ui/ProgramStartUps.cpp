#include "mainwindow/ui/ProgramStartUps.h"

#include "assets/ui/AssetsSubsystem.h"
#include "core/AppConfig.h"
#include "core/DataPrecisions.h"
#include "core/DocumentLibraries.h"
#include "core/Editions.h"
#include "core/Exceptions.h"
#include "core/ExportManagers.h"
#include "core/MessageService.h"
#include "economics/ui/EconomicsSubsystem.h"
#include "exchange/ExcelExporterFactory.h"
#include "exchange/LinesImpex.h"
#include "exchange/ui/DocxIntf.h"
#include "exchange/ui/ExcelExportInstalls.h"
#include "exchange/ui/ExcelExportListDlgs.h"
#include "exchange/ui/ExchangeSubsystem.h"
#include "exchange/ui/ImportFedInstalls.h"
#include "exchange/ui/StatementExportInstalls.h"
#include "exchange/ui/XLExceedDlgs.h"
#include "exchange/ui/XLWaitDlgs.h"
#include "loans/LeasingExports.h"
#include "loans/LoanExports.h"
#include "loans/ui/LoansSubsystem.h"
#include "partners/ui/PartnersSubsystem.h"
#include "reported/ui/ReportedSubsystem.h"
#include "shell/FamilySets.h"
#include "shell/OrgManagerBinders.h"
#include "shell/ProgramVersions.h"
#include "shell/ProjectManagers.h"
#include "shell/ShellClasses.h"
#include "shell/UnitsGuideDrvs.h"
#include "shell/VariantLists.h"
#include "shell/ui/LogoForms.h"
#include "mainwindow/ui/MainActions.h"
#include "mainwindow/ui/MainForms.h"
#include "mainwindow/ui/ProjectWindowServices.h"
#include "shell/ui/UnitsPickers.h"
#include "statements/ui/StatementsSubsystem.h"
#include "views/CoreSubsystem.h"
#include "views/MessageDialogs.h"
#include "views/PanelStyles.h"
#include "views/ViewExports.h"
#include "views/WindowServices.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// A failure while an object itself is made: start-up cannot go on.
KVOR_DECLARE_EXCEPTION(EStartUpError, Exception)

} // namespace

QString ProgramProductTitle()
{
    return QStringLiteral("Дравент, финансовый анализ и бизнес-планирование");
}

void InitProgramUnits()
{
    // One registration per subsystem, lowest floor first; the shell
    // registers no window by kind.
    RegisterCoreSubsystem();
    RegisterShellClasses();
    RegisterStatementsSubsystem();
    RegisterEconomicsSubsystem();
    RegisterPartnersSubsystem();
    RegisterLoansSubsystem();
    RegisterExchangeSubsystem();
    RegisterReportedSubsystem();
    RegisterAssetsSubsystem();
    // What stands on every subsystem's classes.
    InitFamilySets();
    InstallProgramVersion();
}

TProgramStartUp::TProgramStartUp(TStartUpOptions Options) : FOptions(std::move(Options)) {}

TProgramStartUp::~TProgramStartUp()
{
    if (FStarted && !FFinished)
        Finish(0);
}

void TProgramStartUp::Create(const QString &Name, const std::function<void()> &Make)
{
    try {
        if (FOptions.BeforeCreate)
            FOptions.BeforeCreate(Name);
        Make();
    } catch (const Exception &e) {
        throw EStartUpError(e.Message());
    } catch (const std::exception &e) {
        throw EStartUpError(QString::fromLocal8Bit(e.what()));
    }
}

bool TProgramStartUp::Start()
{
    FStarted = true;
    InitProgramUnits();
    SetApplicationTitle(ProgramProductTitle());
    // The application keeps its own name: the data folder is named after it.
    QApplication::setApplicationDisplayName(ApplicationCaption());
    if (FOptions.DataFolder.isEmpty())
        AppConfig::InitApplicationData();
    else
        AppConfig::InitApplicationData(FOptions.DataFolder);
    StampProgramVersion();
    // Qt's own dialogs and buttons (file dialogs, standard buttons) speak
    // Russian through the catalogue Qt ships; without it they stay English.
    FQtTranslation = std::make_unique<QTranslator>();
    if (FQtTranslation->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(FQtTranslation.get());
    else
        FQtTranslation.reset();
    // What the catalogue lacks (the kinds of entries a file dialog lists).
    FQtGaps = CreateQtGapsTranslator();
    QCoreApplication::installTranslator(FQtGaps.get());
    InitStyleServicesEnabled();
    InstallWindowServices();
    // Windows too wide for one sheet are named to the user after an export.
    InstallXLExceedDlg(ExportServices());
    // Spreadsheet exports write workbooks through the program's own writer.
    InstallExcelExporters(ExportServices());
    // Export runs of several windows let the user choose them, and show how
    // far they have come.
    InstallExcelExportList(ExportServices());
    InstallXLWaitDialog(ExportServices());
    // Document exports ask their target file and what to do with an existing one.
    InstallDocumentTargets(ExportServices());
    // Text forms of every window, statutory forms of the statement windows.
    InstallStatementExports(ExportServices());
    // Exchange files are imported through the program's dialogs.
    InstallFEDImportDialogs();
    // Every workbook exporter takes the header and footer switches with it.
    InstallExportFrame();
    RegisterLineExportManagers();
    RegisterLoanExportManagers();
    RegisterLeasingExportManagers();

    std::unique_ptr<TLogoBox> splash;
    if (FOptions.ShowSplash) {
        splash = std::make_unique<TLogoBox>();
        splash->show();
        splash->repaint();
    }
    bool started = true;
    try {
        Create(QStringLiteral("dmOKEI"), [] { InstallUnitsPicker(); });
        Create(QStringLiteral("MainDataModule"), [this] {
            FMain = std::make_unique<TMainDataModule>();
            // What the program puts behind the project manager and the variants.
            RunGuarded([] { InstallProjectWindowServices(); });
            // Report headers take the enterprise's card from the organisation manager.
            RunGuarded([] { InstallExportHeaderSource(); });
            // The organisation manager keeps the enterprise list; a first
            // start makes it from the variant files.
            RunGuarded([] { CreatePersonListIfMissing(); });
        });
        Create(QStringLiteral("dmPlanActions"), [this] { FPlan = std::make_unique<TdmPlanActions>(); });
        Create(QStringLiteral("MainPlanForm"), [this] {
            FForm = new TMainPlanForm(FMain.get(), FPlan.get());
            FForm->FormCreate();
            FForm->show();
        });
        // Pictures and classifier tables are read where they are used.
        Create(QStringLiteral("dmGraphImage"), [] {});
        Create(QStringLiteral("dmImage"), [] {});
        Create(QStringLiteral("dmInput"), [] {});
    } catch (const EStartUpError &e) {
        // Kept for the diagnostic report that the user gets at exit.
        AppConfig::DiagLogOneLine(QStringLiteral("StartUp"), QStringLiteral("Error"), e.Message());
        splash.reset();
        ShowError(e.Message());
        started = false;
    }
    return started;
}

int TProgramStartUp::Finish(int ExitCode)
{
    if (FFinished)
        return ExitCode;
    FFinished = true;
    // The variants close while their windows still have their frame.
    if (TProjectManager *manager = GetProjectManager())
        RunGuarded([manager] { manager->CloseAllProjects(true); });
    delete FForm;
    FForm = nullptr;
    // Every document object is gone with the windows: the document libraries can go.
    RunGuarded([] { FreeExportLibraries(); });
    RemoveOpenedDirectWorkbooks();
    RemoveExportFrame();
    // Number precision is kept at every end of the program, changed or not.
    DataPrecision().SaveToRegistry();
    UninstallProjectWindowServices();
    FreeProjectManager();
    FPlan.reset();
    FMain.reset();
    SetUnitsPickerFactory(nullptr);
    UninstallProgramVersion();
    FQtTranslation.reset();
    FQtGaps.reset();
    AppConfig::Finalize(ExitCode);
    return ExitCode;
}

int RunProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Messages of the model are shown in windows from here on.
    TQtMessageService messages;
    InstallMessageService(&messages);
    int exitCode = 0;
    {
        TProgramStartUp startUp;
        exitCode = startUp.Start() ? QApplication::exec() : 1;
        exitCode = startUp.Finish(exitCode);
    }
    InstallMessageService(nullptr);
    return exitCode;
}
