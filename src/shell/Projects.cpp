/*
 * Implements a variant as a list of families kept in priority order: it finds a family by number,
 * runs calculations through the list, answers for dates and the look-up window, and reads and
 * writes the variant's file. A change comes in through RecalcProject, which evaluates the families
 * and then calls the Recalculated hook. The bits of FStates tell the methods whether the variant
 * is being read, written or used, and while it is written the look-up getters answer with its own
 * time type, scale and full range. Dates come from FDateManager once ResetDates has built it, so
 * DoGetDate and IndexOfDate must not be called earlier. SaveHeadToStream and LoadHeadFromStream
 * have to agree on order and version, field by field.
 */
#include "shell/Projects.h"

#include "core/ClassCasts.h"
#include "core/DataPrecisions.h"
#include "core/Editions.h"
#include "core/Exceptions.h"
#include "core/FileErrors.h"
#include "core/FamilyEvaluation.h"
#include "core/FileReplacements.h"
#include "core/Families.h"
#include "core/FinReferences.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/ReadFileStreams.h"
#include "core/StreamFormat.h"
#include "shell/AttachedDocuments.h"
#include "shell/ProjectFiles.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// The latest date a period can have; a date beyond it is never a period date.
const TDateTime kLastCalendarDate = EncodeDate(9999, 12, 1);

// Callers multiply an index by a step in 64 bits and narrow the product only here. An index of
// 1,000,000 with a step of 12 gives 12,000,000 months, which becomes 120,000 instead of
// overflowing further on.
int ClampMonths(qint64 months)
{
    // Ten thousand years either way is beyond every valid date already.
    return int(std::clamp<qint64>(months, -120000, 120000));
}

} // namespace

TProjectHooks &ProjectHooks()
{
    // Built on the first call, so it can be filled from other start-up code in whatever order that
    // runs. A hook may stay empty; the callers below test it before calling.
    static TProjectHooks hooks;
    return hooks;
}

KVOR_DEFINE_OBJECT_CLASS(TProject, TProjectDescription)

TProject::TProject(TKvorHostObject *AOwner) : TProjectDescription(AOwner) {}

TProject::~TProject()
{
    // The variant's file is free for the other copies of the program.
    UnlockVariantFile(this);
    FAddOrgInfo.reset();
    // Set before Clear, so that whatever the departing families call can see that the variant is
    // going away.
    FStates.Include(vstDestroying);
    // The families go while the variant can still answer them as a variant.
    Clear();
    // The date manager outlives the families because DoGetDate asserts that it exists, and a
    // family may still ask for a date while it is being deleted.
    FDateManager.reset();
}

// Adds or removes just the given bits and leaves the others as they are.
void TProject::SetProjectState(TProjectStates AStates, bool Enabled)
{
    FStates = Enabled ? FStates + AStates : FStates - AStates;
}

void TProject::SetWaitCursor(bool Busy)
{
    if (const auto &hook = ProjectHooks().WaitCursor)
        hook(Busy);
}

// ---- creation ----------------------------------------------------------------------------

void TProject::CreateParam(void *P)
{
    // The record arrives as an untyped pointer. Its Size field is the one thing that shows it has
    // the layout expected here, so the caller must fill Size in before the call.
    auto *record = static_cast<TProjectCreateStruct *>(P);
    KVOR_ASSERT(record != nullptr && record->Size == kProjectCreateStructSize, "Projects: TProject.CreateParam");
    TProjectDescription::CreateParam(P);
    // The record can switch read-only on but not off: a false value leaves a bit that is already
    // set.
    if (WordBoolToBool(record->PrjReadOnly))
        FStates.Include(vstReadOnly);
    // Starts at the variant's first date. When a file is being read, LoadHeadFromStream replaces
    // this value later, since it calls CreateParam before it reaches the stored date.
    FBegEcoDate = DoGetFromTime();
    RecomputeCurrencyNames();
}

// The reverse of CreateParam: fills the caller's record from the variant. The card put into
// Reserved is lent, not given; FAddOrgInfo goes on owning it, so the pointer must not be deleted
// or kept beyond the variant.
void TProject::AskParam(void *P)
{
    auto *record = static_cast<TProjectCreateStruct *>(P);
    KVOR_ASSERT(record != nullptr && record->Size == kProjectCreateStructSize, "Projects: TProject.AskParam");
    TProjectDescription::AskParam(P);
    record->PrjBasicProject = FBaseFactProject;
    record->PrjReadOnly = BoolToWordBool(FStates.Contains(vstReadOnly));
    record->PrjIsJOVFact = 0;
    record->PrjBegEcoDate = DoGetFromTime();
    // Between the reading of a file and the reset of its version, the card
    // just read goes along with the record to whoever completes it.
    if (StreamFormatVersion != 0)
        record->Reserved = FAddOrgInfo.get();
}

// Both names are derived from the currency code and the scale, so this must run again after either
// of them changes, as it does after CreateParam and after the head of a file is read.
void TProject::RecomputeCurrencyNames()
{
    FCurrencyName = GetCurrencyNameByCode(FCurrencyCode);
    FScaledCurrencyName = GetScaledCurrencyNameByCode(FCurrencyCode, FScaleValue);
}

// Rebuilds the dates from FTimeType, FFromTime and FToTime. The look-up window is not moved here;
// only its upper limit, FMaxLookUpIndex, is computed anew.
void TProject::ResetDates()
{
    if (!FDateManager)
        FDateManager = std::make_unique<TDateManager>();
    FDateManager->ResetDateManager(FTimeType, FFromTime, FToTime);
    FDateManager->SetSorted(true);

    FMaxLookUpIndex = GetRange();
    // Windows may show whole calendar years: the last index reaches the end of
    // the year of the last period. Time types without a step have no such end.
    const int step = MonthsInPeriod[FDateManager->TimeType()];
    // With no dates DoGetDate gives FFromTime for every index, and with a step of zero the dates
    // past the end stand still. The loop below would not end in either case.
    if (FTimeType == ttYEAR || step == 0 || FDateManager->Count() == 0)
        return;
    int year = 0, month = 0, day = 0;
    DecodeDate(FToTime, year, month, day);
    // A last date in January needs no extension to the year's end, and the bounds on the year keep
    // year + 1 within what EncodeDate can take.
    if (month == 1 || year <= 0 || year >= 9999)
        return;
    const TDateTime yearEnd = EncodeDate(year + 1, 1, 1);
    // With monthly periods whose last date is 1 October 2024, the index moves on three steps, to
    // the date 1 January 2025.
    while (DoGetDate(FMaxLookUpIndex) < yearEnd)
        ++FMaxLookUpIndex;
}

