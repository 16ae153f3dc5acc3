// The view manager on a fake variant: opening by kind, the stored list of
// open windows, message fan-out and posting, closing, charts and exports.
#include "ViewTestSupport.h"

#include "common/RecordingExports.h"
#include "core/IniFiles.h"
#include "views/GraphicReflectors.h"
#include "views/WindowArrangements.h"

#include <QStatusBar>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// Each test has at most one manager in m_manager, made by Manager() and driven through Open,
// Perform and the other manager calls. Posted messages and deferred deletions wait until Flush, so
// a test that checks them has to flush first.
class ViewManagerTest : public ViewFixture
{
protected:
    void TearDown() override
    {
        // A fixture member is destroyed only after TearDown has returned, so without this reset
        // the manager and its windows would still be alive while the base fixture takes its own
        // parts down.
        m_manager.reset();
        ViewFixture::TearDown();
    }
    TViewManager *Manager(FakeProject *Project = nullptr)
    {
        // The new manager is created before reset frees the previous one, so on a second call both
        // exist for a moment, and the pointer returned earlier dangles afterwards. A test that
        // needs the old variant closed first must reset m_manager itself or call CloseVariant.
        m_manager.reset(CreateViewManager(Project ? Project : NewProject()));
        return m_manager.get();
    }
    // The cast is unchecked. It holds because Manager() hands over nothing but FakeProject
    // objects, and it needs a manager to exist.
    FakeProject *Variant() { return static_cast<FakeProject *>(m_manager->GetProject()); }
    // Frees the manager the way the project manager closes a variant.
    void CloseVariant()
    {
        m_manager.reset();
        Flush();
    }
    TIniFile &Projects() { return *GetConfigIniFile(kProjectsIni); }

    std::unique_ptr<TViewManager> m_manager;
};

TEST_F(ViewManagerTest, OpenViewCreatesTheWindowOnceAndThenActivatesIt)
{
    TViewManager *manager = Manager();
    TestViewForm *first = Open(manager, 21);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ViewType(), 21);
    EXPECT_EQ(first->mdiArea(), m_area);
    EXPECT_TRUE(first->isVisible());
    TestViewForm *other = Open(manager, 22);
    EXPECT_EQ(manager->GetCurrentView(), other);

    // Opening kind 21 again gives back the same window and moves it to the end of the list, so the
    // order 21, 22 becomes 22, 21. The current window is the last one in that order.
    EXPECT_EQ(Open(manager, 21), first);
    EXPECT_EQ(Kinds(manager), (std::vector<int>{22, 21}));
    EXPECT_EQ(manager->GetCurrentView(), first);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ViewManagerTest, KindsWithoutAWindowClassTellTheUser)
{
    TViewManager *manager = Manager();
    // 33 is requested by the taxes window but has no window class; 1001 is the chart.
    EXPECT_EQ(manager->Perform(VmOpenView, 33, 0), 0);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Данный пункт меню еще не реализован"_s);
    EXPECT_EQ(manager->Count(), 0);

    // A window that cannot build its rows: its error as a warning, no window.
    m_messages.Clear();
    // A direct request for such a kind has to report the error. The start-up list treats the same
    // situation differently: FirstWindowsOfAVariant expects it to be skipped without a message.
    EXPECT_EQ(manager->Perform(VmOpenView, 998, 0), 0);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Kind, mdtWarning);
    EXPECT_EQ(manager->Count(), 0);
}

