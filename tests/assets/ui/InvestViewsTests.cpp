// The investment windows and the sale, write-off and own-means windows on a
// small monthly plan with the program's fixed-asset and investment
// sections, driven by keys and clicks on the focused widgets.
#include "assets/AssetFixtures.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/FundsDlgs.h"
#include "assets/ui/InvestViews.h"
#include "common/ModalDrivers.h"
#include "assets/ui/OPFSaleViews.h"
#include "assets/ui/OwnMeansViews.h"
#include "assets/ui/RatesViews.h"
#include "assets/ui/WriteOffCostsViews.h"
#include "common/RecordingSheets.h"
#include "common/VariantFingerprints.h"
#include "core/PeriodCaptions.h"
#include "economics/ui/EcoWindowFixtures.h"
#include "views/GraphicReflectors.h"
#include "views/GridFormTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// A means row of the test's own that keeps its amounts by period, the start included.
class TestMeansRow : public TPlanEcoItem
{
public:
    using TPlanEcoItem::TPlanEcoItem;
    // A period that was never set has no entry and reads as zero, so a fresh row needs no filling.
    // Key 0 is the start.
    std::map<int, Currency> Values;
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    bool GetCanEdit(int, int) override { return true; }
    // Looks the period up with find rather than with the index operator, so that reading an unset
    // period does not add an empty entry to the map. Any J other than 0 reads as zero.
    void GetData(Currency &AData, int I, int J) override
    {
        const auto it = Values.find(I);
        AData = J == 0 && it != Values.end() ? it->second : Currency();
    }
    // Amounts for a J other than 0 are dropped without a word, which matches GetData: the row has
    // a single kind of amount.
    void SetData(Currency AData, int I, int J) override
    {
        if (J == 0)
            Values[I] = AData;
    }
    // Adds up T1 to T2, both ends included, by way of GetData. With 100 at the start and 150 in
    // period 2, the sum for J = 0 from 0 to 2 is 250. A T1 above T2 gives zero, and so does any
    // other J.
    Currency GetSumValue(int J, int T1, int T2) override
    {
        Currency sum;
        for (int i = T1; i <= T2; ++i) {
            Currency value;
            GetData(value, i, J);
            sum += value;
        }
        return sum;
    }
};

// A section between the fixed assets and the balance forecast, as the
// taxes are: it counts its evaluations.
class TestTaxesSpyFamily : public TTreeFamily
{
public:
    // The priority is what places the section among the others, so a test has to call SortFamilies
    // on the project after creating it. The project is handed over as the owner and the test does
    // not delete the section itself.
    explicit TestTaxesSpyFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
    {
        FIdentNo = 23;
        FPriority = 63;
    }
    // Counts from construction on. A test sets it back to zero just before the action it watches,
    // so that evaluations during the set-up do not count.
    int Evaluations = 0;
    // Counts calls and ignores the range of periods passed in: one call over twelve periods adds
    // 1.
    void Evaluate(int, int) override { ++Evaluations; }
};

// Every text of the first sheet an export wrote, joined.
QString SheetText(const RecordingSheetExporter &Exporter)
{
    // Reads a fixed block of 40 rows by 20 columns, counted from 1; text beyond it is not seen.
    // The bar between cells keeps neighbours apart: cells "50" and "0" give "50|0", which does not
    // contain "500". The callers look for substrings, so a part may also be found inside a longer
    // cell.
    QStringList cells;
    for (int r = 1; r <= 40; ++r)
        for (int c = 1; c <= 20; ++c)
            cells << Exporter.SheetAt(0)->Text(r, c);
    return cells.join(u'|');
}

// Fixture for tests that drive asset windows over one variant. The order of calls matters: Make
// builds the variant, the test adds its rows to it, Show attaches it to the windows, and OpenKind
// then opens a window whose rows are found with RowOf. Typing goes through the grid, and results
// are mostly read from the items behind it, not from the cells.
class AssetPlanWindows : public EcoWindowFixture
{
protected:
    // The views, the expand rules and the hook are registered before the base fixture sets up, the
    // asset fixture classes after it.
    void SetUp() override
    {
        RegisterAssetsViews();
        RegisterStandardExpandRules();
        InstallExpandHook();
        EcoWindowFixture::SetUp();
        RegisterAssetFixtureClasses();
    }
    // The hook is removed last, so it is still in place while the base fixture takes its windows
    // down. The variant is not released here: v is a member, so it goes when the fixture object
    // itself is destroyed, after this method.
    void TearDown() override
    {
        EcoWindowFixture::TearDown();
        RemoveExpandHook();
    }
    // Replaces any former variant, so item pointers taken from an earlier one are void after a
    // second call.
    void Make(const AssetRecipe &R = {}) { v = std::make_unique<AssetVariant>(R); }
    // The variant shown, the buildings group open in every window.
    void Show()
    {
        // Needs Make first, since v is dereferenced. RowOf finds only items that have a row in the
        // window, which is why the group is opened here before any window is.
        Attach(*v);
        for (quint16 kind : {VkInvest, VkOldInvest, VkOPFSale, VkWriteOffCostsOS})
            v->Buildings->SetExpandedIn(kind, true);
    }

