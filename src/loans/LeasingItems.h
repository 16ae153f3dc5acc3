#pragma once
// Leasing agreements of a plan variant. An agreement (`TLeasingItem`, ident
// 0) owns a fixed tree of lines: the parameters the user enters by period
// (object value, depreciation norm, VAT rate, share of borrowed funds, credit
// rate, commission rate, credit repayments, payments to pay, VAT to pay,
// additional services) and the lines computed from them (depreciation due to
// the lessor, residual values, the charge for credit resources, commission,
// property tax, accrued payments, accrued VAT, totals).
//
// Unlike other items, the lines are owned by the line above them (not by the
// family) and are stored in the agreement's stream by class name, so that
// every line class below is registered by name.
//
// Units: values are fixed point with four decimals; percent lines (flag
// $1000) hold the percentage with four decimals (20 % is raw 200000) and are
// applied as raw x L / 100 / 10000. The agreement's money is in units; its
// scale only changes what windows show.

#include "core/DescItems.h"
#include "core/KvorTypes.h"

#include <span>

class TLeasingItem;

enum TCommission : quint8 { cfBalance, cfAnnual, cfRest };
enum TCreditMethod : quint8 { cmAverage, cmCreditSum };
enum TLeasingShowOpt : quint8 { lsoCreditor, lsoObject };

inline constexpr qint16 kLeasingFamilyNo = 38;

// Flags of agreements and lines.
inline constexpr quint32 kLeasingDeleted = 16;          // agreement
inline constexpr quint32 kLeasingUserLine = 512;        // user line of additional services
inline constexpr quint32 kLeasingSumsChildren = 0x100;  // listed after its children
inline constexpr quint32 kLeasingMainLine = 0x400;
inline constexpr quint32 kLeasingHidden = 0x800;
inline constexpr quint32 kLeasingPercent = 0x1000;
inline constexpr quint32 kLeasingComputed = 0x2000;
inline constexpr quint32 kLeasingPropertyTaxLine = 0x4000;
inline constexpr quint32 kLeasingTaxInPayments = 0x8000;  // agreement
inline constexpr quint32 kLeasingCorrectedTax = 0x10000;  // agreement
inline constexpr quint32 kLeasingTotalLine = 0x40000;
inline constexpr quint32 kLeasingCopyVATOnce = 0x80000;   // agreement

// Idents of the lines.
enum TLeasingLine : qint16 {
    llAgreement = 0,
    llCountedPayments = 1,
    llPaymentsToPay = 2,
    llTaxRate = 3,
    llTaxValue = 4,
    llDepreciation = 5,
    llCreditPayment = 6,
    llRewardAnnual = 7,
    llRewardBalance = 8,
    llAdditional = 9,
    llRewardRest = 10,
    llObjPrice = 11,
    llNorm = 12,
    llLoansPart = 13,
    llStartPrice = 14,
    llStopPrice = 15,
    llAveragePrice = 16,
    llLoanRate = 17,
    llRewardRate = 18,
    llUseTax = 20,
    llUseTaxRate = 21,
    llUseTaxBase = 22,
    llCreditReturn = 23,
    llCreditRest = 24,
    llPayValue = 25,
    llTotalAggr = 80,
    llTotalWithNDS = 81,
    llGrandTotal = 82,
    llFirstUserLine = 256,
    llSecondUserLine = 257,
};

// The first day from which property tax is paid in advances.
TDateTime LeasingAdvanceDate();

class TCustomLeasingItem : public TDescItem
{
    KVOR_OBJECT_CLASS(TCustomLeasingItem)

public:
    explicit TCustomLeasingItem(TKvorHostObject *AOwner) : TCustomLeasingItem(AOwner, 1) {}

    // ---- operations introduced ----
    virtual TCommission DoGetBalancePayment();
    virtual TCreditMethod DoGetCreditPayment();
    virtual bool DoGetWrongAlgorithm();
    virtual TLeasingItem *GetLeasingItem();
    virtual TCustomLeasingItem *FindSubItem(qint16 Ident);
    virtual int BeginDateIndex();
    virtual int EndDateIndex();
    virtual bool GetAutoCalc();
    // Copies this line's own values (by its copy handler) and its children's
    // from the corresponding lines of another agreement.
    virtual void CopyDataFrom(TCustomLeasingItem *Src);
    virtual int GetMaxIdentNo();
    virtual TCustomLeasingItem *FindItemWithID(qint16 Ident);
    virtual void MakeAdditionalInitialization() {}
    // The computation of the line over From..To; nothing for input lines.
    virtual void Calc(int, int) {}

