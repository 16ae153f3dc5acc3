#pragma once
// Variant statement lines: one per catalogue line in each statement family of
// a variant. The line keeps the variant's values by period and column;
// everything that describes it (name, code, flags, level, order, formulas) is
// read from its catalogue line (its master) at the edition in force on the
// date of the period asked about.
//
// `TFinLocalBaseItem` resolves the formula arguments against the variant (one
// list per period, shared by the consecutive periods of one edition), marks
// the lines that depend on it and evaluates. `TFinLocalInpItem` is the line
// of the input statements, entered by the user or computed by a small set of
// formulas, with three columns: for the balance sheet the reporting date, the
// start of the year and (from the 2011 forms) the year before; for the income
// statement the period and the same period of the previous year.
//
// Values are fixed-point; sums and differences are exact, products are
// rounded after each factor. A result out of the fixed-point range is the
// "invalid operation" of a formula and gives 0.

#include "core/DescItems.h"
#include "core/FinReferences.h"
#include "core/KvorTypes.h"
#include "statements/FinGlobalItems.h"

#include <memory>
#include <vector>

class TFinLocalBaseItem;

// The resolved arguments of one formula for one or more periods.
using TArgDefList = std::vector<TArgDef>;
using TArgDefListPtr = std::shared_ptr<const TArgDefList>;

// The argument lists of a line by period 0..range. The consecutive periods of
// one edition share one list: a period holds a plain pointer to it, and the
// lists themselves are kept once each, so that setting up a line copies no
// shared pointer per period.
class TPeriodArgLists
{
public:
    // Periods 0..Periods-1, each with the empty list.
    void Reset(size_t Periods);
    // List for period P; the list last set is kept only once.
    void Set(size_t P, const TArgDefListPtr &List);
    // The list of period I, nullptr outside 0..range.
    const TArgDefList *At(int I) const
    {
        return I >= 0 && size_t(I) < FByPeriod.size() ? FByPeriod[size_t(I)] : nullptr;
    }
    size_t Size() const { return FByPeriod.size(); }

private:
    std::vector<const TArgDefList *> FByPeriod;
    std::vector<TArgDefListPtr> FKept;
};

// The kind of value a line's flags make of it (indexes, natural units,
// percentages, days, whole numbers); money when it is calculated, entered or
// MoneyByDefault, else none.
TTypeEcoData DataTypeOfFlags(const TFinFlags &Flags, bool MoneyByDefault);

class TFinLocalBaseItem : public TDataItem
{
    KVOR_OBJECT_CLASS(TFinLocalBaseItem)

public:
    // Calculated lines keep one column.
    static constexpr int DefaultFieldsCount() { return 1; }
    explicit TFinLocalBaseItem(TKvorHostObject *AOwner) : TFinLocalBaseItem(AOwner, DefaultFieldsCount()) {}
    ~TFinLocalBaseItem() override;

    // ---- operations introduced, in the class's own order ----
    // The resolved check arguments and formula numbers of period I.
    virtual const TArgDefList *XGetCheckList(int I);
    virtual qint16 XGetCalcFormula(int I);
    virtual qint16 XGetCheckFormula(int I);
    // The value of period I, column J; the indexes must lie in the matrix.
    virtual Currency GetFinData(int I, int J);
    // Stores a value that differs from the stored one; the same checks.
    virtual void SetFinData(int I, int J, Currency Value);
    virtual bool IsOtherCase() { return false; }
    virtual Currency GetRangeValue(int, int) { return Currency(); }
    virtual Currency DynaData(int, int) { return Currency(); }
    // The value times the variant's currency factor of period I for money cells.
    virtual void GetLookUpData(Currency &AData, int I, int J);
    virtual void EvaluatePeriod(int Period);
    // Resolves the arguments of every period against the variant.
    virtual void MakeImportList();
    // The result of formula aFormula over the arguments DateList; 0 here.
    virtual Currency SuperCalculator(int aStart, int aEnd, const TArgDefList *DateList, int aFormula);
    virtual bool IsOutItem() { return false; }
    virtual bool IsForPeriodData(int) { return false; }

    // ---- further operations ----
    TFinGlobalBaseItem *Master() const;
    // The catalogue edition of the date of period I.
    int IndexToDate(int I);
    TItemIdentsList *GetMasterCalcItems(int I);
    TItemIdentsList *GetMasterCheckItems(int I);
    const TArgDefList *XGetImportList(int I) const;
    // The lines of this family whose calculation names this line.
    const std::vector<TFinLocalBaseItem *> &GlobalExportList() const { return FGlobalExport; }
    // Marks the line modified and every line that depends on it; a cycle of
    // dependencies is walked once.
    void SetModify();
    void SetModifyToAll();
    // The calculation of period nEnd from period nStart; 0 without arguments.
    Currency Calculate(int nStart, int nEnd);
    qint16 IntGroupNo() const { return FGroupNo; }
    qint16 IntIdentNo() const { return FIdentNo; }

    // ---- inherited operations answered here ----
    void SetMaster(TKvorItem *Value) override;
    qint16 GetGroupNo() override;
    qint16 GetIdentNo() override;
    // A line with a master takes its numbers from it: setting them raises.
    void SetGroupNo(qint16 Value) override;
    void SetIdentNo(qint16 Value) override;
    void Init(void *P) override;
    // Evaluates the marked line and its arguments first; clears the mark.
    void Evaluate(int FromIndex, int ToIndex) override;
    Currency GetPeriodData(int, int, int, void *) override { return Currency(); }
    // The analysis view of a value (difference, change in percent or index
    // against a base period) as the variant's analysis settings ask.
    void CorrectAnalyze(Currency &AData, int I, int J) override;

protected:
    TFinLocalBaseItem(TKvorHostObject *AOwner, int AFieldsCount);

