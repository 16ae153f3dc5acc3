// The loan agreement window (view 56) on a real plan variant, driven as a
// user drives it: opened through the view manager, amounts typed into cells
// of the focused grid and Enter; the agreement stores them, the loans family
// recomputes the schedule and the other windows of the variant refresh.
#include "loans/ui/LoanWindowFixtures.h"

#include "views/GraphicReflectors.h"
#include "views/PanelStyles.h"
#include "views/ViewColors.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Adds to the loan window fixture a way to open the agreement window and to turn schedule rows and
// periods into grid coordinates. Tests add their agreements and recalculate first, then open the
// window, since it fills its list on opening.
class AgreementWindow : public LoanWindowFixture
{
protected:
    // The view manager answers the open message with a parameter that FormFromParam turns back
    // into a form. The cast gives null if no agreement window came back, so callers assert on the
    // result before using it. The grid gets a fixed size so that clicks and pixel checks find
    // cells laid out.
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
    // R counts from 0 below the fixed header rows. In these tests row 0 is the drawing, 1 the
    // repayment, 2 the principal outstanding, 3 the rate, 4 the accrued interest and 5 the
    // interest to pay.
    int Row(TfmLoanAggrements *Form, int R) { return Form->grItems->FixedRows() + R; }
};

// A family of the variant holding one row of given values: the money rest
// (41; row 48, 0) or what is left when the business closes (70; row 7, 0).
class OneRowFamily : public TTreeFamily
{
public:
    OneRowFamily(TKvorHostObject *AOwner, qint16 Family, qint16 Group) : TTreeFamily(AOwner)
    {
        // The window's project looks families up by number, so the number is set here and callers
        // run SortFamilies after creating one.
        FIdentNo = Family;
        // The row is created with this family as its owner; the member keeps a plain pointer
        // through which tests set values by period.
        Row = new TestMatrixItem(this, Group, 0);
    }
    TestMatrixItem *Row;
};

// Right-clicks cell (ACol, ARow) of the grid as a user does (the press, then
// the menu request) and closes the menu that opened; true when one opened.
bool RightClickCell(TQivDrawGrid *Grid, int ACol, int ARow)
{
    // CellRect is in viewport coordinates, so both events go to the viewport and not to the grid
    // itself.
    QWidget *viewport = Grid->viewport();
    const QPoint pos = Grid->CellRect(ACol, ARow).center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, pos);
    // A click simulated by QTest sends only the mouse events, so the menu request has to be built
    // and sent separately, after the press that may move the current cell.
    QContextMenuEvent request(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &request);
    // The menu must be open without blocking, or sendEvent would not return here. Closing it keeps
    // the next call from finding this one.
    QWidget *menu = QApplication::activePopupWidget();
    if (menu)
        menu->close();
    return menu != nullptr;
}

