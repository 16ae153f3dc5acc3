#pragma once
// A fact variant with its reported costs family 1 and the reported revenue
// (2, priority 100) and profit (3, priority 102) families:
//
//   FactCosts f(etSERVICE);                       // TFactExpensesFamily
//   FactCosts c(etPRODUCTION, Costing);           // TFactEcoFamily
//   auto *row = f.Row(4, 300, {}, f.Find(4, 0));  // a reported expense row
//   f.v.Link();
//
// The standard rows of a template stand under (6, 0): direct costs (2, 0)
// with the salary (2, 7), its charges (2, 27) and the other variable costs
// (2, 51); indirect costs (4, 0) with (4, 9), (4, 15), (4, 22), (4, 33) and
// (4, 35). The income statement's cost of sales (109: 11, 200) is a row of
// its own a test fills.

#include "common/EcoFixtures.h"
#include "common/ItemFixtures.h"
#include "economics/EcoConsts.h"
#include "economics/FactEcoItems.h"
#include "economics/FactProductItems.h"
#include "economics/FactFamilies.h"
#include "economics/FactVarExpenses.h"
#include "economics/ProductItems.h"
#include "reported/FactGainFamily.h"
#include "reported/FactSumMatExpensesItems.h"
#include "reported/FactProfitFamily.h"
#include "reported/OneDataCostItems.h"


// The income statement's cost of sales where a variant has no family 109.
class IncomeStandIn : public TestTreeFamily
{
    KVOR_OBJECT_CLASS(IncomeStandIn)
public:
    explicit IncomeStandIn(TKvorHostObject *AOwner) : TestTreeFamily(AOwner, 109) {}
};
inline KVOR_DEFINE_OBJECT_CLASS(IncomeStandIn, TestTreeFamily)

inline void RegisterFactFamilyStandIns()
{
    RegisterEcoFixtureClasses();
    for (TKvorObjectClass c : {&IncomeStandIn::ClassInfo,
                               &TestTreeFamily::ClassInfo})
        RegisterKvorClass(c);
}

// A row of class T in Family from a creation record: key, flags, expenses
// mode and, when given, its parent.
template <class T>
T *MakeFactRow(TKvorHostObject *Family, qint16 Group, qint16 Ident, std::initializer_list<TEcoFlag> Flags = {},
               TKvorItem *Parent = nullptr, TVarExpenses Mode = meFORUNIT)
{
    auto *row = new T(Family);
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = Group;
    record.ItemIdentNo = Ident;
    record.ItemInTotal = Mode;
    for (TEcoFlag f : Flags)
        record.ItemEcoFlags.Include(f);
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    if (Parent)
        row->SetParent(Parent);
    return row;
}

enum TFactCostsKind { Plain, Costing };

struct FactCosts {
    // The revenue root of a plain section is a stand-in product row unless
    // StandInRevenue is false: a variant that is saved and read again holds
    // the revenue root of the templates, which the revenue section takes.
    explicit FactCosts(TCalcType Kind = etSERVICE, TFactCostsKind Family = Plain,
                       TVariantRecipe Recipe = EcoRecipe(Fact), bool StandInRevenue = true)
        : v((Recipe.Kind = Kind, Recipe))
    {
        RegisterFactFamilyStandIns();
        if (!v.Project->GetFamilies(eco::kFactGainFamily))
            new TFactGainFamily(v.Project);
        if (!v.Project->GetFamilies(eco::kFactProfitFamily))
            new TFactProfitFamily(v.Project);
        if (Family == Costing || !StandInRevenue)
            gain = v.Row<TFactGainItem>(eco::kFactGainFamily, 1, 0, {efTOTAL, efHASNATDATA});
        else
            gain = v.Row<TestProductRow>(eco::kFactGainFamily, 1, 0, {efTOTAL});
        TKvorItem *total = v.Row<TEcoItem>(eco::kFactProfitFamily, 128, 0, {efTOTAL});
        v.Row<TEcoItem>(eco::kFactProfitFamily, 4096, 0, {}, total);
        v.Row<TEcoItem>(eco::kFactProfitFamily, 64, 1, {}, total);
        profit = v.Row<TEcoItem>(eco::kFactProfitFamily, 128, 1, {efTOTAL}, total);
        if (!v.Find(109, 11, 200)) {
            TFamily *income = v.Project->GetFamilies(109);
            if (!income)
                income = new IncomeStandIn(v.Project);
            auto *row = new TEcoItem(income);
            row->SetGroupNo(11);
            row->SetIdentNo(200);
        }
        if (Family == Costing)
            family = new TFactEcoFamily(v.Project);
        else
            family = new TFactExpensesFamily(v.Project);
        root = Row(6, 0, {efTOTAL});
        direct = Row(2, 0, {efSUBTOTAL}, root);
        salary = Row<TFactSumVarExpenseItem>(2, 7, {efSUBSUBTOTAL, efSALARY, efHASNATDATA}, direct);
        charges = Row(2, 27, {efHASNATDATA}, direct);
        charges->SetImportGroupNo(2);
        charges->SetImportIdentNo(7);
        other = Row<TFactSumVarExpenseItem>(2, 51, {efSUBSUBTOTAL, efONLYCOST}, direct);
        if (Family == Costing)
            for (qint16 ident : {1, 3, 4, 5})
                Row<TFactSumMatExpensesItem>(2, ident, {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, direct);
        indirect = Row(4, 0, {efSUBTOTAL}, root);
        for (qint16 ident : {9, 15, 22, 33, 35})
            Row(4, ident, {}, indirect);
        if (Family == Costing) {
            // The statement families of a test variant have no catalogue: the
            // balance lines stand in a small input family of the same number.
            delete v.Project->GetFamilies(104);
            auto *balance = new TestInputFamily(v.Project);
            for (auto [group, ident] : {std::pair{0, 2110}, std::pair{0, 2140}, std::pair{0, 2150}, std::pair{103, 2100}})
                new TestMatrixItem(balance, qint16(group), qint16(ident));
        }
        // By priority, as a variant holds them: the profit family goes first when freed.
        v.Project->SortFamilies();
    }


    template <class T = TFactExpensesItem>
    T *Row(qint16 G, qint16 I, std::initializer_list<TEcoFlag> Flags = {}, TKvorItem *Parent = nullptr)
    {
        return v.Row<T>(eco::kFactCostsFamily, G, I, Flags, Parent);
    }
    TKvorItem *Find(qint16 G, qint16 I) const { return family->FindItemWord(G, I); }
    TKvorItem *Income() const { return v.Find<TKvorItem>(109, 11, 200); }
    TestMatrixItem *Balance(qint16 Group, qint16 Ident) const { return v.Find<TestMatrixItem>(104, Group, Ident); }

    EcoVariant v;
    TKvorItem *gain = nullptr, *profit = nullptr;
    TFactExpensesFamily *family = nullptr;
    TFactExpensesItem *root = nullptr, *direct = nullptr, *charges = nullptr, *indirect = nullptr;
    TFactSumVarExpenseItem *salary = nullptr, *other = nullptr;
};
