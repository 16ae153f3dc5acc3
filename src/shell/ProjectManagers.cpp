/*
 * Keeps the open variants in a list whose last entry is the current one, each paired with the view
 * manager stored in its object slot. A variant enters the list when it is created with the manager
 * as owner and leaves through FreeEntryOf, which deletes its view manager and with it the variant.
 * Window commands look up the current entry and become messages to its view manager or calls of
 * optional hooks from the installed services, so an unset hook turns a command into a no-op or a
 * cancelled dialog. Init must run before work starts: it reads the settings, and the destructor
 * writes them back only if they were read. Changes of several steps run inside an update so that
 * listeners do not see a half-changed list.
 */
#include "shell/ProjectManagers.h"

#include "core/AppConfig.h"
#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/FileErrors.h"
#include "core/ExportSettings.h"
#include "core/FileReplacements.h"
#include "core/Families.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "shell/FamilySets.h"
#include "shell/Projects.h"
#include "shell/UnitsGuideDrvs.h"

#include <array>

namespace {

// Answers a reference to the pointer, so SetProjectManagerServices can replace it in place. Null
// means that no services are installed.
TProjectManagerServices *&InstalledServices()
{
    static TProjectManagerServices *services = nullptr;
    return services;
}

// Create, Free and the destructor all write through this reference; everyone else goes through
// GetProjectManager.
TProjectManager *&TheManager()
{
    static TProjectManager *manager = nullptr;
    return manager;
}

QString &BaseCaption()
{
    static QString caption;
    return caption;
}

const QString kEnterprises = QStringLiteral("Enterprises");
const QString kProblemsView = QStringLiteral("ProblemsView");
const QString kRecentProjects = QStringLiteral("RecentProjects");

// The problems-view keys: a statement form with its period-comparison key
// (family number and the bit that hides the comparison warnings).
struct TProblemsFormKey {
    const char *Key;
    const char *PeriodKey;
    quint8 FamilyNo;
    // One bit per form in ProblemsHiddenPeriodChecks; a set bit hides the check, so the bits of
    // different forms must not overlap.
    quint8 PeriodBit;
};
// ReadSettings and WriteSettings both walk this table, so a row added here is read and saved
// alike. FactEVA and FactOther have no period key and are handled by hand in both methods.
constexpr TProblemsFormKey kProblemsFormKeys[] = {
    {"FactF1", "FactF1YearBeginAndPeriodEnd", 104, 0x01},
    {"FactF2", "FactF2AnalogAndReportPeriod", 105, 0x02},
    {"FactF4", "FactF4YearBeginAndPeriodEnd", 8, 0x04},
};

// The kinds of activity of the window commands: production 1, trade 2,
// service 3, agriculture 4, other 7; any other kind takes the last column.
enum TKindColumn { acProduction, acTrade, acService, acAgro, acOther, acAnyOther };

// The result indexes the TKindRow arrays, so the order of TKindColumn must match the order of
// values in each row. The default branch keeps the index within the six columns for a kind that is
// not listed.
TKindColumn KindColumnOf(quint8 EntType)
{
    switch (EntType) {
    case etPRODUCTION: return acProduction;
    case etTRADE: return acTrade;
    case etSERVICE: return acService;
    case etAGRO: return acAgro;
    case etOTHER: return acOther;
    default: return acAnyOther;
    }
}

// A row of the table of variant-dependent window kinds, by kind of activity;
// -1: no window.
using TKindRow = std::array<int, 6>;
// Columns run production, trade, service, agriculture, other, any other. Here agriculture, column
// 3, shares VkFactProductGain with production.
constexpr TKindRow kGainKinds = {VkFactProductGain, VkFactGoodsGain, VkFactServiceGain, VkFactProductGain, VkFactOtherGain, VkFactOtherGain};
constexpr TKindRow kCostKinds = {VkFactPromExpenses, VkFactTradeExpenses, VkFactServiceExpenses, VkFactPromExpenses, VkFactServiceExpenses, VkFactServiceExpenses};
constexpr TKindRow kFactSalaryKinds = {VkFactSalary, VkSalaryForOther, VkFactSalary, VkFactSalary, VkSalaryForOther, VkSalaryForOther};
constexpr TKindRow kPlanGainKinds = {VkSale, VkPrimary, VkPlanServiceGain, VkSale, VkPlanOtherGain, VkPrimary};
constexpr TKindRow kPlanCostKinds = {VkPromExpenses, VkServExpenses, VkServExpenses, VkPromExpenses, VkServExpenses, VkServExpenses};
// Trade and both "other" columns hold -1, so this command opens nothing for them.
constexpr TKindRow kMatResourceKinds = {VkPlanMatResources, -1, VkMatResForService, VkPlanMatResources, -1, -1};
constexpr TKindRow kSalaryKinds = {VkPlanSalary, VkTradeSalary, VkPlanSalary, VkPlanSalary, VkPlanSalaryForOther, VkPlanSalaryForOther};
constexpr TKindRow kFactTDPKinds = {VkFactTDP, VkFactTradeTDP, VkFactTDP, VkFactTDP, VkFactOtherTDP, VkFactOtherTDP};
// The last two columns differ here: kind 7 opens VkOtherTDP, an unlisted kind VkPrimary.
constexpr TKindRow kPlanTDPKinds = {VkPlanTDP, VkTradeTDP, VkPlanTDP, VkPlanTDP, VkOtherTDP, VkPrimary};

} // namespace

// Answers the services installed before, so that a caller can put them back. Only the pointer is
// kept: the object must outlive its installation, and null uninstalls.
TProjectManagerServices *SetProjectManagerServices(TProjectManagerServices *Services)
{
    TProjectManagerServices *previous = InstalledServices();
    InstalledServices() = Services;
    return previous;
}

// Without installed services it answers a shared object in which no hook has been set. Callers can
// therefore take the reference unconditionally but must test each hook before calling it.
TProjectManagerServices &ProjectManagerServices()
{
    static TProjectManagerServices none;
    TProjectManagerServices *services = InstalledServices();
    return services ? *services : none;
}

