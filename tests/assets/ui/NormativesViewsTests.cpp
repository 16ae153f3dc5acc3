// The material norms window (view 36) on a plan of production, driven as a
// user drives it: opened by the view manager for a material used per unit
// of product, a product taken out in the check list, a norm typed into a cell of the focused grid and Enter; the norm holds for
// the rest of the plan and the other windows of the variant refresh. A
// material left without products closes its window, the tree mode offers
// no sorting, and the semi-product norms and their method dialog.
#include "assets/ui/NormativesViews.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/RatesViews.h"
#include "common/LayoutFaults.h"
#include "common/ModalDrivers.h"
#include "common/RecordingDocuments.h"
#include "common/RecordingSheets.h"
#include "economics/LinkedObjects.h"
#include "economics/MatResourceItems.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/VarExpenses.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class MatNormsWindow : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        Build(m_recipe, m_wip);
    }
    // The variant of the window: a plan of production unless a derived
    // fixture says otherwise, computing the work in progress when Wip is set
    // (the tables keep theirs).
    void Build(const TVariantRecipe &Recipe, bool Wip)
    {
        m_plan = std::make_unique<ProductPlan>(Recipe);
        // Trade and fact variants keep their products in a plain family of the same number.
        m_tables = AddPlanProduct(m_plan->v.Family(20), m_plan->root, 301, u"Столы"_s);
        m_chairs = AddPlanProduct(m_plan->v.Family(20), m_plan->root, 302, u"Стулья"_s);
        EcoVariant &v = m_plan->v;
        auto *materials = v.Row<TSumMatExpensesItem>(21, 2, 91, {efSUBTOTAL, efNODELETE, efMATRES});
        auto *raw = v.Row<TSumMatExpensesItem>(21, 2, 1, {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, materials);
        raw->SetInTotal(meINTOTAL);
        m_steel = new TMatResourcesItem(v.Family(21));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = 301;
        record.ItemName = u"Сталь"_s;
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemInTotal = meINTOTAL;
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = 1;
        m_steel->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        m_steel->SetParent(raw);
        m_steel->Init(nullptr);
        // Norms per unit of each product.
        m_steel->SetEcoFlags(TEcoFlags{efLOCALTUNING}, true);
        m_steel->SetInTotal(meFORUNIT);
        TProject *project = Project();
        if (Wip) {
            project->SetNZPCalculation(true);
            m_tables->SetEcoFlags(TEcoFlags{efNZP}, true);
        }
        project->ParseFamilies();
        project->SetInUse(true);
        project->EvaluateAll();
        project->SetInUse(false);
        m_manager.reset(CreateViewManager(project));
    }
    void TearDown() override
    {
        Flush();
        m_manager.reset();
        if (m_plan)
            m_plan->v.Project = nullptr;
        m_plan.reset();
        ViewFixture::TearDown();
    }
    TMatNormativesForm *OpenNorms()
    {
        auto *form = dynamic_cast<TMatNormativesForm *>(FormFromParam(
            m_manager->Perform(VmOpenZoomView, VkMatNormatives, intptr_t(static_cast<TKvorObject *>(m_steel)))));
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }
    int RowOf(TMatNormativesForm *Form, TKvorItem *Product)
    {
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->Item() == Product)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    void ExpectSubColumnsOf(int Count)
    {
        TMatNormativesForm *form = OpenNorms();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->grItems->HeaderPeriod(), Count);
        EXPECT_EQ(form->grItems->FixedCols(), Count);
        EXPECT_EQ(form->grItems->FixedRows(), Count);
    }
    static int ColOf(TMatNormativesForm *Form, int P, int S)
    {
        return Form->grItems->FixedCols() + (P - 1) * Form->grItems->HeaderPeriod() + S;
    }
    TDependentItem *Link(TKvorItem *Product)
    {
        return dynamic_cast<TDependentItem *>(FindSlaveLinkedObject(Product, m_steel->GetMasterList()));
    }
    TProject *Project() const { return m_plan->v.Project; }

    TVariantRecipe m_recipe = ProductRecipe();
    bool m_wip = false;
    std::unique_ptr<ProductPlan> m_plan;
    std::unique_ptr<TViewManager> m_manager;
    TPlanProductItem *m_tables = nullptr, *m_chairs = nullptr;
    TMatResourcesItem *m_steel = nullptr;
};

