/*
 * Ties owner rows to the products they depend on and keeps both ends in step. A link lives in its
 * owner's TMasterObject; SetMaster points it at its master, and a TDependentItem then also enters
 * the product's TSlaveObject. Streams carry only the master's family, group and ident, so the
 * pointer has to be found again after loading. Changed figures are marked by period at the
 * product's list, while DoSetModified carries the modified flag between product, links and owner
 * rows. The functions at the end flatten item trees and flag the items that already have a link.
 */
#include "economics/LinkedObjects.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "core/ClassCasts.h"
#include "economics/EcoConsts.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using namespace eco;

KVOR_DEFINE_ABSTRACT_OBJECT_CLASS(TMasterLinksObject, TKvorHostObject)
KVOR_DEFINE_OBJECT_CLASS(TSlaveObject, TMasterLinksObject)
KVOR_DEFINE_OBJECT_CLASS(TMasterObject, TMasterLinksObject)
KVOR_DEFINE_OBJECT_CLASS(TSlaveLinkedObject, TLinkedKvorObject)
KVOR_DEFINE_OBJECT_CLASS(TProductLinkedObject, TSlaveLinkedObject)
KVOR_DEFINE_OBJECT_CLASS(TDependentItem, TSlaveLinkedObject)

namespace {

// The family a link's master is looked for in until a stream, a copy or SetMaster gives another
// one.
qint16 MasterFamilyOf(TKvorObject *Link)
{
    return Link->GetIsFact() ? kFactGainFamily : kPlanProductFamily;
}

// Owner as a row, kept with Owner as its key: the first question for an owner.
[[gnu::noinline]] TKvorItem *RememberRow(TKvorHostObject *Owner, const TKvorHostObject *&Key, TKvorItem *&Row)
{
    // Each thread builds its own cast helper once and uses it again in later calls.
    thread_local TClassCast<TKvorItem> asRow;
    // A null result is kept as well, so an owner that is no row is not cast again at each
    // question.
    Row = asRow(Owner);
    Key = Owner;
    return Row;
}

// Owner as a row (null when it is none), remembered with Owner as its key:
// costing asks for it per period and norm, and an object's class does not
// change while it lives.
inline TKvorItem *RememberedRow(TKvorHostObject *Owner, const TKvorHostObject *&Key, TKvorItem *&Row)
{
    // Key starts as null, so a null owner is answered before the comparison and never counts as a
    // remembered one.
    if (!Owner)
        return nullptr;
    return Owner == Key ? Row : RememberRow(Owner, Key, Row);
}

} // namespace

// ---- the lists -------------------------------------------------------------------------------

void TMasterLinksObject::Reorder(int &Index)
{
    // Index runs on from child to child. Starting from 0, three links get the orders 1, 2 and 3,
    // and the caller has 3 back in Index to go on from.
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i))
            child->Reorder(Index);
}

void TMasterLinksObject::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TKvorHostObject::LoadHeadFromStream(Stream);
        // Streams before version 8 hold the flag at this place. It has to be read even though it
        // matters little, or all that follows would be read from the wrong position.
        if (ReadingFormatVersion() < 8)
            FModified = ReadBoolean(Stream);
    });
}

TSlaveObject::TSlaveObject(TKvorHostObject *AOwner) : TMasterLinksObject(AOwner)
{
    // The links belong to their owners' lists, so this list must not delete them.
    SetShouldDelete(false);
}

TSlaveObject::~TSlaveObject()
{
    // The links stay with their owners: they only forget this list.
    while (GetCount() > 0) {
        // Each turn has to shorten the list, or the loop would not end: SetMaster(nullptr) takes
        // the link out through RemoveFromList, and other entries are taken out directly. This is
        // done in the destructor's body because the leaving link still marks its change in
        // FLinkChanges, which is destroyed only afterwards.
        auto *link = dynamic_cast<TSlaveLinkedObject *>(GetItems(GetCount() - 1));
        if (link && link->GetMaster() == this)
            link->SetMaster(nullptr);
        else
            RemoveFromList(GetItems(GetCount() - 1));
    }
}

