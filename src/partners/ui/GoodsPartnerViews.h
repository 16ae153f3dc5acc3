#pragma once
// The customers and suppliers of one kind of goods, opened by the goods
// windows for a goods row (their root):
//
//   73  TGoodsSuppliersForm      quantities bought from each supplier
//   71  TGoodsCustomersForm      quantities sold to each customer
//   72  TCoodsCustomersSaleForm  revenue, quantity and price by customer
//   74  TGoodsSuppliersBuyForm   purchase value, quantity and price by supplier
//
// In the two value windows a partner kept in another currency or scale shows
// three rows: its name, the read-only row in the variant's currency and the
// editable row in its own.

#include "partners/ui/CustomersViews.h"

class QToolButton;

class TGoodsSuppliersForm : public TIONatCustomersForm
{
    Q_OBJECT

public:
    TGoodsSuppliersForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TGoodsSuppliersForm"; }
    int GetDataIndex() override { return 5; }
    TPartnerStatus GetPartnerStatus() override { return psSupplier; }
    QString GetPartnerClassName() override { return QStringLiteral("TGoodsSupplierItem"); }
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Приобретение"); }
};

class TGoodsCustomersForm : public TIONatCustomersForm
{
    Q_OBJECT

public:
    TGoodsCustomersForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TGoodsCustomersForm"; }
    int GetDataIndex() override { return 1; }
    QString GetPartnerClassName() override { return QStringLiteral("TGoodsCustomerItem"); }
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Реализация"); }
};

// The value windows of goods: the payments button opens the payment window
// of the current partner row.
class TGoodsPartnersValueForm : public TIOCustomersForm
{
    Q_OBJECT

public:
    TGoodsPartnersValueForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption,
                            const QString &PayHint);
    const char *ClassName() const override { return "TGoodsPartnersValueForm"; }

    QToolButton *sbCustomPay = nullptr;

    // ---- operations introduced ----
    // Whether the partner row has payments of its own, and their window.
    virtual bool HasPayments(TCustomerItem *Row) = 0;
    virtual quint16 PaymentsViewKind() = 0;

    void sbCustomPayClick();

    // ---- inherited operations answered here ----
    QString GetChartTitle() override;
    void UpdateRowButtons(int ARow) override;
};

class TCoodsCustomersSaleForm : public TGoodsPartnersValueForm
{
    Q_OBJECT

public:
    TCoodsCustomersSaleForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TCoodsCustomersSaleForm"; }

    bool HasPayments(TCustomerItem *Row) override;
    quint16 PaymentsViewKind() override;
    qint16 GetPartnerGroup() override { return 12000; }
    void AddPartnerRows(TCustomerItem *Row) override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Выручка"); }
};

class TGoodsSuppliersBuyForm : public TGoodsPartnersValueForm
{
    Q_OBJECT

public:
    TGoodsSuppliersBuyForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TGoodsSuppliersBuyForm"; }

    bool HasPayments(TCustomerItem *Row) override;
    quint16 PaymentsViewKind() override;
    qint16 GetPartnerGroup() override { return 18000; }
    std::array<int, 3> HeaderKinds() override { return {4, 5, 6}; }
    void AddPartnerRows(TCustomerItem *Row) override;
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Поставщики"); }
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Стоимость"); }
};
