/*
 * Keeps a debt row's opening amount and its repayments by period, and splits both by partner where
 * the row's master permits it. SetMaster creates the partner list, Init gives an empty list its
 * first partner row, and DebtsEvaluate then copies the partners' repayments into the row's own
 * values. Edits run the other way: SetData hands them to a sole partner, and the row catches up at
 * its next evaluation. Rows with children and an import source sum the children instead. Index 0
 * holds the opening debt and index range + 1 serves as the closing column.
 */
#include "partners/PayDebtsItems.h"

#include "core/Exceptions.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "economics/CustomerItems.h"
#include "partners/DebtItems.h"
#include "partners/PartnersFamilies.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

} // namespace

// The results are idents of catch-all partner rows: debt 21 goes to partner 12, while 110 and 210
// both go to 11. An ident without a case falls to 15, so a new debt row gets a partner even if
// nobody extends the switch.
qint16 StandardDebtPartnerOf(qint16 DebtIdent)
{
    switch (DebtIdent) {
    case 21: return 12;
    case 22: return 13;
    case 23: return 14;
    case 110:
    case 210: return 11;
    default: return 15;
    }
}

TPayDebtsItem::~TPayDebtsItem()
{
    // While the variant goes, the partner rows go with their family.
    if (FDebts && GetDestroying())
        FDebts->MarkDestroying();
    // Resetting here, not in the implicit member destruction, ends the list while its owner is
    // still a complete TPayDebtsItem.
    FDebts.reset();
}

TKvorHostObject *TPayDebtsItem::GetPartnerList(qint16)
{
    return FDebts.get();
}

void TPayDebtsItem::SetMaster(TKvorItem *Value)
{
    // The base call comes first because the test below reads FMaster. A list once made is kept,
    // even if a later master lacks flag 8.
    TSimpleItem::SetMaster(Value);
    if (FMaster && FMaster->FlagSet(8) && !FDebts)
        FDebts = std::make_unique<TPartnerLinksObject>(this);
}

Currency TPayDebtsItem::OpeningDebt()
{
    if (GetCount() == 0)
        return FDebts ? KindOf(FDebts.get(), 0, 73) : GetSValue(0);
    Currency sum;
    for (int k = 0; k < GetCount(); ++k)
        if (TKvorObject *child = GetItems(k))
            sum += KindOf(child, 0, 73);
    return sum;
}

void TPayDebtsItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    const int range = GetRange();
    if (J == 73) {
        if (!FDebts) {
            for (int k = 0; k < GetCount(); ++k)
                if (TKvorObject *child = GetItems(k))
                    AData += KindOf(child, I, 73);
            return;
        }
        if (I >= 1 && I <= range) {
            AData = GetSValue(I);
            return;
        }
        // From here on the index is 0 or the closing column, since the periods have returned
        // above.
        if (GetEntType() == etOTHER && GetGroupNo() == 48)
            return;
        AData = KindOf(FDebts.get(), 0, 73);
        // The closing column is what remains unpaid: an opening debt of 100 with repayments of 30
        // and 50 gives 20.
        if (I == range + 1)
            for (int p = 1; p <= range; ++p)
                AData -= GetSValue(p);
        return;
    }
    switch (J) {
    case 200:
        // Index 0 gives the opening debt times the currency factor; a later index sums the
        // repayments of the look-up step ending there. With a step of 3, index 6 covers periods 4
        // to 6 and index 2 covers 1 to 2.
        if (I == 0)
            AData = OpeningDebt() * GetCurrencyFactor(0);
        else if (I >= 1)
            AData = GetIntegralValue(0, std::max(1, I - GetLookUpStep() + 1), I);
        return;
    case 273: AData = GetIntegralValue(0, std::max(1, GetLookUpStartIndex() - GetLookUpStep() + 1), I); return;
    // Debt still open after period I: the opening amount from kind 200 less the repayments of
    // periods 1 to I.
    case 217:
        GetData(AData, 0, 200);
        AData -= GetIntegralValue(0, 1, I);
        return;
    default: break;
    }
    if (I == range + 1) {
        if (HasImport()) {
            AData = GetSValue(0);
            for (int p = 1; p <= range; ++p)
                AData -= GetSValue(p);
        }
        return;
    }
    TSimpleItem::GetData(AData, I, J);
}

void TPayDebtsItem::SetData(Currency AData, int I, int J)
{
    if (J != 0)
        return;
    if (!FDebts || I < 1) {
        TSimpleItem::SetData(AData, I, J);
        return;
    }
    // The row's own value is not written here. With two or more partners there is no telling whose
    // repayment changed, so the edit is dropped; GetCanEdit refuses such cells beforehand.
    if (FDebts->GetCount() == 1)
        if (TKvorObject *partner = FDebts->GetItems(0))
            partner->SetData(AData, I, 73);
}

bool TPayDebtsItem::GetCanEdit(int I, int)
{
    return I >= 1 && (GetCount() == 0 || EcoFlagSet(efNOSUMCHILD)) && (!FDebts || FDebts->GetCount() < 2);
}

