/*
 * Implements rows that hold one figure per period, and the callbacks that total such rows from
 * their children. Figures travel between rows as dated records: the source fills a record for a
 * date, and the receiver turns that date into its own period number, so the two rows need not
 * number their periods alike. Init picks the totalling callback from the number of children, so
 * the children have to be in place before it runs. A callback evaluates children first, then reads
 * their figures and stores the sum through SetSValue. Period 0 is a column of its own beside
 * periods 1..Range, and the row classes differ in whether they accept it.
 */
#include "economics/OneDataItems.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"

#include <algorithm>
#include <cmath>

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TOneDataEcoItem, TCustomEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TOneDataItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(TStorageItem, TKvorItem)
KVOR_DEFINE_OBJECT_CLASS(TAnlStorageItem, TStorageItem)
KVOR_DEFINE_OBJECT_CLASS(TSimpleItem, TDataItem)
KVOR_DEFINE_OBJECT_CLASS(TAdapterItem, TDataItem)

namespace {

// Kinds that are multiples of 100 are money: 0, 100 and 200 give dtCost, while 99 or 297 give
// dtNone.
TTypeEcoData OneValueType(int J)
{
    return J % 100 == 0 ? dtCost : dtNone;
}

// Callers take a null result to mean a record of another kind, and either pass it on, ignore it or
// fail.
TItemDataStruct *OneValueRecord(void *P)
{
    return CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
}

// A one-value record of ADate filled by Source, converted to Dest's scale,
// handed to Dest.
void ImproveOneValue(TKvorItem *Source, TKvorItem *Dest, TDateTime ADate, const char *Place)
{
    if (!Dest)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    TItemDataStruct record;
    KvorInitItemDataStruct(&record);
    record.Date = ADate;
    Source->AskData(static_cast<TKvorCreateStruct *>(&record));
    // The rate is taken for ADate from the source's guide, and only when the scales differ. The
    // conversion must come before AssignData, because the receiver stores the value as it stands.
    if (Dest->GetScaleID() != Source->GetScaleID())
        record.Value =
            record.Value * GetCurrencyScaleRate(Source->GetGuideID(), Source->GetScaleID(), Dest->GetScaleID(), ADate);
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

// The result may lie outside the row's periods, so each caller checks it against the range before
// using it.
int RecordPeriod(TKvorItem *Item, TDateTime Date)
{
    return Item->IndexOfDate(Date);
}

// Fills a one-value record with the row's value of its date (0..Range).
void AskOneValue(TKvorItem *Item, void *P, const char *Place)
{
    // A null pointer and a record of another kind end in the same assertion failure.
    TItemDataStruct *r = P ? OneValueRecord(P) : nullptr;
    if (!r)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    const int period = RecordPeriod(Item, r->Date);
    // A date outside 0..Range throws here instead of leaving the record as it was, so callers that
    // cannot be sure of the date must check it first, as TSimpleItem::CloneItemTo does.
    if (period < 0 || period > Item->GetRange())
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    r->Value = Item->GetSValue(period);
}

} // namespace

// ---- TOneDataEcoItem ------------------------------------------------------------------------

void TOneDataEcoItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix(), "TOneDataEcoItem.SetSValue");
    // Period 0 is not stored here; SumEcoItemEvaluate hands it to SetBaseSum instead. An equal
    // value returns early, so writing the same figure again does not mark the row modified.
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, 0))
        return;
    // Read before the store opens its own update, so that only an update already running on entry
    // holds back the modified mark.
    const bool wasUpdating = Updating();
    RunInUpdate([&] { StoreMatrixValue(I, 0, Value); });
    if (!wasUpdating && !GetLoading())
        SetModified(true);
}

TTypeEcoData TOneDataEcoItem::GetDataType(int J, int)
{
    return J == kKindPaidAtOnce ? dtCost : OneValueType(J);
}

void TOneDataEcoItem::Init(void *)
{
    // A row with children becomes a total. A row without them loses its callback, unless it is in
    // use, when the callback it has is left alone.
    if (GetCount() > 0)
        SetOnEvaluate(SumEcoItemEvaluate);
    else if (!GetInUse())
        SetOnEvaluate(nullptr);
}

void TOneDataEcoItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TOneDataEcoItem.AssignData");
    // A one-value record is used up here even when its date falls outside 1..Range, and is then
    // dropped silently. Only other kinds of record reach the base class.
    if (TItemDataStruct *r = OneValueRecord(P)) {
        const int period = RecordPeriod(this, r->Date);
        if (period >= 1 && period <= GetRange())
            SetSValue(period, r->Value);
        return;
    }
    TCustomEcoItem::AssignData(P);
}

void TOneDataEcoItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TOneDataEcoItem.AskData");
    if (TItemDataStruct *r = OneValueRecord(P)) {
        const int period = RecordPeriod(this, r->Date);
        // For a date outside 1..Range the record keeps the value it came with, so the caller
        // should initialise the record before asking.
        if (period >= 1 && period <= GetRange())
            r->Value = GetSValue(period);
        return;
    }
    TCustomEcoItem::AskData(P);
}

void TOneDataEcoItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    ImproveOneValue(this, Dest, ADate, "ImproveData");
}

void TOneDataEcoItem::JoinTo(TJoinStruct *P)
{
    // Only fact rows are joined; for the others the call does nothing, and the join record is not
    // even looked at.
    if (!GetIsFact())
        return;
    const TDatedJoinStruct *join = DatedJoinRecord(P);
    auto *target = join ? dynamic_cast<TKvorItem *>(join->Dest) : nullptr;
    // A join record of the wrong kind and a destination that is not a TKvorItem both arrive here
    // as a null target.
    KVOR_ASSERT(target != nullptr, "TOneDataEcoItem.JoinTo");
    if (target->GetDeleted())
        return;
    // Each date gets a fresh record. AskData leaves the value alone for a date outside the
    // periods, so a shared record would carry the previous date's figure over to this one.
    for (TDateTime date : join->Dates) {
        TItemDataStruct record;
        KvorInitItemDataStruct(&record);
        // Drops the time of day: 45000.75 becomes 45000.
        record.Date = std::trunc(date);
        AskData(static_cast<TKvorCreateStruct *>(&record));
        target->AssignData(static_cast<TKvorCreateStruct *>(&record));
    }
}

// ---- TOneDataItem ---------------------------------------------------------------------------------

void TOneDataItem::Init(void *)
{
    // Unlike TOneDataEcoItem::Init, this leaves an earlier callback in place when the row has no
    // children.
    if (GetCount() > 0)
        SetOnEvaluate(OneTotalEvaluate);
}

TTypeEcoData TOneDataItem::GetDataType(int J, int)
{
    return OneValueType(J);
}

void TOneDataItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    // Periods past the range are refused only for kinds up to 199. With a range of 12, period 13
    // of kind 0 reads 0, while period 13 of kind 200 goes on to the code below.
    if (I < 0 || (I > GetRange() && J <= 199))
        return;
    // A handler, when set, takes over kinds 200 and 250. Without one, kind 200 falls back to
    // GetSLValue and kind 250 stays 0.
    if ((J == 200 || J == 250) && OnGetData()) {
        OnGetData()(this, I, J, AData);
        return;
    }
    if (J == 0 || J == 99 || J == 100)
        AData = GetSValue(I);
    else if (J == 200)
        AData = GetSLValue(I);
}

void TOneDataItem::SetData(Currency AData, int I, int J)
{
    if (J == 0 && I >= 0 && I <= GetRange())
        SetSValue(I, AData);
}

Currency TOneDataItem::GetSValue(int I)
{
    return I >= 0 && I <= GetRange() ? MatrixValue(I, 0) : Currency();
}

void TOneDataItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix(), "TOneDataItem.SetSValue");
    // A period outside 0..Range is ignored without an error. Period 0 is accepted, and the store
    // neither compares with the old value nor marks the row modified.
    if (I >= 0 && I <= GetRange())
        StoreMatrixValue(I, 0, Value);
}

void TOneDataItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TOneDataItem.AssignData");
    // Only records whose first value is a value of the period: a record of
    // any other kind has something else after its date.
    auto *base = static_cast<TKvorCreateStruct *>(P);
    TDateTime date = 0;
    Currency value;
    if (auto *one = CreateStructAs<TItemDataStruct>(base)) {
        date = one->Date;
        value = one->Value;
    } else if (auto *period = CreateStructAs<TEcoItemDataStruct>(base)) {
        date = period->Date;
        value = period->S;
    } else {
        return;
    }
    const int p = RecordPeriod(this, date);
    if (p >= 0 && p <= GetRange())
        SetSValue(p, value);
}

