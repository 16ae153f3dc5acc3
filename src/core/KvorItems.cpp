/*
 * Implements the rows of a data model and the conversions of their flags. A TItemStub carries a
 * key (group and ident number), a parent and an order number; a TKvorItem adds a flag word and a
 * matrix of Currency values with one row per field and one column per period, period 0 included.
 * Sums, minimums and shares read their values through GetData rather than from the matrix
 * directly, while resizing, clearing, loading and bulk copying work on the matrix itself and raise
 * FMatrixVersion, by which TPeriodSums knows whether its running sums still hold. SetParent,
 * ReleaseChildren and the ChildEntered and ChildLeft pair keep parent pointers, child lists and
 * FHolders in step. The head of an item has to be read from a stream in the order in which it was
 * saved.
 */
#include "core/KvorItems.h"

#include "core/ClassCasts.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PeriodSums.h"
#include "core/StreamFormat.h"

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>

KVOR_DEFINE_OBJECT_CLASS(TItemStub, TLinkedHostObject)
KVOR_DEFINE_OBJECT_CLASS(TKvorItem, TItemStub)

static_assert(sizeof(Currency) == 8, "the matrix is stored as raw 8-byte values");

namespace {

// The standard bit of each member; members without a bit are absent.
struct TFlagBit {
    TEcoFlag Flag;
    quint32 Bit;
};
// The last two members share the bit 0x80000000, so going from members to bits is unambiguous but
// going back is not; FlagToEco treats that bit apart for this reason.
constexpr TFlagBit kFlagBits[] = {
    {efTOTAL, 0x00000001},         {efSUBTOTAL, 0x00000002},      {efSUBSUBTOTAL, 0x00000004},
    {efSUB, 0x00000008},           {efNEGATIVE, 0x00000010},      {efNOEDIT, 0x00000020},
    {efNODELETE, 0x00000040},      {efDELETED, 0x00000080},       {efNONAMEEDIT, 0x00000100},
    {efONLYCOST, 0x00000200},      {efONLYSUM, 0x00000400},       {efAUTOCALC, 0x00000800},
    {efMATRES, 0x00001000},        {efSALARY, 0x00002000},        {efGOODS, 0x00004000},
    {efLAND, 0x00008000},          {efTAX, 0x00010000},           {efNDS, 0x00020000},
    {efOPF, 0x00040000},           {efWEARFUNDS, 0x00080000},     {efONLYPRODUCTION, 0x00100000},
    {efONLYTRADE, 0x00200000},     {efONLYPLAN, 0x00400000},      {efONLYFACT, 0x00800000},
    {efNODATA, 0x01000000},        {efNOSUM, 0x02000000},         {efHASNATDATA, 0x04000000},
    {efNOIDX, 0x08000000},         {efNONATEDIT, 0x10000000},     {efCOSTEDITED, 0x20000000},
    {efNOANL, 0x40000000},         {efINVISIBLE, 0x80000000},     {efFOROLDINVESTPRJ, 0x80000000},
};

// The standard bit of each member ordinal, built once.
struct TFlagTable {
    // Indexed by the member's ordinal. Zero stands for a member without a standard bit, so or-ing
    // it into a word changes nothing.
    quint32 BitOf[kEcoFlagCount] = {};
    TFlagTable()
    {
        for (const TFlagBit &fb : kFlagBits)
            BitOf[fb.Flag] = fb.Bit;
    }
};
const TFlagTable &FlagTable()
{
    // Built on the first call; C++ guarantees that the initialization of a local static runs once,
    // even when threads meet here.
    static const TFlagTable table;
    return table;
}

// Turns GetData's output parameter into a result. It asks the item rather than its matrix, so a
// row that works its values out gives the worked-out value.
Currency ValueOf(TDataObject *Item, int I, int J)
{
    Currency v;
    Item->GetData(v, I, J);
    return v;
}

// A read error for a damaged item head.
[[noreturn]] void RaiseBadMatrix(int Fields, int Columns, int HaveFields, int HaveColumns)
{
    throw EReadError(QStringLiteral("Матрица статьи в потоке (%1 x %2) больше матрицы статьи (%3 x %4)")
                         .arg(Fields)
                         .arg(Columns)
                         .arg(HaveFields)
                         .arg(HaveColumns));
}

} // namespace

// ---- flag conversions ------------------------------------------------------------------

TColor ColorToRGB(TColor Color)
{
    // A value that is not negative is already a plain colour. A negative one names a system colour
    // by the index in its low byte.
    if (Color >= 0)
        return Color;
    // The indexes of the system colours, with their values in the classic
    // desktop scheme (blue in the high byte).
    switch (Color & 0xFF) {
    case 5:  // window
    case 14: // highlighted text
        return 0xFFFFFF;
    case 13: // highlight
        return 0xD77800;
    case 15: // button face
        return 0xF0F0F0;
    case 16: // button shadow
        return 0xA0A0A0;
    case 17: // grey text
        return 0x6D6D6D;
    default: // window text, button text and the rest
        return 0;
    }
}

// An ordinal outside the table gives 0, the same answer as for a member without a bit.
quint32 EcoFlagToStd(TEcoFlag Flag)
{
    return int(Flag) < kEcoFlagCount ? FlagTable().BitOf[Flag] : 0;
}

// Takes exactly one bit: 0 or a combination such as 0x3 matches no entry and gives the empty set.
// The top bit also gives the empty set, because two members share it.
TEcoFlags FlagToEco(quint32 Flag)
{
    TEcoFlags result;
    if (Flag == 0x80000000u)
        return result;
    for (const TFlagBit &fb : kFlagBits)
        if (fb.Bit == Flag) {
            result.Include(fb.Flag);
            break;
        }
    return result;
}

// The union of the members' bits. Members without a bit drop out, and efINVISIBLE and
// efFOROLDINVESTPRJ both end up as 0x80000000.
quint32 ConvertEcoFlagsToStd(const TEcoFlags &Flags)
{
    quint32 word = 0;
    for (int i = 0; i < kEcoFlagCount; ++i)
        if (Flags.Contains(TEcoFlag(i)))
            word |= FlagTable().BitOf[i];
    return word;
}

// Hands the word to FlagToEco bit by bit: 0x5 gives efTOTAL and efSUBSUBTOTAL. The top bit adds no
// member, so a word that has it does not come back the same from ConvertEcoFlagsToStd.
TEcoFlags ConvertFlagsToEco(quint32 Flags)
{
    TEcoFlags result;
    for (int bit = 0; bit < 32; ++bit)
        if (Flags & (1u << bit))
            result = result + FlagToEco(1u << bit);
    return result;
}

// ---- reflector links ----------------------------------------------------------------

TReflectorLink::~TReflectorLink()
{
    // Leaves the item's chain, so that the item does not keep a pointer to a freed link. When
    // ClearReflectList deletes the link it has been unlinked already and DetachReflector finds
    // nothing to do.
    if (auto *item = dynamic_cast<TKvorItem *>(Owner()))
        item->DetachReflector(this);
}

// ---- TItemStub ----------------------------------------------------------------------

TItemStub::TItemStub(TKvorHostObject *AOwner) : TLinkedHostObject(AOwner)
{
    // A host made with an owner starts with ShouldDelete set, but sub-items are freed by the
    // family and not by their parent. It is switched off here while the list is still empty, as
    // SetShouldDelete demands.
    SetShouldDelete(false);
}

