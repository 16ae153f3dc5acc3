/*
 * Shows the cash flow statement of a reported variant as a grid with a name column, a code column
 * and two value columns per period. The periods fall into runs that share one line layout; the run
 * on screen, FCurrentFinPeriod, limits the period range when several periods are shown, and so
 * decides the columns. A new period chosen in the navigator goes through SetCurrentPeriod, which
 * rebuilds columns and rows when the layout changes. The base form handles periods, widths,
 * editing and deletion, while the money flow form supplies the flow family, the rows, insertion
 * and export. Changed values mark the family modified and have it evaluated before the grid
 * reacts.
 */
#include "reported/ui/FactFlowForms.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/ExportReflectors.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "exchange/IOFactFlowViewsExport.h"
#include "reported/FactFlowFamilies.h"
#include "statements/ui/StatementLineDlgs.h"
#include "views/ItemEntryRoutines.h"
#include "views/QivNavigators.h"
#include "views/ViewExports.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A period's date is the day after it ends, since the captions take one day off. So 1 February
// 2011 is the period ending 31 January 2011, the first with the newer captions and export form.
const TDateTime kForm2011 = EncodeDate(2011, 2, 1);
constexpr int kSubCols = 2;
// Fixed column 0 holds the name and this one the code. DrawFixedCol asks the row for the code cell
// with period index -2.
constexpr int kCodeColumn = 1;
// Upper limit in pixels for the width at which names are wrapped; the column itself may be wider.
constexpr int kNameLimit = 350;

TIOFactFlowForm *FlowFormOf(TReflector *R)
{
    return dynamic_cast<TIOFactFlowForm *>(R->Form());
}

// FormatData depends on the preset 0: without a line the amount is shown with its plain sign and
// no brackets.
int LineDirection(TKvorItem *Line)
{
    int direction = 0;
    if (Line)
        Line->GetInfo(TInfoDst(&direction), 191, 0, 0);
    return direction;
}

QString LineCode(TKvorItem *Line)
{
    QString code;
    if (Line)
        Line->GetInfo(TInfoDst(&code), 187, 0, 0);
    return code;
}

} // namespace

// ---- row reflectors ---------------------------------------------------------------------

QString TFactFlowInputReflector::CodeText()
{
    return LineCode(GetItem());
}

// Styles apply to the name cell, index -1; value cells stay plain. A subtotal is bold only when it
// also carries the no-data flag, while a total is bold regardless.
TFontStyles TFactFlowInputReflector::GetStyles(int I, int)
{
    auto *line = dynamic_cast<TCustomHeaderItem *>(GetItem());
    if (I != -1 || !line)
        return {};
    const bool bold = line->EcoFlagSet(efTOTAL) || (line->EcoFlagSet(efNODATA) && line->EcoFlagSet(efSUBTOTAL));
    return bold ? TFontStyles{fsBold} : TFontStyles{};
}

void TFactFlowInputReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    TReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    if (Canvas) {
        QFont font = Canvas->font();
        // Bold is set both on and off, so a bold font left on the painter by an earlier row does
        // not carry over to this one.
        font.setBold(GetStyles(I, J).Contains(fsBold));
        Canvas->setFont(font);
    }
}

// Index -2 is the code cell, which is drawn here in the centre of its column; a line without a
// code leaves the cell blank. Other indexes go to the base painter.
void TFactFlowInputReflector::Paint(QPainter *Canvas, const QRect &Rect, int I, int J)
{
    if (I != -2) {
        TReflector::Paint(Canvas, Rect, I, J);
        return;
    }
    const QString code = CodeText();
    if (code.isEmpty() || !Canvas)
        return;
    QString text = code;
    quint16 format = kDrawCenter | kDrawVCenter | kDrawSingleLine;
    PreparePaint(Canvas, Rect, I, J, text, format);
    DrawCellText(Canvas, text, format, Rect);
}

void TFactFlowInputReflector::SetData(Currency AData, int I, int J)
{
    TKvorItem *line = RequireItem("TFactFlowInputReflector.SetData");
    // Money is typed in the units on display and stored in full: with a scale of 1000, a typed
    // 12.5 is stored as 12500. A zero or non-finite scale leaves the amount as typed.
    // GetCellDataType takes the sub column first and the period second, the reverse of SetData.
    if (GetCellDataType(J, I) == dtCost) {
        const double scale = GetScaleValue();
        if (scale != 0 && std::isfinite(scale))
            AData = Currency::FromRaw(qint64(std::llround(static_cast<long double>(AData.Raw()) * scale)));
    }
    line->SetData(AData, I, J);
}

// For a line with a direction the sign is shown by brackets and the minus is dropped. With
// direction 2, 100 becomes "(100)" and -100 becomes "100"; with direction 1, -100 becomes "(100)"
// and 100 stays bare. Text without brackets gets a trailing space in the place of the closing
// bracket, which keeps the digits in line.
QString TFactFlowInputReflector::FormatData(Currency C, int I, int J)
{
    const int direction = LineDirection(GetItem());
    if (direction == 0)
        return TReflector::FormatData(C, I, J) + u' ';
    const bool negative = C.Raw() < 0;
    const bool brackets = (direction == 2 && !negative) || (direction == 1 && negative);
    QString text = TReflector::FormatData(negative ? Currency::FromRaw(-C.Raw()) : C, I, J);
    if (!brackets)
        return text + u' ';
    // An amount that formats to nothing still gets visible brackets, with two blanks between them.
    if (text.isEmpty())
        text = u"  "_s;
    return u'(' + text + u')';
}

// The line alone decides whether a cell can be edited; a row without a line is locked.
bool TFlowInputReflector::GetCanEdit(int I, int J)
{
    TKvorItem *line = GetItem();
    return line && line->GetCanEdit(I, J);
}

// The group number of a line is the number of its layout, so the comparison picks the opening line
// of the 2011 layout and later ones.
TColor TBegFlowInputReflector::GetColors(int, int)
{
    TKvorItem *line = GetItem();
    return line && line->GetGroupNo() >= kFlowLayout2011 ? TColor(0x800000) : TColor(0);
}

TFontStyles TBegFlowInputReflector::GetStyles(int I, int)
{
    TKvorItem *line = GetItem();
    return I == -1 && line && line->GetGroupNo() >= kFlowLayout2011 ? TFontStyles{fsBold} : TFontStyles{};
}

void TBegFlowInputReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    TFlowInputReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    if (I < 0)
        return;
    auto *form = dynamic_cast<TIOFactMoneyFlowForm *>(FlowFormOf(this));
    // With running totals the opening balance is entered for the first period of a year. Other
    // periods show the no-entry text, except the first period of the window, which has no earlier
    // one on screen to take its balance from. Just the text passed to the painter changes, not the
    // stored value.
    if (form && form->YearTotal() && I != form->LookUpStartIndex() && !IsFirstFlowPeriodOfYear(GetItem(), I))
        S = QString::fromUtf16(kFlowNoEntryText);
}

// ---- TIOFactFlowForm --------------------------------------------------------------------

