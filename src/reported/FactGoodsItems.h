#pragma once
// The reported goods row of a trade fact variant: one kind of goods (or a
// group of kinds) with its sales, the purchase cost of the goods sold, the
// stock at the end of each period and the losses. The stock is the one
// before moved by the purchases, sales and losses of the period; variant
// option 112 keeps it computed, else it is typed and recomputed only where
// an evaluation reaches the last period.
//
// A setter given the value already stored does nothing; an edit from outside
// (the row was not updating and the variant is not being read) re-derives
// the price of what was edited. Money before the denomination is read in
// thousands.

#include "partners/GoodsItems.h"

class TFactGoodsItem : public TCustomGoodsItem
{
    KVOR_OBJECT_CLASS(TFactGoodsItem)

public:
    explicit TFactGoodsItem(TKvorHostObject *AOwner) : TCustomGoodsItem(AOwner) {}

    // ---- operations introduced, in the class's own order ----
    bool NeedRestAutoCalc();
    // Recomputes the stock of periods T0..T2 (T0 at least 1) as the stock
    // window's command asks it, also while the option is off.
    void RecalcGoodsRest(int T0, int T2);

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void Init(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void JoinTo(TJoinStruct *P) override;
    void SetSValue(int I, Currency Value) override;
    void RecalcByNValue(int I, Currency N) override;
    void RecalcByCValue(int I, Currency C) override;
    Currency GetSRValue(int I) override;
    Currency GetCRValue(int I) override;
    void SetSumEvaluator(bool Enable) override;
    void SetBSValue(int I, Currency Value) override;
    void SetBCValue(int I, Currency Value) override;
    void SetGRValue(int I, Currency Value) override;
    Currency GetGoodsSumValue(int I) override;

protected:
    // Captions of report rows (info code 2) by the kind of a sale or purchase table.
    bool PlanCaption(int I, int J, QString &Caption) override;

private:
    static void FactOneGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    static void FactGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    static void TotalFactGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    static void EvaluateGroup(TKvorItem *Item, int FromIndex, int ToIndex, bool Quantities);
    // An edit from outside: not inside an update and not while reading.
    bool EditFromOutside() { return !Updating() && !GetLoading(); }

    bool FRecalc = false;
};
