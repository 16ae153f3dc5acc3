/*
 * Shows and exports a plan's products in quantities, and lets sibling products be gathered under a
 * new summary item. The form puts a reflector on the gain item as the root and one on each item
 * added; the reflector turns a grid column into the data kind its item is asked for. Whether an
 * amount may be typed depends on the item having no children and on the kind of project. Export
 * skips the column mapping and names its kinds line by line. Grouping changes the item tree,
 * recalculates the project and then updates the other views.
 */
#include "economics/ui/ProductViews.h"

#include "core/ExportReflectors.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "economics/ui/ProductChoiceDlgs.h"
#include "views/QivDrawGrid.h"

#include <QAction>

namespace {

constexpr int kProductMaxLevel = 5;

// Product data kinds behind the window's columns.
constexpr int kProductKindSold = 1;
constexpr int kProductKindProduced = 3;
constexpr int kKindAsMaterial = 4;
constexpr int kKindAsSemiProduct = 5;
constexpr int kKindStock = 7;
constexpr int kProductKindUsedInside = 24;
constexpr int kKindSoldToOneCustomer = 41;

} // namespace

// ---- TProductReflector ----------------------------------------------------------------------------

int TProductReflector::ConvertIndex(int J)
{
    // Column 2 has no fixed kind: it follows the item's flags. A semi-finished product gives 5
    // there, an item with neither flag gives 24, and an unknown column gives -1.
    TKvorItem *item = GetItem();
    switch (J) {
    case 0:
        return kProductKindProduced;
    case 1:
        // With no item this falls back to the plain sold kind.
        return item && item->GetIsPlan() ? kKindSoldToOneCustomer : kProductKindSold;
    case 2:
        // The material flag is tested first, so it wins if both flags are set; ExportProductRows
        // keeps the same order.
        if (item && item->EcoFlagSet(efPRODUCTASMATERIAL))
            return kKindAsMaterial;
        if (item && item->EcoFlagSet(efSEMIPRODUCT))
            return kKindAsSemiProduct;
        return kProductKindUsedInside;
    case 3:
        return kKindStock;
    default:
        return -1;
    }
}

TTypeEcoData TProductReflector::DataType(int)
{
    // The answer holds for the whole row, as the column is ignored.
    TKvorItem *item = GetItem();
    return item && item->GetHasNatData() ? dtNat : dtNone;
}

bool TProductReflector::GetCanEdit(int I, int J)
{
    TKvorItem *item = GetItem();
    if (!item)
        return false;
    // In a fact project the column plays no part: an item without children is editable, one with
    // children is not. Otherwise the item decides by data kind.
    if (item->GetIsFact())
        return item->GetCount() == 0;
    return item->GetCanEdit(I, ConvertIndex(J));
}

void TProductReflector::SetData(Currency AData, int I, int J)
{
    TPlanEcoReflector::SetData(AData, I, J);
    if (J == 0)
        RequireItem("TProductReflector.SetData")->Evaluate(I, I);
}

// ---- TIOProductForm -------------------------------------------------------------------------------

TIOProductForm::TIOProductForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOCustomProductForm(AViewLink, AViewType, DesignCaption)
{
    pnButtons->setMinimumWidth(87);
    miGroup = AddMenuAction(QStringLiteral("Агрегирование ..."), QKeySequence(), [this] { miGroupClick(); });
}

int TIOProductForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOProductForm.AddItem");
    return AddReflector(new TProductReflector(AItem, this));
}

void TIOProductForm::CreateRootReflector()
{
    TKvorHostObject *project = Project();
    FGainSt = project ? dynamic_cast<TKvorItem *>(project->GetGainItem()) : nullptr;
    KVOR_ASSERT(FGainSt, "TIOProductForm.CreateRootReflector");
    // A root that already exists is kept, so repeated calls don't create a second one.
    if (!FRootReflector)
        FRootReflector = new TProductReflector(FGainSt, this, QStringLiteral("Объем продукции в количественном выражении"));
}

void TIOProductForm::GetFixedRowCaption(int SubColumn, QString &S)
{
    switch (SubColumn) {
    case 0: S = QStringLiteral("Произведено"); break;
    case 1: S = QStringLiteral("Реализовано"); break;
    case 2: S = QStringLiteral("Направлено в производство"); break;
    default: S.clear(); break;
    }
}

int TIOProductForm::GetSubColumnDataKind(int SubColumn)
{
    // Sub-column 2 gives 0 here, because its kind varies with the flags of each row's item.
    switch (SubColumn) {
    case 0: return kProductKindProduced;
    case 1: return kProductKindSold;
    default: return 0;
    }
}

void TIOProductForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOCustomProductForm::FillExportParams(Info);
    // The order of the names matches the line numbers 0 to 4 that ExportProductRows passes to
    // ExportKindLine.
    Info.EIOnGetSubNames = [](TExportMaster *) {
        return QStringList{QStringLiteral("Остаток на начало периода"), QStringLiteral("Произведено"),
                           QStringLiteral("Реализовано"), QStringLiteral("Направлено в производство"),
                           QStringLiteral("Остаток на конец периода")};
    };
    TKvorHostObject *project = Project();
    if (project && !project->GetIsFact())
        Info.EIColsToRows = 5;
}

