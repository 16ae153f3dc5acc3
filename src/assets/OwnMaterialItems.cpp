/*
 * Keeps the period-by-period stock account of a material the enterprise makes itself: write-off
 * price, cost, book value of sales and closing stock. The figures sit in matrix rows reached
 * through Own and StoreOwn, and a false from StoreOwn ends most setters early, so an unchanged
 * value sets off no follow-up work. Setters keep dependent rows in step when single values change.
 * Evaluate instead walks the periods upwards, taking price, then norms, then stock, because a
 * period opens on the closing stock of the one before. Init must first tie the row to its plan
 * product; links in the master list tie it to the products that consume it. The total row
 * evaluates its children before it adds up their opening stock.
 */
#include "assets/OwnMaterialItems.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"
#include "statements/PeriodLists.h"

#include <cmath>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TCustomOwnMaterialItem, TMaterialExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TSumOwnMaterialItem, TCustomOwnMaterialItem)
KVOR_DEFINE_OBJECT_CLASS(TOwnMaterialItem, TCustomOwnMaterialItem)

namespace {

// The first two ids are repeated as literal keys in the text table below, so an id and its key
// must change together.
constexpr int kMsgOverOpeningStock = 11571;
constexpr int kMsgOverStock = 11575;
constexpr int kMsgRevenueWithoutQuantity = 14095;
constexpr quint32 kNatSaleFlag = 0x4000000;
constexpr int kInfoCostOfProduct = 254;
constexpr int kInfoOutputOfProduct = 274;

// The constant exists for its initialiser, which registers the texts during static initialisation.
// The first text takes the material name and then the period, the second the period and then the
// name; CalcStock passes its arguments in these orders.
const bool kOwnMaterialItemsTexts = RegisterStringResources({
    {11571, u"Расход материальных ресурсов собственного производства \"%s\" в %s превышает  имеющиеся запасы "
            u"этого ресурса на начало периода (см. \"Планирование материальных ресурсов\"). Это может привести к "
            u"некорректному расчету себестоимости продукции."_s},
    {11575, u"В %s расход (списано в производство + реализовано) материальных ресурсов собственного производства "
            u"\"%s\" превысит имеющиеся с учетом поступлений этого периода запасы ресурса (см. \"Планирование "
            u"материальных ресурсов\")."_s},
});

// a x b / 10000 and a / b x 10000 on the stored integers, rounded half to even.
Currency MultipliedRounded(Currency A, Currency B)
{
    // The raw integers carry four decimals, so a product carries eight and one factor of 10000
    // must go: 2.5 x 3 is 25000 x 30000 / 10000 = 75000, that is 7.5.
    return Currency::FromRaw(RoundHalfEvenToInt64((long double)A.Raw() * (long double)B.Raw() / 10000.0L));
}

Currency Over(Currency A, Currency B)
{
    // A zero divisor gives 0 instead of failing, so callers may ask for the price of an empty
    // quantity.
    return B.IsZero() ? Currency() : Currency::FromRaw(RoundHalfEvenToInt64((long double)A.Raw() / B.Raw() * 10000.0L));
}

// A null list counts as empty, and children that are not product links are skipped.
template <class F>
void ForEachSlaveLink(TMasterObject *List, F &&Visit)
{
    for (int i = 0; List && i < List->GetCount(); ++i)
        if (auto *link = dynamic_cast<TProductSlaveItem *>(List->GetItems(i)))
            Visit(link);
}

} // namespace

// ---- TCustomOwnMaterialItem -------------------------------------------------------------------------

Currency TCustomOwnMaterialItem::Own(int F, int I, int First)
{
    // First is 1 for the rows that describe movements within a period and 0 for rows that also
    // have an opening value, such as price and stock. Note that MatrixValue takes the period
    // before the row.
    return I >= First && I <= GetRange() ? MatrixValue(I, F) : Currency();
}

bool TCustomOwnMaterialItem::StoreOwn(int F, int I, Currency Value, int First)
{
    // False means either an index outside the row's periods or an equal value; callers treat both
    // as nothing to do.
    if (I < First || I > GetRange() || MatrixValue(I, F) == Value)
        return false;
    RunInUpdate([&] { StoreMatrixValue(I, F, Value); });
    return true;
}

