// Grid windows: rows and period captions of a primary grid window, column
// addressing and the navigator, the edit commands of the base, its minimum
// size, read-only state, disabled pictures, chart list exchange and the
// export of rows into export reflectors.
#include "GridFormTestSupport.h"

#include "views/GraphicReflectors.h"
#include "views/QivInplaceEdit.h"
#include "views/QivNavigators.h"
#include "common/FakeExportRowsOwner.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using PrimaryGridFormTest = GridFormFixture;

// Opens grid windows over a small set of test items and checks how rows, columns and commands map
// onto them. The fixture's OpenWindow takes the number of items and, optionally, of sub-columns
// per period; grid rows start after the fixed rows, and columns run period by period with the
// sub-columns inside. Tests change the project or the items, then send the window a message or
// call it directly and read the grid back. Where a test lends the project a local owner, it takes
// it back before that owner goes out of scope.
TEST_F(PrimaryGridFormTest, ShowsOneRowPerItemAndRussianPeriodCaptions)
{
    TestGridForm *form = OpenWindow(3);
    TQivDrawGrid *grid = form->grItems;
    EXPECT_EQ(grid->RowCount() - grid->FixedRows(), 3);
    // One sub-column for each of twelve months follows the fixed columns.
    EXPECT_EQ(grid->ColCount(), grid->FixedCols() + 12);
    EXPECT_EQ(form->GetItems(grid->FixedRows() + 2), m_items[2]);
    EXPECT_GE(grid->ColWidths(0), 120);
    EXPECT_EQ(form->FirstColCaption(), u"Наименование показателя"_s);

    // A fact variant: lower-case captions; the year sign keeps to its number.
    QString caption;
    form->GetColumnCaption(grid->FixedCols(), caption);
    EXPECT_EQ(caption, u"за январь 2012\u00A0г."_s);
    form->GetColumnCaption(grid->FixedCols() + 11, caption);
    EXPECT_EQ(caption, u"за декабрь 2012\u00A0г."_s);
    form->GetColumnCaption(0, caption);
    EXPECT_TRUE(caption.isEmpty());

    // Painting the whole window (header, names, values) goes through the drawing steps.
    const QImage shot = form->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

// The user widens the name column by dragging its boundary in the header: the
// column takes the width, and the next window of the kind opens with it.
TEST_F(PrimaryGridFormTest, TheNameColumnIsWidenedByDraggingAndKeepsItsWidth)
{
    TestGridForm *form = OpenWindow(2, 3);
    TQivDrawGrid *grid = form->grItems;
    // As the input windows size their columns.
    grid->SetOptions(grid->Options() + TQivGridOptions{goColSizing});
    const int before = grid->ColWidths(0);
    // The boundary lies at the right edge of the name column, pushed right by the indicator strip
    // and its one-pixel line when the strip is shown.
    const int boundary = (grid->ShowIndicator() ? grid->IndicatorWidth() + 1 : 0) + before;
    const int y = grid->HeaderHeight() / 2;
    QWidget *viewport = grid->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(boundary, y));
    // The move event is built by hand so that it reports the left button as held while naming no
    // button as its cause, which is how Qt describes a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(boundary + 60, y), viewport->mapToGlobal(QPointF(boundary + 60, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(boundary + 60, y));
    EXPECT_EQ(grid->ColWidths(0), before + 60);
    // The first window is gone before the second is made, so the width can only come from what was
    // kept outside it.
    delete form;

    TestGridForm *again = OpenWindow(0, 3);
    EXPECT_EQ(again->grItems->ColWidths(0), before + 60);
}

TEST_F(PrimaryGridFormTest, WindowWithoutRowsShowsOneBlankRaisedRow)
{
    TestGridForm *form = OpenWindow(0);
    // The body keeps one row even with no items, since a grid's fixed rows must be fewer than its
    // rows. That row has no reflector, so callers must expect null for it.
    EXPECT_EQ(form->grItems->RowCount(), form->grItems->FixedRows() + 1);
    EXPECT_EQ(form->GetRowReflector(form->grItems->FixedRows()), nullptr);
    QImage shot(form->grItems->size(), QImage::Format_ARGB32);
    form->grItems->render(&shot);
    const QRect cell = form->grItems->CellRect(1, form->grItems->FixedRows());
    ASSERT_FALSE(cell.isEmpty());
    // The middle of a data cell carries the fixed colour, which sets the blank row apart from a
    // real one.
    EXPECT_EQ(QColor(shot.pixel(cell.center())), form->grItems->FixedColor());
}

