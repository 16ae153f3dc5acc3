#include "economics/PlanProductItems.h"

#include "core/Families.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/PlanProductCommon.h"

#include <algorithm>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TTotalGainItem, TCustomProductItem)

// ---- TTotalGainItem -------------------------------------------------------------------------------------

namespace {

// The plan product leaves below Row, depth first.
void CollectLeaves(TKvorItem *Row, std::vector<TPlanProductItem *> &Leaves)
{
    for (int i = 0; i < Row->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
        if (!child)
            continue;
        if (child->GetCount() > 0)
            CollectLeaves(child, Leaves);
        else if (auto *leaf = dynamic_cast<TPlanProductItem *>(child))
            Leaves.push_back(leaf);
    }
}

} // namespace

int TTotalGainItem::GetDefaultFieldsCount()
{
    const qint32 version = ReadingFormatVersion();
    if (version > 0 && version < 4)
        return 7;
    if (version > 0 && version < 25)
        return 13;
    if (version > 0 && version < 30)
        return 16;
    return DefaultFieldsCount();
}

bool TTotalGainItem::StoreField(int F, int I, Currency Value, int From)
{
    if (I < From || I > GetRange() || MatrixValue(I, F) == Value)
        return false;
    StoreMatrixValue(I, F, Value);
    return true;
}

std::vector<TPlanProductItem *> TTotalGainItem::CostingOrder()
{
    std::vector<TPlanProductItem *> leaves;
    CollectLeaves(this, leaves);
    std::vector<TPlanProductItem *> order;
    // Suppliers first: a semi-finished product is placed once every
    // semi-finished product it consumes is placed; those that consume none
    // come first, so two tiers keep their usual order. Products in a circle
    // are placed last in tree order (their group keeps its cost).
    std::vector<TPlanProductItem *> pending;
    for (TPlanProductItem *leaf : leaves)
        if (leaf->GetIsSemiFinishedProduct())
            pending.push_back(leaf);
    const auto placed = [&](TKvorItem *Item) { return std::find(order.begin(), order.end(), Item) != order.end(); };
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            bool ready = true;
            planproducts::ForEachLink((*it)->HalfStuffList(), [&](TDependentItem *link) {
                auto *supplier = dynamic_cast<TPlanProductItem *>(link->OwnerItem());
                if (supplier && supplier->GetIsSemiFinishedProduct() && supplier != *it && !placed(supplier))
                    ready = false;
            });
            if (ready) {
                order.push_back(*it);
                it = pending.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        if (!progress) {
            order.insert(order.end(), pending.begin(), pending.end());
            break;
        }
    }
    return order;
}

void TTotalGainItem::CalcCostProduct(int I)
{
    if (I <= 0 || I > GetRange())
        return;
    if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmPRICE)
        SetPCValue(I, TCustomProductItem::GetPCValue(I));
    const std::vector<TPlanProductItem *> semis = GetHasSemiFinishedProduct() ? CostingOrder()
                                                                              : std::vector<TPlanProductItem *>();
    for (TPlanProductItem *semi : semis)
        semi->CalcDirectCostProduct(I);
    const auto others = [&](auto &&Visit) {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)); child && !child->GetIsSemiFinishedProduct())
                Visit(child);
    };
    others([&](TPlanProductItem *child) { child->CalcDirectCostProduct(I); });
    SetIndirectCostsData(icmNONE, I, -1.0, Currency());
    CalcIndirectRate(icmNONE, I);
    if (GetIndirectCostByProduct() == icpSomeProducts)
        if (auto *costPrice = dynamic_cast<TCustomExpensesItem *>(SearchObject(kPlanExpensesFamily, 6, 0)))
            costPrice->CalcIndirectRate(I, I);
    for (TPlanProductItem *semi : semis) {
        semi->CalcCostProduct(I);
        semi->CalcSumCostRealize(I);
    }
    others([&](TPlanProductItem *child) {
        child->CalcCostProduct(I);
        child->CalcSumCostRealize(I);
    });
    Currency nzp;
    ForEachProduct([&](TCustomProductItem *child) { nzp += KindOf(child, I, 6); });
    SetNZPValue(I, nzp);
}

