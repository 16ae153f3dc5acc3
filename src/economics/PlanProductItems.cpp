#include "economics/PlanProductItems.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/FlagLetters.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "core/ClassCasts.h"
#include "economics/CostItems.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/NormLinkIndexes.h"
#include "economics/ProductSlaveItems.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <functional>
#include <cmath>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TPlanProductItem, TProductItem)
KVOR_DEFINE_OBJECT_CLASS(TTotalGainItem, TCustomProductItem)

namespace {

constexpr quint32 kMaterialRowFlag = 0x1000;
constexpr quint32 kWageRowFlag = 0x2000;
constexpr quint32 kDeletedRowFlag = 0x80;
constexpr qint16 kCustomerGroupBase = 12000;
constexpr qint16 kOtherCustomersIdent = 11;

Currency FromPlain(double Value)
{
    return std::isfinite(Value) ? Currency::FromDouble(Value) : Currency();
}


template <class F>
void ForEachLink(TKvorHostObject *List, F &&Visit)
{
    if (!List)
        return;
    // While costing runs the list's links are known already.
    if (const std::vector<TDependentItem *> *links = DependentLinksOf(List)) {
        for (size_t i = 0; i < links->size(); ++i)
            Visit((*links)[i]);
        return;
    }
    thread_local TClassCast<TDependentItem> asLink;
    for (int i = 0; i < List->GetCount(); ++i)
        if (auto *link = asLink(List->GetItems(i)))
            Visit(link);
}

// The product's norm links in expense row J, in list order.
TNormLinks NormLinksOf(TKvorHostObject *SlaveList, TKvorItem *J)
{
    TNormLinks links;
    NormLinksOfIdent(SlaveList, J->GetIdentNo(), links);
    return links;
}

TPlanProductItem *LinkOwnerProduct(TDependentItem *Link, const char *Place)
{
    auto *product = dynamic_cast<TPlanProductItem *>(Link->OwnerItem());
    if (!product)
        Fail(Place);
    return product;
}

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
    FCustomers = std::make_unique<TPartnerLinksObject>(this);
}

TPlanProductItem::~TPlanProductItem()
{
    // Rows this product made elsewhere in the plan go with it, unless the
    // whole variant goes (their families free them).
    const bool alone = FOwner && !FOwner->GetDestroying();
    if (alone) {
        if (FOptions.Contains(pioOil) || FOptions.Contains(pioMineral))
            FreeTaxRows();
        delete FOwnMaterialItem;
    }
    FOwnMaterialItem = nullptr;
    if (!alone && FCustomers)
        FCustomers->MarkDestroying();
    FCustomers.reset();
    FHalfStuffList.reset();
    FProductMasterList.reset();
}

int TPlanProductItem::GetDefaultFieldsCount()
{
    const qint32 version = ReadingFormatVersion();
    if (version > 0 && version < 25)
        return 13;
    if (version > 0 && version < 30)
        return 16;
    return DefaultFieldsCount();
}

TPlanProductItem *TPlanProductItem::PlanParent()
{
    return dynamic_cast<TPlanProductItem *>(FParent);
}

TKvorItem *TPlanProductItem::ExpenseRow(qint16 Group, qint16 Ident)
{
    return dynamic_cast<TKvorItem *>(SearchObject(kPlanExpensesFamily, Group, Ident));
}

TKvorItem *TPlanProductItem::RequireExpenseRow(qint16 Group, qint16 Ident, const char *Place)
{
    TKvorItem *row = ExpenseRow(Group, Ident);
    if (!row)
        Fail(Place);
    return row;
}

bool TPlanProductItem::SemiValuedDirect()
{
    return GetIsSemiFinishedProduct() && (FNZPMethod == nzpMATRES || FNZPMethod == nzpDIRECT);
}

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
    if (Value == GetHasExcise())
        return;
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
    for (int i = 0; i < FCustomers->GetCount(); ++i)
        if (auto *customer = dynamic_cast<TCustomerItem *>(FCustomers->GetItems(i)))
            customer->SetHasExcise(Value);
    SetModified(true);
}

void TPlanProductItem::SetIsSemiFinishedProduct(bool Value)
{
    if (Value == GetIsSemiFinishedProduct())
        return;
    if (Value) {
        if (!FProductMasterList)
            FProductMasterList = std::make_unique<TMasterObject>(this);
        FNormMethod = meFORUNIT;
    } else {
        FProductMasterList.reset();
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
    if (Value == FOwnMaterialItem)
        return;
    delete FOwnMaterialItem;
    FOwnMaterialItem = Value;
}

void TPlanProductItem::SetNZPMethod(TNZPMethod Value)
{
    if (Value == FNZPMethod)
        return;
    if (!GetInUse() && IsLeaf()) {
        if (Value == nzpMATRES && GetIsSemiFinishedProduct())
            ForEachLink(FSlaveList.get(), [](TDependentItem *link) {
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
    ForEachLink(FProductMasterList.get(), [&](TDependentItem *link) {
        for (int t = 1; t <= GetRange(); ++t)
            link->SetValue(link->GetValue(t, FNormMethod != meFORUNIT ? kKindNormByNat : kKindN), t, 0);
    });
    FNormMethod = Value;
    SetModified(true);
}

bool TPlanProductItem::GetNZPCalculation()
{
    if (IsLeaf())
        return EcoFlagSet(efNZP);
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomProductItem *>(GetItems(i)); child && child->GetNZPCalculation())
            return true;
    return false;
}

void TPlanProductItem::SetNZPCalculation(bool Value)
{
    if (!IsLeaf() || Value == GetNZPCalculation())
        return;
    SetEcoFlags(TEcoFlags{efNZP}, Value);
    FSlaveList->SetModified(true);
    if (FHalfStuffList)
        FHalfStuffList->SetModified(true);
    if (Value) {
        // The links keep their inputs in their own measure from now on.
        ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            const bool byCost = link->GetIsNormByCost();
            for (int t = 1; t <= GetRange(); ++t) {
                const double v = link->GetValue(t, byCost ? kKindSAlias14 : kKindQuantity);
                link->SetValue(v, t, byCost ? kKindSAlias33 : kKindNAlias34);
            }
        });
        ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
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
    if (IsLeaf())
        return EcoFlagSet(efPRODUCTASMATERIAL) || EcoFlagSet(efSEMIPRODUCT);
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetProductForOwnUse())
            return true;
    return false;
}

bool TPlanProductItem::GetHasSemiFinishedProduct()
{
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

void TPlanProductItem::CopyConsumerLinks(TMasterObject *From, TMasterObject *To, bool AsSemi, bool FromZero)
{
    if (!From || !To)
        return;
    for (int i = 0; i < From->GetCount(); ++i) {
        auto *link = dynamic_cast<TDependentItem *>(From->GetItems(i));
        if (!link || (AsSemi && link->GetMasterIdent() == GetIdentNo()))
            continue;
        TDependentItem *copy = AsSemi ? static_cast<TDependentItem *>(new TSemiProductLinkItem(To))
                                      : static_cast<TDependentItem *>(new TProductSlaveItem(To));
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
        record.ItemGroupNo = 2;
        record.ItemIdentNo = expenses->GetNextUserIdent(2);
        record.ItemName = GetName();
        for (TEcoFlag flag : {efSUB, efNOADDSUBITEMS, efNODELETE, efLOCALTUNING, efMATRES, efOWNMATERIAL, efHASNATDATA})
            record.ItemEcoFlags.Include(flag);
        record.ItemParentGroupNo = 6;
        record.ItemParentIdentNo = 6;
        material->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        total->SetFlags(kDeletedRowFlag, false);
        total->SetEcoFlags(TEcoFlags{efINVISIBLE}, false);
        material->SetParent(total);
        material->Init(this);
        material->SetInTotal(total->GetInTotal());
        SetEcoFlags(TEcoFlags{efPRODUCTASMATERIAL}, true);
        FOwnMaterialItem = material;
    } else if (Value == opmSEMIPRODUCT) {
        SetIsSemiFinishedProduct(true);
    }
    if (old == opmSEMIPRODUCT) {
        if (Value == opmASMATERIAL && FOwnMaterialItem) {
            FOwnMaterialItem->SetInTotal(FNormMethod);
            TMasterObject *list = OwnMaterialLinks();
            CopyConsumerLinks(FProductMasterList.get(), list, false, GetNZPCalculation());
            FOwnMaterialItem->RunInUpdate([&] {
                for (int t = 1; t <= GetRange(); ++t) {
                    FOwnMaterialItem->SetData(Field(fSemiUsed, t), t, 41);
                    StoreMatrixValue(t, fSemiUsed, Currency());
                }
            });
        }
        SetIsSemiFinishedProduct(false);
    } else if (old == opmASMATERIAL) {
        if (Value == opmSEMIPRODUCT && FOwnMaterialItem) {
            FNormMethod = FOwnMaterialItem->GetInTotal();
            TMasterObject *list = OwnMaterialLinks();
            CopyConsumerLinks(list, FProductMasterList.get(), true, FOwnMaterialItem->GetNZPCalculation());
        }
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
    const bool oil = FOptions.Contains(pioOil);
    TKvorItem *taxParent = dynamic_cast<TKvorItem *>(expenses->FindItemWord(4, 41));
    TKvorItem *deliveryParent = dynamic_cast<TKvorItem *>(expenses->FindItemWord(4, 44));
    if (!oil && (!taxParent || !deliveryParent))
        Fail(kPlace);
    const auto make = [&](const QString &Class) {
        auto *row = dynamic_cast<TKvorItem *>(expenses->CreateNewKvorObject(Class));
        if (!row)
            Fail(kPlace);
        return row;
    };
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
        try {
            section = make(u"TOilSectionItem"_s);
        } catch (...) {
            delete tax;
            throw;
        }
        try {
            create(tax, 1, GetIdentNo(), GetName(), {efNOEDIT, efTAX, efMINERAL}, taxParent, true, 0);
            create(section, 4, expenses->GetNextUserIdent(4), u"Участок 1"_s, {}, nullptr, false, 1);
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
        section->RunInUpdate([&] {
            for (int t = 1; t <= GetRange(); ++t) {
                section->SetData(GetPNValue(t), t, 1);
                section->SetData(Currency::FromInt(1), t, 0);
            }
        });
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
    if (deliveryParent->GetCount() == 0)
        deliveryParent->SetFlags(kDeletedRowFlag, false);
    create(delivery, 6, GetIdentNo(), DeliveryTitle(GetName()), {efNODELETE, efONLYCOST, efONREALISATION},
           deliveryParent, false, 0);
    tax->Init(nullptr);
    delivery->Init(nullptr);
    tax->SetModified(true);
    FNDPIItem = tax;
}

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
        const bool oilNew = Value.Contains(pioOil) && !old.Contains(pioOil) && FParent;
        const bool mineralNew = !oilNew && Value.Contains(pioMineral) && !old.Contains(pioMineral) && FParent;
        if ((oilNew || mineralNew) && !expenses)
            Fail(kPlace);
        if (oilNew && (!FindKvorClass(u"TOilTaxItem"_s) || !FindKvorClass(u"TOilSectionItem"_s)))
            Fail(kPlace);
        if (mineralNew && (!FindKvorClass(u"TMineralTaxItem"_s) || !FindKvorClass(u"TCommercialItem"_s) ||
                           !expenses->FindItemWord(4, 41) || !expenses->FindItemWord(4, 44)))
            Fail(kPlace);
        if (!mineralNew && Value.Contains(pioMineral) &&
            Value.Contains(pioProductTaxBase) != old.Contains(pioProductTaxBase) && !ExpenseRow(1, GetIdentNo()))
            Fail(kPlace);
    }
    SetHasExcise(Value.Contains(pioExcised));
    if (Value != FOptions) {
        if (!IsLeaf()) {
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
    return I >= 1 && I <= GetRange() ? Field(fNDS, I) : Currency();
}

void TPlanProductItem::SetNDSValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange() || Field(fNDS, I) == Value)
        return;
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
    if (StoreField(fKind8, I, Value) && !GetInUse())
        SetModified(true);
}

Currency TPlanProductItem::GetNZPValue(int I)
{
    if (I < 0 || I > GetRange())
        return Currency();
    if (IsLeaf() && !GetNZPCalculation())
        return Currency();
    if (!IsLeaf() || I == 0)
        return Field(fNZP, I);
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
    if (I != 0 || Field(fNZP, 0) == Value)
        return;
    StoreMatrixValue(0, fNZP, Value);
    if (!GetInUse()) {
        SetModified(true);
        FSlaveList->SetModified(true);
    }
}

Currency TPlanProductItem::GetSemiProductData(int P, int Kind)
{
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
    StoreMatrixValue(I, 0, Value);
    if (GetLoading())
        return;
    if (FParent)
        FParent->SetModified(true);
    const Currency n = GetNValue(I);
    StoreMatrixValue(I, 2, n > Currency() ? Value / n : Currency());
}

void TPlanProductItem::RecalcByNValue(int I, Currency N)
{
    StoreMatrixValue(I, 2, N > Currency() ? GetSValue(I) / N : Currency());
}

void TPlanProductItem::SetPNValue(int P, Currency Value)
{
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
    if (FHalfStuffList && FHalfStuffList->GetCount() > 0)
        FHalfStuffList->SetModified(true);
}

void TPlanProductItem::SetQValue(int P, Currency Value)
{
    const bool changed = P == 0 && Value != GetQValue(0);
    TProductItem::SetQValue(P, Value);
    if (changed)
        CheckProductRest(0);
}

void TPlanProductItem::SetQSValue(int P, Currency Value)
{
    KVOR_ASSERT(P >= 0 && P <= GetRange(), "TPlanProductItem.SetQSValue");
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
    ToIndex = std::min(ToIndex, GetRange());
    for (int t = std::max(1, FromIndex); t <= ToIndex; ++t) {
        Currency q = GetQValue(t - 1) + GetPNValue(t) - GetNValue(t);
        if (EcoFlagSet(efPRODUCTASMATERIAL))
            q -= Field(fOwnUse, t);
        if (EcoFlagSet(efSEMIPRODUCT))
            q -= Field(fSemiUsed, t);
        SetQValue(t, q);
    }
}

void TPlanProductItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J >= 40 && J <= 42)
        J -= 40;
    const bool inRange = I >= 0 && I <= GetRange();
    switch (J) {
    case 4: AData = Field(fOwnUse, I); return;
    case 5: AData = Field(fSemiUsed, I); return;
    case 6: AData = GetNZPValue(I); return;
    case kKindVAT: AData = GetNDSValue(I); return;
    case 10: AData = GetSValue(I); return;
    case 12: AData = GetCValue(I); return;
    case 19: AData = std::max(Field(fSemiUnitCost, I), Currency()); return;
    case 20: AData = Field(fKind20, I); return;
    case 23:
        if (EcoFlagSet(efNZP) && EcoFlagSet(efNZPBYPERCENT))
            AData = Field(fNZPPercent, I);
        return;
    case 24: AData = Field(fSemiUsed, I) + Field(fOwnUse, I); return;
    case 25: AData = Field(fConsumersQty, I); return;
    case 26: AData = Field(fConsumersNZP, I); return;
    case 33: AData = inRange ? GetCostData(156, I) + GetCostData(157, I) : Currency(); return;
    case 36: {
        const Currency unit = std::max(Field(fSemiUnitCost, I), Currency());
        AData = unit.IsZero() ? unit : unit * Field(fSemiUsed, I);
        return;
    }
    case 43:
        if (!IsLeaf())
            AData = GetSemiProductData(I, 43);
        else if (GetIsSemiFinishedProduct())
            AData = I == 0 ? Field(fSemiUnitCost, 0) : (inRange ? GetQSValue(I) : Currency());
        return;
    case 44:
        if (!IsLeaf())
            AData = GetSemiProductData(I, 14);
        else if (GetIsSemiFinishedProduct())
            AData = GetPSValue(I);
        return;
    case 161: case 162: case 163:
        if (!IsLeaf()) {
            ForEachProduct([&](TCustomProductItem *child) { AData += KindOf(child, I, J); });
        } else if (inRange && !SemiValuedDirect()) {
            AData = GetCostData(J, I);
        }
        return;
    case 164: AData = inRange ? FromPlain(GetRateData(164, I)) : Currency(); return;
    case 165:
        if (I == 0) {
            const Currency q = GetQValue(0);
            const Currency v = GetIsSemiFinishedProduct() ? Field(fSemiUnitCost, 0) : GetQSValue(0);
            AData = q.IsZero() ? Currency() : v / q;
        } else if (inRange) {
            AData = GetCostData(165, I);
        }
        return;
    case 173: case 174: case 175: case 176:
        if (inRange && GetIsSemiFinishedProduct())
            AData = GetCostData(J, I);
        return;
    case 224:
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
        ForEachLink(FProductMasterList.get(), [&](TDependentItem *link) {
            auto *consumer = dynamic_cast<TCustomProductItem *>(link->GetMasterItem());
            if (consumer && consumer->GetNZPCalculation())
                link->Evaluate(I, I);
        });
        return;
    }
    case 20: StoreField(fKind20, I, AData); return;
    case 23:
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
    if (!IsLeaf())
        return false;
    switch (J) {
    case 3: case 4: case 8: case 9: case 23: return true;
    case 6: return I == 0;
    case 41: return FCustomers->GetCount() == 1;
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
    switch (J % 100) {
    case 1: case 3: case 4: case 5: case 7: case 8: case 24: case 41: return dtNat;
    case 2: case 12: case 42: return dtPrice;
    case 23: return dtPercent;
    default: return dtCost;
    }
}

// ---- records -----------------------------------------------------------------------------------------

void TPlanProductItem::CreateParam(void *P)
{
    TProductItem::CreateParam(P);
    auto *r = P ? CreateStructAs<TProductItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r)
        return;
    SetNZPMethod(r->ItemNZPMethod);
    if (GetInUse()) {
        FNormMethod = r->ItemNormMethod;
        if (GetIsSemiFinishedProduct() && !FProductMasterList)
            FProductMasterList = std::make_unique<TMasterObject>(this);
    } else if (r->Reserved) {
        UpdateMasterProductList(static_cast<std::vector<TItemsListEntry> *>(r->Reserved));
    }
}