// Cuts the ties in both directions: first to the parent and the sub-items, then to the entries of
// its own list, and last to the lists that still name this item. All of it has to happen in this
// body, because once it ends the object no longer casts to TItemStub and ChildLeft would not
// recognise it.
TItemStub::~TItemStub()
{
    // A parent that goes first must leave no sub-item pointing at it, and no
    // list may keep naming an item that is gone.
    try {
        SetParent(nullptr);
        ReleaseChildren();
    } catch (...) {
    }
    // The list goes as the host's destructor would let it go (a list that
    // owns its entries frees them), but while this item still hears of it.
    try {
        TKvorHostObject::Clear();
    } catch (...) {
    }
    // RemoveFromList normally shortens FHolders through the holder's ChildLeft. If nothing was
    // removed, the entry is dropped by hand, so each round shortens the vector and the loop ends.
    while (!FHolders.empty()) {
        TItemStub *holder = FHolders.back();
        const size_t before = FHolders.size();
        holder->RemoveFromList(this);
        if (FHolders.size() == before)
            FHolders.pop_back();
    }
}

// FHolders gets one entry per list cell, so an item standing twice in the same list names that
// host twice. The destructor relies on this record to find the lists it must leave.
void TItemStub::ChildEntered(TKvorObject *Child)
{
    if (auto *stub = dynamic_cast<TItemStub *>(Child))
        stub->FHolders.push_back(this);
}

void TItemStub::ChildLeft(TKvorObject *Child)
{
    auto *stub = dynamic_cast<TItemStub *>(Child);
    if (!stub)
        return;
    // Removes one entry only, the latest for this host, to match the one cell that was vacated:
    // from A, B, A the departure from A leaves A, B. Stepping the reverse iterator on before
    // base() makes it point at the found element and not at the one behind it.
    const auto it = std::find(stub->FHolders.rbegin(), stub->FHolders.rend(), this);
    if (it != stub->FHolders.rend())
        stub->FHolders.erase(std::next(it).base());
}

// Changes only the remembered number. The FParent pointer stays, and the owner is not told, since
// the item's own key is the same.
void TItemStub::SetParentGroupNo(qint16 Value)
{
    FParentGroupNo = Value;
}

qint16 TItemStub::GetParentIdentNo()
{
    return FParentIdentNo;
}

void TItemStub::SetParentIdentNo(qint16 Value)
{
    FParentIdentNo = Value;
}

// Moves the item to another parent, or to none when Value is null. The child lists of both parents
// are kept up to date here, so callers need no separate Remove or Add.
void TItemStub::SetParent(TKvorItem *Value)
{
    if (Value == FParent)
        return;
    // A parent below the item itself would close a loop in the tree.
    for (TItemStub *p = Value; p; p = p->FParent)
        KVOR_ASSERT(p != this, "TItemStub.SetParent: the parent is the item or one of its sub-items");
    // The old list is left while FParent still names the old parent; the pointer changes only
    // afterwards.
    if (FParent)
        FParent->Remove(this);
    FParent = Value;
    if (Value) {
        // The item may already stand in the new parent's list, for example when it was added there
        // before this call; a second Add is avoided.
        if (!Value->Holds(this))
            Value->Add(this);
        // The parent's key is copied as it is now. With a null parent these lines are skipped and
        // the numbers of the last parent stay.
        FParentGroupNo = Value->GetGroupNo();
        FParentIdentNo = Value->GetIdentNo();
    }
}

// Lets go of the sub-items that name this item as their parent, without freeing them. Entries with
// another parent stay in the list, and a failure is reported again with this item's key and name.
void TItemStub::ReleaseChildren()
{
    try {
        // Runs from the end because SetParent(nullptr) takes the child out of this list, which
        // would shift the entries still ahead of an upward walk. The index is tested again in each
        // round in case a step removed more than one entry.
        for (int i = GetCount() - 1; i >= 0; --i) {
            if (i >= GetCount())
                continue;
            auto *child = dynamic_cast<TItemStub *>(GetItems(i));
            if (child && static_cast<TItemStub *>(child->FParent) == this)
                child->SetParent(nullptr);
        }
    } catch (const std::exception &) {
        throw Exception(
            QStringLiteral("Error in procedure TItemStub.ReleaseChildren. Item Fam = %1, Grp = %2, Id = %3, Name = %4")
                .arg(GetFamilyNo())
                .arg(FGroupNo)
                .arg(FIdentNo)
                .arg(GetName()));
    }
}

// An item has no family number of its own: it answers with its owner's, and with 0 when it has no
// owner.
qint16 TItemStub::DoGetFamilyNo()
{
    return FOwner ? FOwner->GetFamilyNo() : qint16(0);
}

// Raises the owner's list generation, so that an index the owner keeps by group and ident number
// counts as out of date.
void TItemStub::KeyChanged()
{
    if (FOwner)
        FOwner->ChildKeysChanged();
}

// Sets both halves of the key with at most one notice to the owner. An unchanged key sends none,
// which spares the owner a rebuild of its index.
void TItemStub::AssignKey(qint16 Group, qint16 Ident)
{
    const bool changed = Group != FGroupNo || Ident != FIdentNo;
    FGroupNo = Group;
    FIdentNo = Ident;
    if (changed)
        KeyChanged();
}

void TItemStub::SetGroupNo(qint16 Value)
{
    if (Value == FGroupNo)
        return;
    // During loading the number is written without an update batch of its own. KeyChanged follows
    // on both ways, after the new number is in place.
    if (GetLoading())
        FGroupNo = Value;
    else
        RunInUpdate([&] { FGroupNo = Value; });
    KeyChanged();
}

void TItemStub::SetIdentNo(qint16 Value)
{
    if (Value == FIdentNo)
        return;
    if (GetLoading())
        FIdentNo = Value;
    else
        RunInUpdate([&] { FIdentNo = Value; });
    KeyChanged();
}

// Copies the key and the parent's key but not the FParent pointer, so the copy joins no parent's
// list here. A source that is not a TItemStub is left to the base class.
void TItemStub::AssignHead(TKvorObject *Source)
{
    auto *src = dynamic_cast<TItemStub *>(Source);
    if (!src) {
        TLinkedHostObject::AssignHead(Source);
        return;
    }
    RunInUpdate([&] {
        TLinkedHostObject::AssignHead(Source);
        // The child list of an item never owns its sub-items.
        if (ShouldDelete() && GetCount() == 0)
            SetShouldDelete(false);
        AssignKey(src->FGroupNo, src->FIdentNo);
        FParentGroupNo = src->FParentGroupNo;
        FParentIdentNo = src->FParentIdentNo;
    });
}

void TItemStub::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TLinkedHostObject::LoadHeadFromStream(Stream);
        // The sub-items belong to the family: a stream that says otherwise is damaged.
        if (ShouldDelete()) {
            // With children in the list SetShouldDelete would refuse the change, so the load ends
            // here with an error of its own.
            if (GetCount() > 0)
                RaiseInvalidValue();
            SetShouldDelete(false);
        }
        // A family's tail reads each of its lines over itself: with its key
        // unchanged, the family's index is not built again for every line.
        const qint16 group = qint16(ReadInteger(Stream));
        // The group is read in a statement of its own because C++ does not fix the order in which
        // arguments are evaluated; two reads inside one call could swap group and ident.
        AssignKey(group, qint16(ReadInteger(Stream)));
        FParentGroupNo = qint16(ReadInteger(Stream));
        FParentIdentNo = qint16(ReadInteger(Stream));
        FOrder = ReadInteger(Stream);
    });
}

// LoadHeadFromStream reads these five numbers in the same order, so a change here needs the same
// change there. The parent is stored by its key, not as an object.
void TItemStub::SaveHeadToStream(TStream &Stream)
{
    TLinkedHostObject::SaveHeadToStream(Stream);
    WriteInteger(Stream, FGroupNo);
    WriteInteger(Stream, FIdentNo);
    WriteInteger(Stream, FParentGroupNo);
    WriteInteger(Stream, FParentIdentNo);
    WriteInteger(Stream, FOrder);
}

// The sub-items are released first; if the list were emptied before that, ReleaseChildren would no
// longer find them and their FParent would go on naming this item.
void TItemStub::Clear()
{
    ReleaseChildren();
    TLinkedHostObject::Clear();
}

