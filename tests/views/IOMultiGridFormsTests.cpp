// The multi-page input window: input modes by variant kind and page shape,
// the cursor after a commit, the commit road and the row and period
// commands, which act on plan rows only.
#include "IOFormTestSupport.h"

#include "views/IOMultiGridForms.h"

#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Page 0: three sub-columns per period, three plan rows; page 1: one column
// per period, a plan row and a row of another kind.
class TestIOMultiForm : public TIOMultiGridForm
{
public:
    TestIOMultiForm(TViewLink *AViewLink, const std::vector<PlanTestItem *> &Items) : TIOMultiGridForm(AViewLink, 2)
    {
        SetFamilyNo(22);
        for (int page = 0; page < 2; ++page) {
            auto *grid = new TQivDrawGrid;
            grid->SetFixedRows(1);
            grid->SetRowCount(page == 0 ? 4 : 3);
            grid->SetHeaderPeriod(page == 0 ? 3 : 1);
            grid->SetOptions(grid->Options() + TQivGridOptions{goEditing});
            grid->OnEditCell = [this](TQivCustomGrid *G, int C, int R, bool &CanEdit) {
                TReflector *r = InternalGetReflex(IndexOfGrid(G), R);
                CanEdit = r && r->GetCanEdit(GetGridDateIndex(G, C), GetGridSubColumn(G, C));
            };
            BindInputGrid(grid);
            PageControl->addTab(grid, page == 0 ? u"Три"_s : u"Одна"_s);
            FPages.push_back(grid);
        }
        for (int k = 0; k < 4; ++k)
            AddReflector(new TestPlanEcoReflector(Items[k], this));
        AddReflector(new OtherReflector(Items[4], this));
    }
    std::vector<std::pair<int, int>> Changes;
    std::vector<TKvorItem *> Deleted;
    void DeleteCurrentItem() override
    {
        TQivDrawGrid *grid = GetActiveGrid();
        if (TReflector *r = InternalGetReflex(ActivePageNo(), grid->Row()))
            Deleted.push_back(r->Item());
    }
    intptr_t ItemChanged(TReflector *R, int AStart, int AStop) override
    {
        Changes.push_back({AStart, AStop});
        return TIOMultiGridForm::ItemChanged(R, AStart, AStop);
    }

protected:
    void FillGridList() override
    {
        for (TQivDrawGrid *grid : FPages)
            AddGrid(grid);
    }

private:
    std::vector<TQivDrawGrid *> FPages;
};

class IOMultiForm : public PlanFormFixture
{
protected:
    TestIOMultiForm *OpenMulti()
    {
        if (m_rows.empty())
            for (int k = 0; k < 5; ++k) {
                auto *item = new PlanTestItem(Family21(), 2, qint16(10 + k), u"Строка %1"_s.arg(k));
                for (int p = 0; p <= Project()->Range; ++p)
                    for (int j = 0; j < 3; ++j)
                        item->SetMatrix(p, j, 100.0 * k + p);
                m_rows.push_back(item);
            }
        auto *form = MakeView<TestIOMultiForm>(m_manager.get(), m_rows);
        form->show();
        return form;
    }
    // Types Text into row K (after the fixed row) of the active page at period number P, sub-column S.
    static void TypeAt(TestIOMultiForm *Form, int K, int P, int S, const QString &Text)
    {
        TQivDrawGrid *grid = Form->GetGrids(Form->ActivePageNo());
        const int row = grid->FixedRows() + K;
        const int col = grid->FixedCols() + P * grid->HeaderPeriod() + S;
        TypeInCell(grid, col, row, Text);
    }
    std::vector<PlanTestItem *> m_rows;
};

