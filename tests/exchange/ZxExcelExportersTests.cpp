// The file back end of spreadsheet exports: what cells store, merges, column
// fitting, and writing the workbook (cancelled, failed, read back by openpyxl).
#include "exchange/ZxExcelExporters.h"

#include "common/FailingDisks.h"
#include "common/LibreOfficeSheets.h"
#include "common/ScriptedMessageService.h"
#include "common/XlsxReadBack.h"
#include "common/ZxSeamsGuards.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A connected exporter with its current sheet and cells cast to the Zx types, which the tests need
// for members such as Worksheet() and Style(). The sheet pointer is taken after Connect, and the
// fixture doesn't delete it. Each test makes its own fixture, so no style or cell passes from one
// to another.
struct Fixture {
    TZxExcelExporter exporter;
    TZxSheet *sheet = nullptr;
    Fixture()
    {
        exporter.Connect();
        exporter.SetFileName(QString());
        sheet = static_cast<TZxSheet *>(exporter.CurrentSheet());
    }
    // Takes the row first, counted from 1. Rectangles in these tests go the other way round: left
    // column, top row, right column, bottom row, so {1, 1, 3, 2} is columns 1 to 3 of rows 1 and
    // 2.
    TZxCell *Cell(int Row, int Col) { return static_cast<TZxCell *>(sheet->GetCellObject(Row, Col)); }
};

TEST(ZxCells, AFloatGetsTheFormatOfItsPrecision)
{
    const struct {
        int precision;
        const char16_t *format;
    } cases[] = {{2, u"0.00"}, {-1, u"0.000"}, {0, u"0"}};
    // A precision of 2 gives two decimals and 0 a whole number, while -1 gives three decimals. A
    // new fixture per case keeps the format of the case before out of the result.
    for (const auto &c : cases) {
        Fixture f;
        TZxCell *cell = f.Cell(2, 3);
        cell->SetPrecision(c.precision);
        cell->SetAsFloat(1.5);
        EXPECT_EQ(cell->GetFormatString(), QString::fromUtf16(c.format)) << c.precision;
        EXPECT_EQ(cell->GetAsFloat(), 1.5);
        EXPECT_EQ(cell->GetCellType(), ctxlVariant);
    }
}

TEST(ZxCells, TextsTurnWrapOnForLineBreaksAndDatesAndMoneyGoAsText)
{
    Fixture f;
    TZxCell *plain = f.Cell(1, 1);
    plain->SetAsString(u"Выручка"_s);
    EXPECT_EQ(plain->GetFormatString(), u"@");
    EXPECT_FALSE(plain->GetWordWrap());

    TZxCell *broken = f.Cell(1, 2);
    // Nobody asks for wrap here: the line break in the text turns it on, since without wrap the
    // two lines would show as one.
    broken->SetAsString(u"Выручка\nза год"_s);
    EXPECT_EQ(broken->GetFormatString(), u"@");
    EXPECT_TRUE(broken->GetWordWrap());
    EXPECT_EQ(broken->GetCellType(), ctxlString);

    TZxCell *date = f.Cell(2, 1);
    // A date goes into the cell as text, so its type is that of a string, unlike the integer
    // below, which stays a number and takes the format "0".
    date->SetAsVariant(QDate(2012, 3, 31));
    EXPECT_EQ(date->GetCellType(), ctxlString);
    TZxCell *whole = f.Cell(2, 2);
    whole->SetAsVariant(7);
    EXPECT_EQ(whole->GetCellType(), ctxlVariant);
    EXPECT_EQ(whole->GetFormatString(), u"0");

    // A cell written again answers its last value only.
    whole->SetAsString(u"семь"_s);
    EXPECT_EQ(whole->GetAsString(), u"семь");
    // Reading a number as text gives "." as the decimal sign, and the text written before it
    // leaves no trace in either answer.
    whole->SetAsFloat(7.25);
    EXPECT_EQ(whole->GetAsString(), u"7.25");
    EXPECT_EQ(whole->GetAsVariant(), QVariant(7.25));
}

TEST(ZxCells, EqualStylesShareOneTableEntryAndProxiesAreUnique)
{
    Fixture f;
    const int before = f.exporter.Workbook().StyleCount();
    // Each cell goes through two styles, bold and then bold with two borders. Shared entries make
    // that at most two new ones for all 50 cells; an entry per change would make up to 100.
    for (int col = 1; col <= 50; ++col) {
        f.Cell(1, col)->SetFontBold(true);
        f.Cell(1, col)->SetBorderStyle({xlbLeft, xlbBottom}, xllsContinuous);
    }
    EXPECT_LE(f.exporter.Workbook().StyleCount(), before + 2);
    // The pointers themselves are compared: asking twice for a cell must give one object, so that
    // a caller may keep it while others ask for the same cell.
    EXPECT_EQ(f.sheet->GetCellObject(1, 7), f.sheet->GetCellObject(1, 7));
    // Drawing a continuous line without naming a width gives a thin one, and a side that wasn't
    // drawn answers none.
    EXPECT_EQ(f.Cell(1, 7)->GetBorderWidths(xlbBottom), xlbwThin);
    EXPECT_EQ(f.Cell(1, 7)->GetBorderWidths(xlbTop), xlbwNone);
}

TEST(ZxCells, ATextReadsAsTheNumberItSpellsAndOtherReadsRaiseTheirMessages)
{
    Fixture f;
    TZxCell *cell = f.Cell(1, 1);
    EXPECT_EQ(cell->GetAsFloat(), 0);   // blank
    // A blank before the number doesn't stop the text from being read as one.
    cell->SetAsString(u" 1.5"_s);
    EXPECT_EQ(cell->GetAsFloat(), 1.5);
    // Runs one read and returns the message it raised. Another type of exception isn't caught and
    // fails the test, and a read that raises nothing gives a text that matches none of the
    // expected messages.
    const auto raised = [](const std::function<void()> &Read) {
        try {
            Read();
        } catch (const EZxExcelExport &e) {
            return e.Message();
        }
        return u"nothing raised"_s;
    };
    cell->SetAsString(u"итог"_s);
    EXPECT_EQ(raised([&] { cell->GetAsFloat(); }),
              u"Bad value reading from cell:  \"итог\"\r\nEConvertError: 'итог' is not a valid floating point value");
    // The cast makes a border value outside the named ones; the answer is an error and not a
    // default width.
    EXPECT_EQ(raised([&] { cell->GetBorderStyle(TxlBorder(9)); }), u"не бывает границы типа 9");
    EXPECT_EQ(cell->GetBorderWidths(xlbInsideHorz), xlbwNone);   // inside lines belong to ranges
}

