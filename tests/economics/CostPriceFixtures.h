#pragma once
// A plan with a product tree in family 20 (root (1, 0), leaves (1, 301),
// (1, 302), ...) and the expense and material rows of family 21 that take
// their norms from it:
//
//   CostPlan p;                                   // production plan, monthly
//   auto *row = p.VarRow(300, meFORUNIT);         // under (2, 0), one norm per product
//   p.Sell(301, 1, 100, 2500);                    // N and S of a product in a period

#include "common/EcoFixtures.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/ProductItems.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"

#include <initializer_list>

class CostPlan
{
public:
    explicit CostPlan(TCalcType EntType = etPRODUCTION, std::initializer_list<qint16> Products = {301, 302})
        : v(Plan, EntType)
    {
        root = Product(0, nullptr);
        for (qint16 ident : Products)
            Product(ident, root);
        varCost = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL});
        v.Link();
    }

    TProductItem *Product(qint16 Ident, TKvorItem *Parent)
    {
        auto *row = new TProductItem(v.Family(20));
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = Ident;
        record.ItemName = QStringLiteral("Изделие %1").arg(Ident);
        record.ItemEcoFlags.Include(efHASNATDATA);
        if (Parent) {
            record.ItemParentGroupNo = 1;
            record.ItemParentIdentNo = Parent->GetIdentNo();
        }
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        if (Parent)
            row->SetParent(Parent);
        return row;
    }
    TProductItem *ProductRow(qint16 Ident) const { return v.Find<TProductItem>(20, 1, Ident); }

    // A variable expense row under (2, 0) with its own mode: made as a
    // total and switched to Mode, which gives a norm per leaf product.
    TVarExpenseItem *VarRow(qint16 Ident, TVarExpenses Mode)
    {
        auto *row = v.Row<TVarExpenseItem>(21, 2, Ident, {efLOCALTUNING}, varCost);
        row->SetInTotal(meINTOTAL);
        row->Init(nullptr);
        row->SetInTotal(Mode);
        return row;
    }

    // Sold quantity, revenue and produced quantity of a product in period T, stored as they are.
    void Sell(qint16 Ident, int T, double N, double S, double PN = 0)
    {
        TProductItem *row = ProductRow(Ident);
        row->RunInUpdate([&] {
            row->SetNValue(T, Cur(N));
            row->SetSValue(T, Cur(S));
            row->SetPNValue(T, Cur(PN));
        });
    }

    static TProductSlaveItem *Norm(TMasterObject *List, qint16 Product)
    {
        for (int i = 0; List && i < List->GetCount(); ++i)
            if (auto *link = dynamic_cast<TProductSlaveItem *>(List->GetItems(i));
                link && link->GetMasterIdent() == Product)
                return link;
        return nullptr;
    }

    EcoVariant v;
    TProductItem *root = nullptr;
    TExpensesItem *varCost = nullptr;
};
