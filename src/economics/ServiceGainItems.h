#pragma once
// Kinds of services of a service enterprise: revenue rows with a quantity, a
// price and a revenue by period. `TServiceGainItem` keeps the links of the
// expense rows spent on the service (norms per service) and computes per
// period what the service costs: its direct costs, its share of the in-total
// and indirect expenses and the insurance contributions on its labour.
// `TPlanServiceItem` is the plan row with its customers and VAT rate;
// `TMainServiceItem` / `TPlanMainServiceItem` are the totals over services.
//
// Cost data are doubles in money units (not fixed point): 152 the share of
// the indirect expenses (a ratio), 153 the full cost, 154 the production
// cost, 155 the insurance contributions.

#include "economics/GainItems.h"

#include <memory>
#include <vector>

class TPartnerLinksObject;

class TServiceGainItem : public TNewGainItem
{
    KVOR_OBJECT_CLASS(TServiceGainItem)

public:
    enum TCostRow { kCostShareRow = 152, kCostFullRow = 153, kCostProductionRow = 154, kCostInsuranceRow = 155 };

    explicit TServiceGainItem(TKvorHostObject *AOwner) : TServiceGainItem(AOwner, DefaultFieldsCount()) {}

    double GetCostData(int Idx, int T);
    void SetCostData(int Idx, int T, double Value);
    // The cost of this service on expense row J in period I (fixed point).
    Currency CostOnRow(TKvorItem *J, int I);

    // ---- inherited operations answered here ----
    void SetNValue(int I, Currency Value) override;
    void DoSetModified(bool Value) override;
    void Insert(int Idx, TKvorObject *AItem) override;
    void SetDeleted(bool Value) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    void GetData(Currency &AData, int I, int J) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void CalcCostRealize(int FromIndex, int ToIndex) override;
    void GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value) override;
    using TNewGainItem::CalcIndirectRate;

protected:
    TServiceGainItem(TKvorHostObject *AOwner, int AFieldsCount);

private:
    void CalcLeafCost(int FromIndex, int ToIndex);
    bool CostInRange(int Idx, int T) const;

    int FCostColumns = 0;
    std::vector<double> FCostData; // 4 rows x (Range + 1) periods
};

class TMainServiceItem : public TGainItem
{
    KVOR_OBJECT_CLASS(TMainServiceItem)

public:
    explicit TMainServiceItem(TKvorHostObject *AOwner) : TGainItem(AOwner, DefaultFieldsCount()) {}
    void CalcCostRealize(int FromIndex, int ToIndex) override;

protected:
    TMainServiceItem(TKvorHostObject *AOwner, int AFieldsCount) : TGainItem(AOwner, AFieldsCount) {}
};

class TPlanServiceItem : public TServiceGainItem
{
    KVOR_OBJECT_CLASS(TPlanServiceItem)

public:
    // 0 S, 1 N, 2 C, 4 the VAT sum of a group (field 3 unused).
    static constexpr int DefaultFieldsCount() { return 5; }
    explicit TPlanServiceItem(TKvorHostObject *AOwner);
    ~TPlanServiceItem() override;

    TPartnerLinksObject *Customers() const { return FCustomers.get(); }
    // The service's single customer when it has exactly one and it counts in
    // the variant's currency and scale; null otherwise.
    TKvorItem *SingleCustomerInVariantCurrency();

    // ---- inherited operations answered here ----
    Currency GetNDSRate() override { return FNDSRate; }
    void SetNDSRate(Currency Value) override;
    Currency GetNDSValue(int I) override;
    void SetNDSValue(int I, Currency Value) override;
    void SetSValue(int I, Currency Value) override;
    void RecalcByNValue(int I, Currency N) override;
    void RecalcByCValue(int, Currency) override {}
    TTypeEcoData GetDataType(int J, int I) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    TKvorHostObject *GetPartnerList(qint16) override;
    void SetSumEvaluator(bool Enable) override;
    void ChildrenModified(bool Value) override;
    void AssignData(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void SetDeleted(bool Value) override;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    void Init(void *P) override;

private:
    friend void ServCustomersEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    void MakeDefaultCustomer();

    std::unique_ptr<TPartnerLinksObject> FCustomers;
    Currency FNDSRate;
};

class TPlanMainServiceItem : public TMainServiceItem
{
    KVOR_OBJECT_CLASS(TPlanMainServiceItem)

public:
    static constexpr int DefaultFieldsCount() { return 5; }
    explicit TPlanMainServiceItem(TKvorHostObject *AOwner) : TMainServiceItem(AOwner, DefaultFieldsCount()) {}

    Currency GetNDSRate() override;
    Currency GetNDSValue(int I) override;
    void SetNDSValue(int I, Currency Value) override;
    void ChildrenModified(bool Value) override;
    void SetSumEvaluator(bool Enable) override;
    void Init(void *P) override;

private:
    TKvorObject *FNDSItem = nullptr;
};

// Evaluation callbacks: a group whose services share a unit (sums of S, N
// and VAT, average price), any other group (sums of S and VAT), a service
// from its customers.
void PlanServiceEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void TotalServiceEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void ServCustomersEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
