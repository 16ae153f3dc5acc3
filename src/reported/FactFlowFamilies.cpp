/*
 * Builds, loads, checks, copies and joins the cash-flow statement, whose layout depends on the
 * date. Rows of group 0 hold the figures in two columns per period, and lines of the layout groups
 * reach them through `DataMaster`, so lines of several layouts can share one data row. The
 * constructor takes calendar and rows from the global list, loading merges the stored rows into
 * them, and `Parse` ties up the tree and carries out a conversion noted in `FConvertDataIdx` while
 * loading. `Evaluate` does nothing until `Parse` has set the root, and ends with the balance
 * checks.
 */
#include "reported/FactFlowFamilies.h"

#include "core/ChildClasses.h"
#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/ErrorLists.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "core/TextHelpers.h"
#include "statements/FinInputChecks.h"

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TGlbFactInpFlowFamily, TFamily)
KVOR_DEFINE_OBJECT_CLASS(TFactInputFlowFamily, TTreeFamily)

namespace {

// The activity rows the family keeps: inflow and outflow of current,
// investing and financial operations.
constexpr qint16 kActivityIdents[] = {1200, 1400, 2700, 3300, 4600, 4800};

TFlowItemCreateStruct TotalRecord(qint16 Ident, const QString &Name)
{
    TFlowItemCreateStruct r;
    r.ItemIdentNo = Ident;
    r.ItemName = Name;
    r.ItemFlags = TEcoFlags{efSUBTOTAL};
    return r;
}

// The rows of a section by key, for the passes that look up one row for each
// line of a list: through the family, every row made (or every key a row
// reads) would index the whole section again before the next look-up. Of
// rows of one key the first one counts, as for the family; a row whose key
// changed is looked up afresh.
class TRowsByKey
{
public:
    explicit TRowsByKey(TFamily &Family) : m_family(Family) { Rebuild(); }

    TKvorItem *Find(qint16 Group, qint16 Ident)
    {
        TItemStub *row = m_rows.value(Key(Group, Ident));
        // An entry goes stale when its row changes its key after being indexed. One rebuild
        // settles this, since it enters each row under its present key; the second look-up then
        // gives the right row or null.
        if (row && (row->GetGroupNo() != Group || row->GetIdentNo() != Ident)) {
            Rebuild();
            row = m_rows.value(Key(Group, Ident));
        }
        return dynamic_cast<TKvorItem *>(row);
    }
    // A row added to the end of the section.
    void Added(TItemStub *Row)
    {
        // The test for an existing key keeps the first row of that key. A null row, such as a
        // failed cast in `Rebuild`, is passed over.
        if (Row && !m_rows.contains(Key(Row->GetGroupNo(), Row->GetIdentNo())))
            m_rows.insert(Key(Row->GetGroupNo(), Row->GetIdentNo()), Row);
    }
    // A row found by Group and Ident that has read its key anew.
    void Reread(TItemStub *Row, qint16 Group, qint16 Ident)
    {
        // A row that read a different key leaves a wrong entry behind and has none under its new
        // key, so the whole index is made again.
        if (Row->GetGroupNo() != Group || Row->GetIdentNo() != Ident)
            Rebuild();
    }

private:
    // Both numbers go through `quint16` first, so a negative ident cannot spread its sign bits
    // over the group: group 1 with ident -1 gives 0x0001FFFF.
    static quint32 Key(qint16 Group, qint16 Ident) { return quint32(quint16(Group)) << 16 | quint16(Ident); }
    void Rebuild()
    {
        m_rows.clear();
        for (int i = 0; i < m_family.GetCount(); ++i)
            Added(dynamic_cast<TItemStub *>(m_family.GetItems(i)));
    }

    TFamily &m_family;
    QHash<quint32, TItemStub *> m_rows;
};

} // namespace

// ---- calendar -----------------------------------------------------------------------

void TFlowCalendar::Add(qint32 Group, TDateTime Date)
{
    // The entry goes in front of the first later one, which keeps the calendar sorted by date,
    // with equal dates in the order of arrival. `InitCalendar` and `GetCalendarIndex` depend on
    // this order.
    auto at = std::find_if(FEntries.begin(), FEntries.end(), [&](const TCalendarInfo &e) { return e.FDate > Date; });
    TCalendarInfo entry;
    entry.FIndex = Group;
    entry.FDate = Date;
    FEntries.insert(at, entry);
}

void TFlowCalendar::AddDefault()
{
    Add(kFlowLayout2000, KeyDate20000401);
    Add(kFlowLayout2011, KeyDate20110201);
}

// ---- the global line list -----------------------------------------------------------

TGlbFactInpFlowFamily::TGlbFactInpFlowFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kFactFlowGlobalNo;
}

// Returns the index itself on success and -1 outside the calendar, in which case `Info` is left as
// it was.
int TGlbFactInpFlowFamily::GetCalendarInfo(int I, TCalendarInfo &Info) const
{
    if (I < 0 || I >= FCalendar.Count())
        return -1;
    Info = FCalendar.Entry(I);
    return I;
}

void TGlbFactInpFlowFamily::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TFamily::LoadHeadFromStream(Stream);
        FCalendar.Clear();
        if (ReadingFormatVersion() > 30) {
            const qint32 count = ReadInteger(Stream);
            // Each entry is a 20-byte record: a damaged count must not read past the stream.
            if (count < 0 || qint64(count) * qint64(sizeof(TCalendarInfo)) > Stream.Remaining())
                throw EReadError(u"Недопустимое число записей календаря форм: %1"_s.arg(count));
            for (qint32 k = 0; k < count; ++k) {
                TCalendarInfo info;
                Stream.ReadBuffer(&info, sizeof info);
                // Only the layout and the date of a record are kept. The period indexes depend on
                // the periods of a statement, and `InitCalendar` works them out there.
                FCalendar.Add(info.FIndex, info.FDate);
            }
        }
        // A count of 0 ends here as well, so a file written by `SaveHeadToStream` gets the default
        // calendar back.
        if (FCalendar.IsEmpty())
            FCalendar.AddDefault();
    });
}

void TGlbFactInpFlowFamily::SaveHeadToStream(TStream &Stream)
{
    TFamily::SaveHeadToStream(Stream);
    // The calendar is the default one and is never written.
    WriteInteger(Stream, 0);
}

// ---- the cash-flow family -----------------------------------------------------------

TFactInputFlowFamily::TFactInputFlowFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kFactFlowFamilyNo;
    FPriority = 105;
    // This throws when the global list is not found, so a statement cannot be constructed without
    // it.
    DoCreateItems();
}

TFactInputFlowFamily::~TFactInputFlowFamily()
{
    // The two total rows are not in the family's list. They are freed here, while the family they
    // were made for still stands and before the base destructor runs.
    FIncomeItem.reset();
    FOutlayItem.reset();
}