void TCustomOwnMaterialItem::StoreSale(int F, int I, Currency Value)
{
    if (StoreOwn(F, I, Value, 1) && !GetInUse())
        SetModified(true);
}

void TCustomOwnMaterialItem::SetBuyNatValue(int I, Currency Value)
{
    StoreOwn(ofReceiptNat, I, Value, 1);
}

Currency TCustomOwnMaterialItem::GetBuyPriceValue(int I)
{
    // Derived here as sum over quantity; TOwnMaterialItem overrides this with a price row of its
    // own.
    return Over(GetBuySumValue(I), GetBuyNatValue(I));
}

Currency TCustomOwnMaterialItem::SaleResult(int I)
{
    // GetSaleCostValue reads the revenue row and GetSaleSumValue the book value row, despite their
    // names. Revenue 80 against book value 100 gives 0, not -20.
    return std::max(GetSaleCostValue(I) - GetSaleSumValue(I), Currency());
}

void TCustomOwnMaterialItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    switch (J) {
    case 26: AData = Own(ofCost, I, 1); return;
    case 29: AData = Own(ofNat, I, 1); return;
    // Reads the stored price and not GetCValue, so a price still shows in a period where
    // TOwnMaterialItem::GetCValue answers 0 for want of a write-off.
    case 27: AData = Own(ofPrice, I, 0); return;
    case 40: AData = GetBuySumValue(I); return;
    case 41: AData = GetBuyNatValue(I); return;
    case 42: AData = GetBuyPriceValue(I); return;
    case 9: AData = GetSaleCostValue(I); return;
    case 10: case 59: AData = GetSaleSumValue(I); return;
    case 11: AData = GetSaleNatValue(I); return;
    case 12:
        if (FlagSet(kNatSaleFlag))
            AData = Over(GetSaleSumValue(I), GetSaleNatValue(I));
        return;
    case 37: AData = GetRestSumValue(I); return;
    case 38: AData = GetRestNatValue(I); return;
    case 60: AData = SaleResult(I); return;
    // These kinds stay at the zero set above and must not fall through to the inherited answer.
    case 4: case 5: case 6: case 157: case 159: return;
    default: TMaterialExpensesItem::GetData(AData, I, J); return;
    }
}

void TCustomOwnMaterialItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case 26: SetSValue(I, AData); return;
    case 27: SetCValue(I, AData); return;
    case 40: SetBuySumValue(I, AData); return;
    case 41: SetBuyNatValue(I, AData); return;
    case 42: SetBuyPriceValue(I, AData); return;
    case 9: SetSaleCostValue(I, AData); return;
    case 10: SetSaleSumValue(I, AData); return;
    case 11: SetSaleNatValue(I, AData); return;
    case 37: SetRestSumValue(I, AData); return;
    case 38: SetRestNatValue(I, AData); return;
    case 4: case 5: case 6: return;
    default: TMaterialExpensesItem::SetData(AData, I, J); return;
    }
}

TTypeEcoData TCustomOwnMaterialItem::GetDataType(int J, int)
{
    // Kinds that differ by whole hundreds share a type, so 126 is typed like 26, as a cost.
    // Quantity and price kinds have a type only while the row has efHASNATDATA.
    switch (J % 100) {
    case 0: case 9: case 10: case 26: case 37: case 40: return dtCost;
    case 1: case 11: case 38: case 41: return EcoFlagSet(efHASNATDATA) ? dtNat : dtNone;
    case 2: case 12: case 39: case 42: return EcoFlagSet(efHASNATDATA) ? dtPrice : dtNone;
    default: return dtNone;
    }
}

void TCustomOwnMaterialItem::CreateParam(void *P)
{
    auto *record = static_cast<TKvorCreateStruct *>(P);
    // The material record is tried first, then the plain economic one; a null pointer or another
    // record changes nothing. Both branches call TCustomEcoItem directly, passing over the version
    // in TMaterialExpensesItem, and the material record is first reduced to an economic one for
    // that call.
    if (auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(record) : nullptr) {
        TEcoItemCreateStruct eco = EcoRecordOf(*r);
        TCustomEcoItem::CreateParam(&eco);
        FExpensesMode = r->ItemInTotal;
    } else if (auto *r = P ? CreateStructAs<TEcoItemCreateStruct>(record) : nullptr) {
        TCustomEcoItem::CreateParam(P);
        FExpensesMode = r->ItemInTotal;
    }
}

