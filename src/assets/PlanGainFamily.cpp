/*
 * Keeps a tree of revenue rows, whose buyers hang in a link list of their own, and one derived row
 * of revenue with VAT. Parse comes first: it finds the root and builds the derived row, and until
 * it has run, evaluation, numbering and the data check pass over what is not there. Evaluate then
 * runs the root before the derived row, which reads the root's figures. Buyer links change hands
 * as rows are initialised or deleted.
 */
#include "assets/PlanGainFamily.h"

#include "assets/DefaultPartners.h"
#include "core/Exceptions.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "partners/PartnersFamilies.h"

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TPlanSimpleGainItem, TSimpleGainItem)
KVOR_DEFINE_OBJECT_CLASS(TPlanGainFamily, TTreeFamily)

namespace {

// Reads the same value as GetSValue; a write under this kind reaches a sole buyer even while the
// row is in use, which a write under kind 0 does not.
constexpr int kKindRevenue = 40;
constexpr int kKindVat = 9;

// Revenue with VAT: the root's revenue and its VAT, period by period.
void GainWithNDSEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    // The import is the root (1, 0) named in the record that Parse fills in. Revenue of 1000 with
    // VAT of 200 gives 1200.
    TKvorObject *import = Item->HasImport() ? Item->GetImportItem() : nullptr;
    KVOR_ASSERT(import != nullptr, "GainWithNDSEvaluate");
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t)
        Item->SetSValue(t, ItemData(import, t, 0) + ItemData(import, t, kKindVat));
}

} // namespace

// ---- TPlanSimpleGainItem ------------------------------------------------------------------------------

TPlanSimpleGainItem::TPlanSimpleGainItem(TKvorHostObject *AOwner)
    : TSimpleGainItem(AOwner), FCustomers(std::make_unique<TPartnerLinksObject>(this))
{
}

TPlanSimpleGainItem::~TPlanSimpleGainItem()
{
    // A variant that goes frees the buyer rows with their family.
    if (GetDestroying())
        FCustomers->MarkDestroying();
}

TKvorHostObject *TPlanSimpleGainItem::GetPartnerList(qint16)
{
    return FCustomers.get();
}

Currency TPlanSimpleGainItem::VatValue(int I)
{
    const Currency revenue = GetSValue(I);
    if (revenue.IsZero())
        return Currency();
    const Currency rate = ItemData(SearchObject(kTaxesFamily, 1, 1), 1, 95);
    // The rate is a fraction x 10000 taken as it is stored (2000 stands for 20 %).
    return Currency::FromRaw(RoundHalfEvenToInt64((long double)revenue.Raw() * rate.Raw() / 10000.0L));
}

void TPlanSimpleGainItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case kKindRevenue: AData = GetSValue(I); return;
    case kKindVat: AData = VatValue(I); return;
    default: TSimpleGainItem::GetData(AData, I, J); return;
    }
}

void TPlanSimpleGainItem::SetData(Currency AData, int I, int J)
{
    if (J != kKindRevenue && J != 0) {
        TSimpleGainItem::SetData(AData, I, J);
        return;
    }
    // With no buyer, or with several, there is no single row to mirror the amount to, so only this
    // row changes.
    if ((J == kKindRevenue || !GetInUse()) && FCustomers->GetCount() == 1)
        if (auto *buyer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(0)))
            buyer->SetData(AData, I, 0);
    TSimpleGainItem::SetData(AData, I, 0);
}

void TPlanSimpleGainItem::MoveCustomersTo(TKvorItem *Target)
{
    // Counting down keeps the indexes still to visit valid when SetParent takes a link out of this
    // list.
    for (int i = FCustomers->GetCount() - 1; i >= 0; --i)
        if (auto *buyer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(i)))
            buyer->SetParent(Target);
}

void TPlanSimpleGainItem::MakeDefaultCustomer()
{
    TKvorItem *buyer = MakeDefaultPartner(this, u"TOtherCustomerItem"_s, qint16(kCustomerRowsGroupBase + GetIdentNo()),
                                          kOtherCustomersRowIdent, u"Прочие покупатели"_s, TEcoFlags{efONLYCOST});
    // A row already in use may hold revenue, so its new sole buyer starts with the same figures,
    // period by period.
    if (GetInUse())
        buyer->RunInUpdate([&] {
            for (int t = 1; t <= GetRange(); ++t)
                buyer->SetData(GetSValue(t), t, 0);
        });
    buyer->SetParent(this);
    buyer->Init(nullptr);
}

