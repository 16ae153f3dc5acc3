#pragma once
// The project manager: the single object that holds the open variants of the
// running program. Each open variant is one entry of its child list and the
// entry's object slot holds the variant's view manager, which owns the variant
// and its windows; the last entry is the current variant. Beside the list it
// keeps what belongs to no variant: the current enterprise, the global
// families and the finance calendar (together the global information file
// InputGlobalInfo.MNG), a 256-element option set, the common settings flags
// and the units-of-measure facade. It routes private messages between the
// variants and their view managers and raises its change event once, at the
// end of every outermost update bracket; that is how the main window learns
// that anything changed.
//
// The manager is model code: it never sees a window. A view manager is a
// command target made by the services the program installs
// (SetProjectManagerServices); everything the manager asks of a view manager
// beyond its messages, and every dialog it shows, goes through those services.
// Tests install scripted ones.

#include "core/FinCalendars.h"
#include "core/KvorHostObjects.h"
#include "core/StringLists.h"
#include "core/ViewKinds.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TCmdTarget;
class TFamilyManager;
class TProject;
class TProjectManager;
class TUnitsGuideDrv;
class TVariantList;
struct TProjectCreateStruct;
struct TVarInfo;
struct TUnitDef;

// The commands on a variant's current window that the manager passes on.
enum class TViewCommand { ExportToWord, ExportToExcel, ExportToText, ShowGraphic };

// What the manager needs of the program around it. An empty entry answers as
// a refused or cancelled step (no view manager, no file, no choice).
struct TProjectManagerServices {
    // ---- view managers ----
    // The view manager of a variant, which owns the variant from then on;
    // null when it could not be made. Deleting it stores the variant's open
    // windows, closes them and frees the variant.
    std::function<TCmdTarget *(TProject *AProject)> CreateViewManager;
    // Opens the first windows of a variant just opened or brought in.
    std::function<void(TCmdTarget *ViewManager)> CreateFirstView;
    // Closes the analysis windows of a variant.
    std::function<void(TCmdTarget *ViewManager)> CloseAnlViews;
    std::function<bool(TCmdTarget *ViewManager, TViewCommand Command)> CanRunViewCommand;
    std::function<void(TCmdTarget *ViewManager, TViewCommand Command)> RunViewCommand;
    // The accounting-policy dialog for a variant.
    std::function<void(TCmdTarget *ViewManager)> TuningAccounting;

    // ---- the exchange files ----
    // The exchange file to bring in; empty when cancelled.
    std::function<QString()> AskExchangeFileToOpen;
    // The exchange file to write a fact (".fct") or plan (".pln") variant to;
    // empty when cancelled.
    std::function<QString(bool IsFact)> AskExchangeFileToSave;
    // Tells the user what an exchange file brings in.
    std::function<void(TProject *AProject)> ShowExchangeWarning;
    // Lets the user choose the enterprise of a variant being brought in and
    // fills the enterprise fields of P; true when one was chosen, which then
    // is the manager's current enterprise.
    std::function<bool(TProjectManager *Manager, TProjectCreateStruct &P)> ChooseEnterpriseForVariant;
    // Lets pending window events run.
    std::function<void()> ProcessMessages;
    // Sends a private message to the main window.
    std::function<void(quint16 Msg, quint16 WParam, intptr_t LParam)> SendToMainWindow;

    // ---- the variant dialogs ----
    // The variant choice over Variants for the enterprise Info.EntNum, for
    // opening or (ForOpen false) deleting; fills Info with the chosen
    // variant, false when cancelled.
    std::function<bool(const TVariantList &Variants, TVarInfo &Info, bool ForOpen)> ChooseVariant;
    // The list of open variants; Selected := the entry chosen, true when confirmed.
    std::function<bool(TProjectManager *Manager, int &Selected)> ChooseActiveProject;
    // The save-as question: the name (PrjName) and whether the variant is
    // saved as a new one (AsNew, also its preset); false when cancelled.
    std::function<bool(qint32 OrgNum, qint32 VarNum, const QString &OrgName, bool ReplaceDenied, bool &AsNew,
                       QString &PrjName)>
        AskSaveAs;
    // Moves the windows of a variant to the view manager of its copy: the
    // windows that show one item of the old variant close, the others move.
    std::function<void(TCmdTarget *FromViewManager, TCmdTarget *ToViewManager)> ReattachViews;
    // A new name for a document whose name is taken, asked again while the
    // chosen file exists; Path holds the proposal and receives the choice.
    std::function<bool(QString &Path)> AskNewDocName;

