// The expense family base with its factor rows, the indices and factors of
// eco rows, and family 60: the directory of economic rows of every variant.

#include "common/EcoFixtures.h"
#include "economics/AnlEcoFamilies.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/EcoFamilies.h"
#include "economics/OneDataItems.h"
#include "economics/ProductItems.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Writing inside an update keeps the three values as given, without deriving one from the others.
// N and C default to zero, so a call with a sum alone also wipes a quantity and price stored
// earlier for that period.
void Store(TCustomEcoItem *Row, int T, double S, double N = 0, double C = 0)
{
    Row->RunInUpdate([&] {
        Row->SetSValue(T, Cur(S));
        Row->SetNValue(T, Cur(N));
        Row->SetCValue(T, Cur(C));
    });
}

// FactorPlan calls this before it adds a cost row, and the rows it adds to family 21 afterwards
// are the ones this family's factor rows count.
TEcoFamily *ExpenseFamily(EcoVariant &V)
{
    auto *family = new TEcoFamily(V.Project);
    family->SetIdentNo(eco::kPlanExpensesFamily);
    return family;
}

TEST(EcoIndices, QuantityIndexOfEqualPeriodsIsOneAndAParentChainsItsChildrensUnits)
{
    EcoVariant v(Plan);
    auto *leaf = v.Row(21, 4, 300, {efHASNATDATA});
    Store(leaf, 1, 50, 10, 5);
    EXPECT_EQ(leaf->GetNIndices(1, 1), Cur(1));
    EXPECT_EQ(leaf->GetCIndices(1, 1), Cur(1));

    auto *parent = v.Row(21, 4, 310, {efSUBTOTAL});
    auto *a = v.Row(21, 4, 311, {efHASNATDATA}, parent);
    auto *b = v.Row(21, 4, 312, {efHASNATDATA}, parent);
    Store(a, 1, 50, 10, 5);
    Store(a, 2, 72, 12, 6);
    Store(b, 1, 0, 4, 0);       // no price in the earlier period
    Store(b, 2, 50, 5, 10);
    // The parent's own sums must be there before its indices are asked: 50 + 0 = 50 for period 1
    // and 72 + 50 = 122 for period 2, the two sums of the value index below.
    parent->Evaluate(1, 2);
    // Ratio of the family r = 72 / (12 x 5) = 1.2; b is valued at 10 / 1.2 and
    // at 1.2 x 10: (12 x 5 + 5 x 10/1.2) / (10 x 5 + 4 x 1.2 x 10).
    const long double expected = (60.0L + 50.0L / 1.2L) / (50.0L + 48.0L);
    // The quantity index comes back rounded to Currency, and the price index is divided by that
    // rounded value. The expected price index therefore rounds first as well: 2.44 / 1.0374 is
    // about 2.352.
    EXPECT_EQ(parent->GetNIndices(2, 1), Currency::FromLongDouble(expected));
    // Without a common price the price index is the value index over the quantity index.
    EXPECT_EQ(parent->GetCIndices(2, 1),
              Currency::FromLongDouble((122.0L / 50.0L) / Currency::FromLongDouble(expected).ToLongDouble()));
}

// One revenue row and three cost rows over two periods. Revenue grows from 100 to 150, so a cost
// that keeps pace grows 1.5 times, and its distance from that is the row's factor.
struct FactorPlan {
    FactorPlan() : v(Plan)
    {
        family = ExpenseFamily(v);
        revenue = v.Row(20, 1, 0, {efTOTAL});
        const auto cost = [&](qint16 Ident, double S1, double S2) {
            auto *row = v.Row(21, 4, Ident);
            Store(row, 1, S1);
            Store(row, 2, S2);
            return row;
        };
        Store(revenue, 1, 100);
        Store(revenue, 2, 150);
        likeRevenue = cost(300, 40, 60);   // grows as revenue: no factor
        over = cost(301, 10, 20);          // overspending
        saving = cost(302, 20, 20);        // saving
        // Linking gives the family its two factor rows, so it has to come before Plus() or Minus()
        // is used.
        v.Link();
    }
    EcoVariant v;
    TEcoFamily *family;
    TCustomEcoItem *revenue, *likeRevenue, *over, *saving;
};

