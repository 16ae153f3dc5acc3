/*
 * Runs the common life of a document window and the list that ties the windows of one project
 * together. A TPrimaryForm attaches to its TViewLink in the constructor, is completed by
 * AfterConstruction and FormCreate, and detaches at the latest in its destructor. The order of the
 * link's list has a meaning: the last entry is the current view, and messages are offered from the
 * last entry to the first. Captions, period headings and export data are built from the project,
 * which the window reaches only through its link.
 */
#include "views/PrimaryForms.h"

#include "core/AppConfig.h"
#include "core/ExportInfos.h"
#include "core/HelpContexts.h"
#include "core/KvorHostObjects.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "core/PrivateMessages.h"
#include "views/PostedMessages.h"
#include "views/QivCustomGrid.h"
#include "views/WindowServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The guarded pointer turns null when the area is destroyed; FormCreate then leaves a new window
// outside any area.
QPointer<QMdiArea> &HostAreaRef()
{
    static QPointer<QMdiArea> area;
    return area;
}

// Declared noreturn, so the value-returning operations that call it need no return statement.
[[noreturn]] void AbstractCall()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

// The check handed to DeliverPostedMessage. It has the link compare addresses and does not touch
// the object, which may be gone. A target that is no form, or a form without a link, accepts
// nothing.
bool IsLiveForForm(TCmdTarget *Target, intptr_t LParam)
{
    auto *form = dynamic_cast<TPrimaryForm *>(Target);
    return form && form->ViewLink() && form->ViewLink()->KnowsObject(LParam);
}

} // namespace

void SetViewHostArea(QMdiArea *Area)
{
    HostAreaRef() = Area;
}

QMdiArea *ViewHostArea()
{
    return HostAreaRef();
}

// ---- TViewLink ---------------------------------------------------------------------------

TViewLink::TViewLink() = default;
TViewLink::~TViewLink() = default;

// The last entry is the current view. A sole window that is closing does not count, so the answer
// can be null while the list still holds it.
TPrimaryForm *TViewLink::GetCurrentView() const
{
    if (FViewList.empty())
        return nullptr;
    if (FViewList.size() == 1 && FViewList.front()->StateSet({vsCLOSING}))
        return nullptr;
    return FViewList.back();
}

// Value must be attached already. It moves to the end of the list before it is activated, so code
// that runs on activation already finds it as the current view.
void TViewLink::SetCurrentView(TPrimaryForm *Value)
{
    if (!Value)
        return;
    const auto it = std::find(FViewList.begin(), FViewList.end(), Value);
    KVOR_ASSERT(it != FViewList.end(), "TViewLink.SetCurrentView");
    if (Value == FViewList.back())
        return;
    FViewList.erase(it);
    FViewList.push_back(Value);
    QMdiArea *area = Value->mdiArea();
    // A window that its area already shows as active is left alone, which avoids a second
    // activation. Without an area it is only raised.
    if (!area || area->activeSubWindow() != Value) {
        Value->raise();
        if (area)
            area->setActiveSubWindow(Value);
    }
}

// Keeps list and back pointer in step: a form enters the list once, and its FViewLink is set at
// the same moment. Null and a form already listed give false.
bool TViewLink::Attach(TPrimaryForm *AForm)
{
    if (!AForm)
        return false;
    if (std::find(FViewList.begin(), FViewList.end(), AForm) != FViewList.end())
        return false;
    FViewList.push_back(AForm);
    AForm->FViewLink = this;
    return true;
}

bool TViewLink::Detach(TPrimaryForm *AForm)
{
    if (!AForm)
        return false;
    const auto it = std::find(FViewList.begin(), FViewList.end(), AForm);
    if (it == FViewList.end())
        return false;
    FViewList.erase(it);
    // From here on the form's Project() answers null, and its title no longer follows the project.
    AForm->FViewLink = nullptr;
    return true;
}

