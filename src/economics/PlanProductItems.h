#pragma once
// Products of a plan. `TPlanProductItem` is one product (or a group of
// products) of the plan's product family: what is sold, produced, held in
// stock, used inside the enterprise and consumed as a semi-finished product,
// and everything the period costing derives for it (direct and full cost,
// work in progress, stock value, cost of sales). `TTotalGainItem` is the
// family's revenue total: it sums the products, gives the bases on which
// indirect costs are shared and drives the costing of every product period
// by period, each semi-finished product before the products that consume it.

#include "economics/CostingPasses.h"
#include "economics/ProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TPartnerLinksObject;
class TSemiProductLinkItem;

class TPlanProductItem : public TProductItem
{
    KVOR_OBJECT_CLASS(TPlanProductItem)

public:
    static constexpr int DefaultFieldsCount() { return 20; }
    // Fields of the matrix beyond those of every product.
    enum TField {
        fOwnUse = 7, fNDS = 8, fExcise = 9, fKind13 = 10, fNZPPercent = 11, fNZP = 12, fSemiUsed = 13,
        fKind8 = 14, fKind20 = 15, fSemiUnitCost = 16, fConsumersQty = 17, fConsumersNZP = 18
    };

    explicit TPlanProductItem(TKvorHostObject *AOwner);
    ~TPlanProductItem() override;

    // ---- properties ----
    TPartnerLinksObject *Customers() const { return FCustomers.get(); }
    bool GetHasExcise() { return FOptions.Contains(pioExcised); }
    void SetHasExcise(bool Value);
    void SetIsSemiFinishedProduct(bool Value);
    TKvorItem *OwnMaterialItem() const { return FOwnMaterialItem; }
    void SetOwnMaterialItem(TKvorItem *Value);
    TSlaveObject *HalfStuffList() const { return FHalfStuffList.get(); }
    TMasterObject *ProductMasterList() const { return FProductMasterList.get(); }
    void SetNZPMethod(TNZPMethod Value);
    void SetNormMethod(TVarExpenses Value);
    TKvorItem *TaxItem() const { return FNDPIItem; }
    Currency NoDistrNZP() const { return FNoDistrNZP; }
    // The consumer link whose master ident is AIdent; null when none.
    TSlaveLinkedObject *GetMasterItems(qint16 AIdent);
    bool ConsumesSemiProducts() { return FHalfStuffList && FHalfStuffList->GetCount() > 0; }

    // ---- published operations ----
    // The cost of sales of period T; the stock pool of the period is valued on the way.
    Currency CalcSumCostRealize(int T);
    // The cost of one unit from expense row J in period T (money units).
    double GetProductCostOne(TKvorItem *J, int T);
    double GetSemiProductCostOne(TKvorItem *J, int T);
    void CalcFirstNZP();
    void CalcCostBySlaveItems(int FromIndex, int ToIndex);
    // Links the products chosen in a dialog as consumers (or material users).
    void UpdateMasterProductList(std::vector<TItemsListEntry> *List);
    bool CheckSemiFinishedProduct(TKvorItem *Item);
    // No semi-finished product below is its own supplier, however far round.
    bool CanCalcTotalCost(std::vector<TKvorItem *> *List = nullptr);
    // The unit costs by expense row of period I and later (from the first
    // period on, the opening's too) are worked out anew when next asked.
    void ForgetUnitCostsFrom(int I)
    {
        for (size_t t = size_t(I <= 1 ? 0 : I); t < FCostOneMemo.size(); ++t)
            FCostOneMemo[t].clear();
    }