void TProject::Init(void *)
{
    // The dates come first because GetRange and DoGetDate below read them from the date manager.
    ResetDates();
    const int range = GetRange();
    FLookUpRange = range;
    FLookUpScaleValue = FScaleValue;
    FLookUpScaleID = FScaleID;
    FLookUpCurrencyCode = FCurrencyCode;
    // The window opens over the whole variant. It starts at 1, not 0, because date 0 is the
    // beginning of the first period and date 1 its end.
    FLookUpStartIndex = 1;
    FLookUpStopIndex = range;
    FLookUpStep = 0;
    FLookUpTimeType = FTimeType;
    FStartLookUp = DoGetDate(FLookUpStartIndex);
    FStopLookUp = DoGetDate(FLookUpStopIndex);

    FBegEcoDateIndex = 0;
    FBasePeriod = quint16(FLookUpStartIndex);
    FEcoViewMethod = emPERIOD;
    // A variant of one period has index 1 at both ends of the window, so the two dates are equal
    // and it is viewed on a date, not in dynamics.
    FInDynamics = FStartLookUp == FStopLookUp ? ficONDATE : ficDYNAMIC;
    FPerPeriod = FIsFact ? fvFORM2AVERAGE : fvPERPERIOD;
    FAnalysisType = TAnalysisType();
    FBasicDataIdx = 0;
    FFinAnalysisType = faOriginal;
    FFZCalcMethod = fzmMETHOD1;
    FFZHideTables = false;
    FCanShowYearTotal = false;
    FCanShowTotal = false;
    // The list exists for unions only; AddToSubVarList asserts it.
    if (GetIsUnion())
        FUnionSubVarList = std::make_unique<TStringList>();
}

void TProject::Load(void *Arg)
{
    // Loading also sets vstInUse, which DoSetLoading(false) leaves on, so the variant remains in
    // use after a load and Evaluate will work on it.
    DoSetLoading(true);
    try {
        TProjectDescription::Load(Arg);
    } catch (...) {
        DoSetLoading(false);
        throw;
    }
    DoSetLoading(false);
}

// EndStore runs on failure too; otherwise the variant would go on answering as if it were being
// written.
void TProject::Store(void *Arg)
{
    BeginStore();
    try {
        TProjectDescription::Store(Arg);
    } catch (...) {
        EndStore();
        throw;
    }
    EndStore();
}

// Fact variants of production or agriculture compute part of their values
// over the look-up window; storing computes them over the whole variant.
static bool NeedsWholeRangeForStore(TProject *P)
{
    const TCalcType kind = P->GetEntType();
    return P->GetIsFact() && (kind == etPRODUCTION || kind == etAGRO) &&
           (P->GetLookUpStartIndex() != 1 || P->GetLookUpStopIndex() != P->GetRange());
}

void TProject::BeginStore()
{
    DoSetStoring(true);
    // Remembers that the variant was new when storing began. DoGetIsNewProject counts this bit, so
    // its answer stays true even if the variant gets its number in the middle of the store.
    if (DoGetIsNewProject())
        FStates.Include(vstStoringNewPrj);
    SetWaitCursor(true);
    // Leaving the input-only mode recalculates the variant, so computed values are up to date when
    // they are written. The bit is then put back directly, which keeps the mode without going
    // through SetOnlyInput again.
    if (FStates.Contains(vstOnlyInput)) {
        SetOnlyInput(false);
        FStates.Include(vstOnlyInput);
    }
    if (NeedsWholeRangeForStore(this))
        RecalcProject(GetCostPriceFamilyNo(), 1, GetRange());
}

void TProject::EndStore()
{
    DoSetStoring(false);
    FStates.Exclude(vstStoringNewPrj);
    SetWaitCursor(false);
    // The storing state is off by now, so the look-up getters answer with the window again and the
    // families are computed once more under it.
    if (NeedsWholeRangeForStore(this))
        RecalcProject(GetCostPriceFamilyNo(), 1, GetRange());
}

// ---- families ----------------------------------------------------------------------------

TFamily *TProject::GetFamilies(qint16 FamilyNo)
{
    // Asked for every row looked up by its key: the cast is kept per class.
    thread_local TClassCast<TFamily> asFamily;
    // A family found before, while it still stands where it was found: one
    // cast instead of one per family in front of it.
    TFoundFamily &found = FFoundFamilies[size_t(quint16(FamilyNo)) % FFoundFamilies.size()];
    // The remembered pointer may belong to a family already deleted, so it is first compared with
    // the child now standing at that index and only then asked for its number. Changing the order
    // of these tests could read freed memory.
    if (found.Family && found.Index < GetCount() && asFamily(GetItems(found.Index)) == found.Family &&
        found.Family->GetIdentNo() == FamilyNo)
        return found.Family;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *family = asFamily(GetItems(i)); family && family->GetIdentNo() == FamilyNo) {
            // Numbers that share a slot simply displace each other, which costs a new scan and
            // nothing else.
            found = {family, i};
            return family;
        }
    // A miss is not remembered: asking for an absent family walks the whole list each time.
    return nullptr;
}

TKvorObject *TProject::SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo)
{
    if (AFamilyNo >= 10000)
        return TProjectDescription::SearchObject(AFamilyNo, AGroupNo, AIdentNo);
    // Number 21 is an alias resolved by the kind of variant: a fact variant looks in family 1, a
    // trade plan in family 36, and other plans in 21 itself.
    if (AFamilyNo == 21) {
        if (FIsFact)
            AFamilyNo = 1;
        else if (FEntType == etTRADE)
            AFamilyNo = 36;
    }
    TFamily *family = GetFamilies(AFamilyNo);
    if (!family)
        return nullptr;
    // Two zeros ask for the family as such, not for an item in it.
    if (AGroupNo == 0 && AIdentNo == 0)
        return family;
    if (AFamilyNo == 90 || AFamilyNo == 91)
        return family->FindItem(AGroupNo, AIdentNo);
    return family->FindItemWord(AGroupNo, AIdentNo);
}

