#pragma once
// The windows of the debts a plan starts with, by partner. For one debt row
// of the debt repayment family (the window's root, given by the window that
// opens it with $B0E1) one grid row per partner debt row: beside the name
// the debt on the plan's first day and what is left of it after the last
// period, then the repayments by period. The header row shows the partners'
// totals; the two footer rows the debt row's own figures and the difference.
//
//   -   TCustomOldDebtsForm   base: the partner choice in the customers
//                             directory, the opening-debt editor, the copy
//                             between rows, reordering, the export
//   58  TDebitorsForm         the debtors of a receivable row
//   59  TCreditorsForm        the creditors of a payable row
//
// The partner choice makes the rows of new partners before it frees those
// of dropped ones, so that a new row's order counts every row there was.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

class QLineEdit;
class QToolButton;

// A partner's debt row: sub-column 0 the debt (kind 73), 1 the row's own
// value (kind 0).
class TDebtsReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TDebtsReflector"; }
    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int) override { return dtCost; }
    bool GetCanEdit(int, int) override { return true; }
    int GetLevel() override { return 1; }
};

// The debt row itself: sub-column 2 and above read the partners' total less
// the row's own value.
class TSumDebtsReflector : public TDebtsReflector
{
public:
    using TDebtsReflector::TDebtsReflector;
    const char *ClassName() const override { return "TSumDebtsReflector"; }
    void GetData(Currency &AData, int I, int J) override;
    int GetLevel() override { return -1; }
    TColor GetColors(int I, int J) override;
};

// A footer line: the debt at the start and the debt left of sub-column
// SubColumn of a debt row, under its own name and in one colour.
class TDebtsFooterReflector : public TSumDebtsReflector
{
public:
    TDebtsFooterReflector(TKvorItem *AItem, TPrimaryForm *AForm, int SubColumn, TColor Color, const QString &Name)
        : TSumDebtsReflector(AItem, AForm, Name), FSubColumn(SubColumn), FColor(Color)
    {
    }
    const char *ClassName() const override { return "TDebtsFooterReflector"; }
    void GetData(Currency &AData, int I, int J) override;
    TTypeEcoData FormatDataType(int J, int I, TPaintMode Mode) override;
    TColor GetColors(int, int) override { return FColor; }

private:
    // Only the two columns beside the name have a value.
    bool HasValue(int I);

    int FSubColumn;
    TColor FColor;
};

class TCustomOldDebtsForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TCustomOldDebtsForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    ~TCustomOldDebtsForm() override;
    const char *ClassName() const override { return "TCustomOldDebtsForm"; }

    // ---- components ----
    QToolButton *sbDebts = nullptr;
    QLineEdit *edStartData = nullptr;
    QAction *miDebts = nullptr;
    QAction *miEditStartData = nullptr;
    QAction *miMoveData = nullptr;

    TKvorItem *RootSt() const { return FRootSt; }
    TPartnerStatus PartnerStatus() { return GetPartnerStatus(); }
    TReflector *FooterReflector(int Index) const;

    // ---- operations introduced, in the class's own order ----
    virtual void SetRootItem(TKvorItem *Row);
    virtual int GetDataIndex() { return 73; }
    // The status of the current row's partner.
    virtual TPartnerStatus GetPartnerStatus();
    // The footer lines of Row's window (called when the root is set).
    virtual void MakeFooterReflectors(TKvorItem *Row) = 0;

    void UpdateItemList();
    void sbDebtsClick();
    void miEditStartDataClick();
    void miMoveDataClick();

    // ---- inherited operations answered here ----
    bool HasRootItem() override { return true; }
    int AddItem(TKvorItem *AItem) override;
    QString GetAliasCaption() override { return StoredCaption(); }
    void FreeRootReflector() override;
    TReflector *GetFooterReflectors(int Index) override { return FooterReflector(Index); }
    bool HasFooter() override { return false; }
    void CheckMenus(int ACol, int ARow) override;
    void CalcFixedRowHeights() override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    int CalcFirstColWidth() override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The root row's header reflector is replaced by one on Row (none for nil).
    void TakeRoot(TKvorItem *Row);
    // The opening debt typed into the editor goes to the current row.
    void ApplyStartData();
    void HideStartData();
    // The date index a fixed or period column shows.
    int ColumnDateIndex(int ACol);

    TKvorRef<TKvorItem> FRootSt;
    TReflector *FFooter[2] = {nullptr, nullptr};
    // The row the editor was opened for.
    TReflector *FStartDataRow = nullptr;
};

class TDebitorsForm : public TCustomOldDebtsForm
{
    Q_OBJECT

public:
    TDebitorsForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TDebitorsForm"; }

    void SetRootItem(TKvorItem *Row) override;
    void MakeFooterReflectors(TKvorItem *Row) override;
    void GetRootItemName(QString &S) override;
};

class TCreditorsForm : public TCustomOldDebtsForm
{
    Q_OBJECT

public:
    TCreditorsForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TCreditorsForm"; }

    void SetRootItem(TKvorItem *Row) override;
    void MakeFooterReflectors(TKvorItem *Row) override;
    void GetRootItemName(QString &S) override;
};

// The sheet names of the debtors window over a receivable row of Ident and
// of the creditors window over a payable row of Ident.
QString DebitorsSheetName(qint16 Ident);
QString CreditorsSheetName(qint16 Ident);