TEST_F(ViewManagerTest, ChartRequestFillsTheListThenDiscardsIt)
{
    TViewManager *manager = Manager();
    TestViewForm *form = Open(manager, 21);
    form->Graphics = true;
    // Answers sets what the window returns for a message. Here 1 means that it filled the chart
    // list, and the 0 set further down means that it had nothing to offer.
    form->Answers[VmFillGraphicList] = 1;

    EXPECT_EQ(manager->Perform(VmOpenView, 1001, 0), 0);
    EXPECT_EQ(form->ReceivedCount(VmGetChartWindow), 1);
    // The pointer is only compared with null. The request is over by now and the manager's
    // Reserved is expected to be empty again, so the list must not be read through FilledList.
    EXPECT_NE(form->FilledList, nullptr);
    EXPECT_EQ(manager->Reserved, nullptr);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Данный пункт меню еще не реализован"_s);

    // A window that fills nothing gets no message.
    m_messages.Clear();
    form->Answers[VmFillGraphicList] = 0;
    manager->Perform(VmOpenView, 1001, 0);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ViewManagerTest, ClosingTheVariantStoresTheLastThreeWindowsAndReopeningRestoresThem)
{
    TViewManager *manager = Manager();
    // With 600 opened last, the order is 2, 21, 22, 5, 600. The detail window 600 drops out, and
    // the last three of the remaining four give the stored text "21,22,5".
    for (int kind : {2, 21, 22, 5})
        Open(manager, kind);
    // A detail window (it answers its root item) is not stored.
    Open(manager, 600)->Answers[VmGetRootItem] = 1;
    CloseVariant();

    EXPECT_EQ(Projects().ReadString(u"Project_5"_s, u"VarType"_s, {}), u"Fact"_s);
    EXPECT_EQ(Projects().ReadString(u"Project_5"_s, u"Activity"_s, {}), u"Производство"_s);
    // The number at the end of the key is the variant's activity as an integer, so each activity
    // has a list of its own. The table test below builds the same key from entType.
    EXPECT_EQ(Projects().ReadString(u"Project_5"_s, u"OpenViews_1"_s, {}), u"21,22,5"_s);

    // This manager gets a new project object, so the window list can reach it only through the ini
    // file. That is why the first variant has to be closed before this line.
    TViewManager *again = Manager();
    TPrimaryForm *last = again->CreateFirstView();
    EXPECT_EQ(Kinds(again), (std::vector<int>{21, 22, 5}));
    EXPECT_EQ(last, again->GetCurrentView());
}