KVOR_DEFINE_OBJECT_CLASS(TProjectManager, TKvorHostObject)

TProjectManager *CreateProjectManager()
{
    // One manager at a time: the old one must be freed before another is created.
    KVOR_ASSERT(TheManager() == nullptr, "ProjectManagers: CreateProjectManager");
    // Construction alone reads no settings; that is left to Init.
    TheManager() = new TProjectManager(nullptr);
    return TheManager();
}

// Null before CreateProjectManager and after FreeProjectManager.
TProjectManager *GetProjectManager()
{
    return TheManager();
}

void FreeProjectManager()
{
    // The global pointer stays set while the destructor closes the variants, so code they run can
    // still reach the manager; the destructor clears it near its end.
    delete TheManager();
    TheManager() = nullptr;
    BaseCaption().clear();
}

// ---- creation and lifetime -------------------------------------------------------------------

TProjectManager::TProjectManager(TKvorHostObject *AOwner)
    : TKvorHostObject(nullptr), FCurrentEnterprise(kProjectNone)
{
    // The manager is the root of the ownership tree and accepts no owner; the base class is given
    // null in any case.
    KVOR_ASSERT(AOwner == nullptr, "ProjectManagers: TProjectManager.Create");
    FFinCalendar = std::make_unique<TFinCalendar>();
    FFamilyManager = std::make_unique<TFamilyManager>(this);
}

TProjectManager::~TProjectManager()
{
    // From here on DoChange returns at once, so variants leaving the list below cause no notices.
    FDestroying = true;
    // The callbacks are cut before anything is freed, so no handler is called with a manager that
    // is partly gone.
    SetOnChange(nullptr);
    FOnProjectChanged = nullptr;
    SetOnMessageEvent(nullptr);
    // What is still open goes first, while everything it may ask of the
    // manager is there. A variant's view manager frees the variant, which
    // leaves the list.
    while (GetCount() > 0) {
        // Taken from the end, so the entries before it keep their indices.
        const int last = GetCount() - 1;
        TCmdTarget *viewManager = GetViewManagers(last);
        // The slot is emptied before the delete, so nothing that runs meanwhile can fetch a view
        // manager that is being destroyed.
        SetObjects(last, nullptr);
        delete viewManager;
        // True when the entry is still there, for instance because it had no view manager.
        // Deleting it directly is what lets the loop end. With three entries last is 2: a count of
        // 2 after the delete means the variant has gone, a count of 3 means it must be freed here.
        if (GetCount() == last + 1)
            delete GetItems(last);
    }
    // These helpers go only after the last variant, because closing variants may still ask the
    // manager for units, families or dates.
    FActivityList.reset();
    FUnitsGuideDrv.reset();
    FFamilyManager.reset();
    FFinCalendar.reset();
    // Settings never read are not written over: a manager that was not
    // started must not reset the user's choices.
    if (FSettingsRead) {
        // An exception that left a destructor would end the program, so a failure to write is
        // shown instead.
        try {
            WriteSettings();
        } catch (const Exception &e) {
            ShowError(e.Message());
        }
    }
    // A manager made without CreateProjectManager must not clear the pointer to the global one.
    if (TheManager() == this)
        TheManager() = nullptr;
    // Cleared only after WriteSettings has stored it. The menu is then told of the empty list
    // while the list still exists, since the message carries its address.
    FRecentList.clear();
    if (FSettingsRead)
        UpdateRecentMenu();
}

void TProjectManager::Init(void *P)
{
    TKvorHostObject::Init(P);
    // The program starts without a currency guide; until one is set, the currency codes asked
    // below come back as -1.
    SetCurrencyGuide(nullptr);
    FUnitsGuideDrv = std::make_unique<TUnitsGuideDrv>();
    // The settings come before the export kind, which is brought up to date only once the export
    // settings have been loaded.
    ReadSettings();
    UpdateXLExportType();
}

void TProjectManager::DoChange()
{
    // The variants that leave while the manager goes tell nobody.
    if (FUpdateCount != 0 || FDestroying)
        return;
    TKvorHostObject::DoChange();
    if (FOnProjectChanged)
        FOnProjectChanged(this);
    // The Word export dialog follows the current entry; with no variant open it is bound to null.
    if (const auto &bind = ProjectManagerServices().BindWordExportDialog)
        bind(GetCurrentViewManager());
}

void TProjectManager::SetMainCaption(const QString &Text)
{
    BaseCaption() = Text;
}

// The full name of the current variant wins over the base caption, which shows only when nothing
// is open.
QString TProjectManager::GetMainCaption()
{
    if (TProject *project = CurrentProject())
        return project->GetFullName();
    return BaseCaption();
}

// ---- entries ---------------------------------------------------------------------------------

TProject *TProjectManager::GetProjects(int Idx) const
{
    TKvorObject *item = GetItems(Idx);
    if (!item)
        return nullptr;
    // An empty entry is answered as null above, but an object of another class in the list is a
    // programming error and asserts.
    auto *project = dynamic_cast<TProject *>(item);
    KVOR_ASSERT(project != nullptr, "ProjectManagers: TProjectManager.GetProjects");
    return project;
}

// The slot is cast without a check, so nothing but a TCmdTarget may be stored in it. Null means
// that the variant has no view manager yet.
TCmdTarget *TProjectManager::GetViewManagers(int Idx) const
{
    return static_cast<TCmdTarget *>(GetObjects(Idx));
}

void TProjectManager::SetViewManagers(int Idx, TCmdTarget *Value)
{
    // An index outside the list is ignored, so the result of a failed IndexOfProject may be passed
    // on.
    if (Idx >= 0 && Idx < GetCount())
        SetObjects(Idx, Value);
}

// Compares addresses only and never looks into AProject, so it can be asked about a variant that
// may already be freed. It starts at the end because the current variant is there; null or an
// unlisted address gives -1.
int TProjectManager::IndexOfProject(const TKvorObject *AProject) const
{
    if (!AProject)
        return -1;
    for (int i = GetCount() - 1; i >= 0; --i)
        if (GetItems(i) == AProject)
            return i;
    return -1;
}

