/*
 * Manages the data windows of one project: it opens and closes them, passes messages on to them,
 * refreshes them after a recalculation and drives the export of the current or chosen ones.
 * FViewList is the shared state. Attach hooks a window's activate and close events to this object,
 * and closing a window detaches it again, so loops that may close windows walk a copy of the list.
 * The end of the list counts as the latest window: VMMakeFirst activates it and StoreToIniFile
 * keeps the last three storable ones. The destructor stores the list, closes the windows and then
 * deletes the project.
 */
#include "views/ViewMgrs.h"

#include "core/AppConfig.h"
#include "core/ExportSettings.h"
#include "core/Families.h"
#include "core/KvorHostObjects.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "core/ViewedProjects.h"
#include "views/GraphicReflectors.h"
#include "views/PostedMessages.h"
#include "views/WindowArrangements.h"
#include "views/ReflexForms.h"
#include "views/ViewExports.h"
#include "views/ViewRegistry.h"
#include "views/WaitCursors.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// StoreToIniFile passes over windows of these kinds, so they are not reopened with the project and
// take none of the three stored places.
bool IsUnstoredKind(quint16 Kind)
{
    return Kind == VkInvestResume || Kind == VkKvorpResume || Kind == VkShortResume;
}

// The windows locked for an export, given back: enabled again, and the
// active one of them takes the keys back when the lock moved them out of
// it (a disabled window passes its focus on to the main window's tool bar).
void UnlockExportedWindows(const std::vector<QPointer<TPrimaryForm>> &Forms)
{
    for (const QPointer<TPrimaryForm> &form : Forms)
        if (form) {
            form->DoStateChange({}, {vsLOCKED});
            form->setEnabled(true);
        }
    // Focus is handed back in a second pass, after the first one has enabled the windows again.
    // Entries whose window was destroyed meanwhile are null in both passes.
    for (const QPointer<TPrimaryForm> &form : Forms) {
        QMdiArea *area = form ? form->mdiArea() : nullptr;
        QWidget *focus = QApplication::focusWidget();
        // The window takes the keys only if nothing has the focus, or if the focus lies in the
        // same top-level window but outside this one. Focus in another top-level window is left
        // alone.
        if (area && area->activeSubWindow() == form && (!focus || focus->window() == form->window()) &&
            !form->isAncestorOf(focus))
            form->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

const QString &NotImplementedMenuText()
{
    static const QString text = QStringLiteral("Данный пункт меню еще не реализован");
    return text;
}

// The result is a stored format, not just a label: StoreToIniFile writes it and CreateFirstView
// compares it, so a changed text makes window lists saved earlier be ignored. The type is reduced
// modulo 128, so 130 is treated as 2, and an unlisted type gives an empty string.
QString ActivityIniName(int EntType)
{
    switch (EntType % 128) {
    case 1:
        return QStringLiteral("Производство");
    case 2:
        return QStringLiteral("Торговля");
    case 3:
        return QStringLiteral("Услуги");
    case 4:
        return QStringLiteral("Сельское хозяйство");
    case 7:
        return QStringLiteral("Прочая деятельность");
    case 8:
        return QStringLiteral("Упрощенная система налогообложения");
    default:
        return QString();
    }
}

// Stored and compared in the same way as the activity name. A planned union, for example, gives
// "Plan_Union".
QString VarTypeIniName(bool IsFact, bool IsUnion)
{
    return QString(IsFact ? QStringLiteral("Fact") : QStringLiteral("Plan")) +
           (IsUnion ? QStringLiteral("_Union") : QString());
}

TViewManager *CreateViewManager(TKvorHostObject *AProject)
{
    KVOR_ASSERT(AProject, "ViewMgrs:  CreateViewManager");
    // The destructor, which deletes the project, does not run for an object whose constructor
    // threw. After a null result AProject is therefore still the caller's to free.
    try {
        return new TViewManager(AProject);
    } catch (const Exception &) {
        return nullptr;
    }
}

TViewManager::TViewManager(TKvorHostObject *AProject) : FProject(AProject) {}

TViewManager::~TViewManager()
{
    try {
        // Stored first, because the list is built from the open windows and closing them empties
        // it.
        StoreToIniFile();
    } catch (const Exception &E) {
        // Losing the list of open windows must not keep the variant open.
        ShowError(E.Message());
    }
    TKvorHostObject *project = FProject;
    // Closing a window changes FViewList through DoOnViewClose, and may take other windows with
    // it. The loop therefore walks a copy and looks each pointer up in the live list before
    // touching it.
    const std::vector<TPrimaryForm *> views = FViewList;
    for (TPrimaryForm *form : views)
        if (std::find(FViewList.begin(), FViewList.end(), form) != FViewList.end()) {
            // The variant goes with its windows: nothing typed is stored into it now.
            form->SetViewState(vsCLOSING, true);
            form->close();
        }
    // A window that refused to close (locked) must not outlive its link.
    const std::vector<TPrimaryForm *> left = FViewList;
    // Detach clears the handlers that capture this manager before the window is deleted.
    for (TPrimaryForm *form : left) {
        Detach(form);
        delete form;
    }
    // The project goes last, after its windows. With FProject already null, a call that comes back
    // through RequireProject raises an assertion instead of reaching an object under destruction.
    FProject = nullptr;
    delete project;
}

TKvorHostObject *TViewManager::RequireProject(const char *Place) const
{
    if (!(FProject))
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
    return FProject;
}

TPrimaryForm *TViewManager::Views(int Idx) const
{
    KVOR_ASSERT(Idx >= 0 && Idx < Count(), "TViewManager.GetViews");
    return FViewList[size_t(Idx)];
}

void TViewManager::SetViews(int Idx, TPrimaryForm *Value)
{
    KVOR_ASSERT(Idx >= 0 && Idx < Count() && Value, "TViewManager.SetViews");
    FViewList[size_t(Idx)] = Value;
}

bool TViewManager::Attach(TPrimaryForm *AForm)
{
    KVOR_ASSERT(AForm, "TViewManager.Attach");
    // The handlers are set only for a window the base class accepted. They capture this manager,
    // so they have to be cleared in Detach before either side goes away.
    if (!TViewLink::Attach(AForm))
        return false;
    AForm->OnActivate = [this](TPrimaryForm *Form) { DoOnViewActivate(Form); };
    AForm->OnClose = [this](TPrimaryForm *Form, bool &Action) { DoOnViewClose(Form, Action); };
    // VmAttached is posted only to a window whose native window exists. For one that has none yet,
    // NotyfyAttached has to be called again after its creation.
    if (AForm->testAttribute(Qt::WA_WState_Created))
        NotyfyAttached(AForm);
    return true;
}

bool TViewManager::Detach(TPrimaryForm *AForm)
{
    // The close handler throws for a window that is not in the list, so a detached window must not
    // keep it.
    if (AForm) {
        AForm->OnActivate = nullptr;
        AForm->OnClose = nullptr;
    }
    return TViewLink::Detach(AForm);
}

int TViewManager::Add(TPrimaryForm *Value)
{
    const int idx = Count();
    Insert(idx, Value);
    return idx;
}

void TViewManager::Delete(int Idx)
{
    KVOR_ASSERT(Idx >= 0 && Idx < Count(), "TViewManager.Delete");
    RunInUpdate([&] { FViewList.erase(FViewList.begin() + Idx); });
}

int TViewManager::IndexOf(TPrimaryForm *AItem) const
{
    const auto it = std::find(FViewList.begin(), FViewList.end(), AItem);
    return it == FViewList.end() ? -1 : int(it - FViewList.begin());
}

void TViewManager::Insert(int Idx, TPrimaryForm *Value)
{
    KVOR_ASSERT(Idx >= 0 && Idx <= Count(), "TViewManager.Insert");
    RunInUpdate([&] { FViewList.insert(FViewList.begin() + Idx, Value); });
}

void TViewManager::Remove(TPrimaryForm *Value)
{
    const int idx = IndexOf(Value);
    if (idx >= 0)
        Delete(idx);
}

void TViewManager::ForEachView(const TViewActionProc &Action, void *Arg)
{
    // The copy lets Action open or close windows. A window removed by an earlier call is still
    // visited, so Action must not free one that is yet to come.
    const std::vector<TPrimaryForm *> views = FViewList;
    for (TPrimaryForm *form : views)
        Action(form, Arg);
}

TPrimaryForm *TViewManager::FirstViewThat(const TViewCompareFunc &Comp, void *Arg) const
{
    // This walks the live list, unlike ForEachView, so Comp must not add or remove windows.
    for (TPrimaryForm *form : FViewList)
        if (Comp(form, Arg))
            return form;
    return nullptr;
}

bool TViewManager::ViewIsLocked(TPrimaryForm *AForm, void *)
{
    return AForm && AForm->StateSet({vsLOCKED});
}

bool TViewManager::HasLockedViews() const
{
    return FirstViewThat(&TViewManager::ViewIsLocked, nullptr) != nullptr;
}

void TViewManager::LockViews(bool Enable)
{
    // This sets vsRELINKING. HasLockedViews and the refusal to close look at vsLOCKED, which is a
    // different state.
    for (TPrimaryForm *form : FViewList)
        form->SetViewState(vsRELINKING, Enable);
}

void TViewManager::MarkViews(bool Enable)
{
    for (TPrimaryForm *form : FViewList)
        form->SetViewState(vsEXPORTING, Enable);
}

// ---- the link's operations -----------------------------------------------------------------

int TViewManager::GetActiveFactors(int FamilyNo)
{
    auto *variant = dynamic_cast<TViewedProject *>(RequireProject("TViewManager.GetActiveFactors"));
    KVOR_ASSERT(variant, "TViewManager.GetActiveFactors");
    return variant->GetActiveFactors(FamilyNo);
}

void TViewManager::SetActiveFactors(int FamilyNo, int Value)
{
    TKvorHostObject *project = RequireProject("TViewManager.GetActiveFactors");
    auto *variant = dynamic_cast<TViewedProject *>(project);
    KVOR_ASSERT(variant, "TViewManager.GetActiveFactors");
    variant->SetActiveFactors(FamilyNo, Value);
    // The windows are told after the new value is in place, with the family object as LParam. When
    // the project has no such family, nothing is posted.
    if (TKvorObject *family = project->SearchObject(qint16(FamilyNo), 0, 0))
        DoPostMessage(VmFactorsChanged, quint16(FamilyNo), reinterpret_cast<intptr_t>(family));
}

bool TViewManager::DoGetColumnarInput()
{
    return FProject && FProject->GetIsFact();
}

void TViewManager::RecalcProject(qint16 AFamilyNo, int AStart, int AStop)
{
    TKvorHostObject *project = RequireProject("TViewManager.RecalcProject");
    {
        const TWaitCursor wait;
        // While the flag is set, ProjectRecalculated returns at once, so a notification arriving
        // during the calculation causes no refresh. The old value comes back at the end of the
        // block, also on an exception. A nested call restores true, which leaves the single
        // refresh to the outermost one.
        const QScopedValueRollback recalculating(FRecalculating, true);
        project->RecalcProject(AFamilyNo, AStart, AStop);
    }
    ProjectRecalculated();
}

void TViewManager::ProjectRecalculated()
{
    if (FRecalculating)
        return;
    UpdateViews();
    // The pointer is converted to TKvorObject before it becomes an integer, because a receiver
    // casts LParam back to that base type, and under multiple inheritance the two addresses may
    // differ.
    if (QWidget *main = MainForm())
        PostMessageTo(main, VmProjectRecalculated, 0,
                      reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(FProject)), true);
}

void TViewManager::UpdateViews()
{
    const std::vector<TPrimaryForm *> views = FViewList;
    for (TPrimaryForm *form : views) {
        form->Perform(VmUpdateGrid, 0, 0);
        form->update();
    }
}

void TViewManager::InvalidateView(quint16 AViewType)
{
    if (TPrimaryForm *form = GetViewByDescriptor(AViewType)) {
        form->Perform(VmUpdateGrid, 0, 0);
        form->update();
    }
}

// Descriptor 0 means windows of any kind. A kind with a null AItem closes all windows of that
// kind; in the other cases the window's VmGetRootItem answer must equal AItem. With both empty,
// that selects the windows answering 0.
void TViewManager::DeleteZoomViews(TKvorObject *AItem, quint16 Descriptor)
{
    const std::vector<TPrimaryForm *> views = FViewList;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        TPrimaryForm *form = *it;
        // An earlier close may have taken this window out of the list, so the copied pointer is
        // checked before use.
        if (IndexOf(form) < 0)
            continue;
        if (Descriptor != 0 && form->ViewType() != Descriptor)
            continue;
        const bool match = (Descriptor != 0 && !AItem) ||
                           form->Perform(VmGetRootItem, 0, 0) == reinterpret_cast<intptr_t>(AItem);
        if (match)
            form->close();
    }
}

