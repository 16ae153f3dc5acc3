#pragma once
// The fixed-assets section of a plan (`TFundsFamily`, family 25, priority
// 25): the tree of fixed-asset rows under the main row (8192, 0) "Основные
// средства, всего", with the land group (8192, 100) and the intangible assets
// group (8192, 900) among its groups. It keeps the depreciation total
// (8192, 12) outside its stored list, evaluates its rows from the first
// changed period to the end of the range, checks the residual values at the
// start of planning against the opening balance, gives idents to new rows and
// groups, and brings the rows of older variant files to the present form.

#include "core/Families.h"

#include <memory>

class TTotalFundsItem;

class TFundsFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TFundsFamily)

public:
    explicit TFundsFamily(TKvorHostObject *AOwner);
    ~TFundsFamily() override;

    TKvorItem *MainItem() const { return FMainItem; }
    TKvorItem *LandItem() const { return FLandItem; }
    TKvorItem *NonOPFItem() const { return FNonOPF; }
    TTotalFundsItem *Root() const { return FRoot.get(); }

    // ---- inherited operations answered here ----
    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool NeedsEvaluateInInput() override { return true; }
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    // The ident of a new row under the group (8192, Ident), or of a new group for 0.
    qint16 GetNextUserIdent(qint16 Ident) override;
    void Reorder(int &Index) override;
    void LoadTailFromStream(TStream &Stream) override;
    TFamilyNumbers GetWatchedFamilies() override;
    void AfterDirtyCleared() override;
    int DoGetCurrentFactor() override { return FCurrentFactor; }
    void DoSetCurrentFactor(int Value) override { FCurrentFactor = Value; }

private:
    void CheckBalance(TKvorItem *Group, int Line, int Less, int More, TKvorItem *Minus1, TKvorItem *Minus2);
    // The land group of files before version 25 stood in group 4096.
    void MoveOldLandRows();

    int FCurrentFactor = 0;
    qint32 FReadVersion = 0;
    TKvorItem *FMainItem = nullptr;
    TKvorItem *FNonOPF = nullptr;
    TKvorItem *FLandItem = nullptr;
    std::unique_ptr<TTotalFundsItem> FRoot;
};

// Gives a fixed-assets family of a new template its standard rows: the main
// row, the land group and the intangible assets group. Other families and a
// family that has them already are left alone.
void FillFundsFamilyRows(TFamily *Family);
