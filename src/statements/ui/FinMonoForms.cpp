/*
 * Shows and edits statements whose lines hold one value per period, with lines as rows and periods
 * as columns. A row object reads and writes its line, converting between the stored amount and the
 * display scale, and decides colour, brackets and code text. The base window wires the grid and
 * the menu and carries out the copy and delete commands; each first changes the line or the family
 * and then recalculates the affected periods. A derived window fills the rows from the family and
 * adds or deletes lines by switching a flag on lines that already exist. Two small windows at the
 * end bind this to families 127 and 128 and set their period columns and export captions.
 */
#include "statements/ui/FinMonoForms.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/FormatStrings.h"
#include "core/ExportReflectors.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "statements/FinInputChecks.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinMonoStatements.h"
#include "statements/ui/FinInputForms.h"
#include "statements/ui/StatementLineDlgs.h"
#include "views/EditModeButtons.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {


// Accepts null and answers false for it, so callers pass the result of Line() or RowLine() without
// testing it first.
bool Is(TKvorItem *Item, qint16 Group, qint16 Ident)
{
    return Item && Item->GetGroupNo() == Group && Item->GetIdentNo() == Ident;
}

} // namespace

// ---- TFinInputMonoReflector ---------------------------------------------------------------

TFinInputMonoReflector::TFinInputMonoReflector(TFinLocalInpMonoItem *ALine, TPrimaryForm *AForm)
    : TReflector(ALine, AForm)
{
}

// Null when the row's item is not a line of this kind. The reading methods answer with a neutral
// value then, while SetData asserts.
TFinLocalInpMonoItem *TFinInputMonoReflector::Line()
{
    return dynamic_cast<TFinLocalInpMonoItem *>(GetItem());
}

// The sub-column argument is ignored, since a line has one value per period, kept in column 0.
// Without a line the result is zero.
void TFinInputMonoReflector::GetData(Currency &AData, int I, int)
{
    AData = Currency();
    TFinLocalInpMonoItem *line = Line();
    if (!line)
        return;
    AData = line->GetFinData(I, 0);
    // Lines flagged ffKoeff are shown as stored. SetData makes the same exception, so the two
    // conditions must change together or an edited value would not read back as typed.
    if (!line->GetXFlags().Contains(ffKoeff))
        AData = ScaledMoney(AData, dtCost);
}

void TFinInputMonoReflector::SetData(Currency AData, int I, int)
{
    TFinLocalInpMonoItem *line = Line();
    KVOR_ASSERT(line, "TFinInputMonoReflector.SetData");
    if (!line->GetXFlags().Contains(ffKoeff)) {
        // The window shows money in the display scale; the line keeps it whole.
        const double scale = GetScaleValue();
        // With a scale of 1000, a typed 12.5 is stored as 12500. The product is taken on the raw
        // integer and rounded to the nearest raw unit. A zero or non-finite scale leaves the
        // amount as typed.
        if (scale != 0 && std::isfinite(scale))
            AData = Currency::FromRaw(static_cast<qint64>(std::llround(static_cast<long double>(AData.Raw()) * scale)));
    }
    line->SetFinData(I, 0, AData);
    // Marks the line as modified after the value is in place. Nothing is recalculated here; the
    // window's ItemChanged evaluates the family.
    line->SetModify();
}

// The line is asked for position 0, 0 whatever the column, so a row has one data type across all
// its periods.
TTypeEcoData TFinInputMonoReflector::DataType(int)
{
    TFinLocalInpMonoItem *line = Line();
    return line ? line->GetDataType(0, 0) : dtNone;
}

// Period 0 and the last period are both editable. A negative index, which stands for a name, code
// or unit column, is refused, and so is a line without ffEdit.
bool TFinInputMonoReflector::GetCanEdit(int I, int J)
{
    TFinLocalInpMonoItem *line = Line();
    return line && J == 0 && I >= 0 && I <= line->GetRange() && line->GetXFlags().Contains(ffEdit);
}

int TFinInputMonoReflector::GetLevel()
{
    TFinLocalInpMonoItem *line = Line();
    return line ? line->GetXLevel() : 0;
}

