// The repayment window of the loans in force at the start (view 55) on a
// real plan variant, driven as a user drives it: the debt typed into its
// edit, repayments typed into the focused grid, the agreement dialog
// cancelled.
#include "assets/ui/RatesViews.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/ReturnLoansForms.h"
#include "common/ModalDrivers.h"
#include "loans/ui/LoanWindowFixtures.h"
#include "views/NumInps.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the repayment window through its widgets and reads the outcome from the loans themselves.
// A test adds loans to the variant, opens the window, then types, clicks or presses keys, and
// checks the TLoanItem pointers it kept against what the window shows. Loans are added before
// opening, because the window's list and current loan are read straight after it. Values set
// directly on a loan stay unevaluated until an accepted edit or a project recalculation works out
// the debt left.
class ReturnWindow : public LoanWindowFixture
{
protected:
    void SetUp() override
    {
        // Registration comes first, so the views are known by the time a test asks the manager for
        // VkLoansReturn.
        RegisterAssetsViews();
        LoanWindowFixture::SetUp();
    }
    TfmLoansReturn *OpenReturns()
    {
        // The cast gives null when no window or one of another class came back, so callers assert
        // on the result before using it.
        auto *form =
            dynamic_cast<TfmLoansReturn *>(FormFromParam(m_manager->Perform(VmOpenView, VkLoansReturn, 0)));
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }
    // Types Text into the debt edit and ends it with Key (Enter), or by leaving the field.
    static void TypeDebt(TfmLoansReturn *Form, const QString &Text, bool Leave)
    {
        // Selecting the whole text makes the typed text replace the old value instead of being
        // inserted into it.
        Form->edValue->setFocus(Qt::OtherFocusReason);
        Form->edValue->selectAll();
        TypeText(Form->edValue, Text);
        // Moving the focus to the grid ends the edit without Enter, the second way a user can
        // finish it.
        if (Leave)
            Form->grItems->setFocus(Qt::OtherFocusReason);
        else
            QTest::keyClick(Form->edValue, Qt::Key_Return);
    }
};

TEST_F(ReturnWindow, WithoutOldAgreementsTheDebtEditIsClosed)
{
    // A new credit is not an agreement in force at the start, so the list stays empty although the
    // variant has a loan.
    m_variant->Add({.Group = loNewCredit});
    TfmLoansReturn *form = OpenReturns();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cbAgreements->count(), 0);
    EXPECT_EQ(form->laType->text(), QString());
    EXPECT_EQ(form->laValue->text(), u"&Задолженность"_s);
    EXPECT_FALSE(form->edValue->isEnabled());
    EXPECT_EQ(form->edValue->Value(), 0);
    EXPECT_FALSE(form->buEdit->isEnabled());
}

TEST_F(ReturnWindow, TypedDebtIsStoredAsAPositiveAmountAndOpensTheGrid)
{
    TLoanItem *loan = m_variant->Add({.Group = loOldLoan, .Ident = 1});
    TfmLoansReturn *form = OpenReturns();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->GetCurrentLoan(), loan);
    EXPECT_EQ(form->laValue->text(), u"&Задолженность по займу"_s);
    EXPECT_EQ(form->Reflectors(0)->GetName(), u"Возврат займа"_s);
    TQivDrawGrid *grid = form->grItems;
    const int col = form->ColumnOfPeriod(2);
    const int row = grid->FixedRows();
    // No debt at the start: nothing to repay.
    EXPECT_FALSE(EditorOpensIn(grid, col, row));

    // Both endings are tried on one loan with different amounts: -500 with Enter is stored as 500,
    // then -700 on leaving as 700, so the second pass cannot succeed on the first one's value.
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leaving the field" : "Enter");
        TypeDebt(form, leave ? u"-700"_s : u"-500"_s, leave);
        EXPECT_EQ(loan->GetCreditRest(0), Cur(leave ? 700 : 500));
    }
    EXPECT_TRUE(EditorOpensIn(grid, col, row));
    // The minus is dropped here too: -100 becomes a repayment of 100, and 700 - 100 leaves 600.
    TypeInCell(grid, col, row, u"-100"_s);
    EXPECT_EQ(loan->GetCreditReturn(2), Cur(100));
    // The debt left follows at once.
    EXPECT_EQ(loan->GetCreditRest(2), Cur(600));
    // The row below the repayments shows the computed debt left, so it takes no editor even when
    // there is a debt.
    EXPECT_FALSE(EditorOpensIn(grid, col, row + 1));
    // The streamed text is evaluated only if the check fails, so Last() is not called on an empty
    // list.
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