TEST_F(ViewManagerTest, FirstWindowsOfAVariant)
{
    struct Case {
        const char *name;
        QString varType;
        QString views;
        bool isFact;
        bool isUnion;
        TCalcType entType;
        std::vector<int> expected;
    };
    // Two rows show how the list is read. In "x, 21,,2.5,5" the entries x, the empty one and 2.5
    // are dropped, while 21 is accepted despite its leading blank, which leaves 21 and 5. A list
    // stored under "Plan" is ignored for a fact variant, which then starts with its default window
    // 2.
    const Case cases[] = {
        {"stored list", u"Fact"_s, u"5,21"_s, true, false, etPRODUCTION, {5, 21}},
        {"stored for a plan variant, now fact", u"Plan"_s, u"5,21"_s, true, false, etPRODUCTION, {2}},
        {"nothing stored, fact", {}, {}, true, false, etPRODUCTION, {2}},
        {"nothing stored, plan union", {}, {}, false, true, etPRODUCTION, {600}},
        {"nothing stored, simplified taxation", {}, {}, true, false, etSIMPLE, {607}},
        {"unregistered kinds skipped", u"Fact"_s, u"33,21,9999"_s, true, false, etPRODUCTION, {21}},
        {"damaged entries skipped", u"Fact"_s, u"x, 21,,2.5,5"_s, true, false, etPRODUCTION, {21, 5}},
        {"a window that cannot build skipped", u"Fact"_s, u"40,22"_s, true, false, etPRODUCTION, {22}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the variant at the end of each turn stores its windows in this same section.
        // Without the erase, a row that expects nothing stored could start with the list of the
        // row before it.
        Projects().EraseSection(u"Project_5"_s);
        const int activity = int(c.entType);
        // An empty varType leaves both keys unwritten, which is how the "nothing stored" rows are
        // set up.
        if (!c.varType.isEmpty()) {
            Projects().WriteString(u"Project_5"_s, u"VarType"_s, c.varType);
            Projects().WriteString(u"Project_5"_s, u"OpenViews_%1"_s.arg(activity), c.views);
        }
        FakeProject *project = NewProject();
        project->IsFact = c.isFact;
        project->IsUnion = c.isUnion;
        project->EntType = c.entType;
        TViewManager *manager = Manager(project);
        manager->CreateFirstView();
        EXPECT_EQ(Kinds(manager), c.expected);
        EXPECT_EQ(m_messages.Count(), 0);
        // The manager must go before the next turn writes its list. If it were left to Manager(),
        // it would be freed after that write, and its closing would overwrite the prepared entries
        // before CreateFirstView reads them.
        m_manager.reset();
        Flush();
    }
}

TEST_F(ViewManagerTest, UpdateOtherViewsReachesEveryWindowButTheSender)
{
    TViewManager *manager = Manager();
    TestViewForm *a = Open(manager, 2);
    TestViewForm *b = Open(manager, 21);
    TestViewForm *c = Open(manager, 22);
    // The sender travels in LParam, and the manager leaves out the window it names.
    manager->Perform(VmUpdateOtherViews, 0, FormParam(b));
    EXPECT_EQ(a->Updates, 1);
    EXPECT_EQ(b->Updates, 0);
    EXPECT_EQ(c->Updates, 1);

    // Messages the manager does not handle go last attached first, until one
    // answers; the answer stops the walk but is not passed back.
    b->Answers[VmGetColCount] = 7;
    EXPECT_EQ(manager->Perform(VmGetColCount, 0, 0), 0);
    EXPECT_EQ(c->ReceivedCount(VmGetColCount), 1);
    EXPECT_EQ(b->ReceivedCount(VmGetColCount), 1);
    EXPECT_EQ(a->ReceivedCount(VmGetColCount), 0);
}

TEST_F(ViewManagerTest, PostedMessagesArriveLaterAndNeverReachAFreedWindowOrObject)
{
    TViewManager *manager = Manager();
    TestViewForm *a = Open(manager, 2);
    TestViewForm *b = Open(manager, 21);
    // Delivers what opening the windows has queued, so that the counts after the clearing start
    // from zero.
    Flush();
    a->Received.clear();
    b->Received.clear();
    TKvorObject *family = new FakeFamily(Variant(), 31);

    // The change is only posted: no window has heard of it until the Flush below, although the
    // factor belongs to the family straight away.
    manager->SetActiveFactors(31, 2);
    EXPECT_EQ(a->ReceivedCount(VmFactorsChanged), 0);
    Flush();
    ASSERT_EQ(a->ReceivedCount(VmFactorsChanged), 1);
    EXPECT_EQ(a->Received.back().LParam, reinterpret_cast<intptr_t>(family));
    EXPECT_EQ(manager->GetActiveFactors(31), 2);

    // The family goes and window b closes before the next delivery.
    manager->SetActiveFactors(31, 3);
    b->close();
    // Delivers deferred deletions alone. Window b is really freed here while the factor message
    // stays queued; a full Flush could deliver that message first and the test would prove
    // nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto &freed = TestViewForm::Log();
    // Checks the precondition of the test, that b is already destroyed. From here on b serves only
    // as an address to compare.
    ASSERT_NE(std::find(freed.begin(), freed.end(), b), freed.end());
    delete family;
    Flush();
    ASSERT_EQ(a->ReceivedCount(VmFactorsChanged), 2);
    // The message still arrives, making two in all, but the pointer to the deleted family has been
    // replaced by 0. A receiver must therefore expect a null LParam.
    EXPECT_EQ(a->Received.back().LParam, 0);
    EXPECT_EQ(Kinds(manager), (std::vector<int>{2}));
}

TEST_F(ViewManagerTest, LockedWindowRefusesToCloseAndTheLastClosedKindReopensAtItsBounds)
{
    TViewManager *manager = Manager();
    TestViewForm *form = Open(manager, 22);
    // The first set holds the states to enter, the second the states to leave.
    form->DoStateChange({vsLOCKED}, {});
    EXPECT_EQ(form->StatusBar()->currentMessage(), u"   Окно заблокировано на время экспорта"_s);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(manager->Count(), 1);

    form->DoStateChange({}, {vsLOCKED});
    form->setGeometry(10, 20, 300, 200);
    // The bounds are read back from the window and kept as a copy, because the window is gone once
    // it has closed and Flush has run.
    const QRect bounds = form->geometry();
    EXPECT_TRUE(form->close());
    Flush();
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(manager->LastViewType(), 22);

    // With no window open, this request reopens the kind remembered in LastViewType.
    manager->Perform(VMMakeFirst, 0, 0);
    ASSERT_EQ(manager->Count(), 1);
    EXPECT_EQ(manager->ViewList()[0]->ViewType(), 22);
    EXPECT_EQ(manager->ViewList()[0]->geometry(), bounds);
}

TEST_F(ViewManagerTest, RecalcOutputStartsAtTheFirstOutputFamily)
{
    FakeProject *project = NewProject();
    auto *input = new TestTreeFamily(project, 3);
    input->SetPriority(100);
    auto *output = new TestTreeFamily(project, 104);
    output->SetPriority(110);
    TViewManager *manager = Manager(project);
    // Family 21 (priority 120) stands first in the variant's order.
    project->Move(0, project->GetCount() - 1);
    TestViewForm *form = Open(manager, 2);
    Flush();
    manager->Perform(VmRecalcOutput, 0, 0);
    ASSERT_EQ(project->Recalcs.size(), 1u);
    // Family 3 with priority 100 does not count as output. Of the output priorities 110 and 120
    // the lower one comes first, so the recalculation starts at family 104 whatever the order of
    // the list.
    EXPECT_EQ(project->Recalcs[0].FamilyNo, 104);
    EXPECT_EQ(project->Recalcs[0].To, project->Range);
    // The grid update arrives during Perform itself, whereas VmRecalcOutput is counted only after
    // the Flush, since it is posted.
    EXPECT_EQ(form->ReceivedCount(VmUpdateGrid), 1);
    Flush();
    EXPECT_EQ(form->ReceivedCount(VmRecalcOutput), 1);
}

TEST_F(ViewManagerTest, DocumentExportRunsThroughTheManagerAndReleasesTheDocument)
{
    RecordingExportServices exports;
    exports.DocumentToReturn = &exports.Document;
    TViewManager *manager = Manager();
    TestViewForm *form = Open(manager, 21);
    form->SetShowTitleInTOC(true);

    manager->ExportCurrentViewToMSWord();
    // The whole log is compared, so the order counts as well: the manager is freed before the
    // finish step, and the document is released last.
    EXPECT_EQ(exports.Log, (QStringList{u"dialog graphic=0"_s, u"manager.create"_s, u"manager.param"_s,
                                        u"manager.init"_s, u"manager.word"_s, u"manager.free"_s, u"finish"_s,
                                        u"release"_s}));
    EXPECT_EQ(exports.Document.Refs, 0);
    EXPECT_EQ(exports.LastInfo.Size, kExportInfoSize);
    EXPECT_EQ(exports.LastInfo.EIFormID, 21);
    EXPECT_EQ(exports.LastInfo.EIPrjName, u"Вариант"_s);
    // True is passed as -1 here, not as 1.
    EXPECT_EQ(exports.LastInfo.EIIsFact, -1);
    EXPECT_EQ(exports.LastInfo.EIColsOnPage, 5);
    EXPECT_EQ(exports.LastInfo.EIFlags & kExportFlagTitleInTOC, kExportFlagTitleInTOC);
    EXPECT_FALSE(form->StateSet({vsEXPORTING}));
    // The standard manager widens the name column of every document table.
    RecordingTable table;
    ASSERT_TRUE(exports.LastBeforeFillTable);
    // The export is over by now, so the test calls the stored callback itself. Column 0 is
    // expected to get the width 60.
    exports.LastBeforeFillTable(nullptr, &table);
    EXPECT_EQ(table.Widths, (std::vector<std::pair<int, int>>{{0, 60}}));
}

// A message service that notes whether the window was still exporting when the error came.
class StateCheckingService final : public TMessageService
{
public:
    // Form is kept as a reference to the caller's pointer variable, which has to be a TPrimaryForm
    // pointer and outlive the service. The constructor installs the service and remembers the
    // previous one for the destructor, so such services must be nested strictly.
    explicit StateCheckingService(TPrimaryForm *&Form) : m_form(Form), m_previous(InstallMessageService(this)) {}
    ~StateCheckingService() override { InstallMessageService(m_previous); }
    int Show(const TMessageRequest &request) override
    {
        Texts << request.Text;
        ExportingAtMessage = m_form && m_form->StateSet({vsEXPORTING});
        return DefaultMessageResult(request);
    }
    QStringList Texts;
    // Starts as true so that the test also fails when no message is shown at all.
    bool ExportingAtMessage = true;

private:
    TPrimaryForm *&m_form;
    TMessageService *m_previous;
};

TEST_F(ViewManagerTest, FailedDocumentExportIsReportedAfterTheExportStateIsCleared)
{
    RecordingExportServices exports;
    exports.DocumentToReturn = &exports.Document;
    exports.FailExport = [] { throw EDataObjError(u"Диск заполнен"_s); };
    TViewManager *manager = Manager();
    TPrimaryForm *form = Open(manager, 21);
    // While this object lives, messages go to it and not to m_messages. Being declared last, it is
    // destroyed first, while form still exists.
    StateCheckingService messages(form);

    manager->ExportCurrentViewToMSWord();
    EXPECT_EQ(messages.Texts, QStringList{u"Диск заполнен"_s});
    EXPECT_FALSE(messages.ExportingAtMessage);
    // A failed export skips the finish step, but the manager and the document must be released all
    // the same.
    EXPECT_FALSE(exports.Log.contains(u"finish"_s));
    EXPECT_EQ(exports.ManagersAlive, 0);
    EXPECT_EQ(exports.Document.Refs, 0);
    EXPECT_TRUE(exports.Log.contains(u"release"_s));
}

TEST_F(ViewManagerTest, SpreadsheetExportSkipsTooWideWindowsReportsFailuresAndReleasesEverything)
{
    RecordingExportServices exports;
    ExportSettings().ExcelExportKind = 1;
    TViewManager *manager = Manager();
    TestViewForm *narrow = Open(manager, 2);
    TestViewForm *wide = Open(manager, 21);
    TestViewForm *last = Open(manager, 22);
    // One column more than the 255 the older format allows.
    wide->Answers[VmGetColCount] = 256;
    int calls = 0;
    exports.FailExport = [&] {
        // Only the first export throws. The second one has to run regardless, which shows that one
        // failed window does not end the whole export.
        if (++calls == 1)
            throw EDataObjError(u"Лист не создан"_s);
    };
    bool lockedDuringExport = false;
    last->OnStateChange = [&](TPrimaryForm *, TViewStates Enter, TViewStates) {
        lockedDuringExport = lockedDuringExport || Enter.Contains(vsLOCKED);
    };

    manager->ExportCurrentViewToMSExcel();
    EXPECT_TRUE(exports.Log.contains(u"exceed 255: Окно 21"_s));
    EXPECT_EQ(narrow->ReceivedCount(VmExportToExcel), 1);
    EXPECT_EQ(wide->ReceivedCount(VmExportToExcel), 0);
    EXPECT_EQ(last->ReceivedCount(VmExportToExcel), 1);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Лист не создан"_s);
    // Every manager was released, then the exporter; no window stays locked.
    EXPECT_EQ(exports.ManagersAlive, 0);
    // Two managers for three windows: the one that was too wide never got one.
    EXPECT_EQ(exports.Log.count(u"manager.free"_s), 2);
    EXPECT_EQ(exports.Log.last(), u"exporter.free"_s);
    EXPECT_TRUE(lockedDuringExport);
    for (TPrimaryForm *f : {static_cast<TPrimaryForm *>(narrow), static_cast<TPrimaryForm *>(last)}) {
        EXPECT_FALSE(f->StateSet({vsLOCKED}));
        EXPECT_TRUE(f->isEnabled());
    }

    // From format version 12 on the limit is 16384 columns.
    exports.ExcelVersion = 12;
    // Replaces the manager, so narrow, wide and last dangle from here on. FailExport is still
    // installed, but calls is already past 1 and it no longer throws.
    Manager();
    TestViewForm *again = Open(m_manager.get(), 21);
    again->Answers[VmGetColCount] = 256;
    m_manager->ExportCurrentViewToMSExcel();
    EXPECT_EQ(again->ReceivedCount(VmExportToExcel), 1);
}

// The windows of three variants, six each, opened one after another: each
// opens inside the area, on a spot of its own; cascaded they keep at least
// their arranged size and stay inside the area; tiled, none overlaps another.
TEST_F(ViewManagerTest, WindowsOpenApartAndCascadeAndTileInsideTheArea)
{
    // The variants must be open at the same time, and m_manager can hold only one, so the managers
    // are kept here.
    std::vector<std::unique_ptr<TViewManager>> managers;
    std::vector<TPrimaryForm *> forms;
    for (int v = 0; v < 3; ++v) {
        managers.emplace_back(CreateViewManager(NewProject()));
        for (int kind : {2, 5, 21, 22, 600, 607}) {
            TPrimaryForm *form = Open(managers.back().get(), kind);
            ASSERT_NE(form, nullptr);
            forms.push_back(form);
        }
    }
    const QRect room = m_area->viewport()->rect();
    const auto inside = [&](TPrimaryForm *f) { return room.contains(f->geometry()); };
    // Placed as they opened (at the size they opened with).
    std::set<std::pair<int, int>> spots;
    for (TPrimaryForm *f : forms) {
        EXPECT_TRUE(inside(f)) << f->windowTitle().toStdString();
        // The set keeps each corner once, so its size equals the number of windows, 3 times 6 or
        // 18, only if no two share a spot.
        spots.insert({f->x(), f->y()});
    }
    EXPECT_EQ(spots.size(), forms.size()) << "two windows on one spot";

    CascadeWindows(m_area);
    spots.clear();
    for (TPrimaryForm *f : forms) {
        // A window whose arranged size exceeds the area only has to reach the area's size: 900
        // wide in an area of 800 is checked against 800.
        const QSize least = f->ArrangedSize().boundedTo(room.size());
        EXPECT_GE(f->width(), least.width());
        EXPECT_GE(f->height(), least.height());
        EXPECT_TRUE(inside(f)) << f->geometry().x() << "," << f->geometry().y();
        spots.insert({f->x(), f->y()});
    }
    EXPECT_EQ(spots.size(), forms.size()) << "two windows on one spot";

    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        TileWindows(m_area, horizontal);
        for (size_t i = 0; i < forms.size(); ++i) {
            EXPECT_TRUE(inside(forms[i]));
            // The area holds so many at their least size: none is squeezed.
            const QSize least = forms[i]->minimumSizeHint();
            EXPECT_GE(forms[i]->width(), least.width());
            EXPECT_GE(forms[i]->height(), least.height());
            // Starting at i + 1 compares each pair once and never a window with itself.
            for (size_t j = i + 1; j < forms.size(); ++j)
                EXPECT_FALSE(forms[i]->geometry().intersects(forms[j]->geometry()))
                    << forms[i]->windowTitle().toStdString() << " / " << forms[j]->windowTitle().toStdString();
        }
    }
    for (auto &m : managers)
        m.reset();
}

} // namespace
