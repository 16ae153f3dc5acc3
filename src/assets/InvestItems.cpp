/*
 * Implements the rows of the investment section: unfinished objects held at the start, new objects
 * fed by their suppliers, and rows that total their children. A row is tied to a fixed-asset row,
 * its master, which supplies the name and hears about changes of the in-service date. Evaluate
 * draws the supplier totals into the matrix and accumulates unfinished costs; CalcInvest then
 * derives the value put into service, with or without shares of financing costs. Matrix column 0
 * holds that value, 1 the unfinished costs, 2 purchases and 3 other costs. GetData and SetData
 * reach these amounts by kind number.
 */
#include "assets/InvestItems.h"

#include "assets/AssetValues.h"
#include "assets/FundsItems.h"
#include "core/ClassCasts.h"
#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/CustomerItems.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::Require;

namespace {

// TNewInvestItem::Evaluate adds this warning and fills in the quoted name of the object.
const bool kInvestItemsTexts = RegisterStringResources({
    {20001, u"Не указана дата ввода в действие объекта %s (см. \"Приобретение основных средств\")."_s},
});

// The rate counts in hundredths of a percent: 2000 stands for 20 %, so a value of 500 gives 500 *
// 2000 / 10000 = 100.
Currency VatOf(Currency Value, Currency Rate)
{
    return Currency::FromLongDouble(Value.ToLongDouble() * Rate.ToLongDouble() / 10000);
}

} // namespace

// ---- TCustomInvestItem ------------------------------------------------------------------------

TCustomInvestItem::~TCustomInvestItem()
{
    // While the variant goes both families free their rows in any order.
    if (FMaster && !GetDestroying() && FMaster->InvestSt() == this)
        FMaster->SetInvestSt(nullptr);
}

// Period 0 counts here, since the unfinished costs need an opening figure. An index outside the
// matrix reads as zero, whereas the setter asserts on it.
Currency TCustomInvestItem::GetNAValue(int I)
{
    return I >= 0 && I < MatrixColumns() ? MatrixValue(I, 1) : Currency();
}

void TCustomInvestItem::SetNAValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix() && I >= 0 && I < MatrixColumns(), "TCustomInvestItem.SetNAValue");
    StoreMatrixValue(I, 1, Value);
}

// Column 0 is limited to what InPeriods accepts, a different test from the column bounds used for
// the unfinished costs.
Currency TCustomInvestItem::GetSValue(int I)
{
    return InPeriods(I) ? MatrixValue(I, 0) : Currency();
}

void TCustomInvestItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix() && InPeriods(I), "TCustomInvestItem.SetSValue");
    StoreMatrixValue(I, 0, Value);
}

QString TCustomInvestItem::GetName()
{
    return FMaster ? FMaster->GetName() : TDescItem::GetName();
}

// While a master is bound the name is read from it, so a name set here is dropped without notice.
void TCustomInvestItem::SetName(const QString &Value)
{
    if (!FMaster)
        TDescItem::SetName(Value);
}

int TCustomInvestItem::GetDefaultFieldsCount()
{
    // Formats 1 to 3 carry at most five fields per row; a version of 0 takes the full count.
    if (StreamFormatVersion > 0 && StreamFormatVersion < 4 && MatrixFields() > 5)
        return 5;
    return MatrixFields();
}

// Null when the plan has no such row.
TKvorItem *TCustomInvestItem::VatRow()
{
    return dynamic_cast<TKvorItem *>(SearchObject(23, kInvestGroup, 1));
}

// Accepts a funds record or a general economic one and throws on another type. The inherited
// SetName is called directly because this class's own would ignore the name once a master is
// bound.
void TCustomInvestItem::CreateParam(void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TFundsItemCreateStruct>(base)) {
        SetGroupNo(r->ItemGroupNo);
        SetIdentNo(r->ItemIdentNo);
        TDescItem::SetName(r->ItemName);
        TKvorItem::SetFlags(r->ItemFlags);
        // The date becomes a period index. A missing date, or one whose index is negative, becomes
        // 0, which means not put into service.
        FIDate = r->ItemIDate > 0 ? std::max(IndexOfDate(r->ItemIDate), 0) : 0;
        SetParentGroupNo(r->ItemParentGroupNo);
        SetParentIdentNo(r->ItemParentIdentNo);
        SetOrder(r->ItemOrder);
    } else if (CreateStructAs<TEcoItemCreateStruct>(base)) {
        TDescItem::CreateParam(P);
    } else {
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1.CreateParam)").arg(QLatin1StringView(ClassName())));
    }
}

void TCustomInvestItem::AskParam(void *P)
{
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    // The caller supplies the record and it must be a funds record. CreateParam reads the same
    // fields back, so the two have to stay in step.
    KVOR_ASSERT(r != nullptr, "TCustomInvestItem.AskParam");
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemIDate = GetDate(GetIDate());
    r->ItemFlags = GetFlags();
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
    r->ItemOrder = GetOrder();
}

