// The goods family (35) and the trade-expenses family (36) of a trade plan:
// the opening stock against the opening balance, the margin and purchase
// cost rows, periods with revenue but no distribution costs, the rows of
// older files, and files that lack the rows the families require.
#include "partners/PartnerFixtures.h"

#include "common/ItemFixtures.h"

#include "core/DateSerials.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/CostItems.h"
#include "economics/OneDataItems.h"
#include "partners/GoodsCustomerItems.h"
#include "partners/GoodsFamilies.h"
#include "partners/PlanGoodsItems.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds trade plans in memory and checks how the goods and trade-expenses families evaluate,
// report problems and read stored files. TradeFamilies holds a variant with pointers to both
// families; tests add goods, put sales and purchases into the customer and supplier rows below
// them, evaluate from a chosen period, and read totals or problems by code. Where expenses are
// checked against revenue, the goods family is evaluated first. Older rows are written byte by
// byte and loaded under a version guard, while missing standard rows are tested by saving a
// changed plan and opening it again.
TVariantRecipe TradeRecipe(TDateTime From = EncodeDate(2012, 2, 1), double Scale = 1)
{
    TVariantRecipe recipe = EcoRecipe(Plan, etTRADE);
    recipe.From = From;
    // Dates count days, so 1 February 2012 plus 365 is 31 January 2013, as 2012 has a 29 February.
    recipe.To = From + 365;
    recipe.ScaleValue = Scale;
    return recipe;
}

// One trade plan and its two families. The family pointers belong to the project inside v and are
// valid only as long as v is.
struct TradeFamilies {
    explicit TradeFamilies(const TVariantRecipe &Recipe = TradeRecipe())
    {
        // Has to happen before the variant is built; this is why v is a pointer filled in the
        // body, as a plain member would be constructed earlier.
        RegisterPartnerFixtureClasses();
        v = std::make_unique<EcoVariant>(Recipe);
        // The cast leaves null if the plan lacks the family or has another class in its place; the
        // first test checks for that.
        goods = dynamic_cast<TGoodsFamily *>(v->Project->GetFamilies(kGoodsFamilyNo));
        expenses = dynamic_cast<TExpensesFamily *>(v->Project->GetFamilies(kTradeExpensesFamilyNo));
    }
    TGoodsItem *Goods(qint16 Ident, const QString &Name)
    {
        auto *row = v->Row<TGoodsItem>(kGoodsFamilyNo, 1, Ident, {}, goods->Root());
        row->SetName(Name);
        // After linking, the row has the supplier and customer rows that tests reach as item 0
        // without adding them.
        v->Link();
        return row;
    }
    // The opening balance's line for goods for resale.
    TestMatrixItem *BalanceLine(qint16 Line, double Value)
    {
        // The balance is stood in by family 104, where the line number serves as the row's ident.
        auto *line = new TestMatrixItem(v->Family(104), 0, Line);
        line->SetMatrix(0, 0, Value);
        return line;
    }
    void EvaluateGoods(int From)
    {
        // Marked by hand, so the evaluation does not depend on whether the preceding setters did
        // it.
        goods->SetModified(true);
        goods->Evaluate(From, v->Project->GetRange());
    }
    static void Sell(TGoodsItem *Row, int Period, double Value)
    {
        // Arguments are value, period, kind. The sale goes to the first customer row, which must
        // already exist, so the row has to be linked.
        dynamic_cast<TGoodsCustomerItem *>(Row->Customers()->GetItems(0))->SetData(Cur(Value), Period, 10);
    }
    std::vector<EcoProblem> Errors(TFamily *Family, int Code) { return EcoProblems(Family->ErrorList(), Code); }

    std::unique_ptr<EcoVariant> v;
    TGoodsFamily *goods = nullptr;
    TExpensesFamily *expenses = nullptr;
};

