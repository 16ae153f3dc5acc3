#pragma once
// The plan window of the revenue from the sale of products (view 22): per
// kind of product and period the value, quantity and price of its sales,
// value and price through the product's single customer (read directly in a
// strategic plan), the quantity never typed here; with the unit column, the
// customers and excise windows and the product dialogs.

#include "views/IOShowUnitForms.h"

class QToolButton;

inline constexpr quint16 kPlanSalesView = 22;

// Value and price through the single customer; the quantity is not typed.
class TSaleReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TSaleReflector"; }
    int ConvertIndex(int J) override;
    bool GetNoNatEdit() override { return true; }
};

// The strategic plan's rows: value, quantity and price of the row itself.
class TStratSaleReflector : public TSaleReflector
{
public:
    using TSaleReflector::TSaleReflector;
    const char *ClassName() const override { return "TStratSaleReflector"; }
    int ConvertIndex(int J) override { return J >= 0 && J <= 2 ? J : 0; }
};

class TIOSaleForm : public TIOShowUnitForm
{
    Q_OBJECT

public:
    TIOSaleForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOSaleForm"; }

    QToolButton *sbCustomers = nullptr;
    QToolButton *sbExcise = nullptr;

    // ---- inherited operations answered here ----
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды продукции"); }
    void CreateRootReflector() override;
    int AddItem(TKvorItem *AItem) override;
    void UpdateRowButtons(int ARow) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void RenameCurrentItem() override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;

    void sbCustomersClick();
    void sbExciseClick();

protected:
    void FormCreate() override;

private:
    TReflector *NewRowReflector(TKvorItem *AItem);
};
