// Export managers of multi-page windows against a recording workbook: where
// the title lines land, which sheet every page goes on, the fixed name
// columns and the widths of the period columns.
#include "common/RecordingDocuments.h"
#include "common/RecordingExports.h"
#include "common/RecordingSheets.h"
#include "views/MultiExportManagers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page record: two fixed columns, three periods of Period sub-columns, and
// a body of the named rows (a null name adds no row: the entry stays empty).
TExportInfoStruct PageInfo(const QString &Caption, int Period, const std::vector<QString> &Rows)
{
    TExportInfoStruct info;
    InitExportInfo(info);
    info.EIEntName = u"ООО Ромашка"_s;
    info.EIPrjName = u"План 2024"_s;
    info.EICurrencyName = u"тыс. руб."_s;
    info.EICaption = Caption;
    info.EIXLCaption = u"Ресурсы ("_s + Caption + u")"_s;
    info.EIFixedCols = 2;
    info.EIStdCols = 3;
    info.EIPeriod = Period;
    // The column count has to agree with the fields above it: with EIStdCols at 3, Period 1 gives
    // 5 columns, Period 2 gives 8 and Period 3 gives 11.
    info.EIColCount = 2 + 3 * Period;
    info.EIFixedRows = 1;
    // Rows is captured by copy because the callback runs after PageInfo has returned, when a
    // reference to the argument could already dangle.
    info.EIOnFillBody = [Rows](TExportMaster *M) {
        for (const QString &name : Rows) {
            TExportReflector *er = M->AddExport();
            er->SetHasData(true);
            er->SetNames(0, name);
            er->SetNames(1, u"шт."_s);
        }
    };
    return info;
}

// CreateParam hands over the record before Init runs, which is why Init gets a null here. The
// caller owns the page, and its default body is two rows.
std::unique_ptr<TOneFrameExportManager> Page(const QString &Caption, int Period = 1,
                                             const std::vector<QString> &Rows = {u"Сталь"_s, u"Медь"_s})
{
    auto page = std::make_unique<TOneFrameExportManager>();
    page->CreateParam(PageInfo(Caption, Period, Rows));
    page->Init(nullptr);
    return page;
}

TEST(MultiExportManagers, TitleLinesLandAboveTheTableAndAMissingCellLeavesItsRowToTheNextLine)
{
    const QString enterprise = u"Предприятие: ООО Ромашка"_s, variant = u"Вариант: План 2024"_s,
                  currency = u"Денежная единица: тыс. руб."_s, table = u"Таблица: Товары"_s;
    struct Case {
        const char *name;
        std::set<RecordingSheet::Key> missing;
        // The row XLFillCommonInfo returns, from which the caller goes on writing. With every cell
        // present that is 17, two below the table line at 15, so a blank row stays before the
        // header.
        int result;
        std::map<int, QString> rows;   // every text written in column 1, by row
    };
    // ARow is 10. The line after a missing cell tries the same row again.
    const Case cases[] = {
        {"all cells", {}, 17, {{11, enterprise}, {12, variant}, {13, currency}, {15, table}}},
        {"no table cell", {{15, 1}}, 15, {{11, enterprise}, {12, variant}, {13, currency}}},
        {"no currency cell", {{13, 1}}, 13, {{11, enterprise}, {12, variant}}},
        {"no cell at all", {{11, 1}}, 11, {}},
    };
    // With cell (13, 1) missing, the currency line leaves the row at 13, the table line then fails
    // on 13 as well, and 13 comes back. The skip from 13 to 15 is made only after a currency line
    // that was really written.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = Page(u"Товары"_s);
        RecordingSheet sheet;
        sheet.Missing = c.missing;
        EXPECT_EQ(page->XLFillCommonInfo(&sheet, 10), c.result);
        std::map<int, QString> written;
        // Keys are (row, column) pairs. Dropping the column is enough as long as the titles keep
        // to one column; a text elsewhere would show up as a wrong or extra row.
        for (const auto &[key, cell] : sheet.Cells)
            written[key.first] = cell.Text;
        EXPECT_EQ(written, c.rows);
    }
    // Without a sheet the start row comes back untouched: 10, not the 11 of a sheet whose cells
    // are missing.
    EXPECT_EQ(Page(u"Товары"_s)->XLFillCommonInfo(nullptr, 10), 10);
}

