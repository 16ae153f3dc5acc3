/*
 * Works out quantity, price and money for material expense rows, period by period, and supplies
 * their captions. The base class holds the bounded matrix access, the rules for when quantities
 * may be added up, and the data and title lookups. The derived class adds an owned list of links
 * to products. Rows without children get their figures from the norms on those links, while rows
 * with children add up or defer to the inherited calculation. For a norm run, the links are
 * evaluated first, then summed, then written to the row's periods in a single update.
 */
#include "economics/MaterialExpenseItems.h"

#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/MatResourceRowHelpers.h"
#include "economics/PlanProductCommon.h"
#include "economics/ProductItems.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"

#include <cmath>

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TCustomMatExpensesItem, TExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TMaterialExpensesItem, TCustomMatExpensesItem)

namespace {

bool MaterialView(int View)
{
    return View == 23 || View == 84 || View == 86 || View == 111;
}

} // namespace

// ---- TCustomMatExpensesItem ------------------------------------------------------------------------

Currency TCustomMatExpensesItem::Field(int F, int I)
{
    // Periods count from 1 here, so index 0 and anything past the range read as zero instead of
    // reaching the matrix.
    return I >= 1 && I <= GetRange() ? MatrixValue(I, F) : Currency();
}

void TCustomMatExpensesItem::StoreField(int F, int I, Currency Value)
{
    // An out-of-range index is dropped silently, and an unchanged value returns early so that no
    // update is opened for it.
    if (I < 1 || I > GetRange() || MatrixValue(I, F) == Value)
        return;
    RunInUpdate([&] { StoreMatrixValue(I, F, Value); });
}

Currency TCustomMatExpensesItem::RestField(int F, int I)
{
    // Unlike Field, index 0 is accepted, so values kept ahead of the first period can be read.
    return I >= 0 && I <= GetRange() ? MatrixValue(I, F) : Currency();
}

Currency TCustomMatExpensesItem::GetPureCostValue(int I)
{
    KVOR_ASSERT(HasMatrix(), "TCustomMatExpensesItem.GetPureCostValue");
    return Field(mfS, I);
}

Currency TCustomMatExpensesItem::GetPurePriceValue(int I)
{
    KVOR_ASSERT(HasMatrix(), "TCustomMatExpensesItem.GetPurePriceValue");
    return MatrixValue(I, mfC);
}

Currency TCustomMatExpensesItem::GetRestPriceValue(int I)
{
    // A price exists only when both remaining quantity and remaining sum are positive: 150 left
    // over 10 units gives 15, while a zero or negative quantity or sum gives zero. Testing the
    // quantity first also keeps a zero divisor away from EcoDivide.
    const Currency n = GetRestNatValue(I);
    if (n <= Currency())
        return Currency();
    const Currency s = GetRestSumValue(I);
    return s > Currency() ? EcoDivide(s, n) : Currency();
}

Currency TCustomMatExpensesItem::GetExciseDeductionValue(int I)
{
    Currency sum;
    for (int i = 0; i < GetCount(); ++i)
        sum += ItemData(GetItems(i), I, 58);
    return sum;
}

bool TCustomMatExpensesItem::GetCanNatEdit()
{
    return !EcoFlagSet(efNONATEDIT) && GetInTotal() >= meINTOTAL;
}

bool TCustomMatExpensesItem::GetIsNormByCost()
{
    // The question climbs the parent chain; a row whose parent is missing or of another class
    // answers false, which ends the climb.
    auto *parent = dynamic_cast<TCustomMatExpensesItem *>(FParent);
    return parent ? parent->GetIsNormByCost() : false;
}

bool TCustomMatExpensesItem::CheckInTotal(TKvorItem *AItem)
{
    if (!TExpensesItem::CheckInTotal(AItem))
        return false;
    auto *other = dynamic_cast<TCustomMatExpensesItem *>(AItem);
    // Rows with different norm bases, one by cost and the other by quantity, may not be totalled
    // together unless this row is itself at meINTOTAL. Items outside this class have no such basis
    // and pass on the inherited check alone.
    return !other || GetInTotal() == meINTOTAL || other->GetIsNormByCost() == GetIsNormByCost();
}