TGlbFactInpFlowFamily *TFactInputFlowFamily::GlobalList()
{
    TKvorObject *owner = OwnerObject();
    auto *global = owner ? dynamic_cast<TGlbFactInpFlowFamily *>(owner->SearchObject(kFactFlowGlobalNo, 0, 0)) : nullptr;
    if (!global)
        throw EDataObjError(u"Не найден список статей отчета о движении денежных средств (семейство %1) "
                            u"в файле глобальной информации"_s.arg(kFactFlowGlobalNo));
    return global;
}

void TFactInputFlowFamily::DoCreateItems()
{
    TGlbFactInpFlowFamily *global = GlobalList();
    for (int k = 0; k < global->Calendar().Count(); ++k)
        AddDateToCalendar(global->Calendar().Entry(k).FIndex, global->Calendar().Entry(k).FDate);
    // The indexes need the filled calendar, and `CreateMissingItems` asks `CheckDateIndex`, which
    // reads the calendar too; hence this order of the three steps.
    InitCalendar();
    CreateMissingItems(global);
}

void TFactInputFlowFamily::CreateMissingItems(TGlbFactInpFlowFamily *Global)
{
    TRowsByKey rows(*this);
    for (int k = 0; k < Global->GetCount(); ++k) {
        auto *line = dynamic_cast<TKvorItem *>(Global->GetItems(k));
        // Data rows of group 0 are taken whatever the dates. A line of a layout is taken only if
        // that layout applies at some time within the statement's dates.
        if (!line || (line->GetGroupNo() != 0 && !CheckDateIndex(line->GetGroupNo())))
            continue;
        if (rows.Find(line->GetGroupNo(), line->GetIdentNo()))
            continue;
        TKvorObject *item = CreateNewKvorObject(QString::fromLatin1(line->ClassName()));
        if (!item)
            continue;
        TFlowItemCreateStruct record;
        line->AskParam(&record);
        item->CreateParam(&record);
        // The new row is indexed at once, so a second line of the same key in the global list
        // finds it and makes no duplicate.
        rows.Added(dynamic_cast<TItemStub *>(item));
    }
}

// Gives each layout the first and last period it covers. Both indexes are -1 when the next layout
// was already in force at the start, and Range + 1 when the layout begins only after the end. The
// last calendar entry runs to the end of the range.
void TFactInputFlowFamily::InitCalendar()
{
    const int range = GetRange();
    const TDateTime from = GetFromTime();
    const TDateTime to = GetToTime();
    for (int k = 0; k < FCalendar.Count(); ++k) {
        TCalendarInfo &e = FCalendar.Entry(k);
        e.FBegIdx = e.FEndIdx = -1;
        if (e.FDate > to) {
            e.FBegIdx = e.FEndIdx = range + 1;
            continue;
        }
        if (k == FCalendar.Count() - 1) {
            e.FEndIdx = range;
        } else {
            const TDateTime next = FCalendar.Entry(k + 1).FDate;
            if (!(next > from))
                continue;
            // The loop keeps the last period dated at least a day before the next layout. If that
            // one starts on 1 February 2011, a period dated 31 January still belongs here and one
            // dated 1 February does not.
            for (int p = 0; p <= range; ++p)
                if (GetDate(p) <= next - 1)
                    e.FEndIdx = p;
        }
        // Range + 1 stays if no period is dated on or after the start of the layout, which leaves
        // the span empty.
        e.FBegIdx = range + 1;
        for (int p = 0; p <= range; ++p)
            if (!(GetDate(p) < e.FDate)) {
                e.FBegIdx = p;
                break;
            }
        // A period 0 dated in January is left out, in line with `UsedNullPeriod`, which refuses it
        // too.
        if (e.FBegIdx == 0 && MonthOfDate(GetDate(0)) == 1)
            e.FBegIdx = 1;
    }
    // The lines are told last, when every calendar entry has its final indexes.
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TCustomFactFlowItem *>(GetItems(k)))
            line->TakeCalendarDates();
}

void TFactInputFlowFamily::GetDates(qint16 Group, int &Beg, int &End) const
{
    // A layout that the calendar does not hold gives -1 for both ends, so callers have to be ready
    // for a negative start.
    Beg = End = -1;
    for (int k = 0; k < FCalendar.Count(); ++k)
        if (FCalendar.Entry(k).FIndex == Group) {
            Beg = FCalendar.Entry(k).FBegIdx;
            End = FCalendar.Entry(k).FEndIdx;
            return;
        }
}

int TFactInputFlowFamily::GetCalendarIndex(int I)
{
    const TDateTime date = GetDate(I);
    int group = 0;
    // The entries are sorted by date, so the last one that has begun wins. With the default
    // calendar a date in March 2000 gives 0, one in 2005 the layout of 2000, and 1 February 2011
    // already the layout of 2011.
    for (int k = 0; k < FCalendar.Count(); ++k)
        if (!(FCalendar.Entry(k).FDate > date))
            group = FCalendar.Entry(k).FIndex;
    return group;
}

// Tells whether a layout overlaps the statement's dates: it must begin no later than their end,
// and the dates must start before a later layout takes over. Dates from 1 March 2011 on thus
// refuse the layout of 2000. A layout absent from the calendar is refused.
bool TFactInputFlowFamily::CheckDateIndex(qint16 Group)
{
    // Lines of an old stream are read into the layout of 2000, so that layout is needed whatever
    // the dates are.
    if (ReadingOldFlowStream() && Group == kFlowLayout2000)
        return true;
    const TDateTime from = GetFromTime();
    const TDateTime to = GetToTime();
    bool answer = false;
    bool found = false;
    for (int k = 0; k < FCalendar.Count(); ++k) {
        const TCalendarInfo &e = FCalendar.Entry(k);
        if (e.FIndex == Group && !found) {
            found = true;
            answer = !(to < e.FDate);
            if (!answer)
                return false;
        } else if (found && e.FIndex > Group) {
            answer = from < e.FDate;
        }
    }
    return answer;
}

// Period 0 counts only in a statement that is not yearly, is not dated in January and, where a
// beginning of work is given, lies after that date.
bool TFactInputFlowFamily::UsedNullPeriod()
{
    if (GetTimeType() == ttYEAR)
        return false;
    if (GetIsBeginningWork() && !(GetDate(0) > GetBeginningWorkDate()))
        return false;
    return MonthOfDate(GetDate(0)) != 1;
}

int TFactInputFlowFamily::GetFirstPeriod()
{
    const int first = UsedNullPeriod() ? 0 : 1;
    const int range = GetRange();
    // Range + 1 means that no period reaches the first layout. `Evaluate` and `CheckBalances` then
    // start beyond the range and their loops do not run.
    if (GetToTime() < KeyDate20000401)
        return range + 1;
    if (GetDate(first) < KeyDate20000401) {
        for (int p = first; p <= range; ++p)
            if (!(GetDate(p) < KeyDate20000401))
                return p;
        return range + 1;
    }
    return first;
}

