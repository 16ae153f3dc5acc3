#pragma once
// A further supplier of a material row: a new partner of the variant's list
// with its partner row, and the material's supplier row for it.

#include "economics/CustomerItems.h"
#include "economics/MatResourceItems.h"
#include "partners/PartnerItems.h"
#include "partners/PartnerLists.h"
#include "partners/PartnersFamilies.h"

#include <utility>

// The partner row and the supplier row of a new supplier Id of Row, made in
// the partners family and in the material's family; nulls without them.
inline std::pair<TPartnerItem *, TKvorItem *> AddMaterialSupplier(TFamily *Partners, TFamily *Materials,
                                                                  TPlanMatResItem *Row, qint32 Id)
{
    auto *partners = dynamic_cast<TPartnersFamily *>(Partners);
    if (!partners || !Materials || !Row)
        return {};
    TPartnerDef def;
    InitPartnerDef(def);
    def.PartnerId = Id;
    def.Name = QStringLiteral("Поставщик %1").arg(Id);
    def.Flags.Include(psSupplier);
    partners->AddToPartnersList(def);
    TPartnerItem *partner = partners->CreateNewPartnerItem(Id, psSupplier);
    auto *supplier = dynamic_cast<TKvorItem *>(Materials->CreateNewKvorObject(QStringLiteral("TMatResSupplierItem")));
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    record.ItemGroupNo = qint16(18000 + Row->GetIdentNo());
    record.ItemIdentNo = partner->GetIdentNo();
    record.ItemFlags = TEcoFlags{efHASNATDATA};
    record.ItemCScaleId = Row->GetCurrencyCode();
    record.ItemCScaleValue = Row->GetScaleValue();
    record.ItemParentGroupNo = 2;
    record.ItemParentIdentNo = Row->GetIdentNo();
    record.ItemOrder = 2;
    supplier->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    supplier->SetParent(Row);
    supplier->Init(nullptr);
    return {partner, supplier};
}