void TViewManager::UpdateZoomViews(quint32 Msg, TKvorObject *AItem, quint16 Descriptor)
{
    // Only the kind is filtered here. AItem travels as LParam and is not compared with the
    // window's root item.
    const std::vector<TPrimaryForm *> views = FViewList;
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (Descriptor == 0 || (*it)->ViewType() == Descriptor)
            (*it)->Perform(quint16(Msg), 0, reinterpret_cast<intptr_t>(AItem));
}

void TViewManager::NotyfyAttached(TPrimaryForm *AForm)
{
    if (AForm && AForm->testAttribute(Qt::WA_WState_Created))
        PostMessageTo(AForm, VmAttached, 0, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(FProject)), true);
}

void TViewManager::DoPostMessage(quint16 Msg, quint16 WParam, intptr_t LParam)
{
    const bool isObject = KnowsObject(LParam);
    for (TPrimaryForm *form : FViewList) {
        KVOR_ASSERT(form, "TViewManager.DoPostMessage");
        PostMessageTo(form, Msg, WParam, LParam, isObject);
    }
}

// ---- windows -----------------------------------------------------------------------------------

void TViewManager::ShowCreatedView(TPrimaryForm *AForm)
{
    if (!AForm || AForm->UserReportMode())
        return;
    // A window opens at the size of its kind, not at one its rows or the
    // moment suggest, so that a reopened window looks as a new one.
    if (const QSize opening = AForm->OpeningSize(); opening.isValid())
        AForm->resize(opening);
    AForm->show();
    if (QMdiArea *area = AForm->mdiArea(); area && !AForm->isMaximized()) {
        // The width only grows. With a width of 300 and 150 missing, an area of 400 gives min(450,
        // 400) = 400, while an area of 250 gives 250 and the outer max keeps 300.
        const QRect room = area->viewport()->rect();
        // Wide enough for the names and one period, as far as the area allows.
        if (const int missing = AForm->MissingOpeningWidth(); missing > 0)
            AForm->resize(std::max(AForm->width(), std::min(AForm->width() + missing, room.width())), AForm->height());
        // A step of the cascade inside the area, off the places of the others.
        PlaceNewWindow(AForm);
    }
}

