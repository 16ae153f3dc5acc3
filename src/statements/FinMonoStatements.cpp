/*
 * Implements statement lines with a single value column and the two families that hold them,
 * groups 6 and 7 of the input catalogue. A family's constructor creates its lines from the
 * catalogue; a line then reads its name, flags, level and code from its master and keeps only its
 * values by period. Calculated lines are filled by EvaluatePeriod, which runs SuperCalculator over
 * the resolved arguments, while entered lines keep what was stored. A family's Evaluate runs the
 * inherited evaluation first and its own checks afterwards, so the checks see current amounts. The
 * family's FTotalAutoCalc decides whether three totals of group 6 are calculated or entered, and
 * the lines ask for it through info code 936.
 */
#include "statements/FinMonoStatements.h"

#include "core/CurrencyGuides.h"
#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/ErrorLists.h"
#include "core/Exceptions.h"
#include "core/PeriodCaptions.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "core/TextHelpers.h"
#include "statements/FinInputChecks.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFinLocalInpMonoItem, TFinLocalBaseItem)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalSimpleInFamily, TFinLocalInFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalIncomeAndExpensesInFamily, TFinLocalSimpleInFamily)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalPropertyInFamily, TFinLocalSimpleInFamily)

namespace {

// The value of one argument for column aStart of period aEnd; the lines of
// the groups 566 and 567 bring their value of period 1 to products.
Currency MonoArgument(const TArgDef &Arg, int aStart, int aEnd, bool ForProduct)
{
    // A constant in the formula is answered before Item is looked at.
    if (Arg.IsFixedValue)
        return Arg.FixedValue;
    auto *line = dynamic_cast<TFinLocalBaseItem *>(Arg.Item.Get());
    // DynaData takes the column first and the period second, so (0, 1) is column 0 of period 1
    // whatever period is being calculated. In formulas other than a product these lines are read
    // at aEnd like the rest.
    if (line && ForProduct && (line->GetGroupNo() == 566 || line->GetGroupNo() == 567))
        return line->DynaData(0, 1);
    if (line)
        return line->DynaData(aStart, aEnd);
    // An object that is not a variant line is read through GetData, whose order is period, then
    // column, hence the swapped arguments. An argument without an object leaves the value at 0.
    Currency value;
    if (Arg.Item)
        Arg.Item->GetData(value, aEnd, aStart);
    return value;
}

} // namespace

// Builds the caption of an amount counted from the start of the year. The first reporting date has
// nothing before it, so its caption stays plain; later a month caption X becomes "янв-X" and a
// quarter caption X becomes "1-X". Other period types keep the plain caption.
QString CumulativePeriodCaption(TTimeType TimeType, TDateTime Date)
{
    const QString caption = GetPeriodCaption(TimeType, false, Date);
    if (IsFirstReportingDate(TimeType, Date))
        return caption;
    if (TimeType == ttMONTH)
        return u"янв-"_s + caption;
    if (TimeType == ttQUARTER)
        return u"1-"_s + caption;
    return caption;
}

// ---- TFinLocalInpMonoItem -----------------------------------------------------------------

TFinGlobalInMonoItem *TFinLocalInpMonoItem::MonoMaster() const
{
    // Null when the line has no master or the master is of another class; the attribute getters
    // below then fall back to an empty name, no flags or 0.
    return dynamic_cast<TFinGlobalInMonoItem *>(FMaster);
}

QString TFinLocalInpMonoItem::GetXName()
{
    TFinGlobalInMonoItem *master = MonoMaster();
    return master ? master->XGetName() : QString();
}

TFinFlags TFinLocalInpMonoItem::GetXFlags()
{
    TFinGlobalInMonoItem *master = MonoMaster();
    TFinFlags flags = master ? master->XGetFlags() : TFinFlags();
    const qint16 ident = GetIdentNo();
    if (GetGroupNo() == 6 && (ident == 1000 || ident == 2000 || ident == 3000)) {
        // Stays false when there is no family or it does not answer code 936, which makes the line
        // an entered one.
        bool computed = false;
        if (TKvorHostObject *family = GetFamily())
            family->GetInfo(&computed, 936, 0, 0);
        if (computed) {
            flags.Exclude(ffEdit);
            flags.Include(ffCalc);
        } else {
            flags.Include(ffEdit);
            flags.Exclude(ffCalc);
        }
    }
    return flags;
}

