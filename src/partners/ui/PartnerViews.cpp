/*
 * Enters the partner windows in the view registry, each as a class name, a factory function and a
 * view kind, and then registers the goods dialogs. The windows come from several headers of this
 * folder, and this is where they are tied to their kinds. The window entries are made once per
 * process, while the dialog registration is repeated on each call.
 */
#include "partners/ui/PartnerViews.h"

#include "core/ViewKinds.h"
#include "partners/ui/CustomersViews.h"
#include "partners/ui/ExciseViews.h"
#include "partners/ui/GoodsPartnerViews.h"
#include "partners/ui/GoodsPayViews.h"
#include "partners/ui/GoodsViews.h"
#include "partners/ui/OldDebtsViews.h"
#include "partners/ui/PayDebtsViews.h"
#include "partners/ui/SuppliersViews.h"
#include "partners/ui/TradeDlgs.h"
#include "partners/ui/TradeExpensesViews.h"
#include "views/ViewRegistry.h"

// Has to run before a partner window is requested through the registry.
void RegisterPartnerViews()
{
    // The initialiser of a function-local static runs only on the first call, and C++ makes
    // concurrent callers wait for it. Later calls skip the whole block. If a registration throws,
    // the static stays uninitialised and the next call starts again from the first entry.
    static const bool registered = [] {
        // In each entry the text, the template argument and the kind must describe the same
        // window. The compiler checks only that the class exists: a wrong string or kind would
        // build and then open another window or none.
        RegisterView(QStringLiteral("TfmSalePayForm"), &CreateViewInstance<TfmSalePayForm>, VkSalePay);
        RegisterView(QStringLiteral("TfmBuyPayForm"), &CreateViewInstance<TfmBuyPayForm>, VkBuyPay);
        RegisterView(QStringLiteral("TProdCustomersForm"), &CreateViewInstance<TProdCustomersForm>, VkProdCustomers);
        RegisterView(QStringLiteral("TIOCustomersSaleForm"), &CreateViewInstance<TIOCustomersSaleForm>,
                     VkCustomersSale);
        RegisterView(QStringLiteral("TServiceCustomersForm"), &CreateViewInstance<TServiceCustomersForm>,
                     VkServiceCustomers);
        RegisterView(QStringLiteral("TfmCustomerExciseForm"), &CreateViewInstance<TfmCustomerExciseForm>,
                     VkCustomerExcise);
        RegisterView(QStringLiteral("TfmSupplierExciseForm"), &CreateViewInstance<TfmSupplierExciseForm>,
                     VkSupplierExcise);
        RegisterView(QStringLiteral("TMatResSuppliersForm"), &CreateViewInstance<TMatResSuppliersForm>,
                     VkMatResSuppliers);
        RegisterView(QStringLiteral("TBuySuppliersForm"), &CreateViewInstance<TBuySuppliersForm>, VkBuySuppliers);
        RegisterView(QStringLiteral("TOPFSupplierForm"), &CreateViewInstance<TOPFSupplierForm>, VkOPFSupplier);
        RegisterView(QStringLiteral("TIOExpensesSuppliersForm"), &CreateViewInstance<TIOExpensesSuppliersForm>,
                     VkExpensesSuppliers);
        RegisterView(QStringLiteral("TIOPlanGoodsForm"), &CreateViewInstance<TIOPlanGoodsForm>, VkPlanGoods);
        RegisterView(QStringLiteral("TBuyGoodsForm"), &CreateViewInstance<TBuyGoodsForm>, VkBuyGoods);
        RegisterView(QStringLiteral("TSaleGoodsForm"), &CreateViewInstance<TSaleGoodsForm>, VkSaleGoods);
        RegisterView(QStringLiteral("TfmGoodsLoss"), &CreateViewInstance<TfmGoodsLoss>, VkGoodsLoss);
        RegisterView(QStringLiteral("TIOTradeExpensesForm"), &CreateViewInstance<TIOTradeExpensesForm>,
                     VkTradeExpenses);
        RegisterView(QStringLiteral("TGoodsSuppliersForm"), &CreateViewInstance<TGoodsSuppliersForm>, VkGoodsSuppliers);
        RegisterView(QStringLiteral("TGoodsCustomersForm"), &CreateViewInstance<TGoodsCustomersForm>, VkGoodsCustomers);
        RegisterView(QStringLiteral("TCoodsCustomersSaleForm"), &CreateViewInstance<TCoodsCustomersSaleForm>,
                     VkGoodsCustomersSale);
        RegisterView(QStringLiteral("TGoodsSuppliersBuyForm"), &CreateViewInstance<TGoodsSuppliersBuyForm>,
                     VkGoodsSuppliersBuy);
        RegisterView(QStringLiteral("TPayDebtsForm"), &CreateViewInstance<TPayDebtsForm>, VkPayDebts);
        // The two opening-debt windows share a base class but need an entry each, because the base
        // is abstract and each has its own kind.
        RegisterView(QStringLiteral("TDebitorsForm"), &CreateViewInstance<TDebitorsForm>, VkDebitors);
        RegisterView(QStringLiteral("TCreditorsForm"), &CreateViewInstance<TCreditorsForm>, VkCreditors);
        // The value carries no information; it only gives the static something to be initialised
        // with.
        return true;
    }();
    (void)registered;
    // Stands outside the static, so it runs on every call.
    RegisterTradeDialogs();
}