void TCustomInvestItem::GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode)
{
    if (Mode != pmYearSum && Mode != pmTotal) {
        TDescItem::GetDataEx(AData, I, Idx, Obj, Mode);
        return;
    }
    // Both modes add up periods that end at I. For the total, a look-up start of 12 with a step of
    // 3 begins at 12 - 3 + 1 = 10; the beginning is held at period 1 or later.
    const int first = Mode == pmYearSum ? GetIndexOfFirstYearLPeriod(GetDate(I))
                                        : std::max(1, GetLookUpStartIndex() - GetLookUpStep() + 1);
    AData = GetIntegralValue(Idx, first, I);
}

// AskParam is virtual, so the record holds what the derived class puts into it. An in-service date
// outside the periods of the destination is blanked, and the copy then counts as not put into
// service.
TFundsItemCreateStruct TCustomInvestItem::CloneRecord(TKvorItem *Dest)
{
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    if (record.ItemIDate > 0) {
        const int at = Dest->IndexOfDate(record.ItemIDate);
        if (at < 1 || at > Dest->GetRange())
            record.ItemIDate = 0;
    }
    return record;
}

void TCustomInvestItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomInvestItem.CloneItemTo");
    TFundsItemCreateStruct record = CloneRecord(Dest);
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    // Rows whose number is a multiple of 100 pass on their record without period values: 200 stops
    // here, 201 goes on.
    if (GetIdentNo() % 100 == 0)
        return;
    // Periods are matched by date, not by index, because the two plans may begin at different
    // times. Dates this plan does not cover are left as they are in the destination.
    for (int p = 1; p <= Dest->GetRange(); ++p) {
        const TDateTime date = Dest->GetDate(p);
        const int mine = IndexOfDate(date);
        if (mine >= 1 && mine <= GetRange())
            ImproveData(Dest, date);
    }
}

// A creator passes the master in P, and then the parent is linked here as well. With null, as
// after loading, the master is looked up under the row's own group and number, and it must exist.
void TCustomInvestItem::BindMaster(void *P)
{
    auto *row = dynamic_cast<TNewFundsItem *>(static_cast<TKvorObject *>(P));
    if (row) {
        FMaster = row;
        if (auto *family = dynamic_cast<TFamily *>(FOwner))
            SetParent(family->FindItemWord(GetParentGroupNo(), GetParentIdentNo()));
        return;
    }
    FMaster = dynamic_cast<TNewFundsItem *>(SearchObject(kFundsFamilyNo, GetGroupNo(), GetIdentNo()));
    KVOR_ASSERT(FMaster != nullptr, "TCustomInvestItem.Init");
    // The link back to this row is what the destructor clears when the row goes before its master.
    FMaster->SetInvestSt(this);
    FFlags = FMaster->GetFlags();
}

// ---- TOldInvestItem -----------------------------------------------------------------------------

TOldInvestItem::TOldInvestItem(TKvorHostObject *AOwner) : TCustomInvestItem(AOwner, 0) {}

// The cost is held from the start through the in-service period. With 500 and date 3, periods 0 to
// 3 give 500 and later ones zero; with date 0 it is held to the end of the plan.
Currency TOldInvestItem::GetNAValue(int I)
{
    if (I == 0 || (I > 0 && I <= GetRange() && (FIDate == 0 || I <= FIDate)))
        return FFirstCost;
    return Currency();
}

// The whole cost enters service in one period: with date 3, period 3 gives it and the others give
// zero.
Currency TOldInvestItem::GetSValue(int I)
{
    return I >= 1 && I == FIDate ? FFirstCost : Currency();
}

void TOldInvestItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    // A deleted row or a period outside the plan reads as zero, which AData already holds.
    if (FlagSet(kFlagDeleted) || I < 0 || I > GetRange())
        return;
    switch (J) {
    case 12: AData = GetNAValue(I); return;
    case 13: AData = GetSValue(I); return;
    case 19: AData = FIDate > 0 && I >= FIDate ? FFirstCost : Currency(); return;
    // Held at the start, gone once put into service.
    case kInProgressChangeKind: AData = I >= 1 && FIDate > 0 && I >= FIDate ? -FFirstCost : Currency(); return;
    default: return;
    }
}

void TOldInvestItem::SetData(Currency AData, int I, int J)
{
    // The opening cost is the one value that can be set; other kinds and periods are ignored.
    if (I == 0 && J == 12)
        SetFirstCost(AData);
}

void TOldInvestItem::SetFirstCost(Currency Value)
{
    if (Value == FFirstCost)
        return;
    FFirstCost = Value;
    // An object without cost cannot enter service, so its date goes with it.
    if (Value.IsZero())
        SetIDate(0);
    // The master is bound in Init, so a row that is still loading must leave before the assertion.
    if (GetLoading())
        return;
    KVOR_ASSERT(FMaster != nullptr, "TOldInvestItem.SetFirstCost");
    FMaster->SetModified(true);
    if (FParent)
        FParent->SetModified(true);
}

void TOldInvestItem::SetIDate(int Value)
{
    if (Value == FIDate)
        return;
    // The master is told the old and the new period before the field changes. During loading, or
    // without a master, the index is simply stored.
    if (!GetLoading() && FMaster) {
        FMaster->SetInfo(nullptr, 315, FIDate, Value);
        FMaster->SetModified(true);
    }
    FIDate = Value;
}

void TOldInvestItem::Init(void *P)
{
    BindMaster(P);
}

void TOldInvestItem::CreateParam(void *P)
{
    TCustomInvestItem::CreateParam(P);
    // The base class has already set key and date; the opening cost is what this class adds.
    if (auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)))
        FFirstCost = r->ItemOrigCost;
}