void TFactInputFlowFamily::SetFlowDataType(TFlowDataType Value)
{
    if (Value == FDataType)
        return;
    FDataType = Value;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TCustomFactFlowItem *>(GetItems(k)))
            line->SetFlowDataType(Value);
    if (!GetInUse()) {
        // The mark has to come first, because `Evaluate` returns at once for a family that is
        // neither modified nor in use.
        SetModified(true);
        Evaluate(1, GetRange());
    }
}

void TFactInputFlowFamily::SetIsAutoCalc(bool Value)
{
    if (Value == FAutoCalc)
        return;
    FAutoCalc = Value;
    SetModified(true);
}

void TFactInputFlowFamily::SetConvertDataIdx(int Group)
{
    // The lowest pending layout wins, so a conversion starts from the oldest one: with 5 pending,
    // 3 replaces it and 7 does not, while 0 clears the request.
    if (Group != FConvertDataIdx && (FConvertDataIdx == 0 || Group < FConvertDataIdx || Group == 0))
        FConvertDataIdx = Group;
}

TFamilyNumbers TFactInputFlowFamily::GetWatchedFamilies()
{
    TFamilyNumbers numbers;
    numbers.Include(104);
    return numbers;
}

TKvorItem *TFactInputFlowFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // The total rows stand outside the list, so the inherited search cannot find them. They answer
    // for idents 1 and 2 in any group once `Parse` has made them. Code that needs a listed row
    // calls the version of `TTreeFamily` directly.
    if (AIdentNo == 1 && FIncomeItem)
        return FIncomeItem.get();
    if (AIdentNo == 2 && FOutlayItem)
        return FOutlayItem.get();
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

TKvorItem *TFactInputFlowFamily::FindItemByCode(int Code)
{
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TCustomFactFlowItem *>(GetItems(k)); line && line->GetGroupNo() != 0 && line->Code() == Code)
            return line;
    return nullptr;
}

qint16 TFactInputFlowFamily::GetNextUserIdent(qint16)
{
    // The numbers run across all groups, and the group asked for is ignored. The first user row
    // gets `kFlowFirstUserIdent` + 1. Past 32767 the number would no longer fit `qint16`, hence
    // the exception.
    int greatest = kFlowFirstUserIdent;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *item = dynamic_cast<TKvorItem *>(GetItems(k)))
            greatest = std::max<int>(greatest, item->GetIdentNo());
    if (greatest >= 32767)
        throw EDataObjError(u"Исчерпаны номера статей отчета о движении денежных средств"_s);
    return qint16(greatest + 1);
}

bool TFactInputFlowFamily::HasData(int I)
{
    for (int k = 0; k < GetCount(); ++k)
        if (auto *row = dynamic_cast<TDataFactFlowItem *>(GetItems(k)); row && row->NonZeroAt(I))
            return true;
    return false;
}

bool TFactInputFlowFamily::HasDataByCol(int I, int J)
{
    // While the family is not in use, the two totals answer for column 0 without a walk over the
    // rows.
    if (J == 0 && !GetInUse())
        return (FIncomeItem && !FIncomeItem->GetOneValue(I, 0).IsZero()) ||
               (FOutlayItem && !FOutlayItem->GetOneValue(I, 0).IsZero());
    for (int k = 0; k < GetCount(); ++k) {
        auto *row = dynamic_cast<TDataFactFlowItem *>(GetItems(k));
        if (!row)
            continue;
        const qint16 ident = row->GetIdentNo();
        // Balances and the exchange difference are passed over, so a balance carried along does
        // not by itself make a period count as filled in.
        if (ident == kFlowOpeningIdent || ident == kFlowClosingIdent || ident == kFlowExchangeIdent)
            continue;
        if (!row->GetOneValue(I, J).IsZero())
            return true;
    }
    return false;
}

int TFactInputFlowFamily::DoGetWarningCount()
{
    return WarningCountLess(this, TTreeFamily::DoGetWarningCount(), 21021, 0x04);
}

void TFactInputFlowFamily::Reorder(int &Index)
{
    auto *root = dynamic_cast<TDataFactFlowItem *>(FRootSt);
    if (!root)
        return;
    TCustomFactFlowItem *previous = nullptr;
    for (int p = 1; p <= GetRange(); ++p) {
        TCustomFactFlowItem *line = root->DefinitionItems(p);
        // Neighbouring periods can share one defining line. Comparing it with the previous one
        // numbers each layout once instead of once per period.
        if (!line || line == previous)
            continue;
        previous = line;
        TKvorItem *top = line->GetParent() ? line->GetParent() : line;
        top->Reorder(Index);
    }
}

quint16 TFactInputFlowFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 401:
        if (I == 0) {
            if (J == 0)
                Dst.Ref<QString>("TFactInputFlowFamily.GetInfo(401)") =
                    FDataType == fdtPERIOD ? u"P"_s : FDataType == fdtYEARTOTAL ? u"Y"_s : QString();
            else
                Dst.StoreInteger(J == 1 ? int(FDataType) : 0, "TFactInputFlowFamily.GetInfo(401)");
        } else if (I == 1) {
            Dst.Ref<QString>("TFactInputFlowFamily.GetInfo(401)") = FAutoCalc ? u"1"_s : u"0"_s;
        } else {
            Dst.StoreInteger(0, "TFactInputFlowFamily.GetInfo(401)");
        }
        return Code;
    case 186: {
        const int group = GetCalendarIndex(I);
        // A date before the first layout gives group 0 and so a null row, which the receiver has
        // to expect.
        Dst.Ref<TKvorItem *>("TFactInputFlowFamily.GetInfo(186)") = group > 0 ? FindItemWord(qint16(group), 0) : nullptr;
        return Code;
    }
    case 692:
        Dst.StoreInteger(GetCalendarIndex(I), "TFactInputFlowFamily.GetInfo(692)");
        return Code;
    case 664: {
        bool any = false;
        for (int k = 0; k < GetCount() && !any; ++k)
            if (auto *item = dynamic_cast<TKvorItem *>(GetItems(k)))
                any = item->IsUserItem();
        Dst.Ref<bool>("TFactInputFlowFamily.GetInfo(664)") = any;
        return Code;
    }
    default:
        return TTreeFamily::GetInfo(Dst, Code, I, J);
    }
}

void TFactInputFlowFamily::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    if (Code != 401 || J != 0) {
        TTreeFamily::SetInfo(Param, Code, I, J);
        return;
    }
    const auto *text = static_cast<const QString *>(Param);
    KVOR_ASSERT(text != nullptr, "TFactInputFlowFamily.SetInfo(401)");
    if (I == 0) {
        // Any text other than P or Y leaves the data type unchanged.
        if (*text == u"P"_s)
            SetFlowDataType(fdtPERIOD);
        else if (*text == u"Y"_s)
            SetFlowDataType(fdtYEARTOTAL);
    } else if (I == 1) {
        // Totals are never calculated automatically here: the switch stays off.
        FAutoCalc = false;
    }
}

