#pragma once
// Fixed-asset supplier rows (partner group 24000): the share of an investment
// row's purchase of a fixed or intangible asset that one supplier receives.
// Per period a row keeps the purchase value P and the other investment costs
// E1 in its own currency and, for imported assets, the customs tax and duty;
// it answers the import VAT and the customs total. No investment cost may fall
// after the asset is put into operation (the parent's `IDate`).
//
// Matrix: 0 P, 1 E1 (row's currency), 2 customs tax, 3 customs duty, 4 unused.

#include "economics/CustomerItems.h"

class TOPFSupplierItem : public TCustomerItem
{
    KVOR_OBJECT_CLASS(TOPFSupplierItem)

public:
    static constexpr int DefaultFieldsCount() { return 5; }
    explicit TOPFSupplierItem(TKvorHostObject *AOwner) : TCustomerItem(AOwner, DefaultFieldsCount()) {}

    // The period in which the parent row puts the asset into operation; 0 when none.
    int IDate();
    bool IsImport() const { return FOptions.Contains(pioCustoms); }

    void SetPValue(int I, Currency Value);
    void SetE1Value(int I, Currency Value);
    Currency GetImpBuyValue(int I);
    Currency GetImpE1Value(int I);
    Currency GetCustomsTaxValue(int I);
    Currency GetCustomsDutyValue(int I);
    void SetCustomsTaxValue(int I, Currency Value);
    void SetCustomsDutyValue(int I, Currency Value);

    // ---- operations of the customer row answered here ----
    qint16 GetPartnerGroupNo() override { return 24000; }
    Currency GetNDSRate() override;
    void ChangeCurrency(int FromID, int ToID) override;
    void DoSetOptions(const TItemOptions &Value) override;

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    void AskData(void *P) override;
    void AssignData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;

private:
    bool InRange(int I) { return I >= 1 && I <= GetRange(); }
    // P + E1 in the variant's currency.
    Currency Purchase(int I);
    Currency ImportNDS(int I);
    bool UnderInvestment();
    void SetCost(int I, int Row, Currency Value, const char *Place);
    void SetCustoms(int I, int Row, Currency Value, const char *Place);
};