quint16 TPayDebtsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code != 2)
        return TSimpleItem::GetInfo(Dst, Code, I, J);
    QString title;
    if (GetGroupNo() == 24) {
        const QString parent = GetParent() ? GetParent()->GetName() : QString();
        // The first word of the parent's name, with its blank, is put before the fixed text; a
        // parent name without a blank adds nothing.
        const int blank = parent.indexOf(u' ');
        title = (blank >= 0 ? parent.left(blank + 1) : QString()) + u"дебиторская задолженность"_s;
    } else {
        title = GetName();
        if (!title.isEmpty())
            title[0] = title[0].toUpper();
    }
    Dst.Ref<QString>("TPayDebtsItem.GetInfo(2)") = title;
    return Code;
}

void TPayDebtsItem::Init(void *P)
{
    if (GetCount() > 0) {
        if (HasImport()) {
            SetOnEvaluate(PayDebtEvaluate);
        } else {
            TSimpleItem::Init(P);
            if (FlagSet(kFlagTotal))
                ClearFields();
        }
        return;
    }
    if (!FDebts)
        return;
    SetOnEvaluate(DebtsEvaluate);
    if (FDebts->GetCount() == 0) {
        // The partners section is linked after this one: a new plan gets its
        // standard partners here, so that the first partner row finds its own.
        PreparePartnersForTemplateKind(this);
        MakeFirstPartnerRow();
    }
}

void TPayDebtsItem::MakeFirstPartnerRow()
{
    TKvorHostObject *owner = dynamic_cast<TKvorHostObject *>(Owner());
    KVOR_ASSERT(owner != nullptr, "TPayDebtsItem.Init");
    auto *row = dynamic_cast<TPartnerDebtItem *>(owner->CreateNewKvorObject(u"TPartnerDebtItem"_s));
    KVOR_ASSERT(row != nullptr, "TPayDebtsItem.Init");
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    // The group is 28000 plus the debt's ident, so debt 21 gets the row (28021, 12).
    record.ItemGroupNo = qint16(28000 + GetIdentNo());
    record.ItemIdentNo = StandardDebtPartnerOf(GetIdentNo());
    record.ItemName = u"Прочие "_s;
    record.ItemCScaleId = GetCurrencyCode();
    record.ItemCScaleValue = GetScaleValue();
    record.ItemParentGroupNo = GetGroupNo();
    record.ItemParentIdentNo = GetIdentNo();
    record.ItemOrder = 1;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    // The values the row had before it was split go to its first partner.
    if (!GetIsNewProject() || ReadingFormatVersion() > 0) {
        // Lacking an import source, the opening debt is taken as the sum of the repayments, so 30
        // and 50 give an opening 80 that is fully repaid.
        row->RunInUpdate([&] {
            Currency sum;
            for (int p = 1; p <= GetRange(); ++p) {
                const Currency v = GetSValue(p);
                row->SetData(v, p, 73);
                sum += v;
            }
            if (HasImport())
                if (TKvorObject *source = GetImportItem())
                    sum = KindOf(source, 0, 0);
            row->SetData(sum, 0, 73);
        });
    }
    row->SetParent(this);
    row->Init(nullptr);
}

void TPayDebtsItem::DoSetModified(bool Value)
{
    // Its own evaluation marks the row again: only a change starts one.
    const bool was = GetModified();
    // The old mark is read before this call and the new one set by it, because DebtsEvaluate
    // returns at once on an unmodified row.
    TSimpleItem::DoSetModified(Value);
    if (Value && !was && !GetInUse() && !FlagSet(kFlagTotal))
        Evaluate(1, GetRange());
}

void TPayDebtsItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TPayDebtsItem.CloneItemTo");
    TKvorObject *destOwner = Dest->Owner();
    const int destRange = destOwner ? destOwner->GetRange() : Dest->GetRange();
    // Periods are matched by date, not by index, as the two plans may start at different times.
    // Destination periods outside this row's range are left untouched.
    for (int p = 0; p <= destRange; ++p) {
        const TDateTime date = Dest->GetDate(p);
        const int mine = IndexOfDate(date);
        if (mine >= 0 && mine <= GetRange())
            ImproveData(Dest, date);
    }
}

void DebtsEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TPayDebtsItem *>(Item);
    KVOR_ASSERT(row != nullptr && row->Debts() != nullptr, "DebtsEvaluate");
    if (!row->GetModified())
        return;
    for (int i = std::max(FromIndex, 1); i <= ToIndex; ++i)
        row->TSimpleItem::SetSValue(i, KindOf(row->Debts(), i, 73));
    row->Debts()->SetModified(false);
}

void PayDebtEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(Item != nullptr, "PayDebtEvaluate");
    // Children are evaluated first because the sums below read their results.
    for (int k = 0; k < Item->GetCount(); ++k) {
        auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(k));
        KVOR_ASSERT(child != nullptr, "PayDebtEvaluate");
        child->Evaluate(FromIndex, ToIndex);
    }
    for (int i = std::max(FromIndex, 1); i <= ToIndex; ++i) {
        Currency sum;
        for (int k = 0; k < Item->GetCount(); ++k)
            sum += KindOf(Item->GetItems(k), i, 0);
        Item->SetSValue(i, sum);
    }
}

KVOR_DEFINE_OBJECT_CLASS(TPayDebtsItem, TSimpleItem)
