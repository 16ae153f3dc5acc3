/*
 * Shows and edits the rows of economic plans in a single grid. The reflectors stand between a grid
 * cell and its item: they convert the sub-column to the item's column, scale money for display,
 * scale it back on writing and decide which cells accept typing. TIOPlanEcoForm builds on them
 * with row and period commands, a root row that is fitted, painted and exported, and the making of
 * sheet names. TIOCanInsertForm adds the item commands and TIoOneColForm narrows the grid to one
 * value column. The constructors run from base to derived, so later classes adjust actions and
 * handlers that earlier ones created.
 */
#include "views/IOPlanEcoForms.h"

#include "core/DataPrecisions.h"
#include "core/DescItems.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "core/ExportManagers.h"
#include "views/GraphicReflectors.h"
#include "views/TextMeasures.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

// Caption prefixes and the short words that stand for them in a sheet name.
struct TSheetPrefix {
    const char16_t *Prefix;
    const char16_t *Short;
};
constexpr TSheetPrefix kPlanningPrefixes[] = {
    {u"Планирование реализации", u"Реализация"},
    {u"Планирование приобретения", u"Приобретение"},
};
constexpr TSheetPrefix kPlanPrefixes[] = {
    {u"План реализации", u"Реализация"},
    {u"План приобретения", u"Приобретение"},
    {u"План производства и реализации", u"Произ-во и реализация"},
};

// Tries the prefixes in order; the first that starts S is replaced wherever
// it occurs. Answers the position (from 1) found by the last test made.
template <size_t N>
int ReplacePrefixes(QString &S, const TSheetPrefix (&Table)[N])
{
    int matched = 0;
    for (const TSheetPrefix &p : Table) {
        const QString prefix = QString::fromUtf16(p.Prefix);
        // indexOf answers -1 for a missing text, so matched is 0 when the prefix is absent and 1
        // when S starts with it.
        matched = int(S.indexOf(prefix)) + 1;
        if (matched == 1) {
            S.replace(prefix, QString::fromUtf16(p.Short));
            return matched;
        }
    }
    return matched;
}

} // namespace

// ---- the reflectors of economic rows ------------------------------------------------------

Currency UnscaleMoneyValue(Currency Value, TTypeEcoData Type, double Scale)
{
    // Turns a displayed figure back into the stored one: 2.5 typed at a scale of 1000 becomes
    // 2500. Types that aren't scaled pass unchanged, and so does a value with a zero, infinite or
    // NaN scale, which would otherwise wipe out or spoil the figure.
    if (!IsScaledMoneyType(Type) || Scale == 0 || !std::isfinite(Scale))
        return Value;
    return Value * Scale;
}

// Gives the text that the cell editor starts with. A value other than zero is formatted by its
// type; zero is spelled out here, with decimals that depend on the type and the scale.
QString EcoEditorText(Currency C, TTypeEcoData Type, double Scale)
{
    if (!C.IsZero())
        return KvorGetFormatStringByType(Type, false, false, C);
    const QChar separator = DataPrecision().DecimalSeparator();
    if (Type == dtStaff)
        return QStringLiteral("0");
    // With a comma as separator, zero money reads 0,00 at a scale of 1 and 0,000 at a scale of
    // 1000. Types that are not scaled money, other than dtStaff, also get three decimals.
    if (IsScaledMoneyType(Type) && std::fabs(Scale) < 10)
        return QStringLiteral("0") + separator + QStringLiteral("00");
    return QStringLiteral("0") + separator + QStringLiteral("000");
}

bool TIOEcoReflector::GetNoNatEdit()
{
    TKvorItem *item = GetItem();
    return item && item->EcoFlagSet(efNONATEDIT);
}

// A row without an item can't be edited at all, whereas GetNoNatEdit answers false for it: that
// method reports a restriction set on an item.
bool TIOEcoReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    return !item || item->GetNoEdit();
}

// Records in efCOSTEDITED which column was edited last: column 0 passes true, column 1 leaves the
// flag alone and any other column passes false. Only plan items with efTAX or with import are
// marked.
void TIOEcoReflector::MarkCostEdited(int Column)
{
    TKvorItem *item = GetItem();
    // Only rows that keep economic flags of their own can be marked.
    if (!dynamic_cast<TDescItem *>(item) || !item->GetIsPlan() || Column == 1)
        return;
    if (item->EcoFlagSet(efTAX) || item->HasImport())
        item->SetEcoFlags(TEcoFlags{efCOSTEDITED}, Column == 0);
}

