// The base of the debts windows on a small plan: the rows of a debt tree with
// the opening debt and what is left of it beside the name, the red opening
// value of a row whose partners disagree with it, the button that opens the
// partners of a split row ($B0E1 for view 59), and the row copy that fills
// the later periods, offered only on a leaf of a window that may be edited.
#include "assets/ui/DebtsViews.h"
#include "economics/ui/EcoWindowFixtures.h"
#include "common/EcoFixtures.h"
#include "views/GridFormTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// A section of debt rows of the test's own.
constexpr qint16 kDebts = 132;

// A debt row whose opening value and partners' debts (kind 73) a test sets.
class TestDebtRow : public TPlanEcoItem
{
public:
    using TPlanEcoItem::TPlanEcoItem;
    Currency Opening;
    std::map<int, Currency> Debts;
    Currency GetSValue(int I) override { return I == 0 ? Opening : TPlanEcoItem::GetSValue(I); }
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 73) {
            const auto it = Debts.find(I);
            AData = it == Debts.end() ? Currency() : it->second;
            return;
        }
        TPlanEcoItem::GetData(AData, I, J);
    }
};

// Opens the window's menu with Alt+F10 as a user does; the menu stays open.
void OpenMenu(TCustomDebtsForm *Form)
{
    Form->grItems->setFocus();
    QTest::keyClick(FocusedIn(Form->grItems), Qt::Key_F10, Qt::AltModifier);
}

class TestDebtsForm : public TCustomDebtsForm
{
public:
    TestDebtsForm(TViewLink *AViewLink, quint16 AViewType) : TCustomDebtsForm(AViewLink, AViewType, u"Долги"_s) {}
    void FillDebtRows() override
    {
        SetFamilyNo(kDebts);
        Root = dynamic_cast<TKvorItem *>(Project()->SearchObject(kDebts, 48, 0));
        ItemsToList(Root);
    }
    TKvorItem *Root = nullptr;
};

// The partners window of a split row is this stand-in. The first window
// registered for a kind is the one opened, and other fixtures of the program
// register the real one, so the stand-in is registered before any test runs.
const bool kPartnersStandInRegistered = [] {
    RegisterView(u"TTestViewForm59"_s, &CreateViewInstance<TestViewForm>, 59);
    return true;
}();

class DebtsWindow : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        EcoWindowFixture::SetUp();
        RegisterEcoFixtureClasses();
        TVariantRecipe recipe = EcoRecipe(Plan, etPRODUCTION);
        recipe.ScaleValue = 1;
        v = std::make_unique<EcoVariant>(recipe);
        root = v->Row(kDebts, 48, 0, {efTOTAL});
        split = v->Row<TestDebtRow>(kDebts, 48, 1, {efSUBTOTAL}, root);
        split->SetFlags(8, true);
        first = v->Row<TestDebtRow>(kDebts, 28001, 11, {}, split);
        second = v->Row<TestDebtRow>(kDebts, 28001, 12, {}, split);
        plain = v->Row<TestDebtRow>(kDebts, 48, 2, {}, root);
        gone = v->Row(kDebts, 48, 3, {}, root);
        gone->SetFlags(kFlagDeleted, true);
        v->Link();
        Attach(*v);
    }

    std::unique_ptr<EcoVariant> v;
    TKvorItem *root = nullptr;
    TestDebtRow *split = nullptr;
    TestDebtRow *first = nullptr;
    TestDebtRow *second = nullptr;
    TestDebtRow *plain = nullptr;
    TPlanEcoItem *gone = nullptr;
};

TEST_F(DebtsWindow, ListsTheDebtTreeWithItsTwoValueColumns)
{
    auto *form = OpenView<TestDebtsForm>(35);
    ASSERT_EQ(form->ReflexCount(), 5);
    EXPECT_EQ(form->Reflectors(1)->Item(), split);
    EXPECT_EQ(form->Reflectors(2)->Item(), first);
    EXPECT_EQ(form->Reflectors(4)->Item(), plain);
    EXPECT_EQ(form->grItems->FixedCols(), 3);
    EXPECT_EQ(form->grItems->FixedRows(), 0);
    EXPECT_EQ(form->FirstColCaption(), u"Наименование показателя"_s);
    // A split payable shows its partners' debt in the value columns, anything else its own sum.
    split->Debts[0] = Cur(500);
    plain->Opening = Cur(70);
    Currency shown;
    form->Reflectors(1)->GetData(shown, 0, 1);
    EXPECT_EQ(shown, Cur(500));
    form->Reflectors(4)->GetData(shown, 0, 1);
    EXPECT_EQ(shown, Cur(70));
    form->grItems->viewport()->repaint();
    EXPECT_FALSE(EditorOpensIn(form->grItems, 1, 1));
}

