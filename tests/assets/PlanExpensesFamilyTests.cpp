// The expense family of service and other plans: its rows made at link and
// found by key, the material expense rows that pass their cost to a single
// supplier, the VAT rate a material row of a service takes, and the check of
// the opening material stocks against the opening balance.

#include "assets/AssetsClasses.h"
#include "assets/PlanExpensesFamily.h"
#include "assets/PlanGainFamily.h"

#include "common/EcoFixtures.h"
#include "common/ItemFixtures.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/CustomerItems.h"
#include "economics/ServiceMatExpenseItems.h"
#include "economics/SumMatExpensesItems.h"
#include "shell/Projects.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A tax row answering a fixed kind 95 (a fraction x 10000: 2000 is 20 %).
class RateRow : public TestMatrixItem
{
public:
    RateRow(TKvorHostObject *AOwner, qint16 Group, qint16 Ident, qint64 ARate)
        : TestMatrixItem(AOwner, Group, Ident), Rate(ARate)
    {
    }
    qint64 Rate;
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 95)
            AData = Currency::FromRaw(Rate);
        else
            TestMatrixItem::GetData(AData, I, J);
    }
};

// A plan of another kind of activity with the revenue family and the plan
// expenses family holding the rows it requires; the opening balance row
// (104: 0, 2110) holds Balance.
struct ExpensesPlan {
    explicit ExpensesPlan(TCalcType EntType = etOTHER, int VarNum = 12)
        : v((RegisterEcoFixtureClasses(), RegisterAssetsClasses(), RegisterAssetsClasses(),
             Recipe(EntType, VarNum)))
    {
        // The revenue section these tests read, whatever the kind's own (a
        // service plan brings its kinds of services).
        delete dynamic_cast<TFamily *>(v.Project->GetFamilies(20));
        gains = new TPlanGainFamily(v.Project);
        auto *gainRoot = new TPlanSimpleGainItem(gains);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemName = u"Выручка"_s;
        gainRoot->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        delete dynamic_cast<TFamily *>(v.Project->GetFamilies(21));
        family = new TPlanExpensesFamily(v.Project);
        root = v.Row<TExpensesItem>(21, 6, 0, {efTOTAL});
        variable = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL}, root);
        fixed = v.Row<TExpensesItem>(21, 4, 0, {efSUBTOTAL}, root);
        materials = v.Row<TSumMatExpensesItem>(21, 2, 91, {efSUBSUBTOTAL, efMATRES}, variable);
        v.Row<TExpensesItem>(21, 2, 51, {}, variable);
        for (qint16 ident : {qint16(46), qint16(47)}) {
            auto *tax = v.Row<TExpensesItem>(23, 4, ident, {efDELETED});
            tax->SetImportFamily(23);
            tax->SetImportGroupNo(48);
            tax->SetImportIdentNo(ident == 46 ? 9 : 12);
        }
        v.Row<TPlanEcoItem>(23, 48, 9);
        v.Row<TPlanEcoItem>(23, 48, 12);
        new RateRow(v.Family(23), 0, 1, 1800);
        new RateRow(v.Family(23), 2048, 1, 2000);
        delete dynamic_cast<TFamily *>(v.Project->GetFamilies(104));
        balance = new TestMatrixItem(new TestInputFamily(v.Project), 0, 2110);
        v.Project->SortFamilies();
        v.Link();
    }
    static TVariantRecipe Recipe(TCalcType EntType, int VarNum)
    {
        TVariantRecipe recipe = EcoRecipe(Plan, EntType);
        recipe.VarNum = VarNum;
        return recipe;
    }
    template <class T>
    T *MaterialRow(qint16 Ident)
    {
        auto *row = v.Row<T>(21, 2, Ident, {efMATRES}, materials);
        row->Init(nullptr);
        return row;
    }
    static TKvorItem *Supplier(TPlanMatExpenseItem *Row, int K)
    {
        return K < Row->Suppliers()->GetCount() ? dynamic_cast<TKvorItem *>(Row->Suppliers()->GetItems(K)) : nullptr;
    }
    std::vector<EcoProblem> Errors(int Code) { return EcoProblems(family->ErrorList(), Code); }

    EcoVariant v;
    TPlanGainFamily *gains = nullptr;
    TPlanExpensesFamily *family = nullptr;
    TExpensesItem *root = nullptr, *variable = nullptr, *fixed = nullptr;
    TSumMatExpensesItem *materials = nullptr;
    TestMatrixItem *balance = nullptr;
};

TEST(PlanExpensesFamily, LinkingFindsTheStandardRowsAndMakesItsOwn)
{
    ExpensesPlan p;
    EXPECT_EQ(p.family->DoGetCostPriceItem(), p.root);
    EXPECT_EQ(p.family->FindItemWord(2, 91), p.materials);
    EXPECT_EQ(p.family->FindItemWord(2, 1), p.materials);
    EXPECT_EQ(p.family->FindItemWord(6, 92), p.materials);
    TKvorItem *profit = p.family->FindItemWord(0, 100);
    ASSERT_NE(profit, nullptr);
    EXPECT_LT(p.family->IndexOf(profit), 0);
    EXPECT_EQ(profit->GetCount(), 2);
    EXPECT_NE(p.family->FindItemWord(0, 2), nullptr);
    EXPECT_NE(p.family->FindItemWord(0, 3), nullptr);
    EXPECT_EQ(p.v.Project->GetCostPriceItem(), p.root);
    // Linking again neither duplicates nor loses a row.
    const int rows = p.family->GetCount();
    p.v.Link();
    EXPECT_EQ(p.family->GetCount(), rows);
}

