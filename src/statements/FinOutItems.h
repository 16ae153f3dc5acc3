#pragma once
// Calculated statement lines: the lines of the condensed statements, the
// structure and dynamics tables, the ratios and the user indicators. Each
// line computes its value over any range of periods from the formula of its
// catalogue line (a kind number and an argument list, per edition). Lines of
// the statement groups keep one stored value per period; user indicators
// (group 99) keep a per-period cache; all others are computed on request.
//
// Every formula runs inside one evaluation frame (`SuperCalculator`): a kind
// number of 1000 and more is the kind counted from the beginning of the data,
// kinds without a definition give 0, and an invalid operation (a zero
// divisor, NaN, an infinite or out-of-range result) gives 0, counts the
// failure and tells the user once per streak of failures.

#include "core/Exceptions.h"
#include "statements/FinLocalItems.h"

#include <functional>
#include <vector>

// Raised by the formula kinds whose result cannot be represented ("toobig")
// or whose arguments lie outside the domain of a function ("wrongarg"). The
// look-up read of a line swallows exactly these two.
KVOR_DECLARE_EXCEPTION(EFormulaTooBig, Exception)
KVOR_DECLARE_EXCEPTION(EFormulaWrongArg, Exception)

class TFinLocalOutItem : public TFinLocalBaseItem
{
    KVOR_OBJECT_CLASS(TFinLocalOutItem)

public:
    explicit TFinLocalOutItem(TKvorHostObject *AOwner) : TFinLocalBaseItem(AOwner, 1) {}

    // ---- operations introduced ----
    TFinGlobalOutItem *OutMaster() const;
    TFinFlags GetXFlags() const;
    Currency GetConstValue() const;
    QString XName() const;
    // The name without its leading numbering (digits, points and blanks).
    QString XAlias() const;
    QString EnglishName() const;
    qint16 XLevel() const;
    bool HasFlag(TFinFlagsSet Flag) const { return GetXFlags().Contains(Flag); }

    bool FixMaxPresent = false;
    bool FixMinPresent = false;
    Currency FixMaxValue;
    Currency FixMinValue;
    int ErrCount() const { return FErrCount; }

    bool XGetCalced(int I) const { return I >= 0 && size_t(I) < FCalced.size() && FCalced[size_t(I)]; }
    void XSetCalced(int I, bool Value);
    void ClearCalced();

    // The value over (I - LookUpStep)..I corrected by the currency factor; the
    // formula exceptions "toobig" and "wrongarg" leave it 0.
    Currency GetLookUpValue(int I);

    // Statistics over the present periods of a look-up window.
    Currency GetMinValue(int Idx, int T1, int T2) override;
    Currency GetMaxValue(int Idx, int T1, int T2) override;
    Currency GetMinLValue(int Idx, int T1, int T2) override;
    Currency GetMaxLValue(int Idx, int T1, int T2) override;
    Currency GetAverageLValue(int Idx, int T1, int T2) override;
    // The integral value over T1..T2, with the integral-evaluation flag set for its duration.
    Currency GetIntegralUnitValue(int Idx, int T1, int T2) override;
    // A non-zero value scaled to a whole year: times 12 over the months from
    // the date of Idx2 (or the start of work, when later) to the date of Idx.
    void CorrectYearValue(Currency &AData, int Idx, int Idx2);

    // Over the look-up window a..b: 1 the value over 0..a, 2 the value over
    // a..b (over 0..a when a = b), 3 the second less the first; 0 otherwise.
    Currency GetDataPerPeriod(int I, int J);

    int CorrectStartIndex(int AStartIndex);
    int CorrectStopIndex(int AStopIndex);
    int GetLocalStep();

    // 2 stable, 1 rising against a falling, 0 falling, -1 unknown.
    int GetTendency(int Year);
    bool IsRecommend(Currency AValue, bool PercentMode);
    QString GetRecommendString(bool PercentMode, bool Foreign);

