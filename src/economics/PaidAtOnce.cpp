#include "economics/PaidAtOnce.h"

#include "core/ClassCasts.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"

namespace eco {

namespace {

constexpr qint16 kOtherOperationsFamily = 22;

// The subtrees of a cost price that its own period does not pay at once.
bool PaidOtherwise(TKvorItem *Row)
{
    const qint16 group = Row->GetGroupNo(), ident = Row->GetIdentNo();
    if (Row->GetFamilyNo() == kTradeFamily)
        return true;
    if ((group == kDirectGroup && (ident == 91 || ident == 27)) ||
        (group == kIndirectGroup && (ident == 35 || ident == 9 || ident == 12)))
        return true;
    // Asked for every row of the cost price in every period the cash reads.
    thread_local TClassCast<TCustomEcoItem> asEco;
    auto *eco = asEco(Row);
    return eco && (eco->EcoFlagSet(efSALARY) || eco->EcoFlagSet(efINSURANCETAX));
}

} // namespace

Currency CostsPaidAtOnce(TKvorItem *Row, int I)
{
    if (!Row || PaidOtherwise(Row))
        return {};
    if (Row->GetCount() == 0)
        return Row->GetSValue(I);
    thread_local TClassCast<TKvorItem> asRow;
    Currency sum;
    for (int k = 0; k < Row->GetCount(); ++k)
        sum += CostsPaidAtOnce(asRow(Row->GetItems(k)), I);
    return sum;
}

Currency OperationsPaidAtOnce(TKvorItem *Row, int I)
{
    thread_local TClassCast<TKvorItem> asRow;
    Currency sum;
    for (int k = 0; Row && k < Row->GetCount(); ++k) {
        auto *child = asRow(Row->GetItems(k));
        if (!child || child->GetFamilyNo() != Row->GetFamilyNo() || child->FlagSet(kFlagDeleted) ||
            child->FlagSet(kNotEditableFlag))
            continue;
        sum += child->GetCount() > 0 ? OperationsPaidAtOnce(child, I) : child->GetSValue(I);
    }
    return sum;
}

Currency PaidAtOnce(TKvorItem *Row, int I)
{
    if (!Row || I < 1 || I > Row->GetRange())
        return {};
    const qint16 family = Row->GetFamilyNo();
    if (family == kOtherOperationsFamily)
        return OperationsPaidAtOnce(Row, I);
    // The cost price of a plan and its parts of group 6.
    if ((family == kPlanExpensesFamily || family == kTradeCostsFamily) && Row->GetGroupNo() == 6)
        return CostsPaidAtOnce(Row, I);
    return {};
}

} // namespace eco
