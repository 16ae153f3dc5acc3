#pragma once
// The root of every persistent object: batched change notification, loading and
// saving through files and streams, and the reading and writing of the tagged
// values every persistent class is made of.
//
// A tagged value is one tag byte followed by its payload, little-endian:
//   0 end of list, 1 begin of list, 2/3/4 8/16/32-bit signed integer,
//   5 80-bit extended float, 6 short ANSI string (1-byte length),
//   7 identifier (skipped only), 8/9 false/true, 10 block of bytes (skipped
//   only), 11 set (skipped only), 12 long ANSI string (32-bit length),
//   18 UTF-16LE string (32-bit byte count), 19 64-bit value (skipped only),
//   20 UTF-8 string (32-bit length).
// Writers produce only tags 0, 1, 4, 5, 8, 9 and 18; readers accept the compact
// forms too. Every length read from a stream is checked against the bytes that
// remain, so a damaged file ends in the read error, never in a huge allocation.

#include "core/SeldomHandlers.h"
#include "core/Streams.h"

#include <QString>
#include <QtEndian>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TStringList;

// Tag bytes of the tagged stream.
enum TValueType : quint8 {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
};

class TStreamable
{
public:
    using TNotifyEvent = std::function<void(TStreamable *Sender)>;

    TStreamable() = default;
    TStreamable(const TStreamable &) = delete;
    TStreamable &operator=(const TStreamable &) = delete;
    virtual ~TStreamable();

    // The name of the object's class, as error messages and the class registry show it.
    virtual const char *ClassName() const { return "TStreamable"; }

    // Copies Source into this object; the base knows no pair of classes and
    // raises EConvertError "Cannot assign a %s to a %s".
    virtual void Assign(TStreamable *Source);

    virtual void Changed(bool Enter);
    virtual void DoChange();
    virtual void DoChanging();
    virtual QString GetDisplayName();
    virtual void LoadFromFile(const QString &FileName);
    virtual void LoadFromStream(TStream &Stream);
    virtual void SaveToFile(const QString &FileName);
    virtual void SaveToStream(TStream &Stream);
    virtual bool LoadFromDB(const QString &DatabaseName);
    virtual QString GetTableName();

