#pragma once
// A plan of every kind filled as a user fills it: sales, the costs and their
// norms, the staff and their pay, fixed assets (one wears out inside the
// plan, one is sold, one is bought), a loan, a leasing agreement, partners'
// payment terms, taxes, other cash flows, the use of profit and an opening
// balance. The figures are typed into the rows the section windows write,
// sized to the plan's range, so that every section of the plan has work.
//
//   class MyTests : public ShippedTemplates {};   // shell/ShippedTemplateFixtures.h
//   TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[0]));
//   FilledPlan plan = FillPlan(v);      // figures typed, then a whole recalculation
//   ASSERT_TRUE(plan.Missing.isEmpty()) << qPrintable(plan.Missing.join(u'\n'));
//
// Any variant made from a plan template will do (quarters, months or years,
// a range of at least 6 periods: change the record's PrjTimeType, PrjFromTime
// and PrjToTime for another); the figures fall in the same period numbers
// whatever the period. FillPlan ends with a whole recalculation.
// TypeFigure stores one figure as a grid window stores a typed cell and
// evaluates what the window evaluates after it.

#include "common/LoanFixtures.h"
#include "common/ProjectFixtures.h"
// The product and material rows are made as the benchmarks' plan makes them
// (bench/common/PlanBuilders.h, on the include path of the programs that use this file).
#include "common/PlanBuilders.h"

#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "assets/PayItems.h"
#include "core/Currency.h"
#include "core/FamilyEvaluation.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/LinkedObjects.h"
#include "economics/MatResourceItems.h"
#include "economics/PlanProductCommon.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"
#include "loans/LeasingFamilies.h"
#include "loans/LeasingItems.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"
#include "partners/GoodsFamilies.h"
#include "partners/PlanGoodsItems.h"
#include "shell/Projects.h"
#include "statements/FinLocalItems.h"
#include "statements/FinOutItems.h"

#include <QStringList>

#include <algorithm>
#include <string>
#include <tuple>

// A plan template of one kind of activity, as the new-variant command takes it.
struct FilledPlanKind {
    const char *File;
    TCalcType Kind;
    TProjectType Type;
    // An agricultural plan that pays the unified agricultural tax (the
    // wizard's «Плательщик ЕСХН», option letter E).
    bool AgroTax = false;
};

inline const FilledPlanKind kFilledPlanKinds[] = {
    {"PlanInput.PLN", etPRODUCTION, ptPlan},      {"PlanTradeInput.PLN", etTRADE, ptPlan},
    {"PlanServiceInput.PLN", etSERVICE, ptPlan},  {"PlanAgroInput.PLN", etAGRO, ptPlan},
    {"PlanOtherInput.PLN", etOTHER, ptPlan},      {"StratInput.PLN", etPRODUCTION, ptStrategic},
    {"PlanAgroInput.PLN", etAGRO, ptPlan, true},
};

// The name of the kind in a test's name: its template's file, and "_ECXN"
// for the plan that pays the agricultural tax.
inline std::string FilledPlanKindName(const FilledPlanKind &K)
{
    std::string name = K.File;
    std::replace(name.begin(), name.end(), '.', '_');
    return K.AgroTax ? name + "_ECXN" : name;
}

// The creation record of a plan of the kind: quarters of 2012 and 2013 (8
// periods), as the new-variant dialog fills it.
inline TProjectCreateStruct FilledPlanRecord(const FilledPlanKind &K)
{
    TProjectCreateStruct record = MakeCreateRecord({.IsFact = false, .Kind = K.Kind, .TimeType = ttQUARTER,
                                                    .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1),
                                                    .VarNum = kProjectNone});
    record.PrjProjectType = K.Type;
    if (K.AgroTax)
        record.PrjFlags.Set(QStringLiteral("E"));
    return record;
}