void TCustomOwnMaterialItem::AskParam(void *P)
{
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(record) : nullptr) {
        TEcoItemCreateStruct eco;
        TCustomEcoItem::AskParam(&eco);
        // The common fields are gathered in a local economic record and copied over; the mode and
        // the empty options are written after the copy so that they stand.
        FillMatResourceRecord(eco, *r);
        r->ItemInTotal = FExpensesMode;
        r->ItemOptions = TItemOptions();
    } else if (auto *r = P ? CreateStructAs<TEcoItemCreateStruct>(record) : nullptr) {
        TCustomEcoItem::AskParam(P);
        r->ItemInTotal = FExpensesMode;
    }
}

void TCustomOwnMaterialItem::LoadHeadFromStream(TStream &Stream)
{
    TMaterialExpensesItem::LoadHeadFromStream(Stream);
    const qint32 mode = ReadInteger(Stream);
    // A stored number outside the enumeration falls back to meFORUNIT. The mode follows the
    // inherited head, in the same order as SaveHeadToStream writes it.
    FExpensesMode = mode >= meFORUNIT && mode <= veNONE ? TVarExpenses(mode) : meFORUNIT;
}

void TCustomOwnMaterialItem::SaveHeadToStream(TStream &Stream)
{
    TMaterialExpensesItem::SaveHeadToStream(Stream);
    WriteInteger(Stream, qint32(FExpensesMode));
}

// ---- TSumOwnMaterialItem ------------------------------------------------------------------------------

bool TSumOwnMaterialItem::GetHasDirectCost()
{
    return GetCount() > 0 && !EcoFlagSet(efDELETED);
}

Currency TSumOwnMaterialItem::GetCValue(int I)
{
    // The total's price is the weighted average of its own cost and quantity: 100 over 8 gives
    // 12.5. Child prices are not added up.
    return Over(GetSValue(I), GetNValue(I));
}

Currency TSumOwnMaterialItem::SaleResult(int I)
{
    // Not cut off at zero as in the base class, so the total can show a loss: revenue 180 against
    // book value 190 gives -10.
    return GetSaleCostValue(I) - GetSaleSumValue(I);
}

void TSumOwnMaterialItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    // A total flagged deleted answers 0 for every kind, whatever its matrix still holds.
    if (EcoFlagSet(efDELETED))
        return;
    switch (J) {
    // These kinds are added up from the children at each request and are not read from the total's
    // own rows.
    case 154: case 158: case 166:
        for (int i = 0; i < GetCount(); ++i)
            AData += ItemData(GetItems(i), I, J);
        return;
    case 39: {
        const Currency n = GetRestNatValue(I);
        if (EcoFlagSet(efHASNATDATA) && n > Currency())
            AData = Over(GetRestSumValue(I), n);
        return;
    }
    default: TCustomOwnMaterialItem::GetData(AData, I, J); return;
    }
}

void TSumOwnMaterialItem::Init(void *P)
{
    TCustomOwnMaterialItem::Init(P);
    SetOnEvaluate(nullptr);
}

void TSumOwnMaterialItem::Evaluate(int FromIndex, int ToIndex)
{
    // In a whole evaluation the children are all run; otherwise only the modified ones are.
    const bool all = GetInUse();
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TMaterialExpensesItem *>(GetItems(i));
        KVOR_ASSERT(child != nullptr, "TSumOwnMaterialItem.Evaluate");
        if (all || child->GetModified())
            child->Evaluate(FromIndex, ToIndex);
    }
    // Period 0 holds the opening stock, which is summed from the children only when the requested
    // span starts there. The quantity is added up in any case but stored only under kNatSaleFlag.
    if (FromIndex == 0) {
        Currency sum, nat;
        for (int i = 0; i < GetCount(); ++i) {
            sum += ItemData(GetItems(i), 0, 37);
            nat += ItemData(GetItems(i), 0, 38);
        }
        SetRestSumValue(0, sum);
        if (FlagSet(kNatSaleFlag))
            SetRestNatValue(0, nat);
    }
    // A span that stops before the last period leaves later periods pending, so the modified mark
    // stays.
    if (ToIndex >= GetRange())
        SetModified(false);
}