    // Asks the window manager for a view of the given kind and casts the result. The cast gives
    // null if no window came back or it is of another class, so tests assert the pointer before
    // using it.
    template <class Form>
    Form *OpenKind(quint16 Kind)
    {
        auto *form = dynamic_cast<Form *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            // The window and its grid get a set size, and the flush lets the layout settle before
            // cell positions are used for clicks and typing.
            form->resize(1200, 500);
            form->grItems->resize(1100, 420);
            Flush();
        }
        return form;
    }
    // Turns an item into its grid row by comparing addresses. Reflector k stands k rows below the
    // fixed ones: with 2 fixed rows, reflector 0 is grid row 2. An item without a row gives -1,
    // which callers must rule out before passing it on. The number goes stale when rows are added
    // or removed above it.
    template <class Form>
    static int RowOf(Form *F, TKvorItem *Item)
    {
        for (int k = 0; k < F->ReflexCount(); ++k)
            if (F->Reflectors(k)->Item() == Item)
                return F->grItems->FixedRows() + k;
        return -1;
    }
    // A second supplier of an acquisition.
    TKvorItem *SecondSupplier(TNewFundsItem *Row)
    {
        TNewInvestItem *invest = v->InvestOf(Row);
        TKvorItem *first = v->SupplierOf(Row);
        // The item is created by its class name through the investment section, so a null here
        // would mean the name is not registered or names a class that is no TKvorItem.
        auto *second = dynamic_cast<TKvorItem *>(v->Invest->CreateNewKvorObject(u"TOPFSupplierItem"_s));
        TCustomerCreateStruct record;
        // The record is initialised first and only then filled, so fields not named below keep
        // their initial values.
        KvorInitCustomerCreateStruct(&record);
        record.ItemGroupNo = first->GetGroupNo();
        // Same group as the first supplier and the next number, so the two suppliers of one
        // acquisition differ in identity.
        record.ItemIdentNo = qint16(first->GetIdentNo() + 1);
        record.ItemName = u"Поставщик"_s;
        // The item receives its group, number and name before it is put under the investment row,
        // so it joins the tree already identified.
        second->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        second->SetParent(invest);
        return second;
    }

    // Charts: the rows a chart window hands back are marked (the windows offer
    // no marking of their own) and F6 steps the charted column.
    template <class Form>
    static int FillChart(Form *F, TGraphicReflexList &List)
    {
        // The list's address travels as the integer parameter of the message and the window fills
        // the caller's list during the call. The result is the number of series added. Tests pass
        // a fresh list each time, so earlier series do not mix in.
        return int(F->Perform(VmFillGraphicList, 0, intptr_t(&List)));
    }

    // Steps the charted column the given number of times and flushes once at the end. The index
    // wraps, so the result depends on where it stood before.
    template <class Form>
    static void StepChartColumn(Form *F, int Times)
    {
        // No chart window is offered, so the command is hidden and its key off:
        // the command itself is run.
        F->miChangeGraphicIndex->setVisible(true);
        // A QAction that has been disabled ignores trigger(), so without this line the steps would
        // do nothing.
        F->miChangeGraphicIndex->setEnabled(true);
        for (int k = 0; k < Times; ++k)
            F->miChangeGraphicIndex->trigger();
        Flush();
    }

    // Null until Make runs. Owns the variant and with it the items the tests hold as plain
    // pointers.
    std::unique_ptr<AssetVariant> v;
};

// Takes one row through three states: no date, a date in period 3, and, on a second row, two
// suppliers. The sheet is exported last, so it shows the typed cost and the date together.
TEST_F(AssetPlanWindows, CostsAfterTheInServicePeriodAreReadOnlyAndTwoSuppliersLockTheRow)
{
    Make();
    TNewFundsItem *machine = v->Bought(401);
    TNewFundsItem *press = v->Bought(402);
    Show();
    auto *form = OpenKind<TInvestForm>(VkInvest);
    ASSERT_NE(form, nullptr);
    ASSERT_GE(RowOf(form, machine), 0);
    const int row = RowOf(form, machine);
    // Without a date every period takes costs.
    EXPECT_TRUE(EditorOpensIn(form->grItems, CellOf(form, machine, 9, 0).x(), row));
    TypeInCell(form->grItems, CellOf(form, machine, 2, 0).x(), row, u"500"_s);
    Flush();
    // The amount typed in the asset's row is read back from its investment row, which is where the
    // window stores it.
    EXPECT_EQ(KindOf(v->InvestOf(machine), 2, 50), Cur(500));
    // The text after the check is evaluated only when the check fails, so Last() is asked for only
    // when there is a message.
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);

    // The date is set on the item itself, not through the window, which must follow it. The period
    // of the date still takes costs: with date 3, period 3 opens an editor and period 4 does not.
    v->InvestOf(machine)->SetIDate(3);
    Flush();
    EXPECT_TRUE(EditorOpensIn(form->grItems, CellOf(form, machine, 3, 1).x(), row));
    EXPECT_FALSE(EditorOpensIn(form->grItems, CellOf(form, machine, 4, 0).x(), row));

    // The press has no date, so period 2 would take a cost just as the machine's did above. Only
    // the second supplier can be what closes the cell.
    SecondSupplier(press);
    Flush();
    EXPECT_FALSE(EditorOpensIn(form->grItems, CellOf(form, press, 2, 0).x(), RowOf(form, press)));

    RecordingSheetExporter exporter;
    ASSERT_TRUE(form->ExportToExcel(&exporter));
    const QString text = SheetText(exporter);
    for (const QString &part : {u"Дата ввода в действие"_s, u"Объект 401"_s, u"500"_s})
        EXPECT_TRUE(text.contains(part)) << qPrintable(part) << " in " << qPrintable(text);
    // Read back: every row's name with its in-service date beside it, the
    // dates centred, and the footer's name below the rows.
    const RecordingSheet *sheet = exporter.SheetAt(0);
    std::map<QString, int> rowOf;
    // The cells are keyed by row and column. Column 1 holds the names, so this gives the sheet row
    // of each name, trimmed so that indentation does not matter.
    for (const auto &[key, cell] : sheet->Cells)
        if (key.second == 1)
            rowOf[cell.Text.trimmed()] = key.first;
    // The way back from grid row to reflector: the fixed rows are taken off again, the reverse of
    // RowOf.
    const QString machineName = form->Reflectors(row - form->grItems->FixedRows())->GetName().trimmed();
    ASSERT_TRUE(rowOf.count(machineName)) << qPrintable(text);
    const int at = rowOf[machineName];
    // The expected caption is built from the project's own period type and dates, so the check
    // does not depend on the wording of a month.
    const QString march = GetPeriodCaption(v->Project->GetTimeType(), false, v->Project->GetDate(3));
    EXPECT_EQ(sheet->Text(at, 2), march);
    ASSERT_NE(sheet->Cell(at, 2), nullptr);
    EXPECT_EQ(sheet->Cell(at, 2)->Alignment, xlhaCentered);
    const QString footer = form->RootReflector()->GetName().trimmed();
    ASSERT_TRUE(rowOf.count(footer)) << qPrintable(text);
    EXPECT_GT(rowOf[footer], at);
    EXPECT_FALSE(sheet->FittedCols.empty());
}

