#pragma once
// Family 60 of every variant, evaluated late. It is the variant's directory
// of economic rows: a key asked of it is looked up in the family that holds
// that group for the variant's kind (fact or plan, trade or not), so that
// other sections name the revenue root, the cost-price root and the profit
// rows without knowing their family. And it sums the indirect expenses into
// four one-value rows of its own.
//
// Besides its own rows its list holds rows of other families, borrowed when
// the variant is linked: they stay owned by their families, are never
// stored here and are let go, not freed, when the family goes.

#include "core/Families.h"

class TOneDataEcoItem;

class TAnlEcoFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TAnlEcoFamily)

public:
    explicit TAnlEcoFamily(TKvorHostObject *AOwner);
    ~TAnlEcoFamily() override;

    TOneDataEcoItem *OtherExpsItem() const { return FOtherExps; }
    TOneDataEcoItem *OtherSalary() const { return FOtherSalary; }
    TOneDataEcoItem *OtherCommercial() const { return FOtherCommercial; }
    TOneDataEcoItem *OtherConstItem() const { return FOtherConst; }
    // The rows of other families the list holds.
    int BorrowedCount();

    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    TFamilyNumbers GetWatchedFamilies() override;
    void ForEach(const TActionProc &Action, void *Arg) override;
    void ForEachEx(const TActionProcEx &Action, void *Arg) override;
    void CloneItems(TFamily *) override {}
    void SaveTailToStream(TStream &) override {}
    void LoadTailFromStream(TStream &) override {}
    bool GetIsOutFamily() override { return true; }

private:
    bool IsOwnRow(TKvorObject *Row) const;
    void MakeOwnRows();
    void Borrow(TKvorItem *Row);
    template <class F>
    void ForWatchedFamilies(F &&Visit);

    TOneDataEcoItem *FOtherExps = nullptr;
    TOneDataEcoItem *FOtherSalary = nullptr;
    TOneDataEcoItem *FOtherCommercial = nullptr;
    TOneDataEcoItem *FOtherConst = nullptr;
};