void TPlanSimpleGainItem::Init(void *P)
{
    TSimpleGainItem::Init(P);
    // Only a leaf needs buyers of its own; a row with children stops here.
    if (GetCount() > 0)
        return;
    if (FCustomers->GetCount() > 0) {
        FCustomers->Init(nullptr);
        return;
    }
    auto *parent = dynamic_cast<TPlanSimpleGainItem *>(FParent);
    // Identifier 0 is the root, which keeps its buyers: a first-level row goes on to a default
    // buyer, while a row below that one takes over its links.
    if (parent && parent->GetIdentNo() != 0 && parent->FCustomers->GetCount() > 0) {
        parent->MoveCustomersTo(this);
        return;
    }
    MakeDefaultCustomer();
}

void TPlanSimpleGainItem::SetDeleted(bool Value)
{
    TSimpleGainItem::SetDeleted(Value);
    auto *parent = dynamic_cast<TPlanSimpleGainItem *>(FParent);
    // Only deletion moves links, and only for a user's row without siblings; clearing the mark
    // does not bring them back.
    if (Value && IsUserItem() && parent && parent->GetCount() == 1)
        MoveCustomersTo(parent);
}

// ---- TPlanGainFamily ----------------------------------------------------------------------------------

TPlanGainFamily::TPlanGainFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kPlanGainFamilyNo;
    FPriority = 30;
}

TPlanGainFamily::~TPlanGainFamily() = default;

void TPlanGainFamily::Parse()
{
    TTreeFamily::Parse();
    RunInUpdate([&] {
        FRoot = dynamic_cast<TOneDataEcoItem *>(TTreeFamily::FindItemWord(1, 0));
        KVOR_ASSERT(FRoot != nullptr, "TPlanGainFamily.Parse");
        if (!FGainNDS) {
            auto row = std::make_unique<TOneDataEcoItem>(this);
            // Out of the item list the row belongs to FGainNDS alone, and the base lookup no
            // longer meets it, hence the special case in FindItemWord. A repeated Parse keeps the
            // row and only binds its evaluation again.
            RemoveItemFromList(row.get());
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            record.ItemGroupNo = 1;
            record.ItemIdentNo = 10;
            record.ItemEcoFlags = TEcoFlags{efTOTAL};
            record.ItemImportGroupNo = 1;
            record.ItemImportIdentNo = 0;
            row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
            FGainNDS = std::move(row);
        }
        FGainNDS->SetOnEvaluate(GainWithNDSEvaluate);
    });
}

void TPlanGainFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    FromIndex = std::max(FromIndex, 1);
    // An end of -1 asks for the starting period alone: 0 and -1 become 1 and 1.
    if (ToIndex == -1)
        ToIndex = FromIndex;
    RunInUpdate([&] {
        if (FRoot)
            FRoot->Evaluate(FromIndex, ToIndex);
        // Must follow the root, whose fresh values it adds up.
        if (FGainNDS)
            FGainNDS->Evaluate(FromIndex, ToIndex);
        SetModified(false);
    });
}

void TPlanGainFamily::Reorder(int &Index)
{
    // A family saved before it was ever linked (a template being written)
    // has no tree to number yet: its rows keep the orders they were made with.
    if (!FRoot)
        return;
    FRoot->Reorder(Index);
}

TKvorItem *TPlanGainFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (AGroupNo == 1 && AIdentNo == 10 && FGainNDS)
        return FGainNDS.get();
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

bool TPlanGainFamily::HasData(int I)
{
    return FRoot && !FRoot->GetSValue(I).IsZero();
}

void FillPlanGainFamilyRoot(TFamily *Family)
{
    auto *gains = dynamic_cast<TPlanGainFamily *>(Family);
    // The base lookup is asked directly, so a family that has its root gets no second one.
    if (!gains || gains->TTreeFamily::FindItemWord(1, 0))
        return;
    auto *root = new TPlanSimpleGainItem(gains);
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemIdentNo = 0;
    record.ItemName = u"Выручка от реализации"_s;
    record.ItemEcoFlags = TEcoFlags{efTOTAL, efNODELETE};
    root->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    // Linking gives the root its catch-all buyer, whose partner row the
    // partners section (linked after the revenue) would make too late: the
    // template holds the section's standard rows.
    if (auto *partners = dynamic_cast<TPartnersFamily *>(gains->SearchObject(kPartnersFamilyNo, 0, 0));
        partners && partners->GetCount() == 0)
        partners->CreateItemsForNewProject();
}