// Goes the whole way from typing to depreciation: the cost lands in the investment row, the date
// picked in the list puts the asset in service, and the asset's own row is then read for cost and
// depreciation.
TEST_F(AssetPlanWindows, ACostTypedThenADateChosenByCtrlEnterPutsTheAssetInServiceAndDepreciatesIt)
{
    Make();
    TNewFundsItem *machine = v->Bought(401, {.Rate = 2});
    Show();
    auto *form = OpenKind<TInvestForm>(VkInvest);
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, machine);
    ASSERT_GE(row, 0);
    TypeInCell(form->grItems, CellOf(form, machine, 2, 0).x(), row, u"500"_s);
    Flush();
    ASSERT_EQ(KindOf(v->InvestOf(machine), 2, 15), Cur(500));
    // Ctrl+Enter opens the list of periods over the date cell; period 2 is chosen.
    QApplication::setActiveWindow(form->window());
    form->grItems->SetRow(row);
    // Typing may leave the cell editor open. It is closed first so that Ctrl+Enter goes to the
    // grid and not to the editor.
    if (form->grItems->EditorMode())
        QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Escape);
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Return, Qt::ControlModifier);

    Flush();
    QComboBox *list = form->cbDate->Combo();
    ASSERT_TRUE(list->isVisible());
    // Entry k of the list is period k, and entry 0 is the state without a date. Two steps down
    // from the top therefore choose period 2.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    Flush();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(v->InvestOf(machine)->GetIDate(), 2);
    // The asset row follows: its cost from period 2 on, depreciated at 2 % a period.
    EXPECT_EQ(KindOf(machine, 1, 1), Currency());
    for (int p : {2, 5, 12})
        EXPECT_EQ(KindOf(machine, p, 1), Cur(500)) << p;
    // 500 at a rate of 2 per cent gives 500 * 2 / 100 = 10 in period 3, the one after the asset
    // went into service.
    EXPECT_EQ(KindOf(machine, 3, 0), Cur(10));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

// The rows of the acquisitions window are fixed assets, but what is typed in
// them is the cost of an investment row: the investments total takes it at
// once, not at the next whole recalculation.
TEST_F(AssetPlanWindows, ACostTypedInTheAcquisitionsWindowReachesTheInvestmentsTotal)
{
    Make();
    TNewFundsItem *machine = v->Bought(401, {.Rate = 2});
    Show();
    // The root row of the investment section carries its total, so it shows whether a typed cost
    // has been summed up.
    TInvestItem *total = v->Invest->Root();
    ASSERT_NE(total, nullptr);

    // An acquisition of 500 in period 2: unfinished from then on.
    auto *invest = OpenKind<TInvestForm>(VkInvest);
    ASSERT_NE(invest, nullptr);
    TypeInCell(invest->grItems, CellOf(invest, machine, 2, 0).x(), RowOf(invest, machine), u"500"_s);
    Flush();
    ASSERT_EQ(KindOf(v->InvestOf(machine), 2, 12), Cur(500));
    // No call to Evaluate stands between the typing and this check; one would bring the total up
    // to date and hide a missing update. The asset has no date, so its 500 stays unfinished
    // through the last period.
    for (int p : {2, 3, 12})
        EXPECT_EQ(KindOf(total, p, 12), Cur(500)) << "unfinished in period " << p;
}