void TTotalGainItem::CalcIndirectRate(TIndirectCostsMetod AMetod, int I)
{
    TFamily *family = OwnerFamily();
    if (AMetod == icmNONE)
        AMetod = family ? family->GetCostSharing() : icmNONE;
    else if (TIndirectCostsRecord *r = Record(AMetod, I); r && r->Tag == quint8(AMetod))
        return;
    if (AMetod == icmNONE)
        return;
    Currency base;
    GetAllocationBase(AMetod, I, base);
    SetIndirectCostsData(AMetod, I, -1.0, base);
    TNewGainItem::CalcIndirectRate(AMetod, I);
}

void TTotalGainItem::GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value)
{
    constexpr const char *kPlace = "TTotalGainItem.GetAllocationBase";
    Value = Currency();
    if (GetHasSemiFinishedProduct()) {
        int kind = 0;
        switch (AMetod) {
        case icmMATRES: kind = 161; break;
        case icmSALARY: kind = 162; break;
        case icmALLDIRECT: kind = 163; break;
        case icmGAIN: kind = kKindS; break;
        case icmPRICE: kind = kKindPC; break;
        case icmCOUNT: kind = kKindQuantity; break;
        default: return;
        }
        std::vector<TPlanProductItem *> leaves;
        CollectLeaves(this, leaves);
        for (TPlanProductItem *leaf : leaves)
            if (!leaf->GetIsSemiFinishedProduct() || leaf->GetNZPMethod() == nzpFULLCOST ||
                leaf->GetNZPMethod() == nzpNONE)
                Value += KindOf(leaf, I, kind);
        return;
    }
    const auto row = [&](qint16 Group, qint16 Ident) {
        auto *found = dynamic_cast<TKvorItem *>(SearchObject(kPlanExpensesFamily, Group, Ident));
        if (!found)
            Fail(kPlace);
        return found;
    };
    switch (AMetod) {
    case icmMATRES: Value = KindOf(row(2, 91), I, 166); break;
    case icmSALARY: Value = row(2, kSalaryIdent)->GetSValue(I); break;
    case icmALLDIRECT: {
        TKvorItem *direct = row(2, 0);
        for (int i = 0; i < direct->GetCount(); ++i) {
            auto *child = dynamic_cast<TKvorItem *>(direct->GetItems(i));
            if (!child || child->FlagSet(planproducts::kDeletedRowFlag))
                continue;
            if (child->FlagSet(planproducts::kMaterialRowFlag))
                Value += KindOf(child, I, 166);
            else if (auto *expense = dynamic_cast<TCustomExpensesItem *>(child);
                     expense && (child->GetIdentNo() == 7 || child->GetIdentNo() == 51) && expense->GetIsDirectCost())
                Value += child->GetSValue(I);
        }
        break;
    }
    case icmGAIN: Value = GetSValue(I); break;
    case icmPRICE: Value = KindOf(this, I, kKindPC); break;
    case icmCOUNT: Value = GetPNValue(I); break;
    default: break;
    }
}

bool TTotalGainItem::GetNZPCalculation()
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetNZPCalculation())
            return true;
    return false;
}

bool TTotalGainItem::GetProductForOwnUse()
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetProductForOwnUse())
            return true;
    return false;
}

bool TTotalGainItem::GetHasSemiFinishedProduct()
{
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!child)
            continue;
        if (auto *product = dynamic_cast<TPlanProductItem *>(child); product && product->GetIsSemiFinishedProduct())
            return true;
        if (child->GetHasSemiFinishedProduct())
            return true;
    }
    return false;
}

void TTotalGainItem::Init(void *P)
{
    TCustomProductItem::Init(P);
    FNDSItem = SearchObject(kTaxesFamily, 1, 1);
}

