#pragma once
// The expense families of plan variants. `TPlanBaseExpensesFamily` is family
// 21 (priority 40): it keeps the payroll total and payroll charges rows, the
// property and land tax rows charged to costs and, outside its item list,
// the base for VAT on works and services. `TCostPriceFamily` is the cost
// price tree of production, service, agricultural and other plans, rooted in
// (6, 0) with variable (2, 0) and fixed (4, 0) costs: it makes the standard
// rows a variant lacks, links them, evaluates the cost price period by period
// (driving the products' costing), answers the costing's questions and
// checks the material stocks against the opening balance.
//
// The payroll total, the VAT base, the material purchases adapter and the
// profit change row stand outside the item list: they are never stored and
// every link of the family makes them again.

#include "economics/EcoFamilies.h"

#include <memory>

class TCustomProductItem;
class TCostPriceItem;
class TExpensesItem;
class TSumMatExpensesItem;

class TPlanBaseExpensesFamily : public TEcoFamily
{
    KVOR_OBJECT_CLASS(TPlanBaseExpensesFamily)

public:
    explicit TPlanBaseExpensesFamily(TKvorHostObject *AOwner);
    ~TPlanBaseExpensesFamily() override;

    // ---- operations introduced, in the class's own order ----
    // Fills the VAT base row; nothing here.
    virtual void CalcNDSExps(int, int) {}

    TKvorItem *SalaryTotal() const { return FSalaryTotal; }
    TKvorItem *SalaryTax() const { return FSalaryTax; }
    TKvorItem *NDSExps() const { return FNDSExps.get(); }

    // ---- inherited operations answered here ----
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    int DoGetCurrentFactor() override { return FCurrentFactor; }
    void DoSetCurrentFactor(int Value) override { FCurrentFactor = Value; }
    void SetPropertyTaxInMainCost(bool Value) override;
    void SetLandTaxInMainCost(bool Value) override;
    void CloneItems(TFamily *Dest) override;
    void Parse() override;
    void LoadTailFromStream(TStream &Stream) override;

protected:
    // The variant's family ANumber; null when it has none.
    TFamily *SiblingFamily(qint16 ANumber);
    // Switches a tax row charged to costs on or off (deleted when off).
    void SetTaxInMainCost(qint16 AIdent, bool Value);

    int FCurrentFactor = 0;
    TKvorItem *FSalaryTotal = nullptr;
    TKvorItem *FSalaryTax = nullptr;
    std::unique_ptr<TKvorItem> FNDSExps;
};

class TCostPriceFamily : public TPlanBaseExpensesFamily
{
    KVOR_OBJECT_CLASS(TCostPriceFamily)

public:
    explicit TCostPriceFamily(TKvorHostObject *AOwner) : TPlanBaseExpensesFamily(AOwner) {}
    ~TCostPriceFamily() override;

    TCostPriceItem *Root() const { return FRoot; }
    TSumMatExpensesItem *MatResource() const { return FMatResource; }
    TKvorItem *ProductProfit() const { return FProductProfit.get(); }
    // The own-material total (2, 6), made as the material total's second
    // child in production and agricultural plans that lack it.
    TKvorItem *FindOrCreateOwnMaterialItem();
    // The direct variable costs of period T: kind 158 (Real) or 166 of the
    // variable cost rows that count for the products.
    Currency GetVarCostsSum(int T, bool Real);
    // The rows of a file of format Version as this program keeps them: the
    // classes of older files replaced, rows added and rows dropped. Reading
    // the family's tail runs it; the current version changes nothing.
    void UpgradeFromVersion(int Version);

    // ---- inherited operations answered here ----
    void CalcNDSExps(int FromIndex, int ToIndex) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    TKvorObject *DoGetCostPriceItem() override;
    TKvorObject *DoGetSumCostItem() override;
    TFamilyNumbers GetWatchedFamilies() override;
    void Reorder(int &Index) override;
    bool HasData(int I) override;
    using TEcoFamily::HasData;
    QString TranslateClassName(const QString &AClassName) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void CloneItems(TFamily *Dest) override;
    void Parse() override;
    void LoadTailFromStream(TStream &Stream) override;

private:
    void CreateMissingRows();
    void MakeSalaryTotal();
    void MakeMatResource();
    void CheckMaterialStock(TKvorItem *Balance);
    void CheckOutputWithoutCosts();
    // Replaces Item by a new object of AClassName in Item's place, with
    // Item's parameters, values and children.
    TKvorItem *ReplaceItemClass(TKvorItem *Item, const QString &AClassName);
    void ReplaceLegacyClasses(int Version);

    TCostPriceItem *FRoot = nullptr;
    TExpensesItem *FVarCost = nullptr;
    TExpensesItem *FConstCost = nullptr;
    TCustomProductItem *FGain = nullptr;
    TSumMatExpensesItem *FMatResource = nullptr;
    std::unique_ptr<TExpensesItem> FOwnSalaryTotal;
    std::unique_ptr<TKvorItem> FMatBuy;
    std::unique_ptr<TKvorItem> FProductProfit;
};

// The material stocks at the start of planning (kind 37 of Stock) against
// their value in the opening balance (Balance), both in the display scale:
// error 11651 when the stocks are larger, 11655 when they differ otherwise,
// keyed to (GroupNo, IdentNo) at period 0.
void CheckMaterialStockAgainstBalance(TFamily *Family, TKvorItem *Balance, TKvorItem *Stock, qint16 GroupNo,
                                      qint16 IdentNo);

// The creation record of a standard row an expense family makes itself.
TEcoItemCreateStruct EcoRecord(qint16 Group, qint16 Ident, const QString &Name, std::initializer_list<TEcoFlag> Flags,
                               qint16 ParentGroup = 0, qint16 ParentIdent = 0, qint32 Order = 0);

// One row of a template's expense tree, made by class name.
struct TTemplateRow {
    const char16_t *ClassName;
    qint16 Group, Ident;
    const char16_t *Name;
    std::initializer_list<TEcoFlag> Flags;
    qint16 ParentGroup, ParentIdent;
    qint32 Order = 0;
};
// Makes the rows of Rows that Family lacks, in their order; a class that
// gives no row is an assertion.
void MakeTemplateRows(TFamily *Family, std::initializer_list<TTemplateRow> Rows);
// Links the payroll-charges rows of a template's expense family, the direct
// (2, 27) and the indirect (4, 9), to the salary rows whose insurance
// contributions they take: (2, 7) and (4, 33) of the same family.
void LinkPayrollChargesRows(TFamily *Family);

// Gives the cost price family of a new template its tree: the root (6, 0),
// the variable and fixed costs below it and the rows other sections write
// into (depreciation (4, 12), taxes (4, 35) with the model of its rows
// (4, 15), commercial expenses (4, 32)) or
// that the cost sharing reads (the salary rows and the contributions charged
// on them, (2, 27) and (4, 9)). Other families and a
// family that has its root are left alone; linking makes the rest.
void FillCostPriceFamilyRows(TFamily *Family);