// The rows FillPlan made or typed into; null where the plan's kind has none.
struct FilledPlan {
    TProject *V = nullptr;
    TKvorItem *Sales = nullptr;         // the product, goods, service or revenue row sold
    TKvorItem *Customer = nullptr;      // its customer row (sales by the customer's terms)
    TKvorItem *Material = nullptr;      // a material with a norm on the product
    TKvorItem *NormRow = nullptr;       // a variable cost with a norm on the product
    TKvorItem *Workers = nullptr;       // a staff row: headcount and pay
    TKvorItem *AdminPay = nullptr;      // a fixed pay row
    TOldFundsItem *WornOut = nullptr;   // an existing asset fully depreciated inside the plan
    TOldFundsItem *Sold = nullptr;      // an existing asset sold inside the plan
    TNewFundsItem *Bought = nullptr;    // an asset bought in period 1 and working from period 2
    TLoanItem *Loan = nullptr;
    TLeasingItem *Leasing = nullptr;
    TKvorItem *CustomerTerms = nullptr; // the catch-all customer's partner row
    TKvorItem *SupplierTerms = nullptr; // the catch-all supplier's partner row
    TKvorItem *ProfitTax = nullptr;     // (23; 64, 1), or the agricultural tax (64, 2) of a plan that pays it
    TKvorItem *ShareIssue = nullptr;    // (31; 16, 1)
    TKvorItem *Dividends = nullptr;     // (34; 96, 21)
    TPaymentItem *SalaryTerms = nullptr;
    // What could not be filled, one line each (a row the template lacks).
    QStringList Missing;
};

