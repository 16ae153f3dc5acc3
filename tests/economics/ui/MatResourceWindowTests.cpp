// The material resources window on small plan and fact variants, through a
// local window that creates material rows as the plan window does, opened by
// the view manager and driven with keys and clicks: a purchase typed on the
// quantity page with the stock below, the value page's calculated indicator,
// the opening stock typed in a fact variant, the unit column kept only for
// saved variants, and the commands on rows: restoring a deleted standard
// resource, deleting, moving rows between groups, the transfer into
// purchases, the indirect-cost tuning and the export of both pages.

#include "ProductPlanFixtures.h"
#include "common/EcoFixtures.h"
#include "common/ModalDrivers.h"
#include "common/PaintedTexts.h"
#include "common/RecordingSheets.h"
#include "core/AppConfig.h"
#include "core/DataPrecisions.h"
#include "core/ExportReflectors.h"
#include "core/IniFiles.h"
#include "core/RowValues.h"
#include "economics/MatResourceItems.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/ui/IndirectCostsDlgs.h"
#include "economics/ui/IndirectCostsTuning.h"
#include "economics/ui/MatResourceViews.h"
#include "economics/ui/ProductChoiceDlgs.h"
#include "partners/PartnersClasses.h"
#include "shell/ProjectManagers.h"
#include "core/PrivateMessages.h"
#include "views/GraphicReflectors.h"
#include "views/GridFormTestSupport.h"
#include "views/RadioGroups.h"
#include "views/ViewRegistry.h"
#include "views/ViewTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QRadioButton>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 kMatResView = VkPlanMatResources;

// A reported material row as far as the window needs one: its stocks are
// kinds 37 and 38, stored as typed.
class TestFactMatRow : public TCustomMatResItem
{
public:
    using TCustomMatResItem::TCustomMatResItem;
    void SetData(Currency AData, int I, int J) override
    {
        if (J == 38) {
            SetRestNatValue(I, AData);
            return;
        }
        TCustomMatResItem::SetData(AData, I, J);
    }
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 38) {
            AData = GetRestNatValue(I);
            return;
        }
        TCustomMatResItem::GetData(AData, I, J);
    }
    void SetRestNatValue(int I, Currency Value) override { StoreValue(mfRestNat, I, Value, true); }
};

// The plan window's part: new rows are plan material rows.
class TestMatResForm : public TIOMatResourcesForm
{
public:
    using TIOMatResourcesForm::TIOMatResourcesForm;
    TKvorItem *CreateResourceItem(TKvorHostObject *AFamily, TKvorItem *AParent, int,
                                  TMatResourceItemCreateStruct *P) override
    {
        auto *row = new TMatResourcesItem(AFamily);
        P->ItemGroupNo = 2;
        if (P->ItemIdentNo == 0) {
            qint16 ident = 300;
            while (AFamily->SearchObject(21, 2, ident))
                ++ident;
            P->ItemIdentNo = ident;
        }
        P->ItemParentGroupNo = AParent->GetGroupNo();
        P->ItemParentIdentNo = AParent->GetIdentNo();
        row->CreateParam(static_cast<TKvorCreateStruct *>(P));
        row->SetParent(AParent);
        row->Init(nullptr);
        return row;
    }
};

