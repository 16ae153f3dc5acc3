// The plan expenses window over a small plan, through a local window that
// sets the root (6, 0): a cost typed with keys is stored and the totals
// follow, the parent proposed for a new row skips depreciation, taxes and
// leasing, a deleted standard row comes back through the insert dialog,
// salary rows and leasing in use are never deleted, tax rows never typed,
// and the norms and indirect-cost commands reach their windows and dialog.

#include "EcoWindowFixtures.h"
#include "ProductPlanFixtures.h"
#include "common/ModalDrivers.h"
#include "economics/CostItems.h"
#include "economics/VarExpenses.h"
#include "economics/ui/ExpenseDlgs.h"
#include "economics/ui/ExpensesViews.h"
#include "economics/ui/IndirectCostsDlgs.h"
#include "economics/ui/IndirectCostsTuning.h"
#include "views/IDComboBoxes.h"
#include "views/InsertItemForms.h"
#include "views/RenameItemForms.h"
#include "views/GridFormTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The rows are marked expanded for this view type and the window is opened with the same one. If
// the two differed, the child rows the tests look for could stay folded.
constexpr quint16 kTestExpensesView = 27;

// The costs windows as the deriving windows make them: the root is the
// cost price row (6, 0) of the family, new rows are expense rows. The plan
// window keeps its rows in family 21, the reported ones in family 1.
template <class Base, qint16 Family>
class TestCostsForm : public Base
{
public:
    // The family is set at construction, before the root is looked up. The explicit this is needed
    // because Base is a template parameter and its members are not found by plain name.
    TestCostsForm(TViewLink *AViewLink, quint16 AViewType) : Base(AViewLink, AViewType) { this->SetFamilyNo(Family); }
    // The root row is looked up on each call, but the reflector is made once. The row (6, 0) must
    // already be in the project, or the cast yields null and the window has no root to show.
    void CreateRootReflector() override
    {
        this->FRootSt = dynamic_cast<TKvorItem *>(this->Project()->SearchObject(Family, 6, 0));
        if (!this->FRootReflector)
            this->FRootReflector = new TPlanEcoReflector(this->FRootSt, this);
    }
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = u"TExpensesItem"_s; }
};
using TestExpensesForm = TestCostsForm<TIOPlanExpensesForm, 21>;
using TestFactExpensesForm = TestCostsForm<TIOExpensesForm, 1>;

