/*
 * Holds a partner's debt as one matrix column: index 0 is the opening debt, 1 to GetRange() are
 * the periods. Writes through SetData and AssignData both end in SetSValue, which marks the parent
 * modified and announces a partner's first value. GetData answers stored and derived figures by a
 * code. Copying to another item goes by date, with conversion when the scales differ.
 */
#include "partners/DebtItems.h"

#include "core/Exceptions.h"
#include "core/PrivateMessages.h"

#include <algorithm>

// The first group in this order that holds the ident wins. 28000 is also the answer when none
// does, so it does not prove a match.
qint16 TPartnerDebtItem::GetPartnerGroupNo()
{
    for (const qint16 group : {qint16(28000), qint16(12000), qint16(18000), qint16(24000)})
        if (SearchObject(kPartnersFamilyNo, group, GetIdentNo()))
            return group;
    return 28000;
}

void TPartnerDebtItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix() && I >= 0 && I <= GetRange(), "TPartnerDebtItem.SetSValue");
    const Currency old = MatrixValue(I, 0);
    if (Value == old)
        return;
    // Both flags are taken before the store: afterwards the old value is gone, and RunInUpdate has
    // opened an update of its own.
    const bool first = !Value.IsZero() && old.IsZero() && !GetOnlyInput();
    const bool wasUpdating = Updating();
    RunInUpdate([&] { StoreMatrixValue(I, 0, Value); });
    // Inside an outer update or while loading, the parent is not marked here.
    if (!wasUpdating && !GetLoading() && GetParent())
        GetParent()->SetModified(true);
    // With three periods, a first value in period 2 is announced if 1 and 3 are zero, but not if
    // period 1 already holds 10.
    if (GetInUse() || !first)
        return;
    // The first value of the partner's debt tells the windows the partner is in use;
    // the opening debt alone is not looked at.
    for (int p = 1; p <= GetRange(); ++p)
        if (p != I && !MatrixValue(p, 0).IsZero())
            return;
    if (TKvorObject *project = GetProject())
        project->Perform(VmPartnerChanged, 0, intptr_t(this));
}

void TPartnerDebtItem::GetData(Currency &AData, int I, int J)
{
    // Cleared first, so an unknown code or an index out of range answers zero.
    AData = Currency();
    const int range = GetRange();
    switch (J) {
    case 73:
        if (I >= 0 && I <= range) {
            AData = MatrixValue(I, 0);
        } else if (I == range + 1) {
            // One past the last period is the remainder: opening 100 with periods 30 and 20 gives
            // 50 at index 3.
            AData = MatrixValue(0, 0);
            for (int p = 1; p <= range; ++p)
                AData -= MatrixValue(p, 0);
        }
        return;
    case 200:
        // From index 1 on, a window of GetLookUpStep() periods ends at I: with step 3, I = 5
        // covers 3 to 5, while I = 2 is cut to 1 to 2.
        if (I == 0)
            AData = MatrixValue(0, 0) * GetCurrencyFactor(0);
        else if (I >= 1)
            AData = GetIntegralValue(73, std::max(1, I - GetLookUpStep() + 1), I);
        return;
    case 273:
        AData = GetIntegralValue(73, std::max(1, GetLookUpStartIndex() - GetLookUpStep() + 1), I);
        return;
    case 217:
        AData = GetIntegralValue(73, 0, 0) - GetIntegralValue(73, 1, I);
        return;
    default: return;
    }
}

void TPartnerDebtItem::SetData(Currency AData, int I, int J)
{
    // Only code 73 can be written; the derived codes and indexes out of range are ignored.
    if (J == 73 && I >= 0 && I <= GetRange())
        SetSValue(I, AData);
}

void TPartnerDebtItem::AskData(void *P)
{
    if (auto *r = CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P))) {
        const int period = IndexOfDate(r->Date);
        // A date outside the item's periods is an error when reading, whereas AssignData passes
        // over it.
        KVOR_ASSERT(period >= 0 && period <= GetRange(), "TPartnerDebtItem.AskData");
        r->Value = MatrixValue(period, 0);
    }
}

void TPartnerDebtItem::AssignData(void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TItemDataStruct>(base)) {
        const int period = IndexOfDate(r->Date);
        if (period >= 0 && period <= GetRange())
            SetSValue(period, r->Value);
        return;
    }
    TCustomerItem::AssignData(P);
}

void TPartnerDebtItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "ImproveData");
    TItemDataStruct record;
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    // Converted at the rate of the given date: with a rate of 0.5, 100 arrives as 50.
    if (Dest->GetScaleID() != GetScaleID())
        record.Value = record.Value * RoundedScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate);
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

void TPartnerDebtItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TPartnerDebtItem.CloneItemTo");
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    // The opening debt is copied too.
    for (int p = 0; p <= Dest->GetRange(); ++p) {
        const TDateTime date = Dest->GetDate(p);
        // Periods are matched by date, as the two items may number them differently. Dates this
        // item lacks are skipped, since ImproveData reads through AskData, which asserts the
        // range.
        const int mine = IndexOfDate(date);
        if (mine >= 0 && mine <= GetRange())
            ImproveData(Dest, date);
    }
    Dest->SetModified(true);
}

KVOR_DEFINE_OBJECT_CLASS(TPartnerDebtItem, TCustomerItem)