// The colour depends on the line alone, not on the cell. Navy also decides boldness in
// GetNeedShowBold, so changing navy here changes the font as well.
TColor TFinInputMonoReflector::GetColors(int, int)
{
    TFinLocalInpMonoItem *line = Line();
    if (Is(line, 6, 1000) || Is(line, 6, 2000))
        return clBlue;
    if (line && line->GetGroupNo() == 7)
        for (qint16 ident : {1000, 2000, 4000, 5000, 6000})
            if (line->GetIdentNo() == ident)
                return clNavy;
    return 0;
}

TFontStyles TFinInputMonoReflector::GetStyles(int, int)
{
    TFontStyles styles;
    if (GetNeedShowBold())
        styles.Include(fsBold);
    return styles;
}

bool TFinInputMonoReflector::GetNeedShowBold()
{
    return GetColors(-1, 0) == clNavy;
}

void TFinInputMonoReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    if (Canvas) {
        QFont font = Canvas->font();
        // Bold is set or cleared explicitly for each cell, so a bold name does not carry over into
        // the value cells painted with the same canvas. Negative indexes are the fixed columns.
        font.setBold(I < 0 && GetNeedShowBold());
        Canvas->setFont(font);
    }
    TReflector::PreparePaint(Canvas, Rect, I, J, S, F);
}

QString TFinInputMonoReflector::FormatData(Currency C, int I, int J)
{
    QString text = TReflector::FormatData(C, I, J);
    TFinLocalInpMonoItem *line = Line();
    if (!line || text.isEmpty())
        return text;
    const bool negative = C < Currency();
    if (negative)
        text.remove(text.indexOf(u'-'), 1);
    // An expense is written in brackets and a refund plainly; other lines
    // bracket what is negative.
    if (line->GetXFlags().Contains(ffRashod) ? !negative : negative)
        text = u'(' + text + u')';
    return text;
}

// Two-digit codes are padded to three places: 20 gives 020, while 110 stays 110 and 5 stays 5.
// Code 0 means no code and gives an empty text.
QString TFinInputMonoReflector::CodeText()
{
    TFinLocalInpMonoItem *line = Line();
    const qint32 code = line ? line->GetXCode() : 0;
    if (code == 0)
        return QString();
    return code >= 10 && code <= 99 ? QStringLiteral("0%1").arg(code) : QString::number(code);
}

void TFinInputMonoReflector::Paint(QPainter *Canvas, const QRect &Rect, int I, int J)
{
    // Index -2 is the code column and -3 the unit column. Their text is not a value of the line,
    // so they are drawn here and the other cells go to the base.
    if (I != -2 && I != -3) {
        TReflector::Paint(Canvas, Rect, I, J);
        return;
    }
    if (!Canvas)
        return;
    TFinLocalInpMonoItem *line = Line();
    const QString text = I == -2 ? CodeText() : line ? line->GetUnitShortTitle() : QString();
    QString shown = text;
    quint16 format = kDrawCenter | kDrawVCenter | kDrawSingleLine;
    // The text and the format are passed by reference and may be changed before drawing. Calling
    // this also gives the code and the unit the same bold rule as the name.
    PreparePaint(Canvas, Rect, I, J, shown, format);
    DrawCellText(Canvas, shown, format, Rect);
}

// ---- TFinInputMonoForm --------------------------------------------------------------------

