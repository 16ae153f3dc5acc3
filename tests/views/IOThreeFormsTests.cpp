// Three-column and unit-column plan grids: the computed sub-column refuses
// typing and follows the family's factor in every window, and the unit
// column keeps the cursor and the widths and is remembered per variant.
#include "IOFormTestSupport.h"
#include "common/LoggedWarnings.h"
#include "common/PaintedTexts.h"

#include "core/AppConfig.h"
#include "core/IniFiles.h"
#include "views/GraphicReflectors.h"
#include "views/IOShowUnitForms.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A unit-column grid over test rows. The constructor only stores the root item, and
// CreateRootReflector wraps it later. Both the root and the added items go through
// TestPlanEcoReflector, so edits in these tests reach the test plan items.
class TestUnitForm : public TIOShowUnitForm
{
public:
    TestUnitForm(TViewLink *AViewLink, quint16 AViewType, TKvorItem *ARoot) : TIOShowUnitForm(AViewLink, AViewType)
    {
        SetFamilyNo(22);
        FRootSt = ARoot;
    }
    // Makes the root row at most once. With a null root it leaves FRootReflector unset, which is
    // the state the test of a window without a root row relies on.
    void CreateRootReflector() override
    {
        if (FRootSt && !FRootReflector)
            FRootReflector = new TestPlanEcoReflector(FRootSt, this);
    }
    int AddItem(TKvorItem *AItem) override { return AddReflector(new TestPlanEcoReflector(AItem, this)); }
};

class ThreeForm : public PlanFormFixture
{
protected:
    // The top item is expanded for view type 600 before the window is built, so the rows are
    // "Итого" and its two children.
    TestUnitForm *OpenThree()
    {
        top->SetExpandedIn(600, true);
        auto *form = MakeView<TestUnitForm>(m_manager.get(), 600, root);
        form->show();
        return form;
    }
    // K counts rows below the header and Sub is 0 to 2 within the second period, since the first
    // period takes three columns. With one fixed column, Sub 2 gives column 1 + 3 + 2 = 6.
    static bool CanEdit(TIOGridForm *Form, int K, int Sub)
    {
        return EditorOpensIn(Form->grItems, Form->grItems->FixedCols() + 3 + Sub, Form->grItems->FixedRows() + K);
    }
    TIniFile &Projects() { return *GetConfigIniFile(kProjectsIni); }
};

TEST_F(ThreeForm, TheComputedSubColumnRefusesTypingInEveryWindowOfTheFamily)
{
    TestUnitForm *form = OpenThree();
    TestUnitForm *other = OpenThree();
    ASSERT_EQ(form->ReflexCount(), 3);   // "Итого", "Статья А", "Статья Б"
    QString title;
    form->GetFixedRowCaption(1, title);
    EXPECT_EQ(title, u"Количество"_s);

    // Value is the computed factor at the start, so sub-column 0 is closed while quantity (1) and
    // price (2) take typing.
    EXPECT_FALSE(CanEdit(form, 1, 0));
    EXPECT_TRUE(CanEdit(form, 1, 1));
    EXPECT_TRUE(CanEdit(form, 1, 2));
    a->OnlyCost = true;   // its value stays open while value is computed
    EXPECT_TRUE(CanEdit(form, 1, 0));
    a->OnlyCost = false;

    form->miChangeActiveFactor->trigger();   // F5: price becomes computed
    Flush();
    EXPECT_EQ(other->CurrentFactor(), 2);
    EXPECT_TRUE(CanEdit(other, 1, 0));
    EXPECT_FALSE(CanEdit(other, 1, 2));

    // The plain plan grid accepts factor 1, but this one ignores it, so the factor the windows
    // share stays at 2.
    other->SetCurrentFactor(1);   // quantity is never the computed one
    EXPECT_EQ(form->CurrentFactor(), 2);

    // Typing into the open value cell goes through the plan row.
    Type(other, 1, 1, 0, u"12,5"_s);
    // Period index 1 in the grid is period 2 in the model. Currency keeps four decimals, so 12,5
    // reads back as raw 125000.
    Currency stored;
    a->GetData(stored, 2, 0);
    EXPECT_EQ(stored.Raw(), 125000);
    // The typed value is the only cause of an evaluation; opening windows and switching the factor
    // add none.
    EXPECT_EQ(top->Evaluations.size(), 1u);
}

