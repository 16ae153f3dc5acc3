/*
 * Builds the application's commands from two constant tables and keeps their look in step with the
 * current variant. A TActionModule turns its table rows into QAction objects, connects a row's
 * execute function to the action's trigger and later runs the row's update rule on the action with
 * the project manager's current project. Rules take a project pointer that is null while nothing
 * is loaded, and they set visibility, enabled state, texts and help context. Execute functions are
 * plain functions without arguments that look up the project manager at the moment of the click.
 * TMainDataModule must be constructed for a manager to be created here, and both modules register
 * themselves in a static pointer for global access.
 */
#include "mainwindow/ui/MainActions.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/HelpContexts.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "exchange/ImportFedCommands.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ui/LogoForms.h"
#include "shell/ui/ProjectInfoForms.h"
#include "mainwindow/ui/TuningCommands.h"
#include "views/PostedMessages.h"
#include "views/PrimaryForms.h"
#include "views/QivCustomGrid.h"
#include "views/ViewMgrs.h"
#include "views/WindowArrangements.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <array>

// Holds the real state behind the check mark of actPrecision: UpdatePrecision copies it into the
// action and PrecisionCommand flips it through Toggle. Setting the action's check mark directly
// would be overwritten by the next update.
bool PrecisionBarEnabled = false;
// Plays the same part for actToolBar, and starts as true, so the first update shows that command
// as checked.
bool ToolBarVisible = true;