TEST_F(PrimaryGridFormTest, RowsFollowTheItemTreeAndItsFlags)
{
    // The tree is root 1 with children 2, 4, 5 and 6, and item 3 under item 2. Item 4 is deleted
    // and item 5 carries the flag that the listing is told to exclude.
    auto *root = new TypedTestItem(Family21(), 2, 1);
    auto item = [&](int Ident, TKvorItem *Parent) {
        auto *i = new TypedTestItem(Family21(), 2, qint16(Ident));
        i->SetParent(Parent);
        return i;
    };
    TypedTestItem *total = item(2, root);
    TypedTestItem *part = item(3, total);
    item(4, root)->SetFlags(kFlagDeleted, true);
    item(5, root)->SetFlags(kFlagNoSum, true);
    TypedTestItem *last = item(6, root);

    auto *form = MakeView<TestGridForm>(m_manager.get(), 600);
    auto rows = [form] {
        std::vector<TKvorItem *> shown;
        for (int i = 0; i < form->ReflexCount(); ++i)
            shown.push_back(form->Reflectors(i)->GetItem());
        // Clearing after each reading lets the next listing start from an empty window, so the
        // expected vectors hold one call's rows only.
        form->ClearReflectors();
        return shown;
    };
    // Deleted and excluded children are skipped; children of an item not
    // expanded in this kind of window are not shown.
    form->ItemsToList(root, kFlagNoSum);
    // The root is not listed itself, only what lies below it; ItemsToListX further down does list
    // its starting item.
    EXPECT_EQ(rows(), (std::vector<TKvorItem *>{total, last}));
    total->SetExpandedIn(600, true);
    form->ItemsToList(root, kFlagNoSum);
    EXPECT_EQ(rows(), (std::vector<TKvorItem *>{total, part, last}));

    // The item itself first; an expandable window follows its expanded state.
    total->SetExpandedIn(600, false);
    form->ItemsToListX(total, 0);
    // The child appears although item 2 was just collapsed: a window that is not expandable
    // ignores that state.
    EXPECT_EQ(rows(), (std::vector<TKvorItem *>{total, part}));
    form->SetExpandable(true);
    form->ItemsToListX(total, 0);
    EXPECT_EQ(form->ReflexCount(), 1);
    EXPECT_EQ(form->grItems->RowCount(), form->grItems->FixedRows() + 1);
}

TEST_F(PrimaryGridFormTest, ColumnsMapToPeriodsAndSubColumns)
{
    TestGridForm *form = OpenWindow(2, 3);
    Project()->LookUpStartIndex = 2;
    Project()->LookUpStep = 1;
    // Sent after both look-up values are set, so that the columns counted below reflect them.
    form->Perform(VmUpdateCaption, 0, 0);
    TQivDrawGrid *grid = form->grItems;
    // Starting at period 2 of 12 leaves 11 periods, each with three sub-columns: 33 columns after
    // the fixed ones.
    EXPECT_EQ(grid->ColCount(), grid->FixedCols() + 11 * 3);

    const int col = grid->FixedCols() + 7;
    EXPECT_EQ(form->GetSubColumn(col), 1);
    // Offset 7 divided by 3 gives group 2, remainder 1: the third period shown, second sub-column.
    // Adding the look-up start of 2 gives date index 4.
    EXPECT_EQ(form->GetDateIndex(col), 2 + 2);
    TClipBRecord rec;
    InitClipBRecord(rec, grid, col);
    EXPECT_EQ(form->Perform(VmGetCellInfo, kCellQueryBoth, reinterpret_cast<intptr_t>(&rec)), 0);
    EXPECT_EQ(std::make_pair(rec.I, rec.J), std::make_pair(4, 1));
    EXPECT_EQ(form->Perform(VmGetCellInfo, kCellQueryIndex, reinterpret_cast<intptr_t>(&rec)), 4);
    EXPECT_EQ(form->Perform(VmGetCellInfo, kCellQuerySubColumn, reinterpret_cast<intptr_t>(&rec)), 1);
    EXPECT_EQ(form->Perform(VmGetCellInfo, kCellQueryText, reinterpret_cast<intptr_t>(&rec)), -1);
    EXPECT_EQ(form->Perform(VmGetColCount, 0, 0), grid->ColCount());

    // Moving to the column puts the navigator on its period; the navigator moves the column back.
    grid->SetCol(col);
    // The navigator counts from the first period shown, so it holds 2 where the date index is 4.
    EXPECT_EQ(form->Navigator->LookupDateValue(), 2);
    form->Navigator->SetLookupDateValue(5);
    const int footers = form->Footers;
    form->NavigatorUserChange();
    // The navigator knows periods only, so the grid lands on the first sub-column of period 5,
    // offset 15, and the earlier sub-column 1 is not kept.
    EXPECT_EQ(grid->Col(), grid->FixedCols() + 5 * 3);
    EXPECT_EQ(form->Footers, footers + 1);
    // The same period again: no change, no footer refresh.
    form->NavigatorUserChange();
    EXPECT_EQ(form->Footers, footers + 1);

    // Hidden sub-columns live in the view parameter PAGE0.
    form->Perform(VmSetSubColumns, 0, 0b101);
    EXPECT_EQ(form->SubColsVisability(), 0b101u);
    // Set bits mark hidden sub-columns: 0b101 hides 0 and 2, which leaves one of the three.
    EXPECT_EQ(form->GetVisibleSubColCount(), 1);
    ASSERT_NE(form->VWParams()->FindParam(u"PAGE0"_s), nullptr);
}

