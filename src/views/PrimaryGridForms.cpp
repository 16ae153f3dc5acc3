/*
 * Presents project items as grid rows, through one reflector per row, against dates as columns,
 * where a date spans HeaderPeriod() sub-columns. ItemsToList walks the item tree and appends
 * visible items, the change callback keeps the row count in step with the reflector list, and
 * InitGrid then sizes names, rows and captions. Painting turns a grid cell back into a reflector,
 * a date index and a sub-column, and charts and export read the same mapping. The navigator and
 * the grid's current column mirror each other by period. Column mask and name width live in the
 * view parameters, so both must cope with those being absent.
 */
#include "views/PrimaryGridForms.h"

#include "core/KvorHostObjects.h"
#include "core/PrivateMessages.h"
#include "views/GraphicReflectors.h"
#include "views/QivNavigators.h"
#include "views/TextMeasures.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QStyle>

#include <algorithm>
#include <bit>

namespace {

// Yields "PAGE0", the key under which the sub-column mask is stored. Changing the text orphans
// masks already saved.
QString SubColsParamName()
{
    return QStringLiteral("PAGE%1").arg(0);
}

QString NameWidthParamName()
{
    return QStringLiteral("NameWidth");
}

} // namespace

// The layout comes first because the option change and the signal connection below both need
// grItems to exist.
TPrimaryGridForm::TPrimaryGridForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TCustomGridForm(AViewLink, AViewType, DesignCaption)
{
    BuildLayout();
    // Adds to the option set chosen in BuildLayout instead of replacing it.
    grItems->SetOptions(grItems->Options() + TQivGridOptions{goThumbTracking});
    connect(grItems, &TQivCustomGrid::ColumnSizedByUser, this, [this](int ACol) {
        RunCommand([this, ACol] { NameColumnSized(ACol); });
    });
}

// InitView waits until here because a virtual call made inside the constructor would stop at this
// class and miss the overrides of derived forms.
void TPrimaryGridForm::AfterConstruction()
{
    TCustomGridForm::AfterConstruction();
    InitView();
}

TPrimaryGridForm::~TPrimaryGridForm()
{
    // The rows are freed by the reflector window after this part of the
    // window is gone: nothing of it may be called back meanwhile.
    SetOnChange(nullptr);
    // The four tree callbacks are cleared as well, whether or not BindTreeEvents ever installed
    // them. They capture this, so a late call from the grid would run on a half-destroyed form.
    if (grItems) {
        grItems->OnDrawCell = nullptr;
        grItems->OnSelectionChanged = nullptr;
        grItems->OnRowMarkChanged = nullptr;
        grItems->OnGetRowLevel = nullptr;
        grItems->OnCanExpanded = nullptr;
        grItems->OnGetExpandedState = nullptr;
        grItems->OnChangeState = nullptr;
    }
    if (Navigator)
        Navigator->OnUserChange = nullptr;
}

// Stacks a hidden extra panel, the tool bar and the grid's scroll area from top to bottom. The
// widgets belong to their Qt parents, so the form never deletes them itself.
void TPrimaryGridForm::BuildLayout()
{
    QWidget *client = ClientArea();
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    paAdditional = new QFrame(client);
    paAdditional->setFixedHeight(41);
    paAdditional->hide();
    layout->addWidget(paAdditional);

    paToolBar = new QFrame(client);
    paToolBar->setFixedHeight(30);
    auto *bar = new QHBoxLayout(paToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    Navigator = new TQivNavigatorList(paToolBar);
    Navigator->SetDatePanelWidth(100);
    Navigator->setFixedWidth(140);
    bar->addWidget(Navigator);
    pnButtons = new QFrame(paToolBar);
    pnButtons->setFrameShape(QFrame::NoFrame);
    pnButtons->setMinimumWidth(16);
    QFont buttonsFont(QStringLiteral("Tahoma"));
    buttonsFont.setPixelSize(11);
    pnButtons->setFont(buttonsFont);
    bar->addWidget(pnButtons, 1);
    layout->addWidget(paToolBar);

    // The grid scrolls its own rows (ssVertical below), so the vertical bar here is off to avoid
    // showing two side by side.
    sbBackround = new QScrollArea(client);
    sbBackround->setFrameShape(QFrame::NoFrame);
    sbBackround->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbBackround->setWidgetResizable(true);
    // Created without a parent; setWidget below hands ownership to the scroll area.
    grItems = new TQivDrawGrid;
    grItems->SetBorderStyle(bsNone);
    grItems->SetDefaultRowHeight(19);
    grItems->SetHeaderHeight(22);
    grItems->SetFooterRowCount(0);
    grItems->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goPartSizeSync});
    grItems->SetScrollBars(ssVertical);
    sbBackround->setWidget(grItems);
    layout->addWidget(sbBackround, 1);
    setFocusProxy(grItems);

    // Drawing and selection changes call their handlers directly, while row marks, navigator
    // changes and column sizing go through RunCommand. The draw handler catches its own exceptions
    // for that reason.
    grItems->OnDrawCell = [this](TQivCustomGrid *Sender, int ACol, int ARow, const QRect &ARect,
                                 TQivGridDrawState AState) { grItemsDrawCell(Sender, ACol, ARow, ARect, AState); };
    grItems->OnSelectionChanged = [this](TQivCustomGrid *Sender, int ACol, int ARow) {
        grItemsSelectionChanged(Sender, ACol, ARow);
    };
    grItems->OnRowMarkChanged = [this](TQivCustomGrid *Sender, int ARow, bool AMarked) {
        RunCommand([&] { grItemsRowMarkChanged(Sender, ARow, AMarked); });
    };
    Navigator->OnUserChange = [this](QObject *) { RunCommand([this] { NavigatorUserChange(); }); };
}