TDataFactFlowItem *TFactInputFlowFamily::RequireRow(qint16 Ident, const char *Where)
{
    // The inherited search is called on purpose: the override would answer idents 1 and 2 with the
    // totals. A missing row throws, so callers can use the result without testing it.
    auto *row = dynamic_cast<TDataFactFlowItem *>(TTreeFamily::FindItemWord(0, Ident));
    if (!row)
        throw EDataObjError(u"%1: в отчете о движении денежных средств нет строки данных %2"_s
                                .arg(QString::fromLatin1(Where))
                                .arg(Ident));
    return row;
}

TCustomFactFlowItem *TFactInputFlowFamily::RequireLine(qint16 Group, qint16 Ident, const char *Where)
{
    auto *line = dynamic_cast<TCustomFactFlowItem *>(TTreeFamily::FindItemWord(Group, Ident));
    if (!line)
        throw EDataObjError(u"%1: в отчете о движении денежных средств нет статьи %2_%3"_s
                                .arg(QString::fromLatin1(Where))
                                .arg(Group)
                                .arg(Ident));
    return line;
}

// ---- parse and evaluation -----------------------------------------------------------

void TFactInputFlowFamily::Parse()
{
    // A root that is set shows that the tree has been parsed, and a second call leaves it alone.
    if (FRootSt)
        return;
    RunInUpdate([&] {
        if (ReadingOldFlowStream()) {
            RequireLine(kFlowLayout2000, 20, "Parse")
                ->SetOrder(RequireLine(kFlowLayout2000, 3400, "Parse")->GetOrder() - 1);
            RequireLine(kFlowLayout2000, 30, "Parse")
                ->SetOrder(RequireLine(kFlowLayout2000, 4100, "Parse")->GetOrder() - 1);
        }
        TTreeFamily::Parse();
        if (GetVarNum() < 0 && !GetSecondary() && StreamFormatVersion == 0)
            SetFlowDataType(fdtYEARTOTAL);
        TKvorItem *root = TTreeFamily::FindItemWord(0, kFlowNetIdent);
        // Without the net-flow row there is no root. The totals are not made, and a pending
        // conversion stays noted.
        if (!root)
            return;
        for (qint16 ident : kActivityIdents)
            RequireRow(ident, "Parse")->SetOnGetData(FlowAnalysisData);
        for (auto [slot, ident, name] :
             {std::tuple{&FIncomeItem, qint16(1), u"Приток денежных средств, всего"_s},
              std::tuple{&FOutlayItem, qint16(2), u"Отток денежных средств, всего"_s}}) {
            auto row = std::make_unique<TDataFactFlowItem>(this);
            // The slot becomes the owner of the row. Off the list, the row is not met by the loops
            // over `GetItems`, which would otherwise count a total among the rows it sums.
            RemoveItemFromList(row.get());
            TFlowItemCreateStruct record = TotalRecord(ident, name);
            row->CreateParam(&record);
            *slot = std::move(row);
        }
        FRootSt = root;
        if (FConvertDataIdx != 0) {
            // `next` is the layout after the pending one, or -1 if the pending one is the last.
            // Data pending from the layout of 2000 are converted to that of 2011, while data
            // already in the layout of 2011 are only adjusted.
            int next = -1;
            for (int k = 0; k < FCalendar.Count(); ++k)
                if (FCalendar.Entry(k).FIndex == FConvertDataIdx)
                    next = k + 1 < FCalendar.Count() ? FCalendar.Entry(k + 1).FIndex : -1;
            FConvertDataIdx = 0;
            if (next == kFlowLayout2011) {
                const TFlowDataType remembered = FDataType;
                // The conversion works on amounts per period, so cumulative data are switched over
                // first and the type is restored after it.
                SetFlowDataType(fdtPERIOD);
                int b = -1, e = -1;
                GetDates(kFlowLayout2011, b, e);
                // A start of -1 becomes period 0, so that the ranges below begin at a valid index.
                b = std::max(b, 0);
                e = GetRange();
                for (qint16 ident : kActivityIdents)
                    RequireLine(kFlowLayout2000, ident, "Parse")->RecalcSumValues(b, e);
                // The user lines, numbered from 16000, are collected before copying, because
                // `CloneUserItem` adds rows to the list that is walked here.
                std::vector<TCustomFactFlowItem *> users;
                for (int k = 0; k < GetCount(); ++k)
                    if (auto *line = dynamic_cast<TCustomFactFlowItem *>(GetItems(k));
                        line && line->GetIdentNo() > 15999 && line->GetGroupNo() != 0)
                        users.push_back(line);
                for (TCustomFactFlowItem *line : users)
                    CloneUserItem(line, false);
                ConvertFlowDataTo2011(b, e);
                SetFlowDataType(remembered);
            } else if (next == -1) {
                int b = -1, e = -1;
                GetDates(kFlowLayout2011, b, e);
                AdjustFlowData2011(b, e);
                // The walk goes backwards, so a deletion does not shift the rows still to be
                // visited.
                for (int k = GetCount() - 1; k >= 0; --k)
                    if (auto *item = dynamic_cast<TKvorItem *>(GetItems(k));
                        item && item->GetGroupNo() == kFlowLayout2011 &&
                        item->EcoFlagsSet(TEcoFlags{efNODELETE, efDELETED}))
                        delete item;
            }
        }
        if (!GetSecondary())
            if (TKvorItem *line = TTreeFamily::FindItemWord(kFlowLayout2011, 1100); line && line->EcoFlagSet(efDELETED))
                delete line;
    });
}

void TFactInputFlowFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!FRootSt || (!GetModified() && !GetInUse()))
        return;
    BeginUpdate();
    try {
        const int range = GetRange();
        const int first = GetFirstPeriod();
        FromIndex = std::max(FromIndex, first);
        // A changed period can affect later ones, so the evaluation runs on by a year's worth of
        // periods. If that is 4, a change in period 2 of 12 is evaluated up to period 6.
        if (ToIndex < range)
            ToIndex += FlowPeriodsPerYear(GetTimeType());
        ToIndex = std::min(ToIndex, range);
        auto *root = static_cast<TDataFactFlowItem *>(FRootSt);
        // Each period goes through the line that defines it, so periods under different layouts
        // are each computed by their own tree.
        for (int j = FromIndex; j <= ToIndex; ++j)
            if (TCustomFactFlowItem *line = root->DefinitionItems(j))
                line->Evaluate(j, j);
        CheckBalances(FromIndex);
    } catch (...) {
        // The mark is cleared on failure too, so the next call does not run into the same failure
        // unless something is modified again or the family is in use.
        SetModified(false);
        EndUpdate();
        throw;
    }
    SetModified(false);
    EndUpdate();
}

