#pragma once
// The numbers through which the economic rows, their families and the other
// subsystems talk: family numbers, (group, ident) keys of standard rows, data
// kinds and info codes. Streams, exports and other sections use the numbers,
// so they never change.

#include <QtGlobal>

namespace eco {

// ---- families ---------------------------------------------------------------
inline constexpr qint16 kFactCostsFamily = 1;      // reported costs
inline constexpr qint16 kFactGainFamily = 2;       // reported revenue
inline constexpr qint16 kFactProfitFamily = 3;     // reported profit
inline constexpr qint16 kPlanProductFamily = 20;   // plan products or services
inline constexpr qint16 kPlanExpensesFamily = 21;  // plan expenses and cost price
inline constexpr qint16 kPlanStaffFamily = 22;
inline constexpr qint16 kTaxesFamily = 23;
inline constexpr qint16 kPlanProfitFamily = 24;
inline constexpr qint16 kTradeFamily = 35;
inline constexpr qint16 kBalanceFamily = 104;   // the source balance and its forecast
inline constexpr qint16 kTradeCostsFamily = 36;
inline constexpr qint16 kAnlEcoFamily = 60;        // the directory of economic rows
inline constexpr quint16 kAnlEcoPriority = 110;

// ---- data kinds (GetData/SetData J) ---------------------------------------------
inline constexpr int kKindS = 0;
inline constexpr int kKindN = 1;
inline constexpr int kKindC = 2;
inline constexpr int kKindQuantity = 3;            // produced quantity of product rows
inline constexpr int kKindVAT = 9;
inline constexpr int kKindSAlias14 = 14;
inline constexpr int kKindNormPerUnit = 30;
inline constexpr int kKindNormByNat = 31;
inline constexpr int kKindSAlias33 = 33;
inline constexpr int kKindNAlias34 = 34;
inline constexpr int kKindImported = 56;           // the value an import-by-kind row copies
inline constexpr int kKindTaxRate = 95;            // rate of a tax row, hundredths of a percent
inline constexpr int kKindSAlias99 = 99;
inline constexpr int kKindSRounded = 100;
inline constexpr int kKindNRounded = 101;
inline constexpr int kKindCRounded = 102;
inline constexpr int kKindNormPerUnit2 = 130;
inline constexpr int kKindShare = 152;             // a product's share in a cost row
inline constexpr int kKindSRForProducts = 158;
inline constexpr int kKindMatresDirect = 161;
inline constexpr int kKindSalaryDirect = 162;
inline constexpr int kKindAllDirect = 163;
inline constexpr int kKindSForProducts = 166;
inline constexpr int kKindShareTotal = 185;
inline constexpr int kKindSL = 200;
inline constexpr int kKindNL = 201;
inline constexpr int kKindCL = 202;
inline constexpr int kKindIntegralS = 300;
inline constexpr int kKindIntegralN = 301;
inline constexpr int kKindIntegralC = 302;
inline constexpr int kKindPeriodS = 350;
inline constexpr int kKindYearS = 400;
// The change since the start of planning of the stocks a row holds at their
// cost: the materials of the materials total, the finished products and work
// in progress of the products, the goods of the goods. It is a balance, read
// at the end of a range, never summed over it; the forecast balance reads it.
inline constexpr int kKindStockChange = 62;
// What a row of costs, or of other income and expenses, moves in cash in its
// own period: the part of its value that is paid or received as it is
// incurred, leaving out what partners are paid for by their terms (materials,
// goods), what the payment terms pay (wages, their charges, taxes) and what
// moves no money (depreciation, the result of a sale of assets, the interest
// and the exchange differences the sections work out). Summed over a range.
inline constexpr int kKindPaidAtOnce = 63;

// Product rows (the rest of their kinds are numbers of their cost table).
inline constexpr int kKindQ = 7;                   // stock at the end of the period
inline constexpr int kKindKind8 = 8;
inline constexpr int kKindKind13 = 13;
inline constexpr int kKindCostOfSales = 15;        // N x the cost of one sold unit
inline constexpr int kKindCostOfSalesFull = 16;
inline constexpr int kKindQS = 17;                 // stock value at the end of the period
inline constexpr int kKindExcise = 18;
inline constexpr int kKindQPThousands = 21;
inline constexpr int kKindQP = 22;
inline constexpr int kKindPC = 32;                 // production valued at price
inline constexpr int kKindUnitCost = 153;          // cost of one sold unit
inline constexpr int kKindStepPN = 203;
inline constexpr int kKindQL = 207;
inline constexpr int kKindStepEndRest = 287;
inline constexpr int kCostShare = 152;             // the product's share in the indirect costs
inline constexpr int kCostUnitRS = 153;
inline constexpr int kCostOne = 154;
inline constexpr int kCostPayrollCharges = 155;
inline constexpr int kCostDirect = 156;
inline constexpr int kCostIndirect = 157;
inline constexpr int kCostGroupSum = 160;
inline constexpr int kCostMatres = 161;
inline constexpr int kCostSalary = 162;
inline constexpr int kCostAllDirect = 163;
inline constexpr int kCostFullOne = 165;

// A tax row keeps its rate x100000 in its price.
inline constexpr double kTaxPriceFactor = 100000.0;

// ---- info codes (GetInfo Code) -----------------------------------------------------
inline constexpr quint16 kInfoName = 10;
inline constexpr quint16 kInfoRowTitle = 2;
inline constexpr quint16 kInfoSL = 200;
inline constexpr quint16 kInfoNL = 201;
inline constexpr quint16 kInfoCL = 202;
inline constexpr quint16 kInfoSIndex = 210;
inline constexpr quint16 kInfoNIndex = 211;
inline constexpr quint16 kInfoCIndex = 212;
inline constexpr quint16 kInfoSFactor = 220;
inline constexpr quint16 kInfoNFactor = 221;
inline constexpr quint16 kInfoCFactor = 222;
inline constexpr quint16 kInfoSIndexDelta = 230;
inline constexpr quint16 kInfoNIndexDelta = 231;
inline constexpr quint16 kInfoCIndexDelta = 232;
inline constexpr quint16 kInfoCurrencyValue = 262;
inline constexpr quint16 kInfoIndirectBase = 278;
inline constexpr quint16 kInfoProductionIndex = 216;
inline constexpr quint16 kInfoCostFromRow = 260;
inline constexpr quint16 kInfoCostFromRowStep = 262;
inline constexpr quint16 kInfoNZPCostFromRow = 268;
inline constexpr quint16 kInfoIndirectForProduct = 280;
inline constexpr quint16 kInfoMethodRate = 281;
inline constexpr quint16 kInfoLookUpIntegral = 294;
// The revenue total's filter of the products that take a share of indirect costs.
inline constexpr quint16 kInfoIndirectProductFilter = 284;
inline constexpr quint16 kInfoAnlRange = 614;
inline constexpr quint16 kInfoAnalysed = 652;
// The reported costs' share of the cost price and their direct costs.
inline constexpr quint16 kInfoCostToCostRate = 251;
inline constexpr quint16 kInfoDirectCosts = 252;

// ---- flags of rows ------------------------------------------------------------------
inline constexpr quint32 kNotEditableFlag = 0x20;  // the user cannot type into the row

// ---- keys of standard rows ------------------------------------------------------------
inline constexpr qint16 kIndirectGroup = 4;
inline constexpr qint16 kFactorPlusIdent = 10;     // (0, 10) sum of the positive factors
inline constexpr qint16 kFactorMinusIdent = 11;    // (0, 11) sum of the negative factors
inline constexpr qint16 kFirstUserIdent = 256;
inline constexpr qint16 kDirectGroup = 2;
inline constexpr qint16 kSalaryIdent = 7;          // (2, 7) direct salary
inline constexpr qint16 kPayrollChargesIdent = 27; // (2, 27) its payroll charges
inline constexpr qint16 kIndirectSharesGroup = 6;  // (6, 0) shares of products in indirect costs
// The partner rows of a sold or bought row form the group base + the row's
// ident; the "other" partner of every such group has a fixed ident.
inline constexpr qint16 kCustomerRowsGroupBase = 12000;
inline constexpr qint16 kOtherCustomersRowIdent = 11;
inline constexpr qint16 kSupplierRowsGroupBase = 18000;
inline constexpr qint16 kOtherSuppliersRowIdent = 12;

// ---- problems in data (codes of their texts) ------------------------------------------------
inline constexpr int kMsgRestOverSalePlan = 11071;
inline constexpr int kMsgRestOverSaleFact = 11077;
inline constexpr int kMsgRestDiffers = 11081;

} // namespace eco
