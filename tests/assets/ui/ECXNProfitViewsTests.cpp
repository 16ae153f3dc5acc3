// The base of the unified agricultural tax (view 41) on agricultural plans
// made from the shipped template, driven as a user drives it: the
// cumulative button clicked, an amount typed into the focused grid.
#include "TaxWindowFixtures.h"

#include "assets/ui/TaxCorrectionViews.h"
#include "economics/OneDataItems.h"
#include "core/DescItems.h"

#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class ECXNProfitWindow : public PlanWindowFixture
{
protected:
    TECXNProfitForm *OpenBase()
    {
        auto *form = OpenKind<TECXNProfitForm>(VkECXNProfit);
        EXPECT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
        if (form)
            form->show();
        Flush();
        return form;
    }
    // The list entry of a row added to the profit section; it outlives the plan.
    std::unique_ptr<TGlobalItem> m_master;
};

TEST_F(ECXNProfitWindow, AMarchTotalFromTheYearsStartStoresMarchsOwnPart)
{
    ASSERT_NE(MakePlan({.Kind = etAGRO, .ECXN = true}), nullptr);
    // The shipped lists compute every row of the base; a typed row of other
    // income under the computed base, as a list may hold it, takes the input.
    TKvorItem *base = Row(24, 128, 3);
    auto *income = new TSimpleItem(v->GetFamilies(24));
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = 16;
    record.ItemIdentNo = 1;
    record.ItemName = u"Прочие доходы"_s;
    record.ItemParentGroupNo = base->GetGroupNo();
    record.ItemParentIdentNo = base->GetIdentNo();
    m_master = std::make_unique<TGlobalItem>(nullptr);
    m_master->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    income->SetMaster(m_master.get());
    income->SetParent(base);
    income->Init(nullptr);

    TECXNProfitForm *form = OpenBase();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->buYearTotal->isVisible());
    if (form->buYearTotal->isChecked())
        QTest::mouseClick(form->buYearTotal, Qt::LeftButton);
    Flush();
    const int row = CellOf(form, income, 1, 0).y();
    ASSERT_GE(row, 0);
    // January 100 and February 100 as they are, then March's total from the
    // start of the year: 300 stores March's own 100.
    TypeInCell(form->grItems, CellOf(form, income, 1, 0).x(), row, u"100"_s);
    TypeInCell(form->grItems, CellOf(form, income, 2, 0).x(), row, u"100"_s);
    Flush();
    const Currency hundred = Kind(income, 1, 0);
    ASSERT_NE(hundred, Currency());
    EXPECT_EQ(Kind(income, 2, 0), hundred);
    QTest::mouseClick(form->buYearTotal, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(form->buYearTotal->isChecked());
    EXPECT_TRUE(form->lbNI->isVisible());
    const auto shown = [&](int P) {
        return EditorTextIn(form->grItems, CellOf(form, income, P, 0).x(), row).replace(u',', u'.').toDouble();
    };
    EXPECT_EQ(shown(2), 200.0);
    TypeInCell(form->grItems, CellOf(form, income, 3, 0).x(), row, u"300"_s);
    Flush();
    EXPECT_EQ(Kind(income, 3, 0), hundred);
    EXPECT_EQ(Kind(income, 2, 0), hundred);
    // The button off shows the period's own part.
    QTest::mouseClick(form->buYearTotal, Qt::LeftButton);
    Flush();
    EXPECT_FALSE(form->lbNI->isVisible());
    EXPECT_EQ(shown(3), 100.0);
    // The computed rows take no input.
    EXPECT_FALSE(EditorOpensIn(form->grItems, CellOf(form, base, 3, 0).x(), CellOf(form, base, 3, 0).y()));
}

TEST_F(ECXNProfitWindow, AYearlyPlanHasNoCumulativeButtonAndTheWindowGoesWithTheTax)
{
    ASSERT_NE(MakePlan({.Kind = etAGRO, .TimeType = ttYEAR, .From = EncodeDate(2013, 1, 1), .To = EncodeDate(2015, 1, 1),
                        .ECXN = true}),
              nullptr);
    TECXNProfitForm *form = OpenBase();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->buYearTotal->isVisible());
    QPointer<TECXNProfitForm> guard(form);
    v->SetAgroWithECXN(false);
    m_manager->Perform(VmUpdateOtherViews, 0, 0);
    Flush();
    Flush();
    EXPECT_TRUE(guard.isNull() || guard->isHidden());
}

} // namespace