// Starts with the first sub-column as the charted one and ties the row count to the reflector
// list: from here on a change of the list runs UpdateRowCount.
void TPrimaryGridForm::FormCreate()
{
    TCustomGridForm::FormCreate();
    FGRIndex = 0;
    SetOnChange([this](TStreamable *) { UpdateRowCount(); });
    InitColCount();
    // BuildLayout does not set goEditing, so a form that wants the editor menu must have added
    // that option before this point.
    if (grItems->Options().Contains(goEditing))
        grItems->SetEditorMenu(EditorPopupMenu);
}

// ---- properties ------------------------------------------------------------------------

int TPrimaryGridForm::FooterReflectorsCount() const
{
    return grItems->FooterRowCount();
}

// Returns a bit mask in which a set bit stands for a hidden sub-column, as GetVisibleSubColCount
// subtracts the set bits. With no stored value the mask is 0 and nothing is hidden.
quint32 TPrimaryGridForm::SubColsVisability() const
{
    TVWParams *params = VWParams();
    const TVWParam *p = params ? params->FindParam(SubColsParamName()) : nullptr;
    return p && !p->IsNull() ? quint32(p->AsInteger()) : 0;
}

// Creates the parameter on first use; without view parameters the value is dropped silently.
void TPrimaryGridForm::SetSubColsVisability(quint32 Value)
{
    TVWParams *params = VWParams();
    if (!params)
        return;
    TVWParam *p = params->FindParam(SubColsParamName());
    if (!p)
        p = params->CreateParam(vwInteger, SubColsParamName());
    // The parameter holds a signed integer. A mask with the top bit set is stored as a negative
    // number, and the cast in the getter restores the same 32 bits.
    p->SetAsInteger(qint32(Value));
}

// Zero means that the user has chosen no width; a negative stored value is read the same way.
int TPrimaryGridForm::StoredNameWidth() const
{
    TVWParams *params = VWParams();
    const TVWParam *p = params ? params->FindParam(NameWidthParamName()) : nullptr;
    return p && !p->IsNull() ? std::max(0, int(p->AsInteger())) : 0;
}

// Remembers a width the user dragged, for the name column alone. The parameter must be written
// before InitGrid runs, because InitGrid reads it back through StoredNameWidth and would otherwise
// put the former width back.
void TPrimaryGridForm::NameColumnSized(int ACol)
{
    TVWParams *params = VWParams();
    if (ACol != 0 || !params)
        return;
    TVWParam *p = params->FindParam(NameWidthParamName());
    if (!p)
        p = params->CreateParam(vwInteger, NameWidthParamName());
    p->SetAsInteger(grItems->ColWidths(0));
    SaveVWParamsToSettings(params);
    InitGrid();
    grItems->viewport()->update();
}

// An assigned OnSetGraphicIndex takes over completely: neither the index nor the view is touched
// here. Otherwise an index past the last sub-column wraps to 0 before the comparison, so with a
// period of 3 and index 0 current, asking for 3 changes nothing and notifies nobody.
void TPrimaryGridForm::SetGraphicIndex(int Value)
{
    if (OnSetGraphicIndex) {
        OnSetGraphicIndex(this, Value);
        return;
    }
    if (Value >= grItems->HeaderPeriod())
        Value = 0;
    if (Value == FGRIndex)
        return;
    FGRIndex = Value;
    grItems->viewport()->update();
    KVOR_ASSERT(ViewLink(), "TPrimaryGridForm.SetGraphicIndex");
    ViewLink()->SelectionChanged();
}

// Takes the index as given, without wrapping it to the period and without consulting
// OnSetGraphicIndex. An unchanged index still ends the call early.
void TPrimaryGridForm::SetGraphicIndexUnconditionally(QObject *, int &Value)
{
    if (Value == FGRIndex)
        return;
    FGRIndex = Value;
    grItems->viewport()->update();
    KVOR_ASSERT(ViewLink(), "TPrimaryGridForm.SetGraphicIndexUnconditionally");
    ViewLink()->SelectionChanged();
}

// Steps to the next sub-column in a ring: with a period of 3 the index runs 0, 1, 2, 0. With a
// period of 1 it stays 0, yet the view is still repainted and the selection change reported.
void TPrimaryGridForm::miChangeGraphicFactorClick()
{
    ++FGRIndex;
    if (FGRIndex >= grItems->HeaderPeriod())
        FGRIndex = 0;
    grItems->viewport()->update();
    KVOR_ASSERT(ViewLink(), "TPrimaryGridForm.miChangeGraphicFactorClick");
    ViewLink()->SelectionChanged();
}

// ---- rows and columns ------------------------------------------------------------------

int TPrimaryGridForm::GetSubColumn(int ACol)
{
    // With one fixed column and a period of 3, column 5 gives (5 - 1) % 3 = 1. Fixed column 0
    // gives -1 in the same grid, so callers that may pass fixed columns must expect a negative
    // result.
    const int period = grItems->HeaderPeriod();
    if (period < 2)
        return 0;
    return (ACol - grItems->FixedCols()) % period;
}

// Keeps one body row even when the list is empty. DrawValue paints a row without a reflector as a
// blank framed cell.
void TPrimaryGridForm::UpdateRowCount()
{
    grItems->SetRowCount(std::max(ReflexCount(), 1) + grItems->FixedRows());
    grItems->viewport()->update();
}

// Row numbers count the fixed rows, reflector indexes do not: with one fixed row, grid row 4 is
// reflector 3. An exception from the lookup becomes null, so callers test the result instead of
// checking the range first.
TReflector *TPrimaryGridForm::GetRowReflector(int ARow)
{
    try {
        return Reflectors(ARow - grItems->FixedRows());
    } catch (...) {
        return nullptr;
    }
}

