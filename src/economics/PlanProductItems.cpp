/*
 * Keeps a planned product, or a group of products, in step with the rows that depend on it: its
 * customers, norm links, own-material row, tax rows and the flags of the whole variant. Figures
 * sit in a period-by-field matrix. GetData and SetData are the numbered doors to it, and setters
 * pass changes on to stock balances, customers and linked rows. Leaves hold the detail, while many
 * group answers are gathered from the children. Much of the code tests GetInUse() first, because
 * while it holds values are mostly just stored and the follow-up marking and row building are
 * skipped. Init then links or creates the rows that are still lacking.
 */
#include "economics/PlanProductItems.h"

#include "core/Families.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/CostItems.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/PlanProductCommon.h"
#include "economics/ProductSlaveItems.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <functional>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TPlanProductItem, TProductItem)

namespace {

// The initializer registers the texts as a side effect; the constant itself is not read here.
// Neighbouring numbers hold consecutive pieces of one sentence, as the leading spaces show, so a
// piece has to be edited together with its partner and keep its %s count.
const bool kPlanProductItemsTexts = RegisterStringResources({
    {11531, u"Для продукции \"%s\" указана себестоимость остатков на складе на начало периода планирования,"_s},
    {11532, u" но не задано их количество (см. \"Запасы продукции на начало планирования\")."_s},
    {11535, u"По продукции \"%s\" задана величина остатков на складе на начало периода планирования,"_s},
    {11536, u" но не указана их себестоимость (см. \"Запасы продукции на начало планирования\")."_s},
    {11565, u"Указанная величина затрат в незавершенном производстве на начало планирования для продукции \"%s\""_s},
    {11566, u" (см. \"Запасы продукции на начало планирования\") не соответствует данным по объемам НЗП для отдельных видов затрат"_s},
    {11567, u" (см. \"Затраты на производство по видам продукции\"). Корректный расчет невозможен."_s},
    {11585, u"Заданный процент затрат в незавершенном производстве для продукции \"%s\" в %s"_s},
    {11586, u" не соответствует данным об объемах производства этой продукции ."_s},
    {11595, u"Невозможно распределить косвенные затраты в незавершенном производстве"_s},
    {11596, u"  на начало планирования для продукции \"%s\"."_s},
});

QString DeliveryTitle(const QString &Name)
{
    return u"Расходы по доставке полезного ископаемого \"%1\""_s.arg(Name);
}

} // namespace

// ---- construction ----------------------------------------------------------------------------------

TPlanProductItem::TPlanProductItem(TKvorHostObject *AOwner) : TProductItem(AOwner, DefaultFieldsCount())
{
    // Created at once and kept until destruction, which is why the other methods use FCustomers
    // without a null test. The half-stuff and product master lists are made on demand and do need
    // one.
    FCustomers = std::make_unique<TPartnerLinksObject>(this);
}

TPlanProductItem::~TPlanProductItem()
{
    // Rows this product made elsewhere in the plan go with it, unless the
    // whole variant goes (their families free them).
    const bool alone = FOwner && !FOwner->GetDestroying();
    // True when this product goes by itself. An owner that is being destroyed frees the related
    // rows through their own families, so deleting them here as well would free them twice.
    if (alone) {
        if (FOptions.Contains(pioOil) || FOptions.Contains(pioMineral))
            FreeTaxRows();
        delete FOwnMaterialItem;
    }
    // Cleared in both cases: the row has either just been deleted or is left to its family.
    FOwnMaterialItem = nullptr;
    // The semi-finished products it consumed lose their links to it.
    if (alone && FHalfStuffList && !GetLoading())
        FreeLinksOf(FHalfStuffList.get());
    // The customers are told that everything is going before their list is destroyed.
    if (!alone && FCustomers)
        FCustomers->MarkDestroying();
    FCustomers.reset();
    FHalfStuffList.reset();
    FProductMasterList.reset();
}

int TPlanProductItem::GetDefaultFieldsCount()
{
    // The number of fields per period depends on the stream format being read: versions 1 to 24
    // have 13, versions 25 to 29 have 16, and anything else uses the current count. With a wrong
    // count the stored matrix would be read out of step.
    const qint32 version = ReadingFormatVersion();
    if (version > 0 && version < 25)
        return 13;
    if (version > 0 && version < 30)
        return 16;
    return DefaultFieldsCount();
}

TPlanProductItem *TPlanProductItem::PlanParent()
{
    // Null for a product without a parent and for one whose parent is of another class, so callers
    // test the result.
    return dynamic_cast<TPlanProductItem *>(FParent);
}

TKvorItem *TPlanProductItem::ExpenseRow(qint16 Group, qint16 Ident)
{
    // Null when the plan expenses hold no such row or the object found is not a TKvorItem.
    return dynamic_cast<TKvorItem *>(SearchObject(kPlanExpensesFamily, Group, Ident));
}

// For rows the caller cannot go on without: absence is reported through Fail under the caller's
// own name, given in Place.
TKvorItem *TPlanProductItem::RequireExpenseRow(qint16 Group, qint16 Ident, const char *Place)
{
    TKvorItem *row = ExpenseRow(Group, Ident);
    if (!row)
        Fail(Place);
    return row;
}

// A semi-finished product under either of these two methods gets zero for kinds 161 to 163 in
// GetData instead of the calculated cost data.
bool TPlanProductItem::SemiValuedDirect()
{
    return GetIsSemiFinishedProduct() && (FNZPMethod == nzpMATRES || FNZPMethod == nzpDIRECT);
}

// The result means "the value really changed", and callers hang their recalculation and modified
// marks on it. Period 0 and periods beyond the range are refused without an error. The field comes
// first here but second in StoreMatrixValue.
bool TPlanProductItem::StoreField(int F, int I, Currency Value)
{
    if (I < 1 || I > GetRange() || MatrixValue(I, F) == Value)
        return false;
    StoreMatrixValue(I, F, Value);
    return true;
}

// ---- properties --------------------------------------------------------------------------------------

TSlaveLinkedObject *TPlanProductItem::GetMasterItems(qint16 AIdent)
{
    // Finds the link of one consumer by its identifier; null when this product has no consumer
    // list or the consumer is not in it.
    if (!FProductMasterList)
        return nullptr;
    for (int i = 0; i < FProductMasterList->GetCount(); ++i)
        if (auto *link = dynamic_cast<TSlaveLinkedObject *>(FProductMasterList->GetItems(i));
            link && link->GetMasterIdent() == AIdent)
            return link;
    return nullptr;
}

void TPlanProductItem::SetHasExcise(bool Value)
{
    // This test also ends the recursion at a child that already has the wanted state.
    if (Value == GetHasExcise())
        return;
    // Switching on is passed down to the child products. Switching off stays at this row and wipes
    // its stored excise, so no old amounts come back if the option is set again later.
    if (Value) {
        FOptions.Include(pioExcised);
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                child->SetHasExcise(true);
    } else {
        for (int t = 1; t <= GetRange(); ++t)
            StoreMatrixValue(t, fExcise, Currency());
        FOptions.Exclude(pioExcised);
    }
    // The customers follow in both directions, since excise is also kept per customer.
    for (int i = 0; i < FCustomers->GetCount(); ++i)
        if (auto *customer = dynamic_cast<TCustomerItem *>(FCustomers->GetItems(i)))
            customer->SetHasExcise(Value);
    SetModified(true);
}

void TPlanProductItem::SetIsSemiFinishedProduct(bool Value)
{
    if (Value == GetIsSemiFinishedProduct())
        return;
    // The consumer list must exist before the flag is raised, because code that sees the flag goes
    // on to look for the list. The norm method starts as per unit; callers that carry over another
    // method set it after this call.
    if (Value) {
        if (!FProductMasterList)
            FProductMasterList = std::make_unique<TMasterObject>(this);
        FNormMethod = meFORUNIT;
    } else {
        FProductMasterList.reset();
        // Kinds 5, 25 and 26 are the quantity used as a semi-finished product and the two consumer
        // figures. They are zeroed through SetData, so the stock balances are worked out again,
        // and the lambda walks the whole subtree.
        const std::function<void(TKvorItem *)> clear = [&](TKvorItem *Row) {
            Row->RunInUpdate([&] {
                for (int t = 1; t <= GetRange(); ++t)
                    for (int kind : {5, 25, 26})
                        Row->SetData(Currency(), t, kind);
            });
            for (int i = 0; i < Row->GetCount(); ++i)
                if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)))
                    clear(child);
        };
        clear(this);
        FNormMethod = veNONE;
    }
    SetEcoFlags(TEcoFlags{efSEMIPRODUCT}, Value);
    if (TKvorObject *project = GetProject())
        project->SetHasSemiFinishedProduct(Value);
}

void TPlanProductItem::SetOwnMaterialItem(TKvorItem *Value)
{
    // This product owns the row, so replacing it deletes the old one and passing null just frees
    // it. The equality test keeps a row from being deleted and then stored again.
    if (Value == FOwnMaterialItem)
        return;
    delete FOwnMaterialItem;
    FOwnMaterialItem = Value;
}