TKvorObject *TProjectManager::DoGetCurrentProject()
{
    return CurrentProject();
}

// The current variant is by definition the last entry, so changing the order of the list changes
// which one is current.
TProject *TProjectManager::CurrentProject() const
{
    return GetCount() > 0 ? GetProjects(GetCount() - 1) : nullptr;
}

TCmdTarget *TProjectManager::GetCurrentViewManager() const
{
    return GetCount() > 0 ? GetViewManagers(GetCount() - 1) : nullptr;
}

void TProjectManager::Move(int CurIndex, int NewIndex)
{
    // The update holds back DoChange, so listeners are not called in the middle of the move.
    RunInUpdate([&] { TKvorHostObject::Move(CurIndex, NewIndex); });
}

// Place goes into the exception text, so the failure names the command that needed the view
// manager and not this helper.
TCmdTarget *TProjectManager::RequireViewManager(int Idx, const char *Place) const
{
    TCmdTarget *viewManager = GetViewManagers(Idx);
    if (!viewManager)
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QLatin1StringView(Place)));
    return viewManager;
}

TProject *TProjectManager::BringProjectToFront(int Idx)
{
    // Taken before the message, which may change the current entry. The caller gets the variant
    // that was in front, which is the same one if Idx was already last.
    TProject *previous = CurrentProject();
    RequireViewManager(Idx, "ProjectManagers: TProjectManager.BringProjectToFront")->Perform(VMMakeFirst, 0, 0);
    return previous;
}

// ---- closing ---------------------------------------------------------------------------------

void TProjectManager::CloseCurrentProject()
{
    if (TProject *project = CurrentProject())
        DoCloseProject(project);
}

void TProjectManager::CloseProject(TProject *AProject)
{
    if (AProject)
        DoCloseProject(AProject);
}

void TProjectManager::DoCloseProject(TProject *AProject)
{
    // A variant that is no longer listed is left alone without being touched. CloseAllProjects
    // relies on this, as closing one variant may have removed another from its copy of the list.
    if (IndexOfProject(AProject) < 0)
        return;
    try {
        // A refusal leaves the variant open and unchanged; nothing has been sent or unbound yet.
        if (!AProject->GetCanClose())
            return;
        // The order matters: the variant hears of the closing while it is whole, the Word export
        // dialog lets go of its view manager, and only then are both freed.
        RunInUpdate([&] {
            AProject->Perform(VmCloseProject, 0, 0);
            if (const auto &bind = ProjectManagerServices().BindWordExportDialog)
                bind(nullptr);
            FreeEntryOf(AProject);
        });
    } catch (const Exception &e) {
        // The error is shown and not passed on, so CloseAllProjects goes on to the next variant.
        ShowErrorFmt(QStringLiteral("Ошибка в DoCloseProject. %s"), {e.Message()});
    }
}

void TProjectManager::CloseAllProjects(bool Force)
{
    // Force drops the unsaved marks of all variants first; each is still asked through GetCanClose
    // afterwards.
    if (Force)
        for (int i = 0; i < GetCount(); ++i)
            GetProjects(i)->SetDirty(false);
    if (GetCount() == 0)
        return;
    RunInUpdate([&] {
        // A copy of the list, because every successful close removes an entry and would shift the
        // indices of a direct loop.
        std::vector<TProject *> projects;
        for (int i = 0; i < GetCount(); ++i)
            projects.push_back(GetProjects(i));
        for (TProject *project : projects)
            DoCloseProject(project);
    });
}

// Stops at the first refusal, so the variants after it are not asked. An empty list can close.
bool TProjectManager::GetCanClose()
{
    for (int i = 0; i < GetCount(); ++i)
        if (!GetProjects(i)->GetCanClose())
            return false;
    return true;
}

bool TProjectManager::CanStoreProjectAs()
{
    TProject *project = CurrentProject();
    return project && !project->GetROnly();
}

// ---- exchanging variants ---------------------------------------------------------------------

