#pragma once
// The fixed asset rows of the benchmarks: the machinery group (funds group,
// ident 200) and the assets under it, numbered from ident 201 on.

#include "assets/FundsItems.h"
#include "core/KvorTypes.h"

#include <QString>

namespace AssetBuilders {

inline constexpr qint16 kMachineryIdent = 200;

// The machinery group row of Funds, created and not yet linked.
inline TSubTotalFundsItem *NewMachineryGroup(TKvorHostObject *Funds)
{
    auto *group = new TSubTotalFundsItem(Funds);
    TFundsItemCreateStruct g;
    KvorInitFundsItemCreateStruct(&g);
    g.ItemGroupNo = kFundsGroup;
    g.ItemIdentNo = kMachineryIdent;
    g.ItemName = QStringLiteral("Машины и оборудование");
    g.ItemFlags = kFundsGroupRow | kFundsFixedAsset | kFundsDepreciable;
    g.ItemParentGroupNo = kFundsGroup;
    group->CreateParam(&g);
    return group;
}

// The asset K (0-based) of Funds, a depreciable fixed asset of the main work
// in group GroupNo under the group row ParentIdentNo, created and not yet
// linked.
template <class Row>
Row *NewAssetRow(TKvorHostObject *Funds, qint16 GroupNo, qint16 ParentIdentNo, int K)
{
    auto *row = new Row(Funds);
    TFundsItemCreateStruct r;
    KvorInitFundsItemCreateStruct(&r);
    r.ItemGroupNo = GroupNo;
    r.ItemIdentNo = qint16(201 + K);
    r.ItemName = QStringLiteral("Объект %1").arg(K + 1);
    r.ItemFlags = kFundsFixedAsset | kFundsDepreciable;
    r.ItemOptions = TItemOptions{pioMainWork};
    r.ItemParentGroupNo = kFundsGroup;
    r.ItemParentIdentNo = ParentIdentNo;
    r.ItemOrder = K + 1;
    row->CreateParam(&r);
    return row;
}

} // namespace AssetBuilders
