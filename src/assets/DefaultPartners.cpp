/*
 * Makes a partner row in the family of a given row, filling a creation record with that row's
 * currency, scale and keys before the new object takes it.
 */
#include "assets/DefaultPartners.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"

TKvorItem *MakeDefaultPartner(TKvorItem *Row, const QString &AClassName, qint16 Group, qint16 Ident,
                              const QString &Name, const TEcoFlags &Flags)
{
    // The owner must be a family, since it makes the partner.
    auto *family = dynamic_cast<TFamily *>(Row->Owner());
    KVOR_ASSERT(family != nullptr, "MakeDefaultPartner");
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    record.ItemGroupNo = Group;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemFlags = Flags;
    record.ItemCScaleId = Row->GetCurrencyCode();
    record.ItemCScaleValue = Row->GetScaleValue();
    record.ItemParentGroupNo = Row->GetGroupNo();
    record.ItemParentIdentNo = Row->GetIdentNo();
    record.ItemOrder = 1;
    auto *partner = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(AClassName));
    // A class that is not a row class leaves the cast null and fails here.
    KVOR_ASSERT(partner != nullptr, "MakeDefaultPartner");
    partner->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return partner;
}