void TProjectManager::LoadProjectFromFile()
{
    // The load goes in stages: read the file, look for an open copy, build the families and the
    // view manager, then have an enterprise chosen. If a stage fails or is cancelled, the new
    // entry is removed again. A missing file dialog hook counts as a cancelled dialog.
    TProjectManagerServices &services = ProjectManagerServices();
    const QString fileName = services.AskExchangeFileToOpen ? services.AskExchangeFileToOpen() : QString();
    if (fileName.isEmpty())
        return;
    const auto processMessages = [&] {
        if (services.ProcessMessages)
            services.ProcessMessages();
    };
    // Paired by hand with EndUpdate on both ways out at the end of the method; a new early return
    // in between would leave the list without notices.
    BeginUpdate();
    try {
        // Creating the variant with the manager as owner puts it into the list at once, so every
        // failure below must take it out through FreeEntryOf.
        auto *project = new TProject(this);
        // Used for SetViewManagers further down; nothing may reorder the list before then.
        const int idx = IndexOfProject(project);
        // Declared outside the inner block because the EAbort handler needs it to bring the open
        // copy forward.
        TProject *openCopy = nullptr;
        try {
            project->LoadFromFile(fileName);
            // The file of a variant that is open: read again only when the
            // user wants a second, new variant of it.
            openCopy = OpenVariantLike(project);
            if (openCopy && ConfirmYesNoFmt(QStringLiteral("Вариант \"%s\" уже открыт. Считать его из файла "
                                                           "еще раз как новый вариант?"),
                                            {openCopy->GetPrjName()}) != mrYes)
                throw EAbort(QString());
            // The user wants a second variant, so an abort later in the load must not bring the
            // first one to the front.
            openCopy = nullptr;
            // The families complete and link themselves by the form of the file they came from.
            const TStreamFormatVersionGuard reading(project->FileFormatVersion());
            // Sorting is off while the families are created and is done once afterwards.
            project->SetSorted(false);
            KvorCreateFamilies(project);
            project->SortFamilies();
            // Without the hook this is null, and FreeEntryOf then deletes the variant itself.
            TCmdTarget *viewManager = services.CreateViewManager ? services.CreateViewManager(project) : nullptr;
            // From here on the view manager owns the variant.
            SetViewManagers(idx, viewManager);
            // The variant counts as new from here on. This must follow OpenVariantLike, which
            // compares the number read from the file.
            project->SetVarNum(kProjectNone);
            project->Init(nullptr);
            // Plan files before version 6 kept the service rows elsewhere.
            if (project->GetIsPlan() && project->FileFormatVersion() < 6)
                if (TFamily *service = project->GetFamilies(99))
                    service->LoadFromNoStream();
            project->SetInUse(true);
            project->ParseFamilies();
            // The first window shows computed totals and problems, as after opening a variant.
            project->EvaluateAll();
            project->SetInUse(false);
        } catch (const EAbort &) {
            // The abandoned variant is marked unchanged before it is freed, and the null pointer
            // below skips the choice of enterprise.
            project->SetDirty(false);
            FreeEntryOf(project);
            project = nullptr;
            // The index of a null openCopy is -1, so an abort for another reason brings nothing
            // forward.
            if (const int open = IndexOfProject(openCopy); open >= 0)
                BringProjectToFront(open);
        } catch (const std::exception &e) {
            // Catches standard exceptions too, since a damaged file may fail outside the program's
            // own exception classes. The EAbort handler stands first, so a cancelled load shows no
            // error.
            ShowError(DamagedVariantFileMessage(fileName, e));
            FreeEntryOf(project);
            project = nullptr;
        }
        if (project) {
            // The enterprise number from the file is dropped only now, because the search for an
            // open copy compared it.
            project->SetEntNum(kProjectNone);
            if (services.ShowExchangeWarning)
                services.ShowExchangeWarning(project);
            processMessages();
            TProjectCreateStruct record;
            KvorInitProjectCreateStruct(&record);
            project->AskParam(&record);
            // The variant's extended card goes along, so that the choice fills it too.
            record.Reserved = project->AddOrgInfo();
            // Stays false when the hook is unset, and the variant is then removed just as after a
            // cancelled choice.
            bool chosen = false;
            try {
                chosen = services.ChooseEnterpriseForVariant && services.ChooseEnterpriseForVariant(this, record);
            } catch (...) {
                // A choice that failed leaves no variant without an enterprise behind.
                project->SetDirty(false);
                FreeEntryOf(project);
                throw;
            }
            if (chosen) {
                // The name comes from the filled record but the number from FCurrentEnterprise, so
                // the hook must have made the chosen enterprise current before it returns true.
                project->SetEntName(record.PrjEntName.Get());
                project->SetEntNum(FCurrentEnterprise);
                // The index is looked up again, as the dialogs in between may have changed the
                // order of the list.
                if (TCmdTarget *viewManager = GetViewManagers(IndexOfProject(project));
                    viewManager && services.CreateFirstView)
                    services.CreateFirstView(viewManager);
            } else {
                // Without an enterprise the variant cannot stay: nothing asks
                // about it, whatever the close question would say.
                project->SetDirty(false);
                FreeEntryOf(project);
                processMessages();
            }
        }
    } catch (...) {
        // Reset on both ways out, so a failed load leaves no file version behind for the next
        // reader of a stream.
        StreamFormatVersion = 0;
        EndUpdate();
        throw;
    }
    StreamFormatVersion = 0;
    EndUpdate();
}

TProject *TProjectManager::OpenVariantLike(TProject *AProject)
{
    const qint32 number = AProject->GetVarNum();
    // Such a number identifies no stored variant, so two new variants are never taken for copies
    // of each other.
    if (number <= 0 || number == kProjectNone)
        return nullptr;
    for (int i = 0; i < GetCount(); ++i)
        if (TProject *open = GetProjects(i);
            open && open != AProject && open->GetVarNum() == number && open->GetEntNum() == AProject->GetEntNum())
            return open;
    return nullptr;
}

void TProjectManager::FreeEntryOf(TProject *AProject)
{
    // An unlisted variant is not touched, so a second call for the same address does nothing.
    const int idx = IndexOfProject(AProject);
    if (idx < 0)
        return;
    TCmdTarget *viewManager = GetViewManagers(idx);
    // Emptied first, so code that runs during the delete finds no dying view manager in the slot.
    SetObjects(idx, nullptr);
    // Exactly one of the two is deleted. The view manager owns the variant and frees it; deleting
    // the variant as well would free it twice.
    if (viewManager)
        delete viewManager;
    else
        delete AProject;
}

void TProjectManager::SaveProjectToFile()
{
    TProject *project = CurrentProject();
    // The command must be enabled only while a variant is open.
    KVOR_ASSERT(project != nullptr, "ProjectManagers: TProjectManager.SaveProjectToFile");
    const auto &ask = ProjectManagerServices().AskExchangeFileToSave;
    const QString fileName = ask ? ask(project->GetIsFact()) : QString();
    if (fileName.isEmpty())
        return;
    try {
        project->SaveToFile(fileName);
        ShowInfo(QStringLiteral("Вариант успешно сохранен в файл."), QStringLiteral("Информация"));
    } catch (const EFileWriteError &e) {
        // The file, the reason and that the file before stays, then the
        // command's own words.
        ShowError(e.Message() + QStringLiteral("\nОшибка при записи в файл %1").arg(fileName));
    } catch (const EStreamError &) {
        // The text of a plain stream error is dropped; the user sees only which file failed.
        ShowErrorFmt(QStringLiteral("Ошибка при записи в файл %s"), {fileName});
    } catch (const Exception &e) {
        ShowError(e.Message());
    }
}

// ---- current enterprise, activity and input mode ---------------------------------------------

int TProjectManager::DoGetEntNum()
{
    // The enterprise of the open variant wins; FCurrentEnterprise answers only when nothing is
    // open.
    TProject *project = CurrentProject();
    return project ? project->GetEntNum() : FCurrentEnterprise;
}