    // ---- the document export settings ----
    // The non-modal export dialog follows the current variant and window.
    std::function<void(TCmdTarget *ViewManager)> BindWordExportDialog;
    std::function<void()> ToggleWordExportDialog;
    std::function<void(bool OnlyViews)> UpdateWordExportDialog;
};

// Installs services that the caller keeps alive; returns the previous ones.
TProjectManagerServices *SetProjectManagerServices(TProjectManagerServices *Services);
// The installed services; an empty set when none is installed.
TProjectManagerServices &ProjectManagerServices();

// A variant of the recent list (which nothing fills in this program).
struct TRecentProject {
    qint32 PrjVarNum = 0;
    qint32 PrjEntNum = 0;
    QString PrjVarName;
    QString PrjEntName;
};

class TProjectManager : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(TProjectManager)

public:
    // There is no owner: an owner given here is a programming error.
    explicit TProjectManager(TKvorHostObject *AOwner = nullptr);
    // Writes the settings (when Init read them), closes what is still open
    // and frees the global information.
    ~TProjectManager() override;

    // Resets the currency directory, makes the units facade, reads the settings.
    void Init(void *P) override;
    // The change event, raised at the end of every outermost update bracket:
    // OnChange, then OnProjectChanged, then the export dialog follows the
    // current variant.
    void DoChange() override;
    const TNotifyEvent &OnProjectChanged() const { return FOnProjectChanged; }
    void SetOnProjectChanged(TNotifyEvent Value) { FOnProjectChanged = std::move(Value); }
    // The caption of the main window: the current variant's full name, else the base caption.
    static void SetMainCaption(const QString &Text);
    QString GetMainCaption();

    // ---- entries ----
    // The variant of an entry; null for an index outside the list.
    TProject *GetProjects(int Idx) const;
    // The view manager of an entry; null for none or an index outside the list.
    TCmdTarget *GetViewManagers(int Idx) const;
    // An index outside the list is ignored.
    void SetViewManagers(int Idx, TCmdTarget *Value);
    // The entry whose variant is AProject; -1 when it is not open here.
    int IndexOfProject(const TKvorObject *AProject) const;
    TKvorObject *DoGetCurrentProject() override;
    TProject *CurrentProject() const;
    TCmdTarget *GetCurrentViewManager() const;
    // Inside one update bracket, so that the change event follows.
    void Move(int CurIndex, int NewIndex) override;
    // Brings the variant of entry Idx forward; answers the variant that was current before.
    TProject *BringProjectToFront(int Idx);

    // ---- closing ----
    void CloseCurrentProject();
    void CloseProject(TProject *AProject);
    // Force: no variant asks about unsaved changes. One change event in all.
    void CloseAllProjects(bool Force);
    void Clear() override { CloseAllProjects(true); }
    // Asks the variants in list order; the first refusal ends the questions.
    bool GetCanClose() override;

    // ---- exchanging variants ----
    // Brings a variant in from an exchange file chosen by the user.
    void LoadProjectFromFile();
    // Writes the current variant to an exchange file chosen by the user.
    void SaveProjectToFile();
    bool CanStoreProject() const { return GetCount() > 0; }
    bool CanStoreProjectAs();
    bool CanStoreAllProjects() const { return true; }

    // ---- current enterprise, activity and input mode ----
    int GetCurrentEnterprise() override { return FCurrentEnterprise; }
    void SetCurrentEnterprise(int Value) override { FCurrentEnterprise = Value; }
    int DoGetEntNum() override;
    int GetActivityType() override;
    void SetActivityType(int Value) override;
    bool GetOnlyInput() override;
    void SetOnlyInput(bool Value) override;

    // ---- windows and export of the current variant ----
    // Opens or activates the window of a view kind for the current variant.
    void ShowView(quint16 AViewType);
    void ExportCurrentViewToMSWord() { RunViewCommand(TViewCommand::ExportToWord); }
    void ExportCurrentViewToMSExcel() { RunViewCommand(TViewCommand::ExportToExcel); }
    void ExportCurrentViewToText() { RunViewCommand(TViewCommand::ExportToText); }
    void ShowCurrentViewAsGraphic() { RunViewCommand(TViewCommand::ShowGraphic); }
    bool CanShowGraphics() { return CanRunViewCommand(TViewCommand::ShowGraphic); }
    bool CanExportToWord() { return CanRunViewCommand(TViewCommand::ExportToWord); }
    bool CanExportToExcel() { return CanRunViewCommand(TViewCommand::ExportToExcel); }
    bool CanExportToText() { return CanRunViewCommand(TViewCommand::ExportToText); }
    bool GetShowTotal(int ViewId) override;
    bool GetShowYearTotal(int ViewId) override;
    void TuningAccounting();
    void ExecHandBook(bool) {}

    // ---- dialogs the manager keeps ----
    void RefreshTuneWordExport();
    void UpdateTuneWordExportDialog(bool OnlyViews);
    void RefreshLookUpDialog() {}
    void UnitsGuideShown();
    bool SelectUnitData(TUnitDef &UnitDef);
    TUnitsGuideDrv *UnitsGuideDrv() const { return FUnitsGuideDrv.get(); }

    // ---- recent variants ----
    const std::vector<TRecentProject> &RecentList() const { return FRecentList; }
    void UpdateRecentMenu();

    // ---- settings and options ----
    TCommSettingsFlags GetCommonSettingsFlags() override { return FCommSettingsFlags; }
    void SetCommonSettingsFlags(TCommSettingsFlags Value) override;
    bool GetFinByDynamic() override { return FCommSettingsFlags.Contains(csfFinByDynamic); }
    void SetFinByDynamic(bool Value) override;
    TSysCharSet DoGetAddOptions() override { return FFlags; }
    void DoSetAddOptions(const TSysCharSet &Value) override { FFlags = Value; }
    bool GetFinYear_360() override;
    void SetFinYear_360(bool Value) override;
    // The statement export kinds of the export settings.
    TFinExportType GetWordFinExportType() override;
    TFinExportType GetExcelFinExportType() override;
    TFinExportType GetUserRepFinExportType() override;
    // Reads the spreadsheet export kind of the export settings again
    // ([XL_EXPORT] "Excel Export Kind", default 1).
    void UpdateXLExportType();
    // [Enterprises] and [ProblemsView] of Settings.ini, then the export settings.
    void ReadSettings();
    void WriteSettings();

    // ---- global information ----
    TFamilyManager *GetFamilyManager() const { return FFamilyManager.get(); }
    TFinCalendar *FinCalendar() const { return FFinCalendar.get(); }
    TKvorObject *SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo) override;
    TKvorObject *SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex) override;
    // The finance calendar: its number of dates, a date by index, the index of
    // a date and its identifier.
    int GetRange() override;
    TDateTime DoGetDate(int Idx) override;
    int IndexOfDate(TDateTime ADate) override;
    int IndexOfFinanceDate(TDateTime ADate) override;
    int DoGetDateId(TDateTime ADate) override;
    // The global information file: the family manager's stream, then the
    // calendar's date list; no header and no version of its own, so it is read
    // as a file of the current format. The update bracket and the read format
    // version are restored also when reading fails; the error goes on.
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

    // ---- information codes ----
    // 110..113 units, 621 and 622 kinds of activity, 623, 626 the common
    // settings flags, 645 the list of unified fields.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;

    // ---- currency (no directory is installed: neutral answers) ----
    int DoGetGuideID() override;
    int DoGetScaleID() override;
    int DoGetCurrencyID() override;
    int DoGetCurrencyCode() override;
    int GetCurrencyIDEx(int IDScale) override;
    const TStringList *DoGetCurrencyList() override;
    const TStringList *DoGetCurrencyScaleList() override;
    const TStringList *GetCurrencyScaleListWithID(int IDCurrency) override;
    QString DoGetScaledCurrencyName() override;
    QString DoGetLookUpScaledCurrencyName() override;
    QString GetScaledCurrencyNameWithID(int IDScale) override;
    QString GetCurrencyNameWithID(int IDScale, bool LookUp) override;
    double GetCurrencyValueWithID(int ID) override;
    double GetCurrRate(int IDGuide, int IDSrc, int IDBase, TDateTime ADate) override;

    // ---- program-wide answers ----
    QString GetName() override { return QStringLiteral("TProjectManager"); }
    bool DoGetDestroying() override { return FDestroying; }
    // The global lists are never part of a variant being created.
    bool DoGetIsCreateNewProject() override { return false; }

    // ---- the window-opening commands: one window kind each ----
    void ShowBalance() { ShowView(VkBalance); }
    void ShowReport() { ShowView(VkReport); }
    void ShowFinSrcUserForm() { ShowView(VkFinSrcUser); }
    void ShowFactProduct() { ShowView(VkFactProduct); }
    void ShowFactMatResource() { ShowView(VkFactMatResources); }
    void ShowFactGoods() { ShowView(VkFactGoods); }
    void ShowFactGoodsBuyCost() { ShowView(VkBuyCost); }
    void ShowOldFunds() { ShowView(VkOldFunds); }
    void ShowOldInvest() { ShowView(VkOldInvest); }
    void ShowPlanProduct() { ShowView(VkPlanProduct); }
    void ShowPlanProductsStocks() { ShowView(VkProductStorage); }
    void ShowPlanMatResStocks() { ShowView(VkMatResStorage); }
    void ShowPlanDepreciation() { ShowView(VkDepreciation); }
    void ShowPlanNonReal() { ShowView(VkNonReal); }
    void ShowTaxes() { ShowView(VkTaxes); }
    void ShowOPFBuy() { ShowView(VkInvest); }
    void ShowOPFSale() { ShowView(VkOPFSale); }
    void ShowMaterialsSale() { ShowView(VkMaterialsSale); }
    void ShowMeansToInvest() { ShowView(VkOwnMeansToInvest); }
    void ShowPlanCredReturn() { ShowView(VkCrdReturn); }
    void ShowPlanDebtReturn() { ShowView(VkPayDebts); }
    void ShowOtherOperations() { ShowView(VkOtherOper); }
    void ShowPlanUseProfit() { ShowView(VkPlanUseProfit); }
    void ShowSourcePrognosBalanceData() { ShowView(VkPrognosMoney); }
    void ShowPrognosysBalance() { ShowView(VkBalancePlan); }
    void ShowPrognosysReport() { ShowView(VkPrognosReport); }
    void ShowPlanCostExpenses() { ShowView(VkPlanCostExpenses); }
    void ShowProductionFlow() { ShowView(VkProductionFlow); }
    void ShowMatResFlow() { ShowView(VkMatResFlow); }
    void ShowInvestStruct() { ShowView(VkInvestStruct); }
    void ShowAnlInvestments() { ShowView(VkAnlInvestments); }
    void ShowInvestResume() { ShowView(VkInvestResume); }
    void ShowKvorpResume() { ShowView(VkKvorpResume); }
    void ShowShortResume() { ShowView(VkShortResume); }
    void ShowLoansReturn() { ShowView(VkLoansReturn); }
    void ShowLoanAgreements() { ShowView(VkLoanAgreements); }
    void ShowLoansEx() { ShowView(VkLoansResult); }
    void ShowLeasing() { ShowView(VkLeasings); }
    void ShowLeasingResult() { ShowView(VkLeasingResult); }
    void AnlRating() { ShowView(VkRating); }
    void ShowPlanGoods() { ShowView(VkPlanGoods); }
    void ShowBuyCostGoods() { ShowView(VkBuyGoods); }
    void ShowGainGoods() { ShowView(VkSaleGoods); }
    void ShowTradeExpenses() { ShowView(VkTradeExpenses); }
    void ShowTradeStorage() { ShowView(VkGoodsStorage); }
    void ShowGoodsFlow() { ShowView(VkGoodsFlow); }
    void ShowInputFactMoneyFlow() { ShowView(VkFactMoneyFlow); }
    void ShowFactMoneyFlow() { ShowView(VkFactMoneyFlowAnalysis); }
    void ShowIncomeAndExpenses() { ShowView(VkFinIncomeAndExpenses); }
    void ShowPropertyForSimple() { ShowView(VkFinProperty); }
    void ShowBusinessResult() { ShowView(VkBusinessResult); }
    void ShowAnalysEVA() { ShowView(VkAnalysEVA); }
    void ShowEffectivenessGUP() { ShowView(VkEffectivenessGUP); }
    void ShowEffectivenessOAO() { ShowView(VkEffectivenessOAO); }
    void ShowAnlNDSPay() { ShowView(VkAnlNDSPay); }
    void ShowUserRatings() { ShowView(VkUserRatings); }
    void ShowLoansReservs() { ShowView(VkLoansReserves); }
    void ShowProblems() { ShowView(VkProblems); }
    // The hourglass is shown while the window opens and taken back after.
    void ShowNewResume();

    // ---- the window-opening commands whose kind depends on the current variant ----
    // These need an open variant (their actions are enabled only then).
    void ShowGain() { ShowByKindOfActivity(kcGain); }
    void ShowCost() { ShowByKindOfActivity(kcCost); }
    void ShowFactSalary() { ShowByKindOfActivity(kcFactSalary); }
    void ShowPlanGain() { ShowByKindOfActivity(kcPlanGain); }
    void ShowPlanCost() { ShowByKindOfActivity(kcPlanCost); }
    void ShowMatResource() { ShowByKindOfActivity(kcMatResource); }
    void ShowSalary() { ShowByKindOfActivity(kcSalary); }
    void ShowFactTDP() { ShowByKindOfActivity(kcFactTDP); }
    void ShowPlanTDP() { ShowByKindOfActivity(kcPlanTDP); }
    void ShowMoneyFlow();
    void ShowUnionTDP();
    void ShowBudgetEffectiveness();
    void ShowAnlBudgetPay();
    // Only for an agricultural variant whose windows do not refuse it.
    void ShowCattleData() { ShowAgroView(VkCattleData); }
    void ShowCattlePlan() { ShowAgroView(VkCattlePlan); }

    // ---- the window-opening commands that do nothing in this program ----
    void ShowAdd() {}
    void ShowStocks() {}
    void ShowUniFormsList() {}
    void ShowUsage() {}
    void ShowOverheadExpenses() {}
    void ShowCostFlow() {}
    void ShowCalcDepreciationCost() {}
    void AnlCreditability() {}
    void ShowBalanceGAAP() {}
    void ShowReportGAAP() {}
    void ShowBalanceEES() {}
    void ShowAnlSensitive() {}
    void ShowTaxRisk() {}
    void ShowOstrelOtherData() {}
    void ShowLimitZaimMoney() {}
    void ShowAnlNotes() {}
    void ShowUserReports() {}
    void ShowGUPReport() {}
    void ShowAuditGUPReport() {}
    void ShowClearActivesReport() {}
    void ShowAutoAnalys() {}
    void ShowJOVDataForm() {}
    void ShowJOVAnalysForm() {}
    void ShowQualityItemsForms() {}
    void ShowFinExponents() {}
    void ShowRegExponents() {}
    void ShowEcoExponents() {}
    void ShowPartnerExponents() {}
    void ShowUserExponents() {}
    void ShowKPEExponents() {}