TKvorItem *TPrimaryGridForm::GetItems(int ARow)
{
    TReflector *r = GetRowReflector(ARow);
    return r ? r->GetItem() : nullptr;
}

// Expansion is remembered per view type, so the same item can be open in one view and closed in
// another. Report mode opens everything regardless.
bool TPrimaryGridForm::ItemShownExpanded(TKvorItem *AItem)
{
    return UserReportMode() || (AItem->CanBeExpanded() && AItem->GetExpandedIn(ViewType()));
}

// Adds children depth first, each parent directly before its own descendants, which gives the row
// order of the tree. A skipped child takes its whole branch with it, since the recursion happens
// only after it was added.
void TPrimaryGridForm::ItemsToList(TKvorItem *AItem, quint32 ExclueFlags)
{
    KVOR_ASSERT(AItem, "TPrimaryGridForm.ItemsToList");
    for (int i = 0; i < AItem->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(AItem->GetItems(i));
        if (!child || child->FlagSet(ExclueFlags | kFlagDeleted))
            continue;
        AddItem(child);
        if (ItemShownExpanded(child))
            ItemsToList(child, ExclueFlags);
    }
}

// The include filter applies to the top level only: the recursion goes to the overload for items,
// which knows exclusions alone. Descendants of an accepted item therefore need not carry
// IncludeFlags.
void TPrimaryGridForm::ItemsToList(TKvorHostObject *AHost, quint32 ExclueFlags, quint32 IncludeFlags)
{
    KVOR_ASSERT(AHost, "TPrimaryGridForm.ItemsToList");
    for (int i = 0; i < AHost->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(AHost->GetItems(i));
        if (!child || child->FlagSet(ExclueFlags | kFlagDeleted))
            continue;
        // Zero switches the include filter off instead of rejecting everything.
        if (IncludeFlags != 0 && !child->FlagSet(IncludeFlags))
            continue;
        AddItem(child);
        if (ItemShownExpanded(child))
            ItemsToList(child, ExclueFlags);
    }
}

// The same walk driven by a flag set; deleted and invisible items are left out whatever AExclude
// holds.
void TPrimaryGridForm::ItemsToList(TKvorHostObject *AHost, const TEcoFlags &AExclude)
{
    KVOR_ASSERT(AHost, "TPrimaryGridForm.ItemsToList");
    for (int i = 0; i < AHost->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(AHost->GetItems(i));
        if (!child || child->EcoFlagSet(AExclude) || child->EcoFlagSet(efDELETED) || child->EcoFlagSet(efINVISIBLE))
            continue;
        AddItem(child);
        // The cast selects this overload again, so the same exclusion set applies at every depth.
        if (ItemShownExpanded(child))
            ItemsToList(static_cast<TKvorHostObject *>(child), AExclude);
    }
}

// Adds the item itself first and then its children. Unlike ItemShownExpanded, it also descends
// when the form is not a tree or the item cannot be expanded, because no expand mark would then be
// there to reveal the children.
void TPrimaryGridForm::ItemsToListX(TKvorItem *AItem, quint32 ExclueFlags)
{
    KVOR_ASSERT(AItem, "TPrimaryGridForm.ItemsToListX");
    if (AItem->FlagSet(ExclueFlags | kFlagDeleted))
        return;
    AddItem(AItem);
    if (!Expandable() || UserReportMode() || !AItem->CanBeExpanded() || AItem->GetExpandedIn(ViewType()))
        ItemsToList(AItem, ExclueFlags);
}

// An item without a reflector, such as one inside a collapsed branch, leaves the current row where
// it is.
void TPrimaryGridForm::SetCurrentRow(TKvorItem *AItem)
{
    if (!AItem)
        return;
    TReflector *r = FindItemReflector(AItem);
    const int index = r ? IndexOfReflector(r) : -1;
    if (index >= 0)
        grItems->SetRow(index + grItems->FixedRows());
}

// One fixed column, a range of 12 dates and a period of 3 give 1 + 12 * 3 = 37 columns. The
// navigator counts dates, not columns, so it receives 0 to 11.
void TPrimaryGridForm::InitColCount()
{
    if (!ViewLink())
        return;
    KVOR_ASSERT(Project(), "TPrimaryGridForm.InitColCount");
    const int range = Range();
    grItems->SetColCount(grItems->FixedCols() + range * grItems->HeaderPeriod());
    if (range >= 1)
        Navigator->InitDates(0, range - 1, 1);
}

// Sizes a value column to the test string plus both margins, or to the grid's default width when
// there is none. InitGrid asserts that the result is above zero.
void TPrimaryGridForm::CalcMinColWidth()
{
    FMinColWidth = grItems->DefaultColWidth();
    if (!FTestString.isEmpty())
        FMinColWidth = TextWidth(grItems->font(), FTestString) + 2 * grItems->Margins();
}

// The minimum only grows, so several captions may be passed in any order and the widest one wins.
void TPrimaryGridForm::AdjustMinFirstColWidth(const QString &S)
{
    if (!S.isEmpty())
        FMinFirstColWidth = std::max(FMinFirstColWidth, TextWidth(grItems->font(), S) + 2 * grItems->Margins());
}

