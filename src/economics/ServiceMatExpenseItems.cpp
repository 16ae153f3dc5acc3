/*
 * Keeps the money balance of materials spent on services: what is spent, what is bought and what
 * is left at the end of each period, with no quantities. A row without sub-rows can draw its
 * spending from its norms and takes its purchases from its supplier list, then carries the rest
 * forward and reports shortages. Rows with sub-rows and the summing class go through
 * ServiceMatGroupEvaluate, which evaluates the children before adding them up. The modified flags
 * decide what is recalculated, while GetInUse() forces a recalculation and keeps the setters from
 * raising those flags.
 */
#include "economics/ServiceMatExpenseItems.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "statements/PeriodLists.h"

#include <cmath>
#include <vector>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TServiceMatExpenseItem, TVarExpenseItem)
KVOR_DEFINE_OBJECT_CLASS(TSumServiceMatExpenseItem, TSumVarExpenseItem)

namespace {

constexpr int kBuyField = 1;
constexpr int kRestField = 2;
constexpr int kKindBuy = 4;
constexpr int kKindBuyOwn = 7;
constexpr int kKindRest = 37;
// Reads like kKindBuy, but a write under this kind goes to the row's single supplier instead of
// the row's own cell.
constexpr int kKindSupplierBuy = 44;
constexpr int kKindVATRate = 94;
// A rest below this (raw, -0.009 in money) is a shortage of the material.
constexpr qint64 kShortageRaw = -90;
constexpr int kMsgNegativeRest = 14106;

// The only supplier of a row, when it has exactly one.
TKvorItem *SingleSupplier(TPartnerLinksObject *List)
{
    return List && List->GetCount() == 1 ? dynamic_cast<TKvorItem *>(List->GetItems(0)) : nullptr;
}

// The material period record (160) or the eco period record (48) of a row
// of services' materials: spending, purchases and rest of the record's
// period. False for other records.
template <class Row>
bool AskMaterialRecord(Row *R, void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceDataStruct>(base)) {
        // A date outside the row still counts as answered: the record is left as it came and the
        // caller does not try the base class.
        const int t = R->IndexOfDate(r->Date);
        if (t < 0 || t > R->GetRange())
            return true;
        r->S = Currency();
        r->BuySum = Currency();
        r->RestSum = R->GetRestSumValue(t);
        if (t >= 1) {
            r->S = R->GetSValue(t);
            r->BuySum = R->GetBuySumValue(t);
        } else if (R->GetStoring()) {
            // When storing, the opening rest is put into the purchase slot as well, because
            // AssignMaterialRecord reads it from there when it loads period 0.
            r->BuySum = r->RestSum;
        }
        return true;
    }
    if (auto *r = CreateStructAs<TEcoItemDataStruct>(base)) {
        const int t = R->IndexOfDate(r->Date);
        // The eco record has no slot for purchases or the rest, so it gets the spending alone,
        // with quantity and price set to zero because these rows hold money only.
        if (t >= 1 && t <= R->GetRange()) {
            r->S = R->GetSValue(t);
            r->N = Currency();
            r->C = Currency();
        }
        return true;
    }
    return false;
}

// Takes such a record: the period it filled with purchases (Bought), 0 for
// the opening rest, -1 for a period outside the row, -2 for another record.
template <class Row>
int AssignMaterialRecord(Row *R, void *P, Currency &Bought)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceDataStruct>(base)) {
        const int t = R->IndexOfDate(r->Date);
        if (t < 0 || t > R->GetRange())
            return -1;
        // Older files keep the opening rest in the purchase slot.
        if (t == 0 && R->GetLoading())
            r->RestSum = r->BuySum;
        // The rest is stored for later periods too, but there it lasts only until the next
        // evaluation carries it anew from purchases and spending.
        R->SetRestSumValue(t, r->RestSum);
        if (t >= 1) {
            R->SetSValue(t, r->S);
            R->SetBuySumValue(t, r->BuySum);
            Bought = r->BuySum;
        }
        return t;
    }
    if (auto *r = CreateStructAs<TEcoItemDataStruct>(base)) {
        const int t = R->IndexOfDate(r->Date);
        if (t < 1 || t > R->GetRange())
            return -1;
        // An eco record brings one sum, taken both as spent and as bought, so it does not move the
        // rest: 500 in the record gives +500 and -500.
        R->SetSValue(t, r->S);
        R->SetBuySumValue(t, r->S);
        Bought = r->S;
        return t;
    }
    return -2;
}

} // namespace

