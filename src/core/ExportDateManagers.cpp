/*
 * Keeps a list of whole-day period start dates between two bounds. Changing a bound clears the
 * time type but keeps the dates; choosing a time type then discards the dates and generates new
 * ones, so both bounds have to be set before it. Position -1 stands for the base date, one period
 * before the first, in lookups by index and by date alike.
 */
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
    // The extra period in front becomes date 0: for quarters from 1 April to 30 June the minimum
    // is 1 January, and the list holds 1 January and 1 April.
    calendar->SetMin(IncMonth(From, -int(MonthsInPeriod[ATimeType])));
    calendar->SetMax(To);
    calendar->SetTimeType(ATimeType);
    return calendar;
}

void TExportDateManager::RaiseIndexError(int) const
{
    RaiseBadIndex();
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
    // The dates stay, but without this reset a later SetTimeType with the same type would return
    // early and leave them out of step with the new bound.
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

void TExportDateManager::SetTimeType(TTimeType Value)
{
    // With no dates and equal bounds, any requested type becomes ttNONE.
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
    // Steps back to the start of the period: for a quarter, August gives (8 - 1) / 3 * 3 + 1 = 7,
    // July.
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
    // The maximum moves back to a period start: with quarters, 30 June becomes 1 April.
    if (!FList.empty()) {
        FMin = FList.front();
        FMax = FList.back();
    }
}

bool TExportDateManager::Find(TDateTime Date, int &Index) const
{
    return FindSortedDay(FList, TruncDays(Date), FDuplicates, Index);
}

void TExportDateManager::Sort()
{
    // FSorted is not set here, so IndexOf goes on scanning linearly afterwards.
    if (!FSorted && FList.size() > 1)
        std::sort(FList.begin(), FList.end());
}

void TExportDateManager::AddDates(const TExportDateManager &Other)
{
    AddDays(Other);
}

int TExportDateManager::IndexOf(TDateTime Date) const
{
    const qint32 key = TruncDays(Date);
    // The base date is tested before the search; on an empty list Dates(-1) raises EListError, and
    // so does IndexOf.
    if (key == TruncDays(Dates(-1)))
        return -1;
    if (!FSorted) {
        const auto it = std::find(FList.begin(), FList.end(), key);
        return it == FList.end() ? kExportDateNotFound : int(it - FList.begin());
    }
    int index = 0;
    return Find(Date, index) ? index : kExportDateNotFound;
}

void TExportDateManager::Assign(TStreamable *Source)
{
    if (const auto *source = dynamic_cast<TExportDateManager *>(Source))
        CopyDates(*source);
    else
        TCmdTarget::Assign(Source);
}

void TExportDateManager::SaveToStream(TStream &Stream)
{
    SaveDates(Stream);
}