int TProjectManager::GetActivityType()
{
    TProject *project = CurrentProject();
    return project ? project->GetActivityType() : 0;
}

void TProjectManager::SetActivityType(int Value)
{
    TProject *project = CurrentProject();
    // An equal value is not passed on, so the variant's setter runs only for a real change.
    if (project && project->GetActivityType() != Value)
        project->SetActivityType(Value);
}

bool TProjectManager::GetOnlyInput()
{
    TProject *project = CurrentProject();
    return project && project->GetOnlyInput();
}

void TProjectManager::SetOnlyInput(bool Value)
{
    TProject *project = CurrentProject();
    if (!project || project->GetOnlyInput() == Value)
        return;
    RunInUpdate([&] {
        project->SetOnlyInput(Value);
        // Switching the mode off closes no windows; only switching it on goes through
        // CloseAnlViews.
        if (!Value)
            return;
        TCmdTarget *viewManager = RequireViewManager(GetCount() - 1, "ProjectManagers: TProjectManager.SetOnlyInput");
        if (const auto &close = ProjectManagerServices().CloseAnlViews)
            close(viewManager);
    });
}

// ---- windows and export of the current variant -----------------------------------------------

void TProjectManager::ShowView(quint16 AViewType)
{
    TProject *project = CurrentProject();
    // Without a variant the command does nothing, but a variant without a view manager is an error
    // and throws.
    if (!project)
        return;
    TCmdTarget *viewManager = RequireViewManager(GetCount() - 1, "ProjectManagers: TProjectManager.ShowView");
    // The variant travels as a TKvorObject address. The cast comes before the conversion to a
    // number because a receiver turns the number back into that type, and the base address could
    // differ from that of TProject.
    RunInUpdate([&] { viewManager->Perform(VmOpenView, AViewType, intptr_t(static_cast<TKvorObject *>(project))); });
}

void TProjectManager::ShowNewResume()
{
    const auto &waitCursor = ProjectHooks().WaitCursor;
    if (waitCursor)
        waitCursor(true);
    // The wait cursor is switched off on both ways out; otherwise a failed window would leave it
    // showing.
    try {
        ShowView(VkNewResume);
    } catch (...) {
        if (waitCursor)
            waitCursor(false);
        throw;
    }
    if (waitCursor)
        waitCursor(false);
}

void TProjectManager::ShowByKindOfActivity(TKindCommand Command)
{
    // Indexed by TKindCommand, so the rows must stand in the order of its values.
    static constexpr TKindRow kRows[] = {kGainKinds,    kCostKinds,  kFactSalaryKinds, kPlanGainKinds, kPlanCostKinds,
                                         kMatResourceKinds, kSalaryKinds, kFactTDPKinds,   kPlanTDPKinds};
    TProject *project = CurrentProject();
    KVOR_ASSERT(project != nullptr, "ProjectManagers: TProjectManager.ShowByKindOfActivity");
    // For trade the salary row gives column 1, VkTradeSalary, while the material resources row
    // gives -1.
    const int kind = kRows[Command][KindColumnOf(quint8(project->GetEntType()))];
    // A -1 must not reach ShowView, where it would become the window kind 65535.
    if (kind >= 0)
        ShowView(quint16(kind));
}

void TProjectManager::ShowMoneyFlow()
{
    TProject *project = CurrentProject();
    // The null test only guards the call to GetIsUnion; ShowView itself does nothing when no
    // variant is open.
    ShowView(project && project->GetIsUnion() ? VkUnionMoneyFlow : VkMoneyFlow);
}

void TProjectManager::ShowUnionTDP()
{
    TProject *project = CurrentProject();
    ShowView(!project || project->GetIsFact() ? VkFactUnionTDP : VkPlanUnionTDP);
}

void TProjectManager::ShowBudgetEffectiveness()
{
    TProject *project = CurrentProject();
    // The union window needs both a union and a plan; a union of facts gets the ordinary one.
    ShowView(project && project->GetIsUnion() && project->GetIsPlan() ? VkUnionBudgetEffectiveness : VkBudgetEffectiveness);
}

void TProjectManager::ShowAnlBudgetPay()
{
    TProject *project = CurrentProject();
    ShowView(project && project->GetIsUnion() ? VkUnionBudgetPay : VkAnlBudgetPay);
}

void TProjectManager::ShowAgroView(quint16 AViewType)
{
    TProject *project = CurrentProject();
    if (!project || project->GetEntType() != etAGRO)
        return;
    TCmdTarget *viewManager = GetCurrentViewManager();
    // Zero is the go-ahead here; any other answer of the view manager keeps the window closed.
    if (viewManager && viewManager->Perform(VmCanShowAgroView, 0, 0) == 0)
        ShowView(AViewType);
}

void TProjectManager::RunViewCommand(TViewCommand Command)
{
    TCmdTarget *viewManager = GetCurrentViewManager();
    if (!viewManager)
        return;
    if (const auto &run = ProjectManagerServices().RunViewCommand)
        run(viewManager, Command);
}

bool TProjectManager::CanRunViewCommand(TViewCommand Command)
{
    TCmdTarget *viewManager = GetCurrentViewManager();
    const auto &can = ProjectManagerServices().CanRunViewCommand;
    // False without a view manager or without the hook, so the command shows as unavailable.
    return viewManager && can && can(viewManager, Command);
}

bool TProjectManager::GetShowTotal(int)
{
    // The column index plays no part: totals are shown as soon as there is a current view manager.
    return GetCurrentViewManager() != nullptr;
}

bool TProjectManager::GetShowYearTotal(int)
{
    return GetCurrentViewManager() != nullptr;
}

void TProjectManager::TuningAccounting()
{
    TCmdTarget *viewManager = GetCurrentViewManager();
    const auto &tune = ProjectManagerServices().TuningAccounting;
    if (viewManager && tune)
        tune(viewManager);
}

// ---- dialogs the manager keeps ---------------------------------------------------------------