// Decides whether the quantities beneath this row can be added into one figure. The row's own
// efHASNATDATA flag settles it at once; otherwise the units decide. With flag 4 set the first
// child supplies the reference unit, so children in units 5 and 5 pass if both carry quantity
// data, while 5 and 7 fail.
bool TCustomMatExpensesItem::CanNatSum()
{
    if (EcoFlagSet(efHASNATDATA))
        return true;
    int unit = 0;
    if (FlagSet(4)) {
        auto *first = GetCount() > 0 ? dynamic_cast<TKvorItem *>(GetItems(0)) : nullptr;
        if (!first)
            return false;
        unit = first->GetUnitCode();
    } else {
        // Without flag 4 a positive unit on the row itself is enough and the children are not
        // examined. Zero or a negative code, such as the -1 set by Insert, falls through to the
        // child-by-child comparison.
        unit = GetUnitCode();
        if (unit > 0)
            return true;
    }
    if (GetCount() == 0)
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!child || child->GetUnitCode() != unit || !child->EcoFlagSet(efHASNATDATA))
            return false;
    }
    return true;
}

void TCustomMatExpensesItem::Insert(int Idx, TKvorObject *AItem)
{
    TExpensesItem::Insert(Idx, AItem);
    auto *child = dynamic_cast<TKvorItem *>(AItem);
    // Flags and unit are adjusted only while the row is not in use; afterwards an insertion leaves
    // them as they are.
    if (GetInUse() || !child)
        return;
    const int unit = child->GetUnitCode();
    const quint32 natData = EcoFlagToStd(efHASNATDATA);
    // One child without quantity data is enough to take the flag from the whole row. Nothing in
    // this method sets it again, so later children cannot restore it.
    if (!child->EcoFlagSet(efHASNATDATA))
        SetFlags(natData, false);
    if (FlagSet(4)) {
        // The new child is already in the list at this point, so its unit is compared with every
        // sibling, and the first mismatch ends the search.
        if (EcoFlagSet(efHASNATDATA))
            for (int i = 0; i < GetCount(); ++i)
                if (auto *other = dynamic_cast<TKvorItem *>(GetItems(i)); other && other->GetUnitCode() != unit) {
                    SetFlags(natData, false);
                    break;
                }
    } else if (unit != GetUnitCode()) {
        SetFlags(natData, false);
        // The -1 records that the children's units disagree with the row's, and because it isn't
        // positive, CanNatSum no longer accepts the row on its own unit.
        FUnitCode = -1;
    }
}

void TCustomMatExpensesItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case kKindCRounded:
        // Only index 0 is special: it takes kind 39 and, if that is zero, the buying price of
        // period 1. Other indexes get the inherited value.
        if (I != 0)
            break;
        AData = ItemData(this, 0, 39);
        if (AData.IsZero())
            AData = GetBuyPriceValue(1);
        return;
    case 59:
        AData = Currency();
        for (int i = 0; i < GetCount(); ++i)
            AData += ItemData(GetItems(i), I, 59);
        return;
    case 204: AData = GetLValue(4, I); return;
    case 205:
    case 206: {
        AData = Currency();
        // Rows with built-in identifiers show no quantity or price unless they carry quantity
        // data; user-defined rows skip this test.
        if (GetIdentNo() < kFirstUserIdent && !EcoFlagSet(efHASNATDATA))
            return;
        const Currency q = GetUValue(5, I);
        // Kind 205 is the quantity and 206 the price, the amount divided by that quantity. A zero
        // quantity is returned as the price, which avoids the division.
        AData = J == 205 ? q : (q.IsZero() ? q : EcoDivide(GetLValue(4, I), q));
        return;
    }
    default: break;
    }
    TCustomExpensesItem::GetData(AData, I, J);
}