void TPlanProductItem::AskParam(void *P)
{
    TProductItem::AskParam(P);
    if (auto *r = P ? CreateStructAs<TProductItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr) {
        r->ItemNZPMethod = FNZPMethod;
        r->ItemNormMethod = FNormMethod;
    }
}

void TPlanProductItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TPlanProductItem.AskData");
    auto *r = CreateStructAs<TProductDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TProductItem::AskData(P);
        return;
    }
    const int t = IndexOfDate(r->Date);
    if (t < 0 || t > GetRange())
        return;
    const Currency reserve = r->Reserve;
    void *next = r->Next;
    const TDateTime date = r->Date;
    KvorInitProductDataStruct(r);
    r->Next = next;
    r->Date = date;
    r->Reserve = reserve;
    r->Q = GetQValue(t);
    if (t == 0) {
        r->QS = GetIsSemiFinishedProduct() ? Field(fSemiUnitCost, 0) : GetQSValue(0);
        r->NZP = Field(fNZP, 0);
        return;
    }
    r->S = GetSValue(t);
    r->N = GetNValue(t);
    r->C = GetCValue(t);
    r->PN = GetPNValue(t);
    r->OwnUse = GetIsSemiFinishedProduct() ? Field(fSemiUsed, t) : Field(fOwnUse, t);
    r->Kind8 = Field(fKind8, t);
    r->Excise = Field(fExcise, t);
    r->NZPPercent = Field(fNZPPercent, t);
}

void TPlanProductItem::AssignData(void *P)
{
    auto *r = P ? CreateStructAs<TProductDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r)
        Fail("TPlanProductItem.AssignData");
    const int t = IndexOfDate(r->Date);
    if (t < 0 || t > GetRange())
        return;
    SetQValue(t, r->Q);
    if (t == 0) {
        if (GetIsSemiFinishedProduct())
            SetData(r->QS, 0, 19);
        else
            SetQSValue(0, r->QS);
        SetNZPValue(0, r->NZP);
        return;
    }
    SetPNValue(t, r->PN);
    SetSValue(t, r->S);
    SetNValue(t, r->N);
    SetCValue(t, r->C);
    if (EcoFlagSet(efPRODUCTASMATERIAL))
        SetData(r->OwnUse, t, 4);
    else if (EcoFlagSet(efSEMIPRODUCT))
        SetData(r->OwnUse, t, 5);
    SetKind8Value(t, r->Kind8);
    SetExciseValue(t, r->Excise);
    TProductItem::SetQSValue(t, Currency());
    SetData(r->NZPPercent, t, 23);
    if ((!GetInUse() || GetImportDate() > 0) && FCustomers->GetCount() == 1)
        if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(0)))
            customer->RunInUpdate([&] {
                customer->SetData(r->N, t, 1);
                customer->SetData(r->C, t, 2);
                customer->SetData(r->S, t, 0);
            });
}

void TPlanProductItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "ImproveData");
    TProductDataStruct record;
    KvorInitProductDataStruct(&record);
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        const double rate = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate);
        record.S = record.S * rate;
        record.C = record.C * rate;
        record.QS = record.QS * rate;
        record.NZP = record.NZP * rate;
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

void TPlanProductItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TPlanProductItem.CloneItemTo");
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    if (auto *dest = dynamic_cast<TPlanProductItem *>(Dest); dest && GetIsSemiFinishedProduct()) {
        if (!dest->FProductMasterList)
            dest->FProductMasterList = std::make_unique<TMasterObject>(dest);
        CopyConsumerLinks(FProductMasterList.get(), dest->FProductMasterList.get(), true, GetNZPCalculation());
    }
    for (int p = 0; p <= Dest->GetRange(); ++p) {
        const TDateTime date = Dest->GetDate(p);
        const int a = IndexOfDate(date);
        if (a >= 0 && a <= GetRange())
            ImproveData(Dest, date);
    }
}

void TPlanProductItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TPlanProductItem *>(Source);
    if (!source)
        Fail("TPlanProductItem.AssignHead");
    RunInUpdate([&] {
        TProductItem::AssignHead(Source);
        FOptions = source->FOptions;
        FNDSRate = source->FNDSRate;
    });
}

void TPlanProductItem::SaveHeadToStream(TStream &Stream)
{
    TProductItem::SaveHeadToStream(Stream);
    WriteString(Stream, ItemFlagsToStr(FOptions));
    WriteFloat(Stream, FNDSRate.ToDouble());
    WriteInteger(Stream, qint32(FNZPMethod));
    if (GetIsSemiFinishedProduct()) {
        WriteInteger(Stream, qint32(FNormMethod));
        if (!FProductMasterList)
            FProductMasterList = std::make_unique<TMasterObject>(this);
        FProductMasterList->SaveToStream(Stream);
    }
}

void TPlanProductItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TProductItem::LoadHeadFromStream(Stream);
        const qint32 version = ReadingFormatVersion();
        FOptions = StrToItemFlags(ReadString(Stream));
        if (version > 10) {
            const double rate = ReadFloat(Stream);
            FNDSRate = std::isfinite(rate) && std::fabs(rate) < 1e12 ? Currency::FromDouble(rate) : Currency();
        }
        if (version > 0 && version < 9) {
            ReadInteger(Stream);
            const double scale = ReadFloat(Stream);
            const qint32 currency = ReadInteger(Stream);
            EnsureCustomer();
            if (FCustomers->GetCount() == 1)
                if (auto *customer = dynamic_cast<TCustomerItem *>(FCustomers->GetItems(0))) {
                    if (std::isfinite(scale) && scale > 0)
                        customer->SetItemScaleValue(scale);
                    customer->SetItemCurrencyCode(CurrencyIdToISOCode(currency));
                    if (!customer->Options().Contains(pioSaleTax) && !FOptions.Contains(pioSaleTax))
                        customer->SetOptions(TItemOptions{pioSaleTax});
                    customer->RunInUpdate([&] {
                        for (int t = 1; t <= GetRange(); ++t) {
                            customer->SetData(GetNValue(t), t, 1);
                            customer->SetData(GetCValue(t), t, 12);
                            customer->SetData(GetSValue(t), t, 10);
                        }
                    });
                }
        }
        if (version == 0 || version >= 30) {
            const qint32 method = ReadInteger(Stream);
            FNZPMethod = method >= nzpNONE && method <= nzpFULLCOST ? TNZPMethod(method) : nzpNONE;
            if (GetIsSemiFinishedProduct()) {
                const qint32 norm = ReadInteger(Stream);
                FNormMethod = norm >= meFORUNIT && norm <= veNONE ? TVarExpenses(norm) : veNONE;
                FProductMasterList = std::make_unique<TMasterObject>(this);
                FProductMasterList->LoadFromStream(Stream);
            }
        }
    });
}