qint16 TFinLocalInpMonoItem::GetXLevel()
{
    TFinGlobalInMonoItem *master = MonoMaster();
    return master ? master->XGetLevel() : 0;
}

qint32 TFinLocalInpMonoItem::GetXCode()
{
    TFinGlobalInMonoItem *master = MonoMaster();
    return master ? master->XGetCode() : 0;
}

// Guards CopyData and ClearData: a line that is neither calculated nor entered, such as a heading,
// has no data column, and the period plays no part in the answer.
bool TFinLocalInpMonoItem::IsDataColumn(int, int Column)
{
    const TFinFlags flags = GetXFlags();
    return Column == 0 && (flags.Contains(ffCalc) || flags.Contains(ffEdit));
}

// Computes what the line's formula would give without storing it. Unlike EvaluatePeriod it does
// not ask for ffCalc, so CheckItem can compare an entered total with the sum of its components.
Currency TFinLocalInpMonoItem::CheckSum(int Period, int Column)
{
    const TArgDefList *list = XGetImportList(Period);
    if (!list || list->empty())
        return Currency();
    return RunFormula([&] { return SuperCalculator(Column, Period, list, XGetCalcFormula(Period)); });
}

Currency TFinLocalInpMonoItem::GetFinData(int I, int J)
{
    KVOR_ASSERT(J == 0, "TFinLocalInpMonoItem.GetFinData");
    // A period outside 0..range reads as 0 and is not an error, so a caller may ask for the period
    // before the first; a column other than 0 is asserted against.
    if (I < 0 || I > GetRange())
        return Currency();
    return MatrixValue(I, J);
}

void TFinLocalInpMonoItem::SetFinData(int I, int J, Currency Value)
{
    // Writing is stricter than reading: the period must exist, so callers that start from a date
    // first test the result of PeriodOfDate.
    KVOR_ASSERT(I >= 0 && I <= GetRange() && J == 0, "TFinLocalInpMonoItem.SetFinData");
    StoreMatrixValue(I, J, Value);
}

TTypeEcoData TFinLocalInpMonoItem::GetDataType(int, int)
{
    return DataTypeOfFlags(GetXFlags(), false);
}

QString TFinLocalInpMonoItem::GetUnitShortTitle()
{
    if (GetDataType(0, 0) == dtCost)
        return GetLookUpScaledCurrencyName();
    return MonoMaster() ? MonoMaster()->GetUnitShortTitle() : QString();
}

void TFinLocalInpMonoItem::GetLookUpData(Currency &AData, int I, int J)
{
    const Currency value = GetFinData(I, J);
    // A coefficient is not an amount of money and is answered as stored; other values are
    // multiplied by the currency factor of their own period.
    AData = GetXFlags().Contains(ffKoeff) ? value : value * GetCurrencyFactor(I);
}

quint16 TFinLocalInpMonoItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 197:
        Dst.Ref<Currency>("TFinLocalInpMonoItem.GetInfo(197)") =
            ScaleMoneyValue(GetFinData(I, J), GetXFlags().Contains(ffKoeff) ? dtNone : dtCost, GetScaleValue());
        return Code;
    case 901: {
        Currency value;
        GetLookUpData(value, I, J);
        Dst.Ref<Currency>("TFinLocalInpMonoItem.GetInfo(901)") = value;
        return Code;
    }
    case 902:
        Dst.Ref<TFinFlags>("TFinLocalInpMonoItem.GetInfo(902)") = GetXFlags();
        return Code;
    default:
        return TFinLocalBaseItem::GetInfo(Dst, Code, I, J);
    }
}

bool TFinLocalInpMonoItem::IsForPeriodData(int)
{
    const qint16 group = GetGroupNo();
    return group == 6 || group == 511 || GetXFlags().Contains(ffPeriodData);
}

// Only the end period counts: the answer is the amount stored at E, not a difference between two
// periods. Unless the line is flagged ffNotMoney, it is divided by the denomination factor of E.
Currency TFinLocalInpMonoItem::GetPeriodData(int, int, int E, void *)
{
    Currency value = GetFinData(E, 0);
    if (!GetXFlags().Contains(ffNotMoney))
        value = value / GetDenominationFactor(E);
    return value;
}

void TFinLocalInpMonoItem::Init(void *P)
{
    TFinLocalBaseItem::Init(P);
    // The mark makes the next evaluation recalculate the line. It is left out only when a new
    // project is being created and StreamFormatVersion is 0.
    if (!GetIsCreateNewProject() || StreamFormatVersion != 0)
        SetModified(true);
}

