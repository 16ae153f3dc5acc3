#pragma once
// The rows of rates and indices of a variant, kept in its service family:
// a rate row (`TRateItem`) holds a fixed-point value per period (a percentage,
// a coefficient or an amount); the inflation row (`TInflationItem`) holds a
// price index factor per period (1.01: prices grow by 1 % in the period) as
// a double, whose bits stand in the 8-byte cells of the item's matrix and
// travel through the variant file unchanged.

#include "economics/OneDataItems.h"

class TRateItem : public TOneDataItem
{
    KVOR_OBJECT_CLASS(TRateItem)

public:
    explicit TRateItem(TKvorHostObject *AOwner) : TOneDataItem(AOwner) {}

    void Init(void *) override {}
    TTypeEcoData GetDataType(int J, int) override { return J == 0 ? dtIndex : dtNone; }
    Currency GetSLValue(int I) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    // A changed value marks the family modified and, for the rates the loan
    // servicing reads (idents 1, 2 and 30), that family too; nothing is
    // marked while the variant is being read.
    void SetSValue(int I, Currency Value) override;
    void AssignData(void *P) override;
    void LoadHeadFromStream(TStream &Stream) override;
};

class TInflationItem : public TOneDataItem
{
    KVOR_OBJECT_CLASS(TInflationItem)

public:
    explicit TInflationItem(TKvorHostObject *AOwner) : TOneDataItem(AOwner) {}

    // The factor of period I; 0 outside 0..Range.
    double Factor(int I);
    void SetFactor(int I, double Value);
    // The product of the factors of periods A..B (A raised to 1, B lowered to
    // Range); the factor of A when A is not before B.
    double Chain(int A, int B);

    void Init(void *) override {}
    TTypeEcoData GetDataType(int J, int) override { return J == 0 ? dtIndex : dtNone; }
    // Kind 0: the factor in fixed point; kind 200: the look-up value.
    void GetData(Currency &AData, int I, int J) override;
    // Kind 95 takes the bits of a double factor as they are; kind 0 a fixed-point factor.
    void SetData(Currency AData, int I, int J) override;
    Currency GetSValue(int I) override;
    void SetSValue(int I, Currency Value) override;
    Currency GetSLValue(int I) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
};
