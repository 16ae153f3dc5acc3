/*
 * Shows the customs payments of one goods partner: export duties for a customer, import payments
 * for a supplier. Both forms hook UpdateItemList to the update event in FormCreate, so the lines
 * are rebuilt from the root partner's current state each time. The number given to AddPayLine
 * comes back through IdxData, and grItemsEditCell uses it to decide which cells accept input.
 */
#include "partners/ui/GoodsPayViews.h"

#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "views/QivDrawGrid.h"

namespace {


// One text serves as both the design caption and the tail set in SetRootItem; it opens with a full
// stop because it follows the owner's name.
const QString &SaleCaption()
{
    static const QString s = QStringLiteral(". Платежи, связанные с реализацией товара");
    return s;
}

const QString &BuyCaption()
{
    static const QString s = QStringLiteral(". Ввозные таможенные платежи");
    return s;
}

void OwnerNameOf(TKvorItem *Root, QString &S)
{
    // Clearing first means that a missing root or parent yields an empty name instead of the
    // caller's old text.
    S.clear();
    if (Root && Root->GetParent())
        S = Root->GetParent()->GetName();
}

// A null root or one of another class gives default options, so grItemsEditCell can ask without
// testing the root.
TItemOptions OptionsOf(TKvorItem *Root)
{
    auto *row = dynamic_cast<TCustomerItem *>(Root);
    return row ? row->Options() : TItemOptions();
}

} // namespace

// ---- export customs duties of a goods customer -----------------------------------------------

TfmSalePayForm::TfmSalePayForm(TViewLink *AViewLink, quint16 AViewType) : TfmPayForm(AViewLink, AViewType, SaleCaption())
{
}

void TfmSalePayForm::FormCreate()
{
    // The family is fixed to trade here, whereas the excise windows take it from their root.
    SetFamilyNo(eco::kTradeFamily);
    TfmPayForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TfmSalePayForm::UpdateItemList()
{
    BeginUpdate();
    try {
        ClearReflectors();
        if (FRootSt && OptionsOf(FRootSt).Contains(pioExpCustoms))
            AddPayLine(QStringLiteral("Вывозные таможенные пошлины"), 13);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfmSalePayForm::SetRootItem(TKvorItem *Row)
{
    TfmPayForm::SetRootItem(Row);
    CaptionAfterOwner(SaleCaption());
}

void TfmSalePayForm::GetRootItemName(QString &S)
{
    OwnerNameOf(FRootSt, S);
}

void TfmSalePayForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    auto *line = dynamic_cast<TPayReflector *>(RowReflector(ARow));
    // The option is asked again because a line built earlier stays in the grid until the next
    // update.
    CanEdit = !IsReadOnly() && line && line->IdxData() == 13 && OptionsOf(FRootSt).Contains(pioExpCustoms);
}

// ---- import customs payments of a goods supplier ---------------------------------------------

TfmBuyPayForm::TfmBuyPayForm(TViewLink *AViewLink, quint16 AViewType) : TfmPayForm(AViewLink, AViewType, BuyCaption())
{
}

void TfmBuyPayForm::FormCreate()
{
    SetFamilyNo(eco::kTradeFamily);
    TfmPayForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TfmBuyPayForm::UpdateItemList()
{
    BeginUpdate();
    try {
        ClearReflectors();
        // A supplier with excise gets three lines, 22, 25 and 24 in that order, and one without
        // gets two. The lines do not depend on pioCustoms; that option only governs editing.
        if (auto *supplier = dynamic_cast<TCustomerItem *>(FRootSt.Get())) {
            AddPayLine(QStringLiteral("Ввозные таможенные платежи"), 22);
            if (supplier->GetHasExcise())
                AddPayLine(QStringLiteral("Акцизы, уплачиваемые органам таможенного оформления"), 25);
            AddPayLine(QStringLiteral("НДС, уплачиваемый органам таможенного оформления"), 24);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfmBuyPayForm::SetRootItem(TKvorItem *Row)
{
    TfmPayForm::SetRootItem(Row);
    CaptionAfterOwner(BuyCaption());
}

void TfmBuyPayForm::GetRootItemName(QString &S)
{
    OwnerNameOf(FRootSt, S);
}

void TfmBuyPayForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    CanEdit = false;
    auto *supplier = dynamic_cast<TCustomerItem *>(FRootSt.Get());
    auto *line = dynamic_cast<TPayReflector *>(RowReflector(ARow));
    if (IsReadOnly() || !supplier || !line || !supplier->Options().Contains(pioCustoms))
        return;
    switch (line->IdxData()) {
    case 22: CanEdit = true; break;
    case 25: CanEdit = supplier->GetHasExcise(); break;
    default: break;   // the import VAT is the supplier row's own figure
    }
}