TIOFactFlowForm::TIOFactFlowForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOEcoForm(AViewLink, AViewType, DesignCaption, kSubCols, 1)
{
    grItems->SetFixedCols(2);
    Navigator->SetDatePanelWidth(120);
    Navigator->OnUserChange = [this](QObject *) { RunCommand([this] { NavigatorChanged(); }); };
    grItems->OnSelectionChanged = [this](TQivCustomGrid *, int ACol, int) { SelectedColumnChanged(ACol); };
    grItems->OnKeyDown = [this](TQivCustomGrid *, int &Key, Qt::KeyboardModifiers Shift) { KeyDown(Key, Shift); };
    // The resize of this viewport is what makes eventFilter fit the columns again.
    sbBackround->viewport()->installEventFilter(this);

    PopupMenu->addSeparator();
    miInsert = AddMenuAction(u"Добавление статьи ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             [this] { InsertNewItem(nullptr, nullptr); });
    miRename = AddMenuAction(u"Переименование статьи ..."_s, QKeySequence(Qt::CTRL | Qt::Key_E),
                             [this] { RenameCurrentItem(); });
    miDelete = AddMenuAction(u"Удаление статьи ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             [this] { DeleteCurrentItem(); });
    PopupMenu->addSeparator();
    miCopyStr = AddMenuAction(u"Копирование данных по строке"_s, QKeySequence(Qt::CTRL | Qt::Key_K),
                              [this] { miCopyStrClick(); });
    miDelStr = AddMenuAction(u"Удаление данных по строке"_s, QKeySequence(), [this] { miDelStrClick(); });
    miCopyPeriod = AddMenuAction(u"Копирование по периоду"_s, QKeySequence(), [this] { miCopyPeriodClick(); });
    miDelPeriod = AddMenuAction(u"Удаление по периоду"_s, QKeySequence(), [this] { miDelPeriodClick(); });
    // Holds the command's place in the menu, hidden and without effect, until the money flow form
    // shows it and connects its own handler.
    miCopyTo = AddMenuAction(u"Копирование в указанный период ..."_s, QKeySequence(), [] {});
    miCopyTo->setVisible(false);
}

// The handlers and the event filter lead back to this object. They are detached before the base
// destructors run, so that closing the grid or the navigator cannot call into a part already
// destroyed.
TIOFactFlowForm::~TIOFactFlowForm()
{
    if (grItems) {
        sbBackround->viewport()->removeEventFilter(this);
        grItems->OnKeyDown = nullptr;
        grItems->OnSelectionChanged = nullptr;
    }
    Navigator->OnUserChange = nullptr;
}

void TIOFactFlowForm::FormCreate()
{
    // No period and no run are chosen yet. The range functions test for a negative FPIdx, so an
    // empty run must have one for the whole range to be answered.
    FCurrentPeriod = -1;
    FCurrentFinPeriod = TFlowPeriodRun();
    TIOEcoForm::FormCreate();
    SetExpandable(true);
    SetTestString(u"  001234567890.0000"_s);
    SetLimit(kNameLimit);
    FShowPeriods = GetShowPeriods();
    BuildPeriodList();
    if (FPeriodList.size() > 1)
        InitColCount();
    // A period is named by its last day.
    OnGetFormattedDate = [](TPrimaryForm *, TTimeType, QString &Text, TDateTime Date) {
        Text = KvorDateToStr(Date - 1) + u" г."_s;
    };
}

bool TIOFactFlowForm::GetShowPeriods()
{
    TKvorHostObject *project = Project();
    return project && project->GetIsFact() && project->GetFinByDynamic();
}

// Differs from GetShowPeriods in two ways: it uses the value stored at the last rebuild, and it
// answers false during a Word or Excel export set to a single period. Date lookup, captions and
// ranges then behave as in a window with one period, although the grid keeps its columns.
bool TIOFactFlowForm::PeriodsShown()
{
    TKvorHostObject *project = Project();
    const TExportMode mode = ExportMode();
    if (project && ((mode == emWord && project->GetWordFinExportType() == fePeriod)
                    || (mode == emExcel && project->GetExcelFinExportType() == fePeriod)))
        return false;
    return FShowPeriods;
}

// Null without a project, before a family number is set, or when the object found is of another
// kind; callers must test for it.
TFactInputFlowFamily *TIOFactFlowForm::GetFlowFamily()
{
    TKvorHostObject *project = Project();
    if (!project || FamilyNo() <= 0)
        return nullptr;
    return dynamic_cast<TFactInputFlowFamily *>(project->SearchObject(FamilyNo(), 0, 0));
}

TCustomFactFlowItem *TIOFactFlowForm::RowLine(int ARow)
{
    TReflector *r = RowReflector(ARow);
    return r ? dynamic_cast<TCustomFactFlowItem *>(r->GetItem()) : nullptr;
}

// ---- periods, runs and columns ------------------------------------------------------------

void TIOFactFlowForm::BuildPeriodList()
{
    FPeriodList.clear();
    // The run must be emptied before the range is read. Otherwise the range functions would answer
    // with the bounds of the run on screen, and the list would lose the periods outside it.
    FCurrentFinPeriod = TFlowPeriodRun();
    FFirstPeriod = LookUpStartIndex();
    FLastPeriod = LookUpStopIndex();
    if (FFirstPeriod < 0)
        return;
    QList<TNavNamedDate> dates;
    TFlowPeriodRun open;
    // The step is kept at 1 or more, since a step of zero would never reach the last period.
    for (int p = FFirstPeriod; p <= FLastPeriod; p += std::max(1, LookUpStep())) {
        const TDateTime date = InternalGetDates(p);
        dates.append({p, u"   "_s + KvorDateToStr(date)});
        const int layout = GetLayoutIndex(date);
        // A run ends where the layout changes. Periods 1 to 5 with layouts 7, 7, 7, 8, 8 give the
        // runs {7, 1, 3} and {8, 4, 5}.
        if (p == FFirstPeriod || layout != open.FPIdx) {
            if (p != FFirstPeriod)
                FPeriodList.push_back(open);
            open = {layout, p, p};
        } else {
            open.FPend = p;
        }
    }
    if (!dates.isEmpty()) {
        // No later period closes the last run, so it is added here. An empty range adds neither a
        // run nor navigator dates.
        FPeriodList.push_back(open);
        Navigator->InitDates(dates);
    }
    const int start = FFirstPeriod;
    FCurrentPeriod = -2;   // forces the layout of the start to be taken
    SetCurrentPeriod(start);
    Navigator->SetLookupDateValue(FCurrentPeriod);
}

// An empty run is returned when the layout is not in the list.
TFlowPeriodRun TIOFactFlowForm::FirstRunOf(int Layout) const
{
    for (const TFlowPeriodRun &run : FPeriodList)
        if (run.FPIdx == Layout)
            return run;
    return TFlowPeriodRun();
}

// Asking for the period already shown just returns the focus to the grid. For another one the
// navigator is brought in step first, then the run with its columns and rows, then the cursor, and
// the main form is told last.
void TIOFactFlowForm::SetCurrentPeriod(int Idx)
{
    if (Idx != FCurrentPeriod) {
        // The grid's cursor moves with the columns below; it must not choose the period.
        const bool changing = FChangingPeriod;
        // The earlier value is put back on both ways out, also after an exception. A nested call
        // thus leaves the flag raised for its caller, and a failure does not leave
        // SelectedColumnChanged switched off for good.
        FChangingPeriod = true;
        try {
            // Set before the navigator is touched, so that a nested call with the same period
            // finds nothing to change.
            FCurrentPeriod = Idx;
            if (Navigator->Current().LookupValue != Idx)
                Navigator->SetLookupDateValue(Idx);
            const int layout = GetLayoutIndex(InternalGetDates(Idx));
            // Periods of one run share their lines, so the rows are rebuilt only on a change of
            // layout or when no run has been chosen yet.
            if (layout != FCurrentFinPeriod.FPIdx || FCurrentFinPeriod.FPIdx < 0) {
                FCurrentFinPeriod = FirstRunOf(layout);
                // The run has to be in place first, because the number of columns is counted from
                // its bounds.
                InitColCount();
                InitView();
            }
            // With periods side by side the cursor goes to the first column of the period: 2 fixed
            // columns, a run starting at 4 and period 6 give column 2 + 2 * 2 = 6. With a single
            // period the columns stay as they are, so a repaint is enough to show the other
            // values.
            if (PeriodsShown())
                grItems->SetCol(grItems->FixedCols() + (Idx - LookUpStartIndex()) * kSubCols);
            else
                grItems->viewport()->update();
        } catch (...) {
            FChangingPeriod = changing;
            throw;
        }
        FChangingPeriod = changing;
        PostToMainForm(VmPeriodChanged, true, 0, 0);
    }
    if (isVisible() && isEnabled())
        grItems->setFocus();
}

void TIOFactFlowForm::InitColCount()
{
    if (!Project())
        return;
    // A run of periods 4 to 6 makes 3 periods and 2 + 2 * 3 = 8 columns; without periods side by
    // side there are 4.
    const int periods = GetShowPeriods() ? std::max(1, LookUpStopIndex() - LookUpStartIndex() + 1) : 1;
    grItems->SetHeaderPeriod(kSubCols);
    grItems->SetColCount(grItems->FixedCols() + kSubCols * periods);
}

void TIOFactFlowForm::InitGrid()
{
    const int h = QFontMetrics(grItems->font()).height();
    TIOEcoForm::InitGrid();
    // These heights and widths follow the base call, which would otherwise replace them with its
    // own.
    grItems->SetRowHeights(0, 2 * h + 4);
    grItems->SetColWidths(kCodeColumn, grItems->DefaultColWidth() / 2);
    if (PeriodsShown()) {
        grItems->SetHeaderHeight(2 * h);
        return;
    }
    grItems->SetHeaderHeight(0);
    // The narrowest name column that still holds its caption on one line; FitColumns and
    // DrawFixedRow both measure against it.
    FMinFirstColWidth = QFontMetrics(grItems->font()).horizontalAdvance(FirstColCaption()) + 2 * grItems->Margins();
    // The rows were measured at the name limit: measured again at the column's width.
    FFittedNameWidth = -1;
    FitColumns();
}

// Shares the viewport among the name, code and value columns of a window with a single period.
// With periods side by side the widths are left alone.
void TIOFactFlowForm::FitColumns()
{
    if (GetShowPeriods())
        return;
    const int fixed = grItems->FixedCols();
    const int count = grItems->ColCount();
    const int n = count - fixed;
    int W = grItems->viewport()->width();
    if (n <= 0 || W <= 0)
        return;
    const int code = grItems->ColWidths(kCodeColumn);
    const int C = FMinFirstColWidth + code;
    int V = std::max(1, FMinColWidth);
    // There is no room even for the name caption and the code: the value columns shrink to nothing
    // and the name takes what the code leaves.
    if (W < C) {
        for (int c = fixed; c < count; ++c)
            grItems->SetColWidths(c, 0);
        SetNameColumnWidth(W - code);
        return;
    }
    W -= (count - 1) * grItems->GridLineWidth();
    // The value columns share what remains when they do not fit at their minimum. The grid lines
    // were taken off after the check above, so W - C can be negative here and is held at zero.
    if (W < C + n * V)
        V = std::max(0, (W - C) / n);
    // Spare width goes partly to the values. With a viewport of 1000, a 1 pixel grid line, C = 140
    // and V = 90, W is 997; 3 * 320 = 960 is less, so V becomes 997 / 10 = 99. It is capped at
    // 125, and the name takes the rest.
    if (3 * (C + n * V) < W)
        V = std::min(W / (n + 8), 125);
    for (int c = fixed; c < count; ++c)
        grItems->SetColWidths(c, V);
    const int indicator = grItems->ShowIndicator() ? grItems->IndicatorWidth() : 0;
    SetNameColumnWidth(W - code - n * V - indicator);
}

void TIOFactFlowForm::SetNameColumnWidth(int Width)
{
    Width = std::max(0, Width);
    grItems->SetColWidths(0, Width);
    // Row heights depend on how the names wrap, so they are measured again only for a new width. A
    // hidden column is not measured and the last fitted width is kept, as the heights still belong
    // to it.
    if (Width == FFittedNameWidth || Width == 0)
        return;
    FFittedNameWidth = Width;
    SetNameWidthLimits(std::min(Width, kNameLimit));
    CalcRowHeights();
}

// The event is not consumed: the base filter receives it too, after the columns are fitted.
// Nothing is fitted while the window closes or without a project.
bool TIOFactFlowForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (sbBackround && Watched == sbBackround->viewport() && Event->type() == QEvent::Resize && Project()
        && !StateSet({vsCLOSING}))
        FitColumns();
    return TIOEcoForm::eventFilter(Watched, Event);
}

void TIOFactFlowForm::Reinit()
{
    RebuildRoot();
}

void TIOFactFlowForm::RebuildRoot()
{
    // Remembered here because BuildPeriodList moves the window to its first period.
    const int kept = FCurrentPeriod;
    FreeRootReflector();
    CreateRootReflector();
    FShowPeriods = GetShowPeriods();
    BuildPeriodList();
    InitColCount();
    TKvorHostObject *project = Project();
    // The variant may have become shorter: with a range now of 12, a window that stood at 15
    // returns to 12.
    const int capped = project ? std::min(kept, project->GetRange()) : kept;
    InitView();
    if (capped != 1 && capped >= FFirstPeriod && capped <= FLastPeriod) {
        SetCurrentPeriod(capped);
        if (!FShowPeriods)
            grItems->SetCol(grItems->FixedCols());
    }
}

// With a single period on screen the value columns both belong to the current period, whatever
// their number.
int TIOFactFlowForm::GetDateIndex(int ACol)
{
    if (PeriodsShown())
        return TIOEcoForm::GetDateIndex(ACol);
    return FCurrentPeriod;
}

// Gives -1 for the name and code columns; columns 2, 3, 4 and 5 give 0, 1, 0 and 1.
int TIOFactFlowForm::GetSubColumn(int ACol)
{
    if (ACol < grItems->FixedCols())
        return -1;
    return (ACol - grItems->FixedCols()) % kSubCols;
}

// Once a run is chosen it bounds the window, so that the columns on screen belong to one layout.
// Until then the whole range is answered, which BuildPeriodList needs.
int TIOFactFlowForm::DoGetLookUpStartIndex()
{
    if (PeriodsShown() && FCurrentFinPeriod.FPIdx >= 0)
        return FCurrentFinPeriod.FPstart;
    return TIOEcoForm::DoGetLookUpStartIndex();
}

int TIOFactFlowForm::DoGetLookUpStopIndex()
{
    if (PeriodsShown() && FCurrentFinPeriod.FPIdx >= 0)
        return FCurrentFinPeriod.FPend;
    return TIOEcoForm::DoGetLookUpStopIndex();
}

QString TIOFactFlowForm::ColumnCaption(int Idx, int Sub)
{
    if (!GetFlowFamily())
        return QString();
    // The project can be used without a test from here on, since GetFlowFamily finds a family only
    // through it.
    const TDateTime date = InternalGetDates(Idx);
    if (!(date < kForm2011)) {
        auto *form = dynamic_cast<TIOFactMoneyFlowForm *>(this);
        return GetCumulativePeriodCaption(Project()->GetTimeType(), Sub == 1, form && form->YearTotal(), date, false);
    }
    return Sub == 0 ? u"За отчетный период"_s : u"За аналогичный период"_s;
}

void TIOFactFlowForm::GetFixedRowCaption(int ACol, QString &S)
{
    S = ColumnCaption(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TIOFactFlowForm::DrawFixedRow(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    QString text;
    int flags = Qt::AlignCenter | Qt::TextWordWrap;
    if (ACol == 0) {
        text = FirstColCaption();
        // The caption stays on one line where the column is wide enough for it and wraps in a
        // narrower one.
        if (grItems->ColWidths(0) >= FMinFirstColWidth)
            flags = Qt::AlignCenter | Qt::TextSingleLine;
    } else if (ACol == kCodeColumn) {
        text = u"Код"_s;
        flags = Qt::AlignCenter | Qt::TextSingleLine;
    } else {
        GetFixedRowCaption(ACol, text);
        // The captions part their lines with a carriage return, while Qt breaks a text at a line
        // feed.
        text.replace(u'\r', u'\n');
    }
    canvas->setPen(Qt::black);
    canvas->drawText(ARect, flags, text);
}

void TIOFactFlowForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    if (ACol != kCodeColumn) {
        TIOEcoForm::DrawFixedCol(ACol, ARow, ARect);
        return;
    }
    TReflector *r = RowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    const int m = GridMargins() / 2;
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), -2, 0);
}

