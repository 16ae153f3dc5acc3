#pragma once
// Data windows and the view link. Every window that shows data of a variant
// is a `TPrimaryForm`: an MDI child that knows its view kind, is attached to
// exactly one `TViewLink` and reaches the variant only through it. The link
// keeps the ordered list of its windows (the last one is the current window)
// and passes every private message it does not handle to them, last attached
// first, until one answers non-zero.
//
// Windows and model objects share `TCmdTarget` as their base, so a message is
// performed on either the same way. A window put into LParam is always a
// `TPrimaryForm *` (FormParam), a model object a `TKvorObject *`: windows
// have more than one base, and the two pointers of one window differ.
//
// Creating a window takes two steps, because a C++ constructor cannot reach
// the overrides of the classes derived from it:
//   1. The constructors build what the window is made of: its widgets,
//      actions, menus, grid options and event bindings. They call no virtual
//      operation that a subclass may override.
//   2. AfterConstruction, run once on the complete object, creates the form:
//      it runs FormCreate, where each class (calling its base's first) does
//      its part of the form's creation with every override in place, and
//      then, each class again after its base, the steps that follow the
//      form's creation (the first layout of the grids, the first rows).
// Whoever constructs a window runs step 2 at once, through MakeView or the
// view registry (ViewRegistry.h); a window whose creation step raises is
// freed there and never shown half-built. A subclass overrides FormCreate
// for what it prepares and AfterConstruction for what needs every class's
// preparation done; it never calls a virtual operation from its constructor.

#include "core/CmdTargets.h"
#include "core/Exceptions.h"
#include "core/FlagSets.h"
#include "core/KvorItems.h"
#include "core/ViewParams.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMdiArea;
class IRTFExport;
class TCustomExcelExporter;
struct TExportInfoStruct;
class QStatusBar;
class TPrimaryForm;

// The class library's error for an operation a class must supply but does not.
KVOR_DECLARE_EXCEPTION(EAbstractError, Exception)

enum TViewState : quint8 {
    vsCLOSING,
    vsSHOULDUPDATE,
    vsRELINKING,
    vsEXPORTING,
    vsDEADVIEW,
    vsSHOULDNOTNOTIFY,
    vsREADONLY,
    vsRECOMMENDED,
    vsLOCKED,
};
using TViewStates = TFlagSet<TViewState, 16, 2>;

enum TExportMode : quint8 { emNone, emWord, emExcel, emUserReport };

using TFormNotifyEvent = std::function<void(TPrimaryForm *Sender)>;
using TViewChangeStateEvent = std::function<void(TPrimaryForm *Sender, TViewStates Enter, TViewStates Leave)>;
using TFormBoolEvent = std::function<void(TPrimaryForm *Sender, bool &Enable)>;
using TGetStrEvent = std::function<void(TPrimaryForm *Sender, QString &Value)>;
using TGetFormattedDate = std::function<void(TPrimaryForm *Sender, TTimeType TimeType, QString &Text, TDateTime Date)>;
// The close handler a view manager installs: Action true lets the window close.
using TFormCloseEvent = std::function<void(TPrimaryForm *Sender, bool &Action)>;

inline intptr_t FormParam(TPrimaryForm *Form)
{
    return reinterpret_cast<intptr_t>(Form);
}
inline TPrimaryForm *FormFromParam(intptr_t LParam)
{
    return reinterpret_cast<TPrimaryForm *>(LParam);
}

// The MDI area that data windows open in; the main window sets it (tests set
// one of their own). Without one, windows stay top-level.
void SetViewHostArea(QMdiArea *Area);
QMdiArea *ViewHostArea();

class TViewLink : public TCmdTarget
{
public:
    TViewLink();
    ~TViewLink() override;
    const char *ClassName() const override { return "TViewLink"; }

    // The graphic reflector list while a chart window is being created.
    void *Reserved = nullptr;

