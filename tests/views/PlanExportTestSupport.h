#pragma once
// A plan window fixture for exports: recording export services whose export
// code hands out managers that write sheets, and a variant whose owner
// answers the currency titles an export asks for.
#include "IOFormTestSupport.h"

#include "common/RecordingExports.h"
#include "common/RecordingSheets.h"
#include "core/ExportManagers.h"

class CurrencyOwner : public FakeFamily
{
public:
    using FakeFamily::FakeFamily;
    QString GetScaledCurrencyNameWithID(int) override { return QStringLiteral("тыс. руб."); }
};

class PlanExport : public PlanFormFixture
{
protected:
    void SetUp() override
    {
        PlanFormFixture::SetUp();
        Project()->SetOwner(&m_owner);
        exports.Services.CreateExportManager = [](TKvorObject *) -> std::unique_ptr<TExportManager> {
            return std::make_unique<TSheetExportManager>();
        };
    }
    // The window's manager when it writes sheets, else null.
    static std::unique_ptr<TSheetExportManager> SheetManager(TReflexForm *Form)
    {
        std::unique_ptr<TExportManager> manager = Form->CreateExportManager(nullptr);
        auto *sheets = dynamic_cast<TSheetExportManager *>(manager.get());
        if (sheets)
            manager.release();
        return std::unique_ptr<TSheetExportManager>(sheets);
    }

    CurrencyOwner m_owner{nullptr, 1};
    RecordingExportServices exports;
};