TEST_F(AgreementWindow, TypedDrawingIsStoredRecalculatesTheScheduleAndRefreshesTheOtherWindows)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewLoan, .Begin = 1, .End = 12, .StartPay = 1, .Rate = 12});
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    // A second window of the same variant is opened only to count the refresh messages it
    // receives.
    TestViewForm *other = Open(m_manager.get(), 5);
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetCurrentLoan(), loan);
    EXPECT_EQ(form->lbType->text(), u"Заем"_s);
    EXPECT_EQ(form->Reflectors(0)->GetName(), u"Получение займа"_s);
    // Messages still queued from opening are delivered before the count is taken, so a later
    // increase comes from the typed amount.
    Flush();
    const int updates = other->ReceivedCount(VmUpdateOtherViews);

    TQivDrawGrid *grid = form->grItems;
    TypeInCell(grid, Col(form, 1), Row(form, 0), u"1000"_s);
    Flush();

    EXPECT_EQ(loan->GetCreditObtain(1), Cur(1000));
    // 12 % a year is 1 % a month, paid as it accrues.
    EXPECT_EQ(loan->GetPercentValue(1), Cur(10));
    // Nothing is repaid in the first periods, so the whole drawing is still outstanding in period
    // 5.
    EXPECT_EQ(loan->GetCreditRest(5), Cur(1000));
    auto *loans = dynamic_cast<TLoansFamily *>(Project()->GetFamilies(kLoansFamilyNo));
    // The family's mark is clear again, which shows that Enter led to a recalculation and did not
    // merely store the amount.
    EXPECT_FALSE(loans->GetModified());
    EXPECT_GT(other->ReceivedCount(VmUpdateOtherViews), updates);
    // The editor shows the stored amount with two decimals and a decimal comma, although it was
    // typed without either.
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

    // The sign is dropped, not refused: -500 is stored as a repayment of 500, which leaves 500 of
    // the 1000 outstanding.
    TypeInCell(grid, Col(form, 2), Row(form, 1), u"-500"_s);
    EXPECT_EQ(loan->GetCreditReturn(2), Cur(500));

    // Period 3 accrues 5.00 on the 500 left: 5.01 to pay is refused, 5 is taken.
    ASSERT_EQ(loan->GetPercentValue(3), Cur(5));
    TypeInCell(grid, Col(form, 3), Row(form, 5), u"5,01"_s);
    EXPECT_EQ(m_messages.Last().Text, u"Проценты к выплате не должны быть больше начисленных процентов"_s);
    // A refused entry leaves the old value in place, here the 5 that the schedule had worked out.
    EXPECT_EQ(loan->GetPercentReturn(3), Cur(5));
    TypeInCell(grid, Col(form, 3), Row(form, 5), u"4"_s);
    EXPECT_EQ(loan->GetPercentReturn(3), Cur(4));
    // Paying 4 where 5 accrued departs from the computed schedule, so the agreement is flagged as
    // edited by hand.
    EXPECT_TRUE(loan->GetManuallyEdited());
    TypeInCell(grid, Col(form, 3), Row(form, 5), u"5"_s);
    EXPECT_EQ(loan->GetPercentReturn(3), Cur(5));

    // Before interest payments start rows 5 and 6 are closed, the drawing is not;
    // outside the term nothing opens.
    EXPECT_FALSE(EditorOpensIn(grid, Col(form, 2), Row(form, 5)));
    EXPECT_FALSE(EditorOpensIn(grid, Col(form, 2), Row(form, 6)));
    EXPECT_TRUE(EditorOpensIn(grid, Col(form, 2), Row(form, 0)));
    // Principal outstanding is a computed row, so it stays closed even in period 4, where other
    // rows can be typed into.
    EXPECT_FALSE(EditorOpensIn(grid, Col(form, 4), Row(form, 2)));
}

TEST_F(AgreementWindow, EditedRateShowsTheRestoreCommandWhichRecomputesTheSchedule)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewCredit, .Begin = 1, .End = 12, .StartPay = 1, .Rate = 12});
    loan->SetCreditObtain(1, Cur(1000));
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    // isHidden reads the button's own hidden flag, so the check does not depend on whether the
    // window is on the screen.
    EXPECT_TRUE(form->sbRevert->isHidden());

    // The rate row holds the rate of one period, not of a year: 2 typed for period 2 gives 20 on
    // the 1000 drawn, where the agreement's 12 % a year gave 10.
    TypeInCell(form->grItems, Col(form, 2), Row(form, 3), u"2"_s);
    EXPECT_EQ(loan->GetPercentRate(2), Cur(2));
    EXPECT_EQ(loan->GetPercentValue(2), Cur(20));
    EXPECT_TRUE(loan->GetRateEdited());
    EXPECT_TRUE(loan->GetManuallyEdited());
    EXPECT_FALSE(form->sbRevert->isHidden());

    // The command drops the typed rate and both edit flags and recomputes: 12 / 12 = 1 % again,
    // with interest back at 10. The button then hides itself.
    form->sbRevert->click();
    EXPECT_FALSE(loan->GetRateEdited());
    EXPECT_FALSE(loan->GetManuallyEdited());
    EXPECT_EQ(loan->GetPercentRate(2), Cur(1));
    EXPECT_EQ(loan->GetPercentValue(2), Cur(10));
    EXPECT_TRUE(form->sbRevert->isHidden());
}