// Raises a caption's row until the wrapped text fits and never lowers it. A negative ARow
// addresses the header, which has its own widths and height. The width must be final before the
// call, since the wrapping depends on it.
void TPrimaryGridForm::FitCaptionHeight(int ARow, int ACol, const QString &Text, int Inset)
{
    if (ACol < 0 || ACol >= grItems->ColCount() || ARow >= grItems->RowCount() || Text.isEmpty())
        return;
    const int width = std::max(1, (ARow < 0 ? grItems->HeaderColWidths(ACol) : grItems->ColWidths(ACol)) - 2 * Inset);
    QString text = Text;
    text.replace(u'\r', u'\n');
    // The rectangle is far taller than any caption, so only the width decides where the text
    // wraps.
    const int needed = QFontMetrics(grItems->font())
                           .boundingRect(QRect(0, 0, width, 100000), Qt::AlignHCenter | Qt::TextWordWrap, text)
                           .height() +
                       grItems->Margins();
    if (ARow < 0) {
        if (grItems->HeaderHeight() < needed)
            grItems->SetHeaderHeight(needed);
    } else if (grItems->RowHeights(ARow) < needed) {
        grItems->SetRowHeights(ARow, needed);
    }
}

// Widens a column until its longest single word fits, leaving the text free to wrap between words.
// With words 40 and 62 pixels wide, an inset of 3 and margins of 2, it needs 62 + 6 + 4 = 72
// pixels.
void TPrimaryGridForm::FitColumnToCaptionWords(int ACol, const QString &Text, int Inset)
{
    if (ACol < 0 || ACol >= grItems->ColCount())
        return;
    const QFontMetrics metrics(grItems->font());
    int word = 0;
    for (const QString &w : QString(Text).replace(u'\r', u' ').replace(u'\n', u' ').split(u' ', Qt::SkipEmptyParts))
        word = std::max(word, metrics.horizontalAdvance(w));
    const int needed = word + 2 * Inset + 2 * grItems->Margins();
    if (grItems->ColWidths(ACol) < needed)
        grItems->SetColWidths(ACol, needed);
}

// Measures the columns of the first period only: with one fixed column and a period of 3 these are
// columns 1 to 3.
void TPrimaryGridForm::FitSubColumnCaptions()
{
    if (grItems->FixedRows() <= 0 || grItems->HeaderPeriod() <= 1)
        return;
    const int half = GridMargins() / 2;
    const int last = std::min(grItems->ColCount(), grItems->FixedCols() + grItems->HeaderPeriod());
    for (int c = grItems->FixedCols(); c < last; ++c) {
        const int sub = GetSubColumn(c);
        if (sub < 0)
            continue;
        QString text;
        GetFixedRowCaption(sub, text);
        if (text.trimmed().isEmpty())
            continue;
        // Width goes before height, because the height is found by wrapping the text in the column
        // as it then stands.
        FitColumnToCaptionWords(c, text, half);
        FitCaptionHeight(0, c, text, half);
    }
}

int TPrimaryGridForm::MissingOpeningWidth()
{
    return std::max(TCustomGridForm::MissingOpeningWidth(), MissingToolBarWidth());
}

int TPrimaryGridForm::MissingToolBarWidth()
{
    // The navigator takes its list of dates once shown, and with it the
    // width of its date panel.
    if (Navigator)
        QCoreApplication::sendPostedEvents(Navigator);
    // A hidden tool bar asks for nothing. When its layout wants 260 pixels and it has 200, the
    // result is 60.
    return paToolBar && paToolBar->isVisible() ? std::max(0, paToolBar->sizeHint().width() - paToolBar->width()) : 0;
}

// Takes the widest of the caption, the recorded minimum and every reflector's name with its
// margins and tree indent.
int TPrimaryGridForm::CalcFirstColWidth()
{
    TMeasureCanvas measure(grItems->font());
    const int margins = grItems->Margins();
    int w = TextWidth(grItems->font(), FirstColCaption()) + 2 * margins;
    w = std::max(w, FMinFirstColWidth);
    for (int i = 0; i < ReflexCount(); ++i) {
        TReflector *r = Reflectors(i);
        if (!r)
            continue;
        int rw = r->NameWidth(measure.Canvas()) + 2 * margins;
        const int level = r->Level();
        // The indent is 15 pixels for the expand mark plus seven and a half per level, rounded
        // down: 15 at level 0, 22 at level 1, 30 at level 2.
        if (TPrimaryForm *form = r->Form(); form && form->Expandable() && level >= 0)
            rw += 15 + (15 * level) / 2;
        w = std::max(w, rw);
    }
    // The floor of 120 is applied before the limit, so a limit of 100 still yields 100.
    w = std::max(w, 120);
    if (HasLimit() && FLimit < w)
        w = FLimit;
    return w;
}

// Sets widths first and heights after, since row and caption heights follow from where the text
// wraps. With a computed width of 180 and a limit of 250, names are limited to 180; a stored width
// of 300 then replaces both values. Without a limit, a stored width changes the column but imposes
// no wrapping limit.
void TPrimaryGridForm::InitGrid()
{
    int w = CalcFirstColWidth();
    int limit = FLimit;
    if (FLimit > 0 && w < FLimit)
        limit = w;
    // A width the user chose holds, and names that would wrap wrap at it.
    if (const int stored = StoredNameWidth(); stored > 0) {
        w = stored;
        if (limit > 0)
            limit = stored;
    }
    // Must precede CalcRowHeights, so that the reflectors measure their names against the new
    // limit.
    SetNameWidthLimits(limit);
    KVOR_ASSERT(FMinColWidth > 0, "TPrimaryGridForm.InitGrid");
    grItems->SetDefaultColWidth(FMinColWidth);
    grItems->SetColWidths(0, w);
    if (HasLimit())
        CalcRowHeights();
    CalcFixedRowHeights();
    FitSubColumnCaptions();
}