    TCommission GetBalancePayment() { return DoGetBalancePayment(); }
    TCreditMethod GetCreditPayment() { return DoGetCreditPayment(); }
    bool GetWrongAlgorithm() { return DoGetWrongAlgorithm(); }
    // The direct child with this ident; null without one.
    TCustomLeasingItem *Locate(qint16 Ident);
    // The outermost leasing item above (the agreement for every line).
    TCustomLeasingItem *TopLeasigItem();
    int LineCount() { return GetCount(); }
    TCustomLeasingItem *Line(int Idx) { return dynamic_cast<TCustomLeasingItem *>(GetItems(Idx)); }
    // Copies values by date from Src's line into this one (the input lines' handler).
    bool GetCopiesData() const { return FCopiesData; }
    void SetCopiesData(bool Value) { FCopiesData = Value; }
    // The value of period I (0 outside 1..Range).
    Currency Value(int I);
    void SetValue(int I, Currency V) { SetData(V, I, 0); }

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void DoSetModified(bool Value) override;
    qint16 DoGetFamilyNo() override;
    void SetGroupNo(qint16 Value) override;
    bool GetNoEdit() override { return GetCount() > 0 || FlagSet(kLeasingComputed); }
    bool GetCanEdit(int I, int J) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    TTypeEcoData GetDataType(int, int) override { return FlagSet(kLeasingPercent) ? dtPercent : dtCost; }
    bool IsSystemItem() override { return !FlagSet(kLeasingUserLine); }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &Stream) override;
    void SaveTailToStream(TStream &Stream) override;
    void Reorder(int &I) override;
    void CloneItemTo(TKvorItem *Dest) override;

protected:
    TCustomLeasingItem(TKvorHostObject *AOwner, int AFieldsCount);
    // Sets name, ident and flags of a line as its constructor does.
    void Define(qint16 Ident, const QString &Name, quint32 Flags);
    // Evaluates Line over From..To when it exists; Refresh only when it is modified or in use.
    static void EvaluateLine(TCustomLeasingItem *Line, int From, int To);
    static void RefreshLine(TCustomLeasingItem *Line, int From, int To);
    // The line of the agreement with this ident; an assertion naming Place when missing.
    TCustomLeasingItem *Need(qint16 Ident, const char *Place);

private:
    bool FCopiesData = false;
};

// A line with a value row of its own.
class TLevelledLeasingItem : public TCustomLeasingItem
{
    KVOR_OBJECT_CLASS(TLevelledLeasingItem)

public:
    explicit TLevelledLeasingItem(TKvorHostObject *AOwner) : TCustomLeasingItem(AOwner, 1) {}
    void CopyDataFrom(TCustomLeasingItem *Src) override;
    // Adds the children of the line's kind that it lacks; Src gives the user lines of line 9.
    virtual void CreateHierarchy(TLeasingItem *Src);
};

// A line without storage that shows another line of its agreement.
class TSlaveLeasingItem : public TCustomLeasingItem
{
    KVOR_OBJECT_CLASS(TSlaveLeasingItem)

public:
    explicit TSlaveLeasingItem(TKvorHostObject *AOwner) : TCustomLeasingItem(AOwner, 0) {}

    virtual TCustomLeasingItem *Source();
    QString GetName() override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    bool DoGetModified() override;
    bool GetNoEdit() override;
    TTypeEcoData GetDataType(int J, int I) override;

protected:
    TCustomLeasingItem *FSource = nullptr;
    // Lines 81, 82 and the family's totals keep their own names.
    bool FOwnName = false;
};

// The agreement.
class TLeasingItem : public TLevelledLeasingItem
{
    KVOR_OBJECT_CLASS(TLeasingItem)

public:
    explicit TLeasingItem(TKvorHostObject *AOwner);

    QString GetCreditor() const { return FCreditor; }
    void SetCreditor(const QString &Value);
    QString GetLeasingObject() const { return FLeasingObject; }
    void SetLeasingObject(const QString &Value);
    TDateTime GetBeginDate() const { return FBeginDate; }
    void SetBeginDate(TDateTime Value);
    TDateTime GetEndDate() const { return FEndDate; }
    void SetEndDate(TDateTime Value);
    TCommission GetBalancePaymentValue() const { return FBalancePayment; }
    void SetBalancePayment(TCommission Value) { FBalancePayment = Value; }
    void SetCreditPayment(TCreditMethod Value) { FCreditPayment = Value; }
    bool GetManuallyEdited() const { return FManuallyEdited; }
    void SetManuallyEdited(bool Value) { FManuallyEdited = Value; }
    void SetWrongAlgorithm(bool Value) { SetFlags(kLeasingCorrectedTax, !Value); }
    qint32 GetCurrencyIDValue() const { return FCurrencyID; }
    double GetLeasingScaleValue() const { return FLeasingScaleValue; }
    // The value of the object; reading refreshes it from line 11.
    Currency GetLeasingValue();
    void SetLeasingValue(Currency Value);
    // The outstanding credit at the start (cmCreditSum only; 0 otherwise).
    Currency GetCreditValue();
    void SetCreditValue(Currency Value);
    Currency GetCreditStartValue() const { return FCreditValue; }
    Currency GetStartValue() const { return FStartValue; }
    void ZeroPayments();