// Builds the plan tree the tests share: the cost price at the top, variable and fixed costs below
// it, and single rows under those. A test adds its own rows with Row(), then calls Open(), then
// drives the window through Select() and the menu actions.
class ExpensesWindowTest : public EcoWindowFixture
{
protected:
    // The order matters: plan points into the ProductPlan, so that must exist before the first
    // Row() call, and each parent row is made before its children because they take its pointer.
    void SetUp() override
    {
        EcoWindowFixture::SetUp();
        products = std::make_unique<ProductPlan>();
        plan = &products->v;
        // The rows below stand in for the leasing row (4, 55); the leasing
        // section would hide it while no agreement pays into it.
        delete dynamic_cast<TFamily *>(plan->Project->GetFamilies(38));
        first = products->Product(301, u"Столы"_s);
        products->Product(302, u"Стулья"_s);
        // The payroll total that salary rows report to.
        Row(0, 2, u"Оплата труда, всего"_s, {efSALARY}, nullptr);
        root = Row(6, 0, u"Себестоимость"_s, {efTOTAL}, nullptr);
        variable = Row(2, 0, u"Переменные затраты"_s, {efSUBTOTAL}, root);
        fixed = Row(4, 0, u"Постоянные затраты"_s, {efSUBTOTAL}, root);
        other = Row(2, 51, u"Прочие переменные затраты"_s, {efSUBSUBTOTAL, efONLYCOST}, variable);
        rent = Row(4, 300, u"Аренда"_s, {efONLYCOST}, fixed);
        tax = Row(4, 301, u"Налог на имущество"_s, {efTAX, efONLYCOST}, fixed);
        // Only the children go into specials, in the order 12, 35, 55, with numbers 322, 345 and
        // 365. Their parents are reached through GetParent().
        for (qint16 ident : {12, 35, 55}) {
            TExpensesItem *special = Row(4, ident, u"Статья %1"_s.arg(ident), {efONLYCOST}, fixed);
            specials.push_back(Row(4, qint16(310 + ident), u"Часть %1"_s.arg(ident), {efONLYCOST}, special));
        }
    }
    // The window is detached before the variants are freed, because its reflectors point at their
    // rows. The dialog hook is put back because a test may have left a lambda there that refers to
    // its own dead locals.
    void TearDown() override
    {
        Detach();
        report.reset();
        products.reset();
        IndirectCostsTuningDialog() = ExecIndirectCostsTuning;
        EcoWindowFixture::TearDown();
    }
    // Each row is marked expanded as it is made, so its children are visible when the window opens
    // and GridRow() can find them.
    TExpensesItem *Row(qint16 Group, qint16 Ident, const QString &Name, std::initializer_list<TEcoFlag> Flags,
                       TKvorItem *Parent)
    {
        auto *row = plan->Row<TExpensesItem>(21, Group, Ident, Flags, Parent);
        row->SetName(Name);
        row->SetExpandedIn(kTestExpensesView, true);
        return row;
    }
    // The plan has to be attached before the view is created. The tests add their rows before this
    // call, so the window starts with the full tree.
    TestExpensesForm *Open()
    {
        Attach(*plan);
        return OpenView<TestExpensesForm>(kTestExpensesView);
    }
    // The grid row of Item; -1 when it is not shown.
    static int GridRow(TestExpensesForm *Form, TKvorItem *Item)
    {
        // Reflector k is shown in grid row FixedRows() + k; with one header row, reflector 0 is in
        // grid row 1.
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->Item() == Item)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    // Periods count from 1, so period 1 is the first column after the fixed ones and period 2 is
    // FixedCols() + 1.
    static int Column(TestExpensesForm *Form, int Period) { return Form->grItems->FixedCols() + Period - 1; }
    // Makes Item's row current and lets the window check its menu.
    static void Select(TestExpensesForm *Form, TKvorItem *Item)
    {
        // The assertion leaves this helper, not the calling test, but it keeps -1 from reaching
        // SetRow. CheckMenus then sets the enabled states for the new row, which the tests read
        // right afterwards.
        const int row = GridRow(Form, Item);
        ASSERT_GE(row, 0) << Item->GetName().toStdString();
        Form->grItems->SetRow(row);
        Form->CheckMenus(Form->grItems->Col(), row);
    }

    // Owns the plan variant; plan below is a bare pointer into it and dies with it.
    std::unique_ptr<ProductPlan> products;
    std::unique_ptr<EcoVariant> report;   // a reported variant, when a test makes one
    EcoVariant *plan = nullptr;
    TPlanProductItem *first = nullptr;
    TExpensesItem *root = nullptr, *variable = nullptr, *fixed = nullptr, *other = nullptr;
    TExpensesItem *rent = nullptr, *tax = nullptr;
    std::vector<TExpensesItem *> specials;
};

} // namespace

TEST_F(ExpensesWindowTest, ACostTypedIsStoredAndTheTotalsAboveFollow)
{
    TestExpensesForm *form = Open();
    ASSERT_EQ(form->grItems->FixedRows(), 1);
    EXPECT_EQ(form->FirstColCaption(), u"Виды затрат"_s);
    // The root (6, 0) has no grid row of its own, so the first row is the variable costs.
    EXPECT_EQ(form->Reflectors(0)->Item(), variable);
    const int row = GridRow(form, rent);
    ASSERT_GE(row, 0);

    TypeInCell(form->grItems, Column(form, 2), row, u"500"_s);

    EXPECT_FALSE(form->grItems->EditorMode());
    EXPECT_EQ(rent->GetSValue(2), Cur(500));
    // Rent is the only fixed cost with a value, so the total above it must be exactly the 500
    // typed.
    EXPECT_EQ(fixed->GetSValue(2), Cur(500));
    EXPECT_TRUE(plan->Project->GetDirty());
    // A tax row is never typed in the plan window.
    EXPECT_FALSE(EditorOpensIn(form->grItems, Column(form, 2), GridRow(form, tax)));
    // The same column does open an editor on the rent row, which shows that the refusal above
    // comes from the tax row and not from the period.
    EXPECT_TRUE(EditorOpensIn(form->grItems, Column(form, 2), row));
    EXPECT_EQ(m_messages.Count(), 0);
}

