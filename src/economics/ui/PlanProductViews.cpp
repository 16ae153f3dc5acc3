/*
 * Runs the plan product window and creates, inserts and renames the product rows behind it. An
 * insertion copies the current row's settings into a record, passes it through the product dialog,
 * builds the row from it through the form's BuildNewItem and then places, recalculates and selects
 * it. The buttons follow the current row through UpdateButtons and open further windows by
 * messages to the view link. The project's own-use setting decides how many sub-columns a period
 * has, and InitGrid applies it before the base sets up the grid.
 */
#include "economics/ui/PlanProductViews.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "economics/ui/ProductDlgs.h"
#include "views/QivDrawGrid.h"

#include <QAction>
#include <QLayout>
#include <QFontMetrics>
#include <QToolButton>

namespace {

constexpr qint16 kPlanProductsFamily = 20;
constexpr quint16 kSemiProductsConsumptionView = 44;
constexpr quint16 kProductCustomersView = 50;
constexpr quint16 kNZPPercentView = 78;
constexpr int kKindSold = 1;
constexpr int kKindProduced = 3;
constexpr int kKindUsedInside = 24;


QToolButton *NavyButton(QWidget *Parent, const char *Name, const QString &Text, const QString &Hint)
{
    QToolButton *button = AddPanelButton(Parent, Name, Text, Hint);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
    return button;
}

} // namespace

// ---- creation and insertion of plan products ------------------------------------------------------

TKvorItem *BuildPlanProduct(TKvorHostObject *Family, TKvorItem *Parent, TProductItemCreateStruct *Record)
{
    // Both the family and the parent are required: the parent supplies the group and parent
    // numbers, the family creates the object. Null is returned when the created object is not a
    // TKvorItem.
    KVOR_ASSERT(Family, "TPlanProductForm.BuildNewItem");
    KVOR_ASSERT(Parent, "TPlanProductForm.BuildNewItem");
    auto *item = dynamic_cast<TKvorItem *>(Family->CreateNewKvorObject(QStringLiteral("TPlanProductItem")));
    if (!item)
        return nullptr;
    auto *family = dynamic_cast<TFamily *>(Family);
    TProductItemCreateStruct bare;
    TProductItemCreateStruct *record = Record;
    if (!record) {
        KvorInitProductItemCreateStruct(&bare);
        record = &bare;
    }
    // The requested flags are saved because the next line replaces them with efHASNATDATA alone;
    // the rest are applied later through the item's setters. A caller's record is changed in
    // place, numbers included, so it should not be reused as if untouched. Without a record the
    // set is empty, which gives a plain product.
    const TEcoFlags kept = Record ? Record->ItemFlags : TEcoFlags();
    record->ItemFlags = TEcoFlags{efHASNATDATA};
    record->ItemParentGroupNo = record->ItemGroupNo = Parent->GetGroupNo();
    record->ItemParentIdentNo = Parent->GetIdentNo();
    // The new ident is the next user ident in the parent's group, or 0 when the host object is not
    // a TFamily.
    record->ItemIdentNo = family ? family->GetNextUserIdent(Parent->GetGroupNo()) : qint16(0);
    item->CreateParam(static_cast<TKvorCreateStruct *>(record));
    // The material flag wins if both are set. For example, a record with efSEMIPRODUCT and efNZP
    // gives opmSEMIPRODUCT, switches the NZP calculation on and clears efNZPBYPERCENT.
    const TOwnProductMode mode = kept.Contains(efPRODUCTASMATERIAL) ? opmASMATERIAL
                                 : kept.Contains(efSEMIPRODUCT)     ? opmSEMIPRODUCT
                                                                    : opmNONE;
    item->SetParent(Parent);
    item->Init(nullptr);
    if (mode != opmNONE)
        item->SetOwnProductMode(mode);
    item->SetNZPCalculation(kept.Contains(efNZP));
    // The percent flag is touched only when the NZP calculation is on; otherwise it stays as Init
    // left it.
    if (kept.Contains(efNZP))
        item->SetEcoFlags(TEcoFlags{efNZPBYPERCENT}, kept.Contains(efNZPBYPERCENT));
    // Comes last, to clear any modified mark the setup above may have left on the new row.
    item->SetModified(false);
    return item;
}