void TOneDataItem::AskData(void *P)
{
    AskOneValue(this, P, "TOneDataItem.AskData");
}

void TOneDataItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    ImproveOneValue(this, Dest, ADate, "ImproveData");
}

quint16 TOneDataItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == kInfoAnalysed) {
        // The answer is -1 for yes and 0 for no; the efNOANL flag turns it to no.
        Dst.StoreInteger(FlagSet(EcoFlagToStd(efNOANL)) ? 0 : -1, "TOneDataItem.GetInfo");
        return Code;
    }
    return TDescItem::GetInfo(Dst, Code, I, J);
}

// ---- TStorageItem and TAnlStorageItem ------------------------------------------------------------

void TStorageItem::Init(void *)
{
    if (GetCount() > 0)
        SetOnEvaluate(OneTotalEvaluate);
}

void TStorageItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 0 || (I > GetRange() && J < 200))
        return;
    if (J == 0 || J == 100)
        AData = GetSValue(I);
    else if (J == 200)
        AData = GetSLValue(I);
}

void TStorageItem::SetData(Currency AData, int I, int J)
{
    // Period 0 can be read through GetData but not written through SetData; SetSValue itself does
    // accept it.
    if (J == 0 && I >= 1 && I <= GetRange())
        SetSValue(I, AData);
}

std::vector<Currency> &TStorageItem::Values()
{
    // One slot for each of the periods 0..Range: a range of 12 gives 13 slots, and a negative
    // range still gives one.
    const size_t columns = size_t(std::max(0, GetRange()) + 1);
    // When the range has changed since the last call, the figures are all reset to 0, not kept for
    // the periods that remain. Reads come through here too, so even GetSValue can trigger the
    // reset.
    if (FValues.size() != columns)
        FValues.assign(columns, Currency());
    return FValues;
}

Currency TStorageItem::GetSValue(int I)
{
    std::vector<Currency> &values = Values();
    return I >= 0 && size_t(I) < values.size() ? values[size_t(I)] : Currency();
}

void TStorageItem::SetSValue(int I, Currency Value)
{
    std::vector<Currency> &values = Values();
    // Writing outside the slots fails, whereas reading outside them gives 0.
    KVOR_ASSERT(I >= 0 && size_t(I) < values.size(), "TStorageItem.SetSValue");
    values[size_t(I)] = Value;
}

quint16 TStorageItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == kInfoAnalysed) {
        Dst.StoreInteger(0, "TStorageItem.GetInfo");
        return Code;
    }
    return TKvorItem::GetInfo(Dst, Code, I, J);
}

void TStorageItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TStorageItem.CloneItemTo");
    // Only the parameters that AskParam puts in the record are handed over; the figures in FValues
    // are not copied here.
    TDataItemCreateStruct record;
    KvorInitDataItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
}

int TAnlStorageItem::GetRange()
{
    TKvorObject *project = GetProject();
    if (!project)
        return 0;
    // Starts at 0 so that the range is defined even if the project leaves it unwritten; a negative
    // answer is raised to 0 as well.
    int range = 0;
    project->GetInfo(&range, kInfoAnlRange, 0, 0);
    return std::max(range, 0);
}

void TAnlStorageItem::ChangedTimeRange(int nMonths)
{
    // A change by whole years, such as 12 or 24 months, keeps the figures. Any other change, such
    // as 5 months, sets them to 0.
    if (nMonths % 12 == 0)
        return;
    std::fill(Values().begin(), Values().end(), Currency());
}

// ---- TSimpleItem -------------------------------------------------------------------------------------

namespace {
constexpr qint16 kExtraPeriodFamily = 42;
} // namespace

TSimpleItem::TSimpleItem(TKvorHostObject *AOwner) : TDataItem(AOwner, DefaultFieldsCount())
{
    // Column 0 needs room too, so a range of 12 takes 13 columns. In a constructor this call runs
    // TSimpleItem's own GetRange, even when a derived class is being built.
    if (HasMatrix())
        ResizeMatrixColumns(GetRange() + 1);
}

int TSimpleItem::GetRange()
{
    const int range = TDataItem::GetRange();
    // Rows of this family have one period more than the base class reports: 12 becomes 13.
    return GetFamilyNo() == kExtraPeriodFamily ? range + 1 : range;
}