QString TSlaveObject::GetName()
{
    if (!FOwner)
        Fail("TSlaveObject.GetName");
    return FOwner->GetName();
}

void TSlaveObject::DoSetModified(bool Value)
{
    // A set flag runs down to the links, and each link hands it up to its own owner list and row:
    // so a change of the product reaches the rows that depend on it. A cleared flag stops here. A
    // link that is cleared clears this list too, which lets the next change pass this check and
    // run down again.
    if (Value == FModified)
        return;
    FModified = Value;
    if (Value)
        SetChildrenModified(true);
}

void TSlaveObject::GetData(Currency &AData, int I, int J)
{
    // Set to zero first, so a list without an owner answers 0.
    AData = Currency();
    if (FOwner)
        FOwner->GetData(AData, I, J);
}

bool TSlaveObject::LinksChangedIn(int From, int To) const
{
    // Both ends count; with To below From nothing is asked and the answer is false.
    for (int p = From; p <= To; ++p)
        if (FLinkChanges.Marked(p))
            return true;
    return false;
}

TSlaveObject::TLinkChanges TSlaveObject::TakeLinkChanges()
{
    // A new set starts with every period marked, so FAll is cleared by hand to get the empty set
    // that takes the place of the current one.
    TLinkChanges none;
    none.FAll = false;
    return std::exchange(FLinkChanges, std::move(none));
}

void TMasterObject::Init(void *P)
{
    // The links lie apart in memory, each with its block of values, and are
    // met here for the first time since they were read: those a few places
    // ahead are fetched while one is linked.
    constexpr int kAhead = 4;
    // Four lines of 64 bytes: the first 256 bytes of the link ahead.
    constexpr int kLines = 4;
    for (int i = 0; i < GetCount(); ++i) {
        // For the last four links this index lies past the end of the list; the loop counts on
        // GetItems answering null there.
        if (const TKvorObject *ahead = GetItems(i + kAhead))
            for (int line = 0; line < kLines; ++line)
                __builtin_prefetch(reinterpret_cast<const char *>(ahead) + line * 64);
        if (TKvorObject *child = GetItems(i))
            child->Init(P);
    }
}

void TMasterObject::DoSetModified(bool Value)
{
    // The directions are opposite to those of TSlaveObject: a set flag goes up to the owner row, a
    // cleared one goes down to the links.
    if (Value == FModified)
        return;
    FModified = Value;
    if (!Value)
        SetChildrenModified(false);
    else if (FOwner)
        FOwner->SetModified(true);
}

void TMasterObject::Delete(int Idx)
{
    TMasterLinksObject::Delete(Idx);
    // The owner's sums have lost a link, so the row is marked to be worked out again.
    SetModified(true);
}

std::vector<Currency> TMasterObject::GetPeriodsData(int From, int To, int J)
{
    // Sized for the periods asked, not for those that exist; the ones outside 1..Range stay 0.
    // With From = -1, To = 3 and a Range of 2 there are five sums, first is 1, last is 2, and at
    // points to sums[2], the place of period 1.
    std::vector<Currency> sums(size_t(std::max(To - From + 1, 0)));
    const int first = std::max(From, 1);
    const int last = std::min(To, GetRange());
    if (first > last)
        return sums;
    Currency *at = sums.data() + (first - From);
    // One period is asked of each link as GetData would.
    if (first == last) {
        GetData(*at, first, J);
        return sums;
    }
    thread_local TClassCast<TDependentItem> asLink;
    for (int i = 0; i < GetCount(); ++i) {
        TKvorObject *child = GetItems(i);
        // The null norm tells the link that no copied norm is at hand. Children of other classes
        // are asked period by period below.
        if (TDependentItem *link = asLink(child))
            link->AddPeriodsData(at, first, last, J, nullptr);
        else if (child)
            for (int t = first; t <= last; ++t) {
                Currency v;
                child->GetData(v, t, J);
                at[t - first] += v;
            }
    }
    return sums;
}

