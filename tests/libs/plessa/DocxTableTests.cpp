// Tables as the export managers build them through the interfaces: the
// split into sub-tables with their captions, header merges made on what is
// written (the model keeps its widths), borders, the cell properties in
// schema order, the cell and table operations, and whole parts with tables
// as xmllint reads them.
#include "PlessaTestSupport.h"

#include "plessa/DocxTables.h"
#include "plessa/DocxUtils.h"

using namespace Qt::StringLiterals;

namespace {

// Builds tables through the interfaces, writes them as XML and checks the text that comes out. The
// fixture shares one export and its first document; AddTable sizes a table and puts its row and
// column into each cell as text, so a cell can be traced to its place in the output. Impl gives
// access to the class behind the interface for writing, widths and layout. RowsOf and then CellsOf
// cut the XML into pieces, and several tests write the same table twice to show that writing
// leaves the model unchanged.
struct TableTest : ::testing::Test {
    FixedFonts Fonts;
    TRTFPtr<TDocxExport> Export = NewExport();
    TRTFPtr<IRTFDocument> Document = Export->AddDocument();

    // A table set up in the order the program uses; cell (r, c) holds "r.c".
    TRTFPtr<IRTFTable> AddTable(int Fixed, int Pre, int Periods, int PerPeriod, int Post, int HeaderRows,
                                int BodyRows, int Budget, IRTFDocument *In = nullptr)
    {
        // The table goes into the fixture's document unless another one is given.
        TRTFPtr<IRTFTable> t = (In ? In : Document.Get())->AddTable();
        t->SetColumnsOnPage(Budget);
        t->SetFixedCols(Fixed);
        t->SetStdCols(Periods);
        t->SetPreCols(Pre);
        t->SetPostCols(Post);
        t->SetColsPerPeriod(PerPeriod);
        t->SetFixedRows(HeaderRows);
        t->SetBodyRows(BodyRows);
        // The cells can be filled only now, as the counts set above decide how many there are: 1
        // fixed, 30 periods of one column and 1 post column give 32.
        for (int r = 0; r < HeaderRows + BodyRows; ++r)
            for (int c = 0; c < t->GetColCount(); ++c)
                t->GetCells(r, c)->AddText()->SetText(u"%1.%2"_s.arg(r).arg(c));
        return t;
    }
    // The reference is valid only as long as T, or another holder, keeps the table alive.
    static TDocxTable &Impl(const TRTFPtr<IRTFTable> &T) { return *dynamic_cast<TDocxTable *>(T.Get()); }
};

// The "w:tr" elements of the XML, each flattened.
QStringList RowsOf(const QString &Xml)
{
    // The lazy match ends at the first closing tag, so each row is found by itself.
    static const QRegularExpression row(u"<w:tr>.*?</w:tr>"_s, QRegularExpression::DotMatchesEverythingOption);
    QStringList rows;
    for (auto it = row.globalMatch(Flat(Xml)); it.hasNext();)
        rows << it.next().captured();
    return rows;
}

// Row must be flattened already, as RowsOf returns it, because the dot in this pattern does not
// cross line ends. A merged cell counts as one entry, so the size of the list is the number of
// cells written, not of columns.
QStringList CellsOf(const QString &Row)
{
    static const QRegularExpression cell(u"<w:tc>.*?</w:tc>"_s);
    QStringList cells;
    for (auto it = cell.globalMatch(Row); it.hasNext();)
        cells << it.next().captured();
    return cells;
}

} // namespace

TEST_F(TableTest, ThirtyPeriodsMakeThreeSubTablesWithContinuationCaptions)
{
    // Of the 14 columns allowed, one is the repeated fixed column, which leaves 13 for periods: 1
    // + 13, 1 + 13, and 1 + 4 + 1 with the post column. That makes the 14, 14 and 6 cells checked
    // at the end.
    TRTFPtr<IRTFTable> t = AddTable(1, 0, 30, 1, 1, 1, 2, 14);
    // In size 8 every "r.c" fits the columns the weights give (630 twips).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < t->GetColCount(); ++c)
            t->GetCells(r, c)->GetTexts(0)->SetFontSize(8);
    const QString xml = XmlOf(Impl(t));
    EXPECT_EQ(xml.count(u"<w:tbl>"_s), 3);
    const qsizetype second = xml.indexOf(u"Таблица 1 (продолжение)"_s);
    const qsizetype third = xml.indexOf(u"Таблица 1 (окончание)"_s);
    // The first caption found must come after the first table begins, so the first sub-table has
    // no continuation caption. A missing caption gives -1 and fails here too.
    ASSERT_GT(second, xml.indexOf(u"<w:tbl>"_s));
    EXPECT_LT(second, xml.indexOf(u"<w:tbl>"_s, second));
    EXPECT_GT(third, second);
    // Every header cell (fixed column repeated) once, the post column on the last sub-table.
    for (int c = 1; c <= 31; ++c)
        EXPECT_EQ(xml.count(u">0.%1<"_s.arg(c)), 1) << c;
    EXPECT_EQ(xml.count(u">0.0<"_s), 3);
    EXPECT_GT(xml.indexOf(u">0.31<"_s), third);
    const QStringList rows = RowsOf(xml);
    // Each of the three sub-tables has one header row and two body rows, so their header rows are
    // numbers 0, 3 and 6.
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(CellsOf(rows[0]).size(), 14);
    EXPECT_EQ(CellsOf(rows[3]).size(), 14);
    EXPECT_EQ(CellsOf(rows[6]).size(), 6);
}

