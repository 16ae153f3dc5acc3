// Reported variable expenses: the group row's expenses mode and what it
// passes to its rows, the check before a union join, the denomination of
// rows entered as a total and the join of per-product norms into the union.

#include "FactFamiliesFixtures.h"
#include "core/Exceptions.h"
#include "economics/EcoConsts.h"
#include "economics/FactVarExpenses.h"
#include "economics/LinkedObjects.h"

#include <gtest/gtest.h>

using namespace eco;

namespace {

// Checks how the expenses mode of a variable-cost row decides what happens to its sums. Each test
// builds its own variants, adds rows through MakeRow and reads results back through the rows'
// public getters. The mode is followed from a group row down to its rows, through records and head
// copies, into the check before a join, into the reading of sums from before the denomination, and
// into the join itself. Product and Norm supply the linked products and norms that the join test
// needs. The fixture registers the row classes once, before any test creates a row.
class FactVarExpenses : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterEcoFixtureClasses(); }
};

template <class T>
T *MakeRow(EcoVariant &V, qint16 Group, qint16 Ident, TVarExpenses Mode, TKvorItem *Parent = nullptr,
           std::initializer_list<TEcoFlag> Flags = {})
{
    // The argument order differs from this helper's own: flags and parent go before the mode here,
    // while callers give the mode first.
    return MakeFactRow<T>(V.Family(kFactCostsFamily), Group, Ident, Flags, Parent, Mode);
}

TEST_F(FactVarExpenses, GroupModeReachesItsRowsUnlessEitherModeFollowsTheParent)
{
    EcoVariant v(Fact, etSERVICE);
    auto *group = MakeRow<TFactSumVarExpenseItem>(v, 2, 51, meFORUNIT, nullptr, {efSUBSUBTOTAL});
    // Rows with a mode of their own (a row without one follows the group anyway).
    auto *a = MakeRow<TFactVarExpenseItem>(v, 2, 300, meFORUNIT, group, {efLOCALTUNING});
    auto *b = MakeRow<TFactVarExpenseItem>(v, 2, 301, meFORUNIT, group, {efLOCALTUNING});
    EXPECT_FALSE(group->GetCanEdit(1, 0));
    EXPECT_FALSE(group->GetCanEdit(1, 2));
    EXPECT_TRUE(group->GetNoEdit());

    // Both rows start at meFORUNIT, so reading meFOREACH from them can only come from this call on
    // the group.
    group->SetInTotal(meFOREACH);
    EXPECT_EQ(group->GetInTotal(), meFOREACH);
    EXPECT_EQ(a->GetInTotal(), meFOREACH);
    EXPECT_EQ(b->GetInTotal(), meFOREACH);
    group->SetInTotal(veNONE);
    EXPECT_EQ(group->GetInTotal(), veNONE);
    EXPECT_EQ(a->GetInTotal(), meFOREACH) << "switching to veNONE leaves the rows as they were";
    // The group now stands at meFORUNIT while its rows still hold meFOREACH, so a group and its
    // rows may disagree after a pass through veNONE.
    group->SetInTotal(meFORUNIT);
    EXPECT_EQ(a->GetInTotal(), meFOREACH) << "nor does switching away from veNONE";

    // The salary group's mode is the variant's.
    auto *salary = MakeRow<TFactSumVarExpenseItem>(v, 2, 7, meINTOTAL, nullptr, {efSUBSUBTOTAL, efSALARY});
    salary->SetInTotal(meFORUNIT);
    EXPECT_EQ(v.Project->GetInTotal(), meFORUNIT);
}

