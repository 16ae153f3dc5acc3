// The export manager of windows with a unit column, against a recording
// workbook and recording export services: the name and unit columns side by
// side, the document table widths, the period-column plug-ins, and the unit
// grid choosing it while its unit column is shown.
#include "PlanExportTestSupport.h"

#include "core/Exceptions.h"
#include "views/FormWithUnitColExportManagers.h"
#include "views/IOShowUnitForms.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// FixedCols name columns, three periods of Period sub-columns, one fixed
// (root) row, two body rows and one footer row.
std::unique_ptr<TFormWithUnitColExportManager> Manager(int FixedCols = 2, int Period = 1, int FixedRows = 1)
{
    TExportInfoStruct info;
    InitExportInfo(info);
    info.EICaption = u"Реализация"_s;
    info.EIFixedCols = FixedCols;
    info.EIStdCols = 3;
    info.EIPeriod = Period;
    info.EIColCount = FixedCols + 3 * Period;
    info.EIFixedRows = FixedRows;
    auto row = [](TExportMaster *M, const QString &Name, const QString &Unit) {
        TExportReflector *er = M->AddExport();
        er->SetHasData(true);
        er->SetNames(0, Name);
        er->SetNames(1, Unit);
    };
    info.EIOnFillFixed = [row](TExportMaster *M) { row(M, u"Итого"_s, QString()); };
    info.EIOnFillBody = [row](TExportMaster *M) {
        row(M, u"Сталь"_s, u"т"_s);
        row(M, u"Болты"_s, u"шт"_s);
    };
    info.EIOnFillFooter = [row](TExportMaster *M) { row(M, u"Всего"_s, QString()); };
    auto manager = std::make_unique<TFormWithUnitColExportManager>();
    manager->CreateParam(info);
    manager->Init(nullptr);
    return manager;
}

TEST(FormWithUnitColExportManager, NameAndUnitColumnsComeFromTheThreeMastersInOrder)
{
    auto manager = Manager();
    RecordingSheet sheet;
    EXPECT_EQ(manager->XLFillFixedColumns(&sheet, TxlCellRect{1, 5, 2, 8}), 9);
    const QString names[] = {u"Итого"_s, u"Сталь"_s, u"Болты"_s, u"Всего"_s};
    const QString units[] = {QString(), u"т"_s, u"шт"_s, QString()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sheet.Text(5 + i, 1), names[i]);
        EXPECT_EQ(sheet.Text(5 + i, 2), units[i]);
        EXPECT_EQ(sheet.Cell(5 + i, 1)->Alignment, xlhaDefault);
        EXPECT_EQ(sheet.Cell(5 + i, 2)->Alignment, xlhaCentered);
    }
    // The fit takes in the header row above; a unit column no wider than the
    // default gets one more.
    EXPECT_EQ(sheet.FittedCols, (std::vector<TxlCellRect>{{1, 4, 2, 8}}));
    EXPECT_EQ(sheet.Widths[2], 11);
    EXPECT_EQ(sheet.FittedRows, (std::vector<TxlCellRect>{{1, 4, 2, 8}}));

    // A wider unit column keeps its width; without fixed rows the fit starts
    // at the first row written.
    auto noHeader = Manager(2, 1, 0);
    RecordingSheet wide;
    wide.Widths[2] = 30;
    noHeader->XLFillFixedColumns(&wide, TxlCellRect{1, 5, 2, 8});
    EXPECT_EQ(wide.Widths[2], 30);
    EXPECT_EQ(wide.FittedCols, (std::vector<TxlCellRect>{{1, 5, 2, 8}}));

    // One fixed column: no unit column, nothing widened, no row fit.
    auto nameOnly = Manager(1);
    RecordingSheet narrow;
    EXPECT_EQ(nameOnly->XLFillFixedColumns(&narrow, TxlCellRect{1, 5, 1, 8}), 9);
    EXPECT_EQ(narrow.Text(6, 1), u"Сталь"_s);
    EXPECT_EQ(narrow.Cell(6, 2), nullptr);
    EXPECT_TRUE(narrow.Widths.empty());
    EXPECT_TRUE(narrow.FittedRows.empty());

    // No sheet or an empty rectangle: nothing, the top row back.
    EXPECT_EQ(manager->XLFillFixedColumns(nullptr, TxlCellRect{1, 5, 2, 8}), 5);
    RecordingSheet untouched;
    EXPECT_EQ(manager->XLFillFixedColumns(&untouched, TxlCellRect{1, 5, 0, 8}), 5);
    EXPECT_TRUE(untouched.Cells.empty());
}

TEST(FormWithUnitColExportManager, DocumentTablesGetNarrowNameAndUnitColumns)
{
    auto manager = Manager();
    RecordingTable table;
    ASSERT_TRUE(manager->BeforeFillTable);
    manager->BeforeFillTable(manager.get(), &table);
    EXPECT_EQ(table.Widths, (std::vector<std::pair<int, int>>{{0, 55}, {1, 22}}));

    RecordingTable second;
    manager->InitColWidths_2(manager.get(), &second);
    EXPECT_EQ(second.Widths, (std::vector<std::pair<int, int>>{{0, 64}, {1, 20}}));
    RecordingTable nameOnly;
    Manager(1)->InitColWidths(nullptr, &nameOnly);
    EXPECT_EQ(nameOnly.Widths, (std::vector<std::pair<int, int>>{{0, 55}}));
    manager->InitColWidths(nullptr, nullptr);   // no table: nothing
}

