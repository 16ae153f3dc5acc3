// The reported goods windows of a trade fact variant made from its template:
// the goods quantities (360) with a sale typed and the stocks following, the
// automatic stocks switched from the menu, the stock button and the stocks
// of a period cleared from the stock grid; the purchase cost of the goods
// sold (361) with its quantity column shown only.
#include "FactWindowFixtures.h"

#include "reported/FactGoodsFamily.h"
#include "reported/FactGoodsItems.h"
#include "reported/ui/FactGoodsForms.h"
#include "shell/ProjectOptions.h"
#include "views/GraphicReflectors.h"

#include <QAction>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

Currency Kind(TKvorItem *Row, int I, int J)
{
    Currency value;
    Row->GetData(value, I, J);
    return value;
}

class GoodsWindows : public FactWindowTest
{
protected:
    // A trade variant with tea (301) and coffee (302), 10 of each in stock
    // at the start; option 112 as Automatic asks.
    void OpenGoods(bool Automatic)
    {
        OpenVariant(etTRADE);
        TProject *project = m_variant->Project;
        project->IncludeAddOption(TSysCharSet{ProjectOptions::OldFileP}, Automatic);
        auto *family = dynamic_cast<TFactGoodsFamily *>(project->GetFamilies(35));
        ASSERT_NE(family, nullptr);
        for (qint16 ident : {301, 302}) {
            auto *row = m_variant->Row<TFactGoodsItem>(35, 1, ident, {efHASNATDATA}, family->Root());
            row->RunInUpdate([&] { row->SetGRValue(0, Cur(10)); });
            (ident == 301 ? tea : coffee) = row;
        }
        m_variant->Link();
        project->SetInUse(true);
        project->EvaluateAll();
        project->SetInUse(false);
        project->SetDirty(false);
    }
    bool Automatic() const { return m_variant->Project->GetAddOptions().Contains(ProjectOptions::OldFileP); }
    // The menu opened with Alt+F10 on Grid and Item clicked.
    static void Choose(TIOFactGoodsForm *F, TQivCustomGrid *Grid, QAction *Item)
    {
        Grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(Grid), Qt::Key_F10, Qt::AltModifier);
        ASSERT_TRUE(F->PopupMenu->isVisible());
        ASSERT_TRUE(Item->isVisible() && Item->isEnabled()) << Item->text().toStdString();
        QTest::mouseClick(F->PopupMenu, Qt::LeftButton, {}, F->PopupMenu->actionGeometry(Item).center());
        Flush();
    }

    TFactGoodsItem *tea = nullptr;
    TFactGoodsItem *coffee = nullptr;
};

} // namespace

TEST_F(GoodsWindows, ASaleTypedIsStoredAndTheComputedStocksFollow)
{
    OpenGoods(true);
    auto *form = OpenView<TIOFactGoodsForm>(VkFactGoods);
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
    EXPECT_TRUE(form->miNeedAutoCalc->isChecked());
    EXPECT_FALSE(form->sbCalc->isEnabled());
    const int row = GridRow(form, tea);
    ASSERT_GE(row, 0);

    TypeInCell(form->grItems, ColOf(form, 2, 1), row, u"4"_s);

    EXPECT_EQ(tea->GetNValue(2), Cur(4));
    EXPECT_EQ(tea->GetGRValue(2), Cur(6));
    EXPECT_EQ(tea->GetGRValue(m_variant->Project->GetRange()), Cur(6));
    EXPECT_EQ(Kind(form->GainSt(), 2, 1), Currency());   // the total sums no quantities
    EXPECT_TRUE(m_variant->Project->GetDirty());
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(GoodsWindows, TheMenuSwitchesComputedStocksAndTheButtonRecomputesWhileTyped)
{
    OpenGoods(false);
    for (TFactGoodsItem *row : {tea, coffee})
        row->RunInUpdate([&] { row->SetNValue(2, Cur(4)); });
    auto *form = OpenView<TIOFactGoodsForm>(VkFactGoods);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->sbCalc->isEnabled());

    // The button: the current kind of goods from the current period on.
    form->grItems->SetRow(GridRow(form, tea));
    form->grItems->SetCol(ColOf(form, 1, 0));
    QTest::mouseClick(form->sbCalc, Qt::LeftButton);
    Flush();
    EXPECT_EQ(tea->GetGRValue(2), Cur(6));
    EXPECT_EQ(coffee->GetGRValue(2), Cur(10));   // not this row
    EXPECT_FALSE(Automatic());

    form->grItems->SetRow(GridRow(form, coffee));
    Choose(form, form->grItems, form->miNeedAutoCalc);
    EXPECT_TRUE(Automatic());
    EXPECT_FALSE(form->sbCalc->isEnabled());
    EXPECT_EQ(coffee->GetGRValue(2), Cur(6));
    EXPECT_EQ(coffee->GetGRValue(12), Cur(6));

    Choose(form, form->grItems, form->miNeedAutoCalc);
    EXPECT_FALSE(Automatic());
    EXPECT_TRUE(form->sbCalc->isEnabled());
    EXPECT_EQ(coffee->GetGRValue(2), Cur(6));
}