void TSumOwnMaterialItem::Remove(TKvorObject *AItem)
{
    TCustomOwnMaterialItem::Remove(AItem);
    // When the last child goes, the total is kept but flagged deleted and invisible, which makes
    // GetData answer 0. Nothing is flagged while the total has no owner or is itself being
    // destroyed.
    if (GetCount() == 0 && FOwner && !GetDestroying())
        TCustomEcoItem::SetEcoFlags(TEcoFlags{efDELETED, efINVISIBLE}, true);
}

void TSumOwnMaterialItem::CloneItemTo(TKvorItem *Dest)
{
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    AskParam(&record);
    Dest->CreateParam(&record);
}

// ---- TOwnMaterialItem: set-up and questions -------------------------------------------------------------

void TOwnMaterialItem::Init(void *P)
{
    // There are two ways in. With a product passed, the row binds to it and takes over its ident.
    // Without one, the import ident must already be set, for instance by CreateParam; the product
    // is then looked up by it and told of this row. In both cases the product is known before the
    // inherited Init runs.
    if (P) {
        FProductItem = dynamic_cast<TPlanProductItem *>(static_cast<TKvorObject *>(P));
        KVOR_ASSERT(FProductItem != nullptr, "TOwnMaterialItem.Init");
        SetImportIdentNo(FProductItem->GetIdentNo());
    } else {
        KVOR_ASSERT(GetImportIdentNo() != 0, "TOwnMaterialItem.Init");
        FProductItem = dynamic_cast<TPlanProductItem *>(SearchObject(kPlanProductFamily, 1, GetImportIdentNo()));
        KVOR_ASSERT(FProductItem != nullptr, "TOwnMaterialItem.Init");
        FProductItem->SetOwnMaterialItem(this);
    }
    TCustomOwnMaterialItem::Init(P);
}

int TOwnMaterialItem::GetUnitCode()
{
    return FProductItem ? FProductItem->GetUnitCode() : 0;
}

bool TOwnMaterialItem::GetCanEdit(int I, int J)
{
    switch (J) {
    case 11: return !(FProductItem && FProductItem->GetHasExcise());
    case 41: return true;
    // Only the opening stock can be typed in; later closing stocks are results of CalcStock.
    case 37: case 38: return I == 0;
    default: return false;
    }
}

Currency TOwnMaterialItem::GetCValue(int I)
{
    return GetNValue(I).IsZero() ? Currency() : Own(ofPrice, I, 0);
}

Currency TOwnMaterialItem::GetBuyPriceValue(int I)
{
    // The receipt price is a stored row here, shown only where there is a receipt, and is not
    // derived from the sum.
    return GetBuyNatValue(I) > Currency() ? Own(ofReceiptPrice, I, 0) : Currency();
}

Currency TOwnMaterialItem::LinksTotal(int I, int J)
{
    return ItemData(GetMasterList(), I, J);
}

Currency TOwnMaterialItem::GetNZPValue(int I)
{
    if (!GetNZPCalculation())
        return Currency();
    // With norms given in total the row answers for itself; in the other modes the amount is
    // collected from the links.
    if (FExpensesMode == meINTOTAL)
        return TCustomOwnMaterialItem::GetNZPValue(I);
    long double sum = 0;
    ForEachSlaveLink(GetMasterList(), [&](TProductSlaveItem *link) { sum += link->GetValue(I, I == 0 ? 186 : 133); });
    // Link values are added unrounded and rounded once. Two links of 0.00004 give 0.0001 this way,
    // while rounding each first would give 0.
    return Currency::FromRaw(RoundHalfEvenToInt64(sum * 10000.0L));
}

void TOwnMaterialItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 132: {
        AData = Currency();
        if (!GetNZPCalculation() || FExpensesMode == meINTOTAL) {
            if (GetNZPCalculation())
                TCustomOwnMaterialItem::GetData(AData, I, J);
            return;
        }
        long double sum = 0;
        // Period 0 asks the links for a different kind than the later periods, as GetNZPValue also
        // does.
        ForEachSlaveLink(GetMasterList(), [&](TProductSlaveItem *link) { sum += link->GetValue(I, I == 0 ? 6 : 132); });
        AData = Currency::FromRaw(RoundHalfEvenToInt64(sum * 10000.0L));
        return;
    }
    case 133: AData = GetNZPValue(I); return;
    default: TCustomOwnMaterialItem::GetData(AData, I, J); return;
    }
}

