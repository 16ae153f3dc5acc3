#pragma once
// The calculated statements of a variant: output families that fill
// themselves with calculated lines made from given groups of an output
// catalogue family (10107 for fact variants, 10108 for plans), and the
// financial ratio family with the user indicators.

#include "core/Families.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinOutItems.h"

inline constexpr qint16 kFinOutFactCatalogueNo = 10107;
inline constexpr qint16 kFinOutPlanCatalogueNo = 10108;

// The output catalogue of fact variants; 907 creates a new catalogue line.
class TFinGlobalOutFactFamily : public TGlbFamily
{
    KVOR_OBJECT_CLASS(TFinGlobalOutFactFamily)

public:
    explicit TFinGlobalOutFactFamily(TKvorHostObject *AOwner);
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
};

// The output catalogue of plan variants.
class TFinGlobalOutPlanFamily : public TGlbFamily
{
    KVOR_OBJECT_CLASS(TFinGlobalOutPlanFamily)

public:
    explicit TFinGlobalOutPlanFamily(TKvorHostObject *AOwner);
};

// Output families: number, priority and the catalogue groups they take.
class TFinLocalBalanceFactFamily : public TFinLocalOutFamily
{
    KVOR_OBJECT_CLASS(TFinLocalBalanceFactFamily)

public:
    explicit TFinLocalBalanceFactFamily(TKvorHostObject *AOwner);
    // A plan's output statements never count as empty (the plan variant asks
    // these families, so they must not ask it back); a fact variant answers
    // from its reported statements, also for the lines of these families.
    bool ZeroBalanceValue(int Idx, int Column) override;
    bool ZeroGainValue(int Idx, int Column) override;
    // In a plan the lines read rows of the plan's sections: the family
    // watches the sections evaluated before it, and a change of one of them
    // evaluates every line afresh from the first changed period.
    void Parse() override;
    TFamilyNumbers GetWatchedFamilies() override { return FSources; }
    void Evaluate(int FromIndex, int ToIndex) override;

private:
    TFamilyNumbers FSources;
};

class TFinLocalReportFactFamily : public TFinLocalOutFamily
{
    KVOR_OBJECT_CLASS(TFinLocalReportFactFamily)

public:
    explicit TFinLocalReportFactFamily(TKvorHostObject *AOwner);
    bool ZeroBalanceValue(int Idx, int Column) override;
    bool ZeroGainValue(int Idx, int Column) override;
    // Groups 1 and 104 are the income statement's (105), group 2 the additional data's (106).
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
};

// The liquidity analysis: its lines keep their values and read the lines of
// other families, whose changes do not mark them; a whole evaluation of the
// variant (opening it, a recalculation, the evaluation after a typed figure)
// works every line out afresh.
class TFinLocalAgrBalanceFactFamily : public TFinLocalOutFamily
{
    KVOR_OBJECT_CLASS(TFinLocalAgrBalanceFactFamily)

public:
    explicit TFinLocalAgrBalanceFactFamily(TKvorHostObject *AOwner);
    void Evaluate(int FromIndex, int ToIndex) override;
};

class TFinLocalRFBFactFamily : public TFinLocalOutFamily
{
    KVOR_OBJECT_CLASS(TFinLocalRFBFactFamily)

public:
    explicit TFinLocalRFBFactFamily(TKvorHostObject *AOwner);
    void Evaluate(int FromIndex, int ToIndex) override;
};

class TFinLocalStructureBalanceFactFamily : public TFinLocalOutFamily
{
    KVOR_OBJECT_CLASS(TFinLocalStructureBalanceFactFamily)

public:
    explicit TFinLocalStructureBalanceFactFamily(TKvorHostObject *AOwner);
};

class TFinLocalTempFactFamily : public TFinLocalOutFamily
{
    KVOR_OBJECT_CLASS(TFinLocalTempFactFamily)

public:
    explicit TFinLocalTempFactFamily(TKvorHostObject *AOwner);
};

// The GAAP report outputs: no lines, never written to the variant file.
class TFinLocalGAAPReportFactFamily : public TFinLocalOutFamily
{
    KVOR_OBJECT_CLASS(TFinLocalGAAPReportFactFamily)

public:
    explicit TFinLocalGAAPReportFactFamily(TKvorHostObject *AOwner);
    bool IsStreamed() override { return false; }
};

// The financial ratios and the user indicators (group 99).
class TFinLocalKoeffsFactFamily : public TFinLocalOutFamily
{
    KVOR_OBJECT_CLASS(TFinLocalKoeffsFactFamily)

public:
    explicit TFinLocalKoeffsFactFamily(TKvorHostObject *AOwner);

    // User indicators only where their scope and flags fit the variant.
    void DoCreateItem(TKvorItem *CatalogueLine, const TCrtRec &Rec) override;
    // In a plan, group 196 is group 96 of family 34 with the ident divided by 10.
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    // A strategic variant's ratios cover its reported periods only.
    int DoGetLookUpStartIndex() override;
    int DoGetLookUpStopIndex() override;
    // Empties the user-indicator cache of every line.
    void ClearCalced();

protected:
    bool HandleMessage(TMessage &M) override;
};