void TOldInvestItem::AskParam(void *P)
{
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TOldInvestItem.AskParam");
    // Name, flags and order are not written here, so the record keeps what it held for them.
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemIDate = FIDate > 0 ? GetDate(FIDate) : 0;
    r->ItemOrigCost = FFirstCost;
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
}

void TOldInvestItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TOldInvestItem.CloneItemTo");
    TFundsItemCreateStruct record = CloneRecord(Dest);
    // The one amount of this row is converted at the rate of the opening date. There are no period
    // values to copy.
    if (Dest->GetScaleID() != GetScaleID())
        record.ItemOrigCost = record.ItemOrigCost
                              * Currency::FromDouble(GetCurrencyScaleRate(GetGuideID(), GetScaleID(),
                                                                          Dest->GetScaleID(), GetDate(0)));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
}

// Copies the fields without their setters, so no master is notified and no date is reset.
void TOldInvestItem::AssignHead(TKvorObject *Source)
{
    TCustomInvestItem::AssignHead(Source);
    if (auto *src = dynamic_cast<TOldInvestItem *>(Source)) {
        FFirstCost = src->FFirstCost;
        FIDate = src->FIDate;
    }
}

void TOldInvestItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TCustomInvestItem::LoadHeadFromStream(Stream);
        // Two untagged Currency values: the first cost and an addition to it.
        qint64 raw[2] = {0, 0};
        Stream.ReadBuffer(raw, sizeof raw);
        // The two stored parts are merged: 300 and 20 load as 320.
        FFirstCost = Currency::FromRaw(qFromLittleEndian(raw[0])) + Currency::FromRaw(qFromLittleEndian(raw[1]));
        FIDate = ReadInteger(Stream);
    });
}

void TOldInvestItem::SaveHeadToStream(TStream &Stream)
{
    TCustomInvestItem::SaveHeadToStream(Stream);
    // The addition is written as zero to keep the layout the loader expects, since the first cost
    // already includes it.
    const qint64 raw[2] = {qToLittleEndian(FFirstCost.Raw()), 0};
    Stream.WriteBuffer(raw, sizeof raw);
    WriteInteger(Stream, FIDate);
}

// ---- TInvestItem --------------------------------------------------------------------------------

Currency TInvestItem::GetPValue(int I)
{
    return Row(I, 2);
}

Currency TInvestItem::GetE1Value(int I)
{
    return Row(I, 3);
}

Currency TInvestItem::GetCumulativeCostValue(int I)
{
    // A fixed asset shows nothing until it is in service, then all its costs from period 1. Costs
    // of 100 and 50 in periods 1 and 2 with date 2 read as 0, 150, 150. Other investments
    // accumulate from the first period.
    if (FlagSet(kFundsFixedAsset) && (GetIDate() == 0 || GetIDate() > I))
        return Currency();
    Currency sum;
    for (int k = 1; k <= I; ++k)
        sum += GetCostValue(k);
    return sum;
}

// R is the matrix column, 2 for purchases or 3 for other costs, and Place names the caller in a
// failed check.
void TInvestItem::SetCost(int I, int R, Currency Value, const char *Place)
{
    Require(HasMatrix() && InPeriods(I), Place);
    if (Value == MatrixValue(I, R))
        return;
    // Read before anything is stored: writes made inside an update belong to a calculation, so
    // they give no warning and leave the modified mark alone.
    const bool wasUpdating = Updating();
    const int iDate = GetIDate();
    // An entry after the in-service period is refused, for example one in period 5 with date 4.
    // Zero is let through, so that a leftover amount can be cleared.
    if (!wasUpdating && !Value.IsZero() && iDate > 0 && iDate < I) {
        ShowWarning(u"Инвестиционные затраты не могут осуществляться после ввода объекта в действие"_s);
        return;
    }
    StoreMatrixValue(I, R, Value);
    if (GetLoading() || wasUpdating)
        return;
    SetModified(true);
    // Just clearing an amount can leave the object without costs, so other entries end here.
    if (!Value.IsZero() || iDate == 0 || (R == 2 && iDate < I))
        return;
    Currency spent;
    for (int k = 1; k <= iDate; ++k)
        spent += GetInvestCostValue(k);
    // With nothing spent up to the in-service period, the date has lost its meaning and is reset.
    if (spent.IsZero())
        SetIDate(0);
}

void TInvestItem::SetPValue(int I, Currency Value)
{
    SetCost(I, 2, Value, "TInvestItem.SetPValue");
}

void TInvestItem::SetE1Value(int I, Currency Value)
{
    SetCost(I, 3, Value, "TInvestItem.SetE1Value");
}

// Customs amounts are stored without the date rules of SetCost. The row is marked modified unless
// it is in use, as it is when a calculation writes here.
void TInvestItem::SetCustoms(int I, int R, Currency Value, const char *Place)
{
    Require(HasMatrix() && InPeriods(I), Place);
    if (Value == MatrixValue(I, R))
        return;
    RunInUpdate([&] { StoreMatrixValue(I, R, Value); });
    if (!GetInUse())
        SetModified(true);
}

