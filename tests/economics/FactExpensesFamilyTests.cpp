// The reported costs family: the rows it makes and links, the evaluation that
// takes the full cost by report from the income statement, the tax rows
// charged to costs, the union join and its check, and sections of older files.

#include "FactFamiliesFixtures.h"
#include "common/ScriptedMessageService.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"

#include <gtest/gtest.h>

using namespace eco;
using namespace Qt::StringLiterals;

namespace {

// Checks the reported costs family on variants of several kinds of activity built by FactCosts.
// Linking comes first wherever evaluation, tax switches or joins are tested, because it makes the
// computed and standard rows they work on; values are then entered and read back from the rows.
// Joins and their check run between separate variants, each with its own project and family. The
// upgrade tests leave linking out and call UpgradeFromVersion on the tree as it was built.
TEST(FactExpensesFamily, LinkingMakesTheStandardRowsAndKeepsTheComputedOnesOutOfTheList)
{
    for (TCalcType kind : {etSERVICE, etPRODUCTION}) {
        SCOPED_TRACE(int(kind));
        FactCosts f(kind);
        // This is set before Link because the project's own mode is expected to match the salary
        // row afterwards.
        f.salary->SetInTotal(meFORUNIT);
        f.v.Link();
        TFactExpensesFamily *family = f.family;
        EXPECT_EQ(family->GetIdentNo(), kFactCostsFamily);
        EXPECT_EQ(family->GetPriority(), 101);
        EXPECT_EQ(family->GetCurrentFactor(), 2);
        EXPECT_EQ(family->Root(), f.root);
        EXPECT_EQ(family->GetCostPriceItem(), f.root);

        TKvorItem *cost = f.Find(0, 4);
        ASSERT_NE(cost, nullptr);
        EXPECT_EQ(cost->GetImportFamily(), 109);
        EXPECT_EQ(cost->GetImportGroupNo(), 11);
        EXPECT_EQ(cost->GetImportIdentNo(), 200);
        // Not every kind has all of these rows, so a missing one is passed over; the presence of
        // (0, 6) is checked separately below.
        for (TKvorItem *computed : {cost, f.Find(0, 6), f.Find(0, 100)})
            if (computed)
                EXPECT_LT(family->IndexOf(computed), 0) << computed->GetIdentNo();
        EXPECT_EQ(f.Find(0, 6) != nullptr, kind == etSERVICE) << "costing variants have no difference row";

        TKvorItem *salaryTotal = f.Find(6, 2);
        ASSERT_NE(salaryTotal, nullptr);
        // A total can list rows without being their parent: the salary is counted here while its
        // parent stays the direct costs.
        EXPECT_GE(salaryTotal->IndexOf(f.salary), 0);
        EXPECT_GE(salaryTotal->IndexOf(f.Find(4, 33)), 0);
        EXPECT_EQ(f.salary->GetParent(), f.direct) << "the salary keeps its place in the tree";
        EXPECT_EQ(f.v.Project->GetInTotal(), meFORUNIT);
        TKvorItem *charges = f.Find(6, 9);
        ASSERT_NE(charges, nullptr);
        EXPECT_STREQ(charges->ClassName(), kind == etSERVICE ? "TFactOneDataCostItem" : "TEcoItem");
        EXPECT_GE(charges->IndexOf(f.charges), 0);
        // Both tax rows are made by linking but start as deleted, so a search by key finds them
        // even while they are not in use.
        for (qint16 tax : {46, 47}) {
            TKvorItem *row = f.Find(4, tax);
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(row->GetDeleted());
        }
        EXPECT_EQ(f.Find(4, 22), nullptr) << "the transport tax row becomes a user row";
        EXPECT_GE(f.profit->IndexOf(f.root), 0);
        // Both keys must lead to the same row object.
        EXPECT_EQ(f.Find(4, 49), f.Find(4, 9));

        // Linking again adds nothing twice.
        const int listed = salaryTotal->GetCount();
        const int rows = family->GetCount();
        f.v.Link();
        EXPECT_EQ(salaryTotal->GetCount(), listed);
        EXPECT_EQ(family->GetCount(), rows);
    }
}

TEST(FactExpensesFamily, EvaluationTakesTheReportCostFromTheIncomeStatementFirst)
{
    FactCosts f(etSERVICE);
    auto *overhead = f.Row(4, 300, {}, f.indirect);
    f.v.Link();
    f.Income()->SetSValue(1, Cur(900));
    overhead->SetSValue(1, Cur(1000));
    f.family->SetModified(true);
    f.family->Evaluate(1, 1);
    // The report's 900 reaches (0, 4) and the overhead's 1000 sums up to the root, so (0, 6) shows
    // 1000 - 900 = 100. Were the difference computed before the 900 arrived, it would still be
    // 1000, which is why the order inside the evaluation matters.
    EXPECT_EQ(f.Find(0, 4)->GetSValue(1), Cur(900));
    EXPECT_EQ(f.root->GetSValue(1), Cur(1000));
    EXPECT_EQ(f.Find(0, 6)->GetSValue(1), Cur(100)) << "the computed cost less the cost by report";
    EXPECT_EQ(f.root->GetSRValue(1), Cur(900));
    // Evaluation also clears the modified flags, both of the family and of the row that was
    // entered.
    EXPECT_FALSE(f.family->GetModified());
    EXPECT_FALSE(overhead->GetModified());
}

TEST(FactExpensesFamily, LandTaxChargedToCostsHidesAndClearsItsRow)
{
    FactCosts f(etSERVICE);
    f.v.Link();
    TKvorItem *land = f.Find(4, 47);
    f.v.Project->SetLandTaxInMainCost(true);
    EXPECT_FALSE(land->GetDeleted());
    land->SetSValue(1, Cur(50));
    // Cleared here so that the flag found set below can come only from switching the tax off, not
    // from entering the 50.
    f.family->SetModified(false);
    f.v.Project->SetLandTaxInMainCost(false);
    EXPECT_TRUE(land->GetDeleted());
    EXPECT_EQ(land->GetSValue(1), Currency());
    EXPECT_TRUE(f.family->GetModified());
    f.family->SetModified(false);
    // The family is called directly with the state it already has; the call must notice this and
    // not mark the family as changed.
    f.family->SetLandTaxInMainCost(false);
    EXPECT_FALSE(f.family->GetModified()) << "switching it off again changes nothing";
}

TEST(FactExpensesFamily, UnionJoinMakesOneNewRowPerJoinAndRefusesAnotherFamilyClass)
{
    // The first two are the sources, each with a user row of the same key and name; the third is
    // the union and has no such row.
    FactCosts a(etSERVICE), b(etSERVICE), u(etSERVICE);
    for (FactCosts *f : {&a, &b}) {
        auto *row = f->Row(4, 300, {}, f->indirect);
        row->SetName(u"Аренда"_s);
        f->v.Link();
        row->SetSValue(1, Cur(f == &a ? 10 : 20));
    }
    u.v.Link();
    // One list serves both joins, while the join structure is made anew for each source.
    std::vector<TTwoItemStruct> list;
    for (FactCosts *f : {&a, &b}) {
        TFactCostsJoinStruct join;
        join.Dest = u.family;
        join.JoinList = &list;
        // Only the date of period 1 is joined, the one period in which the sources hold a value.
        join.Dates = {f->v.Project->GetDate(1)};
        f->family->JoinTo(&join);
    }
    std::vector<TKvorItem *> made;
    // The rows are found by name, because the join gives them new ident numbers and their old key
    // would not lead to them.
    for (int i = 0; i < u.family->GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(u.family->GetItems(i)); row && row->GetName() == u"Аренда"_s)
            made.push_back(row);
    ASSERT_EQ(made.size(), 2u) << "the same user row of two variants: two rows in the union";
    EXPECT_NE(made[0]->GetIdentNo(), made[1]->GetIdentNo());
    for (TKvorItem *row : made) {
        EXPECT_GE(row->GetIdentNo(), 256);
        EXPECT_EQ(row->GetParent(), u.indirect);
    }
    // The sum 10 + 20 is compared because the test does not fix which of the two rows comes first.
    EXPECT_EQ(made[0]->GetSValue(1) + made[1]->GetSValue(1), Cur(30));
    // Joining must leave the source variant as it was.
    EXPECT_FALSE(a.family->FindItemWord(4, 300)->GetDeleted());

    // Declared after the variants, so it is destroyed before the project that owns it.
    TestTreeFamily other(u.v.Project, 77);
    TFactCostsJoinStruct join;
    join.Dest = &other;
    join.JoinList = &list;
    // Caught by hand rather than with EXPECT_THROW so that the text of the message can be compared
    // too; reaching ADD_FAILURE means nothing was thrown.
    try {
        a.family->JoinTo(&join);
        ADD_FAILURE() << "a family of another class took the join";
    } catch (const EDataObjError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), u"Не совпадают типы семейства источника и приемника"_s);
    }
}