// A monthly window of a year: the period captions "31.01.2027 г." (a no-break
// space before "г.") need 1 440 twips each in size 10 with the cell's gaps
// (6.116 em in Arial's advances, and 216). No caption is split: the
// year is spread over sub-tables whose columns hold their captions whole
// within the page width.
TEST_F(TableTest, PeriodCaptionsAreNeverSplitInsideANumber)
{
    // The budget of 13 would hold the fixed column and all twelve periods, so only the widths can
    // force the split.
    TRTFPtr<IRTFTable> t = AddTable(1, 0, 12, 1, 0, 1, 1, 13);
    for (int m = 1; m <= 12; ++m) {
        TRTFPtr<IRTFText> caption = t->GetCells(0, m)->GetTexts(0);
        caption->SetText(u"28.%1.2027\u00a0г."_s.arg(m, 2, 10, QChar(u'0')));
        caption->SetFontSize(10);
    }
    const QString xml = XmlOf(Impl(t));
    // The layout is read after the writing, and the number of tables in the XML must agree with
    // it.
    const TSubTableLayout &layout = Impl(t).Layout();
    EXPECT_GT(layout.SubTables.size(), 1u);
    EXPECT_EQ(xml.count(u"<w:tbl>"_s), int(layout.SubTables.size()));
    const TSubTableSettings s = Impl(t).Settings();
    for (const TSubTable &sub : layout.SubTables) {
        int sum = 0;
        // Widths is indexed by the column of the whole table, not by the place within the
        // sub-table. The fixed column counts towards the page width but carries no caption, so
        // only its minimum is not checked.
        for (const int col : SubTableColumns(s, sub)) {
            if (col > 0)
                EXPECT_GE(layout.Widths[std::size_t(col)], 1440) << col;
            sum += layout.Widths[std::size_t(col)];
        }
        EXPECT_LE(sum, s.PageWidth);
    }
}

TEST_F(TableTest, UnnumberedTablesGetEmptyParagraphsInsteadOfCaptions)
{
    Export->SetNotNumberedTables(true);
    TRTFPtr<IRTFTable> t = AddTable(1, 0, 30, 1, 1, 1, 1, 14);
    const QString xml = Flat(XmlOf(Impl(t)));
    EXPECT_FALSE(xml.contains(u"Таблица"_s));
    EXPECT_TRUE(xml.startsWith(u"<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr></w:p><w:tbl>"_s));
    // Two empty paragraphs stand between the three sub-tables. Word joins tables that follow each
    // other with nothing in between.
    EXPECT_EQ(xml.count(u"</w:tbl><w:p /><w:tbl>"_s), 2);
}

TEST_F(TableTest, MergedCellsAreWrittenMergedAndTheModelKeepsItsCells)
{
    TRTFPtr<IRTFTable> t = AddTable(1, 0, 4, 1, 0, 0, 1, 20);
    // Column 1 is the root and columns 2 and 3 join it, so five columns are written as three
    // cells: 0, 1 to 3, and 4.
    const TRTFLinkRightType marks[] = {lrNone, lrRoot, lrMerge, lrMerge, lrNone};
    for (int c = 0; c < 5; ++c)
        t->GetCells(0, c)->SetLinkRight(marks[c]);
    const QString xml = XmlOf(Impl(t));
    const QStringList cells = CellsOf(RowsOf(xml).value(0));
    ASSERT_EQ(cells.size(), 3);
    // The width is read after the writing and must still be that of a single column; the merged
    // cell is written with three times as much.
    const int w = Impl(t).Cell(0, 1)->WidthInTwips();
    EXPECT_TRUE(cells[1].contains(u"<w:tcW w:w=\"%1\" w:type=\"dxa\" /><w:gridSpan w:val=\"3\" />"_s.arg(3 * w)))
        << cells[1].toStdString();
    // The texts of the joined cells all move into the root's cell in the XML, while in the model
    // cell 2 still has its own.
    EXPECT_TRUE(cells[1].contains(u">0.1<"_s) && cells[1].contains(u">0.2<"_s) && cells[1].contains(u">0.3<"_s));
    EXPECT_EQ(t->GetCells(0, 2)->GetTextCount(), 1);
    // Written again, the same: nothing of the first writing stuck to the cells.
    EXPECT_EQ(XmlOf(Impl(t)), xml);
}

