/*
 * Hands the view registry a table that pairs each window's class name and view kind with its
 * factory, after the persistent classes are registered.
 */
#include "loans/ui/LoansSubsystem.h"

#include "core/ViewKinds.h"
#include "loans/LoansClasses.h"
#include "loans/ui/AgreementForms.h"
#include "loans/ui/LeasingForms.h"
#include "views/ViewRegistry.h"

void RegisterLoansViews()
{
    RegisterViews({
        {"TfmLoanAggrements", &CreateViewInstance<TfmLoanAggrements>, VkLoanAgreements},
        {"TfmLeasings", &CreateViewInstance<TfmLeasings>, VkLeasings},
    });
}

void RegisterLoansSubsystem()
{
    RegisterLoansClasses();
    RegisterLoansViews();
}
