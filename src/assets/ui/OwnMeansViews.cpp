/*
 * Shows two items of the opening-debts family in two grids: one with a single amount for each, the
 * other with their use by period. Both windows look the items up again on each update and fail if
 * one is absent. In the second window the reflector answers one period past the range with a
 * computed remainder, and the painting, the colours and the export all rely on that index. Changes
 * reach the items through a reflector's SetData or straight from the menu handlers, and either way
 * the owner of the item is marked modified.
 */
#include "assets/ui/OwnMeansViews.h"

#include "assets/OperationFamilies.h"
#include "core/ExportInfos.h"
#include "core/ExportReflectors.h"
#include "core/Exceptions.h"
#include "core/ViewKinds.h"
#include "views/QivDrawGrid.h"
#include "views/ViewColors.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kMeansGroup = 48;

TKvorItem *MeansItem(TKvorHostObject *Project, qint16 Ident, const char *Place)
{
    auto *item = Project ? dynamic_cast<TKvorItem *>(Project->SearchObject(kCrdReturnFamilyNo, kMeansGroup, Ident))
                         : nullptr;
    // A missing item raises an exception with the caller's name instead of returning null, so
    // callers use the result without a check.
    if (!item)
        throw EAssertionFailed(QStringLiteral("Assertion failed: item (%1)").arg(QString::fromLatin1(Place)));
    return item;
}

void MarkOwnerModified(TKvorItem *Item)
{
    if (Item && Item->Owner())
        Item->Owner()->DoSetModified(true);
}

} // namespace

bool TMeansReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    // Imported items are closed on top of the inherited rule, which is still asked first.
    return TPlanEcoReflector::GetNoEdit() || (item && item->HasImport());
}

void TMeansReflector::SetData(Currency AData, int I, int J)
{
    TPlanEcoReflector::SetData(AData, I, J);
    MarkOwnerModified(GetItem());
}

void TUseMeansReflector::GetData(Currency &AData, int I, int J)
{
    TKvorItem *item = GetItem();
    const int range = item ? item->GetRange() : 0;
    if (!item || I != range + 1) {
        TPlanEcoReflector::GetData(AData, I, J);
        return;
    }
    // The remainder is the amount in period 0 less the sum over periods 1 to range. With 1000 at
    // the start and uses of 300 and 500 it is 200; with uses of 300 and 900 it is -200. It is
    // computed at each call and stored nowhere, so it follows an edit at once.
    Currency start;
    TPlanEcoReflector::GetData(start, 0, J);
    AData = start - ScaledMoney(item->GetSumValue(ConvertIndex(J), 1, range), dtCost);
}

void TUseMeansReflector::SetData(Currency AData, int I, int J)
{
    TPlanEcoReflector::SetData(AData, I, J);
    MarkOwnerModified(GetItem());
}

TColor TUseMeansReflector::GetColors(int I, int J)
{
    TKvorItem *item = GetItem();
    // Only the start and the remainder get the sign colours. The test is strictly below zero, so a
    // remainder of exactly 0 is teal. The value comes from this class's GetData, which is what
    // makes the remainder available here.
    if (item && (I == 0 || I == item->GetRange() + 1)) {
        Currency value;
        GetData(value, I, J);
        return value < Currency() ? clRed : clTeal;
    }
    return TPlanEcoReflector::GetColors(I, J);
}

bool TUseMeansReflector::KeepsColorOnHighlight(int I, int)
{
    TKvorItem *item = GetItem();
    // Must name the same two columns as GetColors, or the red of an overspent amount would be lost
    // under the highlight.
    return item && (I == 0 || I == item->GetRange() + 1);
}

// ---- the amounts at the start ------------------------------------------------------------------------

