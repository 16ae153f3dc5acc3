// The windows and dialogs of a service plan, driven as a user drives them:
// the service revenue window (321) with its cells, customers button and
// insert command, the service edit dialog, the service costs window (324),
// and the edit dialog of reported rows behind KvorRenameFactProduct.
#include "EcoWindowFixtures.h"
#include "economics/ServiceFixtures.h"

#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "core/PrivateMessages.h"
#include "economics/ui/EconomicsSubsystem.h"
#include "economics/ui/GainServiceDlgs.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/ui/ServiceMatResDlgs.h"
#include "economics/ui/ServiceMatResViews.h"
#include "economics/ui/ServiceViews.h"
#include "economics/ServiceMatExpenseItems.h"
#include "economics/VarExpenses.h"
#include "common/PaintedTexts.h"
#include "common/RecordingSheets.h"
#include "partners/ui/PartnersSubsystem.h"
#include "views/GridFormTestSupport.h"
#include "views/ItemEntryRoutines.h"
#include "views/RadioGroups.h"
#include "views/ViewMgrs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs the windows and dialogs of a service plan over a plan with two services, a and b. Open
// attaches the plan's variant to the view manager and returns the typed form; a test then finds
// cells with CellOf, clicks or types in them, and checks the items of the plan rather than only
// the screen. Dialogs are handled by a callback armed with WhenModal before the command that opens
// them. The windows show items the plan owns, so they are detached before the plan is destroyed.
class ServiceWindowTest : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        EcoWindowFixture::SetUp();
        RegisterEcoFixtureClasses();
        RegisterEconomicsViews();
        // A function static runs this registration once for the whole process, however many tests
        // use the fixture; the comma expression only supplies a value to store.
        static const bool partners = (RegisterPartnerViews(), true);
        (void)partners;
        plan = std::make_unique<ServicePlan>();
        a = plan->Service(301);
        b = plan->Service(302);
        // With 18 % the revenue with VAT differs from the plain revenue, so a test can tell the
        // two apart.
        a->SetNDSRate(Cur(18));
    }
    void TearDown() override
    {
        // The order matters: the open windows still point at items of the plan, so they must let
        // go before the plan is freed.
        Detach();
        plan.reset();
        EcoWindowFixture::TearDown();
    }
    template <class Form>
    Form *Open(quint16 Kind)
    {
        // The variant has to be attached before the view is asked for, since the window shows that
        // variant. The result is null when nothing opened or when the form is of another class, so
        // callers assert on it first.
        Attach(plan->v);
        auto *form = dynamic_cast<Form *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            // A fixed size gives the grid room for the rows and columns the tests click, and the
            // flush handles pending events before cells are located.
            form->resize(1200, 500);
            Flush();
        }
        return form;
    }
    // The open window of that kind showing Item; null when none.
    TPrimaryForm *WindowOf(quint16 Kind)
    {
        // The first null entry ends the list, so no count is needed; of several windows of the
        // kind, the first is returned.
        for (int i = 0; m_manager->Views(i); ++i)
            if (m_manager->Views(i)->ViewType() == Kind)
                return m_manager->Views(i);
        return nullptr;
    }

    // Collects the messages that would otherwise stop the test at a box; the assertions on opening
    // a window print the last one to show why it is absent.
    ScriptedMessageService messages;
    std::unique_ptr<ServicePlan> plan;
    TPlanServiceItem *a = nullptr;
    TPlanServiceItem *b = nullptr;
};

} // namespace

