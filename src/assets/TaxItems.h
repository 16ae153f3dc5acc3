#pragma once
// The rows of the taxes section. A tax row keeps, for every period, the tax
// amount S, its base N, its rate C, the amount paid and the split of the tax
// between the federal, regional and local budgets. An ad-valorem rate is held
// in thousandths of a percent as a money value (18 % is 18000, so
// S = N x C / 100000); a tax per unit (efHASNATDATA) holds the amount per unit
// (S = N x C). Taxes in the cost of production are expense rows at the same
// time; the land tax total has one row per taxed plot of land.

#include "assets/TaxKinds.h"
#include "economics/CostItems.h"
#include "economics/EcoItems.h"

namespace tax {

// The general VAT rate in force on a date, as a fraction x 10000 (the form
// of data kind 95: 2200 is 22 %): 20 % to 2003, 18 % from 2004, 20 % from
// 2019 and 22 % from 1 January 2026.
qint64 GeneralVATFraction(TDateTime Date);

} // namespace tax

// The shares a new row of (Group, Ident) starts with; false when the row keeps its own.
bool DefaultTaxShares(qint16 Group, qint16 Ident, TCalcType Kind, bool AgroWithECXN, qint64 Shares[3]);
bool DefaultExpensesTaxShares(qint16 Group, qint16 Ident, qint64 Shares[3]);

// The payment-terms row of a tax row in the payment section, which takes
// the tax row as its master; made there when none is found and Create holds.
TKvorItem *FindTaxPaymentRow(TKvorItem *Tax, bool Create);
// The payment row follows its tax row's deletion.
void DeleteTaxPaymentRow(TKvorItem *Tax, TKvorItem *Payment, bool Deleted);

// A plain tax row of the taxes section.
class TTaxesItem : public TCustomEcoItem
{
    KVOR_OBJECT_CLASS(TTaxesItem)

public:
    static constexpr int DefaultFieldsCount() { return tax::tfCount; }
    explicit TTaxesItem(TKvorHostObject *AOwner) : TCustomEcoItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    TKvorItem *PaymentItem() const { return FPaymentItem; }
    // The rule of the amount paid of a row without payment terms, run by its evaluation.
    const TEvaluateProc &OnPaidEvaluate() const { return FOnPaidEvaluate; }
    // Stores share kind J (62..64) of period I and checks the three shares.
    void SetShare(int I, int J, Currency Value);
    // The three shares of period I against 100 %: a problem of the family when
    // their sum is off by more than 0.01 %.
    void CheckShares(int I);
    void ApplyDefaultShares();

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void SetDeleted(bool Value) override;
    void SetSValue(int I, Currency Value) override;
    int GetDefaultFieldsCount() override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    bool IsSystemItem() override;
    void SetNValue(int I, Currency Value) override;
    Currency GetCValue(int I) override;
    void SetCValue(int I, Currency Value) override;

protected:
    TTaxesItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomEcoItem(AOwner, AFieldsCount) {}
    // True while a value is only stored: the row loads, runs inside an update or is (x, 1).
    bool OnlyStores(bool WasUpdating);
    bool IsKey(qint16 Group, qint16 Ident) { return GetGroupNo() == Group && GetIdentNo() == Ident; }
    // N x C in the row's form of the rate (/ 100000 for an ad-valorem tax).
    Currency AmountOf(Currency N, Currency C);
    Currency RateOf(Currency S, Currency N);
    // A row of this key never gets a payment row of its own.
    bool PaysNothing();

    TKvorItem *FPaymentItem = nullptr;
    TEvaluateProc FOnPaidEvaluate;
};

// A tax that is part of the cost of production: an expense row with the tax's values.
class TExpensesTaxItem : public TExpensesItem
{
    KVOR_OBJECT_CLASS(TExpensesTaxItem)

public:
    explicit TExpensesTaxItem(TKvorHostObject *AOwner) : TExpensesItem(AOwner, tax::tfCount) {}

    TKvorItem *PaymentItem() const { return FPaymentItem; }
    void ApplyDefaultShares();

    // ---- inherited operations answered here ----
    // The matrix keeps its seven rows whatever count a head names.
    void SetFieldsCount(int) override {}
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void SetDeleted(bool Value) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void RecalcBySValue(int I, Currency S) override;
    void RecalcByCValue(int I, Currency C) override;
    void SetNValue(int I, Currency Value) override;

protected:
    TExpensesTaxItem(TKvorHostObject *AOwner, int AFieldsCount) : TExpensesItem(AOwner, AFieldsCount) {}
    Currency AmountOf(Currency N, Currency C);
    Currency RateOf(Currency S, Currency N);

    TKvorItem *FPaymentItem = nullptr;
};

// The land tax total; its children are the plots' rows.
class TLandTaxItem : public TTaxesItem
{
    KVOR_OBJECT_CLASS(TLandTaxItem)

public:
    explicit TLandTaxItem(TKvorHostObject *AOwner) : TTaxesItem(AOwner) {}

    void GetData(Currency &AData, int I, int J) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void SetCValue(int I, Currency Value) override;
};

// The land tax of one plot; the plot is a fixed-asset row whose name it shows.
class TOneLandTaxItem : public TCustomEcoItem
{
    KVOR_OBJECT_CLASS(TOneLandTaxItem)

public:
    explicit TOneLandTaxItem(TKvorHostObject *AOwner) : TCustomEcoItem(AOwner, DefaultFieldsCount()) {}

    TKvorItem *LandItem() const { return FLandItem; }

    QString GetName() override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    // The plot's row comes as the argument when the fixed-asset row links its tax.
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    Currency GetNValue(int I) override;
    void SetNValue(int I, Currency Value) override;
    void SetCValue(int I, Currency Value) override;

private:
    void Changed();

    TKvorItem *FLandItem = nullptr;
};

// The mineral extraction tax of one product.
class TMineralTaxItem : public TExpensesItem
{
    KVOR_OBJECT_CLASS(TMineralTaxItem)

public:
    explicit TMineralTaxItem(TKvorHostObject *AOwner) : TExpensesItem(AOwner) {}

    void Init(void *) override {}
    void Evaluate(int, int) override {}
    TTypeEcoData GetDataType(int J, int I) override;
    bool GetNatIsCost() override { return !FlagSet(tax::kRateIsCostFlag); }
    void SetNValue(int I, Currency Value) override;
    // The whole tax of a period belongs to the product of the same ident.
    Currency GetIndirectCostForProduct(int I, TKvorItem *Product) override;
};

// The total of the mineral extraction taxes: shown only while it has rows.
class TSumMineralTaxItem : public TExpensesTaxItem
{
    KVOR_OBJECT_CLASS(TSumMineralTaxItem)

public:
    explicit TSumMineralTaxItem(TKvorHostObject *AOwner) : TExpensesTaxItem(AOwner) {}

    void Insert(int Idx, TKvorObject *AItem) override;
    void Delete(int Idx) override;
};
