#pragma once
// The rows of the debt repayment family: a debt the plan starts with and its
// repayment by period. A row whose master (a row of the global list) carries
// item flag 8 can be split by partner: it then holds a partner-link list of
// partner debt rows, shows their totals and, with a single partner, passes an
// edit of its repayments on to that partner's row.

#include "economics/OneDataItems.h"

#include <memory>

class TPartnerLinksObject;

class TPayDebtsItem : public TSimpleItem
{
    KVOR_OBJECT_CLASS(TPayDebtsItem)

public:
    explicit TPayDebtsItem(TKvorHostObject *AOwner) : TSimpleItem(AOwner) {}
    ~TPayDebtsItem() override;

    TPartnerLinksObject *Debts() const { return FDebts.get(); }
    // The opening debt: the partners' opening debts, or the children's.
    Currency OpeningDebt();

    TKvorHostObject *GetPartnerList(qint16) override;
    void SetMaster(TKvorItem *Value) override;
    void Init(void *P) override;
    void DoSetModified(bool Value) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void CloneItemTo(TKvorItem *Dest) override;

private:
    void MakeFirstPartnerRow();

    std::unique_ptr<TPartnerLinksObject> FDebts;
};

// The standard partner that takes the debts of a debt row by its ident.
qint16 StandardDebtPartnerOf(qint16 DebtIdent);

// Evaluation of a row split by partner: its repayments are the partners'.
void DebtsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// Evaluation of a row with children and an import source: the children's sum.
void PayDebtEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