// Works in two passes: every reflector first measures itself in the plain font, then the grid rows
// take over the results. Rows without a reflector, and those that fit on one line, get the default
// height.
void TPrimaryGridForm::CalcRowHeights()
{
    QFont plain = grItems->font();
    plain.setBold(false);
    plain.setItalic(false);
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    TMeasureCanvas measure(plain);
    RunInUpdate([&] {
        for (int i = 0; i < ReflexCount(); ++i)
            if (TReflector *r = Reflectors(i))
                r->CalcHeight(measure.Canvas());
    });
    // The line height is a divisor below, so it is kept at 1 or more.
    const int h = std::max(1, QFontMetrics(plain).height());
    for (int row = grItems->FixedRows(); row < grItems->RowCount(); ++row) {
        TReflector *r = GetRowReflector(row);
        // The division rounds up to whole lines. With a line height of 14, a row height of 14
        // gives 27 / 14 = 1 and stays default, while 15 gives 28 / 14 = 2 and is enlarged.
        if (r && (r->RowHeight() + h - 1) / h > 1)
            grItems->SetRowHeights(row, r->RowHeight() + grItems->Margins() / 2);
        else
            grItems->SetRowHeights(row, grItems->DefaultRowHeight());
    }
}

// A period of 4 with mask 0101 leaves 2 visible. The count holds as long as the mask has no bits
// beyond the period.
int TPrimaryGridForm::GetVisibleSubColCount()
{
    return grItems->HeaderPeriod() - std::popcount(SubColsVisability());
}

void TPrimaryGridForm::GoToPeriod(int nPeriod)
{
    Navigator->SetLookupDateValue(nPeriod);
}

// The 15 pixels per level match the indent used in CalcFirstColWidth; change them together.
int TPrimaryGridForm::DoGetLevelMargins()
{
    return Expandable() ? 15 : TCustomGridForm::DoGetLevelMargins();
}

int TPrimaryGridForm::DoGetGridMargins()
{
    return 2 * grItems->Margins();
}

// Only repaints. Rows, widths and heights stay as they are; InitGrid recomputes the sizes.
void TPrimaryGridForm::Rebuild()
{
    grItems->viewport()->update();
}

// Fixed columns get an empty caption. The replacement of the year sign swaps three characters for
// three, putting a no-break space in front so that a wrapped caption cannot separate it from the
// number.
void TPrimaryGridForm::GetColumnCaption(int ACol, QString &S)
{
    S.clear();
    if (ACol < grItems->FixedCols())
        return;
    S = FormatLookUpDate(InternalGetDates(GetDateIndex(ACol)), false);
    if (TKvorHostObject *project = Project(); project && project->GetIsFact())
        S = S.toLower();
    // The year sign keeps to its number.
    const qsizetype at = S.indexOf(QStringLiteral(" г."));
    if (at >= 0)
        S.replace(at, 3, QStringLiteral("\u00A0г."));
}

// ---- painting --------------------------------------------------------------------------

QPainter *TPrimaryGridForm::GridCanvas()
{
    return grItems->Canvas();
}

// The view's own state is tested before the project is fetched. A missing project suspends drawing
// too, as do one being destroyed and one being stored.
bool TPrimaryGridForm::DrawingSuspended()
{
    if (StateSet({vsCLOSING, vsRELINKING, vsDEADVIEW}) || isMinimized())
        return true;
    TKvorHostObject *project = Project();
    return !project || project->GetDestroying() || project->GetStoring();
}

// Chooses a painter by cell kind. Header and footer cells carry gdFixed as well, so they are
// tested by their own flags before the row and column comparisons.
void TPrimaryGridForm::grItemsDrawCell(TQivCustomGrid *, int ACol, int ARow, const QRect &ARect,
                                       TQivGridDrawState AState)
{
    if (DrawingSuspended() || !GridCanvas())
        return;
    // Painting runs inside the platform's paint event: an error is shown, never let through.
    try {
        if (!AState.Contains(gdFixed)) {
            DrawValue(ACol, ARow, ARect, AState.Contains(gdSelected));
        } else if (AState.Contains(gdHeader)) {
            if (!AState.Contains(gdIndicator))
                DrawFixedColText(ACol, ARow, ARect);
        } else if (AState.Contains(gdFooter)) {
            DrawFooterCell(ACol, ARow, ARect);
        } else if (ARow < grItems->FixedRows()) {
            DrawFixedRow(ACol, ARow, ARect);
            // The graph mark is drawn over the finished caption, and only where there is more than
            // one sub-column to choose from.
            if (grItems->HeaderPeriod() >= 2 && grItems->FixedRows() > 0 && IsGraphicColumn(ACol, ARow))
                DrawGraphicMark(ARect);
        } else if (ACol < grItems->FixedCols()) {
            DrawFixedCol(ACol, ARow, ARect);
        }
    } catch (const Exception &E) {
        qWarning("%s", qPrintable(E.Message()));
    }
}

// Header cells count dates, not sub-columns, so there is no division by the period here. With one
// fixed column, a start index of 0 and a step of 1, header cell 3 shows date index 2. Fixed
// columns after the first get no text.
void TPrimaryGridForm::DrawFixedColText(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    const int fixedCols = grItems->FixedCols();
    QString text;
    if (ACol == 0) {
        text = FirstColCaption();
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    if (ACol < fixedCols)
        return;
    const int p = ACol - fixedCols;
    text = FormatLookUpDate(InternalGetDates(LookUpStartIndex() + p * LookUpStep()), false);
    if (TKvorHostObject *project = Project(); project && project->GetIsFact())
        text = text.toLower();
    if (text.contains(u'\r') || canvas->fontMetrics().horizontalAdvance(text) > ARect.width()) {
        QString wrapped = text;
        // Line feeds are removed before carriage returns become line breaks; otherwise a CR LF
        // pair would produce two breaks.
        wrapped.remove(u'\n');
        wrapped.replace(u'\r', u'\n');
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, wrapped);
    } else {
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

// The name is column -1 and a second fixed column would be -2; ExportRow asks for the name's
// colour under the same -1.
void TPrimaryGridForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    TReflector *r = GetRowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    const int m = grItems->Margins();
    // Fixed column k is the reflector's column -1 - k (-1 the name).
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), -1 - ACol, 0);
}

