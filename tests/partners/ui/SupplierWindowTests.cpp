// The supplier windows (views 52, 53, 54 and 325) on a small production plan,
// opened for a resource, an investment or an expense row as the section
// windows open them: typing a supplier's purchase and the root evaluated
// from its suppliers, the partner in another currency in three rows, the
// computed figure of a resource planned by its cost, the fixed-asset
// window's limit of the asset's operation period and its chart columns.

#include "PartnerWindowFixtures.h"

#include "assets/AssetFixtures.h"
#include "partners/MatResSupplierItems.h"
#include "partners/MatSupplierItems.h"
#include "partners/OPFSupplierItems.h"
#include "partners/PartnerFixtures.h"
#include "partners/ui/SuppliersViews.h"

#include <QAction>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Collects the line names in reflector order, so comparing the list with an expected one checks
// the order of the lines as well as their presence.
template <class Form>
QStringList Names(Form *F)
{
    QStringList names;
    for (int k = 0; k < F->ReflexCount(); ++k)
        names << F->Reflectors(k)->GetName();
    return names;
}

// Production plan shared by the supplier tests. Each test adds its rows, calls Link once they are
// complete, and only then opens the window on the root row.
class SupplierWindowTest : public PartnerWindowFixture
{
protected:
    void SetUp() override
    {
        PartnerWindowFixture::SetUp();
        RegisterPartnerFixtureClasses();
        Make(PartnerRecipe(etPRODUCTION));
    }
    // Marks a row as a user does, by a double click in column 0, and tells whether the grid
    // accepted it. A refused mark gives false, so callers can check either outcome.
    bool Mark(TPrimaryGridForm *Form, int Row)
    {
        QTest::mouseDClick(Form->grItems->viewport(), Qt::LeftButton, {}, Form->grItems->CellRect(0, Row).center());
        Flush();
        return Form->grItems->SelectedRows(Row);
    }
};

TEST_F(SupplierWindowTest, APurchaseTypedForASupplierIsStoredAndTheResourceFollows)
{
    TMatResourcesItem *steel = Resource(301, u"Сталь"_s);
    auto *delta = Share<TMatResSupplierItem>(steel, Partner(psSupplier, 24, u"Дельта"_s));
    auto *dollars = Share<TMatResSupplierItem>(steel, Partner(psSupplier, 25, u"Эпсилон"_s), {}, 840, 1000);
    // With planning by cost off, the window shows the command that changes the computed factor;
    // the next test covers the opposite case.
    steel->SetIsNormByCost(false);
    Link();
    auto *form = OpenFor<TBuySuppliersForm>(VkBuySuppliers, steel);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    // A partner in the plan's currency has one line. The one kept in currency 840 by thousands has
    // three: its name, the amount in roubles and the amount in thousands of dollars. The catch-all
    // supplier comes first without the test adding it.
    EXPECT_EQ(Names(form), (QStringList{u"Прочие поставщики"_s, u"Дельта"_s, u"Эпсилон"_s, u"  а) в руб."_s,
                                        u"  б)  в тыс. долл."_s}));
    EXPECT_EQ(form->FirstColCaption(), u"Поставщики"_s);
    EXPECT_TRUE(form->miChangeActiveFactor->isVisible());
    const int row = GridRowOf(form, delta);
    const int factor = form->CurrentFactor();
    // The current factor is the sub-column that is computed and closed to typing; were it 0, the
    // purchase below could not be typed into sub-column 0.
    ASSERT_NE(factor, 0);

    // Sub-column 0 of period 2 is stored as kind 4 of the supplier. Nothing is entered for the
    // other suppliers, so the root's sum is the same 300, both on its line and in the resource.
    TypeInCell(form->grItems, ColOf(form, 2, 0), row, u"300"_s);
    EXPECT_EQ(KindOf(delta, 2, 4), Cur(300));
    Currency shown;
    form->RootReflector()->GetData(shown, 2, 0);
    EXPECT_EQ(shown, KindOf(steel, 2, 4));
    EXPECT_EQ(shown, Cur(300));
    // Only the supplier's own currency is typed for the foreign partner.
    const int foreign = GridRowOf(form, dollars, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(EditorOpensIn(form->grItems, ColOf(form, 1, 0), foreign + k), k == 2) << k;
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());

    const SheetRead sheet = ExportToXlsx(form);
    EXPECT_EQ(sheet.Name, u"Сталь_Стоимость_приобр"_s);
    EXPECT_TRUE(sheet.Strings.contains(u"Дельта"_s));
}

