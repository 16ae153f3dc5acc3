/*
 * Shows reported production and sales and keeps product stocks either computed or typed, according
 * to one option letter stored in the project. FormCreate reads that letter into the menu check and
 * enables the recalculation button only while stocks are typed; toggling the menu item writes the
 * letter back. Both the toggle and the button end in RecalcStocks, which walks a row's subtree,
 * and then refresh the stock grid and the other views. The period command serves two grids, and
 * keyboard focus decides which one it acts on.
 */
#include "economics/ui/FactProductViews.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "economics/ProductItems.h"
#include "views/QivDrawGrid.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr qint16 kRevenueFamily = 2;
constexpr quint8 kAutoStocksOption = 'p';

// Recomputes the stocks of Row and everything below it, each group after its
// children, from period From to the end of the variant.
void RecalcStocks(TKvorItem *Row, int From)
{
    for (int i = 0; i < Row->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)))
            RecalcStocks(child, From);
    // A start of 0 or below is raised to 1. Rows of other kinds are passed over here, though their
    // children have already been handled.
    if (auto *product = dynamic_cast<TCustomProductItem *>(Row))
        product->RecalcProductRest(std::max(From, 1), product->GetRange());
}

} // namespace

TFactProductForm::TFactProductForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOProductForm(AViewLink, AViewType, QStringLiteral("Производство и реализация продукции"))
{
    SetFamilyNo(kRevenueFamily);
    sbCalc = AddPanelButton(pnButtons, "sbCalc", QStringLiteral("О"), QStringLiteral("Пересчет остатков на складе"));
    connect(sbCalc, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCalcClick(); }); });

    miNeedAutoCalc = new QAction(QStringLiteral("Автоматический пересчет остатков продукции"), this);
    miNeedAutoCalc->setCheckable(true);
    // Bound to triggered, not toggled, so the setChecked call in FormCreate neither rewrites the
    // option nor starts a recalculation.
    connect(miNeedAutoCalc, &QAction::triggered, this, [this] { RunCommand([this] { miNeedAutoCalcClick(); }); });
    const QList<QAction *> actions = PopupMenu->actions();
    // With an empty menu this stays null, and Qt then appends the action instead of inserting it
    // before another.
    QAction *first = actions.isEmpty() ? nullptr : actions.first();
    PopupMenu->insertAction(first, miNeedAutoCalc);
    PopupMenu->insertSeparator(first);

    // The period command is offered here, and on the stock grid it clears stocks.
    miDelPeriod->setVisible(true);
    // Drops the handlers already attached; otherwise they would run beside the new one, which
    // calls the inherited command itself when needed.
    disconnect(miDelPeriod, &QAction::triggered, nullptr, nullptr);
    connect(miDelPeriod, &QAction::triggered, this, [this] { RunCommand([this] { miDelPeriodClick(); }); });
}

void TFactProductForm::FormCreate()
{
    SetFamilyNo(kRevenueFamily);
    TIOProductForm::FormCreate();
    TKvorHostObject *project = Project();
    const bool automatic = project && project->DoGetAddOptions().Contains(kAutoStocksOption);
    miNeedAutoCalc->setChecked(automatic);
    sbCalc->setEnabled(!automatic);
}

void TFactProductForm::CheckMenus(int ACol, int ARow)
{
    TIOProductForm::CheckMenus(ACol, ARow);
    miNeedAutoCalc->setEnabled(!IsReadOnly());
    // From the stock grid the period command clears stocks, whatever the product cell allows.
    if (QApplication::focusWidget() == grBottom)
        miDelPeriod->setEnabled(!IsReadOnly() && miDelPeriod->isVisible());
}

void TFactProductForm::miNeedAutoCalcClick()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project && FGainSt, "TFactProductForm.miNeedAutoCalcClick");
    // Qt flips a checkable action before it emits triggered, so this is already the new state.
    const bool automatic = miNeedAutoCalc->isChecked();
    project->IncludeAddOption(TSysCharSet{kAutoStocksOption}, automatic);
    sbCalc->setEnabled(!automatic);
    if (automatic) {
        const int from = project->GetBegEcoDateIndex() + 1;
        for (int i = 0; i < FGainSt->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(FGainSt->GetItems(i)))
                RecalcStocks(child, from);
        RefreshBottomGrid();
    }
    ViewLink()->UpdateViews();
}

void TFactProductForm::sbCalcClick()
{
    TKvorItem *row = RequireCurrentItem("TFactProductForm.sbCalcClick");
    // A product inside a group: the group's stocks move with it.
    if (TKvorItem *parent = row->GetParent(); parent && !parent->EcoFlagSet(efTOTAL))
        row = parent;
    // Periods before the current column keep their stocks.
    RecalcStocks(row, GetDateIndex(grItems->Col()));
    grBottom->viewport()->update();
    ViewLink()->UpdateViews();
}

void TFactProductForm::miDelPeriodClick()
{
    if (QApplication::focusWidget() != grBottom) {
        TIOProductForm::miDelPeriodClick();
        return;
    }
    ClearBottomGridStocks();
}
