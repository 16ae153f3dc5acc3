/*
 * Recalculates the families of a project from a given one to the end of its list. Two kinds of
 * family leave the plain list order: some are also evaluated just before an earlier family that
 * reads them, and others have a late step that waits until their sources are done. Both entry
 * points take their start from OrderFrom, so the list one returns matches what the other
 * evaluates. A separate scope object marks typed-figure evaluation for the current thread.
 */
#include "core/FamilyEvaluation.h"

#include "core/Families.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace {
thread_local bool typedFigureEvaluation = false;
} // namespace

// Remembers the earlier state so that scopes can nest: the end of an inner one leaves the flag set
// for the outer.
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

namespace {

// The families of Project in their order and where an evaluation from the
// family numbered FamilyNo starts among them.
struct TFamilyOrder {
    std::vector<TFamily *> Families;
    size_t First = 0;

    size_t IndexOf(qint16 Number, size_t Otherwise) const
    {
        for (size_t i = 0; i < Families.size(); ++i)
            if (Families[i]->GetIdentNo() == Number)
                return i;
        return Otherwise;
    }
};

TFamilyOrder OrderFrom(TKvorHostObject *Project, qint16 FamilyNo)
{
    TFamilyOrder order;
    for (int i = 0; i < Project->GetCount(); ++i)
        if (auto *family = dynamic_cast<TFamily *>(Project->GetItems(i)))
            order.Families.push_back(family);
    if (order.Families.empty())
        return order;
    // An unknown number starts at 0, so everything is evaluated. If the family at position 6 is
    // read early by the one at 4, the start moves back to 4; a reader further down changes
    // nothing.
    order.First = order.IndexOf(FamilyNo, 0);
    if (auto *read = dynamic_cast<TReadByEarlierFamily *>(order.Families[order.First]))
        if (const qint16 reader = read->GetEarlyReaderFamilyNo(); reader >= 0)
            order.First = std::min(order.First, order.IndexOf(reader, order.First));
    return order;
}

} // namespace

std::vector<TFamily *> FamiliesEvaluatedFrom(TKvorHostObject *Project, qint16 FamilyNo)
{
    if (!Project)
        return {};
    const TFamilyOrder order = OrderFrom(Project, FamilyNo);
    return {order.Families.begin() + std::ptrdiff_t(order.First), order.Families.end()};
}

void EvaluateFamiliesFrom(TKvorHostObject *Project, qint16 FamilyNo, int FromIndex, int ToIndex)
{
    if (!Project)
        return;
    const TFamilyOrder order = OrderFrom(Project, FamilyNo);
    const std::vector<TFamily *> &families = order.Families;
    if (families.empty())
        return;
    const size_t first = order.First;
    // The late steps whose sources are evaluated here, by the priority after
    // which they run.
    const int start = families[first]->GetPriority();
    std::vector<std::pair<int, TEvaluatesAfterSources *>> late;
    // Goes through all families, including those before the start, since their late steps may
    // depend on sources evaluated in this run.
    for (TFamily *family : families)
        if (auto *after = dynamic_cast<TEvaluatesAfterSources *>(family))
            if (const int sources = after->GetLateSourcesPriority(); sources >= start)
                late.emplace_back(sources, after);
    // The stable sort keeps list order among steps waiting for the same priority.
    std::stable_sort(late.begin(), late.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
    size_t next = 0;
    // A step waiting for priority 50 runs before the first family above 50, not before another at
    // 50. The shared counter only advances, so each step runs once.
    const auto runLate = [&](int Below) {
        for (; next < late.size() && late[next].first < Below; ++next)
            late[next].second->EvaluateAfterSources(FromIndex, ToIndex);
    };
    // The families read by a family evaluated here before them.
    std::vector<std::pair<qint16, TReadByEarlierFamily *>> early;
    // Keeps only readers that this run evaluates and that stand before the family they read.
    for (size_t i = first; i < families.size(); ++i)
        if (auto *read = dynamic_cast<TReadByEarlierFamily *>(families[i]))
            if (const qint16 reader = read->GetEarlyReaderFamilyNo(); reader >= 0)
                if (const size_t at = order.IndexOf(reader, families.size()); at >= first && at < i)
                    early.emplace_back(reader, read);
    for (size_t i = first; i < families.size(); ++i) {
        runLate(families[i]->GetPriority());
        for (const auto &[reader, read] : early)
            if (reader == families[i]->GetIdentNo())
                read->EvaluateForEarlyReader(FromIndex, ToIndex);
        families[i]->Evaluate(FromIndex, ToIndex);
    }
    // Runs the steps still waiting, as no further family follows to release them.
    runLate(std::numeric_limits<int>::max());
}