void TMasterObject::Evaluate(int FromIndex, int ToIndex)
{
    // Beyond this check only modified links are evaluated. TDependentItem::Evaluate clears the
    // mark, so a second call finds little left to do.
    if (GetIsFact() || !GetNZPCalculation())
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i); child && child->GetModified())
            child->Evaluate(FromIndex, ToIndex);
}

// ---- the link ----------------------------------------------------------------------------------

TSlaveLinkedObject::TSlaveLinkedObject(TKvorHostObject *AOwner) : TLinkedKvorObject(AOwner)
{
    // Named with its class because a constructor cannot reach a derived override; the derived
    // constructors call their own version after this one.
    TSlaveLinkedObject::ClearMasterRef();
}

TSlaveLinkedObject::~TSlaveLinkedObject()
{
    // Leaves the list so that it keeps no pointer to a destroyed link. The cast reads FMaster,
    // which must therefore still be alive or null; TProductLinkedObject sets it to null in its own
    // destructor for this reason.
    if (auto *list = dynamic_cast<TMasterLinksObject *>(FMaster))
        list->RemoveFromList(this);
}

void TSlaveLinkedObject::ClearMasterRef()
{
    // A 0 stands for no master: TProductLinkedObject::Init does not search when family, group or
    // ident is 0.
    FMasterGroup = 0;
    FMasterFamily = 0;
}

TKvorItem *TSlaveLinkedObject::GetMasterItem()
{
    // Here the master itself is the row. TDependentItem, whose master is a list, answers the
    // list's owner instead.
    return dynamic_cast<TKvorItem *>(FMaster);
}

void TSlaveLinkedObject::SetMaster(TKvorHostObject *Value)
{
    if (Value == FMaster)
        return;
    // The order matters. The link leaves the old list while FMaster still names it, and
    // MasterChanged runs when FMaster is already the new one. With a null Value the three numbers
    // stay 0, so the old master is not searched for again. Joining the new list is not done here
    // but in TDependentItem::SetMaster.
    RunInUpdate([&] {
        if (auto *old = dynamic_cast<TMasterLinksObject *>(FMaster))
            old->RemoveFromList(this);
        if (FMaster) {
            FMasterFamily = 0;
            FMasterGroup = 0;
            FMasterIdent = 0;
        }
        FMaster = Value;
        MasterChanged();
        if (Value) {
            FMasterFamily = Value->GetFamilyNo();
            FMasterGroup = Value->GetGroupNo();
            FMasterIdent = Value->GetIdentNo();
        }
    });
}

TKvorItem *TSlaveLinkedObject::OwnerItem() const
{
    if (!FOwner)
        Fail("TSlaveLinkedObject.OwnerItem");
    // FOwner is the master list; the row is one step further up, the list's own owner.
    return RememberedRow(FOwner->Owner(), FOwnerKey, FOwnerRow);
}

QString TSlaveLinkedObject::GetName()
{
    if (!FMaster)
        Fail("TSlaveLinkedObject.GetName");
    return FMaster->GetName();
}

void TSlaveLinkedObject::DoSetModified(bool Value)
{
    if (Value == FModified)
        return;
    // Set before the flag is passed on, so a call that comes back to this link ends at the check
    // above.
    FModified = Value;
    if (Value) {
        if (FOwner)
            FOwner->SetModified(true);
    } else if (FMaster) {
        FMaster->SetModified(false);
    }
}

void TSlaveLinkedObject::CreateParam(void *P)
{
    auto *r = CreateStructAs<TSimpleItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TSlaveLinkedObject.CreateParam");
    // Only ident and order come from the struct; family and group stay as they were, on a new link
    // as ClearMasterRef left them.
    FMasterIdent = r->MasterIdent;
    FOrder = r->Order;
}

