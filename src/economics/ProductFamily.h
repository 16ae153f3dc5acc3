#pragma once
// The products and sales revenue section of a plan (family 20): the tree of
// product rows under the revenue total (1, 0), the computed row of revenue
// with VAT (1, 10), and the checks of the opening stocks and work in
// progress of the products against the plan's initial balance.

#include "core/Families.h"

#include <memory>

class TKvorItem;
class TOneDataEcoItem;
class TTotalGainItem;

class TProductFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TProductFamily)

public:
    explicit TProductFamily(TKvorHostObject *AOwner);
    ~TProductFamily() override;

    TTotalGainItem *Root() const { return FRoot; }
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
    TFamilyNumbers GetWatchedFamilies() override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void Parse() override;
    bool HandleMessage(TMessage &M) override;

private:
    void CheckOpeningStocks(Currency Stock, Currency WorkInProgress);

    int FCurrentFactor = 0;
    TTotalGainItem *FRoot = nullptr;
    std::unique_ptr<TOneDataEcoItem> FGainNDS;
};

// The row of revenue with VAT (1, 10) of a revenue section, owned by the
// family but outside its item list: S := the revenue total's S and VAT.
void GainWithNDSEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
std::unique_ptr<TOneDataEcoItem> NewGainWithNDSRow(TFamily *Family, const QString &Name);

// Template rows of the plan product section: the revenue total (1, 0).
void FillProductFamilyRoot(TFamily *Family);
// The sample kind of product a production plan's template holds under the
// total, which the products window needs as its first current row.
void FillProductFamilySample(TFamily *Family);
// The first kind (ident 256, "ClassName" by its registered name) under the
// revenue total (1, 0) of a plan template's Family, with its partners.
void AddTemplateSampleKind(TTreeFamily *Family, const QString &ClassName, const QString &Name);