// Unlike SearchObject, this takes family number 21 literally.
TKvorObject *TProject::SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex)
{
    if (AFamilyNo >= 10000)
        return TProjectDescription::SearchObjectByCode(AFamilyNo, AGroupNo, ACode, ADataIndex);
    TFamily *family = GetFamilies(AFamilyNo);
    return family ? family->SearchObjectByCode(AFamilyNo, AGroupNo, ACode, ADataIndex) : nullptr;
}

int TProject::GetActiveFactors(int FamilyNo)
{
    // A family that is absent gives -1 here, and SetActiveFactors silently ignores it.
    TFamily *family = GetFamilies(qint16(FamilyNo));
    return family ? family->GetCurrentFactor() : -1;
}

void TProject::SetActiveFactors(int FamilyNo, int Value)
{
    if (TFamily *family = GetFamilies(qint16(FamilyNo)))
        family->SetCurrentFactor(Value);
}

// Factors are kept per family and reached through GetActiveFactors and SetActiveFactors. The
// variant has none of its own, so both this getter and its setter raise.
int TProject::DoGetCurrentFactor()
{
    throw EDataObjError(QStringLiteral("В классе %1 не реализован метод %2").arg(QLatin1StringView(ClassName()),
                                                                                   u"GetActiveFactor"));
}

void TProject::DoSetCurrentFactor(int)
{
    throw EDataObjError(QStringLiteral("В классе %1 не реализован метод %2").arg(QLatin1StringView(ClassName()),
                                                                                   u"SetActiveFactor"));
}

void TProject::ParseFamilies()
{
    for (int i = 0; i < GetCount(); ++i) {
        auto *family = dynamic_cast<TFamily *>(GetItems(i));
        if (!family)
            continue;
        // The first family that fails ends the parsing. Its class and number are added to the
        // message, since the inner error need not say which family it came from.
        try {
            family->Parse();
        } catch (const Exception &e) {
            throw ESectionParseError(QString::fromLatin1(family->ClassName()), family->GetIdentNo(), e.Message());
        }
    }
}

int TProject::CompareFamilies(TKvorObject *A, TKvorObject *B)
{
    auto *a = dynamic_cast<TFamily *>(A);
    auto *b = dynamic_cast<TFamily *>(B);
    KVOR_ASSERT(a != nullptr && b != nullptr, "Projects: CompareFamilies");
    // Converted before subtracting, so the difference can be negative: priorities 3 and 5 give -2
    // and A goes first.
    return int(a->GetPriority()) - int(b->GetPriority());
}

void TProject::SortFamilies()
{
    SetOnCompareFunc(&TProject::CompareFamilies);
    // Switched off first so that switching it on is a real change even when the list is already
    // marked as sorted. RecalcProject depends on the order this produces.
    SetSorted(false);
    SetSorted(true);
}

void TProject::Evaluate(int FromIndex, int ToIndex)
{
    if (!DoGetInUse())
        return;
    // All children are checked before the first is evaluated, so a foreign child is found while no
    // family has been touched.
    for (int i = 0; i < GetCount(); ++i)
        KVOR_ASSERT(dynamic_cast<TFamily *>(GetItems(i)) != nullptr, "Projects: TProject.Evaluate");
    // Every family, as a recalculation of the whole variant runs them: an
    // opened variant shows what the next recalculation would leave.
    EvaluateFamiliesFrom(this, -1, FromIndex, ToIndex);
}

void TProject::RecalcProject(qint16 AFamilyNo, int FromIndex, int ToIndex)
{
    if (DoGetDestroying())
        return;
    // The variant counts as in use during the calculation and returns to its earlier state
    // afterwards, on failure as well. A variant that was already in use must not lose the bit
    // here.
    const bool wasInUse = DoGetInUse();
    FStates.Include(vstInUse);
    try {
        // The children are in priority order: the families after the changed
        // one are those that take their values from it.
        EvaluateFamiliesFrom(this, AFamilyNo, FromIndex, ToIndex);
    } catch (...) {
        if (!wasInUse)
            FStates.Exclude(vstInUse);
        throw;
    }
    if (!wasInUse)
        FStates.Exclude(vstInUse);
    // Called last, when the state is back to what it was, and only after a calculation that
    // succeeded.
    if (const auto &hook = ProjectHooks().Recalculated)
        hook(this);
}

void TProject::DefaultHandler(TMessage &M)
{
    // Offers the message to the children in list order and stops at the first non-zero result. A
    // message that arrives with a result already set reaches none of them.
    for (int i = 0; i < GetCount() && M.Result == 0; ++i)
        if (TKvorObject *child = GetItems(i))
            M.Result = child->Perform(quint16(M.Msg), quint16(M.WParam), M.LParam);
}

bool TProject::HandleMessage(TMessage &M)
{
    switch (M.Msg) {
    case VmFamilyModified:
        // LParam holds the family that changed, which is skipped because it is the sender. The
        // others receive zero there.
        for (int i = 0; i < GetCount(); ++i)
            if (TKvorObject *child = GetItems(i); child && intptr_t(child) != M.LParam)
                child->Perform(VmFamilyModified, quint16(M.WParam), 0);
        return true;
    case VmCloseProject:
        // Closing is only noted here; nothing is freed while the message is still being handled.
        FStates.Include(vstShouldBeClosed);
        return true;
    case VmFamilyViewsUpdate:
    case VmPartnerChanged:
        // While the variant is in use, as during RecalcProject, these messages stop here.
        // Otherwise they go up to the owner with the variant itself as LParam, so the owner knows
        // which one is meant.
        if (!DoGetInUse() && FOwner)
            M.Result = FOwner->Perform(quint16(M.Msg), quint16(M.WParam), intptr_t(this));
        return true;
    default:
        return TProjectDescription::HandleMessage(M);
    }
}

int TProject::MinErrorDateIndex()
{
    // One past the last index means no error. With a range of 12 and children answering 13 and 5,
    // the result is 5.
    int result = GetRange() + 1;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i))
            result = std::min(result, child->MinErrorDateIndex());
    return result;
}

bool TProject::HasData(int Index)
{
    if (FIsFact) {
        // For a fact variant the balance family alone decides, 128 under the simple method and 104
        // otherwise. Data in other families does not count, and a missing balance means no data.
        TFamily *balance = GetFamilies(GetIsSimpleMethod() ? 128 : 104);
        return balance && balance->HasData(Index);
    }
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i); child && child->HasData(Index))
            return true;
    return false;
}

