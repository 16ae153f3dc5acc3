/*
 * Helpers keyed by partner status (group numbers, identifiers, Russian titles), one comparison for
 * partner names, and the two list classes that hold partner records. The base list stores bare
 * pointers and does the searching and sorting through a string key, which the partner list answers
 * with the record's name. The partner list owns its records: what is added to it is freed by its
 * deletion and clearing. Loading picks a record reader by the format version of the stream, while
 * saving writes one form only, field by field in the order the tagged reader expects.
 */
#include "partners/PartnerLists.h"

#include "core/Cp1251.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"

#include <QCollator>
#include <QLocale>
#include <QtEndian>

#include <cstring>
#include <memory>

// Both byte arrays are cleared to their full width, not just to a first zero, because saving
// writes them whole, including the bytes after the text.
void InitPartnerDef(TPartnerDef &Def)
{
    Def = TPartnerDef();
    std::memset(Def.INN.Data, 0, sizeof Def.INN.Data);
    std::memset(Def.OKPO.Data, 0, sizeof Def.OKPO.Data);
}

void SetPartnerDefFlag(TPartnerDef &Def, TPartnerFlag Flag, bool Enable)
{
    if (Enable)
        Def.Flags.Include(Flag);
    else
        Def.Flags.Exclude(Flag);
}

// Statuses count from 1, hence the index Status - 1: status 2 gives 18000. Statuses 4 and 5 share
// 28000, so a group cannot be turned back into a status. A value that is not a partner status
// gives 0.
qint16 PartnerGroupOf(TPartnerStatus Status)
{
    static constexpr qint16 groups[] = {12000, 18000, 24000, 28000, 28000};
    return IsPartnerStatus(Status) ? groups[Status - 1] : qint16(0);
}

qint16 SumPartnerIdentOf(TPartnerStatus Status)
{
    static constexpr qint16 idents[] = {1, 2, 3, 4, 4};
    return IsPartnerStatus(Status) ? idents[Status - 1] : qint16(0);
}

// Statuses 2 and 3 get the same text, so the name alone does not tell them apart. The service
// variant changes the customer's name only.
QString CatchAllPartnerName(TPartnerStatus Status, bool ServiceVariant)
{
    static const char16_t *const names[] = {u"Прочие покупатели", u"Прочие поставщики", u"Прочие поставщики",
                                            u"Прочие поставщики и подрядчики", u"Прочие дебиторы"};
    if (!IsPartnerStatus(Status))
        return QString();
    if (ServiceVariant && Status == psCustomer)
        return QStringLiteral("Прочие потребители");
    return QString::fromUtf16(names[Status - 1]);
}

QString PartnerSummaryTitle(TPartnerStatus Status, TCalcType Activity)
{
    // Statuses after psInvestor have no summary title. This check also keeps them out of the
    // default branch below, which would otherwise give them the fixed assets title.
    if (Status < psCustomer || Status > psInvestor)
        return QString();
    switch (Status) {
    case psCustomer:
        return Activity == etTRADE     ? QStringLiteral("Реализация товаров")
               : Activity == etSERVICE ? QStringLiteral("Реализация услуг")
                                       : QStringLiteral("Реализация продукции");
    case psSupplier:
        return Activity == etTRADE ? QStringLiteral("Приобретение товаров")
                                   : QStringLiteral("Приобретение материальных ресурсов");
    default:
        return QStringLiteral("Приобретение основных средств");
    }
}

// Orders by the Russian collation without regard to case, so 0 means equal as a key, not identical
// text. Find and QuickSort must both go through this function, or a binary search would run over a
// list ordered by another rule.
int PartnerNameCompare(QStringView A, QStringView B)
{
    // One collator for the main thread (the only one that orders partners).
    static thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(A, B);
}

// ---- TSortedList ---------------------------------------------------------------------

TSortedList::~TSortedList()
{
    // Clear is virtual, but a descendant's records are freed by its own
    // destructor; here only the references go.
    FList.clear();
}

void TSortedList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

void *TSortedList::Get(int Index) const
{
    CheckIndex(Index);
    return FList[size_t(Index)];
}

QString TSortedList::GetString(int)
{
    return QString();
}

