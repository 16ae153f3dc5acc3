/*
 * Holds the rows and layout lines of a cash flow statement and computes the values shown, edited,
 * stored and compared for them. Amounts sit in data rows with two value columns per period; layout
 * lines hold none and reach their row through FDataMaster, while the row lists them in FLines.
 * Several lines can share a row, each covering a range of periods. Values may be kept per period
 * or as year-to-date totals, so reads, copies and joins convert between the two. Columns 0 and 1
 * are stored amounts; 100, 200 and 250 are derived from them.
 */
#include "reported/FactFlowItems.h"

#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/ErrorLists.h"
#include "core/Families.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "core/TextHelpers.h"
#include "statements/FinInputChecks.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TDataFactFlowItem, TCustomHeaderItem)
KVOR_DEFINE_ABSTRACT_OBJECT_CLASS(TCustomFactFlowItem, TCustomHeaderItem)
KVOR_DEFINE_OBJECT_CLASS(TInpFactFlowItem, TCustomFactFlowItem)
KVOR_DEFINE_OBJECT_CLASS(TSumFactFlowItem, TCustomFactFlowItem)
KVOR_DEFINE_OBJECT_CLASS(TBegFactFlowItem, TSumFactFlowItem)
KVOR_DEFINE_OBJECT_CLASS(TAddFactFlowItem, TCustomFactFlowItem)
KVOR_DEFINE_OBJECT_CLASS(TOldFactFlowItem, TCustomFactFlowItem)
KVOR_DEFINE_OBJECT_CLASS(TRateFactFlowItem, TOldFactFlowItem)

namespace {

// Standard flag bits the rows test directly.
constexpr quint32 kStdTotal = 0x01;
constexpr quint32 kStdSubtotal = 0x02;
constexpr quint32 kStdNoDelete = 0x40;
constexpr quint32 kStdDeleted = 0x80;
// These masks test the raw flag word FFlags, while most other checks here go through the TEcoFlags
// set, so a mark has to be right in both places.
constexpr quint32 kStdNoData = 0x01000000;

// P has to point at a TKvorCreateStruct. A record of another kind ends in an assertion error that
// carries the caller's name, so callers can use the result without a null test.
TFlowItemCreateStruct *CreateRecord(void *P, const char *Where)
{
    auto *r = CreateStructAs<TFlowItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        throw EAssertionFailed(QString::fromLatin1(Where));
    return r;
}

TFlowItemDataStruct *DataRecord(void *P, const char *Where)
{
    auto *r = CreateStructAs<TFlowItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        throw EAssertionFailed(QString::fromLatin1(Where));
    return r;
}

// The period of a date when it is one of the variant's periods, else -1.
int PeriodOfDate(TKvorObject *Obj, TDateTime Date)
{
    const int range = Obj->GetRange();
    const int i = Obj->IndexOfDate(Date);
    // IndexOfDate alone is not enough: the date found has to equal the one asked for, otherwise
    // values would be filed under a neighbouring period.
    if (i < 0 || i > range || Obj->GetDate(i) != Date)
        return -1;
    return i;
}

// Reads one period of a row into a flow data record, per period or year to
// date as the record asks.
template <class Field>
void AskFlowData(TKvorObject *Obj, TFlowItemDataStruct *R, TFlowDataType Type, Field &&Value)
{
    int idx = PeriodOfDate(Obj, R->Date);
    if (idx < 0)
        throw EAssertionFailed(u"AskData: %1 is no period of the variant"_s.arg(KvorDateToStr(R->Date)));
    R->Value0 = Value(idx, 0);
    R->Value1 = Value(idx, 1);
    const TTimeType tt = Obj->GetTimeType();
    if (idx == 0 || tt == ttYEAR)
        return;
    // The row holds running totals and one period is wanted, so the period before is taken off:
    // totals of 10 and 30 give 20. The first period of a year is already its own total.
    if (Type == fdtYEARTOTAL && R->YearToDate == 0 && !IsFirstFlowPeriodOfYear(Obj, idx)) {
        R->Value0 -= Value(idx - 1, 0);
        R->Value1 -= Value(idx - 1, 1);
    } else if (R->YearToDate != 0 && Type == fdtPERIOD) {
        int month = MonthOfDate(Obj->GetDate(idx));
        // Period dates fall on the first day after the period, so January closes the previous
        // year. Counting it as month 13 lets the walk back reach the first period of that year.
        if (month == 1)
            month = 13;
        const int step = FlowMonthsPerStep(tt);
        // Adds the earlier periods of the same year. Quarterly data dated 1 October starts at
        // month 10, adds the July and April periods and stops when month reaches 4. The test on
        // step ends the loop at once for time types with no step, and idx keeps it inside the
        // variant.
        while (step > 0 && month != FlowFirstPeriodMonth(tt) && idx > 0) {
            --idx;
            R->Value0 += Value(idx, 0);
            R->Value1 += Value(idx, 1);
            month -= step;
        }
    }
}

Currency FlowDenominated(TKvorObject *Obj, int I, Currency Value)
{
    // Periods for which ValidDenomination holds are divided by 1000, so 5000 comes back as 5.
    // Callers do any subtraction first and scale the result once.
    return !Value.IsZero() && Obj->ValidDenomination(I) ? Value / 1000.0 : Value;
}

// The fact that a value differs is what counts: amounts are compared in the display scale.
Currency Shown(TKvorObject *Obj, Currency Value)
{
    return DisplayAmount(Obj, Value);
}

} // namespace

// Indexed by the TTimeType value: 12 months for a year, 3 for a quarter, 1 for a month. Zero means
// the type has no fixed step, and callers that loop by it must test for that. Reordering the
// enumeration would break this table and the two below.
int FlowMonthsPerStep(TTimeType TimeType)
{
    static const int months[] = {0, 12, 3, 1, 0};
    return int(TimeType) < 5 ? months[TimeType] : 0;
}

int FlowPeriodsPerYear(TTimeType TimeType)
{
    static const int periods[] = {0, 1, 4, 12, 0};
    return int(TimeType) < 5 ? periods[TimeType] : 0;
}

// The month in which the date of a year's first period falls. Since dates follow the period they
// close, it is April for quarters, February for months and January for whole years.
int FlowFirstPeriodMonth(TTimeType TimeType)
{
    static const int months[] = {0, 1, 4, 2, 0};
    return int(TimeType) < 5 ? months[TimeType] : 0;
}

bool IsFirstFlowPeriodOfYear(TKvorObject *Obj, int I)
{
    return MonthOfDate(Obj->GetDate(I - 1)) == 1;
}

// Gives null both for a null object and for a family that is no cash flow statement, so callers
// test the result before use.
IFactFlowStatement *FlowFamilyOf(TKvorObject *Obj)
{
    return Obj ? dynamic_cast<IFactFlowStatement *>(Obj->GetFamily()) : nullptr;
}

// ---- data rows ----------------------------------------------------------------------

TDataFactFlowItem::TDataFactFlowItem(TKvorHostObject *AOwner) : TCustomHeaderItem(AOwner, DefaultFieldsCount())
{
}