TFamily *TProject::RequireFamily(qint16 FamilyNo, const char *Place)
{
    // For callers that cannot go on without the family: they get an exception naming the place
    // instead of a null pointer.
    TFamily *family = GetFamilies(FamilyNo);
    if (!family)
        throw EAssertionFailed(QStringLiteral("Assertion failed (%1)").arg(QLatin1StringView(Place)));
    return family;
}

// A plan variant keeps no reported statements. The statement families answer
// these questions themselves; one that does not would ask the variant again,
// which must not go round in circles.
bool TProject::ZeroBalanceValue(int Idx, int Column)
{
    // The flag belongs to the thread, not to the variant: while one question is open, the same
    // question to another variant on that thread also gets false. It must be cleared on both ways
    // out, or later questions would all be answered false.
    static thread_local bool asking = false;
    if (!FIsFact || asking)
        return false;
    TFamily *family = RequireFamily(GetIsSimpleMethod() ? 128 : 104, "Projects: TProject.ZeroBalanceValue");
    asking = true;
    try {
        const bool result = family->ZeroBalanceValue(Idx, Column);
        asking = false;
        return result;
    } catch (...) {
        asking = false;
        throw;
    }
}

bool TProject::ZeroGainValue(int Idx, int Column)
{
    // A flag separate from the one in ZeroBalanceValue, so a balance question may lead to a gain
    // question and back without being cut short.
    static thread_local bool asking = false;
    if (!FIsFact || asking)
        return false;
    TFamily *family = RequireFamily(GetIsSimpleMethod() ? 127 : 105, "Projects: TProject.ZeroGainValue");
    asking = true;
    try {
        const bool result = family->ZeroGainValue(Idx, Column);
        asking = false;
        return result;
    } catch (...) {
        asking = false;
        throw;
    }
}

Currency TProject::GetSumPlus(int BaseIndex, int CurrentIndex)
{
    return RequireFamily(FIsFact ? 1 : 21, "Projects: TProject.GetSumPlus")->GetSumPlus(BaseIndex, CurrentIndex);
}

Currency TProject::GetSumMinus(int BaseIndex, int CurrentIndex)
{
    return RequireFamily(FIsFact ? 1 : 21, "Projects: TProject.GetSumMinus")->GetSumMinus(BaseIndex, CurrentIndex);
}

int TProject::DoGetErrorCount()
{
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i))
            n += child->GetErrorCount();
    return n;
}

int TProject::DoGetWarningCount()
{
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i))
            n += child->GetWarningCount();
    return n;
}

TKvorObject *TProject::DoGetGainItem() { return SearchObject(60, 1, 0); }
TKvorObject *TProject::DoGetCostPriceItem() { return SearchObject(60, 6, 0); }
TKvorObject *TProject::DoGetProfitItem() { return SearchObject(60, 128, 0); }

TKvorObject *TProject::DoGetSumCostItem()
{
    // Trade variants keep the sum under item 1, except a plan union, which uses item 0 like the
    // other kinds. A union of trade facts still uses item 1.
    const bool planUnion = !FIsFact && GetIsUnion();
    return SearchObject(60, 6, FEntType == etTRADE && !planUnion ? 1 : 0);
}

TKvorObject *TProject::DoGetMoneyRestItem()
{
    return FIsFact ? nullptr : SearchObject(41, 48, 0);
}

qint16 TProject::GetCostPriceFamilyNo()
{
    // A plan's cost price lives in its expenses family.
    return FIsFact ? 1 : qint16(GetExpensesFamilyNo(FEntType));
}

// ---- dates and look-up window --------------------------------------------------------------

int TProject::GetRange()
{
    // Dates are the boundaries of periods, so 13 monthly dates make 12 periods. Without a date
    // manager, or without dates, the range is 0.
    return FDateManager ? std::max(0, FDateManager->Count() - 1) : 0;
}

TTimeType TProject::GetTimeType()
{
    return FDateManager ? FDateManager->TimeType() : ttNONE;
}

void TProject::SetTimeType(TTimeType Value)
{
    if (Value == GetTimeType())
        return;
    // FTimeType is kept in step with the manager because ResetDates rebuilds the manager from it.
    FTimeType = Value;
    if (FDateManager)
        FDateManager->SetTimeType(Value);
}

TDateTime TProject::DoGetFromTime()
{
    // Once the manager exists its dates count, and the field serves only before that. DoGetToTime
    // works the same way.
    return FDateManager ? FDateManager->GetFirst() : FFromTime;
}

TDateTime TProject::DoGetToTime()
{
    return FDateManager ? FDateManager->GetMax() : FToTime;
}

void TProject::DoSetFromTime(TDateTime Value)
{
    if (Value == DoGetFromTime())
        return;
    // Before the first ResetDates only the field changes. Later the manager must be rebuilt as
    // well, since DoGetFromTime reads from it.
    FFromTime = Value;
    if (FDateManager)
        ResetDates();
}

void TProject::DoSetToTime(TDateTime Value)
{
    if (Value == DoGetToTime())
        return;
    FToTime = Value;
    if (FDateManager)
        ResetDates();
}

TDateTime TProject::DoGetDate(int Ndx)
{
    KVOR_ASSERT(FDateManager != nullptr, "Projects: TProject.DoGetDate");
    const int n = FDateManager->Count();
    // Time types without a step generate no dates; their only date is the first.
    if (n == 0)
        return FFromTime;
    // Index -1 is handed to the manager too; only indexes below it are computed here.
    if (Ndx >= -1 && Ndx <= n - 1)
        return FDateManager->GetDate(Ndx);
    const int step = MonthsInPeriod[FDateManager->TimeType()];
    if (Ndx < -1)
        return IncMonth(FDateManager->GetDate(0), ClampMonths(qint64(Ndx) * step));
    // Continues from the last date in whole periods. With 13 monthly dates, index 15 is 15 - 13 +
    // 1 = 3 months after the date at index 12; with quarters it would be 9 months.
    return IncMonth(FDateManager->GetDate(n - 1), ClampMonths((qint64(Ndx) - n + 1) * step));
}

