// The agreement dialog driven as a user drives it: its period lists in a
// monthly variant of two years, the refusal of an empty creditor, and the
// restore button of an agreement whose rate was edited in the schedule.
#include "common/ModalDrivers.h"
#include "loans/ui/LoanDlgs.h"
#include "loans/ui/LoanWindowFixtures.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// These tests open the loan agreement dialog over a variant of 24 months and check how its fields
// and the record it returns depend on each other. Some work on the dialog's widgets directly;
// others run it modally, with a WhenModal handler armed beforehand that presses the buttons while
// the Execute call waits. SetProject comes first in each test, as it supplies the periods and
// dates the lists are filled from.
class AgreementDialog : public LoanWindowFixture
{
protected:
    TVariantRecipe Recipe() override
    {
        TVariantRecipe recipe = LoanRecipe();
        recipe.To = EncodeDate(2013, 12, 1);
        return recipe;
    }
    // Returns the period number behind each entry. It differs from the entry's position once a
    // list no longer starts at period 1.
    static QList<int> Periods(QComboBox *List)
    {
        QList<int> periods;
        for (int i = 0; i < List->count(); ++i)
            periods << List->itemData(i).toInt();
        return periods;
    }
};

TEST_F(AgreementDialog, PeriodListsFollowTheChosenDates)
{
    // The counts and last periods below are all derived from this range.
    ASSERT_EQ(Project()->GetRange(), 24);
    TfmAgreementDlg dialog;
    dialog.SetProject(Project());
    EXPECT_EQ(dialog.cbFromDate->count(), 24);
    EXPECT_EQ(dialog.cbFromDate->currentData().toInt(), 1);
    EXPECT_EQ(dialog.cbToDate->count(), 24);
    EXPECT_EQ(dialog.cbToDate->currentData().toInt(), 24);
    EXPECT_EQ(dialog.cbStartPayDate->count(), 24);
    EXPECT_EQ(dialog.cbStartPayDate->currentData().toInt(), 1);
    EXPECT_FALSE(dialog.gbTaxes->isEnabled());

    // Entry 4 is period 5 while the list still starts at 1. The end and first payment lists must
    // then begin at 5, and the chosen end of 24 must stay.
    dialog.cbFromDate->setCurrentIndex(4);
    EXPECT_EQ(Periods(dialog.cbToDate).first(), 5);
    EXPECT_EQ(dialog.cbToDate->currentData().toInt(), 24);
    EXPECT_EQ(Periods(dialog.cbStartPayDate).first(), 5);
    dialog.cbToDate->setCurrentIndex(2);   // period 7
    // The limit works both ways: an end at period 7 cuts the start list to 7 at most, while the
    // chosen start of 5 is kept.
    EXPECT_EQ(Periods(dialog.cbFromDate).last(), 7);
    EXPECT_EQ(dialog.cbFromDate->currentData().toInt(), 5);
    EXPECT_EQ(Periods(dialog.cbStartPayDate), (QList<int>{5, 6, 7}));
}

TEST_F(AgreementDialog, EmptyCreditorKeepsTheDialogOpenAndTheRecordIsStoredOnOk)
{
    TfmAgreementDlg dialog;
    dialog.SetProject(Project());
    // The number is used for the suggested name and comes back as the record's identifier.
    dialog.SetFirstNo(3);
    EXPECT_EQ(dialog.edName->text(), u"Кредит 3"_s);
    TLoanItemCreateStruct record;
    KvorInitLoanItemCreateStruct(&record);
    bool refused = false;
    // The first OK is pressed with no creditor: the dialog must stay open with exactly one
    // message. The same handler then fills in the rest and presses OK again, so ExecuteNew returns
    // only after the second press.
    WhenModal<TfmAgreementDlg>([&](TfmAgreementDlg *d) {
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        refused = d->isVisible() && m_messages.Count() == 1 &&
                  m_messages.Last().Text == u"Название кредитующей организации обязательно должно быть задано"_s;
        ClickIndicator(d->rbBudgets);
        ClickIndicator(d->rbLocal);
        TypeText(d->edCreditor, u"Сбербанк"_s);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.ExecuteNew(&record));
    EXPECT_TRUE(refused);
    EXPECT_EQ(record.ItemGroupNo, loNewBudget);
    EXPECT_EQ(record.ItemIdentNo, 3);
    EXPECT_EQ(record.ItemCreditor, u"Сбербанк"_s);
    EXPECT_EQ(record.ItemBudgetKind, u'L');
    EXPECT_EQ(record.ItemBeginDate, Project()->GetDate(1));
    EXPECT_EQ(record.ItemEndDate, Project()->GetDate(24));
    EXPECT_DOUBLE_EQ(record.ItemPercentage, 16.0);
    // Only this one bit is compared; the others may hold anything.
    EXPECT_EQ(record.ItemFlags & 2, 2u);
}

// The rate reads with a decimal comma, as every figure of the grids, and
// takes one typed so.
TEST_F(AgreementDialog, TheRateShowsAndTakesADecimalComma)
{
    TfmAgreementDlg dialog;
    dialog.SetProject(Project());
    EXPECT_EQ(dialog.rxedStaff->text(), u"16,0"_s);
    dialog.rxedStaff->setFocus();
    dialog.rxedStaff->selectAll();
    QTest::keyClicks(dialog.rxedStaff, u"12,5"_s);
    // Tab leaves the field, so the value is read after the entry has been completed.
    QTest::keyClick(dialog.rxedStaff, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(dialog.rxedStaff->value(), 12.5);
}

TEST_F(AgreementDialog, RestoreButtonOfAnEditedRateClearsTheManualMarkOnOk)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewLoan, .Flags = kLoanManuallyEdited | kLoanRateEdited});
    // Both passes start from the same marks, because only the record filled by AskParam goes
    // through the dialog and the loan is not written back.
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        TLoanItemCreateStruct record;
        KvorInitLoanItemCreateStruct(&record);
        loan->AskParam(&record);
        TfmAgreementDlg dialog;
        dialog.SetProject(Project());
        bool shown = false;
        WhenModal<TfmAgreementDlg>([&](TfmAgreementDlg *d) {
            // isHidden tells whether the button itself was hidden, whatever the state of its
            // parents. The currency must be locked for such an agreement.
            shown = !d->sbRevert->isHidden() && !d->cbCurrency->isEnabled();
            if (restore)
                QTest::mouseClick(d->sbRevert, Qt::LeftButton);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        });
        ASSERT_TRUE(dialog.ExecEdit(&record));
        EXPECT_TRUE(shown);
        // Without the restore button the manual mark stays set; with it the mark is gone once OK
        // is pressed.
        EXPECT_EQ((record.ItemFlags & kLoanManuallyEdited) != 0, !restore);
        EXPECT_EQ(record.ItemGroupNo, loNewLoan);
        // The agreement keeps its own end at period 12 and is not stretched to the variant's 24.
        EXPECT_EQ(record.ItemEndDate, Project()->GetDate(12));
    }
}

} // namespace