TEST_F(MatNormsWindow, ANormTypedPerUnitHoldsForTheRestOfThePlanAndTheWindowsRefresh)
{
    TestViewForm *other = Open(m_manager.get(), 5);
    // A material used per unit starts with every product.
    TMatNormativesForm *form = OpenNorms();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Планируемый расход ресурсов по видам продукции"_s))
        << qPrintable(form->windowTitle());
    EXPECT_EQ(form->lbExpenseUnit->text(), u"В количественном выражении на единицу продукции"_s);
    ASSERT_EQ(form->ReflexCount(), 2);
    // The chairs are taken out in the choice.
    WhenModal<TfmNormChoiceDlg>([](TfmNormChoiceDlg *d) {
        EXPECT_TRUE(d->lbTitle->text().contains(u"<<Сталь>>"_s)) << d->lbTitle->text().toStdString();
        QTreeWidget *tree = d->vtProducts;
        tree->setFocus();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == u"Стулья"_s) {
                tree->setCurrentItem(*it);
                QTest::keyClick(tree, Qt::Key_Space);
            }
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(form->btnSelectProduct, Qt::LeftButton);
    ASSERT_EQ(form->ReflexCount(), 1);
    EXPECT_EQ(form->Reflectors(0)->Item(), m_tables);
    TDependentItem *link = Link(m_tables);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Link(m_chairs), nullptr);
    Flush();
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    TQivDrawGrid *grid = form->grItems;
    TypeInCell(grid, grid->FixedCols() + 2, grid->FixedRows(), u"2"_s);   // period 3
    Flush();
    const int range = Project()->GetRange();
    EXPECT_EQ(link->GetValue(2, 0), 0.0);
    for (int p = 3; p <= range; ++p)
        EXPECT_EQ(link->GetValue(p, 0), 2.0) << p;
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);

    // A small norm keeps two significant digits; an exact zero is an empty cell.
    TReflector *row = form->Reflectors(0);
    const QString small = row->FormatData(Cur(0.0005), 3, 0);
    EXPECT_TRUE(small.endsWith(u"00050"_s)) << small.toStdString();
    EXPECT_EQ(row->FormatData(Cur(0), 3, 0), QString());
    EXPECT_EQ(row->FormatData(Cur(0.25), 3, 0).right(2), u"25"_s);
}

// A norm link deleted while its row stands in the open window (as another
// window unticks the product): the row shows nothing and takes nothing, and
// the other product's row is typed as before.
TEST_F(MatNormsWindow, ANormLinkDeletedUnderTheWindowLeavesItsRowEmptyAndTheOthersTyped)
{
    TMatNormativesForm *form = OpenNorms();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ReflexCount(), 2);
    TQivDrawGrid *grid = form->grItems;
    const int tables = RowOf(form, m_tables);
    const int chairs = RowOf(form, m_chairs);
    ASSERT_GE(tables, 0);
    ASSERT_GE(chairs, 0);
    TypeInCell(grid, ColOf(form, 2, 0), tables, u"4"_s);
    Flush();
    ASSERT_EQ(Link(m_tables)->GetValue(2, 0), 4.0);

    delete Link(m_tables);
    ASSERT_EQ(Link(m_tables), nullptr);
    // Painted, asked for an editor, typed into and cleared by keys.
    grid->repaint();
    EXPECT_FALSE(EditorOpensIn(grid, ColOf(form, 3, 0), tables));
    TypeInCell(grid, ColOf(form, 3, 0), tables, u"7"_s);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Delete);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Down);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Up);
    Flush();
    Currency shown;
    form->Reflectors(tables - grid->FixedRows())->GetData(shown, 3, 0);
    EXPECT_EQ(shown, Currency());
    TypeInCell(grid, ColOf(form, 3, 0), chairs, u"5"_s);
    Flush();
    EXPECT_EQ(Link(m_chairs)->GetValue(3, 0), 5.0);
    EXPECT_EQ(Link(m_chairs)->GetValue(2, 0), 0.0);
}

