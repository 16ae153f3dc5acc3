/*
 * Keeps two computed rows, the margin and the purchase cost, beside the goods tree that the base
 * revenue family manages. Parse creates them, and Evaluate fills them from the root once the base
 * family has evaluated. FindItemWord answers their numbers itself, because the item list does not
 * hold them. On destruction the trade costs drop their hold on the root before the two rows go.
 */
#include "reported/FactGoodsFamily.h"

#include "core/Exceptions.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "economics/OneDataItems.h"
#include "reported/FactGoodsItems.h"
#include "reported/FactTradeFamily.h"

#include <algorithm>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFactGoodsFamily, TFactGainFamily)

namespace {
// TFactGoodsItem::GetData answers the same kinds: 50 is the purchase value, 51 the sales less that
// value. Both places must change together.
constexpr int kKindPurchaseCost = 50;
constexpr int kKindMargin = 51;
} // namespace

TFactGoodsFamily::TFactGoodsFamily(TKvorHostObject *AOwner) : TFactGainFamily(AOwner, eco::kTradeFamily) {}

TFactGoodsFamily::~TFactGoodsFamily()
{
    // The reported costs of a trader sum the goods rows: they forget them
    // while the variant can still be searched.
    try {
        if (Owner())
            if (auto *costs = dynamic_cast<TFactTradeFamily *>(SearchObject(eco::kFactCostsFamily, 0, 0)))
                costs->ForgetGoods(FRootItem);
    } catch (const Exception &) {
        // A variant that cannot be searched any more holds nothing to forget.
    }
    FBuyGoods.reset();
    FGoods.reset();
}

void TFactGoodsFamily::Parse()
{
    RunInUpdate([&] {
        TFactGainFamily::Parse();
        const auto make = [&](std::unique_ptr<TOneDataEcoItem> &Row, qint16 Group, qint16 Ident, const QString &Name,
                              TEcoFlags Flags) {
            // Parse may run again: a row that exists is kept, so pointers handed out by Margin and
            // BuyGoods stay valid.
            if (Row)
                return;
            Row = std::make_unique<TOneDataEcoItem>(this);
            // Outside the list the row is held by its unique_ptr alone.
            RemoveItemFromList(Row.get());
            Row->SetName(Name);
            Row->SetGroupNo(Group);
            Row->SetIdentNo(Ident);
            Row->SetEcoFlags(Flags, true);
        };
        make(FGoods, 1, 2, u"Торговая надбавка"_s, TEcoFlags{efTOTAL});
        make(FBuyGoods, 6, 5, u"Закупочная стоимость реализованных товаров"_s,
             TEcoFlags{efTOTAL, efNOEDIT, efONLYCOST});
    });
}

void TFactGoodsFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    TFactGainFamily::Evaluate(FromIndex, ToIndex);
    KVOR_ASSERT(FRootItem && FGoods && FBuyGoods, "TFactGoodsFamily.Evaluate");
    FGoods->RunInUpdate([&] {
        FBuyGoods->RunInUpdate([&] {
            // Period 0 is skipped even when the run starts there. With sales of 100 and a purchase
            // value of 70, the margin row gets 30 and the cost row 70.
            for (int p = std::max(FromIndex, 1); p <= std::min(ToIndex, GetRange()); ++p) {
                Currency margin, cost;
                FRootItem->GetData(margin, p, kKindMargin);
                FRootItem->GetData(cost, p, kKindPurchaseCost);
                FGoods->SetSValue(p, margin);
                FBuyGoods->SetSValue(p, cost);
            }
        });
    });
}

TKvorItem *TFactGoodsFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (AGroupNo == 1 && AIdentNo == 2 && FGoods)
        return FGoods.get();
    if (AGroupNo == 6 && AIdentNo == 5 && FBuyGoods)
        return FBuyGoods.get();
    return TFactGainFamily::FindItemWord(AGroupNo, AIdentNo);
}
