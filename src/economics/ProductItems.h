#pragma once
// Product rows: what is produced and sold of each kind of product, period by
// period, the stock that remains and what the production costs.
// `TCustomProductItem` fixes the values of a product (revenue S, quantity
// sold N, price C, quantity produced PN, stock Q, cost of production PS,
// stock value QS), the stock arithmetic and the summing of group rows;
// `TProductItem` adds the cost table and the costing of reported products
// from the dependent rows that expense rows keep for it.

#include "core/ClassCasts.h"
#include "core/KvorTypes.h"
#include "economics/GainItems.h"

#include <bit>
#include <vector>

class TCustomProductItem : public TNewGainItem
{
    KVOR_OBJECT_CLASS(TCustomProductItem)

public:
    static constexpr int DefaultFieldsCount() { return 7; }
    static constexpr int kQField = 4;
    static constexpr int kQSField = 6;

    explicit TCustomProductItem(TKvorHostObject *AOwner) : TCustomProductItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual int GetPNDataIndex() { return 3; }
    virtual int GetPSDataIndex() { return 5; }
    virtual void SetPNValue(int, Currency) {}
    virtual Currency GetKind8Value(int) { return Currency(); }
    virtual void SetKind8Value(int, Currency) {}
    virtual void SetPSValue(int P, Currency Value);
    virtual Currency GetQValue(int P);
    virtual void SetQValue(int, Currency) {}
    virtual Currency GetQSValue(int P);
    virtual void SetQSValue(int P, Currency Value);
    virtual Currency GetQPValue(int) { return Currency(); }
    virtual void SetQPValue(int, Currency) {}
    virtual double GetRSValue(int) { return 0.0; }
    virtual void SetRSValue(int, double) {}
    virtual Currency GetPCValue(int P);
    virtual void SetPCValue(int, Currency) {}
    virtual Currency GetNZPValue(int) { return Currency(); }
    virtual void SetNZPValue(int, Currency) {}
    virtual Currency GetExciseValue(int) { return Currency(); }
    virtual void SetExciseValue(int, Currency) {}
    virtual Currency GetKind13Value(int) { return Currency(); }
    virtual void SetKind13Value(int, Currency) {}
    virtual bool GetHasSemiFinishedProduct() { return false; }
    // Work in progress is calculated for the product (the plan product row answers).
    virtual bool GetNZPCalculation() { return false; }
    virtual TNZPMethod GetNZPMethod() { return nzpNONE; }
    // How the norms of a semi-finished product's consumers are given.
    virtual TVarExpenses GetNormMethod() { return veNONE; }
    virtual Currency GetSemiProductData(int P, int Kind);
    virtual void CalcDirectCostProduct(int I);
    virtual void CalcCostProduct(int I);
    virtual void CalcCostOneRealize(int I, double Rate);
    virtual void CalcDirectCostRealize(int FromIndex, int ToIndex);
    virtual void CalcOneDirectCost(int) {}
    virtual void CalcRealizeCost(TKvorItem *AItem, int T, Currency &AData);
    virtual void SemiFinishedProductEvaluate(int) {}
    // Plans always compute stocks; fact variants only when the variant says so.
    virtual bool NeedRestAutoCalc();
    // Q[t] := Q[t-1] + PN[t] - N[t] for FromIndex (at least 1) to ToIndex.
    virtual void RecalcProductRest(int FromIndex, int ToIndex);

    Currency GetPNValue(int P);
    Currency GetPSValue(int P);
    bool GetIsSemiFinishedProduct() { return EcoFlagSet(efSEMIPRODUCT); }
    Currency GetIntegralPNValue(int T1, int T2);
    Currency GetStepPNValue(int T);
    // Volume index of the production of period I against period J, x10000.
    Currency GetProductionIndex(int I, int J);

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void Init(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void SetSumEvaluator(bool Enable) override;

protected:
    TCustomProductItem(TKvorHostObject *AOwner, int AFieldsCount) : TNewGainItem(AOwner, AFieldsCount) {}

    bool IsLeaf() { return GetCount() == 0; }
    // The stock and work in progress at cost of period I less those of the
    // start of planning, of the products below a group.
    Currency StockChange(int I);
    // The children that are product rows (others skipped).
    template <class F>
    void ForEachProduct(F &&Visit)
    {
        thread_local TClassCast<TCustomProductItem> asProduct;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = asProduct(GetItems(i)))
                Visit(child);
    }
    // The stock of period P stored as it is (no setter, no notice).
    void StoreQ(int P, Currency Value) { StoreMatrixValue(P, kQField, Value); }
    // The title of period P in case ACase with its year, as problems name periods.
    QString PeriodTitle(int P, qint16 ACase);

private:
    friend void ProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    friend void PlanProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    friend void TotalProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    friend void ProdCustomersEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    Currency StepEndRest(int P);
};