void TProjectManager::RefreshTuneWordExport()
{
    if (const auto &toggle = ProjectManagerServices().ToggleWordExportDialog)
        toggle();
}

void TProjectManager::UpdateTuneWordExportDialog(bool OnlyViews)
{
    if (const auto &update = ProjectManagerServices().UpdateWordExportDialog)
        update(OnlyViews);
}

void TProjectManager::UnitsGuideShown()
{
    if (FUnitsGuideDrv)
        FUnitsGuideDrv->ShowOKEIGuide();
}

bool TProjectManager::SelectUnitData(TUnitDef &UnitDef)
{
    return FUnitsGuideDrv && FUnitsGuideDrv->SelectUnitData(UnitDef, 0);
}

void TProjectManager::UpdateRecentMenu()
{
    // The address of the list is sent, not a copy, so the main window may use it only while the
    // manager lives.
    if (const auto &send = ProjectManagerServices().SendToMainWindow)
        send(VmRecentListChanged, 0, intptr_t(&FRecentList));
}

// ---- settings and options --------------------------------------------------------------------

void TProjectManager::SetFinByDynamic(bool Value)
{
    if (Value == GetFinByDynamic())
        return;
    if (Value)
        FCommSettingsFlags.Include(csfFinByDynamic);
    else
        FCommSettingsFlags.Exclude(csfFinByDynamic);
    // Sent to the manager itself; HandleMessage passes it on to every view manager.
    Perform(VmReinitColumns, 0, 2);
}

void TProjectManager::SetCommonSettingsFlags(TCommSettingsFlags Value)
{
    // Goes first because this flag needs the columns rebuilt and not just the grids redrawn. If it
    // was the only difference, the sets are equal afterwards and the method ends below without a
    // second refresh.
    SetFinByDynamic(Value.Contains(csfFinByDynamic));
    if (Value == FCommSettingsFlags)
        return;
    FCommSettingsFlags = Value;
    for (int i = 0; i < GetCount(); ++i)
        if (TCmdTarget *viewManager = GetViewManagers(i))
            viewManager->Perform(VmUpdateGrid, 0, 0);
}

bool TProjectManager::GetFinYear_360()
{
    // The 360-day year is stored as the absence of Year365, so an empty set of options means 360
    // days.
    return !FFlags.Contains(ProjectOptions::Year365);
}

void TProjectManager::SetFinYear_360(bool Value)
{
    if (Value == GetFinYear_360())
        return;
    // Inverted for the same reason: Value true takes Year365 out, false puts it in.
    IncludeAddOption(TSysCharSet{ProjectOptions::Year365}, !Value);
    for (int i = 0; i < GetCount(); ++i) {
        TProject *project = GetProjects(i);
        // Each variant holds the option itself and must be changed before its view manager is
        // told, or the windows would work with the old year.
        project->IncludeAddOption(TSysCharSet{ProjectOptions::Year365}, !Value);
        if (TCmdTarget *viewManager = GetViewManagers(i))
            viewManager->Perform(VmFinYearChanged, 0, Value ? 1 : 0);
    }
}

TFinExportType TProjectManager::GetWordFinExportType()
{
    return ExportSettings().WordFinExportType;
}

TFinExportType TProjectManager::GetExcelFinExportType()
{
    return ExportSettings().ExcelFinExportType;
}

TFinExportType TProjectManager::GetUserRepFinExportType()
{
    return ExportSettings().UserRepFinExportType;
}

void TProjectManager::UpdateXLExportType()
{
    ExportSettings().UpdateXLExportType();
}

void TProjectManager::ReadSettings()
{
    TIniFile *ini = GetConfigIniFile(kSettingsIni);
    // FSettingsRead stays false, so the destructor writes nothing either.
    if (!ini)
        return;
    FSettingsRead = true;
    // The present value is the default, so a missing key changes nothing.
    FCurrentEnterprise = ini->ReadInteger(kEnterprises, QStringLiteral("LastEnterprise"), FCurrentEnterprise);
    if (ini->SectionExists(kProblemsView)) {
        // A key that is true shows those problems; reading only hides more.
        for (const TProblemsFormKey &form : kProblemsFormKeys) {
            if (ini->ReadBool(kProblemsView, QLatin1StringView(form.Key), true)) {
                // The two defaults differ: a missing form key shows the form, a missing period key
                // hides its comparison. With FactF1 true and no period key, bit 0x01 is set.
                if (!ini->ReadBool(kProblemsView, QLatin1StringView(form.PeriodKey), false))
                    ProblemsHiddenPeriodChecks |= form.PeriodBit;
            } else {
                // A hidden form hides its period comparison too, whatever the period key says.
                ProblemsHiddenFamilies.Include(form.FamilyNo);
                ProblemsHiddenPeriodChecks |= form.PeriodBit;
            }
        }
        // Unlike the other forms, this one is hidden when its key is missing.
        if (!ini->ReadBool(kProblemsView, QStringLiteral("FactEVA"), false))
            ProblemsHiddenFamilies.Include(126);
        if (!ini->ReadBool(kProblemsView, QStringLiteral("FactOther"), true))
            ProblemsHiddenFamilies.Include(0);
    }
    ExportSettings().LoadHeaderFieldsSettings(ini->FileName());
}

void TProjectManager::WriteSettings()
{
    TIniFile *ini = GetConfigIniFile(kSettingsIni);
    if (!ini)
        return;
    ini->WriteInteger(kEnterprises, QStringLiteral("LastEnterprise"), FCurrentEnterprise);
    for (const TProblemsFormKey &form : kProblemsFormKeys) {
        // Files hold "shown" while the program holds "hidden", hence the negation here and in the
        // lines below.
        ini->WriteBool(kProblemsView, QLatin1StringView(form.Key), !ProblemsHiddenFamilies.Contains(form.FamilyNo));
        ini->WriteBool(kProblemsView, QLatin1StringView(form.PeriodKey),
                       (ProblemsHiddenPeriodChecks & form.PeriodBit) == 0);
    }
    ini->WriteBool(kProblemsView, QStringLiteral("FactEVA"), !ProblemsHiddenFamilies.Contains(126));
    ini->WriteBool(kProblemsView, QStringLiteral("FactOther"), !ProblemsHiddenFamilies.Contains(0));
    // Erased first, so a list that has become shorter leaves no old entries behind the new ones.
    ini->EraseSection(kRecentProjects);
    for (size_t i = 0; i < FRecentList.size(); ++i)
        ini->WriteInteger(kRecentProjects, QString::number(i), FRecentList[i].PrjVarNum);
    ExportSettings().SaveHeaderFieldsSettings(ini->FileName());
}