void TPlanProductItem::SetNZPMethod(TNZPMethod Value)
{
    if (Value == FNZPMethod)
        return;
    // While GetInUse() holds, or for a group, just the method is stored and the links are left as
    // they are.
    if (!GetInUse() && IsLeaf()) {
        // With this method, a semi-finished product keeps norms of rows flagged efMATRES; the
        // fields of its other links are emptied, though the links themselves stay in the list.
        if (Value == nzpMATRES && GetIsSemiFinishedProduct())
            planproducts::ForEachLink(FSlaveList.get(), [](TDependentItem *link) {
                TKvorItem *owner = link->OwnerItem();
                if (owner && !owner->EcoFlagSet(efMATRES)) {
                    link->ClearFields();
                    link->SetModified(true);
                }
            });
        SetModified(true);
    }
    FNZPMethod = Value;
}

void TPlanProductItem::SetNormMethod(TVarExpenses Value)
{
    if (Value == FNormMethod)
        return;
    // Each consumer norm is read in the form that matches the old method and written back as kind
    // 0. FNormMethod must therefore still hold the old method during the loop; assigning it
    // earlier would pick the wrong kind and change the norms.
    planproducts::ForEachLink(FProductMasterList.get(), [&](TDependentItem *link) {
        for (int t = 1; t <= GetRange(); ++t)
            link->SetValue(link->GetValue(t, FNormMethod != meFORUNIT ? kKindNormByNat : kKindN), t, 0);
    });
    FNormMethod = Value;
    SetModified(true);
}

bool TPlanProductItem::GetNZPCalculation()
{
    // A leaf answers by its own flag; a group answers true as soon as one child does, so it has no
    // state of its own to maintain.
    if (IsLeaf())
        return EcoFlagSet(efNZP);
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomProductItem *>(GetItems(i)); child && child->GetNZPCalculation())
            return true;
    return false;
}

void TPlanProductItem::SetNZPCalculation(bool Value)
{
    // A group is ignored because its answer is derived from its children.
    if (!IsLeaf() || Value == GetNZPCalculation())
        return;
    SetEcoFlags(TEcoFlags{efNZP}, Value);
    // The norms and the semi-finished inputs are marked in both directions, since their costs
    // depend on whether work in progress is calculated.
    FSlaveList->SetModified(true);
    if (FHalfStuffList)
        FHalfStuffList->SetModified(true);
    if (Value) {
        // The links keep their inputs in their own measure from now on.
        planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            // A norm set by cost keeps its cost figure under one kind and the others keep their
            // quantity under another. Semi-finished inputs below have no cost variant and keep the
            // quantity. Switching off converts nothing back.
            const bool byCost = link->GetIsNormByCost();
            for (int t = 1; t <= GetRange(); ++t) {
                const double v = link->GetValue(t, byCost ? kKindSAlias14 : kKindQuantity);
                link->SetValue(v, t, byCost ? kKindSAlias33 : kKindNAlias34);
            }
        });
        planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
            for (int t = 1; t <= GetRange(); ++t)
                link->SetValue(link->GetValue(t, kKindQuantity), t, kKindNAlias34);
        });
    }
    if (TKvorObject *project = GetProject(); project && project->GetNZPCalculation() != Value) {
        project->SetNZPCalculation(Value);
        SetModified(true);
    }
}

bool TPlanProductItem::GetProductForOwnUse()
{
    // Either way of using the product inside the enterprise counts, as a material or as a
    // semi-finished product.
    if (IsLeaf())
        return EcoFlagSet(efPRODUCTASMATERIAL) || EcoFlagSet(efSEMIPRODUCT);
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetProductForOwnUse())
            return true;
    return false;
}

bool TPlanProductItem::GetHasSemiFinishedProduct()
{
    // For a leaf the question is whether it consumes semi-finished products, not whether it is
    // one. A group also counts children that are semi-finished themselves, so a group may answer
    // true although each of its leaves answers false.
    if (IsLeaf())
        return ConsumesSemiProducts();
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i));
            child && (child->GetIsSemiFinishedProduct() || child->GetHasSemiFinishedProduct()))
            return true;
    return false;
}

TOwnProductMode TPlanProductItem::GetOwnProductMode()
{
    // The mode belongs to leaves. If both flags were set, the material one would win, because it
    // is tested first.
    if (!IsLeaf())
        return opmNONE;
    if (EcoFlagSet(efPRODUCTASMATERIAL))
        return opmASMATERIAL;
    return EcoFlagSet(efSEMIPRODUCT) ? opmSEMIPRODUCT : opmNONE;
}

TMasterObject *TPlanProductItem::OwnMaterialLinks()
{
    // The products that use this one as a material are the norms of its material row.
    auto *material = dynamic_cast<TExpensesItem *>(FOwnMaterialItem);
    return material ? material->GetMasterList() : nullptr;
}

// Rebuilds the consumer links of one list in another when the product changes between material and
// semi-finished use. The source keeps its links, and the caller frees it afterwards. FromZero also
// carries period 0, which the callers ask for when work in progress is calculated.
void TPlanProductItem::CopyConsumerLinks(TMasterObject *From, TMasterObject *To, bool AsSemi, bool FromZero)
{
    if (!From || !To)
        return;
    for (int i = 0; i < From->GetCount(); ++i) {
        // A material may list this very product among its consumers. As a semi-finished product it
        // would then supply itself, the shortest form of the circle that CanCalcTotalCost rejects,
        // so that link is left out.
        auto *link = dynamic_cast<TDependentItem *>(From->GetItems(i));
        if (!link || (AsSemi && link->GetMasterIdent() == GetIdentNo()))
            continue;
        TDependentItem *copy = AsSemi ? static_cast<TDependentItem *>(new TSemiProductLinkItem(To))
                                      : static_cast<TDependentItem *>(new TProductSlaveItem(To));
        // The identity of the link travels through the creation record first; the norms follow one
        // period at a time, each addressed by its date, once the copy has been initialised.
        TSimpleItemCreateStruct record;
        KvorInitSimpleItemCreateStruct(&record);
        link->AskParam(static_cast<TKvorCreateStruct *>(&record));
        copy->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        copy->Init(nullptr);
        for (int t = FromZero ? 0 : 1; t <= GetRange(); ++t) {
            TNormDataStruct data;
            KvorInitNormDataStruct(&data);
            data.Date = GetDate(t);
            link->AskData(static_cast<TKvorCreateStruct *>(&data));
            copy->AssignData(static_cast<TKvorCreateStruct *>(&data));
        }
    }
}

// Changes the use in three steps: build what the new mode needs, carry the consumers over from the
// old mode, then take the old mode down. For a moment both sets of links exist, and the copying
// depends on that.
void TPlanProductItem::SetOwnProductMode(TOwnProductMode Value)
{
    const TOwnProductMode old = GetOwnProductMode();
    if (Value == old)
        return;
    constexpr const char *kPlace = "TPlanProductItem.SetOwnProductMode";
    auto *expenses = dynamic_cast<TFamily *>(SearchObject(kPlanExpensesFamily, 0, 0));
    if (Value == opmASMATERIAL) {
        // Everything the material row needs is checked before anything changes.
        auto *total = expenses ? dynamic_cast<TKvorItem *>(expenses->FindItemWord(6, 6)) : nullptr;
        if (!expenses || !total)
            Fail(kPlace);
        auto *material = dynamic_cast<TKvorItem *>(expenses->CreateNewKvorObject(u"TOwnMaterialItem"_s));
        if (!material)
            Fail(kPlace);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        // The row goes into group 2 under the next free user number and becomes a child of row
        // 6/6.
        record.ItemGroupNo = 2;
        record.ItemIdentNo = expenses->GetNextUserIdent(2);
        record.ItemName = GetName();
        for (TEcoFlag flag : {efSUB, efNOADDSUBITEMS, efNODELETE, efLOCALTUNING, efMATRES, efOWNMATERIAL, efHASNATDATA})
            record.ItemEcoFlags.Include(flag);
        record.ItemParentGroupNo = 6;
        record.ItemParentIdentNo = 6;
        material->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        // Row 6/6 may be hidden or marked deleted as long as nothing hangs under it, so it is
        // brought back before the new row is attached.
        total->SetFlags(planproducts::kDeletedRowFlag, false);
        total->SetEcoFlags(TEcoFlags{efINVISIBLE}, false);
        material->SetParent(total);
        material->Init(this);
        material->SetInTotal(total->GetInTotal());
        SetEcoFlags(TEcoFlags{efPRODUCTASMATERIAL}, true);
        // Stored directly, not through SetOwnMaterialItem: a leaf coming from another mode has no
        // earlier material row to delete.
        FOwnMaterialItem = material;
    } else if (Value == opmSEMIPRODUCT) {
        SetIsSemiFinishedProduct(true);
    }
    if (old == opmSEMIPRODUCT) {
        if (Value == opmASMATERIAL && FOwnMaterialItem) {
            // The norm method moves to the material row's InTotal setting, and line by line the
            // reverse happens further down. It has to be read now, because
            // SetIsSemiFinishedProduct(false) resets it to veNONE.
            FOwnMaterialItem->SetInTotal(FNormMethod);
            TMasterObject *list = OwnMaterialLinks();
            CopyConsumerLinks(FProductMasterList.get(), list, false, GetNZPCalculation());
            FOwnMaterialItem->RunInUpdate([&] {
                for (int t = 1; t <= GetRange(); ++t) {
                    // The quantity used internally changes its place. With 30 used in period 1,
                    // the material row gets 30 as kind 41 and the semi-finished field here becomes
                    // 0, so the same use is not counted twice.
                    FOwnMaterialItem->SetData(Field(fSemiUsed, t), t, 41);
                    StoreMatrixValue(t, fSemiUsed, Currency());
                }
            });
        }
        // Destroys the consumer list and clears its figures, so it must come after the copying
        // above.
        SetIsSemiFinishedProduct(false);
    } else if (old == opmASMATERIAL) {
        if (Value == opmSEMIPRODUCT && FOwnMaterialItem) {
            // Overrides the per-unit method that SetIsSemiFinishedProduct(true) has just set, so
            // the norms copied next keep the meaning they had on the material row.
            FNormMethod = FOwnMaterialItem->GetInTotal();
            TMasterObject *list = OwnMaterialLinks();
            CopyConsumerLinks(list, FProductMasterList.get(), true, FOwnMaterialItem->GetNZPCalculation());
        }
        // Deletes the material row together with the links just copied from it. For the mode
        // opmNONE there was no copying and the consumer links are simply dropped.
        SetOwnMaterialItem(nullptr);
        SetEcoFlags(TEcoFlags{efPRODUCTASMATERIAL}, false);
    }
    if (TKvorObject *project = GetProject())
        project->SetProductForOwnUse(Value != opmNONE);
    SetModified(true);
}

