/*
 * Sets up the partner subsystem by registering its classes, then its windows, then the goods
 * dialogs. RegisterPartnersSubsystem is the entry point and calls RegisterPartnerViews, which
 * passes one table of windows to the registry. Nothing here remembers an earlier call, so each
 * call registers everything again.
 */
#include "partners/ui/PartnersSubsystem.h"

#include "core/ViewKinds.h"
#include "partners/PartnersClasses.h"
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

// Takes no account of whether it ran before; the caller decides how often the table is handed
// over.
void RegisterPartnerViews()
{
    // Each row holds the class name, the factory that creates the window and its view kind. A new
    // window needs its header above and one row here, with all three parts naming the same window,
    // since the compiler does not compare them.
    RegisterViews({
        {"TfmSalePayForm", &CreateViewInstance<TfmSalePayForm>, VkSalePay},
        {"TfmBuyPayForm", &CreateViewInstance<TfmBuyPayForm>, VkBuyPay},
        {"TProdCustomersForm", &CreateViewInstance<TProdCustomersForm>, VkProdCustomers},
        {"TIOCustomersSaleForm", &CreateViewInstance<TIOCustomersSaleForm>, VkCustomersSale},
        {"TServiceCustomersForm", &CreateViewInstance<TServiceCustomersForm>, VkServiceCustomers},
        {"TfmCustomerExciseForm", &CreateViewInstance<TfmCustomerExciseForm>, VkCustomerExcise},
        {"TfmSupplierExciseForm", &CreateViewInstance<TfmSupplierExciseForm>, VkSupplierExcise},
        {"TMatResSuppliersForm", &CreateViewInstance<TMatResSuppliersForm>, VkMatResSuppliers},
        {"TBuySuppliersForm", &CreateViewInstance<TBuySuppliersForm>, VkBuySuppliers},
        {"TOPFSupplierForm", &CreateViewInstance<TOPFSupplierForm>, VkOPFSupplier},
        {"TIOExpensesSuppliersForm", &CreateViewInstance<TIOExpensesSuppliersForm>, VkExpensesSuppliers},
        {"TIOPlanGoodsForm", &CreateViewInstance<TIOPlanGoodsForm>, VkPlanGoods},
        {"TBuyGoodsForm", &CreateViewInstance<TBuyGoodsForm>, VkBuyGoods},
        {"TSaleGoodsForm", &CreateViewInstance<TSaleGoodsForm>, VkSaleGoods},
        {"TfmGoodsLoss", &CreateViewInstance<TfmGoodsLoss>, VkGoodsLoss},
        {"TIOTradeExpensesForm", &CreateViewInstance<TIOTradeExpensesForm>, VkTradeExpenses},
        {"TGoodsSuppliersForm", &CreateViewInstance<TGoodsSuppliersForm>, VkGoodsSuppliers},
        {"TGoodsCustomersForm", &CreateViewInstance<TGoodsCustomersForm>, VkGoodsCustomers},
        {"TCoodsCustomersSaleForm", &CreateViewInstance<TCoodsCustomersSaleForm>, VkGoodsCustomersSale},
        {"TGoodsSuppliersBuyForm", &CreateViewInstance<TGoodsSuppliersBuyForm>, VkGoodsSuppliersBuy},
        {"TPayDebtsForm", &CreateViewInstance<TPayDebtsForm>, VkPayDebts},
        {"TDebitorsForm", &CreateViewInstance<TDebitorsForm>, VkDebitors},
        {"TCreditorsForm", &CreateViewInstance<TCreditorsForm>, VkCreditors},
    });
    // The dialogs that add and rename goods.
    RegisterTradeDialogs();
}

void RegisterPartnersSubsystem()
{
    // Class registration finishes before any view or dialog is entered, so whatever the later
    // steps look up among the partner classes is already there. Keep this order when adding steps.
    RegisterPartnerClasses();
    RegisterPartnerViews();
}
