#pragma once
// The rows of the reported cash-flow statement (form No. 4).
//
// Data rows (`TDataFactFlowItem`, group 0, one per line ident) hold the
// values: field 0 for the reporting period, field 1 for the same period of
// the previous year. Layout lines (descendants of `TCustomFactFlowItem`)
// belong to one edition of the form (group 16: in force from 1 April 2000,
// group 35: from 1 February 2011), form the tree the windows show and read
// and write their values through their data master, the data row of the
// same ident. The lines of both editions may share one data row, so the
// values survive a change of the form.
//
// Values are stored either per period or year to date (from the start of
// the calendar year to the period's end, as the statutory form reports
// them); a period's date is the day after its end, so a period is the first
// of its year when the date of the period before it lies in January.

#include "core/DescItems.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"

#include <functional>
#include <map>
#include <vector>

class TCustomFactFlowItem;

enum TFlowDataType : quint8 { fdtPERIOD, fdtYEARTOTAL, fdtALLTOTAL };

// What a line asks of the cash-flow statement that holds it
// (TFactInputFlowFamily answers).
class IFactFlowStatement
{
public:
    virtual TFlowDataType GetFlowDataType() const = 0;
    virtual bool GetIsAutoCalc() const = 0;
    // The period range of a layout group; -1 and -1 when the calendar has none.
    virtual void GetDates(qint16 Group, int &Beg, int &End) const = 0;
    virtual void SetConvertDataIdx(int Group) = 0;
    virtual bool HasDataByCol(int I, int J) = 0;
    virtual int GetFirstPeriod() = 0;

protected:
    ~IFactFlowStatement() = default;
};

// The columns of the form: the reported period and the same period a year before.
inline const QString kColumnWords[2] = {QStringLiteral("отчетный"), QStringLiteral("аналогичный")};

// Whether the stream being read is of a version that kept the 2000 layout.
inline bool ReadingOldFlowStream()
{
    return StreamFormatVersion >= 1 && StreamFormatVersion <= 30;
}

// Idents of the statement's balance rows.
inline constexpr qint16 kFlowOpeningIdent = 100;
inline constexpr qint16 kFlowNetIdent = 4200;
inline constexpr qint16 kFlowClosingIdent = 4300;
inline constexpr qint16 kFlowExchangeIdent = 4400;
// Idents of lines the user adds start above this one.
inline constexpr qint16 kFlowFirstUserIdent = 16000;

// Calendar tables of the year-to-date rules, by time type.
int FlowMonthsPerStep(TTimeType TimeType);
int FlowPeriodsPerYear(TTimeType TimeType);
int FlowFirstPeriodMonth(TTimeType TimeType);
// Whether period I opens its calendar year: the date of period I - 1 lies in January.
bool IsFirstFlowPeriodOfYear(TKvorObject *Obj, int I);
// The cash-flow family that owns Obj, or null.
IFactFlowStatement *FlowFamilyOf(TKvorObject *Obj);

// Field 0 and 1 of one period of a row, as a flow data record carries them.
struct TFlowValues {
    Currency V0;
    Currency V1;
};

// Turns per-period values into year-to-date ones or back over the periods
// [Beg, End] of one layout; Value reads and Store writes field J of period I.
void ConvertFlowValues(TKvorObject *Obj, int Beg, int End, TFlowDataType To,
                       const std::function<Currency(int I, int J)> &Value,
                       const std::function<void(int I, int J, Currency V)> &Store);

// What the union builder hands the cash-flow statement: the dates of the
// periods to copy, the target family (then line), the targets of user lines,
// and the source values read in the target's data type. The source family
// itself is left as it is.
struct TFlowIdentMapping {
    qint16 SourceIdent = 0;
    qint16 TargetGroup = 0;
    qint16 TargetIdent = 0;
};
struct TFlowJoinStruct : TDatedJoinStruct {
    static constexpr qint32 kTag = 0x574F4C46;
    TFlowJoinStruct() { Field1 = kTag; }
    std::vector<TFlowIdentMapping> Mappings;
    // Field-major copies of data rows whose values the target reads converted.
    std::map<const TKvorItem *, std::vector<Currency>> Converted;
    // Field J of period I of the line's data row, as the target reads it.
    Currency Value(TCustomFactFlowItem *Line, int I, int J) const;
};
// The record as the cash-flow join record; null for any other record.
const TFlowJoinStruct *FlowJoinRecord(const TJoinStruct *P);