// ---- TServiceMatExpenseItem --------------------------------------------------------------------

TServiceMatExpenseItem::TServiceMatExpenseItem(TKvorHostObject *AOwner)
    : TVarExpenseItem(AOwner, DefaultFieldsCount()), FSuppliers(std::make_unique<TPartnerLinksObject>(this))
{
}

TServiceMatExpenseItem::~TServiceMatExpenseItem()
{
    // The list has to learn of a teardown of the whole owner before it is freed, so the mark comes
    // ahead of the reset.
    if (FSuppliers && (!FOwner || FOwner->GetDestroying()))
        FSuppliers->MarkDestroying();
    // Freed here rather than with the members, so that the list goes while this object is still a
    // complete TServiceMatExpenseItem for any call back into it.
    FSuppliers.reset();
}

Currency TServiceMatExpenseItem::GetBuySumValue(int I)
{
    // Period 0 has an opening rest but no purchases, so asking for it here is an error, whereas
    // GetData answers zero for the same period.
    if (I < 1 || I > GetRange())
        Fail("TServiceMatExpenseItem.GetBuySumValue");
    return MatrixValue(I, kBuyField);
}

void TServiceMatExpenseItem::SetBuySumValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange())
        Fail("TServiceMatExpenseItem.SetBuySumValue");
    // An unchanged figure must not mark the row modified, otherwise storing the same purchases
    // again would cause another evaluation.
    if (MatrixValue(I, kBuyField) == Value)
        return;
    RunInUpdate([&] { StoreMatrixValue(I, kBuyField, Value); });
    if (!GetInUse())
        SetModified(true);
}

Currency TServiceMatExpenseItem::GetRestSumValue(int I)
{
    if (I < 0 || I > GetRange())
        Fail("TServiceMatExpenseItem.GetRestSumValue");
    return MatrixValue(I, kRestField);
}

void TServiceMatExpenseItem::SetRestSumValue(int I, Currency Value)
{
    if (I < 0 || I > GetRange())
        Fail("TServiceMatExpenseItem.SetRestSumValue");
    // Evaluate rewrites the rest of every later period through this method, so equal values are
    // dropped before they reach the matrix.
    if (MatrixValue(I, kRestField) == Value)
        return;
    StoreMatrixValue(I, kRestField, Value);
    // Only the opening rest is entered; the others are carried.
    if (I == 0 && !GetInUse())
        SetModified(true);
}

void TServiceMatExpenseItem::SetNDSRate(Currency Value)
{
    if (Value == FNDSRate)
        return;
    // The rate takes no part in the balance; the mark is skipped while the variant is in use or
    // when the row has no owner.
    FNDSRate = Value;
    if (!GetInUse() && FOwner)
        SetModified(true);
}

TKvorHostObject *TServiceMatExpenseItem::GetPartnerList(qint16)
{
    return FSuppliers.get();
}