// Checks two rules for each period and column that has data: the opening balance equals the
// previous closing balance plus its exchange difference, and the closing balance equals the
// opening balance plus the net flow. Negative balances only give warnings. The check runs to the
// end of the range, since a closing balance also bears on the next period.
void TFactInputFlowFamily::CheckBalances(int From)
{
    const int range = GetRange();
    // Old messages of these periods go first, or every evaluation would add the same ones again.
    ClearErrorsIn(0, 0, From, range);
    ClearWarningsIn(0, 0, From, range);
    const QString cur = ScaledCurrencyText(this);
    TDataFactFlowItem *beg = RequireRow(kFlowOpeningIdent, "Evaluate");
    TDataFactFlowItem *end = RequireRow(kFlowClosingIdent, "Evaluate");
    TDataFactFlowItem *fx = RequireRow(kFlowExchangeIdent, "Evaluate");
    auto *net = static_cast<TDataFactFlowItem *>(FRootSt);
    const int first = GetFirstPeriod();
    const bool yearly = GetTimeType() == ttYEAR;
    for (int i = From; i <= range; ++i) {
        const bool has[2] = {HasDataByCol(i, 0), HasDataByCol(i, 1)};
        const QString date = KvorDateToStr(GetDate(i));
        int s = i;
        // With cumulative data the net flow counts from January, so the opening balance must come
        // from the first period of that year. If periods 0 to 3 are dated 1 January, 1 April, 1
        // July and 1 October, period 3 finds 1 January at index 0 and takes the balance of period
        // 1. Without such a date among the periods, period 0 serves.
        if (FDataType != fdtPERIOD && !yearly && i != first && MonthOfDate(GetDate(i - 1)) != 1) {
            int y = 0, m = 0, d = 0;
            DecodeDate(GetDate(i - 1), y, m, d);
            const TDateTime january = EncodeDate(y, 1, 1);
            const int idx = IndexOfDate(january);
            s = idx >= 0 && idx <= range && GetDate(idx) == january ? idx + 1 : 0;
        }
        Currency opening[2] = {beg->GetOneValue(s, 0), beg->GetOneValue(s, 1)};
        // Later periods of a cumulative year reuse the opening balance of its first period, which
        // has been checked there.
        if (s == i)
            for (int f = 0; f < 2; ++f) {
                if (!has[f])
                    continue;
                if (opening[f] < Currency())
                    AddWarningDescription(11741, i, 0, 0, {date, beg->DoGetNames(i).toLower(), kColumnWords[f]});
                if (first < i) {
                    // Both sides are compared as displayed, so a difference too small to be shown
                    // raises no error. A closing balance of 200 with an exchange difference of 5
                    // calls for an opening balance of 205; an entry of 200 is reported.
                    const Currency p = DisplayAmount(this, end->GetOneValue(i - 1, f) + fx->GetOneValue(i - 1, f));
                    const Currency q = DisplayAmount(this, opening[f]);
                    if (q != p)
                        AddErrorDescription(11731, i, 0, 0,
                                            {date, beg->DoGetNames(i).toLower(), q, cur, p, cur, kColumnWords[f]});
                }
            }
        Currency total[2] = {opening[0] + net->GetOneValue(i, 0), opening[1] + net->GetOneValue(i, 1)};
        for (int f = 0; f < 2; ++f) {
            if (!has[f])
                continue;
            // An opening balance of 100 and a net flow of 30 call for 130. A closing balance of
            // 125 gives -5, and message 11725 reports it as 5 too little.
            const Currency z = DisplayAmount(this, end->GetOneValue(i, f) - total[f]);
            if (z.IsZero())
                continue;
            // After a mismatch the entered closing balance replaces the computed one, so the test
            // for a negative balance below judges what the user entered.
            total[f] = end->GetOneValue(i, f);
            const QString netName = net->DoGetNames(i).isEmpty() ? net->GetName() : net->DoGetNames(i);
            AddErrorDescription(z > Currency() ? 11721 : 11725, i, 0, 0,
                                {date, beg->DoGetNames(i), netName, z > Currency() ? z : -z, cur, kColumnWords[f]});
        }
        for (int f = 0; f < 2; ++f)
            if (has[f] && total[f] < Currency())
                AddWarningDescription(11741, i, 0, 0, {date, end->DoGetNames(i).toLower(), kColumnWords[f]});
    }
}

// ---- copies -------------------------------------------------------------------------

void TFactInputFlowFamily::CloneTo(TKvorObject *Dest)
{
    auto *dest = dynamic_cast<TFactInputFlowFamily *>(Dest);
    if (!dest || dest->KvorClassType() != KvorClassType())
        return;
    for (int k = 0; k < FCalendar.Count(); ++k)
        dest->AddDateToCalendar(FCalendar.Entry(k).FIndex, FCalendar.Entry(k).FDate);
    // The target's period indexes are worked out before the items are copied, so the calendar is
    // complete by then.
    dest->InitCalendar();
    if (OnLoadNew())
        OnLoadNew()(dest, nullptr);
    CloneItems(dest);
    dest->SetFlowDataType(FDataType);
    dest->FAutoCalc = FAutoCalc;
    const int here = GetCalendarIndex(GetRange());
    const int there = dest->GetCalendarIndex(dest->GetRange());
    // The target reaches a later layout than this family. Its tree has to be parsed first, because
    // `CloneUserItem` needs the parents of the user lines and the data rows they share.
    if (here < there) {
        dest->Parse();
        std::vector<TCustomFactFlowItem *> users;
        for (int k = 0; k < dest->GetCount(); ++k)
            if (auto *line = dynamic_cast<TCustomFactFlowItem *>(dest->GetItems(k));
                line && line->GetIdentNo() > 15999 && line->GetGroupNo() != 0)
                users.push_back(line);
        for (TCustomFactFlowItem *line : users)
            dest->CloneUserItem(line, false);
    }
    if (dest->GetCurrencyCode() != GetCurrencyCode()) {
        TDataFactFlowItem *beg = dest->RequireRow(kFlowOpeningIdent, "CloneTo");
        TDataFactFlowItem *end = dest->RequireRow(kFlowClosingIdent, "CloneTo");
        TDataFactFlowItem *fx = dest->RequireRow(kFlowExchangeIdent, "CloneTo");
        // In another currency a closing balance and the next opening balance can differ. The gap
        // becomes the exchange difference: 100 at the close and 110 at the next opening give 10,
        // which is the amount `CheckBalances` expects. The last period has no successor and is
        // left as it is.
        for (int c = dest->UsedNullPeriod() ? 0 : 1; c <= dest->GetRange() - 1; ++c)
            for (int f = 0; f < 2; ++f)
                fx->SetOneValue(c, f, beg->GetOneValue(c + 1, f) - end->GetOneValue(c, f));
    }
}

void TFactInputFlowFamily::CloneItems(TFamily *Dest)
{
    Dest->RunInUpdate([&] {
        for (int k = 0; k < GetCount(); ++k) {
            auto *item = dynamic_cast<TKvorItem *>(GetItems(k));
            if (!item)
                continue;
            TKvorItem *counterpart = Dest->TFamily::FindItemWord(item->GetGroupNo(), item->GetIdentNo());
            if (!counterpart) {
                // A system row the target lacks is not made, as its own global list decides which
                // it has; row 1100 is the exception. User rows are created.
                if (item->GetIdentNo() < kFlowFirstUserIdent && item->GetIdentNo() != 1100)
                    continue;
                counterpart = dynamic_cast<TKvorItem *>(Dest->CreateNewKvorObject(QString::fromLatin1(item->ClassName())));
                if (!counterpart)
                    continue;
            }
            item->CloneTo(counterpart);
        }
    });
}

