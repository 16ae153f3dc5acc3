/*
 * Shows one branch of the variant's tree as a read-only grid, with the root painted in the fixed
 * header row. CreateRootReflector finds the root and raises when there is none; UpdateItemList,
 * run through OnUpdate, then needs that root to rebuild the rows below it. Editing is shut off in
 * three places that have to agree: the menu actions, the grid's edit event and the row reflectors.
 */
#include "reported/ui/UseProfitForms.h"

#include "core/ExportInfos.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "economics/EcoItems.h"
#include "views/QivDrawGrid.h"
#include "views/TextMeasures.h"
#include "views/ViewRegistry.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {
constexpr qint16 kUseProfitFamily = 11;
constexpr qint16 kUseProfitGroup = 8192;
} // namespace

TUseProfitForm::TUseProfitForm(TViewLink *AViewLink, quint16 AViewType)
    : TIoOneColForm(AViewLink, AViewType, u"Использование прибыли"_s)
{
    // The header row shows the root row.
    if (grItems->RowCount() < 2)
        grItems->SetRowCount(2);
    // The grid was given at least two rows first, so one scrolling row remains below the fixed
    // one.
    grItems->SetFixedRows(1);
}

void TUseProfitForm::FormCreate()
{
    SetFamilyNo(kUseProfitFamily);
    TIoOneColForm::FormCreate();
    SetExpandable(true);
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    // Nothing typed here would be kept: the section is not saved.
    for (QAction *a : {miRename, miInsert, miDelete, miDelStr, miDelPeriod, miCopyStr, miCopyPeriod}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

void TUseProfitForm::AfterConstruction()
{
    TIoOneColForm::AfterConstruction();
    CheckMenus(grItems->Col(), grItems->Row());
}

void TUseProfitForm::CreateRootReflector()
{
    SetFamilyNo(kUseProfitFamily);
    TKvorHostObject *project = Project();
    // No project, no such object and an object of another type all end as null here, and so in the
    // same exception.
    auto *root = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kUseProfitFamily, kUseProfitGroup, 0))
                         : nullptr;
    if (!root)
        throw EReflexCrtError(u"В варианте нет данных об использовании прибыли."_s);
    KVOR_ASSERT(dynamic_cast<TCustomEcoItem *>(root), "TUseProfitForm.CreateRootReflector");
    FRootItem = root;
    if (!FRootReflector)
        FRootReflector = new TPlanEcoReflector(FRootItem, this);
}

void TUseProfitForm::UpdateItemList()
{
    KVOR_ASSERT(FRootItem, "TUseProfitForm.UpdateItemList");
    RunInUpdate([&] {
        // The old reflectors go first, or every refresh would list the rows a second time.
        ClearReflectors();
        ItemsToList(static_cast<TKvorHostObject *>(FRootItem), TEcoFlags());
    });
}

int TUseProfitForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TUseProfitForm.AddItem");
    // This reflector class refuses edits and takes one level off, as the root is not a row of the
    // list: a row at level 1 is shown at level 0.
    return AddReflector(new TUseProfitReflector(AItem, this));
}

int TUseProfitForm::CalcFirstColWidth()
{
    const int width = TIoOneColForm::CalcFirstColWidth();
    if (!FRootReflector)
        return width;
    // The header cell holds the root's name, so it counts too: a base width of 120, a name of 150
    // and margins of 4 give 158.
    return std::max(width, TextWidth(grItems->font(), FRootReflector->GetName()) + 2 * grItems->Margins());
}

void TUseProfitForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    KVOR_ASSERT(ARow == 0, "TUseProfitForm.DrawFixedRow");
    TIoOneColForm::DrawFixedRow(ACol, ARow, ARect);
}

void TUseProfitForm::CheckMenus(int ACol, int ARow)
{
    // The base sets the actions for the cell first; disabling them before this call could be
    // undone by it.
    TIoOneColForm::CheckMenus(ACol, ARow);
    for (QAction *a : {miRename, miInsert, miDelete, miDelStr, miDelPeriod, miCopyStr, miCopyPeriod})
        a->setEnabled(false);
}

void TUseProfitForm::grItemsEditCell(TQivCustomGrid *, int, int, bool &CanEdit)
{
    CanEdit = false;
}

void TUseProfitForm::FillExportParams(TExportInfoStruct &Info)
{
    TIoOneColForm::FillExportParams(Info);
    Info.EIBodyDelta1 = 1;
    Info.EIBodyDelta2 = 1;
}
