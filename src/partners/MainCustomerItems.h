#pragma once
// Customer rows of sales, services and products (partner group 12000): the
// share of one plan row's sales that goes to one customer. Each row keeps per
// period the sales sum S, the quantity N and the price C in its own currency
// and answers the sum in the variant's currency, the VAT base and the VAT to
// its partner row. An edit of S, N or C re-derives one of the other two by
// the partners family's current factor.
//
// Matrix: 0 S, 1 N, 2 C (S and C in the row's currency), 3 as the economic
// row keeps it; product rows add 4 the export duty and 5 the excise.

#include "economics/CustomerItems.h"

class TMainCustomerItem : public TCustomerItem
{
    KVOR_OBJECT_CLASS(TMainCustomerItem)

public:
    static constexpr int DefaultFieldsCount() { return 4; }
    explicit TMainCustomerItem(TKvorHostObject *AOwner) : TMainCustomerItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations of the customer row answered here ----
    qint16 GetPartnerGroupNo() override { return 12000; }
    Currency GetNDSRate() override;
    void ChangeCurrency(int FromID, int ToID) override;
    void DoSetOptions(const TItemOptions &Value) override;

    // ---- operations of the economic row answered here ----
    Currency GetSValue(int I) override;
    Currency GetCValue(int I) override;
    void RecalcBySValue(int I, Currency S) override;
    void RecalcByNValue(int I, Currency N) override;
    void RecalcByCValue(int I, Currency C) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    void AskData(void *P) override;
    void AssignData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;

protected:
    TMainCustomerItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomerItem(AOwner, AFieldsCount) {}

    // S and C of period I in the row's currency.
    Currency OwnS(int I) const { return MatrixValue(I, 0); }
    Currency OwnC(int I) const { return MatrixValue(I, 2); }
    bool InRange(int I) { return I >= 1 && I <= GetRange(); }
    // The VAT base of period I (kind 72).
    virtual Currency VatBase(int I) { return GetSValue(I); }
    // Whether an edit derives the quantity from sum and price.
    virtual bool DerivesQuantity() { return PartnersCurrentFactor() == 1; }
    void MarkPlanRowModified();
    // The record of period I, values in the row's currency.
    virtual void FillRecord(TCustomerDataStruct &Record, int I);
    virtual void TakeRecord(const TCustomerDataStruct &Record, int I);
    virtual void ConvertRecord(TCustomerDataStruct &Record, double Rate, bool OwnValues);
};

// A service's customer row: the main row under a class name of its own.
class TServiceCustomerItem : public TMainCustomerItem
{
    KVOR_OBJECT_CLASS(TServiceCustomerItem)

public:
    explicit TServiceCustomerItem(TKvorHostObject *AOwner) : TMainCustomerItem(AOwner) {}
};

class TProductCustomerItem : public TMainCustomerItem
{
    KVOR_OBJECT_CLASS(TProductCustomerItem)

public:
    static constexpr int DefaultFieldsCount() { return 6; }
    explicit TProductCustomerItem(TKvorHostObject *AOwner) : TMainCustomerItem(AOwner, DefaultFieldsCount()) {}

    bool IsForExport() const { return FOptions.Contains(pioExpCustoms); }
    Currency GetExportDuty(int I) { return InRange(I) && IsForExport() ? MatrixValue(I, 4) : Currency(); }
    Currency GetExcise(int I) { return InRange(I) && GetHasExcise() ? MatrixValue(I, 5) : Currency(); }

    bool GetHasExcise() override;
    void SetHasExcise(bool Value) override;
    void DoSetOptions(const TItemOptions &Value) override;
    TItemOptions GetItemOptions() override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    int GetDefaultFieldsCount() override;

protected:
    Currency VatBase(int I) override;
    bool DerivesQuantity() override { return PartnersCurrentFactor() == 1 && GetCanNatEdit(); }
    void FillRecord(TCustomerDataStruct &Record, int I) override;
    void TakeRecord(const TCustomerDataStruct &Record, int I) override;
    void ConvertRecord(TCustomerDataStruct &Record, double Rate, bool OwnValues) override;

private:
    void StoreExtra(int I, int Row, Currency Value);
};
