#pragma once
// The partner row a plan row gets when it has none ("Прочие покупатели",
// "Прочие поставщики"): made by class name in the row's family, in the
// variant's currency and scale, first among the row's partners.

#include "core/KvorItems.h"

// A new partner row of AClassName for Row: group, ident, name and flags as
// given, Row's keys as its parent keys. The caller fills its values, then
// gives it its parent and initialises it.
TKvorItem *MakeDefaultPartner(TKvorItem *Row, const QString &AClassName, qint16 Group, qint16 Ident,
                              const QString &Name, const TEcoFlags &Flags);
