// The reported goods windows of a trade fact variant made from its template:
// the goods quantities (360) with a sale typed and the stocks following, the
// automatic stocks switched from the menu, the stock button and the stocks
// of a period cleared from the stock grid; the purchase cost of the goods
// sold (361) with its quantity column shown only.
#include "FactWindowFixtures.h"

#include "core/RowValues.h"
#include "reported/FactGoodsFamily.h"
#include "reported/FactGoodsItems.h"
#include "reported/ui/FactGoodsForms.h"
#include "shell/ProjectOptions.h"
#include "views/GraphicReflectors.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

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
    EXPECT_EQ(KindOf(form->GainSt(), 2, 1), Currency());   // the total sums no quantities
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
    // The quantities of the periods are painted grey, the values not.
    const auto pen = [&](int J) {
        QImage image(8, 8, QImage::Format_ARGB32);
        QPainter painter(&image);
        QString text;
        quint16 flags = 0;
        form->InternalGetReflex(row)->PreparePaint(&painter, image.rect(), 2, J, text, flags);
        return painter.pen().color();
    };
    EXPECT_EQ(pen(1), ColorToQColor(clGrayText));
    EXPECT_NE(pen(0), ColorToQColor(clGrayText));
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

namespace {

// The goods windows and the goods revenue window each write their rows to
// an .xlsx file that openpyxl reads back.
TEST_F(GoodsWindows, EachGoodsWindowExportsItsRows)
{
    OpenGoods(false);
    tea->RunInUpdate([&] {
        tea->SetNValue(2, Cur(4));
        tea->SetSValue(2, Cur(2000000));
        tea->SetBSValue(2, Cur(1000000));
    });
    m_variant->Project->RecalcProject(35, 1, m_variant->Project->GetRange());
    struct Case {
        quint16 View;
        QString Total;      // the total row's name, when the window shows one
        QString Line, Text; // the first line starting with Line holds Text
    };
    // The quantities window gives each kind of goods its lines of stock, purchases and sales.
    for (const Case &c : {Case{VkFactGoods, QString(), u"- реализовано"_s, u"4"_s},
                          Case{VkBuyCost, u"Закупочная стоимость реализованных товаров, всего"_s, tea->GetName(), u"1000"_s},
                          Case{VkFactGoodsGain, u"Чистая выручка"_s, tea->GetName(), u"2000"_s}}) {
        SCOPED_TRACE(c.View);
        auto *form = OpenView<TPrimaryGridForm>(c.View);
        ASSERT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
        const QStringList rows = ExportedRows(form);
        const QString joined = rows.join(u'\n');
        EXPECT_TRUE(RowNamed(rows, c.Line).contains(c.Text)) << qPrintable(joined);
        for (TFactGoodsItem *row : {tea, coffee})
            EXPECT_FALSE(RowNamed(rows, row->GetName()).isEmpty()) << qPrintable(joined);
        if (!c.Total.isEmpty())
            EXPECT_FALSE(RowNamed(rows, c.Total).isEmpty()) << qPrintable(joined);
        form->close();
        Flush();
    }
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

} // namespace
