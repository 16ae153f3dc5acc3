#include "reported/ui/SimpleGainForms.h"

#include "core/Exceptions.h"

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
    disconnect(miInsert, &QAction::triggered, nullptr, nullptr);
    connect(miInsert, &QAction::triggered, this, [this] { RunCommand([this] { miInsertClick(); }); });
}

void TIoSimpleGainForm::FormCreate()
{
    TIoOneColForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TIoSimpleGainForm::UpdateItemList()
{
    if (!FRootItem)
        return;
    BeginUpdate();
    try {
        ClearReflectors();
        ItemsToList(static_cast<TKvorHostObject *>(FRootItem), TEcoFlags());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TKvorItem *TIoSimpleGainForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIoSimpleGainForm.GetItemParent");
    return AItem->CanBeParent() ? AItem : AItem->GetParent();
}

void TIoSimpleGainForm::InitCreateStruct(TKvorItem *, TEcoFlags &Flags)
{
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