// Style changes are remembered per starting style and change; cells edited in
// many orders must still end with exactly the style their edits make.
TEST(ZxCells, EveryOrderOfStyleChangesGivesTheStyleTheChangesMake)
{
    // Each entry makes one change twice: through the cell object and on a plain style. The pairs
    // also fix the rules of the setters. InsertIndent adds, so 1 and then 2 give 3. A medium width
    // changes the weight and leaves the line style alone, so it may come before or after the
    // style. A width of none removes the line. A new setter of the cell's style needs an entry
    // here.
    const struct {
        std::function<void(IxlCellObject *)> onCell;
        std::function<void(TZxStyle &)> onStyle;
    } changes[] = {
        {[](IxlCellObject *c) { c->SetFontBold(true); }, [](TZxStyle &s) { s.Bold = true; }},
        {[](IxlCellObject *c) { c->SetFontBold(false); }, [](TZxStyle &s) { s.Bold = false; }},
        {[](IxlCellObject *c) { c->SetFontSize(12); }, [](TZxStyle &s) { s.FontSize = 12; }},
        {[](IxlCellObject *c) { c->SetHorzAlignment(xlhaCentered); }, [](TZxStyle &s) { s.HorzAlignment = xlhaCentered; }},
        {[](IxlCellObject *c) { c->SetVertAlignment(xlvaTop); }, [](TZxStyle &s) { s.VertAlignment = xlvaTop; }},
        {[](IxlCellObject *c) { c->SetWordWrap(true); }, [](TZxStyle &s) { s.WrapText = true; }},
        {[](IxlCellObject *c) { c->SetOrientation(90); }, [](TZxStyle &s) { s.Rotation = 90; }},
        {[](IxlCellObject *c) { c->InsertIndent(1); }, [](TZxStyle &s) { s.Indent += 1; }},
        {[](IxlCellObject *c) { c->InsertIndent(2); }, [](TZxStyle &s) { s.Indent += 2; }},
        {[](IxlCellObject *c) { c->SetFormatString(u"0.00"_s); }, [](TZxStyle &s) { s.NumberFormat = u"0.00"_s; }},
        {[](IxlCellObject *c) { c->SetFormatString(u"@"_s); }, [](TZxStyle &s) { s.NumberFormat = u"@"_s; }},
        {[](IxlCellObject *c) { c->SetBorderStyle({xlbLeft, xlbTop}, xllsContinuous); },
         [](TZxStyle &s) { s.Borders[zbLeft].LineStyle = s.Borders[zbTop].LineStyle = xllsContinuous; }},
        {[](IxlCellObject *c) { c->SetBorderStyle({xlbLeft}, xllsDash); },
         [](TZxStyle &s) { s.Borders[zbLeft].LineStyle = xllsDash; }},
        {[](IxlCellObject *c) { c->SetBorderWidths({xlbLeft}, xlbwMedium); },
         [](TZxStyle &s) { s.Borders[zbLeft].Weight = 2; }},
        {[](IxlCellObject *c) { c->SetBorderWidths({xlbTop}, xlbwMedium); },
         [](TZxStyle &s) { s.Borders[zbTop].Weight = 2; }},
        {[](IxlCellObject *c) { c->SetBorderStyle({xlbTop}, xllsDash); },
         [](TZxStyle &s) { s.Borders[zbTop].LineStyle = xllsDash; }},
        {[](IxlCellObject *c) { c->SetBorderWidths({xlbTop}, xlbwNone); },
         [](TZxStyle &s) { s.Borders[zbTop].LineStyle = xllsNone; }},
    };
    const int n = int(std::size(changes));
    // One workbook for all 200 cells, so that later cells meet the style changes that earlier ones
    // made the workbook remember.
    Fixture f;
    for (int cell = 0; cell < 200; ++cell) {
        TZxStyle expected;
        // A different stride and start per cell walks the changes in many orders.
        const int stride = 1 + cell % 7, start = cell % n;
        for (int step = 0; step < 6; ++step) {
            const auto &change = changes[(start + step * stride) % n];
            change.onCell(f.Cell(1 + cell, 1));
            change.onStyle(expected);
        }
        // The whole style is compared, not its number in the table, so a change that leads to a
        // wrong remembered entry shows here even if the numbers look plausible.
        ASSERT_TRUE(f.Cell(1 + cell, 1)->Style() == expected) << "cell " << cell;
    }
}