QString TCustomMatExpensesItem::KindCaption(int J, int I)
{
    // In these views columns 44 to 46 share the captions of 4 to 6, so 46 becomes 6 and also gains
    // the price suffix below. In other views they have no caption and give an empty string.
    if (MaterialView(I) && J >= 44 && J <= 46)
        J -= 40;
    // Narrower than MaterialView: views 86 and 111 get the column remapping but keep the general
    // wording.
    const bool inShop = I == 23 || I == 84;
    QString caption;
    switch (J) {
    case 0: case 26: case 27: case 33: caption = QStringLiteral("Списано на производство"); break;
    case 1: case 34: {
        const TProjectType type = GetProjectType();
        caption = type == ptFact || type == ptEfficient || type == ptFactMP
                      ? QStringLiteral("Израсходовано на производство")
                      : QStringLiteral("Отпущено в производство");
        break;
    }
    case 4: caption = inShop ? QStringLiteral("Приобретено") : QStringLiteral("Затраты на приобретение"); break;
    case 5:
        caption = inShop ? QStringLiteral("Приобретено на производственные нужды") : QStringLiteral("Приобретено");
        break;
    case 6: caption = QStringLiteral("Приобретено"); break;
    case 10:
        caption = GetIsFact() ? QStringLiteral("Реализовано по балансовой стоимости") : QStringLiteral("Реализовано");
        break;
    case 11: caption = QStringLiteral("Реализовано на сторону"); break;
    case 12: caption = QStringLiteral("Реализовано"); break;
    case 37: case 38: case 287: case 297: caption = QStringLiteral("Остаток на конец периода"); break;
    case 40: case 41: case 42: caption = QStringLiteral("Поступило из собств. производства"); break;
    case 59: caption = QStringLiteral("Реализовано по балансовой стоимости"); break;
    case 267: case 277: caption = QStringLiteral("Остаток на начало периода"); break;
    default: return QString();
    }
    if (J == 6 || J == 12 || J == 27 || J == 42)
        caption += QStringLiteral(", Цена");
    return caption;
}

quint16 TCustomMatExpensesItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TCustomMatExpensesItem.GetInfo";
    if (Code == 190) {
        Dst.Ref<QString>(kPlace) = KindCaption(J, I);
        return Code;
    }
    if (Code == kInfoRowTitle) {
        QString title = GetName();
        // The caption goes in brackets only when there is one, so columns unknown to KindCaption
        // leave the plain name without an empty pair.
        if (MaterialView(I))
            if (const QString caption = KindCaption(J, I); !caption.isEmpty())
                title += QStringLiteral(" (") + caption.toLower() + QLatin1Char(')');
        Dst.Ref<QString>(kPlace) = title;
        return Code;
    }
    return TExpensesItem::GetInfo(Dst, Code, I, J);
}

// ---- TMaterialExpensesItem ---------------------------------------------------------------------------

TMaterialExpensesItem::TMaterialExpensesItem(TKvorHostObject *AOwner, int AFieldsCount)
    : TCustomMatExpensesItem(AOwner, AFieldsCount), FMasterList(std::make_unique<TMasterObject>(this))
{
}

TMaterialExpensesItem::~TMaterialExpensesItem() = default;

// Returns the first link with this master identifier, or null if there is none; callers must
// handle null.
TSlaveLinkedObject *TMaterialExpensesItem::GetMasterItems(qint16 AIdent)
{
    KVOR_ASSERT(FMasterList != nullptr, "TMaterialExpensesItem.GetMasterItems");
    for (int i = 0; i < FMasterList->GetCount(); ++i)
        if (auto *link = dynamic_cast<TSlaveLinkedObject *>(FMasterList->GetItems(i));
            link && link->GetMasterIdent() == AIdent)
            return link;
    return nullptr;
}

void TMaterialExpensesItem::MoveMasterObjects(TExpensesItem *Target)
{
    KVOR_ASSERT(Target != nullptr && Target->GetMasterList() != nullptr, "TMaterialExpensesItem.MoveMasterObjects");
    TMasterObject *target = Target->GetMasterList();
    // Walking from the end while inserting at the front keeps the order: A, B, C arrives as C,
    // then B C, then A B C. Going backwards also means a removal doesn't shift the links still to
    // be visited. Each link leaves the old list before it joins the new one, and its owner is then
    // switched to match.
    for (int i = FMasterList->GetCount() - 1; i >= 0; --i) {
        TKvorObject *link = FMasterList->GetItems(i);
        KVOR_ASSERT(dynamic_cast<TProductSlaveItem *>(link) != nullptr, "TMaterialExpensesItem.MoveMasterObjects");
        FMasterList->RemoveFromList(link);
        target->Insert(0, link);
        link->SetOwner(target);
    }
}