void TIOEcoReflector::CopyData(int J, int FromIndex, int ToIndex)
{
    TReflector::CopyData(J, FromIndex, ToIndex);
    // A copied value counts as an edit, so the flag follows it as it follows SetData. J is the
    // grid's sub-column and has to be converted to the item's column first.
    MarkCostEdited(ConvertIndex(J));
}

void TIOEcoReflector::Paint(QPainter *Canvas, const QRect &Rect, int I, int J)
{
    // The unit column is asked for as period -2.
    if (I != -2) {
        TReflector::Paint(Canvas, Rect, I, J);
        return;
    }
    if (TKvorItem *item = GetItem(); item && Canvas)
        Canvas->drawText(Rect, Qt::AlignCenter | Qt::TextSingleLine, item->GetUnitShortTitle());
}

bool TPlanEcoReflector::NatIsCost()
{
    TKvorItem *item = RequireItem("TPlanEcoReflector.NatIsCost");
    return !item->EcoFlagSet(efHASNATDATA) || item->HasImport();
}

int TPlanEcoReflector::SubItemCount()
{
    return RequireItem("TPlanEcoReflector.SubItemCount")->GetCount();
}

// A row without an item has the type dtNone, on which GetData relies to answer zero before it asks
// for the item.
TTypeEcoData TPlanEcoReflector::DataType(int J)
{
    TKvorItem *item = GetItem();
    return item ? item->GetDataType(ConvertIndex(J), 1) : dtNone;
}

TTypeEcoData TPlanEcoReflector::FormatDataType(int J, int, TPaintMode)
{
    return DataType(J);
}

void TPlanEcoReflector::GetData(Currency &AData, int I, int J)
{
    // Set before anything else, so the caller gets zero and not its old value when the cell has no
    // type.
    AData = Currency();
    const TTypeEcoData type = DataType(J);
    if (type == dtNone)
        return;
    RequireItem("TPlanEcoReflector.GetData")->GetData(AData, I, ConvertIndex(J));
    AData = ScaledMoney(AData, type);
}

void TPlanEcoReflector::SetData(Currency AData, int I, int J)
{
    // A refusal here is silent: no exception is raised, so a caller that watches for exceptions
    // goes on as if the value had been taken. Callers that need to know ask GetCanEdit beforehand.
    if (GetNoEdit())
        return;
    TKvorItem *item = RequireItem("TPlanEcoReflector.SetData");
    const int column = ConvertIndex(J);
    // Column 1 of an item with import is not written from this row.
    if (column == 1 && item->HasImport())
        return;
    MarkCostEdited(column);
    // The figure arrives as the user sees it, in scaled money, and has to be scaled back before it
    // reaches the item.
    item->SetData(UnscaleMoneyValue(AData, DataType(J), GetScaleValue()), I, column);
}

bool TPlanEcoReflector::GetCanEdit(int I, int J)
{
    if (!TIOEcoReflector::GetCanEdit(I, J))
        return false;
    // Column 1 can be closed on its own by efNONATEDIT while the row's other columns stay open.
    return !(ConvertIndex(J) == 1 && GetNoNatEdit());
}

bool TPlanEcoReflector::GetEditOnlyCost()
{
    TKvorItem *item = GetItem();
    return item && item->EcoFlagSet(efONLYCOST);
}

int TPlanEcoReflector::GetLevel()
{
    TKvorItem *item = RequireItem("TPlanEcoReflector.GetLevel");
    // Items of group 1 are shown one level further out: level 3 becomes 2, while in other groups
    // it stays 3.
    return item->GetLevel() - (item->GetGroupNo() == 1 ? 1 : 0);
}

TColor TPlanEcoReflector::GetColors(int, int)
{
    TKvorItem *item = GetItem();
    if (!item)
        return 0;
    // Tested first, so an item with both flags gets the colour of a total.
    if (item->EcoFlagSet(efTOTAL))
        return clNavy;
    if (item->EcoFlagSet(efSUBTOTAL) && item->GetIdentNo() == 0)
        return clGreen;
    return 0;
}

QString TPlanEcoReflector::FormatDataForEditor(Currency C, int I, int J)
{
    // C is formatted as it comes, as GetData has already scaled it; the scale passed on only
    // chooses the decimals of a zero.
    return EcoEditorText(C, FormatDataType(J, I, pmNormal), GetScaleValue());
}

