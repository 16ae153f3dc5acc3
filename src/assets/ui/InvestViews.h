#pragma once
// The investment windows (family 26 with the fixed-asset rows of family 25):
//
// - "Планирование приобретения основных средств и НА" (view 28): the planned
//   acquisitions with their costs by period and the period in which each is
//   put into service, chosen in a list over the date cell;
// - " Незавершенные капвложения на начало планирования" (view 93): the
//   unfinished investments at the start with their cost and in-service period;
// - ". Ввозные таможенные платежи" (view 49): the import customs payments of
//   one supplier of an acquisition.
//
// A changed in-service period moves values in every later period: the
// variant is recalculated from the investments to its last period.

#include "assets/ui/FundsViews.h"
#include "core/ExportManagers.h"
#include "core/KvorRefs.h"
#include "economics/ui/PayForms.h"

class QComboBox;
class TCustomInvestItem;

// The investment row of a fixed-asset row, found the first time it is needed.
class TInvestReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TInvestReflector"; }

    TCustomInvestItem *InvestSt();
    int IDate();
    void SetIDate(int Value);

    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    bool GetCanEdit(int I, int J) override;
    bool GetNoEdit() override;
    int GetLevel() override;
    bool CanBeExpanded() override;
    void Paint(QPainter *Canvas, const QRect &Rect, int I, int J) override;

private:
    bool NeedsInvest();
    // The investment row, which goes when its acquisition is deleted: the
    // row then has no investment and takes nothing.
    TKvorRef<TCustomInvestItem> FInvestSt;
    bool FLooked = false;
};

class TOldInvestReflector : public TReflector
{
public:
    using TReflector::TReflector;
    const char *ClassName() const override { return "TOldInvestReflector"; }

    TCustomInvestItem *InvestSt();
    int IDate();
    void SetIDate(int Value);

    int ConvertIndex(int) override { return 12; }
    TTypeEcoData DataType(int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetNoEdit() override;
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override;
    bool CanBeExpanded() override;
    TColor GetColors(int I, int J) override;
    void Paint(QPainter *Canvas, const QRect &Rect, int I, int J) override;

private:
    TKvorRef<TCustomInvestItem> FInvestSt; // as TInvestReflector's
    bool FLooked = false;
};

// The list of in-service periods laid over a date cell: Enter or leaving it
// applies the choice, Escape keeps the date.
class TDateListOverlay : public QObject
{
    Q_OBJECT

public:
    TDateListOverlay(QWidget *Grid, std::function<void(int)> Apply);
    QComboBox *Combo() const { return FCombo; }
    void Fill(TKvorObject *Project);
    // Shows the list over Rect with Index chosen and gives it the focus.
    void Open(const QRect &Rect, int Index);
    void Hide();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Leave();
    QWidget *FGrid = nullptr;
    QComboBox *FCombo = nullptr;
    std::function<void(int)> FApply;
    int FStart = -1;
    bool FApplyOnExit = false;
};

class TInvestForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TInvestForm(TViewLink *AViewLink, quint16 AViewType);
    ~TInvestForm() override;
    const char *ClassName() const override { return "TInvestForm"; }
    void AfterConstruction() override;

    QAction *miDate = nullptr;
    QAction *miRename = nullptr;
    QAction *miInsert = nullptr;
    QAction *miDelete = nullptr;
    QAction *miGroupInsert = nullptr;
    QToolButton *sbSuppliers = nullptr;
    TDateListOverlay *cbDate = nullptr;

    int AddItem(TKvorItem *AItem) override;
    void InitFooter() override;
    void GetFixedRowCaption(int AIndex, QString &S) override;
    TReflector *GetFooterReflectors(int AIndex) override;
    void ItemsToList(TKvorItem *AItem, quint32 ExclueFlags) override;
    int CalcFirstColWidth() override;
    void CalcFixedRowHeights() override;
    int GetRecalcStopIndex(int) override;
    // The rows are fixed assets, but what is typed in them are the costs of
    // their investment rows, which the fixed assets read: an edit is
    // evaluated from the investments.
    qint16 EditedFamilyNo(TReflector *) override { return FamilyNo(); }
    void RenameCurrentItem() override;
    void DeleteCurrentItem() override;
    void CreateRootReflector() override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    void CheckMenus(int ACol, int ARow) override;
    // After a typed cost: the date command follows the costs the row now has.
    void GoToEditCell(int ACol, int ARow) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *Source, TExportReflector *Target) override;
    QString XLCaption() override { return QStringLiteral("Приобретение основных средств"); }
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    // Either cost column over the periods, or both of the one marked row.
    int GetGraphicColumn(TReflector *R, int ARow, bool AFooter) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    void miChangeGraphicFactorClick();

    void miDateClick();
    void miDelStrClick();
    void InsertInvestRow(bool AGroup);
    void sbSuppliersClick();
    void grItemsRowMoved(TQivCustomGrid *Sender, int FromIndex, int ToIndex);

protected:
    void FormCreate() override;

private:
    void UpdateItemList();
    void ApplyDate(int Index);
    bool IsTotalReflector(TReflector *R);
    TKvorRef<TKvorItem> FRootSt;
};

class TIOOldInvestForm : public TIOFundsForm
{
    Q_OBJECT

public:
    TIOOldInvestForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOOldInvestForm"; }

    TDateListOverlay *cbDate = nullptr;

    int AddItem(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    void GetTestString(QString &S) override { S = QStringLiteral("  Первоначальная  "); }
    // As in the acquisitions window: the cost typed in a fixed asset's row is
    // that of its investment row, which the fixed assets read.
    qint16 EditedFamilyNo(TReflector *) override { return FamilyNo(); }
    quint32 GetFundsKindFlag() override { return 0x40000; }
    void GetFundsClassName(QString &Name) override { Name = QStringLiteral("TNewFundsItem"); }
    QString XLCaption() override { return QStringLiteral("Незавершен_капвложения_начало"); }
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *Source, TExportReflector *Target) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void ListRows() override;
    // The selected cells as text: the date column by its period caption.
    void CopySelection(QObject *Sender) override;

    // Opens the date list over the date cell of ARow when its row has a cost.
    void OpenDateList(int ARow);

protected:
    void FormCreate() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ListChildren(TKvorItem *Item);
    void ApplyDate(int Index);
    int FDateRow = -1;
};

class TInvestCustomPayForm : public TfmSumPay
{
    Q_OBJECT

public:
    TInvestCustomPayForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TInvestCustomPayForm"; }

    void UpdateItemList();
    void SetRootItem(TKvorItem *Row) override;
    void GetRootItemName(QString &S) override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Тамож.платежи"); }
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void CheckMenus(int ACol, int ARow) override;

protected:
    void FormCreate() override;
};

// The export manager of the investment windows: in a document the name column
// takes 55 and the date column 25; on a sheet the name and date columns run
// through the header, body and footer rows, the dates centred.
class TInvestExportManager : public TSheetExportManager
{
public:
    explicit TInvestExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TInvestExportManager"; }

    int XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect) override;
};