void TServiceMatExpenseItem::GetData(Currency &AData, int I, int J)
{
    // Unlike the getters by name, these kinds answer zero for a period out of range, so that sums
    // over rows can ask without checking first.
    switch (J) {
    case kKindSupplierBuy:
    case kKindBuy:
    case kKindBuyOwn: AData = I >= 1 && I <= GetRange() ? MatrixValue(I, kBuyField) : Currency(); return;
    case kKindRest: AData = I >= 0 && I <= GetRange() ? MatrixValue(I, kRestField) : Currency(); return;
    // The row holds the rate a hundred times larger than this kind answers it: 18.0000 (raw
    // 180000) is given as 0.1800 (raw 1800), rounded to the nearest raw unit.
    case kKindVATRate: AData = Currency::FromRaw(qint64(std::nearbyint(FNDSRate.Raw() / 100.0L))); return;
    default: TVarExpenseItem::GetData(AData, I, J); return;
    }
}

void TServiceMatExpenseItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case kKindSupplierBuy:
        // With no supplier or with several there is no telling whose purchase this is, and the
        // value is dropped. With one, the figure comes back to this row when Evaluate reads the
        // suppliers.
        if (TKvorItem *supplier = SingleSupplier(FSuppliers.get()))
            supplier->SetData(AData, I, kKindBuy);
        return;
    case kKindBuy: SetBuySumValue(I, AData); return;
    case kKindRest: SetRestSumValue(I, AData); return;
    default: TExpensesItem::SetData(AData, I, J); return;
    }
}

bool TServiceMatExpenseItem::GetCanEdit(int I, int J)
{
    if (J == kKindSupplierBuy) {
        // The figure is handed to the supplier as typed, with no conversion, so editing is allowed
        // only when the supplier counts in the same currency and scale as the row.
        auto *supplier = dynamic_cast<TCustomerItem *>(SingleSupplier(FSuppliers.get()));
        return supplier && supplier->ItemCurrencyCode() == GetCurrencyCode() &&
               supplier->ItemScaleValue() == GetScaleValue();
    }
    // The rest of a row with sub-rows is added up from them by ServiceMatGroupEvaluate, and an
    // entered figure would be overwritten.
    if (J == kKindRest)
        return GetCount() == 0;
    return TVarExpenseItem::GetCanEdit(I, J);
}

void TServiceMatExpenseItem::CreateParam(void *P)
{
    if (!P)
        Fail("TServiceMatExpenseItem.CreateParam");
    TVarExpenseItem::CreateParam(P);
    if (auto *r = CreateStructAs<TMatResourceItemCreateStruct>(static_cast<TKvorCreateStruct *>(P))) {
        FNDSRate = r->ItemNDSRate;
        FMatResId = r->ItemMatResId;
        SetOrder(r->ItemOrder);
        return;
    }
    // Any other record names no material, which is kept as -1; the VAT rate stays as it was and
    // may still be filled in by Init.
    FMatResId = -1;
}

void TServiceMatExpenseItem::AskParam(void *P)
{
    if (!P)
        Fail("TServiceMatExpenseItem.AskParam");
    auto *r = CreateStructAs<TMatResourceItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TVarExpenseItem::AskParam(P);
        return;
    }
    // The material code in the record belongs to the caller: it is saved across the base call,
    // which fills the same record, and put back afterwards. The row itself knows the material by
    // its id alone.
    const QString code = r->ItemMatResCode;
    TVarExpenseItem::AskParam(P);
    r->ItemOptions = TItemOptions();
    r->ItemNDSRate = FNDSRate;
    r->ItemMatResId = FMatResId;
    r->ItemMatResCode = code;
    r->ItemUnitCode = -1;
}

void TServiceMatExpenseItem::AskData(void *P)
{
    if (!P)
        Fail("TServiceMatExpenseItem.AskData");
    if (!AskMaterialRecord(this, P))
        TCostItem::AskData(P);
}

void TServiceMatExpenseItem::AssignData(void *P)
{
    if (!P)
        Fail("TServiceMatExpenseItem.AssignData");
    Currency bought;
    const int t = AssignMaterialRecord(this, P, bought);
    // Only a record of another kind goes to the base class; a known record with a date outside the
    // row is dropped.
    if (t == -2)
        TCostItem::AssignData(P);
    if (t < 1)
        return;
    // During an import the purchase must reach the supplier too. Evaluate reads purchases back
    // from the supplier list while the variant is in use, so a figure left on the row alone would
    // be replaced by the suppliers' sum.
    if (GetInUse() && GetImportDate() > 0)
        if (TKvorItem *supplier = SingleSupplier(FSuppliers.get()))
            supplier->RunInUpdate([&] { supplier->SetData(bought, t, kKindBuy); });
}

