/*
 * Computes the goods rows of a plan: sales, purchases, VAT, stock and the cost of goods sold, by
 * period. A leaf row owns two link lists, customers and suppliers, and OneGoodsEvaluate pulls
 * their totals into the row before rolling the stock forward. A group row has no partner figures
 * of its own and sums its children through EvaluateGroup, with or without quantities. Init decides
 * which of these evaluations a row uses and makes sure a leaf has partner rows. Edits of partner
 * figures pass through the goods row to a sole customer or supplier.
 */
#include "partners/PlanGoodsItems.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TGoodsItem, TCustomPlanGoodsItem)
KVOR_DEFINE_OBJECT_CLASS(TTotalGoodsItem, TCustomPlanGoodsItem)

namespace {

// Base numbers: a goods row's partner rows live in the group made of the base plus the goods
// ident, so goods 5 has customers in 12005 and suppliers in 18005.
constexpr qint16 kCustomerGroup = 12000;
constexpr qint16 kSupplierGroup = 18000;
constexpr qint16 kCatchAllCustomerIdent = 11;
constexpr qint16 kCatchAllSupplierIdent = 12;

// The VAT rate of a tax-section row (percent x 100) as a goods row keeps it (percent x 10000).
Currency GoodsRateOf(TKvorObject *TaxRow)
{
    // A rate of 18 % is raw 1800 in the tax row and becomes raw 180000 here, the same figure used
    // as the default where no tax row exists.
    return Currency::FromRaw(KindOf(TaxRow, 1, eco::kKindTaxRate).Raw() * 100);
}

// Read kind of the goods row -> written kind of a new customer or supplier row.
constexpr std::pair<int, int> kCustomerCopy[] = {{1, 1}, {2, 12}, {0, 10}, {9, 9}, {13, 13}};
// Purchase figures, in the order they are written: quantity, price, sum, then the VAT, customs and
// excise kinds that OneGoodsEvaluate reads back from the supplier list.
constexpr std::pair<int, int> kSupplierCopy[] = {{5, 5}, {6, 16}, {4, 14}, {28, 28}, {22, 22}, {24, 24}, {25, 25}};

// Returns a snapshot, so callers can delete rows or move them to another parent while looping
// without walking a list that changes under them. A null list gives an empty result.
std::vector<TKvorItem *> RowsOf(TKvorHostObject *List)
{
    std::vector<TKvorItem *> rows;
    for (int i = 0; List && i < List->GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(List->GetItems(i)))
            rows.push_back(row);
    return rows;
}

std::vector<TCustomPlanGoodsItem *> GoodsChildren(TKvorItem *Item)
{
    std::vector<TCustomPlanGoodsItem *> rows;
    for (int i = 0; i < Item->GetCount(); ++i)
        if (auto *row = dynamic_cast<TCustomPlanGoodsItem *>(Item->GetItems(i)))
            rows.push_back(row);
    return rows;
}

// Evaluates the children a group's sums need: groups and modified rows, or
// every child while the variant is built as a whole.
void EvaluateGoodsChildren(TKvorItem *Group, int FromIndex, int ToIndex)
{
    // An unmodified leaf is skipped and keeps the values of its last evaluation, which the sums
    // then read.
    const bool all = Group->GetInUse();
    for (TCustomPlanGoodsItem *child : GoodsChildren(Group))
        if (all || child->GetCount() > 0 || child->GetModified())
            child->Evaluate(FromIndex, ToIndex);
}

template <class F>
Currency SumOver(const std::vector<TCustomPlanGoodsItem *> &Rows, F &&Value)
{
    Currency sum;
    for (TCustomPlanGoodsItem *row : Rows)
        sum += Value(row);
    return sum;
}

// The sums of the money values of a group's children in period P.
struct TGoodsMoney {
    // Prices are absent on purpose of arithmetic: they cannot be added up, so PutGroupPeriod
    // derives them from these sums and the quantities.
    Currency S, BS, CostRest, NDS, PayNDS, CP, ImpExcise, ImpNDS, ExpCP, GoodsSum;
};

TGoodsMoney MoneyOf(const std::vector<TCustomPlanGoodsItem *> &Rows, int P)
{
    TGoodsMoney m;
    for (TCustomPlanGoodsItem *r : Rows) {
        m.S += r->GetSValue(P);
        m.BS += r->GetBSValue(P);
        m.CostRest += r->GetCostRestValue(P);
        m.NDS += r->GetNDSValue(P);
        m.PayNDS += r->GetPayNDSValue(P);
        m.CP += r->GetCPValue(P);
        m.ImpExcise += r->GetImpExciseValue(P);
        m.ImpNDS += r->GetImpNDSValue(P);
        m.ExpCP += r->GetExpCPValue(P);
        m.GoodsSum += r->GetGoodsSumValue(P);
    }
    return m;
}

// Sets the group's values of period P; quantities and prices come with Quantities only.
void PutGroupPeriod(TCustomPlanGoodsItem *Group, int P, const TGoodsMoney &M, const Currency *Quantities)
{
    // Quantities holds four values in fixed order: sold, bought, closing stock, lost. Group prices
    // are weighted averages: children selling 10 units for 100 and 30 units for 500 give 600 / 40
    // = 15. With a null pointer all quantities are set to zero, which also wipes any left from an
    // earlier evaluation with quantities.
    const Currency n = Quantities ? Quantities[0] : Currency();
    const Currency bn = Quantities ? Quantities[1] : Currency();
    Group->SetSValue(P, M.S);
    Group->SetNValue(P, n);
    Group->SetCValue(P, EcoDivide(M.S, n));
    Group->SetBSValue(P, M.BS);
    Group->SetBNValue(P, bn);
    Group->SetBCValue(P, EcoDivide(M.BS, bn));
    Group->SetGRValue(P, Quantities ? Quantities[2] : Currency());
    Group->SetCostRestValue(P, M.CostRest);
    Group->SetGLValue(P, Quantities ? Quantities[3] : Currency());
    Group->SetNDSValue(P, M.NDS);
    Group->SetPayNDSValue(P, M.PayNDS);
    Group->SetCPValue(P, M.CP);
    Group->SetImpExciseValue(P, M.ImpExcise);
    Group->SetImpNDSValue(P, M.ImpNDS);
    Group->SetExpCPValue(P, M.ExpCP);
    Group->SetGoodsSumValue(P, M.GoodsSum);
}

void EvaluateGroup(TKvorItem *Item, int FromIndex, int ToIndex, bool Quantities)
{
    auto *group = dynamic_cast<TCustomPlanGoodsItem *>(Item);
    KVOR_ASSERT(group != nullptr, "GoodsEvaluate");
    // Must run before any summing, since the values read below are those the children have stored.
    EvaluateGoodsChildren(group, FromIndex, ToIndex);
    const std::vector<TCustomPlanGoodsItem *> rows = GoodsChildren(group);
    // Index 0 carries just the opening stock and its cost, so it is summed apart from the periods
    // and the loop then begins at 1.
    if (FromIndex <= 0) {
        group->SetCostRestValue(0, SumOver(rows, [](auto *r) { return r->GetCostRestValue(0); }));
        group->SetGRValue(0, Quantities ? SumOver(rows, [](auto *r) { return r->GetGRValue(0); }) : Currency());
        FromIndex = 1;
    }
    for (int p = FromIndex; p <= std::min(ToIndex, group->GetRange()); ++p) {
        const TGoodsMoney money = MoneyOf(rows, p);
        if (!Quantities) {
            PutGroupPeriod(group, p, money, nullptr);
            continue;
        }
        // The order must match the indexes PutGroupPeriod uses. The group's closing stock is the
        // sum of the children's stocks and is not rolled forward again.
        const Currency quantities[] = {SumOver(rows, [p](auto *r) { return r->GetNValue(p); }),
                                       SumOver(rows, [p](auto *r) { return r->GetBNValue(p); }),
                                       SumOver(rows, [p](auto *r) { return r->GetGRValue(p); }),
                                       SumOver(rows, [p](auto *r) { return r->GetGLValue(p); })};
        PutGroupPeriod(group, p, money, quantities);
    }
}

} // namespace