int TProject::IndexOfDate(TDateTime ADate)
{
    KVOR_ASSERT(FDateManager != nullptr, "Projects: TProject.IndexOfDate");
    const TDateTime last = DoGetToTime();
    if (ADate > last) {
        // Beyond the last period: count whole periods on. A time type without
        // a step never reaches the date, and no period lies past the calendar.
        const int step = MonthsInPeriod[FDateManager->TimeType()];
        if (step == 0 || FDateManager->Count() == 0 || !(ADate <= kLastCalendarDate))
            return kProjectNone;
        int index = GetRange();
        TDateTime date = last;
        for (int k = 1; date < ADate; ++k) {
            // Each date is counted from the last one, not from the one before. Stepping on from a
            // shortened date would drift: 31 January, 28 February, 28 March, where 31 March is
            // meant.
            date = IncMonth(last, ClampMonths(qint64(k) * step));
            ++index;
        }
        // Only an exact boundary has an index. With quarters ending on 1 January 2024, 1 July 2024
        // is two past the range, while 1 May runs past to July and gives kProjectNone.
        return date == ADate ? index : kProjectNone;
    }
    const int index = FDateManager->IndexOf(ADate);
    return index == kDateNotFound ? -1 : index;
}

// Finds the period a date falls in, where IndexOfDate wants an exact boundary. A date outside the
// variant gives -1.
int TProject::GetDateIndex(TDateTime ADate)
{
    const int range = GetRange();
    if (FDateManager == nullptr || FDateManager->Count() == 0)
        return -1;
    if (ADate < DoGetDate(0) || ADate > DoGetToTime())
        return -1;
    const std::vector<qint32> &days = FDateManager->Days();
    // Takes the first boundary not before the date, which relies on the days being sorted, as
    // ResetDates asks. With 1 January, 1 February and 1 March at 0, 1 and 2, both 15 January and 1
    // February give 1, and 2 February gives 2.
    const auto it = std::lower_bound(days.begin(), days.end(), ADate,
                                     [](qint32 day, TDateTime d) { return TDateTime(day) < d; });
    const int index = int(it - days.begin());
    return index <= range ? index : -1;
}

TTimeType TProject::DoGetLookUpTimeType()
{
    // What is written to a file must not depend on how the variant is being viewed, so its own
    // time type answers during a store. The stop index, range and scale below follow the same
    // rule.
    return DoGetStoring() ? GetTimeType() : FLookUpTimeType;
}

void TProject::DoSetLookUpTimeType(TTimeType Value)
{
    FLookUpTimeType = Value;
}

int TProject::DoGetLookUpStopIndex()
{
    return DoGetStoring() ? GetRange() : FLookUpStopIndex;
}

int TProject::DoGetLookUpStep()
{
    // Tells how many of the variant's own periods make one look-up period: 12 for years over
    // months, 3 for quarters over months. A look-up type finer than the variant's own gives 1.
    const TTimeType lookUp = DoGetLookUpTimeType();
    const TTimeType own = GetTimeType();
    if (lookUp == ttNONE || lookUp == own)
        return 1;
    if (lookUp == ttYEAR)
        return own == ttMONTH ? 12 : 4;
    if (lookUp == ttQUARTER)
        return own == ttMONTH ? 3 : 1;
    return 1;
}

int TProject::DoGetLookUpRange()
{
    if (DoGetStoring())
        return GetRange();
    const int span = DoGetLookUpStopIndex() - DoGetLookUpStartIndex();
    const int step = DoGetLookUpStep();
    // Counts the periods shown. For indexes 1 to 12 the span is 11: a step of 3 gives 11 / 3 + 1 =
    // 4 quarters, and a step of 12 gives a single year.
    return span < step ? 1 : span / step + 1;
}

int TProject::DoGetLookUpScaleID()
{
    return DoGetStoring() ? FScaleID : FLookUpScaleID;
}

void TProject::DoSetLookUpScaleID(int Value)
{
    if (Value == FLookUpScaleID)
        return;
    FLookUpScaleID = Value;
    // The name belonged to the former scale. Left empty, it makes GetCurrencyNameWithID look for
    // the name again.
    FLookUpCurrencyName.clear();
}

void TProject::DoSetLookUpScaleValue(double Value)
{
    if (Value == FLookUpScaleValue)
        return;
    // The owner is required before the value changes, because the message below is sent through
    // it.
    RequireOwner();
    FLookUpScaleValue = Value;
    FOwner->Perform(VmRecalcOutput, 0, intptr_t(this));
}

double TProject::DoGetCurrencyFactor(int)
{
    // A scale of 1000 gives 0.001. A scale of zero gives infinity, and the factor 1 is used
    // instead.
    const double factor = 1.0 / FLookUpScaleValue;
    return std::isfinite(factor) ? factor : 1.0;
}

void TProject::SetStartLookUp(TDateTime D)
{
    const TDateTime from = DoGetFromTime();
    // An early date is moved to the variant's start only when the window has the variant's own
    // time type; with another type it fails the assertion below.
    if (D < from && GetTimeType() == DoGetLookUpTimeType())
        D = from;
    KVOR_ASSERT(!(D < from), "Projects: TProject.SetStartLookUp");
    if (D == FStartLookUp)
        return;
    FStartLookUp = D;
    FLookUpStartIndex = IndexOfDate(D);
}

void TProject::SetStopLookUp(TDateTime D)
{
    const TDateTime to = DoGetToTime();
    // With a look-up type other than the variant's own, the window may end after the last period,
    // as when it shows whole calendar years. IndexOfDate then counts on past the range.
    if (D > to && GetTimeType() == DoGetLookUpTimeType())
        D = to;
    if (D == FStopLookUp)
        return;
    FStopLookUp = D;
    FLookUpStopIndex = IndexOfDate(D);
}

// ---- answers to the object model ------------------------------------------------------------

bool TProject::DoGetDirty()
{
    if (FDirty)
        return true;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i); child && child->GetDirty())
            return true;
    return false;
}

void TProject::DoSetDirty(bool Value)
{
    FDirty = Value;
    if (Value)
        return;
    // The children are asked first, and their flags are touched only when at least one is dirty.
    // Then all of them are cleared, the modified flag included.
    bool childDirty = false;
    for (int i = 0; i < GetCount() && !childDirty; ++i)
        if (TKvorObject *child = GetItems(i))
            childDirty = child->GetDirty();
    if (!childDirty)
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i)) {
            child->SetDirty(false);
            child->SetModified(false);
        }
}

void TProject::DoSetModified(bool Value)
{
    // Setting only: false is ignored, so clearing the modified state does not make unsaved changes
    // look saved.
    if (Value)
        FDirty = true;
}

