/*
 * Implements revenue rows: their head data, units of measure, links from dependent rows and
 * remembered bases for sharing out indirect costs. Heads pass between rows as product records, so
 * AskParam on one row and CreateParam on another together make a clone, after which the values are
 * copied by date. Links live in a product's slave list, which exists only once a descendant has
 * created it. For allocation, a pass first resets a period through the whole subtree; bases are
 * then computed on demand and kept in the row's records until the next reset.
 */
#include "economics/GainItems.h"

#include "core/ClassCasts.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "shell/UnitLists.h"
#include "economics/EcoConsts.h"

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TGainItem, TCustomEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TNewGainItem, TGainItem)
KVOR_DEFINE_OBJECT_CLASS(TSimpleGainItem, TOneDataEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TFactSimpleGainItem, TSimpleGainItem)

namespace {

TProductItemCreateStruct *ProductRecord(void *P)
{
    // A null result means the caller passed some other kind of record; the create and ask methods
    // then fall back to their base class.
    return CreateStructAs<TProductItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
}

// The fields of a product record that every revenue row takes and gives.
void TakeProductRecord(TCustomEcoItem *Row, const TProductItemCreateStruct &R)
{
    // Options, ItemNDSRate, product identifier and unit are left to the callers, because simple
    // revenue rows keep only the identifier.
    Row->SetGroupNo(R.ItemGroupNo);
    Row->SetIdentNo(R.ItemIdentNo);
    Row->SetName(R.ItemName);
    Row->SetEcoFlags(R.ItemFlags);
    Row->SetParentGroupNo(R.ItemParentGroupNo);
    Row->SetParentIdentNo(R.ItemParentIdentNo);
    Row->SetOrder(R.ItemOrder);
    Row->SetCharCode(R.ItemProductCode);
}

void GiveProductRecord(TCustomEcoItem *Row, TProductItemCreateStruct &R)
{
    R.ItemGroupNo = Row->GetGroupNo();
    R.ItemIdentNo = Row->GetIdentNo();
    R.ItemName = Row->GetName();
    R.ItemFlags = Row->GetEcoFlags();
    R.ItemParentGroupNo = Row->GetParentGroupNo();
    R.ItemParentIdentNo = Row->GetParentIdentNo();
    R.ItemOrder = Row->GetOrder();
    R.ItemProductCode = Row->GetCharCode();
}

// A child of a product group, as the indirect costs walk them in every period.
TNewGainItem *GainChildAt(TKvorHostObject *Group, int I)
{
    thread_local TClassCast<TNewGainItem> asGain;
    // A child of another class is expected to come back as null, which each caller turns into a
    // failure.
    return asGain(Group->GetItems(I));
}

} // namespace

void CloneEcoValues(TKvorItem *Source, TKvorItem *Dest)
{
    const int range = Source->GetRange();
    const int destRange = Dest->GetRange();
    // Periods count from 1 and are matched by date. With monthly periods, a January to March
    // source and a February to May destination fill destination periods 1 and 2 from source
    // periods 2 and 3; periods 3 and 4 keep what they had.
    for (int p = 1; p <= destRange; ++p) {
        const TDateTime date = Dest->GetDate(p);
        const int a = Source->IndexOfDate(date);
        if (a >= 1 && a <= range)
            Source->ImproveData(Dest, date);
    }
}

// ---- TGainItem ------------------------------------------------------------------------------

TGainItem::~TGainItem()
{
    // A row freed on its own (the user deleted it) takes the links other
    // rows hold to it along: a norm or a share of a row that is gone would
    // stay in their lists, and every later evaluation would meet it.
    if (FSlaveList && FOwner && !FOwner->GetDestroying() && !GetLoading())
        FreeLinksOf(FSlaveList.get());
}

void FreeLinksOf(TKvorHostObject *List)
{
    // A freed link leaves its owner's list too.
    while (List->GetCount() > 0) {
        TKvorObject *link = List->GetItems(List->GetCount() - 1);
        // The link leaves this list before it is deleted, so the list never names a freed object,
        // and the count is read again on each pass.
        List->RemoveFromList(link);
        delete link;
    }
}