void TServiceMatExpenseItem::SetDeleted(bool Value)
{
    // Worked out before the base call, because that call changes the deleted state being tested
    // here.
    auto *parent = dynamic_cast<TServiceMatExpenseItem *>(FParent);
    const bool onlyChild = Value && !GetDeleted() && parent && parent->GetCount() == 1 && parent->GetItems(0) == this;
    TVarExpenseItem::SetDeleted(Value);
    // The counterpart of Init, where a sub-row takes over its parent's suppliers: when the only
    // sub-row is deleted, they return to the parent instead of being lost with the row.
    if (onlyChild)
        for (TKvorItem *supplier : PartnerRows(FSuppliers.get()))
            supplier->SetParent(parent);
}

void TServiceMatExpenseItem::MakeDefaultSupplier()
{
    // A row needs one supplier for its purchases to be entered at all, since SetData and
    // GetCanEdit work through a single supplier and Evaluate takes the purchases from the list.
    TKvorItem *supplier = NewDefaultPartnerRow(this, u"TExpenseSupplierItem"_s, kSupplierRowsGroupBase,
                                               kOtherSuppliersRowIdent, u"Прочие поставщики"_s);
    if (!supplier)
        Fail("TServiceMatExpenseItem.Init");
    supplier->Init(nullptr);
}

void TServiceMatExpenseItem::Init(void *P)
{
    // 1. A new row of a new variant takes the VAT rate of the tax section.
    if (FNDSRate.IsZero() && GetInUse() && GetIsCreateNewProject() && !GetSecondary() && StreamFormatVersion == 0)
        if (TKvorObject *vat = SearchObject(kTaxesFamily, 0, 1))
            FNDSRate = Currency::FromRaw(KindOf(vat, 1, kKindTaxRate).Raw() * 100);
    // 2.
    TVarExpenseItem::Init(P);
    // A row with sub-rows gets no suppliers here, because its purchases are the sum of its
    // children's.
    if (GetCount() > 0)
        return;
    // 3. Its suppliers: its own, its parent's, or the other suppliers.
    if (FSuppliers->GetCount() > 0) {
        for (TKvorItem *supplier : PartnerRows(FSuppliers.get()))
            supplier->Init(nullptr);
        return;
    }
    // A sub-row put under a row that had suppliers takes those very rows over, so the purchases
    // already entered move down with them.
    if (auto *parent = dynamic_cast<TServiceMatExpenseItem *>(FParent); parent && parent->FSuppliers->GetCount() > 0) {
        for (TKvorItem *supplier : PartnerRows(parent->FSuppliers.get()))
            supplier->SetParent(this);
        return;
    }
    MakeDefaultSupplier();
}

