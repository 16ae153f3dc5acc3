/*
 * Implements nested change batches, the default behaviour of persistent objects, the byte-level
 * reading and writing of tagged values, and a list of raw pointers built on these. The file
 * methods only open a stream and pass it to the virtual stream methods, which descendants compose
 * from the static readers and writers. Values carry no names, so a class has to read them in the
 * order in which it wrote them. Operations that descendants are expected to supply raise
 * EStreamError here.
 */
#include "core/Streamables.h"

#include "core/Cp1251.h"
#include "core/Exceptions.h"
#include "core/Extended80.h"
#include "core/StringLists.h"

#include <QSysInfo>

#include <limits>

// ---- TStreamable: objects ---------------------------------------------------

TStreamable::~TStreamable()
{
    // Nothing fires while the object is being destroyed.
    FChangeHandlers.Clear();
}

void TStreamable::NotImplemented(const char *Method) const
{
    throw EStreamError(QStringLiteral("В классе %1 не реализован метод %2")
                           .arg(QLatin1StringView(ClassName()), QLatin1StringView(Method)));
}

void TStreamable::AssignError(const TStreamable *Source) const
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                            .arg(QLatin1StringView(Source ? Source->ClassName() : "nil"),
                                 QLatin1StringView(ClassName())));
}

// The assignment is offered to the source: its AssignTo may know how to fill this object.
// Descendants call this when they do not recognise the class of Source, and the base AssignTo then
// raises the error that names both classes.
void TStreamable::Assign(TStreamable *Source)
{
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TStreamable::AssignTo(TStreamable *Dest)
{
    // The roles are swapped here: this object is the source, so the destination raises the error
    // and the message reads "Cannot assign a <source> to a <destination>".
    Dest->AssignError(this);
}

void TStreamable::Changed(bool Enter)
{
    if (Enter)
        DoChanging();
    else
        DoChange();
}

void TStreamable::DoChange()
{
    // Silent while a batch is open. EndUpdate lowers the counter before it calls Changed, so the
    // closing call of the outermost batch passes this test.
    if (FUpdateCount == 0)
        FChangeHandlers.Fire(&TChangeHandlers::OnChange, this);
}

void TStreamable::DoChanging()
{
    if (FUpdateCount == 0)
        FChangeHandlers.Fire(&TChangeHandlers::OnChanging, this);
}

void TStreamable::BeginUpdate()
{
    // Changed runs before the counter rises, because DoChanging fires only at 0. If a handler
    // throws, the counter is still 0, and RunInUpdate makes no EndUpdate call since it begins the
    // batch outside its try block.
    if (FUpdateCount == 0)
        Changed(true);
    ++FUpdateCount;
}

void TStreamable::EndUpdate()
{
    KVOR_ASSERT(FUpdateCount > 0, "TStreamable.EndUpdate");
    // Two BeginUpdate calls and two EndUpdate calls take the counter through 1, 2, 1, 0:
    // OnChanging fires at the first call and OnChange at the last.
    if (--FUpdateCount == 0)
        Changed(false);
}

QString TStreamable::GetDisplayName()
{
    // NotImplemented is declared noreturn, so no return statement has to follow it.
    NotImplemented("GetDisplayName");
}

void TStreamable::LoadFromFile(const QString &FileName)
{
    TFileStream stream(FileName, TFileStream::fmOpenRead);
    LoadFromStream(stream);
}

void TStreamable::LoadFromStream(TStream &)
{
    NotImplemented("LoadFromStream");
}

void TStreamable::SaveToFile(const QString &FileName)
{
    // The new content goes to a temporary file that replaces the old one only
    // when everything was written.
    TSaveFileStream stream(FileName);
    SaveToStream(stream);
    stream.Commit();
}

void TStreamable::SaveToStream(TStream &)
{
    NotImplemented("SaveToStream");
}

bool TStreamable::LoadFromDB(const QString &)
{
    NotImplemented("LoadFromDB");
}

QString TStreamable::GetTableName()
{
    return QString();
}

// ---- TStreamable: tagged values ---------------------------------------------

void TStreamable::RaiseInvalidValue()
{
    throw EReadError(QStringLiteral("Invalid property value"));
}

void TStreamable::WriteFloat(TStream &Stream, double Value)
{
    unsigned char b[1 + Extended80::kSize];
    // Tag and number go out in one write: one tag byte and the ten bytes that SkipValueFromTag
    // steps over for this tag.
    b[0] = vaExtended;
    Extended80::FromDouble(Value, b + 1);
    Stream.WriteBuffer(b, sizeof b);
}

void TStreamable::WriteString(TStream &Stream, const QString &Value)
{
    // The stored length counts bytes, not characters: "AB" is written as tag 18, length 4 and the
    // bytes 41 00 42 00. Doubling in 64 bits keeps the product from overflowing before it is
    // compared with the 32-bit limit.
    const qint64 bytes = qint64(Value.size()) * 2;
    if (bytes > std::numeric_limits<qint32>::max())
        TStream::RaiseWriteError();
    unsigned char head[5];
    head[0] = vaWString;
    qToLittleEndian(qint32(bytes), head + 1);
    Stream.WriteBuffer(head, 5);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        Stream.WriteBuffer(Value.constData(), bytes);
    } else {
        for (QChar ch : Value) {
            unsigned char u[2];
            qToLittleEndian(ch.unicode(), u);
            Stream.WriteBuffer(u, 2);
        }
    }
}