// Lines may outlive their row, so each is unlinked here. FDataMaster is cleared directly because
// SetDataMaster would erase from FLines while it is being walked.
TDataFactFlowItem::~TDataFactFlowItem()
{
    for (TCustomFactFlowItem *line : FLines)
        line->FDataMaster = nullptr;
    FLines.clear();
}

// The single gate for writing amounts. Columns other than 0 and 1, periods outside 0 to GetRange()
// and unchanged values are ignored without an error, so repeated writes don't mark the row as
// modified.
void TDataFactFlowItem::SetOneValue(int I, int J, Currency Value)
{
    if (J < 0 || J > 1 || I < 0 || I > GetRange() || GetOneValue(I, J) == Value)
        return;
    if (StoreMatrixValue(I, J, Value) && !GetInUse())
        SetModified(true);
}

// Finds the layout line in force for period I; both ends of a line's range belong to it. If ranges
// overlap, the line linked first wins, and a period that no line covers gives null.
TCustomFactFlowItem *TDataFactFlowItem::DefinitionItems(int I)
{
    for (TCustomFactFlowItem *line : FLines)
        if (line->BegDateIndex() <= I && I <= line->EndDateIndex())
            return line;
    return nullptr;
}

bool TDataFactFlowItem::HasFlowData(int I)
{
    TCustomFactFlowItem *line = DefinitionItems(I);
    return line && line->HasFlowData(I);
}

TFlowDataType TDataFactFlowItem::FlowDataType()
{
    IFactFlowStatement *family = FlowFamilyOf(this);
    return family ? family->GetFlowDataType() : fdtPERIOD;
}

// Columns 0 and 1 return the amount as stored. Column 100 is the amount of the single period, and
// anything else is left to the OnGetData handler, with zero when none is set.
void TDataFactFlowItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 0:
    case 1:
        AData = GetOneValue(I, J);
        return;
    case 100: {
        AData = GetOneValue(I, 0);
        const qint16 ident = GetIdentNo();
        // Running totals are turned into a period amount by taking off the previous period. The
        // opening and closing balances are left alone, since they are states at a date and not
        // sums over the year.
        if (FlowDataType() == fdtYEARTOTAL && ident != kFlowOpeningIdent && ident != kFlowClosingIdent && I >= 1 &&
            I <= GetRange() && !IsFirstFlowPeriodOfYear(this, I))
            AData -= GetOneValue(I - 1, 0);
        return;
    }
    default:
        AData = Currency();
        if (OnGetData())
            OnGetData()(this, I, J, AData);
    }
}

void TDataFactFlowItem::SetData(Currency AData, int I, int J)
{
    if (J < 2)
        SetOneValue(I, J, AData);
}

// A row can be named differently over time, so the name for a period comes from the line that
// covers it.
QString TDataFactFlowItem::DoGetNames(int I)
{
    TCustomFactFlowItem *line = DefinitionItems(I);
    return line ? line->GetName() : QString();
}

void TDataFactFlowItem::CreateParam(void *P)
{
    TFlowItemCreateStruct *r = CreateRecord(P, "TDataFactFlowItem.CreateParam");
    SetGroupNo(r->ItemGroupNo);
    SetIdentNo(r->ItemIdentNo);
    SetName(r->ItemName);
    SetEcoFlags(r->ItemFlags);
    SetParentGroupNo(r->ItemParentGroupNo);
    SetParentIdentNo(r->ItemParentIdentNo);
}

// Describes the row as an item of group 0 with no parent, no code and the full range of periods,
// which is how a layout line later finds it by FindItemWord(0, ident).
void TDataFactFlowItem::AskParam(void *P)
{
    TFlowItemCreateStruct *r = CreateRecord(P, "TDataFactFlowItem.AskParam");
    r->ItemGroupNo = 0;
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemFlags = GetEcoFlags();
    r->ItemCode = 0;
    r->ItemParentGroupNo = 0;
    r->ItemParentIdentNo = 0;
    r->ItemAnlIdentNo = -1;
    r->ItemOrder = GetOrder();
    r->ItemBegDateIdx = 0;
    r->ItemEndDateIdx = GetRange();
}

// Reads by the family's data type, while a layout line uses its own FDataType for the same
// request.
void TDataFactFlowItem::AskData(void *P)
{
    TFlowItemDataStruct *r = DataRecord(P, "TDataFactFlowItem.AskData");
    AskFlowData(this, r, FlowDataType(), [this](int I, int J) { return GetOneValue(I, J); });
}

// Writes both columns for the record's date. A date that isn't a period here is skipped silently,
// whereas AskData throws for one.
void TDataFactFlowItem::AssignData(void *P)
{
    TFlowItemDataStruct *r = DataRecord(P, "TDataFactFlowItem.AssignData");
    const int idx = PeriodOfDate(this, r->Date);
    if (idx < 0)
        return;
    SetOneValue(idx, 0, r->Value0);
    SetOneValue(idx, 1, r->Value1);
}

// Copies the head first and then the values. Periods are matched by date and not by index, since
// the two variants may begin at different dates. Periods without a counterpart here, or where no
// line with data covers them, are left as they are in Dest.
void TDataFactFlowItem::CloneItemTo(TKvorItem *Dest)
{
    TFlowItemCreateStruct record;
    AskParam(&record);
    Dest->CreateParam(&record);
    for (int c = 0; c <= Dest->GetRange(); ++c) {
        const TDateTime date = Dest->GetDate(c);
        const int here = PeriodOfDate(this, date);
        if (here >= 0 && HasFlowData(here))
            ImproveData(Dest, date);
    }
}

// Transfers one date to Dest, converting the currency when it differs. ADate must be a period of
// this row, because AskData throws otherwise.
void TDataFactFlowItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    TFlowItemDataStruct record;
    record.Date = ADate;
    // The first period of the destination has no earlier periods there to add up, so it gets the
    // year-to-date amount; later ones get the amount of the single period.
    record.YearToDate = ADate == Dest->GetDate(0) ? 1 : 0;
    AskData(&record);
    if (!record.Value0.IsZero() || !record.Value1.IsZero()) {
        if (GetCurrencyCode() != Dest->GetCurrencyCode()) {
            auto rate = [&](TDateTime Date) {
                const double r = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), Date);
                // Rates are rounded to four decimals before use, so the converted amounts depend
                // on the rounded rate.
                return std::round(r * 10000.0) / 10000.0;
            };
            int y = 0, m = 0, d = 0;
            DecodeDate(ADate, y, m, d);
            // Value1 is converted at the rate of the same date one year earlier. The day is capped
            // at 28 because 29 February need not exist in that year.
            double previousYear = rate(EncodeDate(y - 1, m, std::min(d, 28)));
            // Values of 1998 compared with the year before the denomination.
            if ((y == 1998 && m != 1) || (y == 1999 && m == 1)) {
                // The previous year's rate is moved by a factor of 1000 when just one of the two
                // scales is negative, up or down depending on which side it is. Dates follow their
                // periods, so 1 January 1999 still counts as 1998 and 1 January 1998 does not.
                if (GetScaleID() < 0 && Dest->GetScaleID() >= 0)
                    previousYear *= 1000.0;
                else if (GetScaleID() >= 0 && Dest->GetScaleID() < 0)
                    previousYear /= 1000.0;
            }
            record.Value0 = record.Value0 * rate(ADate);
            record.Value1 = record.Value1 * previousYear;
        }
    }
    // The record is handed over even when both values are zero, so a zero here can replace an old
    // amount in Dest.
    Dest->AssignData(&record);
}