// Sorts by order number, then by group, then by ident number, so rows that were never given
// different orders still come out in a fixed sequence. Both arguments must be TItemStub objects.
int CompareItemOrders(TKvorObject *A, TKvorObject *B)
{
    // Called for every comparison when a section sorts its rows.
    thread_local TClassCast<TItemStub> asStub;
    TItemStub *a = asStub(A);
    TItemStub *b = asStub(B);
    KVOR_ASSERT(a != nullptr && b != nullptr, "CompareItemOrders");
    // The orders are subtracted in 64 bits and reduced to a sign: -2000000000 and 2000000000 lie
    // 4000000000 apart, which does not fit an int.
    const auto sign = [](qint64 d) { return d < 0 ? -1 : d > 0 ? 1 : 0; };
    if (a->GetOrder() != b->GetOrder())
        return sign(qint64(a->GetOrder()) - b->GetOrder());
    // Group and ident numbers have 16 bits, so their difference fits an int and can be returned as
    // it is.
    if (a->GetGroupNo() != b->GetGroupNo())
        return a->GetGroupNo() - b->GetGroupNo();
    return a->GetIdentNo() - b->GetIdentNo();
}

void DoInitItem(TKvorObject *Item, void *Arg)
{
    if (Item)
        Item->Init(Arg);
}

// ---- TKvorItem: construction ------------------------------------------------------------

TKvorItem::TKvorItem(TKvorHostObject *AOwner, int AFieldsCount) : TItemStub(AOwner)
{
    // A count of zero or less leaves the item without a matrix. Otherwise there is one column more
    // than the range, for period 0: three fields over a range of 12 take 3 * 13 = 39 cells, which
    // make_unique value-initializes.
    if (AFieldsCount > 0) {
        const int range = std::max(0, GetRange());
        FMatrixFields = AFieldsCount;
        FMatrixColumns = range + 1;
        FData = std::make_unique<Currency[]>(size_t(FMatrixFields) * size_t(FMatrixColumns));
    }
}

// Changes the number of fields and keeps the values of those that remain; new fields start empty.
// A count of zero drops the matrix altogether.
void TKvorItem::ResizeMatrix(int AFieldsCount)
{
    KVOR_ASSERT(AFieldsCount >= 0, "TKvorItem.ResizeMatrix: negative field count");
    if (AFieldsCount == FMatrixFields)
        return;
    if (AFieldsCount == 0) {
        ++FMatrixVersion;
        FData.reset();
        FMatrixFields = 0;
        FMatrixColumns = 0;
        return;
    }
    ++FMatrixVersion;
    // An existing matrix keeps its width even if the range has changed since; ResizeMatrixColumns
    // is the one to change that. Because the width stays, the kept fields form one block: going
    // from 2 to 3 fields at 13 columns copies 26 cells.
    const int columns = FData ? FMatrixColumns : std::max(0, GetRange()) + 1;
    auto data = std::make_unique<Currency[]>(size_t(AFieldsCount) * size_t(columns));
    if (FData)
        std::copy_n(FData.get(), size_t(std::min(FMatrixFields, AFieldsCount)) * size_t(columns), data.get());
    FData = std::move(data);
    FMatrixFields = AFieldsCount;
    FMatrixColumns = columns;
}

// Changes the number of periods and keeps the earliest ones of each field. An item without a
// matrix is left alone, since its width is worked out when it gets one.
void TKvorItem::ResizeMatrixColumns(int AColumns)
{
    KVOR_ASSERT(AColumns > 0, "TKvorItem.ResizeMatrixColumns: no period");
    if (!FData || AColumns == FMatrixColumns)
        return;
    ++FMatrixVersion;
    auto data = std::make_unique<Currency[]>(size_t(FMatrixFields) * size_t(AColumns));
    const int kept = std::min(FMatrixColumns, AColumns);
    // The distance between rows changes, so each is copied separately: from 5 to 8 columns, field
    // 2 moves from cell 10 to cell 16 and its three new periods stay empty.
    for (int f = 0; f < FMatrixFields; ++f)
        std::copy_n(FData.get() + size_t(f) * size_t(FMatrixColumns), kept, data.get() + size_t(f) * size_t(AColumns));
    FData = std::move(data);
    FMatrixColumns = AColumns;
}

TKvorItem::~TKvorItem()
{
    // Before the reflectors go: their windows read null for this row.
    ForgetReferences();
    try {
        // The errors and warnings of this row are taken out only from a family that lives on.
        // While GetDestroying or GetInUse answers true this work is skipped.
        if (OwnerFamily() && !GetDestroying() && !GetInUse()) {
            const int range = GetRange();
            ClearErrorsIn(0, range);
            ClearWarningsIn(0, range);
        }
    } catch (...) {
        // A destructor reports nothing: the lists go with their family anyway.
    }
    FData.reset();
    FExpandList.reset();
    ClearReflectList();
}

// ---- defaults of the operations introduced -------------------------------------------

bool TKvorItem::GetCanEdit(int, int J)
{
    // The period plays no part here; only the no-edit state and the field number decide.
    return !GetNoEdit() && J >= 0 && J < GetFieldsCount();
}

TTypeEcoData TKvorItem::GetDataType(int, int)
{
    return EcoFlagSet(efNODATA) ? dtNone : dtCost;
}

// There is no default answer: DataNotImplemented does not return, so a class whose rows are asked
// this has to supply its own.
bool TKvorItem::GetOnRealisation()
{
    DataNotImplemented("GetOnRealisation");
}

// The owner looks the title up, with the unit code passed as the last argument of code 111.
// Without an owner or a positive unit code the title is empty.
QString TKvorItem::GetUnitShortTitle()
{
    const int code = GetUnitCode();
    QString title;
    if (code > 0 && FOwner)
        FOwner->GetInfo(&title, 111, 0, code);
    return title;
}

// Replaces the whole flag word. The overload with Enable changes single bits and also marks the
// item dirty.
void TKvorItem::SetFlags(quint32 Value)
{
    if (Value == FFlags)
        return;
    if (GetLoading())
        FFlags = Value;
    else
        RunInUpdate([&] { FFlags = Value; });
}

TEcoFlags TKvorItem::GetEcoFlags()
{
    DataNotImplemented("GetEcoFlags");
}

// Writes the word directly, without an update batch. Members that have no standard bit are lost.
void TKvorItem::SetEcoFlags(const TEcoFlags &Value)
{
    FFlags = ConvertEcoFlagsToStd(Value);
}

// Idx counts every entry of the list, deleted ones included. An index out of range gives null,
// while an entry that is not a TKvorItem raises a cast error.
TKvorItem *TKvorItem::GetChildren(int Idx)
{
    TKvorObject *child = GetItems(Idx);
    if (!child)
        return nullptr;
    auto *item = dynamic_cast<TKvorItem *>(child);
    if (!item)
        InvalidCastError(child, this);
    return item;
}

// Leaves out children flagged as deleted, so the result can be smaller than GetCount and must not
// be used as the bound of a loop over GetChildren.
int TKvorItem::GetChildrenCount()
{
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && !(child->FFlags & kFlagDeleted))
            ++n;
    return n;
}

bool TKvorItem::GetHasChildren()
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && !(child->FFlags & kFlagDeleted))
            return true;
    return false;
}

// Number of levels below this item: 0 for a leaf, 2 for an item whose child has a child. Children
// flagged as deleted count here too.
int TKvorItem::GetTreeDepth()
{
    int depth = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
            depth = std::max(depth, 1 + child->GetTreeDepth());
    return depth;
}

