/*
 * Ties one row to one partner record and sums the partner's cash flows over its child rows. The
 * link runs both ways, FPartnerDef in the row and MainItem in the record, and is set by Init
 * through Bind for a new or cloned row and by LoadHeadFromStream for a stored one. The record
 * comes from the owning family's partner list, so that list must be filled before rows are loaded.
 */
#include "partners/MainPartnerItems.h"

#include "core/Exceptions.h"
#include "core/StreamFormat.h"

TPartnersList *PartnerListOf(TKvorObject *Family)
{
    TPartnersList *list = nullptr;
    if (Family)
        Family->GetInfo(&list, 655, 0, 0);
    return list;
}

// ---- TMainPartnerItem ---------------------------------------------------------------------------

TMainPartnerItem::~TMainPartnerItem()
{
    // Another row may have been bound to the record since, as Bind overwrites MainItem; its link
    // must then stay.
    if (FPartnerDef && FPartnerDef->MainItem == this)
        FPartnerDef->MainItem = nullptr;
}

void TMainPartnerItem::Bind(TPartnerDef *Def)
{
    FPartnerDef = Def;
    Def->MainItem = this;
    FGroupNo = 0;
    FIdentNo = Def->PartnerId == kCatchAllPartnerId ? qint16(-2) : qint16(Def->PartnerId);
    // The catch-all partner stands after every partner of the directory.
    FOrder = Def->PartnerId == kCatchAllPartnerId ? 0xFFFF : Def->PartnerId;
    // Comes last, once group, identity and order all have their new values.
    KeyChanged();
}

void TMainPartnerItem::Init(void *P)
{
    if (!P)
        return;
    Bind(static_cast<TPartnerDef *>(P));
    SetFlags(2, true);
}

void TMainPartnerItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J == 0)
        J = 170;
    // The balance is kind 150 less kind 170: receipts of 500 and payments of 300 give 200. Kind 0
    // answers the payments, 300.
    if (J == 185) {
        Currency paid;
        GetData(AData, I, 150);
        GetData(paid, I, 170);
        AData -= paid;
        return;
    }
    const bool receipts = J >= 150 && J <= 161;
    const bool payments = J >= 170 && J <= 182;
    if (!receipts && !payments)
        return;
    for (int k = 0; k < GetCount(); ++k) {
        auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
        if (!row)
            continue;
        const qint16 group = row->GetGroupNo();
        // Customer rows (group 12000) are left out of payments and groups from 18000 up out of
        // receipts, so a child's figure is not added on the wrong side.
        if ((payments && group == 12000) || (receipts && group >= 18000))
            continue;
        Currency v;
        row->GetData(v, I, J);
        AData += v;
    }
}

TTypeEcoData TMainPartnerItem::GetDataType(int J, int)
{
    return (J >= 150 && J <= 161) || (J >= 170 && J <= 182) || J == 185 ? dtCost : dtNone;
}

void TMainPartnerItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TKvorItem::LoadHeadFromStream(Stream);
        const qint32 id = ReadInteger(Stream);
        TPartnersList *list = PartnerListOf(Owner());
        TPartnerDef *def = list ? list->FindByIdent(id) : nullptr;
        if (!def)
            throw EDataObjError(
                QStringLiteral("Контрагент с кодом %1 отсутствует в списке контрагентов варианта").arg(id));
        if (def->MainItem && def->MainItem != this)
            throw EDataObjError(QStringLiteral("Контрагент с кодом %1 указан в варианте дважды").arg(id));
        // Linked only after both checks, so a rejected row does not occupy the partner's record.
        FPartnerDef = def;
        def->MainItem = this;
    });
}

void TMainPartnerItem::SaveHeadToStream(TStream &Stream)
{
    TKvorItem::SaveHeadToStream(Stream);
    // A row without a record is stored under the catch-all identity and is looked up as that
    // partner when loaded.
    WriteInteger(Stream, FPartnerDef ? FPartnerDef->PartnerId : kCatchAllPartnerId);
}

void TMainPartnerItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr && FPartnerDef != nullptr, "TMainPartnerItem.CloneItemTo");
    TPartnersList *list = PartnerListOf(Dest->Owner());
    KVOR_ASSERT(list != nullptr, "TMainPartnerItem.CloneItemTo");
    TPartnerDef *def = list->FindByIdent(FPartnerDef->PartnerId);
    if (!def) {
        TPartnerDef copy = *FPartnerDef;
        // The copy must not point at the source's main row, or the partner would look taken in the
        // destination's list. Init then gets the record held by the list, not this local one.
        copy.MainItem = nullptr;
        def = list->GetItem(list->AddCopy(copy));
    }
    Dest->Init(def);
}

// ---- TTotalPartnerItem --------------------------------------------------------------------------

TTotalPartnerItem::TTotalPartnerItem(TKvorHostObject *AOwner) : TMainPartnerItem(AOwner)
{
    InitPartnerDef(FItemDef);
    FItemDef.PartnerId = kSummaryPartnerId;
    for (TPartnerFlag status : {psCustomer, psSupplier, psInvestor, psService, psDebts})
        FItemDef.Flags.Include(status);
    FPartnerDef = &FItemDef;
    FGroupNo = 0;
    FIdentNo = -1;
    KeyChanged();
    SetFlags(kFlagTotal, true);
}

void TTotalPartnerItem::Init(void *)
{
    // P is ignored, as the constructor already set the total's own record. Sorting is off while
    // the comparison function is replaced; switching it on again puts the new order into effect.
    SetSorted(false);
    SetOnCompareFunc(CompareItemOrders);
    SetSorted(true);
}

KVOR_DEFINE_OBJECT_CLASS(TMainPartnerItem, TKvorItem)
KVOR_DEFINE_OBJECT_CLASS(TTotalPartnerItem, TMainPartnerItem)