// ---- evaluation --------------------------------------------------------------------------------

void OneGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TGoodsItem *>(Item);
    KVOR_ASSERT(row != nullptr, "OneGoodsEvaluate");
    // Starting at 1 at the lowest keeps p - 1 valid in the stock loop, where index 0 is the
    // opening stock.
    const int from = std::max(FromIndex, 1);
    const int to = std::min(ToIndex, row->GetRange());
    row->ClearErrorsIn(from, to);
    const bool whole = row->GetInUse();
    TPartnerLinksObject *suppliers = row->FSuppliers.get();
    // Partner totals are fetched again when the list was modified or the whole variant is being
    // built; otherwise the stored values serve. The stock loop further down runs in either case,
    // because opening stock and losses belong to the goods row itself.
    if (suppliers->GetModified() || whole) {
        const bool excise = row->GetHasExcise();
        for (int p = from; p <= to; ++p) {
            row->SetBNValue(p, KindOf(suppliers, p, 5));
            row->SetBSValue(p, KindOf(suppliers, p, 4));
            row->SetPayNDSValue(p, KindOf(suppliers, p, 28));
            row->SetCPValue(p, KindOf(suppliers, p, 22));
            row->SetImpNDSValue(p, KindOf(suppliers, p, 24));
            row->SetImpExciseValue(p, excise ? KindOf(suppliers, p, 25) : Currency());
        }
        suppliers->SetModified(false);
    }
    TPartnerLinksObject *customers = row->FCustomers.get();
    if (customers->GetModified() || whole) {
        // A price typed for a period without sales stays the only customer's
        // price, the one the sales window shows and the sales will take.
        TKvorItem *only = TGoodsItem::OnlyRow(customers);
        for (int p = from; p <= to; ++p) {
            const Currency n = KindOf(customers, p, 1);
            const Currency s = KindOf(customers, p, 0);
            row->SetNValue(p, n);
            row->SetSValue(p, s);
            row->SetCValue(p, n.IsZero() && only ? KindOf(only, p, 2) : EcoDivide(s, n));
            row->SetNDSValue(p, KindOf(customers, p, 9));
            row->SetExpCPValue(p, KindOf(customers, p, 13));
        }
        customers->SetModified(false);
    }
    // The stock, period by period: each period starts from the one before.
    for (int p = from; p <= to; ++p) {
        // Worked example: opening stock 10 units worth 100, sold 12, lost 3, bought 20 for 240.
        // Outflow is 15: 10 units from stock cost 100 and 5 from the purchases cost 60, so u is
        // 160. Closing stock is 15 units worth 100 - 160 + 240 = 180, and the cost of goods sold
        // is 160 * 12 / 15 = 128.
        const Currency n = row->GetNValue(p);
        const Currency lost = row->GetGLValue(p);
        const Currency r0 = row->GetGRValue(p - 1);
        const Currency v0 = row->GetCostRestValue(p - 1);
        Currency out = n + lost;
        Currency u;
        if (out > Currency() && r0 > Currency() && v0 > Currency()) {
            // Old stock goes out first at its average cost; what it cannot cover is priced below
            // at the period's average purchase cost.
            const Currency taken = std::min(out, r0);
            u = taken * EcoDivide(v0, r0);
            out -= taken;
        }
        // The import VAT is not part of what the goods cost.
        const Currency bought = row->GetBSValue(p) + row->GetCPValue(p) + row->GetImpExciseValue(p);
        const Currency q = row->GetBNValue(p);
        // Without purchases in the period the uncovered units cost nothing, and the closing stock
        // goes below zero: 10 in stock, 15 out, none bought gives -5.
        if (out > Currency())
            u += out * (q > Currency() ? EcoDivide(bought, q) : Currency());
        // Restored to the full outflow, because the part taken from stock was subtracted above and
        // both the closing stock and the loss share need the total.
        out = n + lost;
        // Rows kept in money alone: what was sold cost the period's purchases, else the stock.
        if (u.IsZero() && !row->GetSValue(p).IsZero() && out.IsZero())
            u = !bought.IsZero() ? bought : v0;
        const Currency closing = r0 - out + q;
        if (closing == row->GetGRValue(p))
            row->CheckStock(p);   // cleared above: a stock that stays negative keeps its problem
        row->SetGRValue(p, closing);
        // Uses u before the loss share is removed below, as lost goods take their cost out of the
        // stock too. Swapping the two steps would leave that cost in the stock value.
        row->SetCostRestValue(p, v0 - u + bought);
        // What was lost left the stock but is no cost of the goods sold.
        if (!u.IsZero() && !out.IsZero() && !lost.IsZero())
            u = Currency::FromLongDouble(u.ToLongDouble() * n.ToLongDouble() / out.ToLongDouble());
        row->SetGoodsSumValue(p, u);
    }
}

void GoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    EvaluateGroup(Item, FromIndex, ToIndex, true);
}

// For groups without the efHASNATDATA flag: money is summed, while quantities and the stock count
// are set to zero.
void TotalGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    EvaluateGroup(Item, FromIndex, ToIndex, false);
}

// ---- TGoodsItem ---------------------------------------------------------------------------------

TGoodsItem::TGoodsItem(TKvorHostObject *AOwner)
    : TCustomPlanGoodsItem(AOwner), FCustomers(std::make_unique<TPartnerLinksObject>(this)),
      FSuppliers(std::make_unique<TPartnerLinksObject>(this))
{
}

TGoodsItem::~TGoodsItem()
{
    // A row freed alone frees its partner rows; with the whole variant the family frees them.
    if (!FOwner || FOwner->GetDestroying()) {
        FCustomers->MarkDestroying();
        FSuppliers->MarkDestroying();
    }
    FCustomers.reset();
    FSuppliers.reset();
}

TKvorHostObject *TGoodsItem::GetPartnerList(qint16 Group)
{
    // Group is compared with the base number itself; any value other than 18000, even 18005, gives
    // the customer list.
    return Group == kSupplierGroup ? FSuppliers.get() : FCustomers.get();
}

// Null unless the list holds exactly one row. Edits and typed prices are passed through the goods
// row on this condition, since with several partners nothing says which of them is meant.
TKvorItem *TGoodsItem::OnlyRow(TPartnerLinksObject *List)
{
    return List->GetCount() == 1 ? dynamic_cast<TKvorItem *>(List->GetItems(0)) : nullptr;
}

void TGoodsItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 10: AData = GetSValue(I); return;
    case 12: AData = GetCValue(I); return;
    case 14: AData = GetBSValue(I); return;
    case 16: AData = GetBCValue(I); return;
    default: TCustomPlanGoodsItem::GetData(AData, I, J);
    }
}

void TGoodsItem::SetData(Currency AData, int I, int J)
{
    // Kinds 40 to 42 are the customer's kinds 0 to 2 and 44 to 46 the supplier's 4 to 6, so a
    // value set as 41 reaches the customer as 1, the quantity. Without a sole partner the edit is
    // dropped.
    if (J >= 40 && J <= 42) {
        if (TKvorItem *customer = OnlyRow(FCustomers.get()))
            customer->SetData(AData, I, J - 40);
        return;
    }
    if (J >= 44 && J <= 46) {
        if (TKvorItem *supplier = OnlyRow(FSuppliers.get()))
            supplier->SetData(AData, I, J - 40);
        return;
    }
    TCustomPlanGoodsItem::SetData(AData, I, J);
}

bool TGoodsItem::EditableThrough(TPartnerLinksObject *List, int J, int QuantityKind)
{
    auto *partner = dynamic_cast<TCustomerItem *>(OnlyRow(List));
    if (!partner)
        return false;
    // A quantity is free of currency. Prices and sums need the partner's currency and scale to
    // equal the row's, because SetData forwards the number without converting it.
    return J == QuantityKind ||
           (partner->ItemCurrencyCode() == GetCurrencyCode() && partner->ItemScaleValue() == GetScaleValue());
}