TfmOwnMeans::TfmOwnMeans(TViewLink *AViewLink, quint16 AViewType)
    : TIOOneDateForm(AViewLink, AViewType, u"Собственные средства предприятия на начало планирования"_s, 1, 0)
{
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TfmOwnMeans::FormCreate()
{
    SetFamilyNo(kCrdReturnFamilyNo);
    TIOOneDateForm::FormCreate();
    SetLimit(220);
}

void TfmOwnMeans::UpdateItemList()
{
    TKvorHostObject *project = Project();
    // Both items are fetched before the list is cleared, so a missing one throws while the old
    // rows are still in place.
    TKvorItem *profit = MeansItem(project, 91, "TfmOwnMeans.UpdateItemList");
    TKvorItem *depreciation = MeansItem(project, 92, "TfmOwnMeans.UpdateItemList");
    RunInUpdate([&] {
        ClearReflectors();
        AddReflector(new TMeansReflector(profit, this, u"Накопленная прибыль"_s));
        AddReflector(new TMeansReflector(depreciation, this, u"Накопленная амортизация"_s));
    });
    // The fitting must follow the filling: ApplyNameLimit passes over an empty list, so the new
    // rows get their name limit and heights only from this call.
    FormResize();
}

int TfmOwnMeans::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TfmOwnMeans.AddItem");
    return AddReflector(new TMeansReflector(AItem, this));
}

void TfmOwnMeans::DrawFixedColText(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    QFont font = canvas->font();
    font.setBold(true);
    canvas->setFont(font);
    canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, ACol == 0 ? FirstColCaption() : u"Сумма"_s);
}

void TfmOwnMeans::FillExportParams(TExportInfoStruct &Info)
{
    TIOOneDateForm::FillExportParams(Info);
    // The grid has one value column, so the export gets exactly one sub-column name, the same text
    // as in the heading.
    Info.EIOnGetSubNames = [](TExportMaster *) { return QStringList{u"Сумма"_s}; };
}

// ---- their use ---------------------------------------------------------------------------------------

TfmOwnMeansToInvest::TfmOwnMeansToInvest(TViewLink *AViewLink, quint16 AViewType)
    : TIOEcoForm(AViewLink, AViewType,
                 u"Планируемое использование средств предприятия на финансирование инвестиций"_s, 1, 0)
{
    // The name, the amount at the start and the remainder are fixed columns, so the periods begin
    // at grid column 3. DrawFixedColText and DrawFixedCol rely on this order.
    grItems->SetFixedCols(3);
    miCopyStr = AddMenuAction(u"Копирование данных по строке"_s, QKeySequence(Qt::CTRL | Qt::Key_K),
                              [this] { miCopyStrClick(); });
    miDelStr = AddMenuAction(u"Удаление данных по строке"_s, QKeySequence(), [this] { miDelStrClick(); });
    PopupMenu->addSeparator();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TfmOwnMeansToInvest::FormCreate()
{
    SetFamilyNo(kCrdReturnFamilyNo);
    TIOEcoForm::FormCreate();
}

void TfmOwnMeansToInvest::UpdateItemList()
{
    TKvorHostObject *project = Project();
    TKvorItem *profit = MeansItem(project, 91, "TfmOwnMeansToInvest.UpdateItemList");
    TKvorItem *depreciation = MeansItem(project, 92, "TfmOwnMeansToInvest.UpdateItemList");
    RunInUpdate([&] {
        ClearReflectors();
        AddItem(profit);
        AddItem(depreciation);
    });
}

int TfmOwnMeansToInvest::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TfmOwnMeansToInvest.AddItem");
    return AddReflector(new TUseMeansReflector(AItem, this));
}

void TfmOwnMeansToInvest::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    switch (ACol) {
    case 0: canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, u"Наименование показателя"_s); return;
    case 1: canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, u"Сумма на начало"_s); return;
    case 2: canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, u"Остаток суммы"_s); return;
    default: TIOEcoForm::DrawFixedColText(ACol, ARow, ARect);
    }
}