    // ---- inherited operations answered here ----
    TCommission DoGetBalancePayment() override { return FBalancePayment; }
    TCreditMethod DoGetCreditPayment() override { return FCreditPayment; }
    bool DoGetWrongAlgorithm() override { return !FlagSet(kLeasingCorrectedTax); }
    TLeasingItem *GetLeasingItem() override { return this; }
    int BeginDateIndex() override { return IndexOfDate(FBeginDate); }
    int EndDateIndex() override { return IndexOfDate(FEndDate); }
    bool GetAutoCalc() override { return !FManuallyEdited; }
    void CopyDataFrom(TCustomLeasingItem *Src) override;
    void MakeAdditionalInitialization() override;
    void Calc(int From, int To) override;
    void CreateHierarchy(TLeasingItem *Src) override;

    double DoGetScaleValue() override { return FLeasingScaleValue; }
    void DoSetScaleValue(double Value) override { FLeasingScaleValue = Value; }
    int DoGetScaleID() override { return FScaleID; }
    void DoSetScaleID(int Value) override { FScaleID = Value; }
    int DoGetCurrencyID() override { return FCurrencyID; }
    int DoGetCurrencyCode() override { return FCurrencyID; }
    QString DoGetScaledCurrencyName() override;
    qint16 DoGetFamilyNo() override { return kLeasingFamilyNo; }
    bool GetDeleted() override { return FlagSet(kLeasingDeleted); }
    void SetDeleted(bool Value) override { SetFlags(kLeasingDeleted, Value); }
    bool NeedTimeRangeChanged() override { return true; }
    void ChangedTimeRange(int nMonths) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void CloneItemTo(TKvorItem *Dest) override;

protected:
    bool HandleMessage(TMessage &M) override;

private:
    void MarkDirty();

    QString FCreditor;
    QString FLeasingObject;
    qint32 FCurrencyID = 0;
    TCommission FBalancePayment = cfBalance;
    qint32 FBeginDate = 0;
    qint32 FEndDate = 0;
    double FLeasingScaleValue = 1.0;
    qint32 FScaleID = 0;
    Currency FStartValue;
    Currency FCreditValue;
    bool FManuallyEdited = false;
    TCreditMethod FCreditPayment = cmAverage;
};

// A total of one agreement (lines 80, 81, 82): its source is the agreement.
class TCustomSlaveTotal : public TSlaveLeasingItem
{
    KVOR_OBJECT_CLASS(TCustomSlaveTotal)

public:
    explicit TCustomSlaveTotal(TKvorHostObject *AOwner) : TSlaveLeasingItem(AOwner) {}
    TCustomLeasingItem *Source() override;
    // round(10000 x the sum of the converted agreement values of A..B).
    virtual Currency GetRangeValue(int A, int B);
    void SetData(Currency, int, int) override {}
    bool GetCanEdit(int, int) override { return false; }
    bool GetNoEdit() override { return true; }
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
};

// The data kinds of the family's hidden sum row: the payments to pay and the
// VAT to pay of all agreements, and that VAT as the plan deducts it. The VAT
// is paid to the lessors with the payments and is a VAT on purchases to
// recover, but in an agricultural plan under the unified agricultural tax,
// which deducts no VAT and counts it among its costs: there the last kind
// answers 0.
inline constexpr int kLeasingRootPayments = 0;
inline constexpr int kLeasingRootVAT = 1;
inline constexpr int kLeasingRootVATToRecover = 2;

// The family's hidden sum row: row 0 payments to pay, row 1 VAT to pay of all agreements.
class TRootLeasingItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(TRootLeasingItem)

public:
    explicit TRootLeasingItem(TKvorHostObject *AOwner);
    void Init(void *P) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    Currency GetSValue(int I) override { return MatrixValue(I, 0); }
    bool IsStreamed() override { return false; }
    QString GetName() override { return FName; }
    void SetName(const QString &Value) override { FName = Value; }

private:
    QString FName;
};

// Builds a line of the given ident under Owner (null for an unknown ident).
TCustomLeasingItem *CreateLeasingLine(TKvorHostObject *Owner, qint16 Ident);
// The classes of the lines an agreement is built of, for the loans' list of
// classes (the line classes are this unit's own).
std::span<const TKvorObjectClass> LeasingLineClasses();
