// The profit section of a plan: its own rows, what it keeps of a stored
// section by format version, and the profit tax computed period by period
// by `ProfitTaxEvaluate` on rows a test binds.
#include "assets/OldRowStreams.h"
#include "assets/ProfitFamily.h"
#include "assets/TaxRules.h"
#include "common/EcoFixtures.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/OneDataItems.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// A tax row whose rate (data kind 95, a fraction x 10000) a test sets.
class RateRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(RateRow)

public:
    explicit RateRow(TKvorHostObject *AOwner) : TPlanEcoItem(AOwner) {}
    Currency Rate;
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 95)
            AData = Rate;
        else
            TPlanEcoItem::GetData(AData, I, J);
    }
};
KVOR_DEFINE_OBJECT_CLASS(RateRow, TPlanEcoItem)

// The fixed-assets total: data kind 23 (the costs written off for the
// agricultural tax) answers its sum, kind 26 (the costs an early sale
// restores) what Restored holds.
class FundsTotalRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(FundsTotalRow)

public:
    explicit FundsTotalRow(TKvorHostObject *AOwner) : TPlanEcoItem(AOwner) {}
    std::map<int, Currency> Restored;
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 23)
            AData = GetSValue(I);
        else if (J == 26)
            AData = Restored.count(I) ? Restored[I] : Currency();
        else
            TPlanEcoItem::GetData(AData, I, J);
    }
};
KVOR_DEFINE_OBJECT_CLASS(FundsTotalRow, TPlanEcoItem)

TVariantRecipe PlanBy(TTimeType Time, TDateTime Period1, TDateTime Last, TCalcType Kind = etPRODUCTION)
{
    TVariantRecipe recipe = EcoRecipe(Plan, Kind);
    recipe.TimeType = Time;
    recipe.From = Period1;
    recipe.To = Last;
    recipe.ScaleValue = 1;
    return recipe;
}

// A plan with the profit section and the rows its profit tax reads and
// writes: the reported statement rows (105; 1, ...), a profit tax row at
// 20 % (or the unified agricultural tax at 6 %) and the totals it evaluates.
// The tax base is the profit before tax, here the result of the other
// income and expenses (22; 48, 0) alone.
struct ProfitTaxPlan {
    explicit ProfitTaxPlan(const TVariantRecipe &Recipe, bool ECXN = false) : v(Recipe)
    {
        v.Project->SetAgroWithECXN(ECXN);
        profit = new TProfitFamily(v.Project);
        for (qint16 ident : {qint16(7), qint16(9), qint16(1400), qint16(1500)})
            v.Row<TOneDataItem>(105, 1, ident);
        tax = v.Row<RateRow>(23, 64, 1);
        tax->Rate = Currency::FromRaw(ECXN ? 600 : 2000);
        total = v.Row(23, 64, 0);
        last = v.Row(23, 64, 99);
        funds = v.Row<FundsTotalRow>(25, 8192, 0);
        other = v.Row(22, 48, 0);
        v.Link();
        profit->BindProfitTaxRows(total, ECXN ? nullptr : tax, last, ECXN ? tax : nullptr);
        profit->SetAgroECXN(ECXN);
    }
    void Reported(qint16 Ident, double Value) { v.Find(105, 1, Ident)->SetSValue(0, Cur(Value)); }
    void Base(int I, double Value) { other->SetSValue(I, Cur(Value)); }
    // The tax base of each period, then the evaluation of periods 1..Range.
    void Run(std::initializer_list<double> Bases)
    {
        int i = 0;
        for (double b : Bases)
            Base(++i, b);
        const TProfitFamily::TPeriodOperation run = TProfitFamily::MethodAddress(u"ProfitTaxEvaluate"_s);
        for (int p = 1; p <= v.Project->GetRange(); ++p)
            (profit->*run)(p);
    }
    std::vector<double> Series(TKvorItem *Row)
    {
        std::vector<double> values;
        for (int p = 1; p <= v.Project->GetRange(); ++p)
            values.push_back(Row->GetSValue(p).ToDouble());
        return values;
    }

    // The program's classes first; then every set holds only the test sections.
    struct Registered {
        Registered() { RegisterEcoFixtureClasses(); }
    } registered;
    TestFamilySets sets;
    EcoVariant v;
    TProfitFamily *profit = nullptr;
    RateRow *tax = nullptr;
    TKvorItem *total = nullptr;
    TKvorItem *last = nullptr;
    TKvorItem *funds = nullptr;
    TKvorItem *other = nullptr;
};