TEST(GoodsFamily, ATradePlanHasItsRowsAndItsRevenueIsTheGoodsTotal)
{
    TradeFamilies t;
    ASSERT_NE(t.goods, nullptr);
    ASSERT_NE(t.expenses, nullptr);
    ASSERT_NE(t.goods->Root(), nullptr);
    // The project takes its revenue and its total cost from the root rows of these two families.
    EXPECT_EQ(t.v->Project->GetGainItem(), t.goods->Root());
    EXPECT_EQ(t.v->Project->GetSumCostItem(), t.expenses->Root());
    EXPECT_EQ(t.goods->FindItemWord(1, 2)->GetName(), u"Торговая надбавка"_s);
    EXPECT_EQ(t.goods->FindItemWord(6, 5)->GetName(), u"Закупочная стоимость реализованных товаров"_s);
    EXPECT_EQ(t.expenses->FindItemWord(6, 0)->GetName(), u"Полная себестоимость реализованных товаров"_s);
    EXPECT_EQ(t.expenses->FindItemWord(0, 100), t.expenses->TradeProfit());
    EXPECT_EQ(t.expenses->FindItemWord(4, 33)->GetName(), u"Управленческий и вспомогательный персонал"_s);
    ASSERT_EQ(t.expenses->FindItemWord(4, 33)->GetCount(), 1);
    EXPECT_EQ(t.expenses->FindItemWord(4, 33)->GetChildren(0)->GetName(), u"Персонал"_s);
    // These rows are only required to exist; their names are left open.
    for (auto [group, ident] : {std::pair{4, 55}, {4, 30}, {4, 31}, {6, 2}, {2, 7}})
        EXPECT_NE(t.expenses->FindItemWord(qint16(group), qint16(ident)), nullptr) << group << "," << ident;
}

TEST(GoodsFamily, MarginAndPurchaseCostFollowTheGoodsFromThePeriodEvaluated)
{
    TradeFamilies t;
    TGoodsItem *row = t.Goods(300, u"Сахар"_s);
    auto *supplier = dynamic_cast<TGoodsSupplierItem *>(row->Suppliers()->GetItems(0));
    for (int p = 1; p <= 4; ++p) {
        supplier->SetData(Cur(10), p, 5);
        // Kind 4 is what reaches the purchase cost row: 1000 in each of the four periods. The
        // margin is then 1500 - 1000 = 500.
        supplier->SetData(Cur(1000), p, 4);
        TradeFamilies::Sell(row, p, 1500);
    }
    t.EvaluateGoods(0);
    EXPECT_EQ(t.goods->Margin()->GetSValue(2), Cur(500));
    EXPECT_EQ(t.goods->BuyGoods()->GetSValue(2), Cur(1000));
    // A later change evaluated from period 3 reaches the two rows from there on.
    TradeFamilies::Sell(row, 3, 1700);
    // Period 2 is changed as well but lies before the start of the evaluation, so its margin stays
    // 500 and not 600, while period 3 becomes 1700 - 1000 = 700.
    TradeFamilies::Sell(row, 2, 1600);
    t.goods->SetModified(true);
    t.goods->Evaluate(3, t.v->Project->GetRange());
    EXPECT_EQ(t.goods->Margin()->GetSValue(3), Cur(700));
    EXPECT_EQ(t.goods->Margin()->GetSValue(2), Cur(500));
}

TEST(GoodsFamily, OpeningStockIsComparedWithTheBalanceOnlyWhenEvaluatingFromTheStart)
{
    TradeFamilies t(TradeRecipe(EncodeDate(2012, 2, 1), 1000));
    TGoodsItem *a = t.Goods(300, u"Сахар"_s);
    TGoodsItem *b = t.Goods(301, u"Соль"_s);
    // The balance is given in units; with a scale of 1000 the message shows 1234567 as 1 234,567
    // thousand.
    TestMatrixItem *line = t.BalanceLine(2140, 1234567);
    // Goods for resale in the balance and no goods with an opening stock.
    t.EvaluateGoods(0);
    std::vector<EcoProblem> found = t.Errors(t.goods, 14251);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Period, 0);
    // The thousands separator may be a plain or a no-break space, and both are accepted.
    EXPECT_TRUE(found[0].Text.contains(u"1 234,567 тыс. руб."_s) || found[0].Text.contains(u"1\u00a0234,567 тыс. руб."_s))
        << found[0].Text.toStdString();
    // Re-evaluating from period 3 does not check again.
    a->SetCostRestValue(0, Cur(100));
    t.EvaluateGoods(3);
    EXPECT_EQ(t.Errors(t.goods, 14251).size(), 1u);
    // Two rows with stock and a zero balance: one problem naming both.
    b->SetCostRestValue(0, Cur(200));
    line->SetMatrix(0, 0, 0);
    // A full evaluation drops the outdated problem 14251 and reports the opposite case, stock
    // without a balance, as 14261.
    t.EvaluateGoods(0);
    EXPECT_TRUE(t.Errors(t.goods, 14251).empty());
    found = t.Errors(t.goods, 14261);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].Text.startsWith(u"На начало периода планирования для товаров \"Сахар\", \"Соль\" указаны"_s))
        << found[0].Text.toStdString();
}

