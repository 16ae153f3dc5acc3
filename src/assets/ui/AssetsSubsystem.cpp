/*
 * Makes the windows of the assets part available to the rest of the program. A table handed to the
 * view registry ties a form's name and factory to a view kind, and expand rules are then added for
 * some of those same kinds. The maker of the new tax row dialog is stored last. Only factories and
 * a lambda are passed on, so no window or dialog is built during registration.
 * RegisterAssetsSubsystem runs the class registration first and this work after it.
 */
#include "assets/ui/AssetsSubsystem.h"

#include "assets/AssetsClasses.h"
#include "assets/ui/ContributionViews.h"
#include "assets/ui/DebtsViews.h"
#include "assets/ui/FundsViews.h"
#include "assets/ui/InvestViews.h"
#include "assets/ui/MaterialsSaleViews.h"
#include "assets/ui/NZPPercentViews.h"
#include "assets/ui/NormativesViews.h"
#include "assets/ui/OPFSaleViews.h"
#include "assets/ui/OtherOperViews.h"
#include "assets/ui/OwnMeansViews.h"
#include "assets/ui/PaymentTermsViews.h"
#include "assets/ui/PlanGainViews.h"
#include "assets/ui/PlanMatResourceViews.h"
#include "assets/ui/PlanSalaryViews.h"
#include "assets/ui/PromExpensesViews.h"
#include "assets/ui/RatesViews.h"
#include "assets/ui/ReturnLoansForms.h"
#include "assets/ui/SectionsOilViews.h"
#include "assets/ui/StorageViews.h"
#include "assets/ui/TaxCorrectionViews.h"
#include "assets/ui/TaxesViews.h"
#include "assets/ui/UseProfitViews.h"
#include "assets/ui/WriteOffCostsViews.h"
#include "core/ViewKinds.h"
#include "views/ItemEntryRoutines.h"
#include "views/ReflexForms.h"
#include "views/ViewRegistry.h"

#include <QApplication>

#include <memory>

