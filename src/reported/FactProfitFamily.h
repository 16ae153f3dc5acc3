#pragma once
// Family 3 of a fact variant: the reported profit. Its rows come from the
// variant's template and file; the root (128, 0) totals the profit and the
// sales result (128, 1) sums the rows the revenue and costs families link
// into it. Files of older forms are brought to the current set of rows when
// the family is linked.

#include "core/Families.h"

class TCustomEcoItem;

class TFactProfitFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TFactProfitFamily)

public:
    explicit TFactProfitFamily(TKvorHostObject *AOwner);

    TCustomEcoItem *Root() const { return FRootItem; }

    // ---- inherited operations answered here ----
    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    TFamilyNumbers GetWatchedFamilies() override;
    bool CanJoin() override { return false; }

private:
    void UpgradeProfitItems();
    TKvorItem *Required(qint16 AGroupNo, qint16 AIdentNo);

    TCustomEcoItem *FRootItem = nullptr;
};