void TProject::DoSetEntNum(int Value)
{
    if (Value != FEntNum)
        TProjectDescription::DoSetEntNum(Value);
}

void TProject::SetActivityType(int Value)
{
    if (Value != FActivityType)
        TProjectDescription::SetActivityType(Value);
}

bool TProject::DoGetIsNewProject()
{
    return FVarNum == kProjectNone || FStates.Contains(vstSecondary) || FStates.Contains(vstStoringNewPrj);
}

int TProject::DoGetRowCount()
{
    // Starts at one, so a variant whose children store nothing still has a row.
    int n = 1;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i); child && child->OnStore())
            ++n;
    return n;
}

void TProject::DoSetLoading(bool Value)
{
    if (Value) {
        FStates.Include(vstReading);
        FStates.Include(vstInUse);
        SetWaitCursor(true);
    } else {
        // Only the reading bit goes. The in-use bit and the wait cursor stay on until
        // DoSetInUse(false) takes both away.
        FStates.Exclude(vstReading);
    }
}

void TProject::DoSetStoring(bool Value)
{
    SetProjectState({vstWriting}, Value);
}

void TProject::DoSetInUse(bool Value)
{
    SetProjectState({vstInUse}, Value);
    if (!Value)
        SetWaitCursor(false);
}

bool TProject::GetShowTotal(int ViewId)
{
    bool result = FCanShowTotal;
    // The owner can withhold the total but not grant it when the variant itself does not allow it.
    if (result && FOwner)
        result = OwnerObject()->GetShowTotal(ViewId);
    return result;
}

bool TProject::GetShowYearTotal(int ViewId)
{
    bool result = FCanShowYearTotal && DoGetLookUpTimeType() != ttYEAR && FStartLookUp != FStopLookUp;
    if (result && GetShowTotal(ViewId)) {
        int y1 = 0, y2 = 0, m = 0, d = 0;
        // Window dates are period ends, so one day is taken off to land inside the period. From 1
        // February 2024 to 1 January 2025 this compares 31 January with 31 December 2024: the same
        // year, so a year total beside the grand total is not shown.
        DecodeDate(FStartLookUp - 1, y1, m, d);
        DecodeDate(FStopLookUp - 1, y2, m, d);
        result = y1 != y2;
    }
    if (result && FOwner)
        result = OwnerObject()->GetShowYearTotal(ViewId);
    return result;
}

TFinValuesKind TProject::DoGetPerPeriod()
{
    // In stored values and integral calculations a grand total gives way to fvFORM2AVERAGE, while
    // fvALLWAYSGRANDTOTAL passes through unchanged. In ordinary viewing the latter is reported as
    // fvGRANDTOTAL, so callers need not know it.
    if (DoGetStoring() || IntegralCalcInProgress)
        return FPerPeriod == fvGRANDTOTAL ? fvFORM2AVERAGE : FPerPeriod;
    return FPerPeriod == fvALLWAYSGRANDTOTAL ? fvGRANDTOTAL : FPerPeriod;
}

void TProject::DoSetFinAnalysisType(TFinAnalyzeType Value)
{
    if (Value == FFinAnalysisType)
        return;
    // Indexed by the enumeration value, so the rows must stay in its order. Values after
    // faChainAbsDeviation have no row and leave FAnalysisType as it was.
    static constexpr TAnalysisType kTable[] = {
        {atOriginal, btNone},     {atIndex, btFirst},       {atRelDifference, btFirst}, {atIndex, btPrev},
        {atRelDifference, btPrev}, {atAbsDifference, btFirst}, {atAbsDifference, btPrev},
    };
    FFinAnalysisType = Value;
    if (Value <= faChainAbsDeviation)
        FAnalysisType = kTable[Value];
}

int TProject::GetBasicDataIdx()
{
    if (FAnalysisType.CalcType == atOriginal)
        return 0;
    // The sign carries the meaning: with a stored 3, btFixed gives index 3 and btRange gives -3,
    // just as btPrev gives -1. This works because SetBasicDataIdx stores no negative number.
    switch (FAnalysisType.Basic) {
    case btFirst: return FLookUpStartIndex;
    case btPrev: return -1;
    case btRange: return -FBasicDataIdx;
    case btFixed: return FBasicDataIdx;
    default: return 0;
    }
}

void TProject::SetBasicDataIdx(int Value)
{
    // The magnitude of the most negative number does not exist; it stays the largest one.
    FBasicDataIdx = Value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(Value);
}

TDateTime TProject::GetImportDate()
{
    return FIsFact ? 0 : FImportFactDate;
}

QString TProject::GetCurrencyNameWithID(int IDScale, bool LookUp)
{
    QString result;
    if (LookUp && IDScale == FLookUpScaleID)
        result = FLookUpCurrencyName;
    else if (IDScale == FScaleID)
        result = FCurrencyName;
    if (!result.isEmpty())
        return result;
    // Without an owner the unscaled name of the variant's own currency is used, whichever scale
    // was asked for.
    return FOwner ? TProjectDescription::GetCurrencyNameWithID(IDScale, LookUp) : GetCurrencyNameByCode(FCurrencyCode);
}

QString TProject::GetFormatStringByType(Currency AData, TTypeEcoData AType, bool ForView, bool NeedZero)
{
    try {
        return DataPrecision().GetPrecisionStringByType(AData, AType, ForView, NeedZero);
    } catch (const std::exception &) {
        // A format that cannot be made costs only the formatting: the caller gets an empty string,
        // not an exception.
        return QString();
    }
}

QString TProject::GetFormatStringByTypeAndKind(Currency AData, TTypeEcoData AType, TItemKind AKind, bool ForView,
                                               bool NeedZero)
{
    return KvorGetFormatStringSigned(AType, int(AKind), ForView, NeedZero, AData);
}

quint16 TProject::GetPrecisionForType(TTypeEcoData AType)
{
    // Raised to zero before narrowing, as -1 would turn into 65535.
    return quint16(std::max(0, KvorGetPrecisionForType(AType)));
}

void TProject::AddToSubVarList(int Id, const QString &Alias)
{
    KVOR_ASSERT(FUnionSubVarList != nullptr, "Projects: TProject.AddToSubVarList");
    // An Id of -1 is the command to empty the list, so it cannot stand for a member of the union.
    if (Id == -1)
        FUnionSubVarList->Clear();
    else
        FUnionSubVarList->AddObject(Alias, Id);
}

