#pragma once
// Cost and expense rows. `TCostItem` is a cost row with payroll data: a
// salary row of a plan computes the insurance contributions charged on its
// payroll each time it is evaluated (nothing of it is stored), and a row
// may carry an additional contribution rate. `TCustomExpensesItem` adds the
// allocation of indirect costs to products: direct or indirect, the method
// and scope of the sharing, the list of products one row is spread over and
// the cost of one product in one period. `TExpensesItem` adds the row's
// parts in the cost price, in the cost of output and in work in progress.

#include "economics/EcoItems.h"
#include "economics/LinkedObjects.h"

#include <array>
#include <memory>
#include <vector>

// VAT flags exclude each other and pass down one level: switching efNONDS on
// gives every child efNONDS and takes efHASNDS off the row, and switching
// efHASNDS on does the reverse. The caller then applies the set itself.
void PassVatFlagDown(TKvorItem *Row, const TEcoFlags &Value, bool Enable);

class TCostItem : public TCustomEcoItem
{
    KVOR_OBJECT_CLASS(TCostItem)

public:
    // Payroll data of one period of a salary row.
    enum TSalaryValue {
        svCharges,        // contributions of the period (kind 56)
        svCumulative,     // payments per employee since the start of the year (50)
        svLimitedBase,    // base within the (pension) limit (49, 52)
        svFullBase,       // payroll without any limit (51)
        svOverLimitBase,  // full base less the limited one (57)
        svSocialBase,     // (53)
        svMedicalBase,    // (54)
        svAdditional,     // additional contributions (58)
        svCount
    };
    static constexpr int kAdditionalRateField = 3;

    explicit TCostItem(TKvorHostObject *AOwner) : TCostItem(AOwner, DefaultFieldsCount()) {}

    // The contributions of period T (this row and the salary rows below it).
    void CalcInsurance(int T);
    Currency GetSalaryData(int K, int T);
    void SetSalaryData(int K, int T, Currency Value);
    // Kind 59: a rate of 0 on a row without the field changes nothing.
    void SetOverLimitValue(int T, Currency Value);
    Currency GetOverLimitValue(int T);

    // ---- inherited operations answered here ----
    int GetFieldsCount() override { return FFieldsCount; }
    void SetFieldsCount(int Value) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void SetEcoFlags(const TEcoFlags &Value, bool Enable) override;
    using TCustomEcoItem::SetEcoFlags;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void LoadHeadFromStream(TStream &Stream) override;

protected:
    TCostItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomEcoItem(AOwner, AFieldsCount), FFieldsCount(AFieldsCount) {}

private:
    Currency RateOf(TKvorItem *&Row, qint16 Ident, int T);
    void CalcLeafInsurance(int T);

    int FFieldsCount = 3;
    std::vector<std::array<qint64, svCount>> FSalaryData;
    TKvorItem *FTotalSalaryItem = nullptr;
    TKvorItem *FTaxInsuranceItem = nullptr;
    TKvorItem *FInsurancePFItem = nullptr;
    TKvorItem *FInsuranceFSSItem = nullptr;
    TKvorItem *FInsuranceFOMSItem = nullptr;
    TKvorItem *FOverLimitTaxItem = nullptr;
};

class TCustomExpensesItem : public TCostItem
{
    KVOR_OBJECT_CLASS(TCustomExpensesItem)

public:
    explicit TCustomExpensesItem(TKvorHostObject *AOwner) : TCustomExpensesItem(AOwner, DefaultFieldsCount()) {}
    ~TCustomExpensesItem() override;

    // ---- operations introduced, in the class's own order ----
    virtual Currency GetExpSValue(int I) { return GetSValue(I); }
    virtual void SetExpSValue(int I, Currency Value) { SetSValue(I, Value); }
    virtual Currency GetExpNValue(int I) { return GetNValue(I); }
    virtual void SetExpNValue(int I, Currency Value) { SetNValue(I, Value); }
    virtual Currency GetExpCValue(int I) { return GetCValue(I); }
    virtual Currency GetAllocationBaseValue(int I);
    virtual Currency GetNZPValue(int) { return Currency(); }
    virtual Currency GetSemiProductValue(int I) { return GetExpSValue(I); }
    virtual Currency GetShareValue(int M, int T);
    virtual void ClearShareData(int, int) {}
    virtual TMasterObject *GetProductList() { return FProductList.get(); }
    TMasterObject *GetOwnProductList() { return FProductList.get(); }
    virtual TProductLinkedObject *GetProductLinkObject(int I);
    virtual int GetProductLinkCount();
    virtual void CalcCostProduct(int FromIndex, int ToIndex);
    virtual void CalcIndirectRate(int FromIndex, int ToIndex);
    // The indirect cost of Product in period I.
    virtual Currency GetIndirectCostForProduct(int I, TKvorItem *Product);
    virtual TKvorItem *GetParentItem() { return FParent; }

