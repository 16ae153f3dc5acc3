#pragma once
// The window "Планируемая выручка от реализации" (view 323) of the plans
// whose revenue is a tree of revenue rows (family 20): one column per period
// holding the revenue entered (data kind 40, which also writes the row's only
// buyer); the root row "Чистая выручка" in the header. An edit recalculates
// the variant from the revenue family, so that the revenue with VAT and the
// sections that read the revenue follow.

#include "reported/ui/SimpleGainForms.h"

// A revenue row of the window: every column is the revenue entered.
class TPlanOtherGainReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TPlanOtherGainReflector"; }
    int ConvertIndex(int) override { return 40; }
};

class TPlanOtherGainForm : public TIoSimpleGainForm
{
    Q_OBJECT

public:
    TPlanOtherGainForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TPlanOtherGainForm"; }

    // ---- inherited operations answered here ----
    void CreateRootReflector() override;
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = QStringLiteral("TPlanSimpleGainItem"); }
    int AddItem(TKvorItem *AItem) override;
    void CheckMenus(int ACol, int ARow) override;

protected:
    void FormCreate() override;
};