TEST(GoodsFamily, TheBalanceLineFollowsTheBaseDate)
{
    const struct {
        TDateTime From;
        qint16 Read, Ignored;
    } cases[] = {{EncodeDate(2000, 4, 1), 2150, 2140}, {EncodeDate(2000, 5, 1), 2140, 2150}};
    for (const auto &c : cases) {
        TradeFamilies t(TradeRecipe(c.From));
        t.Goods(300, u"Сахар"_s)->SetCostRestValue(0, Cur(100));
        // Only the line for the other date exists, and it is zero. If it were read, the stock of
        // 100 would be reported.
        TestMatrixItem *ignored = t.BalanceLine(c.Ignored, 0);
        t.EvaluateGoods(0);
        EXPECT_TRUE(t.Errors(t.goods, 14261).empty()) << "without the line nothing is compared";
        (void)ignored;
        // The same zero on the line that is read does raise the problem: a missing line is not
        // treated as a zero one.
        t.BalanceLine(c.Read, 0);
        t.EvaluateGoods(0);
        EXPECT_EQ(t.Errors(t.goods, 14261).size(), 1u) << c.Read;
    }
}

TEST(TradeExpensesFamily, RevenueWithoutDistributionCostsIsReportedOnce)
{
    TradeFamilies t;
    TGoodsItem *row = t.Goods(300, u"Сахар"_s);
    // Period 4 is left without a sale, so the periods reported are not one unbroken run.
    for (int p : {2, 3, 5})
        TradeFamilies::Sell(row, p, 100);
    // The expenses are checked against the revenue of the goods, which must therefore be evaluated
    // before them.
    t.EvaluateGoods(0);
    t.expenses->SetModified(true);
    t.expenses->Evaluate(1, t.v->Project->GetRange());
    std::vector<EcoProblem> found = t.Errors(t.expenses, 14181);
    // Three periods make one problem, placed at the first of them.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Period, 2);
    EXPECT_EQ(found[0].Text, u"В феврале, марте, мае 2012 г. заданы объемы реализации товаров, но не указаны издержки "
                             "обращения (см. \"Закупка и реализация товаров\", \"Издержки обращения\")."_s);
}

// The head of an economic row as a file of version 12 holds it: the item
// head, three value rows, name, help context, import link and char code.
void OldExpenseRow(TBytes &B, int Range, qint16 Group, qint16 Ident, qint16 ParentGroup, qint16 ParentIdent,
                   quint32 Flags)
{
    // Every row is stored under this class name, so the classes found after loading are the
    // family's own choice.
    B.Str(u"TCustomEcoItem"_s);
    B.ItemHead(Group, Ident, ParentGroup, ParentIdent, Ident, Flags);
    // Three value rows lie one after another, each with Range + 1 columns starting at period 0.
    // Index Range + 2 is therefore column 1 of the second row: with a range of 12, 14 = 13 + 1.
    for (int k = 0; k < 3 * (Range + 1); ++k)
        B.Raw64(k == Range + 2 ? Cur(42).Raw() : 0);   // 42 in period 1 of the quantity row
    B.Str(QStringLiteral("Статья %1").arg(Ident)).Int(0).Int(0).Int(0).Int(0).Str(QString());
}