TEST_F(ThreeForm, AWindowOpenedWithoutItsRootRowPaintsItsHeaderWithoutAnAssertion)
{
    // Declared before the window so that messages from its creation and first paint are both
    // collected.
    LogWarnings log;
    auto *form = MakeView<TestUnitForm>(m_manager.get(), 600, nullptr);
    form->show();
    Flush();
    ASSERT_GE(form->grItems->FixedRows(), 2);
    const QStringList texts = PaintedTextsIn(form->grItems->viewport(), form->grItems->viewport()->rect());
    EXPECT_TRUE(texts.contains(u"Количество"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(log.Lines.filter(u"Assertion failed"_s).isEmpty()) << log.Lines.join(u'\n').toStdString();
}

TEST_F(ThreeForm, TheUnitColumnKeepsTheCursorAndWidthsAndIsRememberedPerVariant)
{
    TestUnitForm *form = OpenThree();
    EXPECT_EQ(form->grItems->FixedCols(), 1);
    const int fr = form->grItems->FixedRows();
    form->grItems->SetColWidths(4, 111);
    // Column 4 is the first sub-column of the second period. The unit column goes in at index 1,
    // so this cursor and width must both move to column 5 and back again.
    form->grItems->SetRow(fr + 1);
    form->grItems->SetCol(4);
    const int cols = form->grItems->ColCount();

    form->btnShowUnit->click();
    EXPECT_TRUE(form->ShowUnit());
    EXPECT_EQ(form->grItems->FixedCols(), 2);
    EXPECT_EQ(form->grItems->ColCount(), cols + 1);
    EXPECT_EQ(form->grItems->Col(), 5);
    EXPECT_EQ(form->grItems->Row(), fr + 1);
    EXPECT_EQ(form->grItems->ColWidths(5), 111);
    EXPECT_EQ(form->grItems->ColWidths(1), 68);
    // The default passed is the opposite of the expected value, here and after the second click,
    // so a missing key cannot pass for a stored one.
    EXPECT_TRUE(Projects().ReadBool(u"Project_5"_s, u"ShowInit_600"_s, false));

    // Opened again for the same variant, the window shows the column.
    TestUnitForm *again = OpenThree();
    EXPECT_TRUE(again->ShowUnit());
    EXPECT_TRUE(again->btnShowUnit->isChecked());
    EXPECT_EQ(again->grItems->FixedCols(), 2);

    form->btnShowUnit->click();
    EXPECT_EQ(form->grItems->FixedCols(), 1);
    EXPECT_EQ(form->grItems->Col(), 4);
    EXPECT_EQ(form->grItems->ColWidths(4), 111);
    EXPECT_FALSE(Projects().ReadBool(u"Project_5"_s, u"ShowInit_600"_s, true));

    // Nothing is stored for a variant numbered 0.
    Project()->VarNum = 0;
    TestUnitForm *unnumbered = OpenThree();
    unnumbered->btnShowUnit->click();
    EXPECT_TRUE(unnumbered->ShowUnit());
    // The button still works in the window itself; only the stored setting is absent, so the
    // default comes back.
    EXPECT_FALSE(Projects().ReadBool(u"Project_0"_s, u"ShowInit_600"_s, false));
}

TEST_F(ThreeForm, ChartSeriesOfRowsWithDifferentUnitsNameTheirUnit)
{
    Project()->UnitShortTitles[796] = u"шт"_s;
    Project()->UnitShortTitles[166] = u"кг"_s;
    a->Unit = 796;
    b->Unit = 166;
    TestUnitForm *form = OpenThree();
    const int fr = form->grItems->FixedRows();
    // With the hook cleared, no handler decides whether a row may be marked, and both leaf rows
    // can be selected.
    form->grItems->OnRowCanBeMarked = nullptr;
    form->grItems->SetSelectedRows(fr + 1, true);
    form->grItems->SetSelectedRows(fr + 2, true);

    // Index 1 charts the quantity sub-column, the one whose numbers depend on each row's unit.
    form->SetGraphicIndex(1);
    TGraphicReflexList mixed;
    ASSERT_EQ(form->GetGraphicReflectors(&mixed), 2);
    EXPECT_EQ(mixed.Items(0)->Alias(), u"Статья А, шт"_s);
    EXPECT_EQ(mixed.Items(1)->Alias(), u"Статья Б, кг"_s);
    // No single unit fits the axis when the rows differ, so it stays empty and each series name
    // carries its own unit.
    EXPECT_EQ(mixed.YUnits(), QString());
    EXPECT_EQ(mixed.MainName(), u"Количество"_s);

    // One unit: on the quantity axis.
    b->Unit = 796;
    // The marked rows and the chosen sub-column carry over; only the unit of the second row has
    // changed.
    TGraphicReflexList common;
    ASSERT_EQ(form->GetGraphicReflectors(&common), 2);
    EXPECT_EQ(common.Items(1)->Alias(), u"Статья Б"_s);
    EXPECT_EQ(common.YUnits(), u"шт"_s);
    EXPECT_FALSE(common.MoneyType());
}

TEST_F(ThreeForm, ATradeVariantHidesTheItemCommands)
{
    // Set before the window opens, because the commands are checked without a further menu update.
    Project()->EntType = etTRADE;
    TestUnitForm *form = OpenThree();
    for (QAction *action : {form->miRename, form->miInsert, form->miDelete}) {
        EXPECT_FALSE(action->isVisible());
        EXPECT_FALSE(action->isEnabled());
    }
}

} // namespace