TEST_F(FactVarExpenses, GroupRecordsAndHeadKeepTheMode)
{
    EcoVariant v(Fact, etSERVICE);
    auto *group = MakeRow<TFactSumVarExpenseItem>(v, 2, 51, meFOREACH);
    TMatResourceItemCreateStruct mat;
    group->AskParam(&mat);
    EXPECT_EQ(mat.ItemInTotal, meFOREACH);
    EXPECT_EQ(mat.ItemIdentNo, 51);

    TMatResourceItemCreateStruct made;
    made.ItemGroupNo = 2;
    made.ItemIdentNo = 7;
    made.ItemInTotal = meFORUNIT;
    made.ItemMatResCode = QStringLiteral("A1");
    made.ItemUnitCode = 796;
    auto *fromMat = new TFactSumVarExpenseItem(v.Family(kFactCostsFamily));
    fromMat->CreateParam(&made);
    EXPECT_EQ(fromMat->GetInTotal(), meFORUNIT);
    EXPECT_EQ(fromMat->GetCharCode(), QStringLiteral("A1"));

    auto *copy = new TFactSumVarExpenseItem(v.Family(kFactCostsFamily));
    copy->AssignHead(group);
    EXPECT_EQ(copy->GetInTotal(), meFOREACH);
    // The source here is a plain expense row, not a group row; AssignHead rejects it with an
    // assertion instead of copying part of a head.
    EXPECT_THROW(copy->AssignHead(MakeRow<TFactVarExpenseItem>(v, 2, 300, meFORUNIT)), EAssertionFailed);
}

TEST_F(FactVarExpenses, TotalGroupCannotJoinIntoAGroupEnteredPerProduct)
{
    // Only a source in meINTOTAL is refused, and only when the matching destination is per product
    // and not deleted. The third case repeats the first with a deleted destination and is allowed.
    struct {
        TVarExpenses Source, Dest;
        bool DestDeleted, Joins;
    } cases[] = {
        {meINTOTAL, meFORUNIT, false, false}, {meINTOTAL, meFOREACH, false, false},
        {meINTOTAL, meFORUNIT, true, true},   {meFORUNIT, meINTOTAL, false, true},
        {meFOREACH, meFORUNIT, false, true},  {meINTOTAL, meINTOTAL, false, true},
    };
    for (const auto &k : cases) {
        EcoVariant source(Fact, etPRODUCTION), dest(Fact, etPRODUCTION);
        auto *from = MakeRow<TFactSumVarExpenseItem>(source, 2, 51, k.Source);
        auto *to = MakeRow<TFactSumVarExpenseItem>(dest, 2, 51, k.Dest);
        to->SetDeleted(k.DestDeleted);
        EXPECT_EQ(from->CanJoinData(dest.Project, true), k.Joins) << k.Source << " into " << k.Dest;
    }
    EcoVariant source(Fact), empty(Fact);
    auto *from = MakeRow<TFactSumVarExpenseItem>(source, 2, 51, meINTOTAL);
    // The destination variant has no row to match 51, which is an assertion failure and not a
    // plain false.
    EXPECT_THROW(from->CanJoinData(empty.Project, false), EAssertionFailed);
}

TEST_F(FactVarExpenses, OnlyRowsEnteredAsATotalReadInThousandsBeforeTheDenomination)
{
    TVariantRecipe recipe = EcoRecipe(Fact);
    // The span starts in 1997 so that period 1 lies before the 1998 denomination; the sums below
    // are all set in that period.
    recipe.From = EncodeDate(1997, 1, 1);
    recipe.To = EncodeDate(1998, 12, 1);
    recipe.CurrencyCode = 810;
    EcoVariant v(recipe);
    auto *total = MakeRow<TFactVarExpenseItem>(v, 2, 300, meINTOTAL);
    auto *perProduct = MakeRow<TFactVarExpenseItem>(v, 2, 301, meFORUNIT);
    total->SetSValue(1, Cur(5000000));
    perProduct->SetCostData(TExpensesItem::crCostPrice, 1, Cur(5000000));
    // 5,000,000 divided by 1,000 reads as 5,000 for the total, while the per-product row returns
    // its sum undivided.
    EXPECT_EQ(total->GetSRValue(1), Cur(5000));
    EXPECT_EQ(perProduct->GetSRValue(1), Cur(5000000));

    // The recipe is changed after the first variant was built from it, so the second differs in
    // kind alone and keeps the same dates and currency.
    recipe.Kind = etSERVICE;
    EcoVariant service(recipe);
    auto *serviceRow = MakeRow<TFactVarExpenseItem>(service, 2, 301, meFORUNIT);
    serviceRow->SetSValue(1, Cur(5000000));
    EXPECT_EQ(serviceRow->GetSRValue(1), Cur(5000)) << "only costing variants keep per-product sums";
}

