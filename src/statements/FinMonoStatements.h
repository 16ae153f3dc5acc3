#pragma once
// The single-column statements of enterprises that keep simplified accounts:
// "Доходы и расходы" (income and expenses, family 127) and "Имущество и
// источники финансирования" (property and sources of financing, family 128).
// A line holds one value per period and takes its name, flags, level and
// code from its catalogue line without editions. Lines whose catalogue line
// is a permanent user line are created hidden (item flag 1: not in use) and
// the windows show only the lines in use. The totals of the income and
// expenses table are computed or entered as the family's option says.

#include "statements/FinLocalFamilies.h"

// Item flag of a single-column line that is not in use.
inline constexpr quint32 kMonoLineUnused = 1;

class TFinLocalInpMonoItem : public TFinLocalBaseItem
{
    KVOR_OBJECT_CLASS(TFinLocalInpMonoItem)

public:
    explicit TFinLocalInpMonoItem(TKvorHostObject *AOwner) : TFinLocalBaseItem(AOwner, 1) {}

    // ---- operations introduced, in the class's own order ----
    QString GetXName();
    // The catalogue flags; the totals 1000, 2000 and 3000 of the income and
    // expenses table are computed or entered as the family's option says.
    TFinFlags GetXFlags();
    qint16 GetXLevel();
    qint32 GetXOrder() { return 0; }
    qint32 GetXCode();
    bool IsDataColumn(int Period, int Column);
    // What the line's calculation gives from its components at that period.
    Currency CheckSum(int Period, int Column);
    bool InUse() { return (GetFlags() & kMonoLineUnused) == 0; }

    // ---- inherited operations answered here ----
    QString GetName() override { return GetXName(); }
    void GetData(Currency &AData, int I, int J) override { AData = GetFinData(I, J); }
    void SetData(Currency AData, int I, int J) override { SetFinData(I, J, AData); }
    // 197 the value in the display scale, 901 the look-up value, 902 the flags.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    // The value at E, divided by the denomination factor for money lines.
    Currency GetPeriodData(int Idx, int S, int E, void *Sender) override;
    void Init(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    // Copies the values of the periods both variants have that differ.
    void JoinTo(TJoinStruct *P) override;
    TTypeEcoData GetDataType(int J, int I) override;
    QString GetUnitShortTitle() override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    // Column JFrom of period FromIndex into column JTo of the periods
    // FromIndex + 1 .. ToIndex (one period only for CopyAnyColToAnyCol).
    void CopyColToCol(int JFrom, int JTo, int FromIndex, int ToIndex) override;
    void CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex) override;
    bool IsUserItem() override { return GetGroupNo() == 9; }
    bool CanBeExpanded() override { return false; }
    int GetDefaultFieldsCount() override { return 1; }
    // 0 outside the periods; the column must exist.
    Currency GetFinData(int I, int J) override;
    void SetFinData(int I, int J, Currency Value) override;
    Currency DynaData(int nStart, int nEnd) override { return GetFinData(nEnd, nStart); }
    void GetLookUpData(Currency &AData, int I, int J) override;
    void EvaluatePeriod(int Period) override;
    Currency SuperCalculator(int aStart, int aEnd, const TArgDefList *DateList, int aFormula) override;
    bool IsForPeriodData(int I) override;

private:
    TFinGlobalInMonoItem *MonoMaster() const;
    // A money value converted from the denomination of period From to that of To.
    Currency Redenominated(Currency Value, int From, int To);
};

// The base of the single-column families.
class TFinLocalSimpleInFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(TFinLocalSimpleInFamily)

public:
    explicit TFinLocalSimpleInFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner) {}

    bool TotalAutoCalc() const { return FTotalAutoCalc; }

    // Every catalogue line of the test group (idents up to 20000, or group
    // 101); permanent user lines are created not in use.
    void DoCreateItem(TKvorItem *CatalogueLine, const TCrtRec &Rec) override;
    // Some line has a value at that period.
    bool DataExist(int Index) override;
    // 401 the option as "0"/"1", 936 the option.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void SetInfo(const void *Param, quint16 Code, int I, int J) override;

protected:
    TFinLocalInpMonoItem *MonoLine(qint16 Group, qint16 Ident);

    bool FTotalAutoCalc = false;
};

class TFinLocalIncomeAndExpensesInFamily : public TFinLocalSimpleInFamily
{
    KVOR_OBJECT_CLASS(TFinLocalIncomeAndExpensesInFamily)

public:
    explicit TFinLocalIncomeAndExpensesInFamily(TKvorHostObject *AOwner);

    // Checks one line at one period: a total against its components, a fall
    // of a cumulative amount within the year.
    void CheckItem(TFinLocalInpMonoItem *Line, int Period);
    int IncomeItemsCount();
    int ExpensesItemsCount();

    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool ZeroGainValue(int Index, int Column) override;
    bool HasData(int Index) override { return !ZeroGainValue(Index, 0); }
    using TFinLocalSimpleInFamily::HasData;

private:
    TFinLocalInpMonoItem *FDohodItem = nullptr;
    TFinLocalInpMonoItem *FDohodRealizItem = nullptr;
    TFinLocalInpMonoItem *FRashodItem = nullptr;
};

class TFinLocalPropertyInFamily : public TFinLocalSimpleInFamily
{
    KVOR_OBJECT_CLASS(TFinLocalPropertyInFamily)

public:
    explicit TFinLocalPropertyInFamily(TKvorHostObject *AOwner);

    bool HasData(int Index) override;
    using TFinLocalSimpleInFamily::HasData;
    bool ZeroBalanceValue(int Index, int) override { return !HasData(Index); }
    // The inherited evaluation, then a total may not be less than a part of it.
    void Evaluate(int FromIndex, int ToIndex) override;

private:
    void CheckNotLess(qint16 Total, qint16 Part, int FromIndex, int ToIndex);
};

// The period caption of the amounts cumulated since the start of the year:
// "янв-" (months) or "1-" (quarters) before the caption unless the date is
// the first reporting date of its year.
QString CumulativePeriodCaption(TTimeType TimeType, TDateTime Date);