// Factor 1 makes the quantity the computed indicator: 300 typed as the value and 30 as the price
// must give 300 / 30 = 10.
TEST_F(ServiceWindowTest, RevenueAndPriceTypedForAServiceAreStoredAndTheTotalFollows)
{
    // The quantity is the computed indicator, as the customers derive it.
    plan->family->DoSetCurrentFactor(1);
    auto *form = Open<TIOPlanServiceGainForm>(kPlanServiceGainView);
    ASSERT_NE(form, nullptr) << (messages.Count() ? messages.Last().Text.toStdString() : std::string());
    EXPECT_EQ(form->ReflexCount(), 2);
    // The last argument of CellOf picks the indicator within the period: 0 is the value, 1 the
    // quantity and 2 the price.
    const QPoint value = CellOf(form, a, 1, 0);
    const QPoint price = CellOf(form, a, 1, 2);
    // A negative coordinate means the row was not found; typing there would test nothing.
    ASSERT_GE(value.y(), 0);
    const double k = plan->v.Project->GetScaleValue();   // money is typed in the variant's scale

    TypeInCell(form->grItems, value.x(), value.y(), u"300"_s);
    TypeInCell(form->grItems, price.x(), price.y(), u"30"_s);

    EXPECT_FALSE(form->grItems->EditorMode());
    EXPECT_EQ(a->GetSValue(1), Cur(300 * k));
    EXPECT_EQ(a->GetNValue(1), Cur(10));
    EXPECT_EQ(a->GetCValue(1), Cur(30 * k));
    // The service has a single customer, so the computed quantity has to reach that customer's row
    // as well.
    EXPECT_EQ(ItemData(a->Customers()->GetItems(0), 1, 1), Cur(10));
    // The total and the revenue with VAT are evaluated again.
    EXPECT_EQ(plan->root->GetSValue(1), Cur(300 * k));
    // 300 with 18 % VAT is 300 * 1.18 = 354.
    EXPECT_EQ(plan->v.Value(20, 1, 10, 1), Cur(354 * k));
    EXPECT_TRUE(plan->v.Project->GetDirty());
    EXPECT_EQ(messages.Count(), 0);
}

// With the value as the computed indicator (a new plan's) a quantity and a
// price typed give the value; after F5 a value typed gives the price. The
// single customer keeps what was typed whatever the partners' factor.
TEST_F(ServiceWindowTest, QuantityAndPriceTypedGiveTheRevenueAndAfterF5TheValueGivesThePrice)
{
    auto *form = Open<TIOPlanServiceGainForm>(kPlanServiceGainView);
    ASSERT_NE(form, nullptr) << (messages.Count() ? messages.Last().Text.toStdString() : std::string());
    // The arithmetic below rests on the value being computed at the start, so this is checked
    // before anything is typed.
    ASSERT_EQ(form->CurrentFactor(), 0);
    const QPoint value = CellOf(form, a, 1, 0);
    const QPoint quantity = CellOf(form, a, 1, 1);
    const QPoint price = CellOf(form, a, 1, 2);
    const double k = plan->v.Project->GetScaleValue();
    TKvorObject *customer = a->Customers()->GetItems(0);

    TypeInCell(form->grItems, quantity.x(), quantity.y(), u"10"_s);
    TypeInCell(form->grItems, price.x(), price.y(), u"30"_s);
    // Quantities are compared without k and money with it: the scale applies to amounts and
    // prices, not to counts. Here 10 * 30 gives a value of 300.
    EXPECT_EQ(ItemData(customer, 1, 1), Cur(10));
    EXPECT_EQ(a->GetNValue(1), Cur(10));
    EXPECT_EQ(a->GetCValue(1), Cur(30 * k));
    EXPECT_EQ(a->GetSValue(1), Cur(300 * k));
    EXPECT_EQ(plan->root->GetSValue(1), Cur(300 * k));

    form->grItems->setFocus();
    // The key goes to whichever widget inside the grid has the focus, as a real key press would.
    // The computed indicator passes from the value (0) to the price (2).
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_F5);
    ASSERT_EQ(form->CurrentFactor(), 2);
    // The quantity stays at 10, so a value of 600 gives a price of 600 / 10 = 60.
    TypeInCell(form->grItems, value.x(), value.y(), u"600"_s);
    EXPECT_EQ(ItemData(customer, 1, 1), Cur(10));
    EXPECT_EQ(a->GetNValue(1), Cur(10));
    EXPECT_EQ(a->GetSValue(1), Cur(600 * k));
    EXPECT_EQ(a->GetCValue(1), Cur(60 * k));
    EXPECT_EQ(plan->root->GetSValue(1), Cur(600 * k));
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(ServiceWindowTest, ServiceWithTwoCustomersIsReadOnlyAndItsButtonOpensTheCustomersWindow)
{
    auto *form = Open<TIOPlanServiceGainForm>(kPlanServiceGainView);
    ASSERT_NE(form, nullptr);
    plan->SecondPartner(b, u"TServiceCustomerItem"_s, 12000);
    // The second customer was added behind the back of the open window, so its rows have to be
    // rebuilt before the cell is tried.
    form->InitView();
    const QPoint shared = CellOf(form, b, 1, 1);
    EXPECT_FALSE(EditorOpensIn(form->grItems, shared.x(), shared.y()));
    // Typing is tried as well as opening the editor, because a grid could take keys by another
    // route; the quantity must stay zero.
    TypeInCell(form->grItems, shared.x(), shared.y(), u"7"_s);
    EXPECT_EQ(b->GetNValue(1), Currency());

    // The customers button works on the current row, so b is made current by a click before the
    // button is tested.
    QTest::mouseClick(form->grItems->viewport(), Qt::LeftButton, {}, form->grItems->CellRect(shared.x(), shared.y()).center());
    ASSERT_TRUE(form->sbCustomers->isEnabled());
    QTest::mouseClick(form->sbCustomers, Qt::LeftButton);
    Flush();
    TPrimaryForm *customers = WindowOf(kServiceCustomersView);
    ASSERT_NE(customers, nullptr) << (messages.Count() ? messages.Last().Text.toStdString() : std::string());
}