// Each child stands under a special parent, 12, 35 or 55. The dialog must propose the fixed costs
// instead of that parent, and the new row must end up there.
TEST_F(ExpensesWindowTest, ANewRowBesideAChildOfDepreciationTaxesOrLeasingGoesUnderTheFixedCosts)
{
    TestExpensesForm *form = Open();
    for (TExpensesItem *child : specials) {
        Select(form, child);
        ASSERT_TRUE(form->miInsert->isEnabled());
        WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
            EXPECT_EQ(dialog->ParentBox()->itemText(0), fixed->GetName());
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
        // The count is taken anew in each round, since every round leaves one more row under the
        // fixed costs.
        const int before = fixed->GetCount();
        form->miInsert->trigger();
        ASSERT_EQ(fixed->GetCount(), before + 1) << child->GetParent()->GetIdentNo();
        // A new row is appended, so it is the last child. The cast also checks that it was made
        // with the class named by GetItemClassName().
        auto *made = dynamic_cast<TExpensesItem *>(fixed->GetItems(fixed->GetCount() - 1));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsUserItem());
        EXPECT_TRUE(made->EcoFlagSet(efONLYCOST));
        EXPECT_GE(GridRow(form, made), 0);
        // After the insert the new row must be the current one, not the child the command was
        // started from.
        EXPECT_EQ(form->grItems->Row(), GridRow(form, made));
    }
}

TEST_F(ExpensesWindowTest, ADeletedStandardRowIsBroughtBackNextToTheCurrentRow)
{
    TExpensesItem *delivery = Row(4, 44, u"Расходы по доставке"_s, {efONLYCOST}, fixed);
    delivery->SetDeleted(true);
    TestExpensesForm *form = Open();
    // Taken while the row is already deleted, and deleted rows are still counted. Restoring must
    // therefore leave the number unchanged; a newly made row would raise it by one.
    const int rows = plan->Project->GetFamilies(21)->GetCount();
    ASSERT_EQ(GridRow(form, delivery), -1);
    Select(form, fixed);
    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
        const int entry = dialog->NameBox()->findText(delivery->GetName());
        // findText gives -1 when the name is not offered; stopping here keeps that from being set
        // as the current index.
        ASSERT_GE(entry, 0);
        dialog->NameBox()->setCurrentIndex(entry);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    form->miInsert->trigger();
    EXPECT_FALSE(delivery->EcoFlagSet(efDELETED));
    EXPECT_GE(GridRow(form, delivery), 0);
    EXPECT_EQ(plan->Project->GetFamilies(21)->GetCount(), rows);   // no row was made
}

TEST_F(ExpensesWindowTest, SalaryRowsAndLeasingInUseAreNeverDeleted)
{
    TExpensesItem *wages = Row(4, 302, u"Оплата труда АУП"_s, {efSALARY, efONLYCOST}, fixed);
    // specials[2] is the child of row (4, 55), so its parent is the leasing row itself.
    TExpensesItem *leasing = specials[2]->GetParent() ? static_cast<TExpensesItem *>(specials[2]->GetParent()) : nullptr;
    // Without its child the leasing row is a leaf and can hold the totals set below. The child is
    // freed before the window opens, so no reflector refers to it, and pop_back drops the dangling
    // pointer.
    delete specials[2];
    specials.pop_back();
    TestExpensesForm *form = Open();
    struct Case {
        TKvorItem *Row;
        double Total;
        bool Deletable;
    };
    // A salary row is refused even at zero. The leasing row is refused at 10 but may go at 0 and
    // at -10, so only a positive total counts as in use. Rent is the ordinary row that may be
    // deleted.
    for (const Case &c : {Case{wages, 0, false}, Case{leasing, 10, false}, Case{leasing, 0, true},
                          Case{leasing, -10, true}, Case{rent, 0, true}}) {
        // The value is set before the row is selected, because the menu check inside Select() is
        // what decides the state of miDelete.
        c.Row->RunInUpdate([&] { c.Row->SetSValue(3, Cur(c.Total)); });
        Select(form, c.Row);
        EXPECT_EQ(form->miDelete->isEnabled(), c.Deletable) << c.Row->GetName().toStdString() << " " << c.Total;
    }

    // Deleting a user row frees it after its window rows let go of it.
    Select(form, rent);
    // The answer has to be queued before the command, which asks its question as soon as it is
    // triggered.
    m_messages.Answer(mrYes);
    form->miDelete->trigger();
    Flush();   // the confirmed delete runs once the question box has gone
    // The row object is gone from here on, so it is looked up by number; the rent pointer must not
    // be used again.
    EXPECT_EQ(plan->Project->SearchObject(21, 4, 300), nullptr);
    EXPECT_GE(GridRow(form, tax), 0);
    for (int k = 0; k < form->ReflexCount(); ++k)
        EXPECT_NE(form->Reflectors(k)->Item(), nullptr);
}