// ---- the plan input grid ---------------------------------------------------------------------

TIOPlanEcoForm::TIOPlanEcoForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption,
                               int AHeaderPeriod, int AFixedRows)
    : TIOEcoForm(AViewLink, AViewType, DesignCaption, AHeaderPeriod, AFixedRows)
{
    grItems->SetShowIndicator(true);
    // The tree handlers are left to the windows whose rows form a tree.
    grItems->OnCanExpanded = nullptr;
    grItems->OnGetExpandedState = nullptr;
    grItems->OnGetRowLevel = nullptr;
    grItems->OnChangeState = nullptr;
    // The plan windows open their menu on the right mouse button.
    SetAutoPopup(true);

    miChangeActiveFactor = AddMenuAction(QStringLiteral("Сменить расчетный показатель "), QKeySequence(Qt::Key_F5),
                                         [this] { miChangeActiveFactorClick(); });
    miM1 = AddMenuSeparator();
    miCopyStr = AddMenuAction(QStringLiteral("Копирование данных по строке"), QKeySequence(Qt::CTRL | Qt::Key_K),
                              [this] { miCopyStrClick(); });
    miDelStr = AddMenuAction(QStringLiteral("Удаление данных по строке"), QKeySequence(), [this] { miDelStrClick(); });
    miCopyPeriod =
        AddMenuAction(QStringLiteral("Копирование по периоду"), QKeySequence(), [this] { miCopyPeriodClick(); });
    miDelPeriod = AddMenuAction(QStringLiteral("Удаление по периоду"), QKeySequence(), [this] { miDelPeriodClick(); });
    miM11 = AddMenuSeparator();
    // This separator belongs to the chart command below: CheckMenus shows and hides the two
    // together.
    miGraphicDivider = AddMenuSeparator();
    miChangeGraphicIndex = AddMenuAction(QStringLiteral("Сменить колонку для &графика"), QKeySequence(Qt::Key_F6),
                                         [this] { miChangeGraphicFactorClick(); });
}

TIOPlanEcoForm::~TIOPlanEcoForm() = default;

void TIOPlanEcoForm::FormCreate()
{
    // Reset before the base creation, so a window that wants its closed cells greyed must set the
    // flag after this point; a value set in a constructor would be lost.
    FHasDisabledStats = false;
    TIOEcoForm::FormCreate();
    // The form's client area is 524 x 340; the frame and the title bar, known
    // once the window is in its area, come on top.
    const QMargins frame = contentsMargins();
    // With a frame of 4 on the sides and bottom and 30 at the top, the window becomes 532 x 374.
    resize(524 + frame.left() + frame.right(), 340 + frame.top() + frame.bottom());
    // The tree is expandable only if a handler is bound by now. This class's constructor cleared
    // it, so derived windows have to bind theirs before FormCreate runs.
    SetExpandable(bool(grItems->OnCanExpanded));
    FLimit = 300;
    OnSetGraphicIndex = [this](QObject *Sender, int &Value) { SetGraphicIndexUnconditionally(Sender, Value); };
    OnGetXLCaption = [this](TPrimaryForm *, QString &Value) { Value = BuildSheetName(); };
}

QAction *TIOPlanEcoForm::AddMenuSeparator()
{
    return PopupMenu->addSeparator();
}

int TIOPlanEcoForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOPlanEcoForm.AddItem");
    return AddReflector(new TPlanEcoReflector(AItem, this));
}

// The row's reflector decides, and the incoming CanEdit is ignored; a row without a reflector is
// closed.
void TIOPlanEcoForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    CanEdit = r && r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TIOPlanEcoForm::PopupMenuPopup()
{
    // The general states come first, so that a window's PreparePopupMenu can still change them.
    CheckMenus(grItems->Col(), grItems->Row());
    PreparePopupMenu();
}

