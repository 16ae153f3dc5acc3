// The labour windows on small plans, through local windows that set what
// the deriving windows set, driven with keys: the monthly wage of a longer
// period shown divided and typed multiplied, the data at the start of
// planning where only the wage since the start of the year is typed, the
// recalculation carried to the end of the year, contributions of a row
// added in the other-activity window, and the insurance and norms windows.

#include "EcoWindowFixtures.h"
#include "common/EcoFixtures.h"
#include "common/ModalDrivers.h"
#include "common/RecordingSheets.h"
#include "common/SyntheticExports.h"
#include "core/PrivateMessages.h"
#include "core/RowValues.h"
#include "economics/CostItems.h"
#include "economics/VarExpenses.h"
#include "economics/ui/SalaryViews.h"
#include "views/GraphicReflectors.h"
#include "views/GridFormTestSupport.h"
#include "views/InsertItemForms.h"
#include "views/RenameItemForms.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// View types given to OpenView. Row() expands items under both, so one plan layout serves either
// window.
constexpr quint16 kLabourView = 26;
constexpr quint16 kOtherLabourView = 326;

// Stands in for a deriving window: it names the item class as TExpensesItem, the class Make()
// builds its rows from. Open() uses this form unless a test asks for another.
class TestPromSalaryForm : public TIOPromSalaryForm
{
public:
    using TIOPromSalaryForm::TIOPromSalaryForm;
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = u"TExpensesItem"_s; }
};

// The staff of other activity keep their rows in family 22.
class TestOtherSalaryForm : public TOtherPlanSalaryForm
{
public:
    TestOtherSalaryForm(TViewLink *AViewLink, quint16 AViewType) : TOtherPlanSalaryForm(AViewLink, AViewType)
    {
        // Must match the family given to Make(): the window finds its root row by family, and the
        // other-activity test checks that RootSt() is the plan's root.
        SetFamilyNo(22);
    }
};

// Both dates follow the plan's convention that a period is dated by the first day after it. A
// monthly plan From 1 February 2012 To 1 January 2013 therefore runs from January to December,
// twelve periods; a quarterly one From 1 April 2012 starts with the first quarter.
TVariantRecipe LabourRecipe(TTimeType Type, TDateTime From, TDateTime To)
{
    TVariantRecipe recipe = EcoRecipe(Plan);
    recipe.TimeType = Type;
    recipe.From = From;
    recipe.To = To;
    // With a scale of 1 the figures shown and typed equal the stored ones. The chart test
    // overrides it with 1000.
    recipe.ScaleValue = 1;
    return recipe;
}

// The number a cell's editor offers, its group separators left out.
double EditorNumber(TQivCustomGrid *Grid, QPoint Cell)
{
    QString text = EditorTextIn(Grid, Cell.x(), Cell.y());
    text.remove(u' ').remove(QChar(0xA0)).replace(u',', u'.');
    return text.toDouble();
}

class LabourWindowTest : public EcoWindowFixture
{
protected:
    // A plan whose family F has the payroll total (0, 2) over a group of
    // workers (2, 300) with one row (2, 301).
    void Make(const TVariantRecipe &Recipe, qint16 F = 21)
    {
        // Make() may run several times in one test. The assignment below destroys the previous
        // plan, so the fixture lets go of it first. Forms and row pointers obtained before this
        // call belong to the old plan and must be fetched again.
        Detach();
        plan = std::make_unique<EcoVariant>(Recipe);
        // Built from the top down, because each row is given its parent when it is created.
        root = Row<TExpensesItem>(F, 0, 2, u"Оплата труда, всего"_s, {efTOTAL, efSALARY}, nullptr);
        group = Row<TExpensesItem>(F, 2, 300, u"Рабочие"_s, {efSUBSUBTOTAL, efSALARY, efHASNATDATA}, root);
        worker = Row<TExpensesItem>(F, 2, 301, u"Токари"_s, {efSALARY, efHASNATDATA}, group);
    }
    template <class T>
    T *Row(qint16 F, qint16 Group, qint16 Ident, const QString &Name, std::initializer_list<TEcoFlag> Flags,
           TKvorItem *Parent)
    {
        auto *row = plan->Row<T>(F, Group, Ident, Flags, Parent);
        row->SetName(Name);
        // A child under a collapsed parent has no line in the grid, and CellOf() could not give a
        // cell for it.
        for (quint16 kind : {kLabourView, kOtherLabourView})
            row->SetExpandedIn(kind, true);
        return row;
    }
    template <class Form = TestPromSalaryForm>
    Form *Open(quint16 Kind = kLabourView)
    {
        // The plan has to be attached before the view is opened on it, so rows a test wants in the
        // window from the start are added between Make() and Open().
        Attach(*plan);
        return OpenView<Form>(Kind);
    }
    // P is the period, 0 being the data at the start of planning. S picks the value: 0 the wage
    // fund (SValue), 1 the number of workers (NValue), 2 the wage (CValue).
    template <class Form>
    static void Type(Form *F, TKvorItem *Item, int P, int S, const QString &Text)
    {
        const QPoint cell = CellOf(F, Item, P, S);
        // A negative coordinate means the item or period is not shown. ASSERT_* leaves only this
        // helper, not the calling test, so the caller goes on and fails on its own checks.
        ASSERT_GE(cell.x(), 0);
        ASSERT_GE(cell.y(), 0);
        TypeInCell(F->grItems, cell.x(), cell.y(), Text);
    }

