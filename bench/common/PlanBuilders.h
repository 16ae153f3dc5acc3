#pragma once
// Builders of a large monthly production plan made from the shipped
// production template, as the window benchmarks use it: products with their
// quantities and prices, variable expense rows and material rows with a norm
// for every product, fixed assets bought and put into service, and loans
// with their schedules; and the evaluations the benchmarks set an edit
// beside. Typing into the plan's windows is in PlanTyping.h, so that a
// benchmark of the model alone needs no widgets.

#include "common/AssetBuilders.h"

#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "core/DateSerials.h"
#include "core/KvorTypes.h"
#include "economics/CostItems.h"
#include "economics/CustomerItems.h"
#include "economics/MatResourceItems.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"
#include "economics/ProductSlaveItems.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/VarExpenses.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"

#include <algorithm>
#include <functional>

namespace PlanBuilders {

// A monthly production plan of 120 periods from the production template.
inline TProject *NewProductionPlan(TProjectManager *Manager)
{
    TProjectCreateStruct record;
    KvorInitProjectCreateStruct(&record);
    record.PrjEntType = etPRODUCTION;
    record.PrjIsFact = 0;
    record.PrjProjectType = ptPlan;
    record.PrjTimeType = ttMONTH;
    record.PrjFromTime = EncodeDate(2014, 2, 1);
    record.PrjToTime = EncodeDate(2024, 1, 1); // 120 months
    record.PrjVarNum = kProjectNone;
    return CreateProjectFromTemplate(Manager, record);
}

// A product (1; Ident) named Name under the products' root, counted in
// units, with VAT at 18 %.
inline TPlanProductItem *NewPlanProduct(TProductFamily *Products, qint16 Ident, const QString &Name)
{
    auto *product = new TPlanProductItem(Products);
    TProductItemCreateStruct p;
    KvorInitProductItemCreateStruct(&p);
    p.ItemGroupNo = 1;
    p.ItemIdentNo = Ident;
    p.ItemName = Name;
    p.ItemFlags = TEcoFlags{efHASNATDATA};
    p.ItemNDSRate = Currency::FromRaw(180000);
    p.ItemParentGroupNo = 1;
    product->CreateParam(static_cast<TKvorCreateStruct *>(&p));
    product->SetParent(Products->Root());
    product->Init(nullptr);
    return product;
}

// A material (2; Ident) named Name under the materials group Group of the
// costs Costs, bought by quantity and charged per unit of product by a way
// of its own.
inline TMatResourcesItem *NewMaterialRow(TKvorHostObject *Costs, TKvorItem *Group, qint16 Ident, const QString &Name)
{
    auto *row = new TMatResourcesItem(Costs);
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    record.ItemGroupNo = 2;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemFlags = TEcoFlags{efHASNATDATA, efMATRES, efLOCALTUNING};
    record.ItemInTotal = meFORUNIT;
    record.ItemParentGroupNo = 2;
    record.ItemParentIdentNo = Group->GetIdentNo();
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetParent(Group);
    row->Init(nullptr);
    return row;
}

// Count products (ident 301 on) with a quantity, a sold quantity and a price
// in every period; the product at Edited (0-based) is returned.
inline TPlanProductItem *AddProducts(TProject *Variant, int Count, int Edited)
{
    const int range = Variant->GetRange();
    auto *products = dynamic_cast<TProductFamily *>(Variant->GetFamilies(20));
    TPlanProductItem *edited = nullptr;
    for (int k = 0; k < Count; ++k) {
        TPlanProductItem *product = NewPlanProduct(products, qint16(301 + k), QStringLiteral("Изделие %1").arg(k + 1));
        product->RunInUpdate([&] {
            for (int t = 1; t <= range; ++t) {
                product->SetPNValue(t, Currency::FromInt(100 + k));
                product->SetNValue(t, Currency::FromInt(90 + k));
                product->SetSValue(t, Currency::FromInt((90 + k) * 50));
            }
        });
        if (k == Edited)
            edited = product;
    }
    return edited;
}

// Every norm of a row, for every product and period.
inline void FillNorms(TExpensesItem *Row, double Norm, int Range)
{
    if (TMasterObject *links = Row->GetMasterList())
        for (int i = 0; i < links->GetCount(); ++i)
            if (auto *norm = dynamic_cast<TDependentItem *>(links->GetItems(i)))
                for (int t = 1; t <= Range; ++t)
                    norm->SetValue(Norm, t, 0);
}

// Takes off Row every norm but those of the Count products from the one
// numbered First (0-based, as AddProducts numbers them), as the norms window
// takes a product off a row.
inline void KeepNormsOf(TExpensesItem *Row, int First, int Count)
{
    TMasterObject *links = Row->GetMasterList();
    for (int i = links ? links->GetCount() - 1 : -1; i >= 0; --i)
        if (auto *norm = dynamic_cast<TDependentItem *>(links->GetItems(i))) {
            TKvorItem *product = norm->GetMasterItem();
            const int k = product ? product->GetIdentNo() - 301 : -1;
            if (k < First || k >= First + Count) {
                norm->SetModified(true);
                delete norm;
            }
        }
}

// Count variable expense rows (ident 1000 on) under the direct costs (2, 0),
// each with a norm per unit of every product.
inline void AddExpenseRows(TProject *Variant, int Count)
{
    auto *costs = Variant->GetFamilies(21);
    auto *direct = dynamic_cast<TKvorItem *>(Variant->SearchObject(21, 2, 0));
    for (int k = 0; k < Count; ++k) {
        auto *row = new TVarExpenseItem(costs);
        TEcoItemCreateStruct e;
        KvorInitEcoItemCreateStruct(&e);
        e.ItemGroupNo = 2;
        e.ItemIdentNo = qint16(1000 + k);
        e.ItemName = QStringLiteral("Статья %1").arg(k + 1);
        e.ItemEcoFlags = TEcoFlags{efLOCALTUNING};
        e.ItemParentGroupNo = 2;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&e));
        row->SetParent(direct);
        row->SetInTotal(meINTOTAL);
        row->Init(nullptr);
        row->SetInTotal(meFORUNIT);
        FillNorms(row, 0.5 + k % 7, Variant->GetRange());
    }
}