QString TOwnMaterialItem::PeriodTitle(int I)
{
    QString title;
    // Dates count from 0 and periods from 1, so period 1 is titled from date 0.
    GetPeriodTitle(GetTimeType(), true, 1, title, GetDate(I - 1));
    return title;
}

// ---- TOwnMaterialItem: writers ---------------------------------------------------------------------------

void TOwnMaterialItem::MarkWorkInProgressLinks()
{
    ForEachSlaveLink(GetMasterList(), [](TProductSlaveItem *link) {
        if (link->GetNZPCalculation())
            link->SetModified(true);
    });
}

void TOwnMaterialItem::SetCValue(int I, Currency Value)
{
    if (!StoreOwn(ofPrice, I, Value, 0))
        return;
    MarkWorkInProgressLinks();
    // An edited price carries through to the cost at once: 12.5 for a quantity of 8 gives 100. In
    // a whole evaluation the cost is left alone, since Evaluate calls CalcByNorms straight after
    // setting the price.
    if (!GetInUse() && I >= 1)
        StoreOwn(ofCost, I, MultipliedRounded(Value, GetNValue(I)), 1);
}

void TOwnMaterialItem::RecalcByNValue(int I, Currency N)
{
    // Uses the quantity passed in with the stored price; GetCValue would answer 0 while the stored
    // quantity is still zero.
    StoreOwn(ofCost, I, N.IsZero() ? Currency() : MultipliedRounded(N, Own(ofPrice, I, 0)), 1);
}

void TOwnMaterialItem::SetBuyNatValue(int I, Currency Value)
{
    if (!StoreOwn(ofReceiptNat, I, Value, 1))
        return;
    // In a whole evaluation only the quantity is stored; the sum and the plan product are left
    // untouched.
    if (GetInUse())
        return;
    const Currency price = Own(ofReceiptPrice, I, 1);
    StoreOwn(ofReceiptSum, I, price.IsZero() ? Currency() : MultipliedRounded(Value, price), 1);
    SetModified(true);
    // The receipt is the product's output, so the plan gets it too. The quantity is already stored
    // by now, so a call back with the same value ends at StoreOwn.
    if (FProductItem)
        FProductItem->SetData(Value, I, 4);
}

void TOwnMaterialItem::SetBuyPriceValue(int I, Currency Value)
{
    // While loading, the price is stored alone and the receipt sum is not recalculated from it.
    if (!StoreOwn(ofReceiptPrice, I, Value, 1) || GetLoading())
        return;
    const Currency nat = Own(ofReceiptNat, I, 1);
    StoreOwn(ofReceiptSum, I, nat.IsZero() ? Currency() : MultipliedRounded(nat, Value), 1);
    SetModified(true);
}

void TOwnMaterialItem::SetSaleNatValue(int I, Currency Value)
{
    if (!StoreOwn(ofSaleNat, I, Value, 1))
        return;
    // A provisional book value at the write-off price, 4 at 12.5 giving 50; CalcStock replaces it
    // with one based on the stock available for sale.
    StoreOwn(ofSaleBook, I, MultipliedRounded(Value, Own(ofPrice, I, 0)), 1);
    if (!GetInUse())
        SetModified(true);
}

void TOwnMaterialItem::SetRestSumValue(int I, Currency Value)
{
    // Only an opening stock counts as input that calls for a new evaluation.
    if (StoreOwn(ofRestSum, I, Value, 0) && I == 0 && !GetInUse())
        SetModified(true);
}

void TOwnMaterialItem::SetRestNatValue(int I, Currency Value)
{
    if (StoreOwn(ofRestNat, I, Value, 0) && I == 0 && !GetInUse())
        SetModified(true);
}

void TOwnMaterialItem::SetData(Currency AData, int I, int J)
{
    if (I < 0 || I > GetRange())
        return;
    TCustomOwnMaterialItem::SetData(AData, I, J);
}