    // Owns the plan behind the three row pointers below; they are valid only until the next
    // Make().
    std::unique_ptr<EcoVariant> plan;
    TExpensesItem *root = nullptr, *group = nullptr, *worker = nullptr;
};

} // namespace

TEST_F(LabourWindowTest, InMonthlyModeAQuarterlyWageIsShownAndTypedPerMonth)
{
    Make(LabourRecipe(ttQUARTER, EncodeDate(2012, 4, 1), EncodeDate(2013, 1, 1)));
    worker->RunInUpdate([&] { worker->SetCValue(1, Cur(90000)); });
    TestPromSalaryForm *form = Open();
    const QPoint wage = CellOf(form, worker, 1, 2);
    ASSERT_GE(wage.y(), 0);
    EXPECT_EQ(EditorNumber(form->grItems, wage), 90000);

    // The switch changes how the value is presented, not what is stored: 90000 for the quarter
    // reads as 90000 / 3 = 30000. The cell found before the click is still the wage cell
    // afterwards.
    QTest::mouseClick(form->sbOnMonth, Qt::LeftButton);
    ASSERT_TRUE(form->GetIsMonthSalary());
    QString caption;
    form->GetFixedRowCaption(2, caption);
    EXPECT_EQ(caption, u"Среднемесячная зарплата"_s);
    EXPECT_EQ(EditorNumber(form->grItems, wage), 30000);

    TypeInCell(form->grItems, wage.x(), wage.y(), u"40000"_s);
    // The typed monthly figure is multiplied back before it is stored: 40000 * 3 = 120000 for the
    // quarter.
    EXPECT_EQ(worker->GetCValue(1), Cur(120000));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(LabourWindowTest, AMonthlyWageRoundsHalvesToTheEvenUnit)
{
    Make(LabourRecipe(ttYEAR, EncodeDate(2013, 1, 1), EncodeDate(2014, 1, 1)));
    TestPromSalaryForm *form = Open();
    QTest::mouseClick(form->sbOnMonth, Qt::LeftButton);
    // Reflectors are numbered from the first data line, hence the fixed rows are subtracted.
    // Reading the reflector directly gives the raw amount, which the formatted cell text could
    // round away.
    TReflector *r = form->Reflectors(CellOf(form, worker, 1, 2).y() - form->grItems->FixedRows());
    // Stored in ten-thousandths, shown per month of twelve.
    for (auto [stored, shown] : {std::pair{18, 2}, {30, 2}, {42, 4}, {-18, -2}, {31, 3}}) {
        // The init capture copies the structured binding, since C++17 does not let a lambda
        // capture one by name.
        worker->RunInUpdate([&, stored = stored] { worker->SetCValue(1, Currency::FromRaw(stored)); });
        Currency value;
        r->GetData(value, 1, 2);
        // 18 / 12 = 1.5 and 42 / 12 = 3.5 go up to 2 and 4, but 30 / 12 = 2.5 goes down to 2,
        // which tells this rule from plain half-up. -18 gives -1.5 and so -2; 31 / 12 is about
        // 2.58, no half, and gives 3.
        EXPECT_EQ(value.Raw(), shown) << stored;
    }
}

TEST_F(LabourWindowTest, AtTheStartOfPlanningOnlyTheWageSinceTheYearBeganIsTyped)
{
    // A monthly plan from June: the column of the data at the start of planning is shown.
    Make(LabourRecipe(ttMONTH, EncodeDate(2012, 7, 1), EncodeDate(2013, 1, 1)));
    TestPromSalaryForm *form = Open();
    // The first column after the fixed ones is period 0, so the start data are really on show
    // before their cells are tried.
    ASSERT_EQ(form->GetDateIndex(form->grItems->FixedCols()), 0);
    const QPoint wage = CellOf(form, worker, 0, 2);
    // The fund and the number of workers at the start of planning are closed to editing; only the
    // wage, value 2, takes input.
    for (int s : {0, 1}) {
        const QPoint cell = CellOf(form, worker, 0, s);
        EXPECT_FALSE(EditorOpensIn(form->grItems, cell.x(), cell.y())) << s;
    }
    TypeInCell(form->grItems, wage.x(), wage.y(), u"150000"_s);
    EXPECT_EQ(worker->GetCValue(0), Cur(150000));

    // A plan from the start of a year has none.
    Make(LabourRecipe(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1)));
    // The new plan needs a new window. Its first period is January, nothing of the year precedes
    // it, and the first data column is period 1 straight away.
    form = Open();
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols()), 1);
}