TEST(FactExpensesFamily, JoinCheckWarnsWhenAGroupEnteredAsATotalMeetsOneEnteredPerProduct)
{
    FactCosts source(etPRODUCTION), dest(etPRODUCTION);
    for (FactCosts *f : {&source, &dest}) {
        f->Row<TFactVarExpenseItem>(2, 300, {}, f->other);
        f->v.Link();
    }
    source.other->SetInTotal(meINTOTAL);
    dest.other->SetInTotal(meFORUNIT);
    // Takes the place of the message display, so the warning can be counted and read by the test.
    ScriptedMessageService messages;
    EXPECT_FALSE(source.family->CanJoinData(dest.v.Project, true));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.Last().Text.contains(source.other->GetName()));
    EXPECT_TRUE(messages.Last().Text.startsWith(u"Невозможно перенести данные"_s));
    // The check depends on direction. Moving a total into a group entered per product is refused
    // with one message; the opposite way is allowed and adds none, so the count stays at 1.
    EXPECT_TRUE(dest.family->CanJoinData(source.v.Project, true));
    EXPECT_EQ(messages.Count(), 1);
}

TEST(FactExpensesFamily, OlderSectionsGetTheTransportTaxRow)
{
    FactCosts f(etSERVICE);
    TStreamFormatVersionGuard guard(13);
    f.family->UpgradeFromVersion(13);
    TKvorItem *transport = f.family->FindItemWord(4, 25);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->GetName(), u"Транспортный налог"_s);
    // The new row takes the class of (4, 22). That row can still be found because this test does
    // not link; after linking the key (4, 22) is empty.
    EXPECT_STREQ(transport->ClassName(), f.family->FindItemWord(4, 22)->ClassName());
}

} // namespace

