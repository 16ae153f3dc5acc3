#pragma once
// The excise windows of a plan row: the excise to be received from each
// customer of a product (view kind 75) and the excise to be paid to each
// supplier of a resource, or at customs for an import (view kind 76). One
// row per partner row of the root; the header shows the root.

#include "economics/ui/PayForms.h"

// A supplier's excise: " (т)" after the name of an import, paid at customs
// (kind 25); five blanks and the excise paid to the supplier (kind 20) otherwise.
class TSupplierExciseReflector : public TPayReflector
{
public:
    TSupplierExciseReflector(TKvorItem *AItem, TPrimaryForm *AForm) : TPayReflector(AItem, AForm, QString(), 20) {}
    const char *ClassName() const override { return "TSupplierExciseReflector"; }
    bool IsImport();
    QString GetName() override;
    int ConvertIndex(int) override { return IsImport() ? 25 : 20; }
};

// What the two windows share: the caption word by activity, the root's name
// in quotes after it, and a row per partner row of the root's group.
class TfmPartnerExciseForm : public TfmPayForm
{
    Q_OBJECT

public:
    TfmPartnerExciseForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    const char *ClassName() const override { return "TfmPartnerExciseForm"; }

    void UpdateItemList();

    // ---- inherited operations answered here ----
    void SetRootItem(TKvorItem *Row) override;
    bool ShowRootValues() override { return true; }
    void CheckMenus(int ACol, int ARow) override;

protected:
    void FormCreate() override;
    virtual qint16 PartnerGroup() = 0;
    // The word after the caption in production and agricultural variants.
    virtual QString ProductionWord() = 0;
    virtual TReflector *NewRowReflector(TKvorItem *Row) = 0;
    virtual TReflector *NewHeaderReflector(TKvorItem *Root) = 0;

    QString FCaptionHead;
};

class TfmCustomerExciseForm : public TfmPartnerExciseForm
{
    Q_OBJECT

public:
    TfmCustomerExciseForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmCustomerExciseForm"; }

    void GetShortSheetName(QString &S) override { S = QStringLiteral("Акцизы получ"); }
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

protected:
    qint16 PartnerGroup() override { return 12000; }
    QString ProductionWord() override { return QStringLiteral("продукции"); }
    TReflector *NewRowReflector(TKvorItem *Row) override;
    TReflector *NewHeaderReflector(TKvorItem *Root) override;
};

class TfmSupplierExciseForm : public TfmPartnerExciseForm
{
    Q_OBJECT

public:
    TfmSupplierExciseForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmSupplierExciseForm"; }

    void GetShortSheetName(QString &S) override { S = QStringLiteral("Акцизы уплач"); }
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

protected:
    qint16 PartnerGroup() override { return 18000; }
    QString ProductionWord() override { return QStringLiteral("ресурсу"); }
    TReflector *NewRowReflector(TKvorItem *Row) override;
    TReflector *NewHeaderReflector(TKvorItem *Root) override;
};
