#pragma once
// The payment windows of material resources: the import customs payments
// of one supplier of a material row (view kind 47) and the excise balance
// of one material row (view kind 46), read from top to bottom as opening +
// paid to suppliers + paid at customs - on consumption - on sales = closing.
// Both show data of the material and supplier rows and compute nothing.

#include "core/ViewKinds.h"
#include "economics/ui/PayForms.h"

class QToolButton;

// The line of excise paid to suppliers: with a single supplier the value
// goes to the supplier, from which the material row takes it over.
class TPayExciseReflector : public TPayReflector
{
public:
    using TPayReflector::TPayReflector;
    const char *ClassName() const override { return "TPayExciseReflector"; }
    void SetData(Currency AData, int I, int J) override;
};

class TMatResCustomPayForm : public TfmSumPay
{
    Q_OBJECT

public:
    TMatResCustomPayForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TMatResCustomPayForm"; }

    void UpdateItemList();

    // ---- inherited operations answered here ----
    void SetRootItem(TKvorItem *Row) override;
    void GetRootItemName(QString &S) override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Тамож.платежи"); }
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

protected:
    void FormCreate() override;
};

class TMatResExciseForm : public TfmSumPay
{
    Q_OBJECT

public:
    TMatResExciseForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TMatResExciseForm"; }

    QToolButton *sbExcise = nullptr;

    void UpdateItemList();
    // The window's own end of an edit: always sub-column 0, a minus dropped,
    // any failure reported with the typed text and undone.
    void EditFinished(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value, bool Ok);
    void sbExciseClick();

    // ---- inherited operations answered here ----
    // Excise carries forward: an edit re-evaluates to the end of the variant.
    int GetRecalcStopIndex(int AFrom) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

protected:
    void FormCreate() override;
};
