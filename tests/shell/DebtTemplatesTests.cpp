// The opening debts of plans made from the shipped templates: the receivables
// from buyers and the payables to suppliers are split by partner, each with
// its standard partner, and a partner's opening debt and repayment reach the
// cash flows of that partner and come back after save and reopen.
#include "ShippedTemplateFixtures.h"

#include "core/RowValues.h"
#include "partners/DebtItems.h"
#include "partners/PartnerItems.h"
#include "partners/PayDebtsItems.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class DebtsOfEveryPlan : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

// The only partner row of a split debt row.
TPartnerDebtItem *PartnerDebt(TProject *V, qint16 Group, qint16 Ident)
{
    auto *row = dynamic_cast<TPayDebtsItem *>(V->SearchObject(32, Group, Ident));
    if (!row || !row->Debts() || row->Debts()->GetCount() != 1)
        return nullptr;
    return dynamic_cast<TPartnerDebtItem *>(row->Debts()->GetItems(0));
}

struct SplitRow {
    qint16 Group;
    qint16 Ident;
    qint16 Partner;      // the standard partner who takes the debt
};

const SplitRow kSplitRows[] = {
    {24, 110, 11}, {24, 210, 11}, {48, 21, 12}, {48, 22, 13}, {48, 23, 14}};

} // namespace

TEST_P(DebtsOfEveryPlan, SplitRowsTakeTheirStandardPartnersAndRepaymentsReachTheCashFlows)
{
    const TemplateKind &k = GetParam();
    if (k.IsFact)
        return;
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    for (const SplitRow &s : kSplitRows) {
        TPartnerDebtItem *debt = PartnerDebt(v, s.Group, s.Ident);
        ASSERT_NE(debt, nullptr) << s.Group << "," << s.Ident;
        EXPECT_EQ(debt->GetGroupNo(), 28000 + s.Ident);
        EXPECT_EQ(debt->GetIdentNo(), s.Partner);
    }

    // A buyer owes 1000 at the start and pays 400 in the first period; the
    // supplier of raw materials is owed 500 and is paid 200 in the second.
    TPartnerDebtItem *buyer = PartnerDebt(v, 24, 210);
    buyer->SetData(Currency::FromInt(1000), 0, 73);
    buyer->SetData(Currency::FromInt(400), 1, 73);
    TPartnerDebtItem *supplier = PartnerDebt(v, 48, 21);
    supplier->SetData(Currency::FromInt(500), 0, 73);
    supplier->SetData(Currency::FromInt(200), 2, 73);
    v->RecalcProject(32, 0, v->GetRange());
    v->RecalcProject(80, 1, v->GetRange());

    const int range = v->GetRange();
    TKvorObject *shortDebt = v->SearchObject(32, 24, 210);
    EXPECT_EQ(KindOf(shortDebt, 1, 73), Currency::FromInt(400));
    EXPECT_EQ(KindOf(shortDebt, range + 1, 73), Currency::FromInt(1000 - 400));
    TKvorObject *customer = v->SearchObject(80, 12000, 11);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(KindOf(customer, 1, 159), Currency::FromInt(400));
    EXPECT_EQ(KindOf(customer, 2, 159), Currency());
    TKvorObject *rawSupplier = v->SearchObject(80, 18000, 12);
    ASSERT_NE(rawSupplier, nullptr);
    EXPECT_EQ(KindOf(rawSupplier, 2, 177), Currency::FromInt(200));
    // Payables of other activities start from nothing.
    EXPECT_EQ(KindOf(v->SearchObject(32, 48, 21), range + 1, 73),
              k.Kind == etOTHER ? Currency() : Currency::FromInt(500 - 200));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = ReopenSavedVariant(Manager, path);
    ASSERT_NE(reopened, nullptr);
    for (const SplitRow &s : kSplitRows)
        ASSERT_NE(PartnerDebt(reopened, s.Group, s.Ident), nullptr) << s.Group << "," << s.Ident;
    EXPECT_EQ(KindOf(PartnerDebt(reopened, 24, 210), 0, 73), Currency::FromInt(1000));
    EXPECT_EQ(KindOf(reopened->SearchObject(80, 12000, 11), 1, 159), Currency::FromInt(400));
    EXPECT_EQ(KindOf(PartnerDebt(reopened, 48, 21), 2, 73), Currency::FromInt(200));
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, DebtsOfEveryPlan, ::testing::ValuesIn(kTemplateKinds), TemplateTestName);