TEST_F(ServiceWindowTest, InsertingUnderTheRootProposesTheNextServiceNumberUnchecked)
{
    auto *form = Open<TIOPlanServiceGainForm>(kPlanServiceGainView);
    ASSERT_NE(form, nullptr);
    const QPoint cell = CellOf(form, b, 1, 0);
    QTest::mouseClick(form->grItems->viewport(), Qt::LeftButton, {}, form->grItems->CellRect(cell.x(), cell.y()).center());
    QString proposed;
    WhenModal<TInsertServDialog>([&](TInsertServDialog *d) {
        // Two possible parents are offered for a current row directly under the total: the service
        // itself and the total. One step down therefore picks the total, and the proposed name is
        // read only after that choice.
        ASSERT_EQ(d->cbMasters->count(), 2);
        d->cbMasters->setFocus();
        QTest::keyClick(d->cbMasters, Qt::Key_Down);   // the total of the services
        proposed = d->edName->text();
        EXPECT_TRUE(d->OkButton()->isEnabled());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // Brings the state of the menu commands up to date for this cell, which a user would get by
    // opening the menu; the command is triggered directly here.
    form->CheckMenus(cell.x(), cell.y());
    ASSERT_TRUE(form->miInsert->isEnabled());
    form->miInsert->trigger();
    // Two services exist already, so the next free number is 3.
    EXPECT_EQ(proposed, u"Услуга 3"_s);
    ASSERT_EQ(plan->root->GetCount(), 3);
    auto *added = dynamic_cast<TPlanServiceItem *>(plan->root->GetItems(2));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), u"Услуга 3"_s);
    // A service made through the dialog arrives with one customer, as the services of the fixture
    // do, so it can be typed into directly.
    EXPECT_EQ(added->Customers()->GetCount(), 1);
    EXPECT_EQ(form->ReflexCount(), 3);
}

