#pragma once
// The reported material costs window (view 84): the material resources
// window on the reported costs of a fact variant. New rows are reported
// material rows. The user chooses whether the stocks follow from the
// movements (variant option 109) or are typed, and recomputes the stocks of
// the current row from the current period on demand while they are typed.

#include "economics/ui/MatResourceViews.h"

class TIOFactMatResourcesForm : public TIOMatResourcesForm
{
    Q_OBJECT

public:
    TIOFactMatResourcesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOFactMatResourcesForm"; }

    // ---- components ----
    QToolButton *sbCalc = nullptr;
    QAction *miNeedAutoCalc = nullptr;

    // ---- inherited operations answered here ----
    TKvorItem *CreateResourceItem(TKvorHostObject *AFamily, TKvorItem *AParent, int ACount,
                                  TMatResourceItemCreateStruct *P) override;
    void CheckMenus(int ACol, int ARow) override;

    // ---- grid, button and menu events ----
    // Switches between computed and typed stocks; switching on recomputes
    // every stock of the materials, switching off keeps them as they are.
    void miNeedAutoCalcClick();
    // Recomputes the stocks of the current row (a group with its rows) from
    // the current period; the stocks stay typed afterwards.
    void sbCalcClick();

protected:
    void FormCreate() override;

private:
    void RecalcAllRests();
    bool StocksComputed();
};

void RegisterFactMatResourceExpandRules();