// The sheet draws a frame's lines on its worksheet's cells directly; the
// cells, the client area and the workbook's table of styles (its order too,
// which the XML 2003 writer numbers its styles by) come out as the same lines
// drawn through the cell objects one by one.
TEST(ZxSheets, BordersDrawnOnTheWorksheetEqualBordersDrawnThroughTheCells)
{
    // The order counts, as later calls meet the lines of earlier ones: the first two draw the top
    // of row 2 in two steps, style and then width, and the sixth takes that same line off again.
    const struct {
        TxlCellRect rect;
        TxlBorders sides;
        bool style, width;
        TxlLineStyle line;
        TxlBorderWidth weight;
    } calls[] = {
        {{1, 2, 5, 2}, {xlbTop}, true, false, xllsContinuous, xlbwNone},
        {{1, 2, 5, 2}, {xlbTop}, false, true, xllsNone, xlbwThin},
        {{3, 1, 3, 6}, {xlbLeft}, true, true, xllsDash, xlbwMedium},
        {{2, 3, 4, 4}, {xlbDiagDn, xlbDiagUp}, true, true, xllsDouble, xlbwThick},
        {{0, 5, 7, 7}, {xlbBottom, xlbRight}, true, true, xllsContinuous, xlbwThin},   // column 0 is no cell
        {{1, 2, 5, 2}, {xlbTop}, false, true, xllsNone, xlbwNone},                    // removes the line
        {{4, 4, 2, 2}, {xlbTop}, true, true, xllsContinuous, xlbwThin},               // inverted: nothing
    };
    Fixture direct, throughCells;
    // Both fixtures get the same cells in the same order, as the order in which styles are first
    // used decides their numbers, and those are compared below.
    for (Fixture *f : {&direct, &throughCells}) {
        // Cells of their own styles, and some never made, under the lines.
        f->Cell(2, 2)->SetFontBold(true);
        f->Cell(3, 3)->SetAsFloat(1.5);
        f->Cell(3, 3)->SetFormatString(u"0.00"_s);
        f->Cell(4, 1)->SetWordWrap(true);
    }
    for (const auto &c : calls) {
        direct.sheet->SetCellBorders(c.rect, c.sides, c.style, c.width, c.line, c.weight);
        // The qualified name calls the base class's version, which draws through the cell objects,
        // even though the object is a TZxSheet. A plain call, as on the line above, reaches the
        // sheet's own version.
        throughCells.sheet->TCustomSheet::SetCellBorders(c.rect, c.sides, c.style, c.width, c.line, c.weight);
    }
    const TZxWorkbook &a = direct.exporter.Workbook(), &b = throughCells.exporter.Workbook();
    // The loop indexes both tables by one count, so a difference in size has to stop the test.
    ASSERT_EQ(a.StyleCount(), b.StyleCount());
    for (int s = 0; s < a.StyleCount(); ++s)
        EXPECT_TRUE(a.Style(s) == b.Style(s)) << "style " << s;
    // Besides position and style number, this compares which cells exist at all: a cell made under
    // a line by one way only, or visited in another order, makes the lists differ.
    std::vector<std::tuple<int, int, int>> cellsA, cellsB;
    a.Sheet(0).ForEachCell([&](int Col, int Row, const TZxCellData &Cell) { cellsA.emplace_back(Row, Col, Cell.Style); });
    b.Sheet(0).ForEachCell([&](int Col, int Row, const TZxCellData &Cell) { cellsB.emplace_back(Row, Col, Cell.Style); });
    EXPECT_EQ(cellsA, cellsB);
    EXPECT_EQ(direct.sheet->ClientWidth(), throughCells.sheet->ClientWidth());
    EXPECT_EQ(direct.sheet->ClientHeight(), throughCells.sheet->ClientHeight());
    // Row 7 comes from the fifth call, whose rectangle ends there; the inverted rectangle adds
    // nothing. This keeps the comparison above from passing with two heights that are equally
    // wrong.
    EXPECT_EQ(direct.sheet->ClientHeight(), 7);
}

TEST(ZxSheets, MergesAnswerTheWorkbookModelsRefusalsWithZeroBasedCoordinates)
{
    Fixture f;
    f.sheet->MergeCells({2, 2, 2, 2}, true);   // one cell: nothing
    EXPECT_EQ(f.sheet->MergedRects().Count(), 0);
    f.sheet->MergeCells({1, 1, 3, 2}, true);
    EXPECT_EQ(f.sheet->MergedRects().Count(), 1);
    try {
        // Columns 2 to 4 of rows 2 and 3 share cells with the merged columns 1 to 3 of rows 1 and
        // 2. The message gives rows before columns and counts from 0, so column 4 and row 3 appear
        // as C:3 and R:2.
        f.sheet->MergeCells({2, 2, 4, 3}, true);
        FAIL() << "an overlap is refused";
    } catch (const EZxExcelExport &e) {
        EXPECT_EQ(e.Message(), u"Error (2)  merging cells [R:1, C:1 - R:2, C:3]");
    }
    try {
        f.sheet->MergeCells({5, 5, 6, 6}, false);
        FAIL() << "an area that is not merged cannot be unmerged";
    } catch (const EZxExcelExport &e) {
        EXPECT_EQ(e.Message(), u"Error (-1) un merging cells [R:4, C:4 - R:5, C:5]");
    }
    // Corners in the wrong order are put right before the area is looked up, so {3, 2, 1, 1} finds
    // the merge made as {1, 1, 3, 2}.
    f.sheet->MergeCells({3, 2, 1, 1}, false);   // the same area, given inverted
    EXPECT_EQ(f.sheet->MergedRects().Count(), 0);
}

TEST(ZxSheets, ColumnFittingKeepsEmptyFirstColumnsAndGivesOthersAMinimum)
{
    ZxSeamsGuard guard;
    // A fixed 10 pixels per character takes the fonts of the machine out of the expected widths.
    ZxExportSeams().TextWidth = [](const QString &Text, const TZxStyle &) { return 10.0 * Text.size(); };
    Fixture f;
    // Columns 1 to 3 hold nothing and keep the default width, while the empty column 4 below gets
    // the minimum of 16. The position decides, not the content.
    f.sheet->AutoFitCol({1, 1, 3, 5});
    for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(f.sheet->GetColWidth(col), kZxDefaultColWidth) << col;
    f.sheet->AutoFitCol({4, 1, 4, 5});
    EXPECT_EQ(f.sheet->GetColWidth(4), 16);

    f.Cell(2, 1)->SetAsString(u"Итого"_s);
    f.Cell(3, 1)->SetAsString(u"Нераспределенная прибыль отчетного года"_s);
    f.Cell(3, 1)->SetWordWrap(true);   // a wrapped long text counts by its longest word
    f.Cell(2, 5)->SetFormatString(u"0%"_s);
    f.Cell(2, 5)->SetAsFloat(0.5);
    f.Cell(2, 5)->SetFormatString(u"0%"_s);
    f.sheet->AutoFitCol({1, 1, 1, 5});
    // The longest word of the wrapped text has 16 letters, 160 pixels, and outweighs the 50 of
    // "Итого"; with the 24 added the column is 184 wide. Unwrapped, the whole text would have
    // counted.
    EXPECT_EQ(f.sheet->GetColWidth(1), 10 * int(u"Нераспределенная"_s.size()) + 24);
    f.sheet->AutoFitCol({5, 1, 5, 5});
    // The width follows the text shown, not the number stored: 0.5 in "0%" shows as three
    // characters, 30 pixels, and makes 46 in all. GetImprovedColWidth gives the same 46.
    EXPECT_EQ(f.sheet->GetColWidth(5), 10 * 3 + 12 + 4);   // "50%"
    EXPECT_EQ(f.sheet->GetImprovedColWidth(5), 46);
}