void TSlaveLinkedObject::AskParam(void *P)
{
    auto *r = CreateStructAs<TSimpleItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TSlaveLinkedObject.AskParam");
    // A link has no numbers of its own: GroupNo and IdentNo are those of the owner.
    r->GroupNo = GetGroupNo();
    r->IdentNo = GetIdentNo();
    r->MasterIdent = FMasterIdent;
    r->Order = FOrder;
}

void TSlaveLinkedObject::Reorder(int &Index)
{
    ++Index;
    FOrder = Index;
}

void TSlaveLinkedObject::AssignHead(TKvorObject *Source)
{
    // Copies whom the link refers to, not the pointer: the copy stands in no product's list until
    // it is given a master. A source of another class changes nothing.
    if (auto *src = dynamic_cast<TSlaveLinkedObject *>(Source)) {
        FMasterFamily = src->FMasterFamily;
        FMasterGroup = src->FMasterGroup;
        FMasterIdent = src->FMasterIdent;
    }
}

void TSlaveLinkedObject::LoadHeadFromStream(TStream &Stream)
{
    // The order must match SaveHeadToStream. The numbers are stored as full integers and kept as
    // 16 bits; FMaster is not touched.
    FMasterFamily = qint16(ReadInteger(Stream));
    FMasterGroup = qint16(ReadInteger(Stream));
    FMasterIdent = qint16(ReadInteger(Stream));
}

void TSlaveLinkedObject::SaveHeadToStream(TStream &Stream)
{
    WriteInteger(Stream, FMasterFamily);
    WriteInteger(Stream, FMasterGroup);
    WriteInteger(Stream, FMasterIdent);
}

// ---- product links --------------------------------------------------------------------------

TProductLinkedObject::TProductLinkedObject(TKvorHostObject *AOwner) : TSlaveLinkedObject(AOwner)
{
    TProductLinkedObject::ClearMasterRef();
}

void TProductLinkedObject::ClearMasterRef()
{
    FMasterFamily = MasterFamilyOf(this);
    FMasterGroup = 1;
    // Clearing the reference also drops all shares and totals. Period 0 has a place too, so a
    // Range of 12 makes 26 values, and period 3 has its share at 6 and its total at 7. A negative
    // Range counts as 0.
    FData.assign(size_t(std::max(0, GetRange()) + 1) * 2, 0.0);
}

void TProductLinkedObject::Init(void *)
{
    // A product that is gone must be forgotten first, or the check below would take the stale
    // pointer for a master already found.
    ForgetGoneProduct();
    if (FMaster || FMasterFamily == 0 || FMasterGroup == 0 || FMasterIdent == 0)
        return;
    FMaster = dynamic_cast<TKvorHostObject *>(SearchObject(FMasterFamily, FMasterGroup, FMasterIdent));
    // Must follow each change of FMaster: with an empty reference the next ForgetGoneProduct would
    // take the product for deleted and drop the pointer.
    FProduct.Reset(FMaster);
}

QString TProductLinkedObject::GetName()
{
    ForgetGoneProduct();
    return FMaster ? TSlaveLinkedObject::GetName() : QString();
}

TKvorItem *TProductLinkedObject::GetMasterItem()
{
    ForgetGoneProduct();
    return TSlaveLinkedObject::GetMasterItem();
}

void TProductLinkedObject::SetMaster(TKvorHostObject *Value)
{
    // The base class compares Value with FMaster and casts the old master. With a stale pointer
    // the cast would read freed memory, and a new row lying at the old address would pass for the
    // present master.
    ForgetGoneProduct();
    TSlaveLinkedObject::SetMaster(Value);
}

void TProductLinkedObject::DoSetModified(bool Value)
{
    // Clearing the flag calls the master, which must not be a deleted product.
    ForgetGoneProduct();
    TSlaveLinkedObject::DoSetModified(Value);
}