TEST_F(MatNormsWindow, TheWindowOpensWideEnoughForItsToolBarWhole)
{
    auto *form = dynamic_cast<TMatNormativesForm *>(FormFromParam(
        m_manager->Perform(VmOpenZoomView, VkMatNormatives, intptr_t(static_cast<TKvorObject *>(m_steel)))));
    ASSERT_NE(form, nullptr);
    Flush();
    EXPECT_EQ(form->lbExpenseUnit->text(), u"В количественном выражении на единицу продукции"_s);
    // Widened as the program widens a new window in its area.
    form->resize(form->width() + std::max(0, form->MissingOpeningWidth()), form->height());
    Flush();
    QWidget *client = form->widget() ? form->widget() : form;
    const QStringList faults = LayoutFaults(client);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(MatNormsWindow, AMaterialLeftWithoutProductsClosesItsWindow)
{
    TMasterObject *links = m_steel->GetMasterList();
    while (links->GetCount() > 0)
        delete links->GetItems(links->GetCount() - 1);
    // Nothing ticked: OK cannot be pressed, the user cancels.
    WhenModal<TfmNormChoiceDlg>([](TfmNormChoiceDlg *d) {
        EXPECT_FALSE(d->btnOk->isEnabled());
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    QPointer<TMatNormativesForm> form = OpenNorms();
    Flush();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(m_steel->GetMasterList()->GetCount(), 0);
}

TEST_F(MatNormsWindow, SortingByNameNotInTheTreeModeAndUnitsMayBeShown)
{
    TMatNormativesForm *form = OpenNorms();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ReflexCount(), 2);
    EXPECT_TRUE(form->sbSort->isEnabled());
    // Sorting orders the links by their products' names.
    m_tables->SetName(u"Хомуты"_s);
    QTest::mouseClick(form->sbSort, Qt::LeftButton);
    EXPECT_EQ(form->Reflectors(0)->Item(), m_chairs);
    EXPECT_EQ(m_steel->GetMasterList()->GetItems(0)->GetName(), u"Стулья"_s);
    QTest::mouseClick(form->btnTree, Qt::LeftButton);
    EXPECT_TRUE(form->ShowTree());
    EXPECT_FALSE(form->sbSort->isEnabled());
    QTest::mouseClick(form->btnTree, Qt::LeftButton);
    EXPECT_TRUE(form->sbSort->isEnabled());

    // Natural norms per unit: the units may be shown beside the products.
    ASSERT_TRUE(form->btnShowUnit->isEnabled());
    EXPECT_FALSE(form->Reflectors(0)->GetName().contains(u", "_s));
    QTest::mouseClick(form->btnShowUnit, Qt::LeftButton);
    EXPECT_TRUE(form->ShowUnit());
    EXPECT_TRUE(form->Reflectors(0)->GetName().startsWith(u"Стулья, "_s)) << form->Reflectors(0)->GetName().toStdString();
}

TEST_F(MatNormsWindow, TheExpenseNormsWindowNamesThePlannedCostsAndCarriesANormOn)
{
    EcoVariant &v = m_plan->v;
    auto *variable = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL});
    auto *energy = v.Row<TVarExpenseItem>(21, 2, 300, {efONLYCOST, efLOCALTUNING}, variable);
    energy->SetName(u"Энергия"_s);
    energy->SetInTotal(meINTOTAL);
    energy->Init(nullptr);
    energy->SetInTotal(meFORUNIT);
    auto *form = dynamic_cast<TVarExpensesNormativesForm *>(FormFromParam(m_manager->Perform(
        VmOpenZoomView, VkVarExpensesNormatives, intptr_t(static_cast<TKvorObject *>(energy)))));
    ASSERT_NE(form, nullptr);
    form->grItems->resize(900, 400);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Планируемые затраты по видам продукции"_s))
        << qPrintable(form->windowTitle());
    EXPECT_TRUE(form->miPlanIndex->isVisible());
    ASSERT_GE(form->ReflexCount(), 1);
    auto *row = dynamic_cast<TVarExpensesNormReflector *>(form->Reflectors(0));
    ASSERT_NE(row, nullptr);
    TQivDrawGrid *grid = form->grItems;
    TypeInCell(grid, grid->FixedCols() + 1, grid->FixedRows(), u"3"_s);   // period 2
    Flush();
    EXPECT_EQ(row->Master()->GetValue(1, 0), 0.0);
    EXPECT_EQ(row->Master()->GetValue(2, 0), 3.0);
    EXPECT_EQ(row->Master()->GetValue(Project()->GetRange(), 0), 3.0);
}