TEST(ZxSheets, ColumnFittingFindsTheWidestTextOfEveryFormatWithoutMeasuringEachNumber)
{
    ZxSeamsGuard guard;
    ZxExportSeams().TextWidth = [](const QString &Text, const TZxStyle &) { return 10.0 * Text.size(); };
    Fixture f;
    // Positive, negative and zero values have a section each, of different length, so the largest
    // number in a column needn't be its widest text. The zero shows as parentheses round a
    // no-break space.
    const QString costs = u"(#,##0.00);#,##0.00;(\u00A0)"_s;
    // The values sit where a guess from size goes wrong. 999.999 with two decimals rounds up to
    // 1000.00 and gains a digit, as 99999999.9 does with none. 1e-120 needs three digits of
    // exponent. A minus sign can make a small negative number wider than a larger positive one.
    const struct {
        QString format;
        double value;
    } cells[] = {
        {costs, 12.5},         {costs, -99999.25},   {costs, 0},              {costs, 999.999},
        {u"0.0"_s, -7},        {u"0.0"_s, 5},        {u"0.0"_s, -1234.5},     {u"0.00E+00"_s, 1e-120},
        {u"0.00E+00"_s, 5e3},  {u"0\"руб.\""_s, 3}, {u"0%"_s, 0.015},         {u"0%"_s, -20},
        {u"#,##0"_s, 99999999.9}, {u"#,##0"_s, 100}, {u"#,##0;(#,##0)"_s, -2e9}, {u"#,##0;(#,##0)"_s, 3e9},
    };
    int row = 1;
    for (const auto &c : cells) {
        f.Cell(row, 2)->SetFormatString(c.format);
        f.Cell(row, 2)->SetAsFloat(c.value);
        ++row;
    }
    f.Cell(row, 2)->SetAsString(u"Итого"_s);
    // Every cell measured one by one gives the same widest text.
    for (int last = 1; last <= row; ++last) {
        // The plain maximum over the cells is the reference for the quicker ColumnTextWidth; the
        // two must agree exactly, not just closely.
        double widest = 0;
        for (int r = 1; r <= last; ++r)
            widest = std::max(widest, f.sheet->CellTextWidth(r, 2));
        EXPECT_EQ(f.sheet->ColumnTextWidth(2, 1, last), widest) << "rows 1 to " << last;
    }
}

TEST(ZxSheets, NumberSectionsGiveTheTextASpreadsheetShows)
{
    // A minus sign goes before the whole section, ahead of its opening parenthesis. The rounding
    // works on the stored double: 0.25 is exact and goes up to 0.3, while 0.15 is stored slightly
    // below 0.15 and goes down to 0.1. -0.01 keeps its sign when it rounds to zero, but a negative
    // zero shows none. 1e20 is beyond a 64-bit integer, so the digits can't be taken through one.
    const struct {
        const char16_t *section;
        double value;
        const char16_t *text;
    } cases[] = {
        {u"0%", 0.5, u"50%"},
        {u"0", 2.6, u"3"},
        {u"0.000", 2, u"2.000"},
        {u"(0.00)", -1.5, u"-(1.50)"},
        {u"#,##0.00", 1234567.891, u",,1234567.90"},
        // One decimal rounded half away from zero on the exact value, as the
        // width of a column is worked out from it.
        {u"0.0", 0.25, u"0.3"},
        {u"0.0", -1.25, u"-1.3"},
        {u"0.0", 0.15, u"0.1"},
        {u"0.0", -0.01, u"-0.0"},
        {u"0.0", -0.0, u"0.0"},
        {u"0.0", 1e20, u"100000000000000000000.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatNumberSection(QString::fromUtf16(c.section), c.value), QString::fromUtf16(c.text))
            << QString::fromUtf16(c.section).toStdString();
    // Infinity has no digits to lay out and gives a fixed error text in place of a number.
    EXPECT_EQ(FormatNumberSection(u"0.00"_s, qInf()), u"ОШИБКА !!!");
}

TEST(ZxSheets, MarginsAreWholeMillimetresRoundedToEvenWithTheGutterOnTheLeft)
{
    Fixture f;
    // 1.25 cm is 12.5 mm, a tie that goes to the even 12; rounding halves up would give 13.
    f.sheet->SetTopMargin(1.25);
    EXPECT_EQ(f.sheet->Worksheet().TopMargin, 12);
    f.sheet->SetGutter(1.5);
    // The worksheet holds the sum, 1.5 + 2 = 3.5 cm or 35 mm, while GetLeftMargin answers the 2
    // without the gutter. Code that reads the margin and sets it again therefore doesn't add the
    // gutter twice.
    f.sheet->SetLeftMargin(2);
    EXPECT_EQ(f.sheet->Worksheet().LeftMargin, 35);
    EXPECT_DOUBLE_EQ(f.sheet->GetLeftMargin(), 2);
    // A last row before the first one switches the repeated rows off instead of being swapped.
    f.sheet->SetPrintTitleRows(3, 2);
    EXPECT_FALSE(f.sheet->Worksheet().RepeatRows.Active);
}

// ---- writing the file --------------------------------------------------------------

TEST(ZxWriting, ACancelledDialogWritesNothing)
{
    ZxSeamsGuard guard;
    QTemporaryDir folder;
    int asked = 0;
    // No choice stands for a cancelled dialog. Disconnect then returns false, as it does for a
    // failed save, but shows no message: a cancel is the user's decision and not an error.
    ZxExportSeams().AskSaveFile = [&](const QString &, int) -> std::optional<TZxSaveChoice> {
        ++asked;
        return std::nullopt;
    };
    ScriptedMessageService messages;
    Fixture f;
    f.Cell(1, 1)->SetAsString(u"x"_s);
    EXPECT_FALSE(f.exporter.Disconnect());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(ZxWriting, AFailedSaveIsReportedAndKeepsThePreviousFile)
{
    ZxSeamsGuard guard;
    QTemporaryDir folder;
    const QString target = folder.filePath(u"Отчет.xlsx"_s);
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    // The answer pairs the file name with the number of the chosen file type: 1 gives an xlsx
    // workbook, and 2, in a later test, the XML 2003 one.
    ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
    int opened = 0;
    ZxExportSeams().OpenFile = [&](const QString &) { return ++opened, true; };
    ScriptedMessageService messages;
    Fixture f;
    f.Cell(1, 1)->SetAsFloat(1);
    // SetCaption passes the brackets on, while NameSheet replaces characters that a sheet name
    // can't have. Going through NameSheet would make the save succeed and leave nothing to test.
    f.sheet->SetCaption(u"Баланс [1]"_s);   // a name no workbook accepts
    EXPECT_FALSE(f.exporter.Disconnect());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.Last().Text.startsWith(u"Файл \"%1\" не записан: "_s.arg(QDir::toNativeSeparators(target))))
        << messages.Last().Text.toStdString();
    EXPECT_EQ(opened, 0);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "previous");
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up next to the report.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Отчет.xlsx"_s});
}

// A disk that fails part of the way through the workbook (its first byte, the
// middle, the last byte that makes it whole), or takes it whole and refuses
// to put it in place of the file written before: that file stays as it was,
// nothing is opened, and the message names the file and the reason.
TEST(ZxWriting, ASaveOnAFailingDiskKeepsThePreviousFileAndSaysSo)
{
    ZxSeamsGuard guard;
    QTemporaryDir folder;
    // The same content fills the probe and each workbook saved later, since the places where the
    // disk fails are worked out from the probe's size. Each of the 80 rows has one text and 24
    // numbers.
    const auto fill = [](Fixture &F) {
        for (int row = 1; row <= 80; ++row) {
            F.Cell(row, 1)->SetAsString(u"Статья %1"_s.arg(row));
            for (int col = 2; col <= 25; ++col)
                F.Cell(row, col)->SetAsFloat(row * 1000.25 + col * 7.5);
        }
    };
    const QString probe = folder.filePath(u"Образец.xlsx"_s);
    {
        Fixture f;
        fill(f);
        // WriteWorkbook answers with the text of the error, so an empty string means the file was
        // written.
        ASSERT_EQ(f.exporter.WriteWorkbook(probe), QString());
    }
    const qint64 size = QFileInfo(probe).size();
    ASSERT_GT(size, 8000);
    const QString target = folder.filePath(u"Отчет.xlsx"_s);
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
    int opened = 0;
    ZxExportSeams().OpenFile = [&](const QString &) { return ++opened, true; };
    ScriptedMessageService messages;
    // The cuts fall at byte 0, in the middle and one byte before the end. The last is the hardest
    // to notice, as nearly the whole workbook has been taken by then.
    for (const DiskFailure &c : DiskFailures({0, size / 2, size - 1})) {
        SCOPED_TRACE(c);
        // Each case must give exactly one message of its own, so those of the case before are
        // dropped.
        messages.Clear();
        Fixture f;
        fill(f);
        // The workbook is filled beforehand, and only the save meets the failing disk.
        OnFailingDisk(c, [&] { EXPECT_FALSE(f.exporter.Disconnect()); });
        ASSERT_EQ(messages.Count(), 1);
        const QString named = u"Файл \"%1\" не записан: "_s.arg(QDir::toNativeSeparators(target));
        EXPECT_TRUE(messages.Last().Text.startsWith(named)) << messages.Last().Text.toStdString();
        EXPECT_TRUE(messages.Last().Text.endsWith(u". Прежнее содержимое файла не изменено."_s))
            << messages.Last().Text.toStdString();
        // A partial write fails inside the library, which gives its own reason.
        if (c.Refused != 0)
            EXPECT_EQ(messages.Last().Text, named + c.Reason + u". Прежнее содержимое файла не изменено."_s);
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "previous");
        // Only the probe and the earlier report may remain: after a failure the partly written
        // file has to be gone as well.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{u"Образец.xlsx"_s, u"Отчет.xlsx"_s}));
    }
    EXPECT_EQ(opened, 0);
}