// ---- navigation ---------------------------------------------------------------------------

void TIOFactFlowForm::NavigatorChanged()
{
    // The cell editor is closed while the old period is still current; afterwards GetDateIndex
    // would place its cell in the new one.
    if (grItems->EditorMode())
        grItems->SetEditorMode(false);
    SetCurrentPeriod(Navigator->Current().LookupValue);
}

void TIOFactFlowForm::KeyDown(int &Key, Qt::KeyboardModifiers)
{
    // While a cell is being edited the arrow keys belong to its editor.
    if (grItems->EditorMode())
        return;
    // At the edge of the grid an arrow key steps to the neighbouring period instead. The key is
    // then cleared, even when the navigator did not move, so that the grid does not act on it as
    // well.
    if (Key == Qt::Key_Right && grItems->Col() == grItems->ColCount() - 1 && Navigator->RightEnabled()) {
        if (Navigator->TryAdjustDate(nb_Next))
            NavigatorChanged();
        Key = 0;
    } else if (Key == Qt::Key_Left && grItems->Col() == grItems->FixedCols() && Navigator->LeftEnabled()) {
        if (Navigator->TryAdjustDate(nb_Prev))
            NavigatorChanged();
        Key = 0;
    }
}

void TIOFactFlowForm::SelectedColumnChanged(int ACol)
{
    if (FChangingPeriod || StateSet({vsCLOSING}) || !PeriodsShown() || ACol < grItems->FixedCols())
        return;
    // With a run starting at 4, column 7 is 4 + (7 - 2) / 2 = period 6.
    const int period = LookUpStartIndex() + (ACol - grItems->FixedCols()) / kSubCols;
    if (period != Navigator->Current().LookupValue)
        Navigator->SetLookupDateValue(period);
    // Set directly and not through SetCurrentPeriod: the columns on screen lie in one run, so
    // neither rows nor columns have to be rebuilt, and the cursor is already in place.
    if (period != FCurrentPeriod)
        FCurrentPeriod = period;
}

