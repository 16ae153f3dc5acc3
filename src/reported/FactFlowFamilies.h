#pragma once
// The reported cash-flow statement of a fact variant (family 8) and the
// global line list it is made from (family 10008 of the global information
// file).
//
// The family keeps a calendar of the form's editions: for each layout group
// the date from which it is in force and the range of the variant's periods
// where it applies. It stores values per period or year to date, reconciles
// the cash balances after every change, copies itself into other variants,
// reads every stream form the statement has had and, once after loading,
// carries data entered under the 2000 layout into the 2011 layout.

#include "core/Families.h"
#include "core/StreamFormat.h"
#include "reported/FactFlowItems.h"

#include <memory>
#include <vector>

inline constexpr qint16 kFactFlowFamilyNo = 8;
inline constexpr qint16 kFactFlowGlobalNo = 10008;
// The layout groups of the 2000 and 2011 editions of the form.
inline constexpr qint16 kFlowLayout2000 = 16;
inline constexpr qint16 kFlowLayout2011 = 35;
#pragma pack(push, 1)
// One edition of the form; also the raw 20-byte record of the global list's head.
struct TCalendarInfo {
    qint32 FIndex = 0;      // the layout group
    TDateTime FDate = 0;    // in force from
    qint32 FBegIdx = -1;    // first and last period index of the variant where it applies
    qint32 FEndIdx = -1;
};
#pragma pack(pop)
static_assert(sizeof(TCalendarInfo) == 20);

// The editions in ascending date order; an entry of an equal date goes after the others.
class TFlowCalendar
{
public:
    void Add(qint32 Group, TDateTime Date);
    void AddDefault();
    int Count() const { return int(FEntries.size()); }
    bool IsEmpty() const { return FEntries.empty(); }
    TCalendarInfo &Entry(int I) { return FEntries[size_t(I)]; }
    const TCalendarInfo &Entry(int I) const { return FEntries[size_t(I)]; }
    void Clear() { FEntries.clear(); }

private:
    std::vector<TCalendarInfo> FEntries;
};

class TGlbFactInpFlowFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TGlbFactInpFlowFamily)

public:
    explicit TGlbFactInpFlowFamily(TKvorHostObject *AOwner);

    void AddDateToCalendar(qint32 Group, TDateTime Date) { FCalendar.Add(Group, Date); }
    // Copies entry I into Info and answers I; -1 when there is no entry I.
    int GetCalendarInfo(int I, TCalendarInfo &Info) const;
    const TFlowCalendar &Calendar() const { return FCalendar; }

    int GetRange() override { return 0; }
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

private:
    TFlowCalendar FCalendar;
};

class TFactInputFlowFamily : public TTreeFamily, public IFactFlowStatement
{
    KVOR_OBJECT_CLASS(TFactInputFlowFamily)

public:
    // Copies the calendar and the lines of the layouts that concern the
    // variant from the global line list, which must exist.
    explicit TFactInputFlowFamily(TKvorHostObject *AOwner);
    ~TFactInputFlowFamily() override;

    void AddDateToCalendar(qint32 Group, TDateTime Date) { FCalendar.Add(Group, Date); }
    void InitCalendar();
    // The period range of a layout group; -1 and -1 when the calendar has none.
    void GetDates(qint16 Group, int &Beg, int &End) const override;
    int GetCalendarIndex(int I);
    bool CheckDateIndex(qint16 Group);
    int GetFirstPeriod() override;
    bool UsedNullPeriod();
    const TFlowCalendar &Calendar() const { return FCalendar; }

    TFlowDataType GetFlowDataType() const override { return FDataType; }
    void SetFlowDataType(TFlowDataType Value);
    bool GetIsAutoCalc() const override { return FAutoCalc; }
    void SetIsAutoCalc(bool Value);
    int GetConvertDataIdx() const { return FConvertDataIdx; }
    void SetConvertDataIdx(int Group) override;
    TKvorItem *RootSt() const { return FRootSt; }
    TDataFactFlowItem *IncomeItem() const { return FIncomeItem.get(); }
    TDataFactFlowItem *OutlayItem() const { return FOutlayItem.get(); }
    bool HasDataByCol(int I, int J) override;
    // Adds a user line to the later layouts (the same line under the matching parent).
    void CloneUserItem(TCustomFactFlowItem *Line, bool CopyData);

    // The two conversions of the 2000 layout's data.
    void ConvertFlowDataTo2011(int B, int E);
    void AdjustFlowData2011(int B, int E);

    TFamilyNumbers GetWatchedFamilies() override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    TKvorItem *FindItemByCode(int Code) override;
    using TFamily::FindItemByCode;
    qint16 GetNextUserIdent(qint16 Mask) override;
    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool CanJoin() override { return true; }
    bool NeedsEvaluateInInput() override { return true; }
    bool HasData(int I) override;
    using TFamily::HasData;
    int DoGetWarningCount() override;
    void Reorder(int &Index) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void SetInfo(const void *Param, quint16 Code, int I, int J) override;
    void CloneTo(TKvorObject *Dest) override;
    void CloneItems(TFamily *Dest) override;
    void JoinTo(TJoinStruct *P) override;
    void ConvertToForm2011(int, int) override {}
    QString TranslateClassName(const QString &AClassName) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &Stream) override;
    void SaveOneChild(TKvorObject *Item, TStream &Stream) override;

protected:
    bool HandleMessage(TMessage &M) override;

private:
    void DoCreateItems();
    // The global line list of the variant; a load error when there is none.
    TGlbFactInpFlowFamily *GlobalList();
    // Creates every line of the global list that concerns the variant and is missing here.
    void CreateMissingItems(TGlbFactInpFlowFamily *Global);
    // The data row (0, Ident); a load error naming it when it is missing.
    TDataFactFlowItem *RequireRow(qint16 Ident, const char *Where);
    TCustomFactFlowItem *RequireLine(qint16 Group, qint16 Ident, const char *Where);
    void ReadOldTail(TStream &Stream);
    void ReadListTail(TStream &Stream, qint32 Version);
    void ConvertOldData();
    void DropMarkedItems();
    void CheckBalances(int From);

    TFlowDataType FDataType = fdtYEARTOTAL;
    bool FAutoCalc = false;
    TKvorItem *FRootSt = nullptr;
    TFlowCalendar FCalendar;
    std::unique_ptr<TDataFactFlowItem> FIncomeItem;
    std::unique_ptr<TDataFactFlowItem> FOutlayItem;
    int FConvertDataIdx = 0;
};