// The cost table of a product row: one 8-byte cell per cost kind (151 on)
// and period, money for most kinds and a plain number for the product's
// share in the indirect costs (152) and the cost of one sold unit (153).
// It is computed by every costing pass and never stored. A period's cells lie
// side by side: costing works period after period, reading and putting back
// every kind of the period at once.
class TProductCostTable
{
public:
    static constexpr int kFirstKind = 151;

    bool IsEmpty() const { return FCells.empty(); }
    void Reset(int Kinds, int Columns);
    bool Has(int Kind) const { return Kind >= kFirstKind && Kind - kFirstKind < FKinds; }
    Currency Cost(int Kind, int P, const char *Place) const { return Currency::FromRaw(Cell(Kind, P, Place)); }
    void SetCost(int Kind, int P, Currency Value, const char *Place) { Cell(Kind, P, Place) = Value.Raw(); }
    double Rate(int Kind, int P, const char *Place) const { return std::bit_cast<double>(Cell(Kind, P, Place)); }
    void SetRate(int Kind, int P, double Value, const char *Place)
    {
        Cell(Kind, P, Place) = std::bit_cast<qint64>(Value);
    }
    // The kinds held, kFirstKind on.
    int Kinds() const { return FKinds; }
    // The cells of every kind held in period P, kind after kind: written
    // from Values, or read into them.
    void SetPeriodCells(int P, const qint64 *Values, const char *Place);
    void PeriodCells(int P, qint64 *Values, const char *Place) const;
    // The cells of period P, kind after kind (Kinds() of them).
    const qint64 *PeriodAt(int P, const char *Place) const;

private:
    qint64 &Cell(int Kind, int P, const char *Place);
    const qint64 &Cell(int Kind, int P, const char *Place) const;

    int FKinds = 0;
    int FColumns = 0;
    std::vector<qint64> FCells;
};

class TProductItem : public TCustomProductItem
{
    KVOR_OBJECT_CLASS(TProductItem)

public:
    explicit TProductItem(TKvorHostObject *AOwner) : TProductItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual int GetCostDataCount() { return 13; }
    // Compares the stock of period P with production and sales; problems go
    // to the family's error list (cleared for P first).
    virtual void CheckProductRest(int P);

    Currency GetCostData(int Kind, int P);
    void SetCostData(int Kind, int P, Currency Value);
    double GetRateData(int Kind, int P);
    void SetRateData(int Kind, int P, double Value);

    // ---- inherited operations answered here ----
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void GetData(Currency &AData, int I, int J) override;
    void GetValue(void *AValue, int I, int J) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void DoSetModified(bool Value) override;
    void Insert(int Idx, TKvorObject *AItem) override;
    void SetDeleted(bool Value) override;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    void RecalcByNValue(int I, Currency N) override;
    void SetNValue(int I, Currency Value) override;
    void CalcIndirectRate(TIndirectCostsMetod AMetod, int I) override;
    using TNewGainItem::CalcIndirectRate;
    void SetPNValue(int P, Currency Value) override;
    void SetQValue(int P, Currency Value) override;
    double GetRSValue(int P) override;
    void SetRSValue(int P, double Value) override;
    void CalcDirectCostProduct(int I) override;
    void CalcCostProduct(int I) override;

protected:
    TProductItem(TKvorHostObject *AOwner, int AFieldsCount);

    // The table, made on first use from GetCostDataCount (a subclass's count
    // is known only once it is constructed).
    TProductCostTable &Costs();
    // The cost of this product from one expense row in period I.
    Currency GetExpenseCost(TKvorItem *J, int I);
    Currency CostFromExpenseRow(TKvorItem *J, int I);

private:
    TProductCostTable FCosts;
};

// Group rows summed by value and quantity: S, N and PN summed, C := S / N,
// the stock summed up to the end of the range.
void ProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