void InsertPlanProduct(TIOEcoForm *Form, TKvorItem *Current, bool InitAgain)
{
    KVOR_ASSERT(Current, "TPlanProductForm.InsertNewItem");
    TKvorItem *ownParent = Current->GetParent();
    KVOR_ASSERT(ownParent, "TPlanProductForm.InsertNewItem");
    // The form may choose another parent than the row's own one. The row is then built under the
    // chosen parent, and the positioning below is skipped because the index belongs to the other
    // list.
    TKvorItem *parent = Form->GetItemParent(Current);
    // The new kind of product starts with the current row's settings.
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    Current->AskParam(static_cast<TKvorCreateStruct *>(&record));
    // Taken before the new row exists, so it is the current row's position in the list as it was.
    // A refused dialog then leaves the tree unchanged.
    const int index = ownParent->IndexOf(Current);
    if (!KvorInsertProduct(&record, parent))
        return;
    TKvorItem *item = Form->BuildNewItem(ownParent->GetFamily(), parent, &record);
    KVOR_ASSERT(item, "TPlanProductForm.InsertNewItem");
    if (InitAgain)
        item->Init(nullptr);
    if (parent == ownParent && index >= 0) {
        const int at = parent->IndexOf(item);
        // Moves the new row to just after the current one. With the current row at 1 of four rows
        // and the new one appended at 4, it moves to 2; if the current row was last, at 3, the new
        // one is already at 4 and no move is made.
        if (at >= 0 && at != index + 1)
            parent->Move(at, std::min(index + 1, parent->GetCount() - 1));
    }
    TViewLink *link = Form->ViewLink();
    TKvorHostObject *project = Form->Project();
    // A count of 1 means the new row is the parent's first child. Marking the parent modified also
    // selects the recalculation below instead of the plain dirty mark.
    if (parent->GetCount() == 1) {
        // A leaf becomes a group: its own windows show a row that no longer takes data.
        parent->SetModified(true);
        link->DeleteZoomViews(parent, 0);
    }
    // A modified parent needs its figures recalculated from period 0 to the end of the range;
    // otherwise it is enough that the project counts as changed.
    if (parent->GetModified())
        link->RecalcProject(kPlanProductsFamily, 0, project->GetRange());
    else
        project->SetDirty(true);
    link->Perform(VmUpdateOtherViews, 0, 0);
    if (!parent->FlagSet(kFlagTotal) && !parent->GetExpandedIn(Form->ViewType())) {
        parent->SetExpandedIn(Form->ViewType(), true);
        Form->InitView();
    }
    // Selection comes last, after a collapsed parent has been expanded and the view initialised
    // again, so that the new row can be found.
    Form->SetCurrentRow(item);
}

void RenamePlanProduct(TIOEcoForm *Form, TKvorItem *Item)
{
    KVOR_ASSERT(Item, "RenameCurrentItem");
    if (!KvorRenameProduct(Item))
        return;
    // Other windows take up the new characteristics in any case; the recalculation runs only if
    // the change left the parent modified.
    Form->ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    if (TKvorItem *parent = Item->GetParent(); parent && parent->GetModified())
        Form->ViewLink()->RecalcProject(kPlanProductsFamily, 0, Form->Project()->GetRange());
}

// ---- TPlanProductForm -----------------------------------------------------------------------------

TPlanProductForm::TPlanProductForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOProductForm(AViewLink, AViewType, QStringLiteral("План производства и реализации продукции"))
{
    SetFamilyNo(kPlanProductsFamily);
    pnButtons->setMinimumWidth(16);
    sbCustomers = AddPanelButton(pnButtons, "sbCustomers", QStringLiteral("П"),
                             QStringLiteral("Реализация продукции покупателям"));
    sbNZPPerc = NavyButton(pnButtons, "sbNZPPerc", QStringLiteral("%"),
                           QStringLiteral("Процент в незевершенном произодстве"));
    sbNZPPerc->setEnabled(false);
    sbProductOwnUse = NavyButton(pnButtons, "sbProductOwnUse", QStringLiteral("Рп"),
                                 QStringLiteral("Расход полуфабрикатов"));
    sbProductOwnUse->setVisible(false);
    sbProductOwnUse->setEnabled(false);
    if (QLayout *layout = pnButtons->layout())
        layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding));
    connect(sbCustomers, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomersClick(); }); });
    connect(sbNZPPerc, &QToolButton::clicked, this, [this] { RunCommand([this] { sbNZPPercClick(); }); });
    connect(sbProductOwnUse, &QToolButton::clicked, this, [this] { RunCommand([this] { sbProductOwnUseClick(); }); });
    // The plan's stocks are shown, not typed.
    grBottom->setEnabled(false);
    TQivGridOptions options = grBottom->Options();
    options.Exclude(goEditing);
    grBottom->SetOptions(options);
    miRename->setToolTip(
        QStringLiteral("Изменение характеристик продукции (название, единица измерения, акцизы и т.п.)"));
}

void TPlanProductForm::FormCreate()
{
    SetFamilyNo(kPlanProductsFamily);
    TIOProductForm::FormCreate();
}

bool TPlanProductForm::HandleMessage(TMessage &M)
{
    if (M.Msg == VmOwnUseChanged) {
        InitGrid();
        grItems->viewport()->update();
        return false;   // the other product windows of the variant follow too
    }
    return TIOProductForm::HandleMessage(M);
}

