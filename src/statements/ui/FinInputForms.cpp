/*
 * Gives the statement windows their shared behaviour: rows that present statement lines, and a
 * grid that shows them for one period or for a run of periods. FCurrentPeriod is the centre: its
 * date picks the edition of the form, and with it the names, codes, order, colours and editing
 * rights that the reflectors ask of their lines. BuildPeriodList groups the periods into
 * intervals, ChangePeriod then sets the current interval, lays the columns out again and refills
 * the view, in that order. Entries go through the reflector into the line, after which the
 * families are evaluated; the menu commands change lines directly and then ask for a
 * recalculation.
 */
#include "statements/ui/FinInputForms.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/FormatStrings.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "core/ViewKinds.h"
#include "shell/ProjectManagers.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinGlobalItems.h"
#include "statements/FinLocalItems.h"
#include "statements/ui/StatementLineDlgs.h"
#include "views/RenameItemForms.h"
#include "core/ExportReflectors.h"
#include "views/EditModeButtons.h"
#include "views/QivNavigators.h"
#include "views/TextMeasures.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr TColor kDarkGreen = 0x245E31;

// Both numbers are needed, because the same ident occurs in several groups: 1900, for instance, is
// tested in group 1 and in group 104. A null item matches nothing.
bool IsLine(TKvorItem *Item, qint16 Group, qint16 Ident)
{
    return Item && Item->GetGroupNo() == Group && Item->GetIdentNo() == Ident;
}

// The result is not null: a window without a project, or a project without the window's family,
// ends in an error that names Place. Callers therefore use it unchecked.
TFamily *RequireFamily(TPrimaryForm *Form, const char *Place)
{
    TKvorHostObject *project = Form->Project();
    auto *family = project ? dynamic_cast<TFamily *>(project->SearchObject(Form->FamilyNo(), 0, 0)) : nullptr;
    if (!family)
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
    return family;
}

} // namespace

// Narrows the family to the class that can copy and clear whole data columns. A family of another
// class raises the same error as a missing one.
TFinLocalBaseFamily *StatementFamily(TPrimaryForm *Form, const char *Place)
{
    auto *family = dynamic_cast<TFinLocalBaseFamily *>(RequireFamily(Form, Place));
    if (!family)
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
    return family;
}

// Quarterly periods with date 0 on 1.04.2012 pass the month test, since part of the year already
// lies behind. Date 0 on 1.01.2012 fails it, and so does a variant whose work begins on or after
// date 0.
bool ShowsReportPeriodZero(TKvorHostObject *Project)
{
    if (!Project)
        return false;
    const TDateTime date0 = Project->GetDate(0);
    int y, m, d;
    DecodeDate(date0, y, m, d);
    return Project->GetTimeType() != ttYEAR && m != 1
           && !(Project->GetIsBeginningWork() && Project->GetBeginningWorkDate() >= date0);
}

TExportGetFmtDate AtDateExportCaptions()
{
    return [](TExportManager *, TDateTime Date, QString &Text) { Text = GetAtDateCaption(nullptr, ttNONE, false, Date); };
}

// The panel owns the button. It joins the panel's layout only if there is one, so a layout has to
// be set first. Without keyboard focus, a click leaves the focus in the grid.
QToolButton *AddPanelButton(QWidget *Panel, const QString &Text, const QString &Hint)
{
    auto *b = new QToolButton(Panel);
    b->setText(Text);
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (Panel->layout())
        Panel->layout()->addWidget(b);
    return b;
}

const TSectionButtonText kSectionButtonTexts[6] = {
    {u"I", u"Переход к I разделу"},    {u"II", u"Переход ко II разделу"}, {u"III", u"Переход к III разделу"},
    {u"IV", u"Переход к IV разделу"}, {u"V", u"Переход к V разделу"},    {u"VI", u"Переход к VI разделу"},
};

// ---- TFinInputReflector ----------------------------------------------------------------

TFinInputReflector::TFinInputReflector(TFinLocalInpItem *ALine, TFinInputForm *AForm) : TReflector(ALine, AForm) {}

// Null when the row's item is of another class; the methods below test for it and answer with a
// neutral value, except SetData, which asserts.
TFinLocalInpItem *TFinInputReflector::Line()
{
    return dynamic_cast<TFinLocalInpItem *>(GetItem());
}

TFinInputForm *TFinInputReflector::InputForm() const
{
    return dynamic_cast<TFinInputForm *>(Form());
}

// Names, codes and flags are read for the window's current period even when the cell belongs to
// another one. Without a statement window, period 1 stands in.
int TFinInputReflector::Period()
{
    TFinInputForm *form = InputForm();
    return form ? form->CurrentPeriod() : 1;
}

qint32 TFinInputReflector::XOrder()
{
    TFinLocalInpItem *line = Line();
    return line ? line->XGetOrder(Period()) : 0;
}

// An alias given to the row wins over the line's own name, which can differ from one edition of
// the form to another.
QString TFinInputReflector::GetName()
{
    if (!Alias().isEmpty())
        return Alias();
    TFinLocalInpItem *line = Line();
    return line ? line->XGet_Name(Period()) : QString();
}

void TFinInputReflector::SetData(Currency AData, int I, int J)
{
    TFinLocalInpItem *line = Line();
    KVOR_ASSERT(line, "TFinInputReflector.SetData");
    const TFinFlags flags = line->XGetFlags(Period());
    if (!flags.Contains(ffNotMoney) && !flags.Contains(ffKoeff)) {
        // The window shows money in the variant's display scale; the line keeps it whole.
        const long double stored = static_cast<long double>(AData.Raw()) * GetScaleValue();
        AData = Currency::FromRaw(static_cast<qint64>(std::llround(stored)));
    }
    line->SetData(AData, I, J);
    line->SetModify();
}

// The order of the tests matters. A coefficient is an index whatever its other flags are, and
// ffInteger counts only together with ffNotMoney, so a line with ffInteger alone is still treated
// as money.
TTypeEcoData TFinInputReflector::DataType(int)
{
    TFinLocalInpItem *line = Line();
    if (!line)
        return dtNone;
    const TFinFlags flags = line->XGetFlags(Period());
    if (flags.Contains(ffKoeff))
        return dtIndex;
    if (flags.Contains(ffInteger) && flags.Contains(ffNotMoney))
        return dtInteger;
    if (flags.Contains(ffNotMoney))
        return dtNat;
    return dtCost;
}

bool TFinInputReflector::GetCanEdit(int I, int J)
{
    TFinLocalInpItem *line = Line();
    return line && J >= 0 && line->XGetFlags(I).Contains(ffEdit);
}

int TFinInputReflector::GetLevel()
{
    TFinLocalInpItem *line = Line();
    if (!line)
        return 0;
    const qint16 group = line->GetGroupNo();
    // Turns the line's level into an indent for the grid. A level of 3 becomes 1 in groups 1 and
    // 104, and 0 in the other groups.
    return line->XGetLevel(Period()) - ((group == 1 || group == 104) ? 2 : 3);
}

TColor TFinInputReflector::GetColors(int, int)
{
    TFinLocalInpItem *line = Line();
    if (!line)
        return 0;
    const int p = Period();
    const TFinFlags flags = line->XGetFlags(p);
    if (flags.Contains(ffCalc) && line->GetChildrenCount() == 0 && !IsLine(line, 2, 8000) && !IsLine(line, 1, 2080))
        return clBlue;
    TFinInputForm *form = InputForm();
    if (form && form->CurrentDate() >= EncodeDate(2000, 4, 1)
        && (IsLine(line, 1, 500) || IsLine(line, 1, 1400) || IsLine(line, 1, 1900) || IsLine(line, 104, 1900)))
        return clBlue;
    const int level = line->XGetLevel(p);
    if (level == 2 && !flags.Contains(ffEdit) && !IsLine(line, 1, 2080))
        return clNavy;
    if (level == 1 && line->GetGroupNo() == 103)
        return clNavy;
    if (flags.Contains(ffNonSt2004Items) || flags.Contains(ffExtend2011Items))
        return kDarkGreen;
    return 0;
}

