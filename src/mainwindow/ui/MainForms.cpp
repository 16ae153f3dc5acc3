/*
 * Builds the main window and keeps it in step with the current variant. The constructor makes the
 * window area, menus, toolbars and status bar from the commands of the two action modules and then
 * registers the window. FormCreate has to follow: it loads the stored settings and hooks the
 * window to the project manager, the precision settings and the event dispatcher. After that a
 * change in the manager refreshes menus, caption and panels, while the idle handler runs the
 * update rules of the commands. closeEvent asks the manager, cuts the hooks and stores the place
 * of the precision toolbar; the destructor clears what is still registered.
 */
#include "mainwindow/ui/MainForms.h"

#include "core/AppConfig.h"
#include "core/DataPrecisions.h"
#include "core/Editions.h"
#include "core/Exceptions.h"
#include "core/PrivateMessages.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "mainwindow/ui/MainActions.h"
#include "views/PostedMessages.h"
#include "views/PrimaryForms.h"
#include "views/QivCustomGrid.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Returns a reference to the one static pointer, so the constructor and destructor can assign
// through it. The pointer is null before the window registers itself and after it is destroyed.
TMainPlanForm *&TheMainForm()
{
    static TMainPlanForm *form = nullptr;
    return form;
}

// One labelled edit of the precision toolbar and the kind of data it sets. Row i describes
// FPrecisionEdits[i], so the table needs a row for each element of that array and both must keep
// the same order. A null Hint means no tool tip.
struct TPrecisionEditDef {
    const char16_t *Label;
    TTypeEcoData Kind;
    const char16_t *Hint;
};

// The order of the precision toolbar.
constexpr TPrecisionEditDef kPrecisionEdits[] = {
    {u"Стоимость:", dtCost, nullptr},     {u"Количество: ", dtNat, nullptr}, {u"Цена:", dtPrice, nullptr},
    {u"Персонал:", dtStaff, nullptr},     {u"Коэффициенты:", dtIndex, nullptr},
    {u"Проценты:", dtPercent, nullptr},   {u"Дни:", dtDays, nullptr},
    {u"Баллы:", dtMarks, u"Балльная оценка"},
};

// Settings.ini keys of the precision toolbar's place.
const QString kEnabledKey = QStringLiteral("ENABLED");
// Holds the docking code: 0 floating, 1 top, 2 left, 3 right, 4 bottom. PrecisionBarDocking makes
// the code and DockPrecisionBar applies it, so the two must agree.
const QString kDocToKey = QStringLiteral("DOC_TO");
// LEFT and TOP describe the floating place and are written for a docked bar too, so that the place
// survives a session in which the bar was docked.
const QString kLeftKey = QStringLiteral("LEFT");
const QString kTopKey = QStringLiteral("TOP");
// Used when the key is absent and also when the stored number is 0.
constexpr int kDefaultLeft = 80;
constexpr int kDefaultTop = 100;

TProject *CurrentProject()
{
    return TActionModule::GetCurrentProject();
}

// A standard picture of the style made when it is first painted, at the size
// it is painted in: the style's standard icon holds every size of the picture
// (up to 128 pixels), each decoded when the icon is made, while the toolbar
// and the menus show one of up to 24 pixels. The small picture (16 pixels)
// alone is made for them; a larger size (a screen with a higher pixel ratio)
// takes the whole icon.
class TStandardIconEngine final : public QIconEngine
{
public:
    // Stores just the picture's number. The style is not asked for anything until one of the
    // methods below needs an icon, which keeps the start of the program cheap.
    explicit TStandardIconEngine(QStyle::StandardPixmap Pixmap) : FPixmap(Pixmap) {}

    void paint(QPainter *Painter, const QRect &Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        // Rect is in logical units, while the choice of picture goes by real pixels. A 16 pixel
        // rectangle at ratio 1.5 asks for 24 and still gets the small picture; at ratio 2 it asks
        // for 32 and gets the whole icon.
        const qreal ratio = Painter->device() ? Painter->device()->devicePixelRatio() : 1.0;
        IconFor(Rect.size() * ratio).paint(Painter, Rect, Qt::AlignCenter, Mode, State);
    }
    QPixmap pixmap(const QSize &Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return IconFor(Size).pixmap(Size, Mode, State);
    }
    // Answered by the same icon that paint and pixmap would choose, so the size reported fits what
    // is drawn. An icon is not scaled up: a request for 24 pixels served by the small picture
    // gives at most 16.
    QSize actualSize(const QSize &Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return IconFor(Size).actualSize(Size, Mode, State);
    }
    // The list of sizes can't be told from the small picture, so this call makes the whole icon
    // with all its sizes.
    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override
    {
        return WholeIcon().availableSizes(Mode, State);
    }
    // The copy takes along the icons already made, so they need not be made again. The caller owns
    // it.
    QIconEngine *clone() const override { return new TStandardIconEngine(*this); }

private:
    // The sizes the small picture serves, and its own greatest size.
    static constexpr int kServed = 24;
    // In pixels of the picture itself. A style whose standard picture is greater on either side is
    // served by the whole icon instead.
    static constexpr int kSmall = 16;

    // Chooses the icon for a size in real pixels and makes it on first use. The reference points
    // to a member, so it is valid as long as this engine lives.
    const QIcon &IconFor(const QSize &Size)
    {
        // One side over the limit is enough: 24 x 24 still takes the small picture, 25 x 16 takes
        // the whole icon.
        if (Size.width() > kServed || Size.height() > kServed)
            return WholeIcon();
        if (FSmall.isNull()) {
            // The style may have no such picture or may answer with a larger one. FSmall then
            // stays null and the whole icon serves this size as well.
            const QPixmap small = QApplication::style()->standardPixmap(FPixmap);
            if (small.isNull() || small.width() > kSmall || small.height() > kSmall)
                return WholeIcon();
            FSmall = QIcon(small);
        }
        return FSmall;
    }
    const QIcon &WholeIcon()
    {
        // Shared by every path that needs more than the small picture, so the costly decoding is
        // done once for an icon the style has.
        if (FWhole.isNull())
            FWhole = QApplication::style()->standardIcon(FPixmap);
        return FWhole;
    }