TEST_F(SupplierWindowTest, AResourcePlannedByItsCostHasItsPriceComputedAndNoFactorCommand)
{
    TMatResourcesItem *steel = Resource(301, u"Сталь"_s);
    steel->SetEcoFlags(TEcoFlags{efLOCALTUNING}, true);
    steel->SetOption(pioNormCost, true);
    Link();
    auto *form = OpenFor<TBuySuppliersForm>(VkBuySuppliers, steel);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    // Factor 2 is fixed here, so the command is hidden and sub-column 2 takes no typing even in
    // the first supplier's row.
    EXPECT_EQ(form->CurrentFactor(), 2);
    EXPECT_FALSE(form->miChangeActiveFactor->isVisible());
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1, 2), form->grItems->FixedRows()));
}

TEST_F(SupplierWindowTest, QuantitiesBySupplierAreTypedAndExported)
{
    TMatResourcesItem *steel = Resource(301, u"Сталь"_s);
    auto *delta = Share<TMatResSupplierItem>(steel, Partner(psSupplier, 24, u"Дельта"_s));
    Link();
    auto *form = OpenFor<TMatResSuppliersForm>(VkMatResSuppliers, steel);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->sbCustomers->toolTip(), u"Формирование списка поставщиков"_s);
    // A quantity goes to kind 5, where the purchase sum of the first test went to kind 4. The
    // resource adds up its suppliers, so a single 8 gives 8.
    TypeInCell(form->grItems, ColOf(form, 3), GridRowOf(form, delta), u"8"_s);
    EXPECT_EQ(KindOf(delta, 3, 5), Cur(8));
    EXPECT_EQ(KindOf(steel, 3, 5), Cur(8));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());

    const SheetRead sheet = ExportToXlsx(form);
    EXPECT_EQ(sheet.Name, u"Сталь_Приобретение"_s);
}

TEST_F(SupplierWindowTest, AnExpensesSuppliersRowTakesItsSumInThePeriodTyped)
{
    auto *expense = v->Row<TestPlanRow>(21, 4, 301);
    auto *delta = Share<TExpenseSupplierItem>(expense, Partner(psSupplier, 24, u"Дельта"_s));
    Link();
    auto *form = OpenFor<TIOExpensesSuppliersForm>(VkExpensesSuppliers, expense);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    // Unlike a resource, an expense row gets no catch-all line: the supplier added here is the
    // only one.
    ASSERT_EQ(Names(form), QStringList{u"Дельта"_s});
    TypeInCell(form->grItems, ColOf(form, 4), GridRowOf(form, delta), u"15"_s);
    EXPECT_EQ(KindOf(delta, 4, 4), Cur(15));
    // The sum stays in period 4 and is not carried on to the next period.
    EXPECT_EQ(KindOf(delta, 5, 4), Currency());
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());

    const SheetRead sheet = ExportToXlsx(form);
    // Only the last ten characters, the length of the expected word, are compared; the beginning
    // of the sheet name is left open.
    EXPECT_EQ(sheet.Name.right(10), u"Поставщики"_s);
}

