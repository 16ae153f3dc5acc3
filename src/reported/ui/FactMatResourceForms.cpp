/*
 * Handles the material costs of a reported variant and recomputes their stocks. A project option
 * tells whether stocks are computed: FormCreate sets the menu check and the button from it, and
 * miNeedAutoCalcClick changes it. Switching it on recomputes the tree from the top, while
 * sbCalcClick works on the current row and turns the option on just for that time. Both go through
 * RecalcMaterialRestTree and evaluate the rows above afterwards, since these depend on the rows
 * below.
 */
#include "reported/ui/FactMatResourceForms.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "core/ViewKinds.h"
#include "economics/MaterialExpenseItems.h"
#include "economics/ui/CustomProductViews.h"
#include "shell/ProjectOptions.h"
#include "views/QivDrawGrid.h"
#include "views/ReflexForms.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Recomputes the stocks of Row and everything below it, each group after its
// rows, from period From to the end of the variant.
void RecalcMaterialRestTree(TKvorItem *Row, int From)
{
    const int last = Row->GetRange();
    // A row with children is evaluated after them and computes no stock of its own; a leaf
    // computes its stock, and a leaf of another class is skipped. From is used as given, so
    // sbCalcClick does its own clamping.
    if (Row->GetCount() > 0) {
        for (int i = 0; i < Row->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)); child && child->GetParent() == Row)
                RecalcMaterialRestTree(child, From);
        Row->Evaluate(From, last);
    } else if (auto *material = dynamic_cast<TCustomMatExpensesItem *>(Row)) {
        material->RecalcMaterialRest(From, last);
    }
}

} // namespace

TIOFactMatResourcesForm::TIOFactMatResourcesForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOMatResourcesForm(AViewLink, AViewType, u"Затраты на материальные ресурсы"_s)
{
    sbCalc = AddPanelButton(pnButtons, "sbCalc", u"О"_s, u"Пересчет остатков на складе"_s);
    connect(sbCalc, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCalcClick(); }); });
    miNeedAutoCalc = new QAction(u"Автоматический пересчет остатков на складе"_s, this);
    miNeedAutoCalc->setObjectName(u"miNeedAutoCalc"_s);
    miNeedAutoCalc->setCheckable(true);
    connect(miNeedAutoCalc, &QAction::triggered, this, [this] { RunCommand([this] { miNeedAutoCalcClick(); }); });
    const QList<QAction *> actions = PopupMenu->actions();
    QAction *first = actions.isEmpty() ? nullptr : actions.first();
    // In an empty menu first is null and Qt appends both entries; otherwise they land above the
    // old first action, the switch on top.
    PopupMenu->insertAction(first, miNeedAutoCalc);
    PopupMenu->insertSeparator(first);
}

bool TIOFactMatResourcesForm::StocksComputed()
{
    TKvorHostObject *project = Project();
    return project && project->GetAddOptions().Contains(ProjectOptions::OldFileM);
}

void TIOFactMatResourcesForm::FormCreate()
{
    TIOMatResourcesForm::FormCreate();
    SetTestString(u"Израсходованно  "_s);
    const bool automatic = StocksComputed();
    miNeedAutoCalc->setChecked(automatic);
    sbCalc->setEnabled(!automatic);
}

void TIOFactMatResourcesForm::CheckMenus(int ACol, int ARow)
{
    TIOMatResourcesForm::CheckMenus(ACol, ARow);
    miNeedAutoCalc->setEnabled(!IsReadOnly());
}