void TViewManager::BringToFront(TPrimaryForm *AForm)
{
    if (AForm->isMinimized())
        AForm->showNormal();
    AForm->raise();
    if (QMdiArea *area = AForm->mdiArea())
        area->setActiveSubWindow(AForm);
    // Set directly, so that a window outside any MDI area becomes the current one too.
    SetCurrentView(AForm);
}

TPrimaryForm *TViewManager::CreateAnyView(quint16 Descriptor)
{
    // A kind has one window here: an existing one is reused, and one that so far lives outside the
    // MDI area is moved into it first.
    if (TPrimaryForm *form = GetViewByDescriptor(Descriptor)) {
        if (!form->mdiArea() && ViewHostArea())
            ViewHostArea()->addSubWindow(form);
        form->show();
        BringToFront(form);
        return form;
    }
    TViewClass viewClass;
    try {
        viewClass = GetViewClass(Descriptor);
    } catch (const EViewRegistrationError &) {
        ShowInfo(NotImplementedMenuText());
        return nullptr;
    }
    TPrimaryForm *form = nullptr;
    try {
        form = viewClass.Create(this, Descriptor);
    } catch (const EReflexCrtError &E) {
        ShowWarning(E.Message());
        return nullptr;
    } catch (const Exception &E) {
        // The window is gone already; the user learns why it did not open.
        ShowError(E.Message());
        return nullptr;
    }
    ShowCreatedView(form);
    QCoreApplication::processEvents();
    return form;
}