TEST_F(AgreementWindow, ListsNewAgreementsOnlyAndGuardsItsCommands)
{
    // An agreement of an old group exists in the variant, so the empty list below comes from the
    // filter and not from an empty family.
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
    // The message is sent straight to the form although its Can functions say no; the form must
    // then explain itself in a message box.
    form->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(&document));
    EXPECT_EQ(m_messages.Last().Text, u"Экспорт в MS Word невозможен, так как отсутствуют кредитные соглашения"_s);
    RecordingSheetExporter workbook;
    // The pointer travels as a plain integer, so it is converted to the base class first. The
    // receiver turns the number back into that class, and a derived pointer need not have the same
    // address.
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&workbook)));
    EXPECT_EQ(m_messages.Last().Text, u"Экспорт в MS Excel невозможен, так как отсутствуют кредитные соглашения"_s);

    // Adding is possible with an empty list, so read-only mode is what disables the button here.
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
    // Read-only mode closes all three commands even with an agreement selected, and leaving it
    // opens them again.
    form->SetReadOnly(true);
    EXPECT_FALSE(form->buAdd->isEnabled());
    EXPECT_FALSE(form->buEdit->isEnabled());
    EXPECT_FALSE(form->buDelete->isEnabled());
    form->SetReadOnly(false);
    EXPECT_TRUE(form->buDelete->isEnabled());

    auto *loans = dynamic_cast<TLoansFamily *>(Project()->GetFamilies(kLoansFamilyNo));
    // The drawing is changed without a recalculation on purpose. The stale schedule then serves as
    // a probe: any evaluation would turn the rest of period 2 from 0 into 100.
    loan->SetCreditObtain(2, Cur(100));
    ASSERT_TRUE(loan->GetModified());
    // The answer is set before the click, because the question is asked and answered while the
    // click is being handled.
    m_messages.Answer(IDNO);
    form->buDelete->click();
    EXPECT_EQ(m_messages.Last().Text, u"Удалить соглашение \"Кредит 1\" ?"_s);
    EXPECT_EQ(form->GetCurrentLoan(), loan);
    EXPECT_FALSE(loan->GetDeleted());
    // Nothing evaluated the changed agreement.
    EXPECT_TRUE(loans->GetModified() || loan->GetModified());
    EXPECT_EQ(loan->GetCreditRest(2), Cur(0));

    // After a yes the agreement leaves both the window's list and the family, where its group and
    // number no longer find anything.
    m_messages.Answer(IDYES);
    form->buDelete->click();
    EXPECT_EQ(form->cbAgreements->count(), 0);
    EXPECT_EQ(loans->FindItemWord(loNewCredit, 1), nullptr);
}

TEST_F(AgreementWindow, WorkbookOfSeveralAgreementsNumbersTheirTablesAndCoversEachTerm)
{
    // The agreements differ in kind and term, so each needs a table of its own length and a
    // description of its own.
    m_variant->Add({.Group = loNewCredit, .Ident = 1, .Begin = 2, .End = 4, .Name = u"Первый"_s});
    TLoanItem *second = m_variant->Add({.Group = loNewLoan, .Ident = 2, .Begin = 3, .End = 8, .Name = u"Второй"_s});
    m_variant->Add({.Group = loNewBudget, .Ident = 3, .Name = u"Третий"_s});
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    // The middle agreement is selected, so a return to the first or last one after the export
    // would be noticed. The handler is called directly after the index is set.
    form->cbAgreements->setCurrentIndex(1);
    form->cbAgreementsChange();
    const QString caption = form->StoredCaption();

    RecordingSheetExporter workbook;
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&workbook)));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    const RecordingSheet *sheet = workbook.SheetAt(0);
    ASSERT_NE(sheet, nullptr);
    const QStringList texts = ColumnTexts(sheet, 1);
    // The list is searched for whole cell texts, so each numbered title has to match exactly, from
    // 1 to 3.
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(texts.contains(u"Таблица: %1 %2"_s.arg(caption).arg(n))) << n << qPrintable(texts.join(u'\n'));
    EXPECT_TRUE(texts.contains(u" Название: Второй"_s));
    EXPECT_TRUE(texts.contains(u" Отчисления направляются в федеральный бюджет"_s));
    // The previous selection returns.
    EXPECT_EQ(form->GetCurrentLoan(), second);

    RecordingSheetExporter single;
    // The variant is released from use before its agreements are marked as deleted.
    m_variant->Project->SetInUse(false);
    form->cbAgreements->setCurrentIndex(0);
    form->cbAgreementsChange();
    TLoanItem *first = form->GetCurrentLoan();
    // Agreements marked as deleted drop out when the list is refilled. That leaves the third
    // alone, and a single agreement's title carries no number; the exact match would fail on a
    // trailing 1.
    first->SetDeleted(true);
    second->SetDeleted(true);
    form->RefillList();
    ASSERT_EQ(form->cbAgreements->count(), 1);
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&single)));
    EXPECT_TRUE(ColumnTexts(single.SheetAt(0), 1).contains(u"Таблица: %1"_s.arg(caption)));
}