    // ---- inherited operations answered here ----
    int GetCostDataCount() override { return 35; }
    int GetDefaultFieldsCount() override;
    void SetName(const QString &Value) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void GetValue(void *AValue, int I, int J) override;
    using TProductItem::GetValue;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void DoSetModified(bool Value) override;
    bool GetNZPCalculation() override;
    void SetNZPCalculation(bool Value) override;
    bool GetProductForOwnUse() override;
    bool GetHasSemiFinishedProduct() override;
    TNZPMethod GetNZPMethod() override { return FNZPMethod; }
    TVarExpenses GetNormMethod() override { return FNormMethod; }
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void SetDeleted(bool Value) override;
    TOwnProductMode GetOwnProductMode() override;
    void SetOwnProductMode(TOwnProductMode Value) override;
    void SetSValue(int I, Currency Value) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    void ChildrenModified(bool Value) override;
    TKvorHostObject *GetPartnerList(qint16) override;
    void SetEcoFlags(const TEcoFlags &Value, bool Enable) override;
    using TProductItem::SetEcoFlags;
    void RecalcByNValue(int I, Currency N) override;
    void RecalcByCValue(int, Currency) override {}
    void SetSumEvaluator(bool Enable) override;
    bool AddRowsEvaluatedWith(std::vector<TKvorItem *> &Rows) override;
    TItemOptions GetOptions() override { return FOptions; }
    void SetOptions(const TItemOptions &Value) override;
    Currency GetNDSRate() override { return FNDSRate; }
    void SetNDSRate(Currency Value) override;
    Currency GetNDSValue(int I) override;
    void SetNDSValue(int I, Currency Value) override;
    void MoveSlaveObjects(TGainItem *Dest) override;
    void AddSlaveObject(TSlaveLinkedObject *SlaveItem) override;
    void CalcIndirectRate(TIndirectCostsMetod AMetod, int I) override;
    using TProductItem::CalcIndirectRate;
    void GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value) override;
    void SetPNValue(int P, Currency Value) override;
    void SetQValue(int P, Currency Value) override;
    void SetQSValue(int P, Currency Value) override;
    Currency GetExciseValue(int I) override;
    void SetExciseValue(int I, Currency Value) override;
    void CalcDirectCostProduct(int I) override;
    void CalcCostProduct(int I) override;
    void CalcRealizeCost(TKvorItem *AItem, int T, Currency &AData) override;
    void SemiFinishedProductEvaluate(int T) override;
    void RecalcProductRest(int FromIndex, int ToIndex) override;
    Currency GetKind8Value(int I) override;
    void SetKind8Value(int I, Currency Value) override;
    Currency GetNZPValue(int I) override;
    void SetNZPValue(int I, Currency Value) override;
    Currency GetKind13Value(int I) override;
    void SetKind13Value(int I, Currency Value) override;
    Currency GetSemiProductData(int P, int Kind) override;
    void CheckProductRest(int P) override;

    // What costing last read of the product's output (NormLinkIndexes.cpp).
    TSeenOutput &SeenOutput() { return FSeenOutput; }