TEST(EcoFactors, RowsSplitIntoSavingsAndOverspendingAgainstRevenue)
{
    FactorPlan p;
    ASSERT_EQ(p.v.Project->GetGainItem(), p.revenue);
    // Look-up values are in thousands: 40 x 1.5 - 60 = 0, 10 x 1.5 - 20 < 0, 20 x 1.5 - 20 > 0.
    EXPECT_EQ(p.likeRevenue->GetSFactor(2, 1), Currency());
    // The sign tells the direction: 15 - 20 = -5 is overspending, 30 - 20 = 10 a saving, both
    // divided by 1000.
    EXPECT_EQ(p.over->GetSFactor(2, 1), Cur(-0.005));
    EXPECT_EQ(p.saving->GetSFactor(2, 1), Cur(0.01));
    p.family->CalcSumFactors(-1, 2, 2);     // each period against the one before
    EXPECT_EQ(p.family->Plus()->GetSValue(2), Cur(0.01));
    EXPECT_EQ(p.family->Minus()->GetSValue(2), Cur(-0.005));
    // Asked of one row, yet the answer is the saving of the whole family: this row's own factor is
    // zero.
    EXPECT_EQ(p.likeRevenue->GetSumPlus(1, 2), Cur(0.01));
    // A deleted row leaves the factor rows but not the sums asked directly.
    p.over->SetDeleted(true);
    Store(p.over, 1, 10);                  // deleting cleared its values
    Store(p.over, 2, 20);
    // CalcSumFactors fills the factor rows, so it is repeated to bring the deletion into them.
    p.family->CalcSumFactors(-1, 2, 2);
    EXPECT_EQ(p.family->Minus()->GetSValue(2), Currency());
    EXPECT_EQ(p.family->GetSumMinus(1, 2), Cur(-0.005));
}

TEST(EcoFactors, FactorRowsAreMadeOnceOutsideTheListAndFoundByKey)
{
    FactorPlan p;
    TAnlStorageItem *plus = p.family->Plus();
    ASSERT_NE(plus, nullptr);
    const int count = p.family->GetCount();
    p.family->Parse();                      // a second link keeps them
    EXPECT_EQ(p.family->Plus(), plus);
    EXPECT_EQ(p.family->GetCount(), count);
    // The factor rows have no place in the family's list: IndexOf is negative and a loop over
    // GetCount() would miss them, while the key (0, ident) still reaches them.
    EXPECT_LT(p.family->IndexOf(plus), 0);
    EXPECT_EQ(p.family->FindItemWord(0, eco::kFactorPlusIdent), plus);
    EXPECT_EQ(p.family->FindItemWord(0, eco::kFactorMinusIdent), p.family->Minus());
    TEcoItemCreateStruct record = EcoFamilyItemDefs()[5];
    EXPECT_THROW(p.family->CreateLikeStdItem(&record), EAssertionFailed);   // no row (4, 15)
    p.v.Row<TOneDataEcoItem>(21, 4, 15);
    // The new row takes the class of the row (4, 15) just added, and its import link points to the
    // taxes family.
    TKvorItem *made = p.family->CreateLikeStdItem(&record);
    EXPECT_STREQ(made->ClassName(), "TOneDataEcoItem");
    EXPECT_EQ(made->GetImportFamily(), eco::kTaxesFamily);
}

// ---- family 60 ----------------------------------------------------------------------------

TAnlEcoFamily *Directory(EcoVariant &V)
{
    // Null both when the variant has no family of this number and when that family is of another
    // class.
    return dynamic_cast<TAnlEcoFamily *>(V.Project->GetFamilies(eco::kAnlEcoFamily));
}