TEST_F(MatNormsWindow, ASemiProductWithoutConsumersStartsWithTheChoiceAndStaysOpenOnCancel)
{
    TPlanProductItem *blank = m_plan->Product(303, u"Заготовка"_s);
    blank->SetIsSemiFinishedProduct(true);
    ASSERT_NE(blank->ProductMasterList(), nullptr);
    QStringList offered;
    WhenModal<TfmNormChoiceDlg>([&](TfmNormChoiceDlg *d) {
        EXPECT_TRUE(d->lbTitle->text().startsWith(
            u"Отметьте виды продукции, для производства которых используется полуфабрикат"_s))
            << d->lbTitle->text().toStdString();
        for (QTreeWidgetItemIterator it(d->vtProducts); *it; ++it)
            offered << (*it)->text(0);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    QPointer<TfmSemiProductNormatives> form = dynamic_cast<TfmSemiProductNormatives *>(FormFromParam(m_manager->Perform(
        VmOpenZoomView, VkSemiProductNormatives, intptr_t(static_cast<TKvorObject *>(blank)))));
    Flush();
    // The semi-finished product never consumes itself.
    EXPECT_EQ(offered, (QStringList{u"Столы"_s, u"Стулья"_s}));
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ReflexCount(), 0);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Планируемый расход полуфабрикатов"_s)) << qPrintable(form->windowTitle());
}

TEST_F(MatNormsWindow, ASemiProductIsNeverOfferedToOneThatGoesIntoIt)
{
    TPlanProductItem *blank = m_plan->Product(303, u"Заготовка"_s);
    blank->SetIsSemiFinishedProduct(true);
    TPlanProductItem *part = m_plan->Product(304, u"Деталь"_s);
    part->SetIsSemiFinishedProduct(true);
    const auto open = [&](TPlanProductItem *Semi, const QString &Tick, QStringList &Offered) {
        WhenModal<TfmNormChoiceDlg>([&, Tick](TfmNormChoiceDlg *d) {
            QTreeWidget *tree = d->vtProducts;
            tree->setFocus();
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                Offered << (*it)->text(0);
                if ((*it)->text(0) == Tick) {
                    tree->setCurrentItem(*it);
                    QTest::keyClick(tree, Qt::Key_Space);
                }
            }
            if (d->btnOk->isEnabled())
                QTest::mouseClick(d->btnOk, Qt::LeftButton);
            else
                QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        auto *form = dynamic_cast<TfmSemiProductNormatives *>(FormFromParam(m_manager->Perform(
            VmOpenZoomView, VkSemiProductNormatives, intptr_t(static_cast<TKvorObject *>(Semi)))));
        Flush();
        return form;
    };
    // The blank goes into the part.
    QStringList forBlank;
    TfmSemiProductNormatives *blankNorms = open(blank, u"Деталь"_s, forBlank);
    ASSERT_NE(blankNorms, nullptr);
    EXPECT_EQ(forBlank, (QStringList{u"Столы"_s, u"Стулья"_s, u"Деталь"_s}));
    ASSERT_EQ(blankNorms->ReflexCount(), 1);
    EXPECT_EQ(blankNorms->Reflectors(0)->Item(), part);
    // So the part is never offered the blank: that would close a circle.
    QStringList forPart;
    open(part, QString(), forPart);
    EXPECT_EQ(forPart, (QStringList{u"Столы"_s, u"Стулья"_s}));
}

TEST_F(MatNormsWindow, TheNormMethodDialogOffersOkOnlyForTheOtherMethod)
{
    quint8 method = 0;
    WhenModal<TSemiproductChangedDialog>([](TSemiproductChangedDialog *d) {
        EXPECT_EQ(d->windowTitle(), u"Изменение характеристик полуфабриката"_s);
        EXPECT_EQ(d->edName->text(), u"Заготовка"_s);
        EXPECT_TRUE(d->rbPerUnit->isChecked());
        EXPECT_FALSE(d->OkButton()->isEnabled());
        QTest::mouseClick(d->rbPerVolume, Qt::LeftButton);
        EXPECT_TRUE(d->OkButton()->isEnabled());
        QTest::mouseClick(d->rbPerUnit, Qt::LeftButton);
        EXPECT_FALSE(d->OkButton()->isEnabled());
        QTest::mouseClick(d->rbPerVolume, Qt::LeftButton);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // The warning is answered OK: the method changes.
    m_messages.Answer(mrOk);
    EXPECT_TRUE(ExecSemiproductChanged(u"Заготовка"_s, method));
    EXPECT_EQ(method, 1);
    ASSERT_GE(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.startsWith(u"Изменение способа занесения норм расхода полуфабриката \"Заготовка\""_s));
}

// The same windows on a plan of production computing the work in progress,
// and on a plan of trade that computes it too.
class WipNormsWindow : public MatNormsWindow
{
protected:
    WipNormsWindow() { m_wip = true; }
    // The grid's sub-columns, fixed columns and fixed rows agree, and the columns follow.
    void ExpectSubColumns(int Count)
    {
        TMatNormativesForm *form = OpenNorms();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->grItems->HeaderPeriod(), Count);
        EXPECT_EQ(form->grItems->FixedCols(), Count);
        EXPECT_EQ(form->grItems->FixedRows(), Count);
        EXPECT_EQ(form->grItems->ColCount(), Count + Project()->GetRange() * Count);
    }
};

class TradeNormsWindow : public WipNormsWindow
{
protected:
    TradeNormsWindow() { m_recipe = ProductRecipe(etTRADE); }
};

TEST_F(MatNormsWindow, WithoutWorkInProgressOneSubColumnUntilTheVariantComputesIt)
{
    ExpectSubColumnsOf(1);
    // The variant's settings turn the work in progress on: the open window follows.
    Project()->SetNZPCalculation(true);
    m_manager->Perform(VmNZPChanged, 0, 0);
    Flush();
    ExpectSubColumnsOf(2);
    TMatNormativesForm *form = OpenNorms();
    EXPECT_EQ(form->grItems->ColCount(), 2 + Project()->GetRange() * 2);
    EXPECT_EQ(form->ReflexCount(), 2);
    Project()->SetNZPCalculation(false);
    m_manager->Perform(VmNZPChanged, 0, 0);
    ExpectSubColumnsOf(1);
    EXPECT_EQ(form->ReflexCount(), 2);
}

TEST_F(WipNormsWindow, WithWorkInProgressTheCurrentCostsBesideTheNorms)
{
    ExpectSubColumns(2);
}

TEST_F(TradeNormsWindow, ATradePlanNeverShowsTwoSubColumns)
{
    ExpectSubColumns(1);
}

TEST_F(WipNormsWindow, TheExportPutsTheOpeningWorkInProgressBeforeThePeriods)
{
    TMatNormativesForm *form = OpenNorms();
    ASSERT_NE(form, nullptr);
    m_tables->SetData(Cur(40), 0, 6);   // the tables start the plan with work in progress
    Link(m_tables)->SetValue(12.0, 0, 6);
    RecExporter exporter;
    ASSERT_TRUE(form->ExportToWord(&exporter));
    ASSERT_FALSE(exporter.Docs.empty());
    const QString outline = exporter.Docs.front()->Outline().join(u'|');
    EXPECT_TRUE(outline.contains(u"в количественном выражении на единицу продукции"_s)) << qPrintable(outline);
    RecTable *table = exporter.Docs.front()->LastTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Fixed, 1);
    EXPECT_EQ(table->Pre, 1);
    int tables = -1, heading = -1;
    for (int r = 0; r < table->RowCount(); ++r) {
        if (table->CellText(r, 0).trimmed() == u"Столы"_s)
            tables = r;
        if (table->CellText(r, 1).trimmed() == u"НЗП на начало"_s)
            heading = r;
    }
    ASSERT_GE(tables, 0);
    EXPECT_GE(heading, 0);
    EXPECT_TRUE(table->CellText(tables, 1).startsWith(u"12"_s)) << qPrintable(table->CellText(tables, 1));

    // On a sheet too: the opening work in progress beside the product's name.
    RecordingSheetExporter sheets;
    ASSERT_TRUE(form->ExportToExcel(&sheets));
    const RecordingSheet *sheet = sheets.SheetAt(0);
    ASSERT_NE(sheet, nullptr);
    int row = -1;
    bool titled = false;
    for (const auto &[key, cell] : sheet->Cells) {
        if (key.second == 1 && cell.Text.trimmed() == u"Столы"_s)
            row = key.first;
        titled = titled || cell.Text.trimmed() == u"НЗП на начало"_s;
    }
    ASSERT_GT(row, 0);
    EXPECT_TRUE(titled);
    EXPECT_TRUE(sheet->Text(row, 2).startsWith(u"12"_s)) << qPrintable(sheet->Text(row, 2));
}

TEST_F(WipNormsWindow, TheComputedSubColumnIsSwitchedAndTheOpeningWorkInProgressTypedAfterCtrlEnter)
{
    m_tables->SetData(Cur(40), 0, 6);   // the tables start the plan with work in progress
    TestViewForm *other = Open(m_manager.get(), 5);
    TMatNormativesForm *form = OpenNorms();
    ASSERT_NE(form, nullptr);
    form->show();
    QApplication::setActiveWindow(form->window());
    Flush();
    QString caption;
    form->GetFixedRowCaption(0, caption);
    EXPECT_EQ(caption, u"На единицу готов.продук."_s);
    form->GetFixedRowCaption(1, caption);
    EXPECT_EQ(caption, u"Текущие затраты"_s);

    // The chairs keep no work in progress: the computed sub-column is locked; F5 switches it.
    TQivDrawGrid *grid = form->grItems;
    const int chairs = RowOf(form, m_chairs);
    ASSERT_GE(chairs, 0);
    EXPECT_EQ(form->CurrentFactor(), 1);
    EXPECT_TRUE(EditorOpensIn(grid, ColOf(form, 2, 0), chairs));
    EXPECT_FALSE(EditorOpensIn(grid, ColOf(form, 2, 1), chairs));
    QTest::keyClick(FocusedIn(grid), Qt::Key_F5);
    Flush();
    EXPECT_EQ(form->CurrentFactor(), 0);
    EXPECT_TRUE(m_steel->EcoFlagSet(efCALCNORM));
    EXPECT_FALSE(EditorOpensIn(grid, ColOf(form, 2, 0), chairs));
    EXPECT_TRUE(EditorOpensIn(grid, ColOf(form, 2, 1), chairs));
    QTest::keyClick(FocusedIn(grid), Qt::Key_F5);
    EXPECT_EQ(form->CurrentFactor(), 1);
    EXPECT_FALSE(m_steel->EcoFlagSet(efCALCNORM));

    // The opening editor serves the tables, whose link computes the work in progress.
    grid->SetRow(chairs);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(form->edNZP0->isVisible());
    const int tables = RowOf(form, m_tables);
    ASSERT_GE(tables, 0);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Up);
    ASSERT_EQ(grid->Row(), tables);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(form->edNZP0->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->edNZP0);
    const QString shown = form->edNZP0->text();
    EXPECT_TRUE(shown == u"0.000"_s || shown == u"0,000"_s) << shown.toStdString();
    // Escape leaves it unchanged.
    QTest::keyClick(form->edNZP0, Qt::Key_Escape);
    EXPECT_FALSE(form->edNZP0->isVisible());
    EXPECT_EQ(Link(m_tables)->GetValue(0, 6), 0.0);

    QTest::keyClick(FocusedIn(grid), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(form->edNZP0->isVisible());
    form->edNZP0->selectAll();
    QTest::keyClicks(form->edNZP0, u"12"_s);
    const std::size_t before = other->Received.size();
    QTest::keyClick(form->edNZP0, Qt::Key_Return);
    EXPECT_FALSE(form->edNZP0->isVisible());
    EXPECT_EQ(Link(m_tables)->GetValue(0, 6), 12.0);
    // The variant is recalculated after the key, not inside it.
    EXPECT_EQ(other->Received.size(), before);
    Flush();
    EXPECT_GT(other->Received.size(), before);
    EXPECT_EQ(Link(m_tables)->GetValue(0, 6), 12.0);

    // Ctrl+Alt+J adds the footer of the current row's work in progress.
    EXPECT_EQ(grid->FooterRowCount(), 0);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FocusedIn(grid), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(grid->FooterRowCount(), 1);
    TReflector *footer = form->GetFooterReflectors(0);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->GetName(), u"Затраты в НЗП"_s);
    Currency opening;
    footer->GetData(opening, 0, 6);
    EXPECT_EQ(opening, Cur(12));
    grid->viewport()->repaint();
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

} // namespace
