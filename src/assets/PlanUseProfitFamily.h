#pragma once
// The planned use of profit of a plan (`TPlanUseProfitFamily`, family 34,
// priority 56), mirrored from the global list of uses of profit
// (`TGlbUseProfitFamily`, 10034). Its window shows the trees (96, 20) and
// (96, 30); evaluation sums them. Files of format 10 and older kept the
// use of profit in the plan's balance data: (96, 1) is filled from there.

#include "assets/GlobalListFamilies.h"

inline constexpr qint16 kPlanUseProfitFamilyNo = 34;

class TGlbUseProfitFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TGlbUseProfitFamily)

public:
    explicit TGlbUseProfitFamily(TKvorHostObject *AOwner);
    // The list keeps no values by period.
    int GetRange() override { return 0; }
};

class TPlanUseProfitFamily : public TByGlbFamily
{
    KVOR_OBJECT_CLASS(TPlanUseProfitFamily)

public:
    explicit TPlanUseProfitFamily(TKvorHostObject *AOwner);

    // ---- inherited operations answered here ----
    void LoadTailFromStream(TStream &Stream) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void Parse() override;

private:
    // The format version of the file the section was read from; 0 once parsed.
    qint32 FReadVersion = 0;
};
