// The multi-page grid window offscreen: three pages over one reflector list,
// the rows each page shows, the navigator moving every page, page changes
// keeping the period, cell queries, and a spreadsheet export with a sheet per
// page that leaves the active page as it was.
#include "ViewTestSupport.h"

#include "common/RecordingDocuments.h"
#include "common/RecordingExports.h"
#include "common/RecordingSheets.h"
#include "views/MultiGridForms.h"
#include "common/FakeExportRowsOwner.h"

#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// Page 0: 2 fixed rows and 10 data rows, one column per period; page 1: one
// fixed row, 4 rows, three sub-columns per period; page 2: one fixed row, 3 rows.
class TestMultiGridForm : public TMultiGridForm
{
public:
    struct PageShape {
        const char *Tab;
        int FixedRows;
        int Rows;
        int HeaderPeriod;
    };
    static constexpr PageShape Shapes[3] = {{"Сырьё", 2, 10, 1}, {" Материалы ", 1, 4, 3}, {"Услуги", 1, 3, 1}};

    TestMultiGridForm(TViewLink *AViewLink, TKvorHostObject *AFamily) : TMultiGridForm(AViewLink, 2)
    {
        int ident = 1;
        for (const PageShape &shape : Shapes) {
            auto *grid = new TQivDrawGrid;
            grid->SetFixedRows(shape.FixedRows);
            grid->SetRowCount(shape.FixedRows + shape.Rows);
            grid->SetHeaderPeriod(shape.HeaderPeriod);
            PageControl->addTab(grid, QString::fromUtf8(shape.Tab));
            FPages.push_back(grid);
            for (int k = 0; k < shape.Rows; ++k, ++ident) {
                auto *item = new TypedTestItem(AFamily, 2, qint16(ident));
                item->ItemName = u"Статья %1"_s.arg(ident);
                AddItem(item);
            }
        }
    }

protected:
    void FillGridList() override
    {
        for (TQivDrawGrid *grid : FPages)
            AddGrid(grid);
    }

private:
    std::vector<TQivDrawGrid *> FPages;
};

// An exporter whose engine cannot be reached.
class FailingExporter final : public TCustomExcelExporter
{
public:
    bool Connect() override { throw Exception(QStringLiteral("Нет связи с приложением")); }
};

class MultiGridFormTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_manager.reset(CreateViewManager(NewProject()));
        m_form = MakeView<TestMultiGridForm>(m_manager.get(), Family(m_manager->GetProject(), 21));
        m_form->show();
        Flush();
    }
    void TearDown() override
    {
        m_manager.reset();
        ViewFixture::TearDown();
    }
    TQivDrawGrid *Grid(int Page) { return m_form->GetGrids(Page); }
    std::vector<int> Cols()
    {
        return {Grid(0)->Col(), Grid(1)->Col(), Grid(2)->Col()};
    }

    std::unique_ptr<TViewManager> m_manager;
    TestMultiGridForm *m_form = nullptr;
};

TEST_F(MultiGridFormTest, EveryPageShowsTheSliceOfReflectorsAfterThePagesBeforeIt)
{
    ASSERT_EQ(m_form->GridCount(), 3);
    EXPECT_EQ(m_form->GetRowShifts(0), 0);
    EXPECT_EQ(m_form->GetRowShifts(1), 10) << "page 0 has 12 rows, 2 of them fixed";
    EXPECT_EQ(m_form->GetRowShifts(2), 14);
    EXPECT_EQ(m_form->GetRowReflector(0, 2), m_form->Reflectors(0));
    EXPECT_EQ(m_form->GetRowReflector(1, 1), m_form->Reflectors(10));
    EXPECT_EQ(m_form->GetRowReflector(2, 3), m_form->Reflectors(16));
    EXPECT_EQ(m_form->GetRowReflector(2, 4), nullptr) << "past the list";
    EXPECT_EQ(m_form->GetRowReflector(3, 1), nullptr) << "no such page";
    EXPECT_EQ(m_form->IndexOfGrid(Grid(2)), 2);
    EXPECT_EQ(m_form->IndexOfGrid(nullptr), -1);

    // Copy and paste take the rows of the active page only.
    m_form->PageControl->setCurrentIndex(1);
    EXPECT_EQ(m_form->ActivePageNo(), 1);
    const TReflectorRows rows = m_form->RowReflectors();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.front(), m_form->Reflectors(10));
    EXPECT_EQ(rows.back(), m_form->Reflectors(13));

    m_form->SetCurrentRow(m_form->Reflectors(12)->GetItem());
    EXPECT_EQ(Grid(1)->Row(), 3);
    m_form->SetCurrentRow(m_form->Reflectors(0)->GetItem());   // on page 0, not the active one
    EXPECT_EQ(Grid(1)->Row(), 3);
}