// ---- layout lines -------------------------------------------------------------------

TCustomFactFlowItem::TCustomFactFlowItem(TKvorHostObject *AOwner, int AFieldsCount)
    : TCustomHeaderItem(AOwner, AFieldsCount)
{
    // Until the family supplies its dates, a new line reaches to the last period of the variant.
    FEndDateIndex = GetRange();
}

TCustomFactFlowItem::~TCustomFactFlowItem()
{
    // Takes the line out of its row's FLines, which would otherwise keep a dangling pointer.
    SetDataMaster(nullptr);
}

// Only lines with one of the total marks can be calculated automatically, and then only if the
// family has that switched on. GetCanEdit relies on this to lock them.
bool TCustomFactFlowItem::GetIsAutoCalc()
{
    if (!EcoFlagSet(TEcoFlags{efTOTAL, efSUBTOTAL, efSUBSUBTOTAL}))
        return false;
    IFactFlowStatement *family = FlowFamilyOf(this);
    return family && family->GetIsAutoCalc();
}

void TCustomFactFlowItem::Init(void *P)
{
    TCustomHeaderItem::Init(P);
    // Every line follows the family's data type: the opening balance shows
    // and takes its value by it too.
    if (IFactFlowStatement *family = FlowFamilyOf(this))
        FDataType = family->GetFlowDataType();
    // Balance and period-only lines read their values through the data row
    // as input lines do: unlinked, the balances would show nothing and drop entries.
    if (!FDataMaster && !EcoFlagSet(efNODATA))
        SetDataMaster(dynamic_cast<TDataFactFlowItem *>(FindItemWord(0, GetIdentNo())));
}

// Keeps both sides of the link in step: the line leaves the old row's list before it joins the new
// one. Setting the same row again does nothing, so a line isn't listed twice. Null unlinks.
void TCustomFactFlowItem::SetDataMaster(TDataFactFlowItem *Row)
{
    if (Row == FDataMaster)
        return;
    if (FDataMaster)
        std::erase(FDataMaster->FLines, this);
    FDataMaster = Row;
    if (Row)
        Row->FLines.push_back(this);
}

void TCustomFactFlowItem::SetAnlIdentNo(qint16 Value)
{
    if (Value == FAnlIdentNo)
        return;
    FAnlIdentNo = Value;
    // The export mark follows the analysis number, on for values above zero. The base class setter
    // is called directly, and nothing is changed while the object is in use.
    if (!GetInUse())
        TCustomHeaderItem::SetEcoFlags(TEcoFlags{efLOCALEXPORT}, Value > 0);
}

// The period isn't looked at: the answer is the same for the whole line and depends on the no-data
// and deleted bits of FFlags.
bool TCustomFactFlowItem::HasFlowData(int)
{
    return (FFlags & (kStdNoData | kStdDeleted)) == 0;
}

TCustomFactFlowItem *TCustomFactFlowItem::LinkItems(int I) const
{
    if (!FDataMaster || I < 0 || I >= int(FDataMaster->FLines.size()))
        return nullptr;
    return FDataMaster->FLines[size_t(I)];
}

// The range comes from the family by group number, so SetGroupNo has to run first. If the family
// sets neither value, both ends become -1 and the line covers no period. Without a family the
// present range stays.
void TCustomFactFlowItem::TakeCalendarDates()
{
    if (IFactFlowStatement *family = FlowFamilyOf(this)) {
        int beg = -1, end = -1;
        family->GetDates(GetGroupNo(), beg, end);
        FBegDateIndex = beg;
        FEndDateIndex = end;
    }
}

void TCustomFactFlowItem::SetLinkItemsName(const QString &Name)
{
    if (!FDataMaster)
        return;
    // Works on a copy of the list, so the walk stays valid even if renaming a line changes the
    // links of the row.
    const std::vector<TCustomFactFlowItem *> lines = FDataMaster->FLines;
    // The name and analysis number are passed on only to lines that start after this one ends;
    // earlier lines keep theirs.
    for (TCustomFactFlowItem *line : lines)
        if (line != this && line->FBegDateIndex > FEndDateIndex) {
            line->SetName(Name);
            line->SetAnlIdentNo(FAnlIdentNo);
        }
}

// Adds up the direct children as seen from this line. A child with the same sign mark as this line
// is added, one with the other mark is subtracted: under an unmarked line, 100 and a
// negative-marked 30 give 70. Under a negative-marked line, that same 30 would be added. Children
// without data are skipped, and no children give zero.
Currency TCustomFactFlowItem::ChildrenSum(int I, int J)
{
    const bool negative = EcoFlagSet(efNEGATIVE);
    Currency sum;
    for (int k = 0; k < GetCount(); ++k) {
        auto *child = dynamic_cast<TCustomFactFlowItem *>(GetItems(k));
        if (!child || !child->HasFlowData(I))
            continue;
        Currency v;
        child->GetData(v, I, J);
        if (child->EcoFlagSet(efNEGATIVE) == negative)
            sum += v;
        else
            sum -= v;
    }
    return sum;
}

// Stores the children's sums in the data row for the periods asked, cut to the valid range. It
// goes one level deep and reads what the children's rows hold now, so nested totals have to be
// recalculated from the bottom up.
void TCustomFactFlowItem::RecalcSumValues(int FromIndex, int ToIndex)
{
    if (!FDataMaster)
        return;
    for (int p = std::max(FromIndex, 0); p <= std::min(ToIndex, GetRange()); ++p)
        for (int f = 0; f < 2; ++f)
            FDataMaster->SetOneValue(p, f, ChildrenSum(p, f));
}

// The base reading takes column 100 straight from the stored amount, without undoing a running
// total; input lines override that. A line with no data, or an unknown column, gives zero.
void TCustomFactFlowItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (!HasFlowData(I))
        return;
    if (J == 0 || J == 1)
        AData = MasterValue(I, J);
    else if (J == 100)
        AData = FlowDenominated(this, I, MasterValue(I, 0));
}

// The line keeps no amount of its own: the value goes to the row and is seen by the other lines
// linked to it. Without a row it is dropped.
void TCustomFactFlowItem::SetData(Currency AData, int I, int J)
{
    if (FDataMaster && J >= 0 && J < 2)
        FDataMaster->SetOneValue(I, J, AData);
}

Currency TCustomFactFlowItem::GetSValue(int I)
{
    return MasterValue(I, 0);
}

// Needs a linked row that allows the edit, and a line that isn't calculated automatically, since a
// typed value there would be overwritten by the next recalculation.
bool TCustomFactFlowItem::GetCanEdit(int I, int J)
{
    return FDataMaster && FDataMaster->GetCanEdit(I, J) && !GetIsAutoCalc();
}

TTypeEcoData TCustomFactFlowItem::GetDataType(int, int)
{
    return (FFlags & kStdNoData) ? dtNone : dtCost;
}

