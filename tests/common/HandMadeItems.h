#pragma once
// Rows and families made byte by byte, in the layouts older releases wrote,
// for the tests of the readers' upgrades.
//
//   HandMadeFile f;
//   OldRow r{.Group = 2, .Ident = 91, .Fields = 18, .Columns = 13, .Values = {{{0, 1}, 5.0}}};
//   ExpensesItemHead(f, 10, r);   // then what the class itself adds
//
// Each writer emits the fields of the version given, in the order the
// readers take them; what a class adds after its base is written by the test.

#include "common/HandMadeVariants.h"
#include "core/FlagLetters.h"
#include "core/KvorItems.h"
#include "core/StreamFormat.h"
#include "core/Streamables.h"
#include "core/Streams.h"

#include <map>
#include <utility>

struct OldRow {
    qint16 Group = 0;
    qint16 Ident = 0;
    qint16 ParentGroup = 0;
    qint16 Parent = 0;
    qint32 Order = 0;
    quint32 Flags = 0;
    int Fields = 0;  // value fields written; 0 for a row without a value matrix
    int Columns = 0; // values of each field: periods 0..Range
    std::map<std::pair<int, int>, double> Values = {}; // (field, period): value; the rest are 0
    QString Name = u"Строка"_s;
    TEcoFlags Letters = {}; // the flag letters of version 23 and later
    QString Code = {};      // the item code of version 11 and later
};

// The head every host object starts with: duplicates, sorted, owns its children.
inline void HostHead(HandMadeFile &F, bool OwnsChildren = false)
{
    F.Int(0).Bool(false).Bool(OwnsChildren);
}

// A row's key, its flag word and its value matrix (the field count is
// stored from version 27 on).
inline void ItemHead(HandMadeFile &F, qint32 V, const OldRow &R)
{
    HostHead(F);
    F.Int(R.Group).Int(R.Ident).Int(R.ParentGroup).Int(R.Parent).Int(R.Order).Int(qint32(R.Flags));
    if (R.Fields == 0)
        return;
    if (V >= 27)
        F.Int(R.Fields);
    for (int f = 0; f < R.Fields; ++f)
        for (int p = 0; p < R.Columns; ++p) {
            const auto it = R.Values.find({f, p});
            F.Money(it != R.Values.end() ? it->second : 0.0);
        }
}

// The head of a described row: name and help context, the letters of
// version 26 and later, the import key (empty).
inline void HeaderItemHead(HandMadeFile &F, qint32 V, const OldRow &R)
{
    ItemHead(F, V, R);
    F.Str(R.Name).Int(0);
    if (V >= 26)
        F.Str(EcoFlagsToStr(R.Letters));
    F.Int(0).Int(0).Int(0);
}

// The head of an economic row: the item code from version 11, the letters
// of versions 23 to 25.
inline void EcoItemHead(HandMadeFile &F, qint32 V, const OldRow &R)
{
    HeaderItemHead(F, V, R);
    if (V >= 11)
        F.Str(R.Code);
    if (V >= 23 && V <= 25)
        F.Str(EcoFlagsToStr(R.Letters));
}

// The head of an expense row: an empty product list from version 33, the
// char code of versions 9 and 10.
inline void ExpensesItemHead(HandMadeFile &F, qint32 V, const OldRow &R, const QString &CharCode = {})
{
    EcoItemHead(F, V, R);
    if (V > 32)
        F.Int(0);
    if (V == 9 || V == 10)
        F.Str(CharCode);
}

// The head of a family: it owns its rows; then its number.
inline void FamilyHead(HandMadeFile &F, qint16 Number)
{
    HostHead(F, true);
    F.Int(Number);
}

// A list of Count children: the count and the list tag; each child is its
// class name and its stream; EndList closes it.
inline void BeginList(HandMadeFile &F, qint32 Count)
{
    F.Int(Count);
    if (Count > 0)
        F.Byte(vaList);
}
inline void EndList(HandMadeFile &F) { F.Byte(vaNull); }

// A stream holding Bytes, at its start.
inline void FillStream(TMemoryStream &S, const QByteArray &Bytes)
{
    S.WriteBuffer(Bytes.constData(), Bytes.size());
    S.SetPosition(0);
}

// The stored value of field Field in period Period of a row's matrix, 0 outside it.
inline Currency StoredValue(const TKvorItem *Row, int Field, int Period)
{
    if (!Row->MatrixData() || Field >= Row->MatrixFields() || Period >= Row->MatrixColumns())
        return Currency();
    return Row->MatrixData()[size_t(Field) * size_t(Row->MatrixColumns()) + size_t(Period)];
}

// An empty list of links (a row's norms or suppliers): the host head, the
// Boolean older versions stored (below 8), no children.
inline void EmptyLinkList(HandMadeFile &F, qint32 V, bool Modified = true)
{
    HostHead(F, true);
    if (V < 8)
        F.Bool(Modified);
    F.Int(0);
}
