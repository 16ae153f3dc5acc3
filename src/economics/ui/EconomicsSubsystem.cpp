/*
 * Fills the registries the program draws its economic windows from: classes by name, then views by
 * kind. The classes go first, so that they are known by the time a window is asked for. The
 * dialogs of reported products are registered in the same pass as the views.
 */
#include "economics/ui/EconomicsSubsystem.h"

#include "core/ViewKinds.h"
#include "economics/EconomicsClasses.h"
#include "economics/ui/FactProductViews.h"
#include "economics/ui/GainServiceDlgs.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/MatResPayViews.h"
#include "economics/ui/PlanProductViews.h"
#include "economics/ui/ServiceMatResViews.h"
#include "economics/ui/ServiceViews.h"
#include "economics/ui/SimpleProductDlgs.h"
#include "views/ViewRegistry.h"

void RegisterEconomicsViews()
{
    // Each entry joins a form's class name, the factory instantiated for that form and the view
    // kind it answers to. Name and template argument must stay in step.
    RegisterViews({
        {"TPlanProductForm", &CreateViewInstance<TPlanProductForm>, kPlanProductView},
        {"TIOSaleForm", &CreateViewInstance<TIOSaleForm>, kPlanSalesView},
        {"TFactProductForm", &CreateViewInstance<TFactProductForm>, VkFactProduct},
        {"TMatResExciseForm", &CreateViewInstance<TMatResExciseForm>, VkMatResExcise},
        {"TMatResCustomPayForm", &CreateViewInstance<TMatResCustomPayForm>, VkMatResCustomPay},
        {"TIOPlanServiceGainForm", &CreateViewInstance<TIOPlanServiceGainForm>, kPlanServiceGainView},
        {"TIOServExpensesForm", &CreateViewInstance<TIOServExpensesForm>, kServExpensesView},
        {"TfmMatResForService", &CreateViewInstance<TfmMatResForService>, kServiceMatResView},
    });
    // The dialogs that add a reported product and edit one.
    RegisterSimpleProductDialog();
    RegisterGainDialogMakers();
}

void RegisterEconomicsSubsystem()
{
    RegisterEconomicsClasses();
    RegisterEconomicsViews();
}
