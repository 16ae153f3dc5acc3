/*
 * Adapts the material resources window to a plan, with quantities on page 0 and values on page 1.
 * The supplier and excise commands send the current row to the view link, which is asked to open a
 * zoom view for it. Whether a command is enabled depends on the current row and, for excise and
 * customs, on the page, so the states are worked out again in CheckMenus and after a page change.
 * New rows are made here and then placed by the inherited code.
 */
#include "assets/ui/PlanMatResourceViews.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/MatResourceItems.h"
#include "economics/ui/CustomProductViews.h"
#include "core/ExportInfos.h"
#include "views/ReflexForms.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kFirstUserIdent = 256;
constexpr qint16 kPlanOwnMaterialsIdent = 6;
constexpr quint16 kQuantitySuppliersView = 52;
constexpr quint16 kValueSuppliersView = 53;
constexpr quint16 kExciseView = 46;

} // namespace

TIOPlanMatResourcesForm::TIOPlanMatResourcesForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOMatResourcesForm(AViewLink, AViewType, u" Планирование материальных ресурсов"_s)
{
    actSuppliers = new QAction(u"Поставщики"_s, this);
    actSuppliers->setObjectName(u"actSuppliers"_s);
    connect(actSuppliers, &QAction::triggered, this, [this] { RunCommand([this] { sbSuppliersClick(); }); });
    sbSuppliers = AddPanelButton(pnButtons, "sbSuppliers", u"П"_s, u"Поставщики"_s);
    SetPanelButtonAction(sbSuppliers, actSuppliers);
    actExcise = new QAction(u"Акцизы"_s, this);
    actExcise->setObjectName(u"actExcise"_s);
    connect(actExcise, &QAction::triggered, this, [this] { RunCommand([this] { sbExciseClick(); }); });
    sbExcise = AddPanelButton(pnButtons, "sbExcise", u"А"_s, u"Акцизы"_s);
    SetPanelButtonAction(sbExcise, actExcise);
    actCustoms = new QAction(u"Таможенные платежи"_s, this);
    actCustoms->setObjectName(u"actCustoms"_s);
}

void TIOPlanMatResourcesForm::PageControlChange()
{
    TIOMatResourcesForm::PageControlChange();
    sbExcise->setVisible(GetActivePageNo() == 1);
    actExciseUpdate();
    actCustomsUpdate();
}

void TIOPlanMatResourcesForm::actExciseUpdate()
{
    // With no current row, or one of another class, the cast gives null and the action is
    // disabled. Either of the two excise options is enough.
    auto *row = dynamic_cast<TCustomMatResItem *>(CurrentItem());
    actExcise->setEnabled(GetActivePageNo() == 1 && row && row->GetCount() == 0 &&
                          (row->Options().Contains(pioExcised) || row->Options().Contains(pioExciseToCost)));
}

void TIOPlanMatResourcesForm::sbExciseClick()
{
    // The page is tested here as well as in actExciseUpdate, so a call from another page ends
    // quietly before the assertion on the row.
    if (GetActivePageNo() != 1)
        return;
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TIOPlanMatResourcesForm.sbExciseClick");
    // The item is turned into a TKvorObject pointer before it becomes an integer. The receiver
    // must cast back to that same type, because a base part of an object may have another address
    // than the object itself.
    ViewLink()->Perform(VmOpenZoomView, kExciseView, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(item)));
}

void TIOPlanMatResourcesForm::actCustomsUpdate()
{
    auto *row = dynamic_cast<TCustomMatResItem *>(CurrentItem());
    actCustoms->setEnabled(GetActivePageNo() == 1 && row && row->Options().Contains(pioCustoms));
}