// Materials (2, 91) with the groups raw materials (2, 1) and fuel (2, 3),
// and the resources a test adds under them.
struct MatPlan {
    explicit MatPlan(TEcoVariantKind Kind)
        : v((RegisterPartnerClasses(), Kind))
    {
        const qint16 f = Family();
        root = v.Row<TSumMatExpensesItem>(f, 2, 91, {efSUBTOTAL, efNODELETE, efMATRES});
        root->SetName(u"Затраты на материальные ресурсы"_s);
        raw = Group(1, u"Сырье и материалы"_s);
        fuel = Group(3, u"Топливо"_s);
    }
    qint16 Family() const { return v.Project->GetIsFact() ? 1 : 21; }
    TSumMatExpensesItem *Group(qint16 Ident, const QString &Name)
    {
        auto *g = v.Row<TSumMatExpensesItem>(Family(), 2, Ident, {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, root);
        g->SetName(Name);
        g->SetInTotal(meINTOTAL);
        return g;
    }
    // Plan rows buy through a supplier; reported rows have none.
    TCustomMatResItem *Resource(qint16 Ident, TKvorItem *Parent, const QString &Name)
    {
        TCustomMatResItem *row = nullptr;
        if (v.Project->GetIsFact())
            row = new TestFactMatRow(v.Family(Family()));
        else
            row = new TMatResourcesItem(v.Family(Family()));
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

    EcoVariant v;
    TSumMatExpensesItem *root = nullptr;
    TSumMatExpensesItem *raw = nullptr;
    TSumMatExpensesItem *fuel = nullptr;
};

class MatResWindowTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        static const bool registered = [] {
            RegisterView(u"TestMatResForm"_s, &CreateViewInstance<TestMatResForm>, kMatResView);
            return true;
        }();
        (void)registered;
    }
    void TearDown() override
    {
        Drop();
        ViewFixture::TearDown();
    }
    // A variant of the kind with steel (301) and sand (302) under raw
    // materials and coal (303) under fuel, all expanded in the window.
    void Make(TEcoVariantKind Kind)
    {
        Drop();
        plan = std::make_unique<MatPlan>(Kind);
        steel = plan->Resource(301, plan->raw, u"Сталь"_s);
        sand = plan->Resource(302, plan->raw, u"Песок"_s);
        coal = plan->Resource(303, plan->fuel, u"Уголь"_s);
        for (TKvorItem *g : {static_cast<TKvorItem *>(plan->raw), static_cast<TKvorItem *>(plan->fuel)})
            g->SetExpandedIn(kMatResView, true);
        TProject *project = plan->v.Project;
        project->ParseFamilies();
        project->SetInUse(true);
        project->EvaluateAll();
        project->SetInUse(false);
        project->SetDirty(false);
        m_manager.reset(CreateViewManager(project));
        plan->v.Manager->SetViewManagers(plan->v.Manager->IndexOfProject(project), m_manager.get());
    }
    void Drop()
    {
        if (m_manager) {
            plan->v.Manager->SetViewManagers(plan->v.Manager->IndexOfProject(plan->v.Project), nullptr);
            m_manager.reset();
            plan->v.Project = nullptr;
        }
        plan.reset();
    }
    TestMatResForm *Open()
    {
        auto *form = dynamic_cast<TestMatResForm *>(FormFromParam(m_manager->Perform(VmOpenView, kMatResView, 0)));
        if (form) {
            form->resize(1100, 500);
            Flush();
        }
        return form;
    }
    // The grid row of Item on a page (its first row on the value page), -1 when not shown.
    static int RowOf(TIOMatResourcesForm *F, int Page, TKvorItem *Item)
    {
        TQivDrawGrid *grid = F->GetGrids(Page);
        for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
            if (TReflector *r = F->InternalGetReflex(Page, row); r && r->Item() == Item)
                return row;
        return -1;
    }
    static int ColOf(TIOMatResourcesForm *F, int Page, int P, int S)
    {
        TQivDrawGrid *grid = F->GetGrids(Page);
        return grid->FixedCols() + (P - 1) * grid->HeaderPeriod() + S;
    }
    // Runs a popup command as a user does: the menu prepared for the current cell, then the entry.
    static void RunMenu(TIOMatResourcesForm *F, QAction *A)
    {
        emit F->PopupMenu->aboutToShow();
        ASSERT_TRUE(A->isEnabled()) << A->text().toStdString();
        A->trigger();
        Flush();
    }
    static void SelectCell(TQivDrawGrid *Grid, int Col, int Row)
    {
        Grid->SetRow(Row);
        Grid->SetCol(Col);
        Grid->setFocus(Qt::OtherFocusReason);
    }

    std::unique_ptr<MatPlan> plan;
    std::unique_ptr<TViewManager> m_manager;
    TCustomMatResItem *steel = nullptr, *sand = nullptr, *coal = nullptr;
};