TEST(AnlEcoFamily, FindsTheRowsOfThePlanAndTheFactFamilies)
{
    EcoVariant plan(Plan);
    ASSERT_NE(Directory(plan), nullptr);
    auto *planGain = plan.Row(20, 1, 0, {efTOTAL});
    auto *tax = plan.Row(23, 4, 33);
    plan.Row(21, 4, 0, {efSUBTOTAL});
    EXPECT_EQ(plan.Project->SearchObject(60, 1, 0), planGain);
    EXPECT_EQ(plan.Project->SearchObject(60, 4, 33), tax);   // not in family 21: the taxes are asked

    EcoVariant fact(Fact);
    auto *factGain = fact.Row(2, 1, 0, {efTOTAL});
    auto *factCost = fact.Row(1, 4, 33);
    fact.Row(23, 4, 34);
    EXPECT_EQ(fact.Project->SearchObject(60, 1, 0), factGain);
    EXPECT_EQ(fact.Project->SearchObject(60, 4, 33), factCost);
    // The row (4, 34) exists in family 23, but a fact variant does not look there, while the plan
    // above found its tax row in that same family.
    EXPECT_EQ(fact.Project->SearchObject(60, 4, 34), nullptr);
    EXPECT_EQ(fact.Project->GetGainItem(), factGain);
}

TEST(AnlEcoFamily, BorrowsPlanRowsOnceAndLetsThemGoWithoutFreeingThem)
{
    EcoVariant v(Plan);
    auto *base = v.Row(21, 0, 2);
    auto *change = v.Row(21, 0, 100, {efTOTAL, efONLYCOST});
    auto *profit = v.Row(24, 128, 0);
    v.Link();
    // Linked a second time because a pass that borrowed again would show up as six borrowed rows
    // instead of three.
    v.Link();
    TAnlEcoFamily *family = Directory(v);
    EXPECT_EQ(family->BorrowedCount(), 3);
    EXPECT_EQ(family->GetCount(), 7);             // the four own rows and the three borrowed
    EXPECT_EQ(family->FindItemWord(0, 100), change);
    EXPECT_EQ(base->Owner(), v.Family(21));
    // From here the pointer to the family dangles, so the checks go through the project and the
    // row pointers, which must still be alive.
    delete family;                                 // frees its four rows only
    EXPECT_EQ(v.Project->SearchObject(21, 0, 100), change);
    EXPECT_EQ(profit->GetIdentNo(), 0);
    EXPECT_EQ(change->GetName(), u"Статья 100"_s);
}

TEST(AnlEcoFamily, SumsTheIndirectExpensesByKindOfRow)
{
    EcoVariant v(Plan);
    auto *indirect = v.Row(21, 4, 0, {efSUBTOTAL});
    auto *user = v.Row(21, 4, 300, {}, indirect);
    auto *rent = v.Row(21, 4, 10, {}, indirect);
    auto *salary = v.Row(21, 4, 33, {efSUBTOTAL}, indirect);
    auto *zero = v.Row(21, 4, 23, {}, indirect);
    // This row has no parent and so lies outside the indirect subtotal, yet its 2 is still taken
    // off the constant expenses.
    auto *deducted = v.Row(21, 4, 14);
    auto *staff = v.Row(21, 4, 301, {}, salary);
    v.Link();
    Store(user, 1, 5);
    Store(rent, 1, 7);
    Store(salary, 1, 11);
    Store(deducted, 1, 2);
    // Staff is the one child of salary and holds the same 11, so a sum that counted both parent
    // and child would give 22.
    Store(staff, 1, 11);
    TAnlEcoFamily *family = Directory(v);
    family->SetModified(true);
    family->Evaluate(1, 1);
    EXPECT_EQ(family->OtherExpsItem()->GetSValue(1), Cur(12));          // user row and ident 10
    EXPECT_EQ(family->OtherConstItem()->GetSValue(1), Cur(5 + 7 - 2)); // group 4 but 33, less (4, 14)
    EXPECT_EQ(family->OtherSalary()->GetSValue(1), Cur(11));
    EXPECT_EQ(zero->GetSValue(1), Currency());
    EXPECT_FALSE(family->GetModified());

    EcoVariant trade(Plan, etTRADE);
    // A trade variant lacks these rows, so code that uses the accessors has to expect null.
    EXPECT_EQ(Directory(trade)->OtherSalary(), nullptr);
    EXPECT_EQ(Directory(trade)->OtherCommercial(), nullptr);
}