TEST_F(AssetPlanWindows, AnAcquisitionInsertedInAGroupGetsItsInvestmentRowAndGoesWithIt)
{
    Make();
    dynamic_cast<TCustomFundsItem *>(v->Buildings)->SetOptions(TItemOptions{pioMainWork}, true);
    TNewFundsItem *machine = v->Bought(401);
    Show();
    auto *form = OpenKind<TInvestForm>(VkInvest);
    ASSERT_NE(form, nullptr);
    QString proposed;
    // The handler is set up before the key is pressed, because a modal dialog keeps the key press
    // from returning until it is closed. It notes the proposed name and accepts it unchanged, so
    // the new row can be compared with it.
    WhenModal<TInsertNewFundsDlg>([&](TInsertNewFundsDlg *d) {
        proposed = d->edName->text();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // The current row decides where the new asset goes: with the machine selected it becomes the
    // second item of the buildings group.
    form->grItems->SetRow(RowOf(form, machine));
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Insert, Qt::ControlModifier);
    Flush();
    ASSERT_EQ(v->Buildings->GetCount(), 2);
    auto *added = dynamic_cast<TNewFundsItem *>(v->Buildings->GetItems(1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), proposed);
    EXPECT_EQ(added->GetGroupNo(), kInvestGroup);
    // An asset inserted by hand needs its investment row at once, since the window keeps the costs
    // and the date there.
    ASSERT_NE(added->InvestSt(), nullptr);
    const int row = RowOf(form, added);
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->grItems->Row(), row);

    // Counted after the insertion, so the deletion below must bring it down by exactly one.
    const int rows = form->ReflexCount();
    // The answer is queued before the key, because the question is asked while the key press is
    // still being handled.
    m_messages.Answer(mrYes);
    EXPECT_TRUE(form->miDelete->isEnabled());
    QApplication::setActiveWindow(form->window());
    form->grItems->setFocus();
    // The cursor has stayed on the new row since the insertion, so that is the one deleted. The
    // pointer to it must not be used after this.
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Delete, Qt::ControlModifier);
    Flush();
    ASSERT_GT(m_messages.Count(), 0);
    EXPECT_EQ(m_messages.Last().Text, u"Удалить статью \"%1\" ?"_s.arg(proposed));
    EXPECT_EQ(v->Buildings->GetCount(), 1);
    EXPECT_EQ(form->ReflexCount(), rows - 1);
    EXPECT_GE(RowOf(form, machine), 0);
}

// An acquisition deleted under the open window as the fixed-assets section
// deletes it, its investment row first: while the asset's row still stands
// it shows no cost, takes none and opens no date list; once the asset goes
// too, the window's keys reach the other asset as before.
TEST_F(AssetPlanWindows, AnAcquisitionDeletedUnderTheWindowIsNoLongerShownOrTyped)
{
    Make();
    TNewFundsItem *machine = v->Bought(401);
    TNewFundsItem *press = v->Bought(402);
    Show();
    auto *form = OpenKind<TInvestForm>(VkInvest);
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, machine);
    ASSERT_GE(row, 0);
    TypeInCell(form->grItems, CellOf(form, machine, 2, 0).x(), row, u"500"_s);
    Flush();
    ASSERT_EQ(KindOf(v->InvestOf(machine), 2, 50), Cur(500));

    // Deleting the investment row also clears the asset's link to it, as the next check confirms.
    // From here until the asset is deleted, the window shows a row without an investment behind
    // it.
    delete v->InvestOf(machine);
    ASSERT_EQ(machine->InvestSt(), nullptr);
    // repaint() draws at once rather than queueing, so the grid has to cope with the missing
    // investment row right here.
    form->grItems->repaint();
    Currency shown;
    form->Reflectors(row - form->grItems->FixedRows())->GetData(shown, 2, 0);
    EXPECT_EQ(shown, Currency());
    // The asset never had a date, so period 3 would otherwise take a cost. The cell is closed
    // because there is no investment row to hold it.
    EXPECT_FALSE(EditorOpensIn(form->grItems, CellOf(form, machine, 3, 0).x(), row));
    QApplication::setActiveWindow(form->window());
    form->grItems->SetRow(row);
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(form->cbDate->Combo()->isVisible());

    delete machine;
    Flush();
    // RowOf compares addresses and does not look into the item, so it can still be asked about the
    // deleted one.
    EXPECT_LT(RowOf(form, machine), 0);
    // The press's row is looked up afresh, since removing the machine may have moved it.
    const int other = RowOf(form, press);
    ASSERT_GE(other, 0);
    // Moving down and up makes the grid handle its cursor over the reduced set of rows before
    // anything is typed.
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Down);
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Up);
    TypeInCell(form->grItems, CellOf(form, press, 2, 0).x(), other, u"300"_s);
    Flush();
    EXPECT_EQ(KindOf(v->InvestOf(press), 2, 50), Cur(300));
}

