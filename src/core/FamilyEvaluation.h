#pragma once
// The one evaluation of a variant's families. Opening a variant, a
// recalculation and the evaluation after a typed figure all run it, so that
// each leaves the variant as a whole recalculation would.
//
// The families run in priority order. Two kinds of family take part beyond
// their own Evaluate:
// - a family that reads families evaluated after it keeps those steps apart
//   (TEvaluatesAfterSources): they run as soon as the families they read
//   are evaluated;
// - a family whose figures a family evaluated before it reads names that
//   reader (TReadByEarlierFamily): an evaluation from it starts there, and
//   just before the reader runs it works out those of the figures it reads
//   that need no family evaluated after the reader.

#include <QtGlobal>

#include <vector>

class TFamily;
class TKvorHostObject;

class TEvaluatesAfterSources
{
public:
    virtual ~TEvaluatesAfterSources() = default;
    // The highest priority among the families the late steps read; -1 when
    // the family has no late steps in this variant.
    virtual int GetLateSourcesPriority() = 0;
    virtual void EvaluateAfterSources(int FromIndex, int ToIndex) = 0;
};

class TReadByEarlierFamily
{
public:
    virtual ~TReadByEarlierFamily() = default;
    // The number of the family, evaluated before this one, that reads its
    // figures; -1 when none does.
    virtual qint16 GetEarlyReaderFamilyNo() = 0;
    // Run just before the early reader is evaluated: the figures it reads
    // that follow from what was typed alone, over FromIndex..ToIndex.
    virtual void EvaluateForEarlyReader(int, int) {}
};

// Evaluates the families of Project in priority order from the family
// numbered FamilyNo (from the first when Project has none of that number, or
// from its early reader) over the periods FromIndex..ToIndex; the late steps
// whose sources are evaluated here run once those are, and the families read
// by an earlier one prepare for it just before it. The caller keeps the
// variant in use.
void EvaluateFamiliesFrom(TKvorHostObject *Project, qint16 FamilyNo, int FromIndex, int ToIndex);

// The families an evaluation from the family numbered FamilyNo evaluates,
// in their order (see EvaluateFamiliesFrom); none when Project has none.
std::vector<TFamily *> FamiliesEvaluatedFrom(TKvorHostObject *Project, qint16 FamilyNo);

// Marks, for its lifetime, the evaluation that follows a figure typed into a
// window's cell: only the figure changed since the last evaluation, so a
// family may keep what that figure cannot have changed. Evaluations after
// other changes (settings, dialogs, imports, a recalculation) run whole.
class TTypedFigureEvaluation
{
public:
    TTypedFigureEvaluation();
    ~TTypedFigureEvaluation();
    TTypedFigureEvaluation(const TTypedFigureEvaluation &) = delete;
    TTypedFigureEvaluation &operator=(const TTypedFigureEvaluation &) = delete;
    // True while such an evaluation runs on this thread.
    static bool Running();

private:
    bool FWas;
};