void TIOPlanEcoForm::CheckMenus(int ACol, int ARow)
{
    bool canEdit = !IsReadOnly();
    if (canEdit && grItems->OnEditCell)
        grItems->OnEditCell(grItems, ACol, ARow, canEdit);
    miCopyStr->setEnabled(canEdit);
    miDelStr->setEnabled(canEdit);
    // isVisible keeps a command disabled in windows that have hidden it, as TIOCanInsertForm does
    // with miDelPeriod.
    miCopyPeriod->setEnabled(canEdit && miCopyPeriod->isVisible());
    miDelPeriod->setEnabled(canEdit && miDelPeriod->isVisible());
    // A chart column can be chosen only when there are several sub-columns. Disabling the action
    // matters as well as hiding it, since it also switches off the F6 shortcut.
    const bool graphics = CanShowGraphics() && grItems->HeaderPeriod() > 1;
    miGraphicDivider->setVisible(graphics);
    miChangeGraphicIndex->setVisible(graphics);
    miChangeGraphicIndex->setEnabled(graphics);
    // Below three sub-columns the factor command is hidden and disabled, which switches off F5
    // too.
    const bool factor = grItems->HeaderPeriod() >= 3;
    miChangeActiveFactor->setVisible(factor);
    miChangeActiveFactor->setEnabled(factor);
}

void TIOPlanEcoForm::miChangeActiveFactorClick()
{
    if (grItems->HeaderPeriod() < 2)
        return;
    // Toggles between factors 0 and 2; with any other current factor the command changes nothing.
    const int factor = CurrentFactor();
    if (factor == 0)
        SetCurrentFactor(2);
    else if (factor == 2)
        SetCurrentFactor(0);
}

void TIOPlanEcoForm::GetRootItemName(QString &S)
{
    S.clear();
    // The message result carries a pointer to the root object as an integer; zero means that no
    // root exists, and S then stays empty.
    auto *root = reinterpret_cast<TKvorObject *>(Perform(VmGetRootItem, 0, 0));
    if (root)
        S = root->GetName();
}

QString TIOPlanEcoForm::GetAliasCaption()
{
    const QString caption = TIOEcoForm::GetAliasCaption();
    QString root;
    GetRootItemName(root);
    // A root named A and a caption B give "A. B"; without a root name the caption stands alone.
    return root.isEmpty() ? caption : root + QStringLiteral(". ") + caption;
}

void TIOPlanEcoForm::DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected)
{
    // Without disabled cells to show, without a reflector or without a canvas, the base class
    // paints the cell.
    TReflector *r = FHasDisabledStats ? RowReflector(ARow) : nullptr;
    QPainter *canvas = r ? GridCanvas() : nullptr;
    if (!canvas) {
        TIOEcoForm::DrawValue(ACol, ARow, ARect, ASelected);
        return;
    }
    if (GridAcceptsEdit(grItems, ACol, ARow)) {
        // Editable cells are never shown selected.
        if (ASelected && !(ACol == grItems->Col() && ARow == grItems->Row())) {
            // Within a selected range the cell is repainted in plain window colours; the cursor's
            // own cell keeps the colours it was given.
            canvas->fillRect(ARect, ColorToQColor(clWindow));
            canvas->setPen(ColorToQColor(clWindowText));
        }
    } else {
        // A closed cell is filled even when selected, so it looks closed in either state.
        canvas->fillRect(ARect, ColorToQColor(clInfoBk));
        canvas->setPen(ColorToQColor(clGrayText));
    }
    const int m = GridMargins();
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), GetDateIndex(ACol), GetSubColumn(ACol));
}

// Answers false for value columns, or when there is no canvas, so that the caller knows the
// caption is still to be drawn.
bool TIOPlanEcoForm::DrawNameAndUnitCaption(int ACol, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (ACol >= grItems->FixedCols() || !canvas)
        return false;
    QString text;
    if (ACol == 0)
        GetFirstColCaption(text);
    else
        text = QStringLiteral("Единица");
    canvas->drawText(ARect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text);
    return true;
}

void TIOPlanEcoForm::FitHeaderRowToRootName()
{
    // Row heights are set before anything is painted: the name is measured
    // on a canvas of its own, in the width the root row paints it in (the
    // cell less the grid margin on both sides).
    if (!FRootReflector)
        return;
    TMeasureCanvas measure(grItems->font());
    QPainter *canvas = measure.Canvas();
    const int h = std::max(1, canvas->fontMetrics().height());
    // The width limit has to be set before CalcHeight, which measures the name for wrapping. The
    // lower bound of 1 keeps a very narrow column from giving a zero or negative width.
    FRootReflector->SetNameWidthLimit(std::max(1, grItems->ColWidths(0) - GridMargins()));
    FRootReflector->CalcHeight(canvas);
    const int height = FRootReflector->RowHeight();
    // Rounds up to whole lines: with a line height of 15, a name 15 high gives 29 / 15 = 1 and
    // leaves the row alone, while one 30 high gives 44 / 15 = 2 and enlarges the last fixed row.
    if ((h + height - 1) / h > 1)
        grItems->SetRowHeights(grItems->FixedRows() - 1, height + GridMargins());
}