    // The two icons below are caches for this picture, null until needed. They come from the style
    // in force at first use and are not renewed if the application's style changes later.
    QStyle::StandardPixmap FPixmap;
    QIcon FSmall;
    QIcon FWhole;
};

QIcon StandardIcon(QStyle::StandardPixmap Pixmap)
{
    // QIcon takes ownership of the engine and deletes it with the last icon that shares it.
    return QIcon(new TStandardIconEngine(Pixmap));
}

// The test handed to DeliverPostedMessage in event(). A posted message may carry the address of a
// project closed in the meantime, so the address is looked up in the manager's list and not
// dereferenced here. Without a manager no project counts as live.
bool IsLiveProject(TCmdTarget *, intptr_t LParam)
{
    TProjectManager *manager = GetProjectManager();
    return manager && manager->IndexOfProject(reinterpret_cast<const TKvorObject *>(LParam)) >= 0;
}

} // namespace

TMainPlanForm *MainPlanForm()
{
    return TheMainForm();
}

// ---- creation ---------------------------------------------------------------------------------

TMainPlanForm::TMainPlanForm(TMainDataModule *MainActions, TdmPlanActions *PlanActions, QWidget *Parent)
    : QMainWindow(Parent), FMain(MainActions), FPlan(PlanActions), FTarget(this)
{
    // Both modules are used without a null test from here on, starting with CreateMenus.
    KVOR_ASSERT(FMain && FPlan, "TMainPlanForm.Create");
    setObjectName(QStringLiteral("MainPlanForm"));
    // Closing hides the window but leaves the object alive; whoever made it has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    FArea = new QMdiArea(this);
    FArea->setObjectName(QStringLiteral("ClientArea"));
    FArea->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(FArea);
    // A hint belongs to the window it was read in: when another window becomes
    // the active one, panel 0 shows that window's own hint, or nothing.
    connect(FArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *Window) {
        // The frame losing the focus to a dialog is no change of window.
        if (Window == FHintWindow || (!Window && !FArea->subWindowList().isEmpty()))
            return;
        // Remembered so that a repeated activation of the same window leaves the text in panel 0
        // alone. A null window gets this far when the last data window is gone, and the panel is
        // then emptied.
        FHintWindow = Window;
        // The signal is connected before CreateStatusBar has made the panels.
        if (!FPanels[0])
            return;
        const QString hint = Window && Window->widget() ? Window->widget()->statusTip() : QString();
        FPanels[0]->setText(hint);
        FPanels[0]->setToolTip(hint);
    });
    // All three must be done before the window is registered below: the handlers of messages and
    // hints write to the panels, the recent menus and the open button without testing them for
    // null.
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    resize(1024, 720);
    // From now on this is where data windows open and messages arrive.
    TheMainForm() = this;
    SetMainForm(this);
    SetViewHostArea(FArea);
}

// Takes back every hook that holds this window's address. The manager and the precision settings
// can outlive the window, and a callback left in them would run on a destroyed object.
TMainPlanForm::~TMainPlanForm()
{
    if (TProjectManager *manager = GetProjectManager()) {
        manager->SetOnChange(nullptr);
        manager->SetOnMessageEvent(nullptr);
    }
    DataPrecision().OnSendToMainWindow = nullptr;
    // The registrations are cleared only if they still name this window, so one made later by
    // another window stays in force. FArea can still be compared, as child widgets are deleted
    // after this body, by the base class.
    if (TheMainForm() == this)
        TheMainForm() = nullptr;
    if (MainForm() == this)
        SetMainForm(nullptr);
    if (ViewHostArea() == FArea)
        SetViewHostArea(nullptr);
}

// Second half of the start, to be run once after construction; a second run would connect the idle
// update twice. The steps depend on their order: the manager is initialised before its stored
// information is loaded, the precision is loaded before the edits show it, and the change hook is
// set last, so loading does not refresh the window again and again.
void TMainPlanForm::FormCreate()
{
    const std::function<void()> steps[] = {
        // The window's caption while no variant is open: the title up to its first comma.
        [this] {
            setWindowIcon(QApplication::windowIcon());
            TProjectManager::SetMainCaption(ApplicationCaption());
            setWindowTitle(ApplicationCaption());
        },
        [this] {
            TProjectManager *manager = GetProjectManager();
            KVOR_ASSERT(manager, "TMainKvorForm.FormCreate");
            manager->Init(nullptr);
            manager->SetOnMessageEvent(
                [this](TKvorObject *, const QString &Text, TMsgDlgType) { ShowManagerMessage(Text); });
        },
        [] { LoadPrjManagerInfo(GetProjectManager()); },
        [this] {
            // Loading comes before the hook is set, so the values read at the start are not
            // reported to this window as changes.
            DataPrecision().LoadFromRegistry();
            DataPrecision().OnSendToMainWindow = [this](quint16 Msg, quint16 WParam, qintptr LParam) {
                FTarget.Perform(Msg, WParam, LParam);
            };
        },
        [this] { LoadPrecisionBarPlace(); },
        [this] { PrecisionToControls(); },
        // The idle update runs whenever the program is about to wait for input.
        [this] {
            if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
                // Kept so that closeEvent can cut this connection before the variants are closed.
                FDispatcher = dispatcher;
                connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TMainPlanForm::AppIdle);
            }
        },
        [this] {
            TProjectManager *manager = GetProjectManager();
            KVOR_ASSERT(manager, "TMainForm.FormCreate");
            manager->SetOnChange([this](TStreamable *) { ProjectManagerChanged(); });
            // The first filling is done by hand; later ones follow from VmRecentListChanged.
            FillRecentMenu(manager->RecentList());
        },
    };
    // Each step is guarded on its own: one that fails shows its error and the following steps
    // still run.
    for (const std::function<void()> &step : steps)
        RunGuarded(step);
}