TEST_F(ExpensesWindowTest, TheNormsCommandSaysWhenItsWindowIsMissing)
{
    auto *perUnit = plan->Row<TVarExpenseItem>(21, 2, 300, {efONLYCOST, efLOCALTUNING}, other);
    // Init runs while the row is in meINTOTAL, and the row is switched to meFORUNIT afterwards.
    // That last state is the one in which the norms command is checked.
    perUnit->SetInTotal(meINTOTAL);
    perUnit->Init(nullptr);
    perUnit->SetInTotal(meFORUNIT);
    TestExpensesForm *form = Open();

    Select(form, perUnit);
    // The command is offered although its window cannot be opened; the user learns of that from a
    // message when the command runs, and its text has to contain 77.
    ASSERT_TRUE(form->actNorm->isEnabled());
    form->actNorm->trigger();
    ASSERT_GE(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.contains(u"77"_s)) << m_messages.Last().Text.toStdString();

    Select(form, rent);
    // Rent is a plain cost row without the per-unit mode, so the norms command is off for it.
    EXPECT_FALSE(form->actNorm->isEnabled());
}

TEST_F(ExpensesWindowTest, TheIndirectCostsDialogLinksTheTickedProductAndSetsTheRowsMethod)
{
    // The rows the allowed methods are asked about.
    Row(2, 91, u"Материалы"_s, {}, variable);
    Row(2, 7, u"Оплата труда"_s, {}, variable);
    plan->Project->SetIndirectCostByProduct(icpSomeProducts);
    // Starting from efALLPRODUCTS is why the product tree is disabled when the dialog opens; the
    // click on rbSomeProducts has to enable it.
    rent->SetEcoFlags(TEcoFlags{efALLPRODUCTS}, true);
    TestExpensesForm *form = Open();
    Select(form, rent);
    ASSERT_TRUE(form->actIndirectCosts->isEnabled());
    WhenModal<TfmIndirectCostsTuning>([&](TfmIndirectCostsTuning *d) {
        EXPECT_EQ(d->edName->text(), u"Аренда"_s);
        EXPECT_FALSE(d->vtProducts->isEnabled());
        QTest::mouseClick(d->rbSomeProducts, Qt::LeftButton);
        // Clearing the ticks first gives a known start, so the one Space press below leaves
        // exactly one product linked.
        QTest::mouseClick(d->buClearAll, Qt::LeftButton);
        QTreeWidgetItem *node = d->vtProducts->topLevelItem(0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0), first->GetName());
        // Space ticks the current product.
        d->vtProducts->setFocus();
        d->vtProducts->setCurrentItem(node);
        QTest::keyClick(d->vtProducts, Qt::Key_Space);
        EXPECT_EQ(node->checkState(0), Qt::Checked);
        // The entry is found by its method ID, so the test does not depend on the order in which
        // the allowed methods are listed.
        d->cbIndirectCostsMetod->setCurrentIndex(d->cbIndirectCostsMetod->GetIndexByID(icmPRICE));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    form->actIndirectCosts->trigger();
    EXPECT_TRUE(rent->EcoFlagSet(efSOMEPRODUCTS));
    EXPECT_EQ(rent->GetOwnCostSharing(), icmPRICE);
    ASSERT_NE(rent->GetOwnProductList(), nullptr);
    // The single link must lead to the ticked product, which shows that the ticks reached the row
    // and not just the dialog.
    ASSERT_EQ(rent->GetOwnProductList()->GetCount(), 1);
    EXPECT_EQ(rent->GetProductLinkObject(0)->GetMaster(), first);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ExpensesWindowTest, IndirectCostTuningLinksTheChosenProductsOrFallsBackToTheParentsList)
{
    rent->SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, true);
    plan->Project->SetIndirectCostByProduct(icpSomeProducts);
    TestExpensesForm *form = Open();
    ASSERT_FALSE(rent->GetIsDirectCost());
    std::vector<TKvorItem *> offered;
    // This replaces the dialog with a function: it records the products offered, marks the chosen
    // one in the caller's list through the reference, and returns true as OK would. It captures
    // locals by reference, so it must not outlive the test; TearDown() puts the real dialog back.
    IndirectCostsTuningDialog() = [&](TKvorItem *GainSt, TKvorItem *Item, TProductChoiceList *Entries) {
        EXPECT_EQ(GainSt, products->root);
        EXPECT_EQ(Item, rent);
        offered.clear();
        for (TProductChoiceEntry &entry : *Entries) {
            offered.push_back(entry.Item);
            entry.Chosen = entry.Item == first;
        }
        return true;
    };
    Select(form, rent);
    form->actIndirectCosts->trigger();
    // Both products must be offered, in the order they have in the product tree.
    EXPECT_EQ(offered, (std::vector<TKvorItem *>{first, products->root->GetChildren(1)}));
    ASSERT_NE(rent->GetOwnProductList(), nullptr);
    ASSERT_EQ(rent->GetOwnProductList()->GetCount(), 1);
    EXPECT_EQ(rent->GetProductLinkObject(0)->GetMaster(), first);

    // Back to the parent's tuning: OK lets the row's own list go.
    rent->SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, false);
    // The hook still marks the first product, yet the row now follows its parent, so that choice
    // must not be stored. The list object remains and is empty.
    rent->SetEcoFlags(TEcoFlags{efPARENTTUNING}, true);
    form->actIndirectCosts->trigger();
    EXPECT_EQ(rent->GetOwnProductList()->GetCount(), 0);
    EXPECT_EQ(m_messages.Count(), 0);
}