Currency TMaterialExpensesItem::GetSRValue(int I)
{
    // Plan rows, and rows below meINTOTAL, read the stored cost price, the figure CalcCostPrice
    // writes for rows without children. Index 0 is allowed; outside the range the result is zero.
    if (GetIsPlan() || GetInTotal() < meINTOTAL)
        return I >= 0 && I <= GetRange() ? GetCostData(crCostPrice, I) : Currency();
    return TExpensesItem::GetSRValue(I);
}

Currency TMaterialExpensesItem::GetNRValue(int I)
{
    if (GetInTotal() == meINTOTAL)
        return TExpensesItem::GetNRValue(I);
    if (GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TCustomEcoItem *>(GetItems(i)))
                sum += child->GetNRValue(I);
        return sum;
    }
    // For a row without children, each link's norm is multiplied by its product's quantity: 1.25 ×
    // 3 plus 0.5 × 4 gives 5.75. The sum stays in long double so that rounding happens once at the
    // end, not per product.
    long double sum = 0;
    planproducts::ForEachLink(FMasterList.get(), [&](TDependentItem *link) {
        TKvorItem *product = link->GetMasterItem();
        KVOR_ASSERT(product != nullptr, "TMaterialExpensesItem.GetNRValue");
        const Currency q = ItemData(product, I, kKindN);
        if (!q.IsZero())
            sum += (long double)link->GetValue(I, 131) * q.ToDouble();
    });
    // Currency is stored as a 64-bit integer of ten-thousandths, so 5.75 becomes 57500. The limit
    // sits just under the 64-bit maximum, and a result beyond it, or one that is not finite, comes
    // back as zero.
    const long double raw = sum * 10000.0L;
    return std::isfinite(raw) && std::fabs(raw) < 9.2e18L ? Currency::FromRaw(RoundHalfEvenToInt64(raw)) : Currency();
}

void TMaterialExpensesItem::CalcCostPrice(int FromIndex, int ToIndex)
{
    if (GetInTotal() == meINTOTAL || GetCount() > 0) {
        TExpensesItem::CalcCostPrice(FromIndex, ToIndex);
        return;
    }
    // A sum that is no storable number leaves its period as it was.
    const auto parts = NormsCostParts(FMasterList.get(), FromIndex, ToIndex, kKindSRounded, false);
    // The parts are counted from FromIndex, so parts[0] belongs to that period and not to period
    // 0.
    for (int t = FromIndex; t <= ToIndex; ++t)
        if (const auto &part = parts[t - FromIndex])
            SetCostData(crCostPrice, t, *part);
}

// Turns the norms on the product links into quantity, price and money for each period. By cost,
// the norm sum is money: 600 at a plan price of 20 gives quantity 30, while a fact row keeps its
// quantity and derives the price. Otherwise the sum is a quantity, and either price or money is
// derived from it.
void TMaterialExpensesItem::CalcByNorms(int FromIndex, int ToIndex)
{
    // A row in use with no links has no norms to calculate from, so its existing figures are kept
    // and not overwritten with zeros.
    if (FMasterList->GetCount() == 0 && GetInUse())
        return;
    FromIndex = std::max(FromIndex, 1);
    // Evaluation must precede the summing below, which reads the same links over the same periods.
    FMasterList->Evaluate(FromIndex, ToIndex);
    const bool byCost = GetIsNormByCost();
    const bool wip = GetIsPlan() && GetNZPCalculation();
    const matres::TNormSums sums = matres::NormSums(FMasterList.get(), FromIndex, ToIndex, byCost, wip);
    RunInUpdate([&] {
        for (int t = FromIndex; t <= ToIndex; ++t) {
            const size_t at = size_t(t - FromIndex);
            if (byCost) {
                const Currency s = sums.Main[at];
                SetSValue(t, s);
                if (GetIsFact())
                    SetCValue(t, EcoDivide(s, GetNValue(t)));
                else
                    SetNValue(t, EcoDivide(s, GetPurePriceValue(t)));
            } else {
                const Currency q = sums.Main[at];
                SetNValue(t, q);
                const int factor = GetCurrentFactor();
                // Money is the fixed side when a factor is set or no price is known yet: cost 600
                // over quantity 30 gives price 20. Otherwise the price is kept and money follows
                // as price times quantity.
                if (factor != 0 || GetCValue(t).IsZero()) {
                    if (!q.IsZero())
                        SetCValue(t, EcoDivide(GetPureCostValue(t), q));
                    else
                        SetData(Currency(), t, factor == 1 ? 0 : factor);
                } else {
                    SetSValue(t, EcoMultiply(GetPurePriceValue(t), q));
                }
                if (wip)
                    SetData(sums.Quantities[at], t, kKindN);
            }
            if (wip)
                SetData(sums.Money[at], t, kKindSAlias14);
        }
    });
    // The list loses its modified mark only for fact rows or when the run reached the last period.
    // A plan run that stops earlier keeps the mark, since later periods were not recalculated.
    if (GetIsFact() || ToIndex == GetRange())
        FMasterList->SetModified(false);
}