TEST_F(LabourWindowTest, AnEditCarriesTheRecalculationToTheEndOfItsYear)
{
    struct Case {
        TTimeType Type;
        TDateTime From;
        int Edited;
        bool LaterPeriodsRecalculated;
    };
    // Monthly 2012: March (dated 1 April) carries to December (dated 1
    // January 2013); December, the period dated in January, is alone.
    // Quarterly: the first quarter carries to the fourth.
    for (const Case &c : {Case{ttMONTH, EncodeDate(2012, 2, 1), 3, true}, Case{ttMONTH, EncodeDate(2012, 2, 1), 12, false},
                          Case{ttQUARTER, EncodeDate(2012, 4, 1), 1, true}}) {
        Make(LabourRecipe(c.Type, c.From, EncodeDate(2013, 1, 1)));
        TestPromSalaryForm *form = Open();
        const int range = plan->Project->GetRange();
        // Normally the last period is watched. When the edited period is itself the last (12 of
        // 12), period 1 is watched instead, to show that an edit in December leaves the earlier
        // periods alone.
        const int later = c.Edited < range ? range : 1;
        // A value stored without its group evaluated: the group shows it only once recalculated.
        worker->RunInUpdate([&] { worker->SetSValue(later, Cur(700)); });
        // The group must still be stale here; if it already held 700, the check after the edit
        // would prove nothing.
        ASSERT_EQ(group->GetSValue(later), Currency());

        Type(form, worker, c.Edited, 1, u"2"_s);

        EXPECT_EQ(worker->GetNValue(c.Edited), Cur(2));
        // The group's fund becomes 700 only if the edit recalculated the watched period, so this
        // equality tells whether the recalculation reached it.
        EXPECT_EQ(group->GetSValue(later) == Cur(700), c.LaterPeriodsRecalculated) << c.Type << " " << c.Edited;
    }
}

TEST_F(LabourWindowTest, ARowAddedInTheOtherActivityWindowIsChargedContributions)
{
    Make(LabourRecipe(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2012, 4, 1)), 22);
    const int range = plan->Project->GetRange();
    // Fills every period, the start data at 0 included, so the charge finds the same figure
    // whichever period it reads.
    const auto constant = [&](TCustomEcoItem *Row, double Value) {
        Row->RunInUpdate([&] {
            for (int t = 0; t <= range; ++t)
                Row->SetSValue(t, Cur(Value));
        });
    };
    for (auto [ident, rate] : {std::pair{9, 22000.0}, {105, 20000.0}, {102, 3000.0}, {103, 5000.0}, {106, 10000.0}})
        constant(plan->Row<TestRateRow>(23, 6, qint16(ident)), rate);
    constant(plan->Row<TPlanEcoItem>(99, 16384, 60), 250);
    constant(plan->Row<TPlanEcoItem>(99, 16384, 61), 200);
    plan->Row<TPlanEcoItem>(23, 0, 240);
    plan->Row<TPlanEcoItem>(23, 0, 250);
    auto *form = Open<TestOtherSalaryForm>(kOtherLabourView);
    EXPECT_EQ(form->RootSt(), root);
    const QPoint cell = CellOf(form, worker, 1, 2);
    // CheckMenus() decides which commands are enabled for the given cell, so the row is made
    // current and the menus are checked before miInsert is used.
    form->grItems->SetRow(cell.y());
    form->CheckMenus(cell.x(), cell.y());
    ASSERT_TRUE(form->miInsert->isEnabled());

    // Arranged before the trigger, because trigger() does not return until the modal dialog is
    // closed.
    WhenModal<TInsertItemForm>([](TInsertItemForm *dialog) { QTest::mouseClick(ButtonIn(dialog, u"OK"_s), Qt::LeftButton); });
    form->miInsert->trigger();

    // The new row goes under the row that was current, making the former leaf its parent.
    ASSERT_EQ(worker->GetCount(), 1);
    auto *added = dynamic_cast<TCostItem *>(worker->GetChildren(0));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->EcoFlagSet(efSALARY));
    EXPECT_GE(CellOf(form, added, 1, 0).y(), 0);
    // The three values are set to agree with each other: a wage of 100 for 1 worker is a fund of
    // 100.
    added->RunInUpdate([&] {
        added->SetCValue(1, Cur(100));
        added->SetNValue(1, Cur(1));
        added->SetSValue(1, Cur(100));
    });
    // Started at the root, the calculation reaches the added row two levels below the group and
    // totals it upwards. A rate of 22000 kept x100000 is 0.22, so a fund of 100 yields 22 on both
    // the row and the root.
    root->CalcInsurance(1);
    EXPECT_EQ(KindOf(added, 1, 56), Cur(22));
    EXPECT_EQ(KindOf(root, 1, 56), Cur(22));
}