void TGainItem::CreateSlaveList()
{
    // A second call keeps the existing list and its links. Without a list, AddSlaveObject and
    // MoveSlaveObjects do nothing.
    if (!FSlaveList)
        FSlaveList = std::make_unique<TSlaveObject>(this);
}

void TGainItem::SetUnitCode(int Value)
{
    if (Value == FUnitCode)
        return;
    FUnitCode = qint16(Value);
    // A row not yet placed under a parent only stores the unit; marking it changed and telling the
    // base class wait until it belongs to a tree.
    if (FParent) {
        SetDirty(true);
        TCustomEcoItem::SetUnitCode(Value);
    }
}

void TGainItem::GetData(Currency &AData, int I, int J)
{
    // GetNDSValue is virtual and gives zero here, so a descendant that keeps such values supplies
    // them by overriding it.
    if (J == kKindVAT) {
        AData = GetNDSValue(I);
        return;
    }
    TCustomEcoItem::GetData(AData, I, J);
}

int AllowedChangingUnit(TKvorItem *Row, int OwnUnit)
{
    // The order of the tests matters: a childless row is free even when flagged as a total, and a
    // group with its own unit is answered without looking at its children.
    if (Row->GetCount() == 0)
        return 0;
    if (Row->EcoFlagSet(efTOTAL))
        return -1;
    if (OwnUnit > 0)
        return 0;
    auto *first = dynamic_cast<TKvorItem *>(Row->GetItems(0));
    const int u = first ? first->GetUnitCode() : -1;
    for (int i = 0; i < Row->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
        // Children with units 7 and 7 give 7, while 7 and 9 give -1. Children without a unit agree
        // only if each is itself free to change, which carries the question down nested groups;
        // the answer is then 0.
        if (!child || child->GetUnitCode() != u || (u == -1 && child->GetAllowedChangingUnit() != 0))
            return -1;
    }
    return u == -1 ? 0 : u;
}

int TGainItem::GetAllowedChangingUnit()
{
    return AllowedChangingUnit(this, FUnitCode);
}

bool TGainItem::CanNatSum()
{
    if (EcoFlagSet(efHASNATDATA))
        return true;
    // A row with its own unit, unless it is a total, can be summed whatever its children hold.
    if (!EcoFlagSet(efTOTAL) && FUnitCode > 0)
        return true;
    if (GetCount() == 0)
        return false;
    auto *first = dynamic_cast<TKvorItem *>(GetItems(0));
    // A total has no unit of its own to compare with, so its first child's serves: children in
    // units 5 and 5 that all have efHASNATDATA can be summed, 5 and 6 cannot.
    const int u = EcoFlagSet(efTOTAL) ? (first ? first->GetUnitCode() : -1) : FUnitCode;
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!child || child->GetUnitCode() != u || !child->EcoFlagSet(efHASNATDATA))
            return false;
    }
    return true;
}

void TGainItem::Insert(int Idx, TKvorObject *AItem)
{
    TCustomEcoItem::Insert(Idx, AItem);
    auto *child = dynamic_cast<TKvorItem *>(AItem);
    if (GetInUse() || !child)
        return;
    // Insertion can only withdraw efHASNATDATA, never grant it: one child without natural data
    // spoils the sum of the whole group.
    if (!child->EcoFlagSet(efHASNATDATA))
        SetEcoFlags(TEcoFlags{efHASNATDATA}, false);
    if (EcoFlagSet(efTOTAL)) {
        if (!EcoFlagSet(efHASNATDATA))
            return;
        // The base Insert has already run, so the new child is normally met here too; it equals
        // itself and does no harm.
        for (int i = 0; i < GetCount(); ++i)
            if (auto *other = dynamic_cast<TKvorItem *>(GetItems(i)); other && other->GetUnitCode() != child->GetUnitCode()) {
                SetEcoFlags(TEcoFlags{efHASNATDATA}, false);
                return;
            }
        return;
    }
    // A group in unit 5 that receives a child in unit 6 loses both the flag and its own unit. The
    // field is set directly, bypassing SetUnitCode and its change mark.
    if (child->GetUnitCode() != FUnitCode) {
        SetEcoFlags(TEcoFlags{efHASNATDATA}, false);
        FUnitCode = -1;
    }
}