bool TGoodsItem::GetCanEdit(int I, int J)
{
    if (GetCount() > 0)
        return false;
    // Kinds 8 and 25 are open in all columns of a leaf, 7 and 17 at index 0 alone.
    if (J == 8 || J == 25 || ((J == 7 || J == 17) && I == 0))
        return true;
    if (J >= 40 && J <= 42)
        return EditableThrough(FCustomers.get(), J, 41);
    if (J >= 44 && J <= 46)
        return EditableThrough(FSuppliers.get(), J, 45);
    return false;
}

TTypeEcoData TGoodsItem::GetDataType(int J, int)
{
    switch (J) {
    case 1: case 5: case 7: case 201: case 205: return dtNat;
    case 2: case 6: case 12: case 16: case 202: case 206: return dtPrice;
    default: return dtCost;
    }
}

void TGoodsItem::SetHasExcise(bool Value)
{
    if (Value == GetHasExcise())
        return;
    // The row's own option changes before the suppliers are told, so anything they read back from
    // the row already agrees with the new value.
    if (Value)
        FOptions.Include(pioExcised);
    else
        FOptions.Exclude(pioExcised);
    for (TKvorItem *row : RowsOf(FSuppliers.get()))
        if (auto *supplier = dynamic_cast<TCustomerItem *>(row))
            supplier->SetHasExcise(Value);
    SetModified(true);
}

void TGoodsItem::SetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    // While the variant is being built the whole set is taken over silently. Later just pioExcised
    // counts: a change in another option is ignored here, and the excise flag goes through
    // SetHasExcise so that the supplier rows follow.
    if (GetInUse())
        FOptions = Value;
    else
        SetHasExcise(Value.Contains(pioExcised));
}

void TGoodsItem::SetNDSRate(Currency Value)
{
    if (Value == FNDSRate)
        return;
    FNDSRate = Value;
    if (GetInUse())
        return;
    // The partner rows compute their VAT from this rate.
    for (int i = 1; i <= GetRange(); ++i) {
        // VAT is fetched at once and not left to the next evaluation, which would skip both lists
        // as long as they are not marked modified. The parent is marked because its VAT sums are
        // now out of date.
        SetPayNDSValue(i, KindOf(FSuppliers.get(), i, 28));
        SetNDSValue(i, KindOf(FCustomers.get(), i, 9));
    }
    if (FParent)
        FParent->SetModified(true);
}

void TGoodsItem::SetSumEvaluator(bool Enable)
{
    SetOnEvaluate(Enable ? TEvaluateProc(GoodsEvaluate) : TEvaluateProc(TotalGoodsEvaluate));
}

void TGoodsItem::SetDeleted(bool Value)
{
    TGoodsItem *parent = GoodsParent();
    // Worked out before the base call, which may change the very state it tests. A row that is
    // already deleted does not count, so a repeated call moves nothing.
    const bool onlyChild = Value && !GetDeleted() && parent && parent->GetCount() == 1 && parent->GetItems(0) == this;
    TCustomPlanGoodsItem::SetDeleted(Value);
    if (!onlyChild)
        return;
    // The group becomes a leaf again with what its only child had.
    for (TKvorItem *row : RowsOf(FCustomers.get()))
        row->SetParent(parent);
    for (TKvorItem *row : RowsOf(FSuppliers.get()))
        row->SetParent(parent);
    // Assigned directly and not through the setters: the partner rows moved along with these
    // settings, so there is nothing to pass on to them.
    parent->FOptions = FOptions;
    parent->FNDSRate = FNDSRate;
}

