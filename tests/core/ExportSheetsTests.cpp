// The sheet model on an in-memory sheet: names, number formats, cells and
// ranges, borders, merges and the page set-up kept by the base sheet.
#include "common/RecordingSheets.h"
#include "core/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Drives the sheet model on sheets that keep their cells in memory, so a test can look at single
// cells after working on a whole range. Values go in through GetCellObject or through a range from
// GetRangeObject, and come back through the range or straight from the sheet's cell map.
// Rectangles are written left, top, right, bottom, while a cell is addressed row first, so {1, 2,
// 3, 2} is row 2, columns 1 to 3. Reads of a range may end in EAbort, which Aborts turns into a
// bool. Each test builds its own sheets and shares no state with the others.
TEST(SheetModel, NormalizedCaptionMakesATextASheetName)
{
    // A run of refused characters becomes one underscore and refused characters at either end
    // vanish: ": " in the first caption gives "_", its final dot gives nothing. The hyphen is
    // allowed, so " - " becomes "_-_". Names stop at 31 characters; in the last case the cut of 32
    // characters would end on the apostrophe, which goes too and leaves 30.
    const std::pair<QString, QString> cases[] = {
        {u"Итоги: 2011/2012 гг."_s, u"Итоги_2011_2012_гг"_s},
        {u"[Баланс]"_s, u"Баланс"_s},                 // brackets are refused by spreadsheets
        {u"'Отчет'"_s, u"Отчет"_s},                   // so are apostrophes at either end
        {u"_'Отчет о прибылях'!"_s, u"Отчет_о_прибылях"_s},
        {u"Доходы - прочие"_s, u"Доходы_-_прочие"_s},
        {u"План (2012)"_s, u"План_(2012)"_s},         // a closing bracket stays with its pair
        {u"Баланс (форма №1)"_s, u"Баланс_(форма_№1)"_s},
        {u"Итоги (2012))."_s, u"Итоги_(2012)"_s},
        {u"Σ №1 ¹"_s, u"Σ_№1"_s},                     // letters and digits of any script
        {u"  "_s, QString()},
        {QString(40, u'я'), QString(31, u'я')},
        {QString(30, u'я') + u"'x"_s, QString(30, u'я')},   // no apostrophe left by the cut
    };
    for (const auto &[caption, name] : cases)
        EXPECT_EQ(TCustomSheet::NormalizedCaption(caption), name) << caption.toStdString();
}

// Values written cell by cell into the rectangle's rows.
void Fill(RecordingSheet &Sheet, int Row, int Col, const QVariantList &Values)
{
    // The row is fixed and the column advances, the reverse of the order in a TxlCellRect.
    for (int i = 0; i < int(Values.size()); ++i)
        Sheet.GetCellObject(Row, Col + i)->SetAsVariant(Values[i]);
}

// Tells a silent abort from a normal return. Only EAbort is caught, so an exception of another
// kind leaves the helper and fails the test instead of passing for an abort.
bool Aborts(const std::function<void()> &Read)
{
    try {
        Read();
    } catch (const EAbort &) {
        return true;
    }
    return false;
}