TPrimaryForm *TViewManager::CreateZoomView(quint16 Descriptor, TKvorObject *AItem)
{
    const intptr_t item = reinterpret_cast<intptr_t>(AItem);
    // Zoom windows are unique per pair of kind and root item, so the same item may be open in
    // several kinds, and one kind may show several items.
    for (TPrimaryForm *form : FViewList)
        if (form->ViewType() == Descriptor && form->Perform(VmGetRootItem, 0, 0) == item) {
            form->show();
            BringToFront(form);
            return form;
        }
    // The lookup stands outside the try block, so for an unregistered kind the registration error
    // reaches the caller, where CreateAnyView shows a message instead.
    const TViewClass viewClass = GetViewClass(Descriptor);
    TPrimaryForm *form = nullptr;
    try {
        form = viewClass.Create(this, Descriptor);
    } catch (const EReflexCrtError &E) {
        ShowWarning(E.Message());
        return nullptr;
    } catch (const Exception &E) {
        ShowError(E.Message());
        return nullptr;
    }
    // The root item is set before the window is shown, because ShowCreatedView asks the window for
    // its size and its missing width.
    form->Perform(VmSetRootItem, 0, item);
    ShowCreatedView(form);
    return form;
}

TPrimaryForm *TViewManager::CreateGraphicView()
{
    TPrimaryForm *source = GetCurrentView();
    if (!source || !source->CanShowGraphics())
        return nullptr;
    // A chart window that already belongs to the source is returned as it is, without filling a
    // new list.
    const intptr_t existing = source->Perform(VmGetChartWindow, 901, reinterpret_cast<intptr_t>(this));
    if (existing != 0)
        return FormFromParam(existing);
    TPrimaryForm *chart = nullptr;
    {
        // The list lives on the stack and reaches the new chart window through Reserved. The
        // pointer is valid only until this block ends, so it is reset on the normal and on the
        // error path, and the chart has to take what it needs while it is being created and shown.
        TGraphicReflexList list;
        try {
            if (source->Perform(VmFillGraphicList, 0, reinterpret_cast<intptr_t>(&list)) != 0) {
                list.SetCaption(source->windowTitle());
                list.SourceFormID = source->ViewType();
                Reserved = &list;
                try {
                    chart = GetViewClass(VkChart).Create(this, VkChart);
                    ShowCreatedView(chart);
                } catch (const EViewRegistrationError &) {
                    ShowInfo(NotImplementedMenuText());
                }
            }
        } catch (...) {
            Reserved = nullptr;
            source->DropSelections();
            throw;
        }
        Reserved = nullptr;
    }
    source->DropSelections();
    return chart;
}