void TProject::SetOnlyInput(bool Value)
{
    if (Value == FStates.Contains(vstOnlyInput))
        return;
    if (Value) {
        FStates.Include(vstOnlyInput);
        return;
    }
    FStates.Exclude(vstOnlyInput);
    SetWaitCursor(true);
    // Recalculating is not an edit by the user, so the dirty flag returns to its earlier value
    // whether the calculation succeeds or fails.
    const bool dirty = FDirty;
    try {
        RecalcProject(GetCostPriceFamilyNo(), 0, GetRange());
    } catch (...) {
        FDirty = dirty;
        SetWaitCursor(false);
        throw;
    }
    FDirty = dirty;
    SetWaitCursor(false);
}

bool TProject::GetCanClose()
{
    if (DoGetStoring())
        return false;
    if (DoGetROnly() || !DoGetDirty())
        return true;
    const int answer = AskWarningYesNoCancel(
        QStringLiteral("Вариант \"%1\" содержит несохраненные данные. Сохранить?").arg(GetFullName()));
    if (answer == mrNo) {
        // The user gave up the changes, so the flag is cleared and a second request to close does
        // not ask again.
        SetDirty(false);
        return true;
    }
    if (answer != mrYes)
        return false;
    // Closing after a save that did not happen would lose the changes: the
    // variant stays open unless it was written.
    const auto &save = ProjectHooks().SaveProject;
    if (!save)
        return false;
    // A save may change the variant's number before it fails; the old number is put back so that
    // the variant does not pass for one that was stored.
    const int varNum = FVarNum;
    try {
        return save(this);
    } catch (const Exception &e) {
        FVarNum = varNum;
        ShowError(e.Message());
        return false;
    }
}

// ---- the file ----------------------------------------------------------------------------------

static bool IsVarFileName(const QString &FileName)
{
    return QFileInfo(FileName).suffix().toLower() == QLatin1StringView("var");
}

void TProject::SaveToFile(const QString &FileName)
{
    FVarFile = IsVarFileName(FileName);
    TMemoryStream buffer;
    buffer.Reserve(kVariantFileBufferSize);
    // The file is put together in memory, so a failure while the variant is being written out
    // leaves the existing file untouched.
    SaveToStream(buffer);
    if (FVarFile)
        WriteAttachedDocument(buffer);
    // Short variants are padded, so a file is never smaller than kVariantFileBufferSize.
    if (buffer.Size() < kVariantFileBufferSize)
        buffer.SetSize(kVariantFileBufferSize);
    ReplaceFileWith(FileName, QByteArrayView(buffer.Memory(), buffer.Size()));
}

void TProject::LoadFromFile(const QString &FileName)
{
    FVarFile = IsVarFileName(FileName);
    // Whatever the file makes fail while it is read, the user is told which
    // file it was; a failure to write the attached document is no fault of
    // the file and keeps its own message.
    try {
        TReadFileStream file(FileName);
        LoadFromStream(file);
        // The document follows the variant's data, in the order SaveToFile writes them.
        if (FVarFile)
            ReadAttachedDocument(file);
    } catch (const EAbort &) {
        // The first matching handler wins, so the errors that keep their own message have to stand
        // before the general one. EAbort in particular must come through unchanged, as it means a
        // cancelled operation and not a bad file.
        throw;
    } catch (const EFCreateError &) {
        throw;
    } catch (const EWriteError &) {
        throw;
    } catch (const EFileReadError &) {
        throw;
    } catch (const std::exception &e) {
        throw VariantFileReadError(FileName, e);
    }
}

