/*
 * Answers value requests for one-value cost rows, working out the VAT-bearing part on demand from
 * flags and children and leaving other data kinds to the base class. Init chooses whether a row
 * sums its children, and loading an old plan sets the flag from which that part is worked out. The
 * reported row differs only in how it reads the value of a period.
 */
#include "reported/OneDataCostItems.h"

#include "core/StreamFormat.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/FactEcoItems.h"

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TOneDataCostItem, TOneDataEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TFactOneDataCostItem, TOneDataCostItem)

namespace {
constexpr int kKindVatBearing = 72;
}

void TOneDataCostItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (EcoFlagSet(efDELETED))
        return;
    if (J != kKindVatBearing) {
        TOneDataEcoItem::GetData(AData, I, J);
        return;
    }
    // The flag settles the whole row, so the children are not asked.
    if (EcoFlagSet(efHASNDS)) {
        AData = GetSValue(I);
        return;
    }
    if (GetCount() == 0 || EcoFlagSet(efNONDS))
        return;
    // A row with neither flag is mixed: children of 100 with efHASNDS and 50 with efNONDS give
    // 100.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
            child && !child->EcoFlagSet(efDELETED) && !child->EcoFlagSet(efSALARY) && !child->EcoFlagSet(efTAX)) {
            Currency part;
            child->GetData(part, I, kKindVatBearing);
            AData += part;
        }
}

TVarExpenses TOneDataCostItem::DoGetInTotal()
{
    const TCalcType kind = GetEntType();
    return kind == etPRODUCTION || kind == etSERVICE || kind == etAGRO ? meINTOTAL : veNONE;
}

void TOneDataCostItem::LoadHeadFromStream(TStream &Stream)
{
    // The checks below need the head already read. The flag is then set through the base class, so
    // the children are left alone.
    TOneDataEcoItem::LoadHeadFromStream(Stream);
    // Older plans kept no VAT mark on their other costs: every such cost bore VAT.
    if (ReadingFormatVersion() <= 30 && GetIsPlan() && GetGroupNo() == 4 && GetIdentNo() != 0 &&
        !EcoFlagSet(efSALARY) && !EcoFlagSet(efTAX) && !EcoFlagSet(efNONDS))
        TOneDataEcoItem::SetEcoFlags(TEcoFlags{efHASNDS}, true);
}

void TOneDataCostItem::Init(void *)
{
    SetOnEvaluate(GetCount() > 0 ? EcoSumEvaluate : nullptr);
}

void TOneDataCostItem::SetEcoFlags(const TEcoFlags &Value, bool Enable)
{
    PassVatFlagDown(this, Value, Enable);
    TOneDataEcoItem::SetEcoFlags(Value, Enable);
}

Currency TFactOneDataCostItem::GetSRValue(int I)
{
    return DenominatedValue(this, I, GetSValue(I));
}
