// The material sale window (view 31) on a plan of production, driven as a
// user drives it: opened through the view manager, a revenue typed into a
// material's cell of the focused grid and Enter; the revenue is stored, the
// footer shows the income and the other windows refresh. Rows the model
// fills and the balance value are never typed into, and the chart factor
// offers both sub-columns only for one marked row.
#include "assets/ui/MaterialsSaleViews.h"
#include "assets/ui/RatesViews.h"
#include "common/RecordingSheets.h"
#include "economics/MatResourceItems.h"
#include "economics/SumMatExpensesItems.h"
#include "SmallPlanWindowFixtures.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/GraphicReflectors.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewColors.h"
#include "views/ViewTestSupport.h"

#include <QAction>
#include <QImage>

using namespace Qt::StringLiterals;

namespace {

class MaterialsSaleWindow : public SmallPlanWindowFixture
{
protected:
    void SetUp() override
    {
        SmallPlanWindowFixture::SetUp();
        EcoVariant &v = m_plan->v;
        auto *materials = v.Row<TSumMatExpensesItem>(21, 2, 91, {efSUBTOTAL, efNODELETE, efMATRES});
        m_steel = Resource(301, u"Сталь"_s, materials);
        m_sand = Resource(302, u"Песок"_s, materials);
        OpenPlan(true);
    }
    TMatResourcesItem *Resource(qint16 Ident, const QString &Name, TKvorItem *Parent)
    {
        auto *row = new TMatResourcesItem(m_plan->v.Family(21));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = Ident;
        record.ItemName = Name;
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemInTotal = meINTOTAL;
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = Parent->GetIdentNo();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(Parent);
        row->Init(nullptr);
        return row;
    }
    TMaterialsSaleForm *OpenSale()
    {
        auto *form = dynamic_cast<TMaterialsSaleForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkMaterialsSale, 0)));
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }
    int RowOf(TMaterialsSaleForm *Form, TKvorItem *Item)
    {
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->Item() == Item)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    TProject *Project() const { return m_plan->v.Project; }

    TMatResourcesItem *m_steel = nullptr, *m_sand = nullptr;
};

TEST_F(MaterialsSaleWindow, ATypedRevenueIsStoredTheFooterShowsTheIncomeAndTheWindowsRefresh)
{
    TestViewForm *other = Open(m_manager.get(), 5);
    TMaterialsSaleForm *form = OpenSale();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().trimmed().startsWith(u"План реализации материальных ресурсов"_s))
        << qPrintable(form->windowTitle());
    EXPECT_FALSE(form->miChangeActiveFactor->isVisible());
    const int row = RowOf(form, m_steel);
    ASSERT_GE(row, 0);
    Flush();
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    TQivDrawGrid *grid = form->grItems;
    const int revenue = grid->FixedCols() + 2;   // period 2, sub-column 0
    // The balance value sold is the model's.
    EXPECT_FALSE(EditorOpensIn(grid, revenue + 1, row));
    TypeInCell(grid, revenue, row, u"100"_s);
    Flush();
    Currency stored;
    m_steel->GetData(stored, 2, 9);
    EXPECT_EQ(stored, Cur(100));
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    TReflector *footer = form->GetFooterReflectors(0);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->GetName(), u"Доход от реализации"_s);
    Currency income, empty;
    footer->GetData(income, 2, 0);
    footer->GetData(empty, 2, 1);
    EXPECT_EQ(income, Cur(100));
    EXPECT_EQ(empty, Currency());

    // A row the model fills is not typed into.
    m_sand->SetFlags(4, true);
    EXPECT_FALSE(EditorOpensIn(grid, revenue, RowOf(form, m_sand)));
    EXPECT_TRUE(EditorOpensIn(grid, revenue, row));
    // The cells the user cannot type into lie on the tooltip background.
    form->resize(1200, 500);
    form->show();
    grid->SetCol(grid->FixedCols());
    grid->SetRow(RowOf(form, m_steel));
    Flush();
    const QImage shot = grid->viewport()->grab().toImage();
    const auto background = [&](int Col, int Row) {
        const QRect cell = grid->CellRect(Col, Row);
        return shot.pixelColor(cell.left() + cell.width() / 4, cell.center().y());
    };
    const QColor tooltip = ColorToQColor(clInfoBk);
    EXPECT_EQ(background(revenue, RowOf(form, m_sand)), tooltip);
    EXPECT_EQ(background(revenue + 1, row), tooltip);
    EXPECT_NE(background(revenue, row), tooltip);
}

