#include "core/FamilyEvaluation.h"

#include "core/Families.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {
thread_local bool typedFigureEvaluation = false;
} // namespace

TTypedFigureEvaluation::TTypedFigureEvaluation() : FWas(typedFigureEvaluation)
{
    typedFigureEvaluation = true;
}

TTypedFigureEvaluation::~TTypedFigureEvaluation()
{
    typedFigureEvaluation = FWas;
}

bool TTypedFigureEvaluation::Running()
{
    return typedFigureEvaluation;
}

void EvaluateFamiliesFrom(TKvorHostObject *Project, qint16 FamilyNo, int FromIndex, int ToIndex)
{
    if (!Project)
        return;
    std::vector<TFamily *> families;
    for (int i = 0; i < Project->GetCount(); ++i)
        if (auto *family = dynamic_cast<TFamily *>(Project->GetItems(i)))
            families.push_back(family);
    if (families.empty())
        return;
    const auto indexOf = [&](qint16 Number, size_t Otherwise) {
        for (size_t i = 0; i < families.size(); ++i)
            if (families[i]->GetIdentNo() == Number)
                return i;
        return Otherwise;
    };
    size_t first = indexOf(FamilyNo, 0);
    if (auto *read = dynamic_cast<TReadByEarlierFamily *>(families[first]))
        if (const qint16 reader = read->GetEarlyReaderFamilyNo(); reader >= 0)
            first = std::min(first, indexOf(reader, first));
    // The late steps whose sources are evaluated here, by the priority after
    // which they run.
    const int start = families[first]->GetPriority();
    std::vector<std::pair<int, TEvaluatesAfterSources *>> late;
    for (TFamily *family : families)
        if (auto *after = dynamic_cast<TEvaluatesAfterSources *>(family))
            if (const int sources = after->GetLateSourcesPriority(); sources >= start)
                late.emplace_back(sources, after);
    std::stable_sort(late.begin(), late.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
    size_t next = 0;
    const auto runLate = [&](int Below) {
        for (; next < late.size() && late[next].first < Below; ++next)
            late[next].second->EvaluateAfterSources(FromIndex, ToIndex);
    };
    // The families read by a family evaluated here before them.
    std::vector<std::pair<qint16, TReadByEarlierFamily *>> early;
    for (size_t i = first; i < families.size(); ++i)
        if (auto *read = dynamic_cast<TReadByEarlierFamily *>(families[i]))
            if (const qint16 reader = read->GetEarlyReaderFamilyNo(); reader >= 0)
                if (const size_t at = indexOf(reader, families.size()); at >= first && at < i)
                    early.emplace_back(reader, read);
    for (size_t i = first; i < families.size(); ++i) {
        runLate(families[i]->GetPriority());
        for (const auto &[reader, read] : early)
            if (reader == families[i]->GetIdentNo())
                read->EvaluateForEarlyReader(FromIndex, ToIndex);
        families[i]->Evaluate(FromIndex, ToIndex);
    }
    runLate(std::numeric_limits<int>::max());
}
