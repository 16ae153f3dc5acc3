#pragma once
// Errors and warnings with texts of their own for the problem list tests.

#include "core/ErrorLists.h"
#include "core/Families.h"

#include <QString>

// Adds an error or a warning with Text, period index Period and Code to a family.
inline void AddProblem(TFamily *Family, bool Warning, const QString &Text, int Period, int Code = 0)
{
    // The family makes its lists with its first entry.
    if (Warning && !Family->WarningList()) {
        Family->AddWarning(0, 0, {});
        Family->ClearWarnings();
    }
    if (!Warning && !Family->ErrorList()) {
        Family->AddError(0, 0, {});
        Family->ClearErrors();
    }
    (Warning ? Family->WarningList() : Family->ErrorList())->AddIndexedDescription(Text, Period, Code, 0, 0);
}