// AData is cleared first, so an unknown kind, a deleted row or a period outside the plan gives
// zero. Kinds 50 and 51 read the same amounts as 10 and 11; they differ when TNewInvestItem writes
// them.
void TInvestItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (FlagSet(kFlagDeleted) || I < 0 || I > GetRange())
        return;
    switch (J) {
    case 10:
    case 50: AData = GetPValue(I); return;
    case 11:
    case 51: AData = GetE1Value(I); return;
    case 12: AData = GetNAValue(I); return;
    case 13: AData = GetSValue(I); return;
    case 14: AData = InPeriods(I) ? GetCostValue(I) : Currency(); return;
    case 15: AData = InPeriods(I) ? GetInvestCostValue(I) : Currency(); return;
    case 16: AData = InPeriods(I) ? GetInServiceValue(I) : Currency(); return;
    case 19: AData = InPeriods(I) ? GetCumulativeCostValue(I) : Currency(); return;
    case 21: AData = GetImpNDSValue(I); return;
    case 22: AData = GetCustomsTaxValue(I) + GetCustomsDutyValue(I); return;
    case 23: AData = GetCustomsTaxValue(I); return;
    case 24: AData = GetCustomsDutyValue(I); return;
    case 28: AData = InPeriods(I) ? GetInServiceVatValue(I) : Currency(); return;
    case 72: AData = InPeriods(I) ? GetSupplyValue(I) : Currency(); return;
    case 204: AData = GetLValue(14, I); return;
    default: return;
    }
}

// Kinds that are sums or derived values have no case here, and writing to them does nothing.
void TInvestItem::SetData(Currency AData, int I, int J)
{
    if (!InPeriods(I))
        return;
    switch (J) {
    case 10: SetPValue(I, AData); return;
    case 11: SetE1Value(I, AData); return;
    case 12: SetNAValue(I, AData); return;
    case 13: SetSValue(I, AData); return;
    case 21: SetImpNDSValue(I, AData); return;
    case 23: SetCustomsTaxValue(I, AData); return;
    case 24: SetCustomsDutyValue(I, AData); return;
    default: return;
    }
}

bool TInvestItem::GetCanEdit(int I, int J)
{
    // Either of the two lowest flag bits locks the row, whatever the inherited check would allow.
    return !FlagSet(0x1) && !FlagSet(0x2) && TCustomInvestItem::GetCanEdit(I, J);
}

// The two record types treat a date outside the plan differently: an investment record is skipped,
// while a general economic record fails the assertion. The latter supplies purchases in S and
// other costs in C.
void TInvestItem::AssignData(void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TInvestDataStruct>(base)) {
        const int i = IndexOfDate(r->ItemDate);
        if (!InPeriods(i))
            return;
        SetPValue(i, r->ItemPValue);
        SetE1Value(i, r->ItemE1Value);
    } else if (auto *e = CreateStructAs<TEcoItemDataStruct>(base)) {
        const int i = IndexOfDate(e->Date);
        KVOR_ASSERT(InPeriods(i), "TInvestItem.AssignData");
        SetPValue(i, e->S);
        SetE1Value(i, e->C);
    }
}

void TInvestItem::AskData(void *P)
{
    auto *r = CreateStructAs<TInvestDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TInvestItem.AskData");
    // The caller sets the date in the record beforehand and must choose one this plan covers;
    // CloneItemTo checks that before it comes here.
    const int i = IndexOfDate(r->ItemDate);
    r->ItemPValue = GetPValue(i);
    r->ItemE1Value = GetE1Value(i);
}

void TInvestItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TInvestItem.ImproveData");
    TInvestDataStruct record;
    KvorInitInvestDataStruct(&record);
    record.ItemDate = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        // The rate is taken for the date being copied, so each period is converted at its own rate
        // before the destination stores it.
        const Currency factor =
            Currency::FromDouble(GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate));
        record.ItemPValue = record.ItemPValue * factor;
        record.ItemE1Value = record.ItemE1Value * factor;
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

// ---- TNewInvestItem -----------------------------------------------------------------------------

TNewInvestItem::TNewInvestItem(TKvorHostObject *AOwner)
    : TInvestItem(AOwner), FSuppliers(std::make_unique<TPartnerLinksObject>(this))
{
}

TNewInvestItem::~TNewInvestItem()
{
    // A variant that goes frees the supplier rows with their family.
    if (GetDestroying())
        FSuppliers->MarkDestroying();
}

TKvorHostObject *TNewInvestItem::GetPartnerList(qint16 Group)
{
    return Group == 24000 ? FSuppliers.get() : nullptr;
}

// Null with no supplier or with several, as an amount entered on the object can then not be
// assigned to one row.
TKvorItem *TNewInvestItem::OnlySupplier()
{
    return FSuppliers->GetCount() == 1 ? dynamic_cast<TKvorItem *>(FSuppliers->GetItems(0)) : nullptr;
}

// Read from period 1 and used for the whole plan, so the VAT methods apply one rate to each
// period.
Currency TNewInvestItem::NDSRate()
{
    return KindOf(FTaxItem, 1, 95);
}

