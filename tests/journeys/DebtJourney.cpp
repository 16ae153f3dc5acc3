// Journey: the debts a new plan starts with, split by partner. The user opens
// the repayment of receivables from the menu, the debtors of the short-term
// buyers' row with the window's button, and types the buyer's opening debt
// (Ctrl+Enter) and the repayments of the first periods; then the same for the
// raw-material suppliers' row of the payables and its creditors. The debt
// rows take their partners' debts, the repayments are the partners' receipts
// and payments of their periods, and every window opens showing its names and
// its first period. No window of the plan's cash flows is built yet, so the
// receipts and payments are read from the partners' rows.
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
    // Whether the window, as it opened, shows its name column and the
    // columns of its first period whole, beside its fixed columns.
    template <class Form>
    static bool FirstPeriodInView(Form *F, QString &Why)
    {
        TQivCustomGrid *grid = F->grItems;
        const int last = grid->FixedCols() + std::max(1, grid->HeaderPeriod()) - 1;
        const QRect cell = grid->CellRect(last, grid->FixedRows());
        Why = u"%1: window %2 px, grid %3 px, names %4 px, first period ends at %5 px"_s.arg(
            F->windowTitle(), QString::number(F->width()), QString::number(grid->viewport()->width()),
            QString::number(grid->ColWidths(0)), QString::number(cell.right()));
        return grid->ColWidths(0) > 0 && last < grid->ColCount() && cell.right() < grid->viewport()->width();
    }
    // A repayment typed as a user types it: a click on the cell of the
    // item's row in the first period's column (unless the cursor stands on
    // the row), the arrow keys to the period, the figure, Enter.
    template <class Form>
    void TypeRepayment(Form *F, const TKvorItem *Item, int Period, const QString &Text)
    {
        const int row = RowOf(F, Item), first = ColOf(F, 1, 0), col = ColOf(F, Period, 0);
        ASSERT_GE(row, 0);
        ASSERT_GE(first, 0);
        ASSERT_GE(col, 0);
        QApplication::setActiveWindow(main);
        if (F->grItems->Row() != row || !F->grItems->hasFocus()) {
            QWidget *viewport = F->grItems->viewport();
            const QRect cell = F->grItems->CellRect(first, row);
            ASSERT_TRUE(viewport->rect().contains(cell.center())) << "the first period is out of view";
            QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
        }
        for (int step = 0; step < 50 && F->grItems->Col() != col; ++step)
            QTest::keyClick(FocusedIn(F->grItems), F->grItems->Col() < col ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(F->grItems->Col(), col);
        ASSERT_EQ(F->grItems->Row(), row);
        for (QChar ch : Text)
            QTest::keyClick(FocusedIn(F->grItems), ch.toLatin1());
        QTest::keyClick(FocusedIn(F->grItems), Qt::Key_Return);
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
    QString why;
    EXPECT_TRUE(FirstPeriodInView(receivables, why)) << why.toStdString();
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

    // ---- the buyer repays 300 in the first period and 200 in the second ----
    EXPECT_TRUE(FirstPeriodInView(debtors, why)) << why.toStdString();
    TypeRepayment(debtors, buyer, 1, u"300"_s);
    TypeRepayment(debtors, buyer, 2, u"200"_s);
    EXPECT_EQ(Value(buyer, 1, 73), 300 * thousand);
    EXPECT_EQ(Value(buyer, 2, 73), 200 * thousand);
    // The debt left: 1000 - 300 - 200, the buyer's and the row's.
    EXPECT_EQ(Value(buyer, range + 1, 73), 500 * thousand);
    EXPECT_EQ(Value(buyers, range + 1, 73), 500 * thousand);
    EXPECT_EQ(Value(buyers, 0, 73), 1000 * thousand);
    // The buyer's receipts of each period: the repayment of its opening
    // short-term debt, which is all the plan receives from it so far.
    TKvorObject *buyerFlows = p->SearchObject(80, 12000, buyer->GetIdentNo());
    const double received[] = {0, 300, 200, 0};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(Value(buyerFlows, i, 159), received[i] * thousand) << i;
        EXPECT_EQ(Value(buyerFlows, i, 154), received[i] * thousand) << i;
        EXPECT_EQ(Value(buyerFlows, i, 150), received[i] * thousand) << i;
    }

    // ---- the raw-material supplier is owed 500 ----
    auto *payables = Open<TCrdReturnForm>({u"Данные"_s, u"Погашение кредиторской задолженности"_s});
    ASSERT_NE(payables, nullptr);
    EXPECT_TRUE(FirstPeriodInView(payables, why)) << why.toStdString();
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

    // ---- 100 of it paid in the first period ----
    EXPECT_TRUE(FirstPeriodInView(creditors, why)) << why.toStdString();
    TypeRepayment(creditors, supplier, 1, u"100"_s);
    EXPECT_EQ(Value(supplier, 1, 73), 100 * thousand);
    // 500 - 100 left to pay.
    EXPECT_EQ(Value(supplier, range + 1, 73), 400 * thousand);
    EXPECT_EQ(Value(suppliers, range + 1, 73), 400 * thousand);
    // The supplier is paid the 100 in the first period and nothing after.
    TKvorObject *supplierFlows = p->SearchObject(80, 18000, supplier->GetIdentNo());
    for (int i = 1; i <= 3; ++i) {
        const double paid = i == 1 ? 100 : 0;
        EXPECT_EQ(Value(supplierFlows, i, 177), paid * thousand) << i;
        EXPECT_EQ(Value(supplierFlows, i, 175), paid * thousand) << i;
        EXPECT_EQ(Value(supplierFlows, i, 170), paid * thousand) << i;
    }
    // The buyer's receipts stay as they were.
    EXPECT_EQ(Value(buyerFlows, 1, 150), 300 * thousand);
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'|').toStdString();
}

} // namespace
