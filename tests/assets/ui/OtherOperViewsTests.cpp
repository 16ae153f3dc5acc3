// The windows of other operations and of opening payables on a small
// production plan with the program's sections, driven as a user drives them:
// opened through the view manager, amounts typed into the focused grid and
// Enter, rows dragged by their name cells, the menu opened with Alt+F10.
#include "assets/OperationFamilies.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/DebtsViews.h"
#include "assets/ui/OtherOperViews.h"
#include "assets/ui/RatesViews.h"
#include "common/EcoFixtures.h"
#include "common/RecordingSheets.h"
#include "economics/ui/EcoWindowFixtures.h"
#include "views/GridFormTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Builds a production plan in v and checks that what a user does in a window ends up in the plan's
// rows. A test opens its window with OpenKind, finds the cell of a row with CellOf, types, drags
// or opens the menu there, and then reads the amounts back from the row objects that Op and
// v->Find return. Flush follows typing and dragging, so that the checks see the finished state.
// The plan has to be linked and attached before a window is opened on it, which SetUp does last.
class OtherOperWindows : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        RegisterStandardExpandRules();
        // The hook brackets the base fixture: it goes in before the base SetUp and comes out after
        // the base TearDown. Keep the two ends in step when changing either.
        InstallExpandHook();
        EcoWindowFixture::SetUp();
        RegisterEcoFixtureClasses();
        TVariantRecipe recipe = EcoRecipe(Plan, etPRODUCTION);
        recipe.ScaleValue = 1;
        v = std::make_unique<EcoVariant>(recipe);
        // The taxes charged to the result, in a tax section of the test's own
        // that is evaluated before this one.
        dynamic_cast<TestTreeFamily *>(v->Family(23))->SetPriority(63);
        // The families are sorted again because a priority has just changed; this has to come
        // before the rows are linked.
        v->Project->SortFamilies();
        TKvorItem *finTax = v->Row(23, 48, 35);
        // The tax is a child of row 35 of its own family, yet after linking it also stands among
        // the expenses of Op(32, 0). The drag test relies on this double place.
        v->Row(23, 48, 9, {efTAX}, finTax);
        v->Link();
        Attach(*v);
    }

    template <class Form>
    Form *OpenKind(quint16 Kind)
    {
        // The cast gives null for a form of another class, so every test asserts the result before
        // using it.
        auto *form = dynamic_cast<Form *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            // Clicks and drags are aimed at cell rectangles, so the grid gets a fixed size large
            // enough to show the rows the tests use.
            form->resize(1200, 500);
            form->grItems->resize(1100, 420);
            Flush();
        }
        return form;
    }
    TKvorItem *Op(qint16 Group, qint16 Ident) { return v->Find(kOperationFamilyNo, Group, Ident); }
    static void OpenMenu(TIOEcoForm *Form)
    {
        Form->grItems->setFocus();
        QTest::keyClick(FocusedIn(Form->grItems), Qt::Key_F10, Qt::AltModifier);
    }
    // Drags the row of From by its name cell onto the row of To.
    template <class Form>
    static void DragRow(Form *F, TKvorItem *From, TKvorItem *To)
    {
        QWidget *vp = F->grItems->viewport();
        // CellOf returns the column in x and the row in y. Only the row is used here, with column
        // 0 for the name cell. Both points are taken before the press, so the drop is aimed at
        // where the target stood before anything moved.
        const QPoint from = F->grItems->CellRect(0, CellOf(F, From, 1, 0).y()).center();
        const QPoint to = F->grItems->CellRect(0, CellOf(F, To, 1, 0).y()).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        Flush();
    }

    void TearDown() override
    {
        EcoWindowFixture::TearDown();
        // The plan is still alive here: v goes only with the fixture object, which GoogleTest
        // destroys after TearDown.
        RemoveExpandHook();
    }

    std::unique_ptr<EcoVariant> v;
};

