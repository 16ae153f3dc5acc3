// The loan agreement window (view 56) on a real plan variant, driven as a
// user drives it: opened through the view manager, amounts typed into cells
// of the focused grid and Enter; the agreement stores them, the loans family
// recomputes the schedule and the other windows of the variant refresh.
#include "loans/ui/LoanWindowFixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class AgreementWindow : public LoanWindowFixture
{
protected:
    TfmLoanAggrements *OpenAgreements()
    {
        auto *form = dynamic_cast<TfmLoanAggrements *>(
            FormFromParam(m_manager->Perform(VmOpenView, VkLoanAgreements, 0)));
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }
    // The cell of schedule row Row in period P.
    int Col(TfmLoanAggrements *Form, int P) { return Form->ColumnOfPeriod(P); }
    int Row(TfmLoanAggrements *Form, int R) { return Form->grItems->FixedRows() + R; }
};

TEST_F(AgreementWindow, TypedDrawingIsStoredRecalculatesTheScheduleAndRefreshesTheOtherWindows)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewLoan, .Begin = 1, .End = 12, .StartPay = 1, .Rate = 12});
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TestViewForm *other = Open(m_manager.get(), 5);
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetCurrentLoan(), loan);
    EXPECT_EQ(form->lbType->text(), u"Заем"_s);
    EXPECT_EQ(form->Reflectors(0)->GetName(), u"Получение займа"_s);
    Flush();
    const int updates = other->ReceivedCount(VmUpdateOtherViews);

    TQivDrawGrid *grid = form->grItems;
    TypeInCell(grid, Col(form, 1), Row(form, 0), u"1000"_s);
    Flush();

    EXPECT_EQ(loan->GetCreditObtain(1), Cur(1000));
    // 12 % a year is 1 % a month, paid as it accrues.
    EXPECT_EQ(loan->GetPercentValue(1), Cur(10));
    EXPECT_EQ(loan->GetCreditRest(5), Cur(1000));
    auto *loans = dynamic_cast<TLoansFamily *>(Project()->GetFamilies(kLoansFamilyNo));
    EXPECT_FALSE(loans->GetModified());
    EXPECT_GT(other->ReceivedCount(VmUpdateOtherViews), updates);
    EXPECT_EQ(EditorTextIn(grid, Col(form, 1), Row(form, 0)), u"1000,00"_s);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(AgreementWindow, TypedValuesAreNonNegativeAndInterestToPayIsCheckedAgainstTheAccrual)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewCredit, .Begin = 1, .End = 12, .StartPay = 3, .Rate = 12});
    loan->SetCreditObtain(1, Cur(1000));
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;

    TypeInCell(grid, Col(form, 2), Row(form, 1), u"-500"_s);
    EXPECT_EQ(loan->GetCreditReturn(2), Cur(500));

    // Period 3 accrues 5.00 on the 500 left: 5.01 to pay is refused, 5 is taken.
    ASSERT_EQ(loan->GetPercentValue(3), Cur(5));
    TypeInCell(grid, Col(form, 3), Row(form, 5), u"5,01"_s);
    EXPECT_EQ(m_messages.Last().Text, u"Проценты к выплате не должны быть больше начисленных процентов"_s);
    EXPECT_EQ(loan->GetPercentReturn(3), Cur(5));
    TypeInCell(grid, Col(form, 3), Row(form, 5), u"4"_s);
    EXPECT_EQ(loan->GetPercentReturn(3), Cur(4));
    EXPECT_TRUE(loan->GetManuallyEdited());
    TypeInCell(grid, Col(form, 3), Row(form, 5), u"5"_s);
    EXPECT_EQ(loan->GetPercentReturn(3), Cur(5));

    // Before interest payments start rows 5 and 6 are closed, the drawing is not;
    // outside the term nothing opens.
    EXPECT_FALSE(EditorOpensIn(grid, Col(form, 2), Row(form, 5)));
    EXPECT_FALSE(EditorOpensIn(grid, Col(form, 2), Row(form, 6)));
    EXPECT_TRUE(EditorOpensIn(grid, Col(form, 2), Row(form, 0)));
    EXPECT_FALSE(EditorOpensIn(grid, Col(form, 4), Row(form, 2)));
}

TEST_F(AgreementWindow, EditedRateShowsTheRestoreCommandWhichRecomputesTheSchedule)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewCredit, .Begin = 1, .End = 12, .StartPay = 1, .Rate = 12});
    loan->SetCreditObtain(1, Cur(1000));
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->sbRevert->isHidden());

    TypeInCell(form->grItems, Col(form, 2), Row(form, 3), u"2"_s);
    EXPECT_EQ(loan->GetPercentRate(2), Cur(2));
    EXPECT_EQ(loan->GetPercentValue(2), Cur(20));
    EXPECT_TRUE(loan->GetRateEdited());
    EXPECT_TRUE(loan->GetManuallyEdited());
    EXPECT_FALSE(form->sbRevert->isHidden());

    form->sbRevert->click();
    EXPECT_FALSE(loan->GetRateEdited());
    EXPECT_FALSE(loan->GetManuallyEdited());
    EXPECT_EQ(loan->GetPercentRate(2), Cur(1));
    EXPECT_EQ(loan->GetPercentValue(2), Cur(10));
    EXPECT_TRUE(form->sbRevert->isHidden());
}

