#pragma once
// The plan production window (view 21): the production volume window on the
// product section of a plan, with the product dialogs, the sent-to-production
// column while the plan uses its products inside the enterprise, and the
// buttons that open the customers, work-in-progress percent and
// semi-finished consumption windows. Also the creation and insertion of a
// plan product that the sales window shares.

#include "core/KvorTypes.h"
#include "economics/ui/ProductViews.h"

class TIOEcoForm;

inline constexpr quint16 kPlanProductView = 21;

class TPlanProductForm : public TIOProductForm
{
    Q_OBJECT

public:
    TPlanProductForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TPlanProductForm"; }

    QToolButton *sbCustomers = nullptr;
    QToolButton *sbNZPPerc = nullptr;
    QToolButton *sbProductOwnUse = nullptr;

    // ---- inherited operations answered here ----
    void RenameCurrentItem() override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void InitGrid() override;
    void CalcFixedRowHeights() override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void UpdateButtons(int ARow) override;
    // Produced := sold (plus what the enterprise uses itself) from the
    // current period to the end of the plan.
    void miToProductionClick() override;

    void sbCustomersClick();
    void sbNZPPercClick();
    void sbProductOwnUseClick();

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
};

// A new plan product under Parent in Family: from Record (its flags reduced
// to natural data) or, without one, a bare product; the own use and work in
// progress come from the flags the record carried. Null when the class
// cannot be made.
TKvorItem *BuildPlanProduct(TKvorHostObject *Family, TKvorItem *Parent, TProductItemCreateStruct *Record);
// The insert command of the plan product windows: the dialog with the
// current row's settings, the new row behind the current one, the parent's
// windows closed when it becomes a group, the family recalculated.
void InsertPlanProduct(TIOEcoForm *Form, TKvorItem *Current, bool InitAgain);
// The rename command of the plan product windows.
void RenamePlanProduct(TIOEcoForm *Form, TKvorItem *Item);
