#pragma once
// Family 2 of a fact variant: the reported revenue. The user's revenue rows
// form a tree under the root (1, 0), which is the variant's revenue row and
// a summand of the profit family's sales result. Two rows of the family stand
// outside its item list and are never stored: the net revenue by the income
// statement (0, 3) and the difference between the rows' total and it (0, 6).

#include "core/Families.h"

#include <memory>

class TCustomEcoItem;
class TFactImportItem;
class TFactDifferenceItem;
struct TFactCostsJoinStruct;
struct TEcoItemCreateStruct;

class TFactGainFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TFactGainFamily)

public:
    explicit TFactGainFamily(TKvorHostObject *AOwner);
    ~TFactGainFamily() override;

    // ---- operations introduced, in the class's own order ----
    virtual void InitStandardItems();

    TCustomEcoItem *Root() const { return FRootItem; }
    TFactImportItem *ReportGain() const { return FReportGain.get(); }
    TFactDifferenceItem *Difference() const { return FDifference.get(); }

    // ---- inherited operations answered here ----
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void DoSetModified(bool Value) override;
    int DoGetRowCount() override;
    int DoGetCurrentFactor() override { return FActiveFactor; }
    void DoSetCurrentFactor(int Value) override { FActiveFactor = Value >= 0 && Value <= 2 ? Value : 0; }
    TKvorObject *DoGetGainItem() override;
    bool GetIsDependOnCalcType() override { return true; }
    void LoadTailFromStream(TStream &Stream) override;
    void Reorder(int &Index) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void JoinTo(TJoinStruct *P) override;
    TFamilyNumbers GetWatchedFamilies() override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void Parse() override;
    bool CanJoin() override { return true; }

protected:
    TFactGainFamily(TKvorHostObject *AOwner, qint16 ANumber);
    // The creation record of a row the join makes in the destination, read from Row.
    virtual void AskJoinRecord(TKvorItem *Row, TEcoItemCreateStruct &Record);

    int FActiveFactor = 2;
    TCustomEcoItem *FRootItem = nullptr;
    std::unique_ptr<TFactImportItem> FReportGain;
    std::unique_ptr<TFactDifferenceItem> FDifference;

private:
    void CreateStandardItems();
    void MoveOldRevenueRows();
    void ConvertAgroRows();
    void DoJoinItemTo(TKvorItem *Row, const TFactCostsJoinStruct &P);
};
