#pragma once
// The reported use of profit window (view 17, "Использование прибыли"): the
// rows of family 11 under the root (8192, 0), one column per period. Only
// variant files of older formats hold these rows and the section is never
// written back, so the window only shows them: an edit would be lost at the
// next save. A variant without the root has nothing to show and the window
// does not open.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

class TUseProfitReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TUseProfitReflector"; }

    int GetLevel() override { return TPlanEcoReflector::GetLevel() - 1; }
    bool GetCanEdit(int, int) override { return false; }
};

class TUseProfitForm : public TIoOneColForm
{
    Q_OBJECT

public:
    TUseProfitForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TUseProfitForm"; }
    void AfterConstruction() override;

    TKvorItem *RootItem() const { return FRootItem; }

    // ---- operations introduced ----
    // The rows again from the root's tree (the window's update handler).
    void UpdateItemList();

    // ---- inherited operations answered here ----
    void CreateRootReflector() override;
    int AddItem(TKvorItem *AItem) override;
    int CalcFirstColWidth() override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void CheckMenus(int ACol, int ARow) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;

private:
    TKvorRef<TKvorItem> FRootItem;
};