// ---- options -----------------------------------------------------------------------------------------

void TPlanProductItem::CreateTaxRows()
{
    constexpr const char *kPlace = "TPlanProductItem.SetOptions";
    auto *expenses = dynamic_cast<TFamily *>(SearchObject(kPlanExpensesFamily, 0, 0));
    if (!expenses)
        Fail(kPlace);
    // FOptions must already hold the new options here, since this decides which pair of rows is
    // built. SetOptions assigns them before the call for that reason.
    const bool oil = FOptions.Contains(pioOil);
    TKvorItem *taxParent = dynamic_cast<TKvorItem *>(expenses->FindItemWord(4, 41));
    TKvorItem *deliveryParent = dynamic_cast<TKvorItem *>(expenses->FindItemWord(4, 44));
    // The mineral rows hang under 4/41 and 4/44 and cannot be placed without them. The oil branch
    // does not need 4/44 and accepts a missing 4/41 by leaving the tax without a parent.
    if (!oil && (!taxParent || !deliveryParent))
        Fail(kPlace);
    const auto make = [&](const QString &Class) {
        auto *row = dynamic_cast<TKvorItem *>(expenses->CreateNewKvorObject(Class));
        if (!row)
            Fail(kPlace);
        return row;
    };
    // Fills a creation record and applies it to the row. With Import set, the row refers back to
    // this product by family, group and identifier. Initialisation is left to the caller, because
    // some rows must be linked to each other first.
    const auto create = [&](TKvorItem *Row, qint16 Group, qint16 Ident, const QString &Name,
                            std::initializer_list<TEcoFlag> Flags, TKvorItem *Parent, bool Import, qint32 Order) {
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = Group;
        record.ItemIdentNo = Ident;
        record.ItemName = Name;
        for (TEcoFlag flag : Flags)
            record.ItemEcoFlags.Include(flag);
        if (Parent) {
            record.ItemParentGroupNo = Parent->GetGroupNo();
            record.ItemParentIdentNo = Parent->GetIdentNo();
        }
        if (Import) {
            record.ItemImportFamily = GetFamilyNo();
            record.ItemImportGroupNo = GetGroupNo();
            record.ItemImportIdentNo = GetIdentNo();
        }
        record.ItemOrder = Order;
        Row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        if (Parent)
            Row->SetParent(Parent);
    };
    if (oil) {
        TKvorItem *tax = make(u"TOilTaxItem"_s);
        TKvorItem *section = nullptr;
        // The tax exists but is not yet stored in a field, so it would leak if the section could
        // not be made.
        try {
            section = make(u"TOilSectionItem"_s);
        } catch (...) {
            delete tax;
            throw;
        }
        try {
            create(tax, 1, GetIdentNo(), GetName(), {efNOEDIT, efTAX, efMINERAL}, taxParent, true, 0);
            create(section, 4, expenses->GetNextUserIdent(4), u"Участок 1"_s, {}, nullptr, false, 1);
            // The section is created without a parent, so its parent numbers are written by hand:
            // group 1 and this product's identifier, the same numbers the tax was given. The tax
            // is initialised before the section that hangs under it.
            section->SetParentGroupNo(1);
            section->SetParentIdentNo(GetIdentNo());
            section->SetParent(tax);
            tax->Init(nullptr);
            section->Init(nullptr);
        } catch (...) {
            // A row the tax needs elsewhere is missing: nothing of the option stays.
            delete section;
            delete tax;
            throw;
        }
        // The first section takes the whole planned output as kind 1 and the value 1 as kind 0 in
        // each period. SetPNValue keeps the output up to date later, as long as this stays the
        // single section.
        section->RunInUpdate([&] {
            for (int t = 1; t <= GetRange(); ++t) {
                section->SetData(GetPNValue(t), t, 1);
                section->SetData(Currency::FromInt(1), t, 0);
            }
        });
        // Set last, so a failure above leaves the field without a pointer to a deleted row.
        FNDPIItem = tax;
        return;
    }
    TKvorItem *tax = make(u"TMineralTaxItem"_s);
    TKvorItem *delivery = nullptr;
    try {
        delivery = make(u"TCommercialItem"_s);
    } catch (...) {
        delete tax;
        throw;
    }
    create(tax, 1, GetIdentNo(), GetName(), {efTAX, efNONATEDIT, efMINERAL}, taxParent, true, GetOrder() + 1);
    // An empty delivery parent may be marked deleted and is brought back. The count has to be
    // tested before the delivery row is attached, since from then on it is no longer zero.
    if (deliveryParent->GetCount() == 0)
        deliveryParent->SetFlags(planproducts::kDeletedRowFlag, false);
    // The delivery row shares this product's identifier within group 6. No pointer to it is kept;
    // renaming, moving and freeing find it again by that number.
    create(delivery, 6, GetIdentNo(), DeliveryTitle(GetName()), {efNODELETE, efONLYCOST, efONREALISATION},
           deliveryParent, false, 0);
    tax->Init(nullptr);
    delivery->Init(nullptr);
    tax->SetModified(true);
    FNDPIItem = tax;
}

// Works by the current options, so it must run while FOptions still holds the option being
// removed. Called after the change, it would leave the delivery row and the sections behind.
void TPlanProductItem::FreeTaxRows()
{
    if (FOptions.Contains(pioMineral))
        delete ExpenseRow(6, GetIdentNo());
    // The oil tax's extraction sections hang under it and go with it.
    if (FNDPIItem && FOptions.Contains(pioOil))
        while (FNDPIItem->GetCount() > 0)
            delete FNDPIItem->GetItems(FNDPIItem->GetCount() - 1);
    delete FNDPIItem;
    FNDPIItem = nullptr;
}