class AnlEcoFamilyFiles : public ::testing::TestWithParam<TEcoVariantKind>
{
};

TEST_P(AnlEcoFamilyFiles, SavedVariantReopensWithTheFamilyAndStoresNoRowOfIt)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/000012.var"_s;
    {
        // This variant ends with the block, so the file is reopened while no earlier variant is
        // alive.
        EcoVariant v(GetParam());
        ASSERT_NE(Directory(v), nullptr);
        v.Project->SaveToFile(file);
    }
    EcoVariant reopened(file);
    TAnlEcoFamily *family = Directory(reopened);
    ASSERT_NE(family, nullptr);
    // More than four would mean that rows of the family had been stored and then added to those it
    // makes itself.
    EXPECT_EQ(family->GetCount(), 4);
    EXPECT_EQ(family->GetPriority(), eco::kAnlEcoPriority);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AnlEcoFamilyFiles, ::testing::Values(Fact, Plan),
                         [](const auto &info) { return info.param == Fact ? "fact" : "plan"; });

} // namespace

namespace {

// Not a check: writes a plan and a fact variant with economic rows (parents,
// tax and imported rows, simple revenue rows, family 60) as seeds of the
// variant reader's fuzzer (set DRAVENT_SEED_DIR and run with
// --gtest_also_run_disabled_tests). The first byte of a seed picks the reader.
TEST(EconomicVariants, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    // Without the folder the test stops here, before a file is written to a path that starts at
    // the root.
    ASSERT_FALSE(dir.isEmpty());
    for (TEcoVariantKind kind : {Plan, Fact}) {
        EcoVariant v(kind);
        const qint16 costs = kind == Plan ? eco::kPlanExpensesFamily : eco::kFactCostsFamily;
        const qint16 gains = kind == Plan ? eco::kPlanProductFamily : eco::kFactGainFamily;
        for (qint16 number : {costs, gains}) {
            auto *family = new TEcoFamily(v.Project);
            family->SetIdentNo(number);
        }
        auto *indirect = v.Row(costs, 4, 0, {efSUBTOTAL, efHASNATDATA});
        auto *rent = v.Row(costs, 4, 300, {efHASNATDATA}, indirect);
        auto *tax = v.Row(costs, 6, 9, {efTAX, efONLYCOST});
        auto *imported = v.Row(costs, 4, 301, {}, indirect);
        // The link names (4, 300), the numbers of the rent row above.
        imported->SetImportGroupNo(4);
        imported->SetImportIdentNo(300);
        auto *total = v.Row<TSimpleGainItem>(gains, 1, 0, {efTOTAL});
        auto *product = v.Row<TSimpleGainItem>(gains, 1, 300, {}, total);
        auto *bricks = v.Row<TProductItem>(gains, 1, 310, {efHASNATDATA}, total);
        auto *shared = v.Row<TExpensesItem>(costs, 4, 302, {efSOMEPRODUCTS, efGAIN_SHARING}, indirect);
        shared->AddProductLinkObject(bricks);
        v.Row<TCostItem>(costs, 0, 2);
        auto *salary = v.Row<TCostItem>(costs, 2, 310, {efSALARY, efADDINSURANCECOSTS});
        salary->SetData(Currency::FromRaw(900), 1, 59);
        bricks->SetQValue(0, Cur(40));
        for (int t = 1; t <= v.Project->GetRange(); ++t) {
            // Rent's three values agree in each period; for t = 3 they are 300 = 10 x 30.
            Store(rent, t, 100 * t, 10, 10 * t);
            Store(tax, t, 18 * t);
            product->SetSValue(t, Cur(250 * t));
            bricks->SetPNValue(t, Cur(5));
            Store(shared, t, 30 * t);
        }
        v.Link();
        TMemoryStream stream;
        v.Project->SaveToStream(stream);
        QFile file(dir + (kind == Plan ? u"/economics_plan.bin"_s : u"/economics_fact.bin"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1, '\0') + stream.Bytes());
    }
}

} // namespace