void TfmOwnMeansToInvest::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    TReflector *r = RowReflector(ARow);
    QPainter *canvas = GridCanvas();
    // Fixed cells are expected to be painted only while the list holds rows; a single row without
    // a reflector is just skipped below.
    KVOR_ASSERT(ReflexCount() > 0, "TfmOwnMeansToInvest.DrawFixedCol");
    if (!r || !canvas)
        return;
    const int m = grItems->Margins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    TKvorHostObject *project = Project();
    const int range = project ? project->GetRange() : 0;
    switch (ACol) {
    // The reflector is addressed by period index: -1 paints the name, 0 the amount at the start
    // and range + 1 the remainder. With a range of 12 the remainder is index 13.
    case 0: r->Paint(canvas, rect, -1, 0); break;
    case 1: r->Paint(canvas, rect, 0, 0); break;
    case 2: r->Paint(canvas, rect, range + 1, 0); break;
    default: break;
    }
}

void TfmOwnMeansToInvest::miCopyStrClick()
{
    if (IsReadOnly())
        return;
    int p, s, range;
    CurrentPeriod(p, s, range);
    // The source must be a real period with another one after it: period 0 holds the amount at the
    // start, and the last period has nowhere to copy to.
    if (p < 1 || p >= range)
        return;
    TReflector *r = RowReflector(grItems->Row());
    KVOR_ASSERT(r && r->Item(), "TfmOwnMeansToInvest.miCopyStrClick");
    r->Item()->CopyData(0, p, range);
    // The item is changed directly, past the reflector's SetData, so the mark has to be set here.
    MarkOwnerModified(r->Item());
    // Period p is only the source, so recalculation starts after it: for p = 3 and a range of 12
    // it covers 4 to 12.
    ViewLink()->RecalcProject(r->Item()->GetFamilyNo(), p + 1, range);
}

void TfmOwnMeansToInvest::miDelStrClick()
{
    if (IsReadOnly())
        return;
    int p, s, range;
    CurrentPeriod(p, s, range);
    if (p < 1 || p >= range)
        return;
    TReflector *r = RowReflector(grItems->Row());
    KVOR_ASSERT(r && r->Item(), "TfmOwnMeansToInvest.miDelStrClick");
    r->Item()->ClearData(0, p, range);
    MarkOwnerModified(r->Item());
    // Clearing changes period p itself, so recalculation starts there and not at p + 1.
    ViewLink()->RecalcProject(r->Item()->GetFamilyNo(), p, range);
}

void TfmOwnMeansToInvest::FillExportParams(TExportInfoStruct &Info)
{
    TIOEcoForm::FillExportParams(Info);
    // Only the name stays fixed in the export; the start and the remainder become two leading
    // columns that count towards the range, so 12 periods give 14 columns. Their order must match
    // the order in which ExportRow writes them.
    Info.EIFixedCols = 1;
    Info.EIPreCols = 2;
    Info.EIRange += 2;
    Info.EIOnGetPreNames = [](TExportManager *, int Col, QString &Text) {
        Text = Col == 0 ? u"Сумма на начало"_s : u"Остаток суммы"_s;
    };
}

void TfmOwnMeansToInvest::ExportRow(TReflector *Source, TExportReflector *Target)
{
    if (!Source)
        throw EAssertionFailed(u"Не задан исходный рефлектор"_s);
    if (!Target)
        throw EAssertionFailed(u"Не задан рефлектор экспорта"_s);
    TKvorHostObject *project = Project();
    const int range = project ? project->GetRange() : 0;
    // The tree depth is shown by leading spaces, two for each level: a row at level 2 gets four.
    Target->SetName(QString(Source->Level() * 2, u' ') + Source->GetName());
    // The amount at the start and the remainder go before the periods; values
    // under the column counted from 1, data types under the one before.
    int column = 1;
    const auto put = [&](int I) {
        Currency value;
        Source->GetData(value, I, 0);
        Target->SetData(value, column, 0);
        Target->SetDataType(dtCost, column - 1, 0);
        Target->SetDataTextColors(column, 0, Source->Colors(I, 0));
        ++column;
    };
    // With a range of 12 the start takes value column 1 and type column 0, the remainder 2 and 1,
    // period 1 takes 3 and 2, and period 12 takes 14 and 13. The shared counter makes the order of
    // these calls the order of the columns.
    put(0);
    put(range + 1);
    for (int i = 1; i <= range; ++i)
        put(i);
}
