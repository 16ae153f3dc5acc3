#pragma once
// Materials spent on works and services: the expense rows of a service plan
// below the row (2, 91). Each `TServiceMatExpenseItem` is a variable expense
// row whose spending S comes from its norms per service (or is entered for
// the nomenclature as a whole), whose purchases come from its suppliers, and
// which carries its material rest from one period to the next; a rest below
// zero is a problem in data (14106). `TSumServiceMatExpenseItem` sums a group.
//
// Matrix of both: 0 spending S, 1 purchases (periods 1..Range), 2 the rest at
// the end of the period (period 0 is the opening rest).

#include "economics/VarExpenses.h"

#include <memory>

class TPartnerLinksObject;

class TServiceMatExpenseItem : public TVarExpenseItem
{
    KVOR_OBJECT_CLASS(TServiceMatExpenseItem)

public:
    static constexpr int DefaultFieldsCount() { return 3; }
    explicit TServiceMatExpenseItem(TKvorHostObject *AOwner);
    ~TServiceMatExpenseItem() override;

    Currency GetBuySumValue(int I);
    void SetBuySumValue(int I, Currency Value);
    Currency GetRestSumValue(int I);
    void SetRestSumValue(int I, Currency Value);
    Currency GetNDSRate() const { return FNDSRate; }
    void SetNDSRate(Currency Value);
    qint32 GetMatResId() const { return FMatResId; }
    TPartnerLinksObject *Suppliers() const { return FSuppliers.get(); }

    // ---- inherited operations answered here ----
    TKvorHostObject *GetPartnerList(qint16) override;
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AskData(void *P) override;
    void AssignData(void *P) override;
    void SetDeleted(bool Value) override;
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

private:
    friend void ServiceMatGroupEvaluate(TKvorItem *Row, int FromIndex, int ToIndex);
    void MakeDefaultSupplier();
    void LoadOldHead(TStream &Stream);

    std::unique_ptr<TPartnerLinksObject> FSuppliers;
    Currency FNDSRate;
    qint32 FMatResId = -1;
};

class TSumServiceMatExpenseItem : public TSumVarExpenseItem
{
    KVOR_OBJECT_CLASS(TSumServiceMatExpenseItem)

public:
    explicit TSumServiceMatExpenseItem(TKvorHostObject *AOwner) : TSumVarExpenseItem(AOwner) {}

    Currency GetBuySumValue(int I);
    void SetBuySumValue(int I, Currency Value);
    Currency GetRestSumValue(int I);
    void SetRestSumValue(int I, Currency Value);

    // ---- inherited operations answered here ----
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AskData(void *P) override;
    void AssignData(void *P) override;
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;

private:
    friend void ServiceMatGroupEvaluate(TKvorItem *Row, int FromIndex, int ToIndex);
    TKvorObject *FNDSItem = nullptr;
};

// A group of material rows: its children evaluated (the modified ones, all
// while the variant is being linked), then per period the sums of spending
// and purchases and the rest carried from the period before.
void ServiceMatGroupEvaluate(TKvorItem *Row, int FromIndex, int ToIndex);