// Count material rows (ident 2000 on) in a raw materials group under the
// material costs (2, 91), each bought from its default supplier at a price
// every period and consumed by a norm per unit of every product: each row
// has its own way of charging costs, per unit of product, as the insert
// dialog makes it when the group's way is not taken, so that its norm links
// to every product are made when it is put into the plan. Nothing is added
// when the template has no material costs row.
inline void AddMaterialRows(TProject *Variant, int Count)
{
    auto *costs = Variant->GetFamilies(21);
    auto *materials = dynamic_cast<TKvorItem *>(Variant->SearchObject(21, 2, 91));
    if (!materials)
        return;
    auto *group = dynamic_cast<TKvorItem *>(Variant->SearchObject(21, 2, 1));
    if (!group) {
        auto *raw = new TSumMatExpensesItem(costs);
        TEcoItemCreateStruct g;
        KvorInitEcoItemCreateStruct(&g);
        g.ItemGroupNo = 2;
        g.ItemIdentNo = 1;
        g.ItemName = QStringLiteral("Сырьё и материалы");
        g.ItemEcoFlags = TEcoFlags{efSUBSUBTOTAL, efMATRES, efHASNATDATA};
        g.ItemInTotal = meINTOTAL;
        g.ItemParentGroupNo = 2;
        g.ItemParentIdentNo = 91;
        raw->CreateParam(static_cast<TKvorCreateStruct *>(&g));
        raw->SetParent(materials);
        raw->Init(nullptr);
        group = raw;
    }
    const int range = Variant->GetRange();
    for (int k = 0; k < Count; ++k) {
        TMatResourcesItem *row = NewMaterialRow(costs, group, qint16(2000 + k), QStringLiteral("Материал %1").arg(k + 1));
        FillNorms(row, 1.5 + k % 5, range);
        if (TKvorItem *supplier = row->SupplierCount() > 0 ? row->Supplier(0) : nullptr)
            for (int t = 1; t <= range; ++t) {
                supplier->SetData(Currency::FromInt(60000), t, 5);
                supplier->SetData(Currency::FromInt(20 + k % 9), t, 8);
            }
    }
}

// Count fixed assets, each bought in one of the first 24 months and put into
// service a month later. Nothing is added without the assets sections.
inline void AddAssets(TProject *Variant, int Count)
{
    auto *funds = Variant->GetFamilies(kFundsFamilyNo);
    if (!funds || !Variant->GetFamilies(kInvestFamilyNo))
        return;
    auto *group =
        dynamic_cast<TKvorItem *>(Variant->SearchObject(kFundsFamilyNo, kFundsGroup, AssetBuilders::kMachineryIdent));
    if (!group)
        group = AssetBuilders::NewMachineryGroup(funds);
    Variant->SortFamilies();
    Variant->ParseFamilies();
    std::vector<TNewFundsItem *> rows;
    for (int k = 0; k < Count; ++k) {
        auto *row = AssetBuilders::NewAssetRow<TNewFundsItem>(funds, kInvestGroup, group->GetIdentNo(), k);
        rows.push_back(row);
    }
    Variant->ParseFamilies();
    for (int k = 0; k < Count; ++k) {
        TNewFundsItem *row = rows[size_t(k)];
        auto *invest = dynamic_cast<TNewInvestItem *>(row->InvestSt());
        if (!invest)
            continue;
        const int bought = 1 + k % 24;
        if (invest->Suppliers() && invest->Suppliers()->GetCount() > 0)
            dynamic_cast<TKvorItem *>(invest->Suppliers()->GetItems(0))->SetData(Currency::FromInt(100000 + k), bought, 10);
        invest->SetIDate(bought + 1);
        row->SetPeriodOfUsed(36 + k % 120);
    }
}

// Count loans obtained in one of the first 24 months and repaid every six.
inline void AddLoans(TProject *Variant, int Count)
{
    auto *loans = dynamic_cast<TLoansFamily *>(Variant->GetFamilies(kLoansFamilyNo));
    if (!loans)
        return;
    const int range = Variant->GetRange();
    for (int k = 0; k < Count; ++k) {
        auto *loan = new TLoanItem(loans);
        TLoanItemCreateStruct r;
        KvorInitLoanItemCreateStruct(&r);
        r.ItemGroupNo = qint16(4 + k % 3);
        r.ItemIdentNo = qint16(k + 1);
        r.ItemName = QStringLiteral("Кредит %1").arg(k + 1);
        const int begin = 1 + k % 24;
        r.ItemBeginDate = Variant->GetDate(begin);
        r.ItemEndDate = Variant->GetDate(std::min(range, begin + 36 + k % 60));
        r.ItemStartPayDate = Variant->GetDate(begin + k % 3);
        r.ItemScaleValue = 1;
        r.ItemScaleID = kRoubleCurrencyCode;
        r.ItemPercentage = 6 + k % 10;
        loan->CreateParam(&r);
        loan->Init(nullptr);
        loan->SetCreditObtain(begin, Currency::FromInt(50000 + 10 * k));
        for (int p = begin + 6; p <= loan->EndDateIndex(); p += 6)
            loan->SetCreditReturn(p, Currency::FromInt(2500));
    }
}

// Evaluates every family of Variant once, as opening it does.
inline void EvaluateVariant(TProject *Variant)
{
    Variant->SetInUse(true);
    Variant->EvaluateAll();
    Variant->SetInUse(false);
}

// Every family of Variant over every period, as a recalculation of the whole
// variant runs them.
inline void RecalcEverything(TProject *Variant) { Variant->RecalcProject(-1, 0, Variant->GetRange()); }

} // namespace PlanBuilders