void TOwnMaterialItem::DoSetInTotal(TVarExpenses Value)
{
    const TVarExpenses old = FExpensesMode;
    if (old != veNONE && old != Value) {
        const int range = GetRange();
        ForEachSlaveLink(GetMasterList(), [&](TProductSlaveItem *link) {
            link->RunInUpdate([&] {
                for (int t = 1; t <= range; ++t) {
                    double value = link->GetValue(t, 0);
                    // Moving to a higher mode takes each link's kind 1 value as its new norm.
                    // Moving from meFOREACH to meFORUNIT divides by the consuming product's
                    // quantity, so 200 for 50 units becomes 4, and a zero quantity gives 0. Other
                    // moves downwards keep the number.
                    if (Value > old) {
                        value = link->GetValue(t, 1);
                    } else if (old == meFOREACH && Value == meFORUNIT) {
                        TKvorItem *product = link->GetMasterItem();
                        const double volume = product ? ItemData(product, t, kKindQuantity).ToDouble() : 0.0;
                        value = volume != 0.0 ? value / volume : 0.0;
                    }
                    link->SetValue(value, t, 0);
                }
            });
        });
    }
    // The mode changes last, so the links above are read while the old mode is still reported.
    FExpensesMode = Value;
}

void TOwnMaterialItem::SetEcoFlags(const TEcoFlags &Value, bool Enable)
{
    TCustomOwnMaterialItem::SetEcoFlags(Value, Enable);
    // Runs whether the flag is switched on or off, since either way the links' norms have to be
    // worked out again.
    if (Value.Contains(efCALCNORM))
        ForEachSlaveLink(GetMasterList(), [&](TProductSlaveItem *link) { link->Evaluate(1, GetRange()); });
}

// ---- TOwnMaterialItem: evaluation ---------------------------------------------------------------------------

Currency TOwnMaterialItem::AveragePrice(int I)
{
    Currency q0 = GetRestNatValue(I - 1), s0 = GetRestSumValue(I - 1);
    // An overdrawn opening stock is treated as empty, sum included, so its debt does not distort
    // this period's price.
    if (q0 < Currency()) {
        q0 = Currency();
        s0 = Currency();
    }
    if (s0 < Currency())
        s0 = Currency();
    const Currency n = Currency::FromRaw(GetNValue(I).Raw());
    Currency sum = s0, quantity = q0;
    // The part of the write-off that the opening stock does not cover is priced at the receipt
    // price. With 10 in stock for 100, a write-off of 15 and receipts at 13, the sum is 100 + 5 x
    // 13 = 165, and 165 / 15 gives 11.
    if (q0 < n) {
        sum = s0 + MultipliedRounded(n - q0, Own(ofReceiptPrice, I, 1));
        quantity = n;
    }
    if (quantity <= Currency() || sum <= Currency())
        return Currency();
    return Over(sum, quantity);
}

void TOwnMaterialItem::CalcStock(int I)
{
    const Currency n = GetNValue(I);
    const Currency q0 = std::max(GetRestNatValue(I - 1), Currency());
    // What the opening stock leaves after the write-off, before receipts. With 10 in stock, 15
    // written off, 20 received and 4 sold, this is -5 and gives a warning, while the closing stock
    // of 11 gives no error.
    const Currency r = q0 - n;
    const Currency closing = r + GetBuyNatValue(I) - GetSaleNatValue(I);
    // Stored directly and even when negative; the next period reads it as its opening quantity.
    StoreOwn(ofRestNat, I, closing, 1);
    TKvorObject *family = Owner();
    if (r < Currency())
        family->AddWarningDescription(kMsgOverOpeningStock, I, GetGroupNo(), GetIdentNo(), {GetName(), PeriodTitle(I)});
    if (closing < Currency())
        family->AddErrorDescription(kMsgOverStock, I, GetGroupNo(), GetIdentNo(), {PeriodTitle(I), GetName()});
    if (GetSaleNatValue(I).IsZero() && GetSaleCostValue(I) > Currency())
        family->AddErrorDescription(kMsgRevenueWithoutQuantity, I, GetGroupNo(), GetIdentNo(),
                                    {PeriodTitle(I), GetName()});

    Currency book;
    if (!GetSaleNatValue(I).IsZero()) {
        // Sales take the average of what remains after write-off and receipts. Continuing the
        // example, 10 - 15 + 20 = 15 units are worth 100 - 165 + 260 = 195, so the price is 13 and
        // 4 sold units have a book value of 52.
        const Currency available = GetRestNatValue(I - 1) - n + GetBuyNatValue(I);
        if (!available.IsZero()) {
            const Currency sum = GetRestSumValue(I - 1) - GetSValue(I) + GetBuySumValue(I);
            book = MultipliedRounded(GetSaleNatValue(I), Over(sum, available));
        }
    }
    StoreOwn(ofSaleBook, I, book, 1);
    // Needs the book value stored just above. In the example 100 + 260 - 165 - 52 = 143, which is
    // 11 units at 13.
    StoreOwn(ofRestSum, I,
             std::max(GetRestSumValue(I - 1), Currency()) + GetBuySumValue(I) - GetSValue(I) - GetSaleSumValue(I), 1);
}