void TIOPlanEcoForm::CalcFixedRowHeights()
{
    // With sub-columns, row 0 names them and the root row comes below.
    if (grItems->FixedRows() > (grItems->HeaderPeriod() > 1 ? 1 : 0) && !HasFooter())
        FitHeaderRowToRootName();
}

void TIOPlanEcoForm::ExportRootRow(TExportMaster *Master)
{
    if (FRootReflector)
        ExportReflector(Master, FRootReflector);
}

void TIOPlanEcoForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOEcoForm::FillExportParams(Info);
    if (HasFooter()) {
        // The root row is exported once, as the footer or as a fixed row. The handler keeps a
        // pointer to this window, so the window must outlive the export that uses Info.
        Info.EIOnFillFooter = [this](TExportMaster *Master) { ExportRootRow(Master); };
    } else if (FRootReflector) {
        Info.EIOnFillFixed = [this](TExportMaster *Master) { ExportRootRow(Master); };
        Info.EIBodyDelta2 = 1;
    }
}

int TIOPlanEcoForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    const int result = TIOEcoForm::GetGraphicReflectors(AList);
    if (result > 0 && AList)
        AList->RangeType = rtInput;
    return result;
}

bool TIOPlanEcoForm::IsGraphicColumn(int ACol, int ARow)
{
    // A graphic index equal to the number of sub-columns stands for all of them: with three
    // sub-columns, 1 marks one column of each period and 3 marks each value column. Only the top
    // header row is marked.
    return ACol >= grItems->FixedCols() && CanShowGraphics() && grItems->HeaderPeriod() > 1 && ARow == 0 &&
           (GetSubColumn(ACol) == GraphicIndex() || GraphicIndex() == grItems->HeaderPeriod());
}

std::unique_ptr<TExportManager> TIOPlanEcoForm::CreateExportManager(TKvorObject *AOwner)
{
    std::unique_ptr<TExportManager> manager = TIOEcoForm::CreateExportManager(AOwner);
    // Only managers that write sheets have the hook; the others keep their own header.
    if (grItems->HeaderPeriod() == 1)
        if (auto *sheets = dynamic_cast<TSheetExportManager *>(manager.get()))
            sheets->OnXLDrawHeader = [sheets](TSheetExportManager *Sender, TCustomSheet *Sheet,
                                              TxlCellRect *CellRect) {
                // The hook is stored in the manager it points to, so the captured pointer stays
                // valid as long as the hook exists, also after the unique_ptr is handed to the
                // caller.
                sheets->XLHeaderPlugIn_1(Sender, Sheet, CellRect);
            };
    return manager;
}

// Shortens the window's caption to a sheet name: leading planning words are dropped or replaced,
// then the root item's name is put in front and cut to the room that is left.
QString TIOPlanEcoForm::BuildSheetName()
{
    QString s = StoredCaption().trimmed();
    int matched = 0;
    if (s.startsWith(QStringLiteral("Планируем"))) {
        const int blank = int(s.indexOf(u' '));
        if (blank >= 0) {
            // The first word goes and the rest gets a capital: "Планируем закупки" becomes
            // "Закупки". The blank is at index 9, so matched is 10 and the second table is
            // skipped.
            s = s.mid(blank + 1);
            if (!s.isEmpty())
                s[0] = s[0].toUpper();
            matched = blank + 1;
        } else {
            s.clear();
            matched = 1;
        }
    } else {
        matched = ReplacePrefixes(s, kPlanningPrefixes);
    }
    // The second table is tried only if the first one found nothing, so a caption is shortened by
    // one table at most.
    if (matched == 0)
        ReplacePrefixes(s, kPlanPrefixes);
    QString prefix;
    GetRootItemName(prefix);
    if (!prefix.isEmpty()) {
        QString shortName;
        GetShortSheetName(shortName);
        if (shortName.isEmpty())
            shortName = CutToWords(s, 20);
        // Prefix, blank and short name together are meant to fill 30 characters: a short name of
        // 20 leaves 9 for the prefix, and 9 + 1 + 20 = 30.
        const int room = 29 - int(shortName.size());
        if (prefix.size() > room)
            prefix = prefix.left(std::max(0, room));
        s = prefix + QStringLiteral(" ") + shortName;
    }
    return s;
}