// ---- global information ----------------------------------------------------------------------

TKvorObject *TProjectManager::SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo)
{
    KVOR_ASSERT(FFamilyManager != nullptr, "ProjectManagers: TProjectManager.SearchObject");
    return FFamilyManager->SearchObject(AFamilyNo, AGroupNo, AIdentNo);
}

TKvorObject *TProjectManager::SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex)
{
    KVOR_ASSERT(FFamilyManager != nullptr, "ProjectManagers: TProjectManager.SearchObjectByCode");
    return FFamilyManager->SearchObjectByCode(AFamilyNo, AGroupNo, ACode, ADataIndex);
}

int TProjectManager::GetRange()
{
    KVOR_ASSERT(FFinCalendar != nullptr, "ProjectManagers: TProjectManager.GetRange");
    return FFinCalendar->Range();
}

TDateTime TProjectManager::DoGetDate(int Idx)
{
    KVOR_ASSERT(FFinCalendar != nullptr, "ProjectManagers: TProjectManager.DoGetDate");
    return FFinCalendar->GetDate(Idx);
}

int TProjectManager::IndexOfDate(TDateTime ADate)
{
    KVOR_ASSERT(FFinCalendar != nullptr, "ProjectManagers: TProjectManager.IndexOfDate");
    return FFinCalendar->IndexOfDate(ADate);
}

int TProjectManager::IndexOfFinanceDate(TDateTime ADate)
{
    return IndexOfDate(ADate);
}

int TProjectManager::DoGetDateId(TDateTime ADate)
{
    KVOR_ASSERT(FFinCalendar != nullptr, "ProjectManagers: TProjectManager.DoGetDateId");
    return FFinCalendar->GetID(ADate);
}

void TProjectManager::LoadFromStream(TStream &Stream)
{
    KVOR_ASSERT(FFamilyManager != nullptr && FFinCalendar != nullptr,
                "ProjectManagers: TProjectManager.LoadFromStream");
    RunInUpdate([&] {
        // This stream is read in the current format whatever version an earlier read has left set;
        // the guard ends with the block.
        const TStreamFormatVersionGuard version(kCurrentStreamFormatVersion);
        // Families first, then the calendar, in the order SaveToStream writes them. Nothing marks
        // the boundary here, so both methods must change together.
        FFamilyManager->LoadFromStream(Stream);
        FFinCalendar->LoadFromStream(Stream);
    });
}

void TProjectManager::SaveToStream(TStream &Stream)
{
    KVOR_ASSERT(FFamilyManager != nullptr && FFinCalendar != nullptr,
                "ProjectManagers: TProjectManager.SaveToStream");
    FFamilyManager->SaveToStream(Stream);
    FFinCalendar->SaveToStream(Stream);
}

// ---- information codes -----------------------------------------------------------------------

namespace {

// The titles of the kinds of activity, each with its stored activity code as
// the entry's object.
void FillActivityList(TStringList &List)
{
    List.Clear();
    List.AddObject(QStringLiteral("Производство"), 1);
    List.AddObject(QStringLiteral("Торговля"), 2);
    List.AddObject(QStringLiteral("Услуги"), 3);
    List.AddObject(QStringLiteral("Сельское хозяйство"), 4);
    // The stored activity code of the last entry is 100, not the 7 that the window commands use
    // for the same kind.
    List.AddObject(QStringLiteral("Прочая деятельность"), 100);
}

} // namespace

// Filled at the first request and kept; the reference stays valid until the manager is destroyed.
const TStringList &TProjectManager::ActivityList()
{
    if (!FActivityList) {
        FActivityList = std::make_unique<TStringList>();
        FillActivityList(*FActivityList);
    }
    return *FActivityList;
}

// Answers Code when the request was served. Each code fixes the type that Dst must hold, and
// kPlace names this method when the type is wrong.
quint16 TProjectManager::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    static const char *const kPlace = "ProjectManagers: TProjectManager.GetInfo";
    switch (Code) {
    case 110: {
        // Dst is both input and output: the caller passes a pointer to its unit record, which the
        // choice fills. If nothing was chosen that pointer becomes null, although Code is still
        // returned, so the caller must test the pointer.
        auto **unitDef = Dst.As<TUnitDef *>();
        if (!unitDef || !*unitDef)
            return 0;
        if (!SelectUnitData(**unitDef))
            *unitDef = nullptr;
        return Code;
    }
    case 111:
        // Without the units driver, codes 111 to 113 are still answered, with an empty title, -1
        // and 0.0.
        Dst.Ref<QString>(kPlace) = FUnitsGuideDrv ? FUnitsGuideDrv->GetShortTitleUnitByCode(J) : QString();
        return Code;
    case 112:
        Dst.Ref<int>(kPlace) = FUnitsGuideDrv ? FUnitsGuideDrv->GetBasicUnitByCode(J) : -1;
        return Code;
    case 113:
        Dst.Ref<double>(kPlace) = FUnitsGuideDrv ? FUnitsGuideDrv->GetUnitRate(J, I) : 0.0;
        return Code;
    case 621:
        Dst.Ref<int>(kPlace) = GetActivityType();
        return Code;
    case 622: {
        // A negative J asks about the current variant, any other value about that activity code.
        const int kind = J < 0 ? GetActivityType() : J;
        // Stays as the answer when the code is not in the list: J = 100 finds the last title, J =
        // 7 finds none.
        QString title = QStringLiteral(" Не определен ");
        if (kind > 0)
            if (const int idx = ActivityList().IndexOfObject(kind); idx >= 0)
                title = ActivityList().Strings(idx);
        Dst.Ref<QString>(kPlace) = title;
        return Code;
    }
    case 623: {
        TProject *project = CurrentProject();
        const int kind = project ? project->GetActivityType() : -1;
        // True for an activity that is not set (0) or is "other" (100); without a variant it is
        // false.
        Dst.Ref<bool>(kPlace) = project && (kind == 0 || kind == 100);
        return Code;
    }
    case 626: {
        // The 16 bits of the settings; the variant asks for them in a word.
        const auto &bytes = FCommSettingsFlags.Bytes();
        // The first byte is the low one: bytes 0x01 and 0x02 give 0x0201.
        const quint16 flags = quint16(bytes[0] | bytes[1] << 8);
        if (auto *word = Dst.As<quint16>())
            *word = flags;
        else
            Dst.Ref<int>(kPlace) = flags;
        return Code;
    }
    case 645:
        // Hands out the address of the manager's own list, so changes made through it are changes
        // to the manager.
        Dst.Ref<std::vector<void *> *>(kPlace) = &FUniFieldsList;
        return Code;
    default:
        return TKvorHostObject::GetInfo(Dst, Code, I, J);
    }
}