TEST_F(AssetPlanWindows, EscapeInTheDateListKeepsTheDateAndLeavingItAppliesTheChoice)
{
    Make();
    TNewFundsItem *work = v->Bought(501, {.Group = 0});
    // The arguments are the amount, the period and the kind: 1000 at the start, as the unfinished
    // cost that the window for the start shows.
    work->InvestSt()->SetData(Cur(1000), 0, 12);
    Show();
    auto *form = OpenKind<TIOOldInvestForm>(VkOldInvest);
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, work);
    ASSERT_GE(row, 0);
    form->grItems->SetRow(row);
    // The date stands in the first column after the fixed ones and the cost in the one after it.
    form->grItems->SetCol(form->grItems->FixedCols());
    form->grItems->setFocus();
    QTest::keyClick(form->grItems, Qt::Key_F2);
    Flush();
    QComboBox *list = form->cbDate->Combo();
    ASSERT_TRUE(list->isVisible());
    // The list must hold the focus: the keys below go to it, and losing the focus is what later
    // applies the choice.
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    // The choice has moved to period 2 by now, yet Escape closes the list without storing it and
    // the date stays 0.
    QTest::keyClick(list, Qt::Key_Escape);
    Flush();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(work->InvestSt()->GetIDate(), 0);

    // The list has to open again at the stored date, not at the choice that was abandoned. Two
    // steps from 0 give period 2; from the abandoned 2 they would give 4.
    QTest::keyClick(form->grItems, Qt::Key_F2);
    Flush();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    form->grItems->setFocus();
    Flush();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(work->InvestSt()->GetIDate(), 2);
    // A copy gives the date by its caption beside the cost.
    form->grItems->SetSelection({form->grItems->FixedCols(), row, form->grItems->FixedCols() + 1, row});
    QApplication::setActiveWindow(form->window());
    form->grItems->setFocus();
    QTest::keyClick(form->grItems, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    // The tab parts the two copied cells, so the date's caption must be the whole of the first
    // one. Period 2 is February 2012.
    EXPECT_TRUE(copied.startsWith(u"февраль 2012 г.\t"_s)) << qPrintable(copied);
    EXPECT_TRUE(copied.contains(u"1"_s));
    // The asset is in service from then on: every later period is recalculated.
    for (int p : {2, 5, 12})
        EXPECT_EQ(KindOf(work, p, 1), Cur(1000)) << p;
    EXPECT_EQ(KindOf(work, 1, 1), Currency());
}

// The list of periods over the date cell drops down at a click on its
// button, as at Alt+Down, and a click on a period in it puts the asset into
// service then once the list is left.
TEST_F(AssetPlanWindows, TheDateListDropsDownAtAClickOnItsButtonAndTakesTheClickedPeriod)
{
    Make();
    TNewFundsItem *machine = v->Bought(401, {.Rate = 2});
    Show();
    auto *form = OpenKind<TInvestForm>(VkInvest);
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, machine);
    ASSERT_GE(row, 0);
    TypeInCell(form->grItems, CellOf(form, machine, 2, 0).x(), row, u"500"_s);
    Flush();
    QApplication::setActiveWindow(form->window());
    form->grItems->SetRow(row);
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Return, Qt::ControlModifier);
    Flush();
    QComboBox *list = form->cbDate->Combo();
    ASSERT_TRUE(list->isVisible());

    // The button stands at the right end of the list's box.
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() - 4, list->height() / 2));
    Flush();
    QAbstractItemView *popup = list->view();
    ASSERT_TRUE(popup->isVisible()) << "the list did not drop down";
    // Entry 3 is period 3, as entry 0 is the state without a date.
    const QRect third = popup->visualRect(list->model()->index(3, 0));
    ASSERT_TRUE(third.isValid());
    // The list takes a click once a double click's time has passed.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // visualRect gives viewport coordinates, so the click is sent to the popup's viewport and not
    // to the view around it.
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, third.center());
    Flush();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(list->currentIndex(), 3);
    // The click has only changed the current entry. Moving the focus to the grid is what stores
    // the date.
    form->grItems->setFocus();
    Flush();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(v->InvestOf(machine)->GetIDate(), 3);
    // The cost was typed in period 2 but the asset enters service in period 3, so its own row is
    // still empty in 2 and holds the 500 from 3 on.
    EXPECT_EQ(KindOf(machine, 2, 1), Currency());
    EXPECT_EQ(KindOf(machine, 3, 1), Cur(500));
}

// The window of unfinished investments at the start takes the cost of an
// asset typed in its row, and although its rows are fixed assets the cost
// is that of the investment row: the investments total takes it at once, as
// a whole recalculation would.
TEST_F(AssetPlanWindows, ACostTypedAsUnfinishedAtTheStartReachesTheInvestmentsTotal)
{
    Make();
    TNewFundsItem *work = v->Bought(501, {.Group = 0});
    Show();
    TInvestItem *total = v->Invest->Root();
    ASSERT_NE(total, nullptr);
    auto *form = OpenKind<TIOOldInvestForm>(VkOldInvest);
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, work);
    ASSERT_GE(row, 0);
    // The cost stands one column to the right of the date, which takes the first column after the
    // fixed ones.
    TypeInCell(form->grItems, form->grItems->FixedCols() + 1, row, u"1000"_s);
    Flush();
    EXPECT_EQ(KindOf(work->InvestSt(), 0, 12), Cur(1000));
    EXPECT_EQ(KindOf(total, 0, 12), Cur(1000));
    // The state is recorded before the whole recalculation and compared after it. No difference
    // means that the typing alone had already updated everything the fingerprint covers, not just
    // the total checked above.
    const VariantFingerprint typed = FingerprintOf(v->Project);
    v->Evaluate();
    const QStringList changed = Differences(typed, FingerprintOf(v->Project));
    EXPECT_TRUE(changed.isEmpty()) << qPrintable(changed.join(u'\n'));
}

