#pragma once
// The reported products window of a fact variant: production and sales of
// each kind of product by period, the opening and closing stock of the
// current product under the grid. The user chooses whether stocks follow from
// production and sales or are typed, recomputes the stocks of a product or
// group on demand, and clears the typed stocks of a period.

#include "economics/ui/ProductViews.h"

class QToolButton;

class TFactProductForm : public TIOProductForm
{
    Q_OBJECT

public:
    TFactProductForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TFactProductForm"; }

    // ---- components ----
    QToolButton *sbCalc = nullptr;
    QAction *miNeedAutoCalc = nullptr;

    // ---- inherited operations answered here ----
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = QStringLiteral("TFactProductItem"); }
    void CheckMenus(int ACol, int ARow) override;

    // ---- grid and menu events ----
    // Switches between computed and typed stocks; switching on recomputes
    // every stock of the variant, switching off keeps them as they are.
    void miNeedAutoCalcClick();
    // Recomputes the stocks of the current product, or of its whole group,
    // from the current period to the end of the variant.
    void sbCalcClick();
    // On the stock grid: clears the typed opening stocks of the current
    // period for every row; on the products grid: the period command of the
    // plan windows.
    void miDelPeriodClick();

protected:
    void FormCreate() override;
};
