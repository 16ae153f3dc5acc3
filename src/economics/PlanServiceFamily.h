#pragma once
// The services and service revenue section of a service plan (family 20, in
// place of the product family): the tree of kinds of services under the
// revenue total (1, 0) and the computed row of revenue with VAT (1, 10). It
// watches no other section.

#include "core/Families.h"

#include <memory>

class TGainItem;
class TOneDataEcoItem;

class TPlanServiceFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TPlanServiceFamily)

public:
    explicit TPlanServiceFamily(TKvorHostObject *AOwner);
    ~TPlanServiceFamily() override;

    TGainItem *Root() const { return FRoot; }
    TOneDataEcoItem *GainNDS() const { return FGainNDS.get(); }

    // ---- inherited operations answered here ----
    int DoGetCurrentFactor() override { return FCurrentFactor; }
    void DoSetCurrentFactor(int Value) override { FCurrentFactor = Value; }
    TKvorObject *DoGetGainItem() override;
    bool GetIsDependOnCalcType() override { return true; }
    void LoadTailFromStream(TStream &Stream) override;
    void Reorder(int &Index) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool HasData(int I) override;
    using TTreeFamily::HasData;
    TFamilyNumbers GetWatchedFamilies() override { return TFamilyNumbers(); }
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void Parse() override;

private:
    int FCurrentFactor = 0;
    TGainItem *FRoot = nullptr;
    std::unique_ptr<TOneDataEcoItem> FGainNDS;
};

// Template rows of the plan service section: the revenue total (1, 0).
void FillPlanServiceFamilyRoot(TFamily *Family);
// The sample kind of services a service plan's template holds under the
// total, which the services window needs as its first current row.
void FillPlanServiceFamilySample(TFamily *Family);