qint32 TStreamable::ReadIntegerPayload(TStream &Stream, quint8 tag)
{
    // The caller has already consumed the tag. Each form is read as signed, so an 8-bit payload of
    // FF gives -1. The 64-bit form is not accepted and raises like any other foreign tag.
    switch (tag) {
    case vaInt8:
        return qint8(Stream.ReadByte());
    case vaInt16: {
        unsigned char b[2];
        Stream.ReadBuffer(b, 2);
        return qFromLittleEndian<qint16>(b);
    }
    case vaInt32: {
        unsigned char b[4];
        Stream.ReadBuffer(b, 4);
        return qFromLittleEndian<qint32>(b);
    }
    default:
        RaiseInvalidValue();
    }
}

double TStreamable::ReadFloat(TStream &Stream)
{
    // Dispatching on the tag already read gives what stepping back and reading
    // an integer would, without a seek.
    const quint8 tag = Stream.ReadByte();
    if (tag == vaExtended) {
        unsigned char b[Extended80::kSize];
        Stream.ReadBuffer(b, sizeof b);
        return Extended80::ToDouble(b);
    }
    return double(ReadIntegerPayload(Stream, tag));
}

namespace {

// A 32-bit length from the stream; a negative one or one beyond the bytes left
// is a damaged stream.
qint32 ReadLength(TStream &Stream)
{
    unsigned char b[4];
    Stream.ReadBuffer(b, 4);
    const qint32 length = qFromLittleEndian<qint32>(b);
    // Remaining is asked after the four length bytes were consumed, so it is compared with exactly
    // what is left for the payload. Callers allocate only after this check.
    if (length < 0 || length > Stream.Remaining())
        TStream::RaiseReadError();
    return length;
}

QString ReadAnsi(TStream &Stream, qint32 length)
{
    if (length == 0)
        return QString();
    // Texts of up to 256 bytes are decoded from the stack without a heap buffer. A short ANSI
    // string has a one-byte length, at most 255, so it fits here.
    char small[256];
    if (length <= qint32(sizeof small)) {
        Stream.ReadBuffer(small, length);
        return Cp1251::Decode(QByteArrayView(small, length));
    }
    QByteArray bytes(length, Qt::Uninitialized);
    Stream.ReadBuffer(bytes.data(), length);
    return Cp1251::Decode(bytes);
}

} // namespace