// A product deleted while a cost row shares its costs among it and another
// (as the products window deletes it, leaving the row's links): the costs
// window goes on taking costs by keys, and the link reads no product.
TEST_F(ExpensesWindowTest, AProductDeletedUnderTheCostsWindowIsNoLongerSharedIn)
{
    // The links are added in the order first, chairs, so index 0 is the product that gets deleted
    // and index 1 the one that must stay intact.
    plan->Project->SetIndirectCostByProduct(icpSomeProducts);
    rent->SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, true);
    auto *chairs = products->root->GetChildren(1);
    rent->AddProductLinkObject(first);
    rent->AddProductLinkObject(chairs);
    TestExpensesForm *form = Open();
    const int row = GridRow(form, rent);
    ASSERT_GE(row, 0);
    TypeInCell(form->grItems, Column(form, 2), row, u"120"_s);
    Flush();

    // The product is freed while the window is open and the row still links to it. The fixture's
    // pointer is cleared because it would dangle.
    delete first;
    first = nullptr;
    // The link itself survives, so the count stays 2. It must give a null product and an empty
    // name instead of reading the freed object.
    ASSERT_EQ(rent->GetProductLinkCount(), 2);
    EXPECT_EQ(rent->GetProductLinkObject(0)->Product(), nullptr);
    EXPECT_EQ(rent->GetProductLinkObject(0)->GetName(), QString());
    EXPECT_EQ(rent->GetProductLinkObject(1)->Product(), chairs);
    // Repaints at once, so the grid draws with the product gone before the next cost is typed.
    form->grItems->repaint();
    TypeInCell(form->grItems, Column(form, 3), row, u"90"_s);
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Down);
    Flush();
    EXPECT_EQ(rent->GetSValue(3), Cur(90));
    // The 120 typed before the deletion must remain in period 2; the later input touches period 3
    // alone.
    EXPECT_EQ(rent->GetSValue(2), Cur(120));
    EXPECT_EQ(m_messages.Count(), 0) << m_messages.Last().Text.toStdString();
}