void TPlanProductItem::SetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    // No rows are built or freed in this state; Init looks for the tax rows afterwards and creates
    // them if they are missing.
    if (GetInUse()) {
        FOptions = Value;
        return;
    }
    const TItemOptions old = FOptions;
    if (IsLeaf()) {
        // Every row an option needs is there before anything changes: an
        // option is applied whole or not at all.
        constexpr const char *kPlace = "TPlanProductItem.SetOptions";
        auto *expenses = dynamic_cast<TFamily *>(SearchObject(kPlanExpensesFamily, 0, 0));
        // A row is needed for an option that is newly switched on and a product that has a parent.
        // Oil takes precedence over mineral, as it does in CreateTaxRows.
        const bool oilNew = Value.Contains(pioOil) && !old.Contains(pioOil) && FParent;
        const bool mineralNew = !oilNew && Value.Contains(pioMineral) && !old.Contains(pioMineral) && FParent;
        if ((oilNew || mineralNew) && !expenses)
            Fail(kPlace);
        if (oilNew && (!FindKvorClass(u"TOilTaxItem"_s) || !FindKvorClass(u"TOilSectionItem"_s)))
            Fail(kPlace);
        if (mineralNew && (!FindKvorClass(u"TMineralTaxItem"_s) || !FindKvorClass(u"TCommercialItem"_s) ||
                           !expenses->FindItemWord(4, 41) || !expenses->FindItemWord(4, 44)))
            Fail(kPlace);
        // Changing just the tax base of a mineral product edits its existing tax row, so that row
        // must be there. When mineral is new as well, the row is about to be created and there is
        // nothing to find yet.
        if (!mineralNew && Value.Contains(pioMineral) &&
            Value.Contains(pioProductTaxBase) != old.Contains(pioProductTaxBase) && !ExpenseRow(1, GetIdentNo()))
            Fail(kPlace);
    }
    // This also updates FOptions, so the comparison that follows sees what is left. If excise was
    // the single difference, the rest is skipped.
    SetHasExcise(Value.Contains(pioExcised));
    if (Value != FOptions) {
        if (!IsLeaf()) {
            // A group hands down the cattle and plant options that were just added; removing one
            // is not passed on. Each child's record is read first and written back with the
            // addition, so its other parameters survive.
            TItemOptions added;
            for (TItemOption o : {pioCattle, pioPlant})
                if (Value.Contains(o) && !old.Contains(o))
                    added.Include(o);
            if (!added.IsEmpty())
                for (int i = 0; i < GetCount(); ++i)
                    if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i))) {
                        TProductItemCreateStruct record;
                        KvorInitProductItemCreateStruct(&record);
                        child->AskParam(static_cast<TKvorCreateStruct *>(&record));
                        for (TItemOption o : {pioCattle, pioPlant})
                            if (added.Contains(o))
                                record.ItemOptions.Include(o);
                        child->CreateParam(static_cast<TKvorCreateStruct *>(&record));
                    }
        } else {
            // Old rows go before new ones are made. A direct change from mineral to oil uses the
            // same tax row number for both, and FreeTaxRows still needs the old options.
            if ((old.Contains(pioOil) && !Value.Contains(pioOil)) ||
                (old.Contains(pioMineral) && !Value.Contains(pioMineral)))
                FreeTaxRows();
            const bool oilNew = Value.Contains(pioOil) && !old.Contains(pioOil);
            const bool mineralNew = Value.Contains(pioMineral) && !old.Contains(pioMineral);
            if ((oilNew || mineralNew) && FParent) {
                // The rows are made with the options they stand for; a missing
                // row of the expense section leaves the options as they were.
                const TItemOptions keep = FOptions;
                FOptions = Value;
                try {
                    CreateTaxRows();
                } catch (...) {
                    FOptions = keep;
                    throw;
                }
                if (oilNew && FNDPIItem)
                    FNDPIItem->SetModified(true);
            }
            // The tax row has to exist by now, so this comes after CreateTaxRows. With the product
            // as tax base the row carries quantities; in either case its cost is flagged as
            // edited.
            if (Value.Contains(pioMineral) &&
                Value.Contains(pioProductTaxBase) != old.Contains(pioProductTaxBase)) {
                TKvorItem *tax = RequireExpenseRow(1, GetIdentNo(), "TPlanProductItem.SetOptions");
                tax->SetEcoFlags(TEcoFlags{efHASNATDATA}, Value.Contains(pioProductTaxBase));
                tax->SetEcoFlags(TEcoFlags{efCOSTEDITED}, true);
                tax->SetModified(true);
            }
        }
        if (FParent)
            FParent->SetModified(true);
    }
    // Covers the group, the leaf without new rows and the plain excise change; where rows were
    // created the value is already in place.
    FOptions = Value;
}

void TPlanProductItem::SetNDSRate(Currency Value)
{
    if (Value == FNDSRate)
        return;
    FNDSRate = Value;
    if (!GetInUse())
        SetModified(true);
}

void TPlanProductItem::SetName(const QString &Value)
{
    // The comparison needs the old name, so the base class, which stores the new one, is called
    // last. The material, tax and delivery rows carry the product's name and are renamed with it.
    if (Value != GetName() && !GetInUse()) {
        if (FOwnMaterialItem && FOwnMaterialItem->GetName() != Value)
            FOwnMaterialItem->SetName(Value);
        if (FNDPIItem)
            FNDPIItem->SetName(Value);
        if (FOptions.Contains(pioMineral))
            if (TKvorItem *delivery = ExpenseRow(6, GetIdentNo()))
                delivery->SetName(DeliveryTitle(Value));
    }
    TProductItem::SetName(Value);
}

// ---- values ------------------------------------------------------------------------------------------

Currency TPlanProductItem::GetNDSValue(int I)
{
    // Period 0 has no VAT and gives zero, like a period beyond the range.
    return I >= 1 && I <= GetRange() ? Field(fNDS, I) : Currency();
}

void TPlanProductItem::SetNDSValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange() || Field(fNDS, I) == Value)
        return;
    // Remembered before the nested update begins. The parent is marked when this is a single
    // change; inside a larger update that is left out.
    const bool wasUpdating = Updating();
    RunInUpdate([&] { StoreMatrixValue(I, fNDS, Value); });
    if (!wasUpdating && !GetInUse() && FParent)
        FParent->SetModified(true);
}

Currency TPlanProductItem::GetExciseValue(int I)
{
    return I >= 1 && I <= GetRange() ? Field(fExcise, I) : Currency();
}

void TPlanProductItem::SetExciseValue(int I, Currency Value)
{
    // An unchanged value or a period out of range is ignored, and nothing is marked as modified.
    StoreField(fExcise, I, Value);
}

Currency TPlanProductItem::GetKind13Value(int I)
{
    return I >= 1 && I <= GetRange() ? Field(fKind13, I) : Currency();
}

void TPlanProductItem::SetKind13Value(int I, Currency Value)
{
    StoreField(fKind13, I, Value);
}

Currency TPlanProductItem::GetKind8Value(int I)
{
    return I >= 1 && I <= GetRange() ? Field(fKind8, I) : Currency();
}

void TPlanProductItem::SetKind8Value(int I, Currency Value)
{
    // Unlike the excise, this field is an input of its own, so a real change marks the product.
    if (StoreField(fKind8, I, Value) && !GetInUse())
        SetModified(true);
}

Currency TPlanProductItem::GetNZPValue(int I)
{
    if (I < 0 || I > GetRange())
        return Currency();
    // The order of the tests matters. A leaf that does not calculate work in progress gives zero
    // even if a figure is still stored. Groups, and the opening balance in period 0, read the
    // stored field.
    if (IsLeaf() && !GetNZPCalculation())
        return Currency();
    if (!IsLeaf() || I == 0)
        return Field(fNZP, I);
    // From period 1 on a leaf's figure is derived and not stored: three kinds of cost data plus
    // the undistributed part. With 100, 20, 5 and 3 undistributed the result is 128.
    return GetCostData(177, I) + GetCostData(181, I) + GetCostData(182, I) + FNoDistrNZP;
}

void TPlanProductItem::SetNZPValue(int I, Currency Value)
{
    if (I < 0 || I > GetRange())
        return;
    if (!IsLeaf()) {
        StoreMatrixValue(I, fNZP, Value);
        return;
    }
    // A leaf accepts just its opening balance, since the later periods are calculated by
    // GetNZPValue. Group values are stored for any period in the range.
    if (I != 0 || Field(fNZP, 0) == Value)
        return;
    StoreMatrixValue(0, fNZP, Value);
    if (!GetInUse()) {
        SetModified(true);
        // The opening balance enters the cost of the norms, so their list is marked along with the
        // product.
        FSlaveList->SetModified(true);
    }
}

Currency TPlanProductItem::GetSemiProductData(int P, int Kind)
{
    // A leaf that is not semi-finished contributes zero, so a mixed group adds up its
    // semi-finished products alone.
    if (IsLeaf())
        return GetIsSemiFinishedProduct() ? KindOf(this, P, Kind) : Currency();
    if (!GetHasSemiFinishedProduct())
        return Currency();
    Currency sum;
    ForEachProduct([&](TCustomProductItem *child) { sum += child->GetSemiProductData(P, Kind); });
    return sum;
}

void TPlanProductItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(MatrixData() != nullptr, "TPlanProductItem.SetSValue");
    if (I < 1 || I > GetRange() || Value == GetSValue(I))
        return;
    // Field 0 holds the sales sum and field 2 the price derived from it. A sum of 600 for a
    // quantity of 20 gives a price of 30; with no quantity the price is 0, which avoids the
    // division.
    StoreMatrixValue(I, 0, Value);
    // During loading the sum is stored alone and the price is not derived from it, as the quantity
    // may not be there yet.
    if (GetLoading())
        return;
    if (FParent)
        FParent->SetModified(true);
    const Currency n = GetNValue(I);
    StoreMatrixValue(I, 2, n > Currency() ? Value / n : Currency());
}