TEST(SheetModel, ARangeReadAnswersTheSharedValueAndAbortsSilentlyOnADifference)
{
    // Row 1 holds two values, row 2 a single one and row 3 a mix of text and number, so each row
    // stands for one outcome of a shared read.
    RecordingSheet sheet;
    Fill(sheet, 1, 1, {1.0, 1.0, 2.0});
    Fill(sheet, 2, 1, {1.0, 1.0, 1.0});
    Fill(sheet, 3, 1, {u"a"_s, 7, u"a"_s});
    // Row 1 is 1, 1, 2: the third cell differs and there is no common answer.
    EXPECT_TRUE(Aborts([&] { sheet.GetRangeObject({1, 1, 3, 1})->GetAsFloat(); }));
    EXPECT_EQ(sheet.GetRangeObject({1, 2, 3, 2})->GetAsFloat(), 1.0);
    EXPECT_EQ(sheet.GetRangeObject({1, 2, 3, 2})->GetCellType(), ctxlVariant);
    // Differing cell types do not abort as differing values do; the answer is ctxlUnknown. The
    // same row read as text aborts on the next line.
    EXPECT_EQ(sheet.GetRangeObject({1, 3, 3, 3})->GetCellType(), ctxlUnknown);
    EXPECT_TRUE(Aborts([&] { sheet.GetRangeObject({1, 3, 3, 3})->GetAsString(); }));
    // A missing cell is skipped by every walk over a range.
    sheet.Missing = {{1, 3}};
    // Missing holds row and column, here the cell with the 2. Columns 1 and 2 of row 1 agree on
    // 1.0, and the count over three columns falls to 2.
    EXPECT_EQ(sheet.GetRangeObject({1, 1, 2, 1})->GetAsFloat(), 1.0);
    EXPECT_EQ(sheet.GetRangeObject({1, 1, 3, 1})->GetCellsCount(), 2);

    // Writes go to every cell, and the format of a float follows its precision.
    const auto all = sheet.GetRangeObject({1, 1, 3, 2});
    // The precision is set before the value; 2 gives a zero, the separator and two more zeros as
    // the format.
    all->SetPrecision(2);
    all->SetAsFloat(0.5);
    all->SetHorzAlignment(xlhaCentered);
    EXPECT_EQ(all->GetAsFloat(), 0.5);
    EXPECT_EQ(all->GetFormatString(), u"0"_s + sheet.GetDecimalSeparator() + u"00"_s);
    EXPECT_EQ(all->GetHorzAlignment(), xlhaCentered);
    // Read from the recording sheet itself, since the range can no longer reach this cell.
    EXPECT_EQ(sheet.Text(1, 3), u"2"_s) << "the missing cell keeps its value";
}

TEST(SheetModel, ARangeWithoutCellsYieldsNothingAndEveryReadAborts)
{
    // Two ways to have no cells: a sheet that yields none for a proper rectangle, and a normal
    // sheet with an inverted rectangle.
    RecordingSheet base;
    base.NoCells = true;   // as the base sheet: no cell anywhere
    RecordingSheet sheet;
    // Rows and Cols are the numbers of steps the two enumerators make, which may be above zero
    // though the range has no cells.
    struct Case {
        const char *What;
        RecordingSheet *Sheet;
        TxlCellRect Area;
        int Rows;
        int Cols;
    };
    // Rows are counted from top to bottom and columns from left to right, each on its own. {1, 3,
    // 2, 2} has its bottom above its top, so 0 rows, but still columns 1 and 2.
    const Case cases[] = {
        {"base sheet", &base, {1, 1, 3, 2}, 2, 3},
        {"bottom above top", &sheet, {1, 3, 2, 2}, 0, 2},
        {"right left of left", &sheet, {3, 1, 2, 2}, 2, 0},   // rows still walked, each without cells
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const auto range = c.Sheet->GetRangeObject(c.Area);
        EXPECT_TRUE(range->IsEmpty());
        EXPECT_EQ(range->GetCellsCount(), 0);
        int rows = 0;
        // MoveNext comes before the first element, so an enumerator over nothing ends the loop at
        // once.
        for (const auto e = range->Rows(); e->MoveNext();)
            ++rows;
        int cols = 0;
        for (const auto e = range->Columns(); e->MoveNext();)
            ++cols;
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(cols, c.Cols);
        EXPECT_TRUE(Aborts([&] { range->GetAsString(); }));
        // Unlike a range with mixed types, which answers ctxlUnknown, a range without cells has no
        // type to report and aborts.
        EXPECT_TRUE(Aborts([&] { range->GetCellType(); }));
        EXPECT_TRUE(Aborts([&] { range->GetBorderStyle(xlbTop); }));
        // Writes to an empty range are silent: no exception, and, as the check after the loop
        // shows, no cell created in the inverted cases.
        range->SetAsString(u"x"_s);
        range->SetBordersAtOnce({xlbLeft, xlbTop, xlbInsideHorz}, xllsContinuous, xlbwThin);
    }
    EXPECT_TRUE(sheet.Cells.empty());
}