void TFinLocalInpMonoItem::AskData(void *P)
{
    auto *record = CreateStructAs<TFinItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TFinLocalInpMonoItem.AskData");
    const TDateTime date = record->Date;
    // The whole record is zeroed first, so a date that is not a period of this variant comes back
    // as zeros and not as whatever the caller had there.
    for (Currency &v : record->Values)
        v = Currency();
    if (TFinGlobalInMonoItem *master = MonoMaster())
        record->EditionDate = master->GetDate(1);
    if (const int period = PeriodOfDate(date); period >= 0)
        record->Values[0] = GetFinData(period, 0);
}

void TFinLocalInpMonoItem::AssignData(void *P)
{
    auto *record = CreateStructAs<TFinItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TFinLocalInpMonoItem.AssignData");
    // The record names a date, not a period; a date outside this variant is passed over and
    // nothing is stored.
    if (const int period = PeriodOfDate(record->Date); period >= 0)
        SetFinData(period, 0, record->Values[0]);
}

// Hands the value at one date to another line, which may belong to a variant with another currency
// scale: AskData fills the record, the amount is converted here, and Dest stores it through its
// own AssignData.
void TFinLocalInpMonoItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TFinLocalInpMonoItem.ImproveData");
    TFinItemDataStruct record;
    KvorInitFinItemDataStruct(&record);
    record.Date = ADate;
    AskData(&record);
    const int s1 = GetScaleID();
    const int s2 = Dest->GetScaleID();
    if (GetDataType(0, 0) == dtCost && s1 != s2) {
        // The rate is rounded to four decimals before use: a rate of 1.23456 gives the factor
        // 12346, so an amount of 100 becomes 123.46. Values that are not money, or share the
        // scale, skip the conversion.
        const qint64 factor = std::llround(GetCurrencyScaleRate(GetGuideID(), s1, s2, ADate) * 10000);
        record.Values[0] = Currency::FromLongDouble(record.Values[0].ToLongDouble() * factor / 10000);
    }
    Dest->AssignData(&record);
}

void TFinLocalInpMonoItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TFinLocalInpMonoItem.CloneItemTo");
    // Walks the periods of Dest and matches them by date. Without the PeriodOfDate test a date
    // unknown to this variant would send a record of zeros to Dest.
    for (int i = 0; i <= Dest->GetRange(); ++i)
        if (const TDateTime d = Dest->GetDate(i); PeriodOfDate(d) >= 0)
            ImproveData(Dest, d);
    Dest->SetFlags(GetFlags());
}

// Merges the entered values of this line into the same line of another variant. Calculated lines
// are left out because the destination works out its own.
void TFinLocalInpMonoItem::JoinTo(TJoinStruct *P)
{
    KVOR_ASSERT(P != nullptr, "TFinLocalInpMonoItem.JoinTo");
    if (!GetXFlags().Contains(ffEdit))
        return;
    auto *dest = dynamic_cast<TFinLocalInpMonoItem *>(P->Dest);
    KVOR_ASSERT(dest != nullptr, "TFinLocalInpMonoItem.JoinTo");
    // A user line in use here must count as in use there too, so its unused mark is removed; the
    // mark is never set by a merge.
    if (GetXFlags().Contains(ffPermanentUserSt) && InUse())
        dest->SetFlags(kMonoLineUnused, false);
    bool changed = false;
    for (int p = 0; p <= GetRange(); ++p) {
        // Periods are paired by date, since the two variants may start at different dates; a
        // period the destination lacks is skipped.
        const int q = dest->PeriodOfDate(GetDate(p));
        if (q < 0)
            continue;
        if (dest->GetFinData(q, 0) != GetFinData(p, 0)) {
            dest->SetFinData(q, 0, GetFinData(p, 0));
            changed = true;
        }
    }
    // Called once after the loop, and only if a value differed, so that lines depending on the
    // destination are recalculated without marking them anew for each period.
    if (changed)
        dest->SetModify();
}

// Carries an amount from the money units of one period to those of another. With a factor of 1000
// at From and 1 at To, 5000 becomes 5000 / (1000 / 1) = 5. Lines flagged ffNotMoney pass
// unchanged.
Currency TFinLocalInpMonoItem::Redenominated(Currency Value, int From, int To)
{
    if (GetXFlags().Contains(ffNotMoney))
        return Value;
    return Value / (GetDenominationFactor(From) / GetDenominationFactor(To));
}

