#pragma once
// The payment windows of goods trade, each opened for one partner row of a
// goods row: the export customs duties of a goods customer (view kind 67)
// and the import customs payments of a goods supplier (view kind 66). Their
// lines follow the partner's customs and excise options at every update.

#include "economics/ui/PayForms.h"

class TfmSalePayForm : public TfmPayForm
{
    Q_OBJECT

public:
    TfmSalePayForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmSalePayForm"; }

    void UpdateItemList();

    // ---- inherited operations answered here ----
    void SetRootItem(TKvorItem *Row) override;
    void GetRootItemName(QString &S) override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Тамож.пошлины"); }
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

protected:
    void FormCreate() override;
};

class TfmBuyPayForm : public TfmPayForm
{
    Q_OBJECT

public:
    TfmBuyPayForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmBuyPayForm"; }

    void UpdateItemList();

    // ---- inherited operations answered here ----
    void SetRootItem(TKvorItem *Row) override;
    void GetRootItemName(QString &S) override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Ввоз.тамож.платежи"); }
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

protected:
    void FormCreate() override;
};
