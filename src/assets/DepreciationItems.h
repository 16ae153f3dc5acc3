#pragma once
// Depreciation as an expense of the plan. `TDepreciationItem` is the
// depreciation row (4, 12) of the expense family (21, or 36 in trade): the
// fixed-assets total writes the variant's depreciation into it. When indirect
// costs are allocated by product, a fixed-asset row may carry a hidden
// `TLinkedDepreciationItem` of family 21 with its own allocation to products;
// the depreciation row then asks the fixed-asset tree (its import row) for
// each product's share instead of sharing the sum itself.
//
// A linked row has no values of its own (its sum is its fixed-asset row's
// depreciation), points at (4, 12) without entering that row's child list
// (the depreciation row only counts its linked rows) and is owned by its
// fixed-asset row, which frees it. Either side may go first (a variant being
// closed frees its families and their rows in any order): each side tells
// the other when it goes, so that no pointer outlives its row.

#include "economics/CostItems.h"

#include <vector>

class TLinkedDepreciationItem;

inline constexpr qint16 kDepreciationGroup = 4;
inline constexpr qint16 kDepreciationIdent = 12;

class TDepreciationItem : public TExpensesItem
{
    KVOR_OBJECT_CLASS(TDepreciationItem)

public:
    explicit TDepreciationItem(TKvorHostObject *AOwner) : TExpensesItem(AOwner) {}
    ~TDepreciationItem() override;

    int LinkCount() const { return int(FLinks.size()); }
    // The fixed-asset row the allocation queries go to. Looked up at each
    // use: the fixed-assets family makes its total row again at every link.
    TKvorItem *ImportRow();

    // ---- inherited operations answered here ----
    void Init(void *P) override;
    // 283: a linked row names this row as its parent (null: it leaves).
    void SetInfo(const void *Param, quint16 Code, int I, int J) override;
    void CalcIndirectRate(int FromIndex, int ToIndex) override;
    Currency GetIndirectCostForProduct(int I, TKvorItem *Product) override;
    void SetIndirectCostByProduct(TIndirectCostsByProduct Value) override;

private:
    friend class TLinkedDepreciationItem;
    // The linked rows whose parent this row is: counted, and told when this
    // row goes first.
    std::vector<TLinkedDepreciationItem *> FLinks;
};

class TLinkedDepreciationItem : public TExpensesItem
{
    KVOR_OBJECT_CLASS(TLinkedDepreciationItem)

public:
    explicit TLinkedDepreciationItem(TKvorHostObject *AOwner) : TExpensesItem(AOwner, 0) {}
    ~TLinkedDepreciationItem() override;

    TKvorItem *Master() const { return FMaster; }
    // The fixed-asset row goes and leaves this row to its family (what
    // SetInfo 283 without a row tells it).
    void MasterGone() { FMaster = nullptr; }

    // ---- inherited operations answered here ----
    int GetDefaultFieldsCount() override { return 0; }
    QString GetName() override;
    Currency GetSValue(int I) override;
    void SetSValue(int, Currency) override {}
    Currency GetNValue(int) override { return Currency(); }
    void SetNValue(int, Currency) override {}
    Currency GetCValue(int) override { return Currency(); }
    void SetCValue(int, Currency) override {}
    TKvorItem *GetParentItem() override;
    TMasterObject *GetProductList() override;
    int GetProductLinkCount() override;
    // With a fixed-asset row: its master. Without (after reading): finds the
    // row of family 25 with its own key and announces itself to it.
    void Init(void *P) override;
    // The parent pointer only: the depreciation row counts, never lists, its linked rows.
    void SetParent(TKvorItem *Value) override;
    // 283 without a row: the fixed-asset row goes (MasterGone).
    void SetInfo(const void *Param, quint16 Code, int I, int J) override;
    bool HandleMessage(TMessage &M) override;

private:
    friend class TDepreciationItem;
    TKvorItem *FMaster = nullptr;
};