void TNewInvestItem::SetIDate(int Value)
{
    // An index outside the plan means not put into service; it is turned into 0 rather than
    // refused.
    if (Value < 0 || Value > GetRange())
        Value = 0;
    if (Value == FIDate)
        return;
    // A date entered by hand is refused while costs, customs or import VAT follow it: spending in
    // period 6 rules out 5 but allows 6. Clearing the date needs no such check.
    if (!GetInUse() && Value != 0)
        for (int i = Value + 1; i <= GetRange(); ++i)
            if (Kind(i, 14) > Currency() || Kind(i, 22) > Currency() || Kind(i, 21) > Currency()) {
                ShowWarning(u"Ввод в действие объекта не может осуществляться до окончания инвестирования"_s);
                return;
            }
    const int old = FIDate;
    FIDate = Value;
    if (GetLoading())
        return;
    // The mark must come before Evaluate, which otherwise returns at once and leaves unfinished
    // costs and in-service value at the old date.
    SetModified(true);
    if (FMaster)
        FMaster->SetInfo(nullptr, 315, old, Value);
    Evaluate(1, GetRange());
}

Currency TNewInvestItem::GetInServiceValue(int I)
{
    if (!FlagSet(kFundsFixedAsset))
        return GetCostValue(I);
    // A fixed asset shows the sum of its periods in the in-service period alone. Purchases of 100,
    // other costs of 20 and customs tax of 5 give 125; customs duty is not part of this figure.
    const int s = GetIDate();
    if (s == 0 || I != s)
        return Currency();
    Currency sum;
    for (int k = 1; k <= s; ++k)
        sum += GetPValue(k) + GetE1Value(k) + GetCustomsTaxValue(k);
    return sum;
}

// Adds up kind 72 of the suppliers, leaving out the customs rows.
Currency TNewInvestItem::GetSupplyValue(int I)
{
    Currency sum;
    for (int k = 0; k < FSuppliers->GetCount(); ++k)
        if (auto *row = dynamic_cast<TKvorItem *>(FSuppliers->GetItems(k));
            row && !row->GetItemOptions().Contains(pioCustoms))
            sum += KindOf(row, I, 72);
    return sum;
}

Currency TNewInvestItem::GetInServiceVatValue(int I)
{
    const Currency value = GetInServiceValue(I);
    return value.IsZero() ? Currency() : VatOf(value, NDSRate());
}

// What the object has cost so far while it is not in service yet: the costs
// and the customs of every period up to I; nothing from its in-service period
// on, nor for an investment that is put into service as it is made.
Currency TNewInvestItem::PaidInProgress(int I)
{
    if (!FlagSet(kFundsFixedAsset))
        return Currency();
    // With costs of 100 and 50 in periods 1 and 2 and date 3, the result is 100, 150 and then 0.
    // With date 0 it keeps growing to the end of the plan.
    const int s = GetIDate();
    if (s != 0 && I >= s)
        return Currency();
    Currency sum;
    for (int k = 1; k <= I; ++k)
        sum += GetCostValue(k) + GetCustomsTaxValue(k) + GetCustomsDutyValue(k);
    return sum;
}

Currency TNewInvestItem::GetSupplyVatValue(int I)
{
    Currency supply;
    // For a fixed asset, the VAT on supplies of periods 1 to s falls as one sum in the in-service
    // period s. Other investments take it period by period.
    if (FlagSet(kFundsFixedAsset)) {
        const int s = GetIDate();
        if (s == 0 || I != s)
            return Currency();
        for (int k = 1; k <= s; ++k)
            supply += GetSupplyValue(k);
    } else {
        supply = GetSupplyValue(I);
    }
    return VatOf(supply, NDSRate());
}

void TNewInvestItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (FlagSet(kFlagDeleted) || I < 0 || I > GetRange())
        return;
    switch (J) {
    case 17: AData = Row(I, 2); return;
    case 18: AData = Row(I, 3); return;
    case 71: AData = InPeriods(I) ? GetSupplyVatValue(I) : Currency(); return;
    case kInProgressChangeKind: AData = InPeriods(I) ? PaidInProgress(I) : Currency(); return;
    // The field holds the result of the latest CalcInvest call and is zero when that call had no
    // shares.
    case kCapitalisedInServiceKind: AData = I >= 1 && I == GetIDate() ? FCapitalised : Currency(); return;
    default: TInvestItem::GetData(AData, I, J);
    }
}

void TNewInvestItem::SetData(Currency AData, int I, int J)
{
    if (!InPeriods(I))
        return;
    switch (J) {
    // Kinds 17 and 18 go straight into the matrix, past the date check, the warning and the
    // modified mark that kinds 10 and 11 bring with them.
    case 17: StoreMatrixValue(I, 2, AData); return;
    case 18: StoreMatrixValue(I, 3, AData); return;
    case 50:
    case 51:
        // An amount entered on the object is passed to its one supplier and returns through the
        // supplier totals in Evaluate. With several suppliers nothing is written.
        if (TKvorItem *supplier = OnlySupplier())
            supplier->SetData(AData, I, J == 50 ? 10 : 11);
        return;
    default: TInvestItem::SetData(AData, I, J);
    }
}

bool TNewInvestItem::GetCanEdit(int, int J)
{
    // The purchase and other cost totals are the editable kinds. SetData passes the amount to the
    // supplier without conversion, so currency and scale must be the same on both sides.
    if (J != 50 && J != 51)
        return false;
    auto *supplier = dynamic_cast<TCustomerItem *>(OnlySupplier());
    return supplier && supplier->ItemCurrencyCode() == GetCurrencyCode() &&
           supplier->ItemScaleValue() == GetScaleValue();
}