TEST_F(GoodsWindows, ClearingAPeriodOnTheStockGridClearsThatStockOfEveryKindOfGoods)
{
    OpenGoods(false);
    auto *form = OpenView<TIOFactGoodsForm>(VkFactGoods);
    ASSERT_NE(form, nullptr);
    form->grItems->SetRow(GridRow(form, tea));
    ASSERT_EQ(tea->GetGRValue(12), Cur(10));
    // The stock grid's column of period 1 opens with the opening stock.
    form->grBottom->SetCol(ColOf(form, 1, 0));
    Choose(form, form->grBottom, form->miDelPeriod);
    for (TFactGoodsItem *row : {tea, coffee}) {
        EXPECT_EQ(row->GetGRValue(0), Currency()) << row->GetIdentNo();
        EXPECT_EQ(row->GetGRValue(12), Currency()) << row->GetIdentNo();
    }
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(GoodsWindows, ThePurchaseCostWindowShowsTheQuantitySoldWithoutTakingIt)
{
    OpenGoods(false);
    tea->RunInUpdate([&] {
        tea->SetNValue(2, Cur(4));
        tea->SetBSValue(2, Cur(1000));
    });
    auto *form = OpenView<TIOBuyCostForm>(VkBuyCost);
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
    EXPECT_TRUE(form->windowTitle().contains(u"Закупочная стоимость реализованных товаров"_s));
    EXPECT_EQ(form->RootReflector()->GetName(), u"Закупочная стоимость реализованных товаров, всего"_s);
    const int row = GridRow(form, tea);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 2, 1), row));
    EXPECT_TRUE(EditorOpensIn(form->grItems, ColOf(form, 2, 0), row));
    // A purchase value typed gives the price over the quantity sold.
    TypeInCell(form->grItems, ColOf(form, 2, 0), row, u"1200"_s);
    EXPECT_FALSE(tea->GetBSValue(2).IsZero());
    EXPECT_EQ(tea->GetBCValue(2), EcoDivide(tea->GetBSValue(2), Cur(4)));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);

    // Charted: the quantity sold as it is. The rows a chart window hands
    // back are marked.
    form->grItems->OnRowCanBeMarked = nullptr;
    const auto chart = [&](int Factor) {
        form->SetGraphicIndex(Factor);
        form->grItems->SetSelectedRows(row, true);
        TGraphicReflexList list;
        EXPECT_EQ(int(form->Perform(VmFillGraphicList, 0, intptr_t(&list))), 1);
        return list.Count() > 0 ? list.Items(0)->GetDisplayValue(2) : Currency();
    };
    EXPECT_EQ(chart(1), Cur(4));
}
