#pragma once
// The investment side of the fixed assets of a plan:
//
//   `TInvestFamily`     family 26, priority 20: the investment rows under the
//                       root (4096, 0) and their supplier rows (24000 + ident);
//                       checks the unfinished investments of the start against
//                       the opening balance;
//   `TSubInvestFamily`  family 27, priority 21: the financing costs capitalised
//                       into the objects under construction: the interest
//                       paid on new investment loans in a period while
//                       something is being built (the other expenses leave
//                       it out then) is shared among the objects by their
//                       costs so far, and each object is put into service
//                       with its share.
//
// `ConvertOldInvestments` turns the investment and fixed-asset rows of files
// of format 13 and older into the present pair of families.

#include "assets/InvestItems.h"
#include "core/Families.h"

class TFundsFamily;

class TInvestFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TInvestFamily)

public:
    explicit TInvestFamily(TKvorHostObject *AOwner);

    TInvestItem *Root() const { return FRoot; }

    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool NeedsEvaluateInInput() override { return true; }
    void Reorder(int &Index) override;
    void LoadTailFromStream(TStream &Stream) override;
    TFamilyNumbers GetWatchedFamilies() override;

protected:
    // $B116: the customs supplier rows and the root are marked modified.
    bool HandleMessage(TMessage &M) override;

private:
    TInvestItem *FRoot = nullptr;
};

class TSubInvestFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TSubInvestFamily)

public:
    explicit TSubInvestFamily(TKvorHostObject *AOwner);
    ~TSubInvestFamily() override;

    // The storage rows 1, 2 and 4, and 5 the interest to capitalise.
    TKvorItem *Row(int Ident) const;
    // The share of the interest each unit of costs under construction
    // carries, by period.
    const TInvestShares &Shares() const { return FPartInvest; }
    // The interest to capitalise, per period; Parse binds the family's own
    // row 5, which it fills from the loan servicing section.
    void SetInvestPercents(TKvorItem *Value) { FInvestPercents = Value; }

    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool NeedsEvaluateInInput() override { return true; }
    TFamilyNumbers GetWatchedFamilies() override;
    void CloneItems(TFamily *) override {}
    void LoadTailFromStream(TStream &) override {}
    void SaveTailToStream(TStream &) override {}

private:
    TInvestItem *FInvest = nullptr;
    TKvorItem *FInvestPercents = nullptr;
    std::unique_ptr<TKvorItem> FSumCost;
    std::unique_ptr<TKvorItem> FSumOPF;
    std::unique_ptr<TKvorItem> FCostNA;
    std::unique_ptr<TKvorItem> FInterest;
    TInvestShares FPartInvest;

    void EvaluateInterest(int FromIndex);
};

// Gives an investment family of a new template its root (4096, 0)
// "ИНВЕСТИЦИИ, всего"; other families and one that has it are left alone.
void FillInvestFamilyRoot(TFamily *Family);