TEST(MultiExportManagers, EveryPageGoesOnASheetOfItsOwnFromTheRowAfterStart)
{
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "connected exporter" : "fresh exporter");
        RecordingSheetExporter exporter;
        exporter.SetStates({efConnected}, connected);
        TMainMultiExportManager holder;
        TExportInfoStruct info = PageInfo(u"Все"_s, 1, {});
        // Only the holder's record carries the exporter. The pages added below get none of their
        // own and are written through the holder.
        info.EIXL = &exporter;
        holder.CreateParam(info);
        // One, three and no rows: the empty last page must still get its sheet and title lines.
        const std::vector<std::vector<QString>> bodies = {{u"a"_s}, {u"b"_s, u"c"_s, u"d"_s}, {}};
        const QString tabs[] = {u"Сырьё"_s, u"Материалы"_s, u"Услуги"_s};
        for (int i = 0; i < 3; ++i) {
            TFrameExportManager *sub = holder.AddSubManager();
            ASSERT_TRUE(dynamic_cast<TOneFrameExportManager *>(sub));
            sub->CreateParam(PageInfo(tabs[i], 1, bodies[size_t(i)]));
            sub->Init(nullptr);
        }
        ASSERT_EQ(holder.SubCount(), 3);

        holder.ExportToExcel();

        // Connecting a fresh exporter already supplies a sheet, which the first page takes, so
        // three pages need just two new ones. An exporter that was connected beforehand may hold
        // someone's sheet, so there every page asks for a new one.
        EXPECT_EQ(exporter.Log, connected ? QStringList({u"new"_s, u"new"_s, u"new"_s})
                                          : QStringList({u"connect"_s, u"new"_s, u"new"_s}));
        if (!connected) {
            EXPECT_EQ(exporter.FileName(), QString()) << "a fresh workbook has no file name yet";
        }
        ASSERT_EQ(exporter.SheetCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const RecordingSheet *sheet = exporter.SheetAt(i);
            // The tab is the page's EIXLCaption with the blank before the bracket turned into an
            // underscore.
            EXPECT_EQ(sheet->Tab, u"Ресурсы_("_s + tabs[i] + u')');
            // From row 1: title lines at 2, 3, 4 and 6, the header at 8, rows from 9.
            EXPECT_EQ(sheet->Text(2, 1), u"Предприятие: ООО Ромашка"_s);
            EXPECT_EQ(sheet->Text(6, 1), u"Таблица: "_s + tabs[i]);
            for (size_t r = 0; r < bodies[size_t(i)].size(); ++r)
                EXPECT_EQ(sheet->Text(9 + int(r), 1), bodies[size_t(i)][r]);
        }
    }
}

// The pages lie on separate sheets, so their heights are not added up: the result is the maximum
// over the pages, here set by the page of four rows.
TEST(MultiExportManagers, TheHolderReturnsTheLowestRowBelowAllPagesAndWritesNothingWithoutASheet)
{
    RecordingSheetExporter refusing;
    refusing.RefuseConnect = true;
    TMainMultiExportManager holder;
    holder.CreateParam(PageInfo(u"Все"_s, 1, {}));
    for (int rows : {1, 4}) {
        TFrameExportManager *sub = holder.AddSubManager();
        sub->CreateParam(PageInfo(u"Стр"_s, 1, std::vector<QString>(size_t(rows), u"x"_s)));
        sub->Init(nullptr);
    }
    // When the connection is refused, the start row is returned as it was given, so a caller can
    // tell that nothing was written.
    EXPECT_EQ(holder.DirectExportToExcel(&refusing, 5), 5);
    EXPECT_TRUE(refusing.SheetCount() == 0);

    RecordingSheetExporter exporter;
    // Start 5: page from row 6, title to 12, header 13, four rows 14..17.
    EXPECT_EQ(holder.DirectExportToExcel(&exporter, 5), 18);
    // The same 13 rows further down: title from 501, header at 508, rows 509 to 512. The result
    // depends on the start row passed in and not on what the previous export left behind.
    EXPECT_EQ(holder.DirectExportToExcel(&exporter, 500), 513);
}