// A workbook that replaces a file keeps that file's mode; a new one gets the
// mode the user's mask leaves, of either type.
TEST(ZxWriting, AWorkbookKeepsTheModeOfTheFileItReplacesOrTakesTheUsersMask)
{
    // Returns the permission bits, or -1 when the file can't be examined, which equals no mode, so
    // a missing file fails the comparison.
    const auto modeOf = [](const QString &Path) {
        struct stat st {};
        return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // The mask belongs to the whole process, so the old one is kept here and set again after the
    // loop. With 027 a new file of mode 0666 comes out as 0640.
    const mode_t previousMask = ::umask(027);
    QTemporaryDir folder;
    for (const QString &name : {u"Книга.xlsx"_s, u"Книга.xml"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString target = folder.filePath(name);
        Fixture fresh;
        fresh.Cell(1, 1)->SetAsFloat(1);
        ASSERT_EQ(fresh.exporter.WriteWorkbook(target), QString());
        EXPECT_EQ(modeOf(target), 0640);
        // 0664 is a mode the mask would not give. If the second save made a file by the mask
        // alone, 0640 would come back and the check below would fail.
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0664), 0);
        Fixture again;
        again.Cell(1, 1)->SetAsFloat(2);
        ASSERT_EQ(again.exporter.WriteWorkbook(target), QString());
        EXPECT_EQ(modeOf(target), 0664);
    }
    ::umask(previousMask);
}

TEST(ZxWriting, ASavedWorkbookIsOpenedAndTheDialogRemembered)
{
    ZxSeamsGuard guard;
    QTemporaryDir folder;
    const QString target = folder.filePath(u"Книга.xlsx"_s);
    ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
    QStringList opened;
    ZxExportSeams().OpenFile = [&](const QString &Name) { return opened << Name, true; };
    ScriptedMessageService messages;
    Fixture f;
    f.Cell(1, 1)->SetAsFloat(1);
    EXPECT_TRUE(f.exporter.Disconnect());
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(opened, QStringList{target});
    EXPECT_GT(QFileInfo(target).size(), 0);
    // The folder and the file type chosen in the dialog are stored, so that the next dialog can
    // start from them.
    EXPECT_EQ(ReadWorkDirectory(), QFileInfo(target).absolutePath());
    EXPECT_EQ(ReadXLSXFilterIndex(), 1);

    // A file nothing opens is still written, and the failure reported.
    ZxExportSeams().OpenFile = [](const QString &) { return false; };
    // The second fixture saves over the first workbook. Disconnect returns false although the file
    // is written, so false doesn't tell a caller that there is no file; the message does.
    Fixture g;
    g.Cell(1, 1)->SetAsFloat(2);
    EXPECT_FALSE(g.exporter.Disconnect());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.Last().Text.contains(u"при открытии Microsoft Excel"_s));
}