// The sheet of an agreement labels its first column with the term's first
// period, as every other sheet labels a period.
TEST_F(AgreementWindow, TheWorkbookLabelsTheTermsPeriodsAsTheVariantDoes)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewCredit, .Begin = 3, .End = 6, .Rate = 12});
    loan->SetCreditObtain(3, Cur(300));
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    RecordingSheetExporter workbook;
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&workbook)));
    const RecordingSheet *sheet = workbook.SheetAt(0);
    ASSERT_NE(sheet, nullptr);
    QStringList texts;
    // Texts are gathered from the whole sheet, so a period label is found wherever it stands.
    for (const auto &[key, cell] : sheet->Cells)
        texts << cell.Text;
    // The window's own captions of the periods before, at and after the term.
    const auto caption = [&](int P) {
        QString text;
        form->GetColumnCaption(form->ColumnOfPeriod(P), text);
        return text;
    };
    // The loop runs one period past each end of the term: labels 3 to 6 must be there, 2 and 7
    // must not, which catches a term shifted or lengthened by one.
    for (int p = 2; p <= 7; ++p)
        EXPECT_EQ(texts.contains(caption(p)), p >= 3 && p <= 6) << qPrintable(caption(p) + u": "_s + texts.join(u'|'));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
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
    // Not every item of the document is a table, hence the null test. The search stops at the
    // first table whose corner cell is the name label.
    for (size_t i = 0; i < doc->Items.size() && !description; ++i)
        if (RecTable *t = doc->TableAt(int(i)); t && t->CellText(0, 0) == u"Название:"_s)
            description = t;
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->Kind, tkHelper);
    EXPECT_EQ(description->BodyRowCount, 10);
    // The last of the ten description rows holds the yearly rate as entered, not the 1 % a month
    // used in the schedule.
    EXPECT_EQ(description->CellText(9, 1), u"12,00"_s);
    RecTable *schedule = doc->LastTable();
    ASSERT_NE(schedule, nullptr);
    // Four columns for periods 3 to 6: both ends of the term count, 6 - 3 + 1.
    EXPECT_EQ(schedule->Std, 4);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(AgreementWindow, RightButtonMakesAnEditableCellCurrentForTheMenuWhichOffersRowCommandsWhereTheyAct)
{
    const int range = Project()->GetRange();
    // The term runs to the end of the plan, so one case can click the last period; payments from
    // period 4 make row 5 closed in period 3 and open in period 4.
    m_variant->Add({.Group = loNewCredit, .Begin = 2, .End = range, .StartPay = 4});
    Project()->RecalcProject(kLoansFamilyNo, 1, range);
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    grid->SetRow(Row(form, 2));
    grid->SetCol(Col(form, 5));
    // In order: where the press goes, whether the cell becomes current, and
    // whether the row commands then act on the current cell.
    struct Case {
        const char *What;
        int Col, Row;
        bool Moves, RowCommands;
    } cases[] = {
        {"drawing in the term", Col(form, 3), Row(form, 1), true, true},
        {"principal outstanding (never edited)", Col(form, 6), Row(form, 2), false, true},
        {"interest to pay before payments start", Col(form, 3), Row(form, 5), false, true},
        {"before the term", Col(form, 1), Row(form, 0), false, true},
        {"first row, first period of the term", Col(form, 2), Row(form, 0), true, true},
        {"the last period: nothing after it to copy to", Col(form, range), Row(form, 1), true, false},
        {"interest to pay once payments started", Col(form, 4), Row(form, 5), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // A column out of sight is scrolled to as the keys do it.
        if (!grid->viewport()->rect().contains(grid->CellRect(c.Col, c.Row)))
            grid->SetCol(c.Col);
        // The position is read after the scroll, since SetCol has already changed the current
        // column; a click that must not move is compared with this state.
        const int col = grid->Col(), row = grid->Row();
        // The menu opens on closed cells too; only the move of the current cell and the row
        // commands depend on the cell.
        EXPECT_TRUE(RightClickCell(grid, c.Col, c.Row));
        EXPECT_EQ(grid->Col(), c.Moves ? c.Col : col);
        EXPECT_EQ(grid->Row(), c.Moves ? c.Row : row);
        EXPECT_EQ(form->actCopyStr->isVisible(), c.RowCommands);
        EXPECT_EQ(form->actCopyStr->isEnabled(), c.RowCommands);
        EXPECT_EQ(form->actDelStr->isVisible(), c.RowCommands);
        EXPECT_TRUE(form->miEdit->isEnabled());
    }
    // A computed row offers no row commands.
    grid->SetRow(Row(form, 7));
    EXPECT_TRUE(RightClickCell(grid, grid->Col(), grid->Row()));
    EXPECT_FALSE(form->actCopyStr->isVisible());
    EXPECT_FALSE(form->actDelStr->isEnabled());
}

TEST_F(AgreementWindow, RowCopyFillsTheFollowingPeriodsOfTheTermAndRowClearEmptiesThem)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewCredit, .Begin = 2, .End = 5, .Rate = 12});
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    TypeInCell(grid, Col(form, 3), Row(form, 0), u"100"_s);
    // The flag is set by hand so that the copy has something to clear.
    loan->SetManuallyEdited(true);
    // The copy takes its value from the current cell, so the current cell is put back on the typed
    // 100 first.
    grid->SetRow(Row(form, 0));
    grid->SetCol(Col(form, 3));
    QTest::keyClick(grid, Qt::Key_K, Qt::ControlModifier);
    // The value goes to the periods after the current one, up to the end of the term. Period 2
    // before the source and period 6 after the term stay at 0.
    for (const auto &[p, drawn] : {std::pair{2, 0}, {3, 100}, {4, 100}, {5, 100}, {6, 0}})
        EXPECT_EQ(loan->GetCreditObtain(p), Cur(drawn)) << p;
    EXPECT_FALSE(loan->GetManuallyEdited());
    // The schedule follows: three drawings of 100 by period 5.
    EXPECT_EQ(loan->GetCreditRest(5), Cur(300));

    // Clearing includes the current period, unlike copying, which starts after it: from period 4
    // on the drawings go, the 100 of period 3 stays, and the rest in period 5 falls from 300 to
    // 100.
    grid->SetCol(Col(form, 4));
    form->actDelStr->trigger();
    for (const auto &[p, drawn] : {std::pair{3, 100}, {4, 0}, {5, 0}})
        EXPECT_EQ(loan->GetCreditObtain(p), Cur(drawn)) << p;
    EXPECT_EQ(loan->GetCreditRest(5), Cur(100));
}