namespace filled_plans_detail {

inline Currency Money(double V)
{
    return Currency::FromDouble(V);
}

inline TKvorItem *PlanRow(TProject *V, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TKvorItem *>(V->SearchObject(Family, Group, Ident));
}

inline TKvorItem *FirstLeaf(TKvorItem *Row)
{
    while (Row && Row->GetCount() > 0)
        Row = dynamic_cast<TKvorItem *>(Row->GetItems(0));
    return Row;
}

// A line of the forecast balance (family 108, group 10) in period Period;
// -1 (raw) when the plan has no such line.
inline Currency ForecastLine(TProject *V, qint16 Ident, int Period)
{
    auto *line = dynamic_cast<TFinLocalOutItem *>(V->SearchObject(108, 10, Ident));
    return line ? line->GetPeriodData(0, Period - 1, Period, nullptr) : Currency::FromRaw(-1);
}

// A material «Сталь» (2; 310) bought by quantity and charged per unit, under
// the own materials row Raw of the costs Costs.
inline TMatResourcesItem *NewSteel(TKvorHostObject *Costs, TKvorItem *Raw)
{
    return PlanBuilders::NewMaterialRow(Costs, Raw, 310, QStringLiteral("Сталь"));
}

// A balanced opening balance: assets 9 000 (fixed assets 5 000, inventories
// 1 500, receivables 800, cash 1 700), liabilities 9 000.
inline void TypeOpeningBalance(FilledPlan &P)
{
    const struct {
        qint16 Ident;
        double Value;
    } lines[] = {{1220, 5000}, {2100, 1500}, {2390, 800}, {2600, 1700}, {4100, 3000},
                 {4700, 3000}, {5100, 1000}, {6100, 500}, {6200, 1500}};
    for (const auto &l : lines) {
        auto *line = dynamic_cast<TFinLocalInpItem *>(P.V->SearchObject(104, 0, l.Ident));
        if (!line) {
            P.Missing << QStringLiteral("opening balance line %1").arg(l.Ident);
            continue;
        }
        line->SetFinData(0, 0, Money(l.Value));
        line->SetModify();
    }
}

inline TPlanProductItem *NewProduct(TProject *V, qint16 Ident, const QString &Name)
{
    auto *family = dynamic_cast<TProductFamily *>(V->GetFamilies(20));
    if (!family || !family->Root())
        return nullptr;
    return PlanBuilders::NewPlanProduct(family, Ident, Name);
}

// Every norm of Row on a product: Norm per unit in every period.
inline void SetEveryNorm(TProject *V, TExpensesItem *Row, double Norm)
{
    if (TMasterObject *links = Row->GetMasterList())
        for (int i = 0; i < links->GetCount(); ++i)
            if (auto *norm = dynamic_cast<TProductSlaveItem *>(links->GetItems(i)))
                for (int t = 1; t <= V->GetRange(); ++t)
                    norm->SetValue(Norm + (t % 3) * 0.5, t, 0);
}

// A production plan's product: 120 to 150 units made a period, most of them
// sold at 900 to its main customer, 30 in stock at the start; a material
// bought from its supplier with a norm of 2 to 3 units a product; a piece
// wage with a norm a product.
inline void FillProduction(FilledPlan &P)
{
    TProject *V = P.V;
    TPlanProductItem *product = NewProduct(V, 301, QStringLiteral("Стол"));
    if (!product) {
        P.Missing << QStringLiteral("products section");
        return;
    }
    P.Sales = product;
    auto *customer = dynamic_cast<TKvorItem *>(product->Customers()->GetItems(0));
    P.Customer = customer;
    for (int t = 1; t <= V->GetRange(); ++t) {
        const int made = 120 + 10 * (t % 4), sold = 100 + 8 * (t % 5);
        product->RunInUpdate([&] { product->SetPNValue(t, Currency::FromInt(made)); });
        if (customer)
            customer->RunInUpdate([&] {
                customer->SetData(Currency::FromInt(sold * 900), t, 10);
                customer->SetData(Currency::FromInt(sold), t, 1);
                customer->SetData(Currency::FromInt(900), t, 12);
            });
    }
    product->SetQValue(0, Currency::FromInt(30));
    product->SetQSValue(0, Currency::FromInt(30 * 520));
    if (!customer)
        P.Missing << QStringLiteral("product's customer");

    TKvorHostObject *costs = V->GetFamilies(21);
    auto *raw = PlanRow(V, 21, 2, 1);
    if (costs && raw) {
        TMatResourcesItem *steel = NewSteel(costs, raw);
        SetEveryNorm(V, steel, 2);
        P.Material = steel;
        if (TKvorItem *supplier = steel->SupplierCount() > 0 ? steel->Supplier(0) : nullptr)
            for (int t = 1; t <= V->GetRange(); ++t) {
                supplier->SetData(Currency::FromInt(300 + 20 * (t % 3)), t, 5);
                supplier->SetData(Currency::FromInt(40 + t % 4), t, 8);
            }
        else
            P.Missing << QStringLiteral("material's supplier");
    } else {
        P.Missing << QStringLiteral("raw materials (21; 2, 1)");
    }

    auto *wages = PlanRow(V, 21, 2, 7);
    if (costs && wages) {
        auto *piece = new TVarExpenseItem(costs);
        TEcoItemCreateStruct expense;
        KvorInitEcoItemCreateStruct(&expense);
        expense.ItemGroupNo = 2;
        expense.ItemIdentNo = 320;
        expense.ItemName = QStringLiteral("Сдельная оплата");
        expense.ItemEcoFlags = TEcoFlags{efLOCALTUNING, efSALARY};
        expense.ItemParentGroupNo = 2;
        expense.ItemParentIdentNo = 7;
        piece->CreateParam(static_cast<TKvorCreateStruct *>(&expense));
        piece->SetParent(wages);
        piece->SetFlags(planproducts::kWageRowFlag, true);
        piece->SetInTotal(meINTOTAL);
        piece->Init(nullptr);
        piece->SetInTotal(meFORUNIT);
        SetEveryNorm(V, piece, 60);
        P.NormRow = piece;
    } else {
        P.Missing << QStringLiteral("production workers' pay (21; 2, 7)");
    }
}

// A trade plan's goods: 40 in stock at 1 500, 30 to 45 bought a period at
// 1 500 and 28 to 40 sold at 2 100.
inline void FillTrade(FilledPlan &P)
{
    TProject *V = P.V;
    auto *goods = dynamic_cast<TGoodsItem *>(FirstLeaf(PlanRow(V, kGoodsFamilyNo, 1, 0)));
    if (!goods) {
        P.Missing << QStringLiteral("goods section");
        return;
    }
    P.Sales = goods;
    P.Customer = goods->Customers()->GetCount() > 0 ? dynamic_cast<TKvorItem *>(goods->Customers()->GetItems(0))
                                                     : nullptr;
    goods->SetData(Money(40), 0, 7);
    goods->SetData(Money(40 * 1500), 0, 17);
    for (int t = 1; t <= V->GetRange(); ++t) {
        goods->SetData(Money(30 + 5 * (t % 4)), t, 45);
        goods->SetData(Money(1500), t, 46);
        goods->SetData(Money(28 + 4 * (t % 4)), t, 41);
        goods->SetData(Money(2100), t, 42);
    }
}

// A service plan's service: 200 to 260 hours a period at 1 200.
inline void FillService(FilledPlan &P)
{
    TProject *V = P.V;
    TKvorItem *service = FirstLeaf(PlanRow(V, 20, 1, 0));
    if (!service) {
        P.Missing << QStringLiteral("services section");
        return;
    }
    P.Sales = service;
    if (TKvorHostObject *customers = service->GetPartnerList(0); customers && customers->GetCount() > 0)
        P.Customer = dynamic_cast<TKvorItem *>(customers->GetItems(0));
    // The service revenue window's quantity and price, which the single
    // customer keeps.
    for (int t = 1; t <= V->GetRange(); ++t) {
        service->SetData(Money(200 + 20 * (t % 4)), t, 41);
        service->SetData(Money(1200), t, 42);
    }
}

// An other plan's revenue, typed as a sum a period.
inline void FillOtherRevenue(FilledPlan &P)
{
    TProject *V = P.V;
    TKvorItem *revenue = FirstLeaf(PlanRow(V, 20, 1, 0));
    if (!revenue) {
        P.Missing << QStringLiteral("revenue section");
        return;
    }
    P.Sales = revenue;
    // The revenue window's figure, which the single customer keeps.
    for (int t = 1; t <= V->GetRange(); ++t)
        revenue->SetData(Money(180000 + 15000 * (t % 3)), t, 0);
}

inline TOldFundsItem *NewOldAsset(TFundsFamily *Funds, qint16 Ident, const QString &Name, const TItemOptions &Options)
{
    auto *row = new TOldFundsItem(Funds);
    TFundsItemCreateStruct asset;
    KvorInitFundsItemCreateStruct(&asset);
    asset.ItemGroupNo = kFundsGroup;
    asset.ItemIdentNo = Ident;
    asset.ItemName = Name;
    asset.ItemOptions = Options;
    asset.ItemParentGroupNo = kFundsGroup;
    asset.ItemParentIdentNo = Funds->MainItem()->GetIdentNo();
    asset.ItemOrder = Ident;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&asset));
    return row;
}

