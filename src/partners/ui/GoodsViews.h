#pragma once
// The goods windows of a trade variant over the goods section (family 35):
//
//   -   TIOGoodsForm       base: per kind of goods and period the quantities
//                          bought and sold, the stock of the current row under
//                          the grid, the losses window behind a button; the
//                          reported goods window derives from it too
//   60  TIOPlanGoodsForm   the plan's goods quantities, with the buttons to the
//                          suppliers and customers of a kind of goods and the
//                          goods dialogs
//   61  TBuyGoodsForm      contract value, quantity and price of the purchases
//   62  TSaleGoodsForm     revenue, quantity and price of the sales
//   65  TfmGoodsLoss       the quantities lost in storage
//
// A leaf's quantities, values and prices are typed through its only
// supplier (purchases) or only customer (sales); with several partners, and
// for groups, they are entered in the partner windows.

#include "core/KvorRefs.h"
#include "core/KvorTypes.h"
#include "economics/ui/CustomProductViews.h"
#include "views/IOShowUnitForms.h"

#include <array>

class QToolButton;

// ---- reflectors ------------------------------------------------------------------------------

// A row of a goods window.
class TGoodsKindReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TGoodsKindReflector"; }
};

// Sub-column 0 the purchased, 1 the sold quantity; 3 (the stock grid) the
// closing stock.
class TGoodsReflector : public TGoodsKindReflector
{
public:
    using TGoodsKindReflector::TGoodsKindReflector;
    const char *ClassName() const override { return "TGoodsReflector"; }
    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int J) override;
};

// Value, quantity and price of a table of goods; the quantity column shows
// figures typed elsewhere, in grey.
class TGoodsTableReflector : public TGoodsKindReflector
{
public:
    TGoodsTableReflector(TKvorItem *AItem, TPrimaryForm *AForm, std::array<int, 3> Kinds,
                         const QString &AnAlias = QString())
        : TGoodsKindReflector(AItem, AForm, AnAlias), FKinds(Kinds)
    {
    }
    const char *ClassName() const override { return "TGoodsTableReflector"; }
    int ConvertIndex(int J) override { return J >= 0 && J <= 2 ? FKinds[J] : 0; }
    TTypeEcoData DataType(int J) override;
    bool GetCanEdit(int I, int J) override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;

private:
    std::array<int, 3> FKinds;
};

class TBuyGoodsReflector : public TGoodsTableReflector
{
public:
    TBuyGoodsReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias = QString())
        : TGoodsTableReflector(AItem, AForm, {44, 5, 46}, AnAlias)
    {
    }
    const char *ClassName() const override { return "TBuyGoodsReflector"; }
};

class TSaleGoodsReflector : public TGoodsTableReflector
{
public:
    TSaleGoodsReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias = QString())
        : TGoodsTableReflector(AItem, AForm, {40, 1, 42}, AnAlias)
    {
    }
    const char *ClassName() const override { return "TSaleGoodsReflector"; }
    bool GetNoNatEdit() override { return true; }
};

// Every column the quantity lost.
class TLossReflector : public TGoodsKindReflector
{
public:
    using TGoodsKindReflector::TGoodsKindReflector;
    const char *ClassName() const override { return "TLossReflector"; }
    // Losses are typed for a kind of goods only: a group sums its kinds, and
    // a row that is no goods (the window opened on a plan without trade)
    // keeps no losses.
    bool GetNoEdit() override;
    int ConvertIndex(int) override { return 8; }
    TTypeEcoData DataType(int) override { return dtNat; }
};

// ---- the goods quantities --------------------------------------------------------------------

class TIOGoodsForm : public TIOCustomProductForm
{
    Q_OBJECT

public:
    TIOGoodsForm(TViewLink *AViewLink, quint16 AViewType,
                 const QString &DesignCaption = QStringLiteral("Закупка и реализация товаров"));
    const char *ClassName() const override { return "TIOGoodsForm"; }

    QToolButton *sbGoodsLoss = nullptr;

    void sbGoodsLossClick();