void TFinLocalInpMonoItem::CopyData(int J, int FromIndex, int ToIndex)
{
    if (!IsDataColumn(FromIndex, J))
        return;
    TFinLocalBaseItem::CopyData(J, FromIndex, ToIndex);
    // A line with sub-items also has its own periods after FromIndex filled here; this loop
    // repeats the value as it stands, without redenomination.
    if (GetCount() > 0)
        for (int p = FromIndex + 1; p <= ToIndex; ++p)
            SetFinData(p, J, GetFinData(FromIndex, J));
}

void TFinLocalInpMonoItem::ClearData(int J, int FromIndex, int ToIndex)
{
    if (!IsDataColumn(FromIndex, J))
        return;
    TFinLocalBaseItem::ClearData(J, FromIndex, ToIndex);
    // Starts at FromIndex itself, whereas CopyData starts one later because it must keep its
    // source period.
    if (GetCount() > 0)
        for (int p = FromIndex; p <= ToIndex; ++p)
            SetFinData(p, J, Currency());
}

// With one column this copies along the periods: the value of FromIndex goes to each later period
// up to ToIndex, after the sub-items have done the same.
void TFinLocalInpMonoItem::CopyColToCol(int JFrom, int JTo, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(JFrom == 0 && JTo == 0 && FromIndex < ToIndex, "TFinLocalInpMonoItem.CopyColToCol");
    for (int k = 0; k < GetCount(); ++k)
        if (auto *sub = dynamic_cast<TKvorItem *>(GetItems(k)))
            sub->CopyColToCol(JFrom, JTo, FromIndex, ToIndex);
    // Each target is converted from this one source value and not from its neighbour, so rounding
    // does not add up along the range.
    const Currency value = GetFinData(FromIndex, JFrom);
    for (int p = FromIndex + 1; p <= ToIndex; ++p)
        SetFinData(p, JTo, Redenominated(value, FromIndex, p));
}

void TFinLocalInpMonoItem::CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(JFrom == 0 && JTo == 0 && FromIndex < ToIndex, "TFinLocalInpMonoItem.CopyAnyColToAnyCol");
    for (int k = 0; k < GetCount(); ++k)
        if (auto *sub = dynamic_cast<TKvorItem *>(GetItems(k)))
            sub->CopyAnyColToAnyCol(JFrom, JTo, FromIndex, ToIndex);
    // Only ToIndex is written; the periods between the two keep their values, unlike in
    // CopyColToCol.
    SetFinData(ToIndex, JTo, Redenominated(GetFinData(FromIndex, JFrom), FromIndex, ToIndex));
}

void TFinLocalInpMonoItem::EvaluatePeriod(int Period)
{
    // The mark is cleared before the early return, so an entered line or one without arguments
    // does not stay marked although nothing is calculated for it.
    SetModified(false);
    const TArgDefList *list = XGetImportList(Period);
    if (!list || list->empty() || !GetXFlags().Contains(ffCalc))
        return;
    const int formula = XGetCalcFormula(Period);
    StoreMatrixValue(Period, 0, RunFormula([&] { return SuperCalculator(0, Period, list, formula); }));
}

