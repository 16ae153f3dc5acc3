/*
 * Evaluates, edits and merges reported goods rows. A row without children carries a stock from
 * period to period, while a group adds up its direct children, with or without quantities. Init
 * gives a childless row its evaluator, and SetSumEvaluator chooses between the two group
 * evaluators. Setters derive the matching price or value only for edits from outside, so
 * evaluators and record loading can store figures without setting off further changes. JoinTo
 * carries a row into another variant period by period, through AskData here and AssignData there.
 */
#include "reported/FactGoodsItems.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "economics/FactEcoItems.h"
#include "economics/FactProductItems.h"
#include "shell/ProjectOptions.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFactGoodsItem, TCustomGoodsItem)

namespace {

// These numbers name the field for Store and also index the values array in EvaluateGroup, so the
// order here and there must agree.
enum : int { kS = 0, kN = 1, kC = 2, kBS = 3, kBN = 4, kBC = 5, kGR = 6, kGL = 7 };
// Set on a group whose quantities are summed. Without it RecalcGoodsRest leaves the group's stock
// alone and GetData gives no purchase price for it.
constexpr quint32 kSumsQuantities = 0x4000000;

std::vector<TCustomGoodsItem *> FactGoodsChildren(TKvorItem *Item)
{
    // An item counts only if its parent is this very row, so totals are built from direct
    // children.
    std::vector<TCustomGoodsItem *> rows;
    for (int i = 0; i < Item->GetCount(); ++i)
        if (auto *row = dynamic_cast<TCustomGoodsItem *>(Item->GetItems(i)); row && row->GetParent() == Item)
            rows.push_back(row);
    return rows;
}

// The purchase value over the sale quantity of a look-up step, 0 without sales.
Currency StepPurchasePrice(TKvorItem *Row, int I)
{
    const Currency sold = Row->GetUValue(1, I);
    if (sold.IsZero())
        return Currency();
    // Dividing one raw amount by another cancels the scale, so it is multiplied back in: 150 over
    // 3 units must come out as the raw form of 50.
    const long double q = static_cast<long double>(Row->GetLValue(4, I).Raw()) * Currency::kScale /
                          static_cast<long double>(sold.Raw());
    // A quotient that is not finite or would not fit the 64-bit raw amount gives 0 instead of
    // overflowing in the rounding.
    return std::isfinite(q) && std::fabs(q) < 9.2e18L ? Currency::FromRaw(qint64(std::llroundl(q))) : Currency();
}

} // namespace

// ---- stock ---------------------------------------------------------------------------------------

bool TFactGoodsItem::NeedRestAutoCalc()
{
    // A row without an owner has no options to ask, so only FRecalc can switch the automatic stock
    // on for it.
    TKvorObject *family = Owner();
    return (family && family->GetAddOptions().Contains(ProjectOptions::OldFileP)) || FRecalc;
}

void TFactGoodsItem::RecalcGoodsRest(int T0, int T2)
{
    KVOR_ASSERT(T0 >= 1 && T2 <= GetRange(), "TFactGoodsItem.RecalcGoodsRest");
    if (GetCount() == 0) {
        FRecalc = true;
        try {
            Evaluate(T0, T2);
        } catch (...) {
            // The flag must fall on failure too, otherwise the row would go on behaving as if
            // option 112 were set.
            FRecalc = false;
            throw;
        }
        FRecalc = false;
        return;
    }
    if (!FlagSet(kSumsQuantities))
        return;
    RunInUpdate([&] {
        // A group's stock is built from its own totals, not from its children's stocks. With 10
        // before, 5 bought, 1 lost and 6 sold it becomes 8. Periods go upwards because each reads
        // the stock just stored for the one before.
        for (int p = T0; p <= T2; ++p)
            Store(p, kGR, GetBNValue(p) + GetGRValue(p - 1) - (GetGLValue(p) + GetNValue(p)));
    });
}

