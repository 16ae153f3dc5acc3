// The leasing section of variants made from the shipped templates: every plan
// carries it, and an agreement's payments reach the leasing-payments row of
// the plan's expense section and are kept through save and reopen.
#include "ShippedTemplateFixtures.h"

#include "core/StreamFormat.h"
#include "loans/LeasingFamilies.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Runs one scenario for each entry of kTemplateKinds, with the IsFact flag of the entry deciding
// how far it goes. A fact variant is finished once it is shown to have no leasing section. In the
// others an agreement is added, one payment is entered and recalculated, and the amount is read
// from the expense section, first in the live variant and then in a copy read back from disk.
class LeasingOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};


} // namespace

TEST_P(LeasingOfEveryTemplate, APlanKeepsItsAgreementAndItsPaymentsReachTheExpenseRow)
{
    const TemplateKind &k = GetParam();
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *leasing = dynamic_cast<TLeasingFamily *>(v->GetFamilies(kLeasingFamilyNo));
    // An assertion rather than an expectation, so the early return below is reached only by fact
    // variants and cannot hide a plan that lacks the section.
    ASSERT_EQ(leasing != nullptr, !k.IsFact);
    if (!leasing)
        return;
    auto *a = new TLeasingItem(leasing);
    TLeasingItemCreateStruct record;
    KvorInitLeasingItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemName = u"Лизинг погрузчика"_s;
    record.ItemBeginDate = v->GetDate(1);
    record.ItemEndDate = v->GetDate(4);
    // 1200 over periods 1 to 4 gives the 300 a period expected of the depreciation line after
    // reopening.
    record.ItemValue = 1200;
    record.ItemScaleValue = 1;
    record.ItemCurrencyID = v->GetCurrencyCode();
    record.ItemScaleID = v->GetCurrencyCode();
    record.ItemAutoCalc = true;
    a->CreateParam(&record);
    a->Init(nullptr);
    // Only period 2 gets a payment, so the expense row is read at period 2 as well.
    a->FindSubItem(llPaymentsToPay)->SetValue(2, Currency::FromInt(300));
    a->GetInfo(TInfoDst(), 709, 0, 0);
    v->RecalcProject(kLeasingFamilyNo, 1, v->GetRange());
    // The number of the expense section depends on the enterprise type, so it is asked of the
    // variant, while the row key 4, 55 is the same for every plan.
    const qint16 expenses = qint16(GetExpensesFamilyNo(v->GetEntType()));
    auto *expense = dynamic_cast<TKvorItem *>(v->SearchObject(expenses, 4, 55));
    ASSERT_NE(expense, nullptr);
    Currency paid;
    expense->GetData(paid, 2, 0);
    EXPECT_EQ(paid, Currency::FromInt(300));
    EXPECT_FALSE(expense->FlagSet(128));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = ReopenEvaluated(Manager, path);
    auto *again = dynamic_cast<TLeasingItem *>(reopened->SearchObject(kLeasingFamilyNo, 1, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), u"Лизинг погрузчика"_s);
    EXPECT_EQ(again->FindSubItem(llPaymentsToPay)->Value(2), Currency::FromInt(300));
    // This amount was never entered by the test: 1200 / 4 = 300.
    EXPECT_EQ(again->FindSubItem(llDepreciation)->Value(1), Currency::FromInt(300));
    Currency reread;
    reopened->SearchObject(expenses, 4, 55)->GetData(reread, 2, 0);
    EXPECT_EQ(reread, Currency::FromInt(300));
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, LeasingOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);