TEST_F(AgreementWindow, CellsThatCannotBeEditedArePaintedGreyOnTheInfoBackground)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewCredit, .Begin = 2, .End = 12, .Rate = 12});
    loan->SetCreditObtain(2, Cur(1000));
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    // The current cell is moved away from the cells to be sampled, so its highlight cannot colour
    // them.
    grid->SetRow(Row(form, 8));
    grid->SetCol(Col(form, 4));
    // One picture serves all the checks; the two helpers below read from it and do not repaint the
    // grid.
    const QImage shot = grid->viewport()->grab().toImage();
    const QColor info = ColorToQColor(clInfoBk);
    const QColor grey = ColorToQColor(clGrayText);
    // The point lies two pixels inside the corner, clear of the grid line and before the figures
    // begin, so it gives the background.
    const auto inside = [&](int C, int R) {
        const QRect cell = grid->CellRect(C, R);
        return shot.pixelColor(cell.left() + 2, cell.top() + 2);
    };
    // The darkest point of a cell's figures.
    const auto ink = [&](int C, int R) {
        // One pixel is cut off on every side so that a dark grid line is not taken for text. The
        // result runs from 0 for black to 255 for white.
        const QRect cell = grid->CellRect(C, R).adjusted(1, 1, -1, -1);
        int darkest = 255;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        return darkest;
    };
    // If the theme gave both kinds of cells the same background, the comparisons below would say
    // nothing, so the test stops here.
    ASSERT_NE(info, grid->palette().base().color());
    // Principal outstanding is computed: info background, grey figures.
    EXPECT_EQ(inside(Col(form, 3), Row(form, 2)), info);
    // Grey figures may be no darker than the grey itself, with 8 levels allowed for drawing.
    // Figures that can be edited must be at least 40 levels darker.
    EXPECT_GE(ink(Col(form, 3), Row(form, 2)), qGray(grey.rgb()) - 8);
    // The drawing row opens in the term only.
    EXPECT_EQ(inside(Col(form, 1), Row(form, 0)), info);
    EXPECT_NE(inside(Col(form, 2), Row(form, 0)), info);
    EXPECT_LT(ink(Col(form, 2), Row(form, 0)), qGray(grey.rgb()) - 40);
}