TKvorItem *TSimpleItem::RequireMaster(const char *Place) const
{
    // The flag queries below are answered by the master and fail without one. Init, GetNoEdit and
    // SetSValue test FMaster themselves instead, and treat a missing master as having no flags
    // set.
    if (!FMaster)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    return FMaster;
}

bool TSimpleItem::FlagSet(quint32 Value)
{
    return RequireMaster("TSimpleItem.FlagSet")->FlagSet(Value);
}

bool TSimpleItem::EcoFlagSet(const TEcoFlags &Value)
{
    return RequireMaster("TSimpleItem.EcoFlagSet")->EcoFlagSet(Value);
}

bool TSimpleItem::EcoFlagSet(TEcoFlag Flag)
{
    return RequireMaster("TSimpleItem.EcoFlagSet")->EcoFlagSet(Flag);
}

bool TSimpleItem::EcoFlagsSet(const TEcoFlags &Value)
{
    return RequireMaster("TSimpleItem.EcoFlagsSet")->EcoFlagsSet(Value);
}

void TSimpleItem::SetMaster(TKvorItem *Value)
{
    if (Value == FMaster)
        return;
    TDataItem::SetMaster(Value);
    // Clearing the master leaves the row with the keys it last copied.
    if (!Value)
        return;
    FIdentNo = Value->GetIdentNo();
    FGroupNo = Value->GetGroupNo();
    FParentIdentNo = Value->GetParentIdentNo();
    FParentGroupNo = Value->GetParentGroupNo();
    // Comes after all four numbers are copied, so that whatever reacts to the new key does not
    // meet a half-copied one.
    KeyChanged();
}

void TSimpleItem::Init(void *)
{
    // The master's flag is read only at this moment, so the master must be set before Init;
    // otherwise efNOSUMCHILD goes unnoticed and the row is totalled from its children.
    if (GetCount() > 0 && !(FMaster && FMaster->EcoFlagSet(efNOSUMCHILD)))
        SetOnEvaluate(OneTotalEvaluate);
}

bool TSimpleItem::GetNoEdit()
{
    const bool noSumChild = FMaster && FMaster->EcoFlagSet(efNOSUMCHILD);
    // A totalled row is closed to editing, since the next evaluation would overwrite a typed
    // figure. With efNOSUMCHILD the children are not summed, and only efNOEDIT can close the row.
    if (GetCount() > 0 && !noSumChild)
        return true;
    return FMaster && FMaster->EcoFlagSet(efNOEDIT);
}

TTypeEcoData TSimpleItem::GetDataType(int J, int)
{
    return OneValueType(J);
}

void TSimpleItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 0 || (I > GetRange() && J <= 199))
        return;
    // Answered before the handler is asked, so a handler cannot replace the stored figure. The
    // remaining kinds belong entirely to the handler when there is one, and the fallbacks for 100
    // and 200 are then not reached.
    if (J == 0) {
        AData = GetSValue(I);
        return;
    }
    if (OnGetData()) {
        OnGetData()(this, I, J, AData);
        return;
    }
    if (J == 100)
        AData = Currency::FromInt(RoundHalfEvenToInt64(GetSValue(I).ToLongDouble()));
    else if (J == 200)
        AData = GetLValue(100, I);
}

void TSimpleItem::SetData(Currency AData, int I, int J)
{
    if (J == 0 && I >= 0 && I <= GetRange())
        SetSValue(I, AData);
}

Currency TSimpleItem::GetSValue(int I)
{
    return I <= GetRange() ? MatrixValue(I, 0) : Currency();
}

void TSimpleItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix() && I <= GetRange(), "TSimpleItem.SetSValue");
    if (Value == MatrixValue(I, 0))
        return;
    // The figure is stored even while loading; only the modified marks below are skipped then.
    RunInUpdate([&] { StoreMatrixValue(I, 0, Value); });
    if (GetLoading())
        return;
    const bool noSumChild = FMaster && FMaster->EcoFlagSet(efNOSUMCHILD);
    const bool noEdit = FMaster && FMaster->EcoFlagSet(efNOEDIT);
    // The row is marked modified only where its figure can be entered by hand, the reverse of
    // GetNoEdit. For a totalled or closed row just a change in period 0 counts, and it marks the
    // parent: a new total in period 3 marks nothing, one in period 0 marks FParent.
    if ((GetCount() == 0 || noSumChild) && !noEdit)
        SetModified(true);
    else if (I == 0 && FParent)
        FParent->SetModified(true);
}