// Repeats a user line in each later layout, under the line that shares its parent's data row. The
// line must have a parent with a data row; with no other line sharing that row there is nothing to
// do.
void TFactInputFlowFamily::CloneUserItem(TCustomFactFlowItem *Line, bool CopyData)
{
    KVOR_ASSERT(Line != nullptr, "TFactInputFlowFamily.CloneUserItem");
    auto *parent = dynamic_cast<TCustomFactFlowItem *>(Line->GetParent());
    KVOR_ASSERT(parent != nullptr && parent->DataMaster() != nullptr, "TFactInputFlowFamily.CloneUserItem");
    const std::vector<TCustomFactFlowItem *> shared = parent->DataMaster()->LinkedLines();
    if (shared.size() <= 1)
        return;
    for (TCustomFactFlowItem *l : shared) {
        if (l->GetGroupNo() <= Line->GetGroupNo())
            continue;
        TCustomFactFlowItem *target = l;
        // A line that takes no sub-items passes the copy on to its last child. If there is no such
        // child, or it takes none either, this layout gets no copy.
        if (target->EcoFlagSet(efNOADDSUBITEMS)) {
            if (target->GetCount() == 0)
                continue;
            target = dynamic_cast<TCustomFactFlowItem *>(target->GetItems(target->GetCount() - 1));
            if (!target || target->EcoFlagSet(efNOADDSUBITEMS))
                continue;
        }
        auto *copy = dynamic_cast<TCustomFactFlowItem *>(CreateNewKvorObject(QString::fromLatin1(Line->ClassName())));
        if (!copy)
            continue;
        TFlowItemCreateStruct record;
        Line->AskParam(&record);
        record.ItemGroupNo = target->GetGroupNo();
        record.ItemParentGroupNo = target->GetGroupNo();
        record.ItemParentIdentNo = target->GetIdentNo();
        copy->CreateParam(&record);
        // The copy uses the same data row as the original, so the figures exist once and both
        // layouts show them.
        copy->SetDataMaster(Line->DataMaster());
        copy->SetParent(target);
        copy->Init(nullptr);
        if (CopyData && target->GetCount() == 1)
            target->MoveData(copy);
        // A new child arrives at the end. Under such a line it moves up one place, so the child
        // that was last stays last: A, B becomes A, new, B.
        if (target->EcoFlagSet(efSUBSUBTOTAL) && target->GetCount() >= 2)
            target->Move(target->GetCount() - 1, target->GetCount() - 2);
    }
}

void TFactInputFlowFamily::JoinTo(TJoinStruct *P)
{
    const TFlowJoinStruct *join = FlowJoinRecord(P);
    auto *target = join ? dynamic_cast<TFactInputFlowFamily *>(join->Dest) : nullptr;
    KVOR_ASSERT(target != nullptr, "TFactInputFlowFamily.JoinTo");
    // The values travel in the target's data type; this family keeps its own.
    TFlowJoinStruct record = *join;
    if (target->GetFlowDataType() != FDataType)
        for (int k = 0; k < GetCount(); ++k) {
            auto *line = dynamic_cast<TInpFactFlowItem *>(GetItems(k));
            if (!line || line->EcoFlagSet(efNODATA) || !line->DataMaster())
                continue;
            TDataFactFlowItem *row = line->DataMaster();
            // The copy of a data row holds column 0 for all periods and then column 1: with 13
            // periods, period 2 of column 1 lies at index 15. It is filled once, and each line
            // sharing the row converts only the periods of its own layout in it.
            auto &copy = record.Converted[row];
            const int columns = row->GetRange() + 1;
            if (copy.empty())
                for (int f = 0; f < 2; ++f)
                    for (int p = 0; p < columns; ++p)
                        copy.push_back(row->GetOneValue(p, f));
            ConvertFlowValues(
                this, line->BegDateIndex(), line->EndDateIndex(), target->GetFlowDataType(),
                [&](int I, int J) { return copy[size_t(J * columns + I)]; },
                [&](int I, int J, Currency V) { copy[size_t(J * columns + I)] = V; });
        }
    // Automatic calculation survives a join only if both families had it on.
    target->FAutoCalc = target->FAutoCalc && FAutoCalc;
    for (int k = 0; k < GetCount(); ++k) {
        auto *line = dynamic_cast<TCustomFactFlowItem *>(GetItems(k));
        if (!line || (line->GetFlags() & (0x01000000u | 0x80u)))
            continue;
        TKvorItem *dest = nullptr;
        qint16 ident = 0;
        // System lines meet by their own key, since their numbers are the same in both families.
        // User lines can be numbered differently and go by the mappings.
        if (line->IsSystemItem()) {
            dest = target->TTreeFamily::FindItemWord(line->GetGroupNo(), line->GetIdentNo());
        } else {
            for (const TFlowIdentMapping &m : join->Mappings)
                if (m.SourceIdent == line->GetIdentNo()) {
                    ident = m.TargetIdent;
                    dest = target->TTreeFamily::FindItemWord(m.TargetGroup, m.TargetIdent);
                    // The mapping may name a line in another layout; a line of the same number in
                    // the source line's own layout is preferred.
                    if (line->GetGroupNo() != m.TargetGroup)
                        if (TKvorItem *same = target->TTreeFamily::FindItemWord(line->GetGroupNo(), m.TargetIdent))
                            dest = same;
                }
        }
        if (!dest) {
            // A mapped number is kept even if its line does not exist yet. Only a line without a
            // mapping takes the next free number.
            if (ident == 0)
                ident = target->GetNextUserIdent(0);
            auto *added = dynamic_cast<TCustomFactFlowItem *>(target->CreateNewKvorObject(QString::fromLatin1(line->ClassName())));
            KVOR_ASSERT(added != nullptr, "TFactInputFlowFamily.JoinTo");
            TFlowItemCreateStruct r;
            line->AskParam(&r);
            r.ItemIdentNo = ident;
            added->CreateParam(&r);
            auto *parent = target->TTreeFamily::FindItemWord(r.ItemParentGroupNo, r.ItemParentIdentNo);
            KVOR_ASSERT(parent != nullptr, "TFactInputFlowFamily.JoinTo: no parent");
            // The mark is removed because the parent now holds a live line.
            parent->SetEcoFlags(TEcoFlags{efDELETED}, false);
            added->SetParent(parent);
            if (TDataFactFlowItem *row = line->DataMaster()) {
                // Lines of two layouts can map to one number, so the data row may have been made
                // for an earlier line; it is then shared.
                auto *targetRow = dynamic_cast<TDataFactFlowItem *>(target->TTreeFamily::FindItemWord(0, ident));
                if (!targetRow) {
                    targetRow = new TDataFactFlowItem(target);
                    TFlowItemCreateStruct rr;
                    row->AskParam(&rr);
                    rr.ItemIdentNo = ident;
                    targetRow->CreateParam(&rr);
                }
                added->SetDataMaster(targetRow);
            }
            dest = added;
        }
        // One record serves all lines: only its target changes, while the converted values stay in
        // it for every line of a data row.
        record.Dest = dest;
        line->JoinTo(&record);
    }
}

