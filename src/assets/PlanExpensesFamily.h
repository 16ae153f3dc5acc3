#pragma once
// The expenses of the plans that keep their costs as a tree of expense rows
// (service and other plans): `TPlanExpensesFamily` (family 21, priority 40)
// rooted in the cost total (6, 0) with variable (2, 0) and fixed (4, 0)
// costs and the material group (2, 91). Outside its item list and never
// stored it keeps the payroll total (6, 2) and the change of the profit from
// the main activity (0, 100). It evaluates the cost tree, the VAT on expenses
// and, in service plans, the cost of services sold, and checks the opening
// material stocks against the opening balance.
//
// Material expense rows with one money value per period pass their cost to
// their suppliers: `TPlanMatExpenseItem` (a "Прочие поставщики" row made for
// a row without suppliers), `TOldServiceMatExpenseItem` (material of a
// service, with its own VAT rate) and `TSimplePlanMatExpenseItem` (the VAT
// rate of the tax section).

#include "economics/PlanExpensesFamilies.h"
#include "economics/OneDataItems.h"

#include <memory>

class TPartnerLinksObject;

class TPlanMatExpenseItem : public TOneDataEcoItem
{
    KVOR_OBJECT_CLASS(TPlanMatExpenseItem)

public:
    explicit TPlanMatExpenseItem(TKvorHostObject *AOwner);
    ~TPlanMatExpenseItem() override;

    TPartnerLinksObject *Suppliers() const { return FSuppliers.get(); }

    // ---- operations introduced, in the class's own order ----
    // The VAT rate in percent (10000 stands for 1 %).
    virtual Currency GetNDSRate() { return Currency(); }
    virtual void SetNDSRate(Currency) {}
    // Writes the row's cost of every period to Partner as its kind 4.
    virtual void CopyCostToSupplier(TKvorItem *Partner);

    // ---- inherited operations answered here ----
    TKvorHostObject *GetPartnerList(qint16 Group) override;
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void Init(void *P) override;

protected:
    // The only supplier; null with none or several.
    TKvorItem *OnlySupplier();

    std::unique_ptr<TPartnerLinksObject> FSuppliers;
};

class TOldServiceMatExpenseItem : public TPlanMatExpenseItem
{
    KVOR_OBJECT_CLASS(TOldServiceMatExpenseItem)

public:
    explicit TOldServiceMatExpenseItem(TKvorHostObject *AOwner) : TPlanMatExpenseItem(AOwner) {}

    qint32 MatResId() const { return FMatResId; }

    // ---- inherited operations answered here ----
    Currency GetNDSRate() override { return FNDSRate; }
    void SetNDSRate(Currency Value) override;
    bool GetCanEdit(int I, int J) override;
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;

private:
    Currency FNDSRate;
    qint32 FMatResId = -1;
};

class TSimplePlanMatExpenseItem : public TPlanMatExpenseItem
{
    KVOR_OBJECT_CLASS(TSimplePlanMatExpenseItem)

public:
    explicit TSimplePlanMatExpenseItem(TKvorHostObject *AOwner) : TPlanMatExpenseItem(AOwner) {}

    Currency GetNDSRate() override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int, int) override { return true; }
};

class TPlanExpensesFamily : public TPlanBaseExpensesFamily
{
    KVOR_OBJECT_CLASS(TPlanExpensesFamily)

public:
    explicit TPlanExpensesFamily(TKvorHostObject *AOwner) : TPlanBaseExpensesFamily(AOwner) {}
    ~TPlanExpensesFamily() override;

    TKvorItem *Root() const { return FRoot; }
    TKvorItem *MatResource() const { return FMatResource; }

    // ---- inherited operations answered here ----
    void Parse() override;
    TKvorObject *DoGetCostPriceItem() override { return FRoot; }
    TKvorObject *DoGetSumCostItem() override { return FRoot; }
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void CalcNDSExps(int FromIndex, int ToIndex) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    TFamilyNumbers GetWatchedFamilies() override;
    void Reorder(int &Index) override;
    bool HasData(int I) override;
    using TPlanBaseExpensesFamily::HasData;
    void LoadTailFromStream(TStream &Stream) override;

private:
    TKvorItem *FRoot = nullptr;
    TKvorItem *FVarCost = nullptr;
    TKvorItem *FConstCost = nullptr;
    TKvorItem *FMatResource = nullptr;
    std::unique_ptr<TKvorItem> FOwnSalaryTotal;
    std::unique_ptr<TKvorItem> FMainProfit;
};

// Gives the expense family of a new service or other plan's template its
// tree: the cost total (6, 0) with the variable and fixed costs, the
// material group, the salary rows and the rows other sections write into
// (depreciation (4, 12), taxes (4, 35) with the model of its rows (4, 15),
// leasing payments (4, 55)). Other families and a family that has its root
// are left alone.
void FillPlanExpensesFamilyRows(TFamily *Family);