QString TStreamable::ReadString(TStream &Stream)
{
    const quint8 tag = Stream.ReadByte();
    switch (tag) {
    case vaWString: {
        const qint32 length = ReadLength(Stream);
        if (length == 0)
            return QString();
        // An odd count leaves half a code unit; it is consumed and dropped.
        QString result(length / 2, Qt::Uninitialized);
        // A length of 5 gives two characters: four bytes are read into the string and the fifth is
        // skipped, which leaves the stream at the next value.
        Stream.ReadBuffer(result.data(), qint64(length / 2) * 2);
        if (length & 1)
            Stream.Skip(1);
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
            for (QChar &ch : result)
                ch = QChar(qFromLittleEndian(ch.unicode()));
        }
        return result;
    }
    case vaString:
        return ReadAnsi(Stream, Stream.ReadByte());
    case vaLString:
        return ReadAnsi(Stream, ReadLength(Stream));
    case vaUTF8String: {
        const qint32 length = ReadLength(Stream);
        if (length == 0)
            return QString();
        QByteArray bytes(length, Qt::Uninitialized);
        Stream.ReadBuffer(bytes.data(), length);
        return QString::fromUtf8(bytes);
    }
    default:
        RaiseInvalidValue();
    }
}

void TStreamable::ReadStoredString(TStream &Stream, std::string &Stored)
{
    const quint8 tag = Stream.ReadByte();
    qint32 length = 0;
    Stored.clear();
    Stored.push_back(char(tag));
    switch (tag) {
    case vaString: {
        const quint8 b = Stream.ReadByte();
        Stored.push_back(char(b));
        length = b;
        break;
    }
    case vaWString:
    case vaLString:
    case vaUTF8String: {
        length = ReadLength(Stream);
        unsigned char b[4];
        // Puts back the same four bytes ReadLength consumed, so Stored holds the value byte for
        // byte as it stood in the stream. The UTF-16 text "A" becomes 12 02 00 00 00 41 00.
        qToLittleEndian(length, b);
        Stored.append(reinterpret_cast<const char *>(b), 4);
        break;
    }
    default:
        RaiseInvalidValue();
    }
    // Remembered as an offset, not a pointer, because the resize may move the buffer.
    const size_t head = Stored.size();
    Stored.resize(head + size_t(length));
    Stream.ReadBuffer(Stored.data() + head, length);
}

QString TStreamable::StoredString(const std::string &Stored)
{
    // Replays the kept bytes through ReadString, so the decoding rules live in one place. The
    // bytes must include the tag and length, as ReadStoredString leaves them.
    TMemoryStream stream(QByteArrayView(Stored.data(), qsizetype(Stored.size())));
    return ReadString(stream);
}

void TStreamable::SkipValue(TStream &Stream)
{
    SkipValueFromTag(Stream, Stream.ReadByte());
}

void TStreamable::SkipValueFromTag(TStream &Stream, quint8 tag)
{
    // Nested lists are followed with a depth counter, not recursion, so a
    // stream of begin tags cannot exhaust the call stack. Inside a list the end
    // is the raw byte 0; any other byte starts a value whose tag is taken
    // modulo 128.
    qint64 depth = 0;
    // The bytes 01 02 05 00 are a list holding the 8-bit integer 5: tag 1 raises depth to 1, tag 2
    // skips one byte, and 0 brings depth back to 0 and ends the walk. A plain value leaves depth
    // at 0 and returns after one pass.
    for (;;) {
        if (depth > 0) {
            tag = Stream.ReadByte();
            if (tag == vaNull) {
                if (--depth == 0)
                    return;
                continue;
            }
        }
        // The byte 82 is skipped like tag 2. Inside a list the byte 80 masks to 0 but has already
        // passed the end test, so it counts as a value without payload and does not close the
        // list.
        switch (tag & 0x7F) {
        case vaList:
            ++depth;
            break;
        case vaInt8:
            Stream.Skip(1);
            break;
        case vaInt16:
            Stream.Skip(2);
            break;
        case vaInt32:
            Stream.Skip(4);
            break;
        case vaExtended:
            Stream.Skip(10);
            break;
        case vaInt64:
            Stream.Skip(8);
            break;
        case vaString:
        case vaIdent:
            Stream.Skip(Stream.ReadByte());
            break;
        case vaBinary:
        case vaLString:
        case vaWString:
        case vaUTF8String:
            Stream.Skip(ReadLength(Stream));
            break;
        case vaSet:
            // A set is a run of length-prefixed items closed by a zero length, for example 02 41
            // 42 00 for one item of two bytes.
            for (quint8 length; (length = Stream.ReadByte()) != 0;)
                Stream.Skip(length);
            break;
        default: // 0, 8, 9 and the tags no writer produces carry nothing
            break;
        }
        if (depth == 0)
            return;
    }
}