void TIOProductForm::ExportProductRows(TExportMaster *Export, TReflector *Reflector)
{
    KVOR_ASSERT(Reflector, "TIOProductForm.ExportProductRows");
    TKvorItem *item = Reflector->Item();
    KVOR_ASSERT(item, "TIOProductForm.ExportProductRows");
    TKvorHostObject *project = Project();
    const bool plan = project && !project->GetIsFact();
    const bool root = Reflector == FRootReflector;
    if (!root || GetExportColCount() > 0)
        ExportNameLine(Export, Reflector);
    // Opening and closing balance are both kind 7; the -1 here against the 0 below tells them
    // apart. The root gets neither.
    if (!root)
        ExportKindLine(Export, Reflector, 0, QStringLiteral("  - остаток на начало периода"), kKindStock, -1, true);
    ExportKindLine(Export, Reflector, 1, QStringLiteral("  - произведено"), kProductKindProduced, 0, false);
    ExportKindLine(Export, Reflector, 2, QStringLiteral("  - реализовано"), kProductKindSold, 0, false);
    // At most one usage line is written, always as number 3; a product with neither flag leaves
    // that number out.
    if (plan && item->EcoFlagSet(efPRODUCTASMATERIAL))
        ExportKindLine(Export, Reflector, 3, QStringLiteral("  - списано на материальные ресурсы"), kKindAsMaterial, 0,
                       false);
    else if (plan && item->EcoFlagSet(efSEMIPRODUCT))
        ExportKindLine(Export, Reflector, 3, QStringLiteral("  - израсходовано как полуфабрикат"), kKindAsSemiProduct,
                       0, false);
    if (plan && !root)
        ExportKindLine(Export, Reflector, 4, QStringLiteral("  - остаток на конец периода"), kKindStock, 0, true);
}

void TIOProductForm::CheckMenus(int ACol, int ARow)
{
    TIOCustomProductForm::CheckMenus(ACol, ARow);
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    TKvorItem *parent = item ? item->GetParent() : nullptr;
    // Grouping needs at least two children under the same parent, so a lone product or a row
    // without an item disables it.
    miGroup->setEnabled(!IsReadOnly() && parent && parent->GetCount() > 1);
}

void TIOProductForm::grBottomEditCell(int ACol, int ARow, bool &CanEdit)
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TIOProductForm.grBottomEditCell");
    TIOCustomProductForm::grBottomEditCell(ACol, ARow, CanEdit);
    // This can only narrow the base class's decision, never allow what it refused.
    CanEdit = CanEdit && item->GetCount() == 0;
}

void TIOProductForm::miGroupClick()
{
    TKvorItem *current = CurrentItem();
    KVOR_ASSERT(current, "TIOProductForm.miGroupClick");
    TKvorItem *parent = current->GetParent();
    KVOR_ASSERT(parent, "TIOProductForm.miGroupClick");
    // Taken before the summary is added, to give it the place of the current product later.
    const int index = parent->IndexOf(current);
    TAggregateList list;
    for (int i = 0; i < parent->GetCount(); ++i)
        if (TKvorItem *child = parent->GetChildren(i))
            list.push_back({child->GetName(), child});
    QString name;
    // The list is read again after the dialog, and what it then holds is what gets grouped. The
    // empty check also protects the front() call below.
    if (!KvorProductAggregate(name, &list, parent->GetLevel(), kProductMaxLevel) || list.empty())
        return;
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    // The first product of the list serves as the pattern for the summary; its name and three
    // flags are then overridden.
    list.front().Item->AskParam(static_cast<TKvorCreateStruct *>(&record));
    record.ItemName = name;
    for (TEcoFlag f : {efNZPBYPERCENT, efPRODUCTASMATERIAL, efSEMIPRODUCT})
        record.ItemFlags.Exclude(f);
    TKvorItem *summary = BuildNewItem(dynamic_cast<TKvorHostObject *>(parent->GetFamily()), parent, &record);
    KVOR_ASSERT(summary, "TIOProductForm.miGroupClick");
    const int at = parent->IndexOf(summary);
    // With five children and the current one at 1, a summary added at 5 moves to 1. This comes
    // before the products change parent, since their leaving would shift the positions.
    if (at >= 0 && at != index)
        parent->Move(at, std::min(index, parent->GetCount() - 1));
    // Walks the separate list, not the parent's children, which change with every SetParent.
    for (const TAggregateEntry &entry : list)
        entry.Item->SetParent(summary);
    summary->SetModified(true);
    // Recalculation precedes the message to the other views, so that they refresh from the new
    // totals.
    ViewLink()->RecalcProject(FamilyNo(), 0, Project()->GetRange());
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    SetCurrentRow(summary);
}
