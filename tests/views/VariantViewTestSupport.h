#pragma once
// Fixtures of the window tests on a real variant: the variant document of the
// shell's model (a small variant with the test sections of the variant
// tests) owned by a view manager, as the project manager hands it over when
// a variant is opened.

#include "ViewTestSupport.h"

#include "common/ProjectFixtures.h"

// A section that keeps its current value/quantity/price factor, as the plan
// sections do.
class TestFactorFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TestFactorFamily)

public:
    explicit TestFactorFamily(TKvorHostObject *AOwner, qint16 Number = 22) : TTreeFamily(AOwner)
    {
        FIdentNo = Number;
        FPriority = 20;
    }
    int Factor = 0;
    int DoGetCurrentFactor() override { return Factor; }
    void DoSetCurrentFactor(int Value) override { Factor = Value; }
};
inline KVOR_DEFINE_OBJECT_CLASS(TestFactorFamily, TTreeFamily)

class VariantViewFixture : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterKvorClass(&TestFactorFamily::ClassInfo);
        m_sets = std::make_unique<TestFamilySets>();
        m_variant = std::make_unique<TestVariant>(Spec());
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    void TearDown() override
    {
        // The view manager frees the variant (which leaves its owner's list).
        m_manager.reset();
        m_variant.reset();
        m_sets.reset();
        ViewFixture::TearDown();
    }
    virtual TVariantSpec Spec() { return {}; }
    TProject *Project() const { return m_variant->Project; }

    std::unique_ptr<TestFamilySets> m_sets;
    std::unique_ptr<TestVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
};