TEST_F(MultiGridFormTest, TheNavigatorMovesEveryPageAndAPageChangeKeepsThePeriod)
{
    // Columns: 1 fixed + 12 periods; page 1 has 3 sub-columns per period.
    ASSERT_EQ(Grid(1)->ColCount(), 37);
    Grid(1)->SetCol(3);   // first period, sub-column 2
    m_form->NavigatorButtonClick(nb_Prev);
    EXPECT_EQ(Cols(), (std::vector<int>{1, 3, 1})) << "nothing before the first period";

    m_form->NavigatorButtonClick(nb_Next);
    EXPECT_EQ(Cols(), (std::vector<int>{2, 6, 2}));
    m_form->NavigatorButtonClick(nb_Last);
    EXPECT_EQ(Cols(), (std::vector<int>{12, 36, 12})) << "the last period, each page on its sub-column";
    m_form->NavigatorButtonClick(nb_Next);
    EXPECT_EQ(Cols(), (std::vector<int>{12, 36, 12}));

    m_form->CheckButtons();
    EXPECT_EQ(m_form->CurrentPeriod(), 11);
    EXPECT_TRUE(m_form->Navigator->LeftEnabled());
    EXPECT_FALSE(m_form->Navigator->RightEnabled());

    // Page 1 goes to the same period, sub-column 0.
    m_form->PageControl->setCurrentIndex(1);
    EXPECT_EQ(Grid(1)->Col(), 34);

    m_form->NavigatorButtonClick(nb_First);
    EXPECT_EQ(Cols(), (std::vector<int>{1, 1, 1}));
}

TEST_F(MultiGridFormTest, GoToPageTakesPagesFromOneWithoutTellingTheWindow)
{
    m_form->PageControl->setCurrentIndex(2);
    m_form->GoToPage(0);
    EXPECT_EQ(m_form->PageControl->currentIndex(), 2);
    m_form->GoToPage(3);
    EXPECT_EQ(m_form->PageControl->currentIndex(), 2);
    m_form->GoToPage(1);
    EXPECT_EQ(m_form->PageControl->currentIndex(), 1);
    EXPECT_EQ(m_form->ActivePageNo(), 2) << "no change event";
}

TEST_F(MultiGridFormTest, CellQueriesAnswerForTheGridTheyName)
{
    struct Case {
        quint16 WParam;
        intptr_t Result;
        int I, J;
    };
    // Column 15 of page 1: period number 4 (index 5), sub-column 2.
    for (const Case &c : {Case{0, 0, 5, 2}, Case{1, 5, 5, -7}, Case{2, 2, -7, 2}, Case{9, -1, -7, -7}}) {
        TClipBRecord rec;
        InitClipBRecord(rec, Grid(1), 15);
        rec.I = rec.J = -7;
        EXPECT_EQ(m_form->Perform(VmGetCellInfo, c.WParam, reinterpret_cast<intptr_t>(&rec)), c.Result);
        EXPECT_EQ(rec.I, c.I);
        EXPECT_EQ(rec.J, c.J);
    }
    // The hidden sub-columns belong to the active page.
    m_form->PageControl->setCurrentIndex(1);
    m_form->Perform(VmSetSubColumns, 1, 0b100);
    EXPECT_EQ(m_form->SubColsVisability(), 0b100u);
    m_form->PageControl->setCurrentIndex(0);
    EXPECT_EQ(m_form->SubColsVisability(), 0u);
}