void TPlanProductItem::RecalcByNValue(int I, Currency N)
{
    // For a changed quantity the sum stays fixed and the price gives way: 600 at a quantity of 30
    // becomes 20. Zero or negative quantities give a price of 0.
    StoreMatrixValue(I, 2, N > Currency() ? GetSValue(I) / N : Currency());
}

void TPlanProductItem::SetPNValue(int P, Currency Value)
{
    // Must be worked out before the base class stores the value; afterwards old and new would be
    // equal.
    const bool changed = P >= 1 && P <= GetRange() && Value != GetPNValue(P);
    TProductItem::SetPNValue(P, Value);
    if (!changed || GetInUse())
        return;
    if (FOptions.Contains(pioOil)) {
        // The single section of the oil tax row follows the production.
        if (!FNDPIItem)
            qWarning("TPlanProductItem.SetPNValue: the oil tax row of \"%s\" is missing", qUtf8Printable(GetName()));
        else if (FNDPIItem->GetCount() == 1)
            if (auto *section = dynamic_cast<TKvorItem *>(FNDPIItem->GetItems(0)))
                section->SetData(Value, P, 1);
    }
    // The amounts of semi-finished products consumed depend on the output.
    if (FHalfStuffList && FHalfStuffList->GetCount() > 0)
        FHalfStuffList->SetModified(true);
}

void TPlanProductItem::SetQValue(int P, Currency Value)
{
    // Just the opening balance is entered by hand and checked at once. Later balances come from
    // RecalcProductRest, and Init checks them in a pass of its own.
    const bool changed = P == 0 && Value != GetQValue(0);
    TProductItem::SetQValue(P, Value);
    if (changed)
        CheckProductRest(0);
}

void TPlanProductItem::SetQSValue(int P, Currency Value)
{
    KVOR_ASSERT(P >= 0 && P <= GetRange(), "TPlanProductItem.SetQSValue");
    // Comparing first keeps an unchanged value from marking the parent and from repeating the
    // check of the opening stock.
    if (Value == GetQSValue(P))
        return;
    TProductItem::SetQSValue(P, Value);
    if (P == 0 && !GetInUse()) {
        if (FParent)
            FParent->SetModified(true);
        CheckProductRest(0);
    }
}

void TPlanProductItem::RecalcProductRest(int FromIndex, int ToIndex)
{
    // Each balance builds on the one before, so the periods run upwards and a change in one period
    // must be carried on to the last. The lower bound is 1 because period t reads t - 1, and
    // period 0 is the given opening stock.
    ToIndex = std::min(ToIndex, GetRange());
    for (int t = std::max(1, FromIndex); t <= ToIndex; ++t) {
        // Opening stock plus output less sales, then less what the enterprise uses itself. With 10
        // in stock, 50 produced, 40 sold and 5 used as material, 15 remain. The result may be
        // negative; it is stored as it is.
        Currency q = GetQValue(t - 1) + GetPNValue(t) - GetNValue(t);
        if (EcoFlagSet(efPRODUCTASMATERIAL))
            q -= Field(fOwnUse, t);
        if (EcoFlagSet(efSEMIPRODUCT))
            q -= Field(fSemiUsed, t);
        // The virtual setter is used, so the balance goes through the base class like any other
        // write.
        SetQValue(t, q);
    }
}

void TPlanProductItem::GetData(Currency &AData, int I, int J)
{
    // The sales, their quantity and the output, which every class below
    // answers by these getters alone: costing asks for them per norm.
    switch (J) {
    case kKindS: AData = GetSValue(I); return;
    case kKindN: AData = GetNValue(I); return;
    case kKindQuantity: AData = GetPNValue(I); return;
    default: break;
    }
    // Every case below that adds up or leaves early relies on this zero.
    AData = Currency();
    // Kinds 40 to 42 are the sales figures as typed in the windows. They are read as kinds 0 to 2,
    // but after the quick switch above, so they go to the base class.
    if (J >= 40 && J <= 42)
        J -= 40;
    // Asked only by the kinds that need it.
    const auto inRange = [&] { return I >= 0 && I <= GetRange(); };
    switch (J) {
    case 4: AData = Field(fOwnUse, I); return;
    case 5: AData = Field(fSemiUsed, I); return;
    case 6: AData = GetNZPValue(I); return;
    case kKindVAT: AData = GetNDSValue(I); return;
    case 10: AData = GetSValue(I); return;
    case 12: AData = GetCValue(I); return;
    // A negative unit cost is shown as zero here and in kind 36, although kind 165 and kind 43
    // read the stored value of period 0 unchanged.
    case 19: AData = std::max(Field(fSemiUnitCost, I), Currency()); return;
    case 20: AData = Field(fKind20, I); return;
    case 23:
        // The percentage counts when work in progress is calculated and is given by percent;
        // otherwise the answer is zero even if a figure is stored.
        if (EcoFlagSet(efNZP) && EcoFlagSet(efNZPBYPERCENT))
            AData = Field(fNZPPercent, I);
        return;
    case 24: AData = Field(fSemiUsed, I) + Field(fOwnUse, I); return;
    case 25: AData = Field(fConsumersQty, I); return;
    case 26: AData = Field(fConsumersNZP, I); return;
    case 33: AData = inRange() ? GetCostData(156, I) + GetCostData(157, I) : Currency(); return;
    // The cost of the quantity used as a semi-finished product: a unit cost of 12 and 5 units used
    // give 60.
    case 36: {
        const Currency unit = std::max(Field(fSemiUnitCost, I), Currency());
        AData = unit.IsZero() ? unit : unit * Field(fSemiUsed, I);
        return;
    }
    case 43:
        // For a semi-finished leaf, period 0 takes the stored opening cost and later periods the
        // cost of the stock. A group sums the same kind over its children.
        if (!IsLeaf())
            AData = GetSemiProductData(I, 43);
        else if (GetIsSemiFinishedProduct())
            AData = I == 0 ? Field(fSemiUnitCost, 0) : (inRange() ? GetQSValue(I) : Currency());
        return;
    case 44:
        if (!IsLeaf())
            AData = GetSemiProductData(I, 14);
        else if (GetIsSemiFinishedProduct())
            AData = GetPSValue(I);
        return;
    case 161: case 162: case 163:
        // A group adds up its products. A leaf has calculated cost data unless its semi-finished
        // production is valued by one of the direct methods, which leaves zero.
        if (!IsLeaf()) {
            ForEachProduct([&](TCustomProductItem *child) { AData += KindOf(child, I, J); });
        } else if (inRange() && !SemiValuedDirect()) {
            AData = GetCostData(J, I);
        }
        return;
    // Narrowed from a double to Currency; GetValue returns the same rate with its full precision.
    case 164: AData = inRange() ? planproducts::FromPlain(GetRateData(164, I)) : Currency(); return;
    case 165:
        // In period 0 there is no production to cost, so the unit cost is the opening value
        // divided by the opening quantity: 500 for 20 units is 25. Without stock it is zero.
        if (I == 0) {
            const Currency q = GetQValue(0);
            const Currency v = GetIsSemiFinishedProduct() ? Field(fSemiUnitCost, 0) : GetQSValue(0);
            AData = q.IsZero() ? Currency() : v / q;
        } else if (inRange()) {
            AData = GetCostData(165, I);
        }
        return;
    case 173: case 174: case 175: case 176:
        if (inRange() && GetIsSemiFinishedProduct())
            AData = GetCostData(J, I);
        return;
    case 224:
        // Internal use over the last GetLookUpStep() periods ending with I. With a step of 3,
        // period 5 adds periods 3 to 5, while period 2 adds just 1 and 2.
        for (int t = std::max(1, I - GetLookUpStep() + 1); t <= I; ++t)
            AData += Field(fSemiUsed, t) + Field(fOwnUse, t);
        return;
    default: TProductItem::GetData(AData, I, J); return;
    }
}

void TPlanProductItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case 4:
        // The material row shows the same quantity as kind 41 and is updated with it. Balances
        // change from this period to the last one, but inside a larger update that is left to the
        // caller.
        if (StoreField(fOwnUse, I, AData)) {
            if (FOwnMaterialItem)
                FOwnMaterialItem->SetData(AData, I, 41);
            if (!GetInUse() && !Updating()) {
                RecalcProductRest(I, GetRange());
                SetModified(true);
            }
        }
        return;
    case 5:
        // Unlike kind 4, the balances are recalculated even during an update, so clearing a
        // semi-finished product leaves them consistent.
        if (StoreField(fSemiUsed, I, AData)) {
            RecalcProductRest(I, GetRange());
            if (!GetInUse())
                SetModified(true);
        }
        return;
    case 6: SetNZPValue(I, AData); return;
    case 8: SetKind8Value(I, AData); return;
    case 10: SetSValue(I, AData); return;
    case 12: SetCValue(I, AData); return;
    case 19: {
        if (I < 0 || I > GetRange())
            return;
        const bool changed = Field(fSemiUnitCost, I) != AData;
        if (changed)
            StoreMatrixValue(I, fSemiUnitCost, AData);
        if (GetLoading())
            return;
        if (I == 0) {
            if (changed)
                SetModified(true);
            return;
        }
        // The unit cost of a semi-finished product is an input of its consumers. Those that
        // calculate work in progress are evaluated again for this period, even when the value is
        // the same as before.
        planproducts::ForEachLink(FProductMasterList.get(), [&](TDependentItem *link) {
            auto *consumer = dynamic_cast<TCustomProductItem *>(link->GetMasterItem());
            if (consumer && consumer->GetNZPCalculation())
                link->Evaluate(I, I);
        });
        return;
    }
    case 20: StoreField(fKind20, I, AData); return;
    case 23:
        // The percentage changes the cost from this period onwards, so the product is costed again
        // up to the last period, except inside an update, where the recalculation is skipped.
        if (StoreField(fNZPPercent, I, AData) && !GetInUse()) {
            SetModified(true);
            if (FHalfStuffList)
                FHalfStuffList->SetModified(true);
            CheckProductRest(I);
            if (!Updating())
                CalcCostBySlaveItems(I, GetRange());
        }
        return;
    case 25: case 26:
        // The consumer figures are totals kept for display and costing. They are stored in any
        // case, and the product is marked only outside an update.
        if (StoreField(J == 25 ? fConsumersQty : fConsumersNZP, I, AData) && !GetInUse() && !Updating())
            SetModified(true);
        return;
    case 40: case 41: case 42:
        // Typed in the sales windows: the single customer stores it and
        // re-derives by this family's factor, the windows' computed figure.
        if (FCustomers->GetCount() == 1)
            if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(0)))
                customer->SetData(AData, I, J - 40);
        return;
    default: TProductItem::SetData(AData, I, J); return;
    }
}

void TPlanProductItem::GetValue(void *AValue, int I, int J)
{
    // For these two kinds the caller's buffer must be a double; they are rates that would lose
    // digits as Currency.
    if (J == 164) {
        *static_cast<double *>(AValue) = I >= 0 && I <= GetRange() ? GetRateData(164, I) : 0.0;
        return;
    }
    if (J == kKindNormPerUnit) {
        *static_cast<double *>(AValue) = GetRSValue(I);
        return;
    }
    TProductItem::GetValue(AValue, I, J);
}

bool TPlanProductItem::GetCanEdit(int I, int J)
{
    // A group's figures come from its children, so nothing in it can be typed.
    if (!IsLeaf())
        return false;
    switch (J) {
    case 3: case 4: case 8: case 9: case 23: return true;
    // Work in progress can be entered for the opening balance alone, matching SetNZPValue.
    case 6: return I == 0;
    case 41: return FCustomers->GetCount() == 1;
    // The typed sum or price is handed to the single customer unconverted, so its currency and
    // scale must equal the product's. Kind 41 is a quantity and needs just the single customer.
    case 40: case 42: {
        if (FCustomers->GetCount() != 1)
            return false;
        auto *customer = dynamic_cast<TCustomerItem *>(FCustomers->GetItems(0));
        return customer && customer->ItemCurrencyCode() == GetCurrencyCode() &&
               customer->ItemScaleValue() == GetScaleValue();
    }
    default: return false;
    }
}

TTypeEcoData TPlanProductItem::GetDataType(int J, int)
{
    // Kinds that differ by whole hundreds share a type: 224, the running total of kind 24, is a
    // quantity as well. Whatever is not listed is a cost.
    switch (J % 100) {
    case 1: case 3: case 4: case 5: case 7: case 8: case 24: case 41: return dtNat;
    case 2: case 12: case 42: return dtPrice;
    case 23: return dtPercent;
    default: return dtCost;
    }
}

// ---- tree and life -------------------------------------------------------------------------------------

TKvorHostObject *TPlanProductItem::GetPartnerList(qint16)
{
    return FCustomers.get();
}

void TPlanProductItem::AddSlaveObject(TSlaveLinkedObject *SlaveItem)
{
    // Links of group 1 are semi-finished products that this one consumes and go into a list of
    // their own, created with the first link. All others are ordinary norms for the base class.
    if (SlaveItem && SlaveItem->GetGroupNo() == 1) {
        if (!FHalfStuffList)
            FHalfStuffList = std::make_unique<TSlaveObject>(this);
        SlaveItem->SetMaster(FHalfStuffList.get());
        return;
    }
    TProductItem::AddSlaveObject(SlaveItem);
}

bool TPlanProductItem::CheckSemiFinishedProduct(TKvorItem *Item)
{
    // False when this semi-finished product already has a link to the given consumer; true in
    // every other case, including a null item.
    return !(GetIsSemiFinishedProduct() && FProductMasterList && Item && GetMasterItems(Item->GetIdentNo()));
}

void TPlanProductItem::UpdateMasterProductList(std::vector<TItemsListEntry> *List)
{
    constexpr const char *kPlace = "TPlanProductItem.UpdateMasterProductList";
    if (!List)
        Fail(kPlace);
    // The list belongs to this method from here on and is freed on every way out, so the caller
    // must not touch it again.
    std::unique_ptr<std::vector<TItemsListEntry>> owned(List);
    TMasterObject *target = nullptr;
    const TOwnProductMode mode = GetOwnProductMode();
    if (mode == opmSEMIPRODUCT) {
        if (!FProductMasterList) {
            // The flag is set but its list is missing. The setter would return at once on an equal
            // state, so the flag is lowered first and the setter then builds everything. The
            // material branch uses the same device.
            SetEcoFlags(TEcoFlags{efSEMIPRODUCT}, false);
            SetIsSemiFinishedProduct(true);
        }
        target = FProductMasterList.get();
    } else if (mode == opmASMATERIAL) {
        if (!FOwnMaterialItem) {
            SetEcoFlags(TEcoFlags{efPRODUCTASMATERIAL}, false);
            SetOwnProductMode(opmASMATERIAL);
        }
        if (!FOwnMaterialItem)
            Fail(kPlace);
        target = OwnMaterialLinks();
    }
    if (!target)
        return;
    const bool production = GetEntType() == etPRODUCTION || GetEntType() == etAGRO;
    bool handled = false;
    for (TItemsListEntry &entry : *List) {
        auto *item = dynamic_cast<TGainItem *>(entry.Item);
        if (!item)
            continue;
        TSlaveLinkedObject *link = FindSlaveLinkedObject(item, target);
        const bool linkedNow = entry.Linked;
        // The entry already agrees with the links, whether linked or not. Only differences are
        // acted on, so existing norms are kept.
        if (linkedNow == (link != nullptr))
            continue;
        handled = true;
        if (linkedNow) {
            // The class of the link depends on the type of enterprise and on the mode. The
            // consumer's numbers are written before the link is added to it, as the link is found
            // by them later.
            TDependentItem *created = production ? static_cast<TDependentItem *>(mode == opmSEMIPRODUCT
                                                                                    ? new TSemiProductLinkItem(target)
                                                                                    : new TProductSlaveItem(target))
                                                 : new TDependentItem(target);
            created->SetMasterFamily(item->GetFamilyNo());
            created->SetMasterGroup(item->GetGroupNo());
            created->SetMasterIdent(item->GetIdentNo());
            item->AddSlaveObject(created);
        } else {
            // Marked before deletion, while it can still pass the change on.
            link->SetModified(true);
            delete link;
        }
    }
    // The row that holds the links is this product or its material row, depending on the mode. It
    // becomes dirty when at least one link was added or removed.
    if (handled)
        if (TKvorItem *owner = dynamic_cast<TKvorItem *>(target->Owner()))
            owner->SetDirty(true);
}

bool TPlanProductItem::CanCalcTotalCost(std::vector<TKvorItem *> *List)
{
    // A product is costed after the semi-finished products it consumes, so
    // the costs of a group add up unless its products supply one another
    // round in a circle. Suppliers are followed from every leaf; a supplier
    // met again on its own path closes a circle.
    if (IsLeaf() && !List)
        return true;
    std::vector<TPlanProductItem *> leaves;
    if (IsLeaf()) {
        leaves.push_back(this);
    } else {
        if (!GetHasSemiFinishedProduct())
            return true;
        const std::function<void(TKvorItem *)> collect = [&](TKvorItem *Row) {
            for (int i = 0; i < Row->GetCount(); ++i)
                if (auto *child = dynamic_cast<TPlanProductItem *>(Row->GetItems(i)))
                    child->GetCount() > 0 ? collect(child) : leaves.push_back(child);
        };
        collect(this);
    }
    // The path holds the products being followed at the moment, and done those already finished. A
    // product shared by two consumers is found in done and accepted; one found on the path closes
    // a circle.
    std::vector<TKvorItem *> done;
    std::vector<TKvorItem *> path;
    const std::function<bool(TPlanProductItem *)> visit = [&](TPlanProductItem *Product) {
        if (std::find(path.begin(), path.end(), Product) != path.end())
            return false;
        if (std::find(done.begin(), done.end(), Product) != done.end())
            return true;
        path.push_back(Product);
        bool ok = true;
        planproducts::ForEachLink(Product->FHalfStuffList.get(), [&](TDependentItem *link) {
            if (auto *supplier = dynamic_cast<TPlanProductItem *>(link->OwnerItem()); ok && supplier)
                ok = visit(supplier);
        });
        path.pop_back();
        // A product is added after its suppliers, so the list comes out in costing order: if A
        // consumes B and B consumes C, it reads C, B, A. Were C to consume A, A would be met on
        // the path and the answer would be false.
        done.push_back(Product);
        return ok;
    };
    for (TPlanProductItem *leaf : leaves)
        if (!visit(leaf))
            return false;
    // Reached when no circle was found; otherwise the caller's list stays as it was.
    if (List)
        List->insert(List->end(), done.begin(), done.end());
    return true;
}