void TServiceMatExpenseItem::Evaluate(int FromIndex, int ToIndex)
{
    // Nothing to do for an unmodified row, except while the variant is in use, when every figure
    // is worked out afresh.
    if (!GetModified() && !GetInUse())
        return;
    if (GetCount() > 0) {
        ServiceMatGroupEvaluate(this, FromIndex, ToIndex);
        return;
    }
    // Period 0 holds the entered opening rest and is not calculated, so the pass starts at 1 at
    // the earliest; this also keeps FromIndex - 1 below a valid index.
    FromIndex = std::max(FromIndex, 1);
    ToIndex = std::min(ToIndex, GetRange());
    RunInUpdate([&] {
        // 1. Spending from the norms per service.
        const TVarExpenses mode = GetInTotal();
        // In the other modes the spending is entered by hand, and it is left alone even when the
        // row has norms.
        TMasterObject *norms = GetMasterList();
        if ((mode == meFORUNIT || mode == meFOREACH) && norms && (norms->GetModified() || GetInUse()) &&
            norms->GetCount() > 0) {
            norms->Evaluate(FromIndex, ToIndex);
            for (int t = FromIndex; t <= ToIndex; ++t)
                SetSValue(t, KindOf(norms, t, kKindSAlias33));
            norms->SetModified(false);
        }
        // 2. Purchases from the suppliers.
        if (FSuppliers->GetModified() || GetInUse()) {
            for (int t = FromIndex; t <= ToIndex; ++t)
                SetBuySumValue(t, KindOf(FSuppliers.get(), t, kKindBuy));
            // Cleared only after the purchases have been read, so that the next pass skips the
            // list until a supplier changes again.
            FSuppliers->SetModified(false);
        }
        // 3. The rest carried to the end of the plan. A run of periods short
        // of the material is reported once, at its first period.
        ClearErrorsIn(FromIndex, GetRange());
        Currency rest = GetRestSumValue(FromIndex - 1);
        // A shortage that began before this pass already has its message at an earlier period,
        // which ClearErrorsIn above did not touch, so it must not be reported a second time.
        bool inShortage = FromIndex > 1 && rest.Raw() < kShortageRaw;
        // Runs to the end of the plan and not to ToIndex, since one changed period shifts every
        // later rest. With an opening rest of 100, purchases 50, 0, 200 and spending 120, 60, 100,
        // the rests are 30, -30 and 70, and one message is left at period 2.
        for (int p = FromIndex; p <= GetRange(); ++p) {
            rest = rest + GetBuySumValue(p) - GetSValue(p);
            SetData(rest, p, kKindRest);
            // The limit itself still passes: raw -90 is accepted as rounding, raw -91 is a
            // shortage.
            if (rest.Raw() >= kShortageRaw) {
                inShortage = false;
                continue;
            }
            if (inShortage)
                continue;
            inShortage = true;
            QString title;
            GetPeriodTitle(GetTimeType(), true, 2, title, GetDate(p - 1));
            AddErrorDescription(kMsgNegativeRest, p, GetGroupNo(), GetIdentNo(), {GetName(), title});
        }
    });
    // Comes last because SetBuySumValue above marks the row modified whenever a purchase changes.
    SetModified(false);
}

void TServiceMatExpenseItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TServiceMatExpenseItem *>(Source);
    if (!source)
        Fail("TServiceMatExpenseItem.AssignHead");
    TVarExpenseItem::AssignHead(Source);
    FNDSRate = source->FNDSRate;
    FMatResId = source->FMatResId;
}

void TServiceMatExpenseItem::SaveHeadToStream(TStream &Stream)
{
    TVarExpenseItem::SaveHeadToStream(Stream);
    // Written as a floating number after the base head; LoadHeadFromStream has to read in the same
    // order.
    WriteFloat(Stream, FNDSRate.ToDouble());
}

void TServiceMatExpenseItem::LoadHeadFromStream(TStream &Stream)
{
    if (ReadingFormatVersion() <= 30) {
        LoadOldHead(Stream);
        return;
    }
    TVarExpenseItem::LoadHeadFromStream(Stream);
    const double rate = ReadFloat(Stream);
    // A damaged rate (not a number, infinite, or 1e12 and above) is read as zero, which keeps the
    // conversion within the range of the fixed-point type.
    FNDSRate = std::isfinite(rate) && std::fabs(rate) < 1e12 ? Currency::FromDouble(rate) : Currency();
}