void TViewManager::ShowViews(const std::vector<int> &Kinds)
{
    for (int kind : Kinds)
        CreateAnyView(quint16(kind));
}

void TViewManager::CloseViews(const std::vector<int> &Kinds)
{
    const std::vector<TPrimaryForm *> views = FViewList;
    for (TPrimaryForm *form : views)
        if (IndexOf(form) >= 0 && std::find(Kinds.begin(), Kinds.end(), int(form->ViewType())) != Kinds.end())
            form->close();
}

void TViewManager::CloseViewWithID(quint16 Kind)
{
    if (TPrimaryForm *form = GetViewByDescriptor(Kind))
        form->close();
}

void TViewManager::CloseAnlViews()
{
    const std::vector<TPrimaryForm *> views = FViewList;
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (IndexOf(*it) >= 0 && !(*it)->GetIsInputForm())
            (*it)->close();
}

TPrimaryForm *TViewManager::CreateFirstView()
{
    QStringList kinds;
    TKvorHostObject *project = FProject;
    if (project && project->GetVarNum() > 0) {
        TIniFile *ini = GetConfigIniFile(kProjectsIni);
        const QString section = QStringLiteral("Project_%1").arg(project->GetVarNum());
        const bool isUnion = project->GetIsUnion();
        const QString ownType = VarTypeIniName(project->GetIsFact(), isUnion);
        const QString storedType = ini->ReadString(section, QStringLiteral("VarType"), QString());
        // A stored type that differs from the project's own makes the list unusable, for example
        // "Fact" against "Plan". A missing type is accepted for an ordinary project but not for a
        // union.
        const bool ignore = storedType != ownType && (!storedType.isEmpty() || isUnion);
        if (!ignore) {
            const int activity = int(project->GetEntType()) % 128;
            const QString storedActivity = ini->ReadString(section, QStringLiteral("Activity"), QString());
            if (storedActivity.isEmpty() || storedActivity == ActivityIniName(activity)) {
                // The key carries the activity number, as in OpenViews_2, so each activity has its
                // own list.
                const QString list = ini->ReadString(section, QStringLiteral("OpenViews_%1").arg(activity), QString());
                if (!list.isEmpty())
                    kinds = list.split(QLatin1Char(','));
            }
        }
    }
    // Reached without a usable stored list, also for a null project, which falls through to the
    // last branch and gets the balance window.
    if (kinds.isEmpty()) {
        if (project && !project->GetIsFact() && project->GetIsUnion())
            kinds << QString::number(VkBalancePlan);
        else if (project && project->GetEntType() == etSIMPLE)
            kinds << QString::number(VkFinProperty);
        else
            kinds << QString::number(VkBalance);
    }
    TPrimaryForm *last = nullptr;
    for (const QString &entry : kinds) {
        // Reset for each entry, so the result speaks for the last entry alone: it is null when
        // that one was skipped, even if earlier windows opened.
        last = nullptr;
        bool ok = false;
        const int kind = entry.trimmed().toInt(&ok);
        // A damaged entry is skipped like an unregistered kind: a bad line in
        // Projects.ini must never keep a variant from opening.
        if (!ok || kind < 0 || kind > 0xFFFF)
            continue;
        if (kind == VkFamily215) {
            // This kind is opened only when its family exists and has at least one item.
            auto *family = project ? dynamic_cast<TKvorHostObject *>(project->SearchObject(215, 0, 0)) : nullptr;
            if (!family || family->GetCount() == 0)
                continue;
        }
        TViewClass viewClass;
        try {
            viewClass = GetViewClass(quint16(kind));
        } catch (const EViewRegistrationError &) {
            continue;
        }
        try {
            last = viewClass.Create(this, quint16(kind));
        } catch (const EReflexCrtError &) {
            // Skipped silently, where CreateAnyView would warn, so that the remaining stored
            // windows still open. Errors of other types leave the function.
            continue;
        }
        ShowCreatedView(last);
        QCoreApplication::processEvents();
    }
    return last;
}

