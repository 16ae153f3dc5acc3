#pragma once
// The row classes each section of a variant holds, written from what each
// section is said to make and read (never from the program's own lists).

#include <map>
#include <set>
#include <string>

using RowClassSet = std::set<std::string>;

// The row classes each section holds, written from what each section is
// said to make and read; a section not named here stores its rows by key
// alone (statements, sections mirrored from global lists) or nothing.
inline const std::map<std::string, RowClassSet> &SectionRowClasses()
{
    static const std::map<std::string, RowClassSet> table = {
        // The reported cash flows: the data row of each line and the lines of
        // the layouts. Files of the old forms name their lines by other
        // classes, which their reader reads as old lines whatever they say.
        {"TFactInputFlowFamily",
         {"TDataFactFlowItem", "TInpFactFlowItem", "TSumFactFlowItem", "TBegFactFlowItem", "TAddFactFlowItem"}},
        // The settlements with the budget.
        {"TInpBudgetFamily", {"TInpBudgetItem"}},
        // Reported revenue: its root, products, services with their total
        // and other revenue; older agricultural files kept economic rows,
        // which reading turns into revenue and product rows.
        {"TFactGainFamily",
         {"TFactGainItem", "TFactProductItem", "TFactServiceItem", "TFactMainServiceItem", "TFactSimpleGainItem",
          "TEcoItem"}},
        // Reported goods.
        {"TFactGoodsFamily", {"TFactGoodsItem"}},
        // Reported costs of services and other activities: expense rows,
        // economic rows of the staff window, one-value rows of the cost
        // window, variable expenses and their groups, material rows and
        // their totals.
        {"TFactExpensesFamily",
         {"TFactExpensesItem", "TEcoItem", "TFactOneDataCostItem", "TFactSumVarExpenseItem", "TFactVarExpenseItem",
          "TFactSumMatExpensesItem", "TFactMaterialExpensesItem"}},
        // Reported costs of production and agriculture: the same, and the
        // revenue rows older files kept here.
        {"TFactEcoFamily",
         {"TFactExpensesItem", "TEcoItem", "TFactOneDataCostItem", "TFactSumVarExpenseItem", "TFactVarExpenseItem",
          "TFactSumMatExpensesItem", "TFactMaterialExpensesItem", "TFactGainItem", "TFactProductItem"}},
        // Reported costs of trade.
        {"TFactTradeFamily", {"TFactOneDataCostItem", "TFactExpensesItem", "TEcoItem"}},
        // Reported profit.
        {"TFactProfitFamily", {"TEcoItem"}},
        // The use of profit of older files, read and never written.
        {"TUseProfitFamily", {"TEcoItem", "TOneDataEcoItem"}},
        // Rates and inflation.
        {"TServiceFamily", {"TRateItem", "TInflationItem"}},
        // Plan products: the total, products (plain product rows of older
        // files) and their customers.
        {"TProductFamily", {"TTotalGainItem", "TPlanProductItem", "TProductItem", "TProductCustomerItem"}},
        // The cost price of production and agriculture.
        {"TCostPriceFamily",
         {"TCostPriceItem", "TSumCostItem", "TProductionCostItem", "TExpensesItem", "TCostItem", "TCommercialItem",
          "TSumMatExpensesItem", "TMatResourcesItem", "TEnergyItem", "TMatResSupplierItem", "TSumOwnMaterialItem",
          "TOwnMaterialItem", "TSumVarExpenseItem", "TVarExpenseItem", "TDepreciationItem", "TLinkedDepreciationItem",
          "TExpensesTaxItem", "TSumMineralTaxItem", "TMineralTaxItem", "TOilTaxItem", "TOilSectionItem"}},
        // Services of a service plan with their total and customers.
        {"TPlanServiceFamily", {"TPlanMainServiceItem", "TPlanServiceItem", "TServiceCustomerItem"}},
        // Revenue of the other plans with its buyers.
        {"TPlanGainFamily", {"TPlanSimpleGainItem", "TOtherCustomerItem"}},
        // The costs of the service and other plans.
        {"TPlanExpensesFamily",
         {"TOneDataCostItem", "TExpensesItem", "TCostItem", "TSumMatExpensesItem", "TSumServiceMatExpenseItem",
          "TServiceMatExpenseItem", "TOldServiceMatExpenseItem", "TSimplePlanMatExpenseItem", "TExpenseSupplierItem",
          "TSumVarExpenseItem", "TVarExpenseItem", "TDepreciationItem", "TLinkedDepreciationItem", "TExpensesTaxItem",
          "TTaxesItem"}},
        // The directory of economic rows: its own one-value rows, never stored.
        {"TAnlEcoFamily", {"TOneDataEcoItem"}},
        // Loan agreements; leasing agreements.
        {"TLoansFamily", {"TLoanItem"}},
        {"TLeasingFamily", {"TLeasingItem"}},
        // Partners: summaries, partners and the main row of each.
        {"TPartnersFamily", {"TSumPartnerItem", "TPartnerItem", "TMainPartnerItem"}},
        // Goods of a trade plan with their customers and suppliers.
        {"TGoodsFamily", {"TTotalGoodsItem", "TGoodsItem", "TGoodsCustomerItem", "TGoodsSupplierItem"}},
        // Distribution costs of a trade plan; older files name its economic
        // and labour rows by other classes, which reading translates.
        {"TExpensesFamily",
         {"TPlanEcoItem", "TCostItem", "TCustomEcoItem", "TEcoItem", "TFactExpensesItem", "TOneDataCostItem",
          "TDepreciationItem", "TTaxesItem"}},
        // Fixed assets; investments with their suppliers.
        {"TFundsFamily", {"TOldFundsItem", "TNewFundsItem", "TSubTotalFundsItem"}},
        {"TInvestFamily", {"TSumInvestItem", "TNewInvestItem", "TOldInvestItem", "TOPFSupplierItem"}},
        // Taxes.
        {"TTaxFamily",
         {"TTaxesItem", "TLandTaxItem", "TOneLandTaxItem", "TExpensesTaxItem", "TSumMineralTaxItem",
          "TMineralTaxItem", "TOilTaxItem", "TOilSectionItem"}},
        // Payment terms of the salary and of each tax.
        {"TPaymentFamily", {"TPaymentItem", "TSalaryPaymentItem", "TTaxPaymentItem"}},
        // Other income and expenses.
        {"TOperationFamily", {"TOneDataEcoItem"}},
    };
    return table;
}

// Sections that hold rows of their own but write and read none.
inline const RowClassSet kSectionsStoringNothing = {"TAnlEcoFamily", "TUseProfitFamily"};

// Rows a section takes from files of older forms only: their reader reads
// every line of those files as an old line; the files of today hold none.
inline const std::map<std::string, RowClassSet> kOldFormsOnly = {{"TFactInputFlowFamily", {"TOldFactFlowItem"}}};
