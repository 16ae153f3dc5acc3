#pragma once
// The problem list of a variant as the problems window shows it: the periods
// the list may be narrowed to, the numbered text of the errors and warnings
// of the chosen periods, the range kept per variant in Projects.ini
// ("ProblemsFrom"/"ProblemsTo", day numbers) and the list of statement forms
// that the document export names.

#include "core/DateSerials.h"

#include <QString>
#include <QStringList>

#include <vector>

class TKvorHostObject;

struct TProblemPeriod {
    TDateTime Date = 0;
    int Id = 0;  // the date's whole number of days
    QString Caption;
};

struct TProblemPeriods {
    std::vector<TProblemPeriod> Items;
    // The first period is the variant's first date (no base period before
    // it): an entry's period index then counts one more than its place.
    bool StartsAtFromTime = false;
};

// The periods of the variant, its base period first where it has one.
TProblemPeriods ProblemPeriods(TKvorHostObject *Project);

struct TProblemText {
    QStringList Lines;
    bool ErrorsHidden = false;    // some error lies outside the range
    bool WarningsHidden = false;  // some warning lies outside the range
};

// The numbered lines of the errors and warnings of the families of Project
// whose periods lie between the chosen items Start and Stop; "Нет проблем" or
// "За выбранный период ошибки и недочеты отсутствуют" when none is shown.
// HiddenChecks: bits 0..2 pass over the period-comparison warnings of forms
// 1, 2 and 4.
TProblemText ProblemLines(TKvorHostObject *Project, const TProblemPeriods &Periods, int Start, int Stop,
                          quint8 HiddenChecks);

// The stored range of the variant as indexes of Periods (the whole list when
// none is stored); the stop never precedes the start.
void RestoreProblemRange(TKvorHostObject *Project, const TProblemPeriods &Periods, int &Start, int &Stop);
// Keeps the range for the variant: both keys deleted for the whole list,
// both day numbers written otherwise; nothing for a variant never saved.
void StoreProblemRange(TKvorHostObject *Project, const TProblemPeriods &Periods, int Start, int Stop);

// The captions of the statement forms the problems were checked against,
// joined by ", "; a list over 38 characters becomes "Все (<list>)".
QString ProblemFormsList(const QStringList &Captions);