    int Count() const { return int(FViewList.size()); }
    const std::vector<TPrimaryForm *> &ViewList() const { return FViewList; }
    TPrimaryForm *GetCurrentView() const;
    void SetCurrentView(TPrimaryForm *Value);
    TKvorHostObject *Project() { return DoGetProject(); }
    bool ColumnarInput() { return DoGetColumnarInput(); }
    bool UserReportMode() { return DoGetUserReportMode(); }
    void SetUserReportMode(bool Value) { DoSetUserReportMode(Value); }
    int InternalGetActiveFactors(int FamilyNo) { return GetActiveFactors(FamilyNo); }
    void InternalSetActiveFactors(int FamilyNo, int Value) { SetActiveFactors(FamilyNo, Value); }

    virtual bool Attach(TPrimaryForm *AForm);
    virtual bool Detach(TPrimaryForm *AForm);

    // Operations the view manager implements; a bare link raises EAbstractError.
    virtual TKvorHostObject *DoGetProject();
    virtual int GetActiveFactors(int FamilyNo);
    virtual void SetActiveFactors(int FamilyNo, int Value);
    virtual bool DoGetColumnarInput();
    virtual bool DoGetUserReportMode();
    virtual void DoSetUserReportMode(bool Value);
    virtual void RecalcProject(qint16 AFamilyNo, int AStart, int AStop);
    virtual void UpdateViews();
    virtual void InvalidateView(quint16 AViewType);
    virtual void DeleteZoomViews(TKvorObject *AItem, quint16 Descriptor);
    virtual void UpdateZoomViews(quint32 Msg, TKvorObject *AItem, quint16 Descriptor);
    virtual void NotyfyAttached(TPrimaryForm *AForm);

    TPrimaryForm *GetViewByDescriptor(quint16 Descriptor) const;
    // A batch on the variant's owner, whose change event refreshes the main window.
    void SelectionChanged();
    // True when LParam still names the variant or one of its families; checks
    // the object of a posted message before a window uses it.
    bool KnowsObject(intptr_t LParam);

    // To the windows, last attached first, until one answers non-zero.
    void DefaultHandler(TMessage &M) override;

protected:
    std::vector<TPrimaryForm *> FViewList;
};

class TPrimaryForm : public QMdiSubWindow, public TCmdTarget, public TReflectorWindow
{
    Q_OBJECT

public:
    // Attaches to the link before anything else, so that the window reaches
    // its variant while it builds itself. AViewLink must be given.
    TPrimaryForm(TViewLink *AViewLink, quint16 AViewType,
                 const QString &DesignCaption = QStringLiteral("Базовое окно просмотра"));
    ~TPrimaryForm() override;
    const char *ClassName() const override { return "TPrimaryForm"; }

    // The second step of creation (see above); runs once, right after the
    // constructor. Overrides call their base's first.
    virtual void AfterConstruction();

    // ---- properties ----
    quint16 ViewType() const { return FViewType; }
    TViewLink *ViewLink() const { return FViewLink; }
    TKvorHostObject *Project() const;
    bool IsGraphicView() const { return FIsGraphicView; }
    void SetIsGraphicView(bool Value) { FIsGraphicView = Value; }
    TViewStates ViewState() const { return FViewState; }
    bool Expandable() const { return FExpandable; }
    void SetExpandable(bool Value) { FExpandable = Value; }
    const QString &StoredCaption() const { return FStoredCaption; }
    void SetStoredCaption(const QString &Value) { FStoredCaption = Value; }
    bool CanBeLandscape() const { return FCanBeLandscape; }
    void SetCanBeLandscape(bool Value) { FCanBeLandscape = Value; }
    TVWParams *VWParams() const { return FVWParams.get(); }
    qint16 FamilyNo() const { return FFamilyNo; }
    void SetFamilyNo(qint16 Value) { FFamilyNo = Value; }
    bool ExportHideTitle() const { return FExportHideTitle; }
    void SetExportHideTitle(bool Value) { FExportHideTitle = Value; }
    bool ShowTitleInTOC() const { return FShowTitleInTOC; }
    void SetShowTitleInTOC(bool Value) { FShowTitleInTOC = Value; }
    bool CanCallMainHelp() const { return FCanCallMainHelp; }
    QStatusBar *StatusBar() const { return FStatusBar; }
    // The area descendants put their controls in.
    QWidget *ClientArea() const { return FClient; }