// ---- editing ------------------------------------------------------------------------------

void TIOFactFlowForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    CanEdit = !IsReadOnly() && r && ACol >= grItems->FixedCols()
              && r->CanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

intptr_t TIOFactFlowForm::ItemChanged(TReflector *R, int AFrom, int ATo)
{
    // The family is evaluated over the changed periods before the base reacts, so that the base
    // finds the dependent lines already recomputed.
    if (TFactInputFlowFamily *family = GetFlowFamily()) {
        family->SetModified(true);
        family->Evaluate(AFrom, ATo);
    }
    return TIOGridForm::ItemChanged(R, AFrom, ATo);
}

void TIOFactFlowForm::Rebuild()
{
    TIOEcoForm::Rebuild();
    // This also takes the window back to its first period.
    BuildPeriodList();
}

bool TIOFactFlowForm::HandleMessage(TMessage &M)
{
    if (M.Msg == VmUpdateView) {
        // The rows and periods are renewed first, so that the base answers the message with the
        // new rows in place.
        RebuildRoot();
        return TIOEcoForm::HandleMessage(M);
    }
    return TIOEcoForm::HandleMessage(M);
}

// ---- the menu -----------------------------------------------------------------------------

void TIOFactFlowForm::PreparePopupMenu()
{
    const QList<QAction *> lineCommands{miInsert, miDelete, miRename, miCopyStr, miDelStr, miCopyPeriod, miDelPeriod};
    TCustomFactFlowItem *line = RowLine(grItems->Row());
    if (IsReadOnly() || !line) {
        for (QAction *a : lineCommands)
            a->setEnabled(false);
        return;
    }
    TKvorHostObject *project = Project();
    TKvorItem *parent = line->GetParent();
    // The same choice as in InsertNewItem: the new line goes under the current one if that can be
    // a parent, otherwise under its parent. One of the two must be able to take it.
    miInsert->setEnabled(project && !project->GetIsUnion()
                         && (line->CanBeParent() || (parent && parent->CanBeParent())));
    miDelete->setEnabled(line->GetCanBeDeleted());
    miRename->setEnabled(line->CanRename());
    TReflector *r = RowReflector(grItems->Row());
    const bool editable = r && r->CanEdit(FCurrentPeriod, GetSubColumn(grItems->Col()));
    // Copying along a row needs a later period to copy into, so it is off at the last one.
    miCopyStr->setEnabled(editable && project && FCurrentPeriod < project->GetRange());
    miDelStr->setEnabled(editable);
    miCopyPeriod->setEnabled(true);
    miDelPeriod->setEnabled(true);
}

