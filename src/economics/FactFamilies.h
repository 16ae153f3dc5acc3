#pragma once
// Family 1 of a fact variant: the reported costs and expenses.
// `TFactExpensesFamily` keeps the rows that tie the section to the reported
// income statement (the full cost by report, the difference between it and
// the computed cost, the change of the profit from the main activity), the
// salary total and payroll charges rows, evaluates its rows in a fixed order,
// joins the section of several variants into a union variant and upgrades
// sections read from older files. `TFactEcoFamily` adds, for variants whose
// products are costed, the cost-to-cost rate, the material resources total,
// the costing of the reported products and the checks against the reported
// balance sheet.
//
// The computed rows belong to the family but stand outside its item list:
// they are never stored and are found only by their keys.

#include "economics/EcoFamilies.h"
#include "statements/FinLocalFamilies.h"

#include <memory>
#include <vector>

class TCustomEcoItem;
class TFactImportItem;
class TFactDifferenceItem;
class TFactCostToCostItem;

// What the union builder hands the reported costs: the dates of the periods
// to copy and the map of user rows already joined (source key to union key),
// which the join extends with the groups it makes.
struct TFactCostsJoinStruct : TDatedJoinStruct {
    static constexpr qint32 kTag = 0x54534F43;
    TFactCostsJoinStruct() { Field1 = kTag; }
    std::vector<TTwoItemStruct> *JoinList = nullptr;
};

class TFactExpensesFamily : public TEcoFamily
{
    KVOR_OBJECT_CLASS(TFactExpensesFamily)

public:
    explicit TFactExpensesFamily(TKvorHostObject *AOwner);
    ~TFactExpensesFamily() override;

    // ---- operations introduced, in the class's own order ----
    // Links the standard rows after loading or creating the variant, making
    // those a file lacks.
    virtual void InitRootItem();

    TCustomEcoItem *Root() const { return FRootItem; }
    TKvorItem *SalaryTotal() const { return FSalaryTotal; }
    TKvorItem *SalaryTax() const { return FSalaryTax; }
    TFactImportItem *ReportCost() const { return FReportCost.get(); }
    TFactDifferenceItem *Difference() const { return FDifference.get(); }
    TKvorItem *MainProfit() const { return FMainProfit.get(); }
    // The rows of a section of format Version as this program keeps them;
    // reading the tail runs it, the current version changes nothing.
    virtual void UpgradeFromVersion(int Version);

    // ---- inherited operations answered here ----
    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void Reorder(int &Index) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    int DoGetRowCount() override;
    int DoGetCurrentFactor() override { return FActiveFactor; }
    void DoSetCurrentFactor(int Value) override { FActiveFactor = Value >= 0 && Value <= 2 ? Value : 0; }
    TKvorObject *DoGetCostPriceItem() override;
    TKvorObject *DoGetSumCostItem() override;
    void DoSetModified(bool Value) override;
    bool CanJoin() override { return true; }
    bool GetIsDependOnCalcType() override { return true; }
    TFamilyNumbers GetWatchedFamilies() override;
    void JoinTo(TJoinStruct *P) override;
    bool CanJoinData(TKvorObject *P, bool Exactly) override;
    void LoadTailFromStream(TStream &Stream) override;
    void SetPropertyTaxInMainCost(bool Value) override;
    void SetLandTaxInMainCost(bool Value) override;

protected:
    // The row of this family's tree, never one of the computed rows.
    TKvorItem *TreeRow(qint16 AGroupNo, qint16 AIdentNo) { return TEcoFamily::FindItemWord(AGroupNo, AIdentNo); }
    // Replaces Row by a new row of AClassName made from Record, with Row's
    // sums (also into kind 4 for a material row), in Row's place.
    TKvorItem *ReplaceRow(TKvorItem *Row, const QString &AClassName, const TEcoItemCreateStruct &Record);
    bool CostingKind();

    int FActiveFactor = 2;
    TCustomEcoItem *FRootItem = nullptr;
    TKvorItem *FSalaryTotal = nullptr;
    TKvorItem *FSalaryTax = nullptr;
    std::unique_ptr<TFactImportItem> FReportCost;
    std::unique_ptr<TFactDifferenceItem> FDifference;
    std::unique_ptr<TKvorItem> FMainProfit;

private:
    void CreateStandardItems();
    void DoJoinItemTo(TKvorItem *Row, const TFactCostsJoinStruct &P);
    void SetTaxInMainCost(qint16 AIdent, bool Current, bool Value);
    void UpgradeAgroRows();
};

class TFactEcoFamily : public TFactExpensesFamily
{
    KVOR_OBJECT_CLASS(TFactEcoFamily)

public:
    explicit TFactEcoFamily(TKvorHostObject *AOwner);
    ~TFactEcoFamily() override;

    TKvorItem *MatResource() const { return FMatResource; }
    TFactCostToCostItem *CostToCost() const { return FCostToCost.get(); }
    // The direct costs of period T: with reported sums (Reported) after the
    // direct rows computed their cost price.
    Currency GetDirectCosts(int T, bool Reported);

    // ---- inherited operations answered here ----
    void InitRootItem() override;
    void UpgradeFromVersion(int Version) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    TFamilyNumbers GetWatchedFamilies() override;

private:
    void UpgradeLinkedRows(int Version);
    void CreateMissingRows();
    void LinkMatResource();
    void CheckWithBalance(int From, int To);
    // The class a row of a section older than version 9 is converted to; empty: none.
    QString OldRowClass(TKvorItem *Row);

    TKvorItem *FMatResource = nullptr;
    std::unique_ptr<TFactCostToCostItem> FCostToCost;
};
