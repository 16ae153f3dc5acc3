#pragma once
// The base of the expense families of plan and fact variants: two factor rows
// that collect, period by period, the positive and the negative factors of
// the family's cost rows against revenue; the records of the standard rows
// the descendants create; and the creation of a row of the class the family
// uses for its expense rows.
//
// The factor rows belong to the family but stand outside its item list: they
// are neither shown, nor stored, nor evaluated with the items, and are found
// only by their keys (0, 10) and (0, 11).

#include "core/Families.h"
#include "core/KvorTypes.h"

#include <memory>
#include <span>

class TAnlStorageItem;

class TEcoFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TEcoFamily)

public:
    explicit TEcoFamily(TKvorHostObject *AOwner);
    ~TEcoFamily() override;

    // ---- operations introduced, in the class's own order ----
    virtual void CalcSumFactors(int BaseIndex, int FromIndex, int ToIndex);

    TAnlStorageItem *Plus() const { return FPlus.get(); }
    TAnlStorageItem *Minus() const { return FMinus.get(); }
    // A new row of the class of the family's row (4, 15), made from P.
    TKvorItem *CreateLikeStdItem(TEcoItemCreateStruct *P);

    // ---- inherited operations answered here ----
    // Links the tree, then makes the factor rows unless they exist already.
    void Parse() override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    Currency GetSumPlus(int BaseIndex, int CurrentIndex) override;
    Currency GetSumMinus(int BaseIndex, int CurrentIndex) override;
    bool NeedTimeRangeChanged() override { return true; }
    void ChangedTimeRange(int nMonths) override;
    bool NeedsEvaluateInInput() override { return GetModified(); }

protected:
    // A new row of class AClassName in this family made from Record; an
    // internal error when the class cannot be made.
    TKvorItem *CreateRow(const QString &AClassName, const TEcoItemCreateStruct &Record);

private:
    void CreateFactorRows();
    Currency SumFactors(int BaseIndex, int CurrentIndex, bool Positive);

    std::unique_ptr<TAnlStorageItem> FPlus;
    std::unique_ptr<TAnlStorageItem> FMinus;
};

// The nine standard rows the expense families create when a variant lacks them.
std::span<const TEcoItemCreateStruct> EcoFamilyItemDefs();

// Puts Made in Item's place: Item's values of the fields both keep, its
// children, its place among its parent's children and in Family's list;
// Item is freed.
void ReplaceRowWith(TFamily *Family, TKvorItem *Item, TKvorItem *Made);
