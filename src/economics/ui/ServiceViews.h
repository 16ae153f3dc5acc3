#pragma once
// The windows of a service plan: the planned revenue from services (view
// 321: per kind of service and period its revenue, quantity and price,
// typed through the service's single customer, with the unit column, the
// customers window and the service dialogs) and the planned costs of
// services (view 324: the plan expenses window on the cost of services
// rendered, whose materials for services have a window of their own).

#include "economics/ui/ExpensesViews.h"
#include "views/IOShowUnitForms.h"

class QToolButton;

inline constexpr quint16 kPlanServiceGainView = 321;
inline constexpr quint16 kServiceCustomersView = 322;
inline constexpr quint16 kServExpensesView = 324;

// Revenue, quantity and price of the service through its single customer.
class TServiceReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TServiceReflector"; }
    int ConvertIndex(int J) override { return J >= 0 && J <= 2 ? 40 + J : 0; }
};

class TIOPlanServiceGainForm : public TIOShowUnitForm
{
    Q_OBJECT

public:
    TIOPlanServiceGainForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOPlanServiceGainForm"; }

    QToolButton *sbCustomers = nullptr;
    QAction *miCanSum = nullptr;
    QAction *miGroupSum = nullptr;

    // ---- inherited operations answered here ----
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды услуг"); }
    void CreateRootReflector() override;
    int AddItem(TKvorItem *AItem) override;
    void UpdateRowButtons(int ARow) override;
    void RenameCurrentItem() override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void InitCreateStruct(TKvorItem *, TEcoFlags &Flags) override { Flags = TEcoFlags{efHASNATDATA}; }
    void CheckMenus(int ACol, int ARow) override;

    void sbCustomersClick();
    void miCanSumClick();
    void miGroupSumClick();

private:
    TKvorItem *CurrentItem();
};

// A row of the service costs window.
class TServExpenseReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TServExpenseReflector"; }
    int ConvertIndex(int J) override;
    bool CanBeExpanded() override;
    bool GetNoEdit() override;
};

class TIOServExpensesForm : public TIOPlanExpensesForm
{
    Q_OBJECT

public:
    TIOServExpensesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOServExpensesForm"; }

    // ---- inherited operations answered here ----
    void CreateRootReflector() override;
    int AddItem(TKvorItem *AItem) override;
    void GetItemClassName(TKvorItem *AParent, QString &Name) override;
    void InitCreateStruct(TKvorItem *AParent, TEcoFlags &Flags) override;
    void CheckMenus(int ACol, int ARow) override;

protected:
    void FormCreate() override;
};