void TNewInvestItem::CopyData(int J, int FromIndex, int ToIndex)
{
    // Periods after FromIndex get its value through SetData, so the rules of the kind apply to
    // each of them; a kind that cannot be set stays unchanged.
    const Currency value = Kind(FromIndex, J);
    for (int i = FromIndex + 1; i <= ToIndex; ++i)
        SetData(value, i, J);
}

void TNewInvestItem::Evaluate(int FromIndex, int)
{
    if (!GetModified() && !GetInUse())
        return;
    const int range = GetRange();
    RunInUpdate([&] {
        const int from = std::max(FromIndex, 1);
        for (int i = from; i <= range; ++i) {
            // The suppliers' totals replace what the row holds, so an amount that no supplier
            // carries is lost here.
            StoreMatrixValue(i, 2, KindOf(FSuppliers.get(), i, 10));
            StoreMatrixValue(i, 3, KindOf(FSuppliers.get(), i, 11));
            SetCustomsTaxValue(i, KindOf(FSuppliers.get(), i, 23));
            SetCustomsDutyValue(i, KindOf(FSuppliers.get(), i, 24));
            SetImpNDSValue(i, KindOf(FSuppliers.get(), i, 21));
            // Cleared to the end of the plan, so no unfinished cost of an earlier calculation
            // remains after the in-service date.
            SetNAValue(i, Currency());
        }
        FSuppliers->SetModified(false);
        const bool asset = FlagSet(kFundsFixedAsset);
        if (asset) {
            // Accumulation ends with the in-service period: with date 3 in a plan of 5, periods 4
            // and 5 stay zero. Each step adds to the period before it, so the loop must run
            // upwards.
            const int last = GetIDate() > 0 ? GetIDate() : range;
            for (int i = from; i <= last; ++i)
                SetNAValue(i, GetNAValue(i - 1) + GetInvestCostValue(i));
        }
        SetModified(false);
        if (asset) {
            ClearWarningsIn(1, range);
            Currency bought;
            for (int i = 1; i <= range; ++i)
                bought += GetPValue(i);
            // The warning covers the whole plan, not just the recalculated periods, and is placed
            // on the last one. It needs purchases; other costs alone do not raise it.
            if (bought > Currency() && GetIDate() == 0)
                AddWarning(20001, range, {u'"' + GetName() + u'"'});
        }
        // Fills in the values at the object's own costs. A later call with shares recalculates
        // them from period 1, so nothing is counted twice.
        CalcInvest(nullptr);
    });
}

// Without shares nothing is capitalised. The calculation covers the whole plan each time and
// relies on the matrix that Evaluate has filled.
void TNewInvestItem::CalcInvest(const TInvestShares *Shares)
{
    const int range = GetRange();
    const bool ecxn = GetAgroWithECXN();
    const Currency rate = ecxn ? NDSRate() : Currency();
    FCapitalised = Currency();
    RunInUpdate([&] {
        // An investment that is not a fixed asset enters service in the period it is made. Under
        // the agricultural tax setting VAT is added to its cost, except for land.
        if (!FlagSet(kFundsFixedAsset)) {
            const bool land = FlagSet(kFundsLand);
            for (int i = 1; i <= range; ++i) {
                Currency value = GetCostValue(i);
                if (ecxn && !value.IsZero() && !land)
                    value += VatOf(value, rate);
                SetSValue(i, value);
            }
            return;
        }
        // Wiping all periods first removes the value left at a former in-service date; with date 0
        // the row stays at zero.
        for (int i = 1; i <= range; ++i)
            SetSValue(i, Currency());
        const int s = GetIDate();
        if (s == 0)
            return;
        Currency costs, fees, duty;
        for (int j = 1; j <= s; ++j) {
            costs += GetCostValue(j);
            fees += GetCustomsTaxValue(j);
            duty += GetCustomsDutyValue(j);
            // Each period charges its share on the costs so far. Costs of 100 in each of periods 1
            // and 2 with shares 0.01 and 0.02 give 100 * 0.01 + 200 * 0.02 = 5. Periods beyond the
            // end of the vector add nothing.
            if (costs > Currency() && Shares && size_t(j) < Shares->size())
                FCapitalised += Currency::FromLongDouble((*Shares)[size_t(j)] * costs.ToLongDouble());
        }
        // Costs of 200, duty 10, fees 4 and 5 capitalised give 219. VAT is taken on costs and
        // fees, not on duty or capitalised financing: at a rate of 2000 it adds 204 * 0.2 = 40.8.
        Currency value = costs + duty + FCapitalised + fees;
        if (ecxn)
            value += VatOf(costs + fees, rate);
        SetSValue(s, value);
    });
}