void TProductLinkedObject::GetValue(void *AValue, int I, int J)
{
    *static_cast<double *>(AValue) = J == kKindShare ? Share(I) : J == kKindShareTotal ? Total(I) : 0.0;
}

void TProductLinkedObject::SetValue(const void *AValue, int I, int J)
{
    // Other kinds are ignored, and SetSlot drops periods outside the block. Unlike
    // TDependentItem::SetValue, this does not set the modified flag.
    if (J == kKindShare || J == kKindShareTotal)
        SetSlot(I, J == kKindShare ? 0 : 1, *static_cast<const double *>(AValue));
}

// ---- dependent rows -----------------------------------------------------------------------------

TDependentItem::TDependentItem(TKvorHostObject *AOwner, int ADataCount) : TSlaveLinkedObject(AOwner)
{
    TDependentItem::ClearMasterRef();
    // Fixes the row length for the link's life. No figures are made yet; until the block exists
    // each one reads as 0.
    FColumns = std::max(0, GetRange());
    // At least one row, and no more than a quint16 can count: 0 becomes 1 and 70000 becomes 65535.
    FRows = quint16(std::clamp(ADataCount, 1, 0xFFFF));
}

TDependentItem::~TDependentItem()
{
    // Costing and the product's list are told while FChangeList still stands; the base destructor
    // takes the link out of the list afterwards.
    NormsWritten();
    MarkChanged(-1);
    ReleaseFigures();
}

void TDependentItem::ClearMasterRef()
{
    // Only the reference is reset; unlike in TProductLinkedObject, the figures stay.
    FMasterFamily = MasterFamilyOf(this);
    FMasterGroup = 1;
    FParentIdentNo = -1;
}

void TDependentItem::MasterChanged()
{
    // The remembered row belongs to the old master's owner. Were the key kept, a new owner created
    // at the same address would be answered with the old row.
    FMasterKey = nullptr;
    FMasterRow = nullptr;
    // The list it leaves and the one it joins both change.
    NormsWritten();
    MarkChanged(-1);
    thread_local TClassCast<TSlaveObject> asChangeList;
    // The call before this line marks the list being left, the one after it the list being joined,
    // so neither can be moved across. FChangeList is null when the master is no TSlaveObject, and
    // then nothing is marked.
    FChangeList = asChangeList(FMaster);
    MarkChanged(-1);
}

TKvorItem *TDependentItem::LookUpMasterItem(TKvorHostObject *Owner)
{
    return RememberedRow(Owner, FMasterKey, FMasterRow);
}

void TDependentItem::SetMaster(TKvorHostObject *Value)
{
    // The base class makes the same check, but its return would not stop the Add below, which
    // would then run again for a link already in the list.
    if (Value == FMaster)
        return;
    TSlaveLinkedObject::SetMaster(Value);
    // Added only after the base class has taken the link out of its old list and set FMaster, so
    // the new list receives a link that already names it.
    if (Value)
        Value->Add(this);
}

void TDependentItem::Evaluate(int FromIndex, int ToIndex)
{
    TSlaveLinkedObject::Evaluate(FromIndex, ToIndex);
    SetModified(false);
}