TEST_F(PrimaryGridFormTest, ChartIndexCyclesThroughSubColumns)
{
    FakeFamily manager(nullptr, 1);
    TestGridForm *form = OpenWindow(1, 3);
    Project()->SetOwner(&manager);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        form->miChangeGraphicFactorClick();
        seen.push_back(form->GraphicIndex());
    }
    // The index starts at 0 and wraps after the last of three sub-columns, so the fourth click
    // gives 1 again.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    form->SetGraphicIndex(5);
    // An index beyond the sub-columns falls back to 0; it neither keeps the previous 1 nor stops
    // at the last one.
    EXPECT_EQ(form->GraphicIndex(), 0);
    // With a handler set, the decision is the handler's: it stores the value unchecked, so the
    // same 5 now stays.
    form->OnSetGraphicIndex = [form](QObject *Sender, int &Value) { form->SetGraphicIndexUnconditionally(Sender, Value); };
    form->SetGraphicIndex(5);
    EXPECT_EQ(form->GraphicIndex(), 5);
    // The owner is a local object, so the project must let go of it before the test returns.
    Project()->SetOwner(nullptr);
}

TEST_F(PrimaryGridFormTest, MarkedRowsGiveChartSeriesAndAChartSelectionMarksRows)
{
    FakeFamily manager(nullptr, 1);
    TestGridForm *form = OpenWindow(3);
    Project()->SetOwner(&manager);
    m_items[1]->ItemName = u"1.2 - Выручка"_s;
    form->grItems->SetShowIndicator(true);
    // Grid rows count the header: row 2 is item index 1 and row 3 is item index 2.
    form->grItems->SetSelectedRows(2, true);
    form->grItems->SetSelectedRows(3, true);
    EXPECT_EQ(form->GetMarkedRowCount(), 2);

    TGraphicReflexList list;
    // With 0 as the first argument the window fills the list from its marked rows and returns how
    // many it added.
    EXPECT_EQ(form->Perform(VmFillGraphicList, 0, reinterpret_cast<intptr_t>(&list)), 2);
    EXPECT_EQ(list.ParentViewType, 600);
    // The series name drops the leading number and dash of the item's name.
    EXPECT_EQ(list.Items(0)->Alias(), u"Выручка"_s);
    EXPECT_EQ(list.Items(0)->Reflect(), form->Row(1));
    EXPECT_EQ(list.Items(1)->GraphOwnIndex(), 2);
    EXPECT_EQ(list.RangeType, rtLookUp);

    form->DropSelections();
    EXPECT_EQ(form->GetMarkedRowCount(), 0);
    TGraphList back;
    back.Column = 0;
    back.Items.push_back({21, 2, 3, 0});
    // With 1 the exchange runs the other way: the window marks the rows named in the list and
    // returns the number found. The pointer must then be to a TGraphList, since the cast hides the
    // type.
    EXPECT_EQ(form->Perform(VmFillGraphicList, 1, reinterpret_cast<intptr_t>(&back)), 1);
    EXPECT_TRUE(form->grItems->SelectedRows(3));
    EXPECT_EQ(form->GetMarkedRowCount(), 1);
    Project()->SetOwner(nullptr);
}

