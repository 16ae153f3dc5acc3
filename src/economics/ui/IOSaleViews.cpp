/*
 * Builds the rows, buttons and commands of the planned sales revenue window. The root row comes
 * from the project's gain item, and both it and the added rows get their reflector from one
 * factory, so the project type decides for the whole grid how columns map to item data. The state
 * of the two zoom buttons is worked out per row; their click handlers read the current grid row
 * again and ask the view link to open a view on its item. Renaming, building and inserting go to
 * the shared plan product routines.
 */
#include "economics/ui/IOSaleViews.h"

#include "core/ExportInfos.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/PlanProductItems.h"
#include "economics/ui/FactProductViews.h"
#include "economics/ui/GainServiceDlgs.h"
#include "economics/ui/MatResPayViews.h"
#include "economics/ui/PlanProductViews.h"
#include "economics/ui/ServiceMatResViews.h"
#include "economics/ui/ServiceViews.h"
#include "economics/ui/SimpleProductDlgs.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QLayout>
#include <QToolButton>

namespace {

constexpr qint16 kProductFamily = 20;
constexpr quint16 kRevenueByCustomerView = 51;
constexpr quint16 kExciseByCustomerView = 75;

} // namespace

// Column 0 reads data index 40, column 1 stays at 1 and column 2 reads 42, so only the quantity
// uses the same index as in a strategic plan. A column outside 0 to 2, such as 3, falls back to
// index 0.
int TSaleReflector::ConvertIndex(int J)
{
    switch (J) {
    case 0: return 40;
    case 1: return 1;
    case 2: return 42;
    default: return 0;
    }
}

TIOSaleForm::TIOSaleForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOShowUnitForm(AViewLink, AViewType, QStringLiteral(" Планируемая выручка от реализации продукции"))
{
    SetFamilyNo(kProductFamily);
    sbCustomers = AddPanelButton(pnButtons, "sbCustomers", QStringLiteral("П"),
                             QStringLiteral("Планирование выручки по покупателям"));
    sbExcise = AddPanelButton(pnButtons, "sbExcise", QStringLiteral("А"), QStringLiteral("Акцизы"));
    connect(sbCustomers, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomersClick(); }); });
    connect(sbExcise, &QToolButton::clicked, this, [this] { RunCommand([this] { sbExciseClick(); }); });
    sbEditZ->setVisible(false);
    sbEditZ->setEnabled(false);
    miRename->setText(QStringLiteral("Изменение характеристик продукции ..."));
    miRename->setToolTip(
        QStringLiteral("Изменение характеристик продукции (название, единица измерения, акцизы и т.п.)"));
    miInsert->setText(QStringLiteral("Добавление вида продукции ..."));
    miDelete->setText(QStringLiteral("Удаление вида продукции ..."));
}

void TIOSaleForm::FormCreate()
{
    TIOShowUnitForm::FormCreate();
    if (TKvorHostObject *project = Project(); project && project->GetAgroWithECXN())
        sbExcise->setVisible(false);
}

// Root and added rows both pass through here, which keeps the data indexes the same across one
// grid. Without a project the row is treated as non-strategic.
TReflector *TIOSaleForm::NewRowReflector(TKvorItem *AItem)
{
    TKvorHostObject *project = Project();
    if (project && project->GetProjectType() == ptStrategic)
        return new TStratSaleReflector(AItem, this);
    return new TSaleReflector(AItem, this);
}

void TIOSaleForm::CreateRootReflector()
{
    SetFamilyNo(kProductFamily);
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOSaleForm.CreateRootReflector");
    auto *root = dynamic_cast<TKvorItem *>(project->GetGainItem());
    KVOR_ASSERT(root, "TIOSaleForm.CreateRootReflector");
    FRootSt = root;
    // A repeated call sets FRootSt again but keeps the root reflector that already exists.
    if (!FRootReflector)
        FRootReflector = NewRowReflector(root);
}

int TIOSaleForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOSaleForm.AddItem");
    return AddReflector(NewRowReflector(AItem));
}

void TIOSaleForm::UpdateRowButtons(int ARow)
{
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    const bool leaf = item && item->GetCount() == 0;
    TKvorHostObject *project = Project();
    sbExcise->setVisible(!(project && project->GetAgroWithECXN()));
    auto *product = dynamic_cast<TPlanProductItem *>(item);
    // isHidden reports only the button's own hiding, whereas isVisible would also be false while
    // the window is not shown yet. A leaf product without excise therefore gets the customers
    // button alone, and a group gets neither.
    sbExcise->setEnabled(!sbExcise->isHidden() && leaf && product && product->GetHasExcise());
    sbCustomers->setEnabled(leaf);
}

void TIOSaleForm::sbCustomersClick()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    KVOR_ASSERT(item, "TIOSaleForm.sbCustomersClick");
    // The item travels as an integer made from its TKvorObject pointer. The receiver has to cast
    // back to that same type, because a pointer to another base of the item may have a different
    // value.
    ViewLink()->Perform(VmOpenZoomView, kRevenueByCustomerView, intptr_t(static_cast<TKvorObject *>(item)));
}

void TIOSaleForm::sbExciseClick()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    KVOR_ASSERT(item, "TIOSaleForm.sbExciseClick");
    // A group is ignored silently: the excise view is opened for leaf rows only.
    if (item->GetCount() > 0)
        return;
    ViewLink()->Perform(VmOpenZoomView, kExciseByCustomerView, intptr_t(static_cast<TKvorObject *>(item)));
}

void TIOSaleForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOShowUnitForm::FillExportParams(Info);
    Info.EICaption = LimitExportText(Info.EICaption + QStringLiteral(" (стоимость, количество, цена)"), 256);
    Info.EIBodyDelta1 = 2;
    Info.EIBodyDelta2 = 1;
    Info.EIBreakAfter = 20;
}

void TIOSaleForm::RenameCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    RenamePlanProduct(this, r ? r->Item() : nullptr);
}

TKvorItem *TIOSaleForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    // P may be null, which means building without a record; otherwise it has to point to a
    // TKvorCreateStruct, since the cast from void cannot check it.
    auto *record = P ? CreateStructAs<TProductItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    return BuildPlanProduct(AFamily, dynamic_cast<TKvorItem *>(AParent), record);
}

void TIOSaleForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    // The two callbacks passed in are not used. The current row serves as the reference for the
    // insertion, so one must exist.
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    KVOR_ASSERT(item, "TIOSaleForm.InsertNewItem");
    InsertPlanProduct(this, item, true);
}
