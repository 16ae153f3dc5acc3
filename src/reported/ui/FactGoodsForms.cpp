/*
 * Edits the stock of goods in a trade variant and shows the purchase cost of the goods sold. One
 * project option decides how stocks arise: switching it on recomputes the whole tree and disables
 * the manual button; while it is off, sbCalcClick recomputes the current branch on demand. Both
 * paths go through RecalcRestTree and then update the views. In the purchase cost window, table
 * rows and charts take their three kinds of data from the same array, so its order fixes both.
 */
#include "reported/ui/FactGoodsForms.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "economics/EcoConsts.h"
#include "reported/FactGoodsItems.h"
#include "shell/ProjectOptions.h"
#include "views/GraphicReflectors.h"
#include "views/QivDrawGrid.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Sale and purchase kinds of the purchase cost window: value, quantity sold, price.
constexpr std::array<int, 3> kBuyCostKinds{4, 1, 6};

// Recomputes the stocks of Row and everything below it, each group after its
// kinds of goods, from period From to the end of the variant.
void RecalcRestTree(TKvorItem *Row, int From)
{
    // The parent check limits the walk to rows that name Row as their parent, so a listed row that
    // belongs elsewhere is not recomputed from here.
    for (int i = 0; i < Row->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)); child && child->GetParent() == Row)
            RecalcRestTree(child, From);
    // Rows of other classes are passed over, though their children have been visited. A From of 0
    // or less becomes 1, so the recomputation does not start at period 0.
    if (auto *goods = dynamic_cast<TFactGoodsItem *>(Row))
        goods->RecalcGoodsRest(std::max(From, 1), goods->GetRange());
}

} // namespace

// ---- TIOFactGoodsForm ----------------------------------------------------------------------------

TIOFactGoodsForm::TIOFactGoodsForm(TViewLink *AViewLink, quint16 AViewType) : TIOGoodsForm(AViewLink, AViewType)
{
    sbCalc = AddPanelButton(pnButtons, "sbCalc", u"О"_s, u"Пересчет остатков на складе"_s);
    connect(sbCalc, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCalcClick(); }); });
    miNeedAutoCalc = new QAction(u"Автоматический пересчет остатков товаров"_s, this);
    miNeedAutoCalc->setObjectName(u"miNeedAutoCalc"_s);
    miNeedAutoCalc->setCheckable(true);
    connect(miNeedAutoCalc, &QAction::triggered, this, [this] { RunCommand([this] { miNeedAutoCalcClick(); }); });
    const QList<QAction *> actions = PopupMenu->actions();
    QAction *first = actions.isEmpty() ? nullptr : actions.first();
    // Both insertions go before the former first action, giving the switch, a separator and then
    // the old menu. With an empty menu first is null and Qt appends instead.
    PopupMenu->insertAction(first, miNeedAutoCalc);
    PopupMenu->insertSeparator(first);

    miDelPeriod->setVisible(true);
    disconnect(miDelPeriod, &QAction::triggered, nullptr, nullptr);
    connect(miDelPeriod, &QAction::triggered, this, [this] { RunCommand([this] { miDelPeriodClick(); }); });
}

void TIOFactGoodsForm::FormCreate()
{
    TIOGoodsForm::FormCreate();
    TKvorHostObject *project = Project();
    const bool automatic = project && project->GetAddOptions().Contains(ProjectOptions::OldFileP);
    miNeedAutoCalc->setChecked(automatic);
    sbCalc->setEnabled(!automatic);
}

void TIOFactGoodsForm::CheckMenus(int ACol, int ARow)
{
    TIOGoodsForm::CheckMenus(ACol, ARow);
    miNeedAutoCalc->setEnabled(!IsReadOnly());
    // The stock grid has its own rule for this action; with the focus elsewhere the state left by
    // the base class stays.
    if (QApplication::focusWidget() == grBottom)
        miDelPeriod->setEnabled(!IsReadOnly() && miDelPeriod->isVisible());
}

void TIOFactGoodsForm::RecalcAllRests()
{
    TKvorItem *root = GainSt();
    KVOR_ASSERT(root, "TIOFactGoodsForm.RecalcAllRests");
    const int from = Project()->GetBegEcoDateIndex() + 1;
    for (int i = 0; i < root->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(root->GetItems(i)); child && child->GetParent() == root)
            RecalcRestTree(child, from);
    RefreshBottomGrid();
}