protected:
    bool HandleMessage(TMessage &M) override;

private:
    void DoCloseProject(TProject *AProject);
    // Frees the view manager of a variant, or the variant when it has none.
    void FreeEntryOf(TProject *AProject);
    // Another open variant saved under the number and for the enterprise that
    // AProject, just read, names; null when none.
    TProject *OpenVariantLike(TProject *AProject);
    // The view manager of an entry, which must exist there.
    TCmdTarget *RequireViewManager(int Idx, const char *Place) const;
    // Sends a message to every view manager, from the last entry to the first.
    void SendToViewManagers(quint16 Msg, quint16 WParam, intptr_t LParam);
    // Sends a message to the view manager of the variant in LParam, when it is open here.
    void SendToViewManagerOf(quint16 Msg, quint16 WParam, intptr_t LParam);
    void RunViewCommand(TViewCommand Command);
    bool CanRunViewCommand(TViewCommand Command);
    // The commands whose window kind follows the current variant's kind of activity.
    enum TKindCommand {
        kcGain, kcCost, kcFactSalary, kcPlanGain, kcPlanCost, kcMatResource, kcSalary, kcFactTDP, kcPlanTDP
    };
    void ShowByKindOfActivity(TKindCommand Command);
    void ShowAgroView(quint16 AViewType);
    const TStringList &ActivityList();

    std::unique_ptr<TFamilyManager> FFamilyManager;
    std::unique_ptr<TFinCalendar> FFinCalendar;
    std::vector<void *> FUniFieldsList;
    std::vector<void *> FUniFormsItemsLists;
    std::unique_ptr<TUnitsGuideDrv> FUnitsGuideDrv;
    TNotifyEvent FOnProjectChanged;
    qint32 FCurrentEnterprise;
    TSysCharSet FFlags;
    TCommSettingsFlags FCommSettingsFlags;
    std::unique_ptr<TStringList> FActivityList;
    std::vector<TRecentProject> FRecentList;
    bool FSettingsRead = false;
    bool FDestroying = false;
};

// The single manager of the running program: made by CreateProjectManager,
// null before it and after FreeProjectManager.
TProjectManager *CreateProjectManager();
TProjectManager *GetProjectManager();
void FreeProjectManager();
