// The single-column windows of simplified accounts, driven as a user drives them.
#include "StatementWindowFixtures.h"

#include "common/ModalDrivers.h"
#include "common/RecordingDocuments.h"
#include "statements/FinGlobalItems.h"
#include "statements/FinMonoStatements.h"
#include "statements/ui/FinMonoForms.h"
#include "statements/ui/StatementLineDlgs.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the single-column windows of simplified accounts: income and expenses, whose lines are in
// group 6, and property, whose lines are in group 7. A test prepares catalogue lines, flags or
// amounts, opens the variant and then a window, and acts through cells, buttons, menu commands and
// dialogs. The outcome is checked both in the grid and in the variant's items, so an entry that is
// shown but not stored, or the reverse, is noticed. SetMono writes straight to an item, past the
// editor and the evaluation, while TypeInCell goes the whole way of a user's entry.
class MonoWindowTest : public StatementWindowTest
{
protected:
    // The defaults give a yearly variant that can be edited. Tests that depend on quarters or on
    // reading only pass their own arguments.
    void OpenSimple(TTimeType TimeType = ttYEAR, TDateTime From = EncodeDate(2014, 1, 1),
                    TDateTime To = EncodeDate(2016, 1, 1), bool ReadOnly = false)
    {
        OpenVariant({.TimeType = TimeType,
                     .From = From,
                     .To = To,
                     .Kind = etSIMPLE,
                     .Families = {u"TFinLocalIncomeAndExpensesInFamily"_s, u"TFinLocalPropertyInFamily"_s},
                     .ReadOnly = ReadOnly});
    }
    // Returns null if the view is not a single-column window. Otherwise it is sized and flushed,
    // so that later cell lookups and clicks meet a settled layout.
    TFinInputMonoForm *OpenMono(quint16 Kind)
    {
        auto *form = dynamic_cast<TFinInputMonoForm *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            form->resize(1200, 700);
            Flush();
        }
        return form;
    }
    TFinLocalInpMonoItem *Mono(qint16 Group, qint16 Ident)
    {
        // Group 6 is searched for in family 127 and any other group in family 128. The helpers
        // below use the result unchecked, so they must be given a line that exists.
        return dynamic_cast<TFinLocalInpMonoItem *>(
            m_variant->Project->SearchObject(Group == 6 ? 127 : 128, Group, Ident));
    }
    double MonoThousands(qint16 Group, qint16 Ident, int Period)
    {
        // Items hold amounts a thousand times larger than the window shows: 250 in a cell is
        // 250000 in the item.
        return Mono(Group, Ident)->GetFinData(Period, 0).ToDouble() / 1000.0;
    }
    void SetMono(qint16 Group, qint16 Ident, int Period, double Thousands)
    {
        Mono(Group, Ident)->SetFinData(Period, 0, Currency::FromDouble(Thousands * 1000));
    }
    void SetCatalogueFlags(qint16 Group, qint16 Ident, const QString &Flags)
    {
        // The flags belong to the catalogue item in m_world and not to the variant's line, so they
        // are set before the window is opened.
        dynamic_cast<TFinGlobalInMonoItem *>(m_world->Catalogue->FindItemWord(Group, Ident))->LoadFlags(Flags);
    }
    // The menu command on the cell (ACol, ARow).
    static void Choose(TFinInputMonoForm *Form, QAction *Item, int ARow, int ACol)
    {
        // Callers pass the row before the column. The cell has to be current before the command is
        // chosen, because the command works on the current cell.
        Form->grItems->SetRow(ARow);
        Form->grItems->SetCol(ACol);
        ChooseMenuItem(Form, Item);
        Flush();
    }
};