    TProductLinkedObject *AddProductLinkObject(TKvorItem *ProductItem);
    void RemoveProductLinkObject(TKvorItem *ProductItem);
    TIndirectCostsMetod GetOwnCostSharing();
    TIndirectCostsMetod GetCostSharing();
    void SetCostSharing(TIndirectCostsMetod Value);
    TIndirectCostsByProduct GetIndirectCostByProduct() override;
    void SetIndirectCostByProduct(TIndirectCostsByProduct Value);
    bool GetIsDirectCost() { return GetInTotal() < meINTOTAL; }
    bool GetIsIndirectCost() override { return !GetIsDirectCost(); }

    // ---- inherited operations answered here ----
    TVarExpenses DoGetInTotal() override;
    bool GetUsedParentTuning() override;
    void GetData(Currency &AData, int I, int J) override;
    void GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode) override;
    using TCostItem::GetDataEx;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void Init(void *P) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TCustomExpensesItem(TKvorHostObject *AOwner, int AFieldsCount) : TCostItem(AOwner, AFieldsCount) {}
    TMasterObject *EnsureProductList();
    // Kinds 300..302 over periods A..B: the cost in output, the quantity
    // (averaged over the non-zero periods for rows that are not summed) and
    // the cost of one unit.
    Currency OutputIntegral(int Kind, int A, int B);
    TCustomExpensesItem *ExpenseParent() { return dynamic_cast<TCustomExpensesItem *>(FParent); }

    std::unique_ptr<TMasterObject> FProductList;
};

class TExpensesItem : public TCustomExpensesItem
{
    KVOR_OBJECT_CLASS(TExpensesItem)

public:
    enum TCostRow { crCostPrice, crOutput, crNZPNat, crSemiProduct, crShare };

    explicit TExpensesItem(TKvorHostObject *AOwner) : TExpensesItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual bool GetIsNormByCost() { return true; }
    virtual void SetIsNormByCost(bool) {}
    virtual TMasterObject *GetMasterList() { return nullptr; }
    virtual TMasterObject *GetMasterItems() { return nullptr; }

    Currency GetCostData(int Row, int T);
    void SetCostData(int Row, int T, Currency Value);
    virtual void CalcCostPrice(int FromIndex, int ToIndex);

    // ---- inherited operations answered here ----
    Currency GetExpSValue(int I) override;
    void SetExpSValue(int I, Currency Value) override;
    Currency GetExpNValue(int I) override;
    void SetExpNValue(int I, Currency Value) override;
    Currency GetExpCValue(int I) override;
    Currency GetNZPValue(int I) override;
    Currency GetSemiProductValue(int I) override;
    Currency GetShareValue(int M, int T) override;
    void ClearShareData(int FromIndex, int ToIndex) override;
    TMasterObject *GetProductList() override;
    void CalcCostProduct(int FromIndex, int ToIndex) override;
    Currency GetSRValue(int I) override;
    Currency GetNRValue(int I) override;
    Currency GetCRValue(int I) override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void Insert(int Idx, TKvorObject *AItem) override;
    int GetChildrenCount() override;
    void LoadHeadFromStream(TStream &Stream) override;

protected:
    TExpensesItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomExpensesItem(AOwner, AFieldsCount) {}
    // Rows of the table: five in plans of production and agriculture, else one.
    int CostRows();
    bool WithNZP();
    bool WithSemiProducts();
    // The family's part of this row in period T by Code (0 for a deleted row).
    Currency FamilyPart(quint16 Code, int T);
    // The factor by which reported expense families convert values; negative: none.
    double FactConversion(int I);

private:
    std::vector<Currency> FCostData;
    int FCostRows = 0;
};
