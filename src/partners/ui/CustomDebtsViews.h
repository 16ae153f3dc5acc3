#pragma once
// The base of the windows of the debts a plan starts with, by period: the
// repayment of opening payables (assets, TCrdReturnForm) and of opening
// receivables (TPayDebtsForm). Beside the name two fixed columns show the
// debt on the plan's first day and what is left of it after the last
// period; the periods hold the repayments. A debt row split by partner shows
// its partners' totals, is drawn red while its opening value and its
// partners' opening debts disagree, and opens the window of its partners.

#include "views/IOPlanEcoForms.h"

class QAction;
class QToolButton;

// A row of a debts window. Sub-column 1 (the two fixed columns) of a payable
// split by partner reads its partners' debt (kind 73); everything else is the
// row's own sum.
class TCrdRetReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TCrdRetReflector"; }

    int ConvertIndex(int J) override;
    TColor GetColors(int I, int J) override;
    // The section re-evaluates after a stored value.
    void SetData(Currency AData, int I, int J) override;
};

class TCustomDebtsForm : public TIOEcoForm
{
    Q_OBJECT

public:
    TCustomDebtsForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    const char *ClassName() const override { return "TCustomDebtsForm"; }

    // ---- components ----
    QToolButton *sbDebts = nullptr;
    QAction *miCopyStr = nullptr;
    QAction *miCopyPeriod = nullptr;

    // ---- operations introduced, in the class's own order ----
    // Lists the window's rows (nothing in the base).
    virtual void FillDebtRows() {}
    virtual void UpdateDebtsButton(int ARow);
    // The window of the partners of a debt row that sbDebts opens.
    virtual quint16 DebtsViewKind() { return 59; }
    virtual void sbDebtsClick();

    // A row for AItem, unless it is deleted, then rows for its children in
    // order; the item's reflector, or null for a deleted item.
    using TIOEcoForm::ItemsToList;
    TReflector *ItemsToList(TKvorItem *AItem);

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    void InitGrid() override;
    void PreparePopupMenu() override;
    void GetFirstColCaption(QString &S) override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

    // ---- menu commands ----
    void miCopyStrClick();
    void miCopyPeriodClick();

protected:
    void FormCreate() override;
    // The row of the current grid row when its item has no children.
    TReflector *CurrentLeafRow();
};

// Captions of the two fixed value columns.
QString DebtAtStartCaption();
QString DebtLeftCaption();

// The export layout of a debts window: the name column, then the
// debt at the start and the debt left as two columns before the periods.
void FillDebtsExportLayout(TExportInfoStruct &Info);
// A row of a debts window exported: its name indented by two blanks a level
// in the row's colour, the debt at the start and the debt left (sub-column
// DebtSubColumn of period 0 and of Range + 1), then the period columns.
void ExportDebtsRow(TPrimaryGridForm *Form, TReflector *R, TExportReflector *ER, int DebtSubColumn);