void TNewInvestItem::MakeDefaultSupplier()
{
    FNeedsSupplier = false;
    // Moving the stored data out means it is used once and freed at the end of this method.
    const std::unique_ptr<TOldSupplier> stored = std::move(FOldSupplier);
    const TOldSupplier *Stored = stored.get();
    auto *family = dynamic_cast<TFamily *>(FOwner);
    KVOR_ASSERT(family != nullptr, "TNewInvestItem.Init");
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    // Object 5 has its suppliers in group 24005. The sum fits a qint16 for numbers up to 8767.
    record.ItemGroupNo = qint16(GetIdentNo() + 24000);
    record.ItemIdentNo = 13;
    record.ItemName = u"Прочие поставщики"_s;
    // Currency and scale come from the old file when it had a supplier, otherwise from the object
    // itself.
    record.ItemCScaleId = Stored ? Stored->CurrencyCode : GetCurrencyCode();
    record.ItemCScaleValue = Stored ? Stored->ScaleValue : GetScaleValue();
    if (Stored)
        record.ItemOptions = StrToItemFlags(Stored->Options);
    record.ItemParentGroupNo = GetGroupNo();
    record.ItemParentIdentNo = GetIdentNo();
    record.ItemOrder = 1;
    auto *supplier = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(u"TOPFSupplierItem"_s));
    KVOR_ASSERT(supplier != nullptr, "TNewInvestItem.Init");
    supplier->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    supplier->SetParent(this);
    // Amounts the object already holds go to the new supplier, or the next Evaluate would
    // overwrite them with its empty totals. Entry k of the first table is read here and written as
    // entry k of the second, so purchases go from kind 10 to 17.
    if (GetIDate() > 0 || Stored) {
        static constexpr int kFrom[] = {10, 11, 23, 24, 21};
        static constexpr int kTo[] = {17, 18, 23, 24, 21};
        for (int i = 1; i <= GetRange(); ++i)
            for (size_t k = 0; k < std::size(kFrom); ++k)
                supplier->SetData(Kind(i, kFrom[k]), i, kTo[k]);
    }
    // Comes last, when key, parent and amounts are in place.
    supplier->Init(nullptr);
}

void TNewInvestItem::Init(void *P)
{
    const bool afterLoading = P == nullptr;
    BindMaster(P);
    // Land keeps its date in the master, which must therefore be bound by now. The loaded index
    // moves there and the row's own becomes 0.
    if (afterLoading && FMaster && FMaster->IsLand() && FIDate != 0) {
        FMaster->SetLandDateIdx(FIDate);
        FIDate = 0;
    }
    // NDSRate reads through this pointer, so it has to be set before the row is evaluated.
    FTaxItem = VatRow();
    if (FSuppliers->GetCount() > 0) {
        FSuppliers->Init(nullptr);
        FOldSupplier.reset();
    } else if (afterLoading) {
        // The row cannot be made while the list is being walked; the family's Parse collects the
        // marked objects and calls MakeDefaultSupplier afterwards.
        FNeedsSupplier = true;
    } else {
        MakeDefaultSupplier();
    }
}

void TNewInvestItem::CreateParam(void *P)
{
    TCustomInvestItem::CreateParam(P);
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        // The general economic record brings no in-service date, so the object starts without one.
        FIDate = 0;
        return;
    }
    if (FMaster && FMaster->IsLand()) {
        FMaster->SetLandDateIdx(FIDate);
        FIDate = 0;
    }
}

void TNewInvestItem::AskParam(void *P)
{
    TCustomInvestItem::AskParam(P);
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    // Replaces the date the base class wrote, taking that of land from its master. Period 0
    // becomes an empty date instead of the opening date.
    const int date = FMaster && FMaster->IsLand() ? FMaster->LandDateIdx() : GetIDate();
    r->ItemIDate = date > 0 ? GetDate(date) : 0;
}

void TNewInvestItem::AssignHead(TKvorObject *Source)
{
    TInvestItem::AssignHead(Source);
    if (auto *src = dynamic_cast<TNewInvestItem *>(Source))
        FIDate = src->FIDate;
}

void TNewInvestItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TInvestItem::LoadHeadFromStream(Stream);
        FIDate = ReadInteger(Stream);
        const int version = ReadingFormatVersion();
        // Formats 4 to 8 keep one supplier inside the object's head. The fields must be read in
        // this order, and the first integer is read just to pass over it. MakeDefaultSupplier
        // later turns the data into a row.
        if (version >= 4 && version <= 8) {
            auto stored = std::make_unique<TOldSupplier>();
            stored->Options = ReadString(Stream);
            ReadInteger(Stream);
            stored->CurrencyCode = CurrencyIdToISOCode(ReadInteger(Stream));
            stored->ScaleValue = ReadFloat(Stream);
            FOldSupplier = std::move(stored);
        }
    });
}

void TNewInvestItem::SaveHeadToStream(TStream &Stream)
{
    TInvestItem::SaveHeadToStream(Stream);
    // For land the master's index is written in the same place, and Init hands it back to the
    // master after loading.
    WriteInteger(Stream, FMaster && FMaster->IsLand() ? FMaster->LandDateIdx() : FIDate);
}

// ---- TSumInvestItem -----------------------------------------------------------------------------

TCustomInvestItem *TSumInvestItem::Child(int K)
{
    thread_local TClassCast<TCustomInvestItem> asInvest;
    // A child that is not an investment row fails the assertion, so callers use the result without
    // a null test.
    auto *child = asInvest(GetItems(K));
    KVOR_ASSERT(child != nullptr, "TSumInvestItem.Evaluate");
    return child;
}