TFontStyles TFinInputReflector::GetStyles(int, int)
{
    TFontStyles styles;
    TFinLocalInpItem *line = Line();
    if (!line)
        return styles;
    const int p = Period();
    const TFinFlags flags = line->XGetFlags(p);
    const qint16 group = line->GetGroupNo();
    const bool calcLeaf = flags.Contains(ffCalc) && line->GetChildrenCount() == 0;
    // Bold marks second-level lines that are neither entered by hand nor calculated without
    // children, and only in these four groups.
    if (line->XGetLevel(p) == 2 && !flags.Contains(ffEdit) && !calcLeaf
        && (group == 0 || group == 1 || group == 103 || group == 104))
        styles.Include(fsBold);
    return styles;
}

QString TFinInputReflector::FormatData(Currency C, int I, int J)
{
    QString text = TReflector::FormatData(C, I, J);
    TFinInputForm *form = InputForm();
    TFinLocalInpItem *line = Line();
    if (!form || !line || text.isEmpty() || form->CurrentDate() < EncodeDate(1996, 7, 1))
        return text;
    TFinLocalInpItem *flagged = line;
    // A line above 20000 takes the expense flag from its parent, so the detail is written with the
    // same sign convention as the line it belongs to.
    if (line->GetIdentNo() > 20000)
        if (auto *parent = dynamic_cast<TFinLocalInpItem *>(line->GetParent()))
            flagged = parent;
    const bool negative = C < Currency();
    if (negative)
        text.remove(text.indexOf(u'-'), 1);
    // Expenses are written in brackets; a negative expense is written plainly.
    if (flagged->XGetFlags(Period()).Contains(ffRashod) ? !negative : negative)
        text = u'(' + text + u')';
    return text;
}

bool TFinInputReflector::CanBeExpanded()
{
    TFinLocalInpItem *line = Line();
    TFinInputForm *form = InputForm();
    if (!line || !form || !line->CanBeExpanded() || form->CurrentDate() < EncodeDate(2000, 4, 1))
        return false;
    return !(form->CurrentDate() >= EncodeDate(2011, 2, 1) && form->Project()
             && form->Project()->GetBalanceViewType() != balStdOnly && IsLine(line, 0, 1500));
}

QString TFinInputReflector::CodeText()
{
    TFinLocalInpItem *line = Line();
    if (!line)
        return QString();
    const int p = Period();
    // Idents up to 20000 have a code of their own. Above that the code is built from the parent's
    // code and the line's place under it, and a line without a parent gets none.
    if (line->GetIdentNo() <= 20000)
        return line->CodeText(p);
    auto *parent = dynamic_cast<TFinLocalInpItem *>(line->GetParent());
    if (!parent)
        return QString();
    const qint32 parentCode = parent->XGetCode(p);
    TFinInputForm *form = InputForm();
    const bool forms2011 = form && form->CurrentDate() >= EncodeDate(2011, 2, 1);
    if (forms2011 && parent->GetGroupNo() == 0 && parentCode > 10000)
        return QString();
    QString text;
    if (forms2011 && IsLine(parent, 0, 1500) && form->Project()
        && form->Project()->GetBalanceViewType() != balStdOnly) {
        // The lines under 1500 take codes of their own after it, by their order in the form.
        const int edition = form->Line1500Edition(parent);
        TFinGlobalInpItem *own = line->InpMaster();
        // Counts the siblings that come earlier in the edition in force. With two of them ahead,
        // the code is 1192 + 2 = 1194 from February 2012 and 1172 + 2 = 1174 before that.
        int below = 0;
        for (int k = 0; own && edition >= 0 && k < parent->GetChildrenCount(); ++k)
            if (auto *sibling = dynamic_cast<TFinLocalInpItem *>(parent->GetChildren(k)))
                if (sibling->InpMaster() && sibling->InpMaster()->XGetOrder(edition) < own->XGetOrder(edition))
                    ++below;
        text = QString::number(below + (form->CurrentDate() >= EncodeDate(2012, 2, 1) ? 1192 : 1172));
    } else {
        int position = 0;
        for (int k = 0; k < parent->GetChildrenCount(); ++k)
            if (parent->GetChildren(k) == line)
                position = k + 1;
        // The second child under code 120 reads 120.2. A parent code below 100 gets a leading zero
        // further down, so the second child under code 10 reads 010.2.
        text = QStringLiteral("%1.%2").arg(parentCode).arg(position);
    }
    if (parentCode < 100)
        text.prepend(u'0');
    return text;
}

void TFinInputReflector::Paint(QPainter *Canvas, const QRect &Rect, int I, int J)
{
    // Column index -2 stands for the code column, which is drawn here. Other cells go to the base,
    // but the font weight is set each time, because the same painter serves bold and plain rows in
    // turn.
    if (I != -2) {
        if (Canvas) {
            QFont font = Canvas->font();
            font.setBold(GetStyles(I, J).Contains(fsBold));
            Canvas->setFont(font);
        }
        TReflector::Paint(Canvas, Rect, I, J);
        return;
    }
    if (!Canvas)
        return;
    Canvas->setPen(ColorToQColor(GetColors(I, J)));
    Canvas->drawText(Rect, Qt::AlignCenter | Qt::TextSingleLine, CodeText());
}

// ---- TFinInputForm ---------------------------------------------------------------------