// These operations must be supplied by a derived link; reaching one here raises EAbstractError.
TKvorHostObject *TViewLink::DoGetProject() { AbstractCall(); }
int TViewLink::GetActiveFactors(int) { AbstractCall(); }
void TViewLink::SetActiveFactors(int, int) { AbstractCall(); }
bool TViewLink::DoGetColumnarInput() { AbstractCall(); }
bool TViewLink::DoGetUserReportMode() { AbstractCall(); }
void TViewLink::DoSetUserReportMode(bool) { AbstractCall(); }
void TViewLink::RecalcProject(qint16, int, int) { AbstractCall(); }
void TViewLink::UpdateViews() { AbstractCall(); }
void TViewLink::InvalidateView(quint16) { AbstractCall(); }
void TViewLink::DeleteZoomViews(TKvorObject *, quint16) { AbstractCall(); }
void TViewLink::UpdateZoomViews(quint32, TKvorObject *, quint16) { AbstractCall(); }
void TViewLink::NotyfyAttached(TPrimaryForm *) { AbstractCall(); }

// With several windows of one type, the one nearest the front of the list wins, that is the one
// made current longest ago.
TPrimaryForm *TViewLink::GetViewByDescriptor(quint16 Descriptor) const
{
    for (TPrimaryForm *form : FViewList)
        if (form->ViewType() == Descriptor)
            return form;
    return nullptr;
}

void TViewLink::SelectionChanged()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TViewLink.SelectionChanged");
    TKvorHostObject *manager = project->Owner();
    KVOR_ASSERT(manager, "TViewLink.SelectionChanged");
    // Nothing is changed between the two calls; any effect comes from what the owner does when an
    // update ends.
    manager->BeginUpdate();
    manager->EndUpdate();
}

// Compares addresses only, so LParam may name an object that no longer exists. Accepted are the
// project itself and its direct items.
bool TViewLink::KnowsObject(intptr_t LParam)
{
    TKvorHostObject *project = Project();
    if (!project || LParam == 0)
        return false;
    // The project is compared as its TKvorObject base, because the address of a base part can
    // differ from that of the whole object.
    if (LParam == reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(project)))
        return true;
    for (int i = 0; i < project->GetCount(); ++i)
        if (LParam == reinterpret_cast<intptr_t>(project->GetItems(i)))
            return true;
    return false;
}

void TViewLink::DefaultHandler(TMessage &M)
{
    // A window may close (and leave the list) while it handles the message:
    // walk a copy and skip windows that are gone from the list.
    const std::vector<TPrimaryForm *> views = FViewList;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (std::find(FViewList.begin(), FViewList.end(), *it) == FViewList.end())
            continue;
        // The first window that answers with something other than 0 ends the walk, so the current
        // view has the first say.
        if ((*it)->Perform(quint16(M.Msg), quint16(M.WParam), M.LParam) != 0)
            return;
    }
}

// ---- TPrimaryForm ----------------------------------------------------------------------

TPrimaryForm::TPrimaryForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : QMdiSubWindow(nullptr)
{
    KVOR_ASSERT(AViewLink, "TPrimaryForm.Create");
    FViewState = TViewStates();
    FCanBeLandscape = true;
    // The link is set this early so that Project() works for the rest of the construction.
    AViewLink->Attach(this);
    FViewType = AViewType;
    FDesignCaption = DesignCaption;

    // A close that is accepted also deletes the window; pointers to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FClient = new QWidget(content);
    FStatusBar = new QStatusBar(content);
    // The client area takes all spare height; the status bar keeps its own.
    layout->addWidget(FClient, 1);
    layout->addWidget(FStatusBar);
    setWidget(content);
    FStoredCaption = DesignCaption;
    setWindowTitle(DesignCaption);
    // The window's menu closes it with Ctrl+F4 only: Ctrl+W is the main
    // window's export to Word, and one key runs one command.
    if (QMenu *menu = systemMenu())
        for (QAction *a : menu->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
                a->setShortcuts(keys);
        }
}

