#pragma once
// The customer windows: for one plan row (a product or a service, the
// window's root), one grid row per customer row of the root's partner list
// and a header row with the root's own totals. They are detail windows:
// another window opens them for a row ($B0E1) and they take it as their
// root ($B0E3). From them the user chooses the customers in the customers
// directory, changes a customer row's characteristics, reorders the rows,
// copies data between them and charts them.
//
//   50  TProdCustomersForm     sold quantities by customer
//   51  TIOCustomersSaleForm   revenue by customer (value, quantity, price)
//   322 TServiceCustomersForm  revenue of a service by consumer
//
// A partner kept in another currency or scale than the variant's shows
// three rows in the revenue windows: its name, the read-only "а)" row in
// the variant's currency and the editable "б)" row in its own.
//
// The routines at the end are the mechanics the supplier and opening-debt
// windows share with these windows.

#include "core/KvorRefs.h"
#include "core/KvorTypes.h"
#include "economics/ui/EcoReflectors.h"
#include "economics/ui/PayForms.h"
#include "views/IOThreeForms.h"
#include "views/PrimaryGridForms.h"

#include <array>

class QToolButton;
class TCustomerItem;

// ---- reflectors ------------------------------------------------------------------------------

// A quantity row: every sub-column reads IdxData, except sub-column 1 of a
// product (the closing stock, kind 7) or a service (kind 38).
class TCustomerNatReflector : public TPlanEcoReflector
{
public:
    TCustomerNatReflector(TKvorItem *AItem, TPrimaryForm *AForm, int AIdxData, const QString &AnAlias = QString())
        : TPlanEcoReflector(AItem, AForm, AnAlias), FIdxData(AIdxData)
    {
    }
    const char *ClassName() const override { return "TCustomerNatReflector"; }
    int IdxData() const { return FIdxData; }
    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int) override { return dtNat; }
    bool GetCanEdit(int, int) override { return true; }
    int GetLevel() override { return 1; }
    // A customer's figure splits the plan row's: the catch-all customer
    // gives up what a named one is given.
    void SetData(Currency AData, int I, int J) override;

protected:
    int FIdxData = 0;
};

class TSumCountReflector : public TCustomerNatReflector
{
public:
    using TCustomerNatReflector::TCustomerNatReflector;
    const char *ClassName() const override { return "TSumCountReflector"; }
    int GetLevel() override { return -1; }
    TColor GetColors(int, int) override { return 0x808000; }
};

// Value, quantity and price of a partner row in three sub-columns.
class TCustomerReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TCustomerReflector"; }
    void InitReflector(int SIdx, int NIdx, int PIdx, bool ACanEdit);
    int CostIndex() const { return FCostIndex; }

    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int J) override;
    bool GetNoNatEdit() override;
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override { return 1; }

protected:
    int FCostIndex = 0;
    int FNatIndex = 1;
    int FPriceIndex = 2;
    bool FCanEdit = false;
};

// The same in the partner row's own currency: money read divided by the
// row's scale value and written multiplied by it.
class TImportCustomerReflector : public TCustomerReflector
{
public:
    using TCustomerReflector::TCustomerReflector;
    const char *ClassName() const override { return "TImportCustomerReflector"; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
};

class TSumCustomerReflector : public TCustomerReflector
{
public:
    using TCustomerReflector::TCustomerReflector;
    const char *ClassName() const override { return "TSumCustomerReflector"; }
    int GetLevel() override { return -1; }
    TColor GetColors(int, int) override { return 0x808000; }
};

// The partner's name alone.
class TDefCustomerReflector : public TNoDataReflector
{
public:
    using TNoDataReflector::TNoDataReflector;
    const char *ClassName() const override { return "TDefCustomerReflector"; }
    int GetLevel() override { return 1; }
};

// ---- one value per period --------------------------------------------------------------------

class TIOOneDataCustomersForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TIOOneDataCustomersForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    const char *ClassName() const override { return "TIOOneDataCustomersForm"; }

    QToolButton *sbCustomers = nullptr;
    QAction *miCustomers = nullptr;
    QAction *miMoveData = nullptr;
    QAction *miRenameCustomer = nullptr;