void TViewManager::VMMakeFirst()
{
    if (Count() == 0) {
        // With no window left, one of the last kind is created again. It takes the geometry
        // DoOnViewClose remembered, provided a kind is recorded and the rectangle is valid.
        TPrimaryForm *form = CreateAnyView(LastViewType());
        KVOR_ASSERT(form, "TViewManager.VMMakeFirst");
        if (FLastViewType != 0 && FLastViewBounds.isValid())
            form->setGeometry(FLastViewBounds);
    }
    // Raising in list order leaves the last window on top, and it is the one activated below.
    const std::vector<TPrimaryForm *> views = FViewList;
    for (TPrimaryForm *form : views)
        form->raise();
    // The variant's current window becomes the active one, so that the
    // variant is the current one too.
    if (!views.empty() && !views.back()->UserReportMode())
        BringToFront(views.back());
}

void TViewManager::DoOnViewActivate(TPrimaryForm *AForm)
{
    KVOR_ASSERT(AForm, "TViewManager.DoOnViewActivate");
    if (IndexOf(AForm) < 0)
        return;
    SetCurrentView(AForm);
    TKvorHostObject *owner = FProject ? FProject->Owner() : nullptr;
    if (!owner)
        return;
    const int idx = owner->IndexOf(FProject);
    // The activated window's project moves to the end of its owner's list. When it is already
    // there, the other windows are not raised again, so switching between windows of one project
    // does not restack them.
    if (idx >= 0 && idx != owner->GetCount() - 1) {
        owner->Move(idx, owner->GetCount() - 1);
        const std::vector<TPrimaryForm *> views = FViewList;
        for (TPrimaryForm *form : views) {
            if (form->isMinimized())
                form->showNormal();
            if (form != AForm)
                form->raise();
        }
    }
}

void TViewManager::DoOnViewClose(TPrimaryForm *AForm, bool &Action)
{
    if (!AForm)
        return;
    if (IndexOf(AForm) < 0)
        throw EAssertionFailed(QStringLiteral("Окно не принадлежит этому проекту"));
    Action = true;
    // The refusal comes before Detach, so a locked window stays in the list and keeps its
    // handlers.
    if (AForm->StateSet({vsLOCKED})) {
        Action = false;
        return;
    }
    auto *reflexForm = dynamic_cast<TReflexForm *>(AForm);
    // VMMakeFirst creates a window from its kind alone. Windows with a root item and comparison
    // windows need more than that, so they are not remembered.
    if (reflexForm && !reflexForm->HasRootItem() && AForm->Perform(VmIsCompareView, 0, 0) == 0) {
        FLastViewType = AForm->ViewType();
        FLastViewBounds = AForm->geometry();
    }
    Detach(AForm);
    AForm->SetViewState(vsCLOSING, true);
}

void TViewManager::RecalcOutput()
{
    TKvorHostObject *project = RequireProject("TViewManager.VmRecalcOutput");
    // The first family in project order with a priority of at least 110 starts one recalculation
    // over periods 1 to the project's range, and the loop ends there. Without such a family
    // nothing is recalculated.
    for (int i = 0; i < project->GetCount(); ++i)
        if (auto *family = dynamic_cast<TFamily *>(project->GetItems(i)); family && family->GetPriority() >= 110) {
            RecalcProject(family->GetFamilyNo(), 1, project->GetRange());
            break;
        }
}

bool TViewManager::HandleMessage(TMessage &M)
{
    switch (M.Msg) {
    case VmOpenView:
        M.Result = FormParam(M.WParam == VkChart ? CreateGraphicView() : CreateAnyView(quint16(M.WParam)));
        return true;
    case VmOpenZoomView:
        M.Result = FormParam(CreateZoomView(quint16(M.WParam), reinterpret_cast<TKvorObject *>(M.LParam)));
        return true;
    // The scope operator selects the message constant, since inside the class the bare name means
    // the method.
    case ::VMMakeFirst:
        this->VMMakeFirst();
        return true;
    case VmFactorsChanged:
    case VmCurrentProjectCommand:
        DoPostMessage(quint16(M.Msg), quint16(M.WParam), M.LParam);
        return true;
    case VmRebuild:
    case VmSecondLookUpChanged:
    case VmFactSettingsChanged: {
        KVOR_ASSERT(FProject, "Не задан проект.");
        // The project handles the message at once, before it is posted to the windows, so they
        // find the project already changed.
        FProject->Perform(quint16(M.Msg), quint16(M.WParam), M.LParam);
        DoPostMessage(quint16(M.Msg), quint16(M.WParam), M.LParam);
        return true;
    }
    case VmRecalcOutput:
        // The calculation runs before the message is posted, so the windows receive it with the
        // new figures in place.
        RecalcOutput();
        DoPostMessage(quint16(M.Msg), quint16(M.WParam), M.LParam);
        return true;
    case VmUpdateView:
        if (QWidget *main = MainForm())
            PostMessageTo(main, VmProjectRecalculated, 0,
                          reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(FProject)), true);
        DoPostMessage(quint16(M.Msg), quint16(M.WParam), M.LParam);
        return true;
    case VmFinYearChanged:
        if (FProject)
            FProject->SetModified(true);
        UpdateViews();
        return true;
    case VmUpdateAllViews:
    case VmUpdateAllViewsB103:
        DefaultHandler(M);
        UpdateViews();
        return true;
    case VmCanShowAgroView:
        M.Result = 0;
        return true;
    default:
        return TViewLink::HandleMessage(M);
    }
}