// Reads the first row's figure in the sense that J and GetInTotal ask for. Take a stored 6 and a
// product volume of 3. A norm kind gives 6, but under meFOREACH 6 / 3 = 2. Any other kind except 0
// gives 6, but under meFORUNIT 6 * 3 = 18. Kind 0 is the figure as stored.
double TDependentItem::GetValue(int I, int J)
{
    if (I < 1 || I > FColumns)
        return 0.0;
    const double v = FData ? FData[size_t(I - 1)] : 0.0;
    // Asked only in the branches that need the volume, so a link without a master row can still
    // give its stored figures and fails only where the volume counts.
    const auto masterNat = [&] {
        TKvorItem *master = GetMasterItem();
        if (!master)
            Fail("TDependentItem.GetData");
        Currency n;
        master->GetData(n, I, kKindN);
        return n.ToDouble();
    };
    if (J == kKindNormPerUnit || J == kKindNormPerUnit2 || (J == kKindNormByNat && !GetIsNormByCost())) {
        if (GetInTotal() != meFOREACH)
            return v;
        const double n = masterNat();
        // Without volume there is no norm per unit; 0 is answered instead of dividing by zero.
        return n == 0 ? 0.0 : v / n;
    }
    // Reached only when the norm is by cost, as the other case was answered above.
    if (J == kKindNormByNat)
        return 0.0;
    if (J == 0 || GetInTotal() != meFORUNIT)
        return v;
    // A norm per unit: the total is the norm times the product's volume.
    return v * masterNat();
}

void TDependentItem::SetValue(double AValue, int I, int J)
{
    // Only kind 0 can be written. Writing the value already held returns here and so does not mark
    // the link as modified.
    if (J != 0 || I < 1 || I > FColumns || RowValue(0, I) == AValue)
        return;
    StoreRowValue(0, I, AValue);
    // The changed period has already been marked at the product's list by StoreRowValue, whether
    // or not the flag is set here.
    if (!GetInUse())
        SetModified(true);
}

void TDependentItem::GetValue(void *AValue, int I, int J)
{
    *static_cast<double *>(AValue) = GetValue(I, J);
}

void TDependentItem::SetValue(const void *AValue, int I, int J)
{
    SetValue(*static_cast<const double *>(AValue), I, J);
}

void TDependentItem::GetData(Currency &AData, int I, int J)
{
    const double v = GetValue(I, J);
    // Currency cannot hold infinity or NaN, so such a figure counts as 0.
    AData = std::isfinite(v) ? Currency::FromDouble(v) : Currency();
}

void TDependentItem::AddPeriodsData(Currency *Sums, int From, int To, int J, const double *)
{
    // Each period is converted to Currency before it is added, so the sums equal those of separate
    // GetData calls. The norm handed in is not used here.
    for (int t = From; t <= To; ++t) {
        Currency v;
        GetData(v, t, J);
        Sums[t - From] += v;
    }
}

void TDependentItem::SetData(Currency, int, int)
{
    DataNotImplemented("SetData");
}

void TDependentItem::ClearFields()
{
    // Without a block each figure already reads as 0, so none is made. The fill bypasses
    // StoreFigure, hence the explicit notices after it.
    if (FData)
        std::fill_n(FData, FigureCount(), 0.0);
    NormsWritten();
    MarkChanged(-1);
}

void TDependentItem::AssignData(void *P)
{
    auto *r = P ? CreateStructAs<TNormDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    KVOR_ASSERT(r != nullptr, "TDependentItem.AssignData");
    const int period = IndexOfDate(r->Date);
    // A date outside the range is passed over quietly here, while AskData asserts on it because it
    // would have no value to return.
    if (period >= 1 && period <= GetRange())
        SetValue(r->Value, period, 0);
}

void TDependentItem::AskData(void *P)
{
    auto *r = P ? CreateStructAs<TNormDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    KVOR_ASSERT(r != nullptr, "TDependentItem.AskData");
    const int period = IndexOfDate(r->Date);
    KVOR_ASSERT(period >= 1 && period <= GetRange(), "TDependentItem.AskData");
    r->Value = GetValue(period, 0);
}

quint16 TDependentItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code != kInfoCurrencyValue)
        return TSlaveLinkedObject::GetInfo(Dst, Code, I, J);
    long double sum = 0;
    const int step = GetLookUpStep();
    // The value covers the last step periods up to I. With a step of 3, I = 5 sums periods 3 to 5,
    // and I = 2 starts at 1 instead of 0.
    for (int t = step == 1 ? I : std::max(1, I - step + 1); t <= I; ++t)
        sum += (long double)GetValue(t, J) * GetCurrencyFactor(t);
    // The caller receives the raw 64-bit integer of the Currency, converted once from the whole
    // sum.
    Dst.Ref<qint64>("TDependentItem.GetInfo") = std::isfinite(sum) ? Currency::FromLongDouble(sum).Raw() : 0;
    return Code;
}