// Evaluator of a row without children. From an opening stock of 20, purchases of 30, sales of 25
// and losses of 1 leave 24, which the next period starts from. A run starting at period 0 is
// carried out even if it stops short of the last period.
void TFactGoodsItem::FactOneGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TFactGoodsItem *>(Item);
    KVOR_ASSERT(row != nullptr, "FactOneGoodsEvaluate");
    ToIndex = std::min(ToIndex, row->GetRange());
    if (ToIndex < FromIndex)
        return;
    // While stocks are recomputed automatically (option 112, or the recalculate
    // command running) a run that stops short of the last period leaves them:
    // a stock carries into every later period, so the run that reaches the last
    // period recomputes the row whole. Without the option every run recomputes
    // the stock of its own periods, and later periods keep theirs.
    if (row->NeedRestAutoCalc() && FromIndex != 0 && ToIndex != row->GetRange())
        return;
    // The opening stock in period 0 is an input: it is read for period 1 but not computed here.
    FromIndex = std::max(FromIndex, 1);
    row->ClearErrorsIn(FromIndex, ToIndex);
    for (int p = FromIndex; p <= ToIndex; ++p)
        row->Store(p, kGR,
                   row->GetGRValue(p - 1) + row->GetBNValue(p) - row->GetNValue(p) - row->GetGLValue(p));
}

// Shared body of both group evaluators. Children are evaluated before their figures are read, so
// nested groups are totalled from the bottom up.
void TFactGoodsItem::EvaluateGroup(TKvorItem *Item, int FromIndex, int ToIndex, bool Quantities)
{
    auto *group = dynamic_cast<TFactGoodsItem *>(Item);
    KVOR_ASSERT(group != nullptr, "FactGoodsEvaluate");
    const std::vector<TCustomGoodsItem *> rows = FactGoodsChildren(group);
    // A child without children of its own that is unmodified keeps its figures, unless the group
    // is in use.
    for (TCustomGoodsItem *child : rows)
        if (child->GetCount() > 0 || child->GetModified() || group->GetInUse())
            child->Evaluate(FromIndex, ToIndex);
    ToIndex = std::min(ToIndex, group->GetRange());
    // The opening stock is totalled only when the run starts at period 0. Without quantities it is
    // stored as zero.
    if (FromIndex <= 0) {
        Currency opening;
        if (Quantities)
            for (TCustomGoodsItem *child : rows)
                opening += child->GetGRValue(0);
        group->Store(0, kGR, opening);
        FromIndex = 1;
    }
    for (int p = FromIndex; p <= ToIndex; ++p) {
        Currency s, n, bs, bn, gr, gl;
        for (TCustomGoodsItem *child : rows) {
            s += child->GetSValue(p);
            bs += child->GetBSValue(p);
            if (Quantities) {
                n += child->GetNValue(p);
                bn += child->GetBNValue(p);
                gr += child->GetGRValue(p);
                gl += child->GetGLValue(p);
            }
        }
        // The purchase price is over the quantity sold, as a kind of goods keeps it.
        const Currency values[] = {s, n, EcoDivide(s, n), bs, bn, EcoDivide(bs, n), gr, gl};
        // Without quantities only the sales and purchase values are kept and the other fields are
        // set to zero, which clears totals left from a run that did sum them. With them, sales of
        // 300 and purchases worth 200 over 10 units sold give prices of 30 and 20.
        for (int f = kS; f <= kGL; ++f)
            group->Store(p, f, Quantities || f == kS || f == kBS ? values[f] : Currency());
    }
}

void TFactGoodsItem::FactGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    EvaluateGroup(Item, FromIndex, ToIndex, true);
}

void TFactGoodsItem::TotalFactGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    EvaluateGroup(Item, FromIndex, ToIndex, false);
}

void TFactGoodsItem::SetSumEvaluator(bool Enable)
{
    // Only the evaluator is exchanged; the stored totals stay as they are until the next
    // evaluation.
    SetOnEvaluate(Enable ? TEvaluateProc(FactGoodsEvaluate) : TEvaluateProc(TotalFactGoodsEvaluate));
}

void TFactGoodsItem::Init(void *P)
{
    FRecalc = false;
    // A childless row does not go through the base Init. Its first evaluation covers the periods
    // up to the last one, so the automatic stock rule does not cut it short.
    if (GetCount() == 0) {
        SetOnEvaluate(FactOneGoodsEvaluate);
        if (!GetInUse())
            Evaluate(1, GetRange());
        return;
    }
    TCustomGoodsItem::Init(P);
    if (!GetInUse())
        ClearErrorsIn(1, GetRange());
}

// ---- setters -------------------------------------------------------------------------------------

void TFactGoodsItem::SetSValue(int I, Currency Value)
{
    if (!InRange(I))
        return;
    const bool outside = EditFromOutside();
    if (!Store(I, kS, Value) || !outside)
        return;
    // The quantity is held and the price follows: 500 for 20 units gives 25.
    Store(I, kC, EcoDivide(Value, GetNValue(I)));
    // The stock does not depend on the sales value, so the parent is marked, whose totals take it
    // in.
    if (FParent)
        FParent->SetModified(true);
}

