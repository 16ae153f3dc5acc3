#include "economics/FactProductItems.h"

#include "core/Exceptions.h"
#include "core/Families.h"

KVOR_DEFINE_OBJECT_CLASS(TFactProductItem, TProductItem)
KVOR_DEFINE_OBJECT_CLASS(TFactGainItem, TCustomProductItem)

namespace {

// Rouble sums of periods before the denomination read in thousands.
Currency Denominated(TKvorObject *Row, int I, Currency S)
{
    return !S.IsZero() && Row->ValidDenomination(I) ? S / 1000.0 : S;
}

} // namespace

// ---- TFactProductItem ------------------------------------------------------------------------------

Currency TFactProductItem::GetSRValue(int I)
{
    return Denominated(this, I, GetSValue(I));
}

bool TFactProductItem::GetCanEdit(int, int J)
{
    if (!IsLeaf())
        return false;
    switch (J) {
    case 0: case 1: case 2: case 3: case 7: return true;
    default: return false;
    }
}

// ---- TFactGainItem ---------------------------------------------------------------------------------

Currency TFactGainItem::GetSRValue(int I)
{
    return Denominated(this, I, TCustomProductItem::GetSRValue(I));
}

void TFactGainItem::SetPNValue(int P, Currency Value)
{
    KVOR_ASSERT(HasMatrix() && P >= 1 && P <= GetRange(), "TTotalGainItem.SetPNValue");
    if (Value == MatrixValue(P, GetPNDataIndex()))
        return;
    RunInUpdate([&] { StoreMatrixValue(P, GetPNDataIndex(), Value); });
}

void TFactGainItem::SetFlags(quint32 Value, bool Enable)
{
    const quint32 natData = EcoFlagToStd(efHASNATDATA);
    const bool hadNatData = FlagSet(natData);
    TCustomProductItem::SetFlags(Value, Enable);
    // Without summed quantities the production volumes of the range are gone:
    // a sharing of indirect costs by them cannot go on.
    if ((Value & natData) && !Enable && hadNatData)
        if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmCOUNT)
            ChangingInTotal(GetIdentNo());
}

void RegisterFactProductClasses()
{
    for (TKvorObjectClass c : {&TFactProductItem::ClassInfo, &TFactGainItem::ClassInfo})
        RegisterKvorClass(c);
}