// Makes one menu of the menu bar; the order of the calls is the order on the bar. Menu() finds the
// menu by Name, so names must be unique.
QMenu *TMainPlanForm::AddMenu(const QString &Name, const QString &Caption)
{
    QMenu *menu = menuBar()->addMenu(Caption);
    menu->setObjectName(Name);
    menu->menuAction()->setObjectName(Name);
    // The commands of a menu are brought in line before it drops down.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { RunUpdates(menu->actions()); });
    FMenus << menu;
    return menu;
}

// Puts commands of one module into a menu, "-" standing for a separator. The menu shows the
// module's own QAction and not a copy, so a command that is also on the toolbar changes its state
// in both places with one update.
void TMainPlanForm::AddCommands(QMenu *Menu, TActionModule *Module, std::initializer_list<const char *> Names)
{
    for (const char *name : Names) {
        if (qstrcmp(name, "-") == 0) {
            Menu->addSeparator();
            continue;
        }
        QAction *action = Module->Action(QLatin1StringView(name));
        // Catches a name that is not a row of this module while the menus are being built.
        KVOR_ASSERT(action, "TMainPlanForm: menu command");
        Menu->addAction(action);
    }
}

// Builds every menu once, including those hidden at the end. Which of the others are seen depends
// on the variant and is decided by UpdateMenus.
void TMainPlanForm::CreateMenus()
{
    TActionModule *M = FMain;
    TActionModule *P = FPlan;

    QMenu *variant = AddMenu(QStringLiteral("mmiVariant"), QStringLiteral("&Вариант"));
    AddCommands(variant, M, {"actEntMgr", "-", "actNew", "actOpen", "actLoadFromFile"});
    // Made directly and not through AddMenu, so Menu() does not find it and no update rules run
    // when it opens.
    FRecentEntries = variant->addMenu(QStringLiteral("Последние открытые"));
    FRecentEntries->setObjectName(QStringLiteral("mmiRecent"));
    // The recent list stays empty in this program.
    FRecentEntries->menuAction()->setVisible(false);
    variant->addSeparator();
    AddCommands(variant, M, {"actAnyExcelImport", "actOpenExcelImport", "actImportFromBook", "actFNSImport",
                             "actFinEcoFromBook", "actImportFrom1C", "-", "actList", "-", "actClose", "actCloseAll",
                             "-", "actSave", "actSaveAs", "actSaveAll"});
    // Hidden entries of the menu; the first two still answer their keys.
    auto hiddenEntry = [this, variant](const QString &Name, const QString &Caption) {
        // The menu becomes the parent of the new action, which lets UpdateMenus find
        // miChangeFactBegin with findChild. These names are set here and not by a module, and
        // RunUpdates skips actions that no module owns.
        QAction *a = variant->addAction(Caption);
        a->setObjectName(Name);
        a->setVisible(false);
        return a;
    };
    hiddenEntry(QStringLiteral("miSaveGlobalItems"), QStringLiteral("Сохранение глобальных статей"));
    hiddenEntry(QStringLiteral("miSaveNewProject"), QStringLiteral("Сохранение нового варианта"))->setEnabled(false);
    AddCommands(variant, M, {"actSaveToFile"});
    AddCommands(variant, P, {"actChangePlanStart", "actConvertToInvestPrj"});
    variant->addSeparator();
    AddCommands(variant, M, {"actChange", "actChangeCalcType"});
    hiddenEntry(QStringLiteral("miChangeFactBegin"), QStringLiteral("Сдвиг начала анализа"))
        ->setStatusTip(QStringLiteral("Изменение начального периода варианта по Факту"));
    AddCommands(variant, M, {"-", "actDelete", "-", "actInfo", "-", "actExportToWord", "actExportToExcel",
                             "actTextExport", "-", "actExit"});
    // The global information file is written at any time by its key; the
    // shift of the analysis start has no effect in this program.
    auto *saveGlobal = new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+F2")), this);
    connect(saveGlobal, &QShortcut::activated, this, &TMainPlanForm::SaveGlobalItems);
    new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+F10")), this);

    QMenu *unionMenu = AddMenu(QStringLiteral("mmiUnion"), QStringLiteral("Объ&единение"));
    unionMenu->addActions(M->ListActions("alUnion"));
    QMenu *monitoring = AddMenu(QStringLiteral("mmiMonitiring"), QStringLiteral("&Мониторинг"));
    monitoring->addActions(M->ListActions("alMonitoring"));

    QMenu *data = AddMenu(QStringLiteral("mmiData"), QStringLiteral("&Данные"));
    AddCommands(data, M, {"actBalance", "actReport", "actFactMoney", "actJOVData", "actPropertyForSimple",
                          "actIncomeAndExpenses", "-", "actStocks", "-", "actDataProduct", "actFactGoods",
                          "actFactGoodsBuyCost", "actDataGain", "actDataMatRes", "actDataSalary", "actDataCost",
                          "actFactUnionTDP", "-", "actDataUsage", "-", "actUniversalInForms", "actFinSrcUserData",
                          "actQualityItems", "-"});
    data->addActions(P->ListActions("alData"));

    QMenu *plan = AddMenu(QStringLiteral("mmiPlanPrognosis"), QStringLiteral("П&лан"));
    AddCommands(plan, P, {"actPlanProduction", "actPlanProductRealization", "actPlanServiceGain", "actPlanGain",
                          "actPlanCostPrice", "actPlanServiceCost", "actPlanMatResource", "actPlanSalary",
                          "actDepreciation", "actPlanNonReal", "actPlanTaxes", "actPlanOther", "-", "actPlanOPFBuy",
                          "actPlanOPFSale", "actPlanResoursesSale", "actPlanItemLoans", "actLeasing",
                          "actPlanPrognosysBalance", "actUseProfit", "actMeansToInvest", "-"});
    plan->addActions(P->ListActions("alTrade"));
    plan->addSeparator();
    AddCommands(plan, P, {"actPlanCostExpenses", "actPlanMoneyFlow", "actPlanProductionFlow", "actPlanMatResFlow",
                          "actPlanAnlPrognosys", "actPlanFinResults", "actPlanResultLoans", "actResultLeasing",
                          "actPlanAnlIvestments", "actPlanAnlNotes", "actBusinessResult", "actBudgetPay",
                          "actInvestResume", "actNDS", "actInvestStruct"});

    QMenu *results = AddMenu(QStringLiteral("mmiPlanResults"), QStringLiteral("&Результаты"));
    results->menuAction()->setEnabled(false);
    QMenu *analysis = AddMenu(QStringLiteral("mmiAnalysis"), QStringLiteral("&Анализ"));
    analysis->addActions(M->ListActions("alAnalysis"));
    QMenu *ratings = AddMenu(QStringLiteral("mmiRatings"), QStringLiteral("Ре&йтинги"));
    ratings->addActions(M->ListActions("alRatings"));
    ratings->menuAction()->setEnabled(false);
    QMenu *graphics = AddMenu(QStringLiteral("mmiGraphics"), QStringLiteral("&Графики"));
    AddCommands(graphics, M, {"actGraphics", "actAuto", "actLoadGraphics"});
    QMenu *reports = AddMenu(QStringLiteral("mmiReports"), QStringLiteral("От&четы"));
    reports->addActions(M->ListActions("alOther"));
    reports->menuAction()->setEnabled(false);
    QMenu *comparison = AddMenu(QStringLiteral("mmiComparison"), QStringLiteral("С&равнение"));
    comparison->addActions(M->ListActions("alComparison"));
    QMenu *service = AddMenu(QStringLiteral("mmiService"), QStringLiteral("Серв&ис"));
    service->addActions(M->ListActions("alService"));

    QMenu *tuning = AddMenu(QStringLiteral("mmiTuning"), QStringLiteral("&Настройки"));
    AddCommands(tuning, M, {"actLookUpTuning", "actTuningAccounting", "actPrecision", "actInputStatus", "-",
                            "actQualitySetsTuning", "actQualityVarsTuning", "actTunedUniInForms", "actUserInpItems",
                            "actUserAnlItems", "actUserForms", "-", "actTuningResume", "-", "actDelBalanceItems",
                            "actDelBalanceSMPItems", "actDelReport", "actDelReportSMP", "-", "actRecomended", "-",
                            "actCommonTuning", "actGeneralMSOffice", "actTuneWordExport", "actTunedProblemsView",
                            "actToolBar"});

    QMenu *guides = AddMenu(QStringLiteral("mmiGuides"), QStringLiteral("&Справочники"));
    AddCommands(guides, M, {"actHandBook", "actCreditOrgs", "actCustomerInfo", "-", "actOKEIGuide", "-",
                            "actDictionaries"});

    QMenu *windows = AddMenu(QStringLiteral("mmiWindows"), QStringLiteral("&Окна"));
    // Slots run in the order they were connected, so this comes after AddMenu's handler for the
    // same signal. The window commands have their state by then from that handler or from AppIdle.
    connect(windows, &QMenu::aboutToShow, this, &TMainPlanForm::FillWindowMenu);

    QMenu *help = AddMenu(QStringLiteral("mmiHelp"), QStringLiteral("&Помощь"));
    AddCommands(help, M, {"actHelpContents", "actInputHelp", "actWhatNew", "actHelpOnHelp", "actHelpSupport",
                          "actAdvice", "-", "actHelpAbout"});

    // Menus of the other products of the suite.
    for (QMenu *never : {unionMenu, monitoring, results, analysis, ratings, graphics, reports, comparison, service})
        never->menuAction()->setVisible(false);

    // A command that runs through its key is brought in line first.
    for (TActionModule *module : {M, P})
        for (QAction *action : module->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
            if (!action->shortcut().isEmpty())
                action->installEventFilter(this);
    // Sets the first visibility. Without a current variant the data, plan, guides and windows
    // menus are hidden.
    UpdateMenus();
}

// Rebuilds the menu at each opening, so nothing has to follow windows being opened, closed or
// renamed. clear() deletes the window entries, which the menu owns, while the commands belong to
// their module and survive.
void TMainPlanForm::FillWindowMenu()
{
    QMenu *windows = Menu(QStringLiteral("mmiWindows"));
    windows->clear();
    windows->addActions(FMain->ListActions("alWindows"));
    const QList<QMdiSubWindow *> open = FArea->subWindowList();
    if (!open.isEmpty())
        windows->addSeparator();
    int n = 0;
    for (QMdiSubWindow *w : open) {
        // The first window becomes "&1 title" and can be chosen with the key 1. The title is put
        // in last, so a "%1" inside it is not taken for a placeholder.
        QAction *a = windows->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == FArea->activeSubWindow());
        // The entry lives on until the next opening and may outlast its window. The guarded
        // pointer is null by then and the choice does nothing.
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
            if (w)
                FArea->setActiveSubWindow(w);
        });
    }
}