TEST(SheetModel, CellsComeRowByRowAndRelativeAddressesCountFromTheCorner)
{
    RecordingSheet sheet;
    // Columns 2 to 3 of rows 3 to 4.
    const auto range = sheet.GetRangeObject({2, 3, 3, 4});
    std::vector<std::pair<int, int>> seen;
    // The enumerator hands out cells without their addresses, so each one is looked up by pointer
    // in the sheet's map to recover its row and column.
    for (const auto e = range->Cells(); e->MoveNext();)
        for (const auto &[key, cell] : sheet.Cells)
            if (&cell == e->Current())
                seen.push_back(key);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 2}, {3, 3}, {4, 2}, {4, 3}}));
    EXPECT_EQ(range->CellRel(1, 1), sheet.GetCellObject(3, 2));
    // Relative addresses start at 1: row 3 + 3 - 1 = 5 and column 2 + 5 - 1 = 6, outside the
    // range's own 2 x 2 cells.
    EXPECT_EQ(range->CellRel(3, 5), sheet.GetCellObject(5, 6)) << "not checked against the range";
    // The corners move the same way: left 2 + 2 - 1 = 3 and top 3 + 2 - 1 = 4.
    EXPECT_EQ(range->RectRel({2, 2, 3, 3})->GetContainingRect(), (TxlCellRect{3, 4, 4, 5}));
}

TEST(SheetModel, BordersOfARange)
{
    // Collects the sides set on one cell. Cell gives null for a cell that was never created, which
    // counts as no borders, so looking does not create cells.
    const auto bordered = [](RecordingSheet &Sheet, int Row, int Col) {
        std::set<TxlBorder> sides;
        if (const RecordingCell *cell = Sheet.Cell(Row, Col))
            for (int b = 0; b < 8; ++b)
                if (cell->HasBorder(TxlBorder(b)))
                    sides.insert(TxlBorder(b));
        return sides;
    };
    {
        SCOPED_TRACE("the frame of 3 x 3");
        RecordingSheet sheet;
        // A side of the rectangle is drawn only on the cells along that edge, so corners get two
        // sides, edge cells one and the middle none.
        sheet.MakeBorders({1, 1, 3, 3}, {xlbLeft, xlbTop, xlbRight, xlbBottom}, xllsContinuous, xlbwThin);
        EXPECT_EQ(bordered(sheet, 1, 1), (std::set<TxlBorder>{xlbLeft, xlbTop}));
        EXPECT_EQ(bordered(sheet, 1, 2), (std::set<TxlBorder>{xlbTop}));
        EXPECT_EQ(bordered(sheet, 3, 3), (std::set<TxlBorder>{xlbRight, xlbBottom}));
        EXPECT_TRUE(bordered(sheet, 2, 2).empty());
        // One style and one width call per side: a corner hears of two sides.
        EXPECT_EQ(sheet.Cell(1, 1)->BorderCalls.size(), 4u);
        EXPECT_EQ(sheet.Cell(1, 1)->BorderStyles[xlbTop], xllsContinuous);
        EXPECT_EQ(sheet.Cell(1, 1)->BorderWidths[xlbTop], xlbwThin);
    }
    {
        SCOPED_TRACE("inside lines of 3 rows x 2 columns");
        RecordingSheet sheet;
        // Each inner line is set on both neighbours, as the bottom of the upper cell and the top
        // of the lower one. Row 1 therefore keeps its top free and row 3 its bottom, while row 2
        // has both.
        sheet.MakeBorders({1, 1, 2, 3}, {xlbInsideHorz}, xllsDash, xlbwMedium);
        for (int col = 1; col <= 2; ++col) {
            EXPECT_EQ(bordered(sheet, 1, col), (std::set<TxlBorder>{xlbBottom}));
            EXPECT_EQ(bordered(sheet, 2, col), (std::set<TxlBorder>{xlbTop, xlbBottom}));
            EXPECT_EQ(bordered(sheet, 3, col), (std::set<TxlBorder>{xlbTop}));
        }
    }
    {
        SCOPED_TRACE("inside lines of a single cell, diagonals of a range");
        RecordingSheet sheet;
        // A single cell has no inner lines, so nothing is drawn and the cell is not even created.
        sheet.MakeBorders({2, 2, 2, 2}, {xlbInsideHorz, xlbInsideVert}, xllsContinuous, xlbwThin);
        EXPECT_TRUE(sheet.Cells.empty());
        sheet.MakeBorders({2, 3, 1, 3}, {xlbTop}, xllsContinuous, xlbwThin);   // inverted
        EXPECT_TRUE(sheet.Cells.empty());
        // Diagonals belong to every cell of the range, whereas the left side goes only to column
        // 1; hence the difference between the two cells checked next.
        sheet.GetRangeObject({1, 1, 2, 1})->SetBorderStyle({xlbDiagDn, xlbDiagUp, xlbLeft}, xllsDot);
        EXPECT_EQ(bordered(sheet, 1, 2), (std::set<TxlBorder>{xlbDiagDn, xlbDiagUp}));
        EXPECT_EQ(bordered(sheet, 1, 1), (std::set<TxlBorder>{xlbDiagDn, xlbDiagUp, xlbLeft}));
        EXPECT_EQ(sheet.Cell(1, 1)->BorderWidths[xlbLeft], xlbwNone) << "a style alone sets no width";
    }
}