TEST_F(DebtsWindow, AnOpeningValueThatItsPartnersDoNotMakeUpIsRed)
{
    auto *form = OpenView<TestDebtsForm>(35);
    TReflector *row = form->Reflectors(1);
    split->Opening = Cur(100);
    first->Debts[0] = Cur(60);
    second->Debts[0] = Cur(40);
    EXPECT_EQ(row->Colors(0, 1), clNavy);
    second->Debts[0] = Currency::FromRaw(Cur(40).Raw() - 2);
    EXPECT_EQ(row->Colors(0, 1), TColor(0x0000FF));
    // One ten-thousandth is still the same value.
    second->Debts[0] = Currency::FromRaw(Cur(40).Raw() - 1);
    EXPECT_EQ(row->Colors(0, 1), clNavy);
    // Rows that are not split payables are teal.
    EXPECT_EQ(form->Reflectors(4)->Colors(0, 1), TColor(0x808000));
}

TEST_F(DebtsWindow, TheDebtsButtonOpensThePartnersOfASplitRow)
{
    auto *form = OpenView<TestDebtsForm>(35);
    form->grItems->SetRow(form->grItems->FixedRows() + 4);
    EXPECT_FALSE(form->sbDebts->isEnabled());
    form->grItems->SetRow(form->grItems->FixedRows() + 1);
    ASSERT_TRUE(form->sbDebts->isEnabled());
    QTest::mouseClick(form->sbDebts, Qt::LeftButton);
    Flush();
    std::vector<int> kinds = Kinds(m_manager.get());
    ASSERT_EQ(std::count(kinds.begin(), kinds.end(), 59), 1);
    TestViewForm *partners = nullptr;
    for (TPrimaryForm *f : m_manager->ViewList())
        if (f->ViewType() == 59)
            partners = dynamic_cast<TestViewForm *>(f);
    ASSERT_NE(partners, nullptr);
    bool rooted = false;
    for (const TMessage &m : partners->Received)
        rooted = rooted || (m.Msg == VmSetRootItem && m.LParam == intptr_t(static_cast<TKvorObject *>(split)));
    EXPECT_TRUE(rooted);
}

TEST_F(DebtsWindow, CopyingARowFillsTheLaterPeriodsOnlyOnAnEditableLeaf)
{
    auto *form = OpenView<TestDebtsForm>(35);
    const int range = v->Project->GetRange();
    ASSERT_GE(range, 4);
    QPoint cell = CellOf(form, plain, 3, 0);
    ASSERT_GE(cell.x(), 3);
    TypeInCell(form->grItems, cell.x(), cell.y(), u"25"_s);
    EXPECT_EQ(plain->GetSValue(3), Cur(25));
    form->grItems->SetCol(cell.x());
    form->grItems->SetRow(cell.y());
    QApplication::setActiveWindow(m_main.get());
    m_area->setActiveSubWindow(form);
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_K, Qt::ControlModifier);
    Flush();
    EXPECT_EQ(plain->GetSValue(2), Currency());
    for (int p = 4; p <= range; ++p)
        EXPECT_EQ(plain->GetSValue(p), Cur(25)) << p;

    // The menu offers the copies on a leaf; a row with children, or a window
    // that may not be edited, offers none.
    OpenMenu(form);
    ASSERT_TRUE(form->PopupMenu->isVisible());
    EXPECT_TRUE(form->miCopyStr->isEnabled());
    EXPECT_TRUE(form->miCopyPeriod->isEnabled());
    form->PopupMenu->hide();
    form->grItems->SetRow(form->grItems->FixedRows() + 1);
    OpenMenu(form);
    EXPECT_FALSE(form->miCopyStr->isEnabled());
    form->PopupMenu->hide();
    form->grItems->SetRow(cell.y());
    form->SetReadOnly(true);
    OpenMenu(form);
    EXPECT_FALSE(form->miCopyStr->isEnabled());
    EXPECT_FALSE(form->miCopyPeriod->isEnabled());
    form->PopupMenu->hide();
}

} // namespace
