// The payment window bases on plan rows of a fake variant: the root taken
// from the view manager's message and answered back, the header and footer
// names that widen the first column, and the footer line that goes when its
// row goes.

#include "views/IOFormTestSupport.h"

#include "economics/ui/PayForms.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A payment window with two lines of the root and a total of another row.
class TestSumPay : public TfmSumPay
{
public:
    TestSumPay(TViewLink *AViewLink, TKvorItem *FooterRow)
        : TfmSumPay(AViewLink, 2, u"Платежи"_s), m_footerRow(FooterRow)
    {
    }
    void FormCreate() override
    {
        TfmSumPay::FormCreate();
        OnUpdate = [this](TPrimaryForm *) {
            ClearReflectors();
            if (!FRootSt)
                return;
            AddReflector(new TPayReflector(FRootSt, this, u"Пошлины"_s, 1));
            AddReflector(new TPayReflector(FRootSt, this, u"Сборы"_s, 2));
            SetFooterReflector(new TSumPayReflector(
                m_footerRow, this, u"Итого платежей по очень длинному названию строки итога"_s, 0));
        };
    }

private:
    TKvorItem *m_footerRow;
};

class PayFormTest : public PlanFormFixture
{
};

TEST_F(PayFormTest, TheRootComesByMessageAndTheFooterLineGoesWithItsRow)
{
    auto *form = MakeView<TestSumPay>(m_manager.get(), b);
    form->show();
    EXPECT_EQ(form->Perform(VmGetRootItem, 0, 0), 0);

    form->Perform(VmSetRootItem, 0, intptr_t(static_cast<TKvorObject *>(a)));
    EXPECT_EQ(form->Perform(VmGetRootItem, 0, 0), intptr_t(static_cast<TKvorObject *>(a)));
    EXPECT_EQ(form->FamilyNo(), a->GetFamilyNo());
    ASSERT_EQ(form->ReflexCount(), 2);
    ASSERT_NE(form->FooterReflector(), nullptr);
    EXPECT_EQ(form->grItems->FooterRowCount(), 1);
    EXPECT_EQ(form->AliasCaption(), u"Платежи"_s);
    // The first column holds the longest of the root's and the footer's names.
    const int wide = form->grItems->ColWidths(0);
    EXPECT_GE(wide, QFontMetrics(form->grItems->font()).horizontalAdvance(form->FooterReflector()->GetName()));
    // Lines are typed unless the window is read-only; the value goes to the line's kind.
    TypeInCell(form->grItems, form->grItems->FixedCols() + 2, form->grItems->FixedRows() + 1, u"7"_s);
    Currency typed;
    form->Reflectors(1)->GetData(typed, 3, 0);
    EXPECT_EQ(typed, Currency::FromDouble(7));

    delete b;
    b = nullptr;
    EXPECT_EQ(form->FooterReflector(), nullptr);
    form->grItems->viewport()->repaint();
    form->SetReadOnly(true);
    EXPECT_FALSE(EditorOpensIn(form->grItems, form->grItems->FixedCols(), form->grItems->FixedRows()));
}

} // namespace
