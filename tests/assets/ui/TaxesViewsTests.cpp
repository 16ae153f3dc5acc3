// The taxes window (view 32) on plans made from the shipped production
// template, driven as a user drives it: opened through the view manager,
// rates and bases typed into the focused grid with Enter, taxes added with
// Ctrl+Ins through the new-tax dialog and deleted with Ctrl+Del.
#include "TaxWindowFixtures.h"

#include "assets/TaxFamily.h"
#include "assets/TaxItems.h"
#include "assets/ui/TaxesViews.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kVAT = 0x20000;

class TaxesWindow : public PlanWindowFixture
{
protected:
    TTaxesForm *OpenTaxes()
    {
        auto *form = OpenKind<TTaxesForm>(VkTaxes);
        EXPECT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
        return form;
    }
    // Adds a tax beside a row through Ctrl+Ins: the dialog gets Name, the
    // group entry Group (-1: the one it proposes) and the base entry
    // UpFromLast entries above the last one.
    void AddTax(TTaxesForm *F, TKvorItem *Beside, const QString &Name, int UpFromLast, int Group = -1)
    {
        const int row = CellOf(F, Beside, 1, 0).y();
        ASSERT_GE(row, 0);
        WhenModal<TNewTaxDialog>([Name, UpFromLast, Group](TNewTaxDialog *d) {
            if (Group >= 0) {
                d->cbGroup->setFocus();
                QTest::keyClick(d->cbGroup, Qt::Key_Home);
                for (int k = 0; k < Group; ++k)
                    QTest::keyClick(d->cbGroup, Qt::Key_Down);
            }
            RetypeText(d->edName, Name);
            d->cbBase->setFocus();
            QTest::keyClick(d->cbBase, Qt::Key_End);
            for (int k = 0; k < UpFromLast; ++k)
                QTest::keyClick(d->cbBase, Qt::Key_Up);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        PressOnGrid(F, row, Qt::Key_Insert, Qt::ControlModifier);
    }
    TKvorItem *NamedRow(TKvorItem *Parent, const QString &Name)
    {
        for (int k = 0; Parent && k < Parent->GetCount(); ++k)
            if (auto *row = dynamic_cast<TKvorItem *>(Parent->GetItems(k)); row && row->GetName() == Name)
                return row;
        return nullptr;
    }
};

TEST_F(TaxesWindow, ARateAndABaseTypedInANewTaxStoreItsAmountAndRefreshTheOtherWindows)
{
    ASSERT_NE(MakePlan(), nullptr);
    TestViewForm *other = Open(m_manager.get(), 5);
    TTaxesForm *form = OpenTaxes();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Расчет налогов, сборов, начислений"_s));
    EXPECT_FALSE(form->sbNalProfit->isVisible());
    TKvorItem *fin = form->FinTax();
    ASSERT_NE(fin, nullptr);
    // The template's other expenses carry no tax: the group is not shown.
    EXPECT_EQ(CellOf(form, fin, 1, 0).y(), -1);

    // Beside the taxes in the cost price every group is offered: the second is other expenses.
    AddTax(form, form->MainTax(), u"Сбор за воду"_s, 1, 1);   // "( Другая, стоимость )"
    TKvorItem *tax = NamedRow(fin, u"Сбор за воду"_s);
    ASSERT_NE(tax, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
    EXPECT_FALSE(tax->EcoFlagSet(efHASNATDATA));
    EXPECT_TRUE(tax->EcoFlagSet(efTAX));
    EXPECT_GE(tax->GetIdentNo(), 256);
    // The new row is current and shown.
    EXPECT_EQ(form->RowReflector(form->grItems->Row())->Item(), tax);
    const Currency finBefore = fin->GetSValue(2);
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    const QPoint base = CellOf(form, tax, 2, 1);
    TypeInCell(form->grItems, base.x(), base.y(), u"500"_s);
    Flush();
    const QPoint rate = CellOf(form, tax, 2, 0);
    TypeInCell(form->grItems, rate.x(), rate.y(), u"20"_s);
    Flush();
    EXPECT_EQ(Kind(tax, 2, 2), Currency::FromInt(20000));
    EXPECT_EQ(EditorTextIn(form->grItems, rate.x(), rate.y()).replace(u',', u'.').toDouble(), 20.0);
    // Thousands in the template's display scale: 500 000 x 20 % = 100 000.
    EXPECT_EQ(tax->GetSValue(2), Currency::FromInt(100000));
    EXPECT_EQ(fin->GetSValue(2) - finBefore, Currency::FromInt(100000));
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
}

TEST_F(TaxesWindow, AVatRateTypedInTheFirstPeriodHoldsForEveryPeriodAndIsRefusedElsewhere)
{
    ASSERT_NE(MakePlan(), nullptr);
    TTaxesForm *form = OpenTaxes();
    ASSERT_NE(form, nullptr);
    ClickExpandButton(form, CellOf(form, form->SumNDS(), 1, 0).y());
    TKvorItem *vat = nullptr;
    for (int k = 0; k < form->ReflexCount() && !vat; ++k)
        if (TKvorItem *item = form->Reflectors(k)->Item(); item && item->FlagSet(kVAT) &&
            form->Reflectors(k)->GetCanEdit(1, 0))
            vat = item;
    ASSERT_NE(vat, nullptr);
    const QPoint first = CellOf(form, vat, 1, 0);
    TypeInCell(form->grItems, first.x(), first.y(), u"10"_s);
    Flush();
    for (int p = 1; p <= v->GetRange(); ++p)
        EXPECT_EQ(Kind(vat, p, 2), Currency::FromInt(10000)) << p;

    m_messages.Clear();
    const QPoint later = CellOf(form, vat, 3, 0);
    // The cursor on the cell and the cell painted tell nothing (a message
    // box inside painting would break the paint); trying to type there does.
    form->grItems->SetRow(later.y());
    form->grItems->SetCol(later.x());
    form->grItems->viewport()->grab();
    EXPECT_EQ(m_messages.Count(), 0);
    EXPECT_FALSE(EditorOpensIn(form->grItems, later.x(), later.y()));
    ASSERT_GE(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text,
              u"Для статей НДС возможно занесение ставки налога только в первый планируемый период."_s);

    // The base of the VAT on goods means nothing: it is shown and copied as "X".
    const QPoint cross = CellOf(form, Row(23, 1, 1), 2, 1);
    ASSERT_GE(cross.y(), 0);
    form->grItems->SetRow(cross.y());
    form->grItems->SetCol(cross.x());
    PressOnGrid(form, cross.y(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"   X \r\n"_s);
}

// The VAT of the other sales stands under the VAT total with the rent as its
// base and, as a new plan's rate, the general rate of the plan's 2012, 18 %;
// a rate typed in its first period holds for every period and charges the
// rent anew, and the VAT total owes it.
TEST_F(TaxesWindow, TheVatOfOtherSalesTakesTheRentAsItsBaseAndARateTypedInItsFirstPeriod)
{
    ASSERT_NE(MakePlan(), nullptr);
    TKvorItem *rent = Row(22, 16, 4), *otherSales = Row(23, 0, 25);
    ASSERT_TRUE(rent && otherSales);
    rent->SetSValue(2, Currency::FromInt(1000));
    v->RecalcProject(-1, 0, v->GetRange());
    EXPECT_EQ(Kind(otherSales, 2, 1), Currency::FromInt(1000));
    EXPECT_EQ(Kind(otherSales, 2, 0), Currency::FromInt(180));
    TTaxesForm *form = OpenTaxes();
    ASSERT_NE(form, nullptr);
    ClickExpandButton(form, CellOf(form, form->SumNDS(), 1, 0).y());
    const QPoint first = CellOf(form, otherSales, 1, 0);
    ASSERT_GE(first.y(), 0) << "the row is listed under the VAT total";
    TypeInCell(form->grItems, first.x(), first.y(), u"10"_s);
    Flush();
    for (int p = 1; p <= v->GetRange(); ++p)
        EXPECT_EQ(Kind(otherSales, p, 2), Currency::FromInt(10000)) << p;
    EXPECT_EQ(Kind(otherSales, 2, 0), Currency::FromInt(100));
    EXPECT_EQ(Kind(Row(23, 0, 1), 2, 0), Currency::FromInt(100));
}

TEST_F(TaxesWindow, ATaxPerUnitChargesItsRateOnEveryUnitOfTheBase)
{
    ASSERT_NE(MakePlan(), nullptr);
    TTaxesForm *form = OpenTaxes();
    ASSERT_NE(form, nullptr);
    TKvorItem *profit = form->CTotal();
    AddTax(form, profit, u"Сбор с единицы"_s, 0);   // "( Другая, количество )"
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    TKvorItem *tax = NamedRow(profit, u"Сбор с единицы"_s);
    ASSERT_NE(tax, nullptr);
    EXPECT_TRUE(tax->EcoFlagSet(efHASNATDATA));
    const QPoint base = CellOf(form, tax, 1, 1);
    TypeInCell(form->grItems, base.x(), base.y(), u"10"_s);
    Flush();
    const QPoint rate = CellOf(form, tax, 1, 0);
    TypeInCell(form->grItems, rate.x(), rate.y(), u"5"_s);
    Flush();
    EXPECT_EQ(Kind(tax, 1, 1), Currency::FromInt(10));
    EXPECT_EQ(tax->GetSValue(1), Currency::FromInt(50000));   // 5 thousand for each of 10 units

    // A tax paid from profit is also a member of the profit's expenses, and leaves them when deleted.
    TKvorItem *expenses = Row(24, 128, 20);
    ASSERT_NE(expenses, nullptr);
    EXPECT_GE(expenses->IndexOf(tax), 0);
    const int members = expenses->GetCount();
    m_messages.Answer(mrYes);
    PressOnGrid(form, CellOf(form, tax, 1, 0).y(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(NamedRow(profit, u"Сбор с единицы"_s), nullptr);
    EXPECT_EQ(expenses->GetCount(), members - 1);
}

TEST_F(TaxesWindow, RowsChartedTogetherShareTheTypeOfTheChartsColumn)
{
    ASSERT_NE(MakePlan(), nullptr);
    TTaxesForm *form = OpenTaxes();
    ASSERT_NE(form, nullptr);
    TKvorItem *profit = form->CTotal();
    AddTax(form, profit, u"Сбор с единицы"_s, 0);   // a rate in money per unit
    TKvorItem *perUnit = NamedRow(profit, u"Сбор с единицы"_s);
    ASSERT_NE(perUnit, nullptr);
    const auto mark = [&](TKvorItem *Item) {
        const int row = CellOf(form, Item, 1, 0).y();
        QTest::mouseDClick(form->grItems->viewport(), Qt::LeftButton, {}, form->grItems->CellRect(0, row).center());
        Flush();
        return form->grItems->SelectedRows(row);
    };
    // The chart shows the rates: the income tax's is a percentage.
    ASSERT_TRUE(mark(Row(23, 0, 15)));
    EXPECT_FALSE(mark(perUnit));
    // The profit tax beside it has a percentage too.
    ASSERT_GE(CellOf(form, Row(23, 64, 1), 1, 0).y(), 0);
    EXPECT_TRUE(mark(Row(23, 64, 1)));
}

TEST_F(TaxesWindow, DeletingTheOnlyTaxInOtherExpensesHidesThatGroup)
{
    ASSERT_NE(MakePlan(), nullptr);
    TTaxesForm *form = OpenTaxes();
    ASSERT_NE(form, nullptr);
    TKvorItem *fin = form->FinTax();
    ASSERT_EQ(fin->GetCount(), 0);
    AddTax(form, form->MainTax(), u"Разовый сбор"_s, 1, 1);
    TKvorItem *tax = NamedRow(fin, u"Разовый сбор"_s);
    ASSERT_NE(tax, nullptr);
    ASSERT_NE(CellOf(form, fin, 1, 0).y(), -1);

    m_messages.Answer(mrYes);
    PressOnGrid(form, CellOf(form, tax, 1, 0).y(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_GE(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Удалить статью \"Разовый сбор\" ?"_s);
    EXPECT_EQ(NamedRow(fin, u"Разовый сбор"_s), nullptr);
    EXPECT_TRUE(fin->GetDeleted());
    EXPECT_EQ(CellOf(form, fin, 1, 0).y(), -1);
}

TEST_F(TaxesWindow, TaxesAddedToEachGroupStandAfterTheCurrentRowAndLetTheVariantCloseInAnySectionOrder)
{
    for (TCalcType kind : {etPRODUCTION, etTRADE}) {
        SCOPED_TRACE(int(kind));
        ASSERT_NE(MakePlan({.Kind = kind}), nullptr);
        TTaxesForm *form = OpenTaxes();
        ASSERT_NE(form, nullptr);
        TKvorItem *main = form->MainTax();
        TKvorItem *cost = form->CostTax();
        ClickExpandButton(form, CellOf(form, main, 1, 0).y());
        ASSERT_GE(main->GetCount(), 1);
        auto *beside = dynamic_cast<TKvorItem *>(main->GetItems(0));
        ASSERT_NE(beside, nullptr);
        // Each group of the dialog, with "( Другая, стоимость )" as the base.
        AddTax(form, beside, u"Сбор за загрязнение"_s, 1, 0);
        TKvorItem *inCost = NamedRow(cost, u"Сбор за загрязнение"_s);
        ASSERT_NE(inCost, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
        EXPECT_EQ(inCost->GetParent(), cost);
        EXPECT_EQ(main->IndexOf(inCost), main->IndexOf(beside) + 1);
        AddTax(form, main, u"Разовый сбор"_s, 1, 1);
        TKvorItem *inOther = NamedRow(form->FinTax(), u"Разовый сбор"_s);
        ASSERT_NE(inOther, nullptr);
        EXPECT_GE(Row(22, 32, 0)->IndexOf(inOther), 0);
        AddTax(form, main, u"Сбор с прибыли"_s, 1, 2);
        TKvorItem *fromProfit = NamedRow(form->CTotal(), u"Сбор с прибыли"_s);
        ASSERT_NE(fromProfit, nullptr);
        EXPECT_GE(Row(24, 128, 20)->IndexOf(fromProfit), 0);

        // A file may hold the sections in any order, and the variant frees
        // them from the last: here the taxes go after the expenses and before
        // the operations and the profit.
        for (qint16 number : {23, 22, 24})
            v->Move(v->IndexOf(v->GetFamilies(number)), 0);
        Manager.SetViewManagers(Manager.IndexOfProject(v), nullptr);
        m_manager.reset();
        Flush();
        Manager.CloseAllProjects(true);
        v = nullptr;
    }
}

TEST_F(TaxesWindow, ATaxDraggedOntoAnotherInTheCostPriceTakesItsPlaceAmongTheTaxesInCost)
{
    ASSERT_NE(MakePlan(), nullptr);
    TTaxesForm *form = OpenTaxes();
    ASSERT_NE(form, nullptr);
    TKvorItem *main = form->MainTax();
    ClickExpandButton(form, CellOf(form, main, 1, 0).y());
    ASSERT_GE(main->GetCount(), 2);
    auto *first = dynamic_cast<TKvorItem *>(main->GetItems(0));
    auto *second = dynamic_cast<TKvorItem *>(main->GetItems(1));
    const int from = CellOf(form, first, 1, 0).y();
    const int to = CellOf(form, second, 1, 0).y();
    ASSERT_GT(from, 0);
    ASSERT_GT(to, 0);
    QWidget *vp = form->grItems->viewport();
    const QPoint a = form->grItems->CellRect(0, from).center();
    const QPoint b = form->grItems->CellRect(0, to).center();
    QTest::mousePress(vp, Qt::LeftButton, {}, a);
    QTest::mouseMove(vp, b);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
    Flush();
    EXPECT_EQ(main->IndexOf(first), 1);
    EXPECT_EQ(main->IndexOf(second), 0);
}

TEST_F(TaxesWindow, TheInsuranceCommandNeedsAPlanEndingAfter2009)
{
    struct Case {
        TDateTime From, To;
        bool Enabled;
    };
    for (const Case &c : {Case{EncodeDate(2008, 1, 1), EncodeDate(2010, 1, 1), false},
                          Case{EncodeDate(2009, 1, 1), EncodeDate(2011, 1, 1), true}}) {
        ASSERT_NE(MakePlan({.TimeType = ttYEAR, .From = c.From, .To = c.To}), nullptr);
        TTaxesForm *form = OpenTaxes();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->actInsurancePay->isEnabled(), c.Enabled);
        Manager.SetViewManagers(Manager.IndexOfProject(v), nullptr);
        m_manager.reset();
        Flush();
    }
}

} // namespace