void TTotalGainItem::SetFlags(quint32 Value, bool Enable)
{
    const bool wasSet = FlagSet(0x4000000);
    TCustomProductItem::SetFlags(Value, Enable);
    if ((Value & 0x4000000) && wasSet && !Enable)
        if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmCOUNT)
            SetInTotal(GetInTotal());
}

void TTotalGainItem::ChildrenModified(bool Value)
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
            child->ChildrenModified(Value);
}

void TTotalGainItem::SetSumEvaluator(bool Enable)
{
    SetOnEvaluate(Enable ? PlanProductEvaluate : TotalProductEvaluate);
}

Currency TTotalGainItem::GetNDSRate()
{
    if (FNDSItem && !FNDSItem->GetDestroying())
        return Currency::FromRaw(KindOf(FNDSItem, 1, kKindTaxRate).Raw() * 100);
    return Currency::FromInt(18);
}

Currency TTotalGainItem::GetNDSValue(int I)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.GetNDSValue");
    return MatrixValue(I, fNDS);
}

void TTotalGainItem::SetNDSValue(int I, Currency Value)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.SetNDSValue");
    StoreField(fNDS, I, Value);
}

void TTotalGainItem::SetPNValue(int P, Currency Value)
{
    KVOR_ASSERT(MatrixData() != nullptr && P >= 1 && P <= GetRange(), "TTotalGainItem.SetPNValue");
    RunInUpdate([&] { StoreField(GetPNDataIndex(), P, Value); });
}

void TTotalGainItem::SetQValue(int P, Currency Value)
{
    KVOR_ASSERT(P >= 0 && P <= GetRange(), "TTotalGainItem.GetQValue");
    StoreQ(P, Value);
}

Currency TTotalGainItem::GetQPValue(int P)
{
    KVOR_ASSERT(P >= 1 && P <= GetRange(), "TTotalGainItem.GetQPValue");
    return MatrixValue(P, fQP);
}

void TTotalGainItem::SetQPValue(int P, Currency Value)
{
    KVOR_ASSERT(P >= 1 && P <= GetRange(), "TTotalGainItem.SetQPValue");
    const bool wasUpdating = Updating();
    bool changed = false;
    RunInUpdate([&] { changed = StoreField(fQP, P, Value); });
    if (changed && !wasUpdating && !GetInUse())
        if (TFamily *family = OwnerFamily())
            family->SetModified(true);
}

Currency TTotalGainItem::GetExciseValue(int I)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.GetExciseValue");
    return MatrixValue(I, fExcise);
}

void TTotalGainItem::SetExciseValue(int I, Currency Value)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.SetExciseValue");
    StoreField(fExcise, I, Value);
}

Currency TTotalGainItem::GetNZPValue(int I)
{
    return I >= 0 && I <= GetRange() ? MatrixValue(I, fNZP) : Currency();
}

void TTotalGainItem::SetNZPValue(int I, Currency Value)
{
    StoreField(fNZP, I, Value, 0);
}

Currency TTotalGainItem::GetKind13Value(int I)
{
    return I >= 1 && I <= GetRange() ? MatrixValue(I, fKind13) : Currency();
}

void TTotalGainItem::SetKind13Value(int I, Currency Value)
{
    StoreField(fKind13, I, Value);
}

Currency TTotalGainItem::GetPCValue(int P)
{
    if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmPRICE)
        return P >= 1 && P <= GetRange() ? MatrixValue(P, fPC) : Currency();
    return TCustomProductItem::GetPCValue(P);
}

void TTotalGainItem::SetPCValue(int P, Currency Value)
{
    StoreField(fPC, P, Value);
}

void TTotalGainItem::SemiFinishedProductEvaluate(int T)
{
    TKvorObject *project = GetProject();
    if (T < 2 || !project || !project->GetHasSemiFinishedProduct() || !project->GetNZPCalculation())
        return;
    std::vector<TPlanProductItem *> leaves;
    CollectLeaves(this, leaves);
    for (bool consuming : {true, false})
        for (TPlanProductItem *leaf : leaves)
            if (leaf->GetIsSemiFinishedProduct() && leaf->ConsumesSemiProducts() == consuming)
                leaf->SemiFinishedProductEvaluate(T);
}

void TTotalGainItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J >= 40 && J <= 42)
        J -= 40;
    switch (J) {
    case 4: AData = MatrixValue(I, fOwnUse); return;
    case 5: AData = MatrixValue(I, fSemiUsed); return;
    case 6: AData = GetNZPValue(I); return;
    case kKindVAT: AData = I >= 1 && I <= GetRange() ? GetNDSValue(I) : Currency(); return;
    case 19: AData = MatrixValue(I, fSemiUnitCost); return;
    case 20: AData = MatrixValue(I, fKind20); return;
    case 24: AData = MatrixValue(I, fOwnUse) + MatrixValue(I, fSemiUsed); return;
    case 43: AData = GetSemiProductData(I, 43); return;
    case 46:
        if (GetProject() && GetProject()->GetHasSemiFinishedProduct())
            AData = GetSemiProductData(I, 43);
        if (GetNZPCalculation())
            AData += GetNZPValue(I);
        return;
    case 119: AData = GetSemiProductData(I, 16); return;
    case kKindShareTotal: {
        TFamily *family = OwnerFamily();
        AData = CalcData(family ? family->GetCostSharing() : icmNONE, I).Base;
        return;
    }
    case kKindExcise: AData = I >= 1 && I <= GetRange() ? GetExciseValue(I) : Currency(); return;
    case kKindQPThousands: case kKindQP:
        AData = I >= 1 && I <= GetRange() ? MatrixValue(I, fQP) : Currency();
        if (J == kKindQPThousands)
            AData = AData / 1000.0;
        return;
    default: TCustomProductItem::GetData(AData, I, J); return;
    }
}

void TTotalGainItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case 4: StoreField(fOwnUse, I, AData); return;
    case 5: StoreField(fSemiUsed, I, AData); return;
    case 6: SetNZPValue(I, AData); return;
    case 19: StoreField(fSemiUnitCost, I, AData, 0); return;
    case 20: StoreField(fKind20, I, AData); return;
    case kKindQS:
        if (I >= 0 && I <= GetRange())
            StoreMatrixValue(I, kQSField, AData);
        return;
    default: TCustomProductItem::SetData(AData, I, J); return;
    }
}

quint16 TTotalGainItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TTotalGainItem.GetInfo";
    switch (Code) {
    case 260: case 264: case 266: case 272: case 274: {
        auto *q = Dst.As<TRowInfoQuery>();
        if (!q)
            break;
        Currency sum;
        for (int i = 0; i < GetCount(); ++i) {
            auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
            if (auto *product = dynamic_cast<TPlanProductItem *>(child); product && product->GetIsSemiFinishedProduct())
                continue;
            if (child)
                sum += AskRowInfo(child, Code, q->Row, I);
        }
        q->Value = sum;
        return Code;
    }
    case kInfoIndirectBase: {
        const auto method = J >= 0 && J < kIndirectMethodCount ? TIndirectCostsMetod(J) : icmNONE;
        Dst.Ref<qint64>(kPlace) = CalcData(method, I).Base.Raw();
        return Code;
    }
    case kInfoIndirectProductFilter:
        // A semi-finished product valued below its full cost reaches the
        // indirect costs through the products that consume it.
        Dst.Ref<TItemsFilter>(kPlace) = [](TKvorItem *Item, bool &Accept) {
            auto *product = dynamic_cast<TPlanProductItem *>(Item);
            Accept = !product || !product->GetIsSemiFinishedProduct() || product->GetNZPMethod() == nzpFULLCOST;
        };
        return Code;
    case kInfoRowTitle:
        if (I == 208 && (J == 6 || J == 43)) {
            Dst.Ref<QString>(kPlace) = J == 6 ? u"Прочие затраты в незавершенном производстве"_s
                                              : u"Полуфабрикаты собственного производства"_s;
            return Code;
        }
        break;
    default: break;
    }
    return TCustomProductItem::GetInfo(Dst, Code, I, J);
}