// Fixed assets: a machine of 6 000 worn 3 000 at 10 % a period, worn out in
// period 5; a van of 4 000 worn 1 000 at 5 % a period, sold in period 4 for
// 3 200; a press bought for 2 400 in period 1, working from period 2 at 5 %.
inline void FillAssets(FilledPlan &P)
{
    TProject *V = P.V;
    auto *funds = dynamic_cast<TFundsFamily *>(V->GetFamilies(kFundsFamilyNo));
    if (!funds || !funds->MainItem()) {
        P.Missing << QStringLiteral("fixed assets section");
        return;
    }
    P.WornOut = NewOldAsset(funds, 101, QStringLiteral("Станок"), TItemOptions{pioMainWork});
    P.Sold = NewOldAsset(funds, 102, QStringLiteral("Фургон"), TItemOptions{pioMainWork, pioForSale});
    auto *press = new TNewFundsItem(funds);
    TFundsItemCreateStruct asset;
    KvorInitFundsItemCreateStruct(&asset);
    asset.ItemGroupNo = 4096;
    asset.ItemIdentNo = 103;
    asset.ItemName = QStringLiteral("Пресс");
    asset.ItemFlags = kFundsFixedAsset | kFundsDepreciable;
    asset.ItemOptions = TItemOptions{pioMainWork};
    asset.ItemParentGroupNo = kFundsGroup;
    asset.ItemParentIdentNo = funds->MainItem()->GetIdentNo();
    asset.ItemOrder = 103;
    press->CreateParam(static_cast<TKvorCreateStruct *>(&asset));
    P.Bought = press;
    V->ParseFamilies();

    P.WornOut->SetOrginalCostValue(0, Money(6000));
    P.WornOut->SetWValue(0, Money(3000));
    P.Sold->SetOrginalCostValue(0, Money(4000));
    P.Sold->SetWValue(0, Money(1000));
    for (int t = 1; t <= V->GetRange(); ++t) {
        P.WornOut->SetData(Money(10), t, 2);
        P.Sold->SetData(Money(5), t, 2);
    }
    auto *invest = dynamic_cast<TNewInvestItem *>(press->InvestSt());
    if (!invest || invest->Suppliers()->GetCount() == 0) {
        P.Missing << QStringLiteral("the press's investment and supplier");
        return;
    }
    invest->SetIDate(2);
    for (int t = 2; t <= V->GetRange(); ++t)
        press->SetData(Money(5), t, 2);
    dynamic_cast<TKvorItem *>(invest->Suppliers()->GetItems(0))->SetData(Money(2400), 1, 10);
}