namespace {

// Returns a reference to the pointer itself, so the module's constructor can store into it and its
// destructor can clear it. The pointer does not own the module; it is null before construction and
// after destruction.
TMainDataModule *&TheMainModule()
{
    static TMainDataModule *module = nullptr;
    return module;
}

// Works like TheMainModule, with a separate slot for the plan module, so the two modules can come
// and go independently.
TdmPlanActions *&ThePlanModule()
{
    static TdmPlanActions *module = nullptr;
    return module;
}

// Fetches the manager anew on each call instead of caching it, so callers see the manager of the
// moment. The result can be null, and the command wrappers below test for that before they use it.
TProjectManager *PM()
{
    return GetProjectManager();
}

// ---- setting an action's state -----------------------------------------------------------

void ShowEnabled(QAction *A, bool On)
{
    // Sets both states from one condition, so a command ruled by it is either shown and usable or
    // hidden and disabled. Rules that want a visible but greyed command set the two states
    // separately.
    A->setEnabled(On);
    A->setVisible(On);
}

// Only the first bar splits the text. For "Новый|Создание нового варианта анализа предприятия" the
// bar is at index 5, so the tool tip is the first 5 characters and the status tip starts at index
// 6. Without a bar indexOf gives -1 and the whole text goes to both places.
void SetHint(QAction *A, const QString &Hint)
{
    // "short|long": the tool tip takes the short part, the status bar the long one.
    const qsizetype bar = Hint.indexOf(u'|');
    A->setToolTip(bar < 0 ? Hint : Hint.left(bar));
    A->setStatusTip(bar < 0 ? Hint : Hint.mid(bar + 1));
}

// Keeps the context number as a dynamic property of the action, because QAction has no field of
// its own for it. The constructor stores the row's number first; update rules that call this later
// replace it.
void SetHelp(QAction *A, int Context)
{
    A->setProperty(kHelpContextProperty, Context);
}

// Tests the variant's kind against a short list by exact match. A null project gives false rather
// than an error, so a rule may call this without its own null test, but a false result does not
// prove that V can be dereferenced.
bool IsKind(TProject *V, std::initializer_list<TCalcType> Kinds)
{
    if (!V)
        return false;
    const TCalcType kind = V->GetEntType();
    for (TCalcType k : Kinds)
        if (k == kind)
            return true;
    return false;
}

// True only for a loaded fact variant that is not a union. Since null gives false, code behind
// FactNoUnion(V) && may dereference V; the rules below depend on that order of the operands.
bool FactNoUnion(TProject *V)
{
    return V && V->GetIsFact() && !V->GetIsUnion();
}

// Null gives false here too, which lets the plan rules write Plan(V) && V->... without a separate
// null test. Unions of plans pass; PlanNoUnion is the narrower test.
bool Plan(TProject *V)
{
    return V && V->GetIsPlan();
}

bool PlanNoUnion(TProject *V)
{
    return Plan(V) && !V->GetIsUnion();
}

// ---- the shared update rules of the main module -------------------------------------------

void VisibleWhenLoaded(QAction *A, TProject *V)
{
    // Hides the command when no variant is loaded, whereas EnabledWhenLoaded only greys it and
    // leaves its visibility alone, as the toolbar's close button uses it.
    ShowEnabled(A, V != nullptr);
}

void EnabledWhenLoaded(QAction *A, TProject *V)
{
    A->setEnabled(V != nullptr);
}

void VisibleWhenPromFact(QAction *A, TProject *V)
{
    // Production and agriculture share the screens for products and material resources, so one
    // rule serves both rows. A union of such variants is excluded by FactNoUnion.
    ShowEnabled(A, FactNoUnion(V) && IsKind(V, {etPRODUCTION, etAGRO}));
}

void VisibleWhenFactTrade(QAction *A, TProject *V)
{
    ShowEnabled(A, FactNoUnion(V) && IsKind(V, {etTRADE}));
}

// The common condition for the revenue, salary and cost input of fact variants: every kind except
// etSIMPLE, and no unions. A true result also means that V is not null, on which UpdateDataGain,
// UpdateDataSalary and UpdateDataCost rely.
bool FactInput(TProject *V)
{
    return FactNoUnion(V) && V->GetEntType() != etSIMPLE;
}

// Works the opposite way to the other rules: the command is offered only while no variant is
// current and disappears as soon as one is.
void UpdateImportFed(QAction *A, TProject *V)
{
    ShowEnabled(A, V == nullptr);
}

// Needs a non-null V, which UpdateSave and UpdateBtnSave check before calling. It replaces the
// row's fixed hint, which speaks of analysis and would be wrong for a plan.
void SaveHint(QAction *A, TProject *V)
{
    SetHint(A, V->GetIsFact() ? QStringLiteral("Сохранить текущий вариант анализа предприятия")
                              : QStringLiteral("Сохранить текущий вариант планирования"));
}

void UpdateSave(QAction *A, TProject *V)
{
    A->setVisible(V != nullptr);
    // The manager is dereferenced only behind V. UpdateAction takes V from GetCurrentProject,
    // which gives null when there is no manager, so a non-null V implies that PM() has one to
    // return. The other rules that ask PM() for permission rest on the same link.
    A->setEnabled(V && PM()->CanStoreProject());
    if (V)
        SaveHint(A, V);
}

void UpdateSaveAs(QAction *A, TProject *V)
{
    A->setVisible(V && !V->GetIsJOVFact());
    // Reads back the visibility set on the line before, which carries the null test with it:
    // without a variant the action is hidden, the left side is false and PM() is not touched.
    // Swapping the two lines would use the visibility of the previous update.
    A->setEnabled(A->isVisible() && PM()->CanStoreProjectAs());
}

void UpdateSaveAll(QAction *A, TProject *V)
{
    A->setVisible(V != nullptr);
    A->setEnabled(V && PM()->CanStoreAllProjects());
}

void UpdateSaveToFile(QAction *A, TProject *V)
{
    // Three rules ask the same CanStoreProjectAs but hide in different cases: saving under another
    // name is hidden for GetIsJOVFact variants, saving to a file for unions, and changing the
    // variant for both.
    A->setVisible(V && !V->GetIsUnion());
    A->setEnabled(A->isVisible() && PM()->CanStoreProjectAs());
}

void UpdateChange(QAction *A, TProject *V)
{
    A->setVisible(V && !V->GetIsUnion() && !V->GetIsJOVFact());
    A->setEnabled(A->isVisible() && PM()->CanStoreProjectAs());
}

void UpdateExportToWord(QAction *A, TProject *V)
{
    A->setVisible(V != nullptr);
    // The command stays visible with any variant and is greyed when the manager cannot export at
    // the moment, so the user sees that it exists. The Excel and text exports follow the same
    // pattern with their own questions to the manager.
    A->setEnabled(V && PM()->CanExportToWord());
}

void UpdateExportToExcel(QAction *A, TProject *V)
{
    A->setVisible(V != nullptr);
    A->setEnabled(V && PM()->CanExportToExcel());
}

void UpdateTextExport(QAction *A, TProject *V)
{
    A->setVisible(V != nullptr);
    A->setEnabled(V && PM()->CanExportToText());
}

// The caption, hint and help context of a statement command in one state.
struct TStatementLook {
    // The texts are read by QString::fromUtf16 without a length, so they must be terminated UTF-16
    // strings; the u"" literals passed by the callers are.
    const char16_t *Caption;
    const char16_t *Hint;
    int Help;
};

// The balance and report commands: the statements of a fact variant, the
// opening statements of a plan; a simplified variant has neither.
void UpdateStatementInput(QAction *A, TProject *V, const TStatementLook &Fact, const TStatementLook &Plan,
                          bool PlanEnabled)
{
    // With no variant loaded the command is still shown: fact becomes true, so the fact texts are
    // used, and V && ... makes it disabled. A fact variant of a kind other than etSIMPLE enables
    // it, and a plan takes its own texts and the caller's PlanEnabled.
    A->setVisible(!(V && V->GetEntType() == etSIMPLE));
    const bool fact = !V || V->GetIsFact();
    const TStatementLook &look = fact ? Fact : Plan;
    A->setEnabled(fact ? V && V->GetEntType() != etSIMPLE : PlanEnabled);
    A->setText(QString::fromUtf16(look.Caption));
    SetHint(A, QString::fromUtf16(look.Hint));
    SetHelp(A, look.Help);
}

void UpdateBalance(QAction *A, TProject *V)
{
    // Passes true for plans, so a plan's opening balance can be entered whatever type of project
    // it is. UpdateReport is stricter here.
    UpdateStatementInput(
        A, V, {u"&Баланс (форма №1)", u"Баланс (форма №1)|Ввод и редактирование данных баланса по форме №1", 20001},
        {u"Исходный &баланс", u"Исходный баланс|Ввод и редактирование данных исходного баланса (форма №1)", 70001},
        true);
}

void UpdateReport(QAction *A, TProject *V)
{
    // The last argument is evaluated before the call, even when no variant is loaded and the fact
    // branch will ignore it, so it needs its own null test. A plan for which GetIsNewInvestPrj is
    // true gets the opening report visible but disabled.
    UpdateStatementInput(
        A, V, {u"&Отчет (форма №2)", u"Отчет (форма №2)|Ввод и редактирование данных отчета (форма №2)", 20002},
        {u"Исходный &отчет", u"Исходный отчет|Ввод и редактирование данных исходного отчета (форма №2)", 70002},
        V && !V->GetIsNewInvestPrj());
}

// Serves both the menu command and the toolbar button actBtnFlowReport. The command is shown
// without a variant, but disabled. The date bound is inclusive: a variant whose GetToTime is
// exactly 1 April 2000 enables it, one ending on 31 March 2000 does not.
void UpdateFactMoney(QAction *A, TProject *V)
{
    A->setVisible(!V || (V->GetIsFact() && V->GetEntType() != etSIMPLE));
    // The cash-flow report exists from the form of 1 April 2000 on.
    A->setEnabled(V && V->GetToTime() >= EncodeDate(2000, 4, 1));
}

// A caption and help context for production and agriculture, trade, services
// and every other kind of activity, in this order.
struct TKindLook {
    // Like TStatementLook, but without a hint: where the hint also depends on the kind, the rule
    // sets it separately, as UpdateDataCost does.
    const char16_t *Caption;
    int Help;
};
using TKindLooks = std::array<TKindLook, 4>;

// V must not be null, because IsKind answers false for null and the next test then dereferences
// it. The index follows the order of TKindLooks: etAGRO gives 0, etTRADE 1, etSERVICE 2 and
// etOTHER 3, so a table with its entries in another order would show the wrong caption.
void ApplyKindLook(QAction *A, TProject *V, const TKindLooks &Looks)
{
    const size_t k = IsKind(V, {etPRODUCTION, etAGRO}) ? 0 : V->GetEntType() == etTRADE ? 1
                                                         : V->GetEntType() == etSERVICE ? 2
                                                                                        : 3;
    A->setText(QString::fromUtf16(Looks[k].Caption));
    SetHelp(A, Looks[k].Help);
}

void UpdateDataGain(QAction *A, TProject *V)
{
    ShowEnabled(A, FactInput(V));
    // Visibility was just set from FactInput(V), so it proves that V is not null and ApplyKindLook
    // can use it. A hidden command keeps its earlier caption. A trade variant, for example, gets
    // the second entry, the caption for goods with help context 92192.
    if (A->isVisible())
        ApplyKindLook(A, V,
                      {{{u"&Выручка от реализации продукции", 60002}, {u"&Выручка от реализации товаров", 92192},
                        {u"&Выручка от реализации услуг", 92480}, {u"&Выручка от реализации", 92484}}});
}

// The caption is the same for all kinds, so only the help context changes: 70351 for production
// and agriculture, 92490 for services and 92193 for the rest, trade included. UpdatePlanSalary
// uses the same three numbers for plans.
void UpdateDataSalary(QAction *A, TProject *V)
{
    ShowEnabled(A, FactInput(V));
    if (A->isVisible())
        SetHelp(A, IsKind(V, {etPRODUCTION, etAGRO}) ? 70351 : V->GetEntType() == etSERVICE ? 92490 : 92193);
}

void UpdateDataCost(QAction *A, TProject *V)
{
    ShowEnabled(A, FactInput(V));
    if (!A->isVisible())
        return;
    // Services and the remaining kinds share help context 92481 and differ in the caption only.
    ApplyKindLook(A, V,
                  {{{u"&Затраты на производство", 60004}, {u"&Затраты на торговую деятельность", 92194},
                    {u"&Затраты на оказание услуг", 92481}, {u"&Затраты ", 92481}}});
    // The hint has two forms where the caption has four: trade, services and other kinds all get
    // the general wording. It contains no bar, so tool tip and status tip are equal.
    SetHint(A, IsKind(V, {etPRODUCTION, etAGRO}) ? QStringLiteral("Ввод/редактирование данных по затратам на производство")
                                                  : QStringLiteral("Ввод/редактирование данных по затратам"));
}

void UpdateFactUnionTDP(QAction *A, TProject *V)
{
    // The counterpart of the rules based on FactNoUnion: this table is entered for a union of fact
    // variants, and a single variant never shows it.
    ShowEnabled(A, V && V->GetIsUnion() && V->GetIsFact() && V->GetEntType() != etSIMPLE);
}

void UpdateSimpleFact(QAction *A, TProject *V)
{
    // Shows the two input screens that an etSIMPLE fact variant has in place of the balance and
    // the report, which UpdateStatementInput hides for that kind.
    ShowEnabled(A, V && V->GetIsFact() && V->GetEntType() == etSIMPLE);
}

void UpdateProblems(QAction *A, TProject *V)
{
    A->setVisible(V != nullptr);
    // Needs at least one problem to be enabled; with a variant that has none, the command stays
    // visible but greyed.
    A->setEnabled(V && V->GetProblemCount() > 0);
}

void UpdateBtnProblems(QAction *A, TProject *V)
{
    // A missing variant counts as zero problems, so the lines below need no further null test.
    // With 3 problems the Tag property is 3 and the button is enabled and reads "Проблемы"; with 0
    // it is disabled and reads "Нет проблем".
    const int count = V ? V->GetProblemCount() : 0;
    A->setVisible(V != nullptr);
    A->setProperty("Tag", count);
    A->setEnabled(count > 0);
    A->setText(count > 0 ? QStringLiteral("Проблемы") : QStringLiteral("Нет проблем"));
}

void UpdateToolBar(QAction *A, TProject *)
{
    // Takes no part of the variant into account, so the project parameter is unnamed. setChecked
    // emits toggled but not triggered, and the command is connected to triggered, so refreshing
    // the mark does not flip the flag again.
    A->setChecked(ToolBarVisible);
}

void UpdatePrecision(QAction *A, TProject *)
{
    A->setChecked(PrecisionBarEnabled);
}

void UpdateTuneWordExport(QAction *A, TProject *V)
{
    // Its menu entry shows with a variant; it works on the current window.
    A->setVisible(V != nullptr);
    // Starts as false and becomes true only at the end of the guarded block, so no variant, a view
    // manager that is not a TViewLink, no current view or an exception all leave the command
    // disabled. RunGuarded reports an error here before UpdateAction's silent catch could see it.
    bool enabled = false;
    RunGuarded([&enabled, V] {
        if (!V)
            return;
        auto *link = dynamic_cast<TViewLink *>(PM()->GetCurrentViewManager());
        enabled = link && link->GetCurrentView() != nullptr;
    });
    A->setEnabled(enabled);
}

void UpdateTuningAccounting(QAction *A, TProject *V)
{
    // Accounting settings belong to a single variant, of a fact or a plan, so unions and etSIMPLE
    // variants are excluded while no test for fact or plan is made.
    ShowEnabled(A, V && !V->GetIsUnion() && V->GetEntType() != etSIMPLE);
}

void UpdateCustomerInfo(QAction *A, TProject *V)
{
    ShowEnabled(A, PlanNoUnion(V) && V->GetEntType() != etOTHER);
    // The help context follows the visibility: 11009 while the command is shown, 0 while it is
    // hidden. The row's own 11009 holds only until the first update.
    SetHelp(A, A->isVisible() ? 11009 : 0);
}

void UpdateBtnSave(QAction *A, TProject *V)
{
    // Toolbar rules change the enabled state and leave visibility alone, so the button keeps its
    // place when no variant is loaded. The menu's UpdateSave hides its command in that case.
    A->setEnabled(V && PM()->CanStoreProject());
    if (A->isVisible() && V)
        SaveHint(A, V);
}

void UpdateBtnExportToWord(QAction *A, TProject *V)
{
    A->setEnabled(V && PM()->CanExportToWord());
}

void UpdateBtnExportToExcel(QAction *A, TProject *V)
{
    A->setEnabled(V && PM()->CanExportToExcel());
}

// ---- execute handlers of the main module ----------------------------------------------------

void Toggle(bool &Flag)
{
    // One change event of the project manager refreshes the window.
    TProjectManager *manager = PM();
    // Stands before any change, so a missing manager is caught while the flag still has its old
    // value.
    KVOR_ASSERT(manager, "TMainDataModule: toggle");
    // The flag is flipped between BeginUpdate and EndUpdate, so anything that runs in response to
    // EndUpdate already reads the new value. Flipping it afterwards would let the window refresh
    // with the old one.
    manager->BeginUpdate();
    Flag = !Flag;
    manager->EndUpdate();
}

// A command this product offers with no work behind it: the click does nothing.
void DoNothing() {}

// Can be null, as ArrangeIcons allows for. It is asked again for each command, not kept.
QMdiArea *Area()
{
    return ViewHostArea();
}

// Takes the direction as an argument, while a table row can hold only a function without
// arguments; TileHorizontal and TileVertical exist to fix that argument.
void Tile(bool Horizontal)
{
    TileWindows(Area(), Horizontal);
}

void TileHorizontal()
{
    Tile(true);
}

void TileVertical()
{
    Tile(false);
}

// Minimised windows in a row along the bottom edge.
void ArrangeIcons()
{
    QMdiArea *area = Area();
    if (!area)
        return;
    // Keeps the left edge of the next icon. In a viewport 600 high, two minimised windows of 160
    // by 30 go to (0, 570) and (160, 570). The viewport's height is used because subwindow
    // positions are relative to the viewport, not to the outer frame of the area.
    int x = 0;
    const int bottom = area->viewport()->height();
    for (QMdiSubWindow *w : area->subWindowList())
        if (w->isMinimized()) {
            // Each window's own height and width are used, so icons of different sizes still share
            // the bottom edge and do not overlap. Windows that are not minimised are passed over
            // and take no space in the row.
            w->move(x, bottom - w->height());
            x += w->width();
        }
}

} // namespace