void TServiceMatExpenseItem::LoadOldHead(TStream &Stream)
{
    // Files up to version 30 hold the older class of the row here: it is read
    // as it was, and this row takes its parameters and spends and buys what
    // it spent.
    auto *host = dynamic_cast<TKvorHostObject *>(FOwner);
    std::unique_ptr<TKvorItem> old(host ? dynamic_cast<TKvorItem *>(host->CreateNewKvorObject(u"TOldServiceMatExpenseItem"_s))
                                        : nullptr);
    if (!old)
        Fail("TServiceMatExpenseItem.LoadHeadFromStream");
    // The host lists the row it created, but the pointer here owns it. Without this step the host
    // would keep a pointer to a row that is freed when this method ends.
    host->RemoveFromList(old.get());
    old->LoadHeadFromStream(Stream);
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    old->AskParam(static_cast<TKvorCreateStruct *>(&record));
    record.ItemFlags.Include(efMATRES);
    CreateParam(static_cast<TKvorCreateStruct *>(&record));
    // Buying exactly what was spent leaves the carried rest unchanged in each period. The values
    // go straight into the matrix, so loading does not mark the row modified.
    for (int t = 1; t <= GetRange(); ++t) {
        const Currency spent = KindOf(old.get(), t, 0);
        StoreMatrixValue(t, 0, spent);
        StoreMatrixValue(t, kBuyField, spent);
    }
}

// ---- TSumServiceMatExpenseItem -------------------------------------------------------------------

Currency TSumServiceMatExpenseItem::GetBuySumValue(int I)
{
    if (I < 1 || I > GetRange())
        Fail("TSumServiceMatExpenseItem.GetBuySumValue");
    return MatrixValue(I, kBuyField);
}

void TSumServiceMatExpenseItem::SetBuySumValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange())
        Fail("TSumServiceMatExpenseItem.SetBuySumValue");
    // A group's figures are results, so they are stored without marking the group modified, unlike
    // the setter of a single row.
    StoreMatrixValue(I, kBuyField, Value);
}

Currency TSumServiceMatExpenseItem::GetRestSumValue(int I)
{
    if (I < 0 || I > GetRange())
        Fail("TSumServiceMatExpenseItem.GetRestSumValue");
    return MatrixValue(I, kRestField);
}

void TSumServiceMatExpenseItem::SetRestSumValue(int I, Currency Value)
{
    if (I < 0 || I > GetRange())
        Fail("TSumServiceMatExpenseItem.SetRestSumValue");
    StoreMatrixValue(I, kRestField, Value);
}

void TSumServiceMatExpenseItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case kKindBuy:
    case kKindBuyOwn:
    case kKindSupplierBuy: AData = I >= 1 && I <= GetRange() ? MatrixValue(I, kBuyField) : Currency(); return;
    case kKindRest: AData = I >= 0 && I <= GetRange() ? MatrixValue(I, kRestField) : Currency(); return;
    // The rest of the group carries on from its figure of the start, whatever that holds.
    case kKindStockChange:
        // For an opening rest of 100 and a rest of 70 in period 3 the change is -30, counted from
        // the start of planning and not from the period before.
        AData = I >= 1 && I <= GetRange() ? MatrixValue(I, kRestField) - MatrixValue(0, kRestField) : Currency();
        return;
    case kKindVATRate:
        // Without a tax row, or while the group is being destroyed and the pointer may no longer
        // hold, the rate is 0.18.
        AData = FNDSItem && !GetDestroying() ? KindOf(FNDSItem, 1, kKindTaxRate) : Currency::FromRaw(1800);
        return;
    default: TSumVarExpenseItem::GetData(AData, I, J); return;
    }
}

void TSumServiceMatExpenseItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case kKindBuy: SetBuySumValue(I, AData); return;
    case kKindRest: SetRestSumValue(I, AData); return;
    default: TExpensesItem::SetData(AData, I, J); return;
    }
}

void TSumServiceMatExpenseItem::CreateParam(void *P)
{
    auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r) {
        TSumVarExpenseItem::CreateParam(P);
        return;
    }
    // The base class gets an eco record made from the material one. Options and code are cleared
    // first, because they describe one material and not a group.
    TEcoItemCreateStruct eco = EcoRecordOf(*r);
    eco.ItemOptions = TItemOptions();
    eco.ItemCode.clear();
    TSumVarExpenseItem::CreateParam(&eco);
}