TEST_F(IOMultiForm, ModesFollowTheVariantAndThePage)
{
    TestIOMultiForm *plan = OpenMulti();
    EXPECT_EQ(plan->AfterEdit(), aeRight);
    EXPECT_TRUE(plan->sbEditRight->isChecked());
    EXPECT_FALSE(plan->sbEditZ->isHidden());
    EXPECT_EQ(plan->Limit(), 320);
    EXPECT_EQ(plan->LookUpStartIndex(), 1);
    EXPECT_EQ(plan->Range(), Project()->Range);

    Project()->IsFact = true;
    TestIOMultiForm *fact = OpenMulti();
    EXPECT_EQ(fact->AfterEdit(), aeDown);
    EXPECT_TRUE(fact->sbEditDown->isChecked());
    fact->close();
    Project()->IsFact = false;

    // By period on the page with one column per period: hidden, and the mode falls back.
    plan->sbEditZ->click();
    EXPECT_EQ(plan->AfterEdit(), aeZ);
    // A window of the kind opened later starts with the mode the user left.
    TestIOMultiForm *again = OpenMulti();
    EXPECT_EQ(again->AfterEdit(), aeZ);
    EXPECT_TRUE(again->sbEditZ->isChecked());
    again->close();
    plan->PageControl->setCurrentIndex(1);
    EXPECT_TRUE(plan->sbEditZ->isHidden());
    EXPECT_EQ(plan->AfterEdit(), aeRight);
}