// To be called once, after the constructors of the derived classes have finished: FormCreate is
// virtual, and a call from this constructor would not reach a derived window's version.
void TPrimaryForm::AfterConstruction()
{
    KVOR_ASSERT(!FCreated, "TPrimaryForm.AfterConstruction");
    FCreated = true;
    FormCreate();
    FIsGraphicView = false;
    FExportMode = emNone;
    TKvorHostObject *project = Project();
    setWindowIcon(QApplication::style()->standardIcon(project && !project->GetIsFact() ? QStyle::SP_FileDialogDetailedView
                                                                                       : QStyle::SP_FileIcon));
    FCanCallMainHelp = true;
    // Connected after FormCreate, so an activation while the window is being put into its area
    // does not call Activate. Afterwards only the change from inactive to active counts, not other
    // state changes of an active window.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates Old, Qt::WindowStates New) {
        if ((New & Qt::WindowActive) && !(Old & Qt::WindowActive))
            Activate();
    });
}

void TPrimaryForm::Activate()
{
    // Called from the event loop: an error here is shown, never let through Qt.
    try {
        if (OnActivate) {
            // The copy keeps the handler alive while it runs, even if it replaces or clears
            // OnActivate.
            const TFormNotifyEvent handler = OnActivate;
            handler(this);
        }
        // Tested after the handler, which may have detached the window. The owner is tested as
        // well because SelectionChanged asserts that there is one.
        if (FViewLink) {
            TKvorHostObject *project = FViewLink->Project();
            if (project && project->Owner())
                FViewLink->SelectionChanged();
        }
    } catch (const Exception &E) {
        ShowError(E.Message());
    }
}

TPrimaryForm::~TPrimaryForm()
{
    // The base window gives up the focus after this window's own parts are
    // gone: its grids no longer call them.
    for (TQivCustomGrid *grid : findChildren<TQivCustomGrid *>())
        grid->OwnerDestroying();
    if (FViewLink)
        FViewLink->Detach(this);
    FViewLink = nullptr;
}

QSize TPrimaryForm::ArrangedSize()
{
    return minimumSizeHint().expandedTo(minimumSize());
}

void TPrimaryForm::FormCreate()
{
    FStoredCaption = FDesignCaption;
    // A kind of window may have no parameters. Landscape then answers false, ColumnsPerPage the
    // default, and their setters do nothing.
    FVWParams = CreateViewParamsForKind(this, FViewType);
    if (FVWParams) {
        LoadVWParamsFromSettings(FVWParams.get());
        SetDefaultViewParams();
    }
    // In user report mode the window stays out of the host area.
    if (!UserReportMode()) {
        if (QMdiArea *area = ViewHostArea())
            area->addSubWindow(this);
    }
    TKvorHostObject *project = Project();
    if (project)
        setProperty("helpContext", GetViewHelpContext(FViewType, 1, project->GetIsFact(), project->GetEntType(),
                                                      project->GetIsUnion()));
}

TKvorHostObject *TPrimaryForm::Project() const
{
    return FViewLink ? FViewLink->Project() : nullptr;
}

// For operations that have no sensible answer without a project: where Project() returns null,
// this throws, and Place names the operation in the message.
TKvorHostObject *TPrimaryForm::RequireProject(const char *Place) const
{
    if (!(FViewLink))
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
    TKvorHostObject *project = FViewLink->Project();
    if (!(project))
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
    return project;
}

int TPrimaryForm::DoGetLookUpStartIndex()
{
    return RequireProject("TPrimaryForm.DoGetLookUpStartIndex")->GetLookUpStartIndex();
}

int TPrimaryForm::DoGetLookUpStopIndex()
{
    return RequireProject("TPrimaryForm.DoGetLookUpStopIndex")->GetLookUpStopIndex();
}

int TPrimaryForm::DoGetLookUpStep()
{
    return RequireProject("TPrimaryForm.DoGetLookUpStep")->GetLookUpStep();
}

int TPrimaryForm::DoGetRange()
{
    return RequireProject("TPrimaryForm.DoGetRange")->GetLookUpRange();
}

TTimeType TPrimaryForm::DoGetLookUpTimeType()
{
    TKvorHostObject *project = RequireProject("TPrimaryForm.DoGetLookUpTimeType");
    const TTimeType t = project->GetLookUpTimeType();
    // ttNONE means that no look-up type is chosen, and the project's own period type applies.
    return t == ttNONE ? project->GetTimeType() : t;
}

TDateTime TPrimaryForm::InternalGetDates(int Idx)
{
    return RequireProject("TPrimaryForm.DoGetDates")->GetDate(Idx);
}