void TIOFactFlowForm::DeleteCurrentItem()
{
    TCustomFactFlowItem *line = RowLine(grItems->Row());
    if (!line)
        return;
    const QString name = line->GetName();
    // Sub-lines have to be deleted first, so the removal in DeleteConfirmedItem deals with a
    // single line.
    if (line->GetChildrenCount() > 0) {
        ShowWarningFmt(u"Для удаления статьи \"%s\" сначала должны быть удалены все ее подстатьи!"_s, {name});
        return;
    }
    if (ConfirmYesNoFmt(u"Удалить статью \"%s\" ?"_s, {name}) != mrYes)
        return;
    PostConfirmedDelete(line);
}

void TIOFactFlowForm::DeleteConfirmedItem(TReflector *R, TKvorItem *AItem)
{
    auto *line = dynamic_cast<TCustomFactFlowItem *>(AItem);
    KVOR_ASSERT(line, "TIOFactFlowForm.DeleteCurrentItem");
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOFactFlowForm.DeleteCurrentItem");
    // A built-in line is merely marked: it stays in the family, hidden by ListLine, and
    // InsertNewItem can bring it back by clearing the flag. A user line is destroyed below.
    line->SetDeleted(true);
    if (TFactInputFlowFamily *family = GetFlowFamily()) {
        family->SetModified(true);
        family->Evaluate(0, project->GetRange());
    }
    // The grid's own handler is called instead of this class's ItemChanged, which would evaluate
    // the family a second time.
    TIOGridForm::ItemChanged(R, 0, project->GetRange());
    // The other views are told while the line still exists; after the delete below the pointer
    // could not be passed on.
    UpdateViewsWithItem(line);
    if (line->IsUserItem()) {
        // Read before the line is deleted, because the data row is reached through it.
        TDataFactFlowItem *row = line->DataMaster();
        delete line;
        // A user line's values live in its data row: once no line of any
        // layout shows them, they would only linger in the file and in the
        // family's "has data" answers.
        if (row && row->LinkedLines().empty())
            delete row;
    }
}

bool TIOFactFlowForm::ExportToWord(IRTFExport *Document)
{
    TKvorHostObject *project = Project();
    if (!project || !project->GetIsFact() || !UserReportMode())
        return TIOEcoForm::ExportToWord(Document);
    bool written = false;
    int lastRun = -1;
    // In a user report the statement is written once per period, or once per run when periods
    // stand side by side. The window itself is moved through the periods and stays at the last one
    // visited.
    for (int p = FFirstPeriod; p >= 0 && p <= FLastPeriod; p += std::max(1, LookUpStep())) {
        SetCurrentPeriod(p);
        if (PeriodsShown()) {
            // A run is written when its first period comes up; its later periods have the same
            // FPstart and are skipped.
            if (FCurrentFinPeriod.FPstart == lastRun)
                continue;
            lastRun = FCurrentFinPeriod.FPstart;
        }
        // The export stands on the left of the operator, so it is carried out even after an
        // earlier table has been written. The result is true if at least one was.
        written = TIOEcoForm::ExportToWord(Document) || written;
    }
    return written;
}

void TIOFactFlowForm::RecalcFamily(int From, int To)
{
    if (ViewLink())
        ViewLink()->RecalcProject(FamilyNo(), From, To);
}

void TIOFactFlowForm::miCopyStrClick()
{
    TKvorHostObject *project = Project();
    TCustomFactFlowItem *line = RowLine(grItems->Row());
    if (!project || !line || FCurrentPeriod >= project->GetRange())
        return;
    line->CopyData(GetSubColumn(grItems->Col()), FCurrentPeriod, project->GetRange());
    // The source period is unchanged, so the recalculation starts with the one after it.
    // miDelStrClick also clears the current period and therefore starts there.
    RecalcFamily(FCurrentPeriod + 1, project->GetRange());
}

void TIOFactFlowForm::miDelStrClick()
{
    TKvorHostObject *project = Project();
    TCustomFactFlowItem *line = RowLine(grItems->Row());
    if (!project || !line || ConfirmYesNo(u"Удалить данные по текущей строке?"_s) != mrYes)
        return;
    line->ClearData(GetSubColumn(grItems->Col()), FCurrentPeriod, project->GetRange());
    RecalcFamily(FCurrentPeriod, project->GetRange());
}

void TIOFactFlowForm::miCopyPeriodClick()
{
    TKvorHostObject *project = Project();
    if (!project || FCurrentPeriod >= project->GetRange())
        return;
    const int sub = GetSubColumn(grItems->Col());
    // Works on the rows listed in the grid and on the sub column under the cursor, copying one
    // period ahead: from period 5 into period 6, after which period 6 alone is recalculated.
    for (int k = 0; k < ReflexCount(); ++k)
        if (TKvorItem *line = Reflectors(k)->GetItem())
            line->CopyData(sub, FCurrentPeriod, FCurrentPeriod + 1);
    RecalcFamily(FCurrentPeriod + 1, FCurrentPeriod + 1);
}

void TIOFactFlowForm::miDelPeriodClick()
{
    if (ConfirmYesNo(u"Удалить данные по текущему периоду?"_s) != mrYes)
        return;
    const int sub = GetSubColumn(grItems->Col());
    for (int k = 0; k < ReflexCount(); ++k)
        if (TKvorItem *line = Reflectors(k)->GetItem())
            line->ClearData(sub, FCurrentPeriod, FCurrentPeriod);
    RecalcFamily(FCurrentPeriod, FCurrentPeriod);
}

// ---- TIOFactMoneyFlowForm -----------------------------------------------------------------

