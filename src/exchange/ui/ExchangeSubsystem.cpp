#include "exchange/ui/ExchangeSubsystem.h"

#include "exchange/ui/ProblemsViews.h"

void RegisterExchangeSubsystem()
{
    RegisterProblemsView();
}
