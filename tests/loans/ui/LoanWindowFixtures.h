#pragma once
// The loan windows over a real plan variant of 2012 by months, opened through
// its view manager, with the recording document and workbook exporters.

#include "common/RecordingDocuments.h"
#include "common/RecordingSheets.h"
#include "core/ViewKinds.h"
#include "loans/LoanFixtures.h"
#include "loans/ui/AgreementForms.h"
#include "loans/ui/LoansSubsystem.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

// The texts of column Col of a sheet, top down (empty cells left out).
inline QStringList ColumnTexts(const RecordingSheet *Sheet, int Col)
{
    QStringList texts;
    for (int row = 1; Sheet && row <= 300; ++row)
        if (const QString t = Sheet->Text(row, Col); !t.isEmpty())
            texts << t;
    return texts;
}

class LoanWindowFixture : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterLoansViews();
        ViewFixture::SetUp();
        RegisterLoanFixtureClasses();
        m_variant = std::make_unique<LoanVariant>(Recipe());
        m_variant->Loans();
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    void TearDown() override
    {
        Flush();
        // The view manager frees the variant.
        m_manager.reset();
        m_variant->Project = nullptr;
        m_variant.reset();
        ViewFixture::TearDown();
    }
    virtual TVariantRecipe Recipe() { return LoanRecipe(); }
    TProject *Project() const { return m_variant->Project; }

    std::unique_ptr<LoanVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
};
