/*
 * Puts the problems window class into the view registry under its kind through one start-up entry.
 */
#include "exchange/ui/ExchangeSubsystem.h"

#include "core/ViewKinds.h"
#include "exchange/ui/ProblemsViews.h"
#include "views/ViewRegistry.h"

void RegisterExchangeViews()
{
    RegisterViews({
        {"TfmProblems", &CreateViewInstance<TfmProblems>, VkProblems},
    });
}

void RegisterExchangeSubsystem()
{
    RegisterExchangeViews();
}
