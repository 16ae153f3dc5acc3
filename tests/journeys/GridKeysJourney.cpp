// The section windows as the user sizes them: the arrow keys walk the
// sub-columns of the periods past the window's right edge and back, the grid
// brings each current cell whole into view, and a figure typed there is
// stored.
#include "PlanJourneySteps.h"

#include "assets/ui/TaxesViews.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/PlanProductViews.h"
#include "economics/ui/SalaryViews.h"

using namespace Qt::StringLiterals;

namespace {

class GridKeysJourney : public PlanJourney
{
protected:
    // Whether the cell shows whole between the grid's fixed columns and its
    // right edge.
    static bool WholeInSight(TQivCustomGrid *Grid, int Col, int Row)
    {
        const QRect cell = Grid->CellRect(Col, Row);
        int fixed = 0;
        for (int c = 0; c < Grid->FixedCols(); ++c)
            fixed += Grid->ColWidths(c);
        return cell.width() == Grid->ColWidths(Col) && cell.left() >= fixed &&
               cell.right() < Grid->viewport()->width();
    }
    // Narrows the window until its grid shows the name column and half as
    // much again of the first period's columns.
    static void Narrow(QWidget *Form, TQivCustomGrid *Grid)
    {
        const int frame = Form->width() - Grid->viewport()->width();
        int fixed = 0;
        for (int c = 0; c < Grid->FixedCols(); ++c)
            fixed += Grid->ColWidths(c);
        Form->resize(fixed + Grid->ColWidths(Grid->FixedCols()) * 3 / 2 + frame, Form->height());
    }
    // From the first column of period 1 on the row, Right to the last column
    // of period Last and Left back, each cell in sight when current.
    template <class Form>
    void WalkPeriods(Form *F, int Row, int Last)
    {
        TQivDrawGrid *grid = F->grItems;
        QApplication::setActiveWindow(main);
        grid->SetRow(Row);
        grid->SetCol(ColOf(F, 1, 0));
        grid->setFocus(Qt::OtherFocusReason);
        const int end = ColOf(F, Last + 1, 0) > 0 ? ColOf(F, Last + 1, 0) - 1 : grid->ColCount() - 1;
        for (int col = grid->Col() + 1; col <= end; ++col) {
            QTest::keyClick(FocusedIn(grid), Qt::Key_Right);
            ASSERT_EQ(grid->Col(), col) << F->windowTitle().toStdString();
            EXPECT_TRUE(WholeInSight(grid, col, Row)) << F->windowTitle().toStdString() << ", column " << col;
        }
        for (int col = end - 1; col >= ColOf(F, 1, 0); --col) {
            QTest::keyClick(FocusedIn(grid), Qt::Key_Left);
            ASSERT_EQ(grid->Col(), col) << F->windowTitle().toStdString();
            EXPECT_TRUE(WholeInSight(grid, col, Row)) << F->windowTitle().toStdString() << ", column " << col;
        }
    }
};

TEST_F(GridKeysJourney, TheArrowKeysBringTheCellsOfANarrowedWindowIntoSightAndTheWageTypedThereIsStored)
{
    TProject *p = NewPlanByWizard(u"Бизнес-план"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_TRUE(Choose({u"План"_s, u"Трудовые ресурсы"_s}));
    Idle();
    auto *staff = ActiveWindow<TIOPromSalaryForm>();
    ASSERT_NE(staff, nullptr) << WindowTitles().join(u'|').toStdString();
    TKvorItem *workers = dynamic_cast<TKvorItem *>(p->SearchObject(21, 4, 33));
    ASSERT_NE(workers, nullptr);
    while (workers->GetCount() > 0)
        workers = dynamic_cast<TKvorItem *>(workers->GetItems(0));
    const int row = RowOf(staff, workers);
    ASSERT_GE(row, 0);
    TQivDrawGrid *grid = staff->grItems;
    ASSERT_GE(grid->HeaderPeriod(), 3);

    // At the size it opens with and narrowed to half a period beside the
    // names, the wage of the first and then of the second quarter, reached
    // by the arrow keys, takes the figure typed.
    struct Step {
        bool Narrowed;
        int Period;
        QString Typed;
        double Wage;
    };
    for (const Step &step : {Step{false, 1, u"30"_s, 30000.0}, Step{true, 1, u"31"_s, 31000.0},
                             Step{true, 2, u"32"_s, 32000.0}}) {
        if (step.Narrowed) {
            Narrow(staff, grid);
            Idle();
        }
        QApplication::setActiveWindow(main);
        grid->SetRow(row);
        grid->SetCol(ColOf(staff, 1, 0));
        grid->setFocus(Qt::OtherFocusReason);
        const int wage = ColOf(staff, step.Period, 2);
        ASSERT_GT(wage, 0);
        for (int k = 0; k < 20 && grid->Col() < wage; ++k)
            QTest::keyClick(FocusedIn(grid), Qt::Key_Right);
        ASSERT_EQ(grid->Col(), wage);
        EXPECT_TRUE(WholeInSight(grid, wage, row)) << "the wage of period " << step.Period << " out of sight";
        for (QChar ch : step.Typed)
            QTest::keyClick(FocusedIn(grid), ch.toLatin1());
        QTest::keyClick(FocusedIn(grid), Qt::Key_Return);
        Idle();
        EXPECT_EQ(Value(workers, step.Period, 2), step.Wage) << "wage of period " << step.Period;
    }
    ExpectWholeRecalcAgrees(p, "wages typed");

    // The other section windows walk their periods the same way, narrowed.
    WalkPeriods(staff, row, 2);
    auto *products = Open<TPlanProductForm>({u"План"_s, u"Выпуск и реализация продукции"_s});
    ASSERT_NE(products, nullptr);
    Narrow(products, products->grItems);
    Idle();
    WalkPeriods(products, RowOf(products, products->Reflectors(0)->Item()), 2);
    auto *sales = Open<TIOSaleForm>({u"План"_s, u"Выручка от реализации продукции"_s});
    ASSERT_NE(sales, nullptr);
    Narrow(sales, sales->grItems);
    Idle();
    WalkPeriods(sales, RowOf(sales, products->Reflectors(0)->Item()), 2);
    auto *taxes = Open<TTaxesForm>({u"План"_s, u"Налоги и начисления"_s});
    ASSERT_NE(taxes, nullptr);
    Narrow(taxes, taxes->grItems);
    Idle();
    WalkPeriods(taxes, RowOf(taxes, dynamic_cast<TKvorItem *>(p->SearchObject(23, 0, 15))), 2);
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
}

} // namespace