TEST_F(MatResWindowTest, APurchaseTypedOnTheQuantityPageIsStoredAndTheMaterialsAndTheStockFollow)
{
    Make(Plan);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    EXPECT_EQ(form->focusWidget(), form->Grid1);
    // The quantity page lists the groups and resources; the value page four rows per item.
    EXPECT_EQ(form->Grid1->RowCount() - form->Grid1->FixedRows(), 5);
    EXPECT_EQ(form->Grid2->RowCount() - form->Grid2->FixedRows(), 20);
    const int row = RowOf(form, 0, steel);
    ASSERT_GE(row, 0);
    const int range = plan->v.Project->GetRange();

    TypeInCell(form->Grid1, ColOf(form, 0, 2, 2), row, u"40"_s);

    EXPECT_EQ(KindOf(steel, 2, 5), Cur(40));
    EXPECT_EQ(KindOf(static_cast<TPlanMatResItem *>(steel)->Supplier(0), 2, 5), Cur(40));
    // Nothing consumed: the purchase stays in stock to the end of the plan;
    // the materials were evaluated from the top, so the group sums it.
    EXPECT_EQ(KindOf(steel, range, 38), Cur(40));
    EXPECT_EQ(KindOf(plan->raw, 2, 5), Cur(40));
    EXPECT_EQ(KindOf(plan->raw, range, 38), Cur(40));
    // The stock grid under the page shows the current row: nothing at the
    // start of period 2, 40 at its end.
    ASSERT_EQ(form->Grid1->Row(), row);
    const int col = ColOf(form, 0, 2, 0);
    EXPECT_EQ(form->FooterCellText(0, col, 1), KvorGetFormatStringByType(dtNat, true, false, Cur(40)));
    EXPECT_EQ(form->FooterCellText(0, col, 0), KvorGetFormatStringByType(dtNat, true, false, Currency()));
    EXPECT_TRUE(form->FooterCellText(0, ColOf(form, 0, 2, 1), 1).isEmpty());
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(MatResWindowTest, TheQuantityPageNamesThePeriodsAboveTheirSubColumnsAsTheValuePageDoes)
{
    Make(Plan);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    // The texts a page's grid paints in its period header, left to right.
    const auto periods = [](TQivDrawGrid *Grid) {
        std::vector<PaintedText> header;
        for (const PaintedText &t : PaintedTexts(Grid->viewport()))
            if (t.At.y() <= Grid->HeaderHeight() && !t.Text.trimmed().isEmpty())
                header.push_back(t);
        std::sort(header.begin(), header.end(), [](const PaintedText &A, const PaintedText &B) { return A.At.x() < B.At.x(); });
        QStringList names;
        for (const PaintedText &t : header)
            names << t.Text;
        return names;
    };
    const QStringList quantity = periods(form->Grid1);
    QTabBar *tabs = form->PageControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(form->PageControl->currentIndex(), 1);
    const QStringList value = periods(form->Grid2);
    ASSERT_FALSE(value.isEmpty());
    ASSERT_FALSE(quantity.isEmpty()) << "no period header on the quantity page";
    EXPECT_EQ(quantity.first(), value.first());
}

TEST_F(MatResWindowTest, EditRulesOfThePagesAndTheirStockGrids)
{
    Make(Plan);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    const int g = RowOf(form, 0, plan->raw);
    const int s = RowOf(form, 0, steel);
    // Groups take nothing; a resource's consumption and purchase take typing.
    EXPECT_FALSE(EditorOpensIn(form->Grid1, ColOf(form, 0, 1, 2), g));
    EXPECT_TRUE(EditorOpensIn(form->Grid1, ColOf(form, 0, 1, 0), s));

    // The value page: the quantity sub-column never, the calculated one neither.
    form->PageControl->setCurrentIndex(1);
    Flush();
    const int buy = RowOf(form, 1, steel) + 1;
    EXPECT_EQ(form->InternalGetReflex(1, buy)->GetName(), u"Приобретено"_s);
    EXPECT_FALSE(EditorOpensIn(form->Grid2, ColOf(form, 1, 1, 1), buy));
    // A double click on the caption of a sub-column makes it the calculated
    // indicator, but for the quantity; F5 swaps value and price.
    const auto header = [&](int S) {
        return form->Grid2->CellRect(ColOf(form, 1, 1, S), 0).center();
    };
    QTest::mouseDClick(form->Grid2->viewport(), Qt::LeftButton, {}, header(2));
    EXPECT_EQ(form->GetCurrentFactor(1), 2);
    QTest::mouseDClick(form->Grid2->viewport(), Qt::LeftButton, {}, header(1));
    EXPECT_EQ(form->GetCurrentFactor(1), 2);
    EXPECT_FALSE(EditorOpensIn(form->Grid2, ColOf(form, 1, 1, 2), buy));
    EXPECT_TRUE(EditorOpensIn(form->Grid2, ColOf(form, 1, 1, 0), buy));
    QTest::keyClick(form->Grid2, Qt::Key_F5);
    EXPECT_EQ(form->GetCurrentFactor(1), 0);
    EXPECT_FALSE(EditorOpensIn(form->Grid2, ColOf(form, 1, 1, 0), buy));
    EXPECT_TRUE(EditorOpensIn(form->Grid2, ColOf(form, 1, 1, 2), buy));

    // A plan's stocks are shown, never typed.
    form->PageControl->setCurrentIndex(0);
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), s);
    for (TQivDrawGrid *footer : {form->grBottom1, form->grBottom2}) {
        EXPECT_FALSE(footer->isEnabled());
        EXPECT_FALSE(footer->Options().Contains(goEditing));
    }
}