TEST_F(AgreementWindow, ChartListOfMarkedRowsIsValuedInTheAgreementsScaleAndFindsItsAgreementAgain)
{
    TLoanItem *first = m_variant->Add({.Group = loNewCredit, .Ident = 1, .Name = u"Первый"_s});
    // The scale of 1000 separates stored from shown values, and the spaces around the name show
    // whether the chart title trims it.
    TLoanItem *second =
        m_variant->Add({.Group = loNewLoan, .Ident = 2, .Rate = 12, .Scale = 1000, .Name = u" Второй "_s});
    second->SetCreditObtain(2, Cur(5000));
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->GetCurrentLoan(), second);
    EXPECT_EQ(form->GetCurrentItem(), second);
    TQivDrawGrid *grid = form->grItems;
    // With 0 as its second argument the message fills the list and returns the number of rows put
    // in it; with 1, further down, it takes a list back.
    const auto chart = [&](TGraphicReflexList &List) { return form->Perform(VmFillGraphicList, 0, intptr_t(&List)); };

    {   // Drawings and the rate: two kinds of values, no common unit.
        grid->SetSelectedRows(Row(form, 0), true);
        grid->SetSelectedRows(Row(form, 3), true);
        TGraphicReflexList list;
        ASSERT_EQ(chart(list), 2);
        EXPECT_EQ(list.Items(0)->GetName(), u"Получение займа"_s);
        EXPECT_EQ(list.Items(1)->GetName(), u"Процентная ставка по займу, %"_s);
        EXPECT_EQ(list.Items(1)->SelectionIndex(), 3);
        // Money is divided by the agreement's scale, 5000 / 1000 = 5, while the rate stays
        // unscaled at 12 / 12 = 1.
        EXPECT_EQ(list.Items(0)->GetDisplayValue(2), Cur(5));
        EXPECT_EQ(list.Items(1)->GetDisplayValue(2), Cur(1));
        EXPECT_EQ(list.MainName(), u"Заем \"Второй\""_s);
        // The page packs the agreement's number into the upper 16 bits and its group into the
        // lower 16, which is enough to find the agreement again.
        EXPECT_EQ(list.Page, (2 << 16) | loNewLoan);
        EXPECT_EQ(list.YUnits(), QString());
    }
    {   // Money only: the agreement's currency.
        grid->SetSelectedRows(Row(form, 3), false);
        TGraphicReflexList list;
        ASSERT_EQ(chart(list), 1);
        EXPECT_EQ(list.YUnits(), second->GetScaledCurrencyName());
    }

    // The chart hands its page back: the agreement is shown with its rows marked.
    form->cbAgreements->setCurrentIndex(0);
    form->cbAgreementsChange();
    ASSERT_EQ(form->GetCurrentLoan(), first);
    // Row 0 is still marked from the blocks above. It is cleared so that the marks seen later come
    // from the list handed back.
    grid->SetSelectedRows(Row(form, 0), false);
    TGraphList back;
    back.Page = (2 << 16) | loNewLoan;
    // The entry names the family, group, number and schedule row, in that order, so row 4 of the
    // second agreement is to be marked.
    back.Items.push_back({kLoansFamilyNo, loNewLoan, 2, 4});
    EXPECT_EQ(form->Perform(VmFillGraphicList, 1, intptr_t(&back)), 0);
    EXPECT_EQ(form->GetCurrentLoan(), second);
    EXPECT_TRUE(grid->SelectedRows(Row(form, 4)));
    EXPECT_FALSE(grid->SelectedRows(Row(form, 0)));

    // A window may name another current item (the leasing window does).
    form->OnGetCurrentItemEvent = [&](QObject *, TKvorItem *&Item) { Item = first; };
    EXPECT_EQ(form->GetCurrentItem(), first);
}