TEST(TradeExpensesFamily, AFamilyOfVersion12RenumbersItsTotalAndDropsOldRows)
{
    RegisterPartnerFixtureClasses();
    EcoVariant v(EcoRecipe(Plan));
    const int range = v.Project->GetRange();
    TBytes b;
    b.Int(0).Bool(false).Bool(true).Int(kTradeExpensesFamilyNo);   // the family head
    // The 7 matches the seven rows written below and has to change with them.
    b.Int(7).Byte(1);
    OldExpenseRow(b, range, 6, 0, 0, 0, kFlagTotal);   // the old total of distribution costs
    // This row and the ones after it name 6,0 as their parent, the old key of the total, so
    // renumbering the total must carry them along.
    OldExpenseRow(b, range, 4, 300, 6, 0, 0);
    OldExpenseRow(b, range, 4, 9, 6, 0, 0);
    OldExpenseRow(b, range, 4, 22, 6, 0, 0);
    OldExpenseRow(b, range, 4, 20, 6, 0, 0);
    OldExpenseRow(b, range, 4, 21, 6, 0, 0);
    OldExpenseRow(b, range, 2, 301, 6, 0, 0x40);   // a staff row (its flag in the layout of version 12)
    b.Byte(0);
    auto *family = new TExpensesFamily(v.Project);
    TMemoryStream stream(b.Bytes());
    {
        // The version applies only while the family is loaded.
        TStreamFormatVersionGuard guard(12);
        family->LoadFromStream(stream);
    }
    TKvorItem *total = family->FindItemWord(6, 1);
    ASSERT_NE(total, nullptr);
    // The total has moved from 6,0 to 6,1 and now names 6,0 as its parent, although loading alone
    // does not create a row with that key.
    EXPECT_EQ(family->FindItemWord(6, 0), nullptr);
    EXPECT_EQ(total->GetParentGroupNo(), 6);
    EXPECT_EQ(total->GetParentIdentNo(), 0);
    EXPECT_TRUE(total->EcoFlagSet(efNODELETE));
    // The child follows its parent to the new number.
    EXPECT_EQ(family->FindItemWord(4, 300)->GetParentIdentNo(), 1);
    EXPECT_EQ(family->FindItemWord(4, 20), nullptr);
    EXPECT_EQ(family->FindItemWord(4, 21), nullptr);
    // Staff rows are cost rows whatever the file named them, with their values.
    TKvorItem *staff = family->FindItemWord(2, 301);
    ASSERT_NE(staff, nullptr);
    EXPECT_STREQ(staff->ClassName(), "TCostItem");
    ASSERT_TRUE(staff->HasMatrix());
    // The same place the 42 was written to: one full row of columns, plus 1 for period 1.
    EXPECT_EQ(staff->MatrixData()[size_t(staff->MatrixColumns()) + 1], Cur(42));
}

TEST(TradeExpensesFamily, ClassNamesOfOlderFilesByKindOfActivity)
{
    RegisterPartnerFixtureClasses();
    // A stored TEcoItem keeps its class in trade and other plans and becomes TFactExpensesItem in
    // production, service and agricultural ones.
    const struct {
        TCalcType Kind;
        const char16_t *Stored, *Read;
    } cases[] = {{etTRADE, u"TPlanEcoItem", u"TCostItem"},     {etTRADE, u"TEcoItem", u"TEcoItem"},
                 {etPRODUCTION, u"TEcoItem", u"TFactExpensesItem"}, {etSERVICE, u"TEcoItem", u"TFactExpensesItem"},
                 {etAGRO, u"TEcoItem", u"TFactExpensesItem"},       {etOTHER, u"TEcoItem", u"TEcoItem"}};
    for (const auto &c : cases) {
        EcoVariant v(EcoRecipe(Plan, c.Kind));
        auto *family = dynamic_cast<TExpensesFamily *>(v.Project->GetFamilies(kTradeExpensesFamilyNo));
        // Where the plan did not come with this family, one is created just to ask it for the
        // name.
        if (!family)
            family = new TExpensesFamily(v.Project);
        EXPECT_EQ(family->TranslateClassName(QString::fromUtf16(c.Stored)), QString::fromUtf16(c.Read)) << int(c.Kind);
    }
}