    // ---- inherited operations answered here ----
    void CreateRootReflector() override;
    int AddItem(TKvorItem *AItem) override;
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды товаров"); }
    void GetFixedRowCaption(int SubColumn, QString &S) override;
    int GetSubColumnDataKind(int SubColumn) override;
    void ExportProductRows(TExportMaster *Export, TReflector *Reflector) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void InitGrid() override;

protected:
    void FormCreate() override;
};

class TIOPlanGoodsForm : public TIOGoodsForm
{
    Q_OBJECT

public:
    TIOPlanGoodsForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOPlanGoodsForm"; }

    QToolButton *sbSuppliers = nullptr;
    QToolButton *sbCustomers = nullptr;

    void sbSuppliersClick();
    void sbCustomersClick();

    // ---- inherited operations answered here ----
    void RenameCurrentItem() override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void UpdateButtons(int ARow) override;
};

// A new goods row under Master from Record: natural data, Master's group and
// help context, the family's next user ident of that group; initialised and
// not modified. Null when the class cannot be made.
TKvorItem *BuildNewGoods(TKvorHostObject *Family, TKvorItem *Master, TGoodsItemCreateStruct *Record);

// ---- values of purchases and sales -----------------------------------------------------------

// The purchase and sale windows: the goods rows under the goods total as
// the header row, one partner button.
class TGoodsTableForm : public TIOShowUnitForm
{
    Q_OBJECT

public:
    TGoodsTableForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    const char *ClassName() const override { return "TGoodsTableForm"; }

    QToolButton *sbPartners = nullptr;

    // ---- operations introduced ----
    virtual TReflector *NewReflector(TKvorItem *AItem, const QString &Alias = QString()) = 0;
    virtual QString RootAlias() = 0;
    // The partner window the button opens for a leaf.
    virtual quint16 PartnerViewKind() = 0;

    void sbPartnersClick();

    // ---- inherited operations answered here ----
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды товаров"); }
    void CreateRootReflector() override;
    int AddItem(TKvorItem *AItem) override { return AddReflector(NewReflector(AItem)); }
    void UpdateRowButtons(int ARow) override;

protected:
    void FormCreate() override;
};

class TBuyGoodsForm : public TGoodsTableForm
{
    Q_OBJECT

public:
    TBuyGoodsForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TBuyGoodsForm"; }
    QToolButton *sbSuppliers() const { return sbPartners; }

    TReflector *NewReflector(TKvorItem *AItem, const QString &Alias) override
    {
        return new TBuyGoodsReflector(AItem, this, Alias);
    }
    QString RootAlias() override { return QStringLiteral("Контрактная стоимость приобретаемых товаров, всего"); }
    quint16 PartnerViewKind() override;

protected:
    void FormCreate() override;
};

class TSaleGoodsForm : public TGoodsTableForm
{
    Q_OBJECT

public:
    TSaleGoodsForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TSaleGoodsForm"; }
    QToolButton *sbCustomers() const { return sbPartners; }

    TReflector *NewReflector(TKvorItem *AItem, const QString &Alias) override
    {
        return new TSaleGoodsReflector(AItem, this, Alias);
    }
    QString RootAlias() override { return QStringLiteral("Выручка от продажи товаров, всего"); }
    quint16 PartnerViewKind() override;
};

// ---- losses in storage -----------------------------------------------------------------------

class TfmGoodsLoss : public TIOEcoForm
{
    Q_OBJECT

public:
    TfmGoodsLoss(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmGoodsLoss"; }

    QToolButton *btnShowUnit = nullptr;
    bool ShowUnit() const { return FShowUnit; }

    void UpdateItemList();
    void btnShowUnitClick();

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override { return AddReflector(new TLossReflector(AItem, this)); }
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды товаров"); }
    // The loss carries forward in the stock: an edit is evaluated to the end.
    int GetRecalcStopIndex(int) override;
    void InitColCount() override;
    void InitGrid() override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void ExportRow(TReflector *Source, TExportReflector *Target) override;

protected:
    void FormCreate() override;

private:
    TKvorRef<TKvorItem> FRoot;
    bool FShowUnit = false;
};
