#pragma once
// Goods rows of a plan. A leaf `TGoodsItem` takes its sales from its
// customer rows and its purchases from its supplier rows (two partner-link
// lists it owns), then carries the stock from period to period at average
// cost: goods sold and lost leave the opening stock first, at its average
// cost, then the period's purchases, at theirs. Group rows add up their
// children; `TTotalGoodsItem` is the root of the goods section.
//
// A leaf always has at least one customer and one supplier row once it was
// initialised: a catch-all row is made when it has none.

#include "partners/GoodsItems.h"

#include <memory>

class TPartnerLinksObject;

class TGoodsItem : public TCustomPlanGoodsItem
{
    KVOR_OBJECT_CLASS(TGoodsItem)

public:
    explicit TGoodsItem(TKvorHostObject *AOwner);
    ~TGoodsItem() override;

    TPartnerLinksObject *Customers() const { return FCustomers.get(); }
    TPartnerLinksObject *Suppliers() const { return FSuppliers.get(); }
    bool GetHasExcise() { return FOptions.Contains(pioExcised); }
    void SetHasExcise(bool Value);
    // Outside a whole-variant build only the excise mark of the options is taken.
    void SetOptions(const TItemOptions &Value);

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void SetDeleted(bool Value) override;
    void Reorder(int &I) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    TKvorHostObject *GetPartnerList(qint16 Group) override;
    TItemOptions GetItemOptions() override { return FOptions; }
    Currency GetNDSRate() override { return FNDSRate; }
    void SetNDSRate(Currency Value) override;
    void SetSumEvaluator(bool Enable) override;

private:
    friend void OneGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);

    TGoodsItem *GoodsParent() { return dynamic_cast<TGoodsItem *>(FParent); }
    // The catch-all partner row of a link list: made, given this row's
    // values when Copy holds, and attached.
    TKvorItem *MakeCatchAllRow(bool Supplier, int CurrencyCode, double ScaleValue, const TItemOptions &Options,
                               bool Copy);
    // The leaf's partner rows of one list: its own, its parent's, or a new catch-all row.
    void TakePartnerRows(bool Supplier);
    // The only row of a link list; null for none or several.
    static TKvorItem *OnlyRow(TPartnerLinksObject *List);
    bool EditableThrough(TPartnerLinksObject *List, int J, int QuantityKind);

    TItemOptions FOptions;
    Currency FNDSRate;
    std::unique_ptr<TPartnerLinksObject> FCustomers;
    std::unique_ptr<TPartnerLinksObject> FSuppliers;
};

class TTotalGoodsItem : public TCustomPlanGoodsItem
{
    KVOR_OBJECT_CLASS(TTotalGoodsItem)

public:
    explicit TTotalGoodsItem(TKvorHostObject *AOwner) : TCustomPlanGoodsItem(AOwner) {}

    void Init(void *P) override;
    // The rate of the tax section's VAT row, 18 % without one.
    Currency GetNDSRate() override;
    void SetSumEvaluator(bool Enable) override;

private:
    TKvorItem *FNDSItem = nullptr;
};

// The evaluation routines of leaf rows, of groups whose quantities add up
// and of groups of goods in different units.
void OneGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void GoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void TotalGoodsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
