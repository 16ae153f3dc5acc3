/*
 * Builds complete variant files in memory so that a test can hand a reader the layout of a chosen
 * version. HandMadeFile appends values to one memory stream, and its writers return the object so
 * that calls chain in file order. HandMadeVariant takes a recipe and puts the file together: the
 * prologue, the description from DescriptionHead, the organisation card, the trailing fields and a
 * zero family count. The version number decides which fields exist, so the order of the calls and
 * their version tests are themselves the layout.
 */
#pragma once
// Variant files made byte by byte, in the layouts older releases wrote, for
// the readers' tests.
//
//   WriteAll(path, HandMadeVariant({.Version = 24}));

#include "core/Currency.h"
#include "core/KvorTypes.h"
#include "core/ProjectDescriptions.h"
#include "core/Streams.h"
#include "shell/ProjectFiles.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

// Bytes of a file written field by field, as older releases wrote them.
class HandMadeFile
{
public:
    HandMadeFile &Magic(qint32 Version)
    {
        // Four bytes only: the literal's terminating zero stays out of the file.
        m_s.WriteBuffer("ZORV", 4);
        return Raw32(Version);
    }
    HandMadeFile &Raw32(qint32 v)
    {
        unsigned char b[4];
        qToLittleEndian(v, b);
        m_s.WriteBuffer(b, 4);
        return *this;
    }
    HandMadeFile &RawDate(TDateTime d)
    {
        unsigned char b[8];
        qToLittleEndian(d, b);
        m_s.WriteBuffer(b, 8);
        return *this;
    }
    HandMadeFile &Int(qint32 v) { return Do([&] { TStreamable::WriteInteger(m_s, v); }); }
    HandMadeFile &Bool(bool v) { return Do([&] { TStreamable::WriteBoolean(m_s, v); }); }
    HandMadeFile &Float(double v) { return Do([&] { TStreamable::WriteFloat(m_s, v); }); }
    HandMadeFile &Str(const QString &v) { return Do([&] { TStreamable::WriteString(m_s, v); }); }
    HandMadeFile &Byte(quint8 v) { return Do([&] { m_s.WriteByte(v); }); }
    HandMadeFile &Bytes(const QByteArray &v) { return Do([&] { m_s.WriteBuffer(v.constData(), v.size()); }); }
    // A fixed-point value of a value matrix (eight bytes, ten thousandths).
    HandMadeFile &Money(double v)
    {
        // The scaled integer is stored, not the double: 5.0 goes out as 50000, in little-endian
        // order on any host.
        unsigned char b[8];
        qToLittleEndian(Currency::FromDouble(v).Raw(), b);
        m_s.WriteBuffer(b, 8);
        return *this;
    }
    // A raw double (the values of link rows).
    HandMadeFile &Double(double v)
    {
        unsigned char b[8];
        qToLittleEndian(v, b);
        m_s.WriteBuffer(b, 8);
        return *this;
    }
    QByteArray Result() const { return m_s.Bytes(); }

private:
    // Runs the write at once and returns the object, which lets writers from TStreamable join a
    // chain.
    template <class F>
    HandMadeFile &Do(F &&f)
    {
        f();
        return *this;
    }
    TMemoryStream m_s;
};

// The description head in the layout of version v (a monthly production
// variant of 2012).
inline void DescriptionHead(HandMadeFile &f, qint32 v, bool IsFact = true, TCalcType Kind = etPRODUCTION)
{
    // The same three values as a host object's head: duplicates, sorted, owns its children.
    f.Int(0).Bool(false).Bool(true);
    f.Int(Kind).Int(3).Int(12).Str(u"ООО \"Старое\""_s).Str(u"Отчёт"_s).Bool(IsFact);
    f.Int(ttMONTH).Float(EncodeDate(2012, 2, 1)).Float(EncodeDate(2013, 1, 1));
    if (v < 15) {
        f.Bool(false);
    } else {
        if (v >= 28)
            f.Int(1);
        f.Int(0); // the kind of variant
    }
    f.Float(1000).Int(0).Int(1).Int(v < 24 ? 0 : 643);
    if (v < 15)
        f.Int(0).Bool(false);
    f.Int(0);
    if (v <= 11)
        f.Int(0);
    f.Str(u"руб."_s).Str(u"7701234567"_s).Str(u"12345678"_s);
    // From version 25 one string stands here; before that, a string and an integer.
    if (v >= 25)
        f.Str(u"770101001"_s);
    else
        f.Str(QString()).Int(0);
    if (v >= 27)
        f.Str(u"1027700000000"_s).Float(0);
    if (v >= 10)
        f.Str(u"b"_s);
    if (v >= 33)
        f.Int(icmGAIN);
    if (v >= 11)
        f.Int(16).Int(65);
    if (v >= 17)
        f.Str(u"Частная"_s).Str(u"ООО"_s);
    if (v >= 15)
        f.Int(0).Str(u"15.1"_s);
}

// Returns the first Bytes bytes of the card's memory image. OwnSize is only the size the card
// claims in nSize, so the two can differ; Bytes must not exceed the size of the structure.
inline QByteArray Card(quint32 OwnSize, qint64 Bytes)
{
    TAdditionalOrgManagerInfo card;
    InitAdditionalOrgManagerInfo(card);
    card.nSize = OwnSize;
    card.szFullName.Set(u"Общество \"Старое\"");
    card.szWeb.Set(u"old.example");
    return QByteArray(reinterpret_cast<const char *>(&card), Bytes);
}

// Clearing Magic drops the version number along with the letters, while Version still selects the
// layout of the rest.
struct TFileRecipe {
    qint32 Version = 36;
    bool Magic = true;
    qint32 Product = 7;
    TDateTime Saved = 0; // 0: today
    QByteArray CardBytes = {}; // empty: the card of the version
    QString Notes = u"заметки"_s;
    bool IsFact = true;
    TCalcType Kind = etPRODUCTION;
};

inline QByteArray HandMadeVariant(const TFileRecipe &Recipe)
{
    const qint32 v = Recipe.Version;
    HandMadeFile f;
    if (Recipe.Magic)
        f.Magic(v);
    if (v >= 19)
        f.Int(Recipe.Product);
    // Zero stands for today, so the bytes change from day to day unless Saved is set.
    if (v >= 10)
        f.RawDate(Recipe.Saved != 0 ? Recipe.Saved : TodayDate());
    DescriptionHead(f, v, Recipe.IsFact, Recipe.Kind);
    if (v >= 21)
        f.Bytes(!Recipe.CardBytes.isEmpty() ? Recipe.CardBytes : v >= 25 ? Card(1416, 1416) : Card(1336, 1336));
    // Versions 33 and later write nothing here, because DescriptionHead has already stored icmGAIN
    // inside the description; version 32 stores it here instead.
    if (v < 9)
        f.Int(0x80000000);
    else if (v <= 32)
        f.Int(icmGAIN);
    if (v >= 10)
        f.Float(EncodeDate(2012, 2, 1));
    if (v >= 18)
        f.Str(Recipe.Notes);
    if (v >= 15)
        f.Int(0);
    f.Int(0); // no families
    return f.Result();
}