// ---- exports ------------------------------------------------------------------------------------

bool TViewManager::CanShowGraphics()
{
    TPrimaryForm *form = GetCurrentView();
    return form && form->CanShowGraphics();
}

bool TViewManager::CanExportToWord()
{
    TPrimaryForm *form = GetCurrentView();
    if (!form)
        return false;
    // For these kinds the answer is no without asking the window; the other kinds decide for
    // themselves.
    switch (form->ViewType()) {
    case VkKvorpResume:
    case VkShortResume:
    case VkNoExport1023:
    case VkNoExport1046:
        return false;
    default:
        return form->CanExportToWord();
    }
}

bool TViewManager::CanExportToExcel()
{
    TPrimaryForm *form = GetCurrentView();
    if (!form || form->IsGraphicView())
        return false;
    // Beyond graphic windows and the kinds barred from document export, the two problem kinds are
    // refused as well.
    switch (form->ViewType()) {
    case VkKvorpResume:
    case VkShortResume:
    case VkNoExport1023:
    case VkNoExport1046:
    case VkProblemsReport:
    case VkProblems:
        return false;
    default:
        return form->CanExportToExcel();
    }
}

bool TViewManager::CanExportToText()
{
    TPrimaryForm *form = GetCurrentView();
    return form && form->CanExportToText();
}

void TViewManager::ExportCurrentViewToText()
{
    if (CanExportToText())
        GetCurrentView()->ExportToText();
}

void TViewManager::ExportCurrentViewToMSWord()
{
    TPrimaryForm *form = GetCurrentView();
    if (!form)
        return;
    const bool isGraphic = form->IsGraphicView();
    bool run = true;
    // DoPrePrint can veto the export by clearing run, and this happens before the user is asked
    // for a target file.
    form->DoPrePrint(run);
    if (!run)
        return;
    TExportServices &services = ExportServices();
    IRTFExport *document = services.CreateRTFExportByDialog ? services.CreateRTFExportByDialog(isGraphic, form) : nullptr;
    if (!document)
        return;
    // The window may be destroyed while it handles the export message, so its state is reset only
    // if it still exists.
    const QPointer<TPrimaryForm> guard(form);
    form->SetViewState(vsEXPORTING, true);
    bool success = false;
    QString error;
    try {
        // A result of 0 means success here, the reverse of the usual truth value.
        success = form->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(document)) == 0;
    } catch (const Exception &E) {
        error = E.Message();
    } catch (const std::exception &E) {
        error = QString::fromUtf8(E.what());
    }
    if (guard)
        guard->SetViewState(vsEXPORTING, false);
    // The failure is told once the window no longer shows the export state.
    if (!error.isEmpty())
        ShowError(error);
    // Only a successful export is finished. The document is released in either case, and the
    // library is let go after that.
    if (success && services.FinishWordExport)
        services.FinishWordExport(document);
    document->Release();
    if (services.ReleaseExportManager)
        services.ReleaseExportManager();
}

bool TViewManager::CheckExcelVersion()
{
    // A positive version is remembered. An unknown one is not, so the next export asks again.
    if (FExcelVersion > 0)
        return true;
    auto &version = ExportServices().ExcelVersion;
    if (version) {
        const int v = version();
        if (v > 0) {
            FExcelVersion = v;
            return true;
        }
    }
    return false;
}

