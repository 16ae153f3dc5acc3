// The group rows of the fixed-assets section that total their children
// (`TSubTotalFundsItem`) and the depreciation total that writes the
// variant's depreciation into its expense row (`TTotalFundsItem`).

#include "assets/FundsItems.h"

#include "assets/DepreciationItems.h"

#include "assets/AssetValues.h"
#include "assets/FundsRowMath.h"
#include "assets/InvestItems.h"
#include "core/ClassCasts.h"
#include "core/CurrencyGuides.h"
#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "core/PrivateMessages.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::Require;

// Two kinds of rows in the fixed-assets tree. A subtotal evaluates its children first, then adds
// up the figures they have just stored, period by period, and last sums their ECXN write-offs if
// the project uses them. The depreciation total works through a master row instead: Init finds it,
// the getters read from it, and evaluation writes into it the depreciation of the main row's
// children, land left out. Without a master its getters answer zero and its setters do nothing.
KVOR_DEFINE_OBJECT_CLASS(TSubTotalFundsItem, TCustomFundsItem)
KVOR_DEFINE_OBJECT_CLASS(TTotalFundsItem, TCustomFundsItem)

// ---- TSubTotalFundsItem ---------------------------------------------------------------------------

TCustomFundsItem *TSubTotalFundsItem::Child(int K)
{
    // The statement lines ask the totals for their children in every period.
    thread_local TClassCast<TCustomFundsItem> asFunds;
    auto *child = asFunds(GetItems(K));
    // Callers use the result unchecked, so a child of another class has to stop here. GetData,
    // GetInfo and SetFlags do their own casts and skip such children.
    KVOR_ASSERT(child != nullptr, "TSubTotalFundsItem.Evaluate");
    return child;
}

void TSubTotalFundsItem::Evaluate(int FromIndex, int ToIndex)
{
    // A range past the last column is cut to it: with 12 columns a ToIndex of 20 becomes 11.
    ToIndex = std::min(ToIndex, MatrixColumns() - 1);
    RunInUpdate([&] {
        for (int k = 0; k < GetCount(); ++k)
            Child(k)->Evaluate(FromIndex, ToIndex);
        for (int i = std::max(FromIndex, 0); i <= ToIndex; ++i) {
            CalcOrginalCostValue(i);
            CalcWValue(i);
        }
        CalcCostsToECXN(FromIndex, ToIndex);
    });
    SetModified(false);
}

void TSubTotalFundsItem::CalcOrginalCostValue(int I)
{
    // Column 0 takes the original cost alone; the other figures and the percentage are set only
    // from column 1 on.
    if (I == 0) {
        Currency sum;
        for (int k = 0; k < GetCount(); ++k)
            sum += Child(k)->GetOrginalCostValue(0);
        SetOrginalCostValue(0, sum);
        return;
    }
    Currency cost, depreciation, sale, costSale, worn, result;
    for (int k = 0; k < GetCount(); ++k) {
        TCustomFundsItem *child = Child(k);
        cost += child->GetOrginalCostValue(I);
        depreciation += child->GetDepreciationValue(I);
        sale += child->GetSaleValue(I);
        costSale += child->GetCostSaleValue(I);
        worn += child->GetRWValue(I);
        result += child->GetIValue(I);
    }
    SetOrginalCostValue(I, cost);
    SetDepreciationValue(I, depreciation);
    SetSaleValue(I, sale);
    SetCostSaleValue(I, costSale);
    SetRWValue(I, worn);
    // The children's own results: each counts the residual value its sale
    // really took off, which the typed figures need not give.
    SetIValue(I, result);
    // The percentage comes from the two totals, not from the children's rates. Depreciation of 10
    // and 20 on costs of 100 and 50 gives 30 / 150 = 20, where averaging the rates 10 and 40 would
    // give 25. A zero cost gives 0.
    PutCell(I, 3, 1, funds::Percent(depreciation, cost), "TSubTotalFundsItem.CalcOrginalCostValue");
}

void TSubTotalFundsItem::CalcWValue(int I)
{
    Currency sum;
    for (int k = 0; k < GetCount(); ++k) {
        TCustomFundsItem *child = Child(k);
        // Nested groups redo their own sum first, so the value read next is current even when this
        // method is called outside Evaluate. Childless rows are read as they stand.
        if (child->GetCount() > 0)
            child->CalcWValue(I);
        sum += child->GetWValue(I);
    }
    SetWValue(I, sum);
}

