#pragma once
// The view kinds: the numbers under which data window classes are registered
// and by which everything else (the commands of the main window, buttons
// that open related windows, the open-window lists kept in Projects.ini,
// help contexts, exports) names a window. The numbers are stored in users'
// files, so they never change. A kind listed here may have no window class
// registered yet; opening it then tells the user the command is not ready.
//
// The model knows kinds too (the project manager opens windows by kind), so
// the list lives with the core and holds no window type.

#include <QtGlobal>

// ---- the view framework --------------------------------------------------------------------
inline constexpr quint16 VkPrimary = 0;                // the base data window
inline constexpr quint16 VkChart = 1001;               // the chart of a window's rows (no chart window in this program)

// ---- reported statements and reported data --------------------------------------------------
inline constexpr quint16 VkBalance = 2;                // balance sheet (form No. 1); the default first window
inline constexpr quint16 VkReport = 3;                 // income statement (form No. 2)
inline constexpr quint16 VkReportAdd = 8;              // addition to form No. 2
inline constexpr quint16 VkStocks = 9;                 // data on the enterprise's shares
inline constexpr quint16 VkFinSrcUser = 13;            // the user's own source data of the statements
inline constexpr quint16 VkFactTDP = 18;               // reported break-even table (production, services, agriculture)
inline constexpr quint16 VkFactProduct = 10;           // reported production and sales
inline constexpr quint16 VkFactProductGain = 15;       // reported revenue from products
inline constexpr quint16 VkFactPromExpenses = 16;      // reported production costs
inline constexpr quint16 VkUseProfit = 17;             // use of profit
inline constexpr quint16 VkFactBudget = 79;            // settlements with the budget
inline constexpr quint16 VkFactMoneyFlow = 81;         // reported cash-flow statement
inline constexpr quint16 VkFactMatResources = 84;      // reported material costs
inline constexpr quint16 VkFactSalary = 85;            // reported labour
inline constexpr quint16 VkFactServiceGain = 301;      // reported revenue from services
inline constexpr quint16 VkFactOtherGain = 302;        // reported revenue of other activities
inline constexpr quint16 VkFactServiceExpenses = 303;  // reported costs of services and other activities
inline constexpr quint16 VkSalaryForOther = 304;       // reported labour of other activities
inline constexpr quint16 VkFactGoods = 360;            // reported purchase and sale of goods
inline constexpr quint16 VkBuyCost = 361;              // purchase cost of the goods sold
inline constexpr quint16 VkFactGoodsGain = 362;        // reported revenue from goods
inline constexpr quint16 VkFactTradeExpenses = 363;    // reported costs of trade
inline constexpr quint16 VkFactOtherTDP = 314;         // reported break-even table of other activities
inline constexpr quint16 VkFactTradeTDP = 370;         // reported break-even table of trade
inline constexpr quint16 VkFactMoneyFlowAnalysis = 118; // analysis of the reported cash flow
inline constexpr quint16 VkBalanceDop = 520;           // additional data to the balance sheet
inline constexpr quint16 VkReportDop = 521;            // additional data to the income statement
inline constexpr quint16 VkFinIncomeAndExpenses = 606; // income and expenses (simplified taxation)
inline constexpr quint16 VkFinProperty = 607;          // property and sources (simplified taxation); its first window