TEST_F(MatResWindowTest, InAFactVariantTheOpeningStockIsTypedAndAMinusIsDropped)
{
    Make(Fact);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    EXPECT_EQ(form->FamilyNo(), 1);
    const int s = RowOf(form, 0, steel);
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), s);
    const int col = ColOf(form, 0, 1, 0);
    ASSERT_TRUE(form->grBottom1->isEnabled());
    TypeInCell(form->grBottom1, col, 0, u"-5"_s);
    EXPECT_EQ(KindOf(steel, 0, 38), Cur(5));
    EXPECT_EQ(m_messages.Count(), 0);
    // Only the opening row, only the consumption sub-column.
    form->grBottom1->SetRow(1);
    EXPECT_EQ(form->grBottom1->Row(), 0);
    EXPECT_FALSE(EditorOpensIn(form->grBottom1, ColOf(form, 0, 1, 1), 0));
    // A group's stock is not typed.
    SelectCell(form->Grid1, col, RowOf(form, 0, plan->raw));
    EXPECT_FALSE(EditorOpensIn(form->grBottom1, col, 0));
}

TEST_F(MatResWindowTest, TheUnitColumnIsKeptOnlyForSavedVariants)
{
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    ASSERT_NE(ini, nullptr);
    // A stale choice under number 0 is not read for an unsaved variant.
    ini->WriteBool(u"Project_0"_s, u"ShowInit_023"_s, true);
    Make(Plan);
    plan->v.Project->SetVarNum(0);
    TestMatResForm *unsaved = Open();
    ASSERT_NE(unsaved, nullptr);
    EXPECT_FALSE(unsaved->ShowUnit());
    EXPECT_EQ(unsaved->Grid1->FixedCols(), 1);
    QTest::mouseClick(unsaved->btnShowUnit, Qt::LeftButton);
    EXPECT_EQ(unsaved->Grid1->FixedCols(), 2);
    ini->WriteBool(u"Project_0"_s, u"ShowInit_023"_s, false);
    QTest::mouseClick(unsaved->btnShowUnit, Qt::LeftButton);
    QTest::mouseClick(unsaved->btnShowUnit, Qt::LeftButton);
    EXPECT_FALSE(ini->ReadBool(u"Project_0"_s, u"ShowInit_023"_s, false));
    unsaved->close();
    Flush();

    // A saved variant writes the choice and the next window reads it; the
    // cursor stays on its period column.
    plan->v.Project->SetVarNum(12);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    const int col = ColOf(form, 0, 3, 1);
    SelectCell(form->Grid1, col, RowOf(form, 0, steel));
    QTest::mouseClick(form->btnShowUnit, Qt::LeftButton);
    EXPECT_EQ(form->Grid1->Col(), col + 1);
    EXPECT_EQ(form->grBottom1->ColCount(), form->Grid1->ColCount());
    EXPECT_TRUE(ini->ReadBool(u"Project_12"_s, u"ShowInit_023"_s, false));
    form->close();
    Flush();
    TestMatResForm *again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ShowUnit());
    EXPECT_EQ(again->Grid1->FixedCols(), 2);
}

