// Windows on a real variant: the variant document of the shell's model under
// its view manager, driven as a user drives it.
#include "VariantViewTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class VariantViewTest : public VariantViewFixture
{
};

TEST_F(VariantViewTest, ActiveFactorsLiveOnTheVariantPerFamilyAndEveryWindowHearsOfAChange)
{
    auto *family = new TestFactorFamily(Project(), 22);
    TestViewForm *a = Open(m_manager.get(), 2);
    TestViewForm *b = Open(m_manager.get(), 21);
    Flush();
    a->Received.clear();
    b->Received.clear();

    m_manager->SetActiveFactors(22, 2);
    EXPECT_EQ(family->Factor, 2);
    EXPECT_EQ(m_manager->GetActiveFactors(22), 2);
    Flush();
    for (TestViewForm *form : {a, b}) {
        ASSERT_EQ(form->ReceivedCount(VmFactorsChanged), 1);
        EXPECT_EQ(form->Received.back().WParam, 22u);
        EXPECT_EQ(form->Received.back().LParam, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(family)));
    }

    // A family the variant does not have: no factor, nothing stored, nothing announced.
    a->Received.clear();
    EXPECT_EQ(m_manager->GetActiveFactors(77), -1);
    m_manager->SetActiveFactors(77, 1);
    Flush();
    EXPECT_EQ(a->ReceivedCount(VmFactorsChanged), 0);
}

} // namespace