// Counts ancestors from -1, so the root isn't counted. A line below the root and one section has
// level 1. Ancestors marked efSUBSUBTOTAL or efINVISIBLE add nothing, and a line that is itself
// efSUBSUBTOTAL moves one level out, giving 0 in that place.
int TCustomFactFlowItem::GetLevel()
{
    int level = -1;
    for (TKvorItem *p = GetParent(); p; p = p->GetParent())
        if (!p->EcoFlagSet(TEcoFlags{efSUBSUBTOTAL, efINVISIBLE}))
            ++level;
    if (EcoFlagSet(efSUBSUBTOTAL))
        --level;
    return level;
}

TColor TCustomFactFlowItem::GetTextColor()
{
    // A subtotal that also has no data is navy, so this test has to stay before the one for plain
    // subtotals.
    if (EcoFlagSet(efTOTAL) || EcoFlagSet(efSUBSUBTOTAL) || EcoFlagsSet(TEcoFlags{efSUBTOTAL, efNODATA}))
        return clNavy;
    if (EcoFlagSet(efSUBTOTAL))
        return TColor(0xFF0000);
    return clWindowText;
}

bool TCustomFactFlowItem::GetCanBeDeleted()
{
    return (FFlags & (kStdTotal | kStdSubtotal | kStdNoDelete)) == 0;
}

bool TCustomFactFlowItem::CanBeExpanded()
{
    return GetCount() > 0 && !EcoFlagSet(TEcoFlags{efTOTAL, efSUBTOTAL, efSUBSUBTOTAL});
}

bool TCustomFactFlowItem::CanBeParent()
{
    return !EcoFlagSet(TEcoFlags{efTOTAL, efSUBTOTAL, efNOADDSUBITEMS, efNODATA});
}

// Looks at every step-th period from T1 up to T2: with T1 = 2, T2 = 9 and a step of 3 it reads 2,
// 5 and 8. The first value read becomes the starting best, so all-negative series work too. An
// empty range gives zero. A step below 1 is raised to 1, or the loop would not end.
Currency TCustomFactFlowItem::ExtremeLValue(int J, int T1, int T2, bool Greatest)
{
    const int step = std::max(1, GetLookUpStep());
    Currency best;
    for (int t = T1; t <= T2; t += step) {
        Currency v;
        GetData(v, t, J);
        if (t == T1 || (Greatest ? v > best : v < best))
            best = v;
    }
    return best;
}

Currency TCustomFactFlowItem::GetMinLValue(int J, int T1, int T2)
{
    return ExtremeLValue(J, T1, T2, false);
}

Currency TCustomFactFlowItem::GetMaxLValue(int J, int T1, int T2)
{
    return ExtremeLValue(J, T1, T2, true);
}

void TCustomFactFlowItem::CreateParam(void *P)
{
    TFlowItemCreateStruct *r = CreateRecord(P, "TCustomFactFlowItem.CreateParam");
    SetGroupNo(r->ItemGroupNo);
    SetIdentNo(r->ItemIdentNo);
    SetName(r->ItemName);
    SetEcoFlags(r->ItemFlags);
    FCode = r->ItemCode;
    SetParentGroupNo(r->ItemParentGroupNo);
    SetParentIdentNo(r->ItemParentIdentNo);
    // Comes after SetEcoFlags because it can switch efLOCALEXPORT on top of the flags just set.
    SetAnlIdentNo(r->ItemAnlIdentNo);
    SetOrder(r->ItemOrder);
    // The date indices in the record are not used: they belong to the variant the record came
    // from. The range is asked of this line's own family, which needs the group number set above.
    TakeCalendarDates();
}

void TCustomFactFlowItem::AskParam(void *P)
{
    TFlowItemCreateStruct *r = CreateRecord(P, "TCustomFactFlowItem.AskParam");
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemFlags = GetEcoFlags();
    r->ItemCode = FCode;
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
    r->ItemAnlGroupNo = EcoFlagSet(efNEGATIVE) ? 32 : 16;
    r->ItemAnlIdentNo = FAnlIdentNo;
    r->ItemOrder = GetOrder();
    r->ItemBegDateIdx = FBegDateIndex;
    r->ItemEndDateIdx = FEndDateIndex;
}

// Both values go through to the data row for a date that is a period here; other dates are
// skipped.
void TCustomFactFlowItem::AssignData(void *P)
{
    TFlowItemDataStruct *r = DataRecord(P, "TCustomFactFlowItem.AssignData");
    const int idx = PeriodOfDate(this, r->Date);
    if (idx < 0)
        return;
    SetData(r->Value0, idx, 0);
    SetData(r->Value1, idx, 1);
    // A value past the end of this line's range is still stored, and the family is then told which
    // group it came from.
    if (idx > FEndDateIndex)
        if (IFactFlowStatement *family = FlowFamilyOf(this))
            family->SetConvertDataIdx(GetGroupNo());
}

void TCustomFactFlowItem::AskData(void *P)
{
    TFlowItemDataStruct *r = DataRecord(P, "TCustomFactFlowItem.AskData");
    AskFlowData(this, r, GetFlowDataType(), [this](int I, int J) { return MasterValue(I, J); });
}

// From another flow line, the data type and date range are taken over as well as the base head.
// FCode, the analysis number and the link to the data row are not copied here.
void TCustomFactFlowItem::AssignHead(TKvorObject *Source)
{
    auto *src = dynamic_cast<TCustomFactFlowItem *>(Source);
    if (!src) {
        TCustomHeaderItem::AssignHead(Source);
        return;
    }
    RunInUpdate([&] {
        TCustomHeaderItem::AssignHead(Source);
        FDataType = src->FDataType;
        FBegDateIndex = src->FBegDateIndex;
        FEndDateIndex = src->FEndDateIndex;
    });
}

// Copies the head alone. Amounts belong to the data row, which carries them across in its own
// CloneItemTo.
void TCustomFactFlowItem::CloneItemTo(TKvorItem *Dest)
{
    TFlowItemCreateStruct record;
    AskParam(&record);
    Dest->CreateParam(&record);
}

template <class C, class O>
void TCustomFactFlowItem::RunValueCommand(int JMax, int JEdit, int FromIndex, int ToIndex, C &&Children, O &&Own)
{
    // Shared frame of the copy and clear commands. JMax is the highest column involved and JEdit
    // the one written, so derived columns above 1 are refused. Deleted lines and ranges that begin
    // after the line ends are left alone, children included.
    if ((FFlags & kStdDeleted) || JMax > 1 || FromIndex > FEndDateIndex)
        return;
    // Writing stops at the end of this line's range, since later periods of the shared row belong
    // to other lines: 3 to 9 becomes 3 to 6 when the line ends at 6. Children get the shortened
    // range too.
    ToIndex = std::min(ToIndex, FEndDateIndex);
    for (int k = 0; k < GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(k)))
            Children(child, ToIndex);
    // Children are handled even when this line can't be edited, as with an automatic total. Only
    // the line's own write depends on the check.
    if (GetCanEdit(FromIndex, JEdit))
        Own(ToIndex);
}

// Repeats the value of FromIndex in the periods after it, for this line and those below it. The
// source period is read once and isn't rewritten.
void TCustomFactFlowItem::CopyData(int J, int FromIndex, int ToIndex)
{
    RunValueCommand(
        J, J, FromIndex, ToIndex, [&](TKvorItem *Child, int To) { Child->CopyData(J, FromIndex, To); },
        [&](int To) {
            const Currency v = MasterValue(FromIndex, J);
            for (int p = FromIndex + 1; p <= To; ++p)
                SetData(v, p, J);
        });
}