class TDataFactFlowItem : public TCustomHeaderItem
{
    KVOR_OBJECT_CLASS(TDataFactFlowItem)

public:
    static constexpr int DefaultFieldsCount() { return 2; }
    explicit TDataFactFlowItem(TKvorHostObject *AOwner);
    // Clears the data master of every line linked to the row.
    ~TDataFactFlowItem() override;

    // Field J (0 or 1) of period I; outside reads 0 and a write is ignored.
    Currency GetOneValue(int I, int J) const { return MatrixValue(I, J); }
    void SetOneValue(int I, int J, Currency Value);
    // The linked layout line whose range holds period I; null when none.
    TCustomFactFlowItem *DefinitionItems(int I);
    bool HasFlowData(int I);
    TFlowDataType FlowDataType();
    // The layout lines whose data master this row is, in the order they linked.
    const std::vector<TCustomFactFlowItem *> &LinkedLines() const { return FLines; }
    // Whether field 0 or 1 of period I is non-zero.
    bool NonZeroAt(int I) const { return !GetOneValue(I, 0).IsZero() || !GetOneValue(I, 1).IsZero(); }

    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int, int J) override { return J >= 0 && J < 2; }
    QString DoGetNames(int I) override;
    bool IsSystemItem() override { return GetIdentNo() < kFlowFirstUserIdent; }
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AskData(void *P) override;
    void AssignData(void *P) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;

private:
    friend class TCustomFactFlowItem;
    std::vector<TCustomFactFlowItem *> FLines;
};

class TCustomFactFlowItem : public TCustomHeaderItem
{
    KVOR_OBJECT_CLASS(TCustomFactFlowItem)

public:
    explicit TCustomFactFlowItem(TKvorHostObject *AOwner) : TCustomFactFlowItem(AOwner, 0) {}
    // Leaves its data row's list.
    ~TCustomFactFlowItem() override;

    // ---- operations introduced, in the class's own order ----
    virtual TFlowDataType GetFlowDataType() { return FDataType; }
    virtual void SetFlowDataType(TFlowDataType Value) { FDataType = Value; }
    virtual bool GetIsAutoCalc();

    TDataFactFlowItem *DataMaster() const { return FDataMaster; }
    void SetDataMaster(TDataFactFlowItem *Row);
    qint32 Code() const { return FCode; }
    int BegDateIndex() const { return FBegDateIndex; }
    int EndDateIndex() const { return FEndDateIndex; }
    qint16 AnlIdentNo() const { return FAnlIdentNo; }
    void SetAnlIdentNo(qint16 Value);
    bool HasFlowData(int I);
    // The I-th layout line sharing the data master; null outside.
    TCustomFactFlowItem *LinkItems(int I) const;
    // Takes the range of the line's layout from the family calendar.
    void TakeCalendarDates();
    // Gives the name and analysis ident to the same line of later layouts.
    void SetLinkItemsName(const QString &Name);
    // The signed sum of the children's values into both fields of the data row.
    void RecalcSumValues(int FromIndex, int ToIndex);
    // The signed sum of the children with flow data at period I, field J.
    Currency ChildrenSum(int I, int J);