TEST_F(AgreementWindow, CopiedSelectionIsTheShownTextWithoutGroupingAndZeroCellsEmpty)
{
    TLoanItem *loan = m_variant->Add({.Group = loNewCredit, .Begin = 2, .End = 12, .StartPay = 2, .Rate = 12});
    loan->SetCreditObtain(2, Cur(12000));
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    grid->SetRow(Row(form, 0));
    // The selection grows from period 2 in row 0 by one column and four rows, which makes periods
    // 2 and 3 of rows 0 to 4.
    grid->SetCol(Col(form, 2));
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
    for (int k = 0; k < 4; ++k)
        QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    // The clipboard is emptied first, so text left there earlier cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // Tabs part the columns and each row ends in CR LF, the last one too. Zero cells keep their
    // tab: the drawing has no second value and the repayment row is a lone tab. The interest is 1
    // % of 12000, or 120.
    EXPECT_EQ(QApplication::clipboard()->text(),
              u"12000,000\t\r\n\t\r\n12000,000\t12000,000\r\n1,0\t1,0\r\n120,000\t120,000\r\n"_s);
}

TEST_F(AgreementWindow, MoneyRestFooterShowsTheVariantsMoneyAndTheTotalOnlyWhenTheBusinessClosesAtTheEnd)
{
    // The two families stand in for the sources of the footer's figures; SortFamilies must run
    // before the project can find them by number.
    auto *cash = new OneRowFamily(Project(), 41, 48);
    auto *left = new OneRowFamily(Project(), 70, 7);
    Project()->SortFamilies();
    const int range = Project()->GetRange();
    // The first argument is the period, so the base period holds 500, period 1 holds 1000 and
    // period 2 holds -2000.
    cash->Row->SetMatrix(0, 0, 500);
    cash->Row->SetMatrix(1, 0, 1000);
    cash->Row->SetMatrix(2, 0, -2000);
    left->Row->SetMatrix(range, 0, 300);
    m_variant->Add({.Group = loNewCredit});
    TfmLoanAggrements *form = OpenAgreements();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    EXPECT_EQ(grid->FooterRowCount(), 0);
    QTest::mouseClick(form->sbShowMoneyFlow, Qt::LeftButton);
    EXPECT_TRUE(form->ShowMoneyRest());
    ASSERT_EQ(grid->FooterRowCount(), 1);

    // The rest is the money up to the period.
    EXPECT_EQ(form->MoneyRestShown(Col(form, 1)), Cur(1500));
    EXPECT_EQ(form->MoneyRestShown(Col(form, 2)), Cur(-500));
    EXPECT_EQ(form->MoneyRestShown(Col(form, range)), Cur(-500));
    // The total column comes directly after the last period. It stays at 0 until the option to
    // close the business at the end is set.
    const int total = Col(form, range) + 1;
    EXPECT_EQ(form->MoneyRestShown(total), Cur(0));
    TSysCharSet options = Project()->GetAddOptions();
    options.Include(ProjectOptions::AbolishByEnd);
    Project()->DoSetAddOptions(options);
    // With the option set the total adds what is left at closing to the last rest: -500 + 300 =
    // -200.
    EXPECT_EQ(form->MoneyRestShown(total), Cur(-200));

    // A negative rest is drawn in red, below the rows.
    const QRect column = grid->CellRect(Col(form, 2), Row(form, 8));
    const QImage shot = grid->viewport()->grab().toImage();
    bool red = false;
    // Both loops stop at the first hit; going on would overwrite red with the result of the next
    // pixel.
    for (int y = column.bottom() + 1; y < shot.height() && !red; ++y)
        for (int x = column.left(); x <= column.right() && !red; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The limits leave room for the blended edges of the letters, so no pixel has to be
            // pure red.
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);

    QTest::mouseClick(form->sbShowMoneyFlow, Qt::LeftButton);
    EXPECT_EQ(grid->FooterRowCount(), 0);
}

TEST_F(AgreementWindow, ThemedStyleRaisesTheToolButtons)
{
    // The switch is global and is read while the window is built, so it is set before opening. It
    // is reset before the assertion, because a failed ASSERT leaves the test at once and would
    // pass the setting on to later tests.
    StyleServicesEnabled = true;
    TfmLoanAggrements *form = OpenAgreements();
    StyleServicesEnabled = false;
    ASSERT_NE(form, nullptr);
    // Without auto-raise a button keeps its frame at all times and not only under the mouse.
    for (QToolButton *b : {form->buAdd, form->buEdit, form->buDelete, form->sbShowMoneyFlow})
        EXPECT_FALSE(b->autoRaise());
}

} // namespace