TEST_F(LabourWindowTest, TheInsuranceRatesAndNormsCommandsOpenTheirWindows)
{
    struct Case {
        TDateTime To;
        bool TaxButton;
    };
    // The plans differ only in their end: the first stops with December 2012, the second goes on
    // into January 2013, and only the second shows the insurance rates button.
    for (const Case &c : {Case{EncodeDate(2013, 1, 1), false}, Case{EncodeDate(2013, 2, 1), true}}) {
        Make(LabourRecipe(ttMONTH, EncodeDate(2012, 2, 1), c.To));
        worker->SetEcoFlags(TEcoFlags{efADDINSURANCECOSTS}, true);
        // Norms per product are kept for a row entered per unit of each product.
        auto *perUnit = Row<TVarExpenseItem>(21, 2, 302, u"Наладчики"_s, {efSALARY, efLOCALTUNING, efHASNATDATA}, group);
        TestPromSalaryForm *form = Open();
        // Init() runs while the row is entered in total, and only then is the row switched to
        // entry per unit. The assertion confirms that the switch took effect, since the norms
        // command depends on it.
        perUnit->SetInTotal(meINTOTAL);
        perUnit->Init(nullptr);
        perUnit->SetInTotal(meFORUNIT);
        ASSERT_EQ(perUnit->GetInTotal(), meFORUNIT);
        EXPECT_EQ(form->sbTax->isVisibleTo(form), c.TaxButton);
        if (!c.TaxButton)
            continue;
        ASSERT_TRUE(form->sbTax->isEnabled());
        QTest::mouseClick(form->sbTax, Qt::LeftButton);
        // The recorder counts over the whole test, so this also shows that the first plan raised
        // no message; the norms command below brings the count to 2.
        ASSERT_EQ(m_messages.Count(), 1);
        EXPECT_EQ(m_messages.Last().Text, NotImplementedMenuText());

        QPoint cell = CellOf(form, worker, 1, 1);
        // The same action is checked on two rows, and its state is refreshed only by CheckMenus(),
        // so each row is made current and checked in turn.
        form->grItems->SetRow(cell.y());
        form->CheckMenus(cell.x(), cell.y());
        EXPECT_FALSE(form->actNormative->isEnabled());
        cell = CellOf(form, perUnit, 1, 1);
        form->grItems->SetRow(cell.y());
        form->CheckMenus(cell.x(), cell.y());
        ASSERT_TRUE(form->actNormative->isEnabled());
        EXPECT_TRUE(form->miNorma->isVisible());
        form->miNorma->trigger();
        ASSERT_EQ(m_messages.Count(), 2);
        EXPECT_TRUE(m_messages.Last().Text.contains(u"77"_s)) << m_messages.Last().Text.toStdString();
    }
}