// Rows fitted in height are written with the height their wrapped texts
// take in the final column widths: a spreadsheet does not fit them itself
// when it opens the file, and a header would show cut.
TEST(ZxWriting, RowsFittedInHeightAreWrittenHighEnoughForTheirWrappedTexts)
{
    ZxSeamsGuard guard;
    QTemporaryDir folder;
    const QString target = folder.filePath(u"Шапка.xlsx"_s);
    ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
    ZxExportSeams().OpenFile = [](const QString &) { return true; };
    // Every character 7 pixels wide.
    ZxExportSeams().TextWidth = [](const QString &Text, const TZxStyle &) { return 7.0 * Text.size(); };
    ScriptedMessageService messages;
    Fixture f;
    // Sets the text first and the wrap after it, since these captions have no line break that
    // would turn wrap on by itself.
    const auto caption = [&f](int Row, int Col, const QString &Text) {
        f.Cell(Row, Col)->SetAsString(Text);
        f.Cell(Row, Col)->SetWordWrap(true);
    };
    // A two-row header: the name column merged over both rows, a period
    // merged over its two sub-columns, the sub-columns' captions below it.
    f.sheet->MergeCells({1, 1, 1, 2}, true);
    caption(1, 1, u"Наименование показателя"_s);
    f.sheet->MergeCells({2, 1, 3, 1}, true);
    caption(1, 2, u"январь 2027 г."_s);
    caption(2, 2, u"Остаток на начало периода"_s);
    caption(2, 3, u"Приход"_s);
    // A body row fitted too, whose texts stand on one line.
    f.Cell(3, 1)->SetAsString(u"Выручка"_s);
    f.Cell(3, 2)->SetAsFloat(12.5);
    f.sheet->SetColWidth(1, 60);
    f.sheet->SetColWidth(2, 64);
    // Columns 2 and 3 together give the period's caption 128 pixels. Its 14 characters take 98, so
    // it stands on one line and row 1 needs no extra height, while one column of 64 would have
    // broken it.
    f.sheet->SetColWidth(3, 64);
    // The fitting comes after the texts, the merges and the widths; the body row is included to
    // show that a row with enough height is left alone.
    f.sheet->AutoFitRow({1, 1, 3, 3});
    ASSERT_TRUE(f.exporter.Disconnect());
    EXPECT_EQ(messages.Count(), 0);

    const QMap<int, double> heights =
        XlsxReadBack::RowHeights(XlsxReadBack::Part(target, u"xl/worksheets/sheet1.xml"_s));
    // "Остаток на начало периода" in 64 - 6 pixels: "Остаток" (49), "на" (14,
    // with "Остаток" 70), "начало" (42, with "на" 63), "периода" (49, with
    // "начало" 98): four lines of ceil(10 pt at 96 dpi x 1.2) = 16 pixels
    // and 4 pixels of padding, in points.
    EXPECT_EQ(heights.value(2), (4 * 16 + 4) * 0.75);
    // The name column's two lines fit the two rows; the period fits one
    // row; the body row fits the default height: none of them is written.
    EXPECT_FALSE(heights.contains(1)) << heights.value(1);
    EXPECT_FALSE(heights.contains(3)) << heights.value(3);
}

// A sheet that fits its columns to the page width prints one page wide and
// as many pages down as the rows take; the others keep their scale.
TEST(ZxWriting, ASheetFittedToThePageWidthIsPrintedOnePageWide)
{
    ZxSeamsGuard guard;
    QTemporaryDir folder;
    ZxExportSeams().OpenFile = [](const QString &) { return true; };
    ScriptedMessageService messages;
    for (const bool fit : {true, false}) {
        const QString target = folder.filePath(fit ? u"fit.xlsx"_s : u"plain.xlsx"_s);
        // Set again in each pass, because the lambda refers to the target of that pass, which is
        // gone when the pass ends.
        ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
        Fixture f;
        f.Cell(1, 1)->SetAsString(u"Выручка"_s);
        f.sheet->SetFitToPageWidth(fit);
        EXPECT_EQ(f.sheet->GetFitToPageWidth(), fit);
        ASSERT_TRUE(f.exporter.Disconnect());
        const QByteArray xml = XlsxReadBack::Part(target, u"xl/worksheets/sheet1.xml"_s);
        ASSERT_FALSE(xml.isEmpty());
        // Compared with fit itself, so the plain sheet must lack the mark just as surely as the
        // fitted one must have it. A height of 0 in the next check leaves the number of pages down
        // open.
        EXPECT_EQ(xml.contains("<pageSetUpPr fitToPage=\"1\"/>"), fit) << xml.constData();
        EXPECT_EQ(xml.contains("fitToHeight=\"0\""), fit) << xml.constData();
    }
    EXPECT_EQ(messages.Count(), 0);
}