// ---- tree and life -------------------------------------------------------------------------------------

TKvorHostObject *TPlanProductItem::GetPartnerList(qint16)
{
    return FCustomers.get();
}

void TPlanProductItem::AddSlaveObject(TSlaveLinkedObject *SlaveItem)
{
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
    return !(GetIsSemiFinishedProduct() && FProductMasterList && Item && GetMasterItems(Item->GetIdentNo()));
}

void TPlanProductItem::UpdateMasterProductList(std::vector<TItemsListEntry> *List)
{
    constexpr const char *kPlace = "TPlanProductItem.UpdateMasterProductList";
    if (!List)
        Fail(kPlace);
    std::unique_ptr<std::vector<TItemsListEntry>> owned(List);
    TMasterObject *target = nullptr;
    const TOwnProductMode mode = GetOwnProductMode();
    if (mode == opmSEMIPRODUCT) {
        if (!FProductMasterList) {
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
        if (linkedNow == (link != nullptr))
            continue;
        handled = true;
        if (linkedNow) {
            TDependentItem *created = production ? static_cast<TDependentItem *>(mode == opmSEMIPRODUCT
                                                                                    ? new TSemiProductLinkItem(target)
                                                                                    : new TProductSlaveItem(target))
                                                 : new TDependentItem(target);
            created->SetMasterFamily(item->GetFamilyNo());
            created->SetMasterGroup(item->GetGroupNo());
            created->SetMasterIdent(item->GetIdentNo());
            item->AddSlaveObject(created);
        } else {
            link->SetModified(true);
            delete link;
        }
    }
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
    std::vector<TKvorItem *> done;
    std::vector<TKvorItem *> path;
    const std::function<bool(TPlanProductItem *)> visit = [&](TPlanProductItem *Product) {
        if (std::find(path.begin(), path.end(), Product) != path.end())
            return false;
        if (std::find(done.begin(), done.end(), Product) != done.end())
            return true;
        path.push_back(Product);
        bool ok = true;
        ForEachLink(Product->FHalfStuffList.get(), [&](TDependentItem *link) {
            if (auto *supplier = dynamic_cast<TPlanProductItem *>(link->OwnerItem()); ok && supplier)
                ok = visit(supplier);
        });
        path.pop_back();
        done.push_back(Product);
        return ok;
    };
    for (TPlanProductItem *leaf : leaves)
        if (!visit(leaf))
            return false;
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
    TEcoFlags flags = GetEcoFlags();
    flags.Exclude(efDELETED);
    target->SetEcoFlags(flags);
    if (FHalfStuffList) {
        std::vector<TSlaveLinkedObject *> links;
        for (int i = 0; i < FHalfStuffList->GetCount(); ++i)
            if (auto *link = dynamic_cast<TSlaveLinkedObject *>(FHalfStuffList->GetItems(i)))
                links.push_back(link);
        for (TSlaveLinkedObject *link : links)
            target->AddSlaveObject(link);
        FHalfStuffList.reset();
    }
    if (FProductMasterList && target->FProductMasterList) {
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
        target->SetOwnMaterialItem(FOwnMaterialItem);
        FOwnMaterialItem = nullptr;
    }
    for (TEcoFlag flag : {efNZP, efNZPBYPERCENT, efPRODUCTASMATERIAL, efSEMIPRODUCT, efCALCNORM})
        SetEcoFlags(TEcoFlags{flag}, false);
    if (FNDPIItem && ((FOptions.Contains(pioOil) && target->FOptions.Contains(pioOil)) ||
                      (FOptions.Contains(pioMineral) && target->FOptions.Contains(pioMineral)))) {
        FNDPIItem->SetIdentNo(target->GetIdentNo());
        FNDPIItem->SetName(target->GetName());
        if (FOptions.Contains(pioMineral)) {
            FNDPIItem->SetEcoFlags(TEcoFlags{efHASNATDATA}, target->FOptions.Contains(pioProductTaxBase));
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
    if (!root->GetNZPCalculation())
        project->SetNZPCalculation(false);
    if (!root->GetHasSemiFinishedProduct())
        project->SetHasSemiFinishedProduct(false);
}

void TPlanProductItem::SetDeleted(bool Value)
{
    TPlanProductItem *parent = PlanParent();
    const bool onlyChild = parent && parent->GetCount() == 1 && parent->GetItems(0) == this;
    if (Value && !GetDeleted() && onlyChild) {
        if (GetIsSemiFinishedProduct()) {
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
        std::vector<TKvorItem *> customers;
        for (int i = 0; i < FCustomers->GetCount(); ++i)
            if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(i)))
                customers.push_back(customer);
        for (TKvorItem *customer : customers)
            customer->SetParent(parent);
        return;
    }
    if (GetProject()) {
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
    if (Value)
        return;
    if (GetIsSemiFinishedProduct() && FProductMasterList)
        FProductMasterList->SetModified(false);
    if (FHalfStuffList && FHalfStuffList->GetCount() > 0)
        FHalfStuffList->SetModified(false);
}

void TPlanProductItem::ChildrenModified(bool Value)
{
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
    if (IsLeaf() && RecalcMode != 0 && ARate != 0)
        for (int i = 0; i < FCustomers->GetCount(); ++i)
            if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(i)))
                customer->SetNewUnitValue(ACode, RecalcMode, ARate);
    TProductItem::SetNewUnitValue(ACode, RecalcMode, ARate);
}

void TPlanProductItem::SetSumEvaluator(bool Enable)
{
    SetOnEvaluate(Enable ? PlanProductEvaluate : TotalProductEvaluate);
}

void TPlanProductItem::EnsureCustomer()
{
    if (FCustomers->GetCount() > 0)
        return;
    TKvorItem *customer = NewDefaultPartnerRow(this, u"TProductCustomerItem"_s, kCustomerGroupBase,
                                               kOtherCustomersIdent, u"Прочие покупатели"_s);
    if (!customer)
        Fail("TPlanProductItem.Init");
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
        if (FNDSRate < Currency() ||
            (FNDSRate.IsZero() && ((isNew && !secondary && version > 0 && version < 11) ||
                                   (isNew && secondary && GetEntType() == etAGRO))))
            if (TKvorObject *vat = SearchObject(kTaxesFamily, 1, 1))
                FNDSRate = Currency::FromRaw(KindOf(vat, 1, kKindTaxRate).Raw() * 100);
    }
    // Variant flags raised by the rows that use them as they are read.
    if (inUse)
        if (TKvorObject *project = GetProject()) {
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
            CheckProductRest(0);
            RecalcProductRest(1, GetRange());
            for (int t = 1; t <= GetRange(); ++t)
                CheckProductRest(t);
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
        SetOnEvaluate(ProdCustomersEvaluate);
        // 6. Customers.
        bool moved = false;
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
            int first = 0;
            for (int t = 1; t <= GetRange() && first == 0; ++t)
                if (!KindOf(FCustomers.get(), t, kKindExcise).IsZero())
                    first = -1;
            for (int t = 1; t <= GetRange() && first == 0; ++t)
                if (!GetExciseValue(t).IsZero())
                    first = t;
            for (int t = std::max(first, 1); first > 0 && t <= GetRange(); ++t) {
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

// ---- evaluation ----------------------------------------------------------------------------------------

void TPlanProductItem::CalcCostBySlaveItems(int FromIndex, int ToIndex)
{
    for (int t = FromIndex; t <= ToIndex; ++t)
        ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            link->CalcCurrentCost(t);
            link->SetModified(true);
        });
}

void TPlanProductItem::SemiFinishedProductEvaluate(int T)
{
    if (!FProductMasterList)
        return;
    const bool wip = GetProject() && GetProject()->GetNZPCalculation();
    if (wip)
        ForEachLink(FProductMasterList.get(), [&](TDependentItem *link) { link->CalcCurrentCost(T); });
    Currency used, qty, nzp;
    ForEachLink(FProductMasterList.get(), [&](TDependentItem *link) {
        used += FromPlain(link->GetValue(T, kKindNAlias34));
        if (wip) {
            qty += FromPlain(link->GetValue(T, kKindQuantity));
            nzp += FromPlain(link->GetValue(T, 132));
        }
    });
    SetData(used, T, 5);
    StoreField(fConsumersQty, T, qty);
    StoreField(fConsumersNZP, T, nzp);
}

void TPlanProductItem::CheckProductRest(int P)
{
    if (P >= 1) {
        TProductItem::CheckProductRest(P);
        if (IsLeaf() && EcoFlagSet(efNZP) && EcoFlagSet(efNZPBYPERCENT) && P <= GetRange()) {
            const Currency pn = GetPNValue(P);
            const Currency percent = Field(fNZPPercent, P);
            const Currency full = Currency::FromInt(100);
            if ((pn.IsZero() && !percent.IsZero() && percent != full) || (pn > Currency() && percent == full))
                AddErrorDescription(11585, P, GetGroupNo(), GetIdentNo(), {GetName(), PeriodTitle(P, 1)});
        }
        return;
    }
    if (P != 0 || GetLoading())
        return;
    ClearWarningsIn(0, 0);
    if (!IsLeaf() || !EcoFlagSet(efHASNATDATA))
        return;
    const Currency q0 = GetQValue(0);
    const Currency v0 = GetIsSemiFinishedProduct() ? Field(fSemiUnitCost, 0) : GetQSValue(0);
    if (q0 > Currency() && v0.IsZero())
        AddWarningDescription(11535, 0, GetGroupNo(), GetIdentNo(), {GetName()});
    else if (q0.IsZero() && v0 > Currency())
        AddWarningDescription(11531, 0, GetGroupNo(), GetIdentNo(), {GetName()});
}

void ProdCustomersEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TPlanProductItem *>(Item);
    if (!row)
        Fail("ProdCustomersEvaluate");
    if (!row->GetModified() && !row->GetInUse())
        return;
    FromIndex = std::max(1, FromIndex);
    TKvorObject *project = row->GetProject();
    if (project && project->GetNZPCalculation() && row->GetInUse() && row->GetIsSemiFinishedProduct())
        ForEachLink(row->FProductMasterList.get(), [](TDependentItem *link) {
            auto *consumer = dynamic_cast<TCustomProductItem *>(link->GetMasterItem());
            if (consumer && consumer->GetNZPCalculation())
                link->SetModified(true);
        });
    TPartnerLinksObject *customers = row->Customers();
    row->RunInUpdate([&] {
        for (int t = FromIndex; t <= ToIndex; ++t) {
            if (row->GetIsSemiFinishedProduct())
                row->SemiFinishedProductEvaluate(t);
            const Currency n = KindOf(customers, t, kKindN);
            const Currency s = KindOf(customers, t, kKindS);
            row->SetNValue(t, n);
            row->StoreMatrixValue(t, 0, s);
            Currency c;
            if (customers->GetCount() == 1)
                c = KindOf(customers, t, kKindC);
            else if (n > Currency())
                c = s / n;
            row->StoreMatrixValue(t, 2, c);
            row->SetNDSValue(t, KindOf(customers, t, kKindVAT));
            row->SetKind13Value(t, KindOf(customers, t, kKindKind13));
            row->SetExciseValue(t, row->GetHasExcise() ? KindOf(customers, t, kKindExcise) : Currency());
        }
    });
    customers->SetModified(false);
}

void PlanProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TPlanProductItem *>(Item);
    if (!row)
        Fail("PlanProductEvaluate");
    std::vector<TPlanProductItem *> children;
    for (int i = 0; i < row->GetCount(); ++i) {
        auto *child = dynamic_cast<TPlanProductItem *>(row->GetItems(i));
        if (!child)
            Fail("PlanProductEvaluate");
        children.push_back(child);
    }
    for (TPlanProductItem *child : children)
        if (child->GetModified() || child->GetInUse())
            child->Evaluate(FromIndex, ToIndex);
    const auto sum = [&](int T, int Kind) {
        Currency s;
        for (TPlanProductItem *child : children)
            s += KindOf(child, T, Kind);
        return s;
    };
    row->RunInUpdate([&] {
        if (FromIndex == 0) {
            row->StoreQ(0, sum(0, kKindQ));
            row->StoreMatrixValue(0, TCustomProductItem::kQSField, sum(0, kKindQS));
            row->StoreMatrixValue(0, TPlanProductItem::fNZP, sum(0, 6));
            row->StoreMatrixValue(0, TPlanProductItem::fSemiUnitCost, sum(0, 19));
            FromIndex = 1;
        }
        for (int t = FromIndex; t <= ToIndex; ++t) {
            const Currency s = sum(t, kKindS), n = sum(t, kKindN);
            row->StoreMatrixValue(t, 0, s);
            row->StoreMatrixValue(t, 1, n);
            row->StoreMatrixValue(t, row->GetPNDataIndex(), sum(t, kKindQuantity));
            row->StoreMatrixValue(t, TPlanProductItem::fOwnUse, sum(t, 4));
            row->StoreMatrixValue(t, TPlanProductItem::fSemiUsed, sum(t, 5));
            row->StoreMatrixValue(t, 2, n > Currency() ? s / n : Currency());
            row->StoreMatrixValue(t, TPlanProductItem::fNDS, sum(t, kKindVAT));
            row->StoreMatrixValue(t, TPlanProductItem::fExcise, sum(t, kKindExcise));
            row->StoreMatrixValue(t, TPlanProductItem::fKind13, sum(t, kKindKind13));
        }
        if (!children.empty())
            row->RecalcProductRest(FromIndex, ToIndex);
    });
}

void TotalProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TCustomProductItem *>(Item);
    if (!row)
        Fail("TotalProductEvaluate");
    std::vector<TCustomProductItem *> children;
    for (int i = 0; i < row->GetCount(); ++i) {
        auto *child = dynamic_cast<TCustomProductItem *>(row->GetItems(i));
        if (!child)
            Fail("ProductEvaluate");
        children.push_back(child);
    }
    const bool all = row->GetInUse();
    for (TCustomProductItem *child : children)
        if (all || child->GetModified())
            child->Evaluate(FromIndex, ToIndex);
    const auto sum = [&](int T, int Kind) {
        Currency s;
        for (TCustomProductItem *child : children)
            s += KindOf(child, T, Kind);
        return s;
    };
    row->RunInUpdate([&] {
        if (FromIndex == 0) {
            row->SetQValue(0, Currency());
            row->SetData(sum(0, kKindQS), 0, kKindQS);
            row->SetData(sum(0, 6), 0, 6);
            row->SetData(sum(0, 19), 0, 19);
            FromIndex = 1;
        }
        for (int t = FromIndex; t <= ToIndex; ++t) {
            row->StoreMatrixValue(t, 0, sum(t, kKindS));
            for (int f : {1, 2, 3, 4, 7})
                row->StoreMatrixValue(t, f, Currency());
            row->SetNDSValue(t, sum(t, kKindVAT));
            row->SetExciseValue(t, sum(t, kKindExcise));
            row->SetKind13Value(t, sum(t, kKindKind13));
        }
    });
}

// ---- costing: direct costs ----------------------------------------------------------------------------

void TPlanProductItem::CalcDirectCostProduct(int I)
{
    constexpr const char *kPlace = "TPlanProductItem.CalcDirectCostProduct";
    if (!IsLeaf()) {
        ForEachProduct([&](TCustomProductItem *child) { child->CalcDirectCostProduct(I); });
        return;
    }
    // Unit costs of this period and later are recomputed by this pass; the
    // opening stock's unit cost is valued from the first period's costs.
    const int stale = I == 1 ? 0 : I;
    for (size_t t = size_t(stale); t < FCostOneMemo.size(); ++t)
        FCostOneMemo[t].clear();
    SetPSValue(I, Currency());
    SetRSValue(I, 0.0);
    SetRateData(152, I, 0.0);
    SetRateData(151, I, 0.0);
    for (int kind : {156, 157, 166, 167, 178, 169, 179, 155, 171, 180, 183, 184, 163, 161, 162, 182})
        SetCostData(kind, I, Currency());
    if (!FSlaveList)
        Fail(kPlace);
    Currency insurance;
    // Every plain norm link asks this product for its quantity: asked once here.
    const double produced = KindOf(this, I, kKindQuantity).ToDouble();
    ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
        const double v = TProductSlaveItem::ValueWithQuantity(link, this, I, kKindSAlias33, produced);
        if (!(v > 0))
            return;
        const Currency cost = FromPlain(v);
        AddToCost(156, I, cost);
        TKvorItem *row = link->OwnerItem();
        if (!row)
            return;
        if (row->FlagSet(kMaterialRowFlag)) {
            AddToCost(167, I, cost);
        } else if (row->FlagSet(kWageRowFlag) && row->GetGroupNo() == kDirectGroup) {
            AddToCost(169, I, cost);
            // The insurance share of this wage; a wage row without a base charges none.
            const double base = KindOf(row, I, kKindSAlias33).ToDouble();
            if (base != 0)
                insurance += FromPlain(v / base * KindOf(row, I, 56).ToDouble());
        }
    });
    SetCostData(163, I, GetCostData(156, I));
    SetCostData(161, I, GetCostData(167, I));
    SetCostData(162, I, GetCostData(169, I));
    if (!insurance.IsZero()) {
        SetCostData(155, I, insurance);
        AddToCost(156, I, insurance);
    }
    SetCostData(184, I, GetCostData(155, I));
    SetCostData(183, I, GetCostData(184, I));
    const bool wip = GetNZPCalculation();
    if (wip) {
        SetCostData(177, I, GetCostData(156, I));
        SetCostData(178, I, GetCostData(167, I));
        SetCostData(179, I, GetCostData(169, I));
        SetCostData(180, I, GetCostData(155, I));
    }
    ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
        TPlanProductItem *semi = LinkOwnerProduct(link, kPlace);
        const double q = link->GetValue(I, kKindNAlias34);
        const Currency u = semi->GetCostData(173, I);
        if (!(q > 0) || !(u > Currency()))
            return;
        const TNZPMethod m = semi->FNZPMethod;
        Currency r = u * q;
        AddToCost(156, I, r);
        if (m != nzpFULLCOST)
            AddToCost(163, I, r);
        r = semi->GetCostData(174, I) * q;
        AddToCost(167, I, r);
        if (m != nzpFULLCOST)
            AddToCost(161, I, r);
        if (m != nzpMATRES) {
            r = semi->GetCostData(175, I) * q;
            AddToCost(169, I, r);
            if (m != nzpFULLCOST)
                AddToCost(162, I, r);
            AddToCost(184, I, semi->GetCostData(176, I) * q);
        }
    });
    if (!wip)
        SetCostData(166, I, GetCostData(156, I));
    else if (GetIsSemiFinishedProduct())
        NZPDirectStep(I);
    if (GetIsSemiFinishedProduct())
        StockUnitCosts(I);
}

// ---- costing: full cost ------------------------------------------------------------------------------

Currency TPlanProductItem::TaxGrossUp(TKvorItem *Tax, int T, Currency Base)
{
    const qint64 rate = KindOf(Tax, T, kKindTaxRate).Raw();
    Currency base = Base, tax;
    if (rate < 10000) {
        base = FromPlain(Base.ToDouble() / double(10000 - rate) * 10000.0);
        tax = Currency::FromRaw(RoundHalfEvenToInt64((long double)base.Raw() * rate / 10000.0L));
    }
    Tax->RunInUpdate([&] {
        Tax->SetData(base, T, 1);
        Tax->SetData(tax, T, 0);
    });
    return tax;
}

void TPlanProductItem::CalcCostProduct(int I)
{
    constexpr const char *kPlace = "TPlanProductItem.CalcCostProduct";
    if (!IsLeaf()) {
        Currency ps, nzp;
        for (int i = 0; i < GetCount(); ++i) {
            auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i));
            if (!child)
                Fail(kPlace);
            if (child->GetIsSemiFinishedProduct())
                continue;
            child->CalcCostProduct(I);
            ps += child->GetPSValue(I);
            nzp += child->GetNZPValue(I);
        }
        // Products that supply one another round in a circle have no cost.
        if (CanCalcTotalCost()) {
            SetPSValue(I, ps);
            SetNZPValue(I, nzp);
        }
        return;
    }
    Currency F;
    const bool wip = GetNZPCalculation();
    if (!SemiValuedDirect()) {
        Currency L;
        const bool mineral = FOptions.Contains(pioMineral);
        const bool taxBase = FOptions.Contains(pioProductTaxBase);
        if (GetIndirectCostByProduct() == icpSomeProducts) {
            TKvorItem *tax = nullptr;
            if (mineral && !taxBase && GetSValue(I).IsZero() && FNDPIItem) {
                tax = FNDPIItem;
                tax->SetData(Currency(), I, 0);
            }
            L = AskRowInfo(RequireExpenseRow(kIndirectSharesGroup, 0, "TProductItem.CalcCostProduct"),
                           kInfoIndirectForProduct, this, I);
            if (tax)
                L += TaxGrossUp(tax, I, GetCostData(156, I) + L);
        } else {
            const double v = GetRateData(152, I);
            TKvorItem *direct = RequireExpenseRow(kDirectGroup, 0, kPlace);
            for (int i = 0; i < direct->GetCount(); ++i) {
                auto *row = dynamic_cast<TKvorItem *>(direct->GetItems(i));
                if (!row)
                    continue;
                Currency s;
                if (row->FlagSet(kMaterialRowFlag))
                    s = KindOf(row, I, 157);
                else if (auto *expense = dynamic_cast<TCustomExpensesItem *>(row); expense && expense->GetIsIndirectCost())
                    s = row->GetSValue(I);
                if (s > Currency())
                    L += s * v;
            }
            TKvorItem *rest = RequireExpenseRow(kIndirectGroup, 0, kPlace);
            Currency s = KindOf(rest, I, kKindSAlias33);
            if (TKvorItem *taxes = ExpenseRow(kIndirectGroup, 41); taxes && taxes->GetCount() > 0)
                s -= taxes->GetSValue(I);
            if (TKvorItem *deliveries = ExpenseRow(kIndirectGroup, 44); deliveries && !deliveries->GetDeleted())
                s -= deliveries->GetSValue(I);
            Currency H = s * v;
            if (mineral)
                if (TKvorItem *delivery = ExpenseRow(kIndirectSharesGroup, GetIdentNo()))
                    H += delivery->GetSValue(I);
            L += H;
            if ((mineral || FOptions.Contains(pioOil)) && FNDPIItem) {
                if (!mineral || taxBase || !GetSValue(I).IsZero())
                    L += FNDPIItem->GetSValue(I);
                else
                    L += TaxGrossUp(FNDPIItem, I, GetCostData(156, I) + L);
            }
        }
        SetCostData(157, I, L);
        F = L;
        if (ConsumesSemiProducts()) {
            Currency a, d, o;
            ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
                TPlanProductItem *semi = LinkOwnerProduct(link, kPlace);
                const double q = link->GetValue(I, kKindNAlias34);
                const Currency w = KindOf(semi, I, 19);
                if (q == 0 || w.IsZero())
                    return;
                const Currency x = w * q;
                o += x;
                if (!semi->SemiValuedDirect() && semi->FNZPMethod != nzpMATRES && semi->FNZPMethod != nzpDIRECT) {
                    a += x;
                    d += semi->GetCostData(173, I) * q;
                }
            });
            SetCostData(157, I, GetCostData(157, I) + a - d);
            if (wip)
                SetCostData(182, I, o);
        }
    } else if (!wip) {
        SetPSValue(I, GetCostData(156, I));
        SetRateData(164, I, 0.0);
        return;
    }
    if (wip) {
        if (!GetIsSemiFinishedProduct())
            NZPDirectStep(I);
        SetPSValue(I, NZPIndirectStep(I, F));
    } else {
        SetPSValue(I, GetCostData(166, I) + GetCostData(157, I));
        SetRateData(164, I, 1.0);
    }
    if (!GetIsSemiFinishedProduct())
        StockUnitCosts(I);
}

void TPlanProductItem::CalcIndirectRate(TIndirectCostsMetod AMetod, int I)
{
    if (GetIsSemiFinishedProduct() && FNZPMethod != nzpFULLCOST) {
        if (TIndirectCostsRecord *r = Record(AMetod, I)) {
            r->Tag = 0;
            r->Rate = -1.0;
            r->Base = Currency::FromRaw(-1);
        }
        return;
    }
    TProductItem::CalcIndirectRate(AMetod, I);
}