TEST(ProfitFamily, TheVariantsProfitRowIsTheNetProfitOfTheSection)
{
    RegisterEcoFixtureClasses();
    EcoVariant v(Plan);
    auto *profit = new TProfitFamily(v.Project);
    v.Link();
    EXPECT_EQ(v.Project->SearchObject(60, 128, 0), profit->Profit());
    EXPECT_EQ(v.Project->GetProfitItem(), profit->Profit());
    EXPECT_EQ(profit->Profit()->GetName(), u"Чистая прибыль (убыток)"_s);
    EXPECT_EQ(v.Project->SearchObject(24, 128, 1), profit->ValProfit());
    EXPECT_EQ(profit->ValProfit()->GetHelpContext(), 5100);
    EXPECT_EQ(profit->NalProfit()->GetHelpContext(), 5200);
    EXPECT_TRUE(profit->NalProfit()->FlagSet(0x20));
    // The mirrored rows the tax reads are found when the section is linked.
    EXPECT_EQ(profit->SumNalProfit(), profit->FindItemWord(128, 5));
    EXPECT_EQ(profit->SumProfitTax(), profit->FindItemWord(128, 6));
    EXPECT_EQ(profit->CalcNalProfit(), profit->FindItemWord(128, 3));
    EXPECT_NE(profit->CalcNalProfit(), nullptr);
    // Nothing of the section is stored but rows of group 64.
    EXPECT_FALSE(profit->NeedStoreChild(profit->FindItemWord(128, 20)));
    EXPECT_FALSE(profit->NeedStoreChild(profit->Profit()));
    EXPECT_EQ(TProfitFamily::MethodAddress(u"NoSuchOperation"_s), nullptr);
}

TEST(ProfitFamily, APlanFromAprilAddsTheReportedBaseAndPaysTheTaxLessTheReportedTax)
{
    // Quarters from April 2012: periods dated July, October, January, April.
    ProfitTaxPlan p(PlanBy(ttQUARTER, EncodeDate(2012, 7, 1), EncodeDate(2013, 4, 1)));
    ASSERT_EQ(p.v.Project->GetRange(), 4);
    p.Reported(9, 100);
    p.Reported(1500, 15);
    p.Run({50, 30, 20, 40});
    // The cumulative base restarts in the period that opens 2013.
    EXPECT_EQ(p.Series(p.profit->SumNalProfit()), (std::vector<double>{150, 180, 200, 40}));
    EXPECT_EQ(p.Series(p.profit->SumProfitTax()), (std::vector<double>{30, 36, 40, 8}));
    EXPECT_EQ(p.Series(p.tax), (std::vector<double>{15, 6, 4, 8}));
}

TEST(ProfitFamily, TheReportedBaseFallsBackToTheLineOfTheIncomeStatement)
{
    struct Case {
        double Line9, Line1400, Expected;
    };
    for (const Case &c : {Case{100, 70, 150}, Case{0, 70, 120}, Case{0, -70, 50}}) {
        ProfitTaxPlan p(PlanBy(ttQUARTER, EncodeDate(2012, 7, 1), EncodeDate(2013, 4, 1)));
        p.Reported(9, c.Line9);
        p.Reported(1400, c.Line1400);
        p.Run({50, 0, 0, 0});
        EXPECT_EQ(p.profit->SumNalProfit()->GetSValue(1), Cur(c.Expected)) << c.Line9 << " " << c.Line1400;
    }
}

TEST(ProfitFamily, AYearsDueAmountsNeverExceedItsTax)
{
    // Quarters of 2012: the cumulative tax rises, falls and comes back.
    ProfitTaxPlan p(PlanBy(ttQUARTER, EncodeDate(2012, 4, 1), EncodeDate(2013, 1, 1)));
    p.Run({100, -60, 60, 0});
    EXPECT_EQ(p.Series(p.profit->SumProfitTax()), (std::vector<double>{20, 8, 20, 20}));
    // Paying the rise again after the fall would pay 32 for a tax of 20.
    EXPECT_EQ(p.Series(p.tax), (std::vector<double>{20, 0, 0, 0}));
    // A negative base is no negative tax.
    ProfitTaxPlan loss(PlanBy(ttQUARTER, EncodeDate(2012, 4, 1), EncodeDate(2013, 1, 1)));
    loss.Run({-50, 10, 100, 0});
    EXPECT_EQ(loss.Series(loss.profit->SumProfitTax()), (std::vector<double>{0, 0, 12, 12}));
    EXPECT_EQ(loss.Series(loss.tax), (std::vector<double>{0, 0, 12, 0}));
}

