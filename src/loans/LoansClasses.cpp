#include "loans/LoansClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/CoreClasses.h"
#include "core/KvorHostObjects.h"
#include "loans/LeasingFamilies.h"
#include "loans/LeasingItems.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"

void RegisterLoansClasses()
{
    RegisterCoreClasses();
    const TKvorClassList list("loans");
    RegisterKvorClasses({
        // Loan agreements, their total rows and section.
        &TLoanItem::ClassInfo,
        &TTotalLoanItem::ClassInfo,
        &TLoansFamily::ClassInfo,
        // Leasing: the section's root, the agreement, its totals and the section.
        &TRootLeasingItem::ClassInfo,
        &TLeasingItem::ClassInfo,
        &TRootTotalWithNDS::ClassInfo,
        &TRootGrandTotal::ClassInfo,
        &TLeasingFamily::ClassInfo,
    });
    // The lines of a leasing agreement.
    RegisterKvorClasses(LeasingLineClasses());
    // The loans section holds loan agreements (its totals are not stored), the
    // leasing section leasing agreements, and an agreement or line its lines.
    RegisterChildClassNames(&TLoansFamily::ClassInfo, {"TLoanItem"});
    RegisterChildClassNames(&TLeasingFamily::ClassInfo, {"TLeasingItem"});
    RegisterChildClasses(&TCustomLeasingItem::ClassInfo, {&TCustomLeasingItem::ClassInfo});
}