// Here aStart is the column and aEnd the period. A null list counts as empty, and a formula with
// too few arguments gives 0. Overflow is not handled here: the callers in this class wrap the call
// in RunFormula, which turns a result out of range into 0.
Currency TFinLocalInpMonoItem::SuperCalculator(int aStart, int aEnd, const TArgDefList *DateList, int aFormula)
{
    static const TArgDefList none;
    const TArgDefList &args = DateList ? *DateList : none;
    const int n = int(args.size());
    auto x = [&](int k) { return MonoArgument(args[size_t(k)], aStart, aEnd, aFormula == 17); };
    // An empty span, such as From 1 to To 0, gives 0, so formula 2 with a single argument returns
    // that argument.
    auto sum = [&](int From, int To) {
        Currency s;
        for (int k = From; k <= To; ++k)
            s += x(k);
        return s;
    };
    switch (aFormula) {
    case 0:
        return n == 1 ? x(0) : Currency();
    case 1:
        return sum(0, n - 1);
    // The first argument less all the others: 100, 30, 20 gives 50.
    case 2:
        return n == 0 ? Currency() : x(0) - sum(1, n - 1);
    // The arguments after the first as a percentage of the first: 200, 30, 20 gives 50 / 200 * 100
    // = 25. A zero base gives 0 instead of a division by zero.
    case 4: {
        if (n < 2)
            return Currency();
        const Currency base = x(0);
        if (base.IsZero())
            return Currency();
        // A percentage, kept in the fixed-point scale.
        const long double share = sum(1, n - 1).ToLongDouble() / base.ToLongDouble() * 100;
        if (!std::isfinite(share))
            return Currency();
        return Currency::FromLongDouble(share);
    }
    // All but the last argument, less the last: 10, 20, 5 gives 25.
    case 5:
        return n >= 2 ? sum(0, n - 2) - x(n - 1) : Currency();
    // The first two added, the rest subtracted: 10, 20, 3, 2 gives 25.
    case 11:
        return n >= 3 ? x(0) + x(1) - sum(2, n - 1) : Currency();
    // All but the last two added, the last two subtracted: 10, 20, 30, 4, 6 gives 60 - 10 = 50.
    case 14:
        return n >= 3 ? sum(0, n - 3) - x(n - 2) - x(n - 1) : Currency();
    case 17: {
        if (n == 0)
            return Currency();
        // The product is built factor by factor in fixed point and rounded at each step, so the
        // order of the arguments can affect the last digit.
        Currency product = x(0);
        for (int k = 1; k < n; ++k)
            product = product * x(k);
        return product;
    }
    default:
        return TFinLocalBaseItem::SuperCalculator(aStart, aEnd, DateList, aFormula);
    }
}

// ---- TFinLocalSimpleInFamily --------------------------------------------------------------

void TFinLocalSimpleInFamily::DoCreateItem(TKvorItem *CatalogueLine, const TCrtRec &Rec)
{
    // Takes only catalogue lines of the group asked for; idents above 20000 are left out except in
    // group 101.
    if (CatalogueLine->GetGroupNo() != Rec.TestGroup ||
        (CatalogueLine->GetGroupNo() != 101 && CatalogueLine->GetIdentNo() > 20000))
        return;
    auto *line = dynamic_cast<TDataItem *>(Rec.LocalFamily->CreateNewKvorObject(Rec.CName));
    KVOR_ASSERT(line != nullptr, "TFinLocalSimpleInFamily.DoCreateItem");
    line->SetMaster(CatalogueLine);
    TFinFlags flags;
    if (auto *mono = dynamic_cast<TFinGlobalInMonoItem *>(CatalogueLine))
        flags = mono->XGetFlags();
    // Optional user lines start out marked unused; the item counts below skip them until the mark
    // is removed.
    if (flags.Contains(ffPermanentUserSt))
        line->SetFlags(kMonoLineUnused, true);
}

// True as soon as one line has a value other than 0 in column 0 of the period; a family without
// lines has no data.
bool TFinLocalSimpleInFamily::DataExist(int Index)
{
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TKvorItem *>(GetItems(k))) {
            Currency value;
            line->GetData(value, Index, 0);
            if (!value.IsZero())
                return true;
        }
    return false;
}

quint16 TFinLocalSimpleInFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == 401) {
        // Answers only when the switch is on. A return of 0 means no answer, so a reader of code
        // 401 must take silence as off.
        if (I != 0 || !FTotalAutoCalc)
            return 0;
        Dst.Ref<QString>("TFinLocalSimpleInFamily.GetInfo(401)") = u"1"_s;
        return Code;
    }
    if (Code == 936) {
        Dst.Ref<bool>("TFinLocalSimpleInFamily.GetInfo(936)") = FTotalAutoCalc;
        return Code;
    }
    return TFinLocalInFamily::GetInfo(Dst, Code, I, J);
}

void TFinLocalSimpleInFamily::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    if (Code == 401 && I == 0) {
        const auto *text = static_cast<const QString *>(Param);
        KVOR_ASSERT(text != nullptr, "TFinLocalSimpleInFamily.SetInfo(401)");
        bool ok = false;
        const int value = text->trimmed().toInt(&ok);
        // Text that is not a number leaves the switch as it was, yet the code still counts as
        // handled: " 1 " turns it on, "0" turns it off, "abc" changes nothing.
        if (ok)
            FTotalAutoCalc = value != 0;
        return;
    }
    TFinLocalInFamily::SetInfo(Param, Code, I, J);
}