// A rouble credit of 5 000 at 16 % a year received in period 1 and repaid
// in halves in periods 4 and 6.
inline void FillLoan(FilledPlan &P)
{
    TProject *V = P.V;
    auto *loans = dynamic_cast<TLoansFamily *>(V->GetFamilies(kLoansFamilyNo));
    if (!loans) {
        P.Missing << QStringLiteral("loans section");
        return;
    }
    TLoanItem *loan = AddLoanAgreement(V, loans, loNewCredit,
                                       QStringLiteral("Кредит на пополнение оборотных средств"), 6, 1000,
                                       kRoubleCurrencyCode, 16);
    loan->SetCreditObtain(1, Money(5000));
    loan->SetCreditReturn(4, Money(2500));
    loan->SetCreditReturn(6, Money(2500));
    P.Loan = loan;
}

// A leasing agreement of 1 200 (group 1) from period 1 to 4 of V, its
// depreciation norm spread over them; in the plan's money, or in thousands
// of dollars as the agreement dialog makes it (the currency's code, the
// power of ten of the scale as its entry). Null without a leasing section.
inline TLeasingItem *NewLeasingAgreement(TProject *V, bool Dollars = false)
{
    auto *leasing = dynamic_cast<TLeasingFamily *>(V->GetFamilies(kLeasingFamilyNo));
    if (!leasing)
        return nullptr;
    auto *a = new TLeasingItem(leasing);
    TLeasingItemCreateStruct record;
    KvorInitLeasingItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemName = QStringLiteral("Лизинг погрузчика");
    record.ItemBeginDate = V->GetDate(1);
    record.ItemEndDate = V->GetDate(4);
    record.ItemValue = 1200;
    record.ItemScaleValue = Dollars ? 1000 : 1;
    record.ItemCurrencyID = Dollars ? 840 : V->GetCurrencyCode();
    record.ItemScaleID = Dollars ? 3 : V->GetCurrencyCode();
    record.ItemAutoCalc = true;
    a->CreateParam(&record);
    a->Init(nullptr);
    return a;
}

// A leasing agreement of 1 200 from period 1 to 4 with its payments computed,
// one payment typed.
inline void FillLeasing(FilledPlan &P)
{
    TLeasingItem *a = NewLeasingAgreement(P.V);
    if (!a) {
        P.Missing << QStringLiteral("leasing section");
        return;
    }
    a->FindSubItem(llPaymentsToPay)->SetValue(2, Currency::FromInt(300));
    a->GetInfo(TInfoDst(), 709, 0, 0);
    P.Leasing = a;
}