void TOwnMaterialItem::Evaluate(int FromIndex, int ToIndex)
{
    // Period 0 is input and never calculated here, so a span that ends there has no work.
    if (ToIndex == 0 || (!GetModified() && !GetInUse()))
        return;
    FromIndex = std::max(FromIndex, 1);
    const int range = GetRange();
    ToIndex = std::min(ToIndex, range);
    RunInUpdate([&] {
        // Old messages go first, so that those left after the pass come from the new figures.
        ClearErrorsIn(FromIndex, ToIndex);
        ClearWarningsIn(FromIndex, ToIndex);
        if (GetInUse() && FromIndex == 1)
            MarkWorkInProgressLinks();
        TMasterObject *links = GetMasterList();
        const bool wip = GetNZPCalculation();
        for (int t = FromIndex; t <= ToIndex; ++t) {
            // The order matters: the price uses the previous closing stock, the norms follow the
            // price, and CalcStock needs the final quantity and cost.
            SetCValue(t, AveragePrice(t));
            if ((links && links->GetModified()) || GetInUse())
                CalcByNorms(t, t);
            CalcStock(t);
            if (wip) {
                TCustomOwnMaterialItem::SetData(LinksTotal(t, kKindQuantity), t, kKindN);
                TCustomOwnMaterialItem::SetData(LinksTotal(t, kKindSAlias14), t, kKindSAlias14);
            }
        }
    });
    if (ToIndex == range)
        SetModified(false);
}

void TOwnMaterialItem::CalcCostPrice(int FromIndex, int ToIndex)
{
    TCustomOwnMaterialItem::CalcCostPrice(FromIndex, ToIndex);
    if (!GetHasSemiFinishedProduct())
        return;
    // Replaces the inherited cost price of a semi-finished product, period by period, with the
    // figure the owning family reports for this row.
    for (int t = FromIndex; t <= ToIndex; ++t)
        SetCostData(crCostPrice, t, AskRowInfo(OwnerFamily(), kInfoCostOfProduct, this, t));
}

void TOwnMaterialItem::CalcCostProduct(int FromIndex, int ToIndex)
{
    // In these two modes no amounts are collected from the links, so the inherited calculation is
    // used.
    if (FExpensesMode == meINTOTAL || FExpensesMode == veNONE) {
        TCustomOwnMaterialItem::CalcCostProduct(FromIndex, ToIndex);
        return;
    }
    const bool wip = GetNZPCalculation();
    if (GetHasSemiFinishedProduct()) {
        for (int t = FromIndex; t <= ToIndex; ++t) {
            SetCostData(crOutput, t,
                        wip ? AskRowInfo(GetGainItem(), kInfoOutputOfProduct, this, t) : LinksTotal(t, 300));
            SetCostData(crSemiProduct, t, LinksTotal(t, kKindSAlias14));
        }
    } else if (wip) {
        for (int t = FromIndex; t <= ToIndex; ++t)
            TCustomOwnMaterialItem::SetData(LinksTotal(t, kKindSAlias14), t, kKindSAlias14);
    }
}

// ---- TOwnMaterialItem: records ----------------------------------------------------------------------------