TFinLocalInpMonoItem *TFinLocalSimpleInFamily::MonoLine(qint16 Group, qint16 Ident)
{
    return dynamic_cast<TFinLocalInpMonoItem *>(TFamily::FindItemWord(Group, Ident));
}

// ---- TFinLocalIncomeAndExpensesInFamily ---------------------------------------------------

TFinLocalIncomeAndExpensesInFamily::TFinLocalIncomeAndExpensesInFamily(TKvorHostObject *AOwner)
    : TFinLocalSimpleInFamily(AOwner)
{
    FIdentNo = 127;
    FPriority = 1;
    CreateItems(u"TFinLocalInpMonoItem"_s, kFinInputCatalogueNo, 6);
    // The lookups must follow CreateItems, which makes the lines. A line absent from the catalogue
    // leaves a null pointer, which ZeroGainValue allows for.
    FDohodItem = MonoLine(6, 1000);
    FDohodRealizItem = MonoLine(6, 1100);
    FRashodItem = MonoLine(6, 2000);
}

void TFinLocalIncomeAndExpensesInFamily::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TFinLocalSimpleInFamily::LoadHeadFromStream(Stream);
        // The switch follows the inherited head as one integer; SaveHeadToStream must write in the
        // same order or the rest of the stream is read out of step.
        FTotalAutoCalc = ReadInteger(Stream) != 0;
    });
}

void TFinLocalIncomeAndExpensesInFamily::SaveHeadToStream(TStream &Stream)
{
    TFinLocalSimpleInFamily::SaveHeadToStream(Stream);
    WriteInteger(Stream, FTotalAutoCalc ? 1 : 0);
}

bool TFinLocalIncomeAndExpensesInFamily::ZeroGainValue(int Index, int Column)
{
    // An index past the end is read as the last period. A missing line counts as having nothing to
    // show.
    Index = std::min(Index, GetRange());
    if (!FDohodItem || !FDohodRealizItem || !FRashodItem)
        return true;
    return FDohodItem->GetFinData(Index, Column).IsZero() && FDohodRealizItem->GetFinData(Index, Column).IsZero() &&
           FRashodItem->GetFinData(Index, Column).IsZero();
}

int TFinLocalIncomeAndExpensesInFamily::IncomeItemsCount()
{
    int count = 0;
    for (qint16 ident : {1100, 1200, 1300, 1400}) {
        TFinLocalInpMonoItem *line = MonoLine(6, ident);
        KVOR_ASSERT(line != nullptr, "TFinLocalIncomeAndExpensesInFamily.IncomeItemsCount");
        count += line->InUse() ? 1 : 0;
    }
    return count;
}

int TFinLocalIncomeAndExpensesInFamily::ExpensesItemsCount()
{
    int count = 0;
    for (int k = 0; k <= 34; ++k) {
        // Runs through the idents 2010, 2020 and so on to 2350, 35 lines in all; each must exist
        // in the family, used or not.
        TFinLocalInpMonoItem *line = MonoLine(6, qint16(2010 + 10 * k));
        KVOR_ASSERT(line != nullptr, "TFinLocalIncomeAndExpensesInFamily.ExpensesItemsCount");
        count += line->InUse() ? 1 : 0;
    }
    return count;
}

// Checks may reach one period past the range asked for, because a changed amount also affects the
// comparison made in the next period. With periods 0..5, evaluating 2..3 checks 2..4, unless the
// date of period 3 falls in January.
void TFinLocalIncomeAndExpensesInFamily::Evaluate(int FromIndex, int ToIndex)
{
    TFinLocalSimpleInFamily::Evaluate(FromIndex, ToIndex);
    FromIndex = std::max(0, FromIndex);
    ToIndex = std::min(ToIndex, GetRange());
    // The next period's fall is measured against this one.
    if (ToIndex < GetRange() && MonthOfDate(GetDate(ToIndex)) != 1)
        ++ToIndex;
    for (int p = FromIndex; p <= ToIndex; ++p) {
        // A period without any amounts is not checked, but warnings from an earlier evaluation
        // must still go.
        if (!DataExist(p)) {
            ClearWarningsIn(-1, -1, p, p);
            continue;
        }
        for (int k = 0; k < GetCount(); ++k)
            if (auto *line = dynamic_cast<TFinLocalInpMonoItem *>(GetItems(k)))
                CheckItem(line, p);
    }
}