TKvorItem *TIOFactMatResourcesForm::CreateResourceItem(TKvorHostObject *AFamily, TKvorItem *AParent, int ACount,
                                                       TMatResourceItemCreateStruct *P)
{
    auto *family = dynamic_cast<TFamily *>(AFamily);
    KVOR_ASSERT(family && AParent, "TIOFactMatResourcesForm.BuildNewResource");
    TKvorObject *made = family->CreateNewKvorObject(u"TFactMaterialExpensesItem"_s);
    auto *row = dynamic_cast<TKvorItem *>(made);
    // The cast fails for null and for an object of another class. Such an object has not been
    // placed yet, so it is deleted before the exception; deleting null does nothing.
    if (!row) {
        delete made;
        throw EAssertionFailed(u"Assertion failure (TIOFactMatResourcesForm.BuildNewResource)"_s);
    }
    // The caller's record is changed in place, before it goes to CreateParam. With pioNormCost
    // set, efHASNATDATA is not added, though one already in the record stays; without a record the
    // row gets the three flags directly.
    if (P) {
        P->ItemFlags.Include(efSUB);
        P->ItemFlags.Include(efMATRES);
        if (!P->ItemOptions.Contains(pioNormCost))
            P->ItemFlags.Include(efHASNATDATA);
        row->CreateParam(static_cast<TKvorCreateStruct *>(P));
    } else {
        row->SetEcoFlags(TEcoFlags{efSUB, efMATRES, efHASNATDATA}, true);
    }
    PlaceNewResourceRow(family, row, AParent, ACount);
    return row;
}

void TIOFactMatResourcesForm::RecalcAllRests()
{
    TKvorItem *root = RootItem();
    KVOR_ASSERT(root, "TIOFactMatResourcesForm.RecalcAllRests");
    const int from = Project()->GetBegEcoDateIndex() + 1;
    for (int i = 0; i < root->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(root->GetItems(i)); child && child->GetParent() == root)
            RecalcMaterialRestTree(child, from);
    // The loop covers the rows under the root, so the root is evaluated last, from finished
    // groups.
    root->Evaluate(from, root->GetRange());
    for (int page = 0; page < 2; ++page)
        FooterGrid(page)->viewport()->update();
}

void TIOFactMatResourcesForm::miNeedAutoCalcClick()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOFactMatResourcesForm.miNeedAutoCalcClick");
    const bool automatic = miNeedAutoCalc->isChecked();
    project->IncludeAddOption(TSysCharSet{ProjectOptions::OldFileM}, automatic);
    project->SetDirty(true);
    sbCalc->setEnabled(!automatic);
    if (automatic)
        RecalcAllRests();
    ViewLink()->UpdateViews();
}

void TIOFactMatResourcesForm::sbCalcClick()
{
    TKvorItem *row = CurrentItem();
    TQivDrawGrid *grid = GetActiveGrid();
    if (!row || !grid)
        return;
    TKvorHostObject *project = Project();
    // A column with date index 0 or below starts the recalculation at period 1.
    const int from = std::max(GetDateIndex(grid->Col()), 1);
    // The stocks are computed for this one recalculation only.
    project->IncludeAddOption(TSysCharSet{ProjectOptions::OldFileM}, true);
    try {
        // For a row in group G under the root, the loop after this call evaluates G and then the
        // root; for the root itself the loop does not run.
        RecalcMaterialRestTree(row, from);
        // The groups above sum the stocks just computed.
        for (TKvorItem *up = row == RootItem() ? nullptr : row->GetParent(); up;
             up = up == RootItem() ? nullptr : up->GetParent())
            up->Evaluate(from, up->GetRange());
    } catch (...) {
        // The option must be off again before the error leaves, or the project would stay in
        // computed mode with the menu check still off.
        project->IncludeAddOption(TSysCharSet{ProjectOptions::OldFileM}, false);
        throw;
    }
    // Plain false restores the earlier state only because sbCalc is disabled while the option is
    // on; a call from elsewhere would have to save the old value.
    project->IncludeAddOption(TSysCharSet{ProjectOptions::OldFileM}, false);
    project->SetDirty(true);
    FooterGrid(GetActivePageNo())->viewport()->update();
    ViewLink()->UpdateViews();
}

void RegisterFactMatResourceExpandRules()
{
    RegisterExpandRule(VkFactMatResources, {1, 2, 1});
}