TIOFactMoneyFlowForm::TIOFactMoneyFlowForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOFactFlowForm(AViewLink, AViewType, u"Отчет о движении денежных средств"_s)
{
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(10, 0, 0, 0);
    buttons->setSpacing(2);
    buYearTotal = new QToolButton(pnButtons);
    buYearTotal->setText(u"НИ"_s);
    buYearTotal->setToolTip(u"Нарастающий итог"_s);
    buYearTotal->setCheckable(true);
    sbBudgetData = new QToolButton(pnButtons);
    sbBudgetData->setText(u"Бюджет"_s);
    sbBudgetData->setToolTip(u"Расчеты с бюджетом"_s);
    for (QToolButton *b : {buYearTotal, sbBudgetData}) {
        b->setAutoRaise(true);
        // A click on a button leaves the keyboard focus in the grid.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    lbNI = new QLabel(u"Нарастающий итог"_s, pnButtons);
    QFont bold = lbNI->font();
    bold.setBold(true);
    lbNI->setFont(bold);
    buttons->addWidget(lbNI);
    buttons->addStretch(1);
    connect(buYearTotal, &QToolButton::clicked, this, [this] { RunCommand([this] { buYearTotalClick(); }); });
    connect(sbBudgetData, &QToolButton::clicked, this, [this] { RunCommand([this] { sbBudgetDataClick(); }); });
    miCopyTo->setVisible(true);
    // Drops the empty handler given by the base form, leaving the new one as the command's action.
    disconnect(miCopyTo, nullptr, nullptr, nullptr);
    connect(miCopyTo, &QAction::triggered, this, [this] { RunCommand([this] { miCopyToClick(); }); });
    OnUpdate = [this](TPrimaryForm *) { RebuildRows(); };
}

void TIOFactMoneyFlowForm::FormCreate()
{
    // These defaults must come before the base call. BuildPeriodList runs inside it and asks the
    // family for layouts, so clearing the pointer afterwards would lose the family it relies on.
    FFlowFamily = nullptr;
    FYearTotal = true;
    TIOFactFlowForm::FormCreate();
    // Every typed value is taken: the statement's own checks report what does not add up.
    OnValidateReflectorData = [](TReflector *, Currency, bool &IsValid) { IsValid = true; };
}

void TIOFactMoneyFlowForm::CreateRootReflector()
{
    SetFamilyNo(kFactFlowFamilyNo);
    TKvorHostObject *project = Project();
    FFlowFamily = project ? dynamic_cast<TFactInputFlowFamily *>(project->SearchObject(kFactFlowFamilyNo, 0, 0))
                          : nullptr;
    KVOR_ASSERT(FFlowFamily, "TIOFactMoneyFlowForm.CreateRootReflector");
    // The counting mode is kept in the family; the button and the label are set from it, so the
    // window opens in the mode last chosen.
    FYearTotal = FFlowFamily->GetFlowDataType() == fdtYEARTOTAL;
    buYearTotal->setChecked(FYearTotal);
    lbNI->setVisible(FYearTotal);
}

// Turns the date into the project's period index and that into the family's calendar index. The
// result -1 means that the layout cannot be told.
int TIOFactMoneyFlowForm::GetLayoutIndex(TDateTime ADate)
{
    TKvorHostObject *project = Project();
    if (!FFlowFamily || !project)
        return -1;
    return FFlowFamily->GetCalendarIndex(project->GetDateIndex(ADate));
}

void TIOFactMoneyFlowForm::SetCurrentPeriod(int Idx)
{
    // Period 0 is the additional report and has a title of its own. The usual title is put back on
    // leaving it, so the old period must be compared before the base call replaces it.
    if (Idx != FCurrentPeriod) {
        if (Idx == 0)
            SetStoredCaption(u"Дополнительный отчет (форма №4)"_s);
        else if (FCurrentPeriod == 0)
            SetStoredCaption(u"Отчет о движении денежных средств"_s);
        UpdateCaption();
    }
    TIOFactFlowForm::SetCurrentPeriod(Idx);
    // Taken after the base call, when FCurrentPeriod already holds the new period. The menu and
    // the copy dialog compare layouts through FCurrDateIdx.
    FCurrDate = InternalGetDates(FCurrentPeriod);
    FCurrDateIdx = FFlowFamily ? FFlowFamily->GetCalendarIndex(FCurrentPeriod) : -1;
}

int TIOFactMoneyFlowForm::DoGetLookUpStartIndex()
{
    if (!FFlowFamily)
        return 1;
    // Until a run is chosen the family names the first period, which lets BuildPeriodList start
    // there.
    if (FCurrentFinPeriod.FPIdx < 0)
        return FFlowFamily->GetFirstPeriod();
    return TIOFactFlowForm::DoGetLookUpStartIndex();
}

int TIOFactMoneyFlowForm::AddItem(TKvorItem *AItem)
{
    if (AItem->GetIdentNo() == kFlowOpeningIdent)
        return AddReflector(new TBegFlowInputReflector(AItem, this));
    return AddReflector(new TFlowInputReflector(AItem, this));
}

// Adds a line and the rows below it in display order. An excluded line is dropped together with
// its subtree, while an invisible one is left out itself but can still show its children.
void TIOFactMoneyFlowForm::ListLine(TCustomHeaderItem *Line, const TEcoFlags &AExclude)
{
    TEcoFlags exclude = AExclude;
    exclude.Include(efDELETED);
    if (Line->EcoFlagSet(exclude))
        return;
    // Such a line closes its group: with children a and b the rows read a, b, line, and without
    // the flag line, a, b. In this order the children are listed whether or not the line is
    // expanded.
    const bool after = Line->EcoFlagSet(efAFTERCHILDREN);
    if (after)
        ListLines(Line, exclude);
    if (!Line->EcoFlagSet(efINVISIBLE))
        AddItem(Line);
    // Totals and subtotals of the three levels are listed open; another line shows its children
    // only when it is expanded in this kind of view.
    if (!after && Line->GetCount() > 0
        && (Line->EcoFlagSet(TEcoFlags{efTOTAL, efSUBTOTAL, efSUBSUBTOTAL})
            || (Line->CanBeExpanded() && Line->GetExpandedIn(ViewType()))))
        ListLines(Line, exclude);
}

void TIOFactMoneyFlowForm::ListLines(TKvorItem *AHost, const TEcoFlags &AExclude)
{
    for (int k = 0; k < AHost->GetCount(); ++k)
        if (auto *child = dynamic_cast<TCustomHeaderItem *>(AHost->GetItems(k)))
            ListLine(child, AExclude);
}

void TIOFactMoneyFlowForm::RebuildRows()
{
    RunInUpdate([this] {
        // The old rows go first, so a missing family, period or root leaves the grid empty instead
        // of showing lines of another layout.
        ClearReflectors();
        if (!FFlowFamily || FCurrentPeriod < 0)
            return;
        TKvorItem *root = nullptr;
        // The family answers with the root line for the current period, which is how the rows
        // follow the layout in force.
        FFlowFamily->GetInfo(TInfoDst(&root), 186, FCurrentPeriod, 0);
        if (!root)
            return;
        if (root->GetCount() > 0) {
            ListLines(root, TEcoFlags());
            return;
        }
        // The layout's top lines are stored without a parent beside its root line.
        for (int k = 0; k < FFlowFamily->GetCount(); ++k) {
            auto *line = dynamic_cast<TCustomHeaderItem *>(FFlowFamily->GetItems(k));
            // The group number tells the layouts apart: without this test the top lines of the
            // other layouts would be listed too.
            if (!line || line == root || line->GetParent() || line->GetGroupNo() != root->GetGroupNo())
                continue;
            ListLine(line, TEcoFlags());
        }
    });
}

void TIOFactMoneyFlowForm::PreparePopupMenu()
{
    TIOFactFlowForm::PreparePopupMenu();
    TKvorHostObject *project = Project();
    // The next period must have the same layout, because the rows on screen are lines of the
    // current one. At the last period of a run the command is therefore off.
    miCopyPeriod->setEnabled(miCopyPeriod->isEnabled() && project && FFlowFamily
                             && FCurrentPeriod < project->GetRange()
                             && FFlowFamily->GetCalendarIndex(FCurrentPeriod + 1) == FCurrDateIdx);
}

void TIOFactMoneyFlowForm::buYearTotalClick()
{
    FYearTotal = buYearTotal->isChecked();
    if (FFlowFamily)
        FFlowFamily->SetFlowDataType(FYearTotal ? fdtYEARTOTAL : fdtPERIOD);
    lbNI->setVisible(FYearTotal);
    // The mode changes neither the rows nor the columns, so a repaint is enough for the opening
    // line to show or drop its no-entry text.
    grItems->viewport()->update();
    if (ViewLink())
        ViewLink()->InvalidateView(VkProblems);
}

void TIOFactMoneyFlowForm::sbBudgetDataClick()
{
    if (ViewLink())
        ViewLink()->Perform(VmOpenView, VkFactBudget, reinterpret_cast<intptr_t>(Project()));
}

// ---- inserting and changing lines ---------------------------------------------------------

TCustomFactFlowItem *TIOFactMoneyFlowForm::CreateNewItem(TFactInputFlowFamily *AFamily, TCustomFactFlowItem *M,
                                                          TFlowItemCreateStruct &P)
{
    // The new line takes the class of its parent. Two objects are made: the line, which belongs to
    // a layout, and a data row, which holds its values apart from the layouts.
    auto *line = dynamic_cast<TCustomFactFlowItem *>(AFamily->CreateNewKvorObject(QString::fromLatin1(M->ClassName())));
    if (!line)
        return nullptr;
    P.ItemFlags = TEcoFlags{efNOADDSUBITEMS};
    // The sign flag comes from the parent and is given both to the line and, further down, to its
    // data row.
    if (M->EcoFlagSet(efNEGATIVE))
        P.ItemFlags.Include(efNEGATIVE);
    P.ItemParentGroupNo = M->GetGroupNo();
    P.ItemParentIdentNo = M->GetIdentNo();
    P.ItemGroupNo = M->GetGroupNo();
    // The ident is asked for within the parent's layout. The data row gets the same one, since its
    // parameters are copied from P below.
    P.ItemIdentNo = AFamily->GetNextUserIdent(P.ItemGroupNo);
    line->CreateParam(&P);
    line->SetParent(M);
    auto *row = dynamic_cast<TDataFactFlowItem *>(AFamily->CreateNewKvorObject(u"TDataFactFlowItem"_s));
    KVOR_ASSERT(row, "TIOFactMoneyFlowForm.CreateNewItem");
    TFlowItemCreateStruct data = P;
    // The data row belongs to no layout and has no parent, so these numbers are cleared while the
    // name and ident stay.
    data.ItemGroupNo = 0;
    data.ItemParentGroupNo = 0;
    data.ItemParentIdentNo = 0;
    data.ItemFlags = M->EcoFlagSet(efNEGATIVE) ? TEcoFlags{efNEGATIVE} : TEcoFlags{};
    row->CreateParam(&data);
    line->SetDataMaster(row);
    // Left until last, when the line has its parameters, its parent and its data row.
    AFamily->CloneUserItem(line, false);
    return line;
}

void TIOFactMoneyFlowForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TCustomFactFlowItem *current = RowLine(grItems->Row());
    if (!current || !FFlowFamily)
        return;
    auto *parent = dynamic_cast<TCustomFactFlowItem *>(current->GetParent());
    KVOR_ASSERT(parent, "TIOFactMoneyFlowForm.InsertNewItem");
    int k = parent->IndexOf(current);
    // A current line that can hold others becomes the parent of the new one; otherwise the new
    // line becomes its sibling.
    TKvorItem *master = current->CanBeParent() ? static_cast<TKvorItem *>(current) : parent;
    TFlowItemCreateStruct record;
    KvorInitFlowItemCreateStruct(&record);
    TKvorItem *restored = nullptr;
    // Nothing has been changed up to here, so leaving the dialog without a result needs no
    // undoing.
    if (!KvorInsertFlowItem(master, &record, restored))
        return;
    auto *m = dynamic_cast<TCustomFactFlowItem *>(master);
    KVOR_ASSERT(m, "TIOFactMoneyFlowForm.InsertNewItem");
    auto *line = dynamic_cast<TCustomFactFlowItem *>(restored);
    if (line) {
        // The dialog handed back a deleted line: it returns by losing its mark, and no second line
        // is made for it.
        line->SetEcoFlags(TEcoFlags{efDELETED}, false);
    } else {
        line = CreateNewItem(FFlowFamily, m, record);
        KVOR_ASSERT(line, "TIOFactMoneyFlowForm.InsertNewItem");
        line->Init(nullptr);
    }
    const int code = line->Code();
    const int j = m->IndexOf(line);
    // Under such a subtotal the coded lines are kept in order of code. With codes 10, 20, 40 and a
    // new 30 at index 3, the search stops at 20, index 1, and the line moves to index 2: 10, 20,
    // 30, 40.
    if (m->EcoFlagSet(efSUBSUBTOTAL) && code != 0) {
        if (m->GetCount() > 1 && j > 0) {
            // Right after the nearest earlier sibling of a lower code, else after the first one.
            int target = 0;
            for (int s = j - 1; s >= 0; --s)
                if (auto *sibling = dynamic_cast<TCustomFactFlowItem *>(m->GetItems(s)); sibling && sibling->Code() < code) {
                    target = s;
                    break;
                }
            if (target + 1 != j)
                m->Move(j, target + 1);
        }
    } else if (m == parent && k >= 0 && j >= 0) {
        // Taking a restored line out from above the current one shifts the current one up. With
        // the current line at 3 and the restored one at 1, k becomes 2 and the line moves to 3,
        // directly below the current line.
        if (line->IsSystemItem() && j < k)
            --k;
        // The target is held at the last index, and a line already in its place is not moved.
        if (k + 1 != j)
            m->Move(j, std::min(k + 1, m->GetCount() - 1));
    }
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOFactMoneyFlowForm.InsertNewItem");
    project->DoSetDirty(true);
    FFlowFamily->SetModified(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    RebuildRows();
    // A closed parent is opened so that the new line gets a row. The grid call switches the state,
    // so it is made only while the parent is not expanded; calling it on an open one would close
    // it.
    if (!(m->EcoFlagSet(efTOTAL) && !project->GetIsUnion()) && !m->GetExpandedIn(ViewType())) {
        if (TReflector *mr = FindItemReflector(m)) {
            const int index = IndexOfReflector(mr);
            if (index >= 0)
                GridChangeItemState(grItems, grItems->FixedRows() + index);
        }
    }
    // Comes last, because the line must already have a row for the cursor to be put on it.
    SetCurrentRow(line);
}

void TIOFactMoneyFlowForm::RenameCurrentItem()
{
    TCustomFactFlowItem *line = RowLine(grItems->Row());
    if (!line || !line->CanRename())
        return;
    TFlowItemCreateStruct record;
    KvorInitFlowItemCreateStruct(&record);
    // The dialog starts from the line's present parameters, and what it leaves in the record is
    // written back as a whole by CreateParam.
    line->AskParam(&record);
    // Kept before CreateParam overwrites the name, to tell below whether the linked lines need the
    // new one.
    const QString oldName = line->GetName();
    TKvorItem *item = line;
    if (!KvorRenameFlowItem(item, &record, line->GetParent()))
        return;
    line->CreateParam(&record);
    if (line->GetName() != oldName || line->IsUserItem())
        line->SetLinkItemsName(line->GetName());
    if (Project())
        Project()->DoSetDirty(true);
    grItems->viewport()->update();
}

void TIOFactMoneyFlowForm::miCopyToClick()
{
    TKvorHostObject *project = Project();
    if (!project || !FFlowFamily)
        return;
    int b = -1, e = -1;
    // The copy may go only to periods of the current layout, as the rows on screen are lines of
    // that layout.
    FFlowFamily->GetDates(qint16(FCurrDateIdx), b, e);
    if (b < 0 || e < 0)
        return;
    b = std::max(b, LookUpStartIndex());
    std::vector<QStringList> captions;
    // Captions are listed from b on, two per period: for b = 3 and e = 5 there are three pairs,
    // the first for period 3.
    for (int p = b; p <= e; ++p)
        captions.push_back({ColumnCaption(p, 0), ColumnCaption(p, 1)});
    const int source = GetSubColumn(grItems->Col());
    int period = FCurrentPeriod;
    int column = source;
    // The dialog starts at the current cell and returns the chosen target in period and column.
    // The source stays in FCurrentPeriod and source, so both pairs are at hand for the copy.
    if (!TExpDestDlg::Execute(project, b, e, captions, period, column))
        return;
    for (int k = 0; k < ReflexCount(); ++k)
        if (TKvorItem *line = Reflectors(k)->GetItem())
            line->CopyAnyColToAnyCol(source, column, FCurrentPeriod, period);
    RecalcFamily(period, period);
}

// ---- export -------------------------------------------------------------------------------

void TIOFactMoneyFlowForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOFactFlowForm::FillExportParams(Info);
    Info.EIOnGetFixedNames = [](TExportMaster *) { return QStringList{u"Наименование"_s, u"Код"_s}; };
    Info.EIFixedCols = grItems->FixedCols();
    const TDateTime date = InternalGetDates(FCurrentPeriod);
    if (PeriodsShown()) {
        Info.EIOnGetFmtDate = [](TExportManager *, TDateTime D, QString &Text) {
            Text = KvorDateToStr(D - 1) + u" г."_s;
        };
        const int start = LookUpStartIndex();
        // One name per value column in grid order: columns 0 and 1 name the first period, 2 and 3
        // the next.
        QStringList names;
        for (int c = 0; c < grItems->ColCount() - grItems->FixedCols(); ++c)
            names << ColumnCaption(start + c / kSubCols, c % kSubCols);
        Info.EIOnGetSubNames = [names](TExportMaster *) { return names; };
        if (Info.EIStdInvisible == 2 && !(date < kForm2011)) {
            // Both values are copied into the callback, which then needs neither the window nor
            // the project when it is called.
            const TTimeType timeType = Project()->GetTimeType();
            const bool yearTotal = FYearTotal;
            Info.EIOnGetFmtDate = [timeType, yearTotal](TExportManager *, TDateTime D, QString &Text) {
                Text = GetCumulativePeriodCaption(timeType, false, yearTotal, D, false);
            };
            Info.EIBodyDelta1 = 1;
        }
        return;
    }
    // The carriage returns that part caption lines in the grid become spaces, giving headings on
    // one line.
    QStringList names{ColumnCaption(FCurrentPeriod, 0).replace(u'\r', u' '),
                      ColumnCaption(FCurrentPeriod, 1).replace(u'\r', u' ')};
    Info.EIOnGetColName = [names](TExportManager *, int Col, QString &Text) { Text = names.value(Col); };
    Info.EIOnGetSubNames = [names](TExportMaster *) { return names; };
    // The export covers a single period, so the range is one and both ends carry the current
    // period's date.
    Info.EIRange = 1;
    Info.EIFromTime = date;
    Info.EIToTime = date;
    Info.EIStdCols = 1;
    Info.EIStdInvisible = 0;
    Info.EIFlags |= 2;
}