TEST_F(PrimaryGridFormTest, ExportWritesRowsUnderPeriodNumbersAndFillsTheRecord)
{
    TestGridForm *form = OpenWindow(2, 2);
    // Putting the second item under the first gives it level 1, which the export turns into two
    // leading blanks in its name.
    m_items[1]->SetParent(m_items[0]);
    TExportInfoStruct info;
    InitExportInfo(info);
    form->FillExportParams(info);
    EXPECT_EQ(info.EIPeriod, 2);
    EXPECT_EQ(info.EIStdCols, 12);
    // One name column plus 12 periods of 2 sub-columns each.
    EXPECT_EQ(info.EIColCount, 1 + 24);
    EXPECT_EQ(info.EIFixedRows, 2);
    EXPECT_EQ(info.EIBodyDelta1, 0);
    EXPECT_EQ(info.EIBodyDelta2, 0);
    EXPECT_EQ(info.EIBreakAfter, 15);
    EXPECT_EQ(info.EIFirstFixedName, u"Наименование показателя"_s);
    ASSERT_TRUE(info.EIOnFillBody);

    // The master is given this layout's address, so the layout is declared first and outlives it.
    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(info.EIStdCols, info.EIPeriod, info.EIFixedCols);
    TExportMaster master(&layout);
    info.EIOnFillBody(&master);
    ASSERT_EQ(master.Count(), 2);
    TExportReflector *child = master.GetReflectors(1);
    EXPECT_EQ(child->Names(0), u"  Статья 2"_s);
    EXPECT_EQ(child->IdentNo(), 2);
    EXPECT_EQ(child->Level(), 1);
    // Period number 1 is the first look-up period (index 1): values 21, 21
    // for its sub-columns 0 (money) and 1 (quantity); types one number lower.
    EXPECT_EQ(child->Data(1, 0).ToDouble(), 21.0);
    // Values are looked up by period number, so the last period is 12 and its value 20 + 12 = 32.
    // Its type sits at 11, as the check on DataType(11, 1) shows.
    EXPECT_EQ(child->Data(12, 1).ToDouble(), 32.0);
    EXPECT_EQ(child->DataType(0, 0), dtCost);
    EXPECT_EQ(child->DataType(0, 1), dtNat);
    EXPECT_EQ(child->DataType(11, 1), dtNat);

    // A master that makes no rows stops the export.
    class NoRows : public TExportMaster
    {
    public:
        using TExportMaster::TExportMaster;
        std::unique_ptr<TExportReflector> CreateReflector() override { return nullptr; }
    } none(&layout);
    EXPECT_THROW(form->ExportRows(&none), EAssertionFailed);
    EXPECT_THROW(form->ExportReflector(&none, form->Row(0)), EAssertionFailed);
    // A null row returns quietly even with a master that makes no rows: the missing source is
    // noticed before a target is asked for.
    form->ExportReflector(&none, nullptr);
}

TEST_F(PrimaryGridFormTest, BaseCommandsMinimumSizeAndReadOnlyState)
{
    // A base window has no grid: no period index, and the commands do nothing.
    auto *bare = MakeView<TCustomGridForm>(m_manager.get(), 600);
    // Without a grid no column can be turned into a period, and -1 says so; callers must not use
    // the result as an index unchecked.
    EXPECT_EQ(bare->GetDateIndex(3), -1);
    bare->actSelectAll->trigger();
    bare->actPaste->trigger();
    EXPECT_EQ(m_messages.Count(), 0);

    TestGridForm *form = OpenWindow(2);
    form->SetMinColWidth(100);
    // The minimum width follows the column width plus 200, so 100 gives 300 and 200 gives 400; the
    // height stays at 200.
    EXPECT_EQ(form->minimumSize(), QSize(300, 200));
    form->SetMinColWidth(200);
    EXPECT_EQ(form->minimumSize(), QSize(400, 200));

    form->actSelectAll->trigger();
    // The rectangle runs left, top, right, bottom: twelve period columns and two rows, without the
    // name column or header.
    EXPECT_EQ(form->grItems->Selection(), (TGridRect{1, 1, 12, 2}));

    // The paste command is offered in editable input windows only.
    EXPECT_TRUE(form->actPaste->isVisible());
    const int footers = form->Footers;
    form->SetReadOnly(true);
    EXPECT_TRUE(form->IsReadOnly());
    EXPECT_FALSE(form->actPaste->isVisible());
    EXPECT_EQ(form->Footers, footers + 1);
    form->SetReadOnly(false);
    form->Input = false;
    // Assigning Input does not refresh the command, so its update is called by hand; SetReadOnly
    // above did this itself.
    form->UpdatePasteAction(form->actPaste);
    EXPECT_FALSE(form->actPaste->isEnabled());
    EXPECT_FALSE(form->actPaste->isVisible());

    // A paste that stores nothing announces nothing.
    form->Input = true;
    QApplication::clipboard()->setText(u"слово"_s);
    // A word is no number, so no cell takes it and the list of changes stays empty.
    form->Paste(nullptr);
    EXPECT_TRUE(form->Changes.empty());
}