void TMaterialExpensesItem::Reorder(int &Index)
{
    TCustomMatExpensesItem::Reorder(Index);
    if (GetInTotal() >= meINTOTAL)
        return;
    // Links are numbered from zero with their own counter, so they use up none of the numbers in
    // the caller's Index.
    int own = 0;
    for (int i = 0; i < FMasterList->GetCount(); ++i)
        if (TKvorObject *link = FMasterList->GetItems(i))
            link->Reorder(own);
}

void TMaterialExpensesItem::CloneMasterItems(TKvorItem *Target)
{
    auto *target = dynamic_cast<TMaterialExpensesItem *>(Target);
    KVOR_ASSERT(target != nullptr, "CloneMasterItems");
    // Rows with children and rows at meINTOTAL take their figures from elsewhere, so no norms are
    // copied for them.
    if (GetCount() > 0 || GetInTotal() == meINTOTAL)
        return;
    CloneNormsInto(FMasterList.get(), target, target->GetMasterList(), true);
}

void TMaterialExpensesItem::CloneItemTo(TKvorItem *Target)
{
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    AskParam(&record);
    Target->CreateParam(&record);
    // The target is set up from the record first, then receives the norms and finally the period
    // values. Below meINTOTAL the target must be a TMaterialExpensesItem, or the assertion in
    // CloneMasterItems fails.
    if (GetInTotal() < meINTOTAL)
        CloneMasterItems(Target);
    CopyPeriodsInto(this, Target);
}

void TMaterialExpensesItem::Init(void *P)
{
    TCustomExpensesItem::Init(P);
    SetOnEvaluate(nullptr);
    if (GetCount() > 0 || GetInTotal() > meFOREACH)
        return;
    KVOR_ASSERT(FMasterList != nullptr, "TMaterialExpensesItem.Init");
    // Links are generated from the gain item's products only when the list is empty, no parameter
    // was passed, and the project is new or the row not in use. Links that already exist are
    // therefore never duplicated here; for a row in use they are initialised instead.
    if ((GetIsNewProject() || !GetInUse()) && FMasterList->GetCount() == 0 && P == nullptr) {
        if (auto *products = dynamic_cast<TKvorItem *>(GetGainItem()))
            MakeSlaveList(products, FMasterList.get(), true);
    } else if (GetInUse()) {
        FMasterList->Init(nullptr);
    }
}

void TMaterialExpensesItem::SaveHeadToStream(TStream &Stream)
{
    TCustomMatExpensesItem::SaveHeadToStream(Stream);
    // The links follow directly after the inherited head, and LoadHeadFromStream reads in the same
    // order; changing one side alone would make saved data unreadable.
    FMasterList->SaveToStream(Stream);
}

void TMaterialExpensesItem::LoadHeadFromStream(TStream &Stream)
{
    TCustomMatExpensesItem::LoadHeadFromStream(Stream);
    RunInUpdate([&] { FMasterList->LoadFromStream(Stream); });
}
