// What the plan grids set up on a spreadsheet export: the one-line header of
// a grid with one column per period, the common period width of the
// one-column grid, and distinct sheets for two windows with one caption.
#include "PlanExportTestSupport.h"

#include "common/LibreOfficeSheets.h"
#include "exchange/ExcelExporterFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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

// Two windows exported by the view manager's run through the real exporter
// factory and managers: one workbook of two sheets by either back end; from
// outside, openpyxl lists the sheets and LibreOffice opens both files.
class ViewExportOutsideCheck : public PlanExport
{
protected:
    void SetUp() override
    {
        PlanExport::SetUp();
        m_seams = ZxExportSeams();
        m_backEnd = ExportSettings().ExcelBackEnd;
        exports.Services.CreateExportManager = [](TKvorObject *Owner) -> std::unique_ptr<TExportManager> {
            return std::make_unique<TSheetExportManager>(Owner);
        };
        exports.Services.CreateExcelExporter = [] { return ::CreateExcelExporter(); };
        exports.Services.FreeExcelExporter = [this](TCustomExcelExporter *&Exporter) {
            if (auto *book = dynamic_cast<TSheetExporter *>(Exporter))
                m_sheets = book->SheetNames();
            ::FreeExcelExporter(Exporter);
        };
        ExportSettings().ExcelExportKind = 1;
        // As the program starts: each exporter carries the header switch.
        InstallExportFrame();
    }
    void TearDown() override
    {
        RemoveExportFrame();
        ZxExportSeams() = m_seams;
        ExportSettings().ExcelBackEnd = m_backEnd;
        PlanExport::TearDown();
    }

    TZxExportSeams m_seams;
    TExcelExportKind m_backEnd = eekViaOLE;
    QStringList m_sheets;
};

TEST_F(ViewExportOutsideCheck, TwoWindowsGiveOneTwoSheetWorkbookByEitherBackEnd)
{
    TestPlanForm *first = OpenPlan();
    TestPlanForm *second = OpenPlan(1);
    first->SetStoredCaption(u"Планирование реализации"_s);
    second->SetStoredCaption(u"Планирование затрат"_s);
    QTemporaryDir folder;
    const bool outside = !qEnvironmentVariableIsEmpty("DRAVENT_OUTSIDE_CHECKS");
    QStringList books;   // the file of each back end
    for (const TExcelExportKind kind : {eekViaFile, eekViaOLE}) {
        SCOPED_TRACE(kind == eekViaFile ? "through a file" : "directly");
        ExportSettings().ExcelBackEnd = kind;
        const QString target = folder.filePath(kind == eekViaFile ? u"file.xlsx"_s : u"unused.xlsx"_s);
        int asked = 0;
        ZxExportSeams().AskSaveFile = [&](const QString &, int) {
            ++asked;
            return std::optional<TZxSaveChoice>({target, 1});
        };
        QStringList opened;
        ZxExportSeams().OpenFile = [&](const QString &Name) { return opened << Name, true; };
        m_sheets.clear();

        m_manager->ExportCurrentViewToMSExcel();

        EXPECT_EQ(m_sheets, (QStringList{u"Реализация"_s, u"Планирование_затрат"_s}));
        // Only the file route asks for a name; both open what they wrote.
        EXPECT_EQ(asked, kind == eekViaFile ? 1 : 0);
        ASSERT_EQ(opened.size(), 1);
        const QString written = opened[0];
        if (kind == eekViaFile) {
            EXPECT_EQ(written, target);
        }
        ASSERT_TRUE(QFileInfo(written).size() > 0);
        books << written;
        if (!outside)
            continue;
        QProcess python;
        python.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import sys, openpyxl; print(openpyxl.load_workbook(sys.argv[1]).sheetnames)"_s, written});
        ASSERT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), u"['Реализация', 'Планирование_затрат']"_s);
    }
    if (LibreOfficeChecksWanted()) {
        const TShownWorkbooks shown = ShowInLibreOffice(books);
        ASSERT_TRUE(shown.Failure.isEmpty()) << shown.Failure.toStdString();
        for (const QString &book : books) {
            EXPECT_EQ(shown.SheetNames(book), (QStringList{u"Планирование_затрат"_s, u"Реализация"_s}));
            EXPECT_EQ(shown.Cell(book, u"Реализация"_s, 2, 1), u"Таблица: Планирование реализации"_s);
        }
    }
    QFile::remove(books.value(1));
}

} // namespace