void TSubTotalFundsItem::CalcCostsToECXN(int FromIndex, int ToIndex)
{
    // Unlike the rows, a group's automatic write-off is its children's sum:
    // the automatic step must not come back here.
    if (!GetAgroWithECXN())
        return;
    // Cut here as well, because AutoCalcCostsToECXN and SetFlags pass GetRange() without a cut of
    // their own.
    ToIndex = std::min(ToIndex, MatrixColumns() - 1);
    // Column 0 gets no write-off, whatever FromIndex is.
    for (int i = std::max(FromIndex, 1); i <= ToIndex; ++i) {
        Currency sum;
        for (int k = 0; k < GetCount(); ++k)
            sum += KindOf(Child(k), i, 23);
        SetECXNCostValue(i, sum);
    }
}

void TSubTotalFundsItem::AutoCalcCostsToECXN()
{
    CalcCostsToECXN(1, GetRange());
}

void TSubTotalFundsItem::GetData(Currency &AData, int I, int J)
{
    const auto sum = [&](auto Take) {
        Currency total;
        for (int k = 0; k < GetCount(); ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(k)); child && Take(child))
                total += KindOf(child, I, J);
        return total;
    };
    switch (J) {
    case 10:
    case 11:
    case 50:
    case 51:
    case 12:
    case 13:
    case 14:
        // A child of kFundsGroup counts only if it is a group row. Kinds 10, 11, 50 and 51 also
        // leave out children of group 0, so such a child adds to kind 12 but not to kind 10.
        AData = sum([&](TKvorItem *c) {
            if (c->GetGroupNo() == kFundsGroup && !c->FlagSet(kFundsGroupRow))
                return false;
            return !((J == 10 || J == 11 || J == 50 || J == 51) && c->GetGroupNo() == 0);
        });
        return;
    case 25:
        // Land is dropped before anything else, even when it is a group row; of the rest, group
        // rows and investment rows count.
        AData = sum([](TKvorItem *c) {
            return !c->FlagSet(kFundsLand) && (c->FlagSet(kFundsGroupRow) || c->GetGroupNo() == kInvestGroup);
        });
        return;
    default: TCustomFundsItem::GetData(AData, I, J);
    }
}

Currency TSubTotalFundsItem::GetAcquiredValue(int I)
{
    // Summed afresh on each call and not stored in this row, so there is nothing to bring up to
    // date when a child changes.
    Currency sum;
    for (int k = 0; k < GetCount(); ++k)
        sum += Child(k)->GetAcquiredValue(I);
    return sum;
}

Currency TSubTotalFundsItem::GetSoldRestValue(int I)
{
    Currency sum;
    for (int k = 0; k < GetCount(); ++k)
        sum += Child(k)->GetSoldRestValue(I);
    return sum;
}

bool TSubTotalFundsItem::GetCanBeDeleted()
{
    // Children must go first: a group that still has any is never deletable, whatever its flags.
    if (GetCount() > 0 || FlagSet(0x40) || FlagSet(kFundsSystem))
        return false;
    if (!FlagSet(kFundsFixedAsset))
        return true;
    int assets = 0;
    if (FParent)
        for (int k = 0; k < FParent->GetCount(); ++k)
            if (auto *c = dynamic_cast<TKvorItem *>(FParent->GetItems(k)); c && c->FlagSet(kFundsFixedAsset))
                ++assets;
    // The count includes this row, so 2 means another fixed-asset row remains after the deletion.
    // With no parent the count stays 0 and the answer is no.
    return assets >= 2;
}

quint16 TSubTotalFundsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    // These codes ask whether at least one direct child is of a given kind, and the search stops
    // at the first match. The caller must pass a bool as the destination.
    if (Code >= 310 && Code <= 313) {
        bool found = false;
        for (int k = 0; k < GetCount() && !found; ++k) {
            auto *c = dynamic_cast<TCustomFundsItem *>(GetItems(k));
            if (!c)
                continue;
            found = Code == 310   ? c->GetGroupNo() == kFundsGroup
                    : Code == 311 ? c->GetGroupNo() == 0
                    : Code == 312 ? c->GetGroupNo() == kInvestGroup
                                  : c->Options().Contains(pioForSale);
        }
        Dst.Ref<bool>("TSubTotalFundsItem.GetInfo") = found;
        return Code;
    }
    return TCustomFundsItem::GetInfo(Dst, Code, I, J);
}

void TSubTotalFundsItem::SetFlags(quint32 Value, bool Enable)
{
    if ((Value & kFundsAutoECXN) && !GetInUse()) {
        // Read before the base call at the end changes the flag; afterwards a switch from off to
        // on could no longer be told from a repeated on.
        const bool turnsOn = Enable && !FlagSet(kFundsAutoECXN);
        // Only the automatic bit is handed down, not the rest of Value, and land and rows of other
        // groups keep their state. The children switch before the sums are taken, so the group
        // adds up rows already in the new mode.
        for (int k = 0; k < GetCount(); ++k)
            if (auto *c = dynamic_cast<TKvorItem *>(GetItems(k));
                c && c->GetGroupNo() == kFundsGroup && !c->FlagSet(kFundsLand))
                c->SetFlags(kFundsAutoECXN, Enable);
        if (turnsOn)
            CalcCostsToECXN(1, GetRange());
    }
    TCustomFundsItem::SetFlags(Value, Enable);
}