TEST(ZxWriting, TheXmlTypeWritesSpreadsheet2003AndShowsItsFolder)
{
    ZxSeamsGuard guard;
    QTemporaryDir folder;
    const QString target = folder.filePath(u"Книга.xml"_s);
    ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 2}); };
    QStringList opened;
    ZxExportSeams().OpenFile = [&](const QString &Name) { return opened << Name, true; };
    ScriptedMessageService messages;
    Fixture f;
    f.exporter.NameSheet(f.sheet, u"Отчет"_s);
    f.sheet->MergeCells({1, 1, 3, 1}, true);
    f.Cell(2, 2)->SetPrecision(2);
    f.Cell(2, 2)->SetAsFloat(1.5);
    f.sheet->SetLandscape(true);
    // The second sheet asks for a name that is taken and gets "_2" after it, as a workbook can't
    // have two sheets of one name.
    f.exporter.NameSheet(f.exporter.MakeNewSheet(), u"Отчет"_s);
    ASSERT_TRUE(f.exporter.Disconnect());
    // For this type the folder is opened and not the file, unlike with xlsx.
    EXPECT_EQ(opened, QStringList{folder.path()});
    EXPECT_EQ(ReadXLSXFilterIndex(), 2);

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList seen;
    // Collects the elements of interest in document order: the styles come before the sheets, so
    // the number format leads the list. Reading the text of an element moves the reader on to its
    // end tag, so that is done for numbers alone. A merge counts the cells added to the first, so
    // three columns give 2.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"Worksheet")
            seen << u"sheet "_s + a.value(u"ss:Name"_s).toString();
        else if (xml.name() == u"Cell" && a.hasAttribute(u"ss:MergeAcross"_s))
            seen << u"merge "_s + a.value(u"ss:MergeAcross"_s).toString();
        else if (xml.name() == u"NumberFormat")
            seen << u"format "_s + a.value(u"ss:Format"_s).toString();
        else if (xml.name() == u"Data" && a.value(u"ss:Type"_s) == u"Number")
            seen << u"number "_s + xml.readElementText();
        else if (xml.name() == u"Layout")
            seen << a.value(u"x:Orientation"_s).toString();
    }
    // The loop also ends at a syntax error, so without this check a broken file would pass for a
    // short one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(seen, (QStringList{u"format 0.00"_s, u"sheet Отчет"_s, u"merge 2"_s, u"number 1.5"_s,
                                 u"Landscape"_s, u"sheet Отчет_2"_s}));
}

// ---- read back from outside ----------------------------------------------------------

// A two-sheet workbook as the export managers write one (merged header, thin
// and medium borders, cost values, wrap, indent, print titles, landscape,
// gutter), and three more windows of one caption.
constexpr char16_t kCostFormat[] = u"(#,##0.000);#,##0.000;(\u00A0)";

// The names asked for here and the list in kFixtureSheets must change together, and the checks
// below read fixed cells, so a moved cell needs its checks moved too. Both file types and two
// outside readers work from this one workbook.
void FillTwoSheetWorkbook(Fixture &f)
{
    // The colon with its blank becomes one "_" and the slash another: "Баланс_2012_2013". The
    // second sheet asks for the same name and gets "_2" after the replacement.
    f.exporter.NameSheet(f.sheet, u"Баланс: 2012/2013"_s);
    f.sheet->MergeCells({1, 1, 3, 1}, true);
    f.Cell(1, 1)->SetAsString(u"Баланс предприятия"_s);
    f.Cell(1, 1)->SetFontBold(true);
    f.sheet->MakeBorders({1, 2, 4, 3}, {xlbLeft, xlbTop, xlbRight, xlbBottom, xlbInsideHorz, xlbInsideVert},
                         xllsContinuous, xlbwThin);
    // This has to follow the thin frame: it replaces the bottom line of row 3 with a medium one
    // and leaves the other sides thin. The other way round, the thin line would win.
    f.sheet->MakeBorders({1, 3, 4, 3}, {xlbBottom}, xllsContinuous, xlbwMedium);
    f.Cell(2, 1)->SetAsString(u"Вид деятельности\nосновной"_s);
    f.Cell(3, 1)->SetAsString(u"Выручка"_s);
    f.Cell(3, 1)->InsertIndent(2);
    // One value for each section of the cost format: positive, zero and negative.
    const double costs[] = {1234.5, 0, -7};
    for (int i = 0; i < 3; ++i) {
        f.Cell(3, 2 + i)->SetAsFloat(costs[i]);
        f.Cell(3, 2 + i)->SetFormatString(QString::fromUtf16(kCostFormat));
    }
    f.sheet->SetPrintTitleRows(1, 2);
    f.sheet->SetLandscape(true);
    f.sheet->SetGutter(1.5);
    f.sheet->SetLeftMargin(2);
    TCustomSheet *second = f.exporter.MakeNewSheet();
    f.exporter.NameSheet(second, u"Баланс: 2012/2013"_s);
    second->GetCellObject(1, 1)->SetAsInteger(5);
    for (int i = 0; i < 3; ++i)
        f.exporter.NameSheet(f.exporter.MakeNewSheet(), u"Окно"_s);
}

// In the order of the sheets in the workbook, since the outside check compares the list as it
// stands.
const QStringList kFixtureSheets{u"Баланс_2012_2013"_s, u"Баланс_2012_2013_2"_s, u"Окно"_s, u"Окно_2"_s,
                                 u"Окно_3"_s};

TEST(XlsxOutsideCheck, OpenpyxlReadsNamesMergesFormatsBordersAndPageSetUp)
{
    if (qEnvironmentVariableIsEmpty("DRAVENT_OUTSIDE_CHECKS"))
        GTEST_SKIP() << "run with the outside-check label";
    ZxSeamsGuard guard;
    QTemporaryDir folder;
    const QString target = folder.filePath(u"Экспорт.xlsx"_s);
    ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
    ZxExportSeams().OpenFile = [](const QString &) { return true; };
    ScriptedMessageService messages;

    Fixture f;
    FillTwoSheetWorkbook(f);
    ASSERT_TRUE(f.exporter.Disconnect());
    ASSERT_EQ(messages.Count(), 0);

    // Each print must give exactly one line, as the answers are picked by position. The text of A2
    // has a line break in it, so the script asks for its wrap and format and not for its value.
    const QString script = uR"PY(
import sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames)
ws = wb.worksheets[0]
print([str(r) for r in ws.merged_cells.ranges])
print(ws['A1'].value, ws['A1'].font.b)
print(ws['A2'].alignment.wrap_text, ws['A2'].number_format)
print(ws['A3'].alignment.indent, ws['B3'].value, ws['B3'].number_format)
print(ws['A2'].border.left.style, ws['B3'].border.bottom.style, ws['B2'].border.top.style)
print(ws.print_title_rows, ws.page_setup.orientation, round(ws.page_margins.left * 25.4))
print(wb.worksheets[1]['A1'].value, wb.worksheets[1]['A1'].number_format)
xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()
print('numberStoredAsText' in xml, 'twoDigitTextYear' in xml)
)PY"_s;
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, script, target});
    // The exit code and the output count only once the process has ended. A Python that doesn't
    // start or hangs fails here, after a minute at most.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 9) << lines.join(u'\n').toStdString();
    // Builds the list as Python prints it, with quotes round the names and a comma and a blank
    // between them.
    EXPECT_EQ(lines[0], u"['"_s + kFixtureSheets.join(u"', '"_s) + u"']"_s);
    EXPECT_EQ(lines[1], u"['A1:C1']");
    EXPECT_EQ(lines[2], u"Баланс предприятия True");
    EXPECT_EQ(lines[3], u"True @");
    // The no-break space was given bare in the format and comes back in quotes, so the writer
    // turns it into literal text. The value itself stays the unrounded 1234.5.
    EXPECT_EQ(lines[4].toStdString(), QString::fromUtf16(u"2.0 1234.5 (#,##0.000);#,##0.000;(\"\u00A0\")").toStdString());
    // The last two cells lie in the same column: B2 keeps the thin top of the frame, and B3 has
    // the medium bottom drawn over it.
    EXPECT_EQ(lines[5], u"thin medium thin");
    // The file holds margins in inches, so the script multiplies by 25.4; 35 mm is the gutter of
    // 1.5 cm and the margin of 2 cm.
    EXPECT_EQ(lines[6], u"$1:$2 landscape 35");
    EXPECT_EQ(lines[7], u"5 0");
    // These two are marks that tell a spreadsheet not to flag numbers kept as text and years of
    // two digits.
    EXPECT_EQ(lines[8], u"True True");
}