TEST_F(TableTest, PeriodCaptionsMergeOnEverySubTableWithTheSameWidths)
{
    // Two header rows, two columns a period: row 0 merges each period's caption.
    TRTFPtr<IRTFTable> t = AddTable(1, 0, 12, 2, 0, 2, 1, 9);
    const QString first = XmlOf(Impl(t));
    // Twelve periods of two columns are 24; with a budget of 9 each sub-table takes the fixed
    // column and 8 of them, hence three tables of four periods.
    EXPECT_EQ(first.count(u"<w:tbl>"_s), 3);
    const QStringList rows = RowsOf(first);
    const int w = Impl(t).Cell(1, 1)->WidthInTwips();
    for (const int header : {0, 3, 6}) {
        const QStringList cells = CellsOf(rows[header]);
        // Row 0 has the fixed cell and four merged captions, 5 cells in all, while the row below
        // has all 9. The fixed cell spans both header rows: it restarts in the first and continues
        // in the second.
        ASSERT_EQ(cells.size(), 5) << header;
        EXPECT_TRUE(cells[0].contains(u"<w:vMerge w:val=\"restart\"/>"_s));
        for (int c = 1; c < 5; ++c)
            EXPECT_TRUE(cells[c].contains(u"<w:tcW w:w=\"%1\" w:type=\"dxa\" /><w:gridSpan w:val=\"2\" />"_s.arg(2 * w)))
                << header << " " << c;
        EXPECT_EQ(CellsOf(rows[header + 1]).size(), 9);
        EXPECT_TRUE(CellsOf(rows[header + 1])[0].contains(u"<w:vMerge/>"_s));
    }
    // The caption cell in the model keeps its single width even though it was written with double.
    EXPECT_EQ(Impl(t).Cell(0, 1)->WidthInTwips(), w);
    EXPECT_EQ(XmlOf(Impl(t)), first);
}

TEST_F(TableTest, AMergeWithoutItsRootIsWrittenUnmerged)
{
    TRTFPtr<IRTFTable> t = AddTable(1, 0, 2, 1, 0, 0, 1, 20);
    // The cell to the left is no root, so there is nothing to join. All three cells must still be
    // written, or the row would lose a column.
    t->GetCells(0, 1)->SetLinkRight(lrMerge);
    const QStringList cells = CellsOf(RowsOf(XmlOf(Impl(t))).value(0));
    ASSERT_EQ(cells.size(), 3);
    for (const QString &cell : cells)
        EXPECT_FALSE(cell.contains(u"gridSpan"_s));
}

TEST_F(TableTest, CellPropertiesInSchemaOrderWithOneVerticalAlignment)
{
    TRTFPtr<IRTFTable> t = AddTable(1, 0, 1, 1, 0, 2, 1, 20);
    t->SetAutoLinkVert(true);
    TRTFPtr<IRTFCell> cell = t->GetCells(0, 1);
    cell->SetVertAlignment(rvaBottom);
    cell->SetCellColor(0x0000FF);
    cell->SetRotate(true);
    cell->SetLinkUp(luRoot);
    const QString header = CellsOf(RowsOf(XmlOf(Impl(t))).value(0)).value(1);
    EXPECT_EQ(header.count(u"<w:vAlign"_s), 1);
    // The pattern is greedy, which works only because it is given a single cell with one set of
    // properties.
    static const QRegularExpression props(u"<w:tcPr>(.*)</w:tcPr>"_s);
    const QString inside = props.match(header).captured(1);
    QStringList order;
    static const QRegularExpression element(u"<w:(\\w+)"_s);
    for (auto it = element.globalMatch(inside); it.hasNext();) {
        const QString name = it.next().captured(1);
        // The four sides are children of the borders element and not properties of the cell, so
        // they are left out of the order.
        if (!QStringList{u"top"_s, u"left"_s, u"bottom"_s, u"right"_s}.contains(name))
            order << name;
    }
    // The schema defines the cell properties as a sequence, so a right set of elements in another
    // order would still be invalid.
    EXPECT_EQ(order, (QStringList{u"tcW"_s, u"vMerge"_s, u"tcBorders"_s, u"shd"_s, u"textDirection"_s, u"vAlign"_s}));
    EXPECT_TRUE(inside.contains(u"<w:vAlign w:val=\"bottom\" />"_s));
    // The colour was set as 0x0000FF, red in the low byte, and is written with red first.
    EXPECT_TRUE(inside.contains(u"w:fill=\"FF0000\""_s));
    // A header cell of its own top alignment is centred.
    EXPECT_TRUE(CellsOf(RowsOf(XmlOf(Impl(t))).value(0)).value(0).contains(u"<w:vAlign w:val=\"center\" />"_s));
}