// Distance to the nearest leaf: if one child is a leaf and another has its nearest leaf two levels
// down, the candidates are 1 and 3 and the result is 1. The loop stops at 1 because no child can
// give less.
int TKvorItem::GetMinLeafDepth()
{
    int result = 0;
    bool first = true;
    for (int i = 0; i < GetCount() && result != 1; ++i) {
        auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!child)
            continue;
        const int d = 1 + child->GetMinLeafDepth();
        if (first || d < result)
            result = d;
        first = false;
    }
    return result;
}

Currency TKvorItem::GetSValue(int)
{
    DataNotImplemented("GetSValue");
}

void TKvorItem::SetSValue(int, Currency)
{
    DataNotImplemented("SetSValue");
}

Currency TKvorItem::GetSLValue(int)
{
    DataNotImplemented("GetSLValue");
}

void TKvorItem::ReadFlagsFromStream(TStream &Stream)
{
    quint32 value = quint32(ReadInteger(Stream));
    // The hook runs before the word is stored, so FFlags still holds the old flags while it looks
    // at the new ones.
    if (FOnReadFlags)
        FOnReadFlags(this, value);
    FFlags = value;
}

void TKvorItem::SetImportFamily(qint16)
{
    DataNotImplemented("SetImportFamily");
}

void TKvorItem::SetImportGroupNo(qint16)
{
    DataNotImplemented("SetImportGroup");
}

void TKvorItem::SetImportIdentNo(qint16)
{
    DataNotImplemented("SetImportIdent");
}

// Counts the steps up to the root, but an item with ident number 0 ends the climb even if it has a
// parent: a row with ident 5 under a parent with ident 0 is at level 1.
int TKvorItem::GetLevel()
{
    int level = 0;
    for (TKvorItem *p = this; p->FParent && p->GetIdentNo() != 0; p = p->FParent)
        ++level;
    return level;
}

void TKvorItem::ImproveData(TKvorItem *, TDateTime)
{
    NotYet(QStringLiteral("ImproveData"));
}

void TKvorItem::CloneItemTo(TKvorItem *)
{
    NotYet(QStringLiteral("CloneItemTo"));
}

void TKvorItem::AttachReflector(TReflectorLink *R)
{
    if (!R)
        return;
    // A link that is already in the chain is not added again; putting the first link in front of
    // itself would make the chain a loop.
    for (TReflectorLink *r = FReflectors; r; r = r->FNext)
        if (r == R)
            return;
    R->FNext = FReflectors;
    FReflectors = R;
}

void TKvorItem::DetachReflector(TReflectorLink *R)
{
    // Walks over the pointers that lead to each link, so the head of the chain and a link in the
    // middle are removed in the same way. An unknown link changes nothing, and the link itself is
    // not freed.
    for (TReflectorLink **link = &FReflectors; *link; link = &(*link)->FNext)
        if (*link == R) {
            *link = R->FNext;
            return;
        }
}

// Sets or clears the given bits and returns early when that would change nothing. With flags 0x3,
// enabling 0x6 goes on because 0x4 is missing and gives 0x7; disabling 0x6 gives 0x1.
void TKvorItem::SetFlags(quint32 Value, bool Enable)
{
    if (Value == 0)
        return;
    if (Enable && (FFlags & Value) == Value)
        return;
    if (!Enable && (FFlags & Value) == 0)
        return;
    RunInUpdate([&] {
        if (Enable)
            FFlags |= Value;
        else
            FFlags &= ~Value;
        if (!GetInUse())
            SetDirty(true);
    });
}

// Empties all fields in all periods at once, past SetData and its checks, and keeps the size of
// the matrix.
void TKvorItem::ClearFields()
{
    ++FMatrixVersion;
    if (FData)
        std::fill_n(FData.get(), size_t(FMatrixFields) * size_t(FMatrixColumns), Currency());
}

// Repeats the value at FromIndex in the periods after it: from 2 to 4 it writes periods 3 and 4.
// An item with entries in its list writes nothing itself and passes the call down, so only the
// leaves change.
void TKvorItem::CopyData(int J, int FromIndex, int ToIndex)
{
    if (GetDeleted() || FromIndex >= ToIndex)
        return;
    if (GetCount() > 0) {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
                child->CopyData(J, FromIndex, ToIndex);
        return;
    }
    // Only the last period is asked; its answer decides for the whole span.
    if (!GetCanEdit(ToIndex, J))
        return;
    const Currency v = ValueOf(this, FromIndex, J);
    for (int p = FromIndex + 1; p <= ToIndex; ++p)
        SetData(v, p, J);
}

// Descends to the leaves as CopyData does, but FromIndex itself is cleared too: from 2 to 4 it
// empties periods 2, 3 and 4.
void TKvorItem::ClearData(int J, int FromIndex, int ToIndex)
{
    if (GetDeleted())
        return;
    if (GetCount() > 0) {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
                child->ClearData(J, FromIndex, ToIndex);
        return;
    }
    if (!GetCanEdit(ToIndex, J) || ToIndex < FromIndex)
        return;
    for (int p = FromIndex; p <= ToIndex; ++p)
        SetData(Currency(), p, J);
}

// ---- sums and integrals -------------------------------------------------------------------

Currency TKvorItem::GetSumValue(int J, int T1, int T2)
{
    // Limits the span to the periods that exist; an empty span gives zero. While a TPeriodSums is
    // open on this thread, the sum comes from its running sums.
    T1 = std::max(T1, 0);
    T2 = std::min(T2, GetRange());
    if (T1 <= T2)
        if (TPeriodSums *sums = TPeriodSums::Open())
            return sums->Sum(this, J, T1, T2);
    Currency sum;
    for (int p = T1; p <= T2; ++p)
        sum += ValueOf(this, p, J);
    return sum;
}

namespace {
// The innermost TPeriodSums open on this thread, or null. Each thread has its own, so running sums
// are not shared between threads.
thread_local TPeriodSums *openPeriodSums = nullptr;
} // namespace

// Constructing the object opens it and remembers the one open before, which the destructor puts
// back. Nested objects must therefore end in reverse order and on the thread that made them, as
// local variables do.
TPeriodSums::TPeriodSums() : FOuter(openPeriodSums)
{
    openPeriodSums = this;
}

TPeriodSums::~TPeriodSums()
{
    openPeriodSums = FOuter;
}

TPeriodSums *TPeriodSums::Open()
{
    return openPeriodSums;
}

// T2 is not part of the key, because one run serves every end period of the same start.
size_t TPeriodSums::THash::operator()(const TKey &K) const noexcept
{
    return std::hash<const void *>()(K.Item) ^ (size_t(quint32(K.J)) * 0x9E3779B97F4A7C15ull) ^
           (size_t(quint32(K.T1)) << 20);
}

// Partial[k] holds the sum of periods T1 to T1 + k. For values 10, 20, 30 from period 1 the run is
// 10, 30, 60; a call with T2 = 2 takes 30 and a later one with T2 = 3 adds a single value. The
// caller must pass T1 <= T2, both within the range, as GetSumValue does.
Currency TPeriodSums::Sum(TKvorItem *Item, int J, int T1, int T2)
{
    TRun &run = FRuns[TKey{Item, J, T1}];
    // A raised matrix version makes the whole run worthless, so it starts again from nothing.
    if (run.Version != Item->MatrixVersion() || run.Partial.empty()) {
        run.Partial.clear();
        run.Version = Item->MatrixVersion();
    }
    const size_t wanted = size_t(T2 - T1) + 1;
    if (run.Partial.size() < wanted) {
        // The values are read as a plain sum reads them: a row that sums
        // other rows does so without these running sums.
        openPeriodSums = nullptr;
        // Opens the running sums again on every way out, including an exception thrown while a
        // value is read.
        struct Reopen {
            TPeriodSums *Sums;
            ~Reopen() { openPeriodSums = Sums; }
        } reopen{this};
        run.Partial.reserve(wanted);
        Currency sum = run.Partial.empty() ? Currency() : run.Partial.back();
        // Goes on after the periods already summed: with two sums kept from T1 = 1, the next
        // period read is 3.
        for (int p = T1 + int(run.Partial.size()); p <= T2; ++p) {
            sum += ValueOf(Item, p, J);
            run.Partial.push_back(sum);
        }
        // Reading the values may have written the row (a row that keeps
        // what it works out): what was added stays valid only for this sum.
        if (run.Version != Item->MatrixVersion()) {
            // The result is taken out before the run is emptied. The empty run makes the next call
            // start afresh with the version of that time.
            const Currency result = run.Partial.back();
            run.Partial.clear();
            return result;
        }
    }
    return run.Partial[wanted - 1];
}