TEST_F(AssetPlanWindows, CustomsCellsNeedTheCustomsOptionAndTheVatRowIsNeverTyped)
{
    Make();
    TNewFundsItem *machine = v->Bought(401);
    Show();
    auto *supplier = dynamic_cast<TOPFSupplierItem *>(v->SupplierOf(machine));
    ASSERT_NE(supplier, nullptr);
    // The message carries the item as an integer. It is cast to TKvorObject first because a
    // pointer to a base class may differ in address from one to the derived class, and an integer
    // cannot be adjusted afterwards.
    auto *form = dynamic_cast<TInvestCustomPayForm *>(
        FormFromParam(m_manager->Perform(VmOpenZoomView, VkInvestCustomPay, reinterpret_cast<intptr_t>(
                                                                               static_cast<TKvorObject *>(supplier)))));
    ASSERT_NE(form, nullptr);
    form->resize(1200, 400);
    Flush();
    ASSERT_EQ(form->ReflexCount(), 3);
    const int col = form->grItems->FixedCols();
    const int fees = form->grItems->FixedRows();
    // The closed state is checked before the option is set, so that the open cell below can be put
    // down to the option.
    EXPECT_FALSE(EditorOpensIn(form->grItems, col, fees));
    // This is a copy: including the option changes nothing on the supplier until SetOptions hands
    // the set back.
    TItemOptions options = supplier->GetItemOptions();
    options.Include(pioCustoms);
    supplier->SetOptions(options);
    Flush();
    EXPECT_TRUE(EditorOpensIn(form->grItems, col, fees));
    // The third row stays closed even with the option that has just opened the first.
    EXPECT_FALSE(EditorOpensIn(form->grItems, col, fees + 2));
}

TEST_F(AssetPlanWindows, AnObjectAppearsInTheSaleWindowOnceForSaleAndALossShowsNoIncome)
{
    Make();
    TOldFundsItem *office = v->Old(201, {.Cost = 1000, .Wear = 200, .Rate = 1});
    Show();
    auto *form = OpenKind<TOPFSaleForm>(VkOPFSale);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(RowOf(form, office), -1);
    office->SetOptions(TItemOptions{pioForSale}, true);
    // The group is opened again and the views are told to update before the row is looked for, as
    // the object became saleable only after the window was opened.
    v->Buildings->SetExpandedIn(VkOPFSale, true);
    m_manager->Perform(VmUpdateOtherViews, 0, 0);
    Flush();
    const int row = RowOf(form, office);
    ASSERT_GE(row, 0);
    // Sold for less than what is left of its value: the footer shows no income.
    const QPoint revenue = CellOf(form, office, 3, 0);
    TypeInCell(form->grItems, revenue.x(), row, u"100"_s);
    // The value left at the start is 1000 - 200 = 800, and a few periods at a rate of 1 do not
    // bring it near 100. Selling for 100 in period 3 is therefore a loss.
    TypeInCell(form->grItems, CellOf(form, office, 3, 1).x(), row, u"1000"_s);
    Flush();
    EXPECT_EQ(KindOf(office, 3, 5), Cur(100));
    Currency income;
    form->RootReflector()->GetData(income, 3, 3);
    EXPECT_EQ(income, Currency());
    // The section keeps the negative result while the footer shows zero, so the loss is suppressed
    // in the display only and not in the data.
    Currency stored;
    v->Main->GetData(stored, 3, 60);
    EXPECT_LT(stored, Currency());
    RecordingSheetExporter exporter;
    ASSERT_TRUE(form->ExportToExcel(&exporter));
    const QString text = SheetText(exporter);
    for (const QString &part : {u"Выручка от реализации"_s, u"Объект 201 (тек.)"_s,
                                u"Доход от реализации основных средств"_s, u"100"_s})
        EXPECT_TRUE(text.contains(part)) << qPrintable(part) << " in " << qPrintable(text);
}