void TPlanProductItem::MoveSlaveObjects(TGainItem *Dest)
{
    auto *target = dynamic_cast<TPlanProductItem *>(Dest);
    if (!target)
        Fail("TMaterialExpensesItem.MoveMasterObjects");
    TProductItem::MoveSlaveObjects(Dest);
    // The target takes over this product's flags apart from the deleted mark, so it does not
    // vanish together with its source. They are read before the flags here are cleared below.
    TEcoFlags flags = GetEcoFlags();
    flags.Exclude(efDELETED);
    target->SetEcoFlags(flags);
    if (FHalfStuffList) {
        // Gathered first, because handing a link to the target changes the list being walked.
        std::vector<TSlaveLinkedObject *> links;
        for (int i = 0; i < FHalfStuffList->GetCount(); ++i)
            if (auto *link = dynamic_cast<TSlaveLinkedObject *>(FHalfStuffList->GetItems(i)))
                links.push_back(link);
        for (TSlaveLinkedObject *link : links)
            target->AddSlaveObject(link);
        FHalfStuffList.reset();
    }
    if (FProductMasterList && target->FProductMasterList) {
        // Walking backwards and inserting at the front keeps the order: links a, b moved to a
        // target with c give a, b, c. Each link leaves its old list before it enters the new one,
        // so it has one owner at a time.
        for (int i = FProductMasterList->GetCount() - 1; i >= 0; --i) {
            TKvorObject *link = FProductMasterList->GetItems(i);
            FProductMasterList->RemoveFromList(link);
            target->FProductMasterList->Insert(0, link);
        }
    }
    FProductMasterList.reset();
    if (FOwnMaterialItem) {
        if (FOwnMaterialItem->GetName() != target->GetName())
            FOwnMaterialItem->SetName(target->GetName());
        FOwnMaterialItem->Init(target);
        // Ownership passes to the target, which deletes a material row it already had. The pointer
        // here is cleared so the destructor does not free the moved row.
        target->SetOwnMaterialItem(FOwnMaterialItem);
        FOwnMaterialItem = nullptr;
    }
    // What these flags stand for now lives in the target, so this product must no longer count as
    // having it.
    for (TEcoFlag flag : {efNZP, efNZPBYPERCENT, efPRODUCTASMATERIAL, efSEMIPRODUCT, efCALCNORM})
        SetEcoFlags(TEcoFlags{flag}, false);
    // The tax row moves when both products have the same kind of tax; otherwise it stays here and
    // goes with this product.
    if (FNDPIItem && ((FOptions.Contains(pioOil) && target->FOptions.Contains(pioOil)) ||
                      (FOptions.Contains(pioMineral) && target->FOptions.Contains(pioMineral)))) {
        FNDPIItem->SetIdentNo(target->GetIdentNo());
        FNDPIItem->SetName(target->GetName());
        if (FOptions.Contains(pioMineral)) {
            FNDPIItem->SetEcoFlags(TEcoFlags{efHASNATDATA}, target->FOptions.Contains(pioProductTaxBase));
            // Looked up by this product's number before that number is changed to the target's;
            // afterwards it is found under the target alone.
            if (TKvorItem *delivery = ExpenseRow(6, GetIdentNo())) {
                delivery->SetIdentNo(target->GetIdentNo());
                delivery->SetName(DeliveryTitle(target->GetName()));
            }
        }
        target->FNDPIItem = FNDPIItem;
        FNDPIItem = nullptr;
    }
}

void TPlanProductItem::RecomputeVariantFlags()
{
    // The variant uses work in progress and semi-finished products while any
    // product still does.
    TKvorObject *project = GetProject();
    auto *root = project ? dynamic_cast<TCustomProductItem *>(project->SearchObject(kPlanProductFamily, 1, 0)) : nullptr;
    if (!root)
        return;
    // The flags are only lowered here, when the root of the products no longer finds any use.
    // Raising them is left to the setters and to Init.
    if (!root->GetNZPCalculation())
        project->SetNZPCalculation(false);
    if (!root->GetHasSemiFinishedProduct())
        project->SetHasSemiFinishedProduct(false);
}

void TPlanProductItem::SetDeleted(bool Value)
{
    TPlanProductItem *parent = PlanParent();
    // Taken before the base class runs, as the deletion may change the parent's children. When the
    // one child goes, the parent turns from a group into a leaf and inherits what a leaf needs.
    const bool onlyChild = parent && parent->GetCount() == 1 && parent->GetItems(0) == this;
    if (Value && !GetDeleted() && onlyChild) {
        if (GetIsSemiFinishedProduct()) {
            // The setter resets the parent's norm method to per unit, so the child's own method
            // has to be copied after it.
            parent->SetIsSemiFinishedProduct(true);
            parent->FNormMethod = FNormMethod;
        }
        parent->FNZPMethod = FNZPMethod;
    }
    TProductItem::SetDeleted(Value);
    if (!Value)
        return;
    if (onlyChild) {
        if (!parent->GetHasExcise())
            SetHasExcise(false);
        // Collected first, since giving a customer a new parent takes it out of this list.
        std::vector<TKvorItem *> customers;
        for (int i = 0; i < FCustomers->GetCount(); ++i)
            if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(i)))
                customers.push_back(customer);
        for (TKvorItem *customer : customers)
            customer->SetParent(parent);
        return;
    }
    if (GetProject()) {
        // Remembered before the flags are lowered. The variant is asked again after that, so this
        // product no longer counts towards the answer.
        const bool wasNZP = EcoFlagSet(efNZP);
        const bool wasSemi = GetIsSemiFinishedProduct();
        SetEcoFlags(TEcoFlags{efNZP}, false);
        if (wasSemi)
            SetEcoFlags(TEcoFlags{efSEMIPRODUCT}, false);
        SetHasExcise(false);
        if (wasNZP || wasSemi)
            RecomputeVariantFlags();
    }
}

void TPlanProductItem::SetEcoFlags(const TEcoFlags &Value, bool Enable)
{
    // Both states are read before the base class changes them. The norms are marked only when the
    // percentage is newly switched on for a product that already calculated work in progress, not
    // when both flags arrive together.
    const bool hadNZP = EcoFlagSet(efNZP);
    const bool before = EcoFlagSet(efNZPBYPERCENT);
    TProductItem::SetEcoFlags(Value, Enable);
    if (Value.Contains(efNZPBYPERCENT) && Enable && !before && hadNZP) {
        FSlaveList->SetModified(true);
        if (FHalfStuffList)
            FHalfStuffList->SetModified(true);
    }
}

void TPlanProductItem::DoSetModified(bool Value)
{
    TProductItem::DoSetModified(Value);
    // Just the clearing of the mark is passed down to the link lists. A modified product does not
    // make all its links modified.
    if (Value)
        return;
    if (GetIsSemiFinishedProduct() && FProductMasterList)
        FProductMasterList->SetModified(false);
    if (FHalfStuffList && FHalfStuffList->GetCount() > 0)
        FHalfStuffList->SetModified(false);
}

void TPlanProductItem::ChildrenModified(bool Value)
{
    // The call runs down to the leaves, where the norm lists receive the mark.
    if (!IsLeaf()) {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
                child->ChildrenModified(Value);
        return;
    }
    FSlaveList->SetModified(Value);
}

void TPlanProductItem::SetNewUnitValue(int ACode, int RecalcMode, double ARate)
{
    if (ACode == GetUnitCode())
        return;
    // The customers hold quantities in the same unit and are converted first. With mode 0 or a
    // zero rate there is nothing to convert, and just the product's unit changes.
    if (IsLeaf() && RecalcMode != 0 && ARate != 0)
        for (int i = 0; i < FCustomers->GetCount(); ++i)
            if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(i)))
                customer->SetNewUnitValue(ACode, RecalcMode, ARate);
    TProductItem::SetNewUnitValue(ACode, RecalcMode, ARate);
}

