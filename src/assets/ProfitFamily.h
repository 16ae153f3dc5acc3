#pragma once
// The profit section of a plan (`TProfitFamily`, family 24, priority 75) and
// the global profit list it mirrors (`TGlbProfitFamily`, 10024).
//
// Beside the mirrored rows the section owns three rows that the variant and
// other sections read: the net profit (128, 0), which is the variant's profit
// row, the profit before tax (128, 1) and the tax base for the profit tax
// (128, 2). Only rows of group 64 and the typed losses of past years
// (128, 10) are stored; the other mirrored rows come back from the global
// list.
//
// The profit before tax is the revenue of the variant less its cost of sales
// plus the result of the other income and expenses (22; 48, 0). The cost of
// sales is the cost price of the period less what of it the products made
// keep in their stocks and work in progress: the increase of those at cost
// over the period (a decrease adds the cost of the stock sold); the tax base
// is that profit (shown as the base by calculation, 128, 3), less, for the
// unified agricultural tax, the costs of fixed assets written off by that
// tax's schedule net of those an early sale restores (128, 9) and the losses
// of past years typed by the user (128, 10); the net profit is the profit
// before tax less the taxes paid from profit (23; 64, 0). The section evaluates after the sections those
// rows come from, and runs `ProfitTaxEvaluate` for each period: it computes
// the tax base accumulated from the start of the year, the profit tax (or,
// for an agricultural enterprise that pays the unified agricultural tax, that
// tax in the periods closing June and December), the amount falling due in
// the period and, last, the net profit. The payment terms of the two taxes
// are evaluated again afterwards, since their section comes earlier.

#include "assets/GlobalListFamilies.h"

#include <memory>

class TOneDataEcoItem;
class TOneDataItem;

inline constexpr qint16 kProfitFamilyNo = 24;

class TGlbProfitFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TGlbProfitFamily)

public:
    explicit TGlbProfitFamily(TKvorHostObject *AOwner);
    // The list keeps no values by period.
    int GetRange() override { return 0; }
};

class TProfitFamily : public TByGlbFamily
{
    KVOR_OBJECT_CLASS(TProfitFamily)

public:
    explicit TProfitFamily(TKvorHostObject *AOwner);
    ~TProfitFamily() override;

    // An operation of the section that runs for one period.
    using TPeriodOperation = void (TProfitFamily::*)(int I);
    // The operation of that name; null for a name the class does not publish.
    static TPeriodOperation MethodAddress(const QString &Name);

    // ---- operations introduced, in the class's own order ----
    void ProfitTaxEvaluate(int I);
    // The rows `ProfitTaxEvaluate` writes besides its own: the total of the
    // taxes paid from profit, the profit tax (its rate is data kind 95), the
    // row evaluated last and the unified agricultural tax.
    void BindProfitTaxRows(TKvorItem *CTotal, TKvorItem *ProfitTax, TKvorItem *ProfitTaxSum, TKvorItem *AgroTax);
    void SetAgroECXN(bool Value) { FAgroECXN = Value; }

    TOneDataEcoItem *Profit() const { return FProfit; }
    TOneDataEcoItem *ValProfit() const { return FValProfit; }
    TOneDataItem *NalProfit() const { return FNalProfit; }
    TKvorItem *CalcNalProfit() const { return FCalcNalProfit; }
    TKvorItem *SumNalProfit() const { return FSumNalProfit; }
    TKvorItem *SumProfitTax() const { return FSumProfitTax; }

    // ---- inherited operations answered here ----
    TKvorObject *DoGetProfitItem() override;
    void LoadTailFromStream(TStream &Stream) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    // The profit follows the sections it adds up whenever the variant is evaluated.
    bool NeedsEvaluateInInput() override { return true; }
    bool NeedStoreChild(TKvorObject *AChild) override;
    void Parse() override;

protected:
    TKvorItem *StoredRow(qint16 Group, qint16 Ident) override;

private:
    // Links the profit rows to the rows of other sections they add up, and
    // binds the tax rows of the taxes section.
    void LinkProfitRows();
    void ReleaseLinkedRows();
    // The cost price of period I less the increase of the stocks of products
    // and work in progress at cost.
    Currency CostOfSales(int I);
    // What the year of period I has recorded as profit tax due before it.
    Currency TaxDueEarlierInYear(int I);

    TOneDataEcoItem *FProfit = nullptr;
    TOneDataEcoItem *FValProfit = nullptr;
    TKvorItem *FCalcNalProfit = nullptr;
    TOneDataItem *FNalProfit = nullptr;
    TKvorItem *FSumNalProfit = nullptr;
    TKvorItem *FSumProfitTax = nullptr;
    TKvorItem *FCTotal = nullptr;
    TKvorItem *FProfitTax = nullptr;
    TKvorItem *FProfitTaxSum = nullptr;
    TKvorItem *FAgroTax = nullptr;
    bool FAgroECXN = false;
    // The child of the profit before tax that is subtracted: the cost of sales.
    TKvorItem *FCostOfSales = nullptr;
    // The product total of a plan that makes products, whose stocks and work
    // in progress take their part of the cost price; null in other plans.
    TKvorItem *FProducts = nullptr;
    // The goods total of a trade plan: the goods lost in storage are charged
    // with the cost of sales.
    TKvorItem *FGoods = nullptr;
    // Files before version 11 kept a row (128, 4) of another class: its values are read here and dropped.
    std::unique_ptr<TOneDataEcoItem> FOldRow;
};