TEST_F(OtherOperWindows, AnAmountTypedInOtherActivitiesReachesTheResultAndTheOtherWindows)
{
    // A second window is open only to be watched: an amount typed in the first one must send it
    // VmUpdateGrid.
    TestViewForm *other = Open(m_manager.get(), 5);
    auto *form = OpenKind<TIONonRealForm>(VkNonReal);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Планируемая прочая деятельность"_s)) << qPrintable(form->windowTitle());
    EXPECT_EQ(form->grItems->FooterRowCount(), 1);
    EXPECT_EQ(form->RootReflector()->Item(), Op(48, 0));
    Flush();
    // Counted after the Flush, so that updates caused by opening the windows are not taken for the
    // effect of typing.
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    const QPoint cell = CellOf(form, Op(16, 4), 2, 0);
    ASSERT_GE(cell.y(), 0);
    TypeInCell(form->grItems, cell.x(), cell.y(), u"150"_s);
    Flush();
    // The amount of period 2 climbs from the row to its income group and on to the result. With no
    // expense yet all three are 150.
    EXPECT_EQ(Op(16, 4)->GetSValue(2), Cur(150));
    EXPECT_EQ(Op(16, 0)->GetSValue(2), Cur(150));
    EXPECT_EQ(Op(48, 0)->GetSValue(2), Cur(150));
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);

    // An expense lowers the result.
    const QPoint bank = CellOf(form, Op(32, 19), 2, 0);
    TypeInCell(form->grItems, bank.x(), bank.y(), u"40"_s);
    Flush();
    // 150 of income less 40 of expense, both in period 2, leaves 110.
    EXPECT_EQ(Op(48, 0)->GetSValue(2), Cur(110));
}

// The workbook of the other activities holds the rows but not the result,
// which the window shows in its footer.
TEST_F(OtherOperWindows, TheOtherActivitiesAreExportedWithoutTheResultRow)
{
    auto *form = OpenKind<TIONonRealForm>(VkNonReal);
    ASSERT_NE(form, nullptr);
    RecordingSheetExporter workbook;
    // The pointer becomes a TCustomExcelExporter before it becomes an integer. A reinterpret_cast
    // adjusts no address, so the receiver has to read back the very type that was put in.
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&workbook)));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    ASSERT_GE(workbook.SheetCount(), 1);
    QStringList names;
    // Names are trimmed because contains compares whole strings. Finding an ordinary row below
    // also shows that the sheet was really filled, so the missing result row means something.
    for (int r = 1; r <= 80; ++r)
        names << workbook.SheetAt(0)->Text(r, 1).trimmed();
    EXPECT_TRUE(names.contains(Op(16, 4)->GetName())) << names.join(u'|').toStdString();
    EXPECT_FALSE(names.contains(Op(48, 0)->GetName())) << names.join(u'|').toStdString();
}

TEST_F(OtherOperWindows, ATaxRowMovesAmongTheExpensesOnlyAndIsNotTyped)
{
    auto *form = OpenKind<TIONonRealForm>(VkNonReal);
    ASSERT_NE(form, nullptr);
    TKvorItem *tax = v->Find(23, 48, 9);
    TKvorItem *expenses = Op(32, 0);
    ASSERT_EQ(expenses->IndexOf(tax), 0);
    const QPoint cell = CellOf(form, tax, 1, 0);
    EXPECT_FALSE(EditorOpensIn(form->grItems, cell.x(), cell.y()));

    // The tax starts at index 0 and is dropped on the row just below it. The two change places:
    // the target moves up to 0 and the tax takes 1.
    DragRow(form, tax, Op(32, 27));
    EXPECT_EQ(expenses->IndexOf(tax), 1);
    EXPECT_EQ(expenses->IndexOf(Op(32, 27)), 0);
    // Read from the tree instead of written as 1, so that the refused drop is judged by itself
    // even if the first drag went wrong.
    const int placed = expenses->IndexOf(tax);
    // Not into the income.
    DragRow(form, tax, Op(16, 26));
    EXPECT_EQ(expenses->IndexOf(tax), placed);
    // Moving the row among the expenses changes only its order there; its parent in the tax family
    // stays the same.
    EXPECT_EQ(tax->GetParent(), v->Find(23, 48, 35));
}

TEST_F(OtherOperWindows, ThePairOfCurrencyDifferenceRowsTakesNoThirdAndAReadOnlyWindowNoCopy)
{
    auto *form = OpenKind<TIONonRealForm>(VkNonReal);
    ASSERT_NE(form, nullptr);
    // Qt gives keyboard focus only inside the active window, and OpenMenu sends its key to the
    // focused widget of the grid.
    QApplication::setActiveWindow(m_main.get());
    m_area->setActiveSubWindow(form);
    struct Case {
        qint16 Group, Ident;
        bool Insert;
    };
    // The first two cases are the pair, one row in the income and one in the expenses, where
    // inserting is off. The other two are ordinary rows of the same groups, which show that the
    // command is not simply off everywhere.
    for (const Case &c : {Case{16, 11, false}, Case{32, 14, false}, Case{16, 4, true}, Case{32, 19, true}}) {
        const QPoint cell = CellOf(form, Op(c.Group, c.Ident), 1, 0);
        ASSERT_GE(cell.y(), 0) << c.Ident;
        // A menu opened from the keyboard has no mouse position to go by, so the cursor is put on
        // the row first.
        form->grItems->SetCol(cell.x());
        form->grItems->SetRow(cell.y());
        OpenMenu(form);
        ASSERT_TRUE(form->PopupMenu->isVisible());
        EXPECT_EQ(form->miInsert->isEnabled(), c.Insert) << c.Group << "," << c.Ident;
        // Closed before the next case, otherwise the visibility check there could pass on the old
        // menu.
        form->PopupMenu->hide();
    }
    // The cursor is still on the last ordinary row, where copying is allowed. That makes the
    // disabled state below the effect of SetReadOnly alone.
    EXPECT_TRUE(form->miCopyStr->isEnabled());
    form->SetReadOnly(true);
    OpenMenu(form);
    for (QAction *a : {form->miRename, form->miInsert, form->miDelete, form->miCopyStr, form->miDelStr})
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->text());
    form->PopupMenu->hide();
}