TFinInputMonoForm::TFinInputMonoForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOGridForm(AViewLink, AViewType, DesignCaption)
{
    const TEditModeButtons modes = CreateEditModeButtons(
        paToolBar, this, nullptr, [this] { sbEditRightClick(); }, [this] { sbEditDownClick(); },
        ebEditRight | ebEditDown);
    pnEditNext = modes.Panel;
    sbEditRight = modes.EditRight;
    sbEditDown = modes.EditDown;
    // Down is the starting mode; FormCreate derives FAfterEdit from this state.
    sbEditDown->setChecked(true);

    // The fixed columns are name, code and unit. DrawFixedColText, InitGrid, the row's Paint and
    // the export names all count on this number and order.
    grItems->SetFixedCols(3);
    grItems->SetFixedRows(0);
    grItems->SetShowIndicator(true);
    grItems->OnEditCell = [this](TQivCustomGrid *S, int C, int R, bool &V) { grItemsEditCell(S, C, R, V); };
    grItems->OnRowCanBeMarked = [](TQivCustomGrid *, int, bool &CanMark) { CanMark = false; };
    grItems->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grItems->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grItems->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grItems->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };

    PopupMenu->addSeparator();
    // These three commands get empty handlers and are hidden below. A derived window that offers
    // one has to show it and connect its own handler, as TFinInputReductiveForm does for adding
    // and deleting.
    miRename = AddMenuAction(QStringLiteral("Переименование ..."), QKeySequence(Qt::CTRL | Qt::Key_E), [] {});
    miAdd = AddMenuAction(QStringLiteral("Добавление статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_Insert), [] {});
    miDel = AddMenuAction(QStringLiteral("Удаление статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_Delete), [] {});
    mi2 = PopupMenu->addSeparator();
    for (QAction *a : {miRename, miAdd, miDel, mi2})
        a->setVisible(false);
    miCopyStr = AddMenuAction(QStringLiteral("Копирование данных по строке"), QKeySequence(Qt::CTRL | Qt::Key_K),
                              [this] { miCopyStrClick(); });
    miDelStr = AddMenuAction(QStringLiteral("Удаление данных по строке"), QKeySequence(), [this] { miDelStrClick(); });
    miCopyPeriod = AddMenuAction(QStringLiteral("Копирование по периоду"), QKeySequence(),
                                 [this] { miCopyPeriodClick(); });
    miDelPeriod = AddMenuAction(QStringLiteral("Удаление по периоду"), QKeySequence(), [this] { miDelPeriodClick(); });
    miCopyTo = AddMenuAction(QStringLiteral("Копирование в указанный период ..."), QKeySequence(),
                             [this] { miCopyToClick(); });
    mi1 = PopupMenu->addSeparator();
}

TFinInputMonoForm::~TFinInputMonoForm()
{
    if (grItems) {
        grItems->OnEditCell = nullptr;
        grItems->OnRowCanBeMarked = nullptr;
    }
    OnUpdate = nullptr;
}

void TFinInputMonoForm::FormCreate()
{
    TIOGridForm::FormCreate();
    SetTestString(QStringLiteral("001234567890.0000"));
    SetLimit(340);
    // Right is tested first and would win if both buttons were checked; with neither checked the
    // mode is aeNone.
    FAfterEdit = sbEditRight->isChecked() ? aeRight : sbEditDown->isChecked() ? aeDown : aeNone;
    // The mode the user left in a window of the kind comes back.
    KeepEditMode({pnEditNext, nullptr, sbEditRight, sbEditDown}, VWParams(), this);
}

// Null for a row without a reflector or with an item of another kind. The menu commands use this
// as their test that a statement line is selected.
TFinLocalInpMonoItem *TFinInputMonoForm::RowLine(int ARow)
{
    TReflector *r = RowReflector(ARow);
    return r ? dynamic_cast<TFinLocalInpMonoItem *>(r->GetItem()) : nullptr;
}

// An item of another kind is an assertion failure and not a skipped row, so callers must filter
// beforehand.
int TFinInputMonoForm::AddItem(TKvorItem *AItem)
{
    auto *line = dynamic_cast<TFinLocalInpMonoItem *>(AItem);
    KVOR_ASSERT(line, "TFinInputMonoForm.AddItem");
    return AddReflector(new TFinInputMonoReflector(line, this));
}

// Reads the button's state after the click, so releasing a pressed button switches to aeNone. The
// Down button works the same way.
void TFinInputMonoForm::sbEditRightClick()
{
    FAfterEdit = sbEditRight->isChecked() ? aeRight : aeNone;
}

void TFinInputMonoForm::sbEditDownClick()
{
    FAfterEdit = sbEditDown->isChecked() ? aeDown : aeNone;
}

// The fixed columns are refused before the row is asked, then the grid column is translated into a
// period and a sub-column for the row's own rule.
void TFinInputMonoForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    CanEdit = r && ACol >= grItems->FixedCols() && r->CanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

// The shared routine knows nothing of statements, so it gets two callbacks: one tells whether a
// cell accepts an entry, the other gives the period of a column.
void TFinInputMonoForm::GoToEditCell(int ACol, int ARow)
{
    MoveAfterEdit(
        grItems, FAfterEdit, ACol, ARow, [this](int C, int R) { return GridAcceptsEdit(grItems, C, R); },
        [this](int C) { return GetDateIndex(C); });
}

// Columns 1 and 2 never reach the base, even when there is no canvas. Column 0 keeps the base's
// caption.
void TFinInputMonoForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    if (ACol == 1 || ACol == 2) {
        if (QPainter *canvas = GridCanvas())
            canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine,
                             ACol == 1 ? QStringLiteral("Код") : QStringLiteral("Ед. изм."));
        return;
    }
    TIOGridForm::DrawFixedColText(ACol, ARow, ARect);
}

// The widths are measured in the grid's own font, after the base has set up the grid: five digits
// for the code and the caption itself for the unit, each with a margin on both sides.
void TFinInputMonoForm::InitGrid()
{
    TIOGridForm::InitGrid();
    const QFontMetrics metrics(grItems->font());
    const int margins = 2 * grItems->Margins();
    grItems->SetColWidths(1, metrics.horizontalAdvance(QStringLiteral("00000")) + margins);
    grItems->SetColWidths(2, metrics.horizontalAdvance(QStringLiteral("Ед. изм.")) + margins);
}

// Covers the commands that change values. Adding and deleting lines depends on the selected row as
// well, so PreparePopupMenu of the derived window decides those each time.
void TFinInputMonoForm::ApplyReadOnly()
{
    TIOGridForm::ApplyReadOnly();
    const bool writable = !IsReadOnly();
    for (QAction *a : {miCopyStr, miDelStr, miCopyPeriod, miDelPeriod, miCopyTo})
        a->setEnabled(writable);
}

TFinLocalBaseFamily *TFinInputMonoForm::Family(const char *Place)
{
    return StatementFamily(this, Place);
}

// Without a project this is 0, so the test p >= last in the copy commands refuses any period.
int TFinInputMonoForm::LastPeriod()
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

// Recalculation goes through the view link and starts from this window's family. Without a link
// the grid is merely repainted.
void TFinInputMonoForm::RecalcFrom(int AStart, int AStop)
{
    if (ViewLink())
        ViewLink()->RecalcProject(FamilyNo(), AStart, AStop);
    grItems->viewport()->update();
}

intptr_t TFinInputMonoForm::ItemChanged(TReflector *R, int AStart, int AStop)
{
    // The family is evaluated over the changed periods before the base handles the change, so
    // lines computed from the edited one are already up to date by then.
    if (TKvorHostObject *project = Project())
        if (TKvorObject *family = project->SearchObject(FamilyNo(), 0, 0))
            family->Evaluate(AStart, AStop);
    return TIOGridForm::ItemChanged(R, AStart, AStop);
}

// ---- export ------------------------------------------------------------------------------

void TFinInputMonoForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOGridForm::FillExportParams(Info);
    // The caption is copied into the callback, which therefore does not need the window when the
    // export calls it. The order of the names must match the indexes ExportRow fills.
    const QString name = FirstColCaption();
    Info.EIOnGetFixedNames = [name](TExportMaster *) {
        return QStringList{name, QStringLiteral("Код"), QStringLiteral("Ед. изм.")};
    };
}

void TFinInputMonoForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    TIOGridForm::ExportRow(R, ER);
    auto *row = dynamic_cast<TFinInputMonoReflector *>(R);
    TFinLocalInpMonoItem *line = row ? row->Line() : nullptr;
    // Index 0, the name, is left to the base; 1 is the code and 2 the unit. A row of another kind
    // gets empty texts.
    ER->SetNames(1, row ? row->CodeText() : QString());
    ER->SetNames(2, line ? line->GetUnitShortTitle() : QString());
}

// ---- commands of the grid ---------------------------------------------------------------

void TFinInputMonoForm::miCopyStrClick()
{
    TFinLocalInpMonoItem *line = RowLine(grItems->Row());
    const int p = GetDateIndex(grItems->Col());
    const int last = LastPeriod();
    // At the last period there is nothing later to copy to, so the command does nothing.
    if (!line || p < 0 || p >= last)
        return;
    line->CopyData(0, p, last);
    line->SetModify();
    // The source period did not change, so recalculation starts one step later: copying from
    // period 3 of 12 with step 1 recalculates 4 to 12.
    RecalcFrom(p + LookUpStep(), last);
}

void TFinInputMonoForm::miDelStrClick()
{
    TFinLocalInpMonoItem *line = RowLine(grItems->Row());
    const int p = GetDateIndex(grItems->Col());
    // The question comes last in the condition, so the user is not asked when there is nothing to
    // delete.
    if (!line || p < 0 || ConfirmYesNo(QStringLiteral("Удалить данные по текущей строке?")) != mrYes)
        return;
    const int last = LastPeriod();
    // Clears from the selected period to the last; earlier periods keep their values. With period
    // 5 of 12 selected, 5 to 12 are cleared and recalculated.
    line->ClearData(0, p, last);
    line->SetModify();
    RecalcFrom(p, last);
}