void TFactGoodsItem::SetBSValue(int I, Currency Value)
{
    if (!InRange(I))
        return;
    const bool outside = EditFromOutside();
    if (!Store(I, kBS, Value) || !outside)
        return;
    // The purchase price is over the quantity sold: the purchase value is
    // the cost of the goods sold.
    Store(I, kBC, EcoDivide(Value, GetNValue(I)));
    SetModified(true);
}

void TFactGoodsItem::SetBCValue(int I, Currency Value)
{
    if (!InRange(I))
        return;
    const bool outside = EditFromOutside();
    if (!Store(I, kBC, Value) || !outside)
        return;
    // The reverse of SetBSValue: a price of 12 with 20 units sold makes the purchase value 240.
    Store(I, kBS, EcoMultiply(Value, GetNValue(I)));
    SetModified(true);
}

void TFactGoodsItem::SetGRValue(int I, Currency Value)
{
    if (!InStockRange(I))
        return;
    // Period 0 is accepted here, unlike in the value setters. A later stock typed while stocks are
    // automatic does not mark the row as modified, but the opening stock does, since the later
    // ones build on it.
    const bool outside = EditFromOutside();
    if (Store(I, kGR, Value) && outside && !(NeedRestAutoCalc() && I > 0))
        SetModified(true);
}

void TFactGoodsItem::RecalcByNValue(int I, Currency N)
{
    // With factor 0 the prices are held and the values follow; otherwise the values are held and
    // the prices follow. For 10 units at 5 changed to 20 units, the sales value becomes 100 in the
    // first case, and in the second it stays 50 while the price falls to 2.5.
    if (GetCurrentFactor() == 0) {
        Store(I, kS, EcoMultiply(N, GetCValue(I)));
        Store(I, kBS, EcoMultiply(N, GetBCValue(I)));
    } else {
        Store(I, kC, EcoDivide(GetSValue(I), N));
        Store(I, kBC, EcoDivide(GetBSValue(I), N));
    }
    // The quantity sold enters the stock, so the row itself needs evaluating, not just its parent.
    SetModified(true);
}

void TFactGoodsItem::RecalcByCValue(int I, Currency C)
{
    // Works from the stored quantity, and a zero price clears the sales value.
    Store(I, kS, C.IsZero() ? Currency() : EcoMultiply(C, GetNValue(I)));
    if (FParent)
        FParent->SetModified(true);
}

// ---- questions -----------------------------------------------------------------------------------

Currency TFactGoodsItem::GetSRValue(int I)
{
    // Setters, totals and period records use the plain GetSValue; this reading and the next two
    // pass through DenominatedValue instead.
    return DenominatedValue(this, I, GetSValue(I));
}

Currency TFactGoodsItem::GetCRValue(int I)
{
    return DenominatedValue(this, I, GetCValue(I));
}

Currency TFactGoodsItem::GetGoodsSumValue(int I)
{
    return DenominatedValue(this, I, GetBSValue(I));
}

void TFactGoodsItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 50: AData = GetBSValue(I); return;
    case 51: AData = GetSValue(I) - GetBSValue(I); return;
    case 206:
    case 248:
        // Groups of goods whose quantities are not summed leave the caller's value.
        if (GetCount() == 0 || FlagSet(kSumsQuantities))
            AData = StepPurchasePrice(this, I);
        return;
    default: TCustomGoodsItem::GetData(AData, I, J);
    }
}

bool TFactGoodsItem::PlanCaption(int I, int J, QString &Caption)
{
    // Stays -1 for table codes not captioned here, and the answer is then false. Code 370 folds J
    // by 200, so 203 becomes kind 3, a purchase caption.
    int kind = -1;
    if (I == 370)
        kind = J % 200;
    else if (I == 372)
        kind = J;
    if (kind < 0)
        return false;
    // Row number 0 gets the section's captions instead of its own name. For other rows kind 1
    // yields an empty caption, which still counts as answered.
    if (GetIdentNo() == 0)
        Caption = kind <= 2 ? u"Выручка от реализации"_s : u"Закупочная стоимость реализованных товаров"_s;
    else if (kind == 0 || kind == 2)
        Caption = GetName() + u" (продажа)"_s;
    else if (kind > 2)
        Caption = GetName() + u" (закупка)"_s;
    else
        Caption.clear();
    return true;
}

// ---- period records ------------------------------------------------------------------------------

