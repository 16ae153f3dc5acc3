#include "loans/ui/LoansSubsystem.h"

#include "loans/LoansFamily.h"
#include "loans/ui/AgreementForms.h"

void RegisterLoansSubsystem()
{
    RegisterLoansClasses();
    RegisterLoansViews();
}