void TCustomFactFlowItem::CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex)
{
    RunValueCommand(
        std::max(JFrom, JTo), JTo, FromIndex, ToIndex,
        [&](TKvorItem *Child, int To) { Child->CopyAnyColToAnyCol(JFrom, JTo, FromIndex, To); },
        // One cell into one cell: the value of (FromIndex, JFrom) goes to (To, JTo).
        [&](int To) { SetData(MasterValue(FromIndex, JFrom), To, JTo); });
}

void TCustomFactFlowItem::ClearData(int J, int FromIndex, int ToIndex)
{
    RunValueCommand(
        J, J, FromIndex, ToIndex, [&](TKvorItem *Child, int To) { Child->ClearData(J, FromIndex, To); },
        [&](int To) {
            for (int p = FromIndex; p <= To; ++p)
                SetData(Currency(), p, J);
        });
}

quint16 TCustomFactFlowItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 2: {
        QString name = GetName();
        // Column 118 wants other wording: the net flow and closing lines get fixed names, and in
        // the rest one word is replaced.
        if (J == 118) {
            if (GetIdentNo() == kFlowNetIdent)
                name = u"Поток денежных средств за период"_s;
            else if (GetIdentNo() == kFlowClosingIdent)
                name = u"Денежные средства, всего"_s;
            else
                name.replace(u"Выручка"_s, u"Поступления"_s);
        }
        Dst.Ref<QString>("TCustomFactFlowItem.GetInfo(2)") = name;
        return Code;
    }
    case 187:
        Dst.Ref<QString>("TCustomFactFlowItem.GetInfo(187)") = FCode > 0 ? QString::number(FCode) : QString();
        return Code;
    case 191:
        Dst.StoreInteger((FFlags & kStdNoData) ? 0 : EcoFlagSet(efNEGATIVE) ? 2 : 1, "TCustomFactFlowItem.GetInfo(191)");
        return Code;
    case 185: {
        int proposal = 0;
        // Proposes a code for a new child: this line's code plus the lowest free last digit from 1
        // to 8. With FCode 110 and children 111 and 113 it gives 112. When all eight are taken, or
        // the line isn't of this kind, the answer is 0.
        if (EcoFlagSet(efSUBSUBTOTAL) && GetGroupNo() > 34) {
            bool used[10] = {};
            for (int k = 0; k < GetCount(); ++k)
                if (auto *child = dynamic_cast<TCustomFactFlowItem *>(GetItems(k)))
                    used[((child->FCode % 10) + 10) % 10] = true;
            for (int digit = 1; digit <= 8 && proposal == 0; ++digit)
                if (!used[digit])
                    proposal = FCode + digit;
        }
        Dst.StoreInteger(proposal, "TCustomFactFlowItem.GetInfo(185)");
        return Code;
    }
    default:
        return TCustomHeaderItem::GetInfo(Dst, Code, I, J);
    }
}

// Translates one bit of the raw flag word; a value with several bits set matches no case and gives
// an empty set, so the caller goes bit by bit.
TEcoFlags TCustomFactFlowItem::FlagToEco(quint32 Flag)
{
    switch (Flag) {
    case 0x001: return {efTOTAL};
    case 0x002: return {efSUBTOTAL};
    case 0x004: return {efSUBSUBTOTAL};
    case 0x008: return {efSUB};
    case 0x010: return {efNEGATIVE};
    case 0x020: return {efNOEDIT};
    case 0x040: return {efNODELETE};
    case 0x080: return {efDELETED};
    case 0x100: return {efNONAMEEDIT};
    case 0x400: return {efONLYSUM};
    case 0x800: return {efAUTOCALC};
    default: break;
    }
    // The upper bits changed meaning: 0x01000000 is efNOTMAIN in an old stream and efNODATA
    // otherwise. The result therefore depends on the stream being read at the moment.
    if (ReadingOldFlowStream()) {
        switch (Flag) {
        case 0x01000000: return {efNOTMAIN};
        case 0x02000000: return {efNODATA};
        case 0x04000000: return {efNOADDSUBITEMS};
        case 0x08000000: return {efCODESHOW};
        default: return {};
        }
    }
    return Flag == 0x01000000 ? TEcoFlags{efNODATA} : TEcoFlags{};
}

// Adds this line's amounts to the target line for each date of the join record. Every date has to
// be a period on both sides. A missing one throws, and dates handled before it have then been
// written already.
void TCustomFactFlowItem::JoinTo(TJoinStruct *P)
{
    const TFlowJoinStruct *join = FlowJoinRecord(P);
    auto *target = join ? dynamic_cast<TKvorItem *>(join->Dest) : nullptr;
    KVOR_ASSERT(target != nullptr, "TCustomFactFlowItem.JoinTo");
    bool nonZero = false;
    for (TDateTime date : join->Dates) {
        const int i = PeriodOfDate(this, date);
        const int j = PeriodOfDate(target, date);
        if (i < 0 || j < 0)
            throw EAssertionFailed(u"TCustomFactFlowItem.JoinTo: %1"_s.arg(KvorDateToStr(date)));
        // Reads through join->Value, so amounts the join has converted are used in place of the
        // stored ones. It also notes whether anything other than zero was carried over.
        auto copy = [&](int From, int To) {
            for (int f = 0; f < 2; ++f) {
                const Currency v = join->Value(this, From, f);
                nonZero = nonZero || !v.IsZero();
                target->SetData(v, To, f);
            }
        };
        copy(i, j);
        // Period 0 goes along when the date is period 1 on both sides, so the opening column isn't
        // lost if the list of dates starts at 1.
        if (i == 1 && j == 1)
            copy(0, 0);
    }
    // A system line marked deleted in the target is brought back once it has received a real
    // amount; zeros leave the mark as it is.
    if (nonZero && IsSystemItem())
        target->SetEcoFlags(TEcoFlags{efDELETED}, false);
}

// The reads have to follow the order of the stream exactly, because each field is found only by
// its position. Unused fields of older versions are read and thrown away for that reason.
void TCustomFactFlowItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        FEcoFlags = TEcoFlags();
        TCustomHeaderItem::LoadHeadFromStream(Stream);
        const qint32 version = ReadingFormatVersion();
        if (version < 31) {
            // The marks of older files are in the flag word alone, whose upper
            // bits meant other things then.
            TEcoFlags flags;
            for (int bit = 0; bit < 32; ++bit)
                if (FFlags & (1u << bit))
                    flags = flags + FlagToEco(1u << bit);
            FEcoFlags = flags;
        }
        const qint32 type = ReadInteger(Stream);
        // The number is checked before the cast, so a damaged stream ends in a read error and not
        // in a TFlowDataType outside the enumeration.
        if (type < fdtPERIOD || type > fdtALLTOTAL)
            throw EReadError(u"Недопустимый тип данных статьи отчета о движении денежных средств: %1"_s.arg(type));
        FDataType = TFlowDataType(type);
        if (version > 30) {
            TEcoFlags flags;
            StrToBaseFinFlags(ReadString(Stream), flags);
            SetEcoFlags(flags);
            FCode = ReadInteger(Stream);
        } else {
            ReadInteger(Stream);
            ReadInteger(Stream);
            FBegDateIndex = ReadInteger(Stream);
            FEndDateIndex = ReadInteger(Stream);
        }
        // Comes last so that the family's calendar replaces the indices read from an older stream.
        // Those survive only when the line has no flow family.
        TakeCalendarDates();
    });
}

