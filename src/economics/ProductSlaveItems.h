#pragma once
// The dependent row of a product in an expense row: how much of the expense
// goes into the product, period by period, and, when the variant calculates
// work in progress, how it splits between finished output and work in
// progress (in quantity and in money), with the average cost of the
// product's stock that comes from this expense.

#include "economics/LinkedObjects.h"

class TProductSlaveItem : public TDependentItem
{
    KVOR_OBJECT_CLASS(TProductSlaveItem)

public:
    // Rows of the per-period values.
    enum TDataRow { drNorm, drMoney, drInput, drSpare };
    static constexpr int kFirstAddKind = 130;

    explicit TProductSlaveItem(TKvorHostObject *AOwner) : TProductSlaveItem(AOwner, 4) {}

    // ---- operations introduced, in the class's own order ----
    virtual Currency GetOwnerPrice(int P);
    virtual Currency GetOwnerOpeningPrice();
    virtual int GetAddDataCount() { return 4; }

    double GetDataValue(int Row, int P);
    void SetDataValue(int Row, int P, double Value);
    double GetAddData(int Kind, int P);
    void SetAddData(int Kind, int P, double Value);
    void ClearOwnErrors(int FromIndex, int ToIndex);
    void ClearOwnWarnings(int FromIndex, int ToIndex);
    bool GetNZPByPercent();
    bool GetCalcNorm();
    virtual bool GetNZPCalculation();
    double GetValue(int P, int J);
    void SetValue(double Value, int P, int J);

    // ---- inherited operations answered here ----
    int GetDataCount() override { return 4; }
    bool GetOwnerIsMatRes() override;
    bool GetIsNormByCost() override;
    bool GetNeedCalcData(int P) override;
    void ClearFields() override;
    double CalcRealizeData(int P) override;
    void CalcCurrentCost(int P) override;
    void GetValue(void *AValue, int I, int J) override;
    void SetValue(const void *AValue, int I, int J) override;
    void GetData(Currency &AData, int I, int J) override;
    double GetValueAsDouble(int I, int J) override { return GetValue(I, J); }
    void SetValueAsDouble(int I, int J, double NewValue) override { SetValue(NewValue, I, J); }
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    int AddError(int FormatId, int Period, TFormatArgs Args) override;
    int AddWarning(int FormatId, int Period, TFormatArgs Args) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TProductSlaveItem(TKvorHostObject *AOwner, int ADataCount);
    // The opening work in progress: kind 6 in the row's own measure, 186 in money.
    double OpeningNZP(int Kind);
    TKvorItem *RequireOwnerRow(const char *Place);
    TKvorItem *RequireMasterRow(const char *Place);
    QString PeriodTitle(int P);

private:
    // The split of period P by the product's percent of work in progress:
    // output G and input R in the row's own measure, Earlier the work in
    // progress before them. Answers whether the earlier work in progress of a
    // money row is dropped.
    bool SplitByPercent(int P, bool FirstOpening, double Earlier, double &G, double &R, bool MoneyRow);
    void CalcMoneyRow(int P, double Opening);
    void CalcQuantityRow(int P, double Opening);
    std::vector<double> &AddData();

    std::vector<double> FAddData;   // GetAddDataCount rows of periods 0..Range
};