    // The window's look-up window: the variant's unless a window kind answers its own.
    int LookUpStartIndex() { return DoGetLookUpStartIndex(); }
    int LookUpStopIndex() { return DoGetLookUpStopIndex(); }
    int LookUpStep() { return DoGetLookUpStep(); }
    int Range() { return DoGetRange(); }
    TTimeType LookUpTimeType() { return DoGetLookUpTimeType(); }
    TDateTime InternalGetDates(int Idx);
    int LevelMargins() { return DoGetLevelMargins(); }
    int GridMargins() { return DoGetGridMargins(); }
    int Context() { return GetHelpContextID(); }
    QString AliasCaption() { return GetAliasCaption(); }
    bool InEnglish() { return GetInEnglish(); }
    bool IsInputForm() { return GetIsInputForm(); }
    TExportMode ExportMode() { return GetExportMode(); }
    int ActivePageNo() { return GetActivePageNo(); }
    bool UserReportMode();
    bool Landscape() const;
    void SetLandscape(bool Value);
    int ColumnsPerPage();
    void SetColumnsPerPage(int Value);

    TFormNotifyEvent OnUpdate;
    TFormNotifyEvent OnTextExport;
    TGetFormattedDate OnGetFormattedDate;
    TFormBoolEvent OnCanExportToWord;
    TViewChangeStateEvent OnStateChange;
    TGetStrEvent OnGetXLCaption;
    // Installed by the view manager while the window is attached to it.
    TFormNotifyEvent OnActivate;
    TFormCloseEvent OnClose;

    // ---- operations introduced, in the class's own order ----
    virtual int GetDefaultColumnsPerPage() { return Landscape() ? 9 : 5; }
    virtual void UpdateCaption();
    virtual int GetHelpContextID();
    virtual bool GetIsInputForm() { return false; }
    virtual QString GetAliasCaption() { return FStoredCaption.trimmed(); }
    virtual bool GetInEnglish() { return false; }
    virtual int GetActivePageNo() { return 0; }
    virtual void SetActivePageNo(int) {}
    virtual bool GetIsFinAnalysisView() { return false; }
    virtual bool GetCumulativeCaptions() { return false; }
    virtual bool GetAtDateCaptions() { return false; }
    // True: with a look-up step of several periods a column is captioned with
    // the range of periods it spans, before any other caption style applies.
    virtual bool GetRangeCaptions() { return false; }
    virtual bool GetSinglePeriodCaptions() { return false; }
    // The size the window opens at, new or reopened with its variant, whatever
    // its rows; invalid: the size the window area gives it.
    virtual QSize OpeningSize() { return QSize(); }
    // How many pixels the shown window lacks to show its name column and the
    // columns of one period whole; 0 when nothing is missing.
    virtual int MissingOpeningWidth() { return 0; }
    // The least size at which the window, arranged with the others, still
    // shows what it is for (a grid window: its header and two data columns).
    virtual QSize ArrangedSize();
    virtual void UpdateLockedStatus(TViewStates OldState, TViewStates NewState);
    virtual TExportMode GetExportMode();
    virtual void SetExportMode(TExportMode Value) { FExportMode = Value; }
    // Sets or clears one member.
    virtual void SetViewState(TViewState Value, bool Enable);
    virtual bool CanShowGraphics() { return false; }
    virtual void DoGraphicsList() {}
    virtual void DropSelections() {}
    virtual bool CanExportToExcel() { return CanExportToWord(); }
    virtual void DoPrePrint(bool &Run) { Run = true; }
    // Dynamic operations.
    virtual void DoExportToTextFile(const QString &) {}
    virtual void DoUpdateView() {}
    virtual int DoGetLevelMargins() { return 0; }
    virtual int DoGetGridMargins() { return 0; }
    virtual QString BuildCaption();
    virtual void SetDefaultViewParams();
    virtual QString FormatLookUpDate(TDateTime CurrentDate, bool YearTotal);
    virtual QString FormatFactLookUpDate(bool YearTotal, TDateTime Date);
    virtual QString FormatPlanLookUpDate(bool YearTotal, TDateTime Date);
    virtual QString XLCaption();
    virtual int DoGetLookUpStartIndex();
    virtual int DoGetLookUpStopIndex();
    virtual int DoGetLookUpStep();
    virtual int DoGetRange();
    virtual TTimeType DoGetLookUpTimeType();