void TGainItem::AddSlaveObject(TSlaveLinkedObject *SlaveItem)
{
    if (FSlaveList && SlaveItem)
        SlaveItem->SetMaster(FSlaveList.get());
}

// A link read from a file finds the product it depends on and joins its list.
void TDependentItem::Init(void *P)
{
    // The search runs only when no master is passed and all three stored identifiers are set. A
    // product that cannot be found then raises, so a link does not stay silently detached.
    if (!P && FMasterFamily != 0 && FMasterGroup != 0 && FMasterIdent != 0) {
        thread_local TClassCast<TGainItem> asProduct;
        TGainItem *product = asProduct(SearchObject(FMasterFamily, FMasterGroup, FMasterIdent));
        if (!product)
            Fail("TDependentItem.Init");
        product->AddSlaveObject(this);
    }
    // Climbs from the owning row to the nearest one flagged efSUBSUBTOTAL, or to the topmost row
    // if none is, and keeps its ident; -1 remains when there is no owner.
    FParentIdentNo = -1;
    for (TKvorItem *row = FOwner ? OwnerItem() : nullptr; row; row = row->GetParent())
        if (row->EcoFlagSet(efSUBSUBTOTAL) || !row->GetParent()) {
            FParentIdentNo = row->GetIdentNo();
            break;
        }
}

void TGainItem::MoveSlaveObjects(TGainItem *Dest)
{
    if (!Dest)
        Fail("TGainItem.MoveSlaveObjects");
    if (!FSlaveList)
        return;
    // Runs backwards because a link given a new master may leave this list, which would shift the
    // items after it.
    for (int i = FSlaveList->GetCount() - 1; i >= 0; --i) {
        auto *link = dynamic_cast<TSlaveLinkedObject *>(FSlaveList->GetItems(i));
        if (!link)
            Fail("TGainItem.MoveSlaveObjects");
        Dest->AddSlaveObject(link);
    }
}

void TGainItem::AssignHead(TKvorObject *Source)
{
    auto *src = dynamic_cast<TGainItem *>(Source);
    if (!src)
        Fail("TGainItem.AssignHead");
    RunInUpdate([&] {
        TCustomEcoItem::AssignHead(Source);
        // The links in FSlaveList are not copied; they stay with the source row.
        FProductId = src->FProductId;
        FUnitCode = src->FUnitCode;
    });
}

void TGainItem::CreateParam(void *P)
{
    if (!P)
        Fail("TGainItem.CreateParam");
    TProductItemCreateStruct *r = ProductRecord(P);
    if (!r) {
        TCustomEcoItem::CreateParam(P);
        FProductId = -1;
        FUnitCode = -1;
        return;
    }
    TakeProductRecord(this, *r);
    // Options and ItemNDSRate go through virtual setters that do nothing in this class, so they
    // are kept only by descendants that override them.
    SetOptions(r->ItemOptions);
    SetNDSRate(r->ItemNDSRate);
    FProductId = r->ItemProductId;
    SetUnitCode(r->ItemUnitCode);
}

void TGainItem::AskParam(void *P)
{
    if (!P)
        Fail("TGainItem.AskParam");
    TProductItemCreateStruct *r = ProductRecord(P);
    if (!r) {
        TCustomEcoItem::AskParam(P);
        return;
    }
    GiveProductRecord(this, *r);
    r->ItemOptions = GetOptions();
    r->ItemNDSRate = GetNDSRate();
    r->ItemProductId = FProductId;
    r->ItemUnitCode = FUnitCode;
}

void TGainItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TGainItem.CloneItemTo");
    // Passing the head through a record instead of AssignHead lets Dest be a row of another class.
    // The head goes first, then the values.
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    CloneEcoValues(this, Dest);
}

void TGainItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TCustomEcoItem::LoadHeadFromStream(Stream);
        // Defaults come first because a total, or a file older than version 8, has no unit to
        // read. The product identifier is not read at all, so it is -1 after loading.
        FProductId = -1;
        FUnitCode = -1;
        if (EcoFlagSet(efTOTAL))
            return;
        const qint32 version = ReadingFormatVersion();
        if (version < 8)
            return;
        // Versions 8 to 10 hold the char code before the unit, and it must be consumed to reach
        // the unit: version 9 reads a string and an integer, version 11 just the integer.
        if (version <= 10)
            SetCharCode(ReadString(Stream));
        FUnitCode = UnitIdOfStoredId(ReadInteger(Stream));
    });
}

void TGainItem::SaveHeadToStream(TStream &Stream)
{
    TCustomEcoItem::SaveHeadToStream(Stream);
    // Totals write no unit, matching the early return in LoadHeadFromStream; the two conditions
    // must change together.
    if (!EcoFlagSet(efTOTAL))
        WriteInteger(Stream, FUnitCode);
}

// ---- TNewGainItem --------------------------------------------------------------------------------

TNewGainItem::TNewGainItem(TKvorHostObject *AOwner, int AFieldsCount) : TGainItem(AOwner, AFieldsCount)
{
    // Periods count from 1, so one extra column makes the index usable directly: 12 periods need
    // columns 0 to 12. A negative range still gives one column.
    FCalcData.Resize(std::max(0, GetRange()) + 1);
}

TIndirectCostsRecord *TNewGainItem::Record(TIndirectCostsMetod AMetod, int I)
{
    return FCalcData.Record(AMetod, I);
}

const TIndirectCostsRecord &TNewGainItem::CalcData(TIndirectCostsMetod AMetod, int I) const
{
    return FCalcData.At(AMetod, I);
}

void TNewGainItem::GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value)
{
    // Reads one column of this row for the period, so descendants that answer GetData differently
    // change the bases too.
    const auto kind = [&](int J) {
        Currency v;
        GetData(v, I, J);
        return v;
    };
    switch (AMetod) {
    case icmMATRES: Value = kind(kKindMatresDirect); break;
    case icmSALARY: Value = kind(kKindSalaryDirect); break;
    case icmALLDIRECT: Value = kind(kKindAllDirect); break;
    case icmGAIN: Value = GetSValue(I); break;
    case icmPRICE: Value = kind(kKindQuantity) * GetCValue(I); break;
    case icmCOUNT: Value = kind(kKindQuantity); break;
    // Value is left as the caller set it.
    case icmNONE: break;
    }
}

Currency TNewGainItem::GetIndirectBase(TIndirectCostsMetod AMetod, int I)
{
    TIndirectCostsRecord *r = Record(AMetod, I);
    Currency value;
    // A tag equal to the method means the base is already computed, so later changes to the row
    // are not seen until a reset clears the tag. Outside the stored periods there is no record,
    // and the base is worked out on every call.
    if (r && r->Tag == quint8(AMetod) && AMetod != icmNONE)
        return r->Base;
    GetAllocationBase(AMetod, I, value);
    if (r) {
        r->Base = value;
        r->Tag = quint8(AMetod);
    }
    return value;
}

void TNewGainItem::SetIndirectCostsData(TIndirectCostsMetod AMetod, int I, double Rate, Currency Base)
{
    // With a real method only this row's record is filled, and an index outside the stored periods
    // is ignored.
    if (AMetod != icmNONE) {
        if (TIndirectCostsRecord *r = Record(AMetod, I)) {
            r->Tag = quint8(AMetod);
            r->Base = Base;
            r->Rate = Rate;
        }
        return;
    }
    // Reset keeps the old base but clears the tag, so GetIndirectBase computes it afresh. Rate and
    // Base are merely handed down in this mode and stored nowhere.
    FCalcData.Reset(I);
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = GainChildAt(this, i);
        if (!child)
            Fail("TNewGainItem.SetIndirectCostsData");
        child->SetIndirectCostsData(icmNONE, I, Rate, Base);
    }
}

void TNewGainItem::SetIndirectExtraBase(TIndirectCostsMetod AMetod, int I, Currency Value)
{
    // The tag is left alone, so setting the extra base does not make the record count as
    // calculated.
    if (TIndirectCostsRecord *r = Record(AMetod, I))
        r->ExtraBase = Value;
}