void TPrimaryGridForm::DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected)
{
    TReflector *r = GetRowReflector(ARow);
    if (r) {
        PaintCell(r, ACol, ASelected, true, ARect);
        return;
    }
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    canvas->fillRect(ARect, grItems->FixedColor());
    DrawRaisedFrame(canvas, ARect);
}

// The selection flag is ignored here. AInflate in fact narrows the rectangle by the grid margins
// on both sides, keeping text off the grid lines.
void TPrimaryGridForm::PaintCell(TReflector *AReflector, int ACol, bool, bool AInflate, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!AReflector || !canvas)
        return;
    QRect rect = ARect;
    if (AInflate)
        rect.adjust(grItems->Margins(), 0, -grItems->Margins(), 0);
    AReflector->Paint(canvas, rect, GetDateIndex(ACol), GetSubColumn(ACol));
}

void TPrimaryGridForm::DrawGraphicMark(const QRect &ARect)
{
    BeforeDrawGraphicMark(ARect);
    QPainter *canvas = GridCanvas();
    TdmGraphImage *images = dmGraphImage();
    if (!canvas || !images || images->GrImageList().empty())
        return;
    const QPixmap &mark = images->GrImageList().front();
    // QRect::right() is the last pixel inside the rectangle, hence the added 1. For a cell 80
    // pixels wide starting at 0 and a mark 16 wide, the mark starts at 63 and leaves the last
    // pixel column free.
    canvas->drawPixmap(ARect.right() + 1 - mark.width() - 1, ARect.top() + 1, mark);
}

// ---- navigation ------------------------------------------------------------------------

void TPrimaryGridForm::grItemsSelectionChanged(TQivCustomGrid *, int ACol, int)
{
    // Turns a column into a period, the reverse of NavigatorUserChange: with one fixed column and
    // a period of 3, columns 4 to 6 all give 1. The lower bound of 1 avoids a division by zero.
    Navigator->SetLookupDateValue((ACol - grItems->FixedCols()) / std::max(1, grItems->HeaderPeriod()));
}

// Moves to the first sub-column of the chosen period: period 2 with one fixed column and a period
// length of 3 is column 7. A target outside the grid is ignored.
void TPrimaryGridForm::NavigatorUserChange()
{
    KVOR_ASSERT(grItems, "TPrimaryGridForm.NavigatorUserChange");
    const int old = grItems->Col();
    const int c = grItems->FixedCols() + Navigator->Current().LookupValue * grItems->HeaderPeriod();
    if (c >= grItems->FixedCols() && c <= grItems->ColCount() - 1)
        grItems->SetCol(c);
    // Compares the column the grid really has, so the main form and footer hear about it only if
    // the move took place.
    if (grItems->Col() != old) {
        PostToMainForm(VmPeriodChanged, true, 0, 0);
        InitFooter();
    }
}

// ---- marks and charts ------------------------------------------------------------------

int TPrimaryGridForm::GetMarkedRowCount()
{
    int n = 0;
    for (int row = 0; row < grItems->RowCount(); ++row)
        n += grItems->SelectedRows(row) ? 1 : 0;
    for (int k = 0; k < grItems->FooterRowCount(); ++k)
        n += grItems->SelectedFooters(k) ? 1 : 0;
    return n;
}

// Clears row and footer marks under vsSHOULDNOTNOTIFY, which keeps grItemsRowMarkChanged from
// reporting every single row; one report follows at the end.
void TPrimaryGridForm::DropSelections()
{
    if (!grItems->ShowIndicator() || ReflexCount() == 0)
        return;
    SetViewState(vsSHOULDNOTNOTIFY, true);
    auto finish = [this] {
        SetViewState(vsSHOULDNOTNOTIFY, false);
        if (ViewLink())
            ViewLink()->SelectionChanged();
        grItems->viewport()->update();
    };
    try {
        for (int row = grItems->FixedRows(); row < grItems->RowCount(); ++row)
            grItems->SetSelectedRows(row, false);
        for (int k = 0; k < grItems->FooterRowCount(); ++k)
            grItems->SetSelectedFooters(k, false);
    } catch (...) {
        // On failure the flag must still be lowered, or later marks would never be reported. The
        // exception then travels on without a selection report.
        SetViewState(vsSHOULDNOTNOTIFY, false);
        grItems->viewport()->update();
        throw;
    }
    finish();
}

void TPrimaryGridForm::grItemsRowMarkChanged(TQivCustomGrid *, int, bool)
{
    KVOR_ASSERT(ViewLink(), "TPrimaryGridForm.grItemsRowMarkChanged");
    if (!StateSet({vsSHOULDNOTNOTIFY}))
        ViewLink()->SelectionChanged();
    grItems->viewport()->update();
}

int TPrimaryGridForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    if (!AList)
        return 0;
    AList->ParentViewType = ViewType();
    // Appends one series for a marked row, and skips a reflector that reports no data type for the
    // charted sub-column. A footer prefers its own alias; everything else is named after the
    // reflector.
    auto addSeries = [&](TReflector *R, int Row, bool Footer, int OwnIndex) {
        TTypeEcoData dt = dtNone;
        R->GetInfo(&dt, 199, 0, FGRIndex);
        if (dt == dtNone)
            return;
        TGraphicReflector *g = AList->AddGraphicReflector();
        if (!g)
            return;
        g->SetItem(R->GetItem());
        g->SetReflect(R);
        g->SetAlias(Footer && !R->Alias().isEmpty() ? R->Alias() : SeriesAlias(R->GetName()));
        g->SetGraphOwnIndex(OwnIndex);
        g->SetGraphDataType(dt);
        g->SetSelectionIndex(GetGraphicColumn(R, Row, Footer));
    };
    for (int row = 0; row < grItems->RowCount(); ++row) {
        if (!grItems->SelectedRows(row))
            continue;
        if (TReflector *r = GetRowReflector(row))
            addSeries(r, row, false, IndexOfReflector(r));
    }
    if (grItems->FooterCanBeSelected())
        for (int k = 0; k < grItems->FooterRowCount(); ++k) {
            if (!grItems->SelectedFooters(k))
                continue;
            // Footers are numbered after the body rows so that own indexes never collide: with 10
            // reflectors, footer 1 gets 11.
            if (TReflector *r = GetFooterReflectors(k))
                addSeries(r, k, true, ReflexCount() + k);
        }
    AList->RangeType = rtLookUp;
    AList->SetStateIs(gsMoneyType, true);
    AList->SubColumn = qint16(FGRIndex);
    InitGraphList(AList);
    return AList->Count();
}

TKvorItem *TPrimaryGridForm::InitGraphList(TGraphicReflexList *AList)
{
    if (!AList)
        return nullptr;
    // The pointer travels as an integer result, and reinterpret_cast does not adjust it, so
    // whoever answers VmGetRootItem must return it as a TKvorObject pointer. A result of 0 passes
    // through the dynamic_cast as null and leaves the root numbers unset.
    auto *root = dynamic_cast<TKvorItem *>(reinterpret_cast<TKvorObject *>(Perform(VmGetRootItem, 0, 0)));
    if (root) {
        AList->RootFamilyNo = root->GetFamilyNo();
        AList->RootGroupNo = root->GetGroupNo();
        AList->RootIdentNo = root->GetIdentNo();
    }
    return root;
}

// Restores marks from a saved chart list: the three numbers find the item, and SelectionIndex
// picks among its reflectors. Entries that no longer resolve are skipped. Existing marks are kept,
// so a caller wanting an exact selection has to clear them first.
void TPrimaryGridForm::ApplyGraphSelection(TGraphList *AGraphList)
{
    TKvorHostObject *project = Project();
    if (!AGraphList || !project)
        return;
    for (const TGraphListItem &g : AGraphList->Items) {
        auto *item = dynamic_cast<TKvorItem *>(project->SearchObject(g.FamilyNo, g.GroupNo, g.IdentNo));
        if (!item)
            continue;
        TReflector *r = FindReflector(item, g.SelectionIndex);
        if (!r)
            continue;
        bool marked = false;
        for (int row = 0; row < grItems->RowCount() && !marked; ++row)
            if (GetRowReflector(row) == r) {
                grItems->SetSelectedRows(row, true);
                marked = true;
            }
        // Footers are searched only when no body row matched, so one entry marks at most one line.
        for (int k = 0; k < grItems->FooterRowCount() && !marked; ++k)
            if (GetFooterReflectors(k) == r) {
                grItems->SetSelectedFooters(k, true);
                marked = true;
            }
    }
}

// ---- tree handlers -----------------------------------------------------------------------

void TPrimaryGridForm::GridGetRowLevel(TQivCustomGrid *, int ARow, int &AValue)
{
    // A level of -1 marks a row outside the tree; fixed rows, rows without a reflector and forms
    // that are not expandable all report it.
    TReflector *r = Expandable() && ARow >= grItems->FixedRows() ? GetRowReflector(ARow) : nullptr;
    AValue = r ? r->Level() : -1;
}

void TPrimaryGridForm::GridCanBeExpanded(TQivCustomGrid *, int ARow, bool &AValue)
{
    TReflector *r = Expandable() && ARow >= grItems->FixedRows() ? GetRowReflector(ARow) : nullptr;
    AValue = r && r->CanBeExpanded();
}

void TPrimaryGridForm::GridGetExpandState(TQivCustomGrid *, int ARow, bool &AValue)
{
    TReflector *r = Expandable() && ARow >= grItems->FixedRows() ? GetRowReflector(ARow) : nullptr;
    AValue = r && r->Expanded();
}

// Turns the grid into a tree. SetExpandable is part of it: without it the handlers would answer -1
// or false for every row and ignore clicks on the expand marks.
void TPrimaryGridForm::BindTreeEvents()
{
    grItems->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grItems->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grItems->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grItems->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    SetExpandable(true);
}

// Toggles the row and lets InitView run last, so that it sees the new state. The reflector is not
// touched after that call, and it should stay so, since the rows may be built anew.
void TPrimaryGridForm::GridChangeItemState(TQivCustomGrid *, int ARow)
{
    TReflector *r = Expandable() && ARow >= grItems->FixedRows() ? GetRowReflector(ARow) : nullptr;
    if (!r)
        return;
    grItems->SetRow(ARow);
    r->SetExpanded(!r->Expanded());
    InitView();
}

// ---- export ------------------------------------------------------------------------------