void TIOFactGoodsForm::miNeedAutoCalcClick()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOFactGoodsForm.miNeedAutoCalcClick");
    // Qt has flipped the check mark before the signal, so it already holds the wanted state. The
    // option is stored before RecalcAllRests runs, so code that reads it meanwhile sees the new
    // mode.
    const bool automatic = miNeedAutoCalc->isChecked();
    project->IncludeAddOption(TSysCharSet{ProjectOptions::OldFileP}, automatic);
    project->SetDirty(true);
    sbCalc->setEnabled(!automatic);
    if (automatic)
        RecalcAllRests();
    ViewLink()->UpdateViews();
}

void TIOFactGoodsForm::sbCalcClick()
{
    TKvorItem *row = RequireCurrentItem("TIOFactGoodsForm.sbCalcClick");
    // A kind of goods inside a group: the group's stocks move with it.
    while (TKvorItem *parent = row->GetParent()) {
        // The climb ends at the row directly under a total: for a kind of goods in group B, itself
        // in group A under the total, row becomes A and the whole of A is recomputed.
        if (parent->FlagSet(kFlagTotal))
            break;
        row = parent;
    }
    RecalcRestTree(row, GetDateIndex(grItems->Col()));
    Project()->SetDirty(true);
    grBottom->viewport()->update();
    ViewLink()->UpdateViews();
}

void TIOFactGoodsForm::miDelPeriodClick()
{
    if (QApplication::focusWidget() != grBottom) {
        TIOGoodsForm::miDelPeriodClick();
        return;
    }
    ClearBottomGridStocks();
}

// ---- TIOBuyCostForm ------------------------------------------------------------------------------

TIOBuyCostForm::TIOBuyCostForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOShowUnitForm(AViewLink, AViewType, u"Закупочная стоимость реализованных товаров"_s)
{
    SetFamilyNo(eco::kTradeFamily);
}

void TIOBuyCostForm::FormCreate()
{
    SetFamilyNo(eco::kTradeFamily);
    TIOShowUnitForm::FormCreate();
    // Zero drops the width left by the base class, so the minimum starts afresh from this window's
    // caption.
    FMinFirstColWidth = 0;
    AdjustMinFirstColWidth(u"реализованных товаров, всего "_s);
}

void TIOBuyCostForm::CreateRootReflector()
{
    SetFamilyNo(eco::kTradeFamily);
    TKvorHostObject *project = Project();
    auto *root = project ? dynamic_cast<TKvorItem *>(project->GetGainItem()) : nullptr;
    KVOR_ASSERT(root, "TIOBuyCostForm.CreateRootReflector");
    FRootSt = root;
    if (!FRootReflector)
        FRootReflector =
            new TGoodsTableReflector(root, this, kBuyCostKinds, u"Закупочная стоимость реализованных товаров, всего"_s);
}

int TIOBuyCostForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOBuyCostForm.AddItem");
    return AddReflector(new TGoodsTableReflector(AItem, this, kBuyCostKinds));
}

int TIOBuyCostForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    const int result = TIOShowUnitForm::GetGraphicReflectors(AList);
    if (result <= 0)
        return result;
    // The clamp keeps the index inside the array: 0 gives kind 4, 1 gives kind 1, and 2 or more
    // gives kind 6.
    const int kind = kBuyCostKinds[size_t(std::clamp(GraphicIndex(), 0, 2))];
    // Kind and scale are copied into the handlers, so a chart keeps the values in force when its
    // list was built.
    const double scale = Project() ? Project()->DoGetScaleValue() : 0.0;
    for (int k = 0; k < AList->Count(); ++k)
        if (TGraphicReflector *g = AList->Items(k))
            g->OnGetData = [kind, scale](TGraphicReflector *Sender, int I, int, Currency &AData) {
                AData = Currency();
                if (TKvorItem *item = Sender->Item())
                    item->GetData(AData, I, kind);
                // Kind 1 is a quantity and stays unscaled; money of 5000 at a scale of 1000
                // becomes 5. A scale of 0, also used when there is no project, skips the division.
                if (kind != 1 && scale != 0.0)
                    AData = AData / scale;
            };
    return result;
}
