#pragma once
// The reported goods windows of a trade fact variant (family 35):
//
//   360  TIOFactGoodsForm  purchases, sales and stock of each kind of goods,
//                          the stock either computed from the movements
//                          (variant option 112) or typed and recomputed on
//                          demand, typed stocks of a period cleared from the
//                          stock grid
//   361  TIOBuyCostForm    the purchase value, the sale quantity (shown only)
//                          and the purchase price of the goods sold

#include "partners/ui/GoodsViews.h"

class TIOFactGoodsForm : public TIOGoodsForm
{
    Q_OBJECT

public:
    TIOFactGoodsForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOFactGoodsForm"; }

    // ---- components ----
    QToolButton *sbCalc = nullptr;
    QAction *miNeedAutoCalc = nullptr;

    // ---- inherited operations answered here ----
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = QStringLiteral("TFactGoodsItem"); }
    void CheckMenus(int ACol, int ARow) override;

    // ---- grid and menu events ----
    // Switches between computed and typed stocks; switching on recomputes
    // every stock of the goods, switching off keeps them as they are.
    void miNeedAutoCalcClick();
    // Recomputes the stocks of the current kind of goods, with the group
    // under the total it belongs to, from the current period.
    void sbCalcClick();
    // On the stock grid: clears the typed stocks the current column shows
    // for every row; on the goods grid: the period command of the plan windows.
    void miDelPeriodClick();

protected:
    void FormCreate() override;

private:
    void RecalcAllRests();
};

class TIOBuyCostForm : public TIOShowUnitForm
{
    Q_OBJECT

public:
    TIOBuyCostForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOBuyCostForm"; }

    // ---- inherited operations answered here ----
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды товаров"); }
    void CreateRootReflector() override;
    int AddItem(TKvorItem *AItem) override;
    // A chart shows the purchase value, the quantity sold or the purchase
    // price as the chosen sub-column says; money in the display scale.
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

protected:
    void FormCreate() override;
};