Currency TDependentItem::GetIntegralValue(int Idx, int T1, int T2)
{
    T1 = std::max(T1, 1);
    T2 = std::min(T2, GetRange());
    Currency sum;
    // Each period is converted to Currency on its own before adding, unlike in GetInfo, and a
    // period that is not finite is left out while the others still count.
    for (int t = T1; t <= T2; ++t)
        if (const double v = GetValue(t, Idx); v != 0 && std::isfinite(v))
            sum += Currency::FromLongDouble((long double)v * GetCurrencyFactor(t));
    return sum;
}

Currency TDependentItem::GetSumValue(int Idx, int T1, int T2)
{
    T1 = std::max(T1, 1);
    T2 = std::min(T2, GetRange());
    long double sum = 0;
    for (int t = T1; t <= T2; ++t)
        sum += GetValue(t, Idx);
    // No currency factor is applied here. One period that is not finite spoils the whole sum,
    // which is then answered as 0.
    return std::isfinite(sum) ? Currency::FromLongDouble(sum) : Currency();
}

Currency TDependentItem::GetIntegralPriceValue(int IdxNat, int IdxCost, int T1, int T2)
{
    // The price is weighted by quantity. With a currency factor of 1, costs of 300 and 500 for
    // quantities of 10 and 30 give 800 / 40 = 20, not the mean of the two prices. A zero quantity
    // gives 0.
    const Currency n = GetSumValue(IdxNat, T1, T2);
    return n.IsZero() ? Currency() : GetIntegralValue(IdxCost, T1, T2) / n;
}