// ---- streams ------------------------------------------------------------------------

QString TFactInputFlowFamily::TranslateClassName(const QString &AClassName)
{
    return ReadingOldFlowStream() ? u"TOldFactFlowItem"_s : AClassName;
}

void TFactInputFlowFamily::LoadHeadFromStream(TStream &Stream)
{
    BeginUpdate();
    try {
        TTreeFamily::LoadHeadFromStream(Stream);
        const qint32 version = ReadingFormatVersion();
        if (version < 16) {
            FIdentNo = kFactFlowFamilyNo;
            FDataType = fdtPERIOD;
        } else {
            const qint32 type = ReadInteger(Stream);
            if (type != fdtPERIOD && type != fdtYEARTOTAL)
                throw EReadError(u"Недопустимый тип данных отчета о движении денежных средств: %1"_s.arg(type));
            FDataType = TFlowDataType(type);
            FAutoCalc = ReadBoolean(Stream);
            // Formats 16 to 30 know only the layout of 2000. If the statement reaches February
            // 2011, the conversion is noted here and `Parse` carries it out once the rows are
            // read.
            if (version <= 30 && !(GetToTime() < KeyDate20110201))
                FConvertDataIdx = kFlowLayout2000;
        }
        if (FCalendar.IsEmpty())
            FCalendar.AddDefault();
        InitCalendar();
    } catch (...) {
        FAutoCalc = false;
        EndUpdate();
        throw;
    }
    // The switch was read only to keep the stream in step; its value is then dropped, whatever the
    // file holds.
    FAutoCalc = false;
    EndUpdate();
}

void TFactInputFlowFamily::SaveHeadToStream(TStream &Stream)
{
    TTreeFamily::SaveHeadToStream(Stream);
    // Type and switch follow the inherited head in the order in which `LoadHeadFromStream` reads
    // them back.
    WriteInteger(Stream, qint32(FDataType));
    WriteBoolean(Stream, FAutoCalc);
}

void TFactInputFlowFamily::SaveOneChild(TKvorObject *Item, TStream &Stream)
{
    auto *item = dynamic_cast<TKvorItem *>(Item);
    if (!item || !NeedStoreChild(Item))
        return;
    // Class name, group and ident go in front of the body, because `ReadListTail` needs them to
    // find the row before it loads it.
    WriteString(Stream, QString::fromLatin1(Item->ClassName()));
    WriteInteger(Stream, item->GetGroupNo());
    WriteInteger(Stream, item->GetIdentNo());
    Item->SaveToStream(Stream);
}

void TFactInputFlowFamily::LoadTailFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        const qint32 version = ReadingFormatVersion();
        if (version <= 15)
            ReadOldTail(Stream);
        else
            ReadListTail(Stream, version);
    });
}

void TFactInputFlowFamily::ReadOldTail(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    for (qint16 group : {qint16(16), qint16(32)})
        delete TTreeFamily::FindItemWord(group, 0);
    ConvertOldData();
}