void TPlanProductItem::GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value)
{
    TIndirectCostsRecord *r = Record(AMetod, I);
    if (GetIsSemiFinishedProduct() || (r && r->Tag == quint8(AMetod) && r->Base >= Currency())) {
        Value = r ? r->Base : Currency();
        return;
    }
    switch (AMetod) {
    case icmMATRES: case icmSALARY: case icmALLDIRECT: {
        double sum = 0;
        ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            TKvorItem *row = link->OwnerItem();
            if (AMetod == icmMATRES && !(row && row->FlagSet(kMaterialRowFlag)))
                return;
            if (AMetod == icmSALARY && !(row && row->FlagSet(kWageRowFlag)))
                return;
            sum += link->GetValue(I, 130);
        });
        Value = FromPlain(sum);
        break;
    }
    case icmGAIN: case icmPRICE: Value = GetSValue(I); break;
    case icmCOUNT: Value = GetPNValue(I); break;
    default: Value = Currency(); break;
    }
    if (r)
        r->Base = Value;
}

// ---- costing: work in progress ----------------------------------------------------------------------

void TPlanProductItem::CalcFirstNZP()
{
    ClearErrorsIn(0, 0);
    if (GetInUse())
        SetRateData(164, 0, 0.0);
    for (int kind : {177, 182, 178, 179, 180})
        SetCostData(kind, 0, Currency());
    const Currency n0 = Field(fNZP, 0);
    FNoDistrNZP = Currency();
    if (n0.IsZero()) {
        SetCostData(181, 0, Currency());
        SetRateData(164, 0, 0.0);
        return;
    }
    Currency base;
    if (FNZPMethod == nzpMATRES)
        base = GetCostData(167, 1);
    else if (FNZPMethod == nzpDIRECT || GetIsSemiFinishedProduct())
        base = GetCostData(156, 1);
    else
        base = GetCostData(156, 1) + GetCostData(157, 1);
    const auto counts = [&](TDependentItem *link) {
        TKvorItem *row = link->OwnerItem();
        return row && (FNZPMethod != nzpMATRES || row->EcoFlagSet(efMATRES));
    };
    Currency mat, wage, ins, other, given;
    ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
        if (!counts(link))
            return;
        const double a = link->GetValue(0, link->GetIsNormByCost() ? 133 : 132);
        if (a < 0)
            return;
        const Currency A = FromPlain(link->GetValue(0, 133));
        Currency X = FromPlain(link->GetValue(1, kKindSAlias33));
        TKvorItem *row = link->OwnerItem();
        if (row->EcoFlagSet(efMATRES)) {
            mat += A;
        } else if (row->EcoFlagSet(efSALARY)) {
            const Currency rate = KindOf(row, 1, 55);
            wage += A;
            ins += A * rate;
            X = X * (1.0 + rate.ToDouble());
        } else {
            other += A;
        }
        given += X;
    });
    other += mat + wage + ins;
    ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
        if (link->GetValue(0, 132) >= 0) {
            other += FromPlain(link->GetValue(0, 133));
            given += FromPlain(link->GetValue(1, kKindSAlias33));
        }
    });
    Currency rest = n0 - other;
    if (rest < Currency()) {
        if (rest < Currency::FromInt(-1))
            AddErrorDescription(11565, 0, GetGroupNo(), GetIdentNo(), {GetName()});
        rest = Currency();
    }
    double ratio = 0;
    if (base > Currency()) {
        base -= given;
        if (base > Currency() && rest > Currency())
            ratio = rest.ToDouble() / base.ToDouble();
    }
    const bool redistribute = GetInUse() || GetRateData(164, 0) != ratio;
    if (redistribute)
        SetRateData(164, 0, ratio);
    Currency mat2, wage2, ins2, other2;
    ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
        if (!counts(link))
            return;
        if (redistribute && link->GetValue(0, link->GetIsNormByCost() ? 133 : 132) < 0)
            link->CalcCurrentCost(1);
        const Currency A = FromPlain(link->GetValue(0, 186));
        if (A.IsZero())
            return;
        TKvorItem *row = link->OwnerItem();
        if (row->EcoFlagSet(efMATRES)) {
            mat2 += A;
        } else if (row->EcoFlagSet(efSALARY)) {
            wage2 += A;
            ins2 += A * KindOf(row, 1, 55);
        } else {
            other2 += A;
        }
    });
    Currency total = other2 + mat2 + wage2 + ins2;
    SetCostData(178, 0, mat2);
    SetCostData(179, 0, wage2);
    SetCostData(180, 0, ins2);
    if (ConsumesSemiProducts()) {
        Currency semi;
        ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
            if (redistribute && link->GetValue(0, 132) < 0)
                link->CalcCurrentCost(1);
            semi += FromPlain(link->GetValue(0, 186));
        });
        total += semi;
        SetCostData(182, 0, semi);
    }
    SetCostData(177, 0, total - GetCostData(182, 0));
    Currency ind = n0 - total;
    if (ind < Currency() || FNZPMethod != nzpFULLCOST)
        ind = Currency();
    if (ind > Currency() && ratio == 0) {
        AddWarningDescription(11595, 0, GetGroupNo(), GetIdentNo(), {GetName()});
        FNoDistrNZP = ind;
        ind = Currency();
    }
    SetCostData(181, 0, ind);
}

void TPlanProductItem::NZPDirectStep(int T)
{
    constexpr const char *kPlace = "TPlanProductItem.CalcCostProduct";
    if (T == 1)
        CalcFirstNZP();
    const Currency P = GetPNValue(T);
    Currency W = GetCostData(177, T - 1) + GetCostData(177, T);
    for (int kind : {178, 179, 180})
        AddToCost(kind, T, GetCostData(kind, T - 1));
    Currency out, matOut, wageOut, insOut;
    if (P > Currency()) {
        const bool semiProduct = GetIsSemiFinishedProduct();
        ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            const double x = link->GetValue(T, kKindSAlias14);
            if (semiProduct ? x == 0 : !(x > 0))
                return;
            const Currency v = FromPlain(x);
            out += v;
            TKvorItem *row = link->OwnerItem();
            if (row && row->FlagSet(kMaterialRowFlag))
                matOut += v;
            else if (row && row->FlagSet(kWageRowFlag) && (semiProduct || row->GetGroupNo() == kDirectGroup))
                wageOut += v;
        });
        const Currency wagesHeld = GetCostData(179, T);
        if (wageOut > Currency() && wagesHeld > Currency())
            insOut = GetCostData(180, T) * (wageOut.ToDouble() / wagesHeld.ToDouble());
        out += insOut;
        SetCostData(155, T, insOut);
        SetCostData(178, T, std::max(GetCostData(178, T) - matOut, Currency()));
        SetCostData(179, T, std::max(GetCostData(179, T) - wageOut, Currency()));
        SetCostData(180, T, std::max(GetCostData(180, T) - insOut, Currency()));
        W = std::max(W - out, Currency());
        if (ConsumesSemiProducts()) {
            ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
                LinkOwnerProduct(link, kPlace);
                const double q = link->GetValue(T, kKindQuantity);
                if (semiProduct ? !(q > 0) : q == 0)
                    return;
                out += FromPlain(link->GetValue(T, 166));
                matOut += FromPlain(link->GetValue(T, 167));
                wageOut += FromPlain(link->GetValue(T, 169));
                insOut += FromPlain(link->GetValue(T, 155));
            });
            SetCostData(184, T, insOut);
        }
    }
    SetCostData(167, T, matOut);
    SetCostData(169, T, wageOut);
    SetCostData(166, T, out);
    SetCostData(177, T, W);
}

Currency TPlanProductItem::NZPIndirectStep(int T, Currency F)
{
    constexpr const char *kPlace = "TPlanProductItem.CalcCostProduct";
    double K = 1.0;
    if (FNZPMethod == nzpFULLCOST) {
        Currency held = GetCostData(181, T - 1) + F;
        if (GetPNValue(T) > Currency()) {
            const double c = EcoFlagSet(efNZP) && EcoFlagSet(efNZPBYPERCENT) ? Field(fNZPPercent, T).ToDouble() : -100.0;
            if (c < 0 || c > 100) {
                const Currency m = GetCostData(167, T), all = GetCostData(178, T) + m;
                K = m > Currency() && all > Currency() ? m.ToDouble() / all.ToDouble() : 1.0;
            } else {
                K = 1 - c / 100;
            }
            F = held * K;
        } else {
            // Nothing made: the period's indirect costs still reach its cost
            // of production while the held part stays as it was.
            K = 0;
        }
        SetCostData(181, T, held - F);
    } else {
        SetCostData(181, T, Currency());
    }
    SetRateData(164, T, K);
    if (ConsumesSemiProducts()) {
        double sum = 0, full = 0;
        Currency direct;
        ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
            TPlanProductItem *semi = LinkOwnerProduct(link, kPlace);
            if (link->GetValue(T, kKindQuantity) == 0)
                return;
            const double x = link->GetValue(T, kKindSAlias14);
            sum += x;
            if (semi->FNZPMethod != nzpMATRES && semi->FNZPMethod != nzpDIRECT) {
                full += x;
                direct += FromPlain(link->GetValue(T, 166));
            }
        });
        F = F + FromPlain(full) - direct;
        SetCostData(182, T, GetCostData(182, T) + GetCostData(182, T - 1) - FromPlain(sum));
    }
    return GetCostData(166, T) + F;
}

// ---- costing: stock and cost of sales ---------------------------------------------------------------

void TPlanProductItem::StockUnitCosts(int T)
{
    if (T == 1)
        OpeningStockStructure();
    const Currency q = GetQValue(T - 1);
    const Currency sum = q + GetPNValue(T);
    const bool passedOn = Field(fSemiUsed, T) > Currency();
    const auto average = [&](int UnitKind, int SemiKind, Currency A) {
        const Currency unit = sum > Currency() ? (q * GetCostData(UnitKind, T - 1) + A) / sum : Currency();
        SetCostData(UnitKind, T, unit);
        SetCostData(SemiKind, T, passedOn ? unit : Currency());
    };
    average(158, 173, GetCostData(166, T));
    if (GetIsSemiFinishedProduct() && FNZPMethod == nzpMATRES) {
        SetCostData(168, T, GetCostData(158, T));
        SetCostData(174, T, GetCostData(173, T));
        for (int kind : {170, 175, 172, 176})
            SetCostData(kind, T, Currency());
        return;
    }
    average(168, 174, GetCostData(167, T));
    average(170, 175, GetCostData(169, T));
    average(172, 176, GetCostData(184, T));
}