void TOwnMaterialItem::CreateParam(void *P)
{
    TCustomOwnMaterialItem::CreateParam(P);
    if (auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr) {
        SetCharCode(r->ItemMatResCode);
        // Only the material record carries the ident that Init needs to find the product; the
        // economic record leaves it as it was.
        SetImportIdentNo(r->ItemImportIdent);
    }
}

void TOwnMaterialItem::AskParam(void *P)
{
    TCustomOwnMaterialItem::AskParam(P);
    if (auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr)
        r->ItemImportIdent = GetImportIdentNo();
}

void TOwnMaterialItem::AssignData(void *P)
{
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = P ? CreateStructAs<TMatResourceDataStruct>(record) : nullptr) {
        const int t = IndexOfDate(r->Date);
        if (t == 0) {
            const bool loading = GetLoading();
            // While loading, the opening stock is taken from the receipt fields, where AskData
            // puts it when storing.
            SetRestNatValue(0, loading ? r->BuyNat : r->RestNat);
            SetRestSumValue(0, loading ? r->BuySum : r->RestSum);
        } else if (t >= 1 && t <= GetRange()) {
            StoreOwn(ofReceiptSum, t, r->BuySum, 1);
            SetBuyNatValue(t, r->BuyNat);
            SetBuyPriceValue(t, r->BuyPrice);
            // Quantity comes before price because SetCValue derives the cost from it. The record's
            // own cost is stored after that and wins, and the sold quantity follows because its
            // book value needs the price.
            SetNValue(t, r->N);
            SetCValue(t, r->C);
            SetSValue(t, r->S);
            SetSaleCostValue(t, r->SaleCost);
            SetSaleNatValue(t, r->SaleNat);
        }
        return;
    }
    if (auto *r = P ? CreateStructAs<TEcoItemDataStruct>(record) : nullptr) {
        const int t = IndexOfDate(r->Date);
        if (t >= 1 && t <= GetRange()) {
            SetNValue(t, r->N);
            SetCValue(t, r->C);
            SetSValue(t, r->S);
        }
        return;
    }
    TCustomOwnMaterialItem::AssignData(P);
}

void TOwnMaterialItem::AskData(void *P)
{
    auto *record = static_cast<TKvorCreateStruct *>(P);
    auto *r = P ? CreateStructAs<TMatResourceDataStruct>(record) : nullptr;
    if (!r) {
        TCustomOwnMaterialItem::AskData(P);
        return;
    }
    const int t = IndexOfDate(r->Date);
    KVOR_ASSERT(t >= 0 && t <= GetRange(), "TOwnMaterialItem.AskData");
    // The date is kept across the call that initialises the record and then put back, since it
    // names the period being asked for.
    const TDateTime date = r->Date;
    KvorInitMatResourceDataStruct(r);
    r->Date = date;
    if (t > 0) {
        r->S = GetSValue(t);
        r->N = GetNValue(t);
        // The stored price is handed over even in a period without a write-off, where GetCValue
        // would answer 0.
        r->C = Own(ofPrice, t, 0);
        r->BuySum = GetBuySumValue(t);
        r->BuyNat = GetBuyNatValue(t);
        r->BuyPrice = Own(ofReceiptPrice, t, 1);
        r->SaleCost = GetSaleCostValue(t);
        r->SaleNat = GetSaleNatValue(t);
    }
    r->RestSum = GetRestSumValue(t);
    r->RestNat = GetRestNatValue(t);
    // The counterpart of the loading branch in AssignData: when storing, the opening stock also
    // travels in the receipt fields.
    if (t == 0 && GetStoring()) {
        r->BuySum = r->RestSum;
        r->BuyNat = r->RestNat;
    }
}

void TOwnMaterialItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TOwnMaterialItem.ImproveData");
    TMatResourceDataStruct record;
    KvorInitMatResourceDataStruct(&record);
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        // The rate is rounded to four decimals before use, so 0.03126 becomes 0.0313, and the
        // amounts are then rounded again after multiplying.
        const long double rate =
            std::llround(GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate) * 10000.0) /
            10000.0L;
        for (Currency *money : {&record.BuySum, &record.BuyPrice, &record.SaleCost, &record.RestSum})
            *money = Currency::FromRaw(RoundHalfEvenToInt64((long double)money->Raw() * rate));
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}