// ---- plan input -----------------------------------------------------------------------------
inline constexpr quint16 VkPlanProduct = 21;           // planned production and sales
inline constexpr quint16 VkSale = 22;                  // planned revenue from products
inline constexpr quint16 VkPlanMatResources = 23;      // planned material resources
inline constexpr quint16 VkMatResStorage = 24;         // stocks of resources at the start
inline constexpr quint16 VkNonReal = 25;               // planned other activities
inline constexpr quint16 VkPlanSalary = 26;            // planned labour
inline constexpr quint16 VkPromExpenses = 27;          // planned production and sales costs
inline constexpr quint16 VkInvest = 28;                // planned purchase of fixed and intangible assets
inline constexpr quint16 VkOPFSale = 29;               // planned sale of fixed assets
inline constexpr quint16 VkProductStorage = 30;        // stocks of products and work in progress at the start
inline constexpr quint16 VkMaterialsSale = 31;         // planned sale of material resources
inline constexpr quint16 VkTaxes = 32;                 // taxes, levies and charges
inline constexpr quint16 VkTaxBase = 33;               // tax base window of the taxes window (not in this program)
inline constexpr quint16 VkOtherOper = 34;             // other cash inflows and outflows
inline constexpr quint16 VkCrdReturn = 35;             // repayment of opening payables
inline constexpr quint16 VkMatNormatives = 36;         // resource use by kind
inline constexpr quint16 VkDepreciation = 37;          // planned depreciation
inline constexpr quint16 VkRates = 38;                 // additional data (rates)
inline constexpr quint16 VkPayDebts = 40;              // repayment of opening receivables
inline constexpr quint16 VkECXNProfit = 41;            // tax base of the single agricultural tax
inline constexpr quint16 VkInsurancePayments = 42;     // insurance contributions
inline constexpr quint16 VkOilSections = 43;           // depletion of oil extraction sections
inline constexpr quint16 VkSemiProductNormatives = 44; // planned use of semi-products
inline constexpr quint16 VkProductExportPay = 45;      // export customs duties
inline constexpr quint16 VkMatResExcise = 46;          // excise of material resources
inline constexpr quint16 VkMatResCustomPay = 47;       // import customs payments of resources
inline constexpr quint16 VkInvestCustomPay = 49;       // import customs payments of investments
inline constexpr quint16 VkProdCustomers = 50;         // sales of products to customers
inline constexpr quint16 VkCustomersSale = 51;         // revenue from customers
inline constexpr quint16 VkMatResSuppliers = 52;       // purchases of resources from suppliers (quantity)
inline constexpr quint16 VkBuySuppliers = 53;          // purchases of resources from suppliers
inline constexpr quint16 VkOPFSupplier = 54;           // purchases of fixed assets from suppliers
inline constexpr quint16 VkLoansReturn = 55;           // repayment of opening borrowings
inline constexpr quint16 VkLoanAgreements = 56;        // loan agreements
inline constexpr quint16 VkExtraSalaryTax = 57;        // additional pension contributions
inline constexpr quint16 VkDebitors = 58;              // repayment by a debtor
inline constexpr quint16 VkCreditors = 59;             // repayment to a supplier
inline constexpr quint16 VkPlanGoods = 60;             // purchase and sale of goods
inline constexpr quint16 VkBuyGoods = 61;              // planned purchase of goods
inline constexpr quint16 VkSaleGoods = 62;             // planned revenue from goods
inline constexpr quint16 VkTradeExpenses = 63;         // planned costs of trade
inline constexpr quint16 VkGoodsStorage = 64;          // stocks of goods at the start
inline constexpr quint16 VkGoodsLoss = 65;             // expected losses of stored goods
inline constexpr quint16 VkBuyPay = 66;                // import customs payments of goods
inline constexpr quint16 VkSalePay = 67;               // payments on the sale of goods
inline constexpr quint16 VkTradeSalary = 68;           // planned labour of trade
inline constexpr quint16 VkPrognosMoney = 70;          // payment terms
inline constexpr quint16 VkGoodsCustomers = 71;        // sales of goods to customers
inline constexpr quint16 VkGoodsCustomersSale = 72;    // revenue from goods by customer
inline constexpr quint16 VkGoodsSuppliers = 73;        // purchases of goods from suppliers
inline constexpr quint16 VkGoodsSuppliersBuy = 74;     // cost of goods by supplier
inline constexpr quint16 VkCustomerExcise = 75;        // excise to be received from customers
inline constexpr quint16 VkSupplierExcise = 76;        // excise to be paid to suppliers
inline constexpr quint16 VkVarExpensesNormatives = 77; // expense norms of an item
inline constexpr quint16 VkNZPPercent = 78;            // share of costs in work in progress
inline constexpr quint16 VkLeasings = 90;              // leasing agreements
inline constexpr quint16 VkWriteOffCostsOS = 91;       // write-off of fixed-asset and land costs
inline constexpr quint16 VkOldFunds = 92;              // fixed and intangible assets at the start
inline constexpr quint16 VkOldInvest = 93;             // capital investment in progress at the start
inline constexpr quint16 VkPlanUseProfit = 94;         // planned use of profit
inline constexpr quint16 VkAssessmentTax = 95;         // taxes by budget
inline constexpr quint16 VkAdjustNDS = 96;             // adjustment of planned VAT
inline constexpr quint16 VkOwnMeans = 97;              // own means at the start
inline constexpr quint16 VkOwnMeansToInvest = 98;      // own means financing investments
inline constexpr quint16 VkPlanServiceGain = 321;      // planned revenue from services
inline constexpr quint16 VkServiceCustomers = 322;     // revenue by service customer
inline constexpr quint16 VkPlanOtherGain = 323;        // planned revenue of other activities
inline constexpr quint16 VkServExpenses = 324;         // planned costs of services
inline constexpr quint16 VkExpensesSuppliers = 325;    // suppliers of material resources
inline constexpr quint16 VkPlanSalaryForOther = 326;   // planned labour of other activities
inline constexpr quint16 VkMatResForService = 327;     // material costs of services