TEST_F(MultiGridFormTest, ASpreadsheetExportWritesASheetPerPageAndKeepsTheActivePage)
{
    m_form->PageControl->setCurrentIndex(1);
    RecordingSheetExporter exporter;
    ASSERT_TRUE(m_form->ExportToExcel(&exporter));

    ASSERT_EQ(exporter.SheetCount(), 3);
    EXPECT_EQ(exporter.Log, (QStringList{u"connect"_s, u"new"_s, u"new"_s}));
    int first = 0;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const RecordingSheet *sheet = exporter.SheetAt(page);
        const auto &shape = TestMultiGridForm::Shapes[page];
        EXPECT_EQ(sheet->Tab, TCustomSheet::NormalizedCaption(
                                  u"%1 (%2)"_s.arg(m_form->XLCaption(), QString::fromUtf8(shape.Tab).trimmed())));
        EXPECT_TRUE(sheet->Tab.endsWith(u"_("_s + QString::fromUtf8(shape.Tab).trimmed() + u')'));
        EXPECT_TRUE(sheet->Text(2, 1).startsWith(u"Предприятие: "_s));
        EXPECT_TRUE(sheet->Text(3, 1).startsWith(u"Вариант: "_s));
        EXPECT_TRUE(sheet->Text(4, 1).startsWith(u"Денежная единица: "_s));
        EXPECT_EQ(sheet->Text(6, 1), u"Таблица: "_s + m_form->AliasCaption());
        // The header from row 8: two rows for two caption rows or for three
        // sub-columns (the name caption merged over both, and on the page of
        // sub-columns every period's caption over its sub-columns); then the rows.
        const int headerRows[] = {2, 2, 1};
        const int merged[] = {1, 1 + 12, 0};
        EXPECT_EQ(sheet->Text(8, 1), u"Наименование показателя"_s);
        EXPECT_EQ(sheet->MergedRects().Count(), merged[page]);
        const int body = 8 + headerRows[page];
        for (int k = 0; k < shape.Rows; ++k)
            EXPECT_EQ(sheet->Text(body + k, 1).trimmed(), m_form->Reflectors(first + k)->GetName()) << k;
        EXPECT_EQ(sheet->Text(body + shape.Rows, 1), QString());
        first += shape.Rows;
    }
    EXPECT_EQ(m_form->ActivePageNo(), 1);
    EXPECT_EQ(m_form->PageControl->currentIndex(), 1);
}

TEST_F(MultiGridFormTest, AFailedSpreadsheetExportStillRestoresTheActivePage)
{
    m_form->PageControl->setCurrentIndex(2);
    FailingExporter failing;
    EXPECT_THROW(m_form->ExportToExcel(&failing), Exception);
    EXPECT_EQ(m_form->ActivePageNo(), 2);
    EXPECT_EQ(m_form->PageControl->currentIndex(), 2);
}

TEST_F(MultiGridFormTest, ADocumentExportUsesTheDocumentManagerForTheActivePage)
{
    RecExporter document;
    m_form->PageControl->setCurrentIndex(2);
    ASSERT_TRUE(m_form->ExportToWord(&document));
    ASSERT_EQ(document.Docs.size(), 1u);
    const RecTable *table = document.Doc(0)->LastTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->FixedWidths.at(0), 60) << "the name column is narrowed";
    // The body of the table is the active page's rows.
    EXPECT_EQ(table->CellText(table->FixedRowCount, 0).trimmed(), m_form->Reflectors(14)->GetName());
}

} // namespace