void TPlanProductForm::InitGrid()
{
    TKvorHostObject *project = Project();
    // Three sub-columns per period when the project tracks products for own use, else two. The
    // column count and header heights are redone only when this number changes, and before the
    // base initialises the grid.
    const int period = project && project->GetProductForOwnUse() ? 3 : 2;
    if (grItems->HeaderPeriod() != period) {
        grItems->SetHeaderPeriod(period);
        InitColCount();
        CalcFixedRowHeights();
    }
    TIOProductForm::InitGrid();
    UpdateButtons(grItems->Row());
}

void TPlanProductForm::CalcFixedRowHeights()
{
    // The sub-column captions need two lines once "Направлено в производство" is among them.
    const int h = QFontMetrics(grItems->font()).height();
    // With a font height of 16 and margins of 4, the row is 18 high for two sub-columns and 34 for
    // three.
    grItems->SetRowHeights(0, h * (grItems->HeaderPeriod() < 3 ? 1 : 2) + GridMargins() / 2);
    TIOProductForm::CalcFixedRowHeights();
}

void TPlanProductForm::UpdateButtons(int ARow)
{
    // While the window closes, the buttons are left alone and no row is looked up.
    if (ViewState().Contains(vsCLOSING))
        return;
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    TKvorHostObject *project = Project();
    // Customers belong to single products, so a group row, which has children, disables the
    // button.
    sbCustomers->setEnabled(item && item->GetCount() == 0);
    sbNZPPerc->setVisible(project && project->GetNZPCalculation());
    if (!item) {
        sbNZPPerc->setEnabled(false);
        sbProductOwnUse->setEnabled(false);
        return;
    }
    // Needs both the item's own NZP calculation and the by-percent flag; the button's visibility
    // depends on the project alone.
    sbNZPPerc->setEnabled(item->GetNZPCalculation() && item->EcoFlagSet(efNZPBYPERCENT));
    sbProductOwnUse->setEnabled(item->GetOwnProductMode() == opmSEMIPRODUCT);
    // The button starts hidden and appears with the first semi-product row. From then on this
    // method only enables or disables it, so the panel does not shift as the row changes.
    if (sbProductOwnUse->isEnabled())
        sbProductOwnUse->setVisible(true);
}

void TPlanProductForm::sbCustomersClick()
{
    TKvorItem *item = RequireCurrentItem("TPlanProductForm.sbCustomersClick");
    ViewLink()->Perform(VmOpenZoomView, kProductCustomersView, intptr_t(static_cast<TKvorObject *>(item)));
}

void TPlanProductForm::sbProductOwnUseClick()
{
    TKvorItem *item = RequireCurrentItem("TPlanProductForm.sbProductOwnUseClick");
    ViewLink()->Perform(VmOpenZoomView, kSemiProductsConsumptionView, intptr_t(static_cast<TKvorObject *>(item)));
}

void TPlanProductForm::sbNZPPercClick()
{
    RequireCurrentItem("TPlanProductForm.sbNZPPercClick");
    // The window is opened for the whole project, not for the current row.
    ViewLink()->Perform(VmOpenView, kNZPPercentView, intptr_t(static_cast<TKvorObject *>(Project())));
}

void TPlanProductForm::miToProductionClick()
{
    TKvorItem *item = RequireCurrentItem("TPlanProductForm.miToProductionClick");
    // Copies sales into production from the selected column's period to the end of the item's
    // range, overwriting what was there; earlier periods keep their values. With 100 sold and 20
    // used inside, a semi-product or product used as material gets 120, any other product 100.
    const int from = GetDateIndex(grItems->Col());
    const int range = item->GetRange();
    const bool ownUse = item->EcoFlagSet(efPRODUCTASMATERIAL) || item->EcoFlagSet(efSEMIPRODUCT);
    for (int t = from; t <= range; ++t) {
        Currency value;
        item->GetData(value, t, kKindSold);
        if (ownUse) {
            Currency inside;
            item->GetData(inside, t, kKindUsedInside);
            value = value + inside;
        }
        item->SetData(value, t, kKindProduced);
    }
    // Recalculation starts at the first changed period, since earlier ones were not touched.
    ViewLink()->RecalcProject(kPlanProductsFamily, from, range);
}

void TPlanProductForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    // A row without a reflector is never editable; the null test must stay ahead of the call on r.
    CanEdit = !IsReadOnly() && r && r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TPlanProductForm::RenameCurrentItem()
{
    RenamePlanProduct(this, CurrentItem());
}

TKvorItem *TPlanProductForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    // A null P is passed on as a null record, which makes BuildPlanProduct start from a freshly
    // initialised one. A parent that is not a TKvorItem becomes null and fails the assertion
    // there.
    auto *record = P ? CreateStructAs<TProductItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    return BuildPlanProduct(AFamily, dynamic_cast<TKvorItem *>(AParent), record);
}

void TPlanProductForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    // Both callbacks are ignored: the name comes from the product dialog and the parent from the
    // current row. The new row is not initialised a second time.
    InsertPlanProduct(this, RequireCurrentItem("TPlanProductForm.InsertNewItem"), false);
}