// Sums the values, each multiplied by the currency factor of its own period: 100 at factor 1 and
// 50 at factor 2 give 200. Zero values are skipped before the factor is asked for, and a factor of
// exactly 1 adds the value without going through floating point.
Currency TKvorItem::GetIntegralValue(int J, int T1, int T2)
{
    T1 = std::max(T1, 0);
    T2 = std::min(T2, GetRange());
    Currency sum;
    for (int p = T1; p <= T2; ++p) {
        const Currency v = ValueOf(this, p, J);
        if (v.IsZero())
            continue;
        const double factor = GetCurrencyFactor(p);
        sum += factor == 1.0 ? v : v * factor;
    }
    return sum;
}

// Starts at period 1 at the earliest, unlike GetIntegralValue. Each product is turned into
// Currency before it is added, so the rounding happens per period.
Currency TKvorItem::GetIntegralSValue(int T1, int T2)
{
    T1 = std::max(T1, 1);
    T2 = std::min(T2, GetRange());
    Currency sum;
    for (int p = T1; p <= T2; ++p)
        sum += Currency::FromDouble(GetSValue(p).ToDouble() * GetCurrencyFactor(p));
    return sum;
}

// Scale and currency factor are joined first and applied in one multiplication, so each value is
// rounded once and not twice. An empty span returns before the scale is asked for.
Currency TKvorItem::GetIntegralUnitValue(int J, int T1, int T2)
{
    T1 = std::max(T1, 0);
    T2 = std::min(T2, GetRange());
    if (T2 < T1)
        return Currency();
    const double scale = GetLookUpScaleValue();
    Currency sum;
    for (int p = T1; p <= T2; ++p) {
        const Currency v = ValueOf(this, p, J);
        if (!v.IsZero())
            sum += v * (scale * GetCurrencyFactor(p));
    }
    return sum;
}

// Average price over the span: cost with the currency factors applied, divided by the plain
// quantity. A cost of 100 for a quantity of 4 gives 25; a zero quantity gives zero instead of a
// division by it.
Currency TKvorItem::GetIntegralPriceValue(int JNat, int JCost, int T1, int T2)
{
    T1 = std::max(T1, 1);
    T2 = std::min(T2, GetRange());
    const Currency quantity = GetSumValue(JNat, T1, T2);
    if (quantity.IsZero())
        return Currency();
    return GetIntegralValue(JCost, T1, T2) / quantity;
}

// The integral over one look-up step ending at T, cut off at period 1: with a step of 3, T = 5
// covers periods 3 to 5 and T = 2 covers only 1 and 2.
Currency TKvorItem::GetLValue(int J, int T)
{
    return GetIntegralValue(J, std::max(1, T - GetLookUpStep() + 1), T);
}

// The same window as GetLValue, summed without currency factors.
Currency TKvorItem::GetUValue(int J, int T)
{
    return GetSumValue(J, std::max(1, T - GetLookUpStep() + 1), T);
}

// The start is not raised to 1 here; GetIntegralUnitValue limits it to 0, so with a step of 3 and
// T = 2 the window is periods 0 to 2.
Currency TKvorItem::GetULValue(int J, int T)
{
    return GetIntegralUnitValue(J, T - GetLookUpStep() + 1, T);
}

// The span is not limited to the range, so the caller must pass valid periods. T1 is read in any
// case and is the result when T2 lies before it.
Currency TKvorItem::GetMinValue(int J, int T1, int T2)
{
    Currency result = ValueOf(this, T1, J);
    for (int p = T1 + 1; p <= T2; ++p)
        if (const Currency v = ValueOf(this, p, J); v < result)
            result = v;
    return result;
}

Currency TKvorItem::GetMaxValue(int J, int T1, int T2)
{
    Currency result = ValueOf(this, T1, J);
    for (int p = T1 + 1; p <= T2; ++p)
        if (const Currency v = ValueOf(this, p, J); v > result)
            result = v;
    return result;
}

namespace {
// The look-up step; a step below 1 would never leave the period.
int StepOf(TKvorObject *Item)
{
    return std::max(1, Item->GetLookUpStep());
}
} // namespace

// Looks at one period per look-up step, counted from T1: from 3 to 10 with a step of 3 it compares
// periods 3, 6 and 9.
Currency TKvorItem::GetMinLValue(int J, int T1, int T2)
{
    Currency result = ValueOf(this, T1, J);
    for (int p = T1 + StepOf(this); p <= T2; p += StepOf(this))
        if (const Currency v = ValueOf(this, p, J); v < result)
            result = v;
    return result;
}

Currency TKvorItem::GetMaxLValue(int J, int T1, int T2)
{
    Currency result = ValueOf(this, T1, J);
    for (int p = T1 + StepOf(this); p <= T2; p += StepOf(this))
        if (const Currency v = ValueOf(this, p, J); v > result)
            result = v;
    return result;
}

// The mean of the periods that GetMinLValue would look at: 10, 20 and 60 give 30. An empty span
// gives zero, and the division waits for more than one value, so it cannot divide by zero.
Currency TKvorItem::GetAverageLValue(int J, int T1, int T2)
{
    double sum = 0;
    int count = 0;
    for (int p = T1; p <= T2; p += StepOf(this)) {
        sum += ValueOf(this, p, J).ToDouble();
        ++count;
    }
    if (count > 1)
        sum /= count;
    return Currency::FromDouble(sum);
}

// Change from Data0 to Data in percent. The result tells whether such a figure exists; when it is
// false, Rel is zero and means nothing.
bool TKvorItem::GetRelativeValue(Currency Data0, Currency Data, Currency &Rel)
{
    Rel = Currency();
    if (Data0 == Data)
        return true;
    const auto percent = [](Currency d, Currency base) {
        return Currency::FromLongDouble((d.ToLongDouble() - base.ToLongDouble()) / base.ToLongDouble() * 100);
    };
    // An ordinary positive base: from 200 to 250 gives 25.
    if (Data0 > Currency()) {
        Rel = percent(Data, Data0);
        return true;
    }
    // For a base of zero or below, the bits of code 626 decide which cases have an answer. If
    // nothing is stored, options stays 0 and each of these cases is refused.
    quint8 options = 0;
    GetInfo(&options, 626, 0, 0);
    const bool zeroPlus = options & 0x02, zeroMinus = options & 0x04, minusZero = options & 0x08,
               minusPlus = options & 0x10, minusMinus = options & 0x20;
    const Currency zero;
    // No percentage can be worked out from zero, so growth and decline are shown as a flat 100 or
    // -100.
    if (Data0 == zero) {
        if (Data > zero && zeroPlus) {
            Rel = Currency::FromInt(100);
            return true;
        }
        if (Data < zero && zeroMinus) {
            Rel = Currency::FromInt(-100);
            return true;
        }
        return false;
    }
    if (Data == zero && minusZero) {
        Rel = Currency::FromInt(100);
        return true;
    }
    // Divides by the size of the negative base, so that a rise comes out positive: from -50 to 25
    // is 75 / 50 = 150 percent, from -50 to -75 is -50 percent.
    if ((Data > zero && minusPlus) || (Data < zero && minusMinus)) {
        Rel = Currency::FromLongDouble((Data.ToLongDouble() - Data0.ToLongDouble()) / -Data0.ToLongDouble() * 100);
        return true;
    }
    return false;
}