// The selected row merely has to hold a line; the copy itself runs on the whole family, from the
// selected period to the next one shown.
void TFinInputMonoForm::miCopyPeriodClick()
{
    const int p = GetDateIndex(grItems->Col());
    if (!RowLine(grItems->Row()) || p < 0 || p >= LastPeriod())
        return;
    const int next = p + LookUpStep();
    Family("TFinInputMonoForm.miCopyPeriodClick")->CopyData(0, p, next);
    RecalcFrom(next, next);
}

void TFinInputMonoForm::miDelPeriodClick()
{
    const int p = GetDateIndex(grItems->Col());
    if (!RowLine(grItems->Row()) || p < 0
        || ConfirmYesNo(QStringLiteral("Удалить данные по текущему периоду?")) != mrYes)
        return;
    // Start and stop are the same period, so the whole family loses that one column and the other
    // periods stay.
    Family("TFinInputMonoForm.miDelPeriodClick")->ClearData(0, p, p);
    RecalcFrom(p, p);
}

void TFinInputMonoForm::miCopyToClick()
{
    TKvorHostObject *project = Project();
    const int p = GetDateIndex(grItems->Col());
    if (!project || !RowLine(grItems->Row()) || p < 0)
        return;
    const int last = LastPeriod();
    QStringList dates;
    std::vector<int> periods;
    // The step is held at 1 or more, otherwise a step of 0 would never end the loop. From period 1
    // to 12 with step 3 the choices are 1, 4, 7 and 10. Dates and periods are filled in pairs and
    // must keep the same length.
    for (int k = LookUpStartIndex(); k <= last; k += std::max(1, LookUpStep())) {
        dates << QStringLiteral("    ") + KvorDateToStr(project->GetDate(k));
        periods.push_back(k);
    }
    int target = -1;
    if (!TMonoExpDestDlg::Execute(KvorDateToStr(project->GetDate(p)), dates, periods, target))
        return;
    // The lines copy forwards only: a period at or before the source keeps its values.
    if (target <= p)
        return;
    Family("TFinInputMonoForm.miCopyToClick")->CopyAnyColToAnyCol(0, 0, p, target);
    // Only the target column was written, but recalculation runs on to the last period so that
    // later periods depending on it follow.
    RecalcFrom(target, last);
}

// ---- TFinInputReductiveForm ---------------------------------------------------------------

void TFinInputReductiveForm::FormCreate()
{
    TFinInputMonoForm::FormCreate();
    for (QAction *a : {miAdd, miDel, mi2})
        a->setVisible(true);
    // Drops the empty handlers connected by the base constructor before the real ones are
    // connected, so each command has a single handler, run through RunCommand.
    disconnect(miAdd, &QAction::triggered, nullptr, nullptr);
    disconnect(miDel, &QAction::triggered, nullptr, nullptr);
    connect(miAdd, &QAction::triggered, this, [this] { RunCommand([this] { miAddClick(); }); });
    connect(miDel, &QAction::triggered, this, [this] { RunCommand([this] { miDelClick(); }); });
    OnValidateReflectorData = [](TReflector *R, Currency X, bool &IsValid) {
        auto *line = R ? dynamic_cast<TFinLocalInpMonoItem *>(R->GetItem()) : nullptr;
        // Zero passes. In the other cases IsValid is left as it came in, so this check can refuse
        // a value but never approves one.
        if (line && X < Currency() && line->GetXFlags().Contains(ffPlusOrZero)) {
            IsValid = false;
            ShowError(QStringLiteral("Значение не может быть отрицательным!"));
        }
    };
}