TEST(FormWithUnitColExportManager, PeriodColumnPlugInsTuneOnlyThePeriodColumns)
{
    // Two fixed columns, three periods: the period columns are 3 .. 3 + 3 * Period - 1.
    struct Case {
        const char *Name;
        int Period;
        bool Second;   // XLStdColsPlugIn_2
        std::map<int, int> Widths;
    };
    const Case cases[] = {
        {"common widest", 1, false, {{1, 40}, {3, 25}, {4, 25}, {5, 25}}},
        {"common widest, two per period", 2, false, {{1, 40}, {3, 25}, {4, 25}, {5, 25}, {6, 25}, {7, 25}, {8, 25}}},
        {"second, one per period", 1, true, {{1, 40}, {3, 25}, {4, 25}, {5, 25}}},
        {"second, own widths", 2, true, {{1, 40}, {3, 12}, {4, 25}, {5, 7}, {6, 0}, {7, 0}, {8, 9}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto manager = Manager(2, c.Period);
        RecordingSheet sheet;
        sheet.Widths[1] = 40;
        sheet.SetContentWidths({{1, 90}, {2, 5}, {3, 12}, {4, 25}, {5, 7}, {8, 9}, {9, 70}});
        TxlCellRect rect{1, 1, 9, 10};
        if (c.Second)
            manager->XLStdColsPlugIn_2(manager.get(), &sheet, &rect);
        else
            manager->XLStdColsPlugIn(manager.get(), &sheet, &rect);
        EXPECT_EQ(sheet.Widths, c.Widths);
        EXPECT_EQ(sheet.FittedRows, (std::vector<TxlCellRect>{rect}));
    }

    // A sheet whose used part ends before the period block (a table without
    // rows) has only its own columns tuned; no sheet or rectangle: nothing.
    auto manager = Manager(2, 2);
    RecordingSheet empty;
    TxlCellRect header{1, 1, 4, 3};
    manager->XLStdColsPlugIn(manager.get(), &empty, &header);
    EXPECT_EQ(empty.Widths, (std::map<int, int>{{1, 10}, {3, 0}, {4, 0}}));
    manager->XLStdColsPlugIn(manager.get(), nullptr, &header);
    manager->XLStdColsPlugIn_2(manager.get(), &empty, nullptr);
}

class TestUnitForm : public TIOShowUnitForm
{
public:
    TestUnitForm(TViewLink *AViewLink, TKvorItem *ARoot) : TIOShowUnitForm(AViewLink, 600)
    {
        SetFamilyNo(22);
        FRootSt = ARoot;
    }
    void CreateRootReflector() override
    {
        if (FRootSt && !FRootReflector)
            FRootReflector = new TestPlanEcoReflector(FRootSt, this);
    }
    int AddItem(TKvorItem *AItem) override { return AddReflector(new TestPlanEcoReflector(AItem, this)); }
};

using UnitFormExport = PlanExport;

TEST_F(UnitFormExport, TheUnitColumnIsExportedAsASecondFixedColumnWithCentredUnits)
{
    Project()->UnitShortTitles[796] = u"шт"_s;
    a->Unit = 796;
    top->SetExpandedIn(600, true);
    auto *form = MakeView<TestUnitForm>(m_manager.get(), root);
    form->show();

    // Without the unit column the export code's manager is used.
    auto plain = SheetManager(form);
    ASSERT_TRUE(plain);
    EXPECT_EQ(dynamic_cast<TFormWithUnitColExportManager *>(plain.get()), nullptr);
    RecordingSheetExporter workbook;

    form->btnShowUnit->click();
    ASSERT_TRUE(form->ShowUnit());
    EXPECT_NE(dynamic_cast<TFormWithUnitColExportManager *>(form->CreateExportManager(nullptr).get()), nullptr);
    EXPECT_TRUE(form->ExportToExcel(&workbook));
    RecordingSheet *sheet = workbook.SheetAt(0);
    ASSERT_NE(sheet, nullptr);
    // The header row: the name caption keeps its words together.
    int header = 0;
    for (const auto &[key, cell] : sheet->Cells)
        if (key.second == 2 && cell.Text == u"Единица измерения"_s)
            header = key.first;
    ASSERT_GT(header, 0);
    QString first;
    form->GetFirstColCaption(first);
    EXPECT_EQ(sheet->Text(header, 1), QString(first).replace(u' ', QChar(0x00A0)));
    // The body: every row's name, the item's unit centred beside it.
    int rowA = 0;
    for (const auto &[key, cell] : sheet->Cells)
        if (key.second == 1 && cell.Text.trimmed() == u"Статья А"_s)
            rowA = key.first;
    ASSERT_GT(rowA, header);
    EXPECT_EQ(sheet->Text(rowA, 2), u"шт"_s);
    EXPECT_EQ(sheet->Cell(rowA, 2)->Alignment, xlhaCentered);
}

} // namespace