    // ---- inherited operations answered here ----
    // Links the line to the data row of its ident (lines without data have none).
    void Init(void *P) override;
    int GetHeaderCode() override { return 31; }
    int GetDefaultFieldsCount() override { return 2; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    Currency GetSValue(int I) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    int GetLevel() override;
    TColor GetTextColor() override;
    bool GetCanBeDeleted() override;
    bool CanBeExpanded() override;
    bool CanBeParent() override;
    bool IsSystemItem() override { return GetIdentNo() < kFlowFirstUserIdent; }
    Currency GetMinLValue(int J, int T1, int T2) override;
    Currency GetMaxLValue(int J, int T1, int T2) override;
    void Evaluate(int, int) override {}
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    TEcoFlags FlagToEco(quint32 Flag) override;
    void JoinTo(TJoinStruct *P) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    friend class TDataFactFlowItem;
    TCustomFactFlowItem(TKvorHostObject *AOwner, int AFieldsCount);
    // Field J of the data master at I, 0 without one.
    Currency MasterValue(int I, int J) const { return FDataMaster ? FDataMaster->GetOneValue(I, J) : Currency(); }
    // The least or greatest value of data kind J over T1, T1 + step, ... T2.
    Currency ExtremeLValue(int J, int T1, int T2, bool Greatest);
    // The frame of the copy and clear commands: nothing for a deleted line, a
    // field above 1 or a start after the layout; the end clipped to the
    // layout; the sub-lines first, then this line's periods where it may be edited.
    template <class C, class O>
    void RunValueCommand(int JMax, int JEdit, int FromIndex, int ToIndex, C &&Children, O &&Own);

    qint32 FCode = 0;
    qint32 FBegDateIndex = 0;
    qint32 FEndDateIndex = 0;
    qint16 FAnlIdentNo = -1;
    TDataFactFlowItem *FDataMaster = nullptr;
    TFlowDataType FDataType = fdtPERIOD;
};

// An input line: follows the family data type, converts its values when the
// type changes and checks its values against its sub-lines.
class TInpFactFlowItem : public TCustomFactFlowItem
{
    KVOR_OBJECT_CLASS(TInpFactFlowItem)

public:
    explicit TInpFactFlowItem(TKvorHostObject *AOwner) : TCustomFactFlowItem(AOwner) {}

    void SetFlowDataType(TFlowDataType Value) override;
    void Init(void *P) override;
    void GetData(Currency &AData, int I, int J) override;
    bool CanRename() override;
    void MoveData(TKvorItem *Dest) override;
    void Evaluate(int FromIndex, int ToIndex) override;
};

// A balance line: a value at a date, never differenced.
class TSumFactFlowItem : public TCustomFactFlowItem
{
    KVOR_OBJECT_CLASS(TSumFactFlowItem)

public:
    explicit TSumFactFlowItem(TKvorHostObject *AOwner) : TCustomFactFlowItem(AOwner) {}
    TFlowDataType GetFlowDataType() override { return fdtALLTOTAL; }
    void GetData(Currency &AData, int I, int J) override;
};

// The opening balance: entered at the first period of a year in year-to-date mode.
class TBegFactFlowItem : public TSumFactFlowItem
{
    KVOR_OBJECT_CLASS(TBegFactFlowItem)

public:
    explicit TBegFactFlowItem(TKvorHostObject *AOwner) : TSumFactFlowItem(AOwner) {}
    bool GetIsAutoCalc() override;
    void GetData(Currency &AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
};

// A line whose values always mean the period alone.
class TAddFactFlowItem : public TCustomFactFlowItem
{
    KVOR_OBJECT_CLASS(TAddFactFlowItem)

public:
    explicit TAddFactFlowItem(TKvorHostObject *AOwner) : TCustomFactFlowItem(AOwner) {}
    TFlowDataType GetFlowDataType() override { return fdtPERIOD; }
};

// The reader of lines stored by files of format 30 and older: it keeps its
// values in a matrix of its own until the family moves them into data rows.
class TOldFactFlowItem : public TCustomFactFlowItem
{
    KVOR_OBJECT_CLASS(TOldFactFlowItem)

public:
    static constexpr int DefaultFieldsCount() { return 2; }
    explicit TOldFactFlowItem(TKvorHostObject *AOwner) : TCustomFactFlowItem(AOwner, DefaultFieldsCount()) {}

    // Keeps its own values: it is never linked to a data row.
    void Init(void *) override {}
    Currency OwnValue(int I, int J) const { return MatrixValue(I, J); }
    void SetOwnValue(int I, int J, Currency Value) { StoreMatrixValue(I, J, Value); }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    // The whole two-field matrix into the data row Dest.
    void MoveData(TKvorItem *Dest) override;
    void LoadHeadFromStream(TStream &Stream) override;
};

class TRateFactFlowItem : public TOldFactFlowItem
{
    KVOR_OBJECT_CLASS(TRateFactFlowItem)

public:
    explicit TRateFactFlowItem(TKvorHostObject *AOwner) : TOldFactFlowItem(AOwner) {}
};

// The handler of data kinds 200 and 250 (analysis values) that input lines
// and the activity rows use.
void FlowAnalysisData(TKvorItem *Item, int I, int J, Currency &AData);
