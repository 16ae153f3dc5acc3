#pragma once
// Small fixtures for tests of items and families: an item with a plain matrix
// of three fields, a tree family that may watch other families, and a builder
// of tagged-stream bytes written by hand (so that a reader is checked against
// the byte layout, not against our own writer).

#include "common/FakeProject.h"
#include "core/CoreClasses.h"
#include "core/DescItems.h"
#include "core/Families.h"
#include "core/ErrorLists.h"
#include "core/KvorTypes.h"
#include "core/Streams.h"

#include <QByteArray>
#include <QtEndian>

#include <bit>
#include <vector>

// An item of three fields whose data kinds are its fields; kind 100 reads field 0.
class TestMatrixItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(TestMatrixItem)

public:
    static constexpr int DefaultFieldsCount() { return 3; }
    explicit TestMatrixItem(TKvorHostObject *AOwner, qint16 Group = 0, qint16 Ident = 0)
        : TKvorItem(AOwner, DefaultFieldsCount())
    {
        FGroupNo = Group;
        FIdentNo = Ident;
    }

    QString Code;
    TKvorObject *JoinedWith = nullptr;
    // Items whose Init ran, in order, across all items.
    static std::vector<TKvorItem *> &InitLog()
    {
        static std::vector<TKvorItem *> log;
        return log;
    }

    void GetData(Currency &AData, int I, int J) override { AData = MatrixValue(I, J == 100 ? 0 : J); }
    void SetData(Currency AData, int I, int J) override
    {
        if (StoreMatrixValue(I, J, AData))
            SetModified(true);
    }
    Currency GetSValue(int I) override { return MatrixValue(I, 0); }
    QString GetCharCode() override { return Code; }
    void Init(void *) override { InitLog().push_back(this); }
    void JoinTo(TJoinStruct *P) override { JoinedWith = P->Dest; }

    void SetMatrix(int I, int J, double Value) { StoreMatrixValue(I, J, Currency::FromDouble(Value)); }
    void SetKey(qint16 Group, qint16 Ident, qint16 ParentGroup, qint16 ParentIdent, qint32 Order)
    {
        FGroupNo = Group;
        FIdentNo = Ident;
        FParentGroupNo = ParentGroup;
        FParentIdentNo = ParentIdent;
        FOrder = Order;
        KeyChanged();
    }
};

// A tree family with a number that watches the families listed in Watched.
class TestTreeFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TestTreeFamily)

public:
    explicit TestTreeFamily(TKvorHostObject *AOwner, qint16 Number = 0) : TTreeFamily(AOwner) { FIdentNo = Number; }
    TFamilyNumbers Watched;
    bool Joinable = false;
    int Factor = -1;
    TFamilyNumbers GetWatchedFamilies() override { return Watched; }
    int DoGetCurrentFactor() override { return Factor; }
    void DoSetCurrentFactor(int Value) override { Factor = Value; }
    bool CanJoin() override { return Joinable; }
};

inline KVOR_DEFINE_OBJECT_CLASS(TestMatrixItem, TKvorItem)
inline KVOR_DEFINE_OBJECT_CLASS(TestTreeFamily, TTreeFamily)

inline void RegisterItemFixtureClasses()
{
    RegisterFakeProjectClasses();
    RegisterCoreClasses();
    RegisterKvorClass(&TestMatrixItem::ClassInfo);
    RegisterKvorClass(&TestTreeFamily::ClassInfo);
}

// Tagged values written byte by byte.
class TBytes
{
public:
    TBytes &Int(qint32 v)
    {
        m_bytes.append(char(4));
        return Le(v);
    }
    TBytes &Bool(bool v)
    {
        m_bytes.append(char(v ? 9 : 8));
        return *this;
    }
    TBytes &Str(const QString &s)
    {
        m_bytes.append(char(18));
        Le(qint32(s.size() * 2));
        for (QChar c : s)
            Le(quint16(c.unicode()));
        return *this;
    }
    TBytes &Raw64(qint64 v) { return Le(v); }
    TBytes &Double(double v) { return Raw64(std::bit_cast<qint64>(v)); }
    TBytes &Byte(quint8 v)
    {
        m_bytes.append(char(v));
        return *this;
    }
    // The host head of an item: duplicates ignored, not sorted, not owning.
    TBytes &ItemHead(qint16 Group, qint16 Ident, qint16 ParentGroup, qint16 ParentIdent, qint32 Order, quint32 Flags)
    {
        return Int(0).Bool(false).Bool(false).Int(Group).Int(Ident).Int(ParentGroup).Int(ParentIdent).Int(Order).Int(
            qint32(Flags));
    }
    const QByteArray &Bytes() const { return m_bytes; }

private:
    template <class T>
    TBytes &Le(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        m_bytes.append(b, sizeof(T));
        return *this;
    }
    QByteArray m_bytes;
};