TEST(TradeFamilies, AFileWithoutAStandardRowFailsToOpenWithAMessage)
{
    // One required row per case, given as family, group and ident: one from the goods family,
    // three from the expenses.
    const struct {
        qint16 Family, Group, Ident;
    } cases[] = {{35, 1, 0}, {36, 6, 1}, {36, 4, 9}, {36, 4, 33}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"000012.var"_s);
        {
            // The block ends the first plan before the file is opened again.
            TradeFamilies t;
            TKvorItem *row = dynamic_cast<TFamily *>(t.v->Project->GetFamilies(c.Family))->FindItemWord(c.Group, c.Ident);
            ASSERT_NE(row, nullptr);
            // Stored under another key, the standard row is missing from the file.
            row->SetIdentNo(999);
            t.v->Project->SaveToFile(path);
        }
        // Declared before the project, which uses it, and so still alive when the project is
        // deleted.
        TestManager manager;
        auto *reopened = new TProject(&manager);
        try {
            // Opening takes these steps in order, and any of them may raise the error; the failure
            // after the last is reached only if all went through.
            reopened->LoadFromFile(path);
            KvorCreateFamilies(reopened);
            reopened->SortFamilies();
            reopened->Init(nullptr);
            reopened->ParseFamilies();
            ADD_FAILURE() << c.Family << ": " << c.Group << "," << c.Ident << " opened";
        } catch (const std::exception &e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
        }
        // Placed after the try block so that the project is freed whether or not opening failed.
        delete reopened;
    }
}

// Not a check: writes a trade plan with goods rows, a group, partner rows
// with import and export, and an expense row as a seed of the variant
// reader's fuzzer (set DRAVENT_SEED_DIR and run with
// --gtest_also_run_disabled_tests). The first byte of a seed picks the reader.
TEST(TradeFamilies, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    // Stops the run when no folder is given, before anything is written.
    ASSERT_FALSE(dir.isEmpty());
    TradeFamilies t;
    TGoodsItem *group = t.Goods(300, u"Бакалея"_s);
    // Added below the group directly and not through Goods(), so the plan needs the Link() further
    // down before the row's supplier and customer can be used.
    auto *sugar = t.v->Row<TGoodsItem>(kGoodsFamilyNo, 1, 301, {}, group);
    sugar->SetName(u"Сахар"_s);
    t.Goods(302, u"Соль"_s)->SetHasExcise(true);
    t.v->Link();
    sugar->SetGRValue(0, Cur(10));
    sugar->SetCostRestValue(0, Cur(1000));
    auto *supplier = dynamic_cast<TGoodsSupplierItem *>(sugar->Suppliers()->GetItems(0));
    // The options mark the supplier as import and the customer as export, so the seed covers both
    // kinds of partner row.
    supplier->SetOptions(TItemOptions{pioCustoms});
    auto *customer = dynamic_cast<TGoodsCustomerItem *>(sugar->Customers()->GetItems(0));
    customer->SetOptions(TItemOptions{pioExpCustoms});
    // Every period gets values, so the partner rows in the seed are filled over the whole range.
    for (int p = 1; p <= t.v->Project->GetRange(); ++p) {
        supplier->SetData(Cur(20), p, 5);
        supplier->SetData(Cur(3000), p, 4);
        supplier->SetData(Cur(40), p, 22);
        customer->SetData(Cur(15), p, 1);
        customer->SetData(Cur(4500), p, 10);
        customer->SetData(Cur(25), p, 13);
    }
    t.v->Row<TPlanEcoItem>(kTradeExpensesFamilyNo, 4, 300, {}, t.expenses->Root())->SetSValue(2, Cur(70));
    t.v->Link();
    TMemoryStream stream;
    t.v->Project->SaveToStream(stream);
    QFile file(dir + u"/goods_plan.bin"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The leading zero byte selects the reader; the saved project follows unchanged.
    file.write(QByteArray(1, '\0') + stream.Bytes());
}

} // namespace