void TDependentItem::LoadHeadFromStream(TStream &Stream)
{
    TSlaveLinkedObject::LoadHeadFromStream(Stream);
    if (!GetIsCreateNewProject()) {
        const qint32 version = ReadingFormatVersion();
        const int range = std::max(0, GetRange());
        // Before version 25 only the first row is stored. With a Range of 12 and a GetDataCount of
        // 3, a newer stream holds 36 values (288 bytes), an older one 12 (96 bytes).
        const qint64 values = qint64(range) * (version >= 25 ? GetDataCount() : 1);
        // The block's length follows from the variant's range: a stream that
        // holds fewer bytes is damaged, and nothing is read past its end.
        if (values * 8 > Stream.Remaining())
            TStream::RaiseReadError();
        // The values that fit the row go straight into it, past the caches
        // (a variant's norms are far more than the caches hold, and the next
        // evaluation reads them long after), those past it are passed over.
        const qint64 held = qint64(FigureCount());
        const qint64 kept = std::min(values, held);
        if (!FData && held > 0) {
            // Made for the figures read: only those the file does not hold
            // are set to 0.
            HoldFigures(false);
            std::fill_n(FData + kept, held - kept, 0.0);
        }
        double *data = FData;
        Stream.ReadBufferPastCaches(data, kept * 8);
        // The stream must end up behind the whole block, or the next object would be read from the
        // middle of it.
        if (values > kept)
            Stream.Skip((values - kept) * 8);
        // Before version 22 the figures are integers of ten-thousandths: 125000 becomes 12.5.
        // Later ones are doubles stored low byte first, which a little-endian machine can use as
        // read, so the loop is then skipped.
        if (version < 22 || Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            for (qint64 k = 0; k < kept; ++k) {
                const quint64 bits = qFromLittleEndian<quint64>(data + k);
                if (version < 22)
                    data[k] = double(qint64(bits)) / 10000.0;
                else
                    std::memcpy(data + k, &bits, 8);
            }
    }
    // The block was filled without StoreFigure, so costing and the product's list have to be told
    // here.
    NormsWritten();
    MarkChanged(-1);
    // Whatever family the stream names, a fact link looks for its master in the gain family.
    if (GetIsFact())
        FMasterFamily = kFactGainFamily;
}

void TDependentItem::SaveHeadToStream(TStream &Stream)
{
    TSlaveLinkedObject::SaveHeadToStream(Stream);
    if (GetIsCreateNewProject() || FigureCount() == 0)
        return;
    // The count comes from the range and not from the block, because loading works out the length
    // in the same way. Figures that are not held are written as 0, so a link that was never given
    // one still fills its place.
    const size_t values = size_t(std::max(0, GetRange())) * size_t(GetDataCount());
    const size_t held = FiguresHeld();
    for (size_t k = 0; k < values; ++k) {
        const double v = k < held ? FData[k] : 0.0;
        quint64 bits = 0;
        std::memcpy(&bits, &v, 8);
        unsigned char b[8];
        qToLittleEndian(bits, b);
        Stream.WriteBuffer(b, 8);
    }
}

// ---- item lists ------------------------------------------------------------------------------------

TSlaveLinkedObject *FindSlaveLinkedObject(TKvorItem *Item, TKvorHostObject *Links)
{
    if (!Links || !Item)
        return nullptr;
    for (int i = 0; i < Links->GetCount(); ++i)
        if (auto *link = dynamic_cast<TSlaveLinkedObject *>(Links->GetItems(i)))
            if (link->GetMasterIdent() == Item->GetIdentNo())
                return link;
    return nullptr;
}

namespace {

void Walk(TKvorItem *Item, TKvorHostObject *Links, std::vector<TItemsListEntry> &List, const TItemsFilter &Filter,
          bool LeavesOnly)
{
    // A child that is no TKvorItem arrives here as null from the cast below and fails.
    if (!Item)
        Fail("_MakeItemsList");
    bool accept = true;
    if (Filter)
        Filter(Item, accept);
    // A rejected item takes its whole subtree with it: its children are not offered to the filter.
    if (!accept)
        return;
    // A leaf is an item without any children, whatever the filter would say about them. Adding
    // before going down puts a parent ahead of its children.
    if (!LeavesOnly || Item->GetCount() == 0)
        List.push_back({Item, FindSlaveLinkedObject(Item, Links) != nullptr});
    for (int i = 0; i < Item->GetCount(); ++i)
        Walk(dynamic_cast<TKvorItem *>(Item->GetItems(i)), Links, List, Filter, LeavesOnly);
}

void MakeList(TKvorHostObject *Host, TKvorHostObject *Links, std::vector<TItemsListEntry> *List,
              const TItemsFilter &Filter, bool LeavesOnly)
{
    // Without a host or a list nothing happens; the entries are otherwise appended, and what List
    // already holds stays.
    if (!List || !Host)
        return;
    const bool family = dynamic_cast<TFamily *>(Host) != nullptr;
    for (int i = 0; i < Host->GetCount(); ++i) {
        auto *item = dynamic_cast<TKvorItem *>(Host->GetItems(i));
        // A family lists every item flat: its tree starts at the items without parent.
        if (family && item && item->GetParent())
            continue;
        Walk(item, Links, *List, Filter, LeavesOnly);
    }
}

} // namespace

void MakeItemsListEx(TKvorHostObject *Host, TKvorHostObject *Links, std::vector<TItemsListEntry> *List,
                     const TItemsFilter &Filter)
{
    MakeList(Host, Links, List, Filter, false);
}

void MakeItemsList(TKvorHostObject *Host, TKvorHostObject *Links, std::vector<TItemsListEntry> *List)
{
    // The empty filter accepts each item, so the walk reaches every leaf below Host.
    MakeList(Host, Links, List, {}, true);
}