int TSortedList::Add(void *Value)
{
    FList.push_back(Value);
    return Count() - 1;
}

void TSortedList::Insert(int Index, void *Value)
{
    // Unlike CheckIndex, this accepts Index equal to Count, which appends; Add of a sorted partner
    // list needs that for a name greater than all the others.
    if (Index < 0 || Index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    FList.insert(FList.begin() + Index, Value);
}

void TSortedList::Delete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TSortedList::Clear()
{
    FList.clear();
}

// Compares pointers, not keys: two records with equal names are different items here.
int TSortedList::IndexOf(void *Value) const
{
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)] == Value)
            return i;
    return -1;
}

void TSortedList::Remove(void *Value)
{
    if (!Value)
        return;
    const int index = IndexOf(Value);
    if (index >= 0)
        Delete(index);
}

// NewIndex is the position the item has once the move is done, since it is inserted after the
// erase. In A, B, C, D a move from 0 to 2 gives B, C, A, D.
void TSortedList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    RunInUpdate([&] {
        void *item = FList[size_t(CurIndex)];
        FList.erase(FList.begin() + CurIndex);
        FList.insert(FList.begin() + NewIndex, item);
    });
}

void TSortedList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    RunInUpdate([&] { std::swap(FList[size_t(Index1)], FList[size_t(Index2)]); });
}

// Binary search by key; the items must already be in PartnerNameCompare order. Index receives the
// first equal item, or the place to insert S when none is found. With keys A, B, B, C and S = B: i
// = 1 matches and high becomes 0, i = 0 is less and low becomes 1, so the result is 1 and true.
bool TSortedList::Find(const QString &S, int &Index)
{
    bool found = false;
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int i = (low + high) / 2;
        const int c = PartnerNameCompare(GetString(i), S);
        if (c < 0) {
            low = i + 1;
        } else {
            // Keep looking to the left: the first of equal keys is wanted.
            high = i - 1;
            if (c == 0)
                found = true;
        }
    }
    Index = low;
    return found;
}

void TSortedList::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    // The flag is set only after sorting, because Sort returns at once while FSorted is true. If
    // sorting throws, the list stays marked unsorted.
    if (Value)
        Sort();
    FSorted = Value;
}

void TSortedList::Sort()
{
    if (FSorted || Count() < 2)
        return;
    DoChanging();
    try {
        QuickSort(0, Count() - 1);
    } catch (...) {
        // Closes the DoChanging above before the exception goes on, so that the pair stays
        // balanced.
        DoChange();
        throw;
    }
    DoChange();
}