// Must match the branch for versions above 30 in LoadHeadFromStream, field by field. The date
// range isn't written, as it is taken from the family again on loading.
void TCustomFactFlowItem::SaveHeadToStream(TStream &Stream)
{
    TCustomHeaderItem::SaveHeadToStream(Stream);
    WriteInteger(Stream, qint32(FDataType));
    WriteString(Stream, BaseFinFlagsToStr(FEcoFlags));
    WriteInteger(Stream, FCode);
}

// ---- input lines --------------------------------------------------------------------

void ConvertFlowValues(TKvorObject *Obj, int Beg, int End, TFlowDataType To,
                       const std::function<Currency(int I, int J)> &Value,
                       const std::function<void(int I, int J, Currency V)> &Store)
{
    // Rewrites a stretch of periods from period amounts to running totals or back, through
    // callbacks, so it can work on a row or on a copy. Other target types change nothing.
    End = std::min(End, Obj->GetRange());
    if (To == fdtYEARTOTAL) {
        int i = std::max(Beg, 0);
        Currency sums[2];
        // Period 0 only seeds the sums and isn't stored again. For a range that begins later, the
        // sums start from zero.
        if (i == 0) {
            sums[0] = Value(0, 0);
            sums[1] = Value(0, 1);
            i = 1;
        }
        // Going forward, amounts of 10, 20, 5 and 15 within a year become 10, 30, 35 and 50. The
        // first period of each year restarts the sums and needs no write, being equal to its own
        // total.
        for (; i <= End; ++i) {
            const bool first = IsFirstFlowPeriodOfYear(Obj, i);
            for (int f = 0; f < 2; ++f) {
                if (first) {
                    sums[f] = Value(i, f);
                } else {
                    sums[f] += Value(i, f);
                    Store(i, f, sums[f]);
                }
            }
        }
    } else if (To == fdtPERIOD) {
        // From the end, so that the period before is still year to date.
        for (int b = End; b >= std::max(Beg, 1); --b)
            if (!IsFirstFlowPeriodOfYear(Obj, b))
                for (int f = 0; f < 2; ++f)
                    Store(b, f, Value(b, f) - Value(b - 1, f));
    }
}

// Gives the amount to be joined: the converted one if the join holds a table for the line's row,
// else the stored one. A line without a row is asked through GetData.
Currency TFlowJoinStruct::Value(TCustomFactFlowItem *Line, int I, int J) const
{
    TDataFactFlowItem *row = Line->DataMaster();
    if (!row) {
        Currency v;
        Line->GetData(v, I, J);
        return v;
    }
    const auto it = Converted.find(row);
    if (it == Converted.end())
        return row->GetOneValue(I, J);
    const size_t columns = size_t(row->GetRange() + 1);
    // The table holds all periods of column 0 and then all of column 1. With 5 periods, column 1
    // of period 2 is at 1 * 5 + 2 = 7. Anything outside gives zero.
    const size_t at = size_t(J) * columns + size_t(I);
    return I >= 0 && J >= 0 && J < 2 && size_t(I) < columns && at < it->second.size() ? it->second[at] : Currency();
}

// The tag in Field1 is what makes the static_cast valid, so whoever fills a TFlowJoinStruct has to
// set it. Null or another tag gives null.
const TFlowJoinStruct *FlowJoinRecord(const TJoinStruct *P)
{
    return P && P->Field1 == TFlowJoinStruct::kTag ? static_cast<const TFlowJoinStruct *>(P) : nullptr;
}

// Changing the type rewrites the stored amounts to match, limited to this line's range, so that
// other lines on the same row convert their own periods. Lines without data or without a row just
// take the new type.
void TInpFactFlowItem::SetFlowDataType(TFlowDataType Value)
{
    if (Value == FDataType)
        return;
    if (!EcoFlagSet(efNODATA) && FDataMaster) {
        TDataFactFlowItem *row = FDataMaster;
        ConvertFlowValues(
            this, FBegDateIndex, FEndDateIndex, Value, [row](int I, int J) { return row->GetOneValue(I, J); },
            [row](int I, int J, Currency V) { row->SetOneValue(I, J, V); });
    }
    FDataType = Value;
}

// The handler is what gives input lines their columns 200 and 250; GetData passes those on to it.
void TInpFactFlowItem::Init(void *P)
{
    SetOnGetData(FlowAnalysisData);
    TCustomFactFlowItem::Init(P);
}

// Columns other than 0, 1 and 100 go to the handler. FlowAnalysisData in turn asks for column 100,
// which is answered below, so the calls don't circle.
void TInpFactFlowItem::GetData(Currency &AData, int I, int J)
{
    if (J != 0 && J != 1 && J != 100) {
        AData = Currency();
        if (OnGetData())
            OnGetData()(this, I, J, AData);
        return;
    }
    if (J != 100 || !HasFlowData(I)) {
        TCustomFactFlowItem::GetData(AData, I, J);
        return;
    }
    Currency v = MasterValue(I, 0);
    // Column 100 is the amount of one period, so a running total loses the previous period first,
    // except at the start of a year. The scaling is applied to the difference.
    if (FDataType == fdtYEARTOTAL && I > 0 && I <= GetRange() && !IsFirstFlowPeriodOfYear(this, I))
        v -= MasterValue(I - 1, 0);
    AData = FlowDenominated(this, I, v);
}

bool TInpFactFlowItem::CanRename()
{
    return IsUserItem() || EcoFlagsSet(TEcoFlags{efNOTMAIN, efCODESHOW});
}

// Copies stored amounts from row to row by period index, so both lines need the same calendar. The
// classes must be the same and both lines linked, and a range that doesn't fit the variant cancels
// the whole move.
void TInpFactFlowItem::MoveData(TKvorItem *Dest)
{
    auto *dest = dynamic_cast<TInpFactFlowItem *>(Dest);
    if (!dest || dest->KvorClassType() != KvorClassType() || !dest->FDataMaster || !FDataMaster)
        return;
    if (FBegDateIndex < 0 || FEndDateIndex > GetRange())
        return;
    for (int p = FBegDateIndex; p <= FEndDateIndex; ++p)
        for (int f = 0; f < 2; ++f)
            dest->FDataMaster->SetOneValue(p, f, FDataMaster->GetOneValue(p, f));
}