TEST(PlanExpensesFamily, TheSupplierCostGoesToTheOnlySupplierAndNowhereWithTwo)
{
    ExpensesPlan p;
    auto *row = p.MaterialRow<TPlanMatExpenseItem>(300);
    TKvorItem *supplier = ExpensesPlan::Supplier(row, 0);
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(supplier->GetName(), u"Прочие поставщики"_s);
    EXPECT_EQ(supplier->GetGroupNo(), 18000 + 300);
    EXPECT_EQ(supplier->GetIdentNo(), 12);

    row->SetData(Cur(50), 1, 44);
    EXPECT_EQ(KindOf(supplier, 1, 4), Cur(50));
    EXPECT_EQ(row->GetSValue(1), Currency());

    auto *second = dynamic_cast<TKvorItem *>(p.family->CreateNewKvorObject(u"TExpenseSupplierItem"_s));
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    record.ItemGroupNo = 18000 + 300;
    record.ItemIdentNo = 13;
    record.ItemName = u"Поставщик"_s;
    second->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    second->SetParent(row);
    ASSERT_EQ(row->Suppliers()->GetCount(), 2);
    row->SetData(Cur(70), 1, 44);
    EXPECT_EQ(KindOf(supplier, 1, 4), Cur(50));
    EXPECT_EQ(KindOf(second, 1, 4), Currency());
    EXPECT_EQ(row->GetSValue(1), Currency());
}

TEST(PlanExpensesFamily, VatRatesOfMaterialRowsComeFromTheTaxSection)
{
    ExpensesPlan p;
    auto *simple = p.MaterialRow<TSimplePlanMatExpenseItem>(300);
    EXPECT_EQ(simple->GetNDSRate(), Cur(20));
    EXPECT_EQ(KindOf(simple, 1, 94), Currency::FromRaw(2000));

    // A service material keeps a rate of its own in percent, stored with it
    // as the percentage.
    auto *service = p.MaterialRow<TOldServiceMatExpenseItem>(301);
    EXPECT_EQ(service->GetNDSRate(), Currency());
    service->SetNDSRate(Cur(18));
    EXPECT_EQ(KindOf(service, 1, 94), Currency::FromRaw(1800));
    TMemoryStream stream;
    service->SaveHeadToStream(stream);
    stream.SetPosition(0);
    auto *copy = new TOldServiceMatExpenseItem(p.family);
    copy->LoadHeadFromStream(stream);
    EXPECT_EQ(copy->GetNDSRate(), Cur(18));
    EXPECT_EQ(KindOf(copy, 1, 94), Currency::FromRaw(1800));
    delete copy;
}

