#pragma once
// The variant document: one open variant of one enterprise. It carries the
// description it inherits (enterprise card and variant settings), the list of
// period dates, the look-up window through which windows show the periods,
// its state flags, the settings kept per variant in Projects.ini, the extended
// enterprise card, the notes and the attached document, and, as its children,
// the families, kept in ascending order of evaluation priority.
//
// Every item and family reaches its variant through GetProject and asks it
// for dates, look-up values, settings and other families by number.
//
// The variant knows nothing of windows: it tells its view manager what it
// needs through private messages sent to its owner (the project manager) and
// through the hooks below, which the program sets.
//
// Its file (variant file, exchange file, template) is written and read here
// too; the byte layout and the head-only reader are described in
// ProjectFiles.h. Information codes, options, copy and join, the time shift
// and the per-variant settings are in ProjectOptions.cpp.

#include "core/DateManagers.h"
#include "core/FlagSets.h"
#include "core/KvorTypes.h"
#include "core/ProjectDescriptions.h"
#include "core/StringLists.h"
#include "core/ViewedProjects.h"

#include <QString>

#include <functional>
#include <array>
#include <memory>

class TFamily;

enum TProjectState : quint8 {
    vstRunning, vstInProgress, vstReading, vstWriting, vstStoringNewPrj, vstDestroying, vstUpdating, vstInUse,
    vstStreamIO, vstShouldBeClosed, vstShouldBeDeleted, vstSecondary, vstWasCopied, vstCreateNewProject,
    vstNameChanged, vstLocked, vstReadOnly, vstOnlyInput, vstLoadCanceled
};
using TProjectStates = TFlagSet<TProjectState, 19, 4>;

// The "none" value of the variant's numbers and of a date that is not a period date.
inline constexpr qint32 kProjectNone = qint32(0x80000000u);

class TProject;

// What the variant needs of the program around it; each hook may be empty.
struct TProjectHooks {
    // Saves the variant the way the save command saves the current variant
    // (asking first whether a secondary variant replaces its origin); true
    // only when the variant was written. Without a hook nothing can be saved.
    std::function<bool(TProject *)> SaveProject;
    // Called after RecalcProject re-evaluated the variant, so that the view
    // manager refreshes the windows (once, also when it asked for the recalculation).
    std::function<void(TProject *)> Recalculated;
    // Shows the hourglass once more (Busy) or takes one back, around long
    // operations; the program's hourglass nests.
    std::function<void(bool Busy)> WaitCursor;
};
TProjectHooks &ProjectHooks();

class TProject : public TProjectDescription, public TViewedProject
{
    KVOR_OBJECT_CLASS(TProject)

public:
    explicit TProject(TKvorHostObject *AOwner);
    ~TProject() override;

    // ---- creation and life cycle ----
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void Init(void *P) override;
    void Load(void *Arg) override;
    void Store(void *Arg) override;
    void BeginStore() override;
    void EndStore() override;

    // ---- file (the layout is described in ProjectFiles.h) ----
    // Writes through a temporary file renamed over FileName, so a failed save
    // leaves the old file as it was. The attached document goes only into ".var" files.
    void SaveToFile(const QString &FileName) override;
    void LoadFromFile(const QString &FileName) override;
    // Fields 1..12. Reading leaves the variant in use for the caller to clear;
    // the process-wide format version is restored when the read ends, also on failure.
    void SaveToStream(TStream &Stream) override;
    void LoadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void LoadHeadFromStream(TStream &Stream) override;
    QString TranslateClassName(const QString &AClassName) override;
    // The format version of the file last read (0 before any read).
    qint32 FileFormatVersion() const { return FFileFormatVersion; }
    // The product code of the file last read (0 for files before version 19).
    quint8 FileProductCode() const { return FFileProductCode; }