private:
    friend void ProdCustomersEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    friend class TTotalGainItem;

    TPlanProductItem *PlanParent();
    TKvorItem *ExpenseRow(qint16 Group, qint16 Ident);
    TKvorItem *RequireExpenseRow(qint16 Group, qint16 Ident, const char *Place);
    bool SemiValuedDirect();          // a semi-finished product valued by materials or direct costs
    Currency Field(int F, int I) { return MatrixValue(I, F); }
    // Stores a changed value of a field of periods 1..Range; false when unchanged.
    bool StoreField(int F, int I, Currency Value);
    void AddToCost(int Kind, int I, Currency Value) { SetCostData(Kind, I, GetCostData(Kind, I) + Value); }
    void StockUnitCosts(int T);
    void OpeningStockStructure();
    void NZPDirectStep(int T);
    Currency NZPIndirectStep(int T, Currency F);
    Currency TaxGrossUp(TKvorItem *Tax, int T, Currency Base);
    Currency CostFromRow260(TKvorItem *J, int T);
    Currency CostFromRow272(TKvorItem *J, int T);
    Currency NZPFromRow(TKvorItem *J, int T, bool Closing);
    Currency ReleasedIndirect(TKvorItem *J, int T);
    Currency HeldIndirect(TKvorItem *J, int T);
    double NormFromRow(TKvorItem *J, int T);
    void EnsureCustomer();
    void CreateTaxRows();
    void FreeTaxRows();
    TMasterObject *OwnMaterialLinks();
    void CopyConsumerLinks(TMasterObject *From, TMasterObject *To, bool AsSemi, bool FromZero);
    void RecomputeVariantFlags();
    // The table of the product's own links (FSlaveList), Links as the pass
    // that runs lists them: made anew in each pass and when the list changed.
    TProductLinkTable &SlaveTable(const std::vector<TDependentItem *> &Links);
    void DescribeSlave(TProductLinkTable::TEntry &Entry, TDependentItem *Link);
    // The rows of the direct costs Direct whose costs count in the product's
    // share of the indirect costs, in Direct's order, each with whether it
    // is a material row: found once a pass (no setting of a row changes
    // while a pass runs) and again when Direct's rows changed.
    struct TShareRows {
        quint64 Pass = 0;
        const TKvorItem *Direct = nullptr;
        quint64 Generation = 0;
        int Count = -1;
        std::vector<std::pair<TKvorItem *, bool>> Rows;
    };
    const TShareRows &ShareRowsOf(TKvorItem *Direct);

    TItemOptions FOptions;
    std::unique_ptr<TPartnerLinksObject> FCustomers;
    Currency FNDSRate;
    Currency FNoDistrNZP;
    TNZPMethod FNZPMethod = nzpNONE;
    TVarExpenses FNormMethod = veNONE;
    TKvorItem *FNDPIItem = nullptr;
    std::unique_ptr<TSlaveObject> FHalfStuffList;
    std::unique_ptr<TMasterObject> FProductMasterList;
    TKvorItem *FOwnMaterialItem = nullptr;
    // Unit costs within one costing pass: by period, then by expense row
    // (sorted by the row's address). A pass over a period forgets that period
    // and the later ones only, keeping their room for the next pass.
    using TCostOneMemo = std::vector<std::pair<TKvorItem *, double>>;
    std::vector<TCostOneMemo> FCostOneMemo;
    // The unit cost of row J in a period's memo, or the place it goes.
    static TCostOneMemo::iterator FindCostOne(TCostOneMemo &Memo, TKvorItem *J);
    TSeenOutput FSeenOutput;
    TProductLinkTable FSlaveTable;
    TShareRows FShareRows;
};

class TTotalGainItem : public TCustomProductItem
{
    KVOR_OBJECT_CLASS(TTotalGainItem)

public:
    static constexpr int DefaultFieldsCount() { return 18; }
    explicit TTotalGainItem(TKvorHostObject *AOwner) : TCustomProductItem(AOwner, DefaultFieldsCount()) {}

    // The products in the order they are costed: each semi-finished product
    // after every semi-finished product it consumes, then the others.
    std::vector<TPlanProductItem *> CostingOrder();
    // Set at the start and cleared at the end of an evaluation of the
    // costs: while set (an evaluation after a typed figure), costing a
    // period keeps the figures of every product whose inputs are as they
    // were when it was last costed; otherwise every product is costed anew.
    void SetCostingFromEdit(bool Value);
    // Notes, for each product costed since the last call, what its own
    // figures were after its costing: read once the periods are costed.
    void RecordCostedInputs();

    // The pay of the production workers typed as a whole in the direct
    // labour row (21; 2, 7) while it charges its products per unit but
    // carries no norm for any of them: every unit made in the period takes
    // the same part of it and of its contributions. Made is the number of
    // units the products make in the period; all three are 0 when the row
    // holds no such pay.
    struct TUnnormedWage {
        Currency Wage, Contributions, Made;
    };
    TUnnormedWage UnnormedWage(int I);

    // ---- inherited operations answered here ----
    int GetDefaultFieldsCount() override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    bool GetNZPCalculation() override;
    bool GetProductForOwnUse() override;
    bool GetHasSemiFinishedProduct() override;
    void Init(void *P) override;
    void SetFlags(quint32 Value, bool Enable) override;
    using TCustomProductItem::SetFlags;
    void ChildrenModified(bool Value) override;
    void SetSumEvaluator(bool Enable) override;
    bool AddRowsEvaluatedWith(std::vector<TKvorItem *> &Rows) override;
    Currency GetNDSRate() override;
    Currency GetNDSValue(int I) override;
    void SetNDSValue(int I, Currency Value) override;
    void CalcIndirectRate(TIndirectCostsMetod AMetod, int I) override;
    using TCustomProductItem::CalcIndirectRate;
    void GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value) override;
    void SetPNValue(int P, Currency Value) override;
    void SetQValue(int P, Currency Value) override;
    Currency GetQPValue(int P) override;
    void SetQPValue(int P, Currency Value) override;
    Currency GetExciseValue(int I) override;
    void SetExciseValue(int I, Currency Value) override;
    void CalcCostProduct(int I) override;
    void SemiFinishedProductEvaluate(int T) override;
    Currency GetNZPValue(int I) override;
    void SetNZPValue(int I, Currency Value) override;
    Currency GetKind13Value(int I) override;
    void SetKind13Value(int I, Currency Value) override;
    Currency GetPCValue(int P) override;
    void SetPCValue(int P, Currency Value) override;