std::unique_ptr<TExportManager> TIOFactMoneyFlowForm::CreateExportManager(TKvorObject *AOwner)
{
    if (PeriodsShown())
        return TIOFactFlowForm::CreateExportManager(AOwner);
    // The statutory form of the layout in force at the current period; the
    // grid itself while the export offers none.
    const TDateTime date = InternalGetDates(FCurrentPeriod);
    // A period dated 1 January 2011, which ended on 31 December 2010, still takes the first form;
    // the one dated 1 February 2011 takes the second.
    const QString name = date < kForm2011 ? u"TIOFactMoneyFlowExportManager"_s : u"TIOFactMoneyFlowExportManager2011"_s;
    if (auto &create = ExportServices().CreateStatementExportManager)
        if (auto manager = create(name, AOwner, date, std::nullopt)) {
            // The form names its period as the window counts it: from the
            // start of the year or the period alone.
            if (auto *flow = dynamic_cast<TIOFactMoneyFlowExportManager *>(manager.get()))
                flow->SetYearTotal(YearTotal());
            return manager;
        }
    return TIOFactFlowForm::CreateExportManager(AOwner);
}

int TIOFactMoneyFlowForm::GetVisibleSubColCount()
{
    if (!PeriodsShown() && ExportMode() != emExcel)
        return kSubCols;
    return TIOFactFlowForm::GetVisibleSubColCount();
}

