#pragma once
// Variable expense rows: expense rows whose amount follows the products.
// A leaf row keeps one norm row per product (its master list) and its sum,
// quantity and price are evaluated from the norms and the products' volumes.
// The expenses mode says how the norms are given: per unit of each product
// (`meFORUNIT`), per each product as a whole (`meFOREACH`), or as a total of
// the row allocated like any indirect cost (`meINTOTAL`); `veNONE` follows
// the parent. `TSumVarExpenseItem` is the total row of a group of them.

#include "core/KvorTypes.h"
#include "economics/CostItems.h"

#include <QVarLengthArray>

#include <memory>
#include <optional>
#include <vector>

// Whether the norms of a mode are given product by product.
inline bool PerProduct(TVarExpenses Mode)
{
    return Mode == meFORUNIT || Mode == meFOREACH;
}

class TVarExpenseItem : public TExpensesItem
{
    KVOR_OBJECT_CLASS(TVarExpenseItem)

public:
    explicit TVarExpenseItem(TKvorHostObject *AOwner);
    ~TVarExpenseItem() override;

    // ---- operations introduced, in the class's own order ----
    virtual void MoveMasterObjects(TVarExpenseItem *Dest);

    // The norm row of the product AIdent; null when none.
    TSlaveLinkedObject *GetMasterItems(qint16 AIdent);
    using TExpensesItem::GetMasterItems;
    void CloneMasterItems(TKvorItem *Dest);
    TVarExpenses GetExpensesMode() const { return FExpensesMode; }

    // ---- inherited operations answered here ----
    TMasterObject *GetMasterList() override { return FMasterList.get(); }
    TVarExpenses DoGetInTotal() override;
    void DoSetInTotal(TVarExpenses Value) override;
    void GetData(Currency &AData, int I, int J) override;
    Currency GetSRValue(int I) override;
    Currency GetNZPValue(int I) override;
    bool GetCanEdit(int I, int J) override;
    void RecalcByNValue(int I, Currency N) override;
    void RecalcByCValue(int I, Currency C) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    bool CanBeParent() override;
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void CalcCostProduct(int FromIndex, int ToIndex) override;
    void CalcCostPrice(int FromIndex, int ToIndex) override;
    void Insert(int Idx, TKvorObject *AItem) override;
    void SetDeleted(bool Value) override;
    void SetEcoFlags(const TEcoFlags &Value, bool Enable) override;
    using TExpensesItem::SetEcoFlags;
    void CloneItemTo(TKvorItem *Dest) override;
    void Reorder(int &Index) override;
    void DoSetModified(bool Value) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TVarExpenseItem(TKvorHostObject *AOwner, int AFieldsCount);
    // The norm rows are product dependent rows with work in progress in
    // plans of production and agriculture, plain dependent rows elsewhere.
    bool ProductionPlan();

private:
    friend void MasterEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    friend void VarSumEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);

    std::unique_ptr<TMasterObject> FMasterList;
    TVarExpenses FExpensesMode = veNONE;
};

class TSumVarExpenseItem : public TExpensesItem
{
    KVOR_OBJECT_CLASS(TSumVarExpenseItem)

public:
    explicit TSumVarExpenseItem(TKvorHostObject *AOwner) : TExpensesItem(AOwner, DefaultFieldsCount()) {}

    TVarExpenses DoGetInTotal() override { return FExpensesMode; }
    void DoSetInTotal(TVarExpenses Value) override;
    bool GetCanEdit(int, int) override { return false; }
    Currency GetSRValue(int I) override;
    void GetData(Currency &AData, int I, int J) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

private:
    TVarExpenses FExpensesMode = meINTOTAL;
};

// A group's new expenses mode: passed to every row unless the old or the
// new mode follows the parent; a total may switch the variant's cost-sharing
// method, and the salary group's mode is the variant's.
void SetGroupExpensesMode(TCustomEcoItem *Group, TVarExpenses &Mode, TVarExpenses Value);

// Evaluation callbacks of variable expense rows: a direct leaf from its
// norms, a group from its children.
void MasterEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void VarSumEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);

// One norm row in List per leaf product below Products (recursively through
// product groups), registered with its product and initialised for it:
// product dependent rows when Slaves, plain dependent rows otherwise.
void MakeSlaveList(TKvorItem *Products, TMasterObject *List, bool Slaves);

// Sum over the norm rows of a leaf of the cost the products' output carries
// in each period From..To, at [t - From]: the norm's value ValueKind per unit
// times the quantity sold when there is one, else the norm's cost of the
// period (kind 14) when the product has revenue. Raw fixed point, or nothing
// when the sum is no number or too large to store (the caller then leaves
// the period as it is). Each period adds its norms in the list's order.
// Costing asks for one period at a time: a few periods are held in place.
using TNormsCostParts = QVarLengthArray<std::optional<Currency>, 4>;
TNormsCostParts NormsCostParts(TMasterObject *List, int From, int To, int ValueKind, bool PerUnitTimesQuantity);

// Production and agricultural variants: those that cost their products.
bool ProductionKind(TKvorObject *Object);

// The creation record of a material or norm row seen as an economic row's
// record, and the fields an economic row's answer fills back.
TEcoItemCreateStruct EcoRecordOf(const TMatResourceItemCreateStruct &R);
void FillMatResourceRecord(const TEcoItemCreateStruct &Eco, TMatResourceItemCreateStruct &R);
// A mode read from a stream; an unknown number follows the parent.
TVarExpenses VarExpensesFromStream(qint32 Value);
// The norms of List copied into Target's list: a new norm per norm, on the
// product of the same ident in Target's variant, with the values of the
// periods both variants share.
void CloneNormsInto(TMasterObject *List, TKvorItem *Target, TMasterObject *TargetList, bool Slaves);
// Source's values of every period of Dest whose date lies in Source's periods.
void CopyPeriodsInto(TKvorItem *Source, TKvorItem *Dest);