TEST_F(AssetPlanWindows, TheAcquisitionChartShowsOneCostColumnOrBothOfTheOneMarkedRow)
{
    Make();
    TNewFundsItem *machine = v->Bought(401);
    TNewFundsItem *press = v->Bought(402);
    Show();
    auto *form = OpenKind<TInvestForm>(VkInvest);
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, machine);
    ASSERT_GE(row, 0);
    TypeInCell(form->grItems, CellOf(form, machine, 2, 0).x(), row, u"500"_s);
    TypeInCell(form->grItems, CellOf(form, machine, 2, 1).x(), row, u"70"_s);
    // The window's handlers are taken away so that marking rows and the footer is not refused. The
    // total is marked further down, hence both.
    form->grItems->OnRowCanBeMarked = nullptr;
    form->grItems->OnFooterCanBeMarked = nullptr;
    form->grItems->SetSelectedRows(row, true);

    // One column: the acquisition's costs are its investment's.
    TGraphicReflexList costs;
    ASSERT_EQ(FillChart(form, costs), 1);
    EXPECT_EQ(costs.MainName(), u"Затраты на приобретение"_s);
    // The unit is in lower case on this chart; the sale chart gives it as the project spells it.
    EXPECT_EQ(costs.YUnits(), v->Project->DoGetScaledCurrencyName().toLower());
    EXPECT_EQ(costs.Items(0)->GetDisplayValue(2), Cur(500));

    // Past the last column: both columns of the one marked row.
    StepChartColumn(form, 2);
    // Indexes 0 and 1 are the two cost columns, and 2 stands for both together. It is offered for
    // a single marked row.
    ASSERT_EQ(form->GraphicIndex(), 2);
    TGraphicReflexList both;
    ASSERT_EQ(FillChart(form, both), 2);
    // With both columns charted, the title names the row and each series its column; with one
    // column it is the title that names the column.
    EXPECT_EQ(both.MainName(), machine->GetName());
    EXPECT_EQ(both.Items(0)->Alias(), u"Затраты на приобретение"_s);
    EXPECT_EQ(both.Items(1)->Alias(), u"Прочие затраты, увеличивающие стоимость"_s);
    EXPECT_EQ(both.Items(0)->GetDisplayValue(2), Cur(500));
    EXPECT_EQ(both.Items(1)->GetDisplayValue(2), Cur(70));

    // The total alone: one series of the window's total, untitled.
    form->grItems->SetSelectedRows(row, false);
    form->grItems->SetSelectedFooters(0, true);
    TGraphicReflexList total;
    ASSERT_EQ(FillChart(form, total), 1);
    // The footer is charted by a kind of its own, 14, and gives one series although the index
    // still stands at both columns.
    EXPECT_EQ(total.Items(0)->SelectionIndex(), 14);
    EXPECT_EQ(total.Items(0)->Alias(), form->RootReflector()->GetName());
    EXPECT_TRUE(total.MainName().isEmpty());

    // With two marked rows the step wraps past the second column.
    form->grItems->SetSelectedRows(RowOf(form, press), true);
    StepChartColumn(form, 1);
    EXPECT_EQ(form->GraphicIndex(), 0);
    // From 0 the two steps now run to 1 and back to 0. The same two steps ended at 2 while one row
    // was marked. The two marks here are the press's row and the total, since the machine's was
    // taken off above.
    StepChartColumn(form, 2);
    EXPECT_EQ(form->GraphicIndex(), 0);
}

TEST_F(AssetPlanWindows, TheSaleChartShowsTheThreeColumnsOfOneRowUntilASecondRowIsMarked)
{
    Make();
    TOldFundsItem *office = v->Old(201, {.Cost = 1000, .Wear = 200, .Rate = 1});
    TOldFundsItem *shop = v->Old(202, {.Cost = 500, .Wear = 100, .Rate = 1});
    // Both objects are put up for sale before the windows are attached, so no update of the views
    // is needed to get their rows.
    for (TOldFundsItem *row : {office, shop})
        row->SetOptions(TItemOptions{pioForSale}, true);
    Show();
    auto *form = OpenKind<TOPFSaleForm>(VkOPFSale);
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, office);
    ASSERT_GE(row, 0);
    TypeInCell(form->grItems, CellOf(form, office, 3, 0).x(), row, u"900"_s);
    TypeInCell(form->grItems, CellOf(form, office, 3, 1).x(), row, u"1000"_s);
    form->grItems->OnRowCanBeMarked = nullptr;
    form->grItems->SetSelectedRows(row, true);

    TGraphicReflexList revenue;
    ASSERT_EQ(FillChart(form, revenue), 1);
    EXPECT_EQ(revenue.MainName(), u"Выручка от реализации"_s);
    EXPECT_EQ(revenue.Items(0)->SelectionIndex(), 5);
    EXPECT_EQ(revenue.Items(0)->GetDisplayValue(3), Cur(900));

    // The three columns have indexes 0 to 2, so three steps from 0 reach 3, which stands for all
    // of them.
    StepChartColumn(form, 3);
    ASSERT_EQ(form->GraphicIndex(), 3);
    TGraphicReflexList three;
    ASSERT_EQ(FillChart(form, three), 3);
    EXPECT_EQ(three.MainName(), office->GetName());
    EXPECT_EQ(three.YUnits(), v->Project->DoGetScaledCurrencyName());
    std::vector<int> kinds;
    for (int k = 0; k < 3; ++k)
        kinds.push_back(three.Items(k)->SelectionIndex());
    // The series come in column order: revenue, original cost and the third column have the
    // consecutive kinds 5, 6 and 7.
    EXPECT_EQ(kinds, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(three.Items(1)->Alias(), u"Первоначальная стоимость"_s);
    EXPECT_EQ(three.Items(1)->GetDisplayValue(3), Cur(1000));

    // A second marked row sends the chart back to the revenue.
    form->grItems->SetSelectedRows(RowOf(form, shop), true);
    Flush();
    // Nothing has stepped the column here: marking the second row is enough to leave the view of
    // all three columns. The chart then has one series for each marked row.
    EXPECT_EQ(form->GraphicIndex(), 0);
    TGraphicReflexList rows;
    EXPECT_EQ(FillChart(form, rows), 2);
}