void TPlanProductItem::SetSumEvaluator(bool Enable)
{
    // Init selects this for groups by efHASNATDATA: with quantities the group uses the product
    // evaluator, without them the one for totals.
    SetOnEvaluate(Enable ? PlanProductEvaluate : TotalProductEvaluate);
}

bool EvaluatesAsProduct(const TKvorItem *Item)
{
    const TEvaluateProc &handler = Item->OnEvaluate();
    // An item without a handler of its own falls back to the default evaluation and counts as a
    // product.
    if (!handler)
        return true;
    using TProc = void (*)(TKvorItem *, int, int);
    // target() gives a pointer only if the stored callable is exactly this function pointer type.
    // A lambda or other functor yields null and is therefore reported as not evaluated like a
    // product.
    const TProc *proc = handler.target<TProc>();
    return proc && (*proc == ProdCustomersEvaluate || *proc == PlanProductEvaluate || *proc == TotalProductEvaluate ||
                    *proc == ProductEvaluate);
}

bool TPlanProductItem::AddRowsEvaluatedWith(std::vector<TKvorItem *> &Rows)
{
    // False means the product has a foreign evaluator. On true, Rows may still be unchanged, and a
    // row holding several norms is added once for each of them, so duplicates are possible.
    if (!EvaluatesAsProduct(this))
        return false;
    // Outside an evaluation of the variant the product evaluates the rows
    // that hold its norms (see TProductItem::Evaluate).
    if (GetInUse() || !FSlaveList)
        return true;
    for (int i = 0; i < FSlaveList->GetCount(); ++i)
        if (auto *link = dynamic_cast<TSlaveLinkedObject *>(FSlaveList->GetItems(i)))
            if (TKvorItem *owner = link->OwnerItem())
                Rows.push_back(owner);
    return true;
}

void TPlanProductItem::EnsureCustomer()
{
    // A leaf takes its sales from its customers, so one must exist; the default row for other
    // customers fills the gap.
    if (FCustomers->GetCount() > 0)
        return;
    TKvorItem *customer = NewDefaultPartnerRow(this, u"TProductCustomerItem"_s, kCustomerRowsGroupBase,
                                               kOtherCustomersRowIdent, u"Прочие покупатели"_s);
    if (!customer)
        Fail("TPlanProductItem.Init");
    // The product's own quantity, price and sum move to the new customer when they already mean
    // something: under a parent numbered above 255, or while reading an existing project.
    // Otherwise the customer starts empty.
    const bool copy = (FParent && FParent->GetIdentNo() > 255) || (GetInUse() && !GetIsCreateNewProject());
    if (copy)
        customer->RunInUpdate([&] {
            for (int t = 1; t <= GetRange(); ++t) {
                customer->SetData(GetNValue(t), t, 1);
                customer->SetData(GetCValue(t), t, 12);
                customer->SetData(GetSValue(t), t, 10);
            }
        });
    customer->Init(nullptr);
}

void TPlanProductItem::Init(void *P)
{
    const bool inUse = GetInUse();
    // 1. The VAT rate.
    if (GetAgroWithECXN()) {
        FNDSRate = Currency();
        FOptions.Exclude(pioExcised);
    } else if (inUse) {
        const qint32 version = ReadingFormatVersion();
        const bool isNew = GetIsCreateNewProject();
        const bool secondary = GetSecondary();
        // A negative rate is replaced by the one from the tax row, a zero one just in the listed
        // cases, so a rate of zero elsewhere is kept as entered. The tax row holds a fraction and
        // the product a percentage: 0.2 becomes 20.
        if (FNDSRate < Currency() ||
            (FNDSRate.IsZero() && ((isNew && !secondary && version > 0 && version < 11) ||
                                   (isNew && secondary && GetEntType() == etAGRO))))
            if (TKvorObject *vat = SearchObject(kTaxesFamily, 1, 1))
                FNDSRate = Currency::FromRaw(KindOf(vat, 1, kKindTaxRate).Raw() * 100);
    }
    // Variant flags raised by the rows that use them as they are read.
    if (inUse)
        if (TKvorObject *project = GetProject()) {
            // The flags are raised and not lowered here, since one product cannot tell whether
            // others still need them.
            if (IsLeaf() && EcoFlagSet(efNZP) && !project->GetNZPCalculation())
                project->SetNZPCalculation(true);
            if (IsLeaf() && EcoFlagSet(efSEMIPRODUCT) && !project->GetHasSemiFinishedProduct())
                project->SetHasSemiFinishedProduct(true);
            if (IsLeaf() && GetProductForOwnUse() && !project->GetProductForOwnUse())
                project->SetProductForOwnUse(true);
        }
    // 2. A group.
    if (!IsLeaf()) {
        if (inUse) {
            // A group has no customers of its own; those read with it are deleted, through a copy
            // because the list shrinks as they go.
            std::vector<TKvorObject *> customers;
            for (int i = 0; i < FCustomers->GetCount(); ++i)
                customers.push_back(FCustomers->GetItems(i));
            for (TKvorObject *customer : customers)
                delete customer;
        }
        SetSumEvaluator(EcoFlagSet(efHASNATDATA));
        ClearErrorsIn(1, GetRange());
    } else {
        // 3. A leaf being read or built.
        if (inUse) {
            // The opening stock is checked first, the balances are then rebuilt from it, and each
            // period is checked on the rebuilt figures.
            CheckProductRest(0);
            RecalcProductRest(1, GetRange());
            for (int t = 1; t <= GetRange(); ++t)
                CheckProductRest(t);
            // Reconnects the tax row that was read with the expenses. If it is not found, the next
            // step creates it.
            if (FOptions.Contains(pioOil) || FOptions.Contains(pioMineral))
                FNDPIItem = ExpenseRow(1, GetIdentNo());
            if (GetIsSemiFinishedProduct() && FProductMasterList)
                FProductMasterList->Init(nullptr);
        }
        // 4. Tax rows of the options.
        if ((FOptions.Contains(pioOil) || FOptions.Contains(pioMineral)) && !FNDPIItem && FParent)
            CreateTaxRows();
        // 5.
        if (!EcoFlagSet(efHASNATDATA))
            SetEcoFlags(TEcoFlags{efHASNATDATA}, true);
        // From here on a leaf is evaluated through its customers, in contrast to the group
        // evaluators chosen above.
        SetOnEvaluate(ProdCustomersEvaluate);
        // 6. Customers.
        bool moved = false;
        // Customers come from one of three places: the product's own, those of a parent that has
        // just become a group, or a newly made default one. Taking them over keeps the parent's
        // sales when its first child is added.
        if (FCustomers->GetCount() > 0) {
            for (int i = 0; i < FCustomers->GetCount(); ++i)
                if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(i)))
                    customer->Init(nullptr);
        } else if (TPlanProductItem *parent = PlanParent(); parent && parent->FCustomers->GetCount() > 0) {
            std::vector<TKvorItem *> customers;
            for (int i = 0; i < parent->FCustomers->GetCount(); ++i)
                if (auto *customer = dynamic_cast<TKvorItem *>(parent->FCustomers->GetItems(i)))
                    customers.push_back(customer);
            for (TKvorItem *customer : customers)
                customer->SetParent(this);
            moved = true;
        } else {
            EnsureCustomer();
        }
        // 7. Excise shared by the customers when a read product has it alone.
        if (!moved && inUse && GetHasExcise()) {
            // Three states in one number: 0 nothing found yet, -1 the customers already have
            // excise and nothing is shared out, above 0 the first period in which the product has
            // some. The second loop runs only if the first found nothing.
            int first = 0;
            for (int t = 1; t <= GetRange() && first == 0; ++t)
                if (!KindOf(FCustomers.get(), t, kKindExcise).IsZero())
                    first = -1;
            for (int t = 1; t <= GetRange() && first == 0; ++t)
                if (!GetExciseValue(t).IsZero())
                    first = t;
            for (int t = std::max(first, 1); first > 0 && t <= GetRange(); ++t) {
                // Excise is divided by quantity: a customer taking 25 of 100 gets 10 of an excise
                // of 40. Without a quantity the sales sums decide, and without either the share is
                // 0.
                const Currency n = GetNValue(t), s = GetSValue(t), excise = GetExciseValue(t);
                for (int i = 0; i < FCustomers->GetCount(); ++i)
                    if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(i))) {
                        double share = 0;
                        if (n > Currency())
                            share = KindOf(customer, t, kKindN).ToDouble() / n.ToDouble();
                        else if (!s.IsZero())
                            share = KindOf(customer, t, kKindS).ToDouble() / s.ToDouble();
                        customer->SetData(excise * share, t, kKindExcise);
                    }
            }
        }
    }
    // 8.
    if (!inUse && GetHasExcise() && IsLeaf())
        for (int i = 0; i < FCustomers->GetCount(); ++i)
            if (auto *customer = dynamic_cast<TCustomerItem *>(FCustomers->GetItems(i)))
                customer->SetHasExcise(true);
    (void)P;
}
