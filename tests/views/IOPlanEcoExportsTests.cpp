// What the plan grids set up on a spreadsheet export: the one-line header of
// a grid with one column per period, the common period width of the
// one-column grid, and distinct sheets for two windows with one caption.
#include "PlanExportTestSupport.h"

using namespace Qt::StringLiterals;

namespace {

TEST_F(PlanExport, OneColumnPerPeriodGetsTheOneLineHeaderAndTheOneColumnGridCommonWidths)
{
    auto three = SheetManager(OpenPlan(3));
    ASSERT_TRUE(three);
    EXPECT_FALSE(three->OnXLDrawHeader);
    EXPECT_FALSE(three->OnXLFinalTuneColumns);

    auto single = SheetManager(OpenPlan(1));
    ASSERT_TRUE(single);
    ASSERT_TRUE(single->OnXLDrawHeader);
    EXPECT_FALSE(single->OnXLFinalTuneColumns);
    // The header hook makes a taller rectangle one row high.
    RecordingSheet sheet;
    TxlCellRect header{1, 4, 5, 6};
    single->OnXLDrawHeader(single.get(), &sheet, &header);
    EXPECT_EQ(header, (TxlCellRect{1, 4, 5, 4}));

    auto *oneCol = MakeView<TIoOneColForm>(m_manager.get(), 600);
    oneCol->AddItem(a);
    oneCol->Reinit();
    RecordingSheetExporter workbook;
    oneCol->ExportToExcel(&workbook);
    ASSERT_EQ(workbook.SheetCount(), 1);

    auto manager = SheetManager(oneCol);
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->OnXLDrawHeader);
    ASSERT_TRUE(manager->OnXLFinalTuneColumns);
    // After the export the period columns share the widest width.
    TExportInfoStruct info;
    InitExportInfo(info);
    info.EIStdCols = 3;
    manager->CreateParam(info);
    RecordingSheet widths;
    widths.SetContentWidths({{1, 50}, {2, 8}, {3, 14}, {4, 9}});
    TxlCellRect used{1, 1, 4, 5};
    manager->OnXLFinalTuneColumns(manager.get(), &widths, &used);
    EXPECT_EQ(widths.Widths, (std::map<int, int>{{2, 14}, {3, 14}, {4, 14}}));
}

TEST_F(PlanExport, TwoWindowsWithOneCaptionGoOnDistinctSheetsOfOneWorkbook)
{
    TestPlanForm *first = OpenPlan();
    TestPlanForm *second = OpenPlan();
    for (TestPlanForm *form : {first, second})
        form->SetStoredCaption(u"Планирование реализации"_s);
    RecordingSheetExporter workbook;
    EXPECT_TRUE(first->ExportToExcel(&workbook));
    EXPECT_TRUE(second->ExportToExcel(&workbook));
    ASSERT_EQ(workbook.SheetCount(), 2);
    EXPECT_EQ(workbook.SheetAt(0)->Caption(), u"Реализация"_s);
    EXPECT_EQ(workbook.SheetAt(1)->Caption(), u"Реализация_2"_s);
}

} // namespace