void TProject::SaveToStream(TStream &Stream)
{
    // A save can run inside a store that has already set the writing bit. The two bits therefore
    // return to their earlier values and are not simply switched off; other bits changed meanwhile
    // are kept.
    const TProjectStates saved = FStates;
    FStates.Include(vstStreamIO);
    FStates.Include(vstWriting);
    const auto restore = [&] {
        SetProjectState({vstStreamIO}, saved.Contains(vstStreamIO));
        SetProjectState({vstWriting}, saved.Contains(vstWriting));
    };
    try {
        TProjectDescription::SaveToStream(Stream);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TProject::LoadFromStream(TStream &Stream)
{
    // The head reader sets the process-wide version for the items and
    // families of this file; it is restored however the read ends.
    TStreamFormatVersionGuard version(StreamFormatVersion);
    FStates.Include(vstStreamIO);
    DoSetLoading(true);
    try {
        TProjectDescription::LoadFromStream(Stream);
    } catch (...) {
        FStates.Exclude(vstStreamIO);
        DoSetLoading(false);
        throw;
    }
    FStates.Exclude(vstStreamIO);
    DoSetLoading(false);
}

void TProject::SaveHeadToStream(TStream &Stream)
{
    WriteFileMagicAndVersion(Stream);
    WriteInteger(Stream, GetEditionCode());
    unsigned char today[8];
    // Eight bytes in a fixed order, so the date reads the same on every processor.
    qToLittleEndian(TodayDate(), today);
    Stream.WriteBuffer(today, 8);
    if (!DoGetIsCreateNewProject())
        RefreshAddOrgInfo();
    TProjectDescription::SaveHeadToStream(Stream);
    // Nothing in the stream tells whether the card is there. The reader decides by the version and
    // by DoGetIsCreateNewProject, so writing it under other conditions would shift everything
    // after it.
    if (FAddOrgInfo)
        Stream.WriteBuffer(FAddOrgInfo.get(), kAdditionalOrgManagerInfoSize);
    WriteFloat(Stream, FBegEcoDate);
    WriteString(Stream, FNotes);
    // Closes the head; LoadHeadFromStream reads this number and drops it from version 15 on.
    WriteInteger(Stream, 0);
}

void TProject::LoadHeadFromStream(TStream &Stream)
{
    const qint32 v = ReadFileMagicAndVersion(Stream);
    StreamFormatVersion = v;
    FFileFormatVersion = v;
    if (v > kCurrentStreamFormatVersion)
        throw Exception(VersionTooNewMessage());
    FFileProductCode = 0;
    // Files before version 19 carry no product code and count as 0. For a foreign file the code
    // goes into ReadProductCode before the throw, so whoever handles the error can still see it.
    if (v >= 19) {
        FFileProductCode = quint8(ReadInteger(Stream) & 0xFF);
        if (FFileProductCode != GetEditionCode()) {
            ReadProductCode = FFileProductCode;
            throw Exception(ForeignProductMessage());
        }
    }
    ReadProductCode = FFileProductCode;
    if (v >= 10) {
        unsigned char b[8];
        Stream.ReadBuffer(b, 8);
        // A date that is not a number compares false with everything: refuse it too.
        if (!(qFromLittleEndian<double>(b) <= TodayDate()))
            throw Exception(FutureFileDateMessage());
    }

    TProjectDescription::LoadHeadFromStream(Stream);
    // The variant owns its families whatever the stored head says, and is
    // sorted by its callers once the families know their priorities.
    if (!ShouldDelete()) {
        // Ownership may change only while the list is empty; children that came in under the other
        // rule make the file invalid.
        if (GetCount() > 0)
            RaiseInvalidValue();
        SetShouldDelete(true);
    }
    SetSorted(false);

    if (v >= 21 && !DoGetIsCreateNewProject()) {
        if (!FAddOrgInfo) {
            FAddOrgInfo = std::make_unique<TAdditionalOrgManagerInfo>();
            InitAdditionalOrgManagerInfo(*FAddOrgInfo);
        }
        ReadEnterpriseCard(Stream, v, *FAddOrgInfo);
    }

    if (FCreateStruct) {
        // The stored options and the record's letters together.
        TSysCharSet options = FFlags;
        // Options are only added: a file with E and a record with F give both. The union goes back
        // into the record, because CreateParam below is given that record and should see the
        // stored options too.
        for (char letter : Cp1251::Encode(FCreateStruct->PrjFlags.Get()))
            options.Include(quint8(letter));
        FFlags = options;
        FCreateStruct->PrjFlags.Set(Cp1251::Decode(OptionLetters()));
        TProjectCreateStruct *record = FCreateStruct;
        // Cleared before the call, so the caller's record is used once and no pointer to it stays
        // behind.
        FCreateStruct = nullptr;
        CreateParam(record);
    }

    // CreateParam may have brought other dates, so the manager is rebuilt now, before
    // DoGetFromTime is asked below.
    ResetDates();

    // Before version 9 the number is read only to move past it. Versions 9 to 32 keep the cost
    // sharing method here, and later ones have nothing at this place.
    if (v < 9) {
        ReadInteger(Stream);
        if (FEntType == etPRODUCTION)
            SetCostSharing(icmGAIN);
    } else if (v <= 32) {
        const qint32 method = ReadInteger(Stream);
        // Checked as a plain number, before the cast could produce a value outside the
        // enumeration.
        if (method < icmNONE || method > icmCOUNT)
            RaiseInvalidValue();
        FCostSharing = TIndirectCostsMetod(method);
    }
    FBaseFactProject = kProjectNone;
    if (v >= 10) {
        FBegEcoDate = ReadFloat(Stream);
    } else {
        // These files hold no such date, so the variant's first one is taken. The two options are
        // added as well, and for a fact variant 'p' means that product stocks are computed, not
        // entered.
        FBegEcoDateIndex = 0;
        FBegEcoDate = DoGetFromTime();
        FFlags.Include('m');
        FFlags.Include('p');
    }
    RecomputeCurrencyNames();
    if (v >= 18)
        FNotes = ReadString(Stream);
    if (v >= 15)
        ReadInteger(Stream);
}

QString TProject::TranslateClassName(const QString &AClassName)
{
    // Gives the class to create for a name found in a file. This first rule holds for plans of
    // every version, the next one only for agriculture files of versions 1 to 30.
    if (!FIsFact && AClassName == QLatin1StringView("TFinBalanceInputFamily"))
        return QStringLiteral("TFinPlanBalanceInputFamily");
    const qint32 v = StreamFormatVersion;
    if (v >= 1 && v <= 30 && FEntType == etAGRO && AClassName == QLatin1StringView("TFactExpensesFamily"))
        return QStringLiteral("TFactEcoFamily");
    return AClassName;
}

void TProject::WriteAttachedDocument(TStream &Stream)
{
    QString name = FWordDocumentName;
    if (name.isEmpty())
        name = GetAttachedDocumentName(FVarNum);
    QFile document(name);
    // A document that is absent, cannot be opened or is too long for a 32-bit size does not stop
    // the save: the variant is written without it.
    if (name.isEmpty() || !QFileInfo(name).isFile() || !document.open(QIODevice::ReadOnly) ||
        document.size() > std::numeric_limits<qint32>::max()) {
        // ReadAttachedDocument looks at one byte and takes zero to mean that no document follows.
        WriteValue(Stream, 0);
        return;
    }
    const QByteArray bytes = document.readAll();
    WriteString(Stream, QFileInfo(name).fileName());
    WriteInteger(Stream, qint32(bytes.size()));
    Stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TProject::ReadAttachedDocument(TStream &Stream)
{
    // A file may end right after the variant's data, which also means that there is no document.
    if (Stream.Remaining() <= 0)
        return;
    if (Stream.PeekByte() == 0)
        return;
    // The name comes from the file: only a plain file name is kept, so that
    // the document lands in the documents folder and nowhere else.
    const QString name = CleanAttachedDocumentName(ReadString(Stream));
    const qint32 size = ReadInteger(Stream);
    if (name.isEmpty())
        RaiseInvalidValue();
    // Checked before the array is allocated, so a damaged size cannot ask for more memory than the
    // file has bytes left.
    if (size < 0 || size > Stream.Remaining())
        TStream::RaiseReadError();
    // Declining leaves the document's bytes unread, which does no harm because LoadFromFile reads
    // nothing after them.
    if (ConfirmOkCancelFmt(QStringLiteral("К варианту прикреплен файл \"%s\". Сохранить его на диск?"), {name}) !=
        mrOk)
        return;
    const QString path = ChooseAttachedDocumentPath(name);
    if (path.isEmpty())
        return;
    QByteArray bytes(size, Qt::Uninitialized);
    Stream.ReadBuffer(bytes.data(), size);
    // A disk that does not take the document costs the user the document,
    // not the variant: it opens without it.
    try {
        ReplaceFileWith(path, bytes);
    } catch (const EFileWriteError &e) {
        ShowError(e.Message() + QStringLiteral("\nПрикрепленный к варианту документ \"%1\" не сохранен на диск.").arg(name));
        return;
    }
    // Remembered only once the document is on disk. WriteAttachedDocument prefers this path to the
    // name derived from the variant's number.
    FWordDocumentName = path;
}