// Rebuilds the errors and warnings of the line for the periods asked, children first. A deleted or
// no-data line returns at once, and its children are then not visited from here.
void TInpFactFlowItem::Evaluate(int FromIndex, int ToIndex)
{
    if (EcoFlagSet(efDELETED) || EcoFlagSet(efNODATA))
        return;
    IFactFlowStatement *family = FlowFamilyOf(this);
    BeginUpdate();
    try {
        for (int k = 0; k < GetCount(); ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(k)))
                child->Evaluate(FromIndex, ToIndex);
        const QString cur = ScaledCurrencyText(this);
        const QString name = GetName();
        const TTimeType tt = GetTimeType();
        const bool yearly = tt == ttYEAR;
        const int last = std::min(ToIndex, FEndDateIndex);
        for (int q = std::max(FromIndex, FBegDateIndex); q <= last; ++q) {
            const QString date = KvorDateToStr(GetDate(q));
            // Old messages of the period go first, so that running the check again doesn't pile
            // them up.
            ClearErrorsIn(q, q);
            ClearWarningsIn(q, q);
            if (GetCount() > 0)
                for (int f = 0; f < 2; ++f) {
                    // Both sides are compared in the display scale, so a difference the user can't
                    // see isn't reported. A line above its children's sum gives 11715, one below
                    // it 11711.
                    const Currency v = Shown(this, MasterValue(q, f));
                    const Currency s = Shown(this, ChildrenSum(q, f));
                    if (v > s)
                        AddErrorDescription(11715, q, GetGroupNo(), GetIdentNo(),
                                            {name, date, v - s, cur, kColumnWords[f]});
                    else if (v < s)
                        AddErrorDescription(11711, q, GetGroupNo(), GetIdentNo(),
                                            {name, date, v, cur, s, cur, kColumnWords[f]});
                }
            if (!yearly && (FFlags & (kStdTotal | kStdSubtotal)) == 0) {
                if (IsFirstFlowPeriodOfYear(this, q))
                    continue;
                Currency v[2] = {MasterValue(q, 0), MasterValue(q, 1)};
                int code = 11705;
                // With running totals, a fall against the period before means a negative period:
                // 30 followed by 25 gives -5 and warning 11701. Period amounts are tested as they
                // stand and give 11705.
                if (GetFlowDataType() == fdtYEARTOTAL) {
                    v[0] -= MasterValue(q - 1, 0);
                    v[1] -= MasterValue(q - 1, 1);
                    code = 11701;
                }
                for (int f = 0; f < 2; ++f)
                    if (v[f] < Currency())
                        AddWarningDescription(code, q, GetGroupNo(), GetIdentNo(), {name, date, kColumnWords[f]});
            }
            if (EcoFlagSet(efNODELETE) && family) {
                // Compares the previous-year column of this period with the current column one
                // year back. For quarters, period 6 is set against period 2. The earlier period
                // has to lie in this line's own range.
                const int p = q - FlowPeriodsPerYear(tt);
                if (p < FBegDateIndex || p < 0)
                    continue;
                const Currency a = MasterValue(q, 1);
                const Currency b = MasterValue(p, 0);
                if (a == b || (a.IsZero() && !family->HasDataByCol(p, 0)) || (b.IsZero() && !family->HasDataByCol(q, 1)))
                    continue;
                AddWarningDescription(21021, q, GetGroupNo(), GetIdentNo(), {name, date, KvorDateToStr(GetDate(p))});
            }
        }
    } catch (...) {
        // BeginUpdate must be paired with EndUpdate on this path too before the error goes on.
        // Checking isn't an edit, so the modified mark is cleared either way.
        SetModified(false);
        EndUpdate();
        throw;
    }
    SetModified(false);
    EndUpdate();
}

// ---- balance lines ------------------------------------------------------------------

void TSumFactFlowItem::GetData(Currency &AData, int I, int J)
{
    // Balances are states at a date, so column 100 is the stored amount and no previous period is
    // taken off.
    AData = Currency();
    switch (J) {
    case 0:
    case 1:
        AData = MasterValue(I, J);
        return;
    case 100:
    case 200: {
        if (I > GetRange() && GetTimeType() != GetLookUpTimeType())
            I = GetRange();
        AData = FlowDenominated(this, I, MasterValue(I, 0));
        if (J == 200)
            AData = AData * GetCurrencyFactor(I);
        return;
    }
    case 250:
        FlowAnalysisData(this, I, J, AData);
        return;
    default:
        return;
    }
}

// Unlike other lines, the opening balance needs no total mark to count as calculated: the family's
// setting decides alone.
bool TBegFactFlowItem::GetIsAutoCalc()
{
    IFactFlowStatement *family = FlowFamilyOf(this);
    return family && family->GetIsAutoCalc();
}

void TBegFactFlowItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    switch (J) {
    case 0:
    case 1:
        // With running totals, the opening balance belongs to the start of the year, so it is
        // given in the year's first period and reads as zero in the others. GetCanEdit follows the
        // same rule.
        if (FDataType == fdtYEARTOTAL && I > 0 && GetTimeType() != ttYEAR && !IsFirstFlowPeriodOfYear(this, I))
            return;
        AData = MasterValue(I, J);
        return;
    case 100:
        AData = FlowDenominated(this, I, MasterValue(I, 0));
        return;
    // Both columns give the balance at the start of the look-up step that ends at I. Column 200
    // also applies the currency factor, column 207 leaves it out.
    case 200:
    case 207: {
        IFactFlowStatement *family = FlowFamilyOf(this);
        if (!family)
            return;
        int first = family->GetFirstPeriod();
        if (GetLookUpTimeType() == ttQUARTER && GetPerPeriod() != fvGRANDTOTAL)
            first = std::max(first, 1);
        if (I < first)
            return;
        const int step = std::max(1, GetLookUpStep());
        // In a grand total display, a later column is filled only if the step before it ends in
        // January, which is when a new year opens. The rest stay zero.
        if (!GetStoring() && GetPerPeriod() == fvGRANDTOTAL && GetLookUpTimeType() != ttYEAR) {
            if (GetLookUpStartIndex() >= I)
                I = I - 1;
            else if (MonthOfDate(GetDate(I - step)) != 1)
                return;
        }
        // The opening balance of a step is that of its first period: with I = 6 and a step of 3,
        // period 4 is read. The index is kept from falling below the first usable period.
        const int j = std::max(I - step + 1, first);
        AData = FlowDenominated(this, j, MasterValue(j, 0));
        if (J == 200)
            AData = AData * GetCurrencyFactor(j);
        return;
    }
    case 250:
        if (GetPerPeriod() == fvGRANDTOTAL && GetAnlCalcType() != atOriginal)
            return;
        TSumFactFlowItem::GetData(AData, I, J);
        return;
    default:
        return;
    }
}

// The row has to allow the edit in any case. The family's first period is then open whatever the
// data type; with running totals the others are open only at the start of a year, where GetData
// shows a value.
bool TBegFactFlowItem::GetCanEdit(int I, int J)
{
    if (!FDataMaster || !FDataMaster->GetCanEdit(I, J))
        return false;
    IFactFlowStatement *family = FlowFamilyOf(this);
    if (family && I == family->GetFirstPeriod())
        return true;
    return FDataType == fdtPERIOD || (FDataType == fdtYEARTOTAL && IsFirstFlowPeriodOfYear(this, I));
}

// ---- readers of old files -----------------------------------------------------------

void TOldFactFlowItem::GetData(Currency &AData, int I, int J)
{
    // These lines keep amounts in their own matrix and not in a data row, as old files store them.
    // MoveData carries them over to a row.
    AData = J == 0 || J == 1 ? MatrixValue(I, J) : Currency();
}