TEST_F(LabourWindowTest, ARowDraggedByItsNameMovesOnlyAmongRowsOfItsGroup)
{
    Make(LabourRecipe(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1)));
    auto *fitter = Row<TExpensesItem>(21, 2, 302, u"Слесари"_s, {efSALARY, efHASNATDATA}, group);
    auto *office = Row<TExpensesItem>(21, 6, 310, u"Управление"_s, {efSALARY, efHASNATDATA}, root);
    TestPromSalaryForm *form = Open();
    // Drags by the name cell in column 0. Both points are worked out before the press, and the
    // events go to the viewport, where a scroll area receives its mouse input. Flush() lets
    // pending work finish before the result is looked at.
    const auto drag = [&](TKvorItem *From, TKvorItem *Onto) {
        QWidget *vp = form->grItems->viewport();
        const QPoint from = form->grItems->CellRect(0, CellOf(form, From, 1, 0).y()).center();
        const QPoint to = form->grItems->CellRect(0, CellOf(form, Onto, 1, 0).y()).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        Flush();
    };

    // The target belongs to another parent, so the drop is refused and both rows keep their
    // places.
    drag(fitter, office);
    EXPECT_EQ(fitter->GetParent(), group);
    EXPECT_EQ(group->IndexOf(fitter), 1);
    EXPECT_EQ(root->IndexOf(office), 1);

    // Within the group the dragged row takes the target's place: from index 1 to 0, with the grid
    // lines following the new order.
    drag(fitter, worker);
    EXPECT_EQ(fitter->GetParent(), group);
    EXPECT_EQ(group->IndexOf(fitter), 0);
    EXPECT_LT(CellOf(form, fitter, 1, 0).y(), CellOf(form, worker, 1, 0).y());
}

TEST_F(LabourWindowTest, ChartsShowATaxRateAsAFractionAndTheMonthlyWagePerMonth)
{
    TVariantRecipe recipe = LabourRecipe(ttQUARTER, EncodeDate(2012, 4, 1), EncodeDate(2013, 1, 1));
    recipe.ScaleValue = 1000;
    Make(recipe);
    // A rate kept x100000: 20 in thousands.
    auto *levy = Row<TExpensesItem>(21, 2, 302, u"Взносы"_s, {efSALARY, efTAX, efHASNATDATA}, group);
    worker->RunInUpdate([&] { worker->SetCValue(1, Cur(90000000)); });
    levy->RunInUpdate([&] { levy->SetCValue(1, Cur(2000000000)); });
    TestPromSalaryForm *form = Open();
    // The rows a chart window hands back are marked; the window itself offers no marking.
    form->grItems->OnRowCanBeMarked = nullptr;
    for (TKvorItem *row : {static_cast<TKvorItem *>(worker), static_cast<TKvorItem *>(levy)})
        form->grItems->SetSelectedRows(CellOf(form, row, 1, 2).y(), true);
    // The list travels as a pointer in the message parameter, and the result is the number of rows
    // charted. Each call is given a fresh list.
    const auto chart = [&](TGraphicReflexList &List) {
        return int(form->Perform(VmFillGraphicList, 0, intptr_t(&List)));
    };

    // The graphic index uses the same numbering as the cells: 2 for the wage, 0 for the fund.
    form->SetGraphicIndex(2);
    TGraphicReflexList wages;
    ASSERT_EQ(chart(wages), 2);
    EXPECT_EQ(wages.Items(0)->GetDisplayValue(1), Cur(90000));
    // The wage is only scaled, 90000000 / 1000 = 90000. The tax row also loses its rate factor:
    // 2000000000 / 100000 = 20000, and / 1000 = 20.
    EXPECT_EQ(wages.Items(1)->GetDisplayValue(1), Cur(20));

    // Per month, as the grid shows it: a quarter's wage over three months.
    QTest::mouseClick(form->sbOnMonth, Qt::LeftButton);
    TGraphicReflexList monthly;
    ASSERT_EQ(chart(monthly), 2);
    EXPECT_EQ(monthly.MainName(), u"Среднемесячная зарплата"_s);
    EXPECT_EQ(monthly.Items(0)->GetDisplayValue(1), Cur(30000));

    // The wage fund is charted as stored, the tax row's too.
    levy->RunInUpdate([&] { levy->SetSValue(1, Cur(5000000)); });
    form->SetGraphicIndex(0);
    TGraphicReflexList funds;
    ASSERT_EQ(chart(funds), 2);
    // For the fund, the tax row gets the scale alone, 5000000 / 1000 = 5000, without the rate
    // factor.
    EXPECT_EQ(funds.Items(1)->GetDisplayValue(1), Cur(5000));
}