void TFactInputFlowFamily::ReadListTail(TStream &Stream, qint32 Version)
{
    if (ReadInteger(Stream) <= 0)
        return;
    ReadListBegin(Stream);
    const bool old = Version <= 30;
    // Every line is loaded into one scratch object first, since only then can it be merged into an
    // existing line or become a new one. It is taken off the list so that it does not count as a
    // row of the statement.
    std::unique_ptr<TCustomFactFlowItem> scratch(old ? static_cast<TCustomFactFlowItem *>(new TOldFactFlowItem(this))
                                                     : new TInpFactFlowItem(this));
    RemoveItemFromList(scratch.get());
    auto *oldScratch = dynamic_cast<TOldFactFlowItem *>(scratch.get());
    TRowsByKey rows(*this);
    while (!EndOfList(Stream)) {
        const QString name = ReadString(Stream);
        qint16 group = kFlowLayout2000;
        qint16 ident = 0;
        if (!old) {
            const qint32 g = ReadInteger(Stream);
            const qint32 k = ReadInteger(Stream);
            // The range is tested before narrowing: 70000 would otherwise turn into ident 4464 and
            // land in a wrong row.
            if (g < -32768 || g > 32767 || k < -32768 || k > 32767)
                throw EReadError(u"Недопустимый номер статьи отчета о движении денежных средств: %1_%2"_s.arg(g).arg(k));
            group = qint16(g);
            ident = qint16(k);
            // A line of a layout is of a line class the statement takes, a data
            // row of its own class; another class, or an old line that only
            // files of the old forms hold, is a damaged file.
            if (const TKvorObjectClass cls = FindKvorClassType(name);
                cls && (!HostTakesChildClass(KvorClassType(), cls) || cls->InheritsFrom(&TOldFactFlowItem::ClassInfo) ||
                        (group != 0) == (cls == &TDataFactFlowItem::ClassInfo)))
                throw EReadError(ForeignChildMessage(this, QString::fromLatin1(cls->Name)));
        }
        // A data row reads its own body straight from the stream, without the scratch line, since
        // its key is already known.
        if (!old && group == 0) {
            auto *row = dynamic_cast<TDataFactFlowItem *>(rows.Find(0, ident));
            const bool made = !row;
            if (!row) {
                TKvorObject *created = CreateNewKvorObject(name);
                row = dynamic_cast<TDataFactFlowItem *>(created);
                if (!row) {
                    delete created;
                    throw EDataObjError(u"Не зарегистрирован класс \"%1\""_s.arg(name));
                }
            }
            row->LoadFromStream(Stream);
            if (made)
                rows.Added(row);
            else
                rows.Reread(row, 0, ident);
            continue;
        }
        if (old && name.compare(u"TOneDataItem"_s, Qt::CaseInsensitive) == 0) {
            // The object is made only to consume its bytes, so that the next entry starts at the
            // right place, and is then thrown away.
            std::unique_ptr<TKvorObject> skipped(CreateNewKvorObject(name));
            if (!skipped)
                throw EDataObjError(u"Не зарегистрирован класс \"%1\""_s.arg(name));
            RemoveItemFromList(skipped.get());
            skipped->LoadFromStream(Stream);
            continue;
        }
        // The scratch line is used again for each entry, so the values of the previous one are
        // cleared before loading.
        if (oldScratch)
            for (int p = 0; p <= GetRange(); ++p)
                for (int f = 0; f < 2; ++f)
                    oldScratch->SetOwnValue(p, f, Currency());
        scratch->LoadFromStream(Stream);
        if (old)
            ident = scratch->GetIdentNo();
        auto *line = dynamic_cast<TCustomFactFlowItem *>(rows.Find(group, ident));
        const bool scratchDeleted = (scratch->GetFlags() & 0x80u) != 0;
        // A line known from the global list keeps its definition. From the file it takes at most
        // its order and its deleted mark; for an old file the figures move to the data row.
        if (line) {
            if (group == kFlowLayout2000 || line->EcoFlagSet(efDELETED))
                line->SetOrder(scratch->GetOrder());
            if (old && ident == kFlowOpeningIdent)
                line->SetOrder(0);
            if (old && ident == 10)
                line->SetOrder(1);
            if (!(old && line->EcoFlagSet(efDELETED)))
                line->TCustomHeaderItem::SetEcoFlags(TEcoFlags{efDELETED}, scratchDeleted);
            if (old && !line->EcoFlagSet(efNODATA))
                scratch->MoveData(RequireRow(ident, "LoadTailFromStream"));
            continue;
        }
        TFlowItemCreateStruct record;
        scratch->AskParam(&record);
        const bool negative = record.ItemFlags.Contains(efNEGATIVE);
        // The old form put both directions under one subtotal, which the layout splits by sign: a
        // negative line under 3400 goes to 3300, any other to 2700.
        if (old) {
            if (record.ItemParentIdentNo == 2000)
                record.ItemParentIdentNo = negative ? 1400 : 1200;
            else if (record.ItemParentIdentNo == 3400)
                record.ItemParentIdentNo = negative ? 3300 : 2700;
            else if (record.ItemParentIdentNo == 4100)
                record.ItemParentIdentNo = negative ? 4800 : 4600;
            record.ItemGroupNo = group;
            record.ItemParentGroupNo = group;
        }
        // Files of the old form name classes that no longer exist: their lines are input lines.
        TKvorObject *created = CreateNewKvorObject(old ? u"TInpFactFlowItem"_s : name);
        auto *added = dynamic_cast<TCustomFactFlowItem *>(created);
        if (!added || dynamic_cast<TOldFactFlowItem *>(added)) {
            delete created;
            throw EDataObjError(u"Не зарегистрирован класс \"%1\""_s.arg(name));
        }
        added->CreateParam(&record);
        rows.Added(added);
        if (Version == 31 && added->IsSystemItem() && group == kFlowLayout2011)
            added->TCustomHeaderItem::SetEcoFlags(TEcoFlags{efDELETED, efINVISIBLE}, true);
        // An old line carried its own figures, so they need a data row of the same number. It is
        // made without a parent and keeps only the sign flag.
        if (old) {
            auto *row = dynamic_cast<TDataFactFlowItem *>(rows.Find(0, ident));
            if (!row) {
                row = new TDataFactFlowItem(this);
                TFlowItemCreateStruct r = record;
                r.ItemGroupNo = 0;
                r.ItemParentGroupNo = 0;
                r.ItemParentIdentNo = 0;
                r.ItemFlags = negative ? TEcoFlags{efNEGATIVE} : TEcoFlags();
                row->CreateParam(&r);
                rows.Added(row);
            }
            scratch->MoveData(row);
        }
    }
    // Format 31 already has the layout of 2011, so it is noted for the adjustment in `Parse`, not
    // for the full conversion.
    ReadListEnd(Stream);
    if (Version == 31 && !(GetToTime() < KeyDate20110201))
        FConvertDataIdx = kFlowLayout2011;
}

// ---- messages -----------------------------------------------------------------------

bool TFactInputFlowFamily::HandleMessage(TMessage &M)
{
    if (M.Msg == VmConvertDataIndex) {
        if (FConvertDataIdx != int(M.LParam))
            FConvertDataIdx = int(M.LParam);
        return true;
    }
    if (M.Msg == VmDropMarkedFlowItems) {
        DropMarkedItems();
        return true;
    }
    return TTreeFamily::HandleMessage(M);
}

void TFactInputFlowFamily::DropMarkedItems()
{
    RunInUpdate([&] {
        for (int k = 0; k < GetCount(); ++k) {
            auto *item = dynamic_cast<TKvorItem *>(GetItems(k));
            if (!item || item->GetGroupNo() != 0 || !item->EcoFlagSet(efINVISIBLE))
                continue;
            // The children are marked before anything is deleted, while the parent can still name
            // them.
            for (int c = 0; c < item->GetCount(); ++c)
                if (auto *child = dynamic_cast<TKvorItem *>(item->GetItems(c)))
                    child->SetEcoFlags(TEcoFlags{efDELETED, efINVISIBLE}, true);
            item->SetEcoFlags(TEcoFlags{efDELETED}, true);
        }
        // A damaged file may mark the net-flow row too: the family then
        // forgets it rather than keep a freed row.
        const auto drop = [this](TKvorItem *Item) {
            if (Item == FRootSt)
                FRootSt = nullptr;
            delete Item;
        };
        for (int k = GetCount() - 1; k >= 0; --k)
            if (auto *item = dynamic_cast<TKvorItem *>(GetItems(k)); item && item->EcoFlagsSet(TEcoFlags{efDELETED, efINVISIBLE}))
                drop(item);
        // A last pass removes rows that name a parent number but no longer have a parent, as
        // happens when the parent went in the pass above.
        for (int k = GetCount() - 1; k >= 0; --k) {
            auto *item = dynamic_cast<TKvorItem *>(GetItems(k));
            if (item && item->GetParentIdentNo() != 0 && !item->GetParent())
                drop(item);
        }
    });
}

// ---- registration -------------------------------------------------------------------

namespace {

// Each message is split over consecutive numbers, and its parameters run on through the parts.
// Message 11731 takes seven: four in its first part, two in 11732 and one in 11733. The lists in
// `CheckBalances` must keep this order.
const bool kFactFlowFamiliesTexts = RegisterStringResources({
    {11721, u"Величина остатка денежных средств и денежных эквивалентов на конец периода (%s) превышает сумму"_s},
    {11722, u" показателей \"%s\" и \"%s\" на %.3n %s (см. \"Отчет (форма №4), за %s период\")."_s},
    {11725, u"Остаток денежных средств и денежных эквивалентов на конец периода (%s) меньше суммы показателей"_s},
    {11726, u" \"%s\" и \"%s\" на %.3n %s (см. \"Отчет (форма №4), за %s период\")."_s},
    {11731, u"На %s %s (%.3n %s) отличается от указанного"_s},
    {11732, u" остатка денежных средств на конец предыдущего периода (%.3n %s)."_s},
    {11733, u" Проверьте заполнение данных по отчету о движении денежных средств (форма №4), за %s период ."_s},
    {11741, u"На %s %s отрицательный."_s},
    {11742, u" Проверьте заполнение данных по отчету о движении денежных средств (форма №4), за %s период ."_s},
});

} // namespace
