#pragma once
// The window "Дополнительные данные" (view 38): the two rates the user
// enters by period (rows 1 and 2 of the service family) and, in plans of
// production, the oil extraction tax rate (row 21). An edit of a rate
// recalculates the variant from the loan servicing (rates up to ident 20) or
// from the expense section (the others) and refreshes the windows.

#include "views/IOPlanEcoForms.h"

class QToolButton;

// A row of the rates window: a percentage, or an amount for the oil tax rate,
// shown and stored as it is (no display scale).
class TRateReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TRateReflector"; }

    TTypeEcoData DataType(int J) override;
    void GetData(Currency &AData, int I, int J) override;
    // Rows from ident 21 on feed the expense section: a changed value marks it modified.
    void SetData(Currency AData, int I, int J) override;
    QString FormatDataForEditor(Currency C, int I, int J) override;
};

class TfmRatesForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TfmRatesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmRatesForm"; }

    // The import from a directory of the economic environment: hidden, does nothing.
    QToolButton *buImport = nullptr;

    // Removes every row and adds the rows of the rates the window shows.
    void RefillRows();

    int AddItem(TKvorItem *AItem) override;
    qint16 AskFamilyNo(TReflector *R) override;
    intptr_t ItemChanged(TReflector *R, int AFrom, int ATo) override;
    void AfterConstruction() override;

protected:
    void FormCreate() override;
};