TEST(MultiExportManagers, FixedColumnsTakeTheNamesOfAllRowGroupsAndTheNameColumnWraps)
{
    auto page = Page(u"Товары"_s, 1, {u"  Сталь листовая"_s, u"Медь"_s});
    // A footer row and a fixed row around the body.
    page->FooterMaster()->AddExport()->SetNames(0, u"Итого"_s);
    // Added after the footer but expected at row 20, above the body: the order on the sheet
    // follows the row groups, not the order of the calls.
    page->FixedRowsMaster()->AddExport()->SetNames(0, u"Заголовок"_s);
    RecordingSheet sheet;
    sheet.Default = 9;

    // The rectangle is left, top, right, bottom. Rows 20 to 23 hold one fixed row, two body rows
    // and the footer, and the result is the row after them.
    EXPECT_EQ(page->XLFillFixedColumns(&sheet, TxlCellRect{1, 20, 2, 23}), 24);
    EXPECT_EQ(sheet.Text(20, 1), u"Заголовок"_s);
    EXPECT_EQ(sheet.Text(21, 1), u"  Сталь листовая"_s) << "the level indent is kept";
    EXPECT_EQ(sheet.Text(23, 1), u"Итого"_s);
    EXPECT_EQ(sheet.Text(21, 2), u"шт."_s);
    EXPECT_EQ(sheet.Cell(21, 2)->Alignment, xlhaCentered);
    // The names wrap in a column four default widths wide; column 2 is kept
    // wider than the default.
    EXPECT_TRUE(sheet.Cell(21, 1)->Wrap);
    // Both widths derive from the default of 9 set above: 4 * 9 = 36 for the names, and 10 for the
    // units.
    EXPECT_EQ(sheet.InternalGetColWidth(1), 36);
    EXPECT_EQ(sheet.InternalGetColWidth(2), 10);
    ASSERT_FALSE(sheet.FittedCols.empty());
    EXPECT_EQ(sheet.FittedCols.front().Top, 19) << "one row up for the header";

    // A rectangle whose left is beyond its right, like a null sheet, yields its top row, so the
    // caller's position does not move.
    EXPECT_EQ(page->XLFillFixedColumns(&sheet, TxlCellRect{2, 20, 1, 23}), 20) << "inverted rectangle";
    EXPECT_EQ(page->XLFillFixedColumns(nullptr, TxlCellRect{1, 20, 2, 23}), 20);
}

// With Period 1 the columns 3, 4 and 5 start at 13, 14 and 15 and all end at 15. With Period 2 the
// columns 3 to 8 keep their 13 to 18, since neighbours there are different sub-columns.
TEST(MultiExportManagers, PeriodColumnsShareTheWidestWidthOnlyWithOneColumnPerPeriod)
{
    for (const int period : {1, 2}) {
        SCOPED_TRACE(period);
        auto page = Page(u"Товары"_s, period);
        RecordingSheet sheet;
        // Fixed columns 1 and 2, period columns from 3.
        for (int c = 3; c <= 2 + 3 * period; ++c)
            sheet.SetImprovedColWidth(c, 10 + c);
        TxlCellRect rect{1, 1, 2 + 3 * period, 9};
        page->XLStdColsPlugIn_1(page.get(), &sheet, &rect);
        for (int c = 3; c <= 2 + 3 * period; ++c)
            EXPECT_EQ(sheet.InternalGetColWidth(c), period == 1 ? 15 : 10 + c) << c;
        EXPECT_EQ(sheet.InternalGetColWidth(1), sheet.Default) << "fixed columns keep theirs";
    }
}

TEST(MultiExportManagers, HiddenSubColumnsNarrowThePeriodBlockInsteadOfFailingTheExport)
{
    // Three sub-columns, the middle one hidden: the sheet has two per period.
    TExportInfoStruct info = PageInfo(u"Товары"_s, 3, {u"Сталь"_s});
    // Bit k of the mask hides sub-column k, so 0b010 hides the middle one. EIColCount still says
    // 11, counting the hidden columns.
    info.EIStdInvisible = 0b010;
    RecordingSheetExporter exporter;
    info.EIXL = &exporter;
    TOneFrameExportManager page;
    page.CreateParam(info);
    page.Init(nullptr);

    EXPECT_NO_THROW(page.ExportToExcel());
    const RecordingSheet *sheet = exporter.SheetAt(0);
    ASSERT_TRUE(sheet);
    // Two fixed columns plus three periods of two visible sub-columns make 8, against the 11 in
    // the record.
    EXPECT_EQ(sheet->ClientWidth(), 2 + 3 * 2);
}

TEST(MultiExportManagers, TheDocumentManagerNarrowsTheNameColumnOfEveryTable)
{
    RecExporter document;
    TExportInfoStruct info = PageInfo(u"Все"_s, 1, {u"Сталь"_s});
    info.EIRTF = &document;
    TMultiExportManager manager;
    // This manager takes its record through Init itself, with no CreateParam call before it.
    manager.Init(&info);
    manager.ExportToWord();
    const RecTable *table = document.Doc(0)->LastTable();
    // Comparing the whole map also proves that no column other than the name column, index 0, was
    // given a fixed width.
    EXPECT_EQ(table->FixedWidths, (std::map<int, int>{{0, 60}}));
}

} // namespace