// ---- TStreamableList ----------------------------------------------------------

void TStreamableList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

void TStreamableList::LoadOneItemFromStream(void *&, TStream &)
{
    NotImplemented("LoadOneItemFromStream");
}

void TStreamableList::SaveOneItemToStream(int, TStream &)
{
    NotImplemented("SaveOneItemToStream");
}

void TStreamableList::AssignToStrings(TStringList *)
{
    NotImplemented("AssignToStrings");
}

void TStreamableList::Clear()
{
    RunInUpdate([this] {
        // Goes through the virtual Delete so that an override which does more than drop the
        // reference runs for each item. Working from the end keeps the lower indexes valid; an
        // override has to remove only the item it was given.
        for (int i = GetCount() - 1; i >= 0; --i)
            Delete(i);
        FList.clear();
    });
}

// Opens no batch, as do Add and SetItem; a caller that wants change events brackets these calls
// itself.
void TStreamableList::Delete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TStreamableList::Exchange(int Index1, int Index2)
{
    RunInUpdate([&] {
        // The checks run inside the batch, so a bad index raises only after OnChanging may have
        // fired, and the closing batch may fire OnChange too.
        CheckIndex(Index1);
        CheckIndex(Index2);
        std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
    });
}

void TStreamableList::Move(int CurIndex, int NewIndex)
{
    RunInUpdate([&] {
        if (CurIndex == NewIndex)
            return;
        CheckIndex(CurIndex);
        CheckIndex(NewIndex);
        void *item = FList[size_t(CurIndex)];
        FList.erase(FList.begin() + CurIndex);
        // NewIndex is the position the item ends up at, counted after its removal: in A B C D,
        // moving 0 to 2 first leaves B C D and then gives B C A D.
        FList.insert(FList.begin() + NewIndex, item);
    });
}

int TStreamableList::Add(void *Item)
{
    FList.push_back(Item);
    return GetCount() - 1;
}

void *TStreamableList::GetItem(int Index) const
{
    CheckIndex(Index);
    return FList[size_t(Index)];
}

void TStreamableList::SetItem(int Index, void *Value)
{
    CheckIndex(Index);
    FList[size_t(Index)] = Value;
}

void TStreamableList::LoadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        const qint32 n = ReadInteger(Stream);
        // Every item is at least one tagged value, so a count beyond the bytes
        // left is a damaged stream (and would otherwise spin for a long time).
        if (n > Stream.Remaining())
            TStream::RaiseReadError();
        // A negative count runs no pass and loads nothing.
        for (qint32 i = 0; i < n; ++i) {
            void *item = nullptr;
            LoadOneItemFromStream(item, Stream);
            // A loader that leaves the item null has it left out, so the list may grow by fewer
            // than n items. When a later item fails, those already added stay in the list.
            if (item)
                Add(item);
        }
    });
}

void TStreamableList::SaveToStream(TStream &Stream)
{
    // LoadFromStream refuses a count larger than the bytes left, so every SaveOneItemToStream has
    // to write at least one byte.
    WriteInteger(Stream, GetCount());
    for (int i = 0; i < GetCount(); ++i)
        SaveOneItemToStream(i, Stream);
}

// ---- TStreammedList -----------------------------------------------------------

void TStreammedList::AssignToStrings(TStringList *Strings)
{
    if (!Strings)
        return;
    Strings->BeginUpdate();
    // GetDisplayName raises in a class that does not override it; the batch on Strings has to be
    // closed on that path as well. Strings then keeps the names added so far.
    try {
        Strings->Clear();
        // Every entry must be a non-null TStreamable pointer, stored through the Add of this
        // class, because the untyped reference is cast straight back to that base.
        for (int i = 0; i < GetCount(); ++i)
            Strings->AddObject(GetStreamable(i)->GetDisplayName(), i);
    } catch (...) {
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}
