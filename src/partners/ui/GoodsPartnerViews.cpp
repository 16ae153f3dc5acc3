/*
 * Sets up the windows that list the suppliers and customers of a goods row, by quantity and by
 * value. The quantity windows add little more than a title to their base class, while the value
 * windows share a base with a payments button. UpdateRowButtons enables the button for a row, and
 * a click asks the view link to open the payment window. The derived form's HasPayments governs
 * both steps, and its PaymentsViewKind picks the window.
 */
#include "partners/ui/GoodsPartnerViews.h"

#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/CustomerItems.h"
#include "economics/ui/CustomProductViews.h"
#include "partners/ui/SuppliersViews.h"

#include <QAction>
#include <QToolButton>

namespace {

// Gives null both for a row without a reflector and for an item of another class, so callers treat
// either as no partner.
TCustomerItem *CustomerOfRow(TIOGridForm *Form, int ARow)
{
    TReflector *r = Form->RowReflector(ARow);
    return r ? dynamic_cast<TCustomerItem *>(r->Item()) : nullptr;
}

} // namespace

TGoodsSuppliersForm::TGoodsSuppliersForm(TViewLink *AViewLink, quint16 AViewType)
    : TIONatCustomersForm(AViewLink, AViewType, QStringLiteral("Приобретение товаров у поставщиков"))
{
    NameSupplierCommands(this);
}

TGoodsCustomersForm::TGoodsCustomersForm(TViewLink *AViewLink, quint16 AViewType)
    : TIONatCustomersForm(AViewLink, AViewType, QStringLiteral("Реализация товаров покупателям"))
{
}

// ---- value windows ---------------------------------------------------------------------------

TGoodsPartnersValueForm::TGoodsPartnersValueForm(TViewLink *AViewLink, quint16 AViewType,
                                                 const QString &DesignCaption, const QString &PayHint)
    : TIOCustomersForm(AViewLink, AViewType, DesignCaption)
{
    sbCustomPay = AddPanelButton(pnButtons, "sbCustomPay", QStringLiteral("Т"), PayHint);
    connect(sbCustomPay, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomPayClick(); }); });
}

QString TGoodsPartnersValueForm::GetChartTitle()
{
    return QStringLiteral("По товару \"") + (FRootSt ? FRootSt->GetName() : QString()) + QStringLiteral("\"");
}

void TGoodsPartnersValueForm::UpdateRowButtons(int ARow)
{
    TCustomerItem *row = CustomerOfRow(this, ARow);
    // HasPayments dereferences its argument, so the null test must stay in front of it.
    sbCustomPay->setEnabled(row && HasPayments(row));
}

void TGoodsPartnersValueForm::sbCustomPayClick()
{
    TCustomerItem *row = CustomerOfRow(this, grItems->Row());
    // Stricter than the button's test: a row whose GetCount() is above zero opens nothing. The
    // pointer is cast to TKvorObject before it becomes an integer, so the receiver must read it
    // back as that same type.
    if (row && row->GetCount() == 0 && HasPayments(row))
        ViewLink()->Perform(VmOpenZoomView, PaymentsViewKind(), intptr_t(static_cast<TKvorObject *>(row)));
}

TCoodsCustomersSaleForm::TCoodsCustomersSaleForm(TViewLink *AViewLink, quint16 AViewType)
    : TGoodsPartnersValueForm(AViewLink, AViewType,
                              QStringLiteral("Планируемая выручка от реализации товара покупателям"),
                              QStringLiteral("Платежи, связанные с реализацией товара"))
{
}

bool TCoodsCustomersSaleForm::HasPayments(TCustomerItem *Row)
{
    // Either option alone is enough to enable the payments button.
    const TItemOptions options = Row->Options();
    return options.Contains(pioExpCustoms) || options.Contains(pioSaleTax);
}

quint16 TCoodsCustomersSaleForm::PaymentsViewKind()
{
    return VkSalePay;
}

void TCoodsCustomersSaleForm::AddPartnerRows(TCustomerItem *Row)
{
    // Between the two lists the outer kinds rise by ten, 0 to 10 and 2 to 12. The middle one, the
    // quantity that TGoodsCustomersForm also shows as 1, is the same in both.
    AddCurrencySplit(Row, {0, 1, 2}, {10, 1, 12}, QStringLiteral("  а) выручка в %1"),
                     QStringLiteral("  б) выручка в %1"));
}

TGoodsSuppliersBuyForm::TGoodsSuppliersBuyForm(TViewLink *AViewLink, quint16 AViewType)
    : TGoodsPartnersValueForm(AViewLink, AViewType, QStringLiteral("Планируемая стоимость товара у поставщиков"),
                              QStringLiteral("Ввозные таможенные платежи"))
{
    miRenameCustomer->setText(QStringLiteral("Изменение характеристик поставщика ..."));
}

bool TGoodsSuppliersBuyForm::HasPayments(TCustomerItem *Row)
{
    return Row->Options().Contains(pioCustoms);
}

quint16 TGoodsSuppliersBuyForm::PaymentsViewKind()
{
    return VkBuyPay;
}

void TGoodsSuppliersBuyForm::AddPartnerRows(TCustomerItem *Row)
{
    // The first list repeats HeaderKinds, so change the two together. Quantity kind 5 again stays
    // the same while 4 and 6 become 14 and 16.
    AddCurrencySplit(Row, {4, 5, 6}, {14, 5, 16}, QStringLiteral("  а) в %1"), QStringLiteral("  б)  в %1"));
}