// ---- the insertable grid ------------------------------------------------------------------------

TIOCanInsertForm::TIOCanInsertForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption,
                                   int AHeaderPeriod, int AFixedRows)
    : TIOPlanEcoForm(AViewLink, AViewType, DesignCaption, AHeaderPeriod, AFixedRows)
{
    miRename = AddMenuAction(QStringLiteral("Переименование статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                             [this] { miRenameClick(); });
    miInsert = AddMenuAction(QStringLiteral("Добавление статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             [this] { miInsertClick(); });
    miDelete = AddMenuAction(QStringLiteral("Удаление статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             [this] { miDeleteClick(); });
    miN1 = AddMenuSeparator();
    // Being hidden is enough to keep it disabled later, because the inherited CheckMenus tests
    // isVisible.
    miDelPeriod->setVisible(false);
}

void TIOCanInsertForm::CheckMenus(int ACol, int ARow)
{
    // The inherited states are set first and then narrowed or replaced below; in the other order
    // the base class would overwrite them.
    TIOPlanEcoForm::CheckMenus(ACol, ARow);
    if (IsReadOnly()) {
        for (QAction *a : {miRename, miInsert, miDelete, miCopyStr, miDelStr, miCopyPeriod, miDelPeriod})
            a->setEnabled(false);
        return;
    }
    TReflector *r = RowReflector(ARow);
    // Without a reflector the inherited copy and clear states stand, and the item commands keep
    // the states they had.
    if (!r)
        return;
    TKvorItem *item = r->Item();
    miRename->setEnabled(item && !item->IsSystemItem());
    // The last remaining row can't be deleted, whatever the row itself would allow.
    miDelete->setEnabled(ReflexCount() > 1 && r->CanBeDeleted());
    miInsert->setEnabled(true);
    // Asks the reflector directly, not the grid's handler, and the two commands that follow take
    // over its answer.
    miCopyStr->setEnabled(r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol)));
    miDelStr->setEnabled(miCopyStr->isEnabled());
    miCopyPeriod->setEnabled(miCopyPeriod->isVisible() && miCopyStr->isEnabled());
}

// ---- the one-column grid -------------------------------------------------------------------------

TIoOneColForm::TIoOneColForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOCanInsertForm(AViewLink, AViewType, DesignCaption, 1, 0)
{
    TQivGridOptions options = grItems->Options();
    options.Exclude(goThumbTracking);
    grItems->SetOptions(options);
    BindTreeEvents();
    // A grid with one value column has no factor or chart column to choose. CheckMenus keeps those
    // commands hidden afterwards, since the header period is 1.
    for (QAction *a : {miChangeActiveFactor, miM1, miDelStr, miCopyPeriod, miGraphicDivider, miChangeGraphicIndex}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    miDelPeriod->setEnabled(false);
}

void TIoOneColForm::FormCreate()
{
    TIOCanInsertForm::FormCreate();
    // Must follow the base FormCreate, which sets the same property from the OnCanExpanded handler
    // and would overwrite this value.
    SetExpandable(true);
}

void TIoOneColForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    // The column doesn't matter here: the row is open or closed as a whole, and a restriction on
    // column 1 alone is not asked for.
    CanEdit = r && !r->GetNoEdit();
}

std::unique_ptr<TExportManager> TIoOneColForm::CreateExportManager(TKvorObject *AOwner)
{
    std::unique_ptr<TExportManager> manager = TIOCanInsertForm::CreateExportManager(AOwner);
    TuneStdColumnsToWidest(manager.get());
    return manager;
}

int TIoOneColForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    // The list is required here, although the inherited method accepts a null one, because the
    // units are written to it below.
    KVOR_ASSERT(AList, "TIoOneColForm.GetGraphicReflectors");
    const int result = TIOPlanEcoForm::GetGraphicReflectors(AList);
    // The axis gets the project's scaled currency name only when there is something to draw and a
    // project to ask.
    if (result > 0) {
        TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
        if (project)
            AList->SetYUnits(project->DoGetScaledCurrencyName());
    }
    return result;
}
