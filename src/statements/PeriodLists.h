#pragma once
// Period lists and period titles of problem texts: the evaluations of plan
// and fact items name the periods a problem concerns ("в марте - мае, июле
// 2010 г."). `TPeriodList` collects the periods of one problem,
// `GetPeriodTitle` names one period and `DoErrorDateText` names a whole list,
// collapsing runs of consecutive periods.

#include "core/DateSerials.h"
#include "core/KvorObjects.h"

#include <QString>

#include <memory>
#include <vector>

// One period of a problem: its number (an index of the variant's periods) and its date.
struct TPeriodDesc {
    qint32 Num = 0;
    TDateTime Date = 0;
};
using PPeriodDesc = TPeriodDesc *;

// An ordered list of periods that owns its entries.
class TPeriodList
{
public:
    TPeriodList() = default;
    TPeriodList(const TPeriodList &) = delete;
    TPeriodList &operator=(const TPeriodList &) = delete;

    int GetCount() const { return int(FList.size()); }
    int Count() const { return GetCount(); }
    void Clear();
    // Frees the entry at Index; EListError outside the list.
    void Delete(int Index);
    // Appends (inserts) P, taking ownership; answers its index.
    int Add(std::unique_ptr<TPeriodDesc> P);
    void Insert(int Index, std::unique_ptr<TPeriodDesc> P);
    int AddDate(qint32 APeriod, TDateTime ADate);
    // The entry at Idx; EListError outside the list.
    TPeriodDesc *GetDateItems(int Idx) const;
    // Copies the number and date of P into the entry at Idx.
    void SetDateItems(int Idx, const TPeriodDesc &P);

private:
    void CheckIndex(int Index, bool ForInsert = false) const;

    std::vector<std::unique_ptr<TPeriodDesc>> FList;
};

// The month names in the prepositional case, index 1 for January.
extern const QStringView MonthNamesPrepositional[13];

// The title of the period dated ADate: "2010 " / "2010 г." for years, "2 кв. " /
// "2 кв. 2010 г." for quarters, the month's name (case 1 prepositional, 0
// nominative, any other genitive) with " 2010 г." added when AWithYear for
// months. Other time types leave AText as it was.
void GetPeriodTitle(TTimeType ATimeType, bool AWithYear, qint16 ACase, QString &AText, TDateTime ADate);

// The titles of the periods of AList in the prepositional case. A run of
// three or more consecutive periods is named by its first and last titles
// joined by " - ", a run of two by both titles joined by ", ", and runs are
// joined by ", ". A title carries its year where the year changes before the
// next title, and the last title always does: "марте - мае, июле 2010 г.",
// "декабре 2009 г., январе 2010 г.". A null list is a programming error.
void DoErrorDateText(const TPeriodList *AList, TTimeType ATimeType, QString &AText);