    TKvorItem *RootSt() const { return FRootSt; }
    TPartnerStatus PartnerStatus() { return GetPartnerStatus(); }

    // ---- operations introduced, in the class's own order ----
    virtual void SetRootItem(TKvorItem *) {}
    virtual int GetDataIndex() { return 0; }
    virtual TPartnerStatus GetPartnerStatus() { return psCustomer; }
    virtual QString GetPartnerClassName() { return QString(); }

    void UpdateItemList();
    void sbCustomersClick();
    void miMoveDataClick();

    // ---- inherited operations answered here ----
    bool HasRootItem() override { return true; }
    int AddItem(TKvorItem *AItem) override;
    void RenameCurrentItem() override;
    void CheckMenus(int ACol, int ARow) override;
    // The partner rows and the payment terms follow a partner's figure.
    intptr_t ItemChanged(TReflector *R, int AFrom, int ATo) override;

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    // Row becomes the root with Header as its header row (the old one is
    // freed), the window takes the root's family and shows its rows.
    void TakeRoot(TKvorItem *Row, TReflector *Header);

    TKvorRef<TKvorItem> FRootSt;
};

class TIONatCustomersForm : public TIOOneDataCustomersForm
{
    Q_OBJECT

public:
    TIONatCustomersForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    ~TIONatCustomersForm() override;
    const char *ClassName() const override { return "TIONatCustomersForm"; }

    void SetRootItem(TKvorItem *Row) override;
    int GetDataIndex() override { return 1; }

    // ---- inherited operations answered here ----
    // An edit is evaluated to the window's last period.
    int GetRecalcStopIndex(int) override { return LookUpStopIndex(); }
    TReflector *GetFooterReflectors(int Index) override { return Index == 0 ? FFooterReflector : nullptr; }
    void FreeRootReflector() override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    int CalcFirstColWidth() override;
    bool HasFooter() override { return false; }
    void FillExportParams(TExportInfoStruct &Info) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

protected:
    bool HandleMessage(TMessage &M) override;
    // "Остаток на конец периода": the root's sub-column 1.
    TReflector *FFooterReflector = nullptr;
};

class TProdCustomersForm : public TIONatCustomersForm
{
    Q_OBJECT

public:
    TProdCustomersForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TProdCustomersForm"; }
    QString GetPartnerClassName() override { return QStringLiteral("TProductCustomerItem"); }
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Реализация"); }
};

// ---- value, quantity and price per period ----------------------------------------------------

class TIOCustomersForm : public TIOThreeForm
{
    Q_OBJECT

public:
    TIOCustomersForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    const char *ClassName() const override { return "TIOCustomersForm"; }
    void AfterConstruction() override;

    QAction *miMoveData = nullptr;
    QAction *miRenameCustomer = nullptr;

    TMarkType MarkType() const { return FMarkType; }
    int SelectKind() const { return FSelectKind; }

    // ---- operations introduced, in the class's own order ----
    virtual void SetRootItem(TKvorItem *Row);
    virtual qint16 GetPartnerGroup() { return 0; }
    virtual QString GetPartnerClassName() { return QString(); }
    virtual QString GetChartTitle();
    // The kinds of the header row's value, quantity and price.
    virtual std::array<int, 3> HeaderKinds() { return {0, 1, 2}; }
    // The rows of one partner row: one editable row.
    virtual void AddPartnerRows(TCustomerItem *Row);

    void UpdateItemList();
    void miMoveDataClick();

    // ---- inherited operations answered here ----
    bool HasRootItem() override { return true; }
    bool GetRowsExpandable() override { return false; }
    void RenameCurrentItem() override;
    // The partner rows and the payment terms follow a partner's figure.
    intptr_t ItemChanged(TReflector *R, int AFrom, int ATo) override;
    void CheckMenus(int ACol, int ARow) override;
    void CalcFixedRowHeights() override;
    void DropSelections() override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    // The rows of a partner in the variant's and in its own currency.
    virtual TCustomerReflector *NewOwnRowReflector(TCustomerItem *Row, const QString &Alias);
    virtual TCustomerReflector *NewPartnerRowReflector(TCustomerItem *Row, const QString &Alias);
    void AddCurrencySplit(TCustomerItem *Row, const std::array<int, 3> &Own, const std::array<int, 3> &Partner,
                          const QString &OwnFormat, const QString &PartnerFormat);
    void grItemsRowCanBeMarked(int ARow, bool &CanMark);
    void grItemsRowMarkChanged(int ARow, bool AMarked);

