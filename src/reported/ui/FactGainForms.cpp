/*
 * Shows the revenue tree of a reported variant in a grid, with two extra footer rows taken from
 * group 0 of the same family. CreateRootReflector looks up the root and builds the footers; the
 * family number comes from the virtual GetGainFamilyNo, so a derived window changes its data by
 * overriding that method. Painting, column fitting, export and the freed-reflector message are
 * passed on to the footer pair, which holds plain pointers and has to hear when a reflector is
 * deleted elsewhere. Derived windows run the inherited CheckMenus first and then narrow or extend
 * what it enabled.
 */
#include "reported/ui/FactGainForms.h"

#include "core/Exceptions.h"
#include "core/ExportSheets.h"
#include "core/Families.h"
#include "core/PrivateMessages.h"
#include "economics/EcoItems.h"
#include "economics/ProductItems.h"
#include "views/Reflectors.h"
#include "views/TextMeasures.h"

#include <QAction>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The eco row (Group, Ident) of family AFamily; an assertion names Place when there is none.
TKvorItem *RequireEcoRow(TKvorHostObject *Project, qint16 AFamily, qint16 Group, qint16 Ident, const char *Place)
{
    // A null project, a missing row and a row of another class all end in null here, so callers
    // get either a usable eco row or an exception.
    auto *row = Project ? dynamic_cast<TCustomEcoItem *>(Project->SearchObject(AFamily, Group, Ident)) : nullptr;
    if (!row)
        throw EAssertionFailed(u"Assertion failure (%1)"_s.arg(QLatin1StringView(Place)));
    return row;
}

} // namespace

// ---- footer rows ---------------------------------------------------------------------------

void TFactFooterRows::Create(qint16 AFamily, qint16 ReportIdent, qint16 DifferenceIdent, const char *Place)
{
    // Dropping the old pair first lets the window rebuild its rows without leaking them. If the
    // second lookup throws, the report reflector stays in FReport and the next Free deletes it.
    Free();
    TKvorHostObject *project = FForm->ViewLink() ? FForm->ViewLink()->Project() : nullptr;
    FReport = new TFactEcoReflector(RequireEcoRow(project, AFamily, 0, ReportIdent, Place), FForm);
    if (DifferenceIdent >= 0)
        FDifference = new TFactEcoReflector(RequireEcoRow(project, AFamily, 0, DifferenceIdent, Place), FForm);
}

// Because the fields are already null when the reflectors are deleted, Forget finds no match for
// their messages, and HandleMessage passes these on to the base class. A second call in a row does
// nothing.
void TFactFooterRows::Free()
{
    // Each reflector tells the window as it goes; the fields are cleared first.
    TReflector *report = std::exchange(FReport, nullptr);
    TReflector *difference = std::exchange(FDifference, nullptr);
    delete report;
    delete difference;
}

// Compares addresses and does not delete R, which is already being freed when the message arrives.
// Null is refused up front, since it would otherwise match an empty field.
bool TFactFooterRows::Forget(TReflector *R)
{
    if (!R || (R != FReport && R != FDifference))
        return false;
    (R == FReport ? FReport : FDifference) = nullptr;
    return true;
}

void TFactFooterRows::Paint(QPainter *Canvas, int ACol, int ARow, const QRect &ARect)
{
    TReflector *r = At(ARow);
    if (!r || !Canvas)
        return;
    // The margin comes off both sides: with a margin of 3, a cell 100 wide leaves 94 for the
    // reflector. Fixed columns have no period, so they pass date index -1 and sub-column 0.
    const int m = FForm->GridMargins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol < FForm->grItems->FixedCols())
        r->Paint(Canvas, rect, -1, 0);
    else
        r->Paint(Canvas, rect, FForm->GetDateIndex(ACol), FForm->GetSubColumn(ACol));
}

int TFactFooterRows::FitFirstColWidth(int W)
{
    if (!FReport)
        return W;
    TMeasureCanvas measure(FForm->grItems->font());
    // A name 150 wide with margins of 3 needs 156, so a W of 120 grows to 156 while a W of 200
    // stays. The difference row's name is not measured.
    return std::max(W, measure.Canvas()->fontMetrics().horizontalAdvance(FReport->GetName()) + 2 * FForm->GridMargins());
}

void TFactFooterRows::Export(TExportMaster *Master)
{
    for (TReflector *r : {FReport, FDifference})
        if (r)
            FForm->ExportReflector(Master, r);
}

// ---- the revenue window base -------------------------------------------------------------------

TIOFactGainForm::TIOFactGainForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOShowUnitForm(AViewLink, AViewType, DesignCaption)
{
    grItems->SetFooterRowCount(2);
    disconnect(miInsert, &QAction::triggered, nullptr, nullptr);
    connect(miInsert, &QAction::triggered, this, [this] { RunCommand([this] { miInsertClick(); }); });
}

