#pragma once
// The payment terms section of a plan (family 37): the payment row of the
// salary and one payment row per tax row, kept sorted with the taxes first
// and the salary last. It answers and switches the repayment mode of each
// kind of row (kept in the variant's option letters A and T) and fills the
// default terms when the payment terms window asks.

#include "assets/PayItems.h"
#include "core/Families.h"

class TPaymentFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TPaymentFamily)

public:
    // A new variant (or a file before version 14) gets its salary row here.
    explicit TPaymentFamily(TKvorHostObject *AOwner);

    TSalaryPaymentItem *SalaryPayItem() const { return FSalaryPayItem; }
    // $B107: the repayments of a kind of row (8192 salary, $10000 taxes) as
    // percentages of the debt (true) or as amounts.
    void SetPercentMode(quint32 KindFlag, bool ByPercent);
    // $B106: the default terms for every row of a kind, in percent mode.
    void AutoFill(quint32 KindFlag);
    // Sorts the rows by CompareItemByGroup.
    void Resort();

    // ---- inherited operations answered here ----
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    int DoGetCurrentFactor() override { return FCurrentFactor; }
    void DoSetCurrentFactor(int Value) override { FCurrentFactor = Value; }
    // Only the salary row: the tax rows are evaluated with their taxes.
    void Evaluate(int FromIndex, int ToIndex) override;
    void CloneItems(TFamily *Dest) override;
    void Parse() override;
    void LoadTailFromStream(TStream &Stream) override;

protected:
    bool HandleMessage(TMessage &M) override;

private:
    // Frees the tax payment rows whose tax the variant no longer has.
    void FreeRowsOfTaxesGone();

    TSalaryPaymentItem *FSalaryPayItem = nullptr;
    int FCurrentFactor = 1;
    bool FReadFromStream = false;
};

// Rows of groups 4 and 6 together by their order, then the others by group
// (the salary's group 0 last), then by order and ident.
int CompareItemByGroup(TKvorObject *A, TKvorObject *B);

// The payment row of a tax row: the existing row of its key in the payment
// family, else a new one with the tax row's key, order and family, bound to
// it. A variant without a payment family cannot take a tax row: EDataObjError.
TTaxPaymentItem *ProvidePaymentRow(TKvorItem *TaxRow);