// ---- commands ----------------------------------------------------------------------------------

TEST_F(MatResWindowTest, ADeletedStandardResourceIsOfferedAgainAndAUserRowIsFreed)
{
    Make(Plan);
    // A standard kind of resource straight under the materials.
    TSumMatExpensesItem *energy = plan->Group(5, u"Энергия"_s);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    const int rows = form->ReflexCount();

    // It stays, flagged deleted, out of the window.
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, energy));
    m_messages.Answer(mrYes);
    QTest::keyClick(form->Grid1, Qt::Key_Delete, Qt::ControlModifier);
    Flush();
    EXPECT_TRUE(energy->GetDeleted());
    EXPECT_EQ(RowOf(form, 0, energy), -1);
    EXPECT_EQ(form->ReflexCount(), rows - 5);

    // Inserting beside fuel offers the materials as parent, and under them its name; OK brings it back.
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, plan->fuel));
    bool offered = false;
    WhenModal<TInsertMatResourceDlg>([&](TInsertMatResourceDlg *dialog) {
        ASSERT_EQ(dialog->ParentBox()->findText(plan->root->GetName()), 1);
        dialog->ParentBox()->setFocus();
        QTest::keyClick(dialog->ParentBox(), Qt::Key_Down);
        const int at = dialog->NameBox()->findText(energy->GetName());
        offered = at >= 0;
        if (!offered)
            return;
        dialog->NameBox()->setCurrentIndex(at);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    QTest::keyClick(form->Grid1, Qt::Key_Insert, Qt::ControlModifier);
    Flush();
    EXPECT_TRUE(offered);
    EXPECT_FALSE(energy->GetDeleted());
    EXPECT_GE(RowOf(form, 0, energy), 0);
    EXPECT_EQ(form->ReflexCount(), rows);

    // A user row goes from the model and from every row of the window.
    QApplication::setActiveWindow(form->window());
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, sand));
    m_messages.Answer(mrYes);
    QTest::keyClick(form->Grid1, Qt::Key_Delete, Qt::ControlModifier);
    Flush();
    EXPECT_EQ(plan->raw->IndexOf(sand), -1);
    sand = nullptr;
    EXPECT_EQ(form->ReflexCount(), rows - 5);
    for (int k = 0; k < form->ReflexCount(); ++k)
        EXPECT_NE(form->Reflectors(k)->Item(), nullptr);
    form->Grid1->viewport()->repaint();
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

TEST_F(MatResWindowTest, ARowDraggedToAnotherGroupMovesOnlyUnderTheSameNearestTotal)
{
    Make(Plan);
    // A user group of metals under raw materials, with two kinds of metal.
    TCustomMatResItem *metals = plan->Resource(310, plan->raw, u"Металлы"_s);
    TCustomMatResItem *copper = plan->Resource(311, metals, u"Медь"_s);
    plan->Resource(312, metals, u"Цинк"_s);
    metals->SetExpandedIn(kMatResView, true);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    QWidget *vp = form->Grid1->viewport();
    auto drag = [&](TKvorItem *Item, TKvorItem *Onto) {
        const QPoint from = form->Grid1->CellRect(0, RowOf(form, 0, Item)).center();
        const QPoint to = form->Grid1->CellRect(0, RowOf(form, 0, Onto)).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        Flush();
    };

    // Coal under fuel onto steel under raw materials: two standard groups, refused.
    drag(coal, steel);
    EXPECT_EQ(coal->GetParent(), plan->fuel);
    // Copper from the metals onto steel: both under raw materials, moved.
    drag(copper, steel);
    EXPECT_EQ(copper->GetParent(), plan->raw);
    EXPECT_GE(RowOf(form, 0, copper), 0);
}