// Answers false while the window is exporting, whatever the link says; GetExportMode then returns
// FExportMode.
bool TPrimaryForm::UserReportMode()
{
    if (!FViewLink || FViewState.Contains(vsEXPORTING))
        return false;
    return FViewLink->UserReportMode();
}

bool TPrimaryForm::Landscape() const
{
    if (!FVWParams)
        return false;
    const TVWParam *p = FVWParams->FindParam(VWParamLandscape());
    return p && p->AsBoolean();
}

void TPrimaryForm::SetLandscape(bool Value)
{
    if (FVWParams)
        FVWParams->ParamByName(VWParamLandscape()).SetAsBoolean(Value);
}

int TPrimaryForm::ColumnsPerPage()
{
    const TVWParam *p = FVWParams ? FVWParams->FindParam(VWParamColumnsPerPage()) : nullptr;
    // A missing, null, zero or negative setting leads to the default, so storing 0 brings the
    // default back.
    const int value = p && !p->IsNull() ? p->AsInteger() : 0;
    return value > 0 ? value : GetDefaultColumnsPerPage();
}

void TPrimaryForm::SetColumnsPerPage(int Value)
{
    if (FVWParams)
        FVWParams->ParamByName(VWParamColumnsPerPage()).SetAsInteger(Value);
}

void TPrimaryForm::UpdateCaption()
{
    setWindowTitle(BuildCaption());
    update();
}

int TPrimaryForm::GetHelpContextID()
{
    TKvorHostObject *project = Project();
    if (!project)
        return 0;
    return GetViewHelpContext(FViewType, 0, project->GetIsFact(), project->GetEntType(), project->GetIsUnion());
}

// Looks at the new state only. Leaving the locked state, or any change without it, clears whatever
// the status bar was showing.
void TPrimaryForm::UpdateLockedStatus(TViewStates, TViewStates NewState)
{
    if (NewState.Contains(vsLOCKED))
        FStatusBar->showMessage(QStringLiteral("   Окно заблокировано на время экспорта"));
    else
        FStatusBar->clearMessage();
}

TExportMode TPrimaryForm::GetExportMode()
{
    return UserReportMode() ? emUserReport : FExportMode;
}

// Changes one flag directly: unlike DoStateChange, it calls neither OnStateChange nor
// UpdateLockedStatus.
void TPrimaryForm::SetViewState(TViewState Value, bool Enable)
{
    if (Enable)
        FViewState.Include(Value);
    else
        FViewState.Exclude(Value);
}

// Drops one character at a time from the end until the rest fits together with the three dots.
// When not even the dots fit, they are returned all the same.
QString TPrimaryForm::ShortenToWidth(const QString &Text, int Width) const
{
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(Text) <= Width)
        return Text;
    QString cut = Text;
    while (!cut.isEmpty()) {
        cut.chop(1);
        const QString candidate = cut + QStringLiteral("...");
        if (metrics.horizontalAdvance(candidate) <= Width)
            return candidate;
    }
    return QStringLiteral("...");
}

QString TPrimaryForm::BuildCaption()
{
    // The stored captions keep the blanks of the forms' texts; a title bar
    // shows single blanks and none at the ends.
    const QString caption = FStoredCaption.simplified();
    TKvorHostObject *project = Project();
    // A maximized window shows its caption without the project name. The title thus depends on the
    // window state, which is why changeEvent, showEvent and resizeEvent rebuild it.
    if (isMaximized() || !FViewLink || !project)
        return caption;
    return caption + QStringLiteral(" [") + ShortenToWidth(project->GetPrjName(), 200) + QStringLiteral("]");
}

void TPrimaryForm::SetDefaultViewParams()
{
    if (!FVWParams)
        return;
    FVWParams->ParamByName(VWParamLandscape()).SetDefAsBoolean(false);
    FVWParams->ParamByName(VWParamColumnsPerPage()).SetDefAsInteger(GetDefaultColumnsPerPage());
}