TEST_F(IOMultiForm, TheCursorAfterACommit)
{
    TestIOMultiForm *form = OpenMulti();
    TQivDrawGrid *grid = form->GetGrids(0);
    const int fc = grid->FixedCols();

    // By period: sub-columns 0, 1 and 2, then the next row's sub-column 0.
    form->sbEditZ->click();
    TypeAt(form, 0, 4, 0, u"1"_s);
    EXPECT_EQ(grid->Col(), fc + 13);
    TypeAt(form, 0, 4, 1, u"2"_s);
    EXPECT_EQ(grid->Col(), fc + 14);
    TypeAt(form, 0, 4, 2, u"3"_s);
    EXPECT_EQ(grid->Col(), fc + 12);
    EXPECT_EQ(grid->Row(), 2);

    // Down: rows below that refuse the cell keep the cursor where it is.
    form->sbEditDown->click();
    m_rows[2]->SetFlags(0x10000000, true);   // row 3 takes no quantity
    TypeAt(form, 1, 0, 1, u"5"_s);
    EXPECT_EQ(grid->Row(), 2);
    TypeAt(form, 1, 0, 0, u"5"_s);
    EXPECT_EQ(grid->Row(), 3);

    // The same value again moves on but announces nothing.
    const size_t changes = form->Changes.size();
    TypeAt(form, 0, 0, 0, u"5"_s);
    EXPECT_EQ(form->Changes.size(), changes + 1);
    TypeAt(form, 0, 0, 0, u"5"_s);
    EXPECT_EQ(form->Changes.size(), changes + 1);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(IOMultiForm, ARefusedValueIsReportedAndTheOldOneReturns)
{
    TestIOMultiForm *form = OpenMulti();
    static_cast<TestPlanEcoReflector *>(form->Reflectors(1))->Refused = 12.5;
    TQivDrawGrid *grid = form->GetGrids(0);
    const int col = grid->FixedCols() + 3;
    TypeAt(form, 1, 1, 0, u"12,5"_s);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Ошибка: некорректные данные - 12,5 (Значение 12.5 не принято)"_s);
    EXPECT_DOUBLE_EQ(Value(m_rows[1], 2), 102.0);
    EXPECT_EQ(form->Changes.size(), 1u);   // announced so the grids show the old value
    EXPECT_EQ(grid->Col(), col);

    TypeAt(form, 1, 1, 0, u"12a"_s);
    EXPECT_EQ(m_messages.Count(), 2);
    EXPECT_EQ(form->Changes.size(), 1u);

    const QString text = EditorTextIn(grid, col, 2);
    Currency old;
    m_rows[1]->GetData(old, 2, 0);
    EXPECT_EQ(text, form->Reflectors(1)->FormatDataForEditor(old, 2, 0));
}

TEST_F(IOMultiForm, RowAndPeriodCommandsActOnPlanRowsOnly)
{
    TestIOMultiForm *form = OpenMulti();
    const int last = Project()->Range;

    // Page 1, the row of another kind: clearing leaves it as it was.
    form->PageControl->setCurrentIndex(1);
    TQivDrawGrid *grid = form->GetGrids(1);
    grid->SetRow(2);
    grid->SetCol(grid->FixedCols() + 3);
    form->miDelStr->trigger();
    EXPECT_EQ(m_messages.Count(), 0);
    EXPECT_DOUBLE_EQ(Value(m_rows[4], 5), 405.0);
    EXPECT_TRUE(Project()->Recalcs.empty());

    // The plan row of that page: cleared from period 4 on.
    grid->SetRow(1);
    form->miDelStr->trigger();
    EXPECT_DOUBLE_EQ(Value(m_rows[3], 3), 303.0);
    EXPECT_DOUBLE_EQ(Value(m_rows[3], 4), 0.0);
    ASSERT_EQ(Project()->Recalcs.size(), 1u);
    EXPECT_EQ(Project()->Recalcs[0].From, 4);
    EXPECT_EQ(Project()->Recalcs[0].To, last);

    // Page 0: a whole period of price into the next one; a row copy at the last period does nothing.
    form->PageControl->setCurrentIndex(0);
    grid = form->GetGrids(0);
    grid->SetRow(1);
    grid->SetCol(grid->FixedCols() + 3 * 5 + 2);
    form->miCopyPeriod->trigger();
    for (int k : {0, 1, 2})
        EXPECT_DOUBLE_EQ(Value(m_rows[k], 7, 2), 100.0 * k + 6) << k;
    grid->SetCol(grid->FixedCols() + 3 * (last - 1));
    form->miCopyStr->trigger();
    EXPECT_EQ(Project()->Recalcs.size(), 2u);

    // Read-only: no editing and no row commands.
    form->SetReadOnly(true);
    EXPECT_FALSE(form->GetGrids(0)->Options().Contains(goEditing));
    EXPECT_FALSE(form->GetGrids(1)->Options().Contains(goEditing));
    form->CheckMenus(grid->FixedCols(), 1);
    for (QAction *action : {form->miCopyStr, form->miDelStr, form->miCopyPeriod, form->miDelPeriod,
                            form->miRename, form->miInsert, form->miDelete})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
}

// The commands follow the row under the cursor: moving onto a row that
// cannot be deleted turns the command off and its key does nothing there,
// whatever row the menu was last opened on.
TEST_F(IOMultiForm, CommandsFollowTheCurrentRow)
{
    TestIOMultiForm *form = OpenMulti();
    m_rows[1]->Deletable = false;
    QApplication::setActiveWindow(m_main.get());
    m_area->setActiveSubWindow(form);
    TQivDrawGrid *grid = form->GetGrids(0);
    grid->SetCol(grid->FixedCols());
    grid->SetRow(1);
    grid->setFocus(Qt::OtherFocusReason);
    const auto press = [&](Qt::Key Key, Qt::KeyboardModifiers Mods = {}) {
        QTest::keyClick(FocusedIn(grid), Key, Mods);
        Flush();
    };
    form->CheckMenus(grid->Col(), grid->Row());   // the menu as it was opened on the first row
    ASSERT_TRUE(form->miDelete->isEnabled());

    press(Qt::Key_Down);
    ASSERT_EQ(grid->Row(), 2);
    EXPECT_FALSE(form->miDelete->isEnabled());
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(form->Deleted.empty());

    press(Qt::Key_Down);
    EXPECT_TRUE(form->miDelete->isEnabled());
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form->Deleted, (std::vector<TKvorItem *>{m_rows[2]}));

    // A row made undeletable under a still cursor is read again when the key comes.
    m_rows[2]->Deletable = false;
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form->Deleted.size(), 1u);
}

} // namespace