    // Runs a formula: a result out of range gives 0, other errors pass on.
    Currency RunFormula(const std::function<Currency()> &Formula);
    int LastPeriod() { return GetRange(); }
    // The period of a date in this variant, -1 when it is none of 0..range.
    int PeriodOfDate(TDateTime ADate);
    // Scales a money value of period I by the variant's currency factor.
    Currency ScaledValue(Currency Value, int I, int J);
    // The analysis view's own correction of a value of period I whose range
    // starts at period J, before it is compared; none here.
    virtual void AnnualiseForAnalysis(Currency &, int, int) {}

private:
    // The key of a line comes from its master: changing it is refused.
    void RefuseKeyChange(const char *Operation);
    TArgDefListPtr ResolveCalcArguments(const TItemIdentsList *Master);
    TArgDefListPtr ResolveCheckArguments(const TItemIdentsList *Master);
    void AddDependant(TFinLocalBaseItem *Line);
    void ForgetLine(TFinLocalBaseItem *Line);
    void ClearArguments();

    // One list per period 0..range, periods of one edition sharing theirs.
    TPeriodArgLists FImports;
    TPeriodArgLists FChecks;
    std::vector<TFinLocalBaseItem *> FGlobalExport;
    // The lines of this family that this line's arguments name, so that either
    // side going away leaves the other without a dangling reference.
    std::vector<TFinLocalBaseItem *> FOwnArguments;
    bool FEvaluating = false;
};

// The data kind under which an input line answers its value at the start of
// the variant (period 0, column 0) in any period.
inline constexpr int kOpeningBalanceKind = 3;

// A line of the input statements.
class TFinLocalInpItem : public TFinLocalBaseItem
{
    KVOR_OBJECT_CLASS(TFinLocalInpItem)

public:
    static constexpr int DefaultFieldsCount() { return 3; }
    explicit TFinLocalInpItem(TKvorHostObject *AOwner) : TFinLocalInpItem(AOwner, DefaultFieldsCount()) {}

    // ---- attributes at the edition of period I ----
    TFinGlobalInpItem *InpMaster() const;
    QString XGet_Name(int I);
    qint16 XGetHelpCtx(int I);
    // The catalogue flags, adjusted where the family switches a line between
    // calculated and entered.
    TFinFlags XGetFlags(int I);
    qint16 XGetLevel(int I);
    qint32 XGetOrder(int I);
    qint32 XGetCode(int I);
    qint32 XGetCode2007();
    // The code as shown: "012", "1230", "2110.1"; empty for ffNoCode or no code.
    QString CodeText(int I);
    // The value minus its check formula; differences up to 0.001 count as 0.
    Currency Check(int I, int J);
    // Whether the line is one of the user lines whose head a family writes in
    // the short form (idents from 20001 in groups 0, 1, 103 and 104).
    bool IsUserHeadLine();

    // ---- inherited operations answered here ----
    QString GetName() override;
    int GetDefaultFieldsCount() override;
    // The matrix keeps its three columns whatever count a file states.
    void SetFieldsCount(int) override {}
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    Currency GetFinData(int I, int J) override;
    void SetFinData(int I, int J, Currency Value) override;
    void GetData(Currency &AData, int I, int J) override { AData = GetFinData(I, J); }
    void SetData(Currency AData, int I, int J) override { SetFinData(I, J, AData); }
    Currency DynaData(int nStart, int nEnd) override { return GetFinData(nEnd, nStart); }
    bool HasData(int Index) override;
    using TFinLocalBaseItem::HasData;
    bool IsForPeriodData(int I) override;
    bool CanBeExpanded() override;
    const TArgDefList *XGetCheckList(int I) override;
    qint16 XGetCheckFormula(int I) override;
    void EvaluatePeriod(int Period) override;
    Currency SuperCalculator(int aStart, int aEnd, const TArgDefList *DateList, int aFormula) override;
    // Column Idx over the periods S..E: cumulative income-statement amounts
    // where the sender counts them so, divided by the denomination factor of
    // money lines. A cumulative amount from a start before period 0 is 0.
    Currency GetPeriodData(int Idx, int S, int E, void *Sender) override;
    // 187 code text, 191 kind (1, or 2 for expenses), 197 value in display
    // scale, 901 value in the currency of display, 902 adjusted flags.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    void CopyColToCol(int JFrom, int JTo, int FromIndex, int ToIndex) override;
    void CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex) override;
    void JoinTo(TJoinStruct *P) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void Init(void *P) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TFinLocalInpItem(TKvorHostObject *AOwner, int AFieldsCount) : TFinLocalBaseItem(AOwner, AFieldsCount) {}

private:
    Currency InputFormula(int aStart, int aEnd, const TArgDefList &Args, int aFormula);
};

// The short head of a user line: name, flags, parent, level, order and the
// values of every period, field by field, without a count.
struct TFinUserLineHead {
    QString Name;
    QString Flags;
    qint32 ParentGroupNo = 0;
    qint32 ParentIdentNo = 0;
    qint32 Level = 0;
    qint32 Order = 0;
};
// Reads a short head; the value block (Fields rows of Columns values) goes to
// Values when it is present (Values null: read over).
void ReadUserLineHead(TStream &Stream, TFinUserLineHead &Head, bool WithValues, int Fields, int Columns,
                      Currency *Values);