// Builds the command toolbar and an empty precision toolbar. Commands are looked up in both
// modules, so one bar can mix them.
void TMainPlanForm::CreateToolBars()
{
    FToolBar = new QToolBar(QStringLiteral("Инструменты"), this);
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    // Keeps the user from hiding the bar through the window's own context menu; its visibility
    // follows ToolBarVisible in UpdateFrame.
    FToolBar->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, FToolBar);

    // The picture is set on the command itself, so it appears in the menus as well as on the
    // toolbar. A name without a command is passed over.
    auto icon = [this](const char *Name, QStyle::StandardPixmap Pixmap) {
        if (QAction *a = Command(QLatin1StringView(Name)))
            a->setIcon(StandardIcon(Pixmap));
    };
    icon("actEntMgr", QStyle::SP_DirHomeIcon);
    icon("actOpen", QStyle::SP_DialogOpenButton);
    icon("actNew", QStyle::SP_FileIcon);
    icon("actBtnSave", QStyle::SP_DialogSaveButton);
    icon("actBtnClose", QStyle::SP_DialogCloseButton);
    icon("actBtnExportToWord", QStyle::SP_FileDialogDetailedView);
    icon("actBtnExportToExcel", QStyle::SP_FileDialogListView);
    icon("actBalance", QStyle::SP_FileDialogContentsView);
    icon("actReport", QStyle::SP_FileDialogInfoView);
    icon("actBtnFlowReport", QStyle::SP_BrowserReload);

    auto spacer = [this](int Width) {
        auto *w = new QWidget(FToolBar);
        w->setFixedWidth(Width);
        FToolBar->addWidget(w);
    };
    // "|" stands for a separator. Any other name must be a row of one of the two modules, because
    // the result of Command is handed on without a null test.
    auto add = [this](std::initializer_list<const char *> Names) {
        for (const char *name : Names)
            if (qstrcmp(name, "|") == 0)
                FToolBar->addSeparator();
            else
                FToolBar->addAction(Command(QLatin1StringView(name)));
    };
    spacer(10);
    add({"actEntMgr", "|"});
    // Open, with the recent variants under its arrow while there are any.
    FOpenButton = new QToolButton(FToolBar);
    FOpenButton->setObjectName(QStringLiteral("btnOpen"));
    FOpenButton->setDefaultAction(Command(QStringLiteral("actOpen")));
    // Belongs to the button but is not attached to it yet; FillRecentMenu attaches it when there
    // is something to list.
    FRecentMenu = new QMenu(FOpenButton);
    FRecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    FToolBar->addWidget(FOpenButton);
    add({"actNew", "actBtnSave", "actBtnClose", "|", "actBtnExportToWord", "actBtnExportToExcel", "|", "actBalance",
         "actReport", "actBtnFlowReport", "actBtnUniInForm", "|", "actFinExponents", "actReglExponents",
         "actEcoExponents", "actBtnMoneyFlow", "actBtnMoneyRest", "actBtnKPE", "|", "actLookUpTuning", "actGraphics",
         "actFinResume", "actNewResume", "actAuto", "actBtnAnlNotes"});
    spacer(25);
    QAction *exit = FToolBar->addAction(StandardIcon(QStyle::SP_TitleBarCloseButton), QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("btnExit"));
    exit->setToolTip(QStringLiteral("Выход"));
    exit->setStatusTip(QStringLiteral("Завершение работы"));
    // Goes through close(), so closeEvent can still refuse when the variants may not be closed.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    spacer(11);
    // The container keeps the button's own state: the toolbar enables the
    // container, the problems command enables the button.
    auto *container = new QWidget(FToolBar);
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    FProblemsButton = new QToolButton(container);
    layout->addWidget(FProblemsButton);
    FProblemsButton->setObjectName(QStringLiteral("btnProblems"));
    FProblemsButton->setAutoRaise(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    FProblemsButton->setFont(font);
    FProblemsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FProblemsButton->setDefaultAction(Command(QStringLiteral("actBtnProblems")));
    // A widget in a toolbar is shown and hidden through the action that addWidget returns, not
    // through the widget, so that action is what is kept. AppIdle sets its visibility.
    FProblemsContainer = FToolBar->addWidget(container);
    FProblemsContainer->setObjectName(QStringLiteral("dxccProblem"));
    FProblemsContainer->setVisible(false);

    FPrecisionBar = new QToolBar(QStringLiteral("Округление"), this);
    // One name for the bar everywhere: the settings and the visibility test use it.
    FPrecisionBar->setObjectName(QStringLiteral("PrecisionBar"));
    // Starts a new row, so the precision toolbar stands below the command toolbar and not beside
    // it.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, FPrecisionBar);
    // The bar stays hidden until the user turns it on; its labels and edits
    // are made then (CreatePrecisionEdits), not at every start.
    FPrecisionBar->installEventFilter(this);
    // Hidden before the signal is connected, so this first hiding does not reach
    // PrecisionBarVisibleChange.
    FPrecisionBar->hide();
    connect(FPrecisionBar, &QToolBar::visibilityChanged, this, &TMainPlanForm::PrecisionBarVisibleChange);
}