TEST_F(TableTest, BordersBeyondTheTablesDefaultAreWrittenInEighthsOfAPoint)
{
    TRTFPtr<IRTFTable> framed = AddTable(1, 0, 2, 1, 0, 1, 2, 20);
    Export->SetUnits(ruTwips);
    // A width of 0 means no line: this side is written as "nil" and does not fall back on the
    // table's default.
    framed->GetCells(1, 2)->SetBorderBottom(0);
    const QStringList rows = RowsOf(XmlOf(Impl(framed)));
    // A header cell is bold all round; a body cell keeps the default but its bottom.
    EXPECT_TRUE(CellsOf(rows[0])[1].contains(
        u"<w:tcBorders><w:top w:val=\"single\" w:sz=\"12\" w:space=\"0\" w:color=\"auto\" />"_s));
    // Empty borders leave the cell with the lines of the table itself.
    EXPECT_TRUE(CellsOf(rows[1])[1].contains(u"<w:tcBorders></w:tcBorders>"_s));
    EXPECT_TRUE(CellsOf(rows[1])[2].contains(u"<w:bottom w:val=\"nil\" />"_s)) << CellsOf(rows[1])[2].toStdString();

    TRTFPtr<IRTFTable> helper = AddTable(1, 0, 1, 1, 0, 0, 1, 20);
    // A table of this kind is written without lines, the inner ones included.
    helper->SetTableKind(tkHelper);
    const QString plain = XmlOf(Impl(helper));
    EXPECT_TRUE(plain.contains(u"<w:insideV w:val=\"nil\" />"_s));
    EXPECT_EQ(plain.count(u"<w:top w:val=\"single\""_s), 0);
    Impl(helper).RecalculateLayout();
    // 10 twips are half a point, and so 4 eighths, the size expected below. The border is set
    // after the layout was worked out, and automatic borders are switched off before the next
    // writing.
    helper->GetCells(0, 1)->SetBorderTop(10);
    helper->SetAutoInitBorders(false);
    EXPECT_TRUE(XmlOf(Impl(helper)).contains(u"<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\" />"_s));
}