void TSimpleItem::AssignData(void *P)
{
    TItemDataStruct *r = P ? OneValueRecord(P) : nullptr;
    // A record of another kind is an error here, not something to ignore as in TOneDataItem, but a
    // date outside the periods is still dropped silently.
    KVOR_ASSERT(r != nullptr, "TSimpleItem.AssignData");
    const int period = RecordPeriod(this, r->Date);
    if (period >= 0 && period <= GetRange())
        SetSValue(period, r->Value);
}

void TSimpleItem::AskData(void *P)
{
    AskOneValue(this, P, "TSimpleItem.AskData");
}

void TSimpleItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    ImproveOneValue(this, Dest, ADate, "ImproveData");
}

void TSimpleItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TSimpleItem.CloneItemTo");
    TKvorObject *destOwner = Dest->Owner();
    // The owner's range is preferred; the destination's own serves only when it has no owner.
    const int destRange = destOwner ? destOwner->GetRange() : Dest->GetRange();
    const int range = GetRange();
    for (int p = 1; p <= destRange; ++p) {
        const TDateTime date = Dest->GetDate(p);
        // Periods are matched by date, not by number. If the destination's period 1 starts where
        // this row's period 4 does, the figure of 4 goes into 1.
        const int a = IndexOfDate(date);
        // The check has to precede ImproveData, whose AskData throws for a date outside the range.
        // Period 0 is left out of the copy although AskData would accept it.
        if (a >= 1 && a <= range)
            ImproveData(Dest, date);
    }
}

QString TSimpleItem::RowTitle(int I, int J)
{
    const QString name = GetName();
    const qint16 family = GetFamilyNo(), group = GetGroupNo(), ident = GetIdentNo();
    if (family == 47 && group == 48 && (ident == 0 || ident == 1 || ident == 2 || ident == 12)) {
        if ((I == 105 || I == 107) && J == 297)
            return QStringLiteral("Накопленное сальдо");
        if (I == 104)
            return ident == 12 ? QStringLiteral("Поток денежных средств за период (без проекта)")
                               : QStringLiteral("Поток денежных средств за период (с проектом)");
        return name;
    }
    if ((family == 41 || family == 47) && group != 48 && (ident == 100 || ident == 110 || ident == 120)) {
        // Only the word for ident 100 depends on the family; 110 and 120 read the same in both.
        const QString activity = ident == 100   ? (family == 41 ? QStringLiteral("Текущая") : QStringLiteral("Операционная"))
                                 : ident == 110 ? QStringLiteral("Инвестиционная")
                                                : QStringLiteral("Финансовая");
        return activity + QStringLiteral(" деятельность. ") + name;
    }
    if (family == 41 && group == 48 && ident == 0) {
        if (J == 277)
            return QStringLiteral("Остаток денежных средств на начало");
        if (J != 297)
            return QStringLiteral("Поток денежных средств за период");
        return name;
    }
    if (family == 45 && FParent && FParent->GetIdentNo() == 70)
        return FParent->GetName() + u' ' + name;
    // The same captions serve two key layouts, group 48 with idents 0..2 and group 0 with idents
    // 100..102. Kinds other than 0 and 200 get the bare name.
    if (family == 42 && ((group == 48 && ident >= 0 && ident <= 2) || (group == 0 && ident >= 100 && ident <= 102))) {
        if (J == 0)
            return name + QStringLiteral(" за период");
        if (J == 200)
            return name + QStringLiteral(" нарастающим итогом");
    }
    return name;
}

quint16 TSimpleItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TSimpleItem.GetInfo";
    if (Code == kInfoAnalysed) {
        const bool analysed = GetFamilyNo() == 41 && !(FMaster && FMaster->EcoFlagSet(efNODATA));
        Dst.StoreInteger(analysed ? -1 : 0, kPlace);
        return Code;
    }
    if (Code == kInfoLookUpIntegral && GetFamilyNo() == 44) {
        Currency value;
        // With efNOSUM a single period is looked up: the start index for ident 1, the asked period
        // for other idents.
        if (FMaster && FMaster->EcoFlagSet(efNOSUM))
            GetData(value, GetIdentNo() == 1 ? GetLookUpStartIndex() : I, J);
        else
            value = GetIntegralValue(0, GetLookUpStartIndex() - GetLookUpStep() + 1, I);
        // The figure travels as the raw integer of Currency, so the receiver must offer a qint64
        // and not a Currency or a double.
        Dst.Ref<qint64>(kPlace) = value.Raw();
        return Code;
    }
    if (Code == kInfoRowTitle) {
        Dst.Ref<QString>(kPlace) = RowTitle(I, J);
        return Code;
    }
    return TDataItem::GetInfo(Dst, Code, I, J);
}

