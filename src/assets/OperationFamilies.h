#pragma once
// The plan sections of other operations and of opening debts:
//
// - `TOperationFamily` (22, priority 65): other income (16, 0) and other
//   expenses (32, 0) with their result (48, 0). It fills the rows of the sale
//   of fixed assets, of loan costs and of currency differences from other
//   sections, and lists the taxes charged to the financial result (the
//   children of the tax section's (48, 35)) among its expenses without owning
//   them, as the variant's tax-in-cost settings say.
// - `TOtherOperationFamily` (31, priority 55): other cash inflows (16, 0) and
//   outflows (32, 0), rows of the global list 10031.
// - `TCrdReturnFamily` (32, priority 54): the debts a plan starts with and
//   their repayment, rows of the global list 10032 as debt rows, plus one
//   row per partner debt; opening values come from the initial balance.
// - The global lists 10031, 10032 and 10039 of the global information.

#include "assets/GlobalListFamilies.h"
#include "core/FamilyEvaluation.h"

#include <vector>

inline constexpr qint16 kOperationFamilyNo = 22;
inline constexpr qint16 kOtherOperationFamilyNo = 31;
inline constexpr qint16 kCrdReturnFamilyNo = 32;
inline constexpr qint16 kGlbOtherOperationFamilyNo = 10031;
inline constexpr qint16 kGlbCrdReturnFamilyNo = 10032;
inline constexpr qint16 kGlbAbolishFamilyNo = 10039;

class TOperationFamily : public TTreeFamily, public TReadByEarlierFamily
{
    KVOR_OBJECT_CLASS(TOperationFamily)

public:
    explicit TOperationFamily(TKvorHostObject *AOwner);
    ~TOperationFamily() override;

    TKvorItem *OperRoot() const { return FOperRoot; }

    // ---- inherited operations answered here ----
    void SetPropertyTaxInMainCost(bool Value) override;
    void SetLandTaxInMainCost(bool Value) override;
    void LoadTailFromStream(TStream &Stream) override;
    void Reorder(int &Index) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    // The taxes, evaluated before this section, take the rent income (16, 4)
    // into the VAT base: a figure typed here is evaluated from the taxes on.
    qint16 GetEarlyReaderFamilyNo() override { return 23; }
    bool NeedsEvaluateInInput() override { return true; }
    TFamilyNumbers GetWatchedFamilies() override;
    void CloneItems(TFamily *Dest) override;
    void Parse() override;

private:
    TKvorItem *Expenses();
    // Takes the tax rows of the tax section out of (32, 0).
    void ReleaseTaxRows();
    // Puts the tax row (23; 48, Ident) among the expenses or takes it out.
    void PlaceTaxRow(qint16 Ident, bool InCostPrice);
    void EvaluateAssetSales(int FromIndex, int ToIndex);
    void EvaluateLoanCosts(int FromIndex, int ToIndex);
    // True when a row's deleted state changed.
    bool EvaluateCurrencyDifferences();
    void ConvertOldRows(qint32 Version);

    TKvorItem *FOperRoot = nullptr;
    TKvorObject *FVariant = nullptr;
    // The tax rows (32, 0) lists and does not own.
    std::vector<TKvorItem *> FTaxRows;
};

class TOtherOperationFamily : public TByGlbFamily
{
    KVOR_OBJECT_CLASS(TOtherOperationFamily)

public:
    explicit TOtherOperationFamily(TKvorHostObject *AOwner);

    TKvorItem *Profit() const { return FProfit; }
    TKvorItem *Expences() const { return FExpences; }

    void Evaluate(int FromIndex, int ToIndex) override;
    bool NeedsEvaluateInInput() override { return true; }
    void Parse() override;

private:
    TKvorItem *FProfit = nullptr;
    TKvorItem *FExpences = nullptr;
};

class TCrdReturnFamily : public TByGlbFamily
{
    KVOR_OBJECT_CLASS(TCrdReturnFamily)

public:
    explicit TCrdReturnFamily(TKvorHostObject *AOwner);
    ~TCrdReturnFamily() override;

    TKvorItem *CrdRet() const { return FCrdRet; }
    TKvorItem *Budget() const { return FBudget; }
    TKvorItem *LongDebt() const { return FLongDebt; }
    TKvorItem *ShortDebt() const { return FShortDebt; }
    TKvorItem *SumDebt() const { return FSumDebt; }

    void LoadTailFromStream(TStream &Stream) override;
    void Reorder(int &Index) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool NeedsEvaluateInInput() override { return true; }
    TFamilyNumbers GetWatchedFamilies() override;
    void CloneItems(TFamily *Dest) override;
    void Parse() override;
    void CreateItems(qint16 GlbFamilyNo) override;

protected:
    bool HandleMessage(TMessage &M) override;

private:
    void ReadPartnerDebts(TStream &Stream);
    // Rows the sum of the partners' debts refers to without owning them.
    void ReleaseSumDebtMembers();

    TKvorItem *FCrdRet = nullptr;
    TKvorItem *FBudget = nullptr;
    TKvorItem *FLongDebt = nullptr;
    TKvorItem *FShortDebt = nullptr;
    TKvorItem *FSumDebt = nullptr;
};

// The global lists: families of the global information that carry only their number.
class TGlbOtherOperationFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TGlbOtherOperationFamily)

public:
    explicit TGlbOtherOperationFamily(TKvorHostObject *AOwner);
};

class TGlbCrdReturnFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TGlbCrdReturnFamily)

public:
    explicit TGlbCrdReturnFamily(TKvorHostObject *AOwner);
};

class TGlbAbolishFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TGlbAbolishFamily)

public:
    explicit TGlbAbolishFamily(TKvorHostObject *AOwner);
};

// Gives the other operations section of a new template its standard rows.
// Other families and a section that has them already are left alone.
void FillOperationFamilyRows(TFamily *Family);