private:
    enum TField { fOwnUse = 7, fNDS = 8, fExcise = 9, fQP = 10, fKind13 = 11, fPC = 12, fSemiUsed = 13, fNZP = 14,
                  fKind20 = 15, fSemiUnitCost = 16 };
    bool StoreField(int F, int I, Currency Value, int From = 1);

    // What one product's costing of one period read and left.
    struct TCostedPeriod {
        quint64 Inputs = 0;              // its own figures after the periods were costed; 0 unknown
        double Share = -1.0;             // its share in the indirect costs (152)
        std::vector<qint64> Direct, Done; // its figures after the direct costs, and at the end
    };
    using TCostedPeriods = std::vector<TCostedPeriod>;
    TCostedPeriod &CostedPeriod(TPlanProductItem *Product, int I);
    // Which products' costing reads which cost rows' prices and pay (from
    // the second period on; the first reads more of the rows). Costing
    // reads a row's price and pay through the norms products hold of it,
    // and those of the rows it asks for by number: such a row counts for
    // every product, any other for the products holding its norms, and a
    // row without norms for none. Made again when a row's settings, the
    // products or a list of norms change.
    static constexpr int kReadByAll = -1, kReadByNone = -2;
    struct TCostingReaders {
        quint64 Key = 0;
        quint64 Pass = 0;
        int Columns = 0;
        std::vector<int> SlotOf;                              // by the rows costing reads, or kReadBy...
        std::vector<std::vector<TPlanProductItem *>> Readers; // by slot
        std::vector<quint64> Prints;                          // [slot * Columns + I]: as last read
    };
    // The readers for the rows of this pass, Rows of them; made again, and
    // every period's shared figures forgotten, when the key changed.
    TCostingReaders &CostingReaders(quint64 Key, const std::vector<TKvorItem *> &Rows,
                                    const std::vector<TPlanProductItem *> &Units);
    // Every figure outside the products that costing period I reads but the
    // prices and pay of rows read through norms alone; the products that
    // read such a row whose figures changed since the last costing of the
    // period go to FRowReached.
    quint64 SharedCostingInputs(int I, const std::vector<TPlanProductItem *> &Units);
    static quint64 ProductCostingInputs(TPlanProductItem *Product, int I);
    static void CostingFigures(TPlanProductItem *Product, int I, std::vector<qint64> &Figures);
    static void RestoreCostingFigures(TPlanProductItem *Product, int I, const std::vector<qint64> &Figures);

    TKvorObject *FNDSItem = nullptr;
    bool FCostingFromEdit = false;
    std::unordered_map<const TPlanProductItem *, TCostedPeriods> FCosted;
    std::vector<quint64> FCostedShared; // by period; 0 = not costed yet
    TCostingReaders FReaders;
    std::unordered_set<const TPlanProductItem *> FRowReached;
    // The products costed since RecordCostedInputs, with their first and last period.
    std::unordered_map<TPlanProductItem *, std::pair<int, int>> FToRecord;
    std::vector<qint64> FFigures;
    // The unnormed pay of the period being costed, worked out once for all
    // its products; FWagePeriod is 0 outside a costing pass.
    int FWagePeriod = 0;
    TUnnormedWage FWage;
    TUnnormedWage WorkOutUnnormedWage(int I);
};

// Evaluation of a product leaf from its customers.
void ProdCustomersEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// Whether Item is evaluated by one of the products' own handlers (or none),
// which write the product and its children alone.
bool EvaluatesAsProduct(const TKvorItem *Item);
// Groups with quantities: sums of their products and the stock.
void PlanProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// The total row: sums of money only.
void TotalProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