void TNewGainItem::CalcIndirectRate(int FromIndex, int ToIndex)
{
    // This class computes no rate itself; it only passes the range down, and descendants do the
    // work in their overrides.
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = GainChildAt(this, i);
        if (!child)
            Fail("TNewGainItem.CalcIndirectRate");
        child->CalcIndirectRate(FromIndex, ToIndex);
    }
}

void TNewGainItem::CalcIndirectRate(TIndirectCostsMetod AMetod, int I)
{
    // A childless row returns without marking its record, while a group marks its own only after
    // every child has been handled.
    if (GetCount() == 0)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = GainChildAt(this, i);
        if (!child)
            Fail("TNewGainItem.CalcIndirectRate");
        child->CalcIndirectRate(AMetod, I);
    }
    if (TIndirectCostsRecord *r = Record(AMetod, I))
        r->Tag = quint8(AMetod);
}

quint16 TNewGainItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == kInfoIndirectBase) {
        // J carries the method here, and a value outside the method range is treated as icmNONE.
        // The answer is the raw 64-bit currency value, and asking may fill the row's record as a
        // side effect.
        const auto method = J >= 0 && J < kIndirectMethodCount ? TIndirectCostsMetod(J) : icmNONE;
        Dst.Ref<qint64>("TNewGainItem.GetInfo") = GetIndirectBase(method, I).Raw();
        return Code;
    }
    return TGainItem::GetInfo(Dst, Code, I, J);
}

// ---- simple revenue rows -------------------------------------------------------------------------

void TSimpleGainItem::Init(void *)
{
    // The choice follows the child count at the time of the call: a group sums its children, a
    // leaf has no evaluator and keeps its entered sum.
    SetOnEvaluate(GetCount() > 0 ? TEvaluateProc(EcoSumEvaluate) : TEvaluateProc());
}

void TSimpleGainItem::AssignHead(TKvorObject *Source)
{
    auto *src = dynamic_cast<TSimpleGainItem *>(Source);
    if (!src)
        Fail("TSimpleGainItem.AssignHead");
    RunInUpdate([&] {
        TOneDataEcoItem::AssignHead(Source);
        FProductId = src->FProductId;
    });
}

void TSimpleGainItem::CreateParam(void *P)
{
    if (!P)
        Fail("TSimpleGainItem.CreateParam");
    TProductItemCreateStruct *r = ProductRecord(P);
    if (!r) {
        TOneDataEcoItem::CreateParam(P);
        FProductId = -1;
        return;
    }
    TakeProductRecord(this, *r);
    FProductId = r->ItemProductId;
}

void TSimpleGainItem::AskParam(void *P)
{
    if (!P)
        Fail("TSimpleGainItem.AskParam");
    TProductItemCreateStruct *r = ProductRecord(P);
    if (!r) {
        TOneDataEcoItem::AskParam(P);
        return;
    }
    GiveProductRecord(this, *r);
    // A simple row has no options, rate or unit, so it answers neutral values; a TGainItem created
    // from this record ends up with unit -1.
    r->ItemOptions = TItemOptions();
    r->ItemNDSRate = Currency();
    r->ItemProductId = FProductId;
    r->ItemUnitCode = -1;
}

void TSimpleGainItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TSimpleGainItem.CloneItemTo");
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    CloneEcoValues(this, Dest);
}

bool TSimpleGainItem::CanBeParent()
{
    TKvorItem *parent = GetParent();
    // Refuses only when parent and grandparent both exist and neither is a total. In the chain
    // total, A, B, C, row B may still take children because its grandparent is the total, but C
    // may not.
    return !(parent && !parent->EcoFlagSet(efTOTAL) && parent->GetParent() &&
             !parent->GetParent()->EcoFlagSet(efTOTAL));
}

Currency TFactSimpleGainItem::GetSRValue(int I)
{
    const Currency s = GetSValue(I);
    // Only the shown value is scaled, so 2500 appears as 2.5 while the stored sum stays whole.
    return ValidDenomination(I) ? s / 1000.0 : s;
}
