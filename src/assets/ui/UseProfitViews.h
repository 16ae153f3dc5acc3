#pragma once
// The window "Планируемое использование прибыли" (view 94): the planned use
// of profit of a plan (family 34), one column per period, with the trees of
// the distribution of net profit (96, 20) and of its use for financing
// (96, 30). The rows follow the global list: they are neither renamed,
// inserted nor deleted here.

#include "views/IOPlanEcoForms.h"

class TTPlanUseProfitForm : public TIoOneColForm
{
    Q_OBJECT

public:
    TTPlanUseProfitForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TTPlanUseProfitForm"; }
    // The form's creation, then the menu check for the current cell.
    void AfterConstruction() override;

    // ---- inherited operations answered here ----
    void CheckMenus(int ACol, int ARow) override;
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;

private:
    void UpdateRows();
};