// A product of family 2 joined into the union as Union.
TestProductRow *Product(EcoVariant &V, qint16 Ident, qint16 Union = 0)
{
    // Union is the ident of the product in the union variant; the default 0 means the product has
    // no counterpart there.
    auto *product = V.Row<TestProductRow>(kFactGainFamily, 1, Ident, {efHASNATDATA});
    product->SetImportIdentNo(Union);
    return product;
}

TDependentItem *Norm(TVarExpenseItem *Row, TGainItem *Product)
{
    // One norm sits in two lists: it is created in the row's master list and then added to the
    // product's slave list, before Init ties it to that product.
    auto *norm = new TDependentItem(Row->GetMasterList());
    Product->AddSlaveObject(norm);
    norm->Init(Product);
    return norm;
}

TEST_F(FactVarExpenses, JoinCarriesPerProductNormsAsPerUnitNormsOfTheUnionProducts)
{
    EcoVariant source(Fact, etSERVICE), unionV(Fact, etSERVICE);
    auto *joined = Product(source, 301, 500);
    auto *notJoined = Product(source, 302, 0);
    auto *from = MakeRow<TFactVarExpenseItem>(source, 2, 300, meFOREACH);
    auto *to = MakeRow<TFactVarExpenseItem>(unionV, 2, 300, meFORUNIT);
    auto *unionProduct = Product(unionV, 500);
    // The quantity of 10 is the divisor that turns the product's total of 600 into a per-unit
    // norm; it has to be set before the join.
    joined->RunInUpdate([&] { joined->SetNValue(1, Cur(10)); });
    Norm(from, joined)->SetValue(600.0, 1, 0);
    Norm(from, notJoined)->SetValue(70.0, 1, 0);
    // 670 is the sum of both norms, 600 and 70, so the row's value also covers the product that
    // stays out of the union.
    from->SetSValue(1, Cur(670));

    TDatedJoinStruct join;
    join.Dest = to;
    join.Dates = {source.Project->GetDate(1)};
    from->JoinTo(&join);

    // The whole 670 arrives even though only 600 of it is backed by a joined norm: values and
    // norms are carried separately.
    EXPECT_EQ(to->GetSValue(1), Cur(670));
    ASSERT_EQ(to->GetMasterList()->GetCount(), 1) << "a product left out of the union brings no norm";
    // The lookup uses 500, the product's ident in the union, not its source ident 301.
    auto *norm = dynamic_cast<TDependentItem *>(to->GetMasterItems(500));
    ASSERT_NE(norm, nullptr);
    EXPECT_EQ(norm->GetMasterItem(), unionProduct);
    EXPECT_DOUBLE_EQ(norm->GetValue(1, 0), 60.0) << "600 for 10 units: 60 per unit";
    EXPECT_EQ(joined->GetImportIdentNo(), 500);

    // A destination entered as a total takes the values only.
    auto *totalDest = MakeRow<TFactVarExpenseItem>(unionV, 2, 301, meINTOTAL);
    // The same join record is used again with only the destination replaced, so the dates still
    // select period 1.
    join.Dest = totalDest;
    from->JoinTo(&join);
    EXPECT_EQ(totalDest->GetMasterList()->GetCount(), 0);
    EXPECT_EQ(totalDest->GetSValue(1), Cur(670));
    EXPECT_THROW(from->JoinTo(nullptr), EAssertionFailed);
}

} // namespace
