// The product choice dialog and the aggregation dialog, driven with clicks:
// which products the tree lists and what OK reports, and which candidates
// an aggregation offers, when OK may be pressed and what comes back.

#include "ProductPlanFixtures.h"
#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "economics/ui/ProductChoiceDlgs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QTreeWidgetItem *NodeNamed(QTreeWidget *Tree, const QString &Name)
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->text(0) == Name)
            return *it;
    return nullptr;
}

void DoubleClick(QAbstractItemView *View, const QModelIndex &Index)
{
    // The press before a double click, as a mouse sends it: a view acts on a
    // double click only over the row it was pressed on.
    const QPoint at = View->visualRect(Index).center();
    QTest::mousePress(View->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, at);
}

TEST(ProductChoiceDlg, ListsOnlyOfferedProductsAndReportsTheTickedOnes)
{
    ScriptedMessageService messages;
    ProductPlan p;
    TPlanProductItem *tables = p.Product(301, u"Столы"_s);
    TPlanProductItem *oak = p.Product(302, u"Дуб"_s, tables);
    TPlanProductItem *pine = p.Product(303, u"Сосна"_s, tables);
    TPlanProductItem *chairs = p.Product(304, u"Стулья"_s);
    p.Product(305, u"Табурет"_s, chairs);          // offered nowhere
    TPlanProductItem *shelf = p.Product(306, u"Полка"_s);
    p.Product(307, u"Шкаф"_s);                      // offered nowhere
    TProductChoiceList entries{{oak, true, false}, {pine, false, false}, {shelf, false, false}};

    TfmProductChoiceDlg dialog;
    WhenModal<TfmProductChoiceDlg>([&](TfmProductChoiceDlg *d) {
        QTreeWidget *tree = d->vtProducts;
        EXPECT_EQ(tree->topLevelItemCount(), 3);   // Столы, Стулья (empty), Полка
        EXPECT_EQ(NodeNamed(tree, u"Шкаф"_s), nullptr);
        EXPECT_EQ(NodeNamed(tree, u"Табурет"_s), nullptr);
        ASSERT_NE(NodeNamed(tree, u"Стулья"_s), nullptr);
        EXPECT_EQ(NodeNamed(tree, u"Стулья"_s)->childCount(), 0);
        QTreeWidgetItem *group = NodeNamed(tree, u"Столы"_s);
        EXPECT_TRUE(group->isExpanded());
        EXPECT_EQ(group->checkState(0), Qt::PartiallyChecked);
        EXPECT_TRUE(d->buSelectAll->isEnabled());
        EXPECT_TRUE(d->buClearAll->isEnabled());

        QTest::mouseClick(d->buClearAll, Qt::LeftButton);
        EXPECT_FALSE(d->btnOk->isEnabled());
        EXPECT_FALSE(d->buClearAll->isEnabled());
        EXPECT_EQ(group->checkState(0), Qt::Unchecked);
        // A double click ticks a product; its group follows.
        DoubleClick(tree, tree->indexFromItem(NodeNamed(tree, u"Сосна"_s)));
        EXPECT_TRUE(d->btnOk->isEnabled());
        EXPECT_EQ(group->checkState(0), Qt::PartiallyChecked);
        DoubleClick(tree, tree->indexFromItem(NodeNamed(tree, u"Полка"_s)));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(p.root, oak, QString(), &entries, false), QDialog::Accepted);
    EXPECT_FALSE(entries[0].Chosen);
    EXPECT_TRUE(entries[1].Chosen);
    EXPECT_TRUE(entries[2].Chosen);

    // Derived dialogs may switch the tree off: OK stays available.
    dialog.vtProducts->setEnabled(false);
    dialog.UpdateButtons();
    EXPECT_TRUE(dialog.btnOk->isEnabled());
    EXPECT_EQ(messages.Count(), 0);
}

TEST(ItemsAggregateDlg, OkNeedsANameAndATickedRowAndOnlyTickedRowsComeBack)
{
    ScriptedMessageService messages;
    ProductPlan p;
    TPlanProductItem *a = p.Product(301, u"Лак"_s);
    TPlanProductItem *b = p.Product(302, u"Краска"_s);
    TPlanProductItem *deep = p.Product(303, u"Грунт"_s);
    p.Product(305, u"Грунт 2"_s, p.Product(304, u"Грунт 1"_s, deep));   // two levels below
    TAggregateList list{{a->GetName(), a}, {b->GetName(), b}, {deep->GetName(), deep}};

    QString name;
    WhenModal<TItemsAggregateDlg>([&](TItemsAggregateDlg *d) {
        EXPECT_EQ(d->windowTitle(), u"Агрегирование видов продукции"_s);
        QListWidget *list = d->clChoice;
        ASSERT_EQ(list->count(), 3);
        // With the deepest level 2 a subtree two levels deep cannot go one down.
        EXPECT_TRUE(list->item(0)->flags() & Qt::ItemIsEnabled);
        EXPECT_FALSE(list->item(2)->flags() & Qt::ItemIsEnabled);
        EXPECT_FALSE(d->btOk->isEnabled());
        d->edName->setFocus();
        TypeText(d->edName, u"Покрытия"_s);
        EXPECT_FALSE(d->btOk->isEnabled());
        // A highlighted but unticked row is not a row to sum.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        EXPECT_TRUE(list->item(0)->isSelected());
        EXPECT_FALSE(d->btOk->isEnabled());
        DoubleClick(list, list->indexFromItem(list->item(1)));
        EXPECT_TRUE(d->btOk->isEnabled());
        // Without a name again, no OK.
        d->edName->clear();
        EXPECT_FALSE(d->btOk->isEnabled());
        TypeText(d->edName, u"Покрытия"_s);
        QTest::mouseClick(d->btOk, Qt::LeftButton);
    });
    ASSERT_TRUE(KvorProductAggregate(name, &list, 0, 2));
    EXPECT_EQ(name, u"Покрытия"_s);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Item, b);
    EXPECT_EQ(list[0].Name, u"Краска"_s);

    // Cancel changes nothing.
    TAggregateList again{{a->GetName(), a}};
    WhenModal<TItemsAggregateDlg>([](TItemsAggregateDlg *d) {
        DoubleClick(d->clChoice, d->clChoice->indexFromItem(d->clChoice->item(0)));
        TypeText(d->edName, u"Покрытия"_s);
        QTest::mouseClick(d->btCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(KvorProductAggregate(name, &again, 0, 5));
    EXPECT_EQ(again.size(), 1u);
    EXPECT_EQ(messages.Count(), 0);
}

// A material row of the test: its create record carries the expense settings
// the aggregation compares.
class TestMatRow : public TPlanEcoItem
{
public:
    TestMatRow(TKvorHostObject *AOwner, bool Local, TVarExpenses Mode, bool NormCost)
        : TPlanEcoItem(AOwner), m_local(Local), m_mode(Mode), m_normCost(NormCost)
    {
    }
    void AskParam(void *P) override
    {
        auto *r = CreateStructAs<TMatResourceItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
        if (!r)
            return TPlanEcoItem::AskParam(P);
        if (m_local)
            r->ItemFlags.Include(efLOCALTUNING);
        r->ItemInTotal = m_mode;
        if (m_normCost)
            r->ItemOptions.Include(pioNormCost);
    }

private:
    bool m_local;
    TVarExpenses m_mode;
    bool m_normCost;
};

TEST(ItemsAggregateDlg, TickingAMaterialRowLeavesOnlyRowsWithCompatibleExpenseSettings)
{
    ScriptedMessageService messages;
    EcoVariant v(Plan);
    TFamily *family = v.Family(21);
    auto *perUnit = new TestMatRow(family, true, meFORUNIT, false);
    auto *perUnitToo = new TestMatRow(family, true, meFORUNIT, false);
    auto *perUnitByCost = new TestMatRow(family, true, meFORUNIT, true);
    auto *inTotal = new TestMatRow(family, true, meINTOTAL, false);
    auto *plain = new TestMatRow(family, false, meFOREACH, false);
    TAggregateList list{{u"A"_s, perUnit}, {u"B"_s, perUnitToo}, {u"C"_s, perUnitByCost}, {u"D"_s, inTotal},
                        {u"E"_s, plain}};
    QString name;
    WhenModal<TItemsAggregateDlg>([&](TItemsAggregateDlg *d) {
        QListWidget *l = d->clChoice;
        auto enabled = [&] {
            QString s;
            for (int r = 0; r < l->count(); ++r)
                s += (l->item(r)->flags() & Qt::ItemIsEnabled) ? u'+' : u'-';
            return s;
        };
        EXPECT_EQ(enabled(), u"+++++"_s);
        DoubleClick(l, l->indexFromItem(l->item(0)));
        // Same mode and norm basis stay; another basis, another mode and a
        // row without local settings beside a tuned one go.
        EXPECT_EQ(enabled(), u"++---"_s);
        DoubleClick(l, l->indexFromItem(l->item(0)));
        EXPECT_EQ(enabled(), u"+++++"_s);
        // Rows counted for the whole range sum with each other.
        DoubleClick(l, l->indexFromItem(l->item(3)));
        EXPECT_EQ(enabled(), u"---+-"_s);
    });
    EXPECT_FALSE(KvorMatResAggregate(name, &list, 1, 5));
    EXPECT_EQ(messages.Count(), 0);
}

} // namespace