// Sorts L..R in place; needs L < R, which Sort ensures by its count check. It recurses into the
// left part and loops on the right one. Items with equal keys may change their relative order.
void TSortedList::QuickSort(int L, int R)
{
    int i;
    do {
        i = L;
        int j = R;
        // The key is kept as a copy, since the swaps below may move the middle item elsewhere.
        const QString pivot = GetString((L + R) / 2);
        do {
            while (PartnerNameCompare(GetString(i), pivot) < 0)
                ++i;
            while (PartnerNameCompare(GetString(j), pivot) > 0)
                --j;
            // Equal positions are swapped too, so that i and j always pass each other and the loop
            // ends.
            if (i <= j) {
                std::swap(FList[size_t(i)], FList[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (L < j)
            QuickSort(L, j);
        L = i;
    } while (i < R);
}

// ---- TPartnersList -------------------------------------------------------------------

namespace {

// The layouts of a record before the tagged form: the whole block and where
// its fields lie. The name is 256 bytes of zero-terminated Windows-1251 text.
struct TRawPartnerLayout {
    int Size;
    int InnWidth;
    int Okpo;
    int Flags;
    int PersonId;
    int ItemsCount;
    int Reserved;
};
// The 316 and 312 layouts agree up to the item counts, which end at 308; the longer one has four
// more bytes there, which are not read, before Reserved at 312. In the 310 layout the INN is two
// bytes narrower, so every later field lies two bytes earlier than in 312, such as OKPO at 271
// instead of 273.
constexpr TRawPartnerLayout kLayout316{316, 13, 273, 282, 284, 288, 312};
constexpr TRawPartnerLayout kLayout312{312, 13, 273, 282, 284, 288, 308};
constexpr TRawPartnerLayout kLayout310{310, 11, 271, 280, 282, 286, 306};
constexpr int kRawName = 4;
constexpr int kRawNameWidth = 256;
constexpr int kRawInn = 260;
// Must be at least the largest Size of the layouts, as the stack buffer of ReadRawRecord has this
// length.
constexpr int kRawBlockMax = 316;

template <class Field>
void CopyRawText(Field &Target, const unsigned char *Source, int Width)
{
    std::memset(Target.Data, 0, sizeof Target.Data);
    // At most one byte less than the target is copied, so the text keeps a closing zero from the
    // fill above even when the source field is full.
    std::memcpy(Target.Data, Source, size_t(qMin<int>(Width, int(sizeof Target.Data) - 1)));
}

void ReadRawRecord(TStream &Stream, const TRawPartnerLayout &L, TPartnerDef &Def)
{
    unsigned char block[kRawBlockMax];
    // The whole block is read at once, which leaves the stream at the next record whatever bytes
    // of this one go unused.
    Stream.ReadBuffer(block, L.Size);
    Def.PartnerId = qFromLittleEndian<qint32>(block);
    // The name scan stops at the first zero or at the end of its field.
    const auto *name = block + kRawName;
    const void *zero = std::memchr(name, 0, kRawNameWidth);
    const int length = zero ? int(static_cast<const unsigned char *>(zero) - name) : kRawNameWidth;
    Def.Name = Cp1251::Decode(QByteArrayView(reinterpret_cast<const char *>(name), length));
    CopyRawText(Def.INN, block + kRawInn, L.InnWidth);
    CopyRawText(Def.OKPO, block + L.Okpo, 9);
    Def.Flags = TPartnerFlags::FromBytes(block + L.Flags);
    Def.PersonId = qFromLittleEndian<qint32>(block + L.PersonId);
    for (int s = 0; s < 5; ++s)
        Def.ItemsCount.Values[size_t(s)] = qFromLittleEndian<qint32>(block + L.ItemsCount + 4 * s);
    Def.Reserved = qFromLittleEndian<qint32>(block + L.Reserved);
}

// The order and widths here must match SaveToStream. The sizes of the INN and OKPO arrays are part
// of the file format: changing either shifts all that follows.
void ReadTaggedRecord(TStream &Stream, TPartnerDef &Def)
{
    Def.PartnerId = TStreamable::ReadInteger(Stream);
    Def.Name = TStreamable::ReadString(Stream);
    Stream.ReadBuffer(Def.INN.Data, sizeof Def.INN.Data);
    Stream.ReadBuffer(Def.OKPO.Data, sizeof Def.OKPO.Data);
    quint8 flags[2];
    Stream.ReadBuffer(flags, 2);
    Def.Flags = TPartnerFlags::FromBytes(flags);
    Def.PersonId = TStreamable::ReadInteger(Stream);
    unsigned char counts[20];
    Stream.ReadBuffer(counts, 20);
    for (int s = 0; s < 5; ++s)
        Def.ItemsCount.Values[size_t(s)] = qFromLittleEndian<qint32>(counts + 4 * s);
    Def.Reserved = TStreamable::ReadInteger(Stream);
}

} // namespace

TPartnersList::~TPartnersList()
{
    Clear();
}

QString TPartnersList::GetString(int Index)
{
    return GetItem(Index)->Name;
}

// Value must be a TPartnerDef made with new, as the list will delete it. In a sorted list the
// position follows from the name, and a record whose name is already there goes before its equals.
int TPartnersList::Add(void *Value)
{
    auto *def = static_cast<TPartnerDef *>(Value);
    if (!FSorted)
        return TSortedList::Add(def);
    int index = 0;
    Find(def->Name, index);
    Insert(index, def);
    return index;
}

int TPartnersList::AddCopy(const TPartnerDef &Def)
{
    auto copy = std::make_unique<TPartnerDef>(Def);
    const int index = Add(copy.get());
    // Ownership passes to the list only after Add has succeeded; if it throws, the copy is still
    // freed here.
    copy.release();
    return index;
}

void TPartnersList::Delete(int Index)
{
    auto *def = GetItem(Index);
    TSortedList::Delete(Index);
    delete def;
}

void TPartnersList::Clear()
{
    while (!FList.empty()) {
        auto *def = static_cast<TPartnerDef *>(FList.back());
        // The pointer leaves the list before its record is freed, so the list never holds a freed
        // record.
        FList.pop_back();
        delete def;
    }
}

void TPartnersList::Assign(TStreamable *Source)
{
    auto *list = dynamic_cast<TPartnersList *>(Source);
    if (!list) {
        TSortedList::Assign(Source);
        return;
    }
    // Without this check, assigning a list to itself would clear the records it is about to copy.
    if (list == this)
        return;
    Clear();
    for (int i = 0; i < list->Count(); ++i)
        AddCopy(*list->GetItem(i));
}

// A linear search, since the list is ordered by name if at all; of records with the same
// identifier the first is returned, and null when there is none.
TPartnerDef *TPartnersList::FindByIdent(qint32 PartnerIdent) const
{
    for (void *p : FList)
        if (static_cast<TPartnerDef *>(p)->PartnerId == PartnerIdent)
            return static_cast<TPartnerDef *>(p);
    return nullptr;
}

void TPartnersList::SetFlags(qint32 PartnerIdent, TPartnerFlag Flag, bool Enable)
{
    if (auto *def = FindByIdent(PartnerIdent))
        SetPartnerDefFlag(*def, Flag, Enable);
}

// An unknown identifier gives false, the same answer as a flag that is not set.
bool TPartnersList::FlagSet(qint32 PartnerIdent, TPartnerFlag Flag) const
{
    const auto *def = FindByIdent(PartnerIdent);
    return def && def->Flags.Contains(Flag);
}

// Adds to the records already present without clearing them. Version 17, for example, takes the
// 312-byte layout, and 34 or later the tagged form. If reading a record fails, that record is
// freed and those before it stay in the list.
void TPartnersList::LoadFromStream(TStream &Stream)
{
    const qint32 version = ReadingFormatVersion();
    RunInUpdate([&] {
        const qint32 count = ReadInteger(Stream);
        for (qint32 i = 0; i < count; ++i) {
            auto def = std::make_unique<TPartnerDef>();
            InitPartnerDef(*def);
            if (version >= 34)
                ReadTaggedRecord(Stream, *def);
            else if (version >= 20)
                ReadRawRecord(Stream, kLayout316, *def);
            else if (version >= 15)
                ReadRawRecord(Stream, kLayout312, *def);
            else
                ReadRawRecord(Stream, kLayout310, *def);
            def->MainItem = nullptr;
            Add(def.get());
            def.release();
        }
    });
}

void TPartnersList::SaveToStream(TStream &Stream)
{
    // The count must come from the same pfDeleted test as the loop below, because the reader takes
    // exactly that many records: five records with two deleted store 3.
    qint32 count = 0;
    for (void *p : FList)
        if (!static_cast<TPartnerDef *>(p)->Flags.Contains(pfDeleted))
            ++count;
    WriteInteger(Stream, count);
    for (void *p : FList) {
        // Works on a copy, so that pfNew is dropped in the file while the record in memory keeps
        // it.
        TPartnerDef def = *static_cast<TPartnerDef *>(p);
        if (def.Flags.Contains(pfDeleted))
            continue;
        def.Flags.Exclude(pfNew);
        WriteInteger(Stream, def.PartnerId);
        WriteString(Stream, def.Name);
        Stream.WriteBuffer(def.INN.Data, sizeof def.INN.Data);
        Stream.WriteBuffer(def.OKPO.Data, sizeof def.OKPO.Data);
        Stream.WriteBuffer(def.Flags.Bytes().data(), 2);
        WriteInteger(Stream, def.PersonId);
        // The item counts are rebuilt when the rows are linked: they are stored as zeros.
        const unsigned char zeros[20] = {};
        Stream.WriteBuffer(zeros, sizeof zeros);
        WriteInteger(Stream, def.Reserved);
    }
}
