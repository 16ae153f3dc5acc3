// The base of the unified agricultural tax (view 41) on agricultural plans
// made from the shipped template, driven as a user drives it: the
// cumulative button clicked, an amount typed into the focused grid.
#include "TaxWindowFixtures.h"

#include "assets/ui/TaxCorrectionViews.h"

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
};

TEST_F(ECXNProfitWindow, AMarchTotalFromTheYearsStartStoresMarchsOwnPart)
{
    ASSERT_NE(MakePlan({.Kind = etAGRO, .ECXN = true}), nullptr);
    TECXNProfitForm *form = OpenBase();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->buYearTotal->isVisible());
    if (form->buYearTotal->isChecked())
        QTest::mouseClick(form->buYearTotal, Qt::LeftButton);
    QTest::mouseClick(form->buYearTotal, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(form->buYearTotal->isChecked());
    EXPECT_TRUE(form->lbNI->isVisible());
    // The computed base by the calculation adds up from the start of the
    // year; the shipped lists give the window no row of its own to type
    // into, so the row's reflector takes the totals.
    TKvorItem *base = Row(24, 128, 3);
    auto *r = dynamic_cast<TAgroNalReflector *>(form->RowReflector(CellOf(form, base, 1, 0).y()));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->YearTotal());
    r->SetData(Currency::FromInt(100), 1, 0);
    r->SetData(Currency::FromInt(200), 2, 0);
    r->SetData(Currency::FromInt(300), 3, 0);
    EXPECT_EQ(base->GetSValue(3), Currency::FromInt(100000));   // in thousands
    EXPECT_EQ(base->GetSValue(2), Currency::FromInt(100000));
    Currency shown;
    r->GetData(shown, 3, 0);
    EXPECT_EQ(shown, Currency::FromInt(300));
    // The button off shows the period's own part.
    QTest::mouseClick(form->buYearTotal, Qt::LeftButton);
    Flush();
    EXPECT_FALSE(form->lbNI->isVisible());
    r->GetData(shown, 3, 0);
    EXPECT_EQ(shown, Currency::FromInt(100));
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