    // ---- further operations ----
    // Refreshes unless AForm is this window or the variant is being destroyed.
    void UpdateView(TPrimaryForm *AForm);
    // Sends $B0DF to every window of the link marked vsSHOULDUPDATE.
    void UpdateMarkedViews();
    bool StateSet(TViewStates Mask) const;
    bool StatesSet(TViewStates Mask) const;
    void DoStateChange(TViewStates Enter, TViewStates Leave);
    bool CanExportToText() const { return bool(OnTextExport); }
    void ExportToText();
    // The handler text-exporting windows install as OnTextExport.
    void ExportToTextFile();
    bool CanExportToWord();
    // Fills the export record from the window and its variant (asserts the
    // variant).
    void FillExportInfo(TExportInfoStruct &Info, IRTFExport *RTFTarget, TCustomExcelExporter *XLTarget);
    void PostToMainForm(quint16 Msg, bool Enable, intptr_t LParam, quint16 WParam);
    // The window became the active MDI child: the view manager's handler, then
    // the main window's refresh.
    void Activate();
    // The caption shortened to Width pixels with "..." in the window's font.
    QString ShortenToWidth(const QString &Text, int Width) const;

    // ---- the item side of a reflector's window ----
    int GetViewType() override { return FViewType; }
    bool GetIsGraphicView() override { return FIsGraphicView; }
    intptr_t PerformMessage(quint16 Msg, quint16 WParam, intptr_t LParam) override
    {
        return Perform(Msg, WParam, LParam);
    }

protected:
    // The form's creation handler (step 2 above): the view parameters and
    // their defaults, the MDI frame, the help context. Overrides call their
    // base's first.
    virtual void FormCreate();
    // The form's key handler: every key typed in the window reaches it (the
    // controls pass on what they do not use). Ctrl+F1 opens the window's
    // help; a handler that uses a key accepts the event.
    virtual void FormKeyDown(QKeyEvent *Event);
    bool HandleMessage(TMessage &M) override;
    bool event(QEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    // A window shown names its variant in its title at once, whatever the
    // events its first showing brings.
    void showEvent(QShowEvent *Event) override;

private:
    friend class TViewLink;
    void DoUpdate();
    TKvorHostObject *RequireProject(const char *Place) const;

    quint16 FViewType = 0;
    TViewLink *FViewLink = nullptr;
    TViewStates FViewState;
    bool FExpandable = false;
    bool FCanCallMainHelp = true;
    QString FStoredCaption;
    bool FCanBeLandscape = true;
    std::unique_ptr<TVWParams> FVWParams;
    TExportMode FExportMode = emNone;
    bool FExportHideTitle = false;
    bool FShowTitleInTOC = false;
    bool FIsGraphicView = false;
    qint16 FFamilyNo = -1;
    QWidget *FClient = nullptr;
    QStatusBar *FStatusBar = nullptr;
    QString FDesignCaption;
    bool FCreated = false;
};
