#include "reported/ui/ReportedSubsystem.h"

#include "reported/ReportedClasses.h"
#include "reported/ui/ReportedViews.h"

void RegisterReportedSubsystem()
{
    RegisterReportedClasses();
    RegisterReportedViews();
}
