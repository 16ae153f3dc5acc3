// The profit sections of variants made from the shipped templates: every plan
// holds the profit and the use of profit mirrored from the shipped global
// lists, the production and agricultural plans the revenue on payment; the
// variant's profit row is the net profit of the profit section, and the use
// of profit is kept through evaluation, save and reopening; the profit before
// tax, the profit tax and the net profit follow the other income and expenses
// typed into a plan, on evaluation, after an edit and on reopening.
#include "ShippedTemplateFixtures.h"

#include "assets/OnPayFamily.h"
#include "assets/PlanUseProfitFamily.h"
#include "assets/ProfitFamily.h"
#include "economics/OneDataItems.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class ProfitOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

TKvorItem *Row(TProject *V, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TKvorItem *>(V->SearchObject(Family, Group, Ident));
}

Currency Money(double V)
{
    return Currency::FromDouble(V);
}

} // namespace

TEST_P(ProfitOfEveryTemplate, HoldsTheProfitSectionsThroughEvaluationSaveAndReopen)
{
    const TemplateKind &k = GetParam();
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *profit = dynamic_cast<TProfitFamily *>(v->GetFamilies(kProfitFamilyNo));
    auto *use = dynamic_cast<TPlanUseProfitFamily *>(v->GetFamilies(kPlanUseProfitFamilyNo));
    const bool onPayment = !k.IsFact && (k.Kind == etPRODUCTION || k.Kind == etAGRO);
    EXPECT_EQ(profit != nullptr, !k.IsFact);
    EXPECT_EQ(use != nullptr, !k.IsFact);
    EXPECT_EQ(dynamic_cast<TOnPayFamily *>(v->GetFamilies(kOnPayFamilyNo)) != nullptr, onPayment);
    if (k.IsFact)
        return;
    EXPECT_EQ(v->SearchObject(60, 128, 0), profit->Profit());
    ASSERT_NE(profit->SumProfitTax(), nullptr);
    auto *dividends = dynamic_cast<TKvorItem *>(use->FindItemWord(96, 21));
    ASSERT_NE(dividends, nullptr);
    dividends->SetSValue(2, Currency::FromInt(40));
    v->RecalcProject(kPlanUseProfitFamilyNo, 1, v->GetRange());
    EXPECT_EQ(use->FindItemWord(96, 20)->GetSValue(2), Currency::FromInt(40));

    std::unique_ptr<TProject> reopened = SavedAndReopened(Manager, v);
    TFamily *again = reopened->GetFamilies(kPlanUseProfitFamilyNo);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->FindItemWord(96, 21)->GetSValue(2), Currency::FromInt(40));
    EXPECT_EQ(again->FindItemWord(96, 20)->GetSValue(2), Currency::FromInt(40));
    auto *reprofit = dynamic_cast<TProfitFamily *>(reopened->GetFamilies(kProfitFamilyNo));
    ASSERT_NE(reprofit, nullptr);
    EXPECT_EQ(reopened->GetProfitItem(), reprofit->Profit());
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, ProfitOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);