TEST_F(PrimaryGridFormTest, DisabledPicturesAreGreyWithinBoundsAndTwoPictureButtonsKeepTheirs)
{
    QImage glyph(3, 1, QImage::Format_ARGB32);
    glyph.setPixel(0, 0, qRgb(0, 0, 0));
    glyph.setPixel(1, 0, qRgb(255, 255, 255));
    glyph.setPixel(2, 0, qRgb(150, 150, 120));
    const QImage grey = MakeDisabledGlyph(glyph);
    // Black is raised to the lower bound 155 and white is brought down to the upper bound 225. The
    // third pixel has unequal channels and comes out as one grey, 180 in all three.
    EXPECT_EQ(grey.pixel(0, 0), qRgb(155, 155, 155));
    EXPECT_EQ(grey.pixel(1, 0), qRgb(225, 225, 225));
    EXPECT_EQ(grey.pixel(2, 0), qRgb(180, 180, 180));

    TestGridForm *form = OpenWindow(0);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    auto *one = new QToolButton(form->pnButtons);
    one->setIcon(QIcon(red));
    auto *two = new QToolButton(form->pnButtons);
    two->setIcon(QIcon(red));
    // The property must be set before AddDisabledGlyphs runs: a button that already has two
    // pictures is passed over.
    two->setProperty("NumGlyphs", 2);
    const qint64 twoKey = two->icon().cacheKey();
    AddDisabledGlyphs(form);
    EXPECT_EQ(one->property("NumGlyphs").toInt(), 2);
    const QImage disabled = one->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    // Pure red turns into grey at the lower bound.
    EXPECT_EQ(QColor(disabled.pixel(8, 8)), QColor(155, 155, 155));
    // An unchanged cache key means that the icon was not replaced, which comparing pixels alone
    // could not prove.
    EXPECT_EQ(two->icon().cacheKey(), twoKey);
}

} // namespace

namespace {

TEST_F(PrimaryGridFormTest, EditorCommandsActOnTheActiveGridsEditor)
{
    TestGridForm *form = OpenWindow(1);
    TQivDrawGrid *grid = form->grItems;
    grid->SetOptions(grid->Options() + TQivGridOptions{goEditing});
    QString committed;
    grid->OnGetEditText = [](TQivCustomGrid *, int, int, QString &Value) { Value = u"12,5"_s; };
    // Records what the grid is handed, so that a change in the editor's text can be told from one
    // the grid has taken.
    grid->OnSetEditText = [&](TQivCustomGrid *, int, int, const QString &Value) { committed = Value; };
    grid->SetCol(2);
    grid->SetRow(1);
    // Entering editor mode loads the text from OnGetEditText, so both handlers have to be in place
    // by now.
    grid->SetEditorMode(true);
    TQivInplaceEdit *editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), u"12,5"_s);

    // Paste replaces the whole text with the clipboard's, blanks trimmed, and the grid takes it.
    QApplication::clipboard()->setText(u"  7,25 \t"_s);
    form->EditorPopupMenu->popup(QPoint(0, 0)); // refreshes the commands' state
    form->EditorPopupMenu->hide();
    EXPECT_TRUE(form->actEditorPaste->isEnabled());
    // Nothing is selected after the editor opens, so there is nothing to cut.
    EXPECT_FALSE(form->actEditorCut->isEnabled());
    form->actEditorPaste->trigger();
    EXPECT_EQ(editor->text(), u"7,25"_s);
    // The paste reaches the grid at once, without leaving the cell or closing the editor.
    EXPECT_EQ(committed, u"7,25"_s);

    form->actEditorSelectAll->trigger();
    // The menu is shown again because the commands' state is refreshed on opening. Qt ignores
    // trigger() on a disabled action, so without this the cut below would do nothing.
    form->EditorPopupMenu->popup(QPoint(0, 0));
    form->EditorPopupMenu->hide();
    ASSERT_TRUE(form->actEditorCut->isEnabled());
    form->actEditorCut->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"7,25"_s);
    EXPECT_TRUE(editor->text().isEmpty());
    form->actEditorUndo->trigger();
    EXPECT_EQ(editor->text(), u"7,25"_s);
}

} // namespace