TEST_F(MonoWindowTest, TypingAValueStoresItEvaluatesTheTotalsAndMovesDownToTheNextEditableRow)
{
    OpenSimple();
    // The totals are computed, so only 1100 and 2010 take values.
    const QString on = u"1"_s;
    // Without this option the totals would not be sure to be closed to input, and the cursor
    // checks below rely on that.
    m_variant->Family(127)->SetInfo(&on, 401, 0, 0);
    TFinInputMonoForm *form = OpenMono(VkFinIncomeAndExpenses);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().contains(u"Доходы и расходы"_s)) << qPrintable(form->windowTitle());
    EXPECT_EQ(RowIdents(form), (std::vector<int>{1000, 1100, 2000, 2010}));
    // A second window stands by to record what an edit in the first one sends to the others.
    TestViewForm *other = Open(m_manager.get(), 21);
    ASSERT_NE(other, nullptr);
    // Opening the second window may have taken the activation, so it is given back before anything
    // is typed. What was received while opening is then dropped, so that the count below comes
    // from the edit.
    m_area->setActiveSubWindow(form);
    Flush();
    other->Received.clear();

    TQivDrawGrid *grid = form->grItems;
    const int col = ColumnOf(form, 1);
    ASSERT_GE(col, 0);
    EXPECT_FALSE(EditorOpensIn(grid, col, RowOf(form, 1000, 6)));
    TypeInCell(grid, col, RowOf(form, 1100, 6), u"250"_s);
    Flush();

    EXPECT_DOUBLE_EQ(MonoThousands(6, 1100, 1), 250.0);
    EXPECT_DOUBLE_EQ(MonoThousands(6, 1000, 1), 250.0);
    // 1100 is the one line with a value under the total 1000, so both cells must show the same
    // text. This proves that the grid was redrawn after the evaluation.
    EXPECT_EQ(Shown(form, col, RowOf(form, 1000, 6)), Shown(form, col, RowOf(form, 1100, 6)));
    EXPECT_GE(other->ReceivedCount(VmUpdateGrid), 1);
    EXPECT_TRUE(m_variant->Project->GetDirty());
    // The total 2000 in between cannot be edited: the cursor goes on to 2010.
    EXPECT_EQ(grid->Row(), RowOf(form, 2010, 6));
    EXPECT_EQ(grid->Col(), col);

    // 2010 is the last editable row: the cursor stays there.
    TypeInCell(grid, col, RowOf(form, 2010, 6), u"40"_s);
    EXPECT_DOUBLE_EQ(MonoThousands(6, 2000, 1), 40.0);
    EXPECT_EQ(grid->Row(), RowOf(form, 2010, 6));

    // Input along the row moves one column right.
    QTest::mouseClick(form->sbEditRight, Qt::LeftButton);
    // The two direction buttons exclude each other: pressing one has to release the other.
    EXPECT_EQ(form->AfterEdit(), aeRight);
    EXPECT_FALSE(form->sbEditDown->isChecked());
    TypeInCell(grid, col, RowOf(form, 1100, 6), u"1"_s);
    EXPECT_EQ(grid->Col(), col + 1);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(MonoWindowTest, AmountsAreBracketedAsTheStatementWritesThemAndNegativesAreRefusedWhereNotAllowed)
{
    OpenSimple();
    // The flags decide both the brackets and the check on entry: 2010 gets E- for the cases below,
    // and 1100 gets E+ for the refused entry at the end.
    SetCatalogueFlags(6, 2010, u"E-"_s);
    SetCatalogueFlags(6, 1100, u"E+"_s);
    TFinInputMonoForm *form = OpenMono(VkFinIncomeAndExpenses);
    ASSERT_NE(form, nullptr);
    const int col = ColumnOf(form, 1);
    struct Case {
        qint16 Ident;
        double Value;
        QString Shown;
    };
    // For 2010 with E- the brackets are reversed: -5 is shown plain and 5 in brackets. 1000 has no
    // such flag and follows the usual way, with brackets around the negative amount.
    const Case cases[] = {
        {2010, -5, u"5,000"_s}, {2010, 5, u"(5,000)"_s}, {1000, -5, u"(5,000)"_s}, {1000, 5, u"5,000"_s}};
    for (const Case &c : cases) {
        // No evaluation follows, so the amount written into the total 1000 stays as it is until it
        // has been compared.
        SetMono(6, c.Ident, 1, c.Value);
        EXPECT_EQ(Shown(form, col, RowOf(form, c.Ident, 6)), c.Shown) << c.Ident << " " << c.Value;
    }

    // The 7 is there so that a refused entry, which keeps the old amount, can be told from one
    // that cleared the cell.
    SetMono(6, 1100, 1, 7);
    TypeInCell(form->grItems, col, RowOf(form, 1100, 6), u"-5"_s);
    EXPECT_DOUBLE_EQ(MonoThousands(6, 1100, 1), 7.0);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Значение не может быть отрицательным!"_s);
}