TEST_F(MatResWindowTest, TheTransferIntoPurchasesCopiesConsumptionFromTheCurrentPeriodOn)
{
    Make(Plan);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, 0, steel);
    const int range = plan->v.Project->GetRange();
    for (int p : {2, 3, 5})
        TypeInCell(form->Grid1, ColOf(form, 0, p, 0), row, QString::number(10 * p));

    // Offered only on the consumption sub-column.
    SelectCell(form->Grid1, ColOf(form, 0, 3, 1), row);
    emit form->PopupMenu->aboutToShow();
    EXPECT_FALSE(form->miCopyProdExps->isEnabled());
    SelectCell(form->Grid1, ColOf(form, 0, 3, 0), row);
    RunMenu(form, form->miCopyProdExps);

    EXPECT_EQ(KindOf(steel, 2, 5), Currency());
    EXPECT_EQ(KindOf(steel, 3, 5), Cur(30));
    EXPECT_EQ(KindOf(steel, 5, 5), Cur(50));
    // Bought as consumed: nothing left in stock.
    EXPECT_EQ(KindOf(steel, range, 38), Cur(-20));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(MatResWindowTest, BothPagesAreExportedWithTheirCaptionsAndStockRows)
{
    Make(Plan);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    TypeInCell(form->Grid1, ColOf(form, 0, 1, 2), RowOf(form, 0, steel), u"40"_s);
    RecordingSheetExporter exporter;
    ASSERT_TRUE(form->ExportToExcel(&exporter));
    ASSERT_EQ(exporter.SheetCount(), 2);
    auto sheetText = [&](int Sheet) {
        QStringList lines;
        const RecordingSheet *sheet = exporter.SheetAt(Sheet);
        for (int r = 1; r <= 80; ++r)
            lines << sheet->Text(r, 1);
        return lines.join(u'\n');
    };
    const QString quantity = sheetText(0);
    const QString value = sheetText(1);
    EXPECT_TRUE(quantity.contains(u"Приобретение и расход материальных ресурсов (количество)"_s))
        << quantity.toStdString();
    EXPECT_TRUE(value.contains(u" (стоимость, количество, цена)"_s)) << value.toStdString();
    // The quantity page writes a resource with its stock and movements as
    // rows; the value page a stock row around the three movements.
    EXPECT_TRUE(quantity.contains(u"    Остаток на начало периода"_s));
    EXPECT_TRUE(quantity.contains(u"    Остаток на конец периода"_s));
    EXPECT_TRUE(quantity.contains(u"    Реализовано на сторону"_s));
    EXPECT_TRUE(value.contains(u"Остаток на начало периода"_s));
    EXPECT_TRUE(value.contains(u"Списано на производство"_s));
    EXPECT_EQ(form->ActivePageNo(), 0);
}