void TOldFactFlowItem::SetData(Currency AData, int I, int J)
{
    StoreMatrixValue(I, J, AData);
}

// Copies all periods and both columns into a data row by index, so the row needs the same
// calendar. SetOneValue drops what lies outside the row's range, and a Dest of another type is
// ignored.
void TOldFactFlowItem::MoveData(TKvorItem *Dest)
{
    auto *row = dynamic_cast<TDataFactFlowItem *>(Dest);
    if (!row)
        return;
    for (int p = 0; p <= GetRange(); ++p)
        for (int f = 0; f < 2; ++f)
            row->SetOneValue(p, f, MatrixValue(p, f));
}

void TOldFactFlowItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TCustomFactFlowItem::LoadHeadFromStream(Stream);
        // The exchange-rate effect was stored in the display scale before.
        if (ReadingFormatVersion() < 27 && GetIdentNo() == kFlowExchangeIdent) {
            // Multiplying by the scale brings the old amounts to the unit in which the others are
            // stored. Period 0 and zero amounts are left as read.
            const double scale = GetScaleValue();
            for (int p = 1; p <= GetRange(); ++p)
                for (int f = 0; f < 2; ++f)
                    if (const Currency v = MatrixValue(p, f); !v.IsZero())
                        StoreMatrixValue(p, f, v * scale);
        }
    });
}

// ---- analysis values ----------------------------------------------------------------

namespace {

// The sum of kind 100 over the look-up step (or the year) that ends at I.
Currency StepTotal(TKvorItem *Item, int I)
{
    int start = I - std::max(1, Item->GetLookUpStep()) + 1;
    const bool grand = Item->GetPerPeriod() == fvGRANDTOTAL;
    if (grand) {
        start = I;
        const TTimeType tt = Item->GetTimeType();
        if (tt != ttYEAR && MonthOfDate(Item->GetDate(I - 1)) != 1) {
            int y = 0, m = 0, d = 0;
            DecodeDate(Item->GetDate(I - 1), y, m, d);
            start = Item->IndexOfDate(EncodeDate(y, std::max(1, FlowFirstPeriodMonth(tt)), 1));
        }
    }
    // Period 0 is left out of ordinary steps and allowed only for grand totals and yearly look-up.
    // The bound also catches a start date that wasn't found or lies before the variant.
    start = std::max(start, grand || Item->GetLookUpTimeType() == ttYEAR ? 0 : 1);
    Currency sum;
    for (int p = start; p <= I; ++p) {
        Currency v;
        Item->GetData(v, p, 100);
        sum += v;
    }
    return sum;
}

} // namespace

// Computes columns 200 and 250 for flows and balances. Column 200 is the total of the step, and
// column 250 compares it with a base picked by GetAnlBasic, as a difference, an index or a
// relative value. AData stays zero when there is no base period or the column is unknown.
void FlowAnalysisData(TKvorItem *Item, int I, int J, Currency &AData)
{
    AData = Currency();
    if (J != 200 && J != 250)
        return;
    // Flows are added up over the step, while a balance is read at the period itself, since adding
    // balances of several dates would mean nothing.
    const bool balance = dynamic_cast<TSumFactFlowItem *>(Item) != nullptr;
    auto value = [&](int T) {
        if (!balance)
            return StepTotal(Item, T);
        Currency v;
        Item->GetData(v, T, 100);
        return v;
    };
    if (J == 200) {
        AData = value(I);
        return;
    }
    const TAnlCalcType calc = Item->GetAnlCalcType();
    if (calc == atOriginal) {
        if (balance)
            Item->GetData(AData, I, 200);
        else
            AData = value(I);
        return;
    }
    const Currency v = value(I);
    // An index of a zero value is zero whatever the base, so the base isn't looked up.
    if (calc == atIndex && v.IsZero())
        return;
    const int step = std::max(1, Item->GetLookUpStep());
    Currency base;
    switch (Item->GetAnlBasic()) {
    case btFirst: base = value(Item->GetLookUpStartIndex()); break;
    case btPrev:
        // The first step has nothing before it: with I = 3 and a step of 3 the base would be
        // period 0, so the result stays zero. btRange applies the same bound to its offset, where
        // I = 8, a step of 3 and an offset of -2 lead to period 2.
        if (I - step <= 0)
            return;
        base = value(I - step);
        break;
    case btRange: {
        const int t = I + Item->GetBasicDataIdx() * step;
        if (t <= 0)
            return;
        base = value(t);
        break;
    }
    case btMin: base = Item->GetMinLValue(200, Item->GetLookUpStartIndex(), I); break;
    case btMax: base = Item->GetMaxLValue(200, Item->GetLookUpStartIndex(), I); break;
    default: break;
    }
    switch (calc) {
    case atAbsDifference:
        AData = v - base;
        // Balances were read through column 100, which has no currency factor, so the difference
        // gets it here.
        if (balance)
            AData = AData * Item->GetCurrencyFactor(I);
        break;
    case atIndex:
        // Guards the division. The index is scaled by 10000, so 150 against a base of 120 gives
        // 12500. Balances need a positive base, while flows accept any base other than zero.
        if (balance ? base > Currency() : !base.IsZero())
            AData = Currency::FromDouble(v.ToDouble() / base.ToDouble() * 10000.0);
        break;
    case atRelDifference: Item->GetRelativeValue(base, v, AData); break;
    default: break;
    }
}

// ---- registration -------------------------------------------------------------------

namespace {

// Registered during static initialization, before Evaluate can use the numbers. A message runs
// over consecutive numbers, and the arguments Evaluate passes fill the placeholders across all its
// parts: of the five for 11715, four go there and the fifth into 11716. Changing the order or
// number of placeholders means changing those calls too.
const bool kFactFlowItemsTexts = RegisterStringResources({
    {11701, u"Проверьте заполнение данных по статье \"%s\" на %s (см. \"Отчет (форма №4), за %s период\")."_s},
    {11702, u" Возможно, допущена ошибка, значение показателя не должно быть меньше, чем в предыдущем периоде,"_s},
    {11703, u" так как данные в форме №4 представляются нарастающим итогом с начала года до отчетной даты."_s},
    {11705, u"Проверьте заполнение данных по статье \"%s\" на %s (см. \"Отчет (форма №4), за %s период\")."_s},
    {11706, u" Значение показателя не может быть отрицательным."_s},
    {11711, u"Значение показателя по строке \"%s\" на %s (%.3n %s) не может быть меньше"_s},
    {11712, u" суммы значений входящих в нее статей (%.3n %s) (см. \"Отчет (форма №4), за %s период\")."_s},
    {11715, u"Значение показателя по статье \"%s\" на %s превышает сумму значений входящих в нее статей на %.3n %s"_s},
    {11716, u" Проверьте заполнение данных по отчету о движении денежных средств (форма №4), за %s период."_s},
    {21021, u"Проверьте заполнение данных по статье \"%s\" на %s (см. \"Отчет (форма №4), за аналогичный период\")."_s},
    {21022, u" Возможно, допущена ошибка (значение показателя отличается от указанного на %s)"_s},
    {21023, u" или была проведена корректировка данных отчетности."_s},
});

} // namespace