void TSubTotalFundsItem::Init(void *)
{
    if (!GetProject() || !GetProject()->GetAgroWithECXN())
        return;
    bool automatic = false;
    // A row not in use follows its parent; one in use takes the project's option, and only in a
    // new project.
    if (!GetInUse())
        automatic = FParent && FParent->FlagSet(kFundsAutoECXN);
    else if (GetIsNewProject())
        automatic = GetProject()->GetAddOptions().Contains(quint8('e'));
    // The bit is set directly, not through SetFlags, so no child is switched and nothing is
    // recalculated. A bit already set is never cleared here.
    if (automatic)
        FFlags |= kFundsAutoECXN;
}

// ---- TTotalFundsItem ------------------------------------------------------------------------------

TTotalFundsItem::TTotalFundsItem(TKvorHostObject *AOwner) : TCustomFundsItem(AOwner, 0)
{
    FGroupNo = kFundsGroup;
    FIdentNo = 12;
    FFlags = kFundsSystem;
}

void TTotalFundsItem::Init(void *)
{
    TKvorObject *project = GetProject();
    // The master is sought in family 36 for trade and in 21 for every other activity, also when
    // there is no project.
    const qint16 family = project && project->GetEntType() == etTRADE ? 36 : 21;
    FMaster = dynamic_cast<TKvorItem *>(SearchObject(family, 4, 12));
    KVOR_ASSERT(FMaster != nullptr, "TTotalFundsItem.Init");
}

Currency TTotalFundsItem::MasterKind(int I, int J)
{
    return FMaster ? KindOf(FMaster, I, J) : Currency();
}

Currency TTotalFundsItem::GetDepreciationValue(int I)
{
    return FMaster ? FMaster->GetSValue(I) : Currency();
}

void TTotalFundsItem::SetDepreciationValue(int I, Currency Value)
{
    if (FMaster)
        FMaster->SetSValue(I, Value);
}

Currency TTotalFundsItem::GetOrginalCostValue(int I)
{
    return MasterKind(I, 1);
}

Currency TTotalFundsItem::GetRateValue(int I)
{
    return MasterKind(I, 2);
}

void TTotalFundsItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 0:
    case 21: AData = GetDepreciationValue(I); return;
    case 1: AData = GetOrginalCostValue(I); return;
    case 2: AData = GetRateValue(I); return;
    // Other kinds answer zero here and do not reach the base class, unlike in the subtotal.
    default: AData = Currency();
    }
}

void TTotalFundsItem::SetName(const QString &Value)
{
    // The name lives in the master: renaming this row renames that one.
    if (FMaster)
        FMaster->SetName(Value);
}

// Despite its name, this sums depreciation. Main-row children with 40 and 25 plus a land row with
// 10 put 65 into the master's S value. The children are not evaluated here, so their figures must
// already be current.
void TTotalFundsItem::CalcOrginalCostValue(int I)
{
    if (I < 1 || !FMaster || !FMain)
        return;
    Currency sum;
    for (int k = 0; k < FMain->GetCount(); ++k)
        if (auto *c = dynamic_cast<TCustomFundsItem *>(FMain->GetItems(k)); c && !c->IsLand())
            sum += c->GetDepreciationValue(I);
    FMaster->RunInUpdate([&] { FMaster->SetSValue(I, sum); });
}

void TTotalFundsItem::Evaluate(int FromIndex, int ToIndex)
{
    for (int i = std::max(FromIndex, 1); i <= ToIndex; ++i)
        CalcOrginalCostValue(i);
    SetModified(false);
}

Currency TTotalFundsItem::CalcIndirectCostForProduct(int I, TKvorItem *Product)
{
    // Indirect costs belong to the main row; this row passes the question on and answers zero if
    // there is none.
    TCustomFundsItem *main = MainRow();
    return main ? main->CalcIndirectCostForProduct(I, Product) : Currency();
}

void TTotalFundsItem::SetIndirectCostByProduct(TIndirectCostsByProduct Value)
{
    if (TCustomFundsItem *main = MainRow())
        main->SetIndirectCostByProduct(Value);
}

bool TTotalFundsItem::HandleMessage(TMessage &M)
{
    if (M.Msg != VmCalcIndirectRate)
        return TCustomFundsItem::HandleMessage(M);
    TCmdTarget::Perform(MainRow(), VmCalcIndirectRate, quint16(M.WParam), M.LParam);
    // Reported as handled whatever the main row did with it, so the base class never sees this
    // message.
    return true;
}