// Rebuilds the rows from the family's direct children, stopping at the first null. Titles, hidden
// lines and lines not in use get no row; the unused ones can come back through miAddClick.
void TFinInputReductiveForm::UpdateItemList()
{
    TFamily *family = Family("UpdateItemList");
    BeginUpdate();
    try {
        ClearReflectors();
        for (int i = 0; TKvorItem *item = family->GetChildren(i); ++i) {
            auto *line = dynamic_cast<TFinLocalInpMonoItem *>(item);
            KVOR_ASSERT(line, "UpdateItemList");
            const TFinFlags flags = line->GetXFlags();
            if (flags.Contains(ffMainName) || flags.Contains(ffNameTable) || flags.Contains(ffHide) || !line->InUse())
                continue;
            AddItem(line);
        }
    } catch (...) {
        // Closes the update before passing the exception on, so BeginUpdate and EndUpdate stay
        // paired.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TFinInputReductiveForm::PreparePopupMenu()
{
    TFinInputMonoForm::PreparePopupMenu();
    TFinLocalInpMonoItem *line = RowLine(grItems->Row());
    const bool writable = !IsReadOnly();
    // These three lines are the ones for which miAddClick has candidates; a parent added in one
    // place must be added in the other. Deleting is offered for lines flagged ffPermanentUserSt.
    miAdd->setEnabled(writable && (Is(line, 6, 1000) || Is(line, 6, 2000) || Is(line, 7, 2000)));
    miDel->setEnabled(writable && line && line->GetXFlags().Contains(ffPermanentUserSt));
    miRename->setEnabled(false);
}

// Creates no new line. It offers the predefined lines of the selected parent that are not in use
// and puts the chosen one into use.
void TFinInputReductiveForm::miAddClick()
{
    TFinLocalInpMonoItem *line = RowLine(grItems->Row());
    TKvorHostObject *project = Project();
    if (!line || !project)
        return;
    std::vector<std::pair<qint16, qint16>> keys;
    if (Is(line, 6, 1000))
        keys = {{6, 1200}, {6, 1300}, {6, 1400}};
    else if (Is(line, 6, 2000))
        for (qint16 ident = 2010; ident <= 2350; ident += 10)
            keys.push_back({6, ident});
    else if (Is(line, 7, 2000))
        keys = {{7, 2500}, {7, 2600}};
    else
        return;
    TFamily *family = Family("TFinInputReductiveForm.miAddClick");
    // Both lists are filled together, so the index the dialog returns for a name also finds its
    // line.
    std::vector<TFinLocalInpMonoItem *> hidden;
    QStringList names;
    for (const auto &[group, ident] : keys)
        if (auto *candidate = dynamic_cast<TFinLocalInpMonoItem *>(family->FindItemWord(group, ident));
            candidate && !candidate->InUse()) {
            hidden.push_back(candidate);
            names << candidate->GetXName();
        }
    if (hidden.empty()) {
        ShowInfo(QStringLiteral("Нет больше статей для добавления в выбранную!"));
        return;
    }
    const int chosen = TAddFixedUserStDlg::Execute(line->GetXName(), names);
    if (chosen < 0 || chosen >= int(hidden.size()))
        return;
    TFinLocalInpMonoItem *added = hidden[chosen];
    // Clearing the flag must come before the recalculation and the refresh, since UpdateItemList
    // leaves out lines that are not in use.
    added->SetFlags(kMonoLineUnused, false);
    project->SetDirty(true);
    if (ViewLink()) {
        ViewLink()->RecalcProject(FamilyNo(), 1, project->GetRange());
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    }
    // The line had no row until the views were refreshed, so its row is looked up last and may
    // still be absent. The grid counts its fixed rows too, hence the offset.
    if (TReflector *r = FindItemReflector(added))
        grItems->SetRow(grItems->FixedRows() + IndexOfReflector(r));
}

void TFinInputReductiveForm::miDelClick()
{
    TFinLocalInpMonoItem *line = RowLine(grItems->Row());
    TKvorHostObject *project = Project();
    if (!line || !project)
        return;
    if (ConfirmYesNoFmt(QStringLiteral("Удалить статью \"%s\" ?"), {line->GetXName()}) != mrYes)
        return;
    // The line stays in the family and is marked unused. Its values are cleared from period 0 to
    // the last, so it comes back empty if it is added again.
    if (line->GetXFlags().Contains(ffPermanentUserSt)) {
        line->SetFlags(kMonoLineUnused, true);
        line->ClearData(0, 0, project->GetRange());
        line->SetModify();
    }
    project->SetDirty(true);
    if (ViewLink()) {
        ViewLink()->RecalcProject(FamilyNo(), 1, project->GetRange());
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    }
}

// ---- the two tables -----------------------------------------------------------------------

TFinInputIncomeAndExpensesForm::TFinInputIncomeAndExpensesForm(TViewLink *AViewLink, quint16 AViewType)
    : TFinInputReductiveForm(AViewLink, AViewType, QStringLiteral("Доходы и расходы"))
{
    // Recalculation and evaluation reach the statement through this number, so it has to be set
    // before any of them runs.
    SetFamilyNo(127);
}

// A period's date is the day after its end. Work starting in January has its first month dated 1
// February and its first quarter 1 April, so months 2 and 4 mean a full year and no period 0.
// Monthly work starting in March has its first period dated 1 April, which gives true. Other
// period types give false.
bool TFinInputIncomeAndExpensesForm::ShowsPeriodZero()
{
    TKvorHostObject *project = Project();
    if (!project)
        return false;
    int y, m, d;
    DecodeDate(project->GetDate(1), y, m, d);
    const TTimeType type = project->GetTimeType();
    return (type == ttMONTH && m != 2) || (type == ttQUARTER && m != 4);
}

int TFinInputIncomeAndExpensesForm::DoGetLookUpStartIndex()
{
    return ShowsPeriodZero() ? 0 : TFinInputReductiveForm::DoGetLookUpStartIndex();
}

// Must agree with DoGetLookUpStartIndex: when the columns start at 0 there is one more of them, so
// 12 periods give 13 columns. A plan has one column in either case, and this is tested first.
int TFinInputIncomeAndExpensesForm::DoGetRange()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TFinInputIncomeAndExpensesForm.DoGetRange");
    if (project->GetIsPlan())
        return 1;
    if (UserReportMode())
        return TFinInputReductiveForm::DoGetRange();
    return project->GetRange() + (ShowsPeriodZero() ? 1 : 0);
}

void TFinInputIncomeAndExpensesForm::FillExportParams(TExportInfoStruct &Info)
{
    TFinInputReductiveForm::FillExportParams(Info);
    // The period type is read now and kept in the callback, so each date is captioned as a month,
    // quarter or other span of the same type.
    const TTimeType timeType = LookUpTimeType();
    Info.EIOnGetFmtDate = [timeType](TExportManager *, TDateTime Date, QString &Text) {
        Text = QStringLiteral("за ") + AdjustPeriodCaption(timeType, GetPeriodCaption(timeType, false, Date), false).toLower();
    };
}

void TFinInputIncomeAndExpensesForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    TFinInputReductiveForm::ExportRow(R, ER);
    const qint16 ident = R->GetIdentNo();
    // Goes by the identifier alone, unlike the screen, where boldness follows the navy colour of
    // group 7.
    if ((ident >= 1000 && ident <= 1009) || (ident >= 2000 && ident <= 2009))
        ER->SetNameStyles(0, TFontStyles{fsBold});
}

TFinInputPropertyForm::TFinInputPropertyForm(TViewLink *AViewLink, quint16 AViewType)
    : TFinInputReductiveForm(AViewLink, AViewType, QStringLiteral("Имущество и источники финансирования"))
{
    SetFamilyNo(128);
}

void TFinInputPropertyForm::FillExportParams(TExportInfoStruct &Info)
{
    TFinInputReductiveForm::FillExportParams(Info);
    // Property and its sources are a state at a date, so the captions name a day, where the income
    // window names a span of time.
    Info.EIOnGetFmtDate = AtDateExportCaptions();
}