void TGoodsItem::Reorder(int &I)
{
    TCustomPlanGoodsItem::Reorder(I);   // the row, its children, its customer rows
    FSuppliers->Reorder(I);
}

// ---- parameters and stream ------------------------------------------------------------------------

void TGoodsItem::CreateParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TGoodsItem.CreateParam");
    auto *base = static_cast<TKvorCreateStruct *>(P);
    // The goods record is tried before the plain economic one, and a record of neither type leaves
    // the row unchanged. Both paths add efGOODS whatever flags the caller gave. While loading, the
    // record's rate is not taken.
    if (auto *r = CreateStructAs<TGoodsItemCreateStruct>(base)) {
        TCustomPlanGoodsItem::CreateParam(P);
        TEcoFlags flags = r->ItemFlags;
        flags.Include(efGOODS);
        SetEcoFlags(flags);
        SetOptions(r->ItemOptions);
        if (!GetLoading())
            FNDSRate = r->ItemNDSRate;
    } else if (auto *e = CreateStructAs<TEcoItemCreateStruct>(base)) {
        TCustomPlanGoodsItem::CreateParam(P);
        TEcoFlags flags = e->ItemEcoFlags;
        flags.Include(efGOODS);
        SetEcoFlags(flags);
    }
}

void TGoodsItem::AskParam(void *P)
{
    TCustomPlanGoodsItem::AskParam(P);
    if (auto *r = CreateStructAs<TGoodsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P))) {
        r->ItemOptions = FOptions;
        r->ItemNDSRate = FNDSRate;
    }
}

void TGoodsItem::AssignData(void *P)
{
    TCustomPlanGoodsItem::AssignData(P);
    auto *r = CreateStructAs<TGoodsItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    // A row of an imported variant takes its first period's figures into its only partner rows.
    if (!r || !GetInUse() || GetImportDate() == 0 || IndexOfDate(r->Date) != 1)
        return;
    // Quantity, price and sum are written inside one update. The supplier gets its quantity alone.
    if (TKvorItem *customer = OnlyRow(FCustomers.get()))
        customer->RunInUpdate([&] {
            customer->SetData(r->N, 1, 1);
            customer->SetData(r->C, 1, 2);
            customer->SetData(r->S, 1, 0);
        });
    if (TKvorItem *supplier = OnlyRow(FSuppliers.get()))
        supplier->SetData(r->BN, 1, 5);
}

void TGoodsItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TGoodsItem *>(Source);
    KVOR_ASSERT(source != nullptr, "TGoodsItem.AssignHead");
    RunInUpdate([&] {
        TCustomPlanGoodsItem::AssignHead(Source);
        // Copied straight into the field, so the supplier rows are not notified as SetOptions
        // would do.
        FOptions = source->FOptions;
    });
}

void TGoodsItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TCustomPlanGoodsItem::LoadHeadFromStream(Stream);
        const qint32 version = ReadingFormatVersion();
        const auto readRate = [&] {
            const double rate = ReadFloat(Stream);
            // A value that is not finite, or is 1e9 or more in size, becomes a zero rate instead
            // of being converted to Currency.
            FNDSRate = std::isfinite(rate) && std::fabs(rate) < 1e9 ? Currency::FromDouble(rate) : Currency();
        };
        // Layouts by version: below 9 the partners' currency and scale are stored in the head; 9
        // and 10 have options and two dropped fields; 11 adds the rate after these; 12 and later,
        // like version 0, have options followed directly by the rate.
        if (version > 0 && version < 9) {
            // The oldest files kept one customer and one supplier inside the goods row.
            ReadInteger(Stream);
            ReadInteger(Stream);
            const double supplierScale = ReadFloat(Stream);
            const double customerScale = ReadFloat(Stream);
            const qint32 supplierCurrency = ReadInteger(Stream);
            const qint32 customerCurrency = ReadInteger(Stream);
            // A scale that is not finite or not positive falls back to 1.
            const auto scale = [](double Value) { return std::isfinite(Value) && Value > 0 ? Value : 1.0; };
            MakeCatchAllRow(false, CurrencyIdToISOCode(customerCurrency), scale(customerScale),
                            TItemOptions{pioSaleTax}, true);
            MakeCatchAllRow(true, CurrencyIdToISOCode(supplierCurrency), scale(supplierScale), TItemOptions(), true);
            return;
        }
        FOptions = StrToItemFlags(ReadString(Stream));
        if (version == 0 || version >= 12) {
            readRate();
            return;
        }
        // Read and discarded to keep the stream in step: in version 11 the rate comes after these
        // two fields.
        ReadString(Stream);
        ReadInteger(Stream);
        if (version == 11)
            readRate();
    });
}