void TPlanProductItem::OpeningStockStructure()
{
    for (int kind : {158, 168, 170, 172})
        SetCostData(kind, 0, Currency());
    SetRateData(152, 0, 0.0);
    const Currency q0 = GetQValue(0);
    const Currency v0 = GetIsSemiFinishedProduct() ? Field(fSemiUnitCost, 0) : GetQSValue(0);
    if (!FSlaveList)
        Fail("TPlanProductItem.CalcSumCostRealize");
    if (!(q0 > Currency() && v0 > Currency())) {
        SetRSValue(0, 0.0);
        ForEachLink(FSlaveList.get(), [](TDependentItem *link) {
            link->SetValue(0.0, 0, 131);
            link->SetValue(0.0, 0, 130);
        });
        return;
    }
    const double M = v0.ToDouble() / q0.ToDouble();
    SetRSValue(0, M);
    const Currency pn1 = GetPNValue(1);
    if (pn1 > Currency()) {
        Currency C = GetPSValue(1);
        const Currency D = GetCostData(166, 1);
        if (SemiValuedDirect() || C.IsZero())
            C = D;
        const Currency u1 = C / pn1;
        double B = C.IsZero() ? 0.0 : M / C.ToDouble();
        SetRateData(152, 0, B);
        SetCostData(158, 0, D * B);
        SetCostData(168, 0, GetCostData(167, 1) * B);
        SetCostData(170, 0, GetCostData(169, 1) * B);
        SetCostData(172, 0, GetCostData(184, 1) * B);
        B = u1 > Currency() ? M / u1.ToDouble() : 0.0;
        ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
            const double n = link->GetValue(1, kKindNormByNat);
            link->SetValue(n, 0, 131);
            if (n == 0)
                return;
            link->SetValue(link->GetValue(1, 173) * B, 0, 173);
            for (int kind : {174, 175, 176}) {
                const double v = link->GetValue(1, kind);
                link->SetValue(v > 0 ? v * B : 0.0, 0, kind);
            }
        });
        ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            const bool byNat = !link->GetIsNormByCost();
            if (byNat)
                link->SetValue(link->GetValue(1, kKindNormByNat), 0, 131);
            if (!(byNat && link->GetValue(1, kKindNormByNat) == 0))
                link->SetValue(B * link->GetValue(1, kKindNormPerUnit), 0, 130);
        });
        return;
    }
    // Nothing made in the first period: the structure follows the norms.
    double total = 0, material = 0, wage = 0, insurance = 0;
    ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
        TKvorItem *row = link->OwnerItem();
        double h = link->GetValue(1, kKindNormPerUnit);
        if (!link->GetIsNormByCost()) {
            const double n = link->GetValue(1, kKindNormByNat);
            link->SetValue(n, 0, 131);
            h = n != 0 ? n * KindOf(row, 0, kKindCRounded).ToDouble() : h;
        }
        link->SetValue(h, 0, 130);
        if (h == 0)
            return;
        total += h;
        if (row && row->FlagSet(kMaterialRowFlag)) {
            material += h;
        } else if (row && row->FlagSet(kWageRowFlag)) {
            wage += h;
            insurance += FromPlain(h * KindOf(row, 1, 55).ToDouble()).ToDouble();
        }
    });
    total += insurance;
    if (total > M) {
        const double h = M / total;
        ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            if (const double v = link->GetValue(0, 130); v != 0)
                link->SetValue(v * h, 0, 130);
        });
        material *= h;
        wage *= h;
        insurance *= h;
        total = M;
    } else if (total < M) {
        qint64 base = 0;
        if (TKvorObject *expenses = SearchObject(kPlanExpensesFamily, 0, 0))
            expenses->GetInfo(&base, 253, 1, 33);
        if (base > 0)
            SetRateData(152, 0, (M - total) / Currency::FromRaw(base).ToDouble());
    }
    SetCostData(158, 0, FromPlain(total));
    SetCostData(168, 0, FromPlain(material));
    SetCostData(170, 0, FromPlain(wage));
    SetCostData(172, 0, FromPlain(insurance));
}

Currency TPlanProductItem::CalcSumCostRealize(int T)
{
    if (T <= 0 || T > GetRange())
        return Currency();
    if (!IsLeaf()) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->CalcSumCostRealize(T);
        if (const Currency n = GetNValue(T); n > Currency())
            SetRSValue(T, sum.ToDouble() / n.ToDouble());
        return sum;
    }
    Currency cost;
    RunInUpdate([&] {
        if (T == 1)
            OpeningStockStructure();
        Currency q0 = GetQValue(T - 1), v0;
        if (q0 < Currency())
            q0 = Currency();
        else
            v0 = GetIsSemiFinishedProduct() && T == 1 ? Field(fSemiUnitCost, 0) : GetQSValue(T - 1);
        double pool = (GetPSValue(T) + v0).ToDouble();
        const Currency qty = q0 + GetPNValue(T);
        double u = qty > Currency() ? pool / qty.ToDouble() : 0.0;
        if (!(u > 0))
            u = 0;
        const Currency semiUnit = GetIsSemiFinishedProduct() ? FromPlain(u) : Currency();
        StoreMatrixValue(T, fSemiUnitCost, semiUnit);
        if (semiUnit > Currency())
            pool -= u * Field(fSemiUsed, T).ToDouble();
        if (const Currency unit = FromPlain(u); unit != GetCostData(165, T)) {
            SetCostData(165, T, unit);
            if (FOwnMaterialItem)
                FOwnMaterialItem->SetData(unit, T, 42);
        }
        if (u > 0 && GetOwnProductMode() == opmASMATERIAL)
            pool -= u * Field(fOwnUse, T).ToDouble();
        if (GetNValue(T) > Currency() && u > 0) {
            cost = FromPlain(u * GetNValue(T).ToDouble());
        } else if (GetSValue(T) > Currency()) {
            cost = GetPSValue(T);
            u = 0;
        }
        TProductItem::SetQSValue(T, FromPlain(pool) - cost);
        SetRSValue(T, u);
        ForEachLink(FSlaveList.get(), [&](TDependentItem *link) { link->CalcRealizeData(T); });
    });
    return cost;
}

double TPlanProductItem::GetProductCostOne(TKvorItem *J, int T)
{
    if (!J || T < 0 || T > GetRange())
        return 0.0;
    if (GetIsSemiFinishedProduct() &&
        ((FNZPMethod != nzpFULLCOST && J->GetGroupNo() == kIndirectGroup) ||
         (FNZPMethod == nzpMATRES && !J->EcoFlagSet(efMATRES)) || J->EcoFlagSet(efONREALISATION)))
        return 0.0;
    if (FCostOneMemo.size() <= size_t(T))
        FCostOneMemo.resize(size_t(GetRange()) + 1);
    {
        TCostOneMemo &memo = FCostOneMemo[size_t(T)];
        if (auto it = FindCostOne(memo, J); it != memo.end() && it->first == J)
            return it->second;
    }
    double result = 0;
    if (T == 0) {
        const double f = GetRateData(152, 0);
        if (!GetQValue(0).IsZero() && GetRSValue(0) != 0 && f != 0) {
            double q1 = 0;
            if (GetPNValue(1) > Currency()) {
                q1 = CostFromRow272(J, 1).ToDouble();
            } else if (J->GetInTotal() != meINTOTAL) {
                if (J->GetIdentNo() == kPayrollChargesIdent)
                    q1 = GetCostData(172, 0).ToDouble();
                else
                    for (TDependentItem *link : NormLinksOf(FSlaveList.get(), J))
                        if (q1 == 0)
                            q1 = link->GetValue(0, 130);
            } else {
                q1 = KindOf(J, 1, kKindSAlias33).ToDouble();
            }
            result = f * q1;
        }
    } else {
        double q = CostFromRow272(J, T).ToDouble();
        double p = GetPNValue(T).ToDouble();
        const double held = GetQValue(T - 1).ToDouble();
        bool done = false;
        if (held > 0) {
            const double prev = GetProductCostOne(J, T - 1);
            if (p == 0) {
                result = prev;
                done = true;
            } else {
                q += FromPlain(prev * held).ToDouble();
                p += held;
            }
        }
        if (!done && p > 0)
            result = q / p;
    }
    // The rows asked for on the way may have taken places in this period.
    TCostOneMemo &memo = FCostOneMemo[size_t(T)];
    if (auto it = FindCostOne(memo, J); it != memo.end() && it->first == J)
        it->second = result;
    else
        memo.insert(it, {J, result});
    return result;
}

TPlanProductItem::TCostOneMemo::iterator TPlanProductItem::FindCostOne(TCostOneMemo &Memo, TKvorItem *J)
{
    return std::lower_bound(Memo.begin(), Memo.end(), J, [](const std::pair<TKvorItem *, double> &Entry, TKvorItem *Key) {
        return std::less<TKvorItem *>()(Entry.first, Key);
    });
}

double TPlanProductItem::GetSemiProductCostOne(TKvorItem *J, int T)
{
    if (!GetIsSemiFinishedProduct() || !J)
        return 0.0;
    if (!(FNZPMethod == nzpFULLCOST || J->GetInTotal() > meFOREACH))
        return 0.0;
    if ((FNZPMethod == nzpMATRES && !J->EcoFlagSet(efMATRES)) || J->EcoFlagSet(efONREALISATION))
        return 0.0;
    return GetProductCostOne(J, T);
}

void TPlanProductItem::CalcRealizeCost(TKvorItem *AItem, int T, Currency &AData)
{
    if (!AItem)
        Fail("TPlanProductItem.CalcRealizeCost");
    AData = Currency();
    const bool stockRow = AItem->GetGroupNo() == kIndirectGroup && AItem->GetIdentNo() == 0;
    const Currency n = GetNValue(T);
    if (!IsLeaf()) {
        TCustomProductItem::CalcRealizeCost(AItem, T, AData);
        if (stockRow) {
            Currency r, v;
            ForEachProduct([&](TCustomProductItem *child) {
                r += KindOf(child, T, kKindShareTotal);
                v += KindOf(child, T, kKindCostOfSales);
            });
            const bool sold = n > Currency();
            if (T >= 0 && T <= GetRange()) {
                SetCostData(154, T, sold ? r / n : Currency());
                SetRSValue(T, sold ? v.ToDouble() / n.ToDouble() : 0.0);
            }
        }
        return;
    }
    if (AItem->EcoFlagSet(efONREALISATION)) {
        if (ConsumesSemiProducts() || AItem->GetCount() > 0)
            return;
        const Currency x = AItem->GetSValue(T);
        if (x.IsZero())
            return;
        auto *expense = dynamic_cast<TCustomExpensesItem *>(AItem);
        Currency base;
        if (expense)
            GetAllocationBase(expense->GetCostSharing(), T, base);
        const Currency total = KindOf(AItem, T, 47);
        if (base > Currency() && total > Currency())
            AData = x * (base.ToDouble() / total.ToDouble());
        return;
    }
    if (n > Currency()) {
        double unit = GetProductCostOne(AItem, T);
        AData = FromPlain(n.ToDouble() * unit);
        if (stockRow && T >= 1 && T <= GetRange()) {
            const Currency extra0 = AItem->GetSValue(T) - KindOf(AItem, T, kKindSAlias33);
            if (extra0 > Currency::FromRaw(1) && !ConsumesSemiProducts()) {
                Currency extra;
                const std::function<void(TKvorItem *)> walk = [&](TKvorItem *Row) {
                    for (int i = 0; i < Row->GetCount(); ++i) {
                        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
                        if (!child)
                            continue;
                        if (child->GetCount() > 0 && child->GetGroupNo() == kIndirectGroup) {
                            walk(child);
                        } else if (child->GetCount() == 0 && child->EcoFlagSet(efONREALISATION)) {
                            Currency part;
                            CalcRealizeCost(child, T, part);
                            extra += part;
                        }
                    }
                };
                walk(AItem);
                unit = (unit * 10000 + extra.ToDouble()) / 10000;
                SetRSValue(T, FromPlain(GetRSValue(T) + extra.ToDouble() / 10000).ToDouble());
            }
            SetCostData(160, T, FromPlain(unit));
            SetCostData(154, T, FromPlain(GetRSValue(T) - unit));
        }
        return;
    }
    if (GetSValue(T) > Currency())
        AData = CostFromRow272(AItem, T);
}

// ---- information by expense article --------------------------------------------------------------------

Currency TPlanProductItem::ReleasedIndirect(TKvorItem *J, int T)
{
    if (!IsLeaf()) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->ReleasedIndirect(J, T);
        return sum;
    }
    if (J->EcoFlagSet(efONREALISATION) || J->GetInTotal() != meINTOTAL || !(GetPNValue(T) > Currency()))
        return Currency();
    if (J->GetGroupNo() == 1)
        return (FOptions.Contains(pioMineral) || FOptions.Contains(pioOil)) && J->GetIdentNo() == GetIdentNo()
                   ? J->GetSValue(T)
                   : Currency();
    double q = 0;
    for (int p = 1; p <= T; ++p) {
        const double x = AskRowInfo(J, kInfoIndirectForProduct, this, p).ToDouble();
        if (x != 0) {
            q += x;
            if (p == 1 && FNZPMethod == nzpFULLCOST && Field(fNZP, 0) > Currency())
                q += FromPlain(x * GetRateData(164, 0)).ToDouble();
        }
        if (q == 0)
            continue;
        if (p < T)
            q = FromPlain((1 - GetRateData(164, p)) * q).ToDouble();
        else
            return FromPlain(GetRateData(164, T) * q);
    }
    return Currency();
}

Currency TPlanProductItem::HeldIndirect(TKvorItem *J, int T)
{
    if (!GetNZPCalculation() || FNZPMethod != nzpFULLCOST)
        return Currency();
    if (!IsLeaf()) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->HeldIndirect(J, T);
        return sum;
    }
    if (J->EcoFlagSet(efONREALISATION) || J->GetInTotal() != meINTOTAL || J->GetGroupNo() == 1)
        return Currency();
    double v = 0;
    const double first = AskRowInfo(J, kInfoIndirectForProduct, this, 1).ToDouble();
    if (!Field(fNZP, 0).IsZero() && first > 0)
        v = first * GetRateData(164, 0);
    for (int p = 1; p <= T; ++p)
        v = (v + AskRowInfo(J, kInfoIndirectForProduct, this, p).ToDouble()) * (1 - GetRateData(164, p));
    return FromPlain(v);
}