void TIOFactGainForm::CreateRootReflector()
{
    const qint16 family = GetGainFamilyNo();
    SetFamilyNo(family);
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    FRootSt = RequireEcoRow(project, family, 1, 0, "TIOFactGainForm.CreateRootReflector");
    // The pair is (family: 0, 3) and (family: 0, 6), rebuilt on each call, while an existing root
    // reflector is kept.
    FFooters.Create(family, 3, 6, "TIOFactGainForm.CreateRootReflector");
    if (!FRootReflector)
        FRootReflector = new TFactEcoReflector(FRootSt, this, u"Чистая выручка"_s);
}

void TIOFactGainForm::FreeRootReflector()
{
    FFooters.Free();
    TIOShowUnitForm::FreeRootReflector();
}

bool TIOFactGainForm::HandleMessage(TMessage &M)
{
    // The pointer in LParam serves only for comparison here. A match ends the handling, so the
    // base class does not see the message; the rest go on to it.
    if (M.Msg == VmReflectorFreed && FFooters.Forget(reinterpret_cast<TReflector *>(M.LParam)))
        return true;
    return TIOShowUnitForm::HandleMessage(M);
}

int TIOFactGainForm::CalcFirstColWidth()
{
    return FFooters.FitFirstColWidth(TIOShowUnitForm::CalcFirstColWidth());
}

int TIOFactGainForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOFactGainForm.AddItem");
    return AddReflector(new TFactEcoReflector(AItem, this));
}

void TIOFactGainForm::CheckMenus(int ACol, int ARow)
{
    TIOShowUnitForm::CheckMenus(ACol, ARow);
    if (IsReadOnly()) {
        for (QAction *a : {miRename, miInsert, miDelete})
            a->setEnabled(false);
        return;
    }
    miDelete->setEnabled(miDelete->isVisible() && ReflexCount() > 1);
}

int TIOFactGainForm::RecalcStart()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    // Without a project the kind is etNONE, which gives period 1 like the kinds not named below.
    const TCalcType kind = project ? project->GetEntType() : etNONE;
    return kind == etPRODUCTION || kind == etAGRO ? 0 : 1;
}

void TIOFactGainForm::RenameCurrentItem()
{
    RenameFactProductRow();
}

void TIOFactGainForm::InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent)
{
    InsertFactProductRow(AOnGetName, AOnGetParent, RecalcStart());
}

void TIOFactGainForm::miInsertClick()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    const TCalcType kind = project ? project->GetEntType() : etNONE;
    const QString underTotal = kind == etPRODUCTION || kind == etAGRO ? u"Продукция"_s
                               : kind == etTRADE                      ? u"Товар"_s
                                                                      : u"Услуга"_s;
    // With Sub set, a row flagged as total answers with the word for the kind of activity, for
    // example "Товар" for trade; other rows give their own name and a null item an empty string.
    // The word is captured by value, so the lambda does not depend on this method's locals.
    const TGetNameProc name = [underTotal](TKvorItem *Item, bool Sub) -> QString {
        if (Sub && Item && Item->FlagSet(kFlagTotal))
            return underTotal;
        return Item ? Item->GetName() : QString();
    };
    const TGetParentFunc parent = [](TKvorItem *Item) -> TKvorItem * {
        return !Item || Item->FlagSet(kFlagTotal) ? nullptr : Item->GetParent();
    };
    InsertNewItem(name, parent);
}

void TIOFactGainForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOShowUnitForm::FillExportParams(Info);
    Info.EIOnFillFixed = [this](TExportMaster *Master) { ExportRootRow(Master); };
    Info.EIOnFillFooter = [this](TExportMaster *Master) { FFooters.Export(Master); };
    Info.EIBodyDelta1 = 2;
    Info.EIBodyDelta2 = 1;
    Info.EIBreakAfter = 20;
}

// ---- products and goods ------------------------------------------------------------------------

TIOFactProductGainForm::TIOFactProductGainForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOFactGainForm(AViewLink, AViewType, DesignCaption)
{
    miInsert->setText(u"Добавление вида продукции..."_s);
    miDelete->setText(u"Удаление вида продукции..."_s);
}

void TIOFactProductGainForm::grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit)
{
    // The veto comes after the base class, which may set CanEdit; sub-column 1 then stays closed
    // whatever it decided.
    TIOFactGainForm::grItemsEditCell(Sender, ACol, ARow, CanEdit);
    // Quantities come from the reported products and goods.
    if (GetSubColumn(ACol) == 1)
        CanEdit = false;
}

TIOFactGoodsGainForm::TIOFactGoodsGainForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOFactProductGainForm(AViewLink, AViewType, u"Выручка от реализации товаров"_s)
{
}

