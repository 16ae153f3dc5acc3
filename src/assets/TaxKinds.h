#pragma once
// The data kinds, value fields, flags and budget shares of the tax rows
// (TaxItems.h), which the tax rules (TaxRules.h) read and write as well.

#include <QtGlobal>

namespace tax {

// Data kinds of the tax rows beyond S (0), N (1) and C (2).
inline constexpr int kKindStoredRate = 60;
inline constexpr int kKindPaid = 61;
inline constexpr int kKindFederal = 62;
inline constexpr int kKindRegional = 63;
inline constexpr int kKindLocal = 64;
inline constexpr int kKindRateFraction = 95;

// Rows of the value matrix.
enum TTaxField { tfSum, tfBase, tfRate, tfPaid, tfFederal, tfRegional, tfLocal, tfCount };

// Item flags of the tax rows.
inline constexpr quint32 kNoRateFlag = 0x200;          // the rate and base are not shown
inline constexpr quint32 kVATFlag = 0x20000;           // a sub-row of the VAT total
inline constexpr quint32 kRateIsCostFlag = 0x4000000;  // the rate, not the base, is money
inline constexpr quint32 kRateFromSumFlag = 0x20000000;// a new base recomputes the rate, not S

// 100 % as a stored share.
inline constexpr qint64 kWholeShare = 1000000;

// The VAT charged on the other sales (rent, materials and fixed assets sold):
// a row of the VAT total that takes the VAT base from sales (2048, 0) as its
// base. A new plan charges it at the general rate of each period's date.
inline constexpr qint16 kOtherSalesVATGroup = 0;
inline constexpr qint16 kOtherSalesVATIdent = 25;

} // namespace tax