TEST_F(LabourWindowTest, InAServiceEnterpriseTheInsuranceRatesButtonTakesTheTuningButtonsPlace)
{
    // Carries the button's position from the first pass to the second, so etPRODUCTION has to come
    // before etSERVICE in the list.
    int tuningAt = -1;
    for (TCalcType kind : {etPRODUCTION, etSERVICE}) {
        TVariantRecipe recipe = LabourRecipe(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 2, 1));
        recipe.Kind = kind;
        Make(recipe);
        worker->SetEcoFlags(TEcoFlags{efADDINSURANCECOSTS}, true);
        TestPromSalaryForm *form = Open();
        ASSERT_TRUE(form->sbTax->isVisibleTo(form)) << kind;
        if (kind == etPRODUCTION) {
            ASSERT_TRUE(form->sbIndirectCostsTuning->isVisibleTo(form));
            tuningAt = form->sbIndirectCostsTuning->x();
            EXPECT_GT(form->sbTax->x(), tuningAt);
            continue;
        }
        EXPECT_FALSE(form->sbIndirectCostsTuning->isVisibleTo(form));
        // With the tuning button hidden, the rates button moves left into the place measured in
        // the production window.
        EXPECT_EQ(form->sbTax->x(), tuningAt);
        EXPECT_EQ(form->miNorma->text(), u"Расход трудовых ресурсов по видам услуг"_s);
    }
}

TEST_F(LabourWindowTest, TheExportNamesThePlanTheMonthlyWageAndTheDataAtTheStartOfPlanning)
{
    // A plan from July shows the column of the data at the start of planning.
    Make(LabourRecipe(ttMONTH, EncodeDate(2012, 7, 1), EncodeDate(2013, 1, 1)));
    TestPromSalaryForm *form = Open();
    QTest::mouseClick(form->sbOnMonth, Qt::LeftButton);
    HeaderSettingsGuard header;
    // Keeps the exported cells in memory, so their texts can be compared directly.
    RecordingSheetExporter exporter;
    ASSERT_TRUE(form->ExportToExcel(&exporter));
    ASSERT_EQ(exporter.SheetCount(), 1);
    QStringList cells;
    for (const auto &[key, cell] : exporter.SheetAt(0)->Cells)
        cells << cell.Text;
    for (const QString &text : {u"Таблица: План по трудовым ресурсам (ФОТ, численность, зарплата)"_s,
                                u"Данные на начало планирования"_s, u"Токари"_s})
        EXPECT_TRUE(cells.contains(text)) << text.toStdString() << "\n" << cells.join(u" | "_s).toStdString();
    // The cumulative wage heads the first period only; the monthly wage every other.
    EXPECT_EQ(cells.count(u"Суммарная ЗП с начала года"_s), 1);
    // One period column carries the cumulative caption, which leaves Range() - 1 for the monthly
    // one. count() compares whole texts, so the ordinary average wage caption below is counted
    // separately and must be absent in monthly mode.
    EXPECT_EQ(cells.count(u"Среднемесячная зарплата"_s), form->Range() - 1);
    EXPECT_EQ(cells.count(u"Средняя зарплата"_s), 0);
}

TEST_F(LabourWindowTest, InAReportTheRowsOfTheReportedCostsAreRenamedThroughThePlainDialog)
{
    TVariantRecipe recipe = LabourRecipe(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1));
    recipe.IsFact = true;
    // The reported costs are in family 1, and a window opened on a report has to turn to that
    // family by itself, as the next checks show.
    Make(recipe, 1);
    TestPromSalaryForm *form = Open();
    EXPECT_EQ(form->FamilyNo(), 1);
    EXPECT_EQ(form->RootSt(), root);
    EXPECT_FALSE(form->sbTax->isVisibleTo(form));
    const QPoint cell = CellOf(form, worker, 1, 0);
    ASSERT_GE(cell.y(), 0);
    form->grItems->SetRow(cell.y());
    form->CheckMenus(cell.x(), cell.y());
    ASSERT_TRUE(form->miRename->isEnabled());
    // Set up before the command runs, as the modal dialog blocks trigger() until OK is clicked.
    WhenModal<TRenameItemForm>([](TRenameItemForm *dialog) {
        RetypeText(dialog->NameEdit(), u"Фрезеровщики"_s);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    form->miRename->trigger();
    EXPECT_EQ(worker->GetName(), u"Фрезеровщики"_s);
    // No message box beyond those a test arranged for may have appeared during the renaming.
    EXPECT_EQ(m_messages.Unscripted(), 0);
}