// ---- currency --------------------------------------------------------------------------------

int TProjectManager::DoGetGuideID()
{
    TProject *project = CurrentProject();
    return project ? project->GetGuideID() : kProjectNone;
}

int TProjectManager::DoGetScaleID()
{
    TProject *project = CurrentProject();
    return project ? project->GetScaleID() : kProjectNone;
}

int TProjectManager::DoGetCurrencyID()
{
    // The currency is derived from the scale of the current variant and is not stored apart.
    return GetCurrencyIDEx(DoGetScaleID());
}

int TProjectManager::DoGetCurrencyCode()
{
    return CurrencyGuide() ? KvorGetCurrencyCode(DoGetScaleID()) : -1;
}

int TProjectManager::GetCurrencyIDEx(int IDScale)
{
    // The guide is tested first, so without one the answer is -1 and the cache is not asked.
    return CurrencyGuide() ? GetCachedCurrencyCode(IDScale) : -1;
}

const TStringList *TProjectManager::DoGetCurrencyList()
{
    return GetCurrencyNameList();
}

const TStringList *TProjectManager::DoGetCurrencyScaleList()
{
    return GetCurrencyScaleListWithID(DoGetCurrencyID());
}

const TStringList *TProjectManager::GetCurrencyScaleListWithID(int)
{
    // The currency number is ignored: every currency is offered the same scales.
    return GetScaleNameList();
}

QString TProjectManager::DoGetScaledCurrencyName()
{
    TProject *project = CurrentProject();
    return project ? project->GetScaledCurrencyName() : QString();
}

QString TProjectManager::DoGetLookUpScaledCurrencyName()
{
    TProject *project = CurrentProject();
    return project ? project->GetLookUpScaledCurrencyName() : QString();
}

QString TProjectManager::GetScaledCurrencyNameWithID(int IDScale)
{
    return GuideGetText(CurrencyGuide(), IDScale);
}

QString TProjectManager::GetCurrencyNameWithID(int IDScale, bool)
{
    // The same text as GetScaledCurrencyNameWithID; the flag makes no difference.
    return GuideGetText(CurrencyGuide(), IDScale);
}

double TProjectManager::GetCurrencyValueWithID(int ID)
{
    return GuideGetValue(CurrencyGuide(), ID);
}

double TProjectManager::GetCurrRate(int IDGuide, int IDSrc, int IDBase, TDateTime ADate)
{
    return GetCurrencyScaleRate(IDGuide, IDSrc, IDBase, ADate);
}

// ---- messages --------------------------------------------------------------------------------

void TProjectManager::SendToViewManagers(quint16 Msg, quint16 WParam, intptr_t LParam)
{
    // Runs backwards because a view manager may close variants while it handles the message. The
    // index is limited to the present end: if three entries shrink to one during the first call, i
    // = 1 reads entry 0.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (TCmdTarget *viewManager = GetViewManagers(std::min(i, GetCount() - 1)))
            viewManager->Perform(Msg, WParam, LParam);
}

void TProjectManager::SendToViewManagerOf(quint16 Msg, quint16 WParam, intptr_t LParam)
{
    if (LParam == 0)
        return;
    // LParam is only compared with the entries, not followed, so a message about a variant that
    // has already left the list is dropped.
    const int idx = IndexOfProject(reinterpret_cast<const TKvorObject *>(LParam));
    if (TCmdTarget *viewManager = idx >= 0 ? GetViewManagers(idx) : nullptr)
        viewManager->Perform(Msg, WParam, LParam);
}

bool TProjectManager::HandleMessage(TMessage &M)
{
    switch (M.Msg) {
    case VmRecalcOutput:
    case VmFamilyViewsUpdate:
    case VmPartnerChanged:
    // The windows that show these settings re-initialise at once.
    case VmNZPChanged:
    case VmOwnUseChanged:
        // These messages concern one variant, whose address is in LParam, so only its view manager
        // gets them.
        SendToViewManagerOf(quint16(M.Msg), quint16(M.WParam), M.LParam);
        return true;
    case VmReinitColumns:
    case VmProblemsChanged:
        // These go to all view managers, with the parameters unchanged.
        SendToViewManagers(quint16(M.Msg), quint16(M.WParam), M.LParam);
        return true;
    case VmPrecisionChanged:
        // The view managers are not told of the precision itself; they are just asked to redraw
        // their grids.
        SendToViewManagers(VmUpdateGrid, 0, 0);
        return true;
    // The office export settings changed the spreadsheet export kind.
    case VmExcelExportKindChanged:
        UpdateXLExportType();
        return true;
    default:
        return TKvorHostObject::HandleMessage(M);
    }
}
