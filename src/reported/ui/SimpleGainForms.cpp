/*
 * A one-column revenue window whose header row shows the root, and a version of it for other
 * activities that adds two footer rows. UpdateItemList rebuilds the rows from FRootItem whenever
 * OnUpdate fires. In the derived window CreateRootReflector supplies that root and creates the
 * footers, which FreeRootReflector and HandleMessage later release or forget.
 */
#include "reported/ui/SimpleGainForms.h"

#include "core/Exceptions.h"
#include "core/PrivateMessages.h"
#include "views/Reflectors.h"

#include <QAction>

using namespace Qt::StringLiterals;

TIoSimpleGainForm::TIoSimpleGainForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIoOneColForm(AViewLink, AViewType, DesignCaption)
{
    // The header row shows the root row.
    if (grItems->RowCount() < 2)
        grItems->SetRowCount(2);
    grItems->SetFixedRows(1);
    miM12 = AddMenuSeparator();
    miPlanIndex = AddMenuAction(u"Планирование в индексах"_s, QKeySequence(Qt::CTRL | Qt::Key_I), [] {});
    // Handlers already attached to the action are dropped first, so one click runs only the
    // insertion connected below.
    disconnect(miInsert, &QAction::triggered, nullptr, nullptr);
    connect(miInsert, &QAction::triggered, this, [this] { RunCommand([this] { miInsertClick(); }); });
    // The options are changed in a local copy and reach the grid only through SetOptions.
    TQivGridOptions options = grItems->Options();
    options.Include(goRowMoving);
    grItems->SetOptions(options);
    grItems->OnRowMoved = [this](TQivCustomGrid *, int F, int T) { RunCommand([&] { grItemsRowMoved(F, T); }); };
}

void TIoSimpleGainForm::FormCreate()
{
    TIoOneColForm::FormCreate();
    // Assigned after the inherited FormCreate, so this handler stays in place whatever that call
    // sets.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TIoSimpleGainForm::UpdateItemList()
{
    // Without a root the rows already shown stay as they are.
    if (!FRootItem)
        return;
    BeginUpdate();
    try {
        ClearReflectors();
        ItemsToList(static_cast<TKvorHostObject *>(FRootItem), TEcoFlags());
    } catch (...) {
        // EndUpdate has to match BeginUpdate on this path too, or the window would stay in its
        // updating state after an error.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TKvorItem *TIoSimpleGainForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIoSimpleGainForm.GetItemParent");
    // A row that can hold others becomes the parent itself; a leaf passes on its own parent, so
    // the new row becomes its sibling.
    return AItem->CanBeParent() ? AItem : AItem->GetParent();
}

void TIoSimpleGainForm::InitCreateStruct(TKvorItem *, TEcoFlags &Flags)
{
    // Replaces whatever flags the caller passed in; the parent has no influence.
    Flags = TEcoFlags{efONLYSUM, efHASNATDATA};
}

void TIoSimpleGainForm::miInsertClick()
{
    InsertNewItem(
        [](TKvorItem *Item, bool) {
            return Item && Item->FlagSet(1) ? u"Статья"_s : (Item ? Item->GetName() : QString());
        },
        nullptr);
}

void TIoSimpleGainForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    // Holds because the constructor fixes exactly one row; a second fixed row would fail here.
    KVOR_ASSERT(ARow == 0, "TIoSimpleGainForm.DrawFixedRow");
    TIoOneColForm::DrawFixedRow(ACol, ARow, ARect);
}

void TIoSimpleGainForm::grItemsRowMoved(int FromIndex, int ToIndex)
{
    MoveRowByDragging(FromIndex, ToIndex, TDragRule::LeafAcrossParents, 1);
}

// ---- the revenue window of other kinds of activity ----------------------------------------------

TFactOtherGainForm::TFactOtherGainForm(TViewLink *AViewLink, quint16 AViewType)
    : TIoSimpleGainForm(AViewLink, AViewType)
{
    grItems->SetFooterRowCount(2);
}

void TFactOtherGainForm::FormCreate()
{
    FFooters.Free();
    SetFamilyNo(2);
    TIoSimpleGainForm::FormCreate();
}

void TFactOtherGainForm::CreateRootReflector()
{
    SetFamilyNo(2);
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    FRootItem = project ? dynamic_cast<TKvorItem *>(project->SearchObject(2, 1, 0)) : nullptr;
    KVOR_ASSERT(FRootItem, "TFactOtherGainForm.CreateRootReflector");
    FFooters.Create(2, 3, 6, "TFactOtherGainForm.CreateRootReflector");
    if (!FRootReflector)
        FRootReflector = new TFactEcoReflector(FRootItem, this, u"Чистая выручка"_s);
}

void TFactOtherGainForm::FreeRootReflector()
{
    FFooters.Free();
    TIoSimpleGainForm::FreeRootReflector();
}

bool TFactOtherGainForm::HandleMessage(TMessage &M)
{
    // The message carries the freed reflector's address. If it was a footer, FFooters drops it and
    // handling ends; otherwise the inherited handler gets the message.
    if (M.Msg == VmReflectorFreed && FFooters.Forget(reinterpret_cast<TReflector *>(M.LParam)))
        return true;
    return TIoSimpleGainForm::HandleMessage(M);
}

int TFactOtherGainForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TFactOtherGainForm.AddItem");
    return AddReflector(new TFactEcoReflector(AItem, this));
}

int TFactOtherGainForm::CalcFirstColWidth()
{
    return FFooters.FitFirstColWidth(TIoSimpleGainForm::CalcFirstColWidth());
}

void TFactOtherGainForm::FillExportParams(TExportInfoStruct &Info)
{
    TIoSimpleGainForm::FillExportParams(Info);
    // Set after the inherited call so that it cannot overwrite them. Both callbacks capture this,
    // so the window must outlive the export.
    Info.EIOnFillFixed = [this](TExportMaster *Master) { ExportRootRow(Master); };
    Info.EIOnFillFooter = [this](TExportMaster *Master) { FFooters.Export(Master); };
    Info.EIBodyDelta2 = 1;
}