Currency TPlanProductItem::CostFromRow260(TKvorItem *J, int T)
{
    if (!J || T < 0 || T > GetRange())
        return Currency();
    if (!IsLeaf()) {
        if (!CanCalcTotalCost())
            return Currency();
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->CostFromRow260(J, T);
        return sum;
    }
    if (J->GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < J->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(J->GetItems(i)); child && !child->EcoFlagSet(efONREALISATION))
                sum += CostFromRow260(child, T);
        return sum;
    }
    if (GetNZPCalculation()) {
        if (J->GetInTotal() == meINTOTAL)
            return ReleasedIndirect(J, T);
        if (J->GetIdentNo() == kPayrollChargesIdent)
            return GetCostData(155, T);
        Currency sum;
        for (TDependentItem *link : NormLinksOf(FSlaveList.get(), J))
            if (sum.IsZero())
                sum = FromPlain(link->GetValue(T, kKindSAlias14));
        return sum;
    }
    if (J->GetIdentNo() == kPayrollChargesIdent && GetInTotal() != meINTOTAL && ConsumesSemiProducts())
        return GetCostData(155, T);
    return CostFromExpenseRow(J, T);
}

Currency TPlanProductItem::CostFromRow272(TKvorItem *J, int T)
{
    if (!J)
        return Currency();
    if (!ConsumesSemiProducts() && IsLeaf())
        return CostFromRow260(J, T);
    if (!IsLeaf()) {
        if (!CanCalcTotalCost())
            return Currency();
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)); child && !child->GetIsSemiFinishedProduct())
                sum += child->CostFromRow272(J, T);
        return sum;
    }
    if (J->GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < J->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(J->GetItems(i)); child && !child->EcoFlagSet(efONREALISATION))
                sum += CostFromRow272(child, T);
        return sum;
    }
    if (J->GetInTotal() != meINTOTAL && J->GetIdentNo() == kPayrollChargesIdent)
        return GetCostData(184, T);
    if (J->GetInTotal() == meINTOTAL) {
        Currency sum = CostFromRow260(J, T);
        if (!J->EcoFlagSet(efONREALISATION))
            ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
                auto *semi = dynamic_cast<TPlanProductItem *>(link->OwnerItem());
                if (semi && semi->FNZPMethod == nzpFULLCOST)
                    sum += FromPlain(AskRowDouble(link, kInfoIndirectForProduct, J, T));
            });
        return sum;
    }
    Currency sum;
    for (TDependentItem *link : NormLinksOf(FSlaveList.get(), J))
        if (sum.IsZero())
            sum = FromPlain(link->GetValue(T, kKindSAlias14));
    ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
        sum += FromPlain(AskRowDouble(link, 166, J, T));
    });
    return sum;
}

Currency TPlanProductItem::NZPFromRow(TKvorItem *J, int T, bool Closing)
{
    if (!J || T < 0 || T > GetRange())
        return Currency();
    if (!IsLeaf()) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->NZPFromRow(J, T, Closing);
        return sum;
    }
    if (J->GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < J->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(J->GetItems(i)); child && !child->EcoFlagSet(efONREALISATION))
                sum += NZPFromRow(child, T, Closing);
        return sum;
    }
    if (!GetNZPCalculation())
        return Closing ? Currency() : CostFromRow260(J, T);
    const bool inTotal = J->GetInTotal() == meINTOTAL;
    if (!Closing) {
        if (inTotal)
            return J->GetGroupNo() == 1 ? AskRowInfo(this, 268, J, T) : AskRowInfo(J, kInfoIndirectForProduct, this, T);
        if (J->GetIdentNo() == kPayrollChargesIdent)
            return GetCostData(183, T);
    } else {
        if (J->GetIdentNo() == kPayrollChargesIdent && !inTotal)
            return GetCostData(180, T);
        if (inTotal)
            return HeldIndirect(J, T);
    }
    Currency sum;
    ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
        if (!sum.IsZero() || link->GetIdentNo() != J->GetIdentNo())
            return;
        sum = FromPlain(Closing ? link->GetValue(T, T == 0 ? 186 : 133) : link->GetValue(T, kKindSAlias33));
    });
    return sum;
}

double TPlanProductItem::NormFromRow(TKvorItem *J, int T)
{
    double v = 0;
    if (!IsLeaf() || !J)
        return v;
    for (TDependentItem *link : NormLinksOf(FSlaveList.get(), J))
        if (v == 0)
            v = link->GetValue(T, 130);
    ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) { v += AskRowDouble(link, 173, J, T); });
    return v;
}

quint16 TPlanProductItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TPlanProductItem.GetInfo";
    switch (Code) {
    case 260: case 264: case 266: case 268: case 272: case 274: {
        auto *q = Dst.As<TRowInfoQuery>();
        if (!q)
            break;
        switch (Code) {
        case 260: q->Value = CostFromRow260(q->Row, I); break;
        case 264: q->Value = NZPFromRow(q->Row, I, false); break;
        case 266: q->Value = NZPFromRow(q->Row, I, true); break;
        case 268:
            q->Value = (FOptions.Contains(pioMineral) || FOptions.Contains(pioOil)) && q->Row &&
                               q->Row->GetGroupNo() == 1 && q->Row->GetIdentNo() == GetIdentNo()
                           ? q->Row->GetSValue(I)
                           : Currency();
            break;
        case 272: q->Value = CostFromRow272(q->Row, I); break;
        case 274:
            if (!IsLeaf()) {
                Currency sum;
                for (int i = 0; i < GetCount(); ++i)
                    if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                        sum += AskRowInfo(child, 274, q->Row, I);
                q->Value = sum;
            } else if (GetIsSemiFinishedProduct()) {
                q->Value = Currency();
            } else {
                q->Value = ConsumesSemiProducts() ? CostFromRow272(q->Row, I) : CostFromRow260(q->Row, I);
            }
            break;
        }
        return Code;
    }
    case 265: case 267: {
        auto *q = Dst.As<TRowInfoQuery>();
        if (!q)
            break;
        const double scale = GetLookUpScaleValue();
        const Currency v = NZPFromRow(q->Row, I, Code == 267);
        q->Value = scale != 0 ? v / scale : Currency();
        return Code;
    }
    case 273: {
        auto &q = Dst.Ref<TRowInfoQuery>(kPlace);
        Currency sum;
        for (int t = std::max(1, I - GetLookUpStep() + 1); t <= I; ++t)
            sum += CostFromRow272(q.Row, t) * GetCurrencyFactor(t);
        q.Value = sum;
        return Code;
    }
    case 279: {
        const auto method = J >= 0 && J < kIndirectMethodCount ? TIndirectCostsMetod(J) : icmNONE;
        Currency base;
        GetAllocationBase(method, I, base);
        Dst.Ref<qint64>(kPlace) = base.Raw();
        return Code;
    }
    case 282: case 173: {
        auto *q = Dst.As<TRowInfoDouble>();
        if (!q)
            break;
        q->Value = Code == 282 ? GetProductCostOne(q->Row, I) : NormFromRow(q->Row, I);
        return Code;
    }
    case 270: {
        TMasterObject *list = nullptr;
        if (GetOwnProductMode() == opmSEMIPRODUCT)
            list = FProductMasterList.get();
        else if (GetOwnProductMode() == opmASMATERIAL)
            list = OwnMaterialLinks();
        Dst.Ref<TMasterObject *>(kPlace) = list;
        return Code;
    }
    case 271: Dst.Ref<bool>(kPlace) = true; return Code;
    case kInfoRowTitle:
        if (I == 220) {
            QString caption;
            switch (J) {
            case 1: caption = u"Реализовано"_s; break;
            case 3: caption = u"Произведено"_s; break;
            case 5: caption = u"Использовано"_s; break;
            case 7: caption = u"Остаток на конец периода"_s; break;
            case 267: caption = u"Остаток на начало периода"_s; break;
            default: break;
            }
            if (!caption.isEmpty()) {
                Dst.Ref<QString>(kPlace) = GetName() + u". "_s + caption;
                return Code;
            }
            if (J >= 256) {
                auto *item = OwnerFamily() ? dynamic_cast<TKvorItem *>(OwnerFamily()->FindItemWord(GetGroupNo(), qint16(J)))
                                           : nullptr;
                Dst.Ref<QString>(kPlace) =
                    u"%1. Использовано на \"%2\""_s.arg(item ? item->GetName() : QString(), GetName());
                return Code;
            }
        }
        if (I == 217) {
            Dst.Ref<QString>(kPlace) =
                IsLeaf() && ConsumesSemiProducts() ? u"Полуфабрикаты собственного производства"_s : GetName();
            return Code;
        }
        break;
    default: break;
    }
    return TProductItem::GetInfo(Dst, Code, I, J);
}

// ---- TTotalGainItem -------------------------------------------------------------------------------------

namespace {

// The plan product leaves below Row, depth first.
void CollectLeaves(TKvorItem *Row, std::vector<TPlanProductItem *> &Leaves)
{
    for (int i = 0; i < Row->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
        if (!child)
            continue;
        if (child->GetCount() > 0)
            CollectLeaves(child, Leaves);
        else if (auto *leaf = dynamic_cast<TPlanProductItem *>(child))
            Leaves.push_back(leaf);
    }
}

} // namespace

int TTotalGainItem::GetDefaultFieldsCount()
{
    const qint32 version = ReadingFormatVersion();
    if (version > 0 && version < 4)
        return 7;
    if (version > 0 && version < 25)
        return 13;
    if (version > 0 && version < 30)
        return 16;
    return DefaultFieldsCount();
}

bool TTotalGainItem::StoreField(int F, int I, Currency Value, int From)
{
    if (I < From || I > GetRange() || MatrixValue(I, F) == Value)
        return false;
    StoreMatrixValue(I, F, Value);
    return true;
}

std::vector<TPlanProductItem *> TTotalGainItem::CostingOrder()
{
    std::vector<TPlanProductItem *> leaves;
    CollectLeaves(this, leaves);
    std::vector<TPlanProductItem *> order;
    // Suppliers first: a semi-finished product is placed once every
    // semi-finished product it consumes is placed; those that consume none
    // come first, so two tiers keep their usual order. Products in a circle
    // are placed last in tree order (their group keeps its cost).
    std::vector<TPlanProductItem *> pending;
    for (TPlanProductItem *leaf : leaves)
        if (leaf->GetIsSemiFinishedProduct())
            pending.push_back(leaf);
    const auto placed = [&](TKvorItem *Item) { return std::find(order.begin(), order.end(), Item) != order.end(); };
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            bool ready = true;
            ForEachLink((*it)->HalfStuffList(), [&](TDependentItem *link) {
                auto *supplier = dynamic_cast<TPlanProductItem *>(link->OwnerItem());
                if (supplier && supplier->GetIsSemiFinishedProduct() && supplier != *it && !placed(supplier))
                    ready = false;
            });
            if (ready) {
                order.push_back(*it);
                it = pending.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        if (!progress) {
            order.insert(order.end(), pending.begin(), pending.end());
            break;
        }
    }
    return order;
}

void TTotalGainItem::CalcCostProduct(int I)
{
    if (I <= 0 || I > GetRange())
        return;
    if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmPRICE)
        SetPCValue(I, TCustomProductItem::GetPCValue(I));
    const std::vector<TPlanProductItem *> semis = GetHasSemiFinishedProduct() ? CostingOrder()
                                                                              : std::vector<TPlanProductItem *>();
    for (TPlanProductItem *semi : semis)
        semi->CalcDirectCostProduct(I);
    const auto others = [&](auto &&Visit) {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)); child && !child->GetIsSemiFinishedProduct())
                Visit(child);
    };
    others([&](TPlanProductItem *child) { child->CalcDirectCostProduct(I); });
    SetIndirectCostsData(icmNONE, I, -1.0, Currency());
    CalcIndirectRate(icmNONE, I);
    if (GetIndirectCostByProduct() == icpSomeProducts)
        if (auto *costPrice = dynamic_cast<TCustomExpensesItem *>(SearchObject(kPlanExpensesFamily, 6, 0)))
            costPrice->CalcIndirectRate(I, I);
    for (TPlanProductItem *semi : semis) {
        semi->CalcCostProduct(I);
        semi->CalcSumCostRealize(I);
    }
    others([&](TPlanProductItem *child) {
        child->CalcCostProduct(I);
        child->CalcSumCostRealize(I);
    });
    Currency nzp;
    ForEachProduct([&](TCustomProductItem *child) { nzp += KindOf(child, I, 6); });
    SetNZPValue(I, nzp);
}

