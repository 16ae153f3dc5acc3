#pragma once
// A service plan: the service family 20 with its revenue total (1, 0) and
// kinds of services under it, and an expense family 21 with the rows the
// cost of services reads: (6, 0) over (2, 0) and (4, 0); (2, 7), (2, 27),
// (2, 51) and the materials for services (2, 91) under (2, 0).
//
//   ServicePlan p;
//   auto *a = p.Service(301);                    // under the root
//   p.Sell(301, 1, 10, 300);                     // N and S of period 1, through its customer
//   p.Evaluate();                                // the service family over the plan

#include "common/EcoFixtures.h"
#include "economics/CostItems.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/PlanServiceFamily.h"
#include "economics/ServiceGainItems.h"
#include "economics/ServiceMatExpenseItems.h"

#include <initializer_list>

// A row of the tax section answering the VAT rate (kind 95) it is given.
class TestVatRateRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(TestVatRateRow)

public:
    explicit TestVatRateRow(TKvorHostObject *AOwner) : TPlanEcoItem(AOwner) {}
    Currency Rate;
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == eco::kKindTaxRate) {
            AData = Rate;
            return;
        }
        TPlanEcoItem::GetData(AData, I, J);
    }
};
inline KVOR_DEFINE_OBJECT_CLASS(TestVatRateRow, TPlanEcoItem)

class ServicePlan
{
public:
    explicit ServicePlan(TCalcType EntType = etSERVICE) : v(Plan, EntType)
    {
        RegisterKvorClass(&TestVatRateRow::ClassInfo);
        family = dynamic_cast<TPlanServiceFamily *>(v.Project->GetFamilies(eco::kPlanProductFamily));
        if (!family)
            family = new TPlanServiceFamily(v.Project);
        FillPlanServiceFamilyRoot(family);
        root = v.Find<TPlanMainServiceItem>(20, 1, 0);
        expenses = dynamic_cast<TPlanBaseExpensesFamily *>(v.Project->GetFamilies(eco::kPlanExpensesFamily));
        if (!expenses)
            expenses = new TPlanBaseExpensesFamily(v.Project);
        costRoot = Expense<TExpensesItem>(6, 0, {efTOTAL});
        direct = Expense<TExpensesItem>(2, 0, {efSUBTOTAL}, costRoot);
        indirect = Expense<TExpensesItem>(4, 0, {efSUBTOTAL}, costRoot);
        for (qint16 ident : {7, 27, 51})
            Expense<TExpensesItem>(2, ident, {}, direct);
        materials = Expense<TSumServiceMatExpenseItem>(2, 91, {efSUBSUBTOTAL, efMATRES}, direct);
        // Rows a plan expense family makes itself when it lacks them.
        Expense<TExpensesItem>(6, 9, {});
        for (qint16 ident : {46, 47})
            Expense<TExpensesItem>(4, ident, {}, indirect);
        v.Link();
    }

    template <class T>
    T *Expense(qint16 Group, qint16 Ident, std::initializer_list<TEcoFlag> Flags, TKvorItem *Parent = nullptr)
    {
        if (auto *row = v.Find<T>(21, Group, Ident))
            return row;
        return v.Row<T>(21, Group, Ident, Flags, Parent);
    }

    // A kind of service under Parent (the root when none), with its record as a window makes it.
    TPlanServiceItem *Service(qint16 Ident, TKvorItem *Parent = nullptr, int UnitCode = -1)
    {
        if (!Parent)
            Parent = root;
        auto *row = new TPlanServiceItem(family);
        TProductItemCreateStruct record;
        KvorInitProductItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = Ident;
        record.ItemName = QStringLiteral("Услуга %1").arg(Ident);
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemParentGroupNo = Parent->GetGroupNo();
        record.ItemParentIdentNo = Parent->GetIdentNo();
        record.ItemUnitCode = qint16(UnitCode);
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(Parent);
        row->Init(nullptr);
        return row;
    }
    TPlanServiceItem *ServiceRow(qint16 Ident) const { return v.Find<TPlanServiceItem>(20, 1, Ident); }

    // Quantity and revenue of a service in period T, stored in its single customer as they are.
    void Sell(qint16 Ident, int T, double N, double S)
    {
        auto *customer = dynamic_cast<TKvorItem *>(ServiceRow(Ident)->Customers()->GetItems(0));
        customer->RunInUpdate([&] {
            customer->SetData(Cur(N), T, 1);
            customer->SetData(EcoDivide(Cur(S), Cur(N)), T, 2);
            customer->SetData(Cur(S), T, 0);
        });
    }
    // A further partner row of Row (customers of a service, suppliers of a material).
    TKvorItem *SecondPartner(TKvorItem *Row, const QString &ClassName, int GroupBase, qint16 Ident = 12)
    {
        auto *partner = dynamic_cast<TKvorItem *>(Row->Owner()->CreateNewKvorObject(ClassName));
        TCustomerCreateStruct record;
        KvorInitCustomerCreateStruct(&record);
        record.ItemGroupNo = qint16(Row->GetIdentNo() + GroupBase);
        record.ItemIdentNo = Ident;
        record.ItemName = QStringLiteral("ООО \"Клён\"");
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemParentGroupNo = Row->GetGroupNo();
        record.ItemParentIdentNo = Row->GetIdentNo();
        partner->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        partner->SetParent(Row);
        return partner;
    }

    // The service family over the whole plan, as after reading the variant.
    void Evaluate()
    {
        v.Project->SetInUse(true);
        family->SetModified(true);
        family->Evaluate(1, v.Project->GetRange());
        v.Project->SetInUse(false);
    }

    void SetCostSharing(TIndirectCostsMetod Method)
    {
        v.Project->SetInUse(true);
        v.Project->SetCostSharing(Method);
        v.Project->SetInUse(false);
    }

    EcoVariant v;
    TPlanServiceFamily *family = nullptr;
    TPlanMainServiceItem *root = nullptr;
    TPlanBaseExpensesFamily *expenses = nullptr;
    TExpensesItem *costRoot = nullptr;
    TExpensesItem *direct = nullptr;
    TExpensesItem *indirect = nullptr;
    TSumServiceMatExpenseItem *materials = nullptr;
};