TEST_F(TableTest, TableAndCellOperations)
{
    TRTFPtr<IRTFTable> fresh = Document->AddTable();
    EXPECT_EQ(fresh->GetColCount(), 1);
    EXPECT_EQ(fresh->GetColsPerPeriod(), 1);
    EXPECT_EQ(fresh->GetPgBreakAfter(), 10);
    // A table without rows answers with an empty pointer.
    EXPECT_EQ(fresh->GetRows(0).Get(), nullptr);
    // Values below one are ignored and the old one stays, here and for the page break below.
    fresh->SetColsPerPeriod(-2);
    EXPECT_EQ(fresh->GetColsPerPeriod(), 1);
    fresh->SetColsPerPeriod(0);
    EXPECT_EQ(fresh->GetColsPerPeriod(), 1);
    fresh->SetPgBreakAfter(0);
    EXPECT_EQ(fresh->GetPgBreakAfter(), 10);
    // The table has only column 0, and an index outside it gives -1.
    EXPECT_EQ(fresh->GetFixedColWidth(1), -1);
    // Nothing is raised into the caller: a negative count changes nothing.
    fresh->SetPreCols(-1);
    fresh->SetStdCols(-3);
    EXPECT_EQ(fresh->GetPreCols(), 0);
    EXPECT_EQ(fresh->GetColCount(), 1);

    TRTFPtr<IRTFTable> t = AddTable(1, 0, 2, 1, 0, 1, 2, 20);
    TRTFPtr<IRTFCell> corner = t->GetCells(0, 0);
    TRTFPtr<IRTFCell> out(nullptr);
    // At the edge of the table the call fails and leaves out empty, so the result has to be
    // checked before out is used.
    EXPECT_EQ(corner->GetLeftCell(out), kRTFFailed);
    EXPECT_EQ(out.Get(), nullptr);
    EXPECT_EQ(t->GetCells(2, 1)->GetLowerCell(out), kRTFFailed);
    EXPECT_EQ(corner->GetLowerCell(out), 0);
    EXPECT_EQ(out->GetRowIndex(), 1);
    EXPECT_EQ(out->GetColIndex(), 0);
    // One header and two body rows are numbered 0 to 2, so row 3 does not exist.
    EXPECT_EQ(t->GetCells(3, 0).Get(), nullptr);

    // 5 is no known kind of link and leaves the cell unlinked.
    corner->SetLinkUp(TRTFLinkUpType(5));
    EXPECT_EQ(corner->GetLinkUp(), luNone);
    EXPECT_FALSE(t->GetAutoLinkVert());
    // This cell lies outside the fixed column and does not take a level.
    t->GetCells(1, 1)->SetLevel(3);
    EXPECT_EQ(t->GetCells(1, 1)->GetLevel(), 0);

    // A caption cell indented by four blanks in 10-point type.
    TRTFPtr<IRTFCell> caption = t->GetCells(2, 0);
    caption->GetTexts(0)->SetText(u"    Выручка"_s);
    caption->GetTexts(0)->SetFontSize(10);
    Export->SetUnits(ruTwips);
    // The indent is read before the recalculation, which takes the four blanks off the text and
    // turns them into level 2 and 160 twips more indent. The unit must be twips by now for the
    // difference to be 160.
    const double indent = caption->GetLeftIndent();
    t->ReCalculateTable();
    EXPECT_EQ(caption->GetLevel(), 2);
    EXPECT_EQ(caption->GetLeftIndent(), indent + 160);
    EXPECT_EQ(caption->GetTexts(0)->GetText(), u"Выручка"_s);
}

TEST_F(TableTest, TablesAreNumberedAcrossDocuments)
{
    TRTFPtr<IRTFTable> a = AddTable(1, 0, 1, 1, 0, 0, 1, 5);
    // A helper table takes no number. It reports the count of numbered tables before it, so it
    // shares index 1 with the table that follows.
    TRTFPtr<IRTFTable> helper = AddTable(1, 0, 1, 1, 0, 0, 1, 5);
    helper->SetTableKind(tkHelper);
    TRTFPtr<IRTFTable> b = AddTable(1, 0, 1, 1, 0, 0, 1, 5);
    TRTFPtr<IRTFDocument> second = Export->AddDocument();
    TRTFPtr<IRTFTable> c = AddTable(1, 0, 1, 1, 0, 0, 1, 5, second.Get());
    EXPECT_EQ(a->GetTableIndex(), 0);
    EXPECT_EQ(b->GetTableIndex(), 1);
    EXPECT_EQ(helper->GetTableIndex(), 1);
    // The index starts again in each document, while the number runs on through the export: two
    // numbered tables come before this one, so it is 2, counted from zero.
    EXPECT_EQ(c->GetTableIndex(), 0);
    EXPECT_EQ(c->GetTableNumber(), 2);
}

TEST_F(TableTest, ADocumentWithTablesIsWellFormed)
{
    // The paragraph before the table with this wording is taken as the table's number, as the
    // check of TableNum shows. The next one has characters that must be escaped.
    Document->AddParagraph()->AddText()->SetText(u"Таблица 1"_s);
    Document->AddParagraph()->AddText()->SetText(u"Баланс & <отчет>"_s);
    // 2 fixed, 1 before, 14 x 3 for the periods and 2 after make 47 columns against a budget of
    // 12, so the whole document also contains split tables.
    TRTFPtr<IRTFTable> t = AddTable(2, 1, 14, 3, 2, 2, 3, 12);
    EXPECT_EQ(Impl(t).TableNum()->AsString(), u"Таблица 1"_s);
    // A tab is allowed in XML, but U+0013 and U+0001 are not; written as they are, they would make
    // xmllint refuse the part.
    t->GetCells(3, 0)->GetTexts(0)->SetText(u"\tСтрока\u0013с\u0001символами"_s);
    AddTable(1, 0, 3, 1, 0, 0, 2, 5)->SetTableKind(tkHelper);
    TWordStream stream;
    Export->WriteMainDocument(stream);
    EXPECT_EQ(XmllintErrors(stream), QString());
}
