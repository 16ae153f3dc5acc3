/*
 * Keeps an ordered list of dated periods and turns it into Russian text for messages. The list
 * owns its entries, and access by index goes through one bounds check that throws. DoErrorDateText
 * walks the list once, joins consecutive period numbers into runs and words each end through
 * GetPeriodTitle, so entries are expected in ascending order of number.
 */
#include "statements/PeriodLists.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/PeriodCaptions.h"

// ---- TPeriodList ------------------------------------------------------------------------------

void TPeriodList::CheckIndex(int Index, bool ForInsert) const
{
    // Insertion may also name the place after the last entry: with 3 entries, 3 is valid for
    // Insert but not for Delete or GetDateItems.
    const int last = ForInsert ? GetCount() : GetCount() - 1;
    if (Index < 0 || Index > last)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

void TPeriodList::Clear()
{
    while (!FList.empty())
        FList.pop_back();
}

void TPeriodList::Delete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

int TPeriodList::Add(std::unique_ptr<TPeriodDesc> P)
{
    FList.push_back(std::move(P));
    return GetCount() - 1;
}

void TPeriodList::Insert(int Index, std::unique_ptr<TPeriodDesc> P)
{
    CheckIndex(Index, true);
    FList.insert(FList.begin() + Index, std::move(P));
}

int TPeriodList::AddDate(qint32 APeriod, TDateTime ADate)
{
    auto desc = std::make_unique<TPeriodDesc>();
    desc->Num = APeriod;
    desc->Date = ADate;
    return Add(std::move(desc));
}

// The list keeps ownership, so the pointer is good only until the entry is deleted; inserting
// other entries does not move it.
TPeriodDesc *TPeriodList::GetDateItems(int Idx) const
{
    CheckIndex(Idx);
    return FList[size_t(Idx)].get();
}

void TPeriodList::SetDateItems(int Idx, const TPeriodDesc &P)
{
    if (TPeriodDesc *desc = GetDateItems(Idx)) {
        desc->Num = P.Num;
        desc->Date = P.Date;
    }
}

// ---- titles ----------------------------------------------------------------------------------

const QStringView MonthNamesPrepositional[13] = {
    u"", u"январе", u"феврале", u"марте", u"апреле", u"мае", u"июне", u"июле",
    u"августе", u"сентябре", u"октябре", u"ноябре", u"декабре"};

void GetPeriodTitle(TTimeType ATimeType, bool AWithYear, qint16 ACase, QString &AText, TDateTime ADate)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    const QString yearText = QString::number(year).rightJustified(4, u'0');
    switch (ATimeType) {
    case ttYEAR:
        // The year is part of the text even without AWithYear, which here only adds the
        // abbreviation after the space.
        AText = yearText + u' ';
        if (AWithYear)
            AText += u"г.";
        return;
    case ttQUARTER: {
        // Integer division groups the months by three: August gives (8 - 1) / 3 + 1 = 3.
        const int quarter = (month - 1) / 3 + 1;
        AText = AWithYear ? QStringLiteral("%1 кв. %2 г.").arg(quarter).arg(yearText)
                          : QStringLiteral("%1 кв. ").arg(quarter);
        return;
    }
    case ttMONTH: {
        const int m = month >= 1 && month <= 12 ? month : 0;
        // ACase 1 selects the prepositional, 0 the plain name, any other value the genitive.
        const QStringView name = ACase == 1   ? MonthNamesPrepositional[m]
                                 : ACase == 0 ? MonthNames[size_t(m)]
                                              : MonthNamesGenitive[size_t(m)];
        AText = AWithYear ? QStringLiteral("%1 %2 г.").arg(name, yearText) : name.toString();
        return;
    }
    default:
        // For other time types AText stays as the caller passed it.
        return;
    }
}

namespace {

} // namespace

// With months numbered 3, 4, 5 and 9 of 2009 the result is "марте - мае, сентябре 2009 г.": the
// year is left out until the last title that shares it.
void DoErrorDateText(const TPeriodList *AList, TTimeType ATimeType, QString &AText)
{
    KVOR_ASSERT(AList != nullptr, "DoErrorDateText");
    AText.clear();
    const int n = AList->GetCount();
    if (n == 0)
        return;
    auto title = [&](TDateTime Date, bool WithYear) {
        QString text;
        GetPeriodTitle(ATimeType, WithYear, 1, text, Date);
        return text;
    };
    if (n == 1) {
        AText = title(AList->GetDateItems(0)->Date, true);
        return;
    }

    TDateTime runStartDate = 0;
    int runStartYear = 0;
    qint32 prevNum = -1;
    TDateTime prevDate = 0;
    int prevYear = 0;
    int taken = 0;
    // One pass more than there are entries, with year 0, closes the last run.
    for (int j = 0; j <= n; ++j) {
        // The closing pass reuses the last entry to keep the index valid.
        const TPeriodDesc *entry = AList->GetDateItems(j < n ? j : n - 1);
        const qint32 num = entry->Num;
        const int year = j < n ? YearOfDate(entry->Date) : 0;
        if (j == 0) {
            runStartDate = entry->Date;
            runStartYear = year;
        } else if (j < n && num == prevNum + 1) {
            // A run after the first is opened only when its second period turns up. Until then
            // runStartDate is 0, and a lone period is written by the closing branch as prevDate.
            if (taken == 1 && j > 1) {
                AText += u", ";
                runStartDate = prevDate;
                runStartYear = prevYear;
            }
        } else if (prevNum > 0) {
            if (runStartDate != 0) {
                // A run of one period shows its year also when only the next
                // title is of another year: March 2009 and March 2010 read
                // "марте 2009 г., марте 2010 г.", not "марте, марте 2010 г.".
                const bool lonePeriodBeforeOtherYear = taken == 1 && year != prevYear;
                AText += title(runStartDate, runStartYear != prevYear || lonePeriodBeforeOtherYear);
            }
            // Three or more periods are written as a range, two as a pair with a comma. At j = 1
            // the only period so far has just been written as the run's start, so nothing is
            // added.
            if (taken > 2) {
                AText += u" - ";
                AText += title(prevDate, runStartYear != prevYear || year != prevYear);
            } else if (j > 1) {
                AText += u", ";
                AText += title(prevDate, year != prevYear);
            }
            taken = 0;
            runStartDate = 0;
        }
        prevNum = num;
        prevDate = entry->Date;
        prevYear = year;
        ++taken;
    }
}