void TPrimaryGridForm::FillExportParams(TExportInfoStruct &Info)
{
    // The base fills the structure first; the assignments below then override what differs for
    // this grid.
    TCustomGridForm::FillExportParams(Info);
    KVOR_ASSERT(grItems, "TPrimaryGridForm.FillExportParams");
    const int period = std::max(1, grItems->HeaderPeriod());
    const int fixedRows = grItems->FixedRows();
    const bool header = grItems->HeaderHeight() > 0;
    Info.EIPeriod = period;
    // The callback captures this, so the form has to outlive the export.
    Info.EIOnFillBody = [this](TExportMaster *Master) { ExportRows(Master); };
    Info.EIColCount = grItems->ColCount();
    Info.EIFixedCols = grItems->FixedCols();
    // Counts dates, not columns: 37 columns with one fixed and a period of 3 give 36 / 3 = 12.
    Info.EIStdCols = (grItems->ColCount() - grItems->FixedCols()) / period;
    Info.EIGridCount = 1;
    Info.EIStdInvisible = SubColsVisability();
    Info.EIHasHeader = header;
    // The header is exported as one more fixed row, although the grid does not count it among its
    // own.
    Info.EIFixedRows = fixedRows + (header ? 1 : 0);
    Info.EIFlags &= ~quint32(16 | 32);
    // With a single sub-column the value is 1 only when both a header and a fixed row exist. With
    // several, two fixed rows give 2, one gives 0 and none gives -1. EIBodyDelta2 is set only for
    // a positive value and otherwise keeps what the base left there.
    if (period < 2)
        Info.EIBodyDelta1 = header && fixedRows >= 1 ? 1 : 0;
    else
        Info.EIBodyDelta1 = fixedRows >= 2 ? fixedRows : fixedRows - 1;
    if (Info.EIBodyDelta1 > 0)
        Info.EIBodyDelta2 = 1;
    Info.EIBreakAfter = 15;
}

// An export record is added even for an empty reflector slot and flagged as having no data, which
// keeps record numbers in step with the list.
void TPrimaryGridForm::ExportRows(TExportMaster *AMaster)
{
    for (int i = 0; i < ReflexCount(); ++i) {
        TExportReflector *er = AMaster ? AMaster->AddExport() : nullptr;
        KVOR_ASSERT(er, "Ошибка создания экспортного рефлектора");
        TReflector *r = Reflectors(i);
        er->SetHasData(r != nullptr);
        if (!r)
            continue;
        er->SetFamilyNo(r->GetFamilyNo());
        er->SetGroupNo(r->GetGroupNo());
        er->SetIdentNo(r->GetIdentNo());
        er->SetLevel(r->Level());
        ExportRow(r, er);
    }
}

void TPrimaryGridForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    KVOR_ASSERT(R, "Не задан исходный рефлектор");
    KVOR_ASSERT(ER, "Не задан рефлектор экспорта");
    // The tree is shown by two spaces per level, so level 2 puts four in front of the name; a
    // negative level adds none.
    ER->SetNames(0, QString(2 * std::max(0, R->Level()), u' ') + R->GetName());
    ER->SetTextColor(R->Colors(-1, 0));
    if (R->NeedShowBold())
        ER->SetNameStyles(0, TFontStyles{fsBold});
    const int stop = LookUpStopIndex();
    int n = 0;
    for (int c = grItems->FixedCols(); c < grItems->ColCount(); ++c) {
        const int i = GetDateIndex(c);
        const int j = GetSubColumn(c);
        // Date indexes past the last visible date stand for totals and are read and formatted in
        // total mode.
        const TPaintMode mode = i > stop ? pmTotal : pmNormal;
        // The period number advances at sub-column 0, so the columns have to start with one. With
        // a period of 3, the first three columns share n = 1 and the next three n = 2.
        if (j == 0)
            ++n;
        Currency value;
        R->GetDataEx(value, i, j, nullptr, mode);
        // Values and colours go under the period number counted from 1, data
        // types under the one before: the export managers read them so.
        ER->SetData(value, n, j);
        ER->SetDataType(R->FormatDataType(j, i, mode), n - 1, j);
        ER->SetDataTextColors(n, j, R->Colors(i, j));
    }
}

// ---- messages ----------------------------------------------------------------------------

bool TPrimaryGridForm::HandleMessage(TMessage &M)
{
    // Returning true ends the handling here; unknown messages go to the base class.
    switch (M.Msg) {
    case VmUpdateGrid:
        KVOR_ASSERT(grItems, "TPrimaryGridForm.VmUpdateGrid");
        // Changed names may wrap onto a different number of lines, so heights are recomputed
        // before the repaint.
        if (HasLimit())
            CalcRowHeights();
        grItems->viewport()->update();
        return true;
    case VmReinitColumns:
        if (ViewType() >= M.LParam)
            Reinit();
        return true;
    case VmSetSubColumns:
        // Only stores the mask; neither columns nor painting are refreshed in this branch.
        SetSubColsVisability(quint32(M.LParam));
        return true;
    case VmGetCellInfo: {
        auto *rec = reinterpret_cast<TClipBRecord *>(M.LParam);
        if (!rec) {
            M.Result = -1;
            return true;
        }
        switch (M.WParam) {
        case kCellQueryBoth:
            rec->I = GetDateIndex(rec->AbsColumn);
            rec->J = GetSubColumn(rec->AbsColumn);
            M.Result = 0;
            break;
        case kCellQueryIndex:
            rec->I = GetDateIndex(rec->AbsColumn);
            M.Result = rec->I;
            break;
        case kCellQuerySubColumn:
            rec->J = GetSubColumn(rec->AbsColumn);
            M.Result = rec->J;
            break;
        default:
            M.Result = -1;
            break;
        }
        return true;
    }
    case VmGetColCount:
        // Only a zero WParam asks for this grid's column count; other values are left to the base.
        if (M.WParam == 0) {
            M.Result = grItems->ColCount();
            return true;
        }
        return TCustomGridForm::HandleMessage(M);
    default:
        return TCustomGridForm::HandleMessage(M);
    }
}