TFinInputForm::TFinInputForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOGridForm(AViewLink, AViewType, DesignCaption)
{
    // The cursor walks down the column at start; where it goes is read after each entry.
    const TEditModeButtons modes = CreateEditModeButtons(paToolBar, this, nullptr, nullptr, nullptr, ebEditZ | ebEditDown);
    buEditZ = modes.EditZ;
    buEditDown = modes.EditDown;
    buEditDown->setChecked(true);

    Navigator->SetDatePanelWidth(120);
    // The navigator reports a change made by the user; RunCommand wraps the handler, which then
    // reads the chosen period back from the navigator.
    Navigator->OnUserChange = [this](QObject *) { RunCommand([this] { NavigatorChanged(); }); };
    grItems->OnEditCell = [this](TQivCustomGrid *S, int C, int R, bool &V) { grItemsEditCell(S, C, R, V); };
    grItems->OnSelectionChanged = [this](TQivCustomGrid *, int ACol, int) { SelectedColumnChanged(ACol); };
    grItems->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grItems->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grItems->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grItems->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    grItems->OnKeyDown = [this](TQivCustomGrid *, int &Key, Qt::KeyboardModifiers Shift) { grItemsKeyDown(Key, Shift); };
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    // The grid takes the width of the area around it, less its vertical
    // scroll bar when the rows need one.
    sbBackround->viewport()->installEventFilter(this);
    grItems->viewport()->installEventFilter(this);

    PopupMenu->addSeparator();
    miRename = AddMenuAction(QStringLiteral("Переименование ..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                             [this] { miRenameClick(); });
    miAdd = AddMenuAction(QStringLiteral("Добавление статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                          [this] { miAddClick(); });
    miDel = AddMenuAction(QStringLiteral("Удаление статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                          [this] { miDelClick(); });
    for (QAction *a : {miRename, miAdd, miDel})
        a->setEnabled(false);
    PopupMenu->addSeparator();
    miCopyStr = AddMenuAction(QStringLiteral("Копирование данных по строке"), QKeySequence(Qt::CTRL | Qt::Key_K),
                              [this] { miCopyStrClick(); });
    miDelStr = AddMenuAction(QStringLiteral("Удаление данных по строке"), QKeySequence(), [this] { miDelStrClick(); });
    miCopyPeriod = AddMenuAction(QStringLiteral("Копирование по периоду"), QKeySequence(),
                                 [this] { miCopyPeriodClick(); });
    miDelPeriod = AddMenuAction(QStringLiteral("Удаление по периоду"), QKeySequence(), [this] { miDelPeriodClick(); });
    miCopyTo = AddMenuAction(QStringLiteral("Копирование в указанный период ..."), QKeySequence(),
                             [this] { miCopyToClick(); });
    PopupMenu->addSeparator();
}


TFinInputForm::~TFinInputForm()
{
    // The event filters and these callbacks lead back to this object. They are taken off while the
    // grid still exists, so that events raised during the rest of the destruction do not reach a
    // half-destroyed window.
    if (grItems) {
        sbBackround->viewport()->removeEventFilter(this);
        grItems->viewport()->removeEventFilter(this);
        grItems->OnEditCell = nullptr;
        grItems->OnKeyDown = nullptr;
    }
    OnUpdate = nullptr;
}

void TFinInputForm::FormCreate()
{
    TIOGridForm::FormCreate();
    // Outside fact variants the statement is one opening statement: no line
    // or data commands.
    if (Project() && !Project()->GetIsFact())
        for (QAction *a : {miRename, miAdd, miDel, miCopyStr, miDelStr, miCopyPeriod, miDelPeriod, miCopyTo})
            a->setVisible(false);
    // A value column holds a money amount in the billions with three decimals.
    SetTestString(QStringLiteral("000 000 000,000"));
    SetExpandable(true);
    // Must be known before the two calls at the end: the period range and the header width both
    // depend on it. The period list is built before the columns, because it also sets the current
    // interval from which the columns are counted.
    FShowPeriods = IsFinByDynamic();
    // A strategic variant opens at the one statement it takes: the one before its plan.
    if (Project() && Project()->GetProjectType() == ptStrategic)
        FCurrentPeriod = std::max(0, LookUpStopIndex());
    BuildPeriodList();
    InitColCount();
}

void TFinInputForm::AfterConstruction()
{
    TIOGridForm::AfterConstruction();
    // The mode the user left in a window of the kind comes back.
    KeepEditMode({nullptr, buEditZ, nullptr, buEditDown}, VWParams(), this);
}

// The date that selects the edition of the form. The reflectors compare it with fixed dates to
// decide on brackets, codes, colours and expandable rows.
TDateTime TFinInputForm::CurrentDate()
{
    return InternalGetDates(FCurrentPeriod);
}

// Variants that are neither fact nor strategic hold a single opening statement, and it is kept as
// period 0.
int TFinInputForm::ShownPeriod()
{
    return IsFactOrStrategic() ? FCurrentPeriod : 0;
}

bool TFinInputForm::IsFactOrStrategic()
{
    TKvorHostObject *project = Project();
    return project && (project->GetIsFact() || project->GetProjectType() == ptStrategic);
}

// Null for a row without a reflector and for an item that is not a statement line. The commands
// rely on this to ignore such rows.
TFinLocalInpItem *TFinInputForm::RowLine(int ARow)
{
    TReflector *r = RowReflector(ARow);
    return r ? dynamic_cast<TFinLocalInpItem *>(r->GetItem()) : nullptr;
}

// ---- periods and columns ----------------------------------------------------------------

bool TFinInputForm::GetIsFinByDynamic()
{
    // Only a fact variant can show its periods side by side. In a user report the report's own
    // export setting decides instead of the variant's display option.
    TKvorHostObject *project = Project();
    if (!project || !project->GetIsFact())
        return false;
    if (UserReportMode())
        return project->GetUserRepFinExportType() == feDynamic;
    return project->GetFinByDynamic();
}

bool TFinInputForm::ShowPeriods()
{
    TKvorHostObject *project = Project();
    // FShowPeriods describes the screen, while this also answers for an export: a Word or Excel
    // export set to one period gets false even when the window shows several.
    const TExportMode mode = ExportMode();
    if (project && ((mode == emWord && project->GetWordFinExportType() == fePeriod)
                    || (mode == emExcel && project->GetExcelFinExportType() == fePeriod)))
        return false;
    return FShowPeriods;
}

void TFinInputForm::SetShowPeriods(bool Value)
{
    if (Value == FShowPeriods)
        return;
    FShowPeriods = Value;
    InitGrid();
}

int TFinInputForm::DoGetLookUpStartIndex()
{
    // In dynamic display the look-up range shrinks to the current interval, so the grid holds only
    // its periods. To get the range of the whole variant, FCurrentFinPeriod has to be reset first,
    // as BuildPeriodList does.
    if (FShowPeriods && FCurrentFinPeriod.FPIdx >= 0)
        return FCurrentFinPeriod.FPstart;
    if (!IsFactOrStrategic())
        return 0;
    if (UserReportMode())
        return TIOGridForm::DoGetLookUpStartIndex();
    // A strategic plan that begins with its first period takes the opening
    // statement, period 0, as the statement before its plan.
    if (TKvorHostObject *project = Project(); project && project->GetProjectType() == ptStrategic)
        return std::min(1, project->GetFirstPlanDateIndex() - 1);
    return 1;
}

int TFinInputForm::DoGetLookUpStopIndex()
{
    if (FShowPeriods && FCurrentFinPeriod.FPIdx >= 0)
        return FCurrentFinPeriod.FPend;
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TFinInputForm.DoGetLookUpStopIndex");
    if (project->GetIsFact())
        return UserReportMode() ? std::min(TIOGridForm::DoGetLookUpStopIndex(), project->GetRange())
                                : project->GetRange();
    // With the plan starting at period 5, the last statement offered is that of period 4.
    if (project->GetProjectType() == ptStrategic)
        return project->GetFirstPlanDateIndex() - 1;
    return 0;
}

// Unlike the look-up stop index, this does not shrink to the current interval. The row commands
// use it as their end, so they reach past the interval on screen to the last period of the
// variant.
int TFinInputForm::DoGetRange()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TFinInputForm.DoGetRange");
    if (project->GetIsFact())
        return UserReportMode() ? TIOGridForm::DoGetRange() : project->GetRange();
    if (project->GetProjectType() == ptStrategic)
        return project->GetFirstPlanDateIndex() - 1;
    return 1;
}

void TFinInputForm::BuildPeriodList()
{
    FPeriodList.clear();
    // The empty interval makes LookUpStartIndex and LookUpStopIndex return the full range; with
    // the old one still set, the list would cover that interval alone.
    FCurrentFinPeriod = TFinPeriod();
    FFirstPeriod = LookUpStartIndex();
    FLastPeriod = LookUpStopIndex();
    QList<TNavNamedDate> dates;
    TKvorHostObject *project = Project();
    if (FFirstPeriod >= 0 && project) {
        TFinPeriod collected;
        // Neighbouring periods with the same finance index are collected into one interval.
        // Periods 1 to 4 with indices 0, 0, 1, 1 give the intervals 1 to 2 and 3 to 4.
        for (int p = FFirstPeriod; p <= FLastPeriod; p += std::max(1, LookUpStep())) {
            const TDateTime date = PeriodDate(p);
            dates.append({p, QStringLiteral("  ") + KvorDateToStr(date)});
            const int index = project->IndexOfFinanceDate(date);
            if (p == FFirstPeriod || index != collected.FPIdx) {
                if (p != FFirstPeriod)
                    FPeriodList.push_back(collected);
                collected = {index, p, p};
            }
            collected.FPend = p;
        }
        // The loop stores an interval when the next one begins, so the last interval still has to
        // be added here.
        if (!dates.isEmpty())
            FPeriodList.push_back(collected);
    }
    if (!dates.isEmpty())
        Navigator->InitDates(dates);
    Navigator->SetDatePanelVisible(!dates.isEmpty() && IsFactOrStrategic());
    Navigator->setVisible(IsFactOrStrategic());
    if (!FPeriodList.empty())
        FCurrentFinPeriod = FinPeriodOf(FCurrentPeriod);
    // The navigator can select the period only after InitDates has given it the list.
    if (!dates.isEmpty())
        Navigator->SetLookupDateValue(FCurrentPeriod);
}

// Both ends belong to the interval. A period outside the list gives an empty TFinPeriod.
TFinPeriod TFinInputForm::FinPeriodOf(int APeriod)
{
    for (const TFinPeriod &f : FPeriodList)
        if (APeriod >= f.FPstart && APeriod <= f.FPend)
            return f;
    return TFinPeriod();
}

void TFinInputForm::InitColCount()
{
    TKvorHostObject *project = Project();
    if (!project)
        return;
    // Variants of type ptFactMP have a name column only, others a name and a code column. Code
    // that addresses the values therefore counts from FixedCols.
    grItems->SetFixedCols(project->GetProjectType() == ptFactMP ? 1 : 2);
    const int sub = std::max(1, FSubColsCount);
    const int periods = IsFinByDynamic() ? LookUpStopIndex() - LookUpStartIndex() + 1 : 1;
    grItems->SetHeaderPeriod(FShowPeriods ? sub : 1);
    // With two fixed columns, two value columns per period and an interval of four periods this is
    // 2 + 4 * 2 = 10. For a single period it is 4.
    grItems->SetColCount(grItems->FixedCols() + std::max(1, periods) * sub);
    grItems->SetFixedRows(1);
}

// The display order is the reverse of the stored one: the first column of a block shows data
// column 1, the second data column 0. Further columns hold no data of the line, and -1 keeps them
// from being edited or exported.
int TFinInputForm::GetSubColumn(int ACol)
{
    const int r = (ACol - grItems->FixedCols()) % std::max(1, FSubColsCount);
    if (r == 0)
        return 1;
    return r == 1 ? 0 : -1;
}

int TFinInputForm::GetDateIndex(int ACol)
{
    if (!IsFactOrStrategic())
        return 0;
    if (FShowPeriods)
        return TIOGridForm::GetDateIndex(ACol);
    // Outside dynamic display there is one block of columns, so the quotient is 0 and the cell
    // belongs to the current period.
    return (ACol - grItems->FixedCols()) / std::max(1, FSubColsCount) + FCurrentPeriod;
}

void TFinInputForm::InitGrid()
{
    const int h = QFontMetrics(grItems->font()).height();
    if (FShowPeriods) {
        // Every period is a block of columns headed by its date.
        grItems->SetHeaderHeight(2 * h);
        grItems->SetHeaderPeriod(std::max(1, FSubColsCount));
        TIOGridForm::InitGrid();
        // Only a fixed row is a caption row; without one row 0 holds a line.
        if (grItems->FixedRows() > 0)
            grItems->SetRowHeights(0, 2 * h + 4);
        if (grItems->FixedCols() == 2)
            grItems->SetColWidths(1, grItems->DefaultColWidth() / 2);
        return;
    }
    TIOGridForm::InitGrid();
    grItems->SetHeaderHeight(0);
    grItems->SetHeaderPeriod(1);
    grItems->SetRowHeights(0, 2 * h + 4);
    // Widths first, then the caption row: how many lines a caption wraps into depends on the width
    // of its column.
    CalcColWidths();
    FitCaptionRow();
}

void TFinInputForm::FitCaptionRow()
{
    if (FShowPeriods || grItems->FixedRows() <= 0)
        return;
    // The row goes back to its two-line height first, so it can shrink again when the columns get
    // wider. The loop then fits it to the captions of the visible columns.
    grItems->SetRowHeights(0, 2 * QFontMetrics(grItems->font()).height() + 4);
    for (int c = 0; c < grItems->ColCount(); ++c) {
        if (grItems->ColWidths(c) <= 0 || (c >= grItems->FixedCols() && GetSubColumn(c) < 0))
            continue;
        QString caption;
        GetColCaption(c, caption);
        FitCaptionHeight(0, c, caption);
    }
}

int TFinInputForm::GetVisibleSubColCount()
{
    if (FShowPeriods || ExportMode() == emExcel)
        return TIOGridForm::GetVisibleSubColCount();
    return FSubColsCount;
}

void TFinInputForm::Reinit()
{
    // The user's period survives the rebuild if it still exists: after a change from 12 periods to
    // 8, a kept 12 becomes 8. The interval is looked up again afterwards, because the list was
    // built with the unclamped period.
    const int kept = FCurrentPeriod;
    ClearReflectors();
    FShowPeriods = IsFinByDynamic();
    BuildPeriodList();
    FCurrentPeriod = std::min(kept, Range());
    FCurrentFinPeriod = FinPeriodOf(FCurrentPeriod);
    InitColCount();
    InitView();
    if (FCurrentPeriod != 1) {
        Navigator->SetLookupDateValue(FCurrentPeriod);
        if (!FShowPeriods)
            grItems->SetCol(grItems->FixedCols());
    }
    ApplyReadOnly();
}

bool TFinInputForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Reacts to both viewports, since the grid's own one narrows when its vertical scroll bar
    // appears. The event is still passed on to the base. Nothing is laid out while the window
    // closes, without a project or in dynamic display.
    if (sbBackround && (Watched == sbBackround->viewport() || Watched == grItems->viewport())
        && Event->type() == QEvent::Resize && Project() && !StateSet({vsCLOSING}) && !IsFinByDynamic()) {
        CalcColWidths();
        FitCaptionRow();
    }
    return TIOGridForm::eventFilter(Watched, Event);
}

void TFinInputForm::CalcColWidths()
{
    const int fixed = grItems->FixedCols();
    const bool hasCode = fixed > 1;
    // The grid's own viewport: its width leaves out the vertical scroll bar once it is shown.
    const int C = grItems->viewport()->width();
    const int I = grItems->ShowIndicator() ? grItems->IndicatorWidth() : 0;
    const int L = grItems->GridLineWidth();
    const int D = std::max(1, grItems->DefaultColWidth());
    const int n = grItems->ColCount() - fixed;
    if (n <= 0 || C <= 0)
        return;
    const int W = C - I - 1;
    const int count = grItems->ColCount();
    // With one value column, D = 130, L = 1 and W = 100, the room is 100 + 2 = 102, less than 130,
    // so the value gets 102 and the name and code get 0.
    if (W + (count - 1) * L < n * D + (n - 1) * L) {
        // Not even the values fit: they share the width, names and codes are hidden.
        for (int c = fixed; c < count; ++c)
            grItems->SetColWidths(c, (W + (count - 1) * L) / n);
        grItems->SetColWidths(0, 0);
        if (hasCode)
            grItems->SetColWidths(1, 0);
        return;
    }
    for (int c = fixed; c < count; ++c)
        grItems->SetColWidths(c, D);
    const int S = n * (D + L);
    // At least 80 pixels have to remain for name and code together, otherwise they share what is
    // left. For D = 130, L = 1 and W = 199, S is 131, the code gets (199 - 131 - 1) / 2 = 33 and
    // the name 34.
    if (W < S + L + 80) {
        const int code = hasCode ? (W - S - L) / 2 : 0;
        if (hasCode)
            grItems->SetColWidths(1, code);
        grItems->SetColWidths(0, W - code - S - L);
        return;
    }
    const int code = hasCode ? D / 2 : 0;
    if (hasCode)
        grItems->SetColWidths(1, code);
    // In the roomy case the code takes half a value column and the name the rest: C = 500, I = 0,
    // S = 131, L = 1 and a code of 65 leave 302.
    const int name = C - I - S - code - L - 1;
    grItems->SetColWidths(0, name);
    // Names longer than their column wrap: the rows grow to hold them.
    FLimit = name;
    SetNameWidthLimits(FLimit);
    CalcRowHeights();
}

QSize TFinInputForm::OpeningSize()
{
    // The balance and the income statement have no size of their own: they
    // open at one size whatever their lines, widened for their columns once
    // shown. The other statement windows size themselves.
    if (ViewType() != VkBalance && ViewType() != VkReport)
        return QSize();
    return QSize(640, 460);
}

// Adds up the same parts as CalcColWidths and compares them with the present viewport. With D =
// 130, L = 1, no indicator, a code column and a name of 180, the need is 131 + 65 + 1 + 1 + 180 =
// 378, so a viewport of 300 lacks 78. The name counts for at least 80, the limit used there.
int TFinInputForm::MissingOpeningWidth()
{
    if (FShowPeriods)
        return TIOGridForm::MissingOpeningWidth();
    const int fixed = grItems->FixedCols();
    const int n = grItems->ColCount() - fixed;
    if (n <= 0)
        return 0;
    const int I = grItems->ShowIndicator() ? grItems->IndicatorWidth() : 0;
    const int L = grItems->GridLineWidth();
    const int D = std::max(1, grItems->DefaultColWidth());
    const int code = fixed > 1 ? D / 2 : 0;
    QString caption;
    GetColCaption(0, caption);
    const int name = TextWidth(grItems->font(), caption) + 2 * grItems->Margins();
    // The width of the last step of CalcColWidths with that name column.
    const int needed = I + n * (D + L) + code + L + 1 + std::max(name, 80);
    // The tool bar's controls whole as well.
    return std::max({0, needed - grItems->viewport()->width(), MissingToolBarWidth()});
}

void TFinInputForm::GetColCaption(int ACol, QString &S)
{
    if (ACol == 0)
        S = QStringLiteral("Наименование показателя");
    else if (ACol < grItems->FixedCols())
        S = QStringLiteral("Код");
    else
        GetPeriodColCaption(GetDateIndex(ACol), GetSubColumn(ACol), S);
}

void TFinInputForm::DrawFixedRow(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    QString text;
    GetColCaption(ACol, text);
    // The captions carry carriage returns as line breaks; the painter breaks lines at a line feed.
    text.replace(u'\r', u'\n');
    canvas->setPen(Qt::black);
    canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, text);
}

void TFinInputForm::NavigatorChanged()
{
    // The open editor belongs to a cell of the old period, so it is closed before FCurrentPeriod
    // moves on.
    if (grItems->EditorMode())
        grItems->SetEditorMode(false);
    ChangePeriod(Navigator->Current().LookupValue);
}

void TFinInputForm::ChangePeriod(int NewPeriod)
{
    // A period outside the built list is ignored, and window and navigator stay as they are.
    if (NewPeriod < FFirstPeriod || NewPeriod > FLastPeriod)
        return;
    const bool changed = NewPeriod != FCurrentPeriod;
    FCurrentPeriod = NewPeriod;
    // The call may come from the navigator itself, which already has the value; it is set only
    // when the change started elsewhere, such as in the grid or in an export.
    if (Navigator->Current().LookupValue != NewPeriod)
        Navigator->SetLookupDateValue(NewPeriod);
    // The layout (lines, codes, columns) is the one of the form in force at the new date.
    FCurrentFinPeriod = FinPeriodOf(NewPeriod);
    InitColCount();
    InitView();
    // Puts the cursor on the first value column of the new period. With an interval from period 5,
    // two columns per period and two fixed columns, period 7 is at (7 - 5) * 2 + 2 = 6.
    if (FShowPeriods && changed)
        grItems->SetCol((FCurrentPeriod - LookUpStartIndex()) * std::max(1, grItems->HeaderPeriod())
                        + grItems->FixedCols());
    grItems->viewport()->update();
    if (isVisible() && isEnabled())
        grItems->setFocus();
    // The main form hears only of a real change, while PeriodChanged also runs when the same
    // period is set again.
    if (changed)
        PostToMainForm(VmPeriodChanged, true, 0, 0);
    PeriodChanged();
}

void TFinInputForm::GoToPeriod(int nPeriod)
{
    ChangePeriod(nPeriod);
}

void TFinInputForm::SelectedColumnChanged(int ACol)
{
    if (StateSet({vsCLOSING}))
        return;
    SelectionChanged();
    if (!FShowPeriods || ACol < grItems->FixedCols())
        return;
    // With the interval starting at period 1, two fixed columns and two columns per period, column
    // 5 belongs to period 1 + 3 / 2 = 2. If that is the navigator's period already, nothing more
    // happens, which also ends the round trip when ChangePeriod itself moves the cursor.
    const int period = LookUpStartIndex() + (ACol - grItems->FixedCols()) / std::max(1, grItems->HeaderPeriod());
    if (period == Navigator->Current().LookupValue)
        return;
    const int col = ACol;
    ChangePeriod(period);
    // ChangePeriod leaves the cursor on the first column of the period; this returns it to the
    // column the user chose.
    grItems->SetCol(col);
}

bool TFinInputForm::ExportToWord(IRTFExport *Document)
{
    // Outside the user report of a fact variant the base writes the statement once, as it stands.
    // In the report the window is moved through the periods and written again for each one.
    TKvorHostObject *project = Project();
    if (!project || !project->GetIsFact() || !UserReportMode())
        return TIOGridForm::ExportToWord(Document);
    bool written = false;
    // None before the first period: the first period is always written, also
    // when it lies in the first interval of the finance calendar.
    int lastFinPeriod = -1;
    bool first = true;
    for (int p = project->DoGetLookUpStartIndex(); p <= project->DoGetLookUpStopIndex(); ++p) {
        GoToPeriod(p);
        if (ShowPeriods()) {
            // An export with several periods shows a whole interval at once, so the remaining
            // periods of that interval are passed over.
            if (!first && FCurrentFinPeriod.FPIdx == lastFinPeriod)
                continue;
            lastFinPeriod = FCurrentFinPeriod.FPIdx;
        }
        first = false;
        // The export stands before the alternative, so it runs on each pass even after an earlier
        // one has succeeded.
        written = TIOGridForm::ExportToWord(Document) || written;
    }
    return written;
}

// ---- rows -------------------------------------------------------------------------------

int TFinInputForm::AddReflector(TReflector *R)
{
    // The row goes before the first one that comes later in the form. Among orders 10, 20 and 30,
    // a new row of order 20 lands before the 30, after its equal. Rows with idents of 20000 and
    // above are not taken as the insertion point, and without a match the base adds the row.
    auto *added = dynamic_cast<TFinInputReflector *>(R);
    if (!added)
        return TIOGridForm::AddReflector(R);
    const qint32 order = added->XOrder();
    for (int k = 0; k < ReflexCount(); ++k) {
        auto *r = dynamic_cast<TFinInputReflector *>(Reflectors(k));
        if (r && r->XOrder() > order && r->GetIdentNo() < 20000) {
            InsertReflector(k, R);
            return k;
        }
    }
    return TIOGridForm::AddReflector(R);
}

void TFinInputForm::InstallPlusOrZeroValidation()
{
    // The callback can only turn an entry down. It leaves IsValid alone for values of zero or more
    // and for lines without the ffPlusOrZero flag.
    OnValidateReflectorData = [](TReflector *R, Currency X, bool &IsValid) {
        auto *r = dynamic_cast<TFinInputReflector *>(R);
        TFinLocalInpItem *line = r ? r->Line() : nullptr;
        if (line && X < Currency() && line->XGetFlags(r->InputForm()->CurrentPeriod()).Contains(ffPlusOrZero)) {
            IsValid = false;
            ShowError(QStringLiteral("Значение по данной строке не может быть отрицательным!"));
        }
    };
}

TFinInputReflector *TFinInputForm::NewRowReflector(TFinLocalInpItem *ALine)
{
    return new TFinInputReflector(ALine, this);
}

void TFinInputForm::AddLineRows(TFinLocalInpItem *Line)
{
    TFinInputReflector *reflector = NewRowReflector(Line);
    const int at = AddReflector(reflector);
    if (!reflector->CanBeExpanded() || !Line->GetExpandedIn(ViewType()))
        return;
    TFamily *family = RequireFamily(this, "TFinInputForm.UpdateItemList");
    // The children follow their parent directly: a parent at row 4 puts them at 5, 6 and so on, in
    // the order they are kept. AddReflector is not used here, as it would place them by their
    // order in the form.
    int k = at;
    for (int c = 0; c < Line->GetChildrenCount(); ++c) {
        TKvorItem *child = Line->GetChildren(c);
        auto *line = child ? dynamic_cast<TFinLocalInpItem *>(
                                 family->FindItemWord(child->GetGroupNo(), child->GetIdentNo()))
                           : nullptr;
        if (line)
            InsertReflector(++k, NewRowReflector(line));
    }
}

int TFinInputForm::Line1500Edition(TFinLocalInpItem *Line)
{
    TFinGlobalInpItem *catalogue = Line ? Line->InpMaster() : nullptr;
    if (!catalogue)
        return -1;
    // The form in force is chosen in steps: 1.03.2011 leads to the edition of 1.02.2011, 1.01.2012
    // to the one of that very day, and dates from 1.02.2012 on to the last one. Without a
    // catalogue line the answer is -1, which callers test before they read an order.
    const TDateTime date = CurrentDate();
    TDateTime edition = EncodeDate(2012, 1, 1);
    if (date >= EncodeDate(2012, 2, 1))
        edition = EncodeDate(2012, 2, 1);
    else if (date != EncodeDate(2012, 1, 1))
        edition = EncodeDate(2011, 2, 1);
    return catalogue->EditionOf(edition);
}

void TFinInputForm::UpdateItemList()
{
    TFamily *family = RequireFamily(this, "TFinInputForm.UpdateItemList");
    TKvorHostObject *project = Project();
    const TBalanceViewType viewType = project->GetBalanceViewType();
    const bool extended2011 = CurrentDate() >= EncodeDate(2011, 2, 1) && viewType != balStdOnly;
    const int p = FCurrentPeriod;
    BeginUpdate();
    try {
        ClearReflectors();
        // Sorting is off while the rows are added, because they are placed by hand. It is switched
        // on again both at the end and on an exception, before the matching EndUpdate.
        SetSorted(false);
        for (int i = 0; TKvorItem *item = family->GetChildren(i); ++i) {
            auto *line = dynamic_cast<TFinLocalInpItem *>(item);
            // A line with a parent gets no row from this loop; it is added together with its
            // parent.
            if (!line || line->GetParent())
                continue;
            // A line without a name for the current period has no place in that edition of the
            // form.
            if (line->XGet_Name(p).isEmpty())
                continue;
            const TFinFlags flags = line->XGetFlags(p);
            if (flags.Contains(ffMainName) || flags.Contains(ffNameTable) || flags.Contains(ffHide)
                || line->GetIdentNo() > 20000 || flags.Contains(ffPermanentUserSt))
                continue;
            if (flags.Contains(ffNonSt2004Items) && viewType == balStdOnly)
                continue;
            // These lines are shown freely in the balFull2011 view. In the balFull view they
            // appear only if the variant is not a fact one, the line is in group 0 and its ident
            // is listed; other views leave them out.
            if (flags.Contains(ffExtend2011Items) && viewType != balFull2011) {
                static const QList<qint16> kept = {1205, 1210, 1220, 2310, 2320, 2330, 2340,
                                                   2350, 2410, 2420, 2430, 2440, 2450, 2460};
                if (project->GetIsFact() || viewType != balFull || line->GetGroupNo() != 0
                    || !kept.contains(line->GetIdentNo()))
                    continue;
            }
            if (project->GetProjectType() == ptStrategic && IsLine(line, 201, 500))
                continue;
            if (extended2011 && IsLine(line, 0, 1500)) {
                // The lines under 1500 stand as rows of their own right after it.
                AddReflector(NewRowReflector(line));
                const int edition = Line1500Edition(line);
                for (int c = 0; c < line->GetChildrenCount(); ++c) {
                    TKvorItem *child = line->GetChildren(c);
                    auto *sub = child ? dynamic_cast<TFinLocalInpItem *>(
                                            family->FindItemWord(child->GetGroupNo(), child->GetIdentNo()))
                                      : nullptr;
                    if (!sub)
                        continue;
                    TFinGlobalInpItem *catalogue = sub->InpMaster();
                    if (catalogue && edition >= 0 && catalogue->XGetOrder(edition) < 1511)
                        catalogue->XSetOrder(edition, catalogue->XGetOrder(edition) + 1510);
                    AddReflector(NewRowReflector(sub));
                }
                continue;
            }
            AddLineRows(line);
        }
    } catch (...) {
        SetSorted(true);
        EndUpdate();
        throw;
    }
    SetSorted(true);
    EndUpdate();
}

int TFinInputForm::CompareReflectors(TReflector *A, TReflector *B)
{
    auto *a = A ? dynamic_cast<TFinLocalInpItem *>(A->GetItem()) : nullptr;
    auto *b = B ? dynamic_cast<TFinLocalInpItem *>(B->GetItem()) : nullptr;
    KVOR_ASSERT(a && b, "CompareReflectors");
    const int p = FCurrentPeriod;
    const bool extended2011 = CurrentDate() >= EncodeDate(2011, 2, 1) && Project()
                              && Project()->GetBalanceViewType() != balStdOnly;
    auto key = [&](TFinLocalInpItem *Line) -> qint64 {
        auto *parent = dynamic_cast<TFinLocalInpItem *>(Line->GetParent());
        if (Line->GetIdentNo() < 20000 || !parent || (extended2011 && IsLine(parent, 0, 1500)))
            return Line->XGetOrder(p);
        return qint64(parent->XGetOrder(p)) + 1;
    };
    const qint64 ka = key(a);
    const qint64 kb = key(b);
    // Only two user lines with the same key, as under one parent, go on to the comparison of their
    // own orders.
    if (ka != kb || a->GetIdentNo() < 20001 || b->GetIdentNo() < 20001)
        return ka < kb ? -1 : ka > kb ? 1 : 0;
    const qint32 oa = a->XGetOrder(p);
    const qint32 ob = b->XGetOrder(p);
    return oa < ob ? -1 : oa > ob ? 1 : 0;
}

// ---- editing ----------------------------------------------------------------------------

bool TFinInputForm::CanEditReflector(int ACol, int ARow)
{
    // A row without a reflector cannot be edited. Otherwise the reflector decides for the cell's
    // own period and data column.
    TReflector *r = RowReflector(ARow);
    return r && r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TFinInputForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    CanEdit = CanEditReflector(ACol, ARow);
    TKvorHostObject *project = Project();
    if (CanEdit && project && project->GetProjectType() == ptStrategic) {
        // A strategic variant takes the statement of the period just before the plan only.
        const int first = project->GetFirstPlanDateIndex();
        TFinLocalInpItem *line = RowLine(ARow);
        // With the plan starting at period 5, lines can be edited in period 4; lines of group 201
        // can also be edited in period 3.
        CanEdit = first == FCurrentPeriod + 1
                  || (line && line->GetGroupNo() == 201 && first == FCurrentPeriod + 2);
    }
}

void TFinInputForm::FormKeyDown(QKeyEvent *Event)
{
    // The modifiers have to be exactly Ctrl and Alt. The project's owner opens the balance plan
    // window, and the key counts as handled even if there is no such owner.
    if (Event->key() == Qt::Key_F7 && Event->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        TKvorHostObject *project = Project();
        if (auto *manager = project ? dynamic_cast<TProjectManager *>(project->Owner()) : nullptr)
            manager->ShowView(VkBalancePlan);
        Event->accept();
        return;
    }
    TIOGridForm::FormKeyDown(Event);
}

void TFinInputForm::grItemsKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // While a cell is being edited, or with a modifier held, the arrows keep their usual meaning.
    if (grItems->EditorMode() || (Shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
        return;
    if (Key == Qt::Key_Right && grItems->Col() == grItems->ColCount() - 1 && Navigator->RightEnabled()) {
        if (Navigator->TryAdjustDate(nb_Next))
            NavigatorChanged();
        // The arrow at the edge column turns the period over. Clearing the key keeps the grid from
        // handling it as a cursor move as well.
        Key = 0;
    } else if (Key == Qt::Key_Left && grItems->Col() == grItems->FixedCols() && Navigator->LeftEnabled()) {
        if (Navigator->TryAdjustDate(nb_Prev))
            NavigatorChanged();
        Key = 0;
    }
}

void TFinInputForm::GoToEditCell(int ACol, int ARow)
{
    // The Z mode wins if both buttons are down. The callback asks grItemsEditCell, so the search
    // for the next cell follows the same rules as editing, including the strategic ones.
    const TAfterEdit mode = buEditZ->isChecked() ? aeZ : buEditDown->isChecked() ? aeDown : aeNone;
    MoveAfterEdit(
        grItems, mode, ACol, ARow,
        [this](int C, int R) {
            bool can = false;
            grItemsEditCell(grItems, C, R, can);
            return can;
        },
        [this](int C) { return GetDateIndex(C); });
}

intptr_t TFinInputForm::ItemChanged(TReflector *R, int AStart, int AStop)
{
    TKvorHostObject *project = Project();
    if (project) {
        // The window's family is evaluated over the changed periods before the base is told, so
        // that it works with fresh totals. For family 104 in a plan variant, family 32 is
        // evaluated as well.
        if (TKvorObject *family = project->SearchObject(FamilyNo(), 0, 0))
            family->Evaluate(AStart, AStop);
        if (FamilyNo() == 104 && project->GetIsPlan())
            if (TKvorObject *family = project->SearchObject(32, 0, 0))
                family->Evaluate(AStart, AStop);
    }
    return TIOGridForm::ItemChanged(R, AStart, AStop);
}

// ---- commands ---------------------------------------------------------------------------

void TFinInputForm::PopupMenuPopup()
{
    TIOGridForm::PopupMenuPopup();
    // Lines of the user's own are not offered in this program.
    for (QAction *a : {miRename, miAdd, miDel})
        a->setEnabled(false);
}

void TFinInputForm::ApplyReadOnly()
{
    TIOGridForm::ApplyReadOnly();
    TKvorHostObject *project = Project();
    // The base applies its own rules first, this adds one more ground for read-only, and only then
    // is the outcome read to enable the commands.
    if (project && project->GetIsOldInvestPrj() && project->GetHasBasicPlanPrj())
        SetReadOnly(true);
    const bool writable = !IsReadOnly();
    for (QAction *a : {miDelStr, miCopyStr, miCopyPeriod, miDelPeriod})
        if (a)
            a->setEnabled(writable);
    // A writable statement opens its menu on the right mouse button too.
    SetAutoPopup(writable);
}

void TFinInputForm::HideEditModeButtons()
{
    // GoToEditCell still reads the buttons after they are hidden, so the downward mode has to be
    // chosen here for good. Hiding the parent widget hides whatever it holds.
    buEditDown->setChecked(true);
    buEditZ->setChecked(false);
    buEditZ->parentWidget()->hide();
}

void TFinInputForm::RecalcFrom(int AStart, int AStop)
{
    if (ViewLink())
        ViewLink()->RecalcProject(AskFamilyNo(nullptr), AStart, AStop);
}

void TFinInputForm::miCopyStrClick()
{
    TReflector *r = RowReflector(grItems->Row());
    auto *line = r ? dynamic_cast<TFinLocalInpItem *>(r->GetItem()) : nullptr;
    // In the last period there is nothing to copy to.
    if (FCurrentPeriod >= Range() || !line)
        return;
    line->CopyData(GetDataColumn(r, grItems->Col()), FCurrentPeriod, Range());
    line->SetModify();
    // The current period is the source and keeps its value, so the recalculation starts one period
    // later.
    RecalcFrom(FCurrentPeriod + 1, GetRecalcStopIndex(Range()));
}

void TFinInputForm::miDelStrClick()
{
    TReflector *r = RowReflector(grItems->Row());
    auto *line = r ? dynamic_cast<TFinLocalInpItem *>(r->GetItem()) : nullptr;
    if (!line || ConfirmYesNo(QStringLiteral("Удалить данные по текущей строке?")) != mrYes)
        return;
    // Clears from the current period through the last one, not the current period alone; the
    // recalculation therefore starts at the current period.
    line->ClearData(GetDataColumn(r, grItems->Col()), FCurrentPeriod, Range());
    line->SetModify();
    RecalcFrom(FCurrentPeriod, GetRecalcStopIndex(Range()));
    grItems->viewport()->update();
}

void TFinInputForm::miCopyPeriodClick()
{
    if (FCurrentPeriod >= Range())
        return;
    TFinLocalBaseFamily *family = StatementFamily(this, "TFinInputForm.miCopyPeriodClick");
    // Copies one data column, the one under the cursor, for the whole family and into the next
    // period only.
    family->CopyData(GetSubColumn(grItems->Col()), FCurrentPeriod, FCurrentPeriod + 1);
    RecalcFrom(FCurrentPeriod + 1, GetRecalcStopIndex(FCurrentPeriod + 1));
    grItems->viewport()->update();
}

void TFinInputForm::miDelPeriodClick()
{
    if (ConfirmYesNo(QStringLiteral("Удалить данные по текущему периоду?")) == mrYes)
        ClearPeriodColumn();
}

// Works without a question, so that a window with further data to clear can ask once and then call
// this step.
void TFinInputForm::ClearPeriodColumn()
{
    TFinLocalBaseFamily *family = StatementFamily(this, "TFinInputForm.miDelPeriodClick");
    family->ClearData(GetSubColumn(grItems->Col()), FCurrentPeriod, FCurrentPeriod);
    RecalcFrom(FCurrentPeriod, GetRecalcStopIndex(FCurrentPeriod));
    grItems->viewport()->update();
}

// ---- export -----------------------------------------------------------------------------

std::unique_ptr<TTextExportManager> TFinInputForm::CreateTextExportManager(const QString &AFileName)
{
    std::unique_ptr<TTextExportManager> manager = TIOGridForm::CreateTextExportManager(AFileName);
    if (manager)
        manager->SetCurrentPeriod(ShownPeriod());
    return manager;
}

void TFinInputForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOGridForm::FillExportParams(Info);
    // The heading is settled now, from the period being exported, and copied into the callback,
    // which may run after the window has moved to another period.
    const QString code = CurrentDate() >= EncodeDate(2011, 2, 1) ? QStringLiteral("Код") : QStringLiteral("Код строки");
    Info.EIOnGetFixedNames = [code](TExportMaster *) {
        return QStringList{QStringLiteral("Наименование показателя"), code};
    };
    Info.EIPeriod = FSubColsCount;
    // Overrides the range the base has filled in, so these lines must follow the call to the base.
    if (!ShowPeriods()) {
        // One period: the current one.
        Info.EIRange = 1;
        Info.EIFromTime = CurrentDate();
        Info.EIToTime = CurrentDate();
        Info.EIStdCols = 1;
        Info.EIFlags |= 2;
        Info.EIStdInvisible = 0;
    }
    Info.EIFixedCols = grItems->FixedCols();
}

std::unique_ptr<TExportManager> TFinInputForm::CreateStatutoryManager(const QString &AName, TKvorObject *AOwner,
                                                                      std::optional<bool> AUserReportMode)
{
    auto &create = ExportServices().CreateStatementExportManager;
    // The export service may not be installed; the result is then null, and the caller has to
    // expect it.
    return create ? create(AName, AOwner, ShownDate(), AUserReportMode) : nullptr;
}

std::unique_ptr<TTextExportManager> TFinInputForm::CreateStatutoryTextManager(const QString &AName,
                                                                             const QString &AFileName)
{
    auto &create = ExportServices().CreateStatementTextExportManager;
    std::unique_ptr<TTextExportManager> manager = create ? create(AName, AFileName) : nullptr;
    if (manager) {
        manager->SetProject(Project());
        manager->SetCurrentPeriod(ShownPeriod());
    }
    return manager;
}

void TFinInputForm::HideCodesOfUncodedLines(TTextExportManager *AManager)
{
    // The period is copied into the callback, so the codes are judged by the exported period even
    // if the window changes later.
    const int period = FCurrentPeriod;
    AManager->SetOnGetNeedHideCode([period](TKvorItem *Line) {
        auto *line = dynamic_cast<TFinLocalInpItem *>(Line);
        return line && line->XGetFlags(period).Contains(ffNoCode);
    });
}

TExportNamesEvent TFinInputForm::FixedNames2011()
{
    return [](TExportMaster *) {
        return QStringList{QStringLiteral("Пояснения"), QStringLiteral("Наименование показателя"), QStringLiteral("Код")};
    };
}

QString TFinInputForm::ExportCaption(int ACol)
{
    QString caption;
    GetColCaption(ACol, caption);
    caption.replace(u'\r', u'\n');
    return caption;
}

QStringList TFinInputForm::DynamicSubNames()
{
    QStringList names;
    for (int k = 0; k < FSubColsCount; ++k) {
        QString caption;
        // The captions are asked for by data column number, 0 first, and not by position on the
        // screen, where GetSubColumn puts data column 1 first.
        GetPeriodColCaption(LookUpStartIndex(), k, caption);
        names << caption;
    }
    return names;
}

QString TFinInputForm::ExportCode(TFinLocalInpItem *Line)
{
    // A line flagged ffNoCode exports an empty code, as does a missing line.
    if (!Line || Line->XGetFlags(FCurrentPeriod).Contains(ffNoCode))
        return QString();
    if (Line->GetIdentNo() > 20000) {
        auto *parent = dynamic_cast<TFinLocalInpItem *>(Line->GetParent());
        if (!parent)
            return QString();
        const int position = parent->IndexOf(Line) + 1;
        // Codes are padded to three digits: the second child under code 10 is written as 010.2.
        return QString::asprintf("%.3d.%d", int(parent->XGetCode(FCurrentPeriod)), position);
    }
    // Idents that are not multiples of ten get no code, apart from 2095 in groups 1 and 104.
    if (Line->GetIdentNo() % 10 == 0 || IsLine(Line, 1, 2095) || IsLine(Line, 104, 2095)) {
        // A code of five digits reads as the window shows it: 12101 is 1210.1.
        const qint32 code = Line->XGetCode(FCurrentPeriod);
        if (code > 10000)
            return u' ' + Line->CodeText(FCurrentPeriod);
        return QString::asprintf(" %.3d", int(code));
    }
    return QString();
}

void TFinInputForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    KVOR_ASSERT(R, "Не задан исходный рефлектор");
    KVOR_ASSERT(ER, "Не задан рефлектор экспорта");
    ER->SetNames(0, R->GetName());
    ER->SetNames(1, ExportCode(dynamic_cast<TFinLocalInpItem *>(R->GetItem())));
    ER->SetTextColor(R->Colors(-1, 0));
    // A dynamic window exported one period at a time writes the current period's block only.
    const bool currentOnly = !ShowPeriods() && IsFinByDynamic();
    int n = 0;
    int lastDate = INT_MIN;
    for (int c = grItems->FixedCols(); c < grItems->ColCount(); ++c) {
        const int i = GetDateIndex(c);
        const int j = GetSubColumn(c);
        if (j < 0 || (currentOnly && i != FCurrentPeriod))
            continue;
        // A new period starts a new block. Values and colours number the blocks from 1 and data
        // types from 0: for periods 5 and 6, n runs through 1 and 2 while the types go to 0 and 1.
        if (i != lastDate) {
            ++n;
            lastDate = i;
        }
        Currency value;
        R->GetDataEx(value, i, j, nullptr, pmNormal);
        ER->SetData(value, n, j);
        ER->SetDataType(R->FormatDataType(j, i, pmNormal), n - 1, j);
        ER->SetDataTextColors(n, j, R->Colors(i, j));
    }
}

// ---- the user's own lines ---------------------------------------------------------------

namespace {

// The other of the income statement's lines 100 and 200 for one of them; null otherwise.
TFinLocalInpItem *MirrorOf(TFamily *Family, TKvorItem *Parent)
{
    if (!Parent || Parent->GetGroupNo() != 1 || (Parent->GetIdentNo() != 100 && Parent->GetIdentNo() != 200))
        return nullptr;
    return dynamic_cast<TFinLocalInpItem *>(Family->FindItemWord(1, Parent->GetIdentNo() == 100 ? 200 : 100));
}

// A new line of the family for a catalogue line, placed under Parent before
// the first child that comes later in the form.
TFinLocalInpItem *CreateUserLine(TFamily *Family, TFinGlobalInpItem *Catalogue, TFinLocalInpItem *Parent, int Period)
{
    auto *line = dynamic_cast<TFinLocalInpItem *>(Family->CreateNewKvorObject(QStringLiteral("TFinLocalInpItem")));
    KVOR_ASSERT(line, "TFinInputForm.miAddClick");
    // The catalogue line is attached first, because the order read two lines further down comes
    // from the line's data for the period.
    line->SetMaster(Catalogue);
    line->SetParent(Parent);
    const qint32 order = line->XGetOrder(Period);
    const int from = Parent->IndexOf(line);
    for (int k = 0; k < Parent->GetChildrenCount(); ++k) {
        auto *child = dynamic_cast<TFinLocalInpItem *>(Parent->GetChildren(k));
        // If the new line of order 20 stands at index 2 behind children of orders 10 and 30, it is
        // moved to index 1, before the 30. Without a later child it stays where it is.
        if (child && child != line && child->XGetOrder(Period) > order) {
            Parent->Move(from, k);
            break;
        }
    }
    return line;
}

// The child at the same place under the other of the lines 100 and 200.
TKvorItem *MirroredChild(TFamily *Family, TFinLocalInpItem *Line)
{
    auto *parent = dynamic_cast<TFinLocalInpItem *>(Line->GetParent());
    TFinLocalInpItem *mirror = MirrorOf(Family, parent);
    if (!mirror)
        return nullptr;
    int position = -1;
    for (int k = 0; k < parent->GetChildrenCount(); ++k)
        if (parent->GetChildren(k) == Line)
            position = k;
    // The pairing goes by position alone, so it holds only while both lists keep their children in
    // the same order. A shorter list on the other side gives null.
    return position >= 0 && position < mirror->GetChildrenCount() ? mirror->GetChildren(position) : nullptr;
}

} // namespace

void TFinInputForm::miAddClick()
{
    TKvorHostObject *project = Project();
    TFinLocalInpItem *row = RowLine(grItems->Row());
    if (!project || !row || Range() < FCurrentPeriod)
        return;
    // A line is added under the selected row. If that row is itself a user's line, the new one
    // becomes its sibling under the same parent.
    TFinLocalInpItem *parent = row;
    if (row->GetIdentNo() > 20000 || row->XGetFlags(FCurrentPeriod).Contains(ffPermanentUserSt))
        parent = dynamic_cast<TFinLocalInpItem *>(row->GetParent());
    if (!parent)
        return;
    TFinGlobalInpItem *second = nullptr;
    TFinGlobalInpItem *added = TAddUserStDlg::ExecuteAddUserSt(parent, FCurrentPeriod, second);
    if (!added)
        return;
    // A name that already exists under the parent in the latest edition ends the command without a
    // new line. The test comes before anything is created, so the variant stays unchanged.
    const int last = added->EditionCount() - 1;
    for (int k = 0; k < parent->GetChildrenCount(); ++k)
        if (auto *child = dynamic_cast<TFinLocalInpItem *>(parent->GetChildren(k)))
            if (child->InpMaster() && child->InpMaster()->XGetName(last) == added->XGetName(last))
                return;
    TFamily *family = StatementFamily(this, "TFinInputForm.miAddClick");
    if (second) {
        auto *other = dynamic_cast<TFinLocalInpItem *>(
            family->FindItemWord(1, parent->GetGroupNo() == 1 && parent->GetIdentNo() == 100 ? 200 : 100));
        KVOR_ASSERT(other, "TFinInputForm.miAddClick");
        CreateUserLine(family, second, other, FCurrentPeriod);
    }
    TFinLocalInpItem *line = CreateUserLine(family, added, parent, FCurrentPeriod);
    project->SetDirty(true);
    if (ViewLink())
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    // The parent is expanded before the new line is looked up, since a child of a collapsed line
    // has no row to select.
    if (!parent->GetExpandedIn(ViewType()))
        if (TReflector *r = FindItemReflector(parent))
            GridChangeItemState(grItems, grItems->FixedRows() + IndexOfReflector(r));
    if (TReflector *r = FindItemReflector(line))
        grItems->SetRow(grItems->FixedRows() + IndexOfReflector(r));
}

void TFinInputForm::miRenameClick()
{
    TFinLocalInpItem *line = RowLine(grItems->Row());
    TFinGlobalInpItem *catalogue = line ? line->InpMaster() : nullptr;
    if (!catalogue)
        return;
    QString name = line->XGet_Name(FCurrentPeriod);
    TRenameItemForm dialog(this);
    if (!dialog.Execute(name))
        return;
    // The name of every edition since the 2000 forms.
    const TDateTime editions[] = {EncodeDate(2000, 4, 1), EncodeDate(2004, 1, 1), EncodeDate(2007, 1, 1),
                                  EncodeDate(2011, 2, 1), EncodeDate(2012, 1, 1), EncodeDate(2012, 2, 1)};
    // Editions the catalogue line does not have are passed over. The same function serves the
    // mirrored line, so both carry the new name in the same editions.
    auto rename = [&](TFinGlobalInpItem *Target) {
        for (TDateTime date : editions)
            if (const int e = Target->EditionOf(date); e >= 0)
                Target->XSetName(e, name);
    };
    rename(catalogue);
    TFamily *family = StatementFamily(this, "TFinInputForm.miRenameClick");
    if (auto *mirrored = dynamic_cast<TFinLocalInpItem *>(MirroredChild(family, line)))
        if (mirrored->InpMaster())
            rename(mirrored->InpMaster());
    if (ViewLink())
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

void TFinInputForm::miDelClick()
{
    TFinLocalInpItem *line = RowLine(grItems->Row());
    TKvorHostObject *project = Project();
    if (!line || !project)
        return;
    if (ConfirmYesNo(Format(QStringLiteral("Удалить статью \"%s\" ?"), {line->XGet_Name(FCurrentPeriod)})) != mrYes)
        return;
    // The list below is complete before the loop starts, so the mirrored child is found while both
    // lines are still in place. Its position could not be found once the line itself had been
    // removed.
    TFamily *family = StatementFamily(this, "TFinInputForm.miDelClick");
    // The family lets go of a line before it is freed.
    for (TKvorItem *freed : {MirroredChild(family, line), static_cast<TKvorItem *>(line)})
        if (freed) {
            family->Remove(freed);
            delete freed;
        }
    project->SetDirty(true);
    RecalcFrom(FCurrentPeriod, GetRecalcStopIndex(FCurrentPeriod));
    if (ViewLink())
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}