// Adds the direct children that are not deleted; deeper levels count only as far as each child's
// own GetData includes them. Whatever AData held before is replaced.
void TKvorItem::GetSumItemData(Currency &AData, int I, int J)
{
    Currency sum;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && !child->GetDeleted())
            sum += ValueOf(child, I, J);
    AData = sum;
}

Currency TKvorItem::RoundCurrency(Currency Value, int Digits)
{
    if (Digits >= 4)
        return Value;
    Digits = std::max(Digits, 0);
    // The weight of the last kept decimal in a raw value with four decimals: 100 for two digits.
    qint64 unit = 1;
    for (int i = Digits; i < 4; ++i)
        unit *= 10;
    const qint64 raw = Value.Raw();
    const qint64 whole = raw / Currency::kScale * Currency::kScale;
    const qint64 fraction = raw - whole;
    qint64 q = fraction / unit;
    const qint64 r = fraction % unit;
    // The remainder has the sign of the value in C++, so its size is compared, and the step below
    // goes away from zero for either sign.
    const qint64 twice = (r < 0 ? -r : r) * 2;
    // An exact half goes to the even neighbour: to two digits, 2.345 leaves q = 34 and stays 2.34,
    // while 2.355 leaves q = 35 and becomes 2.36.
    if (twice > unit || (twice == unit && (q & 1)))
        q += fraction < 0 ? -1 : 1;
    return Currency::FromRaw(whole + q * unit);
}

// ---- copying and clearing -------------------------------------------------------------------

void TKvorItem::RemoveData(int J, int FromIndex, int ToIndex)
{
    if (GetDeleted())
        return;
    // The sub-items are cleared under the rules of ClearData, but this item's own cells are then
    // written as well and without asking GetCanEdit, which ClearData on an item with children
    // would not do.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
            child->ClearData(J, FromIndex, ToIndex);
    for (int p = FromIndex; p <= ToIndex; ++p)
        SetData(Currency(), p, J);
}

void TKvorItem::ClearAllData(int FromIndex, int ToIndex)
{
    // The full range empties this item's matrix directly. A part of it goes field by field through
    // ClearData, which passes the call to sub-items and asks GetCanEdit.
    if (FromIndex == 0 && ToIndex == GetRange()) {
        ClearFields();
        return;
    }
    const int fields = GetFieldsCount();
    for (int j = 0; j < fields; ++j)
        ClearData(j, FromIndex, ToIndex);
}

// Copies a single cell, whose field and period may both differ from the target's. Nothing happens
// if either field number is too large or the target may not be edited.
void TKvorItem::CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex)
{
    const int fields = GetFieldsCount();
    if (JFrom < fields && JTo < fields && GetCanEdit(ToIndex, JTo))
        SetData(ValueOf(this, FromIndex, JFrom), ToIndex, JTo);
}

// Hands the unit down the tree. An item that already has the code returns at once, so the items
// below it are not visited.
void TKvorItem::SetNewUnitValue(int ACode, int RecalcMode, double ARate)
{
    if (ACode == GetUnitCode())
        return;
    SetUnitCode(ACode);
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
            child->SetNewUnitValue(ACode, RecalcMode, ARate);
}

namespace {
// Copies the overlap of two matrices row by row.
void CopyMatrix(const Currency *From, int FromFields, int FromColumns, Currency *To, int ToFields, int ToColumns)
{
    // The two row widths are kept apart because they decide where a row begins: with 5 and 8
    // columns, field 1 is copied from cell 5 to cell 8, five values long. Cells of the target
    // outside the overlap keep their values.
    const int fields = std::min(FromFields, ToFields);
    const int columns = std::min(FromColumns, ToColumns);
    for (int f = 0; f < fields; ++f)
        std::copy_n(From + size_t(f) * size_t(FromColumns), size_t(columns), To + size_t(f) * size_t(ToColumns));
}
} // namespace

// Copies the values, so the source keeps its own. Both items need a matrix; rows of different
// classes are accepted only when their field counts agree.
void TKvorItem::MoveData(TKvorItem *Dest)
{
    if (!Dest || !FData || !Dest->FData)
        return;
    if (Dest->KvorClassType() != KvorClassType() && Dest->GetFieldsCount() != GetFieldsCount())
        return;
    ++Dest->FMatrixVersion;
    CopyMatrix(FData.get(), FMatrixFields, FMatrixColumns, Dest->FData.get(), Dest->FMatrixFields,
               Dest->FMatrixColumns);
}

bool TKvorItem::CheckInTotal(TKvorItem *AItem)
{
    return AItem && AItem->GetInTotal() == GetInTotal();
}

void TKvorItem::SetEcoFlags(const TEcoFlags &, bool)
{
    DataNotImplemented("SetEcoFlags");
}

bool TKvorItem::EcoFlagSet(const TEcoFlags &Value)
{
    const quint32 word = ConvertEcoFlagsToStd(Value);
    // Members without a standard bit give an empty word, which is answered with false before
    // FlagSet could be asked about no bits at all.
    return word != 0 && FlagSet(word);
}

bool TKvorItem::EcoFlagSet(TEcoFlag Flag)
{
    return EcoFlagSet(TEcoFlags{Flag});
}

bool TKvorItem::EcoFlagsSet(const TEcoFlags &)
{
    DataNotImplemented("EcoFlagsSet");
}

// ---- reflectors and expand marks ------------------------------------------------------------

void TKvorItem::ClearReflectList()
{
    // Each link is taken out of the chain before it is deleted, so the chain is whole when the
    // link's destructor comes back through DetachReflector.
    while (TReflectorLink *r = FReflectors) {
        FReflectors = r->FNext;
        delete r;
    }
}

TReflectorLink *TKvorItem::FindReflectorByForm(TReflectorWindow *Form) const
{
    for (TReflectorLink *r = FReflectors; r; r = r->FNext)
        if (r->FWindow == Form)
            return r;
    return nullptr;
}

bool TKvorItem::GetUsedInGraphics() const
{
    for (TReflectorLink *r = FReflectors; r; r = r->FNext)
        if (r->FWindow && r->FWindow->GetIsGraphicView())
            return true;
    return false;
}

// Only the first window of the given view type gets the message; later ones of the same type do
// not.
void TKvorItem::SendMessage(int ViewType, quint16 Msg, quint16 WParam, intptr_t LParam)
{
    for (TReflectorLink *r = FReflectors; r; r = r->FNext)
        if (r->FWindow && r->FWindow->GetViewType() == ViewType) {
            r->FWindow->PerformMessage(Msg, WParam, LParam);
            return;
        }
}

bool TKvorItem::GetExpandedIn(int ViewNo) const
{
    return FExpandList && FExpandList->IndexOf(ViewNo) >= 0;
}

// The list exists only while at least one view is marked, and holds each view number once, so that
// one Remove is enough to clear a mark.
void TKvorItem::SetExpandedIn(int ViewNo, bool Enable)
{
    if (Enable) {
        if (!FExpandList)
            FExpandList = std::make_unique<TIntegerList>();
        if (FExpandList->IndexOf(ViewNo) < 0)
            FExpandList->Add(ViewNo);
        return;
    }
    if (!FExpandList)
        return;
    FExpandList->Remove(ViewNo);
    if (FExpandList->Count() == 0)
        FExpandList.reset();
}