    void BeginUpdate();
    void EndUpdate();
    bool GetUpdating() const { return FUpdateCount > 0; }
    bool Updating() const { return GetUpdating(); }
    // Runs body inside one update batch; the batch is closed also when body throws.
    template <class F>
    void RunInUpdate(F &&body)
    {
        BeginUpdate();
        try {
            body();
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }

    qint32 Tag() const { return FTag; }
    void SetTag(qint32 Value) { FTag = Value; }
    const TNotifyEvent &OnChange() const { return FChangeHandlers.Get(&TChangeHandlers::OnChange); }
    void SetOnChange(TNotifyEvent Value) { FChangeHandlers.Set(&TChangeHandlers::OnChange, std::move(Value)); }
    const TNotifyEvent &OnChanging() const { return FChangeHandlers.Get(&TChangeHandlers::OnChanging); }
    void SetOnChanging(TNotifyEvent Value) { FChangeHandlers.Set(&TChangeHandlers::OnChanging, std::move(Value)); }

    // ---- tagged values ------------------------------------------------------
    static void WriteValue(TStream &Stream, quint8 Value) { Stream.WriteByte(Value); }
    static void WriteListBegin(TStream &Stream) { Stream.WriteByte(vaList); }
    static void WriteListEnd(TStream &Stream) { Stream.WriteByte(vaNull); }
    static void WriteInteger(TStream &Stream, qint32 Value)
    {
        unsigned char b[5];
        b[0] = vaInt32;
        qToLittleEndian(Value, b + 1);
        Stream.WriteBuffer(b, 5);
    }
    static void WriteBoolean(TStream &Stream, bool Value) { Stream.WriteByte(Value ? vaTrue : vaFalse); }
    static void WriteFloat(TStream &Stream, double Value);
    static void WriteString(TStream &Stream, const QString &Value);

    static quint8 ReadValue(TStream &Stream) { return Stream.ReadByte(); }
    static qint32 ReadInteger(TStream &Stream)
    {
        const quint8 tag = Stream.ReadByte();
        if (tag == vaInt32) [[likely]] {
            unsigned char b[4];
            Stream.ReadBuffer(b, 4);
            return qFromLittleEndian<qint32>(b);
        }
        return ReadIntegerPayload(Stream, tag);
    }
    // True for tag 9; any other tag reads as false and only the tag is consumed.
    static bool ReadBoolean(TStream &Stream) { return Stream.ReadByte() == vaTrue; }
    // Accepts an extended float or any integer form.
    static double ReadFloat(TStream &Stream);
    static QString ReadString(TStream &Stream);
    // The string value ReadString reads, in the form stored (its tag, length
    // and bytes), into Stored; nothing is decoded. A reader that meets one
    // string many times in a row tells a repeat by these bytes, and decodes
    // only a new one with StoredString. Raises what ReadString raises for a
    // damaged or foreign value.
    static void ReadStoredString(TStream &Stream, std::string &Stored);
    // The text of a string value read by ReadStoredString.
    static QString StoredString(const std::string &Stored);
    // Expect tag 1 / tag 0. On a mismatch the value found there is skipped and
    // EReadError "Invalid property value" raised.
    static void ReadListBegin(TStream &Stream) { ExpectTag(Stream, vaList); }
    static void ReadListEnd(TStream &Stream) { ExpectTag(Stream, vaNull); }
    // True when the next tag is 0; the position does not move.
    static bool EndOfList(TStream &Stream) { return Stream.PeekByte() == vaNull; }
    // Moves over one whole value, a list with everything in it included.
    static void SkipValue(TStream &Stream);

    [[noreturn]] static void RaiseInvalidValue();

protected:
    // EStreamError "В классе %s не реализован метод %s".
    [[noreturn]] void NotImplemented(const char *Method) const;
    [[noreturn]] void AssignError(const TStreamable *Source) const;
    virtual void AssignTo(TStreamable *Dest);

    qint32 FTag = 0;
    qint32 FUpdateCount = 0;

private:
    struct TChangeHandlers {
        TNotifyEvent OnChange;
        TNotifyEvent OnChanging;
    };
    TSeldomHandlers<TChangeHandlers> FChangeHandlers;

    static qint32 ReadIntegerPayload(TStream &Stream, quint8 tag);
    static void SkipValueFromTag(TStream &Stream, quint8 tag);
    static void ExpectTag(TStream &Stream, quint8 expected)
    {
        const quint8 tag = Stream.ReadByte();
        if (tag != expected) [[unlikely]] {
            SkipValueFromTag(Stream, tag);
            RaiseInvalidValue();
        }
    }
};

// A persistent list of untyped item references; descendants decide what an
// item is and how one is read and written. Stream form: the count as an
// integer, then each item as its class writes it.
class TStreamableList : public TStreamable
{
public:
    TStreamableList() = default;
    const char *ClassName() const override { return "TStreamableList"; }

    virtual void LoadOneItemFromStream(void *&Item, TStream &Stream);
    virtual void SaveOneItemToStream(int Index, TStream &Stream);
    virtual void Clear();
    // Removes the reference only; the item itself is not freed here.
    virtual void Delete(int Index);
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);
    virtual void AssignToStrings(TStringList *Strings);

    // Appends the loaded items to those already present.
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

    int Add(void *Item);
    // An index outside the list raises EListError "List index out of bounds (%d)".
    void *GetItem(int Index) const;
    void SetItem(int Index, void *Value);
    int GetCount() const { return int(FList.size()); }
    int Count() const { return GetCount(); }

protected:
    void CheckIndex(int Index) const;
    std::vector<void *> FList;
};

// A list of streamable objects with display names. The list does not own them.
class TStreammedList : public TStreamableList
{
public:
    const char *ClassName() const override { return "TStreammedList"; }
    using TStreamableList::Add;
    // Stores the TStreamable base pointer, so items of any derived class read back correctly.
    int Add(TStreamable *Item) { return TStreamableList::Add(Item); }
    TStreamable *GetStreamable(int Index) const { return static_cast<TStreamable *>(GetItem(Index)); }
    // Fills Strings with each item's display name and its index as the associated value.
    void AssignToStrings(TStringList *Strings) override;
};