// ---- plan results and analyses ----------------------------------------------------------------
inline constexpr quint16 VkPlanCostExpenses = 100;     // costing of production
inline constexpr quint16 VkPlanTDP = 101;              // break-even table (production, services, agriculture)
inline constexpr quint16 VkMoneyFlow = 102;            // cash-flow forecast
inline constexpr quint16 VkProductionFlow = 103;       // production flow forecast
inline constexpr quint16 VkAnlInvestments = 104;       // efficiency of investments
inline constexpr quint16 VkBusinessResult = 109;       // value of the company
inline constexpr quint16 VkInvestStruct = 110;         // structure of investments
inline constexpr quint16 VkMatResFlow = 111;           // material resources flow forecast
inline constexpr quint16 VkTradeTDP = 120;             // break-even table of trade
inline constexpr quint16 VkGoodsFlow = 121;            // goods flow forecast
inline constexpr quint16 VkBudgetEffectiveness = 150;  // budget effectiveness
inline constexpr quint16 VkFactUnionTDP = 131;         // break-even table of a fact union
inline constexpr quint16 VkPlanUnionTDP = 132;         // break-even table of a plan union
inline constexpr quint16 VkAnlBudgetPay = 155;         // payments to the budget
inline constexpr quint16 VkAnlNDSPay = 156;            // VAT payments
inline constexpr quint16 VkLoansResult = 213;          // borrowings
inline constexpr quint16 VkLeasingResult = 214;        // leasing agreements (results)
inline constexpr quint16 VkUnionMoneyFlow = 239;       // cash-flow forecast of a plan union
inline constexpr quint16 VkUnionBudgetEffectiveness = 240; // budget effectiveness of a plan union
inline constexpr quint16 VkUnionBudgetPay = 245;       // payments to the budget of a plan union
inline constexpr quint16 VkOtherTDP = 332;             // break-even table of other activities
inline constexpr quint16 VkCattleData = 341;           // livestock data of an agricultural variant
inline constexpr quint16 VkCattlePlan = 342;           // livestock plan of an agricultural variant
inline constexpr quint16 VkProblems = 401;             // the problems of the variant
inline constexpr quint16 VkProblemsReport = 402;       // never exported to a workbook
inline constexpr quint16 VkUserRatings = 410;          // the user's ratings
inline constexpr quint16 VkLoansReserves = 420;        // loan reserves
inline constexpr quint16 VkInvestResume = 450;         // investment summary (never stored as an open window)
inline constexpr quint16 VkBalancePlan = 600;          // forecast balance; the first window of a plan union
inline constexpr quint16 VkPrognosReport = 603;        // forecast income statement
inline constexpr quint16 VkNewResume = 700;            // the summary of the variant
inline constexpr quint16 VkKvorpResume = 800;          // summary report (never stored as an open window, never exported)
inline constexpr quint16 VkShortResume = 810;          // short summary (never stored as an open window, never exported)
inline constexpr quint16 VkRating = 1014;              // rating of the enterprise
inline constexpr quint16 VkEffectivenessGUP = 1030;    // effectiveness of a state unitary enterprise
inline constexpr quint16 VkEffectivenessOAO = 1040;    // effectiveness of a joint-stock company
inline constexpr quint16 VkAnalysEVA = 1065;           // economic value added

// ---- kinds the view manager treats apart ------------------------------------------------------
inline constexpr quint16 VkNoExport1023 = 1023;        // never exported
inline constexpr quint16 VkNoExport1046 = 1046;        // never exported
inline constexpr quint16 VkOwnExportDialog = 1060;     // exports with the wait dialog hidden
inline constexpr quint16 VkFamily215 = 2034;           // reopened only while family 215 has items
