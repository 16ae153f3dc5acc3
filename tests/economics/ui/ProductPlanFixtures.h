#pragma once
// A plan of production with a small product tree in family 20: the revenue
// total (1, 0) and products made under it with the product create record,
// each with its default customer, as the product windows and dialogs see it.
//
//   ProductPlan p;                            // plan production, monthly, 11 periods
//   auto *a = p.Product(301, u"Стол"_s);      // under the total
//   auto *b = p.Product(302, u"Стул"_s, a);   // under a

#include "common/EcoFixtures.h"
#include "economics/CustomerItems.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"
#include "partners/PartnersClasses.h"

#include <QString>

inline TVariantRecipe ProductRecipe(TCalcType EntType = etPRODUCTION, bool IsFact = false)
{
    TVariantRecipe recipe = EcoRecipe(IsFact ? Fact : Plan, EntType);
    recipe.ScaleValue = 1;
    return recipe;
}

// A plan product made under Parent in the product family with the product create record.
inline TPlanProductItem *AddPlanProduct(TKvorHostObject *Family, TKvorItem *Parent, qint16 Ident, const QString &Name,
                                        qint16 Unit = -1)
{
    auto *row = new TPlanProductItem(Family);
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemFlags = TEcoFlags{efHASNATDATA};
    record.ItemUnitCode = Unit;
    record.ItemNDSRate = Currency::FromRaw(180000);
    record.ItemParentGroupNo = Parent->GetGroupNo();
    record.ItemParentIdentNo = Parent->GetIdentNo();
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetParent(Parent);
    row->Init(nullptr);
    return row;
}

struct ProductPlan {
    explicit ProductPlan(TVariantRecipe Recipe = ProductRecipe())
        : v((RegisterPartnerClasses(), Recipe))
    {
        family = dynamic_cast<TProductFamily *>(v.Family(20));
        root = v.Row<TTotalGainItem>(20, 1, 0, {efTOTAL});
        root->SetName(QStringLiteral("Продукция, всего"));
        v.Link();
    }
    TPlanProductItem *Product(qint16 Ident, const QString &Name, TKvorItem *Parent = nullptr, qint16 Unit = -1)
    {
        return AddPlanProduct(family, Parent ? Parent : root, Ident, Name, Unit);
    }

    EcoVariant v;
    TProductFamily *family = nullptr;
    TTotalGainItem *root = nullptr;
};