// Makes the labels and edits on first need. Each path that may show the bar calls it, so it must
// be harmless to repeat: the first edit being there means that all were made.
void TMainPlanForm::CreatePrecisionEdits()
{
    if (FPrecisionEdits[0])
        return;
    for (size_t i = 0; i < FPrecisionEdits.size(); ++i) {
        const TPrecisionEditDef &def = kPrecisionEdits[i];
        auto *label = new QLabel(QString::fromUtf16(def.Label), FPrecisionBar);
        auto *edit = new QSpinBox(FPrecisionBar);
        // A precision outside 0 to 4 is shown as the nearest limit, for example 6 as 4.
        // PrecisionToControls blocks the signal, so showing it does not change the stored value.
        edit->setRange(0, 4);
        edit->setFixedWidth(42);
        // Every keystroke and every step reaches the windows at once.
        edit->setKeyboardTracking(true);
        if (def.Hint) {
            edit->setToolTip(QString::fromUtf16(def.Hint));
            label->setToolTip(QString::fromUtf16(def.Hint));
        }
        label->setBuddy(edit);
        FPrecisionBar->addWidget(label);
        FPrecisionBar->addWidget(edit);
        FPrecisionEdits[i] = edit;
        const TTypeEcoData kind = def.Kind;
        // The new value is stored for its kind first and then the open projects are updated from
        // it. The guard keeps an error from escaping through Qt's signal call, which Qt does not
        // support.
        connect(edit, &QSpinBox::valueChanged, this, [kind](int Value) {
            RunGuarded([Value, kind] {
                DataPrecision().SetFromControl(Value, kind);
                DataPrecision().UpdateProjects();
            });
        });
    }
    // The edits show the precision in force now.
    PrecisionToControls();
    // A floating bar takes the size of what it now holds, all of it, as the
    // bar sized before it floated does (a window's own adjustment would keep
    // it within two thirds of the screen).
    if (FPrecisionBar->isWindow())
        FPrecisionBar->resize(FPrecisionBar->sizeHint());
}