// The first rule that applies decides: a handler, then range captions, at-date captions and
// cumulative captions, and last the wording for fact or plan. The range rule lets a date through
// to the next ones when it does not lie after the project's start.
QString TPrimaryForm::FormatLookUpDate(TDateTime CurrentDate, bool YearTotal)
{
    TKvorHostObject *project = RequireProject("TPrimaryForm.FormatLookUpDate");
    const TDateTime toTime = project->GetToTime();
    if (OnGetFormattedDate) {
        QString text;
        OnGetFormattedDate(this, LookUpTimeType(), text, std::min(CurrentDate, toTime));
        return text;
    }
    if (GetRangeCaptions() && LookUpStep() > 1) {
        // The periods of one look-up step ending at the column's date, none
        // before the variant's start; the start itself spans nothing and keeps
        // the usual caption.
        const int start = std::max(0, project->IndexOfDate(project->GetFromTime()));
        const int index = project->IndexOfDate(std::min(CurrentDate, toTime));
        if (index > start)
            return GetPeriodRangeCaption(project->GetTimeType(), project->GetIsFact(), InEnglish(),
                                         project->GetDate(std::max(start + 1, index - LookUpStep() + 1)),
                                         project->GetDate(index));
    }
    if (GetAtDateCaptions())
        return GetAtDateCaption(this, LookUpTimeType(), InEnglish(), std::min(CurrentDate, toTime));
    if (GetCumulativeCaptions()) {
        TTimeType timeType = LookUpTimeType();
        TDateTime date = CurrentDate;
        // A step of several periods that reaches past the project's end is named after the
        // project's own last period instead.
        if (LookUpStep() > 1 && CurrentDate > toTime) {
            timeType = project->GetTimeType();
            date = toTime;
        }
        QString caption = GetPeriodCaption(timeType, false, date);
        if (project->GetIsFact())
            caption = QStringLiteral("за ") + caption;
        return AdjustPeriodCaption(timeType, caption, InEnglish());
    }
    // A strategic project uses the wording for fact for dates before its start.
    if (project->GetIsFact() || (project->GetProjectType() == ptStrategic && project->GetFromTime() > CurrentDate))
        return FormatFactLookUpDate(YearTotal, CurrentDate);
    return FormatPlanLookUpDate(YearTotal, CurrentDate);
}

namespace {

// The month of the first period date of a year, by time type (0: none).
int FirstPeriodMonth(TTimeType TimeType)
{
    // A period date is the day after the period: the first quarter ends in March and is dated 1
    // April, the first month is dated 1 February. Other time types give 0, which RangeStart treats
    // as having no first period.
    switch (TimeType) {
    case ttYEAR:
        return 1;
    case ttQUARTER:
        return 4;
    case ttMONTH:
        return 2;
    default:
        return 0;
    }
}

// The month of the day before a period date: the month the period ends in.
int MonthBefore(TDateTime Date)
{
    // For 1 January this gives 12, which is how the callers recognise a total that covers the year
    // to its end.
    int y = 0, m = 0, d = 0;
    DecodeDate(Date - 1, y, m, d);
    return m;
}

// First may lie below Lower, and is -1 when the year's first period is not found; the callers
// raise it to Lower before they ask for its date.
struct TRangeStart {
    int Lower;
    int First;
};

// The lower bound and the first index of a range caption; false when the
// date is not a period date of the variant.
bool RangeStart(TPrimaryForm *Form, TKvorHostObject *Project, bool YearTotal, TDateTime Date, TRangeStart &R)
{
    const int idx = Project->IndexOfDate(Date);
    if (idx < 0)
        return false;
    // With start index 4 and step 3 the bound is 2, so the first column can span a whole step. It
    // never falls below 1, because index 0 is the start of the project and spans no period.
    R.Lower = std::max(1, Form->LookUpStartIndex() - Form->LookUpStep() + 1);
    if (YearTotal) {
        // The day before the date decides the year: 1 January closes the year before it.
        int y = 0, m = 0, d = 0;
        DecodeDate(Date - 1, y, m, d);
        const int month = FirstPeriodMonth(Project->GetTimeType());
        TDateTime first = 0;
        R.First = month > 0 && TryEncodeDate(y, month, 1, first) ? Project->IndexOfDate(first) : -1;
    } else {
        // A step ending at index 7 with step 3 begins at 5 and covers 5, 6 and 7.
        R.First = idx - Form->LookUpStep() + 1;
    }
    return true;
}

} // namespace