TEST_F(MonoWindowTest, AddingShowsAHiddenLineDeletingHidesItAndClearsItsValues)
{
    // The lines are added to the catalogue before the variant is opened, so that its property
    // family has them for the second half of the test.
    m_world->MonoLine(7, 2000, u"Оборотные средства", "C");
    m_world->MonoLine(7, 2500, u"Дебиторская задолженность", "Ep");
    m_world->MonoLine(7, 2600, u"Прочие оборотные средства", "Ep");
    OpenSimple();
    TFinInputMonoForm *form = OpenMono(VkFinIncomeAndExpenses);
    ASSERT_NE(form, nullptr);
    const int col = ColumnOf(form, 1);
    ASSERT_EQ(RowOf(form, 1200, 6), -1);

    // The handler is registered before the command, since the dialog holds up the command until it
    // is closed. The list offers one name because 1200 is the one hidden line under 1000.
    WhenModal<TAddFixedUserStDlg>([&](TAddFixedUserStDlg *d) {
        EXPECT_EQ(d->ParentStName->text(), u"Доходы"_s);
        EXPECT_EQ(d->cbItemName->count(), 1);
        EXPECT_EQ(d->cbItemName->currentText(), u"Прочие доходы"_s);
        QTest::mouseClick(d->buOK, Qt::LeftButton);
    });
    Choose(form, form->miAdd, RowOf(form, 1000, 6), col);
    ASSERT_GE(RowOf(form, 1200, 6), 0);
    EXPECT_TRUE(Mono(6, 1200)->InUse());
    // The cursor moves to the line just shown, ready for its first amount.
    EXPECT_EQ(form->grItems->Row(), RowOf(form, 1200, 6));
    EXPECT_TRUE(m_variant->Project->GetDirty());

    // Gives the line an amount, so that the deletion has something to clear.
    TypeInCell(form->grItems, col, RowOf(form, 1200, 6), u"12"_s);
    EXPECT_DOUBLE_EQ(MonoThousands(6, 1200, 1), 12.0);
    // No keeps the line; Yes hides it and clears what it held.
    m_messages.Answer(mrNo);
    Choose(form, form->miDel, RowOf(form, 1200, 6), col);
    EXPECT_TRUE(Mono(6, 1200)->InUse());
    m_messages.Answer(mrYes);
    Choose(form, form->miDel, RowOf(form, 1200, 6), col);
    EXPECT_EQ(m_messages.Last().Text, u"Удалить статью \"Прочие доходы\" ?"_s);
    // Deleting marks the line as unused and does not remove the item: Mono still finds it, and its
    // amount reads as zero.
    EXPECT_FALSE(Mono(6, 1200)->InUse());
    EXPECT_EQ(RowOf(form, 1200, 6), -1);
    EXPECT_DOUBLE_EQ(MonoThousands(6, 1200, 1), 0.0);

    // Under (7, 2000) with both of its optional lines shown: nothing left to add.
    Mono(7, 2500)->SetFlags(kMonoLineUnused, false);
    // With the flag off the line counts as shown. This is done before the window is opened, so
    // that both lines are among its rows.
    Mono(7, 2600)->SetFlags(kMonoLineUnused, false);
    TFinInputMonoForm *property = OpenMono(VkFinProperty);
    ASSERT_NE(property, nullptr);
    // In the family's order.
    EXPECT_EQ(RowIdents(property), (std::vector<int>{2400, 2440, 6200, 6280, 2000, 2500, 2600}));
    // The earlier delete questions are still in the count, so the check is made against this
    // number and not against zero.
    const int messages = m_messages.Count();
    Choose(property, property->miAdd, RowOf(property, 2000, 7), ColumnOf(property, 1));
    ASSERT_EQ(m_messages.Count(), messages + 1);
    EXPECT_EQ(m_messages.Last().Text, u"Нет больше статей для добавления в выбранную!"_s);
    EXPECT_EQ(property->ReflexCount(), 7);
    // Only the three heads take lines.
    property->grItems->SetRow(RowOf(property, 2400, 7));
    // Works out which commands are enabled for the current row without opening the menu.
    property->PreparePopupMenu();
    EXPECT_FALSE(property->miAdd->isEnabled());
}