// Makes the edits if need be, so the result is not null even while the bar is hidden. Index
// follows kPrecisionEdits, 2 being the price for instance, and is not checked against the range.
QSpinBox *TMainPlanForm::PrecisionEdit(int Index)
{
    CreatePrecisionEdits();
    return FPrecisionEdits[size_t(Index)];
}

void TMainPlanForm::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbMain"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    bar->setFont(font);
    // One width per panel, so FPanels may not have more elements than this list.
    const int widths[] = {500, 75, 75};
    for (size_t i = 0; i < FPanels.size(); ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        // The fixed width keeps a long hint from pushing the other panels aside. The part that is
        // cut off can be read in the tool tip, which the writers of panel 0 set to the same text.
        panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        if (i > 0)
            panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel);
        FPanels[i] = panel;
    }
    QFont first(QStringLiteral("Tahoma"));
    first.setPixelSize(11);
    FPanels[0]->setFont(first);
    FPanels[1]->setToolTip(QStringLiteral("Валюта варианта"));
    FPanels[2]->setToolTip(QStringLiteral("Валюта анализа"));
    FTransfer = new QProgressBar(bar);
    FTransfer->setObjectName(QStringLiteral("pbTransfer"));
    FTransfer->setMinimumWidth(20);
    FTransfer->setFixedWidth(100);
    bar->addWidget(FTransfer);
    FTransfer->hide();
}

// ---- parts ------------------------------------------------------------------------------------

QMenu *TMainPlanForm::Menu(const QString &Name) const
{
    // Searches the menus made by AddMenu, the first match winning. The recent submenu is not among
    // them, and an unknown name gives null.
    for (QMenu *menu : FMenus)
        if (menu->objectName() == Name)
            return menu;
    return nullptr;
}

// Looks in the main module first, so its command wins if both modules have the name. Null means
// that neither has it.
QAction *TMainPlanForm::Command(const QString &Name) const
{
    if (QAction *a = FMain->Action(Name))
        return a;
    return FPlan->Action(Name);
}

// ---- refresh ----------------------------------------------------------------------------------

void TMainPlanForm::ProjectManagerChanged()
{
    // Called by the manager's change hook. The states of the commands are not touched here; they
    // follow at the next idle moment, or earlier when a menu opens or a shortcut is pressed.
    UpdateMenus();
    UpdateFrame();
    UpdateStatusBar();
}

void TMainPlanForm::UpdateMenus()
{
    // May be null; each condition below tests it first, so without a variant these menus are
    // hidden.
    TProject *V = CurrentProject();
    auto show = [this](const char *Name, bool Visible) {
        if (QMenu *menu = Menu(QLatin1StringView(Name)))
            menu->menuAction()->setVisible(Visible);
    };
    // A fact variant shows the menu even if it is a union, any other variant just when it is not
    // one. A union that is no fact variant therefore hides it.
    show("mmiData", V && (V->GetIsFact() || !V->GetIsUnion()));
    show("mmiGuides", V && !V->GetIsFact() && V->GetEntType() != etOTHER);
    show("mmiWindows", V != nullptr);
    show("mmiPlanPrognosis", V && V->GetIsPlan() && !V->GetIsUnion());
    // The entry itself is hidden, but its enabled state is still kept in line: on for a fact
    // variant that is no union.
    if (QAction *shift = Menu(QStringLiteral("mmiVariant"))->findChild<QAction *>(QStringLiteral("miChangeFactBegin")))
        shift->setEnabled(V && V->GetIsFact() && !V->GetIsUnion());
}

void TMainPlanForm::UpdateFrame()
{
    if (TProjectManager *manager = GetProjectManager())
        setWindowTitle(manager->GetMainCaption());
    // Showing or hiding the bar emits visibilityChanged, and PrecisionBarVisibleChange would take
    // that for a choice of the user. The guard puts the old value back on every way out, an
    // exception included.
    const QScopedValueRollback guard(FUpdatingFrame, true);
    if (PrecisionBarEnabled)
        CreatePrecisionEdits();
    // The edits are made before this line so that the bar comes up with its contents and its
    // proper size.
    FPrecisionBar->setVisible(PrecisionBarEnabled);
    FToolBar->setVisible(ToolBarVisible);
}

void TMainPlanForm::UpdateStatusBar()
{
    TProject *V = CurrentProject();
    if (V) {
        FPanels[1]->setText(V->GetScaledCurrencyName());
    } else {
        FPanels[1]->clear();
        FPanels[2]->clear();
    }
    // Paints at once instead of waiting for the event loop, so the new text is seen even if a long
    // command is still running.
    statusBar()->repaint();
}

// Runs the rule of each action that belongs to a module. The action is looked up by name and then
// compared by address, so separators, submenus and entries that merely carry some name of their
// own are skipped.
void TMainPlanForm::RunUpdates(const QList<QAction *> &Actions)
{
    for (QAction *action : Actions) {
        if (FMain->Row(action->objectName()) && FMain->Action(action->objectName()) == action)
            FMain->UpdateAction(action);
        else if (FPlan->Action(action->objectName()) == action)
            FPlan->UpdateAction(action);
    }
}

void TMainPlanForm::AppIdle()
{
    // Nothing while a command is changing the open variants.
    TProjectManager *manager = GetProjectManager();
    // While closing, the variants are being taken down and the rules must not read them.
    if (FClosing || (manager && manager->Updating()))
        return;
    // Every command is brought in line, those of hidden menus too, so that a
    // command's state never lags behind the current variant.
    FMain->UpdateAll();
    FPlan->UpdateAll();
    // Read after UpdateAll so that it follows the state just computed. The button sits inside a
    // container, and hiding the button alone would leave the container's space on the toolbar.
    FProblemsContainer->setVisible(FMain->Action(QStringLiteral("actBtnProblems"))->isVisible());
}