// Staff and pay of the kind's cost section: a headcount and a pay a worker,
// and a fixed pay; the income tax and the contributions at their rates; the
// wages paid the period after they are earned.
inline void FillStaff(FilledPlan &P)
{
    TProject *V = P.V;
    const qint16 costs = qint16(GetExpensesFamilyNo(V->GetEntType()));
    P.Workers = FirstLeaf(PlanRow(V, costs, 2, 7));
    P.AdminPay = FirstLeaf(PlanRow(V, costs, 4, 33));
    if (!P.Workers || !P.AdminPay) {
        P.Missing << QStringLiteral("staff rows (%1; 2, 7) and (%1; 4, 33)").arg(costs);
        return;
    }
    for (int t = 1; t <= V->GetRange(); ++t) {
        P.Workers->SetData(Money(5 + t % 2), t, 1);
        P.Workers->SetData(Money(20000), t, 2);
        P.AdminPay->SetSValue(t, Money(30000 + 1000 * (t % 3)));
    }
}

// The tax paid from profit at its rate: the profit tax at 20 %, or the
// agricultural tax at 6 % in a plan that pays it; the payroll taxes at their
// rates; the salary and that tax paid the period after they are accrued.
inline void FillTaxesAndTerms(FilledPlan &P)
{
    TProject *V = P.V;
    const qint16 taxFromProfit = V->GetAgroWithECXN() ? 2 : 1;
    P.ProfitTax = PlanRow(V, 23, 64, taxFromProfit);
    P.SalaryTerms = dynamic_cast<TPaymentItem *>(PlanRow(V, kPaymentFamilyNo, 0, 2));
    auto *profitTaxTerms = dynamic_cast<TPaymentItem *>(PlanRow(V, kPaymentFamilyNo, 64, taxFromProfit));
    const Currency full = Currency::FromRaw(1000000); // 100 %
    const Currency rate = Currency::FromRaw(taxFromProfit == 2 ? 600 : 2000);
    for (int t = 1; t <= V->GetRange(); ++t) {
        if (P.ProfitTax)
            P.ProfitTax->SetData(rate, t, 95);
        for (const auto &[group, ident, rate] :
             {std::tuple<qint16, qint16, double>{0, 15, 13000}, {6, 105, 22000}, {6, 102, 2900}, {6, 103, 5100}})
            if (TKvorItem *row = PlanRow(V, 23, group, ident))
                row->SetData(Currency::FromDouble(rate), t, 2);
        for (TPaymentItem *terms : {P.SalaryTerms, profitTaxTerms})
            if (terms) {
                terms->SetData(Currency(), t, 75);
                terms->SetData(full, t, 77);
                if (t >= 2)
                    terms->SetData(full, t, 79);
            }
    }
    if (!P.ProfitTax || !P.SalaryTerms || !profitTaxTerms)
        P.Missing << QStringLiteral("the tax from profit (23; 64, %1) or its terms or the salary's terms").arg(taxFromProfit);
}

// The catch-all customer pays half at once and half a period later; the
// catch-all supplier is paid 40 % at once and the rest on short credit, of
// which 100 is repaid in period 3; an advance to the supplier of fixed assets.
inline void FillPartners(FilledPlan &P)
{
    TProject *V = P.V;
    P.CustomerTerms = PlanRow(V, 80, 12000, 11);
    P.SupplierTerms = PlanRow(V, 80, 18000, 12);
    TKvorItem *investor = PlanRow(V, 80, 24000, 13);
    if (!P.CustomerTerms || !P.SupplierTerms || !investor) {
        P.Missing << QStringLiteral("catch-all partners (80; 12000, 11), (80; 18000, 12), (80; 24000, 13)");
        return;
    }
    for (int t = 1; t <= V->GetRange(); ++t) {
        P.CustomerTerms->SetData(Currency::FromRaw(500000), t, 33);
        P.CustomerTerms->SetData(Currency::FromRaw(500000), t, 35);
        P.SupplierTerms->SetData(Currency::FromRaw(400000), t, 33);
        P.SupplierTerms->SetData(Currency::FromRaw(600000), t, 35);
    }
    P.SupplierTerms->SetData(Money(100), 3, 6);
    investor->SetData(Money(700), 1, 5);
}

