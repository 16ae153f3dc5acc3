/*
 * Keeps the oil extraction tax row of a product tied to its rate line in the service section, and
 * stores the figures of the extraction sections period by period. Linking the tax row finds the
 * service line and unhides it; without that line linking fails. A section keeps its two kinds of
 * value in the matrix. Its record methods go through SetData and GetData, so the bounds checked
 * there hold for whole records too.
 */
#include "assets/OilTaxItems.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TOilTaxItem, TExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TOilSectionItem, TCustomHeaderItem)

namespace {

// The service section's line of the oil extraction tax.
constexpr qint16 kServiceFamily = 99;
constexpr qint16 kServiceGroup = 16384;
constexpr qint16 kServiceOilTaxIdent = 21;
constexpr quint32 kHiddenRowFlag = 0x80;

} // namespace

void TOilTaxItem::Init(void *P)
{
    TExpensesItem::Init(P);
    SetEcoFlags(TEcoFlags{efHASNATDATA}, true);
    auto *line = dynamic_cast<TKvorItem *>(SearchObject(kServiceFamily, kServiceGroup, kServiceOilTaxIdent));
    // A variant whose service section lost the line cannot show the tax's rate: refuse it by name.
    if (!line)
        throw EDataObjError(u"Налог на добычу нефти \"%1\" не может быть связан: в разделе ставок варианта нет строки (%2; %3, %4)."_s
                                .arg(GetName())
                                .arg(kServiceFamily)
                                .arg(kServiceGroup)
                                .arg(kServiceOilTaxIdent));
    line->SetFlags(kHiddenRowFlag, false);
}

TTypeEcoData TOilTaxItem::GetDataType(int J, int)
{
    return J == 1 ? dtNat : dtCost;
}

Currency TOilTaxItem::GetIndirectCostForProduct(int I, TKvorItem *Product)
{
    // Idents are compared without groups; a null product or another ident gets zero.
    return Product && Product->GetIdentNo() == GetIdentNo() ? GetSValue(I) : Currency();
}

void TOilSectionItem::GetData(Currency &AData, int I, int J)
{
    // An unknown kind or a period outside 1..Range, the opening column included, reads as zero
    // instead of raising an error.
    AData = (J == fCoefficient || J == fQuantity) && I >= 1 && I <= GetRange() ? MatrixValue(I, J) : Currency();
}

void TOilSectionItem::SetData(Currency AData, int I, int J)
{
    if ((J != fCoefficient && J != fQuantity) || I < 1 || I > GetRange())
        return;
    StoreMatrixValue(I, J, AData);
    // The change is marked on the parent, not on the section itself, and is not marked at all
    // while the row is in use.
    if (!GetInUse() && FParent)
        FParent->SetModified(true);
}

void TOilSectionItem::AssignData(void *P)
{
    auto *r = P ? CreateStructAs<TEcoItemDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r)
        return;
    // A date outside the plan needs no check here: SetData ignores an index outside 1..Range.
    const int t = IndexOfDate(r->Date);
    SetData(r->N, t, fQuantity);
    SetData(r->C, t, fCoefficient);
}

void TOilSectionItem::AskData(void *P)
{
    auto *r = P ? CreateStructAs<TEcoItemDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r)
        return;
    const int t = IndexOfDate(r->Date);
    GetData(r->N, t, fQuantity);
    GetData(r->C, t, fCoefficient);
    // A section has no amount of its own, in line with GetSValue.
    r->S = Currency();
}

bool TOilSectionItem::GetCanEdit(int, int J)
{
    // The quantity of a lone section is the product's whole output.
    if (J == fQuantity)
        return FParent && FParent->GetCount() > 1;
    return true;
}

TTypeEcoData TOilSectionItem::GetDataType(int J, int)
{
    switch (J) {
    case fCoefficient: return dtIndex;
    case fQuantity: return dtNat;
    default: return dtNone;
    }
}
