#include "core/ExportDateManagers.h"

#include "core/DateManagers.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"

#include <algorithm>

namespace {

[[noreturn]] void RaiseBadIndex()
{
    throw Exception(QStringLiteral("Индекс выходит за допустимый диапазон!"));
}

QString RangeMessage(qint32 Lo, qint32 Hi)
{
    return QStringLiteral("Значение должно лежать в диапазоне от %1 до %2.").arg(DateRangeText(Lo), DateRangeText(Hi));
}

} // namespace

std::unique_ptr<TExportDateManager> CreateExportCalendar(TTimeType ATimeType, TDateTime From, TDateTime To)
{
    auto calendar = std::make_unique<TExportDateManager>();
    calendar->SetMin(IncMonth(From, -int(MonthsInPeriod[ATimeType])));
    calendar->SetMax(To);
    calendar->SetTimeType(ATimeType);
    return calendar;
}

void TExportDateManager::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseBadIndex();
}

void TExportDateManager::CheckRange(TDateTime Date) const
{
    if (FMin == FMax)
        return;
    const qint32 d = TruncDays(Date);
    if (d < FMin || d > FMax)
        throw EDateOutOfRange(RangeMessage(FMin, FMax));
}

TDateTime TExportDateManager::Dates(int Index) const
{
    if (Index == -1) {
        // The base date: there is none without a first date.
        if (FList.empty())
            throw EListError(QStringLiteral("List index out of bounds (0)"));
        return IncMonth(FList.front(), -int(MonthsInPeriod[FTimeType]));
    }
    CheckIndex(Index);
    return FList[size_t(Index)];
}

void TExportDateManager::SetMin(TDateTime Value)
{
    const qint32 d = TruncDays(Value);
    if (d == FMin)
        return;
    if (std::any_of(FList.begin(), FList.end(), [d](qint32 date) { return date < d; }))
        throw EDateOutOfRange(RangeMessage(d, std::max(FMax, d)));
    FMin = d;
    FTimeType = ttNONE;
    if (FMax < d)
        FMax = d;
}

void TExportDateManager::SetMax(TDateTime Value)
{
    const qint32 d = TruncDays(Value);
    if (d == FMax)
        return;
    if (std::any_of(FList.begin(), FList.end(), [d](qint32 date) { return date > d; }))
        throw EDateOutOfRange(QStringLiteral("Невозможно установить новое значение максимума. \r"
                                             "В списке содержатся значения больше, чем %1.")
                                  .arg(DateRangeText(d)));
    FMax = d;
    FTimeType = ttNONE;
    if (FMin > d)
        FMin = d;
}

void TExportDateManager::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    if (Value)
        Sort();
    FSorted = Value;
}

void TExportDateManager::SetTimeType(TTimeType Value)
{
    if (FList.empty() && FMin == FMax)
        Value = ttNONE;
    if (Value == FTimeType)
        return;
    FTimeType = Value;
    if (Value == ttNONE)
        return;
    qint32 lo = FMin;
    qint32 hi = FMax;
    for (qint32 date : FList) {
        lo = std::min(lo, date);
        hi = std::max(hi, date);
    }
    int year = 0, month = 0, day = 0;
    DecodeDate(lo, year, month, day);
    if (Value == ttYEAR)
        month = 1;
    else if (Value == ttQUARTER)
        month = (month - 1) / 3 * 3 + 1;

    FList.clear();
    FMin = 0;
    FMax = 0;
    const int step = MonthsInPeriod[Value];
    if (step == 0)
        return;
    for (TDateTime date = EncodeDate(year, month, 1); date <= hi; date = IncMonth(date, step))
        FList.push_back(TruncDays(date));
    if (!FList.empty()) {
        FMin = FList.front();
        FMax = FList.back();
    }
}

bool TExportDateManager::Find(TDateTime Date, int &Index) const
{
    return FindSortedDay(FList, TruncDays(Date), FDuplicates, Index);
}

void TExportDateManager::SetDate(int Index, TDateTime Date)
{
    CheckRange(Date);
    CheckIndex(Index);
    FList[size_t(Index)] = TruncDays(Date);
}

void TExportDateManager::Sort()
{
    if (!FSorted && FList.size() > 1)
        std::sort(FList.begin(), FList.end());
}

int TExportDateManager::Add(TDateTime Date)
{
    const int index = Count();
    Insert(index, Date);
    return index;
}

void TExportDateManager::AddDates(const TExportDateManager &Other)
{
    const int n = Other.Count();
    for (int i = 0; i < n; ++i)
        Add(Other.FList[size_t(i)]);
}

void TExportDateManager::Clear()
{
    FList.clear();
}

void TExportDateManager::Delete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TExportDateManager::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

int TExportDateManager::IndexOf(TDateTime Date) const
{
    const qint32 key = TruncDays(Date);
    if (key == TruncDays(Dates(-1)))
        return -1;
    if (!FSorted) {
        const auto it = std::find(FList.begin(), FList.end(), key);
        return it == FList.end() ? kExportDateNotFound : int(it - FList.begin());
    }
    int index = 0;
    return Find(Date, index) ? index : kExportDateNotFound;
}

void TExportDateManager::Insert(int Index, TDateTime Date)
{
    CheckRange(Date);
    if (Index < 0 || Index > Count())
        RaiseBadIndex();
    FList.insert(FList.begin() + Index, TruncDays(Date));
}

void TExportDateManager::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    const qint32 date = FList[size_t(CurIndex)];
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, date);
}

void TExportDateManager::Assign(TStreamable *Source)
{
    auto *source = dynamic_cast<TExportDateManager *>(Source);
    if (!source) {
        TCmdTarget::Assign(Source);
        return;
    }
    if (source == this)
        return;
    RunInUpdate([&] {
        Clear();
        FDuplicates = source->FDuplicates;
        FMin = source->FMin;
        FMax = source->FMax;
        FSorted = source->FSorted;
        FTimeType = source->FTimeType;
        FList = source->FList;
    });
}

void TExportDateManager::SaveToStream(TStream &Stream)
{
    WriteInteger(Stream, FDuplicates);
    WriteInteger(Stream, FMin);
    WriteInteger(Stream, FMax);
    WriteBoolean(Stream, FSorted);
    WriteInteger(Stream, FTimeType);
    WriteListBegin(Stream);
    for (qint32 date : FList)
        WriteInteger(Stream, date);
    WriteListEnd(Stream);
}