// A sheet name of 31 Cyrillic letters keeps its title rows and
// columns in both file types.
TEST(XlsxOutsideCheck, PrintTitlesSurviveTheLongestCyrillicSheetName)
{
    if (qEnvironmentVariableIsEmpty("DRAVENT_OUTSIDE_CHECKS"))
        GTEST_SKIP() << "run with the outside-check label";
    const QString name = u"ОтчетодвиженииденежныхсредствЗа"_s;
    // 31 characters is the most a sheet name may have in Excel. In UTF-8 these letters take 62
    // bytes, so a limit counted in bytes would cut the name. The check keeps an edit of the name
    // from quietly making the test easier.
    ASSERT_EQ(name.size(), 31);
    QTemporaryDir folder;
    const QString xlsx = folder.filePath(u"Экспорт.xlsx"_s);
    const QString xml = folder.filePath(u"Экспорт.xml"_s);
    for (const QString &target : {xlsx, xml}) {
        Fixture f;
        f.exporter.NameSheet(f.sheet, name);
        // Each value spells its own place, so 44 in D4 shows that rows and columns weren't swapped
        // or shifted.
        for (int row = 1; row <= 4; ++row)
            for (int col = 1; col <= 4; ++col)
                f.Cell(row, col)->SetAsInteger(row * 10 + col);
        f.sheet->SetPrintTitleRows(1, 2);
        f.sheet->SetPrintTitleCols(1, 2);
        ASSERT_EQ(f.exporter.WriteWorkbook(target), QString());
    }
    // The two files are read by different means: openpyxl takes the xlsx, and a plain XML parser
    // takes the 2003 form, where the print titles are a named range of the sheet.
    const QString script = uR"PY(
import sys, openpyxl, xml.etree.ElementTree as ET
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(ws.title)
print(ws.print_title_rows, ws.print_title_cols, ws['D4'].value)
ss = '{urn:schemas-microsoft-com:office:spreadsheet}'
sheet = ET.parse(sys.argv[2]).getroot().find(ss + 'Worksheet')
print(sheet.get(ss + 'Name'))
print(sheet.find(ss + 'Names').find(ss + 'NamedRange').get(ss + 'RefersTo'))
)PY"_s;
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, script, xlsx, xml});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], name);
    EXPECT_EQ(lines[1], u"$1:$2 $A:$B 44"_s);
    EXPECT_EQ(lines[2], name);
    // The XML form writes the range by row and column numbers, with the columns before the rows.
    // The sheet name stands twice in it, quoted each time, which makes this the longest text the
    // name goes into.
    EXPECT_EQ(lines[3], u"='%1'!C1:C2,'%1'!R1:R2"_s.arg(name));
}

// What a user sees: the cost format shows a positive value in parentheses with
// ',' and '.', a negative one plain and a zero as parentheses round a blank,
// from both file types.
TEST(LibreOfficeCheck, ShowsTheFixtureAsWrittenFromXlsxAndXml)
{
    if (!LibreOfficeChecksWanted())
        GTEST_SKIP() << "run with the libreoffice label";
    QTemporaryDir folder;
    Fixture f;
    FillTwoSheetWorkbook(f);
    const QString xlsx = folder.filePath(u"Экспорт.xlsx"_s);
    const QString xml = folder.filePath(u"Экспорт.xml"_s);
    // One workbook is written twice, so writing the first type must not change anything that the
    // second needs.
    ASSERT_EQ(f.exporter.WriteWorkbook(xlsx), QString());
    ASSERT_EQ(f.exporter.WriteWorkbook(xml), QString());

    const TShownWorkbooks shown = ShowInLibreOffice({xlsx, xml});
    ASSERT_TRUE(shown.Failure.isEmpty()) << shown.Failure.toStdString();
    for (const QString &file : {xlsx, xml}) {
        SCOPED_TRACE(file.toStdString());
        // SheetNames is compared with a sorted copy, so this check says nothing about the order of
        // the sheets.
        QStringList sorted = kFixtureSheets;
        sorted.sort();
        EXPECT_EQ(shown.SheetNames(file), sorted);
        const QString first = kFixtureSheets[0];
        EXPECT_EQ(shown.Cell(file, first, 1, 1), u"Баланс предприятия");
        EXPECT_EQ(shown.Cell(file, first, 2, 1), u"Вид деятельности\nосновной");
        // The format has three decimals and a separator for the thousands, so 1234.5 shows as
        // 1,234.500 inside the parentheses.
        EXPECT_EQ(shown.Cell(file, first, 3, 2), u"(1,234.500)");
        EXPECT_EQ(shown.Cell(file, first, 3, 3), u"(\u00A0)");   // the blank is a no-break one
        // The cell holds -7. A section of its own for negative numbers shows the value without a
        // minus, and this section adds none.
        EXPECT_EQ(shown.Cell(file, first, 3, 4), u"7.000");
        EXPECT_EQ(shown.Cell(file, kFixtureSheets[1], 1, 1), u"5");
    }
}

} // namespace
