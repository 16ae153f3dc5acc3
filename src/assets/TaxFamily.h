#pragma once
// The taxes section of a plan (`TTaxFamily`, family 23, priority 63) and the
// global tax list it takes its standard rows from (`TGlbTaxesFamily`, 10023).
//
// Besides its rows the section keeps internal totals that other sections and
// the taxes window read and that are never stored: the taxes in the cost of
// ordinary activities (6, 35), in other expenses (48, 35), paid from profit
// (64, 0), the VAT base from sales (2048, 0) and the property tax base (0, 9).
// Parsing links the rows to the rows of other sections they tax and brings
// older variants to the present set of rows; evaluation runs the totals,
// the VAT sub-rows and the sums the purchase and sales sides give (0, 23) and
// (0, 24).

#include "core/FamilyEvaluation.h"
#include "core/Families.h"
#include "core/KvorTypes.h"

#include <memory>

class TTaxesItem;
class TOneDataItem;
class TOneDataEcoItem;
class TStorageItem;

class TGlbTaxesFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TGlbTaxesFamily)

public:
    explicit TGlbTaxesFamily(TKvorHostObject *AOwner);
    // The list keeps no values by period: its rows are stored without them.
    int GetRange() override { return 0; }
};

class TTaxFamily : public TTreeFamily, public TReadByEarlierFamily
{
    KVOR_OBJECT_CLASS(TTaxFamily)

public:
    explicit TTaxFamily(TKvorHostObject *AOwner);
    ~TTaxFamily() override;

    TTaxesItem *SumNDS() const { return FSumNDS; }
    TOneDataItem *CostTax() const { return FCostTax.get(); }
    TOneDataEcoItem *FinTax() const { return FFinTax.get(); }
    TOneDataEcoItem *CTotal() const { return FCTotal.get(); }
    TStorageItem *NDSBase() const { return FNDSBase.get(); }
    TStorageItem *PropertyTaxBase() const { return FPropertyTaxBase.get(); }

    // Adds the rows of the global tax list that match (Group, Ident; -1 any)
    // and Flags (any of them; empty: all) and are not here yet, up to and
    // including the row whose ident is Ident.
    void AddStdTaxItems(qint16 Group, qint16 Ident, const TEcoFlags &Flags);
    void InitialParse();

    // ---- inherited operations answered here ----
    int DoGetCurrentFactor() override { return FCurrentFactor; }
    void DoSetCurrentFactor(int Value) override;
    void SetPropertyTaxInMainCost(bool Value) override;
    void SetLandTaxInMainCost(bool Value) override;
    bool GetIsDependOnCalcType() override { return true; }
    void LoadTailFromStream(TStream &Stream) override;
    void Reorder(int &Index) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    // The costs read the taxes charged to them and the rates of the
    // insurance contributions: a change here is evaluated from the costs on.
    qint16 GetEarlyReaderFamilyNo() override { return qint16(GetExpensesFamilyNo(GetEntType())); }
    // The rate of the contributions total that the payroll reads in the
    // periods of 2010 to 2014, worked out from the funds' rates typed.
    void EvaluateForEarlyReader(int FromIndex, int ToIndex) override;
    void ChangedTimeRange(int nMonths) override;
    bool NeedTimeRangeChanged() override { return true; }
    void CloneItems(TFamily *Dest) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void Parse() override;

private:
    // The internal totals let go of the rows below them (before the rows are
    // linked again or freed).
    void ReleaseTotals();

    // A required row of the section; a variant without it cannot be opened.
    TKvorItem *Required(qint16 AGroupNo, qint16 AIdentNo);
    TKvorItem *Required(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo);
    TKvorItem *NewStdRow(const QString &AClassName, TKvorItem *Source);
    void FreeRow(qint16 AGroupNo, qint16 AIdentNo);
    // Moves (48, Ident) under the cost-price total at Position or under the other expenses.
    void MoveTaxRow(qint16 Ident, bool InCostPrice, int Position);
    void MakeInternalRows();

    int FCurrentFactor = 0;
    TTaxesItem *FSumNDS = nullptr;
    std::unique_ptr<TOneDataItem> FCostTax;
    std::unique_ptr<TOneDataEcoItem> FFinTax;
    std::unique_ptr<TOneDataEcoItem> FCTotal;
    std::unique_ptr<TStorageItem> FNDSBase;
    std::unique_ptr<TStorageItem> FPropertyTaxBase;
    TKvorItem *FTotalSalary = nullptr;
    bool FRatesNeeded = false;
};

// Gives a taxes section of a new template the rows of the global tax list,
// but those of the unified agricultural tax. Other families and a section
// that has rows are left alone.
void FillTaxFamilyRows(TFamily *Family);
