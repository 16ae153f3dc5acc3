#pragma once
// Small helpers the rows and families of the plan sections share: the value
// of a data kind of any object, a value in the whole display units the
// opening-balance checks compare, the failed assertion that names a place given
// at run time, the row of another section a computation cannot go without,
// and the creation record of a section's own row.

#include "core/Currency.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/KvorObjects.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"

namespace AssetValues {

using ::KindOf;
using ::Require;

// The row (Family; Group, Ident) as From finds it; EAssertionFailed naming
// Place and the key when there is none.
inline TKvorItem *RequiredRow(TKvorObject *From, qint16 Family, qint16 Group, qint16 Ident, const char *Place)
{
    auto *row = dynamic_cast<TKvorItem *>(From->SearchObject(Family, Group, Ident));
    if (!row)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1: (%2; %3, %4))")
                                   .arg(QLatin1StringView(Place))
                                   .arg(Family)
                                   .arg(Group)
                                   .arg(Ident));
    return row;
}

// Rounds a value divided by the display scale to whole units, as the
// opening-balance checks compare them.
inline Currency ScaledWhole(TKvorObject *Object, Currency Value)
{
    const double scale = Object->GetScaleValue() > 0 ? Object->GetScaleValue() : 1.0;
    return Currency::FromInt(RoundHalfEvenToInt64(Value.ToLongDouble() / scale));
}

// The creation record of a row a section makes itself.
inline TEcoItemCreateStruct OwnRowRecord(qint16 Group, qint16 Ident, const QString &Name, TEcoFlags Flags,
                                         qint32 Help, quint32 ItemFlags = 0)
{
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = Group;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemEcoFlags = Flags;
    record.ItemHelpContext = Help;
    record.ItemFlags = ItemFlags;
    return record;
}

} // namespace AssetValues