class ReturnWindowInThousands : public ReturnWindow
{
protected:
    TVariantRecipe Recipe() override { return LoanRecipe(ttMONTH, 1000); }
};

TEST_F(ReturnWindowInThousands, DebtTypedInThousandsIsStoredInUnits)
{
    TLoanItem *loan = m_variant->Add({.Group = loOldCredit, .Ident = 1});
    TfmLoansReturn *form = OpenReturns();
    ASSERT_NE(form, nullptr);
    // With a scale of 1000, 1,5 typed with a decimal comma is 1.5 * 1000 = 1500 units.
    TypeDebt(form, u"1,5"_s, false);
    EXPECT_EQ(loan->GetCreditRest(0), Cur(1500));
}

TEST_F(ReturnWindow, CancelledEditKeepsTheSelectionAndRecalculatesNothing)
{
    m_variant->Add({.Group = loOldCredit, .Ident = 1, .Name = u"Первый"_s});
    TLoanItem *second = m_variant->Add({.Group = loOldBudget, .Ident = 2, .Name = u"Второй"_s});
    TfmLoansReturn *form = OpenReturns();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->GetCurrentLoan(), second);
    // Set on the loan directly after the window opened, so the debt left in period 2 stays 0 until
    // something evaluates the agreement.
    second->SetCreditRest(0, Cur(300));
    second->SetCreditReturn(2, Cur(100));
    // The handler is set before the click, because click() returns only once the modal dialog has
    // closed.
    WhenModal<TfmReturn1Loan>([](TfmReturn1Loan *d) {
        ClickIndicator(d->rbShort);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    form->buEdit->click();
    EXPECT_EQ(form->GetCurrentLoan(), second);
    // Nothing evaluated the agreement since its repayment was set.
    EXPECT_EQ(second->GetCreditRest(2), Cur(0));

    // Accepting with another kind chosen moves the loan from loOldBudget to loOldLoan and
    // evaluates it: 300 - 100 = 200.
    WhenModal<TfmReturn1Loan>([](TfmReturn1Loan *d) {
        ClickIndicator(d->rbLoans);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    form->buEdit->click();
    EXPECT_EQ(form->GetCurrentLoan(), second);
    EXPECT_EQ(second->GetGroupNo(), loOldLoan);
    EXPECT_EQ(second->GetCreditRest(2), Cur(200));
}

TEST_F(ReturnWindow, WindowMenuOffersRowCommandsOnEditableCellsAndTheSelectionCopiesAsPlainNumbers)
{
    TLoanItem *loan = m_variant->Add({.Group = loOldCredit, .Ident = 1});
    loan->SetCreditRest(0, Cur(3000));
    loan->SetCreditReturn(2, Cur(1000));
    // The values were set behind the window's back; this works out the debt left that the copy
    // below expects.
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoansReturn *form = OpenReturns();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int row = grid->FixedRows();
    // Alt+F10 opens the window's menu on the current cell.
    const auto openMenu = [&](int Row) {
        grid->SetRow(Row);
        grid->SetCol(form->ColumnOfPeriod(2));
        grid->setFocus(Qt::OtherFocusReason);
        // The key goes to the widget that holds the focus inside the grid, which may be a cell
        // editor and not the grid.
        QTest::keyClick(FocusedIn(grid), Qt::Key_F10, Qt::AltModifier);
        const bool shown = form->PopupMenu->isVisible();
        // Visibility is read before closing, and the menu is closed so that the next call starts
        // without one.
        form->PopupMenu->close();
        return shown;
    };
    ASSERT_TRUE(openMenu(row));
    EXPECT_EQ(form->miEdit->text(), u"&Изменить"_s);
    EXPECT_TRUE(form->miDelete->isEnabled());
    EXPECT_TRUE(form->actCopyStr->isVisible());
    EXPECT_TRUE(form->actDelStr->isEnabled());
    // The debt left is computed: no row commands there.
    ASSERT_TRUE(openMenu(row + 1));
    EXPECT_FALSE(form->actCopyStr->isVisible());
    EXPECT_FALSE(form->actDelStr->isEnabled());

    grid->SetRow(row);
    grid->SetCol(form->ColumnOfPeriod(2));
    // Shift extends the selection to two by two cells: periods 2 and 3 of the repayments and of
    // the debt left. That gives 1000 and 0, then 3000 - 1000 = 2000 twice.
    QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    // Emptied first, so text left by an earlier copy cannot pass for this one.
    QApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"1000,000\t0,000\r\n2000,000\t2000,000\r\n"_s);
}

} // namespace