    // ---- inherited operations answered here ----
    QString GetName() override { return XName(); }
    int GetDefaultFieldsCount() override { return 1; }
    void SetFieldsCount(int) override {}
    TTypeEcoData GetDataType(int, int) override;
    void GetData(Currency &AData, int I, int J) override { AData = GetPeriodData(0, J, I, this); }
    void SetData(Currency AData, int I, int J) override;
    Currency DynaData(int, int nEnd) override { return GetPeriodData(0, nEnd - 1, nEnd, this); }
    Currency GetPeriodData(int Idx, int S, int E, void *Sender) override;
    void GetLookUpData(Currency &AData, int I, int J) override;
    Currency SuperCalculator(int aStart, int aEnd, const TArgDefList *DateList, int aFormula) override;
    bool IsOutItem() override { return true; }
    // Lines of one kind of activity are computed for that kind alone.
    TCalcTypeMode DoGetCalcTypeMode() override;
    // The kinds of variant the catalogue line serves.
    TPlanFactModes DoGetPlanFactMode() override;
    bool IsForPeriodData(int I) override;
    // Whether the statements that the arguments of period I stand on hold data.
    bool HasData(int I) override;
    using TFinLocalBaseItem::HasData;
    // The kinds of source the arguments of the last period read, as bits:
    // statement groups 0..7 by their number, $400 the groups 201..500, $800
    // the plan families 1..99, $1000 family 90.
    int CheckSourceItems();
    // False when an argument of the last period names a line that this kind
    // of variant cannot hold or that no longer exists.
    bool CheckYourself();
    // The record's amount (first value) goes to the period of its date.
    void AssignData(void *P) override;
    // The value of the period of the record's date in the first value.
    void AskData(void *P) override;
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void CloneItemTo(TKvorItem *Dest) override;
    // 2 special name, 189 the argument lines (a std::vector<TKvorObject *>), 196 tendency, 197 scaled value, 901 look-up value, 902
    // flags, 911..914 the recommended bounds, 923 the recommended range text.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    QString SpecialName();

protected:
    TFinLocalOutItem(TKvorHostObject *AOwner, int AFieldsCount) : TFinLocalBaseItem(AOwner, AFieldsCount) {}

protected:
    void AnnualiseForAnalysis(Currency &AData, int I, int J) override;

private:
    friend class TFormulaFrame;
    // The value of one kind over s..E; raises EInvalidOp, EZeroDivide or
    // EOverflow for an invalid operation.
    Currency EvaluateKind(int Kind, int S, int E, const TArgDefList &Args);
    Currency CumulativeRange(int S, int E);
    Currency Extreme(int From, int To, int Step, bool Least, const std::function<Currency(int)> &Read);
    // The sum of the period values of I + 1..E, months of a quarter combined
    // by their place when a monthly variant is looked at by quarters.
    Currency AverageSince(int I, int E);
    // The value of period K alone, worked back from the totals since the
    // start of the year; spread evenly when the last reported period lies
    // before period B.
    Currency PeriodValueFromTotals(int K, int B);
    int SourceBits(const TItemIdentsList *Args, bool AskData, int I, bool &Answer);
    TFinLocalOutItem *ArgumentLine(const TItemIdents &Arg);
    bool StoringMode();
    bool GrandTotalMode();
    bool PeriodPresent(int P);

    int FErrCount = 0;
    std::vector<bool> FCalced;
    // Set while the line walks its own arguments, so that lines naming each
    // other end.
    bool FWalking = false;
};

// The lines of the complex estimations, requested under their own class name;
// they behave as any calculated line.
class TFinLocalComplexEstimationItem : public TFinLocalOutItem
{
    KVOR_OBJECT_CLASS(TFinLocalComplexEstimationItem)

public:
    explicit TFinLocalComplexEstimationItem(TKvorHostObject *AOwner) : TFinLocalOutItem(AOwner) {}
};

// A forecast line of a plan: its value is entered, not calculated; column 1
// shows it as a share (x 100000) of its section total.
class TFinPrognosItem : public TFinLocalOutItem
{
    KVOR_OBJECT_CLASS(TFinPrognosItem)

public:
    explicit TFinPrognosItem(TKvorHostObject *AOwner) : TFinLocalOutItem(AOwner) {}

    TFinPrognosItem *SumItem() const { return FSumItem; }

    void Init(void *P) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void CopyData(int Idx, int FromIndex, int ToIndex) override;
    void ClearData(int Idx, int FromIndex, int ToIndex) override;
    Currency SuperCalculator(int, int nEnd, const TArgDefList *, int) override;
    Currency GetPeriodData(int Idx, int S, int E, void *Sender) override;
    void Evaluate(int, int) override {}
    void CloneItemTo(TKvorItem *) override {}
    // The first amount when the line is in use, the second otherwise.
    void AssignData(void *P) override;
    // The share in the first amount, the value in the second.
    void AskData(void *P) override;

private:
    Currency Total(int I);
    TFinPrognosItem *FSumItem = nullptr;
};