    // ---- families ----
    TFamily *GetFamilies(qint16 FamilyNo);
    TKvorObject *SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo) override;
    TKvorObject *SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex) override;
    // The current factor of a family (its own answer); -1 when the variant
    // has no such family, and setting it then does nothing.
    int GetActiveFactors(int FamilyNo) override;
    void SetActiveFactors(int FamilyNo, int Value) override;
    int DoGetCurrentFactor() override;
    void DoSetCurrentFactor(int Value) override;
    // Links every family in child order; the first failure raises
    // "%s (ID = %d) parse error: \"%s\"".
    void ParseFamilies();
    // Ascending evaluation priority; both must be families.
    static int CompareFamilies(TKvorObject *A, TKvorObject *B);
    // Switches the children to priority order and keeps them so.
    void SortFamilies();
    void Evaluate(int FromIndex, int ToIndex) override;
    // Re-evaluates, in priority order, every family from the first family
    // numbered AFamilyNo on (every family when there is none), over the
    // periods FromIndex..ToIndex, inside an in-use bracket; then tells the
    // view manager through the Recalculated hook.
    void RecalcProject(qint16 AFamilyNo, int FromIndex, int ToIndex) override;
    void DefaultHandler(TMessage &M) override;
    int MinErrorDateIndex() override;
    bool HasData(int Index) override;
    using TKvorObject::HasData;
    bool ZeroBalanceValue(int Idx, int Column) override;
    bool ZeroGainValue(int Idx, int Column) override;
    Currency GetSumPlus(int BaseIndex, int CurrentIndex) override;
    Currency GetSumMinus(int BaseIndex, int CurrentIndex) override;
    int DoGetErrorCount() override;
    int DoGetWarningCount() override;
    int AddError(int, int, TFormatArgs) override { return -1; }
    int AddWarning(int, int, TFormatArgs) override { return -1; }
    int AddErrorDescription(int, int, qint16, qint16, TFormatArgs) override { return -1; }
    int AddWarningDescription(int, int, qint16, qint16, TFormatArgs) override { return -1; }
    TKvorObject *DoGetGainItem() override;
    TKvorObject *DoGetCostPriceItem() override;
    TKvorObject *DoGetSumCostItem() override;
    TKvorObject *DoGetProfitItem() override;
    TKvorObject *DoGetMoneyRestItem() override;
    qint16 GetCostPriceFamilyNo() override;

    // ---- dates and look-up window ----
    TDateManager *DateManager() const { return FDateManager.get(); }
    int GetRange() override;
    int GetMinDateIndex() override { return 0; }
    int GetMaxDateIndex() override { return GetRange(); }
    int GetFirstPlanDateIndex() override { return 1; }
    TTimeType GetTimeType() override;
    void SetTimeType(TTimeType Value) override;
    TDateTime DoGetFromTime() override;
    void DoSetFromTime(TDateTime Value) override;
    TDateTime DoGetToTime() override;
    void DoSetToTime(TDateTime Value) override;
    TDateTime DoGetDate(int Ndx) override;
    // An exact period date: its index; a date after the last period: the
    // index it would have, or kProjectNone when it is no period date.
    int IndexOfDate(TDateTime ADate) override;
    int GetDateIndex(TDateTime ADate) override;
    TTimeType DoGetLookUpTimeType() override;
    void DoSetLookUpTimeType(TTimeType Value) override;
    int DoGetLookUpStartIndex() override { return FLookUpStartIndex; }
    int DoGetLookUpStopIndex() override;
    int DoGetLookUpStep() override;
    int DoGetLookUpRange() override;
    int DoGetLookUpScaleID() override;
    void DoSetLookUpScaleID(int Value) override;
    double DoGetLookUpScaleValue() override { return FLookUpScaleValue; }
    void DoSetLookUpScaleValue(double Value) override;
    quint16 DoGetBasePeriod() override { return FBasePeriod; }
    void DoSetBasePeriod(quint16 Value) override { FBasePeriod = Value; }
    int GetBegEcoDateIndex() override { return FBegEcoDateIndex; }
    void SetBegEcoDateIndex(int) override {}
    double DoGetCurrencyFactor(int Idx) override;
    TDateTime StartLookUp() const { return FStartLookUp; }
    TDateTime StopLookUp() const { return FStopLookUp; }
    void SetStartLookUp(TDateTime D);
    void SetStopLookUp(TDateTime D);
    int MaxLookUpIndex() const { return FMaxLookUpIndex; }
    TDateTime BegEcoDate() const { return FBegEcoDate; }

    // ---- answers to the object model ----
    TKvorObject *GetProject() override { return this; }
    QString GetName() override { return GetFullName(); }
    bool DoGetDirty() override;
    void DoSetDirty(bool Value) override;
    bool DoGetModified() override { return FDirty; }
    void DoSetModified(bool Value) override;
    void DoSetEntNum(int Value) override;
    void SetActivityType(int Value) override;
    bool DoGetIsNewProject() override;
    int DoGetRowCount() override;
    bool DoGetROnly() override { return FStates.Contains(vstReadOnly); }
    bool GetLocked() override { return FStates.Contains(vstLocked); }
    bool GetIsJOVFact() override { return false; }
    bool DoGetLoading() override { return FStates.Contains(vstReading); }
    void DoSetLoading(bool Value) override;
    bool DoGetStoring() override { return FStates.Contains(vstWriting); }
    void DoSetStoring(bool Value) override;
    bool DoGetInUse() override { return FStates.Contains(vstInUse); }
    void DoSetInUse(bool Value) override;
    bool DoGetDestroying() override { return FStates.Contains(vstDestroying); }
    bool DoGetSecondary() override { return FStates.Contains(vstSecondary); }
    void DoSetSecondary(bool Value) override { SetProjectState({vstSecondary}, Value); }
    bool DoGetIsCreateNewProject() override { return FStates.Contains(vstCreateNewProject); }
    void DoSetIsCreateNewProject(bool Value) override { SetProjectState({vstCreateNewProject}, Value); }
    bool GetCanShowTotal() override { return FCanShowTotal; }
    void SetCanShowTotal(bool Value) { FCanShowTotal = Value; }
    bool GetCanShowYearTotal() override { return FCanShowYearTotal; }
    void SetCanShowYearTotal(bool Value) { FCanShowYearTotal = Value; }
    bool GetShowTotal(int ViewId) override;
    bool GetShowYearTotal(int ViewId) override;
    TPaintMode GetPaintMode() override { return FPaintMode; }
    void SetPaintMode(TPaintMode Value) override { FPaintMode = Value; }
    TEcoViewMethod GetEcoViewMethod() override { return FEcoViewMethod; }
    void SetEcoViewMethod(TEcoViewMethod Value) override { FEcoViewMethod = Value; }
    TFZCalcMethod GetFZCalcMethod() override { return FFZCalcMethod; }
    void SetFZCalcMethod(TFZCalcMethod Value) override { FFZCalcMethod = Value; }
    bool GetFZHideTables() override { return FFZHideTables; }
    void SetFZHideTables(bool Value) override { FFZHideTables = Value; }
    TFinImpactCase DoGetInDynamics() override { return FInDynamics; }
    void DoSetInDynamics(TFinImpactCase Value) override { FInDynamics = Value; }
    TAnalysisType GetAnalysisType() override { return FAnalysisType; }
    void SetAnalysisType(TAnalysisType Value) override { FAnalysisType = Value; }
    TFinValuesKind DoGetPerPeriod() override;
    void DoSetPerPeriod(TFinValuesKind Value) override { FPerPeriod = Value; }
    // The kind as set, without the aliasing of the reading above (to put it back).
    TFinValuesKind StoredPerPeriod() const { return FPerPeriod; }
    TFinAnalyzeType DoGetFinAnalysisType() override { return FFinAnalysisType; }
    void DoSetFinAnalysisType(TFinAnalyzeType Value) override;
    int GetBasicDataIdx() override;
    void SetBasicDataIdx(int Value) override;
    TDateTime GetImportDate() override;
    QString GetCurrencyNameWithID(int IDScale, bool LookUp) override;
    QString GetScaledCurrencyNameWithID(int) override { return FScaledCurrencyName; }
    QString GetFormatStringByType(Currency AData, TTypeEcoData AType, bool ForView, bool NeedZero) override;
    QString GetFormatStringByTypeAndKind(Currency AData, TTypeEcoData AType, TItemKind AKind, bool ForView,
                                         bool NeedZero) override;
    quint16 GetPrecisionForType(TTypeEcoData AType) override;
    const TStringList *GetSubVarList() override { return FUnionSubVarList.get(); }
    void AddToSubVarList(int Id, const QString &Alias) override;
    bool GetOnlyInput() override { return FStates.Contains(vstOnlyInput); }
    void SetOnlyInput(bool Value) override;
    // Asks whether unsaved changes are to be saved. False while storing, on
    // Cancel, and when the user chose to save and the save did not happen.
    bool GetCanClose() override;

    // ---- information codes, options, copy, join, time shift, settings (ProjectOptions.cpp) ----
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void SetInfo(const void *Param, quint16 Code, int I, int J) override;
    bool GetAgroWithECXN() override;
    void SetAgroWithECXN(bool Value) override;
    bool GetNZPCalculation() override;
    void SetNZPCalculation(bool Value) override;
    bool GetProductForOwnUse() override;
    void SetProductForOwnUse(bool Value) override;
    bool GetHasSemiFinishedProduct() override;
    void SetHasSemiFinishedProduct(bool Value) override;
    bool GetPropertyTaxInMainCost() override;
    void SetPropertyTaxInMainCost(bool Value) override;
    bool GetLandTaxInMainCost() override;
    void SetLandTaxInMainCost(bool Value) override;
    TStrategicKPECalcMethod GetStrategicKPECalcMethod() override;
    void SetStrategicKPECalcMethod(TStrategicKPECalcMethod Value) override;
    bool GetFZComplexKelvad() override { return false; }
    void SetFZComplexKelvad(bool) override {}
    void SetIndirectCostByProduct(TIndirectCostsByProduct Value) override;
    void SetCostSharing(TIndirectCostsMetod Value) override;
    bool CanCostSharing(TIndirectCostsMetod Value) override;
    // Refreshes the extended card through the enterprise-card hook; a failed
    // refresh keeps the zero-filled card.
    void RefreshAddOrgInfo();
    void CloneTo(TKvorObject *Dest) override;
    void JoinTo(TJoinStruct *P) override;
    bool CanJoinData(TKvorObject *P, bool Exactly) override;
    void ChangedTimeRange(int nMonths) override;
    // The look-up window and display choices in Projects.ini, section "Project <number>".
    void SaveSettings();
    void ReadLookUpIni();

    // ---- states and plain fields ----
    TProjectStates States() const { return FStates; }
    void SetProjectState(TProjectStates AStates, bool Enabled);
    bool GetShouldBeClosed() const { return FStates.Contains(vstShouldBeClosed); }
    bool GetWasCopied() const { return FStates.Contains(vstWasCopied); }
    void SetWasCopied(bool Value) { SetProjectState({vstWasCopied}, Value); }
    QString Notes() const { return FNotes; }
    void SetNotes(const QString &Value) { FNotes = Value; }
    QString WordDocumentName() const { return FWordDocumentName; }
    void SetWordDocumentName(const QString &Value) { FWordDocumentName = Value; }
    // The extended enterprise card; null until one is read or refreshed.
    TAdditionalOrgManagerInfo *AddOrgInfo() const { return FAddOrgInfo.get(); }
    // A creation record applied by the next file read (not owned).
    TProjectCreateStruct *CreateStruct() const { return FCreateStruct; }
    void SetCreateStruct(TProjectCreateStruct *Value) { FCreateStruct = Value; }
    qint32 BaseFactProject() const { return FBaseFactProject; }
    int MaxProductLevels(int J) const { return FMaxProductLevels[J & 1]; }
    int MaxExpensesLevels(int J) const { return FMaxExpensesLevels[J & 1]; }