TEST(SheetModel, MergedRectanglesNeverOverlapAndRedirectToTheirFirstCell)
{
    RecordingSheet sheet;
    // Row 5, columns 2 to 4; its first cell is row 5, column 2.
    const TxlCellRect merged{2, 5, 4, 5};
    sheet.MergeCells(merged, true);
    // Merging the same rectangle again adds no second entry, which the count of 2 below depends
    // on.
    sheet.MergeCells(merged, true);
    // Columns 4 to 5 of rows 4 to 6 share the cell in row 5, column 4 with the first rectangle, so
    // the merge is refused without an exception.
    sheet.MergeCells({4, 4, 5, 6}, true);   // overlaps
    sheet.MergeCells({5, 6, 4, 7}, true);   // touches it only when normalised: below, so kept
    EXPECT_EQ(sheet.MergedRects().Count(), 2);
    EXPECT_EQ(sheet.IndexOfMergedRect(merged), 0);
    // Turned round this is columns 3 to 4 of row 5, inside the existing merge.
    EXPECT_FALSE(sheet.CanMergeRect({4, 5, 3, 5})) << "normalised before the test";
    sheet.MergeCells({1, 1, 1, 2}, false);   // never merged
    EXPECT_EQ(sheet.MergedRects().Count(), 2);

    // A cell under a merge leads to the merge's top left cell. The cell one row lower lies in
    // neither merge, as the second covers columns 4 and 5 only, and leads to itself.
    EXPECT_EQ(sheet.GetActualCellObject(5, 3), sheet.GetCellObject(5, 2));
    EXPECT_EQ(sheet.GetActualCellObject(6, 3), sheet.GetCellObject(6, 3));
    // Once the merge is undone the redirection ends and column 3 answers for itself again.
    sheet.MergeCells(merged, false);
    EXPECT_EQ(sheet.GetActualCellObject(5, 3), sheet.GetCellObject(5, 3));
}