TEST_F(ExpensesWindowTest, TheChangeOfARowTakesItsNameAndVatFromTheExpenseDialog)
{
    TestExpensesForm *form = Open();
    // Holds the box state after the click, so the checks below follow whatever the box became
    // instead of assuming how it started.
    bool charged = false;
    Select(form, rent);
    ASSERT_TRUE(form->miRename->isEnabled());
    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Изменение характеристик статьи"_s);
        EXPECT_FALSE(dialog->InsertPanel()->isVisible());
        QLineEdit *name = dialog->NameBox()->lineEdit();
        ASSERT_NE(name, nullptr);
        // The old name is replaced, not extended, so the result can be compared with the typed
        // text exactly.
        RetypeText(name, u"Аренда склада"_s);
        ASSERT_TRUE(dialog->NDSBox()->isEnabled());
        EXPECT_EQ(dialog->NDSBox()->isChecked(), rent->EcoFlagSet(efHASNDS));
        QTest::mouseClick(dialog->NDSBox(), Qt::LeftButton);
        charged = dialog->NDSBox()->isChecked();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    form->miRename->trigger();
    EXPECT_EQ(rent->GetName(), u"Аренда склада"_s);
    // The box was turned over: the row's VAT flags follow it.
    EXPECT_EQ(rent->EcoFlagSet(efHASNDS), charged);
    // The two flags must be opposites after OK: exactly one of them is set, whichever way the box
    // was turned.
    EXPECT_EQ(rent->EcoFlagSet(efNONDS), !charged);
    // The grid row is turned back into a reflector index by taking off the header rows. The name
    // is trimmed because only its text matters here, not any spaces around it.
    EXPECT_EQ(form->Reflectors(GridRow(form, rent) - form->grItems->FixedRows())->GetName().trimmed(), u"Аренда склада"_s);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ExpensesWindowTest, InAReportRowsAreAddedAndRenamedThroughThePlainItemDialogs)
{
    report = std::make_unique<EcoVariant>(Fact);
    // Does what the fixture's Row() does, but in the reported variant and in family 1, which the
    // reported costs window reads.
    auto row = [&](qint16 Group, qint16 Ident, const QString &Name, std::initializer_list<TEcoFlag> Flags, TKvorItem *Parent) {
        auto *r = report->Row<TExpensesItem>(1, Group, Ident, Flags, Parent);
        r->SetName(Name);
        r->SetExpandedIn(kTestExpensesView, true);
        return r;
    };
    TExpensesItem *total = row(6, 0, u"Себестоимость"_s, {efTOTAL}, nullptr);
    TExpensesItem *variable = row(2, 0, u"Переменные затраты"_s, {efSUBTOTAL}, total);
    row(2, 51, u"Прочие переменные затраты"_s, {efSUBSUBTOTAL, efONLYCOST}, variable);
    TExpensesItem *overheads = row(4, 0, u"Постоянные затраты"_s, {efSUBTOTAL}, total);
    TExpensesItem *lease = row(4, 300, u"Аренда"_s, {efONLYCOST}, overheads);
    Attach(*report);
    auto *form = OpenView<TestFactExpensesForm>(kTestExpensesView);
    // Same search as GridRow(), which cannot be used because it takes the plan window's type.
    const auto rowOf = [&](TKvorItem *Item) {
        for (int k = 0; k < form->ReflexCount(); ++k)
            if (form->Reflectors(k)->Item() == Item)
                return form->grItems->FixedRows() + k;
        return -1;
    };
    // Select() is bound to the plan window too, so the row is made current and the menu checked by
    // hand.
    form->grItems->SetRow(rowOf(lease));
    form->CheckMenus(form->grItems->Col(), form->grItems->Row());

    ASSERT_TRUE(form->miInsert->isEnabled());
    WhenModal<TInsertItemForm>([&](TInsertItemForm *dialog) {
        // Beside the lease, under the fixed costs.
        ASSERT_EQ(dialog->MastersBox()->itemText(1), overheads->GetName());
        // Entry 1 is the parent of the current row, so choosing it puts the new row next to the
        // lease instead of below it.
        dialog->MastersBox()->setCurrentIndex(1);
        QComboBox *name = dialog->ItemNameBox();
        name->setFocus();
        // Any proposed name is cleared first, otherwise the typed text could be joined to it.
        name->setEditText(QString());
        TypeText(name, u"Связь"_s);
        QTest::mouseClick(ButtonIn(dialog, u"OK"_s), Qt::LeftButton);
    });
    form->miInsert->trigger();
    // The lease keeps index 0 and the new row is appended after it at index 1.
    ASSERT_EQ(overheads->GetCount(), 2);
    auto *made = dynamic_cast<TKvorItem *>(overheads->GetItems(1));
    EXPECT_EQ(overheads->IndexOf(lease), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), u"Связь"_s);
    EXPECT_GE(rowOf(made), 0);

    // The insert may have moved the current row, so the lease is selected again before the rename;
    // otherwise the new row could be renamed instead.
    form->grItems->SetRow(rowOf(lease));
    form->CheckMenus(form->grItems->Col(), form->grItems->Row());
    WhenModal<TRenameItemForm>([](TRenameItemForm *dialog) {
        RetypeText(dialog->NameEdit(), u"Аренда цеха"_s);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    form->miRename->trigger();
    EXPECT_EQ(lease->GetName(), u"Аренда цеха"_s);
    EXPECT_EQ(m_messages.Unscripted(), 0);
}