void TTotalGainItem::CalcIndirectRate(TIndirectCostsMetod AMetod, int I)
{
    TFamily *family = OwnerFamily();
    if (AMetod == icmNONE)
        AMetod = family ? family->GetCostSharing() : icmNONE;
    else if (TIndirectCostsRecord *r = Record(AMetod, I); r && r->Tag == quint8(AMetod))
        return;
    if (AMetod == icmNONE)
        return;
    Currency base;
    GetAllocationBase(AMetod, I, base);
    SetIndirectCostsData(AMetod, I, -1.0, base);
    TNewGainItem::CalcIndirectRate(AMetod, I);
}

void TTotalGainItem::GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value)
{
    constexpr const char *kPlace = "TTotalGainItem.GetAllocationBase";
    Value = Currency();
    if (GetHasSemiFinishedProduct()) {
        int kind = 0;
        switch (AMetod) {
        case icmMATRES: kind = 161; break;
        case icmSALARY: kind = 162; break;
        case icmALLDIRECT: kind = 163; break;
        case icmGAIN: kind = kKindS; break;
        case icmPRICE: kind = kKindPC; break;
        case icmCOUNT: kind = kKindQuantity; break;
        default: return;
        }
        std::vector<TPlanProductItem *> leaves;
        CollectLeaves(this, leaves);
        for (TPlanProductItem *leaf : leaves)
            if (!leaf->GetIsSemiFinishedProduct() || leaf->GetNZPMethod() == nzpFULLCOST ||
                leaf->GetNZPMethod() == nzpNONE)
                Value += KindOf(leaf, I, kind);
        return;
    }
    const auto row = [&](qint16 Group, qint16 Ident) {
        auto *found = dynamic_cast<TKvorItem *>(SearchObject(kPlanExpensesFamily, Group, Ident));
        if (!found)
            Fail(kPlace);
        return found;
    };
    switch (AMetod) {
    case icmMATRES: Value = KindOf(row(2, 91), I, 166); break;
    case icmSALARY: Value = row(2, kSalaryIdent)->GetSValue(I); break;
    case icmALLDIRECT: {
        TKvorItem *direct = row(2, 0);
        for (int i = 0; i < direct->GetCount(); ++i) {
            auto *child = dynamic_cast<TKvorItem *>(direct->GetItems(i));
            if (!child || child->FlagSet(kDeletedRowFlag))
                continue;
            if (child->FlagSet(kMaterialRowFlag))
                Value += KindOf(child, I, 166);
            else if (auto *expense = dynamic_cast<TCustomExpensesItem *>(child);
                     expense && (child->GetIdentNo() == 7 || child->GetIdentNo() == 51) && expense->GetIsDirectCost())
                Value += child->GetSValue(I);
        }
        break;
    }
    case icmGAIN: Value = GetSValue(I); break;
    case icmPRICE: Value = KindOf(this, I, kKindPC); break;
    case icmCOUNT: Value = GetPNValue(I); break;
    default: break;
    }
}

bool TTotalGainItem::GetNZPCalculation()
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetNZPCalculation())
            return true;
    return false;
}

bool TTotalGainItem::GetProductForOwnUse()
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetProductForOwnUse())
            return true;
    return false;
}

bool TTotalGainItem::GetHasSemiFinishedProduct()
{
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!child)
            continue;
        if (auto *product = dynamic_cast<TPlanProductItem *>(child); product && product->GetIsSemiFinishedProduct())
            return true;
        if (child->GetHasSemiFinishedProduct())
            return true;
    }
    return false;
}

void TTotalGainItem::Init(void *P)
{
    TCustomProductItem::Init(P);
    FNDSItem = SearchObject(kTaxesFamily, 1, 1);
}

void TTotalGainItem::SetFlags(quint32 Value, bool Enable)
{
    const bool wasSet = FlagSet(0x4000000);
    TCustomProductItem::SetFlags(Value, Enable);
    if ((Value & 0x4000000) && wasSet && !Enable)
        if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmCOUNT)
            SetInTotal(GetInTotal());
}

void TTotalGainItem::ChildrenModified(bool Value)
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
            child->ChildrenModified(Value);
}

void TTotalGainItem::SetSumEvaluator(bool Enable)
{
    SetOnEvaluate(Enable ? PlanProductEvaluate : TotalProductEvaluate);
}

Currency TTotalGainItem::GetNDSRate()
{
    if (FNDSItem && !FNDSItem->GetDestroying())
        return Currency::FromRaw(KindOf(FNDSItem, 1, kKindTaxRate).Raw() * 100);
    return Currency::FromInt(18);
}

Currency TTotalGainItem::GetNDSValue(int I)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.GetNDSValue");
    return MatrixValue(I, fNDS);
}

void TTotalGainItem::SetNDSValue(int I, Currency Value)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.SetNDSValue");
    StoreField(fNDS, I, Value);
}

void TTotalGainItem::SetPNValue(int P, Currency Value)
{
    KVOR_ASSERT(MatrixData() != nullptr && P >= 1 && P <= GetRange(), "TTotalGainItem.SetPNValue");
    RunInUpdate([&] { StoreField(GetPNDataIndex(), P, Value); });
}

void TTotalGainItem::SetQValue(int P, Currency Value)
{
    KVOR_ASSERT(P >= 0 && P <= GetRange(), "TTotalGainItem.GetQValue");
    StoreQ(P, Value);
}

Currency TTotalGainItem::GetQPValue(int P)
{
    KVOR_ASSERT(P >= 1 && P <= GetRange(), "TTotalGainItem.GetQPValue");
    return MatrixValue(P, fQP);
}

void TTotalGainItem::SetQPValue(int P, Currency Value)
{
    KVOR_ASSERT(P >= 1 && P <= GetRange(), "TTotalGainItem.SetQPValue");
    const bool wasUpdating = Updating();
    bool changed = false;
    RunInUpdate([&] { changed = StoreField(fQP, P, Value); });
    if (changed && !wasUpdating && !GetInUse())
        if (TFamily *family = OwnerFamily())
            family->SetModified(true);
}

Currency TTotalGainItem::GetExciseValue(int I)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.GetExciseValue");
    return MatrixValue(I, fExcise);
}

void TTotalGainItem::SetExciseValue(int I, Currency Value)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.SetExciseValue");
    StoreField(fExcise, I, Value);
}

Currency TTotalGainItem::GetNZPValue(int I)
{
    return I >= 0 && I <= GetRange() ? MatrixValue(I, fNZP) : Currency();
}

void TTotalGainItem::SetNZPValue(int I, Currency Value)
{
    StoreField(fNZP, I, Value, 0);
}

Currency TTotalGainItem::GetKind13Value(int I)
{
    return I >= 1 && I <= GetRange() ? MatrixValue(I, fKind13) : Currency();
}

void TTotalGainItem::SetKind13Value(int I, Currency Value)
{
    StoreField(fKind13, I, Value);
}

Currency TTotalGainItem::GetPCValue(int P)
{
    if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmPRICE)
        return P >= 1 && P <= GetRange() ? MatrixValue(P, fPC) : Currency();
    return TCustomProductItem::GetPCValue(P);
}

void TTotalGainItem::SetPCValue(int P, Currency Value)
{
    StoreField(fPC, P, Value);
}

void TTotalGainItem::SemiFinishedProductEvaluate(int T)
{
    TKvorObject *project = GetProject();
    if (T < 2 || !project || !project->GetHasSemiFinishedProduct() || !project->GetNZPCalculation())
        return;
    std::vector<TPlanProductItem *> leaves;
    CollectLeaves(this, leaves);
    for (bool consuming : {true, false})
        for (TPlanProductItem *leaf : leaves)
            if (leaf->GetIsSemiFinishedProduct() && leaf->ConsumesSemiProducts() == consuming)
                leaf->SemiFinishedProductEvaluate(T);
}

void TTotalGainItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J >= 40 && J <= 42)
        J -= 40;
    switch (J) {
    case 4: AData = MatrixValue(I, fOwnUse); return;
    case 5: AData = MatrixValue(I, fSemiUsed); return;
    case 6: AData = GetNZPValue(I); return;
    case kKindVAT: AData = I >= 1 && I <= GetRange() ? GetNDSValue(I) : Currency(); return;
    case 19: AData = MatrixValue(I, fSemiUnitCost); return;
    case 20: AData = MatrixValue(I, fKind20); return;
    case 24: AData = MatrixValue(I, fOwnUse) + MatrixValue(I, fSemiUsed); return;
    case 43: AData = GetSemiProductData(I, 43); return;
    case 46:
        if (GetProject() && GetProject()->GetHasSemiFinishedProduct())
            AData = GetSemiProductData(I, 43);
        if (GetNZPCalculation())
            AData += GetNZPValue(I);
        return;
    case 119: AData = GetSemiProductData(I, 16); return;
    case kKindShareTotal: {
        TFamily *family = OwnerFamily();
        AData = CalcData(family ? family->GetCostSharing() : icmNONE, I).Base;
        return;
    }
    case kKindExcise: AData = I >= 1 && I <= GetRange() ? GetExciseValue(I) : Currency(); return;
    case kKindQPThousands: case kKindQP:
        AData = I >= 1 && I <= GetRange() ? MatrixValue(I, fQP) : Currency();
        if (J == kKindQPThousands)
            AData = AData / 1000.0;
        return;
    default: TCustomProductItem::GetData(AData, I, J); return;
    }
}

void TTotalGainItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case 4: StoreField(fOwnUse, I, AData); return;
    case 5: StoreField(fSemiUsed, I, AData); return;
    case 6: SetNZPValue(I, AData); return;
    case 19: StoreField(fSemiUnitCost, I, AData, 0); return;
    case 20: StoreField(fKind20, I, AData); return;
    case kKindQS:
        if (I >= 0 && I <= GetRange())
            StoreMatrixValue(I, kQSField, AData);
        return;
    default: TCustomProductItem::SetData(AData, I, J); return;
    }
}

quint16 TTotalGainItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TTotalGainItem.GetInfo";
    switch (Code) {
    case 260: case 264: case 266: case 272: case 274: {
        auto *q = Dst.As<TRowInfoQuery>();
        if (!q)
            break;
        Currency sum;
        for (int i = 0; i < GetCount(); ++i) {
            auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
            if (auto *product = dynamic_cast<TPlanProductItem *>(child); product && product->GetIsSemiFinishedProduct())
                continue;
            if (child)
                sum += AskRowInfo(child, Code, q->Row, I);
        }
        q->Value = sum;
        return Code;
    }
    case kInfoIndirectBase: {
        const auto method = J >= 0 && J < kIndirectMethodCount ? TIndirectCostsMetod(J) : icmNONE;
        Dst.Ref<qint64>(kPlace) = CalcData(method, I).Base.Raw();
        return Code;
    }
    case kInfoIndirectProductFilter:
        // A semi-finished product valued below its full cost reaches the
        // indirect costs through the products that consume it.
        Dst.Ref<TItemsFilter>(kPlace) = [](TKvorItem *Item, bool &Accept) {
            auto *product = dynamic_cast<TPlanProductItem *>(Item);
            Accept = !product || !product->GetIsSemiFinishedProduct() || product->GetNZPMethod() == nzpFULLCOST;
        };
        return Code;
    case kInfoRowTitle:
        if (I == 208 && (J == 6 || J == 43)) {
            Dst.Ref<QString>(kPlace) = J == 6 ? u"Прочие затраты в незавершенном производстве"_s
                                              : u"Полуфабрикаты собственного производства"_s;
            return Code;
        }
        break;
    default: break;
    }
    return TCustomProductItem::GetInfo(Dst, Code, I, J);
}

void RegisterPlanProductClasses()
{
    RegisterKvorClass(&TPlanProductItem::ClassInfo);
    RegisterKvorClass(&TTotalGainItem::ClassInfo);
}