TEST(SheetModel, AnArrayIsSpreadOverTheRowsOrColumnsItFits)
{
    const QVariant three = QVariantList{u"a"_s, u"b"_s, u"c"_s};
    // Each case gives the size of the range, the value written and the value every cell must then
    // hold.
    struct Case {
        const char *What;
        int Rows;
        int Cols;
        QVariant Value;
        // The value of (row, column), both from 0.
        std::function<QVariant(int, int)> Expected;
    };
    // The bounds of both dimensions run from 1, which is why the expected values below are read at
    // 1 + r % 2 and 1 + c % 2.
    TxlVariantArray square = TxlVariantArray::TwoDim(1, 2, 1, 2);
    square.Items = {1, 2, 3, 4};
    // A length fits when the range's size is a multiple of it: 3 divides 6 rows, but neither 4
    // rows nor 5 columns. A two-dimensional array must fit both ways, so 2 x 2 on 2 x 3 is not
    // spread although its rows fit. Without a fit each cell receives the entire array.
    const Case cases[] = {
        {"3 on 3 x 4: one per row", 3, 4, three, [&](int r, int) { return three.toList()[r]; }},
        {"3 on 6 x 4: again from row 4", 6, 4, three, [&](int r, int) { return three.toList()[r % 3]; }},
        {"3 on 4 x 3: one per column", 4, 3, three, [&](int, int c) { return three.toList()[c]; }},
        {"3 on 4 x 5: no fit, each cell the whole", 4, 5, three, [&](int, int) { return three; }},
        {"2 x 2 on 4 x 4: repeated", 4, 4, QVariant::fromValue(square),
         [&](int r, int c) { return square.At(1 + r % 2, 1 + c % 2); }},
        {"2 x 2 on one cell: the whole", 1, 1, QVariant::fromValue(square),
         [&](int, int) { return QVariant::fromValue(square); }},
        {"2 x 2 on 2 x 3: no fit across", 2, 3, QVariant::fromValue(square),
         [&](int, int) { return QVariant::fromValue(square); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        RecordingSheet sheet;
        // The range starts at row 3, column 2, so an index taken from the sheet's corner rather
        // than the range's would show up as a wrong value.
        sheet.GetRangeObject({2, 3, 2 + c.Cols - 1, 3 + c.Rows - 1})->SetAsVariant(c.Value);
        EXPECT_EQ(int(sheet.Cells.size()), c.Rows * c.Cols);
        for (int r = 0; r < c.Rows; ++r)
            for (int col = 0; col < c.Cols; ++col)
                EXPECT_EQ(sheet.Cell(3 + r, 2 + col)->Value, c.Expected(r, col)) << r << "," << col;
    }
}

TEST(SheetModel, TheValueOfARangeKeepsItsSheetAddresses)
{
    RecordingSheet sheet;
    Fill(sheet, 2, 5, {1, 2, 3});
    Fill(sheet, 3, 5, {4, 5, 6});
    // The array's bounds are the sheet's rows 2 to 3 and columns 5 to 7, not 1-based sizes, so
    // At(3, 6) is the 5 written in row 3, column 6.
    const TxlVariantArray a = sheet.GetRangeObject({5, 2, 7, 3})->GetAsVariant().value<TxlVariantArray>();
    EXPECT_EQ(a.Dims, 2);
    EXPECT_EQ(std::make_pair(a.Low1, a.High1), std::make_pair(2, 3));
    EXPECT_EQ(std::make_pair(a.Low2, a.High2), std::make_pair(5, 7));
    EXPECT_EQ(a.At(3, 6), QVariant(5));
    // One cell gives its bare value rather than a 1 x 1 array.
    EXPECT_EQ(sheet.GetRangeObject({6, 3, 6, 3})->GetAsVariant(), QVariant(5));
    // Written back, the array lands where it came from.
    RecordingSheet copy;
    copy.GetRangeObject({5, 2, 7, 3})->SetAsVariant(QVariant::fromValue(a));
    EXPECT_EQ(copy.Text(3, 7), u"6"_s);
}

TEST(SheetModel, PageSetUpColumnWidthsAndClientArea)
{
    RecordingSheet sheet;
    // The margin and the gutter are kept apart, while the physical margin is their sum, 2 + 1.5 =
    // 3.5; reading the margin back must not include the gutter.
    sheet.SetLeftMargin(2);
    sheet.SetGutter(1.5);
    EXPECT_DOUBLE_EQ(sheet.GetLeftMargin(), 2);
    EXPECT_DOUBLE_EQ(sheet.PhysicalLeft, 3.5);
    EXPECT_DOUBLE_EQ(sheet.GetGutter(), 1.5);

    // The client area starts at 1 x 1 and only grows: 12 x 7 stays when 3 x 2 is reported later.
    // The sheet's exact limits are still accepted.
    EXPECT_EQ(std::make_pair(sheet.ClientHeight(), sheet.ClientWidth()), std::make_pair(1, 1));
    sheet.UpdateClientSize(12, 7);
    EXPECT_EQ(std::make_pair(sheet.ClientHeight(), sheet.ClientWidth()), std::make_pair(12, 7));
    sheet.UpdateClientSize(kMaxSheetRow + 1, kMaxSheetCol + 1);   // beyond the sheet: ignored
    sheet.UpdateClientSize(3, 2);
    EXPECT_EQ(std::make_pair(sheet.ClientHeight(), sheet.ClientWidth()), std::make_pair(12, 7));
    sheet.UpdateClientSize(kMaxSheetRow, kMaxSheetCol);
    EXPECT_EQ(std::make_pair(sheet.ClientHeight(), sheet.ClientWidth()), std::make_pair(kMaxSheetRow, kMaxSheetCol));

    // Pairs of column and width. The bounds of GetMaxColWidth work in either order and include
    // both ends; columns without a width count as 0, so 10 to 20 gives 0.
    sheet.SetContentWidths({{3, 40}, {5, 70}, {9, 20}, {300, 90}});
    EXPECT_EQ(sheet.GetMaxColWidth(9, 3), 70);
    EXPECT_EQ(sheet.GetMaxColWidth(3, 9), 70);
    EXPECT_EQ(sheet.GetMaxColWidth(10, 20), 0);
    EXPECT_EQ(sheet.GetMaxColWidthOf({3, 9, 300}), 90);
    EXPECT_EQ(sheet.GetMaxColWidthOf({}), 0);
    sheet.SetImprovedColWidth(kMaxSheetCol + 1, 5);   // no such column
    EXPECT_EQ(sheet.GetImprovedColWidth(kMaxSheetCol + 1), 0);

    EXPECT_EQ(sheet.PrecisionFormat(0), u"0"_s);
    // A precision of -1 gives three decimals.
    EXPECT_EQ(sheet.PrecisionFormat(-1), u"0"_s + sheet.GetDecimalSeparator() + u"000"_s);
}

// A back end's cell without a single event.
class BareCell final : public TxlCellObject
{
public:
    using TxlCellObject::TxlCellObject;
    // Font changes are dropped, so the cell can be built without a back end behind it.
    void SetFontBold(bool) override {}
    void SetFontSize(int) override {}
};

TEST(SheetModel, ACellAnswersItsDefaultsWithoutEventsAndItsEventsOtherwise)
{
    RecordingSheet sheet;
    // With no handler set, each getter falls back to a fixed default and the setter below has no
    // effect.
    BareCell cell(&sheet, QVariant(42));
    EXPECT_EQ(cell.Owner(), &sheet);
    EXPECT_EQ(cell.CellObject(), QVariant(42));
    EXPECT_EQ(cell.GetCellType(), ctxlUnknown);
    EXPECT_EQ(cell.GetAsVariant(), QVariant());
    EXPECT_EQ(cell.GetAsString(), QString());
    EXPECT_EQ(cell.GetAsFloat(), 0.0);
    EXPECT_EQ(cell.GetHorzAlignment(), xlhaLeft);
    EXPECT_EQ(cell.GetVertAlignment(), xlvaTop);
    EXPECT_EQ(cell.GetBorderWidths(xlbTop), xlbwNone);
    EXPECT_EQ(cell.GetBorderStyle(xlbTop), xllsNone);
    EXPECT_EQ(cell.GetFormatString(), u"General"_s);
    cell.SetAsString(u"x"_s);   // nowhere to go

    QString written;
    // The two handlers share one string, standing in for a back end's store: the setter fills it
    // and the getter hands it back through its reference parameter.
    cell.OnSetAsString = [&](TCustomSheet *Sender, TxlCellObject *Source, const QString &Value) {
        EXPECT_EQ(Sender, &sheet);
        EXPECT_EQ(Source, &cell);
        written = Value;
    };
    cell.OnGetAsString = [&](TCustomSheet *, TxlCellObject *, QString &Value) { Value = written; };
    cell.SetAsString(u"Баланс"_s);
    EXPECT_EQ(cell.GetAsString(), u"Баланс"_s);

    // The type: the event of the writer may change what is stored, that of the
    // reader only the answer.
    cell.OnSetCellType = [](TCustomSheet *, TxlCellObject *, TxlCellType &Value) { Value = ctxlString; };
    // ctxlVariant is asked for, but the handler replaces it and ctxlString is stored. The reading
    // handler then receives ctxlString and answers ctxlVariant without touching the store, as
    // shown once it is removed.
    cell.SetCellType(ctxlVariant);
    cell.OnGetCellType = [](TCustomSheet *, TxlCellObject *, TxlCellType &Value) { EXPECT_EQ(Value, ctxlString); Value = ctxlVariant; };
    EXPECT_EQ(cell.GetCellType(), ctxlVariant);
    cell.OnGetCellType = nullptr;
    EXPECT_EQ(cell.GetCellType(), ctxlString);

    // The base sheet tells no name and no used region of its own.
    RecordingSheet silent;
    // Without the handler the caption just set cannot be read back.
    silent.OnGetCaption = nullptr;
    silent.SetCaption(u"Лист"_s);
    EXPECT_EQ(silent.Caption(), QString());
    EXPECT_EQ(silent.UsedRegion(), (TxlCellRect{0, 0, 0, 0}));
}

} // namespace