QString TSumInvestItem::GetName()
{
    // The total numbered 0 has a fixed name, whatever name was stored for it.
    return GetIdentNo() == 0 ? u"ИНВЕСТИЦИИ, всего"_s : TInvestItem::GetName();
}

void TSumInvestItem::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    RunInUpdate([&] {
        // Period 0 is built from the rows of group 0, which hold the opening unfinished objects.
        // When the range goes further, the pass continues with period 1.
        if (FromIndex == 0) {
            Currency start;
            for (int k = 0; k < GetCount(); ++k)
                if (Child(k)->GetGroupNo() == 0)
                    start += KindOf(Child(k), 0, 12);
            SetNAValue(0, start);
            if (ToIndex == 0)
                return;
            FromIndex = 1;
        }
        // The children must be up to date before their amounts are added below. Group 0 rows have
        // no matrix to fill and are passed over.
        for (int k = 0; k < GetCount(); ++k)
            if (Child(k)->GetGroupNo() != 0)
                Child(k)->Evaluate(FromIndex, ToIndex);
        for (int i = FromIndex; i <= GetRange(); ++i) {
            Currency bought, other, unfinished, customs, vat;
            for (int k = 0; k < GetCount(); ++k) {
                TCustomInvestItem *c = Child(k);
                if (c->GetGroupNo() == 0)
                    continue;
                bought += KindOf(c, i, 10);
                other += KindOf(c, i, 11);
                unfinished += KindOf(c, i, 12);
                customs += KindOf(c, i, 24) + KindOf(c, i, 23);
                vat += KindOf(c, i, 21);
            }
            // Stored directly, since the setters would apply in-service date rules that have no
            // place in a total. Customs tax and duty share column 5, import VAT goes to 7.
            StoreMatrixValue(i, 2, bought);
            StoreMatrixValue(i, 3, other);
            SetNAValue(i, unfinished);
            StoreMatrixValue(i, 5, customs);
            StoreMatrixValue(i, 7, vat);
        }
    });
    SetModified(false);
}

void TSumInvestItem::CalcInvest(const TInvestShares *Shares)
{
    RunInUpdate([&] {
        // Group 0 rows are not recalculated, as their value follows from cost and date, but the
        // totals below include them: an opening object of 500 and a new one of 219 entering in the
        // same period give 719.
        for (int k = 0; k < GetCount(); ++k)
            if (Child(k)->FlagSet(kFundsDepreciable) && Child(k)->GetGroupNo() != 0)
                Child(k)->CalcInvest(Shares);
        for (int i = 1; i <= GetRange(); ++i) {
            Currency sum;
            for (int k = 0; k < GetCount(); ++k)
                if (Child(k)->FlagSet(kFundsDepreciable))
                    sum += Child(k)->GetSValue(i);
            SetSValue(i, sum);
        }
    });
}

Currency TSumInvestItem::GetInServiceValue(int I)
{
    Currency sum;
    if (GetGroupNo() == 0)
        return sum;
    for (int k = 0; k < GetCount(); ++k) {
        TCustomInvestItem *c = Child(k);
        // Fixed assets give their value before duty, added VAT and capitalised financing; other
        // investments give the value CalcInvest stored for them. Land is left out.
        if (!c->FlagSet(kFundsLand))
            sum += KindOf(c, I, c->FlagSet(kFundsFixedAsset) ? 16 : 13);
    }
    return sum;
}

Currency TSumInvestItem::GetSupplyValue(int I)
{
    Currency sum;
    for (int k = 0; k < GetCount(); ++k) {
        TCustomInvestItem *c = Child(k);
        // Opening objects and land have no part in the supplies.
        if (!c->FlagSet(kFundsLand) && c->GetGroupNo() != 0)
            sum += KindOf(c, I, 72);
    }
    return sum;
}

void TSumInvestItem::GetData(Currency &AData, int I, int J)
{
    if ((J == kInProgressChangeKind || J == kCapitalisedInServiceKind) && !FlagSet(kFlagDeleted)) {
        AData = Currency();
        if (I < 1 || I > GetRange())
            return;
        // Financing is capitalised only into the objects whose value put
        // into service the row totals.
        for (int k = 0; k < GetCount(); ++k)
            if (J == kInProgressChangeKind || Child(k)->FlagSet(kFundsDepreciable))
                AData += KindOf(Child(k), I, J);
        return;
    }
    // These VAT figures are added up from the children instead of being worked out from the row's
    // own totals. A deleted row goes on to the base class, which returns zero.
    if ((J == 28 || J == 71) && !FlagSet(kFlagDeleted)) {
        AData = Currency();
        if (GetGroupNo() == 0)
            return;
        for (int k = 0; k < GetCount(); ++k)
            if (!Child(k)->FlagSet(kFundsLand))
                AData += KindOf(Child(k), I, J);
        return;
    }
    TInvestItem::GetData(AData, I, J);
}

// ---- registration -------------------------------------------------------------------------------

KVOR_DEFINE_OBJECT_CLASS(TCustomInvestItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(TOldInvestItem, TCustomInvestItem)
KVOR_DEFINE_OBJECT_CLASS(TInvestItem, TCustomInvestItem)
KVOR_DEFINE_OBJECT_CLASS(TNewInvestItem, TInvestItem)
KVOR_DEFINE_OBJECT_CLASS(TSumInvestItem, TInvestItem)
