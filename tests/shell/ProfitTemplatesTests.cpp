// The profit sections of variants made from the shipped templates: every plan
// holds the profit and the use of profit mirrored from the shipped global
// lists, the production and agricultural plans the revenue on payment; the
// variant's profit row is the net profit of the profit section, and the use
// of profit is kept through evaluation, save and reopening.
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

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    std::unique_ptr<TProject> reopened(ReopenEvaluated(Manager, path));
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