void TGoodsItem::SaveHeadToStream(TStream &Stream)
{
    TCustomPlanGoodsItem::SaveHeadToStream(Stream);
    // The order, options and then rate, must stay as LoadHeadFromStream expects it for version 0
    // and from 12 on.
    WriteString(Stream, ItemFlagsToStr(FOptions));
    // The rate is stored in percent.
    WriteFloat(Stream, FNDSRate.ToDouble());
}

// ---- life ---------------------------------------------------------------------------------------

TKvorItem *TGoodsItem::MakeCatchAllRow(bool Supplier, int CurrencyCode, double ScaleValue,
                                       const TItemOptions &Options, bool Copy)
{
    TFamily *family = OwnerFamily();
    KVOR_ASSERT(family != nullptr, "TGoodsItem.Init");
    TKvorObject *made = family->CreateNewKvorObject(Supplier ? u"TGoodsSupplierItem"_s : u"TGoodsCustomerItem"_s);
    auto *row = dynamic_cast<TKvorItem *>(made);
    if (!row) {
        // The object is not yet linked to the goods row, so it is deleted here before the throw.
        delete made;
        throw EAssertionFailed(u"Assertion failure (TGoodsItem.Init)"_s);
    }
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    // The sum is narrowed to qint16, so a goods ident may be at most 14767 for suppliers and 20767
    // for customers.
    record.ItemGroupNo = qint16(GetIdentNo() + (Supplier ? kSupplierGroup : kCustomerGroup));
    record.ItemIdentNo = Supplier ? kCatchAllSupplierIdent : kCatchAllCustomerIdent;
    record.ItemName = Supplier ? u"Прочие поставщики"_s : u"Прочие покупатели"_s;
    record.ItemFlags = TEcoFlags{efHASNATDATA};
    record.ItemOptions = Options;
    record.ItemCScaleId = CurrencyCode;
    record.ItemCScaleValue = ScaleValue;
    record.ItemParentGroupNo = GetGroupNo();
    record.ItemParentIdentNo = GetIdentNo();
    record.ItemOrder = 1;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetParent(this);
    if (Copy)
        row->RunInUpdate([&] {
            for (int p = 1; p <= GetRange(); ++p)
                if (Supplier)
                    for (auto [from, to] : kSupplierCopy)
                        row->SetData(KindOf(this, p, from), p, to);
                else
                    for (auto [from, to] : kCustomerCopy)
                        row->SetData(KindOf(this, p, from), p, to);
        });
    return row;
}