void TFactGoodsItem::AssignData(void *P)
{
    // Records come from files too: a record of another kind or a date
    // outside the variant is refused, never read.
    auto *r = CreateStructAs<TGoodsItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TFactGoodsItem.AssignData");
    const int p = IndexOfDate(r->Date);
    KVOR_ASSERT(InStockRange(p), "TFactGoodsItem.AssignData");
    const bool outside = EditFromOutside();
    RunInUpdate([&] {
        // Period 0 has an opening stock and nothing else. Prices and values are stored as the
        // record gives them, without deriving one from the other.
        if (p > 0) {
            Store(p, kN, r->N);
            Store(p, kC, r->C);
            Store(p, kS, r->S);
            Store(p, kBN, r->BN);
            Store(p, kBC, r->BC);
            Store(p, kBS, r->BS);
            Store(p, kGL, r->GL);
        }
        Store(p, kGR, r->GR);
    });
    // Marked once after the whole record is in, and not at all while the row is updating or being
    // read.
    if (outside)
        SetModified(true);
}

void TFactGoodsItem::AskData(void *P)
{
    auto *r = CreateStructAs<TGoodsItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    // A record of another kind is passed to the base class here, whereas AssignData refuses it.
    if (!r) {
        TCustomGoodsItem::AskData(P);
        return;
    }
    const int p = IndexOfDate(r->Date);
    KVOR_ASSERT(InStockRange(p), "TFactGoodsItem.AskData");
    // For period 0 the record carries the stock alone, with the other figures zeroed so that
    // nothing of the caller's remains in them.
    const bool period = p > 0;
    r->S = period ? GetSValue(p) : Currency();
    r->N = period ? GetNValue(p) : Currency();
    r->C = period ? GetCValue(p) : Currency();
    r->BS = period ? GetBSValue(p) : Currency();
    r->BN = period ? GetBNValue(p) : Currency();
    r->BC = period ? GetBCValue(p) : Currency();
    r->GL = period ? GetGLValue(p) : Currency();
    r->GR = GetGRValue(p);
    r->NDS = Currency();
}

// ---- union of variants ---------------------------------------------------------------------------

void TFactGoodsItem::JoinTo(TJoinStruct *P)
{
    const TDatedJoinStruct *join = DatedJoinRecord(P);
    auto *dest = join ? dynamic_cast<TFactGoodsItem *>(join->Dest) : nullptr;
    KVOR_ASSERT(dest != nullptr, "TFactGoodsItem.JoinTo");
    // A destination that already has a code keeps its code and goods id, so the first row to bring
    // one decides.
    if (dest->GetCharCode().isEmpty() && !GetCharCode().isEmpty()) {
        dest->FGoodsId = FGoodsId;
        dest->SetCharCode(GetCharCode());
    }
    // Zero means no conversion. Groups are not converted, only rows without children.
    const double factor = GetCount() == 0 ? JoinUnitFactor(this, dest) : 0.0;
    const auto scaled = [factor](Currency Q) { return factor != 0.0 ? Q * factor : Q; };
    for (TDateTime date : join->Dates) {
        const int mine = IndexOfDate(date);
        const int d = dest->IndexOfDate(date);
        // Dates that do not fall in a proper period of both variants are passed over.
        if (mine < 1 || mine > GetRange() || d < 1 || d > dest->GetRange())
            continue;
        TGoodsItemDataStruct record;
        KvorInitGoodsItemDataStruct(&record);
        record.Date = date;
        AskData(static_cast<TKvorCreateStruct *>(&record));
        if (factor != 0.0) {
            record.N = scaled(record.N);
            record.BN = scaled(record.BN);
            record.GL = scaled(record.GL);
            record.GR = scaled(record.GR);
            // Money is not converted, so prices must be derived anew: 2 units worth 6000 with a
            // factor of 1000 become 2000 units at 3.
            record.C = EcoDivide(record.S, record.N);
            record.BC = EcoDivide(record.BS, record.N);
        }
        // The destination's figures for the period are replaced, not added to.
        dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
        // The opening stock of the union's first period, and every stock the union keeps typed.
        if (d == 1 || !dest->NeedRestAutoCalc()) {
            // The earlier period is matched by date, because the two variants may number it
            // differently. For d = 1 this is the destination's opening stock.
            const int e = IndexOfDate(dest->GetDate(d - 1));
            if (e >= 0 && e <= GetRange())
                dest->Store(d - 1, kGR, scaled(GetGRValue(e)));
        }
    }
    SetImportIdentNo(dest->GetIdentNo());
}
