#pragma once
// The economic row: the base of every revenue, product, cost, expense,
// material and tax row of plan and fact variants. Per period it keeps a sum S,
// a natural value N and a price C, keeps them consistent when one of them is
// edited, and answers the data kinds and info codes grids, exports and other
// rows ask for.
//
// Editing one value re-derives the other two by the family's current factor
// (0 sum, 1 quantity, 2 price) only for an edit from outside: a row already
// inside an update (an evaluation, another setter) or a variant being read
// only stores. The rule lives in one place, StoreAndRederive.

#include "core/DescItems.h"
#include "economics/CostingPasses.h"

class TCustomEcoItem : public THeaderItem
{
    KVOR_OBJECT_CLASS(TCustomEcoItem)

public:
    static constexpr int DefaultFieldsCount() { return 3; }
    explicit TCustomEcoItem(TKvorHostObject *AOwner) : TCustomEcoItem(AOwner, DefaultFieldsCount()) {}

    using TKvorItem::EcoFlagSet;
    using TKvorItem::SetEcoFlags;
    using TKvorItem::SetFlags;
    using TKvorObject::GetDataEx;

    // ---- operations introduced, in the class's own order ----
    virtual bool GetCanNatEdit() { return !EcoFlagSet(efNONATEDIT); }
    virtual bool GetNatIsCost() { return !EcoFlagSet(efHASNATDATA) || HasImport(); }
    virtual void RecalcBySValue(int I, Currency S);
    virtual void RecalcByNValue(int I, Currency N);
    virtual void RecalcByCValue(int I, Currency C);
    virtual Currency GetNValue(int I);
    virtual void SetNValue(int I, Currency Value);
    virtual Currency GetCValue(int I);
    virtual void SetCValue(int I, Currency Value);
    virtual Currency GetSRValue(int I) { return GetSValue(I); }
    virtual Currency GetNRValue(int I) { return GetNValue(I); }
    virtual Currency GetCRValue(int I);
    virtual Currency GetNLValue(int T);
    virtual Currency GetCLValue(int T);
    virtual Currency GetIntegralSRValue(int T1, int T2);
    virtual Currency GetIntegralNRValue(int T1, int T2);
    virtual Currency GetIntegralCRValue(int T1, int T2);
    virtual Currency GetStepSValue(TKvorObject *P, int T);
    virtual Currency GetStepNValue(TKvorObject *P, int T);
    virtual Currency GetStepCValue(TKvorObject *P, int T);
    virtual void SetSumEvaluator(bool Enable);
    virtual Currency GetIntegralNValue(int T1, int T2);

    bool BelongsTo(quint16 Mask);
    // What this class's GetSValue and GetNValue answer for the periods
    // From..To, into S[t - From] and N[t - From]: the range is looked up once.
    void OwnSNValues(int From, int To, Currency *S, Currency *N);
    Currency GetIntegralCValue(int T1, int T2);
    Currency GetSumUnitSValue(int T1, int T2);
    Currency GetSumUnitNValue(int T1, int T2);
    Currency GetSumUnitCValue(int T1, int T2);
    // Indices (x10000) and factors of a period against a base period.
    Currency GetSIndices(int CurrentPeriod, int BasePeriod);
    Currency GetNIndices(int CurrentPeriod, int BasePeriod);
    Currency GetCIndices(int CurrentPeriod, int BasePeriod);
    Currency GetCIndex(int CurrentPeriod, int BasePeriod);
    Currency GetSFactor(int CurrentPeriod, int BasePeriod);
    Currency GetNFactor(int CurrentPeriod, int BasePeriod);
    Currency GetCFactor(int CurrentPeriod, int BasePeriod);
    // Falls back to the revenue method when the rows the variant's cost-sharing
    // method relies on changed so that it can no longer be used.
    void ChangingInTotal(int AIdent);

    // ---- inherited operations answered here ----
    Currency GetSValue(int I) override;
    void SetSValue(int I, Currency Value) override;
    Currency GetSLValue(int T) override;
    bool GetHasNatData() override { return EcoFlagSet(efHASNATDATA); }
    bool CanNatSum() override { return EcoFlagSet(efHASNATDATA); }
    bool IsSystemItem() override { return GetIdentNo() < 256; }
    bool GetCanBeDeleted() override;
    bool GetNoEdit() override;
    int GetLevel() override;
    bool CanBeParent() override;
    bool CanBeExpanded() override;
    QString GetCharCode() override { return FItemCode; }
    void SetCharCode(const QString &Value) override { FItemCode = Value; }
    // The flag word is never replaced whole: flags change through SetFlags and SetEcoFlags.
    void SetFlags(quint32 Value) override;
    void SetEcoFlags(const TEcoFlags &Value, bool Enable) override;
    void SetEcoFlags(const TEcoFlags &Value) override;
    void SetDeleted(bool Value) override;
    void SetUnitCode(int Value) override;
    TCalcTypeMode DoGetCalcTypeMode() override;
    TPlanFactModes DoGetPlanFactMode() override;
    TTypeEcoData GetDataType(int J, int I) override;
    bool GetCanEdit(int I, int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode) override;
    Currency GetPeriodData(int Idx, int S, int E, void *Sender) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    Currency GetSumPlus(int BaseIndex, int CurrentIndex) override;
    Currency GetSumMinus(int BaseIndex, int CurrentIndex) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    bool CanJoinData(TKvorObject *P, bool Exactly) override;
    void Init(void *P) override;
    void Insert(int Idx, TKvorObject *AItem) override;
    void Delete(int Idx) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TCustomEcoItem(TKvorHostObject *AOwner, int AFieldsCount) : THeaderItem(AOwner, AFieldsCount) {}