TKvorItem *TIOPlanMatResourcesForm::CreateResourceItem(TKvorHostObject *AFamily, TKvorItem *AParent, int ACount,
                                                       TMatResourceItemCreateStruct *P)
{
    auto *family = dynamic_cast<TFamily *>(AFamily);
    if (!family || !AParent)
        return nullptr;
    TKvorObject *made = family->CreateNewKvorObject(u"TMatResourcesItem"_s);
    auto *row = dynamic_cast<TKvorItem *>(made);
    // An object of an unexpected class is deleted here, as no one else holds it yet; after a
    // failed creation the pointer is null and the delete does nothing.
    if (!row) {
        delete made;
        return nullptr;
    }
    // With a create structure the three flags join those the caller has set; without one they are
    // put straight on the row.
    if (P) {
        P->ItemFlags.Include(efSUB);
        P->ItemFlags.Include(efMATRES);
        P->ItemFlags.Include(efHASNATDATA);
        row->CreateParam(static_cast<TKvorCreateStruct *>(P));
    } else {
        row->SetEcoFlags(TEcoFlags{efSUB, efMATRES, efHASNATDATA}, true);
    }
    // Placing comes last, when the row already carries its flags.
    PlaceNewResourceRow(family, row, AParent, ACount);
    return row;
}

TReflector *TIOPlanMatResourcesForm::AddItem(int APage, TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOMatResourcesForm.AddItem");
    // Either sign is enough: on page 1 an item with ident 6 comes here even without efOWNMATERIAL,
    // while on page 0 the same item takes the inherited way.
    if (APage == 1 && (AItem->EcoFlagSet(efOWNMATERIAL) || AItem->GetIdentNo() == kPlanOwnMaterialsIdent))
        return AddValueRows(AItem, true);
    return TIOMatResourcesForm::AddItem(APage, AItem);
}

void TIOPlanMatResourcesForm::GetGridCaption(int APage, int ASubCol, QString &S)
{
    static const QString quantity[] = {u"Отпущено в производство"_s, u"Реализовано на сторону"_s,
                                       u"Приобретено/ Поступило"_s};
    if (APage == 0) {
        // The range test keeps the index inside the array: sub-column 2 gives the third caption, 3
        // or -1 an empty one.
        S = ASubCol >= 0 && ASubCol <= 2 ? quantity[ASubCol] : QString();
        return;
    }
    TIOMatResourcesForm::GetGridCaption(APage, ASubCol, S);
}

void TIOPlanMatResourcesForm::CheckMenus(int ACol, int ARow)
{
    TIOMatResourcesForm::CheckMenus(ACol, ARow);
    TKvorItem *item = CurrentItem();
    // This follows the inherited call, which could otherwise set the entry again.
    if (GetActivePageNo() == 0 && item && item->EcoFlagSet(efOWNMATERIAL))
        miCopyProdExps->setEnabled(false);
    actSuppliersUpdate();
    actExciseUpdate();
    actCustomsUpdate();
}

void TIOPlanMatResourcesForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOMatResourcesForm::FillExportParams(Info);
    if (GetActivePageNo() == 1) {
        Info.EICaption = LimitExportText(u"Планируемые затраты на материальные ресурсы"_s, 256);
        Info.EICaption = LimitExportText(Info.EICaption + u" (стоимость, количество, цена)"_s, 256);
        return;
    }
    Info.EICaption = u"План приобретения и расхода материальных ресурсов (количество)"_s;
    // The export names five sub-columns where the grid captions above name three, adding the
    // opening and closing balances. The lambda captures nothing, so it does not depend on this
    // form staying alive.
    Info.EIOnGetSubNames = [](TExportMaster *) {
        return QStringList{u"Остаток на начало периода"_s, u"Отпущено в производство"_s, u"Реализовано на сторону"_s,
                           u"Приобретено/ Поступило"_s, u"Остаток на конец периода"_s};
    };
}

void TIOPlanMatResourcesForm::actSuppliersUpdate()
{
    TKvorItem *item = CurrentItem();
    // The limit is inclusive: ident 256 passes, 255 does not.
    actSuppliers->setEnabled(item && item->GetIdentNo() >= kFirstUserIdent && item->GetCount() == 0 &&
                             !item->EcoFlagSet(efOWNMATERIAL));
}

void TIOPlanMatResourcesForm::sbSuppliersClick()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TIOPlanMatResourcesForm.sbSuppliersClick");
    ViewLink()->Perform(VmOpenZoomView, GetActivePageNo() == 0 ? kQuantitySuppliersView : kValueSuppliersView,
                        reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(item)));
}