void TSumServiceMatExpenseItem::AskParam(void *P)
{
    auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r) {
        TSumVarExpenseItem::AskParam(P);
        return;
    }
    TEcoItemCreateStruct eco;
    KvorInitEcoItemCreateStruct(&eco);
    TSumVarExpenseItem::AskParam(&eco);
    FillMatResourceRecord(eco, *r);
    r->ItemOptions = TItemOptions();
    // Kind 94 answers a ratio and the record wants it a hundred times larger: raw 1800 becomes raw
    // 180000, that is 18. The id, code and unit are then set to say that no single material is
    // meant.
    r->ItemNDSRate = Currency::FromRaw(KindOf(this, 1, kKindVATRate).Raw() * 100);
    r->ItemMatResId = -1;
    r->ItemMatResCode.clear();
    r->ItemUnitCode = -1;
}

void TSumServiceMatExpenseItem::AskData(void *P)
{
    if (!P || !AskMaterialRecord(this, P))
        TCostItem::AskData(P);
}

void TSumServiceMatExpenseItem::AssignData(void *P)
{
    Currency bought;
    if (!P || AssignMaterialRecord(this, P, bought) == -2)
        TCostItem::AssignData(P);
}

void TSumServiceMatExpenseItem::Init(void *P)
{
    TCustomExpensesItem::Init(P);
    // Looked up once and only pointed to; the tax row is not owned by the group.
    FNDSItem = SearchObject(kTaxesFamily, 2048, 1);
}

void TSumServiceMatExpenseItem::Evaluate(int FromIndex, int ToIndex)
{
    if (GetModified() || GetInUse())
        ServiceMatGroupEvaluate(this, FromIndex, ToIndex);
}

// ---- group evaluation --------------------------------------------------------------------------

void ServiceMatGroupEvaluate(TKvorItem *Row, int FromIndex, int ToIndex)
{
    if (!Row)
        Fail("ServiceMatGroupEvaluate");
    // While the variant is in use every child is evaluated, whatever its flag says; otherwise just
    // the modified ones, the others keeping figures that are still valid.
    const bool all = Row->GetInUse();
    std::vector<TKvorItem *> children;
    for (int i = 0; i < Row->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)))
            children.push_back(child);
    for (TKvorItem *child : children)
        if (all || child->GetModified())
            child->Evaluate(FromIndex, ToIndex);
    const auto sum = [&](int T, int Kind) {
        Currency s;
        for (TKvorItem *child : children)
            s += KindOf(child, T, Kind);
        return s;
    };
    FromIndex = std::max(FromIndex, 0);
    const int range = Row->GetRange();
    Row->RunInUpdate([&] {
        // A pass from a later period continues from the group's own rest of the period before,
        // which therefore has to be right already; a pass from 0 starts with the children's
        // opening rests.
        Currency rest = FromIndex > 0 ? KindOf(Row, FromIndex - 1, kKindRest) : Currency();
        // ToIndex limits the children's evaluation but not this loop, because the children carry
        // their rests to the end of the plan. With opening rests of 100 and 40, purchases of 50
        // and spending of 130, the group has 140 at period 0 and 60 at period 1.
        for (int p = FromIndex; p <= range; ++p) {
            if (p == 0) {
                rest = sum(0, kKindRest);
            } else {
                const Currency spent = sum(p, kKindS), bought = sum(p, kKindBuy);
                Row->SetSValue(p, spent);
                // Stored by kind, because the row may be of either class here and they share no
                // setter for purchases or the rest.
                Row->SetData(bought, p, kKindBuy);
                rest = rest + bought - spent;
            }
            Row->SetData(rest, p, kKindRest);
        }
    });
    // For a group of the single-row class the setters above raise the flag, so it is cleared after
    // them.
    Row->SetModified(false);
}