// Leaves a leaf with at least one partner row of the given side. Rows already linked are just
// initialised; otherwise those of the parent group move down, as a group that gains a child stops
// trading itself; failing both, a catch-all row is made. SetDeleted does the reverse move when the
// only child goes.
void TGoodsItem::TakePartnerRows(bool Supplier)
{
    TPartnerLinksObject *list = Supplier ? FSuppliers.get() : FCustomers.get();
    if (list->GetCount() > 0) {
        list->Init(nullptr);
        return;
    }
    if (TGoodsItem *parent = GoodsParent()) {
        std::vector<TKvorItem *> rows = RowsOf(Supplier ? parent->FSuppliers.get() : parent->FCustomers.get());
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            (*it)->SetParent(this);
    }
    // Filled by the moves above if the parent had rows; a catch-all is then not wanted.
    if (list->GetCount() > 0)
        return;
    // The row's own figures go into the new partner row just when the parent's ident is 256 or
    // more; otherwise the partner row starts without them.
    const bool copy = FParent && FParent->GetIdentNo() >= 256;
    MakeCatchAllRow(Supplier, GetCurrencyCode(), GetScaleValue(), TItemOptions(), copy)->Init(nullptr);
}

void TGoodsItem::Init(void *)
{
    const bool inUse = GetInUse();
    // All of these must hold, so a zero rate read from an older file, or belonging to a row of an
    // existing plan, is kept as it is.
    if (inUse && FNDSRate.IsZero() && ReadingFormatVersion() == 0 && GetIsCreateNewProject() && !GetSecondary()) {
        // A new row takes the VAT rate of the tax section, 18 % when the plan has none.
        TKvorObject *vat = SearchObject(eco::kTaxesFamily, 0, 1);
        FNDSRate = vat ? GoodsRateOf(vat) : Currency::FromRaw(180000);
    }
    if (GetCount() == 0) {
        SetOnEvaluate(OneGoodsEvaluate);
        if (!EcoFlagSet(efHASNATDATA))
            SetEcoFlags(TEcoFlags{efHASNATDATA}, true);
        TakePartnerRows(false);
        TakePartnerRows(true);
        return;
    }
    // Groups take their figures from their children, so partner rows still linked here are deleted
    // while the variant is built.
    if (inUse)
        for (TPartnerLinksObject *list : {FCustomers.get(), FSuppliers.get()})
            for (TKvorItem *row : RowsOf(list))
                delete row;
    SetSumEvaluator(EcoFlagSet(efHASNATDATA));
    // EvaluateGroup does not clear errors, so stock problems from the time the row was a leaf
    // would otherwise remain.
    ClearErrorsIn(1, GetRange());
}

void TGoodsItem::SetNewUnitValue(int ACode, int RecalcMode, double ARate)
{
    // Partner rows are converted before the base call, while GetUnitCode still gives the old unit
    // to compare with. A zero mode or zero rate changes the unit without recalculating their
    // figures.
    if (ACode != GetUnitCode() && GetCount() == 0 && RecalcMode != 0 && ARate != 0)
        for (TPartnerLinksObject *list : {FCustomers.get(), FSuppliers.get()})
            for (TKvorItem *row : RowsOf(list))
                row->SetNewUnitValue(ACode, RecalcMode, ARate);
    TCustomPlanGoodsItem::SetNewUnitValue(ACode, RecalcMode, ARate);
}

// ---- TTotalGoodsItem ------------------------------------------------------------------------------

void TTotalGoodsItem::Init(void *)
{
    // Kept for GetNDSRate. It stays null if the tax section has no such row.
    FNDSItem = dynamic_cast<TKvorItem *>(SearchObject(eco::kTaxesFamily, 1, 1));
    SetSumEvaluator(EcoFlagSet(efHASNATDATA));
}

void TTotalGoodsItem::SetSumEvaluator(bool Enable)
{
    SetOnEvaluate(Enable ? TEvaluateProc(GoodsEvaluate) : TEvaluateProc(TotalGoodsEvaluate));
}

// The rate is read from the tax row at each call, so a change there shows at once. Without that
// row, or while the total is being destroyed and the pointer may no longer be valid, the answer is
// 18 %, raw 180000.
Currency TTotalGoodsItem::GetNDSRate()
{
    if (!FNDSItem || GetDestroying())
        return Currency::FromRaw(180000);
    return GoodsRateOf(FNDSItem);
}
