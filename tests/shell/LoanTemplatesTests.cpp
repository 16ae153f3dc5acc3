// The rates and loan sections of variants made from the shipped templates:
// which kinds hold them, the two rate rows every template carries, and an
// agreement and a rate kept through evaluation, save and reopening.
#include "ShippedTemplateFixtures.h"

#include "assets/LoanServFamily.h"
#include "assets/RateItems.h"
#include "assets/ServiceFamily.h"
#include "core/StreamFormat.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Takes each template kind through one pass: a rate is changed, a loan is added where the variant
// has a loan section, and the variant is saved and reopened. Rates are checked for every kind,
// loans and their servicing only for plans. Objects of the first variant are not reused after
// reopening; each section and row is looked up again in the new one.
class LoansOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};


} // namespace

TEST_P(LoansOfEveryTemplate, HoldsTheRateRowsAndThePlansTheirLoansThroughSaveAndReopen)
{
    const TemplateKind &k = GetParam();
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *service = dynamic_cast<TServiceFamily *>(v->GetFamilies(kServiceFamilyNo));
    ASSERT_NE(service, nullptr);
    // Both rate rows must exist before going on, since row 1 is dereferenced just below.
    ASSERT_NE(service->Row(1), nullptr);
    ASSERT_NE(service->Row(2), nullptr);
    EXPECT_FALSE(service->Row(1)->GetName().isEmpty());
    service->Row(1)->SetSValue(2, Currency::FromInt(8));
    auto *loans = dynamic_cast<TLoansFamily *>(v->GetFamilies(kLoansFamilyNo));
    EXPECT_EQ(loans != nullptr, !k.IsFact);
    EXPECT_EQ(v->GetFamilies(kLoanServicingFamilyNo) != nullptr, !k.IsFact);
    if (loans) {
        auto *loan = AddEquipmentLoan(v, loans);
        // The loan is drawn in period 1, and after the recalculation its interest for that same
        // period is 40, which is 4% of the 1000.
        loan->SetCreditObtain(1, Currency::FromInt(1000));
        v->RecalcProject(kLoansFamilyNo, 1, v->GetRange());
        EXPECT_EQ(loan->GetPercentValue(1), Currency::FromInt(40));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = ReopenEvaluated(Manager, path);
    auto *again = dynamic_cast<TServiceFamily *>(reopened->GetFamilies(kServiceFamilyNo));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Row(1)->GetSValue(2), Currency::FromInt(8));
    // The factor compounds three steps of 1%, giving 1.030301 and not the plain sum 1.03; the
    // comparison allows for rounding in the last digits.
    EXPECT_DOUBLE_EQ(again->Inflation()->Factor(1), 1.01 * 1.01 * 1.01);
    // The template kind decides here, not the loans pointer, which belongs to the first variant.
    if (!k.IsFact) {
        auto *loan = dynamic_cast<TLoanItem *>(reopened->SearchObject(kLoansFamilyNo, loNewCredit, 1));
        ASSERT_NE(loan, nullptr);
        EXPECT_EQ(loan->GetName(), u"Кредит на оборудование"_s);
        EXPECT_EQ(loan->GetPercentValue(1), Currency::FromInt(40));
        auto *servicing = dynamic_cast<TSubLoansFamily *>(reopened->GetFamilies(kLoanServicingFamilyNo));
        ASSERT_NE(servicing, nullptr);
        // The 1000 was entered on the loan alone, so finding it here shows that the servicing
        // section takes it from the loan.
        EXPECT_EQ(servicing->Value(8, 1), Currency::FromInt(1000));
    }
    delete reopened;
}

// A kind added to kTemplateKinds is tested without any change here.
INSTANTIATE_TEST_SUITE_P(ShippedTemplates, LoansOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);