TEST_F(MonoWindowTest, CopyingToAChosenPeriodWritesThatPeriodOnly)
{
    // Quarters from the second: period 0 (the first quarter) is shown too.
    OpenSimple(ttQUARTER, EncodeDate(2014, 7, 1), EncodeDate(2015, 4, 1));
    SetMono(6, 1100, 1, 30);
    TFinInputMonoForm *form = OpenMono(VkFinIncomeAndExpenses);
    ASSERT_NE(form, nullptr);
    // The first value column is period 0, so the column of period 1 is found through ColumnOf and
    // not by counting.
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols()), 0);
    const int range = m_variant->Project->GetRange();
    // The list holds periods 0 to range, hence range + 1 entries, and an entry's index is its
    // period: index 3 stands for period 3. Period 0 is chosen at first.
    WhenModal<TMonoExpDestDlg>([&](TMonoExpDestDlg *d) {
        EXPECT_EQ(d->FromTimeLabel->text(), KvorDateToStr(m_variant->Project->GetDate(1)));
        ASSERT_EQ(d->cbDate->count(), range + 1);
        EXPECT_EQ(d->cbDate->itemText(0), u"    "_s + KvorDateToStr(m_variant->Project->GetDate(0)));
        EXPECT_EQ(d->SelectedPeriod(), 0);
        d->cbDate->setCurrentIndex(3);
        QTest::mouseClick(d->btOk, Qt::LeftButton);
    });
    Choose(form, form->miCopyTo, RowOf(form, 1100, 6), ColumnOf(form, 1));
    EXPECT_DOUBLE_EQ(MonoThousands(6, 1100, 3), 30.0);
    // The period between source and target must be passed over, which tells this command from one
    // that fills all later periods.
    EXPECT_DOUBLE_EQ(MonoThousands(6, 1100, 2), 0.0);

    // Back to period 0: the lines copy forwards only, nothing changes.
    WhenModal<TMonoExpDestDlg>([&](TMonoExpDestDlg *d) { QTest::mouseClick(d->btOk, Qt::LeftButton); });
    Choose(form, form->miCopyTo, RowOf(form, 1100, 6), ColumnOf(form, 1));
    // The dialog was confirmed with its first choice, period 0, which lies before the source
    // period 1. Period 0 stays empty and no message is shown.
    EXPECT_DOUBLE_EQ(MonoThousands(6, 1100, 0), 0.0);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(MonoWindowTest, ColumnsAreCaptionedByCumulativePeriodOrByDate)
{
    OpenSimple(ttQUARTER, EncodeDate(2014, 4, 1), EncodeDate(2014, 10, 1));
    TFinInputMonoForm *income = OpenMono(VkFinIncomeAndExpenses);
    ASSERT_NE(income, nullptr);
    TFinInputMonoForm *property = OpenMono(VkFinProperty);
    ASSERT_NE(property, nullptr);
    auto captions = [](TFinInputMonoForm *Form) {
        QStringList list;
        // Each value column is turned into its period, then into that period's date and last into
        // the caption. The window's own formatting is used, so the two kinds of window can differ.
        for (int c = Form->grItems->FixedCols(); c < Form->grItems->ColCount(); ++c)
            list << Form->FormatLookUpDate(Form->InternalGetDates(Form->GetDateIndex(c)), false);
        return list;
    };
    // Period 1 closes the first quarter: no period 0.
    EXPECT_EQ(captions(income), (QStringList{u"за 1-й кв. 2014 г."_s, u"за 1-2-й кв. 2014 г."_s, u"за 1-3-й кв. 2014 г."_s}));
    // Property is stated at a date, the day before the period's own: 1.4.2014 becomes 31.03.2014.
    // Income runs from the start of the year, so its second caption covers quarters 1 and 2.
    EXPECT_EQ(captions(property), (QStringList{u"на 31.03.2014 г."_s, u"на 30.06.2014 г."_s, u"на 30.09.2014 г."_s}));
}