// ---- TAdapterItem --------------------------------------------------------------------------------------

void TAdapterItem::GetData(Currency &AData, int I, int)
{
    // The kind the caller asks for is ignored: the master is always read at FDataIndex, so this
    // row shows one fixed kind of its master's figures.
    KVOR_ASSERT(FMaster != nullptr, "TAdapterItem.GetData");
    FMaster->GetData(AData, I, FDataIndex);
}

// ---- summing callbacks ---------------------------------------------------------------------------------

void EcoSumEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(Item != nullptr, "EcoSumEvaluate");
    // Period 0 is not totalled here and keeps its figure, unlike in the two callbacks below.
    FromIndex = std::max(FromIndex, 1);
    std::vector<TKvorItem *> children;
    for (int i = 0; i < Item->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(i)); child && child->GetParent() == Item)
            children.push_back(child);
    // All children are brought up to date before the first sum, because GetData below reads the
    // figures they hold.
    for (TKvorItem *child : children)
        child->Evaluate(FromIndex, ToIndex);
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency sum;
        for (TKvorItem *child : children) {
            Currency v;
            child->GetData(v, t, kKindS);
            sum = child->EcoFlagSet(efNEGATIVE) ? sum - v : sum + v;
        }
        Item->SetSValue(t, sum);
    }
}

void SumEcoItemEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(Item != nullptr, "SumEcoItemEvaluate");
    // Rows other families link in (the profit's sales result sums the revenue
    // and cost totals) are evaluated by their own families but still summed.
    std::vector<TKvorItem *> children;
    for (int i = 0; i < Item->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(i)))
            children.push_back(child);
    // Children skipped here, those of other families or flagged efTOTAL, must already be evaluated
    // when this runs, as their figures still enter the sum.
    for (TKvorItem *child : children)
        if (child->GetFamilyNo() == Item->GetFamilyNo() && !child->EcoFlagSet(efTOTAL))
            child->Evaluate(FromIndex, ToIndex);
    auto *oneData = dynamic_cast<TOneDataEcoItem *>(Item);
    for (int t = std::max(FromIndex, 0); t <= ToIndex; ++t) {
        Currency sum;
        for (TKvorItem *child : children) {
            Currency v;
            // Adds figures already rounded, which can differ from rounding the sum: in whole
            // units, 1.4 and 1.4 add up to 2, not 2.8.
            child->GetData(v, t, kKindSRounded);
            sum = child->EcoFlagSet(efNEGATIVE) ? sum - v : sum + v;
        }
        // TOneDataEcoItem::SetSValue ignores period 0, so the opening sum would be lost without
        // this branch. Other row classes receive it through SetSValue.
        if (t == 0 && oneData)
            oneData->SetBaseSum(sum);
        else
            Item->SetSValue(t, sum);
    }
}

void OneTotalEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(Item != nullptr, "OneTotalEvaluate");
    std::vector<TKvorItem *> children;
    for (int i = 0; i < Item->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(i));
        KVOR_ASSERT(child != nullptr, "OneTotalEvaluate");
        // Children of another family are left out of the sum as well as the evaluation, in
        // contrast to SumEcoItemEvaluate. A child that is no TKvorItem fails the assertion above.
        if (child->GetFamilyNo() == Item->GetFamilyNo())
            children.push_back(child);
    }
    for (TKvorItem *child : children)
        child->Evaluate(FromIndex, ToIndex);
    const bool onlySum = Item->EcoFlagSet(efONLYSUM);
    for (int t = std::max(FromIndex, 0); t <= ToIndex; ++t) {
        Currency sum;
        for (TKvorItem *child : children) {
            Currency v;
            child->GetData(v, t, kKindS);
            // With children of 10 and 3, the second flagged efNEGATIVE, the total is 7; if the
            // totalled row has efONLYSUM, the sign flag is disregarded and it is 13.
            sum = child->EcoFlagSet(efNEGATIVE) && !onlySum ? sum - v : sum + v;
        }
        Item->SetSValue(t, sum);
    }
}
