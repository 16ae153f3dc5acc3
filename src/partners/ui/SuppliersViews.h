#pragma once
// The supplier windows: for one bought plan row (a material resource, an
// expense or a fixed asset, the root), one grid row per supplier row of the
// root's partner list and a header row with the root's totals. They share
// the customer windows' mechanics (CustomersViews.h).
//
//   52  TMatResSuppliersForm      purchased quantities of a resource by supplier
//   53  TBuySuppliersForm         purchases of a resource (value, quantity, price)
//   54  TOPFSupplierForm          purchase and other costs of a fixed asset
//   325 TIOExpensesSuppliersForm  purchases of an expense by supplier
//
// A supplier kept in another currency or scale shows three rows: its name,
// "  а) в ..." in the variant's currency (read-only) and "  б)  в ..." in
// its own.

#include "core/KvorRefs.h"
#include "partners/ui/CustomersViews.h"

// The texts of a quantities window that chooses suppliers instead of customers.
void NameSupplierCommands(TIOOneDataCustomersForm *Form);

// ---- purchases of material resources ----------------------------------------------------------

class TMatResSuppliersForm : public TIONatCustomersForm
{
    Q_OBJECT

public:
    TMatResSuppliersForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TMatResSuppliersForm"; }
    int GetDataIndex() override { return 5; }
    TPartnerStatus GetPartnerStatus() override { return psSupplier; }
    QString GetPartnerClassName() override { return QStringLiteral("TMatResSupplierItem"); }
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Приобретение"); }
};

// A supplier row of a resource: its edits are never limited to the value.
class TMatResSupplierReflector : public TCustomerReflector
{
public:
    using TCustomerReflector::TCustomerReflector;
    const char *ClassName() const override { return "TMatResSupplierReflector"; }
    bool GetEditOnlyCost() override { return false; }
};

class TBuyImportSupplierReflector : public TImportCustomerReflector
{
public:
    using TImportCustomerReflector::TImportCustomerReflector;
    const char *ClassName() const override { return "TImportSupplierReflector"; }
    bool GetEditOnlyCost() override { return false; }
};

class TBuySuppliersForm : public TIOCustomersForm
{
    Q_OBJECT

public:
    TBuySuppliersForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TBuySuppliersForm"; }

    QToolButton *sbCustoms = nullptr;
    QToolButton *sbExcise = nullptr;

    void sbCustomsClick();
    void actExciseClick();

    void SetRootItem(TKvorItem *Row) override;
    qint16 GetPartnerGroup() override { return 18000; }
    std::array<int, 3> HeaderKinds() override { return {4, 5, 6}; }
    void AddPartnerRows(TCustomerItem *Row) override;
    void UpdateRowButtons(int ARow) override;
    int GetCurrentFactor() override;
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Поставщики"); }
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Стоимость приобр"); }
    // An edit is evaluated to the window's last period.
    int GetRecalcStopIndex(int) override { return LookUpStopIndex(); }
    void CheckMenus(int ACol, int ARow) override;

protected:
    TCustomerReflector *NewOwnRowReflector(TCustomerItem *Row, const QString &Alias) override;
    TCustomerReflector *NewPartnerRowReflector(TCustomerItem *Row, const QString &Alias) override;
    // Whether the root resource is planned by its cost (its price is then computed).
    bool RootNormedByCost();
};

// ---- purchases of expenses -------------------------------------------------------------------

class TIOExpensesSuppliersForm : public TIOOneDataCustomersForm
{
    Q_OBJECT

public:
    TIOExpensesSuppliersForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOExpensesSuppliersForm"; }

    void SetRootItem(TKvorItem *Row) override;
    int GetDataIndex() override { return 4; }
    TPartnerStatus GetPartnerStatus() override { return psSupplier; }
    QString GetPartnerClassName() override { return QStringLiteral("TExpenseSupplierItem"); }
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Поставщики"); }
    int AddItem(TKvorItem *AItem) override;
};

// ---- purchases of fixed assets ---------------------------------------------------------------

// The purchase value (sub-column 0) and the other costs (1) of a supplier of
// a fixed asset; no cost may fall after the asset is put into operation.
class TOPFSupplierReflector : public TCustomerReflector
{
public:
    using TCustomerReflector::TCustomerReflector;
    const char *ClassName() const override { return "TOPFSupplierReflector"; }
    TTypeEcoData DataType(int) override { return dtCost; }
    bool GetNoNatEdit() override { return false; }
    bool GetCanEdit(int I, int J) override;
};

class TOPFImportSupplierReflector : public TImportCustomerReflector
{
public:
    using TImportCustomerReflector::TImportCustomerReflector;
    const char *ClassName() const override { return "TImportSupplierReflector"; }
    TTypeEcoData DataType(int) override { return dtCost; }
    bool GetNoNatEdit() override { return false; }
    bool GetCanEdit(int I, int J) override;
};

class TOPFSumSupplierReflector : public TOPFSupplierReflector
{
public:
    using TOPFSupplierReflector::TOPFSupplierReflector;
    const char *ClassName() const override { return "TSumSupplierReflector"; }
    int GetLevel() override { return -1; }
    TColor GetColors(int, int) override { return 0x808000; }
};

class TOPFSupplierForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TOPFSupplierForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TOPFSupplierForm"; }

    QToolButton *sbCustoms = nullptr;
    QToolButton *sbSuppliers = nullptr;
    QAction *miSuppliers = nullptr;
    QAction *miRenameSupplier = nullptr;
    QAction *miMoveData = nullptr;

    TKvorItem *RootSt() const { return FRootSt; }
    TMarkType MarkType() const { return FMarkType; }

    // ---- operations introduced ----
    virtual QString GetSuppliersCaption() { return QStringLiteral("Поставщики"); }

    void SetRootItem(TKvorItem *Row);
    void UpdateItemList();
    void sbCustomsClick();
    void sbSuppliersClick();
    void miMoveDataClick();
    void UpdateCustomsButton();
    // F6: the next chart sub-column, "both" (2) only with one row marked.
    void ChangeGraphicIndex();

    // ---- inherited operations answered here ----
    bool HasRootItem() override { return true; }
    void GetFirstColCaption(QString &S) override { S = GetSuppliersCaption(); }
    void GetFixedRowCaption(int Index, QString &S) override;
    void GetShortSheetName(QString &S) override { S = GetSuppliersCaption(); }
    void CalcFixedRowHeights() override;
    int CalcFirstColWidth() override;
    // An edit is evaluated to the variant's last period.
    int GetRecalcStopIndex(int) override;
    void RenameCurrentItem() override;
    void CheckMenus(int ACol, int ARow) override;
    bool IsGraphicColumn(int ACol, int ARow) override;
    void DropSelections() override;
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    void grItemsRowCanBeMarked(int ARow, bool &CanMark);
    void grItemsRowMarkChanged(int ARow, bool AMarked);

    TKvorRef<TKvorItem> FRootSt;
    TMarkType FMarkType = mtANY;
};
