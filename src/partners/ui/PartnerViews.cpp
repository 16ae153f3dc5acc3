#include "partners/ui/PartnerViews.h"

#include "core/ViewKinds.h"
#include "partners/ui/CustomersViews.h"
#include "partners/ui/ExciseViews.h"
#include "partners/ui/GoodsPayViews.h"
#include "partners/ui/SuppliersViews.h"
#include "views/ViewRegistry.h"

void RegisterPartnerViews()
{
    static const bool registered = [] {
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
        return true;
    }();
    (void)registered;
}