// A quarterly plan from January 2012: the first four periods are the quarters
// of 2012, the fifth opens 2013. The templates hold no sales or costs, so the
// profit before tax is the result of the other income and expenses.
TEST_P(ProfitOfEveryTemplate, ProfitBeforeTaxProfitTaxAndNetProfitFollowTheOtherIncomeAndExpenses)
{
    const TemplateKind &k = GetParam();
    if (k.IsFact)
        return;
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    TKvorItem *rent = Row(v, 22, 16, 4), *bank = Row(v, 22, 32, 19), *tax = Row(v, 23, 64, 1);
    TKvorItem *beforeTax = Row(v, 24, 128, 1), *net = Row(v, 24, 128, 0), *fromProfit = Row(v, 23, 64, 0);
    ASSERT_TRUE(rent && bank && tax && beforeTax && net && fromProfit);
    const double rentTyped[] = {0, 1000, 300, 0, 1000, 400};
    const double bankTyped[] = {0, 0, 500, 200, 0, 0};
    for (int i = 1; i <= 5; ++i) {
        rent->SetSValue(i, Money(rentTyped[i]));
        bank->SetSValue(i, Money(bankTyped[i]));
        tax->SetData(Currency::FromRaw(2000), i, 95); // 20 %
    }
    v->SetInUse(true);
    v->EvaluateAll();
    v->SetInUse(false);
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(Row(v, 60, 1, 0)->GetSValue(i).IsZero() && Row(v, 60, 6, 0)->GetSValue(i).IsZero()) << i;

    // The tax of the year so far is 20 % of the year's profit so far; a period
    // pays what it adds to the tax of the year's earlier periods, never less
    // than nothing; 2013 starts afresh.
    const auto expect = [&](TProject *V, const char *When) {
        const double before[] = {0, 1000, 300 - 500, -200, 1000, 400};
        const double due[] = {0, 0.2 * 1000, 0, 0, 0.2 * (1000 - 200 - 200 + 1000) - 0.2 * 1000, 0.2 * 400};
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(Row(V, 24, 128, 1)->GetSValue(i), Money(before[i])) << When << " " << i;
            EXPECT_EQ(Row(V, 23, 64, 1)->GetSValue(i), Money(due[i])) << When << " " << i;
            EXPECT_EQ(Row(V, 23, 64, 0)->GetSValue(i), Money(due[i])) << When << " " << i;
            EXPECT_EQ(Row(V, 24, 128, 0)->GetSValue(i), Money(before[i] - due[i])) << When << " " << i;
            EXPECT_EQ(V->GetProfitItem(), Row(V, 24, 128, 0));
        }
    };
    expect(v, "evaluated");

    std::unique_ptr<TProject> reopened = SavedAndReopened(Manager, v);
    expect(reopened.get(), "reopened");

    // An edit of the other expenses reaches the tax and the net profit of the
    // periods after it.
    bank->SetSValue(1, Money(400));
    v->RecalcProject(22, 1, v->GetRange());
    EXPECT_EQ(beforeTax->GetSValue(1), Money(600));
    EXPECT_EQ(tax->GetSValue(1), Money(120));
    EXPECT_EQ(net->GetSValue(1), Money(480));
    EXPECT_EQ(tax->GetSValue(4), Money(0.2 * (600 - 200 - 200 + 1000) - 120));
    EXPECT_EQ(net->GetSValue(4), Money(1000 - (0.2 * 1200 - 120)));
}

// A plan that starts within a year counts the profit and the tax the opening
// statements report for the year's earlier months; without them its first
// period pays the tax of its own profit.
TEST_P(ProfitOfEveryTemplate, APlanStartingInAprilTaxesItsFirstQuarterWithoutReportedFigures)
{
    const TemplateKind &k = GetParam();
    if (k.IsFact)
        return;
    TProjectCreateStruct record = NewVariantRecord(k);
    record.PrjFromTime = EncodeDate(2012, 4, 1);
    TProject *v = CreateProjectFromTemplate(&Manager, record);
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    Row(v, 22, 16, 4)->SetSValue(1, Money(1000));
    Row(v, 22, 16, 4)->SetSValue(2, Money(500));
    for (int i = 1; i <= 2; ++i)
        Row(v, 23, 64, 1)->SetData(Currency::FromRaw(2000), i, 95);
    v->RecalcProject(22, 1, v->GetRange());
    EXPECT_EQ(Row(v, 23, 64, 1)->GetSValue(1), Money(0.2 * 1000));
    EXPECT_EQ(Row(v, 23, 64, 1)->GetSValue(2), Money(0.2 * 1500 - 0.2 * 1000));
    EXPECT_EQ(Row(v, 24, 128, 0)->GetSValue(2), Money(500 - 0.2 * 500));
}

