// The indirect costs allocation dialog, driven with clicks over a small
// plan: a product group and a product, and an expense row with a child.
// What a ticked group stores, what the parent's settings store, how a row
// that goes to all products opens, and which methods a plan offers.

#include "ProductPlanFixtures.h"
#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "economics/CostItems.h"
#include "economics/LinkedObjects.h"
#include "economics/ui/IndirectCostsDlgs.h"
#include "views/IDComboBoxes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the allocation dialogs modally over the small tree built by CostsPlan. Each test sets
// flags, and where needed links, on an expense row, turns that row's own links into an entry list,
// and registers a handler with WhenModal before making the call that opens the dialog and blocks
// until it closes. The handler works the widgets; the checks after the call read the answer from
// two places, the entry list for products and the row itself for flags and method. Every test ends
// by requiring that no message was raised.
QTreeWidgetItem *NodeNamed(QTreeWidget *Tree, const QString &Name)
{
    // The iterator also visits children, so products inside a group are found. The first match
    // wins, which is enough because the captions in CostsPlan differ.
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->text(0) == Name)
            return *it;
    return nullptr;
}

void DoubleClick(QAbstractItemView *View, QTreeWidgetItem *Node)
{
    // The cast is unchecked: View must really be a QTreeWidget.
    auto *tree = static_cast<QTreeWidget *>(View);
    // visualItemRect answers in viewport coordinates, so the events below go to the viewport and
    // not to the tree. A node inside a collapsed group has no rectangle to click; its group has to
    // be expanded first.
    const QPoint at = tree->visualItemRect(Node).center();
    // An item view takes a double click on an index it has not seen pressed as a plain press, so a
    // press and a release on the same point come first.
    QTest::mousePress(View->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, at);
}

// Collects the captions in list order, so a comparison with the result checks the order of the
// methods as well as their texts.
QStringList MethodTexts(TIDComboBox *Box)
{
    QStringList texts;
    for (int i = 0; i < Box->count(); ++i)
        texts << Box->itemText(i);
    return texts;
}

// Furniture (tables, chairs) and shelves in family 20; the cost rows the
// allowed methods are asked about, and the rent row with a part under it.
struct CostsPlan {
    CostsPlan()
    {
        furniture = p.Product(301, u"Мебель"_s);
        tables = p.Product(302, u"Столы"_s, furniture);
        chairs = p.Product(303, u"Стулья"_s, furniture);
        shelves = p.Product(304, u"Полки"_s);
        const qint16 f = p.v.Project->GetCostPriceFamilyNo();
        // The variable costs get only rows 91 and 7 under their total. The test of the offered
        // methods depends on this: adding a row here can change the list it expects.
        TKvorItem *variable = p.v.Row<TExpensesItem>(f, 2, 0, {efSUBTOTAL});
        p.v.Row<TExpensesItem>(f, 2, 91, {}, variable);
        p.v.Row<TExpensesItem>(f, 2, 7, {}, variable);
        TKvorItem *fixed = p.v.Row<TExpensesItem>(f, 4, 0, {efSUBTOTAL});
        rent = p.v.Row<TExpensesItem>(f, 4, 300, {efONLYCOST}, fixed);
        rent->SetName(u"Аренда"_s);
        // The part hangs under the rent row so that it has a parent whose settings it can take
        // over.
        part = p.v.Row<TExpensesItem>(f, 4, 301, {efONLYCOST}, rent);
        part->SetName(u"Аренда склада"_s);
        // The project is in use only while the mode is changed, so each test starts with it
        // released.
        p.v.Project->SetInUse(true);
        p.v.Project->SetIndirectCostByProduct(icpSomeProducts);
        p.v.Project->SetInUse(false);
    }
    // Every node of the product tree, linked as Row's own links say.
    TProductChoiceList Entries(TCustomExpensesItem *Row)
    {
        std::vector<TItemsListEntry> items;
        // Reads the row's own list, so links held by a parent do not show up as links of the row.
        MakeItemsListEx(p.root, Row->GetOwnProductList(), &items);
        TProductChoiceList entries;
        for (const TItemsListEntry &item : items)
            entries.push_back({item.Item, item.Linked, false});
        return entries;
    }
    static bool ChosenOf(const TProductChoiceList &List, TKvorItem *Item)
    {
        for (const TProductChoiceEntry &entry : List)
            if (entry.Item == Item)
                return entry.Chosen;
        // A missing entry fails the test here. The false alone would satisfy a caller that expects
        // an unchosen product.
        ADD_FAILURE() << "no entry";
        return false;
    }