TEST_F(AssetPlanWindows, OnlyJanuaryAndJulyTakeWriteOffsAndTheWindowClosesWithoutTheTax)
{
    Make({.Agro = true});
    TOldFundsItem *barn = v->Old(201, {.Cost = 1200, .Rate = 1});
    Show();
    auto *form = OpenKind<TfmWriteOffCostsOS>(VkWriteOffCostsOS);
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, barn);
    ASSERT_GE(row, 0);
    // Periods are dated the day after they end: June is dated 1 July, December 1 January.
    for (int p = 1; p <= 12; ++p) {
        // Compares two truth values, so it fails both when a closed period opens and when period 6
        // or 12 does not. The second column is closed in all twelve.
        EXPECT_EQ(EditorOpensIn(form->grItems, CellOf(form, barn, p, 0).x(), row), p == 6 || p == 12) << p;
        EXPECT_FALSE(EditorOpensIn(form->grItems, CellOf(form, barn, p, 1).x(), row)) << p;
    }

    // A QPointer turns null when its widget is destroyed. The window may delete itself while
    // closing, so the plain pointer must not be used after the flush; hidden and deleted both
    // count as closed.
    QPointer<TfmWriteOffCostsOS> guard(form);
    v->Project->SetAgroWithECXN(false);
    form->Reinit();
    Flush();
    EXPECT_TRUE(!guard || !guard->isVisible());
}

TEST_F(AssetPlanWindows, TheAutomaticWriteOffRecalculatesEverySectionAfterTheFixedAssets)
{
    Make({.Agro = true});
    TOldFundsItem *barn = v->Old(201, {.Cost = 1200, .Rate = 1});
    auto *taxes = new TestTaxesSpyFamily(v->Project);
    auto *forecast = new TestSumFamily(v->Project);
    // Both sections were added after the project was built, so they have to be sorted into place
    // before the order of evaluation means anything.
    v->Project->SortFamilies();
    Show();
    auto *form = OpenKind<TfmWriteOffCostsOS>(VkWriteOffCostsOS);
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, barn);
    ASSERT_GE(row, 0);
    form->grItems->SetRow(row);
    Flush();
    // The click toggles the button, so it must start unchecked for the click to switch the
    // automatic write-off on.
    ASSERT_FALSE(form->sbAutoCalc->isChecked());
    // Attaching the variant and opening the window may already have evaluated the sections. Only
    // what the click causes is to be counted.
    taxes->Evaluations = 0;
    forecast->Evaluations = 0;
    QTest::mouseClick(form->sbAutoCalc, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(v->Main->FlagSet(kFundsAutoECXN));
    // At least one evaluation is asked for, not an exact number: reaching the later sections
    // matters, not how many passes it takes.
    EXPECT_GE(taxes->Evaluations, 1);
    EXPECT_GE(forecast->Evaluations, 1);
}

TEST_F(AssetPlanWindows, UsesAboveTheStartLeaveARedRemainderAndMarkTheSectionModified)
{
    Make();
    TKvorItem *profit = v->Row<TestMeansRow>(32, 48, 91);
    TKvorItem *depreciation = v->Row<TestMeansRow>(32, 48, 92);
    // Linking follows the creation of both rows, and the starting 100 is set before the windows
    // are attached.
    v->Link();
    profit->SetData(Cur(100), 0, 0);
    Show();
    auto *form = OpenKind<TfmOwnMeansToInvest>(VkOwnMeansToInvest);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ReflexCount(), 2);
    const int row = form->grItems->FixedRows();
    const QPoint cell = CellOf(form, profit, 2, 0);
    TypeInCell(form->grItems, cell.x(), row, u"150"_s);
    Flush();
    EXPECT_EQ(KindOf(profit, 2, 0), Cur(150));
    EXPECT_TRUE(v->Project->DoGetDirty());
    TReflector *r = form->Reflectors(0);
    Currency rest;
    // The column after the last period holds the remainder, and column 0 the sum at the start.
    r->GetData(rest, v->Project->GetRange() + 1, 0);
    // 100 at the start less the 150 used in period 2 leaves -50.
    EXPECT_EQ(rest, Cur(-50));
    // A TColor keeps red in its lowest byte, so 0x0000FF is pure red, given to the negative
    // remainder. The sum at the start has a colour of its own.
    EXPECT_EQ(r->Colors(v->Project->GetRange() + 1, 0), TColor(0x0000FF));
    EXPECT_EQ(r->Colors(0, 0), TColor(0x808000));
    RecordingSheetExporter exporter;
    ASSERT_TRUE(form->ExportToExcel(&exporter));
    const QString text = SheetText(exporter);
    for (const QString &part : {u"Сумма на начало"_s, u"Остаток суммы"_s, u"100"_s, u"-50"_s, u"150"_s})
        EXPECT_TRUE(text.contains(part)) << qPrintable(part) << " in " << qPrintable(text);

    auto *start = OpenKind<TfmOwnMeans>(VkOwnMeans);
    ASSERT_NE(start, nullptr);
    // The first window has already marked the project as modified. The flag is cleared so that the
    // check below proves the typing in the second window sets it too.
    v->Project->DoSetDirty(false);
    TypeInCell(start->grItems, 1, RowOf(start, depreciation), u"70"_s);
    Flush();
    EXPECT_EQ(KindOf(depreciation, 0, 0), Cur(70));
    EXPECT_TRUE(v->Project->DoGetDirty());
}

} // namespace
