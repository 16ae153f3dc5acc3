#pragma once
// Reported material rows: one kind of material resources of a fact variant's
// costs family, with what was consumed, bought, sold and left in stock each
// period. Stocks follow from the movements when the variant computes them
// (option "m"); otherwise the user types them and each period's stock is
// checked against the movements. Problems go to the family's error list.

#include "economics/MatResourceItems.h"

class TFactMaterialExpensesItem : public TCustomMatResItem
{
    KVOR_OBJECT_CLASS(TFactMaterialExpensesItem)

public:
    // The fields after the stock (fields 0 to 7 are those of every material row).
    enum TFactField { ffSaleSum = 8, ffSaleNat, ffSalePrice };
    static constexpr int DefaultFieldsCount() { return 11; }

    explicit TFactMaterialExpensesItem(TKvorHostObject *AOwner) : TCustomMatResItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    Currency GetSalePriceValue(int I);
    void SetSalePriceValue(int I, Currency Value);

    // ---- inherited operations answered here ----
    // Files older than format version 5 kept three fields per row.
    int GetDefaultFieldsCount() override;
    bool GetCanEdit(int I, int J) override;
    bool GetCanNatEdit() override { return !EcoFlagSet(efNONATEDIT); }
    void SetSValue(int I, Currency Value) override;
    void SetCValue(int I, Currency Value) override;
    Currency GetSRValue(int I) override;
    Currency GetRestPriceValue(int I) override;
    Currency GetSaleSumValue(int I) override;
    void SetSaleSumValue(int I, Currency Value) override;
    Currency GetSaleNatValue(int I) override;
    void SetSaleNatValue(int I, Currency Value) override;
    // The field the plan rows keep VAT in holds the sales here.
    Currency GetNDSValue(int) override { return Currency(); }
    void SetNDSValue(int, Currency) override {}
    void Evaluate(int FromIndex, int ToIndex) override;
    void CalcPeriodRest(int T) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    bool CanJoinData(TKvorObject *P, bool Exactly) override;
    // Copies the row's values date by date into its union row (converted to
    // the union row's unit; the source stays as it is) and, for rows kept per
    // product, its norms into the union products' links.
    void JoinTo(TJoinStruct *P) override;
    bool IsUserItem() override { return true; }
    bool CanRename() override { return true; }

private:
    void SumEvaluate(int FromIndex, int ToIndex);
    // Field F of period I in 1..Range, asserted with the operation's name.
    Currency CheckedField(int F, int I, const char *Place);
    // The stock at the end of the look-up step ending at I (kinds 287 and 297).
    Currency StepEndStock(int I, bool Quantity);
    void JoinNorms(TFactMaterialExpensesItem *Union, const std::vector<TDateTime> &Dates);
};

// The stock of a reported material row at the end of the look-up step
// ending at I: the stored stock when the stocks are computed automatically
// (Stored), else the stock at the step's start moved by its purchases,
// consumption and sales (kinds 287 and 297).
Currency MaterialStepEndStock(TCustomMatExpensesItem *Row, int I, bool Quantity, bool Stored);