TEST_F(MonoWindowTest, AnExportNamesPeriodsAsTheTableDoesAndWritesNamesUnitsValuesAndBoldTotals)
{
    m_world->MonoLine(7, 2000, u"Оборотные средства", "C");
    OpenSimple(ttQUARTER, EncodeDate(2014, 4, 1), EncodeDate(2014, 10, 1));
    const QString on = u"1"_s;
    m_variant->Family(127)->SetInfo(&on, 401, 0, 0);
    SetMono(6, 1100, 1, 250);
    SetMono(6, 2010, 2, 40);
    // The amounts were set directly in the items, so the evaluation that an entry would cause is
    // run here before the windows are exported.
    m_variant->Project->Evaluate(0, m_variant->Project->GetRange());
    TFinInputMonoForm *income = OpenMono(VkFinIncomeAndExpenses);
    ASSERT_NE(income, nullptr);
    TFinInputMonoForm *property = OpenMono(VkFinProperty);
    ASSERT_NE(property, nullptr);

    RecExporter document;
    // One exporter takes both windows, each as a document of its own, in the order of the calls:
    // income is 0 and property is 1.
    ASSERT_TRUE(income->ExportToWord(&document));
    ASSERT_TRUE(property->ExportToWord(&document));
    ASSERT_EQ(document.Docs.size(), 2u);
    const RecTable *table = document.Doc(0)->LastTable();
    ASSERT_TRUE(table);
    // The year sign stays on the line of its year (a no-break space).
    EXPECT_EQ(table->RowText(0), u"Наименование показателя|Код|Ед. изм.|за 1-й кв. 2014\u00A0г.|за 1-2-й кв. 2014\u00A0г."
                                 u"|за 1-3-й кв. 2014\u00A0г."_s);
    // Row 0 is the header and row 1 the total 1000, so 1100 is in row 2. Its name is indented by
    // two spaces and its code is empty.
    EXPECT_EQ(table->RowText(2), u"  Доходы от реализации||тыс. руб.|250,000|0,000|0,000"_s);
    EXPECT_EQ(table->RowText(4), u"  Материальные расходы||тыс. руб.|0,000|40,000|0,000"_s);
    // Reads the weight of the last text in the name cell, which stands for the whole row here.
    auto bold = [](const RecTable *T, int Row) { return T->CellObject(Row, 0)->LastText()->Bold; };
    // The income and expense totals are bold, their lines not.
    EXPECT_EQ((std::vector<bool>{bold(table, 1), bold(table, 2), bold(table, 3), bold(table, 4)}),
              (std::vector<bool>{true, false, true, false}));

    table = document.Doc(1)->LastTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->RowText(0),
              u"Наименование показателя|Код|Ед. изм.|на 31.03.2014\u00A0г.|на 30.06.2014\u00A0г.|на 30.09.2014\u00A0г."_s);
    // The section 2000 comes after 2400, 2440, 6200 and 6280, so with one header row it is row 5.
    EXPECT_EQ(table->RowText(5).section(u'|', 0, 0), u"  Оборотные средства"_s);
    // The navy head of a section is bold, as in the grid.
    EXPECT_TRUE(bold(table, 5));
    EXPECT_FALSE(bold(table, 1));
}

TEST_F(MonoWindowTest, AVariantOpenForReadingOffersNoCommandThatChangesData)
{
    OpenSimple(ttYEAR, EncodeDate(2014, 1, 1), EncodeDate(2016, 1, 1), true);
    // Written straight into the item, which works although the variant is open for reading. It
    // gives the copy and delete commands something they could change.
    SetMono(6, 1100, 1, 30);
    TFinInputMonoForm *form = OpenMono(VkFinIncomeAndExpenses);
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int col = ColumnOf(form, 1);
    // 1000 is a head that takes lines, so in a variant open for editing the add command would be
    // available on this row.
    grid->SetRow(RowOf(form, 1000, 6));
    grid->SetCol(col);
    grid->setFocus();
    // The menu is opened by its key, as a user would do it, so the commands are checked in the
    // state in which they are offered.
    QTest::keyClick(FocusedIn(grid), Qt::Key_F10, Qt::AltModifier);
    ASSERT_TRUE(form->PopupMenu->isVisible());
    for (QAction *a : {form->miAdd, form->miDel, form->miCopyStr, form->miDelStr, form->miCopyPeriod, form->miDelPeriod,
                       form->miCopyTo})
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->text());
    // An open menu would take the key presses that follow, so it is closed first.
    form->PopupMenu->close();

    // Nor do their keys or the editor change anything.
    grid->SetRow(RowOf(form, 1100, 6));
    QTest::keyClick(FocusedIn(grid), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Insert, Qt::ControlModifier);
    Flush();
    // Period 1 holds 30, so a copy made by either key would show up as an amount in period 2.
    EXPECT_DOUBLE_EQ(MonoThousands(6, 1100, 2), 0.0);
    EXPECT_FALSE(EditorOpensIn(grid, col, RowOf(form, 1100, 6)));
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace
