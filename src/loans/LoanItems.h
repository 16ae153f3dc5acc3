#pragma once
// A loan agreement of a plan variant (`TLoanItem`): one row of the loans
// family with the terms of the agreement (creditor, dates, currency and
// scale, annual rate, interest mode, usage, budget level) and eleven series
// per period: principal received, repaid and outstanding, interest accrued,
// paid and outstanding, repayment of interest debt, cumulative interest debt,
// the rate of the period, accrued interest and total interest payments.
//
// Groups 1 to 3 are agreements in force at the start of planning (their debt
// stands in column 0); groups 4 to 6 are new agreements whose money is
// received and repaid between the begin and end dates. The schedule of a new
// agreement is computed by the evaluator chosen in Init (simple or compound
// interest); the loans family asks every agreement to check itself after it
// evaluated them ($B0EA).
//
// Units: `Percentage` is the annual rate in percent as a value (20.0000 is
// 20 %); the rate of a period is it divided by the periods of a year and
// rounded to four decimals, and it is applied as raw / 1000000. Interest is
// computed as a double; every series then takes its own rounding when it is
// written (see SeriesDigits).

#include "core/DescItems.h"
#include "core/KvorTypes.h"

#include <functional>
#include <memory>

enum TLoanItemType : quint8 { loNone, loOldCredit, loOldLoan, loOldBudget, loNewCredit, loNewLoan, loNewBudget };
enum TLoanUsage : quint8 { loInvestments, loOther };
enum TCalcPercentMode : quint8 { loSimple, loComplex };

// Bits of an agreement's flag word.
inline constexpr quint32 kLoanLongDuration = 1;
inline constexpr quint32 kLoanInvestments = 2;
inline constexpr quint32 kLoanComplexPercent = 4;
inline constexpr quint32 kLoanManuallyEdited = 8;
inline constexpr quint32 kLoanDeleted = 16;
inline constexpr quint32 kLoanRateEdited = 32;
inline constexpr quint32 kLoanAutoCalcRunning = 64;
inline constexpr quint32 kLoanShortage = 128;
inline constexpr quint32 kLoanRegionalBudget = 256;
inline constexpr quint32 kLoanLocalBudget = 512;
inline constexpr quint32 kLoanSmartMainSum = 8192;
inline constexpr quint32 kLoanSmartPercent = 16384;
inline constexpr quint32 kLoanNotSmart = 32768;

// The rows of the value matrix.
enum TLoanSeries : int {
    lsCreditRest,
    lsCreditObtain,
    lsCreditReturn,
    lsPercentValue,
    lsPercentReturn,
    lsPercentsRest,
    lsTI,
    lsPercentRate,
    lsPercentLiabilities,
    lsPercentTotal,
    lsPercentsToPay,
};

// The currency code of the rouble in the currency directory.
inline constexpr qint32 kRoubleCurrencyCode = 810;

class TLoanItem : public TDescItem
{
    KVOR_OBJECT_CLASS(TLoanItem)

public:
    static constexpr int DefaultFieldsCount() { return 11; }
    explicit TLoanItem(TKvorHostObject *AOwner);
    ~TLoanItem() override;

    // ---- terms ----
    QString GetCreditor() const { return FCreditor; }
    void SetCreditor(const QString &Value);
    TDateTime GetBeginDate() const { return FBeginDate; }
    void SetBeginDate(TDateTime Value);
    TDateTime GetEndDate() const { return FEndDate; }
    void SetEndDate(TDateTime Value);
    TDateTime GetStartPayDate() const { return FStartPayDate; }
    void SetStartPayDate(TDateTime Value);
    TLoanUsage GetUsage() const { return FUsage; }
    void SetUsage(TLoanUsage Value);
    double GetLoanScaleValue() const { return FLoanScaleValue; }
    void SetLoanScaleValue(double Value);
    qint32 GetLoanScaleID() const { return FLoanScaleID; }
    void SetLoanScaleID(qint32 Value);
    qint32 GetLoanCurrencyCode() const { return FLoanCurrencyCode; }
    void SetLoanCurrencyCode(qint32 Value);
    Currency GetPercentage() const { return FPercentage; }
    void SetPercentage(Currency Value);
    TCalcPercentMode GetCalcPercentMode() const { return FCalcPercentMode; }
    void SetCalcPercentMode(TCalcPercentMode Value);

    bool GetOfLongDuration() { return FlagSet(kLoanLongDuration); }
    void SetOfLongDuration(bool Value) { SetFlags(kLoanLongDuration, Value); }
    bool GetOfInvestments() { return FlagSet(kLoanInvestments); }
    bool GetOfComplexPercent() { return FlagSet(kLoanComplexPercent); }
    void SetOfComplexPercent(bool Value);
    bool GetManuallyEdited() { return FlagSet(kLoanManuallyEdited); }
    void SetManuallyEdited(bool Value) { SetFlags(kLoanManuallyEdited, Value); }
    bool GetRateEdited() { return FlagSet(kLoanRateEdited); }
    void SetRateEdited(bool Value) { SetFlags(kLoanRateEdited, Value); }
    bool GetOfSmartMainSum() { return FlagSet(kLoanSmartMainSum); }
    void SetOfSmartMainSum(bool Value) { SetFlags(kLoanSmartMainSum, Value); }
    bool GetOfSmartPercent() { return FlagSet(kLoanSmartPercent); }
    void SetOfSmartPercent(bool Value) { SetFlags(kLoanSmartPercent, Value); }
    bool GetCanBeSmart() { return !FlagSet(kLoanNotSmart); }
    void SetCanBeSmart(bool Value);
    bool IsNewAgreement() const { return FGroupNo >= loNewCredit && FGroupNo <= loNewBudget; }
    TLoanItemType Kind() const { return TLoanItemType(FGroupNo); }
    int GetSelectionIndex() const { return FSelectionIndex; }
    void SetSelectionIndex(int Value) { FSelectionIndex = Value; }
    bool GetWasAutoCalc() const { return FWasAutoCalc; }
    void SetWasAutoCalc(bool Value) { FWasAutoCalc = Value; }
    // Stands for the window that receives the progress of an automatic
    // calculation: called with the number of finished steps.
    void SetProgressStep(std::function<void(int Steps)> Value) { FProgressStep = std::move(Value); }

    // ---- the series ----
    Currency GetCreditRest(int I) { return SeriesValue(lsCreditRest, I); }
    void SetCreditRest(int I, Currency V) { SetSeries(lsCreditRest, I, V); }
    Currency GetCreditObtain(int I) { return SeriesValue(lsCreditObtain, I); }
    void SetCreditObtain(int I, Currency V) { SetSeries(lsCreditObtain, I, V); }
    Currency GetCreditReturn(int I) { return SeriesValue(lsCreditReturn, I); }
    void SetCreditReturn(int I, Currency V) { SetSeries(lsCreditReturn, I, V); }
    Currency GetPercentValue(int I) { return SeriesValue(lsPercentValue, I); }
    void SetPercentValue(int I, Currency V) { SetSeries(lsPercentValue, I, V); }
    Currency GetPercentReturn(int I) { return SeriesValue(lsPercentReturn, I); }
    void SetPercentReturn(int I, Currency V) { SetSeries(lsPercentReturn, I, V); }
    Currency GetPercentsRest(int I) { return SeriesValue(lsPercentsRest, I); }
    void SetPercentsRest(int I, Currency V) { SetSeries(lsPercentsRest, I, V); }
    Currency GetTI(int I);
    void SetTI(int I, Currency V);
    Currency GetPercentRate(int I);
    void SetPercentRate(int I, Currency V);
    Currency GetPercentLiabilities(int I) { return SeriesValue(lsPercentLiabilities, I); }
    void SetPercentLiabilities(int I, Currency V) { SetSeries(lsPercentLiabilities, I, V); }
    Currency GetPercentTotal(int I) { return SeriesValue(lsPercentTotal, I); }
    void SetPercentTotal(int I, Currency V) { SetSeries(lsPercentTotal, I, V); }
    Currency GetPercentsToPay(int I) { return SeriesValue(lsPercentsToPay, I); }
    void SetPercentsToPay(int I, Currency V) { SetSeries(lsPercentsToPay, I, V); }

    // ---- period indices of the terms ----
    int BeginDateIndex() { return IndexOfDate(FBeginDate); }
    int EndDateIndex() { return IndexOfDate(FEndDate); }
    int StartPayIndex() { return IndexOfDate(FStartPayDate); }
    // A new agreement whose interest payment starts after it begins.
    bool Delayed() { return IsNewAgreement() && BeginDateIndex() < StartPayIndex(); }
    // The rate of period I inside the term: Percentage / periods a year, rounded.
    Currency PeriodRate();

    // Sums kind J over the periods of the calendar year of period I up to I.
    virtual void GetYearData(Currency &AData, int I, int J);
    // A new agreement: clears the principal outstanding and every period outside its term.
    void Reset();
    // With ToLoanItem false keeps a copy of the matrix and the flags, with true puts it back.
    void FillLoanData(bool ToLoanItem);
    // The check that follows every evaluation of the family ($B0EA).
    void CheckAgreement();

    // ---- the evaluators (chosen by Init) ----
    void EvaluateOldLoan(int FromIndex, int ToIndex);
    void EvaluateSimplePercentLoan(int FromIndex, int ToIndex);
    void EvaluateCompoundPercentLoan(int FromIndex, int ToIndex);

    // ---- automatic fitting of repayments to the plan's money ----
    // None of the program's commands runs it; each answers -1 when the whole
    // range was fitted, else the first column where it stopped.
    int DoAutocalcLoan(int From, int To, Currency RestMin);
    int DoAutocalcLoan2(int From, int To, Currency RestMin);
    int AutocalcMainSumEQ(int From, int To, Currency RestMin);
    int AutocalcPercentsEQ(int From, int To, Currency RestMin);
    // The largest repayments of principal (of interest debt) the money allows,
    // in whole hundreds of money units, found by halving where a later column
    // would fall short.
    int AutocalcMainSumSG(int From, int To, Currency RestMin);
    int AutocalcPercentsSG(int From, int To, Currency RestMin);
    // Plain fitting of the available money column by column: interest debt
    // first, then principal; or principal (interest debt) alone.
    int DoAutocalcBoth(int From, int To, Currency RestMin);
    int DoAutocalcMainSum(int From, int To, Currency RestMin);
    int DoAutocalcPercents(int From, int To, Currency RestMin);
    int CheckAutoCalc(int From, int To, Currency RestMin);
    Currency MinRest(int From, int To, int &ErrIndex, Currency RestMin);
    void DoEvaluate(int FromIndex, int ToIndex);
    void DoRecalc(int FromIndex, int ToIndex);
    // The variant's money rest of period I (data kind 100 of its money-rest row); 0 without one.
    Currency MoneyRest(int I);
    // How many times a column of DoAutocalcLoan is recalculated before the
    // fitting gives it up as making no progress.
    static constexpr int kAutocalcStepLimit = 64;

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode) override;
    using TKvorObject::GetDataEx;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    QString DoGetScaledCurrencyName() override;
    bool DoGetCurrencyIsRouble() override { return FLoanCurrencyCode == kRoubleCurrencyCode; }
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ChangedTimeRange(int nMonths) override;
    bool NeedTimeRangeChanged() override { return IsNewAgreement(); }
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    bool GetDeleted() override { return FlagSet(kLoanDeleted); }
    void SetDeleted(bool Value) override;
    Currency GetSValue(int I) override { return GetCreditRest(I); }
    void SetSValue(int I, Currency Value) override { SetCreditRest(I, Value); }
    TColor GetTextColor() override { return clWindowText; }
    void CloneItemTo(TKvorItem *Dest) override;

protected:
    bool HandleMessage(TMessage &M) override;

private:
    Currency SeriesValue(int Row, int I);
    void SetSeries(int Row, int I, Currency Value);
    // The decimals a series is rounded to when written; -1 for none.
    int SeriesDigits(int Row);
    // The value of kind J converted from the agreement's scale entry to the variant's.
    Currency Converted(int J, int I);
    void SetDay(qint32 &Field, TDateTime Value);
    void MarkDirty();
    // One column of the smart fitting; -1 when it is done, else the column that failed.
    int FitColumn(int I, Currency RestMin);
    // The money of column I above the floor, in the agreement's scale entry.
    Currency Surplus(int I, Currency RestMin);
    // The shared steps of the two largest-repayment fittings; Principal
    // chooses the series (repayments or repayment of interest debt).
    int FitLargest(int From, int To, Currency RestMin, bool Principal);
    // The first column of a plain fitting when it begins no later than the agreement.
    int AfterBegin(int From);

    QString FCreditor;
    qint32 FBeginDate = 0;
    qint32 FEndDate = 0;
    qint32 FStartPayDate = 0;
    TLoanUsage FUsage = loInvestments;
    double FLoanScaleValue = 1.0;
    qint32 FLoanScaleID = kUnsetRecordValue;
    qint32 FLoanCurrencyCode = 0;
    Currency FPercentage;
    TCalcPercentMode FCalcPercentMode = loSimple;
    std::unique_ptr<Currency[]> FSavedData;
    quint32 FSavedFlags = 0;
    bool FWasAutoCalc = false;
    int FSelectionIndex = 0;
    std::function<void(int Steps)> FProgressStep;
};

// The caption of schedule line J of a new agreement of kind Group (4 to 6); empty for others.
QString LoanLineCaption(int Group, int J);
// The word an agreement of kind Group is named by in problem texts ("кредиту" ...).
QString LoanKindWord(int Group);