void TIOFactMoneyFlowForm::ExportRow(TReflector *R, TExportReflector *X)
{
    KVOR_ASSERT(R && X, "TIOFactMoneyFlowForm.ExportRow");
    // A negative level counts as zero. Level 2 indents the name by four spaces and is exported as
    // 3, because the export counts levels from one.
    const int level = std::max(0, R->Level());
    X->SetNames(0, QString(2 * level, u' ') + R->GetName());
    X->SetNames(1, LineCode(R->GetItem()));
    X->SetFamilyNo(R->GetFamilyNo());
    X->SetGroupNo(R->GetGroupNo());
    X->SetIdentNo(R->GetIdentNo());
    X->SetNameStyles(0, R->FontStyles(-1, 0));
    X->SetLevel(level + 1);
    const bool currentOnly = !PeriodsShown() && FShowPeriods;
    int n = 0;
    // No period has this index, so the first column always opens a new one.
    int last = INT_MIN;
    for (int c = grItems->FixedCols(); c < grItems->ColCount(); ++c) {
        const int i = GetDateIndex(c);
        const int j = GetSubColumn(c);
        if (currentOnly && i != FCurrentPeriod)
            continue;
        // Periods are numbered in the order they appear, not by their index: a grid with periods 4
        // and 5 fills export periods 1 and 2, with both sub columns of a period sharing its
        // number.
        if (i != last) {
            ++n;
            last = i;
        }
        Currency value;
        R->GetData(value, i, j);
        X->SetData(value, n, j);
        // The data type is filed under a period counted from zero, the value above under one
        // counted from one; the first period is thus 0 here and 1 there.
        X->SetDataType(R->GetCellDataType(j, i), n - 1, j);
    }
}