// Rebuilds both recent menus from the list, last entry first: A, B, C is shown as C, B, A. A
// caption is the enterprise and the variant joined by a colon.
void TMainPlanForm::FillRecentMenu(const std::vector<TRecentProject> &List)
{
    FRecentEntries->clear();
    FRecentMenu->clear();
    for (auto it = List.rbegin(); it != List.rend(); ++it) {
        const QString caption = it->PrjEntName + QStringLiteral(": ") + it->PrjVarName;
        FRecentEntries->addAction(caption);
        FRecentMenu->addAction(caption);
    }
    FRecentEntries->setEnabled(!List.empty());
    // The open button drops the list down only when there is one.
    FOpenButton->setMenu(List.empty() ? nullptr : FRecentMenu);
    FOpenButton->setPopupMode(List.empty() ? QToolButton::DelayedPopup : QToolButton::MenuButtonPopup);
}

void TMainPlanForm::ShowManagerMessage(const QString &Text)
{
    // The text stays until a hint under the mouse or a change of the active window replaces it.
    FPanels[0]->setText(Text);
    FPanels[0]->setToolTip(Text);
    statusBar()->repaint();
}

// ---- precision toolbar ------------------------------------------------------------------------

void TMainPlanForm::PrecisionToControls()
{
    // Edits not made yet take the precision when they are made.
    if (!FPrecisionEdits[0])
        return;
    for (size_t i = 0; i < FPrecisionEdits.size(); ++i) {
        // Without the block each setValue that changes an edit would write the value back and
        // update the projects, although nothing but the display is being refreshed.
        const QSignalBlocker block(FPrecisionEdits[i]);
        FPrecisionEdits[i]->setValue(DataPrecision().GetPrecisionForType(kPrecisionEdits[i].Kind));
    }
}

void TMainPlanForm::PrecisionBarVisibleChange(bool Visible)
{
    // The user closed or reopened the bar; the window's own refresh is not a choice.
    if (FUpdatingFrame || FClosing || !isVisible())
        return;
    // Nothing to do when the flag already agrees, as when the command itself switched the bar.
    if (PrecisionBarEnabled == Visible)
        return;
    PrecisionBarEnabled = Visible;
    // Runs the command's rule at once, so it need not wait for the next idle moment to follow the
    // flag.
    FMain->UpdateAction(Command(QStringLiteral("actPrecision")));
}

// Gives the DOC_TO code of the bar's present place. Floating is tested first, since a bar that is
// a window of its own lies in no area; top and anything unlisted give 1.
int TMainPlanForm::PrecisionBarDocking() const
{
    if (FPrecisionBar->isWindow())
        return 0;
    switch (toolBarArea(FPrecisionBar)) {
    case Qt::LeftToolBarArea: return 2;
    case Qt::RightToolBarArea: return 3;
    case Qt::BottomToolBarArea: return 4;
    default: return 1;
    }
}

// Applies a DOC_TO code: 0 makes the bar a window, 2 to 4 choose a side and any other code means
// the top.
void TMainPlanForm::DockPrecisionBar(int DocTo)
{
    // Changing the window flags hides a widget, so the state is noted here and restored at the
    // end. isHidden is asked rather than isVisible because the latter is also false for a shown
    // bar while the main window is not on the screen yet.
    const bool visible = !FPrecisionBar->isHidden();
    if (visible)
        CreatePrecisionEdits();
    if (DocTo == 0) {
        // A floating bar is a small tool window of its own.
        FPrecisionBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    } else {
        // Turns a floating bar back into a child widget, which it has to be before it can lie in a
        // toolbar area.
        FPrecisionBar->setWindowFlags(Qt::Widget);
        Qt::ToolBarArea area = Qt::TopToolBarArea;
        switch (DocTo) {
        case 2: area = Qt::LeftToolBarArea; break;
        case 3: area = Qt::RightToolBarArea; break;
        case 4: area = Qt::BottomToolBarArea; break;
        default: break;
        }
        // For a bar the window already holds this moves it to the new area and does not add it
        // twice.
        addToolBar(area, FPrecisionBar);
    }
    FPrecisionBar->setVisible(visible);
}

void TMainPlanForm::LoadPrecisionBarPlace()
{
    // Its destructor refreshes the frame on every way out, so the bars are set even if reading the
    // settings fails. On the normal way PrecisionBarEnabled has its new value by then.
    const struct Refresh {
        TMainPlanForm *Form;
        ~Refresh() { Form->UpdateFrame(); }
    } refresh{this};
    TIniFile *ini = GetConfigIniFile(kSettingsIni);
    const QString section = QLatin1StringView(kPrecisionWndSection);
    int left = ini->ReadInteger(section, kLeftKey, kDefaultLeft);
    int top = ini->ReadInteger(section, kTopKey, kDefaultTop);
    // A zero counts as not stored, each coordinate for itself: LEFT 0 with TOP 50 gives the place
    // 80, 50.
    if (left == 0)
        left = kDefaultLeft;
    if (top == 0)
        top = kDefaultTop;
    // Without a stored code the bar floats.
    const int docTo = ini->ReadInteger(section, kDocToKey, 0);
    // A bar that comes up shown is sized with its edits.
    if (ini->ReadInteger(section, kEnabledKey, 0) != 0)
        CreatePrecisionEdits();
    FPrecisionBar->adjustSize();
    // Kept on the bar so that SavePrecisionBarPlace can write the floating place back unchanged
    // while the bar is docked.
    FPrecisionBar->setProperty("FloatingPos", QPoint(left, top));
    // Codes other than 0..4 keep the bar where the layout puts it: at the top.
    DockPrecisionBar(docTo >= 0 && docTo <= 4 ? docTo : 1);
    // Comes after docking, because the coordinates have a meaning just for a bar that is a window;
    // a docked one is placed by the layout.
    if (docTo == 0)
        FPrecisionBar->move(left, top);
    PrecisionBarEnabled = ini->ReadInteger(section, kEnabledKey, 0) != 0;
}