// Other income and expenses, other cash flows and the use of profit.
inline void FillOtherSections(FilledPlan &P)
{
    TProject *V = P.V;
    const struct {
        qint16 Family, Group, Ident;
        int Period;
        double Value;
    } typed[] = {
        {22, 16, 4, 1, 1200}, {22, 16, 4, 3, 1200},  {22, 32, 19, 2, 150},  {22, 32, 19, 5, 180},
        {31, 16, 1, 2, 10000}, {31, 16, 2, 3, 2000}, {31, 16, 3, 5, 500},   {31, 32, 1, 6, 1500},
        {31, 32, 2, 3, 3000}, {31, 32, 3, 4, 400},   {34, 96, 21, 4, 1000}, {34, 96, 22, 4, 300},
        {34, 96, 23, 5, 200}, {34, 96, 31, 6, 800},  {34, 96, 32, 7, 600},  {34, 96, 33, 8, 100},
    };
    for (const auto &f : typed) {
        TKvorItem *row = PlanRow(V, f.Family, f.Group, f.Ident);
        if (!row) {
            P.Missing << QStringLiteral("(%1; %2, %3)").arg(f.Family).arg(f.Group).arg(f.Ident);
            continue;
        }
        if (f.Period <= V->GetRange())
            row->SetSValue(f.Period, Money(f.Value));
    }
    P.ShareIssue = PlanRow(V, 31, 16, 1);
    P.Dividends = PlanRow(V, 34, 96, 21);
}

} // namespace filled_plans_detail

// Stores Value in field Kind of Row at Period as a grid window stores a typed
// cell, then evaluates what the window evaluates: the row's top row over the
// period, and the variant from the row's section on, from the period to the
// end.
inline void TypeFigure(TProject *V, TKvorItem *Row, int Period, int Kind, Currency Value)
{
    Row->SetData(Value, Period, Kind);
    TKvorItem *top = Row;
    while (top->GetParent() && !top->GetParent()->FlagSet(kFlagTotal))
        top = top->GetParent();
    top->Evaluate(Period, Period);
    const bool wasInUse = V->GetInUse();
    V->SetInUse(true);
    {
        const TTypedFigureEvaluation typed;
        EvaluateFamiliesFrom(V, Row->GetFamilyNo(), Period, V->GetRange());
    }
    V->SetInUse(wasInUse);
}

// Types the figures of every section into V, a new variant made from a plan
// template, and evaluates nothing (as a file stored without evaluation holds
// them).
inline FilledPlan TypePlanFigures(TProject *V)
{
    using namespace filled_plans_detail;
    FilledPlan plan;
    plan.V = V;
    if (!V || V->GetRange() < 6) {
        plan.Missing << QStringLiteral("a plan of at least 6 periods");
        return plan;
    }
    TypeOpeningBalance(plan);
    switch (V->GetEntType()) {
    case etTRADE: FillTrade(plan); break;
    case etSERVICE: FillService(plan); break;
    case etOTHER: FillOtherRevenue(plan); break;
    default: FillProduction(plan); break;
    }
    FillStaff(plan);
    FillAssets(plan);
    FillLoan(plan);
    FillLeasing(plan);
    FillTaxesAndTerms(plan);
    FillPartners(plan);
    FillOtherSections(plan);
    return plan;
}

// Fills V, a new variant made from a plan template, and recalculates it whole.
inline FilledPlan FillPlan(TProject *V)
{
    using namespace filled_plans_detail;
    FilledPlan plan = TypePlanFigures(V);
    if (!V || V->GetRange() < 6)
        return plan;
    V->ParseFamilies();
    V->SetInUse(true);
    V->EvaluateAll();
    V->SetInUse(false);
    // The van sold in period 4 for 3 200, typed in the sales window of the
    // evaluated plan: the price proposes the cost and the wear sold.
    if (plan.Sold)
        TypeFigure(V, plan.Sold, 4, 5, Money(3200));
    V->RecalcProject(-1, 0, V->GetRange());
    return plan;
}

