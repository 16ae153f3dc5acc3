#pragma once
// Payment-terms rows: how the accruals of one expense row (the salary, or
// one tax) are paid period by period. Each period holds the accrual, the
// shares of it paid at once, covered by an earlier advance and left for
// later, the advance paid and the repayment of the debt left from earlier
// periods; the row keeps the debt at the end of every period, derives the
// amounts of each kind and reports terms that do not add up.
//
// The shares and the repayment percentage are doubles whose bits stand in
// the 8-byte cells of the matrix (and so travel through the variant file
// unchanged); the accrual, advance, repayment and debt are money.

#include "core/KvorItems.h"

#include <functional>

inline constexpr qint16 kPaymentFamilyNo = 37;
// Item flags of the payment rows.
inline constexpr quint32 kPaySalaryFlag = 8192;
inline constexpr quint32 kPayTaxFlag = 0x10000;
// The variant's option letters of the repayment mode: present means the
// repayments of that kind of row are amounts, absent percentages of the debt.
inline constexpr quint8 kSalaryInAmountsOption = 'A';
inline constexpr quint8 kTaxesInAmountsOption = 'T';
// The information code through which a row asks its family for the
// repayment mode of its kind (I = the row's flags; answer true for percent).
inline constexpr quint16 kInfoPaymentByPercent = 192;
// Data kind: what the row paid since the start of planning beyond what it
// accrued, an advance that the forecast balance counts among the receivables
// (0 while the accruals are not all paid).
inline constexpr int kPaidBeyondAccruedKind = 62;

class TPaymentItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(TPaymentItem)

public:
    static constexpr int DefaultFieldsCount() { return 8; }
    enum TField {
        fAccrual = 0,
        fPaidShare = 1,
        fAdvanceShare = 2,
        fDeferredShare = 3,
        fAdvance = 4,
        fRepayment = 5,
        fDebt = 6,
        fRepaymentPercent = 7
    };

    explicit TPaymentItem(TKvorHostObject *AOwner);
    ~TPaymentItem() override;

    TKvorItem *Master() const { return FMaster; }
    void SetMaster(TKvorItem *Value) { FMaster = Value; }
    qint16 MasterFamily() const { return FMasterFamily; }
    bool GetIsByPercentCalc();
    void SetIsByPercentCalc(bool Value) { FIsByPercentCalc = Value; }
    // The debt at the end of period I; 0 outside 1..Range (no debt before the plan).
    Currency GetDebtsValue(int I);
    void SetDebtsValue(int I, Currency D);
    // A share field (1, 2, 3 or 7) of period I in percent; 0 outside 1..Range.
    double GetShareValue(int I, int Field);
    void SetShareValue(int I, int Field, double Value);
    // The amount paid in period I: paid at once, advance and repayment (data kind 61).
    Currency GetPaidValue(int I);
    // Fills the default terms, when a rule is bound.
    void AutoPrognosis();
    bool HasAutoFill() const { return bool(FOnAutoCalc); }
    // The debt chain from period F to the end of the range.
    void CalcDebts(int F);

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    QString DoGetNames(int Idx) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    // The 62-byte economic creation record: key, flags, parent, the master's
    // family (ItemImportFamily) and the order.
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    // The 56-byte period record.
    void AssignData(void *P) override;
    void AskData(void *P) override;
    // The checks of the terms over the periods FromIndex..ToIndex.
    void Evaluate(int FromIndex, int ToIndex) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    Currency GetSValue(int I) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void CloneItemTo(TKvorItem *Dest) override;

protected:
    enum class TAutoRule { PaidAtOnce, SalaryLike, Quarterly, HalfYearly };
    void BindAutoRule(TAutoRule Rule);
    // Whether a rule bound now fills the terms at once (a new row, a row of a
    // variant being made from its template, or a row of an old file).
    bool ApplyRuleAtOnce();
    // The family's answer for a row of these flags.
    bool FamilyByPercent(quint32 Flags);
    void RunChecks(int FromIndex, int ToIndex);
    void FollowDebts(int F);
    Currency Accrual(int I) { return I >= 0 && I <= GetRange() ? MatrixValue(I, fAccrual) : Currency(); }
    // The part of period I's accrual that a share field (1, 2 or 3) takes,
    // for a period already known to lie in 0..Range (no share in period 0).
    Currency AccrualPart(int I, int Field) const;

    TKvorItem *FMaster = nullptr;
    qint16 FMasterFamily = 0;
    bool FIsByPercentCalc = true;
    std::function<void()> FOnAutoCalc;
    bool FReadingHead = false;
    // Set while the debt chain runs: a repayment it writes needs no evaluation of its own.
    bool FInDebts = false;
};

class TSalaryPaymentItem : public TPaymentItem
{
    KVOR_OBJECT_CLASS(TSalaryPaymentItem)

public:
    explicit TSalaryPaymentItem(TKvorHostObject *AOwner) : TPaymentItem(AOwner) {}

    TKvorItem *TaxSt() const { return FTaxSt; }

    QString GetName() override;
    // With the family: binds the salary row and the salary tax row; with
    // nothing (a head was read, or a new row): binds the salary-like rule.
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;

private:
    TKvorItem *FTaxSt = nullptr;
};

class TTaxPaymentItem : public TPaymentItem
{
    KVOR_OBJECT_CLASS(TTaxPaymentItem)

public:
    explicit TTaxPaymentItem(TKvorHostObject *AOwner) : TPaymentItem(AOwner) {}

    QString GetName() override;
    void SetData(Currency AData, int I, int J) override;
    // P is the tax row; the default rule is bound once, and applied at once
    // for a new row.
    void Init(void *P) override;
    // The tax row writes the accruals first; the paid amounts go back to it.
    void Evaluate(int FromIndex, int ToIndex) override;
};

// The payment row of a tax row (the payment family's row of the same key); null for none.
TPaymentItem *PaymentRowOf(TKvorItem *TaxRow);