    TMarkType FMarkType = mtANY;
    int FSelectKind = -1;
};

class TIOCustomersSaleForm : public TIOCustomersForm
{
    Q_OBJECT

public:
    TIOCustomersSaleForm(TViewLink *AViewLink, quint16 AViewType,
                         const QString &DesignCaption =
                             QStringLiteral("Планируемая выручка от реализации продукции покупателям"));
    const char *ClassName() const override { return "TIOCustomersSaleForm"; }

    QToolButton *sbCustomPay = nullptr;
    QToolButton *sbExcise = nullptr;

    void sbCustomPayClick();
    void sbExciseClick();

    qint16 GetPartnerGroup() override { return 12000; }
    QString GetChartTitle() override;
    void AddPartnerRows(TCustomerItem *Row) override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Выручка"); }
    void UpdateRowButtons(int ARow) override;

protected:
    void FormCreate() override;
};

// The three-column window that also chooses its partners in the directory.
class TCanNewCustomersForm : public TIOCustomersForm
{
    Q_OBJECT

public:
    TCanNewCustomersForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    const char *ClassName() const override { return "TCanNewCustomersForm"; }

    QToolButton *sbCustomers = nullptr;
    QAction *miCustomers = nullptr;

    virtual TPartnerStatus GetPartnerStatus() { return psCustomer; }
    void sbCustomersClick();
};

class TServiceCustomersForm : public TCanNewCustomersForm
{
    Q_OBJECT

public:
    TServiceCustomersForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TServiceCustomersForm"; }
    QString GetPartnerClassName() override { return QStringLiteral("TServiceCustomerItem"); }
    qint16 GetPartnerGroup() override { return 12000; }
    QString GetChartTitle() override;
    void AddPartnerRows(TCustomerItem *Row) override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Выручка"); }
};

// ---- shared mechanics ------------------------------------------------------------------------

// The rows of a partner row Row in Form. In the variant's currency and scale:
// one editable row of kinds Own (made by MakeOwn). Otherwise three: the name
// alone, the read-only row of kinds Own in the variant's currency named by
// OwnFormat, and the editable row of kinds Partner in the partner's own
// currency (made by MakePartner) named by PartnerFormat.
using TPartnerRowMaker = std::function<TCustomerReflector *(const QString &Alias)>;
void AddPartnerCurrencyRows(TReflexForm *Form, TCustomerItem *Row, const std::array<int, 3> &Own,
                            const std::array<int, 3> &Partner, const QString &OwnFormat, const QString &PartnerFormat,
                            const TPartnerRowMaker &MakeOwn, const TPartnerRowMaker &MakePartner);

// The partners of Root chosen in the customers directory. On OK the rows of
// dropped partners are freed and rows of class ClassName made for new ones
// (orders = the row count at their creation) - or the other way round with
// CreateFirst - the variant is recalculated over 1..range and the other
// windows update. False when the user cancelled.
bool ChoosePartnersOfRow(TPrimaryForm *Form, TKvorItem *Root, TPartnerStatus Status, const QString &ClassName,
                         bool HasNatData, bool CreateFirst = false);
// The partner row of grid row FromRow dragged onto that of ToRow: the two
// swap their orders; the last row stays last.
void MovePartnerRow(TIOGridForm *Form, TKvorItem *Root, qint16 Group, int FromRow, int ToRow);
// The characteristics of Row changed through the link dialog of the
// window's kind. Detail windows of the row close when it lost an option of
// LostCloses; the variant is recalculated when the plan row changed, else
// the grids refresh. True when the dialog was confirmed.
bool ChangePartnerRow(TPrimaryForm *Form, TCustomerItem *Row, TItemOptions LostCloses);