TEST(ProfitFamily, TheAgriculturalTaxFallsDueInJuneAndDecemberOnly)
{
    struct Case {
        std::vector<double> Base;
        double June, December;
    };
    const std::vector<double> even(12, 10);
    std::vector<double> fall(12, 0);
    for (int m = 0; m < 6; ++m)
        fall[size_t(m)] = 10;
    fall[6] = -40;
    for (const Case &c : {Case{even, 3.6, 3.6}, Case{fall, 3.6, 0}}) {
        ProfitTaxPlan p(PlanBy(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1), etAGRO), true);
        ASSERT_NE(p.profit->FindItemWord(128, 9), nullptr);
        int i = 0;
        for (double b : c.Base)
            p.Base(++i, b);
        for (int m = 1; m <= 12; ++m)
            p.profit->ProfitTaxEvaluate(m);
        std::vector<double> due = p.Series(p.tax);
        std::vector<double> expected(12, 0);
        expected[5] = c.June;
        expected[11] = c.December;
        EXPECT_EQ(due, expected);
        EXPECT_EQ(p.profit->SumProfitTax()->GetSValue(5), Currency());
    }
}

// The agricultural tax base of a monthly plan of 2012 with a profit of 10 a
// month: the fixed assets write off 20 in March, an early sale restores 4 of
// those costs in October, the user types a loss of past years of 5 in
// August. June's cumulative base is 60 - 20 = 40 and pays 6 % of it, 2.4;
// December's is 120 - 20 + 4 - 5 = 99, a tax of 5.94 of which 3.54 is left
// to pay.
TEST(ProfitFamily, TheAgriculturalTaxBaseDeductsTheWriteOffAndTheTypedLosses)
{
    ProfitTaxPlan p(PlanBy(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1), etAGRO), true);
    TKvorItem *writeOff = p.profit->FindItemWord(128, 9);
    TKvorItem *losses = p.profit->FindItemWord(128, 10);
    ASSERT_TRUE(writeOff && losses);
    p.funds->SetSValue(3, Cur(20));
    static_cast<FundsTotalRow *>(p.funds)->Restored[10] = Cur(4);
    losses->SetSValue(8, Cur(5));
    p.Run({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});

    std::vector<double> base(12, 10), own(12, 10), cumulative, due(12, 0);
    base[2] = 10 - 20;
    base[7] = 10 - 5;
    base[9] = 10 + 4;
    double sum = 0;
    for (double b : base)
        cumulative.push_back(sum += b);
    due[5] = 40 * 0.06;
    due[11] = 3.54; // 99 x 6 % = 5.94, less the 2.4 of June
    EXPECT_EQ(p.Series(writeOff)[2], 20);
    EXPECT_EQ(p.Series(writeOff)[9], -4);
    EXPECT_EQ(p.Series(p.profit->CalcNalProfit()), own);
    EXPECT_EQ(p.Series(p.profit->NalProfit()), base);
    EXPECT_EQ(p.Series(p.profit->SumNalProfit()), cumulative);
    EXPECT_EQ(p.Series(p.tax), due);

    // Without the agricultural tax the base is the profit: nothing is deducted.
    ProfitTaxPlan plain(PlanBy(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1)));
    plain.funds->SetSValue(3, Cur(20));
    plain.Run({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    EXPECT_EQ(plain.Series(plain.profit->NalProfit()), own);
}

// The losses of past years are typed by the user: they are kept with the
// section, the rows computed anew are not.
TEST(ProfitFamily, TheTypedLossesOfPastYearsAreStoredWithTheSection)
{
    ProfitTaxPlan p(PlanBy(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1), etAGRO), true);
    TKvorItem *losses = p.profit->FindItemWord(128, 10);
    ASSERT_NE(losses, nullptr);
    losses->SetSValue(8, Cur(5));
    p.Run({10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    TMemoryStream stored;
    p.profit->SaveToStream(stored);
    stored.SetPosition(0);
    delete p.profit;
    auto *reloaded = new TProfitFamily(p.v.Project);
    {
        const TStreamFormatVersionGuard reading(kCurrentStreamFormatVersion);
        reloaded->LoadFromStream(stored);
    }
    p.profit = reloaded;
    EXPECT_EQ(stored.Remaining(), 0);
    EXPECT_EQ(reloaded->FindItemWord(128, 10)->GetSValue(8), Cur(5));
    EXPECT_EQ(reloaded->FindItemWord(128, 3)->GetSValue(8), Currency());
}

TEST(ProfitFamily, MissingRowsOfTheProfitTaxAreReportedNotCrashed)
{
    ProfitTaxPlan p(PlanBy(ttQUARTER, EncodeDate(2012, 7, 1), EncodeDate(2013, 4, 1)));
    delete p.v.Find(105, 1, 9);
    EXPECT_THROW(p.profit->ProfitTaxEvaluate(1), EAssertionFailed);
    p.profit->BindProfitTaxRows(nullptr, nullptr, nullptr, nullptr);
    EXPECT_THROW(p.profit->ProfitTaxEvaluate(2), EAssertionFailed);
    p.profit->ProfitTaxEvaluate(0);
}

// ---- the stored section ----------------------------------------------------------------------

// The row (128, 4) that files before version 11 kept: a one-value economic
// row with its name, help context and import link, without a code.
void WriteOldEconomicRow(TStream &Stream, TKvorItem *Like, Currency Value)
{
    std::unique_ptr<TOneDataEcoItem> old(new TOneDataEcoItem(Like->Owner()));
    old->SetGroupNo(128);
    old->SetIdentNo(4);
    old->TItemStub::SaveHeadToStream(Stream);
    TStreamable::WriteInteger(Stream, 0);
    WriteOldValues(Stream, Like->GetRange(), Value);
    TStreamable::WriteString(Stream, u"Прибыль прошлых лет"_s);
    TStreamable::WriteInteger(Stream, 0);
    for (int k = 0; k < 3; ++k)
        TStreamable::WriteInteger(Stream, 0);
}

TEST(ProfitFamily, StoredValuesOfRowsComputedByOtherRulesAreDroppedByVersion)
{
    RegisterEcoFixtureClasses();
    struct Case {
        int Version;
        bool WithOldRow;
        double Base, Expenses;
    };
    for (const Case &c : {Case{10, true, 0, 7}, Case{11, false, 0, 7}, Case{24, false, 0, 7}, Case{25, false, 3, 7}}) {
        EcoVariant v(Plan);
        auto *profit = new TProfitFamily(v.Project);
        TKvorItem *base = profit->FindItemWord(128, 3);
        TKvorItem *expenses = profit->FindItemWord(128, 20);
        TMemoryStream stored;
        profit->SaveHeadToStream(stored);
        TStreamable::WriteInteger(stored, c.WithOldRow ? 3 : 2);
        TStreamable::WriteListBegin(stored);
        TStreamable::WriteInteger(stored, 128);
        TStreamable::WriteInteger(stored, 3);
        WriteOldRow(stored, base, Cur(3));
        if (c.WithOldRow) {
            TStreamable::WriteInteger(stored, 128);
            TStreamable::WriteInteger(stored, 4);
            WriteOldEconomicRow(stored, base, Cur(4));
        }
        TStreamable::WriteInteger(stored, 128);
        TStreamable::WriteInteger(stored, 20);
        WriteOldRow(stored, expenses, Cur(7));
        TStreamable::WriteListEnd(stored);
        stored.SetPosition(0);
        delete profit;
        auto *reloaded = new TProfitFamily(v.Project);
        {
            const TStreamFormatVersionGuard reading(std::min(c.Version, 26));
            reloaded->LoadFromStream(stored);
        }
        EXPECT_EQ(stored.Remaining(), 0) << c.Version;
        EXPECT_EQ(reloaded->FindItemWord(128, 3)->GetSValue(2), Cur(c.Base)) << c.Version;
        EXPECT_EQ(reloaded->FindItemWord(128, 20)->GetSValue(2), Cur(c.Expenses)) << c.Version;
        EXPECT_EQ(reloaded->FindItemWord(128, 4), nullptr);
    }
}

} // namespace