TEST_F(MatResWindowTest, ChartsOfOneRowsThreeQuantitiesAndOfTheValuePageRows)
{
    Make(Plan);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    const int s = RowOf(form, 0, steel);
    TypeInCell(form->Grid1, ColOf(form, 0, 1, 0), s, u"10"_s);
    TypeInCell(form->Grid1, ColOf(form, 0, 1, 2), s, u"40"_s);
    const auto chart = [&](TGraphicReflexList &List) { return int(form->Perform(VmFillGraphicList, 0, intptr_t(&List))); };
    // Marks come from a chart handed back; a window that charts shows the
    // command that steps the chart's sub-column.
    form->Grid1->SetSelectedRows(s, true);
    form->miChangeGraphicIndex->setVisible(true);
    QApplication::setActiveWindow(form->window());
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), s);
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(form->Grid1, Qt::Key_F6);
    ASSERT_EQ(form->GetGraphicIndex(0), 3);

    TGraphicReflexList three;
    ASSERT_EQ(chart(three), 3);
    EXPECT_EQ(three.MainName(), u"Сталь. Количество"_s);
    EXPECT_FALSE(three.MoneyType());
    EXPECT_EQ(three.Items(1)->Alias(), u"Реализовано на сторону"_s);
    std::vector<int> kinds;
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(three.Items(k)->Alias().isEmpty()) << k;
        kinds.push_back(three.Items(k)->SelectionIndex());
    }
    // Bought from suppliers, charted as the row's purchases.
    EXPECT_EQ(kinds, (std::vector<int>{34, 11, 5}));
    EXPECT_EQ(three.Items(0)->GetDisplayValue(1), Cur(10));
    EXPECT_EQ(three.Items(2)->GetDisplayValue(1), Cur(40));

    // A second marked row: every row's consumption again.
    form->Grid1->SetSelectedRows(RowOf(form, 0, sand), true);
    TGraphicReflexList rows;
    ASSERT_EQ(chart(rows), 2);
    EXPECT_EQ(form->GetGraphicIndex(0), 0);
    EXPECT_EQ(rows.MainName(), u"Израсходовано на производство. Количество"_s);
    EXPECT_EQ(rows.Items(0)->GetDisplayValue(1), Cur(10));

    // The value page: a movement named with its resource, in money.
    form->PageControl->setCurrentIndex(1);
    Flush();
    form->Grid2->SetSelectedRows(RowOf(form, 1, steel) + 1, true);
    TGraphicReflexList value;
    ASSERT_EQ(chart(value), 1);
    EXPECT_EQ(value.Items(0)->Alias(), u"Сталь. Приобретено"_s);
    EXPECT_EQ(value.MainName(), u"Стоимость"_s);
    EXPECT_TRUE(value.MoneyType());
    EXPECT_EQ(value.YUnits(), plan->v.Project->DoGetScaledCurrencyName());
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(MatResWindowTest, ARowTurnedToNormsByCostIsShownOnTheValuePage)
{
    Make(Plan);
    // Steel has norms per unit of each product of its own.
    steel->SetEcoFlags(TEcoFlags{efLOCALTUNING}, true);
    steel->SetInTotal(meFORUNIT);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, steel));
    m_messages.Answer(mrOk);
    WhenModal<TRenameMatResDlg>([&](TRenameMatResDlg *dialog) {
        ASSERT_FALSE(dialog->ParentTuneBox()->isChecked());
        ASSERT_TRUE(dialog->NormTypeGroup()->isEnabled());
        ClickIndicator(dialog->NormTypeGroup()->Buttons(1));
        dialog->NameBox()->setEditText(u"Сталь листовая"_s);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    RunMenu(form, form->miRename);
    EXPECT_EQ(steel->GetName().trimmed(), u"Сталь листовая"_s);
    EXPECT_EQ(form->ActivePageNo(), 1);
    EXPECT_EQ(form->CurrentItem(), steel);
}

TEST_F(MatResWindowTest, GroupCommandsChangeTheWayAggregateRowsAndSumTheirQuantities)
{
    Make(Plan);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    // A resource takes neither group command.
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, steel));
    emit form->PopupMenu->aboutToShow();
    EXPECT_FALSE(form->miGroupRename->isEnabled());
    EXPECT_FALSE(form->miGroupSum->isVisible());

    // The way of the group.
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, plan->raw));
    m_messages.Answer(mrOk);
    WhenModal<TMatResGroupParamsDlg>([&](TMatResGroupParamsDlg *dialog) {
        ClickIndicator(dialog->WayGroup()->Buttons(meFOREACH));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    RunMenu(form, form->miGroupRename);
    EXPECT_EQ(plan->raw->GetInTotal(), meFOREACH);

    // Steel and sand summed into a group of their own, where steel stood.
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, steel));
    WhenModal<TItemsAggregateDlg>([&](TItemsAggregateDlg *dialog) {
        ASSERT_EQ(dialog->clChoice->count(), 2);
        dialog->edName->setFocus();
        TypeText(dialog->edName, u"Металлы"_s);
        for (int k = 0; k < 2; ++k)
            dialog->clChoice->item(k)->setCheckState(Qt::Checked);
        QTest::mouseClick(dialog->btOk, Qt::LeftButton);
    });
    RunMenu(form, form->miGroup);
    ASSERT_EQ(plan->raw->GetCount(), 1);
    auto *metals = dynamic_cast<TKvorItem *>(plan->raw->GetItems(0));
    ASSERT_NE(metals, nullptr);
    EXPECT_EQ(metals->GetName().trimmed(), u"Металлы"_s);
    EXPECT_EQ(steel->GetParent(), metals);
    EXPECT_EQ(sand->GetParent(), metals);
    EXPECT_EQ(form->CurrentItem(), metals);
    EXPECT_GE(RowOf(form, 0, steel), 0);

    // The homogeneous group: its quantities are summed or not, as ticked.
    ASSERT_TRUE(metals->EcoFlagSet(efHASNATDATA));
    emit form->PopupMenu->aboutToShow();
    ASSERT_TRUE(form->miGroupSum->isVisible());
    EXPECT_TRUE(form->miGroupSum->isChecked());
    RunMenu(form, form->miGroupSum);
    EXPECT_FALSE(metals->EcoFlagSet(efHASNATDATA));
    emit form->PopupMenu->aboutToShow();
    EXPECT_FALSE(form->miGroupSum->isChecked());
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