// A plan that buys one fixed asset: its investment row has the catch-all
// supplier and three more, one of them kept in thousands of euro.
class AssetSupplierWindowTest : public SupplierWindowTest
{
protected:
    // The base class makes its production plan first; v is then turned to the asset variant before
    // the suppliers are added, so the tests work on that variant. A failed assertion here makes
    // the test body be skipped, while TearDown still runs.
    void SetUp() override
    {
        SupplierWindowTest::SetUp();
        RegisterAssetFixtureClasses();
        assets = std::make_unique<AssetVariant>();
        v = assets.get();
        invest = assets->InvestOf(assets->Bought(301));
        ASSERT_NE(invest, nullptr);
        gamma = Share<TOPFSupplierItem>(invest, Partner(psInvestor, 23, u"Гамма"_s));
        delta = Share<TOPFSupplierItem>(invest, Partner(psInvestor, 24, u"Дельта"_s));
        euro = Share<TOPFSupplierItem>(invest, Partner(psInvestor, 26, u"Зета"_s), {}, 978, 1000);
    }
    // The base class cleans up while the variant behind v still exists; only then is the variant
    // freed.
    void TearDown() override
    {
        SupplierWindowTest::TearDown();
        assets.reset();
    }
    std::unique_ptr<AssetVariant> assets;
    // Rows of the variant above, not owned here: they must not be used after it is reset.
    TNewInvestItem *invest = nullptr;
    TOPFSupplierItem *gamma = nullptr, *delta = nullptr, *euro = nullptr;
};

TEST_F(AssetSupplierWindowTest, CostsAreTakenUpToThePeriodOfOperationAndEvaluatedToTheEnd)
{
    // Operation in period 5 makes that the last period open for costs: the limit is inclusive, so
    // period 5 takes typing and period 6 does not.
    invest->SetIDate(5);
    Link();
    auto *form = OpenFor<TOPFSupplierForm>(VkOPFSupplier, invest);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->grItems->HeaderPeriod(), 2);
    EXPECT_EQ(form->FirstColCaption(), u"Поставщики"_s);
    const int row = GridRowOf(form, gamma);
    EXPECT_TRUE(EditorOpensIn(form->grItems, ColOf(form, 5, 1), row));
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 6, 0), row));

    TypeInCell(form->grItems, ColOf(form, 5, 0), row, u"100"_s);
    EXPECT_EQ(KindOf(gamma, 5, 10), Cur(100));
    Currency shown;
    form->RootReflector()->GetData(shown, 5, 0);
    EXPECT_EQ(shown, KindOf(invest, 5, 10));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());

    // Zero lifts the limit, and the window already open follows at once: even the last period
    // takes typing.
    invest->SetIDate(0);
    EXPECT_TRUE(EditorOpensIn(form->grItems, ColOf(form, Range(), 0), row));

    const SheetRead sheet = ExportToXlsx(form);
    EXPECT_TRUE(sheet.Strings.contains(u"Прочие затраты, увеличивающие стоимость"_s));
    EXPECT_TRUE(sheet.Strings.contains(u"Гамма"_s));
}

TEST_F(AssetSupplierWindowTest, TheChartColumnTakesBothSubColumnsOnlyForOneMarkedRow)
{
    Link();
    auto *form = OpenFor<TOPFSupplierForm>(VkOPFSupplier, invest);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    // The chart command is the menu's "Сменить колонку для графика".
    const auto next = [&] {
        form->miChangeGraphicIndex->trigger();
        return form->GraphicIndex();
    };
    ASSERT_TRUE(Mark(form, GridRowOf(form, gamma)));
    ASSERT_TRUE(Mark(form, GridRowOf(form, delta)));
    // With two rows marked the index goes round 0, 1, 0; value 2, both sub-columns together, is
    // left out.
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(next(), 0);
    // A row in the supplier's own currency does not join other marks.
    EXPECT_FALSE(Mark(form, GridRowOf(form, euro, 2)));

    // Marks left from above would still count as several rows. The index is back at 0, so with one
    // row the full round is 1, 2, 0.
    form->DropSelections();
    ASSERT_TRUE(Mark(form, GridRowOf(form, gamma)));
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(next(), 2);
    EXPECT_EQ(next(), 0);
}

} // namespace