void TMainPlanForm::SavePrecisionBarPlace()
{
    TIniFile *ini = GetConfigIniFile(kSettingsIni);
    const QString section = QLatin1StringView(kPrecisionWndSection);
    ini->WriteInteger(section, kEnabledKey, PrecisionBarEnabled ? 1 : 0);
    const int docTo = PrecisionBarDocking();
    ini->WriteInteger(section, kDocToKey, docTo);
    // A floating bar gives its present position, a docked one the place read at the start. If that
    // was not read, the property is empty and gives 0, 0, which loading replaces by the defaults.
    const QPoint floating = docTo == 0 ? FPrecisionBar->pos() : FPrecisionBar->property("FloatingPos").toPoint();
    ini->WriteInteger(section, kLeftKey, floating.x());
    ini->WriteInteger(section, kTopKey, floating.y());
}

void TMainPlanForm::SaveGlobalItems()
{
    // Called from a shortcut's signal, so an error is shown here and goes no further.
    RunGuarded([] {
        if (TProjectManager *manager = GetProjectManager())
            SavePrjManagerInfo(manager);
    });
}

// ---- events -----------------------------------------------------------------------------------

bool TMainPlanForm::TTarget::HandleMessage(TMessage &M)
{
    // May be null. The messages below are then still reported as handled, so they do not fall
    // through to the base class.
    TProjectManager *manager = GetProjectManager();
    switch (M.Msg) {
    case VmProjectRecalculated:
        return true;
    case VmPeriodChanged:
        if (manager)
            manager->UpdateTuneWordExportDialog(true);
        return true;
    case VmExcelExportKindChanged:
        if (manager)
            manager->UpdateXLExportType();
        return true;
    case VmRecentListChanged:
        // Just a zero WParam refills the menus; with another value the message is taken and
        // nothing is done.
        if (M.WParam == 0 && manager)
            FForm->FillRecentMenu(manager->RecentList());
        return true;
    case VmPrecisionChanged:
        // Passed on to the manager under the same number. This is how a change reported through
        // OnSendToMainWindow gets from the precision settings to the manager.
        if (manager)
            manager->Perform(VmPrecisionChanged, 0, 0);
        return true;
    case VmHandbookQuery:
    case VmMainQuery:
        // The sender reads the answer from Result, so it is set explicitly to 0 for both queries.
        M.Result = 0;
        return true;
    default:
        return TCmdTarget::HandleMessage(M);
    }
}

bool TMainPlanForm::event(QEvent *Event)
{
    // Posted messages are tried first: one that is delivered to FTarget ends here and does not
    // reach Qt's own handling.
    if (DeliverPostedMessage(Event, &FTarget, &IsLiveProject))
        return true;
    if (Event->type() == QEvent::StatusTip) {
        // Panel 0 shows the long part of the hint under the mouse.
        const QString tip = static_cast<QStatusTipEvent *>(Event)->tip();
        FPanels[0]->setText(tip);
        FPanels[0]->setToolTip(tip);
        // Ends the event here. QMainWindow would show the tip as a temporary message of the status
        // bar, and such a message covers the panels.
        return true;
    }
    return QMainWindow::event(Event);
}

bool TMainPlanForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // The bar shown by any other way (the toolbar area's own menu) gets its edits too.
    if (Watched == FPrecisionBar && Event->type() == QEvent::Show)
        CreatePrecisionEdits();
    // A filter sees the event before the action does, so the rule can still stop the command. This
    // is needed because the variant may have changed since the last idle update; answering true
    // swallows the key and the action is not triggered.
    if (Event->type() == QEvent::Shortcut) {
        if (auto *action = qobject_cast<QAction *>(Watched)) {
            RunUpdates({action});
            // A command that its rule disabled does not run.
            if (!action->isEnabled() || !action->isVisible())
                return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TMainPlanForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // The event also comes when the window is shown again later. Maximising then would undo the
    // size the user has chosen.
    if (FShownOnce)
        return;
    FShownOnce = true;
    // The other state flags are kept. The size set in the constructor remains as the normal size,
    // used when the user leaves the maximised state.
    setWindowState(windowState() | Qt::WindowMaximized);
    UpdateMenus();
    AppConfig::SetMainFormShown();
}

void TMainPlanForm::closeEvent(QCloseEvent *Event)
{
    TProjectManager *manager = GetProjectManager();
    // Stays true if the question below fails with an error, so a failing check does not keep the
    // window from closing.
    bool canClose = true;
    // A figure still in a cell's editor counts among the unsaved changes.
    RunGuarded([] { CommitTypedCells(ViewHostArea()); });
    // Asked after the typed cells are committed; in the other order a figure still being typed
    // would be missed. Without a manager there is nothing to ask.
    RunGuarded([&canClose, manager] { canClose = !manager || manager->GetCanClose(); });
    // Refusing leaves the window as it was: no hook has been cut and FClosing is still false.
    if (!canClose) {
        Event->ignore();
        return;
    }
    // From here on AppIdle does nothing and a bar being hidden is not taken for the user's choice,
    // so PrecisionBarEnabled keeps the value that is saved below.
    FClosing = true;
    if (FDispatcher)
        disconnect(FDispatcher, nullptr, this, nullptr);
    if (manager) {
        // Cut before the variants are closed, so that closing them does not refresh the menus and
        // panels each time. The message hook stays until the destructor.
        manager->SetOnChange(nullptr);
        RunGuarded([manager] { manager->CloseAllProjects(true); });
    }
    // Guarded on its own, so settings that can't be written show an error but do not stop the
    // closing.
    RunGuarded([this] { SavePrecisionBarPlace(); });
    Event->accept();
}