QString TPrimaryForm::FormatFactLookUpDate(bool YearTotal, TDateTime Date)
{
    TKvorHostObject *project = RequireProject("TPrimaryForm.FormatFactLookUpDate");
    const TDateTime toTime = project->GetToTime();
    const TTimeType lut = LookUpTimeType();
    if ((LookUpStep() > 1 || YearTotal) &&
        ((!GetIsFinAnalysisView() && !GetSinglePeriodCaptions()) || lut == ttQUARTER || lut == ttMONTH ||
         Date > toTime)) {
        TRangeStart r{};
        // A date that is not one of the project's period dates gets an empty heading.
        if (!RangeStart(this, project, YearTotal, Date, r))
            return QString();
        // A range is written when the column is not a whole step or year: its start was raised to
        // Lower, a year total ends before December, or the date lies past the project's end. With
        // Lower 1 and step 3, index 2 would begin at 0, so the heading runs from 1 to 2. A whole
        // span falls through to the single period caption below.
        TDateTime last = toTime;
        bool useRange = true;
        if (r.First < r.Lower) {
            r.First = r.Lower;
            if (Date < toTime)
                last = Date;
        } else if (YearTotal && MonthBefore(Date) != 12) {
            last = Date;
        } else if (Date <= toTime) {
            useRange = false;
        }
        if (useRange)
            return GetPeriodRangeCaption(project->GetTimeType(), true, InEnglish(), project->GetDate(r.First), last);
    }
    return GetForPeriodCaption(YearTotal ? ttYEAR : lut, InEnglish(), Date);
}

QString TPrimaryForm::FormatPlanLookUpDate(bool YearTotal, TDateTime Date)
{
    TKvorHostObject *project = RequireProject("TPrimaryForm.FormatPlanLookUpDate");
    const TDateTime toTime = project->GetToTime();
    const TTimeType lut = LookUpTimeType();
    if ((LookUpStep() > 1 || YearTotal) && (!GetIsFinAnalysisView() || lut == ttQUARTER || Date > toTime)) {
        TRangeStart r{};
        if (!RangeStart(this, project, YearTotal, Date, r))
            return QString();
        if (Date > toTime || (YearTotal && MonthBefore(Date) != 12)) {
            // Raised before use because a year total can arrive with First = -1, which is no index
            // for GetDate.
            r.First = std::max(r.First, r.Lower);
            return GetPeriodRangeCaption(project->GetTimeType(), false, InEnglish(), project->GetDate(r.First),
                                         std::min(Date, toTime));
        }
        // Here the date lies within the project and only the start is cut off, so the range ends
        // at the date itself. A span that is not cut gets the single period caption.
        if (r.First < r.Lower)
            return GetPeriodRangeCaption(project->GetTimeType(), false, InEnglish(), project->GetDate(r.Lower), Date);
    }
    return GetPeriodCaptionLang(YearTotal ? ttYEAR : lut, InEnglish(), Date);
}

QString TPrimaryForm::XLCaption()
{
    QString caption = FStoredCaption;
    // The handler edits a local copy; the stored caption stays as it is.
    if (OnGetXLCaption)
        OnGetXLCaption(this, caption);
    return caption;
}

// AForm is the window that caused the update and does not update itself. While the project is
// being destroyed nothing is read from it, and the vsSHOULDUPDATE mark stays.
void TPrimaryForm::UpdateView(TPrimaryForm *AForm)
{
    if (AForm == this)
        return;
    TKvorHostObject *project = Project();
    if (project && project->GetDestroying())
        return;
    DoUpdate();
    DoUpdateView();
    FViewState.Exclude(vsSHOULDUPDATE);
}

void TPrimaryForm::DoUpdate()
{
    if (!OnUpdate)
        return;
    // Selections are dropped before the handler runs, since it may replace what they refer to.
    // Without a handler they are kept.
    if (!FViewState.Contains(vsCLOSING))
        DropSelections();
    OnUpdate(this);
}

void TPrimaryForm::UpdateMarkedViews()
{
    if (!FViewLink)
        return;
    const std::vector<TPrimaryForm *> views = FViewLink->ViewList();
    for (TPrimaryForm *form : views)
        if (form->StateSet({vsSHOULDUPDATE}))
            form->Perform(VmUpdateOtherViews, 0, 0);
}

// True when at least one flag of Mask is set; the double difference is the intersection. With
// states {A, B} and Mask {B, C}, the inner difference is {A} and the outer {B}, so the answer is
// true. An empty Mask gives false.
bool TPrimaryForm::StateSet(TViewStates Mask) const
{
    return !(FViewState - (FViewState - Mask)).IsEmpty();
}

// True only when the whole Mask is set: the same example leaves {C} and gives false, while an
// empty Mask gives true.
bool TPrimaryForm::StatesSet(TViewStates Mask) const
{
    return (Mask - FViewState).IsEmpty();
}

void TPrimaryForm::DoStateChange(TViewStates Enter, TViewStates Leave)
{
    const TViewStates old = FViewState;
    // The handler is called only when some requested flag really changes, but it then receives the
    // full requested sets. It runs before FViewState is changed.
    const bool entering = !(Enter - old).IsEmpty();
    const bool leaving = !(old - (old - Leave)).IsEmpty();
    if (OnStateChange && (entering || leaving))
        OnStateChange(this, Enter, Leave);
    // Leave is taken away last, so a flag named in both sets ends up off.
    FViewState = (old + Enter) - Leave;
    UpdateLockedStatus(old, FViewState);
}

void TPrimaryForm::ExportToText()
{
    if (OnTextExport)
        OnTextExport(this);
}