TEST_F(MaterialsSaleWindow, TheChartFactorOffersBothSubColumnsOnlyForOneMarkedRow)
{
    TMaterialsSaleForm *form = OpenSale();
    ASSERT_NE(form, nullptr);
    struct Case {
        std::vector<int> Marked;
        std::vector<int> Cycle;
    };
    for (const Case &c : {Case{{}, {1, 0, 1}}, Case{{0}, {1, 2, 0}}, Case{{0, 1}, {1, 0}}}) {
        form->grItems->SetShowIndicator(true);
        for (int k = 0; k < form->ReflexCount(); ++k)
            form->grItems->SetSelectedRows(form->grItems->FixedRows() + k, false);
        for (int k : c.Marked)
            form->grItems->SetSelectedRows(form->grItems->FixedRows() + k, true);
        std::vector<int> seen;
        for (size_t i = 0; i < c.Cycle.size(); ++i) {
            form->miChangeGraphicIndex->trigger();
            seen.push_back(form->GraphicIndex());
        }
        EXPECT_EQ(seen, c.Cycle) << c.Marked.size() << " marked";
        while (form->GraphicIndex() != 0)
            form->miChangeGraphicIndex->trigger();
    }
    // Both sub-columns of one row; a second marked row goes back to the first sub-column.
    form->grItems->SetSelectedRows(form->grItems->FixedRows() + 1, false);
    form->miChangeGraphicIndex->trigger();
    form->miChangeGraphicIndex->trigger();
    ASSERT_EQ(form->GraphicIndex(), 2);
    // The chart of the one marked row: its revenue and its balance value sold, in money.
    m_steel->SetData(Cur(70), 2, 9);
    TGraphicReflexList both;
    ASSERT_EQ(int(form->Perform(VmFillGraphicList, 0, intptr_t(&both))), 2);
    ASSERT_EQ(both.Count(), 2);
    EXPECT_EQ(both.MainName(), m_steel->GetName());
    EXPECT_EQ(both.SubColumn, 2);
    EXPECT_EQ(both.Items(0)->GetName(), u"Выручка от реализации"_s);
    EXPECT_EQ(both.Items(1)->GetName(), u"Реализовано по балансовой стоимости"_s);
    EXPECT_EQ(both.Items(0)->GetDisplayValue(2), Cur(70));
    Currency balance;
    form->Reflectors(0)->GetData(balance, 2, 1);
    EXPECT_EQ(both.Items(1)->GetDisplayValue(2), balance);   // as the grid shows it

    form->grItems->SetSelectedRows(form->grItems->FixedRows() + 1, true);
    EXPECT_EQ(form->GraphicIndex(), 0);
    // Several rows: the sub-column's series, named by its caption.
    TGraphicReflexList revenue;
    form->Perform(VmFillGraphicList, 0, intptr_t(&revenue));
    EXPECT_EQ(revenue.MainName(), u"Выручка от реализации"_s);
    EXPECT_EQ(revenue.SubColumn, 0);
}

TEST_F(MaterialsSaleWindow, ALossFromTheSaleShowsNoIncomeOnScreenAndInTheExport)
{
    TMaterialsSaleForm *form = OpenSale();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    TypeInCell(grid, grid->FixedCols() + 2, RowOf(form, m_steel), u"100"_s);   // period 2
    Flush();
    // Period 3 sells at a loss.
    auto *root = dynamic_cast<TSumMatExpensesItem *>(Project()->SearchObject(21, 2, 91));
    ASSERT_NE(root, nullptr);
    root->SetSaleCostValue(3, Cur(40));
    root->SetSaleSumValue(3, Cur(90));
    Currency loss;
    root->GetData(loss, 3, 60);
    ASSERT_LT(loss, Currency());
    TReflector *footer = form->GetFooterReflectors(0);
    ASSERT_NE(footer, nullptr);
    Currency shown;
    footer->GetData(shown, 3, 0);
    EXPECT_EQ(shown, Currency());

    // The exported footer: its name and the income of each period under the revenue.
    RecordingSheetExporter exporter;
    ASSERT_TRUE(form->ExportToExcel(&exporter));
    const RecordingSheet *sheet = exporter.SheetAt(0);
    ASSERT_NE(sheet, nullptr);
    int footerRow = -1;
    for (const auto &[key, cell] : sheet->Cells)
        if (key.second == 1 && cell.Text.trimmed() == u"Доход от реализации"_s)
            footerRow = key.first;
    ASSERT_GT(footerRow, 0);
    QStringList values;
    for (int c = 2; c <= 8; ++c)
        values << sheet->Text(footerRow, c).trimmed();
    EXPECT_TRUE(values.contains(u"100"_s) || values.contains(u"100,00"_s) || values.contains(u"100.00"_s))
        << qPrintable(values.join(u'|'));
    EXPECT_FALSE(values.join(u'|').contains(u'-')) << qPrintable(values.join(u'|'));
}

} // namespace