void TViewManager::ExportCurrentViewToMSExcel()
{
    CheckExcelVersion();
    TExportServices &services = ExportServices();
    std::vector<TPrimaryForm *> chosen;
    // 0: the current window alone; 1: windows chosen by the user.
    const int kind = ExportSettings().ExcelExportKind;
    if (kind == 0) {
        if (TPrimaryForm *form = GetCurrentView())
            chosen.push_back(form);
    } else if (kind == 1) {
        if (!services.ChooseExcelExportList || !services.ChooseExcelExportList(FViewList, chosen))
            return;
    } else {
        return;
    }
    // An unknown version counts as an old one. A grid of 300 columns is therefore refused under
    // version 11 or 0 and exported from version 12 on.
    const int limit = FExcelVersion >= 12 ? 16384 : 255;
    QStringList tooWide;
    std::vector<QPointer<TPrimaryForm>> toExport;
    for (TPrimaryForm *form : chosen) {
        if (form->Perform(VmGetColCount, 0, 0) > limit)
            tooWide << form->AliasCaption();
        else
            toExport.emplace_back(form);
    }
    if (!tooWide.isEmpty() && services.ShowXLExceedDlg)
        services.ShowXLExceedDlg(tooWide, limit);
    if (toExport.empty())
        return;

    std::unique_ptr<TXLWaitDialog> dialog = services.CreateXLWaitDialog ? services.CreateXLWaitDialog() : nullptr;
    // vsLOCKED makes DoOnViewClose refuse to close the window, and disabling it stops user input.
    // Every way out after this loop must pass through UnlockExportedWindows.
    for (auto &form : toExport) {
        form->DoStateChange({vsLOCKED}, {});
        form->setEnabled(false);
    }
    TCustomExcelExporter *exporter = nullptr;
    try {
        exporter = services.CreateExcelExporter ? services.CreateExcelExporter() : nullptr;
        if (dialog) {
            dialog->SetLimit(int(toExport.size()));
            dialog->Show();
        }
        for (auto &form : toExport) {
            // A window can still disappear while others are exported, in which case its pointer
            // has become null.
            if (!form)
                continue;
            if (dialog)
                dialog->SetFormName(form->AliasCaption());
            // The wait dialog makes room for the dialog this kind shows itself, and returns on
            // success as well as on a reported error.
            const bool hide = form->ViewType() == VkOwnExportDialog && dialog;
            try {
                if (hide)
                    dialog->Hide();
                form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(exporter));
                if (hide)
                    dialog->Show();
            } catch (const Exception &E) {
                if (hide)
                    dialog->Show();
                ShowError(E.Message());
            }
            if (dialog)
                dialog->StepGauge();
        }
    } catch (...) {
        // Fall through to the clean-up below, then let the error go on.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (dialog)
            dialog->Hide();
        dialog.reset();
        if (exporter && services.FreeExcelExporter)
            services.FreeExcelExporter(exporter);
        UnlockExportedWindows(toExport);
        throw;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (dialog)
        dialog->Hide();
    dialog.reset();
    if (exporter && services.FreeExcelExporter)
        services.FreeExcelExporter(exporter);
    UnlockExportedWindows(toExport);
}

void TViewManager::StoreToIniFile()
{
    TKvorHostObject *project = FProject;
    // The ini section is named after the variant number, so a project without a positive number
    // stores nothing.
    if (!project || project->GetVarNum() <= 0)
        return;
    QStringList kinds;
    // Walks from the latest window back and prepends, which keeps list order in the file: storable
    // kinds 1, 2, 3, 4 give "2,3,4". CreateFirstView opens them in that order, so the latest comes
    // last again.
    for (auto it = FViewList.rbegin(); it != FViewList.rend() && kinds.size() < 3; ++it) {
        TPrimaryForm *form = *it;
        if (IsUnstoredKind(form->ViewType()))
            continue;
        // CreateFirstView has only the kind to work from, so windows that depend on a root item,
        // auxiliary ones and comparison windows are left out.
        if (form->Perform(VmGetRootItem, 0, 0) != 0 || form->Perform(VmIsAuxView, 0, 0) != 0 ||
            form->Perform(VmIsCompareView, 0, 0) != 0)
            continue;
        kinds.prepend(QString::number(form->ViewType()));
    }
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    const QString section = QStringLiteral("Project_%1").arg(project->GetVarNum());
    const int activity = int(project->GetEntType()) % 128;
    // Type and activity go along with the list because CreateFirstView checks both before it
    // trusts the stored kinds.
    ini->WriteString(section, QStringLiteral("VarType"), VarTypeIniName(project->GetIsFact(), project->GetIsUnion()));
    ini->WriteString(section, QStringLiteral("Activity"), ActivityIniName(activity));
    // An empty list is written too. It replaces the earlier one, and the next opening then falls
    // back to the default window.
    ini->WriteString(section, QStringLiteral("OpenViews_%1").arg(activity), kinds.join(QLatin1Char(',')));
}