void TPrimaryForm::ExportToTextFile()
{
    QString fileName;
    if (!ChooseTextExportFile(fileName, this))
        return;
    // Override cursors are stacked, so this one has to be taken off on both ways out; the error
    // itself goes on to the caller.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        DoExportToTextFile(fileName);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

bool TPrimaryForm::CanExportToWord()
{
    // Allowed unless a handler says otherwise.
    bool enable = true;
    if (OnCanExportToWord)
        OnCanExportToWord(this, enable);
    return enable;
}

void TPrimaryForm::PostToMainForm(quint16 Msg, bool Enable, intptr_t LParam, quint16 WParam)
{
    // LParam is posted as a plain number, not marked as an object, so delivery does not check it.
    if (Enable)
        PostMessageTo(MainForm(), Msg, WParam, LParam);
}

void TPrimaryForm::FillExportInfo(TExportInfoStruct &Info, IRTFExport *RTFTarget, TCustomExcelExporter *XLTarget)
{
    TKvorHostObject *project = Project();
    // A project is required because most fields below are read from it without a further test.
    KVOR_ASSERT(project, "Не задан проект для экспорта");
    Info.EIRTF = RTFTarget;
    Info.EIXL = XLTarget;
    Info.EICaption = LimitExportText(AliasCaption(), 255);
    Info.EIXLCaption = LimitExportText(XLCaption(), 255);
    Info.EIHideTitle = ExportHideTitle();
    Info.EIProject = project;
    Info.EIUserRepMode = UserReportMode();
    Info.EIEntName = LimitExportText(project->GetEntName(), 255);
    Info.EIPrjName = LimitExportText(project->GetPrjName(), 40);
    Info.EIINN = LimitExportText(project->GetCodeINN(), 12);
    Info.EIOKPO = LimitExportText(project->GetCodeOKPO(), 8);
    Info.EIEntNum = project->GetEntNum();
    Info.EIVarNum = project->GetVarNum();
    // Stored as -1 for true and 0 for false, like EIFinAnalysisView below.
    Info.EIIsFact = project->GetIsFact() ? -1 : 0;
    Info.EIScaleValue = project->GetLookUpScaleValue();
    Info.EICurrencyName = LimitExportText(project->GetLookUpScaledCurrencyName(), 40);
    Info.EITimeType = LookUpTimeType();
    Info.EIRange = Range();
    Info.EIFromTime = project->GetDate(LookUpStartIndex());
    Info.EIToTime = project->GetDate(LookUpStopIndex());
    Info.EILookupStep = LookUpStep();
    Info.EIFinAnalysisView = GetIsFinAnalysisView() ? -1 : 0;
}

bool TPrimaryForm::HandleMessage(TMessage &M)
{
    switch (M.Msg) {
    case VmUpdateCaption:
    case VmRefreshCaption:
        UpdateCaption();
        return true;
    case VmUpdateOtherViews:
        UpdateView(FormFromParam(M.LParam));
        return true;
    case VmGetColumnsPerPage:
        // Only WParam 0 asks for the number of columns; any other value is answered with 0.
        M.Result = M.WParam == 0 ? ColumnsPerPage() : 0;
        return true;
    case VmHideExportTitle:
        FExportHideTitle = M.WParam != 0;
        return true;
    case VmShowTitleInTOC:
        FShowTitleInTOC = M.WParam != 0;
        return true;
    default:
        return TCmdTarget::HandleMessage(M);
    }
}

bool TPrimaryForm::event(QEvent *Event)
{
    // Posted messages are taken out here, before Qt's own handling sees the event.
    if (DeliverPostedMessage(Event, this, &IsLiveForForm))
        return true;
    return QMdiSubWindow::event(Event);
}

void TPrimaryForm::changeEvent(QEvent *Event)
{
    QMdiSubWindow::changeEvent(Event);
    // The link is tested because such events can also reach a window that has already been
    // detached.
    if (Event->type() == QEvent::WindowStateChange && FViewLink)
        setWindowTitle(BuildCaption());
}

void TPrimaryForm::closeEvent(QCloseEvent *Event)
{
    // A locked window refuses at once, without storing typed cells or calling OnClose.
    bool canClose = !FViewState.Contains(vsLOCKED);
    // A figure still in a cell's editor is stored while the window is whole,
    // before anything asks about the variant (unless the variant itself is
    // going, with its windows).
    if (canClose && !FViewState.Contains(vsCLOSING)) {
        try {
            CommitTypedCells(this);
        } catch (const Exception &E) {
            ShowError(E.Message());
        }
    }
    // The handler detaches the window and so clears itself: call a copy.
    if (canClose && OnClose) {
        const TFormCloseEvent handler = OnClose;
        try {
            handler(this, canClose);
        } catch (const Exception &E) {
            // Raised from the event loop: shown, and the window stays open.
            ShowError(E.Message());
            canClose = false;
        }
    }
    // Ignoring the event keeps the window alive; an accepted close goes on to its deletion.
    if (!canClose) {
        Event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(Event);
}

void TPrimaryForm::FormKeyDown(QKeyEvent *Event)
{
    // Key events arrive accepted, so the mark is cleared first and set again only for a key
    // handled here. Every other key, plain F1 included, goes on to the base window.
    Event->ignore();
    if (Event->key() != Qt::Key_F1)
        return;
    // Ctrl must be the only one of the three modifiers: Ctrl+Shift+F1 counts as plain F1 and
    // allows the main help.
    if ((Event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier) {
        ShowHelpContext(Context());
        FCanCallMainHelp = false;
        Event->accept();
        return;
    }
    FCanCallMainHelp = true;
}

void TPrimaryForm::keyPressEvent(QKeyEvent *Event)
{
    // Reached from the event loop: an error is shown, never let through Qt.
    try {
        FormKeyDown(Event);
    } catch (const Exception &E) {
        ShowError(E.Message());
        // A key whose handling failed counts as used, so it is not passed on to the base window.
        Event->accept();
    }
    if (Event->isAccepted())
        return;
    QMdiSubWindow::keyPressEvent(Event);
}

void TPrimaryForm::showEvent(QShowEvent *Event)
{
    QMdiSubWindow::showEvent(Event);
    // An event that comes before the constructor has made the client area, or after the window was
    // detached, leaves the title alone.
    if (FViewLink && FClient)
        setWindowTitle(BuildCaption());
}

void TPrimaryForm::resizeEvent(QResizeEvent *Event)
{
    QMdiSubWindow::resizeEvent(Event);
    if (FViewLink && FClient)
        setWindowTitle(BuildCaption());
}