    // The three setters: stores Value in field F of period I and, for an edit
    // from outside (the row was not updating and the variant is not being
    // read) that Rederive allows, calls Recalc inside the same update.
    template <class Recalc>
    void StoreAndRederive(int I, int F, Currency Value, bool Rederive, Recalc &&Recalculate);
    // The look-up step ending at T: its first period (at least 1).
    int StepStart(int T);
    // T1 of the year-to-date kinds 400..402.
    int YearStart(int I);
    // The children of this row as eco rows (others skipped).
    template <class F>
    void ForEachEcoChild(F &&Visit);

    // The range, looked up once for a costing pass (no range changes while
    // one runs) and each time outside one: costing reads the row's figures
    // per link and period, and each look-up travels up the row's owners.
    int PassRange()
    {
        if (const int *kept = FPassRange.Kept()) [[likely]]
            return *kept;
        return LookUpPassRange();
    }

    QString FItemCode;

private:
    int LookUpPassRange();

    TPassKept<int> FPassRange;
    // The sales and their quantity of period I, the row's range known.
    Currency SalesAt(int I, int Range) const { return I >= 0 && I <= Range ? MatrixValue(I, 0) : Currency(); }
    Currency QuantityAt(int I, int Range) const { return I >= 1 && I <= Range ? MatrixValue(I, 1) : Currency(); }
};

template <class F>
void TCustomEcoItem::ForEachEcoChild(F &&Visit)
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomEcoItem *>(GetItems(i)))
            Visit(child);
}

// The plan variant of the row: group-2 rows count for the product range as a whole.
class TPlanEcoItem : public TCustomEcoItem
{
    KVOR_OBJECT_CLASS(TPlanEcoItem)

public:
    explicit TPlanEcoItem(TKvorHostObject *AOwner) : TCustomEcoItem(AOwner, DefaultFieldsCount()) {}
    TVarExpenses DoGetInTotal() override;

protected:
    TPlanEcoItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomEcoItem(AOwner, AFieldsCount) {}
};

// The question of an info code about another row (the cost of a product
// from one expense row, the indirect cost of an expense row for one
// product): the row goes in, the answer (fixed point) comes back.
struct TRowInfoQuery {
    TKvorItem *Row = nullptr;
    Currency Value;
};
// Data kind J of Item in period I; 0 without an item.
Currency ItemData(TKvorObject *Item, int I, int J);
// Target's answer to Code about Row in period I; 0 when Target gives none.
Currency AskRowInfo(TKvorObject *Target, quint16 Code, TKvorItem *Row, int I);
// The same for the codes answered in plain money units (a unit cost, a
// link's share of a component).
struct TRowInfoDouble {
    TKvorItem *Row = nullptr;
    double Value = 0.0;
};
double AskRowDouble(TKvorObject *Target, quint16 Code, TKvorItem *Row, int I);

// ---- evaluation callbacks ------------------------------------------------------------
// N := the import row's S; then the price follows the sum or the sum the price.
void ImportEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// S := the import row's data kind 56, N := 0.
void ImportKindEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// Parents without natural data: S := the signed sum of the children, N and C cleared.
void TotalEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// Parents with natural data: S and N summed, C := S / N.
void SumEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);

// ---- chart value kinds of item columns ---------------------------------------------------
int GetItemValueKind(TKvorItem *Item, int Column);
void MergeValueKind(int New, int &Kind);
void AddItemValueKind(TKvorItem *Item, int Column, int &Kind);
QString GetValueKindTitle(int Kind);

// S / N with the quotient rounded to four decimals; 0 when the divisor is 0.
Currency EcoDivide(Currency A, Currency B);
// A x B (x Factor) rounded to four decimals.
Currency EcoMultiply(Currency A, Currency B, long double Factor = 1.0L);

// The part of a row of costs, or of other income and expenses, that money
// moves in its own period (data kind `eco::kKindPaidAtOnce`), which the cash
// of a plan's forecast balance reads.
namespace eco {

// The rows of the cost price under Row that are paid as they are incurred:
// the materials and the goods (bought from suppliers by their terms), the
// wages, the charges on them and the taxes (paid by the payment terms) and the
// depreciation (paid to no one) are left out, each with its subtree.
Currency CostsPaidAtOnce(TKvorItem *Row, int I);

// The rows of other income or expenses under Row that the user types: a row
// the section fills itself (marked not editable) or lists from another
// section (a tax among the other expenses, paid by its terms) is left out, and
// so is a deleted row.
Currency OperationsPaidAtOnce(TKvorItem *Row, int I);

// The kind as a row answers it for period I: a row of other income and
// expenses by the second rule, the cost price of a plan (the rows of group 6
// of the costs or of the costs of trade) by the first; any other row, and any
// period outside the plan's, answers 0.
Currency PaidAtOnce(TKvorItem *Row, int I);

} // namespace eco