// A service material made in a new variant while it is in use takes the
// rate of the tax row (0, 1); in a stored variant or outside a whole-variant
// step it keeps none.
TEST(PlanExpensesFamily, ANewServiceMaterialOfANewVariantTakesTheTaxRate)
{
    const struct {
        const char *Name;
        int VarNum;
        bool InUse;
        double Rate;
    } cases[] = {
        {"a new variant in use", kProjectNone, true, 18},
        {"a stored variant", 12, true, 0},
        {"not in use", kProjectNone, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ExpensesPlan p(etSERVICE, c.VarNum);
        p.v.Project->SetInUse(c.InUse);
        auto *row = p.MaterialRow<TOldServiceMatExpenseItem>(302);
        p.v.Project->SetInUse(false);
        EXPECT_EQ(row->GetNDSRate(), Cur(c.Rate));
    }
}

struct ExpenseStockCase {
    const char *Name;
    double Balance, Stock;
    int From;
    int Code;   // 0: no problem
};

TEST(PlanExpensesFamily, OpeningStocksAreCheckedAgainstTheBalanceWhenTheEvaluationStartsAtPeriodOne)
{
    const ExpenseStockCase cases[] = {
        {"stocks above the balance", 800, 1000, 1, 11651},
        {"stocks below the balance", 1200, 1000, 1, 11655},
        {"equal", 1000, 1000, 1, 0},
        // From the base period a plan that is not a service plan checks nothing.
        {"from the base period", 800, 1000, 0, 0},
    };
    for (const ExpenseStockCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ExpensesPlan p;
        p.balance->SetMatrix(0, 0, c.Balance);
        p.materials->SetRestSumValue(0, Cur(c.Stock));
        p.family->SetModified(true);
        p.family->Evaluate(c.From, p.v.Project->GetRange());
        for (int code : {11651, 11655})
            EXPECT_EQ(p.Errors(code).size(), code == c.Code ? 1u : 0u) << code;
    }
}

TEST(PlanExpensesFamily, WithoutTheOpeningBalanceRowTheStockCheckIsLeftOut)
{
    ExpensesPlan p;
    delete p.balance;
    p.materials->SetRestSumValue(0, Cur(1000));
    p.family->SetModified(true);
    EXPECT_NO_THROW(p.family->Evaluate(1, p.v.Project->GetRange()));
    EXPECT_TRUE(p.Errors(11651).empty());
}

// The head of a material row of a service as files of format 10 and 11
// wrote it: the economic head, from 11 with its char code and its VAT rate
// in percent.
TBytes OldServiceMaterialHead(qint32 Version, int Range, qint32 RatePercent)
{
    TBytes b;
    b.ItemHead(2, 301, 2, 91, 1, 0);
    for (int p = 0; p <= Range; ++p)
        b.Raw64(p == 1 ? 40 * 10000 : 0);
    b.Str(u"Краска"_s).Int(0);
    b.Int(0).Int(0).Int(0); // no import
    if (Version >= 11)
        b.Str(u"M1"_s).Int(RatePercent);
    return b;
}

TEST(PlanExpensesFamily, AServiceMaterialOfAnOldFileKeepsTheRateItsFormatHolds)
{
    const struct {
        qint32 Version;
        double Rate;
    } cases[] = {{10, 0}, {11, 18}}; // the rate in percent
    for (const auto &c : cases) {
        ExpensesPlan p(etSERVICE);
        TBytes b = OldServiceMaterialHead(c.Version, p.v.Project->GetRange(), 18);
        b.Int(77); // what follows the head stays unread
        auto *row = new TOldServiceMatExpenseItem(p.family);
        TMemoryStream stream(b.Bytes());
        {
            TStreamFormatVersionGuard guard(c.Version);
            row->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(TStreamable::ReadInteger(stream), 77) << c.Version;
        EXPECT_EQ(row->GetNDSRate(), Cur(c.Rate)) << c.Version;
        EXPECT_EQ(row->GetCharCode(), c.Version >= 11 ? u"M1"_s : QString());
        EXPECT_EQ(row->GetSValue(1), Cur(40)) << c.Version;
    }
    // Cut inside the rate: a read error.
    ExpensesPlan p(etSERVICE);
    const QByteArray bytes = OldServiceMaterialHead(11, p.v.Project->GetRange(), 18).Bytes();
    auto *row = new TOldServiceMatExpenseItem(p.family);
    TMemoryStream cut(bytes.left(bytes.size() - 2));
    TStreamFormatVersionGuard guard(11);
    EXPECT_THROW(row->LoadHeadFromStream(cut), Exception);
}

// Service plans before format 31 kept their materials under a plain group;
// reading the section makes it the group of the materials of services.
TEST(PlanExpensesFamily, TheMaterialGroupOfAServicePlanBeforeFormat31BecomesTheServiceMaterialGroup)
{
    const struct {
        TCalcType Kind;
        qint32 Version;
        bool Converted;
    } cases[] = {{etSERVICE, 30, true}, {etSERVICE, 31, false}, {etOTHER, 30, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Kind) << " v" << c.Version);
        ExpensesPlan p(c.Kind);
        p.v.Row<TExpensesItem>(21, 4, 9, {}, p.fixed);
        auto *paint = p.MaterialRow<TPlanMatExpenseItem>(301);
        paint->SetSValue(1, Cur(40));
        const QString name = p.materials->GetName();
        TBytes tail;
        tail.Int(0); // no rows beyond those the section has
        TMemoryStream stream(tail.Bytes());
        {
            TStreamFormatVersionGuard guard(c.Version);
            p.family->LoadTailFromStream(stream);
        }
        TKvorItem *group = p.family->TEcoFamily::FindItemWord(2, 91);
        ASSERT_NE(group, nullptr);
        auto *converted = dynamic_cast<TSumServiceMatExpenseItem *>(group);
        EXPECT_EQ(converted != nullptr, c.Converted);
        if (!converted)
            continue;
        EXPECT_EQ(converted->GetName(), name);
        EXPECT_EQ(converted->GetInTotal(), meINTOTAL);
        EXPECT_TRUE(converted->EcoFlagSet(efMATRES));
        EXPECT_EQ(paint->GetParent(), converted);
        EXPECT_EQ(converted->GetParent(), p.variable);
        p.v.Link();
        EXPECT_EQ(p.family->FindItemWord(2, 91), converted);
        p.v.Project->SetInUse(true);
        EXPECT_NO_THROW(p.v.Project->EvaluateAll());
        p.v.Project->SetInUse(false);
    }
    // A section without a material group cannot be converted: a clear error.
    ExpensesPlan p(etSERVICE);
    p.v.Row<TExpensesItem>(21, 4, 9, {}, p.fixed);
    p.materials->SetIdentNo(92);
    TBytes tail;
    tail.Int(0);
    TMemoryStream stream(tail.Bytes());
    TStreamFormatVersionGuard guard(30);
    EXPECT_THROW(p.family->LoadTailFromStream(stream), EDataObjError);
}

} // namespace