namespace {

// A window-opening or other method of the project manager; nothing without one.
template <void (TProjectManager::*Method)()>
void Call()
{
    // The method is a template argument, so each instantiation is an ordinary function whose
    // address fits the Execute column of a constant table. The manager is looked up when the
    // command runs, as it does not exist yet when the tables are initialised.
    if (TProjectManager *manager = PM())
        (manager->*Method)();
}

// A command procedure over the project manager.
template <auto Procedure>
void Cmd()
{
    // Does for free functions what Call does for methods: the procedure receives the manager as
    // its argument and is skipped when there is none. With an auto parameter the procedures need
    // not share one exact signature, and a result is ignored.
    if (TProjectManager *manager = PM())
        Procedure(manager);
}

void OpenProjectCommand()
{
    if (TProjectManager *manager = PM())
        OpenProject(manager);
}

void LoadFromFileCommand()
{
    // The exchange file's version is not the one of the next file read.
    const struct ResetVersion {
        // Runs when the function is left in any way, including by an exception on its way to
        // RunGuarded, so a failed or cancelled load does not leave its version behind. A plain
        // assignment after the call would be skipped in that case.
        ~ResetVersion() { StreamFormatVersion = 0; }
    } reset;
    Call<&TProjectManager::LoadProjectFromFile>();
}

void CloseAllCommand()
{
    // Has its own wrapper because CloseAllProjects takes an argument and Call accepts only methods
    // without one.
    if (TProjectManager *manager = PM())
        manager->CloseAllProjects(false);
}

void ExitCommand()
{
    // Ends the program by closing the main window instead of quitting the application directly, so
    // the window's own close handling runs and can still refuse.
    if (QWidget *main = MainForm())
        main->close();
}

void ToolBarCommand()
{
    Toggle(ToolBarVisible);
}

void PrecisionCommand()
{
    Toggle(PrecisionBarEnabled);
}

void TuneWordExportCommand()
{
    TProjectManager *manager = PM();
    if (!manager)
        return;
    manager->BeginUpdate();
    // Its destructor pairs the BeginUpdate above with an EndUpdate even when RefreshTuneWordExport
    // throws; otherwise the manager would stay in its updating state. It is created after
    // BeginUpdate, so EndUpdate cannot run without it.
    const struct End {
        TProjectManager *M;
        ~End() { M->EndUpdate(); }
    } end{manager};
    manager->RefreshTuneWordExport();
}

void TuneProblemsCommand()
{
    TuneProblemsView(PM());
}

void OfficeExportCommand()
{
    TuneOfficeExport();
}

void CustomersCommand()
{
    // Hands over the current variant at the time of the click. UpdateCustomerInfo shows the
    // command only for a plan that is not a union and not of kind etOTHER, so in normal use there
    // is a variant to hand over.
    ManageCustomers(TActionModule::GetCurrentProject());
}

void HelpContentsCommand()
{
    ShowHelpContext(0);
}

// Makes one function per help topic, since a table row cannot pass a number to its function. The
// rows that use it repeat the same number in their help column, such as 10001 with
// HelpCommand<10001>, and the two should change together.
template <int Context>
void HelpCommand()
{
    ShowHelpContext(Context);
}

void CascadeCommand()
{
    CascadeWindows(Area());
}

// clang-format off
const TActionRow kMainRows[] = {
    // ---- variant commands ----
    {"alFact", "actEntMgr", u"&Менеджер предприятий ...", u"Создание, изменение, удаление предприятий", nullptr, 10045, &Cmd<&ManageEnterprises>, nullptr},
    {"alFact", "actNew", u"&Новый ...", u"Новый|Создание нового варианта анализа предприятия", "Ctrl+N", 10611, &Cmd<&NewProject>, nullptr},
    {"alFact", "actOpen", u"&Открыть ...", u"Открыть|Загрузка ранее созданного варианта анализа предприятия", "Ctrl+O", 10047, &OpenProjectCommand, nullptr},
    {"alFact", "actLoadFromFile", u"С&читать из файла ...", u"Импорт из файла, созданного в Программе или Дравенте", "Ctrl+M", 10020, &LoadFromFileCommand, nullptr},
    {"alFact", "actFinEcoFromBook", u"Импорт бухгалтерской и экономической отчетности ...", u"Импорт форм №1 и 2, структуры выручки и затрат из бухгалтерских систем", nullptr, 12000, &Cmd<&ImportFEDFile>, &UpdateImportFed},
    {"alFact", "actList", u"Список ...", u"Список загруженных вариантов", "Ctrl+L", 10043, &Cmd<&SelectActiveProject>, &VisibleWhenLoaded},
    {"alFact", "actClose", u"&Закрыть", u"Закрыть текущий вариант", nullptr, 10019, &Call<&TProjectManager::CloseCurrentProject>, &VisibleWhenLoaded},
    {"alFact", "actCloseAll", u"Закрыть все", u"Закрыть все открытые варианты", nullptr, 10019, &CloseAllCommand, &VisibleWhenLoaded},
    {"alFact", "actSave", u"&Сохранить", u"Сохранить текущий вариант анализа предприятия", "Ctrl+S", 10057, &Cmd<&SaveCurrentProject>, &UpdateSave},
    {"alFact", "actSaveAs", u"Сохранить &Как ...", u"Сохранить как|Сохранить текущий вариант под другим именем", nullptr, 10058, &Cmd<&SaveCurrentProjectAs>, &UpdateSaveAs},
    {"alFact", "actSaveAll", u"Сохранить &все", u"Сохранить все открытые варианты", nullptr, 10057, &Cmd<&SaveAllProjects>, &UpdateSaveAll},
    {"alFact", "actSaveToFile", u"Записать в фа&йл ...", u"Сохранить текущий вариант в файл на жестком диске или дискете", "Ctrl+T", 10119, &Call<&TProjectManager::SaveProjectToFile>, &UpdateSaveToFile},
    {"alFact", "actChange", u"&Изменить ...", u"Изменить характеристики варианта", nullptr, 10044, &Cmd<&CorrectProject>, &UpdateChange},
    {"alFact", "actDelete", u"&Удалить ...", u"Удаление вариантов", nullptr, 10059, &Cmd<&DeleteProject>, nullptr},
    {"alFact", "actInfo", u"Ин&формация ...", u"Просмотр общей информации по варианту", nullptr, 10254, &Cmd<&ShowCurrentProjectInfo>, &VisibleWhenLoaded},
    {"alFact", "actExportToWord", u"Экспорт в MS Word и HTML", u"Экспорт данных из текущей таблицы в MS Word или HTML-файл", "Ctrl+W", 10018, &Call<&TProjectManager::ExportCurrentViewToMSWord>, &UpdateExportToWord},
    {"alFact", "actExportToExcel", u"Экспорт в MS Excel", u"Экспорт данных из текущей таблицы в MS Excel", nullptr, 10018, &Call<&TProjectManager::ExportCurrentViewToMSExcel>, &UpdateExportToExcel},
    {"alFact", "actExit", u"В&ыход", u"Завершить работу программы", nullptr, 11119, &ExitCommand, nullptr},
    {"alFact", "actTextExport", u"Экспорт в текстовый файл ...", u"Экспорт формы 1 и формы 2 в текстовый файл", nullptr, 80618, &Call<&TProjectManager::ExportCurrentViewToText>, &UpdateTextExport},
    {"alFact", "actImportFromBook", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alFact", "actOpenExcelImport", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alFact", "actSaveGlobalItems", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alFact", "actChangeFactBegin", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alFact", "actChangeCalcType", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alFact", "actFNSImport", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alFact", "actImportFrom1C", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alFact", "actAnyExcelImport", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- union commands ----
    {"alUnion", "actUnionNew", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alUnion", "actUnionOpen", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alUnion", "actUnionUpdate", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alUnion", "actUnionChange", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alUnion", "actUnionDelete", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- data input commands ----
    {"alData", "actBalance", u"&Баланс (форма №1)", u"Ввод и редактирование данных по балансу", nullptr, 20001, &Call<&TProjectManager::ShowBalance>, &UpdateBalance},
    {"alData", "actReport", u"&Отчет (форма №2)", u"Ввод и редактирование данных по отчёту", nullptr, 20002, &Call<&TProjectManager::ShowReport>, &UpdateReport},
    {"alData", "actFactMoney", u"От&чет (форма №4)", u"Ввод и редактирование данных по отчету о движении денежных средств", nullptr, 39664, &Call<&TProjectManager::ShowInputFactMoneyFlow>, &UpdateFactMoney},
    {"alData", "actDataProduct", u"&Производство и реализация продукции", u"Ввод данных по объемам производства и реализации продукции", nullptr, 60001, &Call<&TProjectManager::ShowFactProduct>, &VisibleWhenPromFact},
    {"alData", "actDataGain", u"&Выручка от реализации", u"Ввод/редактирование выручки", nullptr, 92484, &Call<&TProjectManager::ShowGain>, &UpdateDataGain},
    {"alData", "actDataMatRes", u"&Материальные ресурсы", u"Ввод/редактирование информации по материальным ресурсам", nullptr, 60319, &Call<&TProjectManager::ShowFactMatResource>, &VisibleWhenPromFact},
    {"alData", "actDataSalary", u"&Трудовые ресурсы", u"Ввод информации по затратам на заработную плату и численности работников", nullptr, 92193, &Call<&TProjectManager::ShowFactSalary>, &UpdateDataSalary},
    {"alData", "actDataCost", u"&Затраты на производство", u"Ввод/редактирование затрат", nullptr, 92481, &Call<&TProjectManager::ShowCost>, &UpdateDataCost},
    {"alData", "actFactUnionTDP", u"&Таблица достижения прибыльности", u"Ввод и редактирование данных в таблицу достижения прибыльности для объединенного варианта", nullptr, 40419, &Call<&TProjectManager::ShowUnionTDP>, &UpdateFactUnionTDP},
    {"alData", "actFactGoods", u"Зак&упка и реализация товаров", u"Ввод данных по закупке и реализации товаров", nullptr, 92190, &Call<&TProjectManager::ShowFactGoods>, &VisibleWhenFactTrade},
    {"alData", "actFactGoodsBuyCost", u"Закупочная &стоимость реализованных товаров", u"Ввод данных по закупочной стоимости реализованных товаров", nullptr, 92191, &Call<&TProjectManager::ShowFactGoodsBuyCost>, &VisibleWhenFactTrade},
    {"alData", "actPropertyForSimple", u"Имущество и источники", u"Ввод данных по имуществу и источникам финансирования", nullptr, 0, &Call<&TProjectManager::ShowPropertyForSimple>, &UpdateSimpleFact},
    {"alData", "actIncomeAndExpenses", u"Доходы и расходы", u"Ввод данных по доходам и расходам", nullptr, 0, &Call<&TProjectManager::ShowIncomeAndExpenses>, &UpdateSimpleFact},
    {"alData", "actReportAdd", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alData", "actStocks", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alData", "actDataUsage", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alData", "actJOVData", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alData", "actUniversalInForms", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alData", "actFinSrcUserData", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alData", "actOstrelOtherData", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alData", "actQualityItems", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- analysis commands ----
    {"alAnalysis", "actProblems", u"Проблемы", u"Список ошибок и недочетов", nullptr, 10021, &Call<&TProjectManager::ShowProblems>, &UpdateProblems},
    {"alAnalysis", "actFinExponents", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actReglExponents", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actEcoExponents", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actPartnerExponents", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actUserExponents", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actFactMoneyFlow", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actCreditability", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actRating", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actAuto", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actFinResume", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actShortResume", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actShowMoneyRest", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actLookUpTuning", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actGraphics", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actLoadGraphics", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actTDP", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actFactPokOrg", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actBudgetEffect", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actEffectGUP", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actEffecAO", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actJOV", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actEVA", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actTaxRisk", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actKPE", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actLimitMoney", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actAntiCrisisResume", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alAnalysis", "actNewResume", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- settings commands ----
    {"alTuning", "actGeneralMSOffice", u"&Общие настройки экспорта документов ...", u"Общие настройки экспорта документов", nullptr, 10029, &OfficeExportCommand, nullptr},
    {"alTuning", "actToolBar", u"&Быстрый доступ", u"Включение/отключение панели быстрого доступа", nullptr, 10030, &ToolBarCommand, &UpdateToolBar},
    {"alTuning", "actPrecision", u"Округлени&е", u"Включение/отключение панели настройки количества знаков после запятой", nullptr, 10031, &PrecisionCommand, &UpdatePrecision},
    {"alTuning", "actTuneWordExport", u"&Экспорт таблицы в MS Office ...", u"Настройка правил экспорта в MS Office для текущей таблицы", nullptr, 10353, &TuneWordExportCommand, &UpdateTuneWordExport},
    {"alTuning", "actTunedProblemsView", u"Настройка окна \"Проблемы\" ...", u"Настройка отображения в окне \"Проблемы\"", nullptr, 17036, &TuneProblemsCommand, nullptr},
    {"alTuning", "actTuningAccounting", u"Учетная политика ...", nullptr, nullptr, 39693, &Call<&TProjectManager::TuningAccounting>, &UpdateTuningAccounting},
    {"alTuning", "actUserForms", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actUserAnlItems", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actUserInpItems", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actRecomended", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actCreditabilityParams", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actSetupBranch", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actConfig", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actUtils", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actDelReport", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actDelReportSMP", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actDelBalanceItems", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actDelBalanceSMPItems", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actInputStatus", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actDelIncomeAndExpenses", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actCommonTuning", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actTuningResume", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actQualitySetsTuning", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actQualityVarsTuning", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alTuning", "actTunedUniInForms", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- help commands ----
    {"alHelp", "actHelpContents", u"&Содержание", u"Головное меню системы помощи", nullptr, -1, &HelpContentsCommand, nullptr},
    {"alHelp", "actInputHelp", u"Программы серии...", nullptr, nullptr, 10001, &HelpCommand<10001>, nullptr},
    {"alHelp", "actWhatNew", u"Что НОВОГО", u"Перечень последних изменений в программе", nullptr, 39656, &HelpCommand<39656>, nullptr},
    {"alHelp", "actHelpOnHelp", u"&Как пользоваться подсказкой", u"Как пользоваться подсказкой", nullptr, 10242, &HelpCommand<10242>, nullptr},
    {"alHelp", "actHelpSupport", u"&Техническая поддержка", u"Телефоны, техническая политика, поддержка и обновление ", nullptr, 10003, &HelpCommand<10003>, nullptr},
    {"alHelp", "actHelpAbout", u"&О программе ...", u"Краткие сведения о программе и авторах", nullptr, -1, &ShowAboutProgram, nullptr},
    {"alHelp", "actAdvice", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- directory commands ----
    {"alGuides", "actCustomerInfo", u"&Контрагенты ...", u"Поставщики, покупатели и т.д.", nullptr, 11009, &CustomersCommand, &UpdateCustomerInfo},
    {"alGuides", "actOKEIGuide", u"Единицы измерения ...", u"Справочник единиц измерения", nullptr, 10282, &Call<&TProjectManager::UnitsGuideShown>, nullptr},
    {"alGuides", "actCreditOrgs", u"&Филиальная сеть банка...", nullptr, nullptr, 39794, &DoNothing, nullptr},
    {"alGuides", "actHandBook", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alGuides", "actDictionaries", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- window commands ----
    {"alWindows", "actWindowCascade", u"&Каскад", nullptr, nullptr, 10037, &CascadeCommand, nullptr},
    {"alWindows", "actWindowTileHorizontal", u"&Горизонтальная мозаика", nullptr, nullptr, 10038, &TileHorizontal, nullptr},
    {"alWindows", "actWindowTileVertical", u"&Вертикальная мозаика", nullptr, nullptr, 10038, &TileVertical, nullptr},
    {"alWindows", "actWindowArrange", u"&Организовать значки", nullptr, nullptr, 10040, &ArrangeIcons, nullptr},
    // ---- monitoring, comparison commands ----
    {"alMonitoring", "actOrgsList", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actDataCheck", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actDataOnDateCheck", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actComplexEstimation", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actComplexSort", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actBallSort", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actRateMonitor", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actRatingSort", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actPokOrg", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actIntegralEstimations", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actBankruptcySort", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actVarList", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actRankingOperativKPE", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actRankingStratKPE", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actMonitoringOperativKPE", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actMonitoringStratKPE", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "act254PSort", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actRankingUserRating", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alMonitoring", "actUserExtracts", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alComparison", "actCompareFactFact", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alComparison", "actComparePlanPlan", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alComparison", "actComparePlanFact", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alComparison", "actCompareBookReport", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- toolbar commands ----
    // The toolbar's save and Word export keep their keys on the menu's
    // commands: one key runs one command.
    {"alButtons", "actBtnSave", nullptr, u"Сохранить|Сохранить текущий вариант анализа предприятия", nullptr, 130, &Cmd<&SaveCurrentProject>, &UpdateBtnSave},
    {"alButtons", "actBtnClose", nullptr, u"Закрыть|Закрыть текущий вариант анализа", nullptr, 0, &Call<&TProjectManager::CloseCurrentProject>, &EnabledWhenLoaded},
    {"alButtons", "actBtnExportToWord", nullptr, u" MS Word/HTML|Экспорт данных из текущей таблицы в MS Word или HTML", nullptr, 213, &Call<&TProjectManager::ExportCurrentViewToMSWord>, &UpdateBtnExportToWord},
    {"alButtons", "actBtnExportToExcel", nullptr, u" MS Excel|Экспорт данных из текущей таблицы в MS Excel", nullptr, 213, &Call<&TProjectManager::ExportCurrentViewToMSExcel>, &UpdateBtnExportToExcel},
    {"alButtons", "actBtnProblems", nullptr, nullptr, nullptr, 10021, &Call<&TProjectManager::ShowProblems>, &UpdateBtnProblems},
    {"alButtons", "actBtnFlowReport", nullptr, u"Отчет (Форма №4)|Ввод и редактирование данных по отчёту о движении денежных средств", nullptr, 39664, &Call<&TProjectManager::ShowInputFactMoneyFlow>, &UpdateFactMoney},
    {"alButtons", "actBtnBalance", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnReport", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnBalanceUSN", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnReportUSN", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnTDP", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnFinExponents", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnEcoExponents", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnLookUpTuning", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnGraphics", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnFinResume", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnAuto", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnMoneyFlow", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnAnlNotes", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnMoneyRest", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnReglAnalysis", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnKPE", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnNewResume", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnAntiCrisisResume", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alButtons", "actBtnUniInForm", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- service, report and rating commands ----
    {"alService", "actUpdateMonitoring", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alService", "actUpdateAnalysData", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alService", "actUpdateGuides", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alService", "actUpdateAfterUpgrade", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alOther", "actFactUserReport", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alOther", "actGUP", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alOther", "actAuditGUP", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alOther", "actClearActives", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alRatings", "actRatingTuning", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alRatings", "actTendTuning", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alRatings", "actUserRatings", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alRatings", "actLoanReserv", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};
// clang-format on

} // namespace

namespace {

// ---- the shared update rules of the plan module ---------------------------------------------

void EnabledWhenPlanPrj(QAction *A, TProject *V)
{
    // Despite the word Enabled in their names, this rule and the ones like it also hide the
    // command when the condition fails. Plan unions pass here; EnabledWhenPlanNoUnion leaves them
    // out.
    ShowEnabled(A, Plan(V));
}

void EnabledWhenPlanProduct(QAction *A, TProject *V)
{
    ShowEnabled(A, Plan(V) && IsKind(V, {etPRODUCTION, etAGRO}));
}

void EnabledWhenPlanNoUnion(QAction *A, TProject *V)
{
    ShowEnabled(A, PlanNoUnion(V));
}

void EnabledWhenPlanTrade(QAction *A, TProject *V)
{
    ShowEnabled(A, Plan(V) && IsKind(V, {etTRADE}));
}

void EnabledWhenPlanProductNoUnion(QAction *A, TProject *V)
{
    // Asks GetUnionStatus() == 0 instead of GetIsUnion(), which PlanNoUnion uses. These are
    // separate questions to the project, so the one should not be replaced by the other without
    // knowing that they agree.
    ShowEnabled(A, Plan(V) && V->GetUnionStatus() == 0 && IsKind(V, {etPRODUCTION, etAGRO}));
}

void IsNotPlanNewInvestPrj(QAction *A, TProject *V)
{
    // Meant for debts that exist when planning begins: the three repayment commands that use it
    // are hidden for a plan where GetIsNewInvestPrj is true.
    ShowEnabled(A, Plan(V) && !V->GetIsNewInvestPrj());
}

void PlanNotOther(QAction *A, TProject *V)
{
    ShowEnabled(A, Plan(V) && V->GetEntType() != etOTHER);
}

void PlanNoUnionNotOther(QAction *A, TProject *V)
{
    ShowEnabled(A, PlanNoUnion(V) && V->GetEntType() != etOTHER);
}

// The plan rule whose help context depends on trade.
template <int TradeHelp, int OtherHelp>
void PlanWithHelpByKind(QAction *A, TProject *V)
{
    // The help context is set even while the command is hidden, which works without a variant
    // because IsKind accepts null. With <80013, 70030> a trade plan gets 80013, while other kinds
    // and no variant get 70030; with <70014, 70014> the kind makes no difference.
    ShowEnabled(A, Plan(V));
    SetHelp(A, IsKind(V, {etTRADE}) ? TradeHelp : OtherHelp);
}

// Three rows open the same ShowPlanGain under different captions: products, services and plain
// revenue. Their rules test kinds that do not overlap, so at most one of them is visible at a
// time, and a trade plan sees none of them and uses the alTrade commands.
void UpdatePlanServiceGain(QAction *A, TProject *V)
{
    ShowEnabled(A, PlanNoUnion(V) && V->GetEntType() == etSERVICE);
}

void UpdatePlanGain(QAction *A, TProject *V)
{
    ShowEnabled(A, PlanNoUnion(V) && V->GetEntType() == etOTHER);
}

// Shared by the command for planning material costs and the one for opening stocks of materials,
// so a change of the kinds here affects both.
void UpdatePlanMatResource(QAction *A, TProject *V)
{
    ShowEnabled(A, Plan(V) && IsKind(V, {etPRODUCTION, etSERVICE, etAGRO}));
}

void UpdatePlanSalary(QAction *A, TProject *V)
{
    ShowEnabled(A, Plan(V));
    // The visibility test stands in for a null test before V->GetEntType(). A hidden command keeps
    // the help context it had.
    if (A->isVisible())
        SetHelp(A, IsKind(V, {etPRODUCTION, etAGRO}) ? 70351 : V->GetEntType() == etSERVICE ? 92490 : 92193);
}

void UpdatePlanServiceCost(QAction *A, TProject *V)
{
    ShowEnabled(A, PlanNoUnion(V) && IsKind(V, {etSERVICE, etOTHER}));
    // Comes after ShowEnabled, so the command is hidden first even without a variant; only the
    // choice of texts needs V.
    if (!V)
        return;
    if (V->GetEntType() == etSERVICE) {
        A->setText(QStringLiteral("Затраты на оказание услуг"));
        SetHint(A, QStringLiteral("Планирование затрат на оказание услуг"));
    } else {
        // Runs for etOTHER, the second kind this command is shown for, and also for kinds where it
        // is hidden and the text is not seen. The texts are set again at each update, because the
        // user can switch between a service plan and another one.
        A->setText(QStringLiteral("Затраты"));
        SetHint(A, QStringLiteral("Планирование затрат"));
    }
}

void UpdatePlanOPFSale(QAction *A, TProject *V)
{
    PlanNotOther(A, V);
    SetHelp(A, 70034);
}

void UpdateMeansToInvest(QAction *A, TProject *V)
{
    // Relies on GetIsOldInvestPrj alone and makes no test of Plan(V), unlike its neighbours.
    ShowEnabled(A, V && V->GetIsOldInvestPrj());
}

void UpdatePlanProdStorage(QAction *A, TProject *V)
{
    // Opening stocks need something that existed before the plan, so on top of the product kinds a
    // plan with GetIsNewInvestPrj is excluded.
    ShowEnabled(A, Plan(V) && IsKind(V, {etPRODUCTION, etAGRO}) && !V->GetIsNewInvestPrj());
}

void UpdateGoodsFlow(QAction *A, TProject *V)
{
    ShowEnabled(A, PlanNoUnion(V) && V->GetEntType() == etTRADE);
}

void UpdatePlanTDP(QAction *A, TProject *V)
{
    ShowEnabled(A, Plan(V));
    // Without a variant the command is hidden and keeps its last help context, which is the row's
    // 1191 at the start. After that it is 70193 for production and agriculture and 80325 for all
    // other kinds.
    if (V)
        SetHelp(A, IsKind(V, {etPRODUCTION, etAGRO}) ? 70193 : 80325);
}

void UpdatePlanCostExpenses(QAction *A, TProject *V)
{
    // Four conditions must hold together: a plan, a product kind, no semi-finished products and a
    // union status of 0. Plan(V) stands first, as the later calls dereference V.
    ShowEnabled(A, Plan(V) && IsKind(V, {etPRODUCTION, etAGRO}) && !V->GetHasSemiFinishedProduct() &&
                       V->GetUnionStatus() == 0);
}

void UpdatePlanAnlInvestments(QAction *A, TProject *V)
{
    ShowEnabled(A, Plan(V));
    // Only the hint follows the project type; the caption stays as in the row. The hint is set for
    // any loaded variant, also a fact one, for which ShowEnabled has already hidden the command.
    if (V)
        SetHint(A, V->GetProjectType() == ptInvestOld ? QStringLiteral("Анализ эффективности инвестиционного проекта")
                                                      : QStringLiteral("Оценка эффективности инвестиционных вложений"));
}

void UpdateInvestResume(QAction *A, TProject *V)
{
    ShowEnabled(A, Plan(V) && V->GetIsInvestPrj());
}

void UpdateNDS(QAction *A, TProject *V)
{
    ShowEnabled(A, Plan(V) && V->GetUnionStatus() == 0 && !V->GetAgroWithECXN());
}

// clang-format off
const TActionRow kPlanRows[] = {
    // ---- plan input ----
    {"alPlan", "actPlanProduction", u"Выпуск и реализация продукции", u"Планирование объемов производства и реализации продукции", nullptr, 70007, &Call<&TProjectManager::ShowPlanProduct>, &EnabledWhenPlanProduct},
    {"alPlan", "actPlanProductRealization", u"Выручка от реализации продукции", u"Планирование выручки от реализации продукции", nullptr, 70008, &Call<&TProjectManager::ShowPlanGain>, &EnabledWhenPlanProduct},
    {"alPlan", "actPlanServiceGain", u"Выручка от реализации услуг", u"Планирование выручки от реализации услуг", nullptr, 92715, &Call<&TProjectManager::ShowPlanGain>, &UpdatePlanServiceGain},
    {"alPlan", "actPlanGain", u"Выручка от реализации", u"Планирование выручки от реализации", nullptr, 92484, &Call<&TProjectManager::ShowPlanGain>, &UpdatePlanGain},
    {"alPlan", "actPlanCostPrice", u"Затраты на производство и реализацию", u"Планирование производственных затрат", nullptr, 0, &Call<&TProjectManager::ShowPlanCost>, &EnabledWhenPlanProduct},
    {"alPlan", "actPlanMatResource", u"Материальные ресурсы", u"Планирование материальных затрат", nullptr, 60319, &Call<&TProjectManager::ShowMatResource>, &UpdatePlanMatResource},
    {"alPlan", "actPlanSalary", u"Трудовые ресурсы", u"Планирование фонда ЗП и трудовых ресурсов", nullptr, 92193, &Call<&TProjectManager::ShowSalary>, &UpdatePlanSalary},
    {"alPlan", "actDepreciation", u"Амортизационные отчисления", u"Планирование амортизационных отчислений", nullptr, 0, &Call<&TProjectManager::ShowPlanDepreciation>, &EnabledWhenPlanPrj},
    {"alPlan", "actPlanServiceCost", u"Затраты на оказание услуг", u"Планирование затрат на оказание услуг", nullptr, 0, &Call<&TProjectManager::ShowPlanCost>, &UpdatePlanServiceCost},
    {"alPlan", "actPlanOverheadExpenses", u"&Затраты на производство", u"Планирование производственных затрат", nullptr, 71125, &Call<&TProjectManager::ShowOverheadExpenses>, &EnabledWhenPlanProduct},
    {"alPlan", "actPlanNonReal", u"Прочая деятельность", u"Планируемая прочая деятельность", nullptr, 70009, &Call<&TProjectManager::ShowPlanNonReal>, &EnabledWhenPlanPrj},
    {"alPlan", "actPlanTaxes", u"Налоги и начисления", u"Планирование налогов, сборов, начислений", nullptr, 70010, &Call<&TProjectManager::ShowTaxes>, nullptr},
    {"alPlan", "actPlanOther", u"Прочие притоки и оттоки денежных средств", u"Планирование прочих притоков и оттоков денежных средств", nullptr, 70013, &Call<&TProjectManager::ShowOtherOperations>, nullptr},
    {"alPlan", "actPlanOPFBuy", u"Приобретение основных средств", u"Планирование приобретения основных средств и нематериальных активов", nullptr, 70014, &Call<&TProjectManager::ShowOPFBuy>, &PlanWithHelpByKind<70014, 70014>},
    {"alPlan", "actPlanOPFSale", u"Реализация основных средств", u"Планирование реализации действующих основных средств", nullptr, 70034, &Call<&TProjectManager::ShowOPFSale>, &UpdatePlanOPFSale},
    {"alPlan", "actPlanResoursesSale", u"Реализация материальных ресурсов", u"Планирование реализации материальных ресурсов", nullptr, 70035, &Call<&TProjectManager::ShowMaterialsSale>, &EnabledWhenPlanProduct},
    {"alPlan", "actPlanItemLoans", u"Привлечение заемных средств", u"Планирование кредитов, займов, ссуд", nullptr, 70030, &Call<&TProjectManager::ShowLoanAgreements>, &PlanWithHelpByKind<80013, 70030>},
    {"alPlan", "actLeasing", u"Лизинг", u"Лизинговые соглашения", nullptr, 70017, &Call<&TProjectManager::ShowLeasing>, &PlanNotOther},
    {"alPlan", "actPlanStoreMove", u"Движение запасов продукции", u"Планирование движения запасов продукции на складе", nullptr, 1188, &Call<&TProjectManager::ShowCostFlow>, &EnabledWhenPlanProduct},
    {"alPlan", "actPlanPrognosysBalance", u"Условия оплаты", u"Формирование прогнозного баланса и денежных потоков", nullptr, 90259, &Call<&TProjectManager::ShowSourcePrognosBalanceData>, &PlanNotOther},
    {"alPlan", "actUseProfit", u"Использование прибыли", u"Планируемое использование прибыли", nullptr, 60375, &Call<&TProjectManager::ShowPlanUseProfit>, &EnabledWhenPlanPrj},
    {"alPlan", "actMeansToInvest", u"Финансирование инвестиций", nullptr, nullptr, 0, &Call<&TProjectManager::ShowMeansToInvest>, &UpdateMeansToInvest},
    {"alPlan", "actDepreciationCost", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alPlan", "actPlanCattle", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alPlan", "actFinSrcUserData", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alPlan", "actUniversalInForms", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alPlan", "actQualityItems", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- opening data ----
    {"alData", "actPlanDataOPF", u"Основные &средства ...", u"Ввод данных по основным средствам,  имеющимся на начало планирования", nullptr, 70003, &Call<&TProjectManager::ShowOldFunds>, &EnabledWhenPlanPrj},
    {"alData", "actPlanDataFunds", u"&Незавершенные капвложения ...", u"Ввод в действие незавершенных капвложений, находящихся на балансе предприятия", nullptr, 70004, &Call<&TProjectManager::ShowOldInvest>, &EnabledWhenPlanPrj},
    {"alData", "actPlanDataLoans", u"&Погашение заемных средств", u"Погашение заемных средств, полученных до начала планирования", nullptr, 70101, &Call<&TProjectManager::ShowLoansReturn>, &IsNotPlanNewInvestPrj},
    {"alData", "actPlanDataCrdReturn", u"Погашение &кредиторской задолженности", u"Погашение кредиторской задолженности, возникшей на начало планирования", nullptr, 70006, &Call<&TProjectManager::ShowPlanCredReturn>, &IsNotPlanNewInvestPrj},
    {"alData", "actPlanDataDbtReturn", u"Погашение &дебиторской задолженности", u"Погашение дебиторской задолженности, возникшей на начало планирования", nullptr, 94668, &Call<&TProjectManager::ShowPlanDebtReturn>, &IsNotPlanNewInvestPrj},
    {"alData", "actPlanProdStorage", u"Запасы продукции и НЗП", u"Ввод данных по запасам продукции на складе и НЗП", nullptr, 70362, &Call<&TProjectManager::ShowPlanProductsStocks>, &UpdatePlanProdStorage},
    {"alData", "actMatResStorage", u"Запасы материальных ресурсов", u"Ввод данных по запасам материальных ресурсов", nullptr, 0, &Call<&TProjectManager::ShowPlanMatResStocks>, &UpdatePlanMatResource},
    {"alData", "actCattleData", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- goods trade ----
    {"alTrade", "actTradeStorage", u"&Запасы товаров на складе", u"Ввод данных по запасам товаров на складе", nullptr, 80024, &Call<&TProjectManager::ShowTradeStorage>, &EnabledWhenPlanTrade},
    {"alTrade", "actTradePlanGoods", u"Закупка и реализация товаров", u"Планирование закупки и реализации товаров", nullptr, 80419, &Call<&TProjectManager::ShowPlanGoods>, &EnabledWhenPlanTrade},
    {"alTrade", "actTradeCostGoods", u"Стоимость приобретения товаров", u"Планирование затрат на закупку товаров", nullptr, 80421, &Call<&TProjectManager::ShowBuyCostGoods>, &EnabledWhenPlanTrade},
    {"alTrade", "actTradeGainGoods", u"Выручка от реализации товаров", u"Планирование выручки от реализации товаров", nullptr, 80019, &Call<&TProjectManager::ShowGainGoods>, &EnabledWhenPlanTrade},
    {"alTrade", "actTradePlanExpenses", u"Издержки обращения", u"Планирование издержек обращения", nullptr, 80014, &Call<&TProjectManager::ShowTradeExpenses>, &EnabledWhenPlanTrade},
    {"alTrade", "actGoodsFlow", u"Движение товаров", u"Прогноз движения товаров на складе", nullptr, 80009, &Call<&TProjectManager::ShowGoodsFlow>, &UpdateGoodsFlow},
    // ---- plan results ----
    {"alResults", "actPlanTDP", u"Таблица достижения прибыльности", u"Таблица достижения прибыльности", nullptr, 1191, &Call<&TProjectManager::ShowPlanTDP>, &UpdatePlanTDP},
    {"alResults", "actPlanCostExpenses", u"Калькуляция затрат на производство", u"Калькуляция затрат на производство продукции", nullptr, 70127, &Call<&TProjectManager::ShowPlanCostExpenses>, &UpdatePlanCostExpenses},
    {"alResults", "actPlanMoneyFlow", u"Денежные потоки", u"Прогноз денежных потоков", nullptr, 70023, &Call<&TProjectManager::ShowMoneyFlow>, nullptr},
    {"alResults", "actPlanProductionFlow", u"Движение продукции", u"Прогноз движения продукции на складе", nullptr, 70024, &Call<&TProjectManager::ShowProductionFlow>, &EnabledWhenPlanProductNoUnion},
    {"alResults", "actPlanMatResFlow", u"Движение материальных ресурсов", u"Прогноз движения материальных ресурсов на складе", nullptr, 60462, &Call<&TProjectManager::ShowMatResFlow>, &EnabledWhenPlanProductNoUnion},
    {"alResults", "actPlanAnlPrognosys", u"Аналитический прогнозный баланс", u"Просмотр аналитического прогнозного баланса", nullptr, 70025, &Call<&TProjectManager::ShowPrognosysBalance>, &EnabledWhenPlanPrj},
    {"alResults", "actPlanFinResults", u"Финансовые результаты", u"Просмотр прогноза финансовых результатов", nullptr, 70026, &Call<&TProjectManager::ShowPrognosysReport>, nullptr},
    {"alResults", "actPlanResultLoans", u"Заемные средства", u"Схема кредитования", nullptr, 0, &Call<&TProjectManager::ShowLoansEx>, &EnabledWhenPlanNoUnion},
    {"alResults", "actResultLeasing", u"Лизинговые соглашения", u"Лизинговые соглашения", nullptr, 92714, &Call<&TProjectManager::ShowLeasingResult>, &PlanNoUnionNotOther},
    {"alResults", "actPlanAnlIvestments", u"&Оценка эффективности вложений", u"Оценка эффективности инвестиционных вложений", nullptr, 70130, &Call<&TProjectManager::ShowAnlInvestments>, &UpdatePlanAnlInvestments},
    {"alResults", "actPlanAnlNotes", u"Замечани&я к Бизнес-Плану", u"Список замечаний по бизнес-плану", nullptr, 70357, &Call<&TProjectManager::ShowAnlNotes>, &EnabledWhenPlanNoUnion},
    {"alResults", "actBusinessResult", u"Оценка &стоимости компании", u"Оценка стоимости компании на конец прогнозного периода", nullptr, 90001, &Call<&TProjectManager::ShowBusinessResult>, &EnabledWhenPlanNoUnion},
    {"alResults", "actBudgetPay", u"Платежи в &бюджет", u"Планируемые платежи в бюджет", nullptr, 70748, &Call<&TProjectManager::ShowAnlBudgetPay>, &EnabledWhenPlanPrj},
    {"alResults", "actInvestResume", u"И&нвестиционное заключение", u"Аналитическое инвестиционное заключение", nullptr, 0, &Call<&TProjectManager::ShowInvestResume>, &UpdateInvestResume},
    {"alResults", "actNDS", u"Платежи НДС", nullptr, nullptr, 0, &Call<&TProjectManager::ShowAnlNDSPay>, &UpdateNDS},
    {"alResults", "actInvestStruct", u"Структура инвестиций", nullptr, nullptr, 0, &Call<&TProjectManager::ShowInvestStruct>, &EnabledWhenPlanNoUnion},
    {"alResults", "actPlanBalanceGAAP", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alResults", "actPlanBalanceEES", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alResults", "actPlanReportGAAP", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alResults", "actPlanAnlSensitive", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    // ---- other plan commands ----
    {"alOther", "actPlanUserReports", u"Отчеты пользователя ...", u"Формирование отчетов пользователя", nullptr, 70123, &Call<&TProjectManager::ShowUserReports>, &EnabledWhenPlanPrj},
    {"alOther", "actChangePlanStart", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    {"alOther", "actConvertToInvestPrj", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};
// clang-format on

} // namespace

// Returns true only when the command ran to its end, so a caller can make the next step depend on
// it, as the trigger handler in the TActionModule constructor does. EAbort ends a command without
// a message but still gives false. Exceptions of a type not listed pass through to the caller.
bool RunGuarded(const std::function<void()> &Command)
{
    try {
        Command();
        return true;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // C++ takes the first handler that matches, so the narrower types must stay above
        // std::exception. This one shows the application's own Unicode message, while the last one
        // has only a what() text and decodes it from the local 8-bit encoding.
        ShowError(e.Message());
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// ---- TActionModule ---------------------------------------------------------------------------

TActionModule::TActionModule(std::span<const TActionRow> Rows, QObject *Parent) : QObject(Parent), FRows(Rows)
{
    // The loop variable is a reference on purpose: its address is stored in FRowOf below. A copy
    // would leave that map pointing at a dead local, and the table behind the span must outlive
    // the module.
    for (const TActionRow &row : FRows) {
        // The module is the parent, so Qt deletes the actions together with it and no destructor
        // code is needed for them.
        auto *action = new QAction(this);
        // The name is the key of FActions and must be unique within one table. The same name may
        // stand in both tables, as actFinSrcUserData does, because each module has its own maps.
        action->setObjectName(QLatin1StringView(row.Name));
        // A null caption or hint leaves the action's text empty until an update rule sets one.
        // actBtnProblems works this way: its row has neither, and UpdateBtnProblems supplies the
        // text.
        if (row.Caption)
            action->setText(QString::fromUtf16(row.Caption));
        if (row.Hint)
            SetHint(action, QString::fromUtf16(row.Hint));
        if (row.Shortcut)
            action->setShortcut(QKeySequence(QLatin1StringView(row.Shortcut)));
        SetHelp(action, row.HelpContext);
        // Rows without an execute function in these tables have no update rule either, so
        // UpdateAction passes over them and they stay switched off. A row that names DoNothing,
        // such as actCreditOrgs, is not null here and therefore remains visible and clickable.
        if (!row.Execute) {
            // Kept for the other products of the suite; nothing here reaches it.
            ShowEnabled(action, false);
        } else {
            // Copies the function pointer so that the lambda holds the value itself and needs
            // neither the row nor the module when it runs.
            void (*execute)() = row.Execute;
            // A figure still in a cell's editor is stored before the command
            // acts on the variant (saves, closes, exports it).
            connect(action, &QAction::triggered, this, [execute] {
                // The two steps are guarded separately. If storing the typed figure fails,
                // RunGuarded has shown the error or met an EAbort and returns false, and the
                // command is not started with the old value still in the variant.
                if (RunGuarded([] { CommitTypedCells(ViewHostArea()); }))
                    RunGuarded(execute);
            });
        }
        // Fills both directions of lookup: from name to action for callers, and from action to row
        // for Row and UpdateAction. The object name must already be set at this point, as it is
        // the key.
        FActions.insert(action->objectName(), action);
        FRowOf.insert(action, &row);
    }
}

// Goes through the action to reach the row, since the rows are not indexed by name. The map's
// value call gives null for an action it does not hold.
const TActionRow *TActionModule::Row(const QString &Name) const
{
    return FRowOf.value(Action(Name));
}

// Returns the actions in table order, so the order of the rows is the order a caller gets.
// Switched-off commands are included: "alUnion" gives five actions, all hidden. A list name that
// no row carries gives an empty result.
QList<QAction *> TActionModule::ListActions(const char *List) const
{
    QList<QAction *> result;
    for (const TActionRow &row : FRows)
        if (qstrcmp(row.List, List) == 0)
            result << Action(QLatin1StringView(row.Name));
    return result;
}

void TActionModule::UpdateAction(QAction *A) const
{
    // An action from another module is not in the map and gives null, so it is ignored, as is an
    // action whose row has no rule.
    const TActionRow *row = FRowOf.value(A);
    if (!row || !row->Update)
        return;
    // An update rule never stops the program: a rule that fails leaves its
    // command disabled.
    try {
        row->Update(A, GetCurrentProject());
    } catch (...) {
        // Only the enabled state is forced; texts and visibility stay as the rule left them before
        // it failed. Nothing is shown to the user, since updates can run often and without any
        // click.
        A->setEnabled(false);
    }
}

void TActionModule::UpdateAll() const
{
    // Walks the map's keys, not the table, so the order of updates is not the order of the rows.
    // That is harmless as long as a rule touches only the action it is given and does not read
    // another one.
    for (QAction *action : FRowOf.keys())
        UpdateAction(action);
}

// Null covers two cases, no manager yet and a manager with no current project, and the rules treat
// them alike.
TProject *TActionModule::GetCurrentProject()
{
    TProjectManager *manager = GetProjectManager();
    return manager ? manager->CurrentProject() : nullptr;
}

// ---- the modules -----------------------------------------------------------------------------

TMainDataModule::TMainDataModule(QObject *Parent) : TActionModule(MainActionRows(), Parent)
{
    setObjectName(QStringLiteral("MainDataModule"));
    // The table has no column for checkable commands, so the two toggles are marked here. The base
    // constructor has already built the actions, which is why they can be found by name.
    Action(QStringLiteral("actToolBar"))->setCheckable(true);
    Action(QStringLiteral("actPrecision"))->setCheckable(true);
    // Registered before the manager is created, so MainDataModule() already returns this module to
    // code that runs during CreateProjectManager.
    TheMainModule() = this;
    CreateProjectManager();
}

TMainDataModule::~TMainDataModule()
{
    // Clears the pointer only if it still names this module. If a second module was constructed in
    // the meantime, destroying the first one leaves the newer registration in place.
    if (TheMainModule() == this)
        TheMainModule() = nullptr;
}

// Builds the plan commands from their own table but creates no project manager; its commands use
// the one that TMainDataModule creates, and do nothing while there is none.
TdmPlanActions::TdmPlanActions(QObject *Parent) : TActionModule(PlanActionRows(), Parent)
{
    setObjectName(QStringLiteral("dmPlanActions"));
    ThePlanModule() = this;
}

TdmPlanActions::~TdmPlanActions()
{
    // Same guard as in the main module's destructor, so an older instance cannot wipe out the
    // registration of a newer one.
    if (ThePlanModule() == this)
        ThePlanModule() = nullptr;
}

// Returns null outside the lifetime of the module, so callers during start-up and shutdown have to
// allow for that. Ownership stays with whoever created the module.
TMainDataModule *MainDataModule()
{
    return TheMainModule();
}

TdmPlanActions *dmPlanActions()
{
    return ThePlanModule();
}

// The span takes its length from the array, so a row added to the table is picked up without
// changing a count. The array has static storage, which keeps the row pointers in FRowOf valid for
// the whole run.
std::span<const TActionRow> MainActionRows()
{
    return kMainRows;
}

// Gives the plan table on the same terms; TdmPlanActions passes it to the base constructor.
std::span<const TActionRow> PlanActionRows()
{
    return kPlanRows;
}

// Has the plain signature that the Execute column needs, and the help table refers to it directly
// for actHelpAbout.
void ShowAboutProgram()
{
    ShowAboutBox();
}