// Copies the whole matrix from SrcData into the item, or out to SrcData when ToItem is false.
void TKvorItem::FillData(void *SrcData, qint64 DataSize, bool ToItem)
{
    if (!FData || !SrcData)
        return;
    const qint64 bytes = qint64(FMatrixFields) * FMatrixColumns * qint64(sizeof(Currency));
    // The size must fit both the current fields and range and the matrix as allocated, or nothing
    // is copied: 3 fields over a range of 12 need 39 * 8 = 312 bytes. This keeps memcpy within
    // both blocks.
    if (DataSize != qint64(GetFieldsCount()) * (GetRange() + 1) * qint64(sizeof(Currency)) || DataSize != bytes)
        return;
    if (ToItem) {
        ++FMatrixVersion;
        std::memcpy(static_cast<void *>(FData.get()), SrcData, size_t(bytes));
    } else {
        std::memcpy(SrcData, FData.get(), size_t(bytes));
    }
}

// ---- modification, evaluation, errors ------------------------------------------------------

void TKvorItem::DoSetModified(bool Value)
{
    // The mark travels upwards to the owner and the parent when it is set, but clearing it
    // concerns this item alone.
    if (Value == FState.Contains(cisModified))
        return;
    if (!Value) {
        FState.Exclude(cisModified);
        return;
    }
    // Set before the others are told, so that a call coming back to this item meets the test at
    // the top and ends there.
    FState.Include(cisModified);
    KVOR_ASSERT(FOwner != nullptr, "TKvorItem.DoSetModified");
    FOwner->SetModified(true);
    if (FParent)
        FParent->SetModified(true);
}

TPlanFactModes TKvorItem::DoGetPlanFactMode()
{
    return GetIsFact() ? TPlanFactModes{pfFact} : TPlanFactModes{pfPlan};
}

void TKvorItem::Reorder(int &I)
{
    ++I;
    FOrder = I;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *child = GetItems(i))
            child->Reorder(I);
    if (TKvorHostObject *partners = GetPartnerList(0))
        partners->Reorder(I);
}

// Dest must be of this item's class or a descendant, which is what makes the static_cast below
// valid. The batch is opened on Dest, since that is the object written to.
void TKvorItem::CloneTo(TKvorObject *Dest)
{
    if (!Dest || !Dest->KvorClassType()->InheritsFrom(KvorClassType()))
        InvalidCastError(Dest, this);
    auto *dest = static_cast<TKvorItem *>(Dest);
    dest->RunInUpdate([&] { CloneItemTo(dest); });
}

void TKvorItem::MoveItem(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TKvorItem.MoveItem");
    Dest->RunInUpdate([&] { CloneItemTo(Dest); });
}

void TKvorItem::Evaluate(int FromIndex, int ToIndex)
{
    RunInUpdate([&] {
        if (FOnEvaluate)
            FOnEvaluate(this, FromIndex, ToIndex);
        // Comes after the hook, so that a modified mark left on this item by the hook's own writes
        // is cleared too.
        SetModified(false);
    });
}

// The entry is kept by the owner and carries this row's key, so the row must have an owner.
int TKvorItem::AddError(int FormatId, int Period, TFormatArgs Args)
{
    return RequireOwner()->AddErrorDescription(FormatId, Period, GetGroupNo(), GetIdentNo(), std::move(Args));
}

int TKvorItem::AddWarning(int FormatId, int Period, TFormatArgs Args)
{
    return RequireOwner()->AddWarningDescription(FormatId, Period, GetGroupNo(), GetIdentNo(), std::move(Args));
}

TKvorObject *TKvorItem::GetImportItem()
{
    return SearchObject(GetImportFamily(), GetImportGroupNo(), GetImportIdentNo());
}

// Null both when nothing is found and when the object found is not a TKvorItem.
TKvorItem *TKvorItem::SearchItem(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo)
{
    return dynamic_cast<TKvorItem *>(SearchObject(AFamilyNo, AGroupNo, AIdentNo));
}

// The source is evaluated first, so that its values are current when they are copied. Only field 0
// is taken over, and period 0 is left out even if FromIndex is 0.
void DoEvaluateImport(TKvorItem *Item, int FromIndex, int ToIndex)
{
    if (!Item || Item->EcoFlagSet(efDELETED))
        return;
    TKvorObject *source = Item->GetImportItem();
    if (!source)
        return;
    source->Evaluate(FromIndex, ToIndex);
    for (int p = std::max(FromIndex, 1); p <= ToIndex; ++p)
        Item->SetData(ValueOf(source, p, 0), p, 0);
}

// ---- information and values by type -------------------------------------------------------

quint16 TKvorItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 111:
        Dst.Ref<QString>("TKvorItem.GetInfo(111)") = GetUnitShortTitle();
        return Code;
    case 183:
        Dst.StoreInteger(GetMinLeafDepth(), "TKvorItem.GetInfo(183)");
        return Code;
    case 184:
        Dst.StoreInteger(GetTreeDepth(), "TKvorItem.GetInfo(184)");
        return Code;
    case 187:
        Dst.Ref<QString>("TKvorItem.GetInfo(187)") = GetCharCode();
        return Code;
    case 191:
        // No kind of values: the export rows ask for it as an integer.
        Dst.StoreInteger(ikNONE, "TKvorItem.GetInfo(191)");
        return Code;
    case 197: {
        Currency &dst = Dst.Ref<Currency>("TKvorItem.GetInfo(197)");
        dst = ScaleMoneyValue(ValueOf(this, I, J), GetDataType(J, I), GetScaleValue());
        return Code;
    }
    case 199:
        Dst.Ref<TTypeEcoData>("TKvorItem.GetInfo(199)") = GetDataType(J, I);
        return Code;
    case 200:
        Dst.Ref<Currency>("TKvorItem.GetInfo(200)") = GetSLValue(I);
        return Code;
    case 249:
        Dst.Ref<bool>("TKvorItem.GetInfo(249)") = !GetDeleted();
        return Code;
    case 291:
        Dst.Ref<Currency>("TKvorItem.GetInfo(291)") = GetMaxLValue(J, GetLookUpStartIndex(), I);
        return Code;
    case 292:
        Dst.Ref<Currency>("TKvorItem.GetInfo(292)") = GetMinLValue(J, GetLookUpStartIndex(), I);
        return Code;
    case 293:
        Dst.Ref<Currency>("TKvorItem.GetInfo(293)") = GetAverageLValue(J, GetLookUpStartIndex(), I);
        return Code;
    case 294:
        // Starts one step before the look-up start, less one period, so that the whole first step
        // is included: with a start of 3 and a step of 3 it begins at period 1.
        Dst.Ref<Currency>("TKvorItem.GetInfo(294)") =
            GetIntegralUnitValue(J, GetLookUpStartIndex() - GetLookUpStep() + 1, I);
        return Code;
    default:
        return TItemStub::GetInfo(Dst, Code, I, J);
    }
}

// AValue must point to a Currency. A class with fields of another type has to override this and
// SetValue, because GetValueAsDouble and GetValueAsInteger pass a double or an int for such
// fields.
void TKvorItem::GetValue(void *AValue, int I, int J)
{
    if (GetValueType(J) != ovtCurrency)
        DataNotImplemented("GetValue");
    KVOR_ASSERT(AValue != nullptr, "TKvorItem.GetValue");
    GetData(*static_cast<Currency *>(AValue), I, J);
}

void TKvorItem::SetValue(const void *AValue, int I, int J)
{
    if (GetValueType(J) != ovtCurrency)
        DataNotImplemented("SetValue");
    KVOR_ASSERT(AValue != nullptr, "TKvorItem.SetValue");
    SetData(*static_cast<const Currency *>(AValue), I, J);
}

// Converts by the type of the field; a type that is not a number gives zero.
Currency TKvorItem::GetValueAsCurrency(int I, int J)
{
    switch (GetValueType(J)) {
    case ovtCurrency:
        return ValueOf(this, I, J);
    case ovtDouble:
        return Currency::FromDouble(GetValueAsDouble(I, J));
    case ovtInteger:
        return Currency::FromInt(GetValueAsInteger(I, J));
    default:
        return Currency();
    }
}