void TIOFactGoodsGainForm::FormCreate()
{
    TIOFactProductGainForm::FormCreate();
    for (QAction *a : {miRename, miInsert, miDelete, miM22}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

void TIOFactGoodsGainForm::CheckMenus(int ACol, int ARow)
{
    // FormCreate has already hidden these actions; they are disabled again after the inherited
    // check, which sets enabled states anew on each call.
    TIOFactProductGainForm::CheckMenus(ACol, ARow);
    for (QAction *a : {miRename, miInsert, miDelete})
        a->setEnabled(false);
}

// ---- services ----------------------------------------------------------------------------------

TIOFactServiceGainForm::TIOFactServiceGainForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOFactGainForm(AViewLink, AViewType)
{
    miInsert->setText(u"Добавление вида услуг..."_s);
    miDelete->setText(u"Удаление вида услуг..."_s);
    miCanSum = AddMenuAction(u"Сложение по количественному показателю"_s, QKeySequence(), [this] { miCanSumClick(); });
    miCanSum->setObjectName(u"miCanSum"_s);
    miCanSum->setCheckable(true);
    miGroupSum = AddMenuAction(u"Однородная группа услуг"_s, QKeySequence(), [this] { miGroupSumClick(); });
    miGroupSum->setObjectName(u"miGroupSum"_s);
    miGroupSum->setCheckable(true);
    miGroupSum->setVisible(false);
    TQivGridOptions options = grItems->Options();
    options.Include(goRowMoving);
    grItems->SetOptions(options);
    // The inner lambda takes F and T by reference, so RunCommand has to finish it before this
    // handler returns.
    grItems->OnRowMoved = [this](TQivCustomGrid *, int F, int T) { RunCommand([&] { grItemsRowMoved(F, T); }); };
}

TKvorItem *TIOFactServiceGainForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *)
{
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    KVOR_ASSERT(AFamily && parent, "TIOFactServiceGainForm.BuildNewItem");
    auto *item = dynamic_cast<TKvorItem *>(AFamily->CreateNewKvorObject(u"TFactServiceItem"_s));
    KVOR_ASSERT(item, "TIOFactServiceGainForm.BuildNewItem");
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    // InitCreateStruct replaces the flags prepared above with efHASNATDATA alone, so a flag to be
    // added belongs after this call.
    InitCreateStruct(parent, record.ItemFlags);
    record.ItemParentGroupNo = parent->GetGroupNo();
    record.ItemParentIdentNo = parent->GetIdentNo();
    record.ItemGroupNo = parent->GetGroupNo();
    // Under an ordinary group the new service takes over the group's unit; under a total the
    // record keeps its initial unit code.
    if (!parent->FlagSet(kFlagTotal))
        record.ItemUnitCode = parent->GetUnitCode();
    auto *family = dynamic_cast<TFamily *>(AFamily);
    record.ItemIdentNo = family ? family->GetNextUserIdent(parent->GetGroupNo()) : qint16(0);
    item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    item->SetParent(parent);
    return item;
}

void TIOFactServiceGainForm::CheckMenus(int ACol, int ARow)
{
    TIOFactGainForm::CheckMenus(ACol, ARow);
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    // A row without children is no group, so its action is hidden. The test also covers a null
    // item: the && below then stops before item is read.
    const bool group = item && item->GetCount() > 0;
    miGroupSum->setVisible(group);
    miGroupSum->setEnabled(group && item->CanNatSum());
    miGroupSum->setChecked(group && item->EcoFlagSet(efHASNATDATA));
    miCanSum->setEnabled(FRootSt && FRootSt->CanNatSum());
    miCanSum->setChecked(FRootSt && FRootSt->EcoFlagSet(efHASNATDATA));
}

void TIOFactServiceGainForm::miCanSumClick()
{
    if (!FRootSt)
        return;
    // The new state comes from the stored flag, not from the check mark, which Qt has already
    // flipped when the action is triggered; setChecked then brings the mark in line with the flag.
    const bool on = !FRootSt->EcoFlagSet(efHASNATDATA);
    miCanSum->setChecked(on);
    FRootSt->SetEcoFlags(TEcoFlags{efHASNATDATA}, on);
    ViewLink()->RecalcProject(FamilyNo(), 0, Project()->GetRange());
}

void TIOFactServiceGainForm::miGroupSumClick()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item || item->GetCount() == 0)
        return;
    const bool on = !item->EcoFlagSet(efHASNATDATA);
    miGroupSum->setChecked(on);
    item->SetEcoFlags(TEcoFlags{efHASNATDATA}, on);
    ViewLink()->RecalcProject(FamilyNo(), 1, Project()->GetRange());
}

void TIOFactServiceGainForm::grItemsRowMoved(int FromIndex, int ToIndex)
{
    MoveRowByDragging(FromIndex, ToIndex, TDragRule::LeafAcrossParents, 0);
}
