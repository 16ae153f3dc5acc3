// Journey: the debts a new plan starts with, split by partner. The user opens
// the repayment of receivables from the menu, the debtors of the short-term
// buyers' row with the window's button, and types the buyer's opening debt
// (Ctrl+Enter); then the same for the raw-material suppliers' row of the
// payables and its creditors. The debt rows take their partners' debts.
#include "PlanJourneySteps.h"

#include "assets/ui/DebtsViews.h"
#include "partners/DebtItems.h"
#include "partners/PayDebtsItems.h"
#include "partners/ui/OldDebtsViews.h"
#include "partners/ui/PayDebtsViews.h"

using namespace Qt::StringLiterals;

namespace {

class DebtJourney : public PlanJourney
{
protected:
    // Makes the row of Item current, as the harness's key steps do, and
    // clicks the window's partners button; the window of the row's partners
    // that comes up.
    template <class Partners, class Form>
    Partners *OpenPartnersOf(Form *F, const TKvorItem *Item)
    {
        const int row = RowOf(F, Item);
        EXPECT_GE(row, 0);
        if (row < 0)
            return nullptr;
        QApplication::setActiveWindow(main);
        F->grItems->SetRow(row);
        F->grItems->setFocus(Qt::OtherFocusReason);
        Idle();
        EXPECT_TRUE(F->sbDebts->isEnabled());
        QTest::mouseClick(F->sbDebts, Qt::LeftButton);
        Idle();
        auto *partners = ActiveWindowOnceShown<Partners>();
        if (partners && partners->parentWidget())
            partners->parentWidget()->resize(1400, 700);
        Idle();
        return partners;
    }
    // The opening debt typed into the editor that Ctrl+Enter ("Задолженность
    // на начало планирования") opens on the row.
    template <class Form>
    void TypeOpeningDebt(Form *F, const TKvorItem *Item, const QString &Text)
    {
        PressOn(F, Item, Qt::Key_Return, Qt::ControlModifier);
        QLineEdit *editor = F->edStartData;
        ASSERT_TRUE(editor->isVisible());
        editor->selectAll();
        QTest::keyClicks(editor, Text);
        QTest::keyClick(editor, Qt::Key_Return);
        Idle();
    }
    static TPartnerDebtItem *OnlyPartner(TPayDebtsItem *Debt)
    {
        if (!Debt || !Debt->Debts() || Debt->Debts()->GetCount() != 1)
            return nullptr;
        return dynamic_cast<TPartnerDebtItem *>(Debt->Debts()->GetItems(0));
    }
};

TEST_F(DebtJourney, TheDebtorsAndCreditorsOfANewPlanTakeTheOpeningDebtsOfTheirPartners)
{
    TProject *p = NewPlanByWizard(u"Долги на начало"_s, u"Производство"_s, u"ООО \"Сальдо\""_s);
    ASSERT_NE(p, nullptr);
    const int range = p->GetRange();
    // The plan counts in thousands: a figure typed as 1000 is a million.
    const double thousand = 1000.0;

    // ---- a buyer owes 1000 at the start ----
    auto *receivables = Open<TPayDebtsForm>({u"Данные"_s, u"Погашение дебиторской задолженности"_s});
    ASSERT_NE(receivables, nullptr);
    auto *buyers = dynamic_cast<TPayDebtsItem *>(p->SearchObject(32, 24, 210));
    ASSERT_NE(buyers, nullptr);
    auto *debtors = OpenPartnersOf<TDebitorsForm>(receivables, buyers);
    ASSERT_NE(debtors, nullptr) << WindowTitles().join(u'|').toStdString();
    EXPECT_EQ(debtors->RootSt(), buyers);
    EXPECT_EQ(debtors->windowTitle().section(u" ["_s, 0, 0),
              u"Погашение краткосрочной дебиторской задолженности покупателями"_s);
    TPartnerDebtItem *buyer = OnlyPartner(buyers);
    ASSERT_NE(buyer, nullptr);
    // The debt is the standard buyer's, whose cash flows take its repayments.
    EXPECT_NE(p->SearchObject(80, 12000, buyer->GetIdentNo()), nullptr);
    TypeOpeningDebt(debtors, buyer, u"1000"_s);
    EXPECT_EQ(Value(buyer, 0, 73), 1000 * thousand);
    // "Остаток задолженности" of the buyer and the buyers' row: nothing repaid yet.
    EXPECT_EQ(Value(buyer, range + 1, 73), 1000 * thousand);
    EXPECT_EQ(Value(buyers, 0, 73), 1000 * thousand);
    EXPECT_EQ(Value(buyers, range + 1, 73), 1000 * thousand);

    // ---- the raw-material supplier is owed 500 ----
    auto *payables = Open<TCrdReturnForm>({u"Данные"_s, u"Погашение кредиторской задолженности"_s});
    ASSERT_NE(payables, nullptr);
    auto *suppliers = dynamic_cast<TPayDebtsItem *>(p->SearchObject(32, 48, 21));
    ASSERT_NE(suppliers, nullptr);
    auto *creditors = OpenPartnersOf<TCreditorsForm>(payables, suppliers);
    ASSERT_NE(creditors, nullptr) << WindowTitles().join(u'|').toStdString();
    EXPECT_EQ(creditors->RootSt(), suppliers);
    EXPECT_EQ(creditors->windowTitle().section(u" ["_s, 0, 0),
              u"Погашение кредиторской задолженности перед поставщиками за сырье и материалы"_s);
    TPartnerDebtItem *supplier = OnlyPartner(suppliers);
    ASSERT_NE(supplier, nullptr);
    EXPECT_NE(p->SearchObject(80, 18000, supplier->GetIdentNo()), nullptr);
    TypeOpeningDebt(creditors, supplier, u"500"_s);
    EXPECT_EQ(Value(supplier, 0, 73), 500 * thousand);
    EXPECT_EQ(Value(suppliers, 0, 73), 500 * thousand);
    EXPECT_EQ(Value(suppliers, range + 1, 73), 500 * thousand);
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'|').toStdString();
}

} // namespace