TEST_F(OtherOperWindows, OtherCashFlowsAreTypedAndCopiedAlongTheRow)
{
    auto *form = OpenKind<TOtherOperForm>(VkOtherOper);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Планируемые прочие притоки и оттоки денежных средств"_s));
    TKvorItem *inflows = v->Find(kOtherOperationFamilyNo, 16, 0);
    TKvorItem *row = v->Find(kOtherOperationFamilyNo, 16, 3);
    ASSERT_EQ(form->ReflexCount(), 4);
    EXPECT_EQ(form->Reflectors(0)->Item(), inflows);
    EXPECT_EQ(form->Reflectors(2)->Item(), v->Find(kOtherOperationFamilyNo, 32, 0));
    // Group rows take no amounts.
    const QPoint group = CellOf(form, inflows, 3, 0);
    EXPECT_FALSE(EditorOpensIn(form->grItems, group.x(), group.y()));

    const int range = v->Project->GetRange();
    const QPoint cell = CellOf(form, row, 3, 0);
    TypeInCell(form->grItems, cell.x(), cell.y(), u"12"_s);
    Flush();
    EXPECT_EQ(row->GetSValue(3), Cur(12));
    EXPECT_EQ(inflows->GetSValue(3), Cur(12));
    // The copy starts from the current cell, so the cursor is put back on period 3 wherever Enter
    // has left it.
    form->grItems->SetCol(cell.x());
    form->grItems->SetRow(cell.y());
    QApplication::setActiveWindow(m_main.get());
    m_area->setActiveSubWindow(form);
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_K, Qt::ControlModifier);
    Flush();
    // Ctrl+K carries the 12 of period 3 into every later period up to the last one, so the check
    // starts at 4.
    for (int p = 4; p <= range; ++p)
        EXPECT_EQ(row->GetSValue(p), Cur(12)) << p;
    EXPECT_EQ(inflows->GetSValue(range), Cur(12));
}

TEST_F(OtherOperWindows, OpeningPayablesAreRepaidByPeriod)
{
    auto *form = OpenKind<TCrdReturnForm>(VkCrdReturn);
    ASSERT_NE(form, nullptr);
    // The caption's leading blank stays in the stored caption, not in the title bar.
    EXPECT_TRUE(form->windowTitle().startsWith(
        u"Погашение кредиторской задолженности, возникшей на начало планирования"_s));
    EXPECT_EQ(form->sbDebts->toolTip(), u"Кредиторы"_s);
    TKvorItem *total = v->Find(kCrdReturnFamilyNo, 48, 0);
    TKvorItem *staff = v->Find(kCrdReturnFamilyNo, 48, 2);
    ASSERT_EQ(form->ReflexCount(), 2);
    EXPECT_EQ(form->Reflectors(0)->Item(), total);
    EXPECT_EQ(form->Reflectors(1)->Item(), staff);
    // The repayments of a row without partners: the button stays off.
    form->grItems->SetRow(CellOf(form, staff, 1, 0).y());
    EXPECT_FALSE(form->sbDebts->isEnabled());

    const QPoint cell = CellOf(form, staff, 1, 0);
    TypeInCell(form->grItems, cell.x(), cell.y(), u"30"_s);
    Flush();
    EXPECT_EQ(staff->GetSValue(1), Cur(30));
    // No other repayment has been entered, so the total of period 1 equals the 30 just typed.
    EXPECT_EQ(total->GetSValue(1), Cur(30));
    // The total is summed from the rows under it and therefore opens no editor.
    const QPoint sum = CellOf(form, total, 1, 0);
    EXPECT_FALSE(EditorOpensIn(form->grItems, sum.x(), sum.y()));
}

} // namespace