// The table, the expand rules and the dialog maker are independent steps linked only by the Vk
// constants, so a kind changed in the table must also be changed in its rules. TaxInsert is a
// single slot, and assigning it replaces the maker held before. Its lambda asks for the active
// window when it is called, not here, so the parent is the window in front at that moment, or null
// when the application has none active. The caller receives ownership of the dialog through the
// unique_ptr.
void RegisterAssetsViews()
{
    // The name, the template argument and the kind of a row must belong together. The compiler
    // checks that the form class exists, but not that the string spells it or that the kind is the
    // right one. A new form needs its header included above, because the factory template needs
    // the complete class.
    RegisterViews({
        {"TfmRatesForm", &CreateViewInstance<TfmRatesForm>, VkRates},
        {"TfmLoansReturn", &CreateViewInstance<TfmLoansReturn>, VkLoansReturn},
        {"TPlanOtherGainForm", &CreateViewInstance<TPlanOtherGainForm>, VkPlanOtherGain},
        {"TTPlanUseProfitForm", &CreateViewInstance<TTPlanUseProfitForm>, VkPlanUseProfit},
        {"TIONonRealForm", &CreateViewInstance<TIONonRealForm>, VkNonReal},
        {"TOtherOperForm", &CreateViewInstance<TOtherOperForm>, VkOtherOper},
        {"TCrdReturnForm", &CreateViewInstance<TCrdReturnForm>, VkCrdReturn},
        {"TTaxesForm", &CreateViewInstance<TTaxesForm>, VkTaxes},
        {"TAssessmentTaxForm", &CreateViewInstance<TAssessmentTaxForm>, VkAssessmentTax},
        {"TProductExportPayForm", &CreateViewInstance<TProductExportPayForm>, VkProductExportPay},
        {"TfmExtraSalaryTax", &CreateViewInstance<TfmExtraSalaryTax>, VkExtraSalaryTax},
        {"TfmInsurancePayments", &CreateViewInstance<TfmInsurancePayments>, VkInsurancePayments},
        {"TfmAdjustNDS", &CreateViewInstance<TfmAdjustNDS>, VkAdjustNDS},
        {"TECXNProfitForm", &CreateViewInstance<TECXNProfitForm>, VkECXNProfit},
        {"TIOPrognosMoneyForm", &CreateViewInstance<TIOPrognosMoneyForm>, VkPrognosMoney},
        {"TOldFundsForm", &CreateViewInstance<TOldFundsForm>, VkOldFunds},
        {"TDepreciationForm", &CreateViewInstance<TDepreciationForm>, VkDepreciation},
        {"TOPFSaleForm", &CreateViewInstance<TOPFSaleForm>, VkOPFSale},
        {"TfmWriteOffCostsOS", &CreateViewInstance<TfmWriteOffCostsOS>, VkWriteOffCostsOS},
        {"TfmOwnMeans", &CreateViewInstance<TfmOwnMeans>, VkOwnMeans},
        {"TfmOwnMeansToInvest", &CreateViewInstance<TfmOwnMeansToInvest>, VkOwnMeansToInvest},
        {"TInvestForm", &CreateViewInstance<TInvestForm>, VkInvest},
        {"TIOOldInvestForm", &CreateViewInstance<TIOOldInvestForm>, VkOldInvest},
        {"TInvestCustomPayForm", &CreateViewInstance<TInvestCustomPayForm>, VkInvestCustomPay},
        {"TIOProductStorageForm", &CreateViewInstance<TIOProductStorageForm>, VkProductStorage},
        {"TIOGoodsStorageForm", &CreateViewInstance<TIOGoodsStorageForm>, VkGoodsStorage},
        {"TIOMatResStorageForm", &CreateViewInstance<TIOMatResStorageForm>, VkMatResStorage},
        {"TNZPPercentForm", &CreateViewInstance<TNZPPercentForm>, VkNZPPercent},
        {"TfmSemiProductNormatives", &CreateViewInstance<TfmSemiProductNormatives>, VkSemiProductNormatives},
        {"TMatNormativesForm", &CreateViewInstance<TMatNormativesForm>, VkMatNormatives},
        {"TVarExpensesNormativesForm", &CreateViewInstance<TVarExpensesNormativesForm>, VkVarExpensesNormatives},
        {"TMaterialsSaleForm", &CreateViewInstance<TMaterialsSaleForm>, VkMaterialsSale},
        {"TOilSectionsForm", &CreateViewInstance<TOilSectionsForm>, VkOilSections},
        {"TIOPlanSalaryForm", &CreateViewInstance<TIOPlanSalaryForm>, VkPlanSalary},
        {"TPlanSalaryForOtherForm", &CreateViewInstance<TPlanSalaryForOtherForm>, VkPlanSalaryForOther},
        {"TTradeSalaryForm", &CreateViewInstance<TTradeSalaryForm>, VkTradeSalary},
        {"TIOPromExpensesForm", &CreateViewInstance<TIOPromExpensesForm>, VkPromExpenses},
        {"TIOPlanMatResourcesForm", &CreateViewInstance<TIOPlanMatResourcesForm>, VkPlanMatResources},
    });
    // The labour windows show their groups of wages and contributions
    // expanded, the costs of production their expense groups, the materials
    // their material rows.
    for (quint16 kind : {VkPlanSalary, VkPlanSalaryForOther}) {
        // Both labour kinds receive the same two rules, four registrations in all, so an edit here
        // changes both windows.
        RegisterExpandRule(kind, {21, 2, 7});
        RegisterExpandRule(kind, {21, 4, 33});
    }
    // The trade window repeats the pairs 2, 7 and 4, 33 of the loop but under 36 instead of 21,
    // which is why it stays outside the loop.
    RegisterExpandRule(VkTradeSalary, {36, 2, 7});
    RegisterExpandRule(VkTradeSalary, {36, 4, 33});
    // A rule is registered together with its window kind, so the same leading 21, 2 can end in 7
    // for the labour windows, 0 here and 1 for the materials.
    RegisterExpandRule(VkPromExpenses, {21, 2, 0});
    RegisterExpandRule(VkPromExpenses, {21, 4, 0});
    RegisterExpandRule(VkPlanMatResources, {21, 2, 1});
    // The dialog of a new tax row.
    ItemDialogMakers().TaxInsert = [] { return std::make_unique<TNewTaxDialog>(QApplication::activeWindow()); };
}

// Entry point that performs both registrations in one call; code that needs these classes or opens
// these windows has to run after it.
void RegisterAssetsSubsystem()
{
    RegisterAssetsClasses();
    RegisterAssetsViews();
}