    // Declared first, so the plan exists before the constructor body adds products and rows to it.
    ProductPlan p;
    TPlanProductItem *furniture = nullptr, *tables = nullptr, *chairs = nullptr, *shelves = nullptr;
    TExpensesItem *rent = nullptr, *part = nullptr;
};

// Starts with one of the two products of a group linked and ticks the other. The full group must
// come back as a single chosen entry, and the product that was linked at the start must come back
// unchosen.
TEST(IndirectCostsTuningDlg, AFullyTickedGroupStoresOnlyItsOwnEntry)
{
    ScriptedMessageService messages;
    CostsPlan c;
    c.rent->SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, true);
    c.rent->AddProductLinkObject(c.tables);
    TProductChoiceList entries = c.Entries(c.rent);
    // Furniture, tables, chairs and shelves make four; the root has no entry of its own.
    ASSERT_EQ(entries.size(), 4u);

    WhenModal<TfmIndirectCostsTuning>([&](TfmIndirectCostsTuning *d) {
        EXPECT_EQ(d->windowTitle(), u"Распределение косвенных затрат"_s);
        EXPECT_EQ(d->HelpContext(), 39752);
        EXPECT_EQ(d->edName->text(), u"Аренда"_s);
        EXPECT_TRUE(d->edName->isReadOnly());
        EXPECT_EQ(d->gbItems->title(), u" Виды продукции, на которые списываются затраты "_s);
        EXPECT_TRUE(d->rbSomeProducts->isChecked());
        EXPECT_FALSE(d->cbParentTuning->isChecked());
        QTreeWidget *tree = d->vtProducts;
        EXPECT_TRUE(tree->isEnabled());
        QTreeWidgetItem *group = NodeNamed(tree, u"Мебель"_s);
        ASSERT_NE(group, nullptr);
        // Tables is ticked and chairs is not, one of two, hence the partial mark. The group must
        // also be open, or the double click on chairs would have nothing to hit.
        EXPECT_EQ(group->checkState(0), Qt::PartiallyChecked);
        EXPECT_TRUE(group->isExpanded());
        DoubleClick(tree, NodeNamed(tree, u"Стулья"_s));
        EXPECT_EQ(group->checkState(0), Qt::Checked);
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(ExecIndirectCostsTuning(c.p.root, c.rent, &entries));
    EXPECT_TRUE(CostsPlan::ChosenOf(entries, c.furniture));
    EXPECT_FALSE(CostsPlan::ChosenOf(entries, c.tables));
    EXPECT_FALSE(CostsPlan::ChosenOf(entries, c.chairs));
    EXPECT_FALSE(CostsPlan::ChosenOf(entries, c.shelves));
    EXPECT_TRUE(c.rent->EcoFlagSet(efSOMEPRODUCTS));
    EXPECT_FALSE(c.rent->EcoFlagSet(efALLPRODUCTS));
    EXPECT_FALSE(c.rent->EcoFlagSet(efPARENTTUNING));
    EXPECT_EQ(messages.Count(), 0);
}

// Parent and child differ in both method and product, price with shelves against gain with tables,
// so every value shown tells whose settings the dialog is displaying.
TEST(IndirectCostsTuningDlg, ParentTuningShowsTheParentsSettingsAndStoresMethodNoneAndNoEntries)
{
    ScriptedMessageService messages;
    CostsPlan c;
    c.rent->SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, true);
    c.rent->SetCostSharing(icmPRICE);
    c.rent->AddProductLinkObject(c.shelves);
    c.part->SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, true);
    c.part->SetCostSharing(icmGAIN);
    c.part->AddProductLinkObject(c.tables);
    TProductChoiceList entries = c.Entries(c.part);

    WhenModal<TfmIndirectCostsTuning>([&](TfmIndirectCostsTuning *d) {
        QTreeWidget *tree = d->vtProducts;
        EXPECT_EQ(d->cbIndirectCostsMetod->GetItemID(), int(icmGAIN));
        EXPECT_EQ(NodeNamed(tree, u"Столы"_s)->checkState(0), Qt::Checked);
        QTest::mouseClick(d->cbParentTuning, Qt::LeftButton);
        ASSERT_TRUE(d->cbParentTuning->isChecked());
        for (QWidget *w : std::initializer_list<QWidget *>{d->cbIndirectCostsMetod, d->rbAllProducts,
                                                            d->rbSomeProducts, tree})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // The parent's products and method are shown.
        EXPECT_EQ(d->cbIndirectCostsMetod->GetItemID(), int(icmPRICE));
        EXPECT_EQ(NodeNamed(tree, u"Полки"_s)->checkState(0), Qt::Checked);
        EXPECT_EQ(NodeNamed(tree, u"Столы"_s)->checkState(0), Qt::Unchecked);
        // OK stays available although the product tree is disabled, since the parent supplies the
        // choice.
        EXPECT_TRUE(d->btnOk->isEnabled());
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(ExecIndirectCostsTuning(c.p.root, c.part, &entries));
    // The list is emptied here, unlike the case of all products, where the entries stay and are
    // merely unchosen.
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(c.part->EcoFlagSet(efPARENTTUNING));
    EXPECT_FALSE(c.part->EcoFlagSet(efSOMEPRODUCTS));
    // The own method is cleared while GetCostSharing resolves to the parent's, so the two getters
    // must not be swapped.
    EXPECT_EQ(c.part->GetOwnCostSharing(), icmNONE);
    // The row now follows its parent.
    EXPECT_EQ(c.part->GetCostSharing(), icmPRICE);

    // Opened again it starts on the parent's settings, everything switched off.
    entries = c.Entries(c.part);
    WhenModal<TfmIndirectCostsTuning>([&](TfmIndirectCostsTuning *d) {
        EXPECT_TRUE(d->cbParentTuning->isChecked());
        EXPECT_FALSE(d->vtProducts->isEnabled());
        EXPECT_FALSE(d->rbSomeProducts->isEnabled());
        // Switched off, the row's own choice is open again.
        QTest::mouseClick(d->cbParentTuning, Qt::LeftButton);
        EXPECT_TRUE(d->rbSomeProducts->isEnabled());
        EXPECT_TRUE(d->cbIndirectCostsMetod->isEnabled());
        // Which radio button is on after the switch is left open; only the rule that the tree
        // follows the "some products" button is checked.
        EXPECT_EQ(d->vtProducts->isEnabled(), d->rbSomeProducts->isChecked());
    });
    // The handler cleared the parent box but never pressed OK, so the call reports false and the
    // row keeps its flag.
    EXPECT_FALSE(ExecIndirectCostsTuning(c.p.root, c.part, &entries));
    EXPECT_TRUE(c.part->EcoFlagSet(efPARENTTUNING));
    EXPECT_EQ(messages.Count(), 0);
}

// Goes through all products, some products and back in one session, checking that the tree and the
// OK button follow each step.
TEST(IndirectCostsTuningDlg, ARowForAllProductsOpensAllTickedWithTheTreeOff)
{
    ScriptedMessageService messages;
    CostsPlan c;
    c.rent->SetEcoFlags(TEcoFlags{efALLPRODUCTS}, true);
    TProductChoiceList entries = c.Entries(c.rent);

    WhenModal<TfmIndirectCostsTuning>([&](TfmIndirectCostsTuning *d) {
        QTreeWidget *tree = d->vtProducts;
        EXPECT_TRUE(d->rbAllProducts->isChecked());
        EXPECT_FALSE(tree->isEnabled());
        // The loop covers group nodes too, so the group must be fully ticked and not partly.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            EXPECT_EQ((*it)->checkState(0), Qt::Checked) << (*it)->text(0).toStdString();
        EXPECT_TRUE(d->btnOk->isEnabled());
        // Some products: the tree opens, and clearing it leaves no OK.
        QTest::mouseClick(d->rbSomeProducts, Qt::LeftButton);
        EXPECT_TRUE(tree->isEnabled());
        QTest::mouseClick(d->buClearAll, Qt::LeftButton);
        EXPECT_FALSE(d->btnOk->isEnabled());
        DoubleClick(tree, NodeNamed(tree, u"Полки"_s));
        EXPECT_TRUE(d->btnOk->isEnabled());
        // Back to all products: the tree closes and OK stores no product.
        QTest::mouseClick(d->rbAllProducts, Qt::LeftButton);
        EXPECT_FALSE(tree->isEnabled());
        // The combo box is positioned by index, so the method's ID is translated first.
        d->cbIndirectCostsMetod->setCurrentIndex(d->cbIndirectCostsMetod->GetIndexByID(icmPRICE));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(ExecIndirectCostsTuning(c.p.root, c.rent, &entries));
    // Shelves was ticked on the way, yet nothing is chosen: the flag on the row carries "all
    // products", not the list.
    for (const TProductChoiceEntry &entry : entries)
        EXPECT_FALSE(entry.Chosen);
    EXPECT_TRUE(c.rent->EcoFlagSet(efALLPRODUCTS));
    EXPECT_FALSE(c.rent->EcoFlagSet(efSOMEPRODUCTS));
    EXPECT_EQ(c.rent->GetOwnCostSharing(), icmPRICE);
    EXPECT_EQ(messages.Count(), 0);
}

TEST(IndirectCostsTuningDlg, APlanOffersTheAllowedMethodsWithTheVariantsTexts)
{
    ScriptedMessageService messages;
    CostsPlan c;
    c.rent->SetEcoFlags(TEcoFlags{efALLPRODUCTS}, true);
    TProductChoiceList entries = c.Entries(c.rent);
    // Declared outside the handler because the captions are compared after the dialog has closed.
    QStringList texts;
    WhenModal<TfmIndirectCostsTuning>([&](TfmIndirectCostsTuning *d) { texts = MethodTexts(d->cbIndirectCostsMetod); });
    EXPECT_FALSE(ExecIndirectCostsTuning(c.p.root, c.rent, &entries));
    // No direct material or labour rows: those methods are not offered.
    EXPECT_EQ(texts, (QStringList{u"пропорционально выручке от реализации (стоимость)"_s,
                                  u"пропорционально выручке от реализации (цена)"_s}));
    EXPECT_EQ(messages.Count(), 0);
}

// Uses the same plan and entries through another entry function, which opens its own dialog class.
// The row starts with no linked product, so the single double click supplies the whole choice.
TEST(IndirectCostsTuningDlg, TheDepreciationShareSpeaksOfDepreciation)
{
    ScriptedMessageService messages;
    CostsPlan c;
    c.rent->SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, true);
    TProductChoiceList entries = c.Entries(c.rent);
    WhenModal<TfmDepreciationShareTuning>([&](TfmDepreciationShareTuning *d) {
        EXPECT_EQ(d->windowTitle(), u"Распределение амортизационных отчислений"_s);
        EXPECT_EQ(d->gbItems->title(), u" Виды продукции, на которые списываются амортизационные отчисления "_s);
        EXPECT_EQ(d->gbIndirectCosts->title(), u"Распределение амотризационных отчислений:"_s);
        DoubleClick(d->vtProducts, NodeNamed(d->vtProducts, u"Полки"_s));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(KvorDepreciationShareTuning(c.p.root, c.rent, &entries));
    EXPECT_TRUE(CostsPlan::ChosenOf(entries, c.shelves));
    EXPECT_EQ(messages.Count(), 0);
}

} // namespace