// An agricultural plan switched to the unified agricultural tax after its
// profit section was made lacks the write-off row that tax reads: its profit
// is still computed, without a tax, and the recalculation does not fail.
TEST_F(ShippedTemplates, APlanSwitchedToTheAgriculturalTaxWithoutItsRowsComputesTheProfitWithoutATax)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[14]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    v->SetAgroWithECXN(true);
    v->ParseFamilies();
    ASSERT_EQ(Row(v, 24, 128, 9), nullptr);
    TKvorItem *agro = Row(v, 23, 64, 2);
    ASSERT_NE(agro, nullptr);
    for (int i = 1; i <= 4; ++i) {
        Row(v, 22, 16, 4)->SetSValue(i, Money(1000));
        agro->SetData(Currency::FromRaw(600), i, 95); // 6 %
    }
    EXPECT_NO_THROW(v->RecalcProject(22, 1, v->GetRange()));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(Row(v, 24, 128, 1)->GetSValue(i), Money(1000)) << i;
        EXPECT_EQ(agro->GetSValue(i), Money(0)) << i;
        EXPECT_EQ(Row(v, 24, 128, 0)->GetSValue(i), Money(1000)) << i;
    }
}

// The lists shipped before named some rows otherwise, under the same keys. A
// plan saved then, with a figure in every row of its use of profit, reopens
// with its figures in the same rows, which take the names of the lists
// shipped now; so does the profit section, whose rows are not stored.
TEST_F(ShippedTemplates, APlanSavedWithTheFormerListsReopensWithItsFiguresUnderTheNamesOfTheListsNow)
{
    const auto global = [this](qint16 Family, qint16 Group, qint16 Ident) {
        auto *list = dynamic_cast<TFamily *>(Manager.GetFamilyManager()->SearchObject(Family, 0, 0));
        return list ? list->FindItemWord(Group, Ident) : nullptr;
    };
    struct Renamed {
        qint16 Family, Group, Ident;
        QString Former, Now;
    };
    std::vector<Renamed> renamed = {
        {10034, 96, 21, u"Выплата дивидендов"_s, u"Использование прибыли на выплату дивидендов"_s},
        {10024, 128, 5, u"Налоговая база нарастающим итогом с начала года"_s,
         u"Налоговая база (нарастающим итогом с начала года)"_s},
    };
    for (Renamed &r : renamed) {
        TKvorItem *item = global(r.Family, r.Group, r.Ident);
        ASSERT_NE(item, nullptr) << r.Ident;
        EXPECT_EQ(item->GetName(), r.Now);
        item->SetName(r.Former);
    }
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    EXPECT_EQ(Row(v, 34, 96, 21)->GetName(), renamed[0].Former);
    // Every row of the use of profit gets a figure of its own.
    const qint16 uses[] = {1, 21, 22, 23, 31, 32, 33};
    for (qint16 ident : uses) {
        TKvorItem *row = Row(v, 34, 96, ident);
        ASSERT_NE(row, nullptr) << ident;
        row->SetSValue(2, Money(ident));
    }
    v->RecalcProject(kPlanUseProfitFamilyNo, 1, v->GetRange());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    Manager.CloseAllProjects(true);

    for (Renamed &r : renamed)
        global(r.Family, r.Group, r.Ident)->SetName(r.Now);
    std::unique_ptr<TProject> reopened(ReopenEvaluated(Manager, path));
    for (qint16 ident : uses)
        EXPECT_EQ(Row(reopened.get(), 34, 96, ident)->GetSValue(2), Money(ident)) << ident;
    EXPECT_EQ(Row(reopened.get(), 34, 96, 20)->GetSValue(2), Money(21 + 22 + 23));
    EXPECT_EQ(Row(reopened.get(), 34, 96, 30)->GetSValue(2), Money(31 + 32 + 33));
    for (Renamed &r : renamed)
        EXPECT_EQ(Row(reopened.get(), qint16(r.Family - 10000), r.Group, r.Ident)->GetName(), r.Now) << r.Ident;
}
