#pragma once
// The plan material resources window (view 23): the material resource
// window on a plan, with its suppliers command.

#include "economics/ui/MatResourceViews.h"

class TIOPlanMatResourcesForm : public TIOMatResourcesForm
{
    Q_OBJECT

public:
    TIOPlanMatResourcesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOPlanMatResourcesForm"; }

    QToolButton *sbSuppliers = nullptr;
    QToolButton *sbExcise = nullptr;
    QAction *actSuppliers = nullptr;
    QAction *actExcise = nullptr;
    QAction *actCustoms = nullptr;

    // A plan's resource row: a material resource of the parent's group
    // with the next free user ident.
    TKvorItem *CreateResourceItem(TKvorHostObject *AFamily, TKvorItem *AParent, int ACount,
                                  TMatResourceItemCreateStruct *P) override;
    // On the value page an own material (or the own-materials total) shows
    // what came in from own production in place of what was bought.
    using TIOMatResourcesForm::AddItem;
    TReflector *AddItem(int APage, TKvorItem *AItem) override;
    void GetGridCaption(int APage, int ASubCol, QString &S) override;
    void CheckMenus(int ACol, int ARow) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    // The excise button serves the value page only.
    void PageControlChange() override;

    // On the value page, a material row without children that pays excise.
    void actExciseUpdate();
    // Opens the excise window of the current row.
    void sbExciseClick();
    // On the value page, a material row that pays customs duties.
    void actCustomsUpdate();

    // Only a user row without children that is not an own material has suppliers.
    void actSuppliersUpdate();
    // Opens the suppliers of the current row: quantities on page 0, values on page 1.
    void sbSuppliersClick();
};