void TFinLocalIncomeAndExpensesInFamily::CheckItem(TFinLocalInpMonoItem *Line, int Period)
{
    KVOR_ASSERT(Line != nullptr, "TFinLocalIncomeAndExpensesInFamily.CheckItem");
    const int r = Period;
    const qint16 group = Line->GetGroupNo();
    const qint16 ident = Line->GetIdentNo();
    // Old warnings are removed before the test for ffEdit, so a line switched from entered to
    // calculated does not keep them.
    ClearWarningsIn(group, ident, r, r);
    if (!Line->GetXFlags().Contains(ffEdit))
        return;
    const TDateTime date = GetDate(r);
    const QString name = Line->GetXName();
    const QString caption = CumulativePeriodCaption(GetTimeType(), date);
    if (ident == 1000 || ident == 2000) {
        bool componentInUse = false;
        if (const TArgDefList *parts = Line->XGetImportList(1))
            for (const TArgDef &arg : *parts)
                if (auto *part = dynamic_cast<TFinLocalInpMonoItem *>(arg.Item.Get()); part && part->InUse())
                    componentInUse = true;
        // An entered total is compared with its components only if at least one of them is in use;
        // otherwise the user keeps just the total and there is nothing to compare.
        if (componentInUse) {
            const Currency sum = DisplayAmount(this, Line->CheckSum(r, 0));
            const Currency value = DisplayAmount(this, Line->GetFinData(r, 0));
            if (value != sum) {
                AddWarningDescription(11911, r, group, ident,
                                      {name, caption, QLocale(QLocale::Russian).toLower(name)});
                // A total that disagrees with its components gets this warning alone; the test for
                // a fall is skipped.
                return;
            }
        }
    }
    // Amounts accumulate within the year, so a fall against the previous period is reported,
    // except at the first reporting date, where counting starts again. Going from 500 to 450 gives
    // -50 and a warning; a fall of up to 10 raw units is tolerated.
    if (!IsFirstReportingDate(GetTimeType(), date) &&
        DisplayAmount(this, Line->GetFinData(r, 0) - Line->GetFinData(r - 1, 0)) < Currency::FromRaw(-10))
        AddWarningDescription(11901, r, group, ident, {name, caption});
}

// ---- TFinLocalPropertyInFamily ------------------------------------------------------------

TFinLocalPropertyInFamily::TFinLocalPropertyInFamily(TKvorHostObject *AOwner) : TFinLocalSimpleInFamily(AOwner)
{
    FIdentNo = 128;
    FPriority = 1;
    CreateItems(u"TFinLocalInpMonoItem"_s, kFinInputCatalogueNo, 7);
}

bool TFinLocalPropertyInFamily::HasData(int Index)
{
    return DataExist(Index);
}

void TFinLocalPropertyInFamily::Evaluate(int FromIndex, int ToIndex)
{
    TFinLocalSimpleInFamily::Evaluate(FromIndex, ToIndex);
    // A catalogue without these lines leaves nothing to check.
    if (GetCount() == 0)
        return;
    FromIndex = std::max(0, FromIndex);
    ToIndex = std::min(ToIndex, GetRange());
    CheckNotLess(2400, 2440, FromIndex, ToIndex);
    CheckNotLess(6200, 6280, FromIndex, ToIndex);
}

void TFinLocalPropertyInFamily::CheckNotLess(qint16 Total, qint16 Part, int FromIndex, int ToIndex)
{
    TFinLocalInpMonoItem *total = MonoLine(7, Total);
    TFinLocalInpMonoItem *part = MonoLine(7, Part);
    KVOR_ASSERT(total != nullptr && part != nullptr, "TFinLocalPropertyInFamily.CheckNotLess");
    // Errors of the whole range are removed first, so a corrected period loses its error and a
    // repeated evaluation does not add a second one. Equal amounts pass; a total of 100 with a
    // part of 120 is reported on the total's line.
    ClearErrorsIn(7, Total, FromIndex, ToIndex);
    for (int p = FromIndex; p <= ToIndex; ++p)
        if (DisplayAmount(this, total->GetFinData(p, 0)) < DisplayAmount(this, part->GetFinData(p, 0)))
            AddErrorDescription(11921, p, 7, Total, {total->GetXName(), DateWithYearMark(GetDate(p))});
}
