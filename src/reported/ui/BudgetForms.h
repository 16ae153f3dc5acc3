#pragma once
// The window of the settlements with the budget (view 79): the payment rows
// and then the receipt rows of the budget family, with the amounts settled
// with the federal, the regional and the municipal budget in three columns
// per period; the total of the three is computed.

#include "views/IOPlanEcoForms.h"

class QAction;

// A budget row: its three columns are the federal, regional and municipal amounts.
class TIOBudgetReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TIOBudgetReflector"; }
    int ConvertIndex(int Idx) override;
};

class TIOFactBudgetForm : public TIOEcoForm
{
    Q_OBJECT

public:
    TIOFactBudgetForm(TViewLink *AViewLink, quint16 AViewType);
    ~TIOFactBudgetForm() override;
    const char *ClassName() const override { return "TIOFactBudgetForm"; }

    // ---- components ----
    QAction *miCopyStr = nullptr;
    QAction *miDelStr = nullptr;
    QAction *miCopyPeriod = nullptr;
    QAction *miDelPeriod = nullptr;

    int AddItem(TKvorItem *AItem) override;
    void GetFixedRowCaption(int ACol, QString &S) override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void InitGrid() override;
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;

private:
    void UpdateRows();
};

// The title of a budget column (0 federal, 1 regional, 2 municipal).
QString BudgetColumnTitle(int SubColumn);