TEST_F(AgreementWindow, ListsNewAgreementsOnlyAndGuardsItsCommands)
{
    m_variant->Add({.Group = loOldCredit, .Ident = 1, .Name = u"Старый"_s});
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    // Debts from before the plan are never listed here.
    EXPECT_EQ(form->cbAgreements->count(), 0);
    EXPECT_EQ(form->GetCurrentLoan(), nullptr);
    EXPECT_FALSE(form->buEdit->isEnabled());
    EXPECT_FALSE(form->buDelete->isEnabled());
    EXPECT_FALSE(form->CanExportToExcel());
    EXPECT_FALSE(form->CanShowGraphics());
    RecExporter document;
    form->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(&document));
    EXPECT_EQ(m_messages.Last().Text, u"Экспорт в MS Word невозможен, так как отсутствуют кредитные соглашения"_s);
    RecordingSheetExporter workbook;
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&workbook)));
    EXPECT_EQ(m_messages.Last().Text, u"Экспорт в MS Excel невозможен, так как отсутствуют кредитные соглашения"_s);

    form->SetReadOnly(true);
    EXPECT_FALSE(form->buAdd->isEnabled());
}

TEST_F(AgreementWindow, DeclinedDeleteLeavesTheAgreementAndRecalculatesNothing)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewCredit, .Name = u"Кредит 1"_s});
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->buEdit->isEnabled());
    form->SetReadOnly(true);
    EXPECT_FALSE(form->buAdd->isEnabled());
    EXPECT_FALSE(form->buEdit->isEnabled());
    EXPECT_FALSE(form->buDelete->isEnabled());
    form->SetReadOnly(false);
    EXPECT_TRUE(form->buDelete->isEnabled());

    auto *loans = dynamic_cast<TLoansFamily *>(Project()->GetFamilies(kLoansFamilyNo));
    loan->SetCreditObtain(2, Cur(100));
    ASSERT_TRUE(loan->GetModified());
    m_messages.Answer(IDNO);
    form->buDelete->click();
    EXPECT_EQ(m_messages.Last().Text, u"Удалить соглашение \"Кредит 1\" ?"_s);
    EXPECT_EQ(form->GetCurrentLoan(), loan);
    EXPECT_FALSE(loan->GetDeleted());
    // Nothing evaluated the changed agreement.
    EXPECT_TRUE(loans->GetModified() || loan->GetModified());
    EXPECT_EQ(loan->GetCreditRest(2), Cur(0));

    m_messages.Answer(IDYES);
    form->buDelete->click();
    EXPECT_EQ(form->cbAgreements->count(), 0);
    EXPECT_EQ(loans->FindItemWord(loNewCredit, 1), nullptr);
}

TEST_F(AgreementWindow, WorkbookOfSeveralAgreementsNumbersTheirTablesAndCoversEachTerm)
{
    m_variant->Add({.Group = loNewCredit, .Ident = 1, .Begin = 2, .End = 4, .Name = u"Первый"_s});
    TLoanItem *second = m_variant->Add({.Group = loNewLoan, .Ident = 2, .Begin = 3, .End = 8, .Name = u"Второй"_s});
    m_variant->Add({.Group = loNewBudget, .Ident = 3, .Name = u"Третий"_s});
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    form->cbAgreements->setCurrentIndex(1);
    form->cbAgreementsChange();
    const QString caption = form->StoredCaption();

    RecordingSheetExporter workbook;
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&workbook)));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    const RecordingSheet *sheet = workbook.SheetAt(0);
    ASSERT_NE(sheet, nullptr);
    const QStringList texts = ColumnTexts(sheet, 1);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(texts.contains(u"Таблица: %1 %2"_s.arg(caption).arg(n))) << n << qPrintable(texts.join(u'\n'));
    EXPECT_TRUE(texts.contains(u" Название: Второй"_s));
    EXPECT_TRUE(texts.contains(u" Отчисления направляются в федеральный бюджет"_s));
    // The previous selection returns.
    EXPECT_EQ(form->GetCurrentLoan(), second);

    RecordingSheetExporter single;
    m_variant->Project->SetInUse(false);
    form->cbAgreements->setCurrentIndex(0);
    form->cbAgreementsChange();
    TLoanItem *first = form->GetCurrentLoan();
    first->SetDeleted(true);
    second->SetDeleted(true);
    form->RefillList();
    ASSERT_EQ(form->cbAgreements->count(), 1);
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&single)));
    EXPECT_TRUE(ColumnTexts(single.SheetAt(0), 1).contains(u"Таблица: %1"_s.arg(caption)));
}

TEST_F(AgreementWindow, ExportedRowsCoverExactlyTheTerm)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewCredit, .Begin = 3, .End = 6, .Rate = 12});
    loan->SetCreditObtain(3, Cur(300));
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    RecExporter exporter;
    // As the view manager runs an export.
    form->SetViewState(vsEXPORTING, true);
    ASSERT_EQ(form->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(static_cast<IRTFExport *>(&exporter))), 0);
    ASSERT_FALSE(exporter.Docs.empty());
    RecDocument *doc = exporter.Doc(0);
    // The description table, then the schedule of the four periods of the term.
    RecTable *description = nullptr;
    for (size_t i = 0; i < doc->Items.size() && !description; ++i)
        if (RecTable *t = doc->TableAt(int(i)); t && t->CellText(0, 0) == u"Название:"_s)
            description = t;
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->Kind, tkHelper);
    EXPECT_EQ(description->BodyRowCount, 10);
    EXPECT_EQ(description->CellText(9, 1), u"12,00"_s);
    RecTable *schedule = doc->LastTable();
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(schedule->Std, 4);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

} // namespace