protected:
    bool HandleMessage(TMessage &M) override;

private:
    void ResetDates();
    void RecomputeCurrencyNames();
    // The family numbered n (via SearchObject), which the operation needs.
    TFamily *RequireFamily(qint16 FamilyNo, const char *Place);
    void SetWaitCursor(bool Busy);
    void ReadAttachedDocument(TStream &Stream);
    void WriteAttachedDocument(TStream &Stream);
    bool ChangeOption(quint8 Element, bool Value);

    // Families GetFamilies found and where they stood then, by their number
    // modulo the size; a few families are asked for again and again, in turns
    // (a row's look-ups, an export's cells).
    struct TFoundFamily {
        TFamily *Family = nullptr;
        int Index = -1;
    };
    std::array<TFoundFamily, 8> FFoundFamilies{};
    TProjectStates FStates;
    bool FDirty = false;
    std::unique_ptr<TDateManager> FDateManager;
    qint32 FBaseFactProject = kProjectNone;
    double FLookUpScaleValue = 1.0;
    qint32 FLookUpScaleID = 0;
    qint32 FLookUpCurrencyCode = 0;
    qint32 FLookUpRange = 0;
    qint32 FLookUpStartIndex = 0;
    qint32 FLookUpStopIndex = 0;
    qint32 FLookUpStep = 0;
    qint32 FMaxLookUpIndex = 0;
    TTimeType FLookUpTimeType = ttNONE;
    TDateTime FStartLookUp = 0;
    TDateTime FStopLookUp = 0;
    QString FLookUpCurrencyName;
    qint32 FLastCurrencyID = kProjectNone;
    QString FScaledCurrencyName;
    TDateTime FBegEcoDate = 0;
    qint16 FBegEcoDateIndex = 0;
    quint16 FBasePeriod = 0;
    TDateTime FImportFactDate = 0;
    TAnalysisType FAnalysisType;
    qint32 FBasicDataIdx = 0;
    TFinImpactCase FInDynamics = ficDYNAMIC;
    TFinValuesKind FPerPeriod = fvPERPERIOD;
    TFinAnalyzeType FFinAnalysisType = faOriginal;
    TFZCalcMethod FFZCalcMethod = fzmMETHOD1;
    bool FFZHideTables = false;
    bool FCanShowYearTotal = false;
    bool FCanShowTotal = false;
    TPaintMode FPaintMode = pmNormal;
    TEcoViewMethod FEcoViewMethod = emPERIOD;
    std::unique_ptr<TStringList> FUnionSubVarList;
    QString FNotes = QStringLiteral(" ");
    qint32 FMaxProductLevels[2] = {-1, -1};
    qint32 FMaxExpensesLevels[2] = {-1, -1};
    std::unique_ptr<TAdditionalOrgManagerInfo> FAddOrgInfo;
    QString FWordDocumentName;
    qint32 FPatternProject = 0;
    bool FPatternIsFact = false;
    TProjectCreateStruct *FCreateStruct = nullptr;
    qint32 FFileFormatVersion = 0;
    quint8 FFileProductCode = 0;
    // Whether the stream being read or written is a variant file (".var"),
    // which alone carries the attached document.
    bool FVarFile = false;
};