TEST_F(MatResWindowTest, NormsOpenForARowEnteredPerProductAndTheAggregationNeedsCandidates)
{
    Make(Plan);
    // Steel has norms per unit of each product of its own.
    steel->SetEcoFlags(TEcoFlags{efLOCALTUNING}, true);
    steel->SetInTotal(meFORUNIT);
    TSumMatExpensesItem *empty = plan->Group(4, u"Тара"_s);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(steel->GetInTotal(), meFORUNIT);
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, sand));
    emit form->PopupMenu->aboutToShow();
    EXPECT_FALSE(form->miNorma->isVisible());
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, steel));
    RunMenu(form, form->miNorma);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.contains(u"36"_s)) << m_messages.Last().Text.toStdString();

    // A group without rows has nothing to aggregate.
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, empty));
    RunMenu(form, form->miGroup);
    ASSERT_EQ(m_messages.Count(), 2);
    EXPECT_EQ(m_messages.Last().Text, u"Доступные статьи для агрегировагия отсутствуют"_s);
    EXPECT_EQ(empty->GetCount(), 0);
}

TEST_F(MatResWindowTest, IndirectCostTuningLinksTheChosenProductToTheResource)
{
    Make(Plan);
    auto *products = plan->v.Row<TTotalGainItem>(20, 1, 0, {efTOTAL});
    TPlanProductItem *tables = AddPlanProduct(plan->v.Family(20), products, 301, u"Столы"_s);
    AddPlanProduct(plan->v.Family(20), products, 302, u"Стулья"_s);
    // The choice is kept with the cost price row, which it re-evaluates; set while the variant is busy.
    plan->v.Project->SetInUse(true);
    plan->v.Project->SetIndirectCostByProduct(icpSomeProducts);
    plan->v.Project->SetInUse(false);
    steel->SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, true);
    TestMatResForm *form = Open();
    ASSERT_NE(form, nullptr);
    std::vector<TKvorItem *> offered;
    IndirectCostsTuningDialog() = [&](TKvorItem *GainSt, TKvorItem *Item, TProductChoiceList *Entries) {
        EXPECT_EQ(GainSt, products);
        EXPECT_EQ(Item, steel);
        for (TProductChoiceEntry &entry : *Entries) {
            offered.push_back(entry.Item);
            entry.Chosen = entry.Item == tables;
        }
        return true;
    };
    SelectCell(form->Grid1, ColOf(form, 0, 1, 0), RowOf(form, 0, steel));
    RunMenu(form, form->miIndirectCosts);
    IndirectCostsTuningDialog() = ExecIndirectCostsTuning;
    EXPECT_EQ(offered.size(), 2u);
    auto *resource = dynamic_cast<TCustomExpensesItem *>(steel);
    ASSERT_NE(resource, nullptr);
    ASSERT_NE(resource->GetOwnProductList(), nullptr);
    ASSERT_EQ(resource->GetOwnProductList()->GetCount(), 1);
    EXPECT_EQ(resource->GetProductLinkObject(0)->GetMaster(), tables);
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace
