#pragma once
// What the plan rows of other sections answer the partner rows that stand
// under them. A plan row class offers these by deriving from the interface;
// a supplier row under a row that offers none takes the neutral answer.

#include "core/Currency.h"

// A purchase of a fixed or intangible asset (an investment row).
class IAssetPurchaseRow
{
public:
    virtual ~IAssetPurchaseRow() = default;
    // The period index in which the asset is put into operation; 0 when none.
    virtual int GetIDate() = 0;
};

// A material resource row.
class IMatResourceRow
{
public:
    virtual ~IMatResourceRow() = default;
    // The VAT rate as a percentage (20.00 for 20 %).
    virtual Currency GetNDSRate() = 0;
    virtual bool GetIsNormByCost() = 0;
};