// Fields of another type are left unchanged without an error, as in SetValueAsDouble.
void TKvorItem::SetValueAsCurrency(int I, int J, Currency NewValue)
{
    if (GetValueType(J) == ovtCurrency)
        SetData(NewValue, I, J);
}

double TKvorItem::GetValueAsDouble(int I, int J)
{
    switch (GetValueType(J)) {
    case ovtCurrency:
        return ValueOf(this, I, J).ToDouble();
    case ovtDouble: {
        double d = 0;
        GetValue(&d, I, J);
        return d;
    }
    case ovtInteger:
        return GetValueAsInteger(I, J);
    default:
        return 0;
    }
}

void TKvorItem::SetValueAsDouble(int I, int J, double NewValue)
{
    if (GetValueType(J) == ovtDouble)
        SetValue(&NewValue, I, J);
}

// Halves are rounded to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The work is done in 64
// bits so that a result beyond int can be noticed; that, a type that is not a number and a failed
// read all give 0.
int TKvorItem::GetValueAsInteger(int I, int J)
{
    try {
        qint64 v = 0;
        switch (GetValueType(J)) {
        case ovtCurrency:
            v = RoundHalfEvenToInt64(ValueOf(this, I, J).ToLongDouble());
            break;
        case ovtDouble: {
            double d = 0;
            GetValue(&d, I, J);
            v = RoundHalfEvenToInt64(d);
            break;
        }
        case ovtInteger: {
            int n = 0;
            GetValue(&n, I, J);
            v = n;
            break;
        }
        default:
            return 0;
        }
        return v < INT_MIN || v > INT_MAX ? 0 : int(v);
    } catch (const std::exception &) {
        return 0;
    }
}

void TKvorItem::SetValueAsInteger(int I, int J, int NewValue)
{
    SetData(Currency::FromInt(NewValue), I, J);
}

// The span leaves out S and includes E: S = 2 and E = 5 add periods 3, 4 and 5.
Currency TKvorItem::GetPeriodData(int Idx, int S, int E, void *)
{
    // A span of one period or less, or a row flagged as not to be summed, shows the value of the
    // last period itself.
    if (S >= E - 1 || FlagSet(kFlagNoSum))
        return ValueOf(this, E, Idx);
    // Index 200 is not read as a field: it stands for the integral of field 100 with currency
    // factors.
    if (Idx == 200)
        return GetIntegralValue(100, S + 1, E);
    return GetSumValue(Idx, S + 1, E);
}

// The paint mode is set only for the length of this read, so that code called by it can see the
// mode. It goes back to pmNormal, not to the mode before, also when the read throws.
void TKvorItem::GetDataEx(Currency &AData, int I, int Idx, void *, TPaintMode Mode)
{
    SetPaintMode(Mode);
    try {
        switch (Mode) {
        case pmYearSum:
            AData = GetPeriodData(Idx, GetIndexOfPrevYearLPeriod(GetDate(I)), I, nullptr);
            break;
        case pmTotal:
            // GetPeriodData leaves out its first bound, so a start of 3 with a step of 3 gives 0
            // and sums from period 1. The lower limit of 0 covers a start smaller than the step.
            AData = GetPeriodData(Idx, std::max(0, GetLookUpStartIndex() - GetLookUpStep()), I, nullptr);
            break;
        default:
            GetData(AData, I, Idx);
            break;
        }
    } catch (...) {
        SetPaintMode(pmNormal);
        throw;
    }
    SetPaintMode(pmNormal);
}

// ---- assignment, parameters and the head --------------------------------------------------

void TKvorItem::AssignHead(TKvorObject *Source)
{
    auto *src = dynamic_cast<TKvorItem *>(Source);
    if (!src) {
        TItemStub::AssignHead(Source);
        return;
    }
    RunInUpdate([&] {
        TItemStub::AssignHead(Source);
        FFlags = src->FFlags;
        // The values are copied only when both rows have the same fields and the same time frame;
        // otherwise a column would mean another period in the copy. The flags are taken over in
        // either case.
        if (src->GetDefaultFieldsCount() != 0 && FData && src->FData && GetFieldsCount() == src->GetFieldsCount() &&
            GetTimeType() == src->GetTimeType() && GetFromTime() == src->GetFromTime() &&
            GetToTime() == src->GetToTime()) {
            ++FMatrixVersion;
            CopyMatrix(src->FData.get(), src->FMatrixFields, src->FMatrixColumns, FData.get(), FMatrixFields,
                       FMatrixColumns);
        }
    });
}

// Goes through the setters, so the owner hears of a new key. AskParam fills the same record from
// the item.
void TKvorItem::CreateParam(void *P)
{
    auto *record = CreateStructAs<TDataItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TKvorItem.CreateParam");
    SetGroupNo(record->GroupNo);
    SetIdentNo(record->IdentNo);
    SetFlags(record->Flags);
}

void TKvorItem::AskParam(void *P)
{
    auto *record = CreateStructAs<TDataItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TKvorItem.AskParam");
    record->GroupNo = GetGroupNo();
    record->IdentNo = GetIdentNo();
    record->Flags = FFlags;
}

// Saving and loading both ask this to decide whether a matrix block follows the flags. The answer
// must be the same at both times, or everything after it in the stream is read from the wrong
// place.
bool TKvorItem::MatrixPartPresent()
{
    return FData && GetRange() > 0 && !GetIsCreateNewProject();
}

// After the base part come the flag word, the field count and then the fields one after another,
// each period as 8 bytes in little-endian order: 2 fields over a range of 12 take 208 bytes of
// values.
void TKvorItem::SaveHeadToStream(TStream &Stream)
{
    TItemStub::SaveHeadToStream(Stream);
    WriteInteger(Stream, qint32(FFlags));
    if (!MatrixPartPresent())
        return;
    const int fields = std::max(0, GetFieldsCount());
    const int columns = GetRange() + 1;
    WriteInteger(Stream, fields);
    for (int f = 0; f < fields; ++f) {
        // A row can be written as it lies in memory only if its width equals the current range and
        // the machine is little-endian. Otherwise the values go out one by one below, with the
        // same bytes as a result.
        if (f < FMatrixFields && columns == FMatrixColumns && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            Stream.WriteBuffer(FData.get() + size_t(f) * size_t(FMatrixColumns), qint64(columns) * 8);
            continue;
        }
        for (int p = 0; p < columns; ++p) {
            unsigned char b[8];
            qToLittleEndian(MatrixValue(p, f).Raw(), b);
            Stream.WriteBuffer(b, 8);
        }
    }
}

void TKvorItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TItemStub::LoadHeadFromStream(Stream);
        ReadFlagsFromStream(Stream);
        if (!MatrixPartPresent())
            return;
        // Formats before 27 hold no field count, so the class's default has to match what was
        // written.
        int fields = GetDefaultFieldsCount();
        if (ReadingFormatVersion() >= 27) {
            // The class sees the stored count first and may resize to it.
            fields = ReadInteger(Stream);
            SetFieldsCount(fields);
        }
        const int columns = GetRange() + 1;
        // A block larger than the matrix cannot be read into it: a count the
        // class did not take is a damaged stream.
        if (fields < 0 || fields > FMatrixFields || columns > FMatrixColumns)
            RaiseBadMatrix(fields, columns, FMatrixFields, FMatrixColumns);
        // Raised before the first row is read, so that running sums are dropped even if the stream
        // ends in the middle of the block.
        ++FMatrixVersion;
        for (int f = 0; f < fields; ++f) {
            // Rows start at the matrix's own width, which may be larger than the number of columns
            // read; the periods beyond them keep their values.
            Currency *row = FData.get() + size_t(f) * size_t(FMatrixColumns);
            Stream.ReadBuffer(row, qint64(columns) * 8);
            if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
                for (int p = 0; p < columns; ++p)
                    row[p] = Currency::FromRaw(qFromLittleEndian<qint64>(&row[p]));
        }
    });
}