TEST_F(ServiceWindowTest, EditDialogWaitsForAChangeAndStoresTheNameTrimmed)
{
    Attach(plan->v);
    // Both flags start at the opposite of what is expected, so a handler that never ran cannot let
    // the test pass.
    bool okAtOpening = true, okAfterRate = false;
    WhenModal<TCustomGainDialog>([&](TCustomGainDialog *d) {
        okAtOpening = d->OkButton()->isEnabled();
        d->seNDS->setFocus();
        d->seNDS->selectAll();
        TypeText(d->seNDS, u"10"_s);
        okAfterRate = d->OkButton()->isEnabled();
        d->edName->setFocus();
        d->edName->selectAll();
        TypeText(d->edName, u"  Монтаж  "_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // The dialog is opened by its routine without a window; the name was typed with blanks at both
    // ends and must be stored without them.
    ASSERT_TRUE(KvorRenameGainItem(a));
    EXPECT_FALSE(okAtOpening);
    EXPECT_TRUE(okAfterRate);
    EXPECT_EQ(a->GetName(), u"Монтаж"_s);
    EXPECT_EQ(a->GetNDSRate(), Cur(10));
}

TEST_F(ServiceWindowTest, CostsWindowKeepsTheMaterialsForServicesClosed)
{
    auto *form = Open<TIOServExpensesForm>(kServExpensesView);
    ASSERT_NE(form, nullptr) << (messages.Count() ? messages.Last().Text.toStdString() : std::string());
    auto *materials = plan->materials;
    // Gives the materials a child, so that the refusal to expand cannot be explained by an empty
    // group.
    plan->v.Row<TPlanEcoItem>(21, 2, 300, {}, materials);
    // The materials lie under the direct costs, so these must be open for the materials to have a
    // row in the window at all.
    plan->direct->SetExpandedIn(kServExpensesView, true);
    form->InitView();
    TReflector *shown = nullptr;
    // Goes through the displayed rows, not the plan: the pointer stays null when the materials
    // have no row, which the assertion below reports apart from the expansion check.
    for (int k = 0; k < form->ReflexCount(); ++k)
        if (form->Reflectors(k)->Item() == materials)
            shown = form->Reflectors(k);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->CanBeExpanded());
}

TEST_F(ServiceWindowTest, RenamingAReportedRowOpensTheEditDialogAndRenamesIt)
{
    // The row belongs to a variant of its own, of kind Fact, not to the plan of the fixture. For
    // such a row the same dialog hides the VAT rate, and only the name is changed.
    EcoVariant fact(Fact, etSERVICE);
    auto *row = fact.Row<TPlanEcoItem>(2, 1, 301);
    row->SetName(u"Ремонт"_s);
    bool shown = false;
    WhenModal<TCustomGainDialog>([&](TCustomGainDialog *d) {
        shown = true;
        EXPECT_FALSE(d->seNDS->isVisible());
        d->edName->setFocus();
        d->edName->selectAll();
        TypeText(d->edName, u" Ремонт техники "_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(KvorRenameFactProduct(row));
    EXPECT_TRUE(shown);
    EXPECT_EQ(row->GetName(), u"Ремонт техники"_s);
}

// ---- the materials for services window (327) ---------------------------------------------------

namespace {

// A material row under the materials for services, as the insert dialog makes it.
TServiceMatExpenseItem *Material(ServicePlan &P, qint16 Ident, TVarExpenses InTotal, TKvorItem *Parent = nullptr)
{
    // A material row under the materials for services, filled through the creation record. A null
    // Parent means the materials root. The record names the parent by group and identity number
    // while SetParent links the object itself, so both have to describe the same parent.
    auto *row = new TServiceMatExpenseItem(P.expenses);
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    record.ItemGroupNo = 2;
    record.ItemIdentNo = Ident;
    record.ItemName = u"Материал %1"_s.arg(Ident);
    record.ItemFlags = TEcoFlags{efONLYCOST, efMATRES, efLOCALTUNING};
    record.ItemInTotal = InTotal;
    TKvorItem *parent = Parent ? Parent : P.materials;
    record.ItemParentGroupNo = parent->GetGroupNo();
    record.ItemParentIdentNo = parent->GetIdentNo();
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetParent(parent);
    row->Init(nullptr);
    return row;
}

} // namespace

TEST_F(ServiceWindowTest, MaterialsWindowTakesAPurchaseAndCarriesTheRest)
{
    const double k = plan->v.Project->GetScaleValue();
    TServiceMatExpenseItem *paint = Material(*plan, 300, meINTOTAL);
    // The opening rest: indicator 37 in column 0, ahead of the first period. With the 30 spent in
    // period 1 it gives the later sums their known start.
    paint->SetData(Cur(20 * k), 0, 37);
    paint->SetSValue(1, Cur(30 * k));
    auto *form = Open<TfmMatResForService>(kServiceMatResView);
    ASSERT_NE(form, nullptr) << (messages.Count() ? messages.Last().Text.toStdString() : std::string());
    EXPECT_EQ(form->RootItem(), plan->materials);
    // Column 1 of a period is what was bought in this window; column 0 is what was spent.
    const QPoint bought = CellOf(form, paint, 1, 1);
    ASSERT_GE(bought.y(), 0);
    ASSERT_GE(bought.x(), 0);

    TypeInCell(form->grItems, bought.x(), bought.y(), u"50"_s);

    EXPECT_FALSE(form->grItems->EditorMode());
    // The purchase is kept as indicator 4, in the same scaled money as the rests.
    EXPECT_EQ(ItemData(paint, 1, 4), Cur(50 * k));
    // The rest carries what was bought less what was spent, and the group follows.
    EXPECT_EQ(ItemData(paint, 1, 37), Cur(40 * k));
    // Nothing moves in period 2, so it closes with the rest of period 1: 20 + 50 - 30 = 40,
    // carried on unchanged.
    EXPECT_EQ(ItemData(paint, 2, 37), Cur(40 * k));
    EXPECT_EQ(ItemData(plan->materials, 1, 4), Cur(50 * k));
    EXPECT_TRUE(plan->v.Project->GetDirty());
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(ServiceWindowTest, MaterialsWindowFooterNamesTheOpeningRestAboveTheClosingRest)
{
    const double k = plan->v.Project->GetScaleValue();
    TServiceMatExpenseItem *paint = Material(*plan, 300, meINTOTAL);
    paint->SetData(Cur(20 * k), 0, 37);
    auto *form = Open<TfmMatResForService>(kServiceMatResView);
    ASSERT_NE(form, nullptr);
    const QPoint cell = CellOf(form, paint, 1, 0);
    ASSERT_GE(cell.y(), 0);
    // Makes the material the current row before the footer is read.
    QTest::mouseClick(form->grItems->viewport(), Qt::LeftButton, {}, form->grItems->CellRect(cell.x(), cell.y()).center());
    // The two footer rows, top to bottom, as painted.
    std::vector<PaintedText> captions;
    // The footer is painted, not held in cells, so the test reads the texts drawn on the viewport
    // and keeps those with the common beginning of both captions.
    for (const PaintedText &t : PaintedTexts(form->grItems->viewport()))
        if (t.Text.startsWith(u"Остаток на"_s))
            captions.push_back(t);
    ASSERT_EQ(captions.size(), 2u);
    // The order of painting need not be the order on the screen, so the captions are sorted by
    // height before they are compared.
    std::sort(captions.begin(), captions.end(), [](const PaintedText &A, const PaintedText &B) { return A.At.y() < B.At.y(); });
    EXPECT_EQ(captions[0].Text, u"Остаток на начало периода"_s);
    EXPECT_EQ(captions[1].Text, u"Остаток на конец периода"_s);
}

TEST_F(ServiceWindowTest, MaterialsWindowOffersNormsOnlyForALeafEnteredPerService)
{
    TKvorItem *group = plan->v.Row<TSumServiceMatExpenseItem>(21, 2, 310, {efSUBSUBTOTAL, efMATRES}, plan->materials);
    TServiceMatExpenseItem *inGroup = Material(*plan, 311, meFORUNIT, group);
    TServiceMatExpenseItem *whole = Material(*plan, 300, meINTOTAL);
    TServiceMatExpenseItem *perService = Material(*plan, 301, meFORUNIT);
    // A closed group would leave its child without a row to click.
    group->SetExpandedIn(kServiceMatResView, true);
    auto *form = Open<TfmMatResForService>(kServiceMatResView);
    ASSERT_NE(form, nullptr);
    // The group is refused although it contains a row entered per service, and a row entered as a
    // total is refused although it is a leaf: both conditions are needed. The child of the group
    // shows that depth does not matter.
    const struct {
        TKvorItem *Row;
        bool Norms;
    } cases[] = {{group, false}, {whole, false}, {perService, true}, {inGroup, true}};
    for (const auto &c : cases) {
        const QPoint cell = CellOf(form, c.Row, 1, 0);
        ASSERT_GE(cell.y(), 0) << c.Row->GetName().toStdString();
        QTest::mouseClick(form->grItems->viewport(), Qt::LeftButton, {},
                          form->grItems->CellRect(cell.x(), cell.y()).center());
        // The button and the menu command must agree after each change of the current row, without
        // the menu being opened.
        EXPECT_EQ(form->sbNormative->isEnabled(), c.Norms) << c.Row->GetName().toStdString();
        EXPECT_EQ(form->miNorma->isEnabled(), c.Norms) << c.Row->GetName().toStdString();
    }
    // The suppliers of the current row open in their own window.
    ASSERT_TRUE(form->sbSuppliers->isEnabled());
    QTest::mouseClick(form->sbSuppliers, Qt::LeftButton);
    Flush();
    EXPECT_NE(WindowOf(VkExpensesSuppliers), nullptr)
        << (messages.Count() ? messages.Last().Text.toStdString() : std::string());
}

TEST_F(ServiceWindowTest, MaterialsWindowExportsTheRestsAroundSpendingAndPurchases)
{
    const double k = plan->v.Project->GetScaleValue();
    TServiceMatExpenseItem *paint = Material(*plan, 300, meINTOTAL);
    paint->SetData(Cur(20 * k), 0, 37);
    paint->SetSValue(1, Cur(100 * k));
    plan->v.Project->SetInUse(true);
    // Evaluates the whole range, between switching the project's in-use flag on and off, so the
    // rests exist before the window opens: 20 at the start less 100 spent leaves -80 in period 1.
    paint->Evaluate(0, plan->v.Project->GetRange());
    plan->v.Project->SetInUse(false);
    ASSERT_EQ(ItemData(paint, 1, 37), Cur(-80 * k));
    auto *form = Open<TfmMatResForService>(kServiceMatResView);
    ASSERT_NE(form, nullptr);

    RecordingSheetExporter exporter;
    ASSERT_TRUE(form->ExportToExcel(&exporter));
    ASSERT_GE(exporter.SheetCount(), 1);
    const RecordingSheet *sheet = exporter.SheetAt(0);
    int closing = -1;
    QStringList names;
    // Column 1 holds the captions. The scan covers a fixed 60 rows and keeps the first closing
    // rest it meets; the collected text is printed when a caption is absent.
    for (int r = 1; r <= 60; ++r) {
        names << sheet->Text(r, 1);
        if (sheet->Text(r, 1).trimmed() == u"Остаток на конец периода"_s && closing < 0)
            closing = r;
    }
    const QString all = names.join(u'\n');
    for (const QString &caption : {u"Остаток на начало периода"_s, u"Израсходовано на работы/услуги"_s,
                                   u"Приобретено"_s, u"Материал 300"_s})
        EXPECT_TRUE(all.contains(caption)) << caption.toStdString() << "\n" << all.toStdString();
    ASSERT_GT(closing, 0) << all.toStdString();
    // The first period's closing rest is the shortage.
    EXPECT_DOUBLE_EQ(sheet->Cell(closing, 2) ? sheet->Cell(closing, 2)->Value.toDouble() : 0.0, -80.0);
}

TEST_F(ServiceWindowTest, MaterialsWindowInsertsBelowTheMaterialsRootOnly)
{
    TServiceMatExpenseItem *paint = Material(*plan, 300, meINTOTAL);
    // A second material after the current one shows where the new row lands: between the two, not
    // at the end.
    TServiceMatExpenseItem *glue = Material(*plan, 301, meINTOTAL);
    auto *form = Open<TfmMatResForService>(kServiceMatResView);
    ASSERT_NE(form, nullptr);
    const QPoint cell = CellOf(form, paint, 1, 0);
    QTest::mouseClick(form->grItems->viewport(), Qt::LeftButton, {}, form->grItems->CellRect(cell.x(), cell.y()).center());
    QStringList offered;
    WhenModal<TServiceMatResDlg>([&](TServiceMatResDlg *d) {
        for (int i = 0; i < d->cbMasters->count(); ++i)
            offered << d->cbMasters->itemText(i).trimmed();
        d->cbMasters->setFocus();
        // The current row comes first in the list; without this step the new material would go
        // under paint instead of beside it.
        QTest::keyClick(d->cbMasters, Qt::Key_Down);   // the materials root
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // The dialog runs inside this key press, so the handler has to be armed before it.
    QTest::keyClick(form->grItems, Qt::Key_Insert, Qt::ControlModifier);
    Flush();
    // The current row and the rows above it up to the materials root; nothing above the root.
    EXPECT_EQ(offered, (QStringList{paint->GetName().trimmed(), plan->materials->GetName().trimmed()}));
    ASSERT_EQ(plan->materials->GetCount(), 3);
    // Index 1 is the place right after the current row; glue has moved on to index 2.
    auto *added = dynamic_cast<TServiceMatExpenseItem *>(plan->materials->GetItems(1));
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, glue);
    EXPECT_GE(added->GetIdentNo(), 256);
    // The cursor has to follow to the new row, so that the user can type into it at once.
    EXPECT_EQ(form->RowReflector(form->grItems->Row())->Item(), added);
    EXPECT_TRUE(plan->v.Project->GetDirty());
}

TEST_F(ServiceWindowTest, DraggingAServiceReparentsItOnlyWhenItsGroupKeepsAnotherService)
{
    // Group a with one service, group b with two: the only child stays, one of two moves.
    TPlanServiceItem *onlyChild = plan->Service(311, a);
    TPlanServiceItem *first = plan->Service(321, b);
    TPlanServiceItem *second = plan->Service(322, b);
    // The groups must be open for their services to have rows to drag. The casts give both
    // elements the one type that the braced list needs.
    for (TKvorItem *group : {static_cast<TKvorItem *>(a), static_cast<TKvorItem *>(b)})
        group->SetExpandedIn(kPlanServiceGainView, true);
    auto *form = Open<TIOPlanServiceGainForm>(kPlanServiceGainView);
    ASSERT_NE(form, nullptr);
    QWidget *vp = form->grItems->viewport();
    // Drags by the row heads in column 0. Both positions are looked up at each call, because a
    // completed move shifts the rows and old coordinates would hit others.
    auto drag = [&](TKvorItem *Item, TKvorItem *Onto) {
        const QPoint from = form->grItems->CellRect(0, CellOf(form, Item, 1, 0).y()).center();
        const QPoint to = form->grItems->CellRect(0, CellOf(form, Onto, 1, 0).y()).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        Flush();
    };
    // The move would leave group a without a service, so the drop must change nothing.
    drag(onlyChild, first);
    EXPECT_EQ(onlyChild->GetParent(), a);

    // Gives the service that moves some sales, so that the totals of both groups have something to
    // follow.
    plan->Sell(322, 1, 2, 200);
    // Dropping onto a service puts the dragged one beside it, under the same parent: the target
    // lies in a, so a becomes the parent. Group b still keeps its first service, which is why this
    // move is allowed.
    drag(second, onlyChild);
    EXPECT_EQ(second->GetParent(), a);
    EXPECT_EQ(b->GetCount(), 1);
    // Both groups are evaluated again with their new children.
    EXPECT_EQ(a->GetSValue(1), second->GetSValue(1));
    EXPECT_EQ(b->GetSValue(1), first->GetSValue(1));
    EXPECT_GE(CellOf(form, second, 1, 0).y(), 0);
}

TEST_F(ServiceWindowTest, TheGroupCommandOfTheCostsWindowChangesTheWayOfTheLabourGroup)
{
    // A group of the staff of the services, entered per unit of each service.
    TKvorItem *staff = plan->v.Find<TExpensesItem>(21, 2, 51);
    ASSERT_NE(staff, nullptr);
    TKvorItem *labour = plan->v.Row<TSumVarExpenseItem>(21, 2, 400, {efSUBSUBTOTAL}, staff);
    // The starting way differs from the one chosen in the dialog, so the final check proves a
    // change.
    labour->SetInTotal(meFORUNIT);
    // Both levels above the group have to be open for it to have a row in the window.
    plan->direct->SetExpandedIn(kServExpensesView, true);
    staff->SetExpandedIn(kServExpensesView, true);
    auto *form = Open<TIOServExpensesForm>(kServExpensesView);
    ASSERT_NE(form, nullptr);
    const QPoint cell = CellOf(form, labour, 1, 0);
    ASSERT_GE(cell.y(), 0);
    QTest::mouseClick(form->grItems->viewport(), Qt::LeftButton, {}, form->grItems->CellRect(cell.x(), cell.y()).center());
    // Sends the signal a menu gives before it appears, so the commands are set for the current row
    // without a popup that would wait for the user.
    emit form->PopupMenu->aboutToShow();
    ASSERT_TRUE(form->miGroupRename->isVisible());
    ASSERT_TRUE(form->miGroupRename->isEnabled());
    WhenModal<TRenameExpensesGroupDlg>([&](TRenameExpensesGroupDlg *d) {
        // The button is picked by the value of the way itself, so the order of the buttons has to
        // match the order of the enumeration.
        ClickIndicator(d->WayGroup()->Buttons(meINTOTAL));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    form->miGroupRename->trigger();
    Flush();
    EXPECT_EQ(labour->GetInTotal(), meINTOTAL);
    // No amounts were entered in the group, and its change of way must go through without a
    // question.
    EXPECT_EQ(messages.Count(), 0) << (messages.Count() ? messages.Last().Text.toStdString() : std::string());
}