TEST(FactExpensesFamily, AgriculturalSectionsBeforeVersion31GetTheirRowClassesAndMaterialSums)
{
    FactCosts f(etAGRO);
    auto *materials = f.Row(2, 1, {}, f.direct);
    materials->SetSValue(3, Cur(42));
    f.Row(2, 300, {}, f.salary);
    // Made with the class that the upgrade has to replace: the table below expects TEcoItem for
    // the same key.
    f.Row<TFactOneDataCostItem>(6, 9, {efSUBTOTAL});
    f.family->UpgradeFromVersion(30);

    struct {
        qint16 Group, Ident;
        const char *Class;
    } expected[] = {{2, 91, "TFactSumMatExpensesItem"}, {2, 7, "TFactSumVarExpenseItem"},
                    {2, 51, "TFactSumVarExpenseItem"},  {2, 300, "TFactVarExpenseItem"},
                    {6, 9, "TEcoItem"},                 {2, 1, "TFactSumMatExpensesItem"},
                    {2, 5, "TFactSumMatExpensesItem"},  {4, 33, "TFactExpensesItem"}};
    for (const auto &e : expected) {
        TKvorItem *row = f.family->FindItemWord(e.Group, e.Ident);
        ASSERT_NE(row, nullptr) << e.Group << ":" << e.Ident;
        EXPECT_STREQ(row->ClassName(), e.Class) << e.Group << ":" << e.Ident;
    }
    // Row (2, 1) is the only one given an amount, so the 42 of the total in period 3 can come only
    // from it.
    TKvorItem *total = f.family->FindItemWord(2, 91);
    EXPECT_EQ(total->GetSValue(3), Cur(42)) << "the sums go with the new class";
    EXPECT_TRUE(total->EcoFlagSet(efMATRES));
    EXPECT_FALSE(f.family->FindItemWord(2, 1)->GetDeleted());
    // A material row without an amount in this test is present but deleted, while (2, 1), which
    // holds the 42, stays in use.
    EXPECT_TRUE(f.family->FindItemWord(2, 5)->GetDeleted());
    EXPECT_EQ(f.family->FindItemWord(2, 4)->GetName(), u"Топливо"_s);

    // The same version on another kind shows that this step depends on the kind of activity, not
    // on the version alone.
    FactCosts service(etSERVICE);
    service.family->UpgradeFromVersion(30);
    EXPECT_EQ(service.family->FindItemWord(2, 91), nullptr) << "other kinds keep their rows";
}
