#pragma once
// Revenue and VAT on payment (`TOnPayFamily`, family 33, priority 61): when
// the variant recognises revenue on payment (accounting policy 0), the
// revenue received with and without VAT, the cost of the revenue received
// and the profit before tax on payment, derived from the planned cash
// receipts. The four rows are made when the section is linked and mirror the
// product total (1, 0), the cost total (6, 0) and the profit before tax
// (128, 1); nothing is stored or cloned.

#include "core/Families.h"

class TSimpleItem;
class TStorageItem;

inline constexpr qint16 kOnPayFamilyNo = 33;

class TOnPayFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TOnPayFamily)

public:
    explicit TOnPayFamily(TKvorHostObject *AOwner);

    // ---- operations introduced, in the class's own order ----
    void GainOnPayEvaluate(int FromIndex, int ToIndex);
    void DoEvaluate(int FromIndex, int ToIndex);

    TSimpleItem *GainSt() const { return FGainSt; }
    TStorageItem *NDSGain() const { return FNDSGain; }
    TSimpleItem *CostSt() const { return FCostSt; }
    TSimpleItem *ValProfit() const { return FValProfit; }

    // ---- inherited operations answered here ----
    // The variant's accounting policy: false (0) recognises revenue on payment.
    bool GetPolicy() override;
    void LoadTailFromStream(TStream &) override {}
    void SaveTailToStream(TStream &) override {}
    void Evaluate(int FromIndex, int ToIndex) override;
    void CloneItems(TFamily *) override {}
    void Parse() override;

private:
    // The factor that takes VAT out of an amount that includes it.
    long double WithoutVatFactor();

    TSimpleItem *FGainSt = nullptr;
    TStorageItem *FNDSGain = nullptr;
    TSimpleItem *FCostSt = nullptr;
    TSimpleItem *FValProfit = nullptr;
};
