// Reflector windows: rows owned by the window, items freed under open
// windows, batches, sorting, refresh fan-out, export records and expand rules.
#include "ViewTestSupport.h"

#include "common/RecordingExports.h"

using namespace Qt::StringLiterals;

namespace {

// Each test opens its own windows on a new manager, which is released before the base fixture is
// torn down.
class ReflexFormTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_manager.reset(CreateViewManager(NewProject()));
    }
    void TearDown() override
    {
        m_manager.reset();
        ViewFixture::TearDown();
    }
    TestTreeFamily *Family21() { return Family(m_manager->GetProject(), 21); }

    std::unique_ptr<TViewManager> m_manager;
};

TEST_F(ReflexFormTest, FreeingAnItemFreesItsReflectorsAndEveryWindowDropsTheRow)
{
    TestViewForm *a = Open(m_manager.get(), 2);
    TestViewForm *b = Open(m_manager.get(), 21);
    auto *shown = new TestMatrixItem(Family21(), 2, 1);
    auto *kept = new TestMatrixItem(Family21(), 2, 2);
    a->AddItem(shown);
    a->AddItem(kept);
    b->AddItem(shown);
    // The window has a single row, so the search by item must return that very reflector.
    ASSERT_EQ(b->FindReflector(shown, 0), b->Reflectors(0));

    // One item has a reflector in each window, so a single delete must send one notice to each of
    // them. The row of the other item then moves up to index 0 in the first window.
    delete shown;
    EXPECT_EQ(a->ReceivedCount(VmReflectorFreed), 1);
    EXPECT_EQ(b->ReceivedCount(VmReflectorFreed), 1);
    ASSERT_EQ(a->ReflexCount(), 1);
    EXPECT_EQ(a->Reflectors(0)->GetItem(), kept);
    EXPECT_EQ(b->ReflexCount(), 0);

    // Closing a window frees its rows, which leave their items.
    a->close();
    // The item's chain is checked only after Flush, when the closed window's rows are expected to
    // be gone.
    Flush();
    EXPECT_EQ(kept->GetRootReflector(), nullptr);
}

TEST_F(ReflexFormTest, RowsAreBatchedAndCanBeKeptSorted)
{
    TestViewForm *form = Open(m_manager.get(), 2);
    int changing = 0, changed = 0;
    form->SetOnChanging([&](TStreamable *) { ++changing; });
    form->SetOnChange([&](TStreamable *) { ++changed; });
    // Between BeginUpdate and EndUpdate the three additions count as one change, with one notice
    // before and one after.
    form->BeginUpdate();
    for (int ident : {3, 1, 2})
        form->AddItem(new TestMatrixItem(Family21(), 2, qint16(ident)));
    form->EndUpdate();
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    // The handlers refer to local counters, and the sorting and removals below are not meant to be
    // counted.
    form->SetOnChanging(nullptr);
    form->SetOnChange(nullptr);

    // Asking for sorting without a compare function is refused quietly: the flag stays off and the
    // rows keep their order.
    form->SetSorted(true);
    EXPECT_FALSE(form->Sorted());   // without a compare function
    // A negative result puts P first, so the rows added as 3, 1, 2 end up as 1, 2, 3.
    form->OnCompareFunc = [](TKvorObject *P, TKvorObject *Q) { return P->GetIdentNo() - Q->GetIdentNo(); };
    form->SetSorted(true);
    EXPECT_TRUE(form->Sorted());
    std::vector<int> idents;
    for (int i = 0; i < form->ReflexCount(); ++i)
        idents.push_back(form->Reflectors(i)->GetIdentNo());
    EXPECT_EQ(idents, (std::vector<int>{1, 2, 3}));

    // An index one past the last row gives a null pointer, not an error.
    EXPECT_EQ(form->Reflectors(form->ReflexCount()), nullptr);
    // This reflector names the window but was never added to it, so removing it must leave the
    // three rows alone.
    TReflector stranger(nullptr, form);
    form->RemoveReflector(&stranger);
    EXPECT_EQ(form->ReflexCount(), 3);
    form->RemoveReflector(form->Reflectors(0));
    EXPECT_EQ(form->ReflexCount(), 2);
}

TEST_F(ReflexFormTest, ChangedItemRefreshesEveryWindowAndUpdatesTheOnesShowingIt)
{
    TestViewForm *a = Open(m_manager.get(), 2);
    TestViewForm *b = Open(m_manager.get(), 21);
    TestViewForm *c = Open(m_manager.get(), 22);
    auto *item = new TestMatrixItem(Family21(), 2, 1);
    a->AddItem(item);
    c->AddItem(item);

    // The refresh reaches all three windows, even the one that does not show the item.
    a->ItemChanged(a->Reflectors(0), 1, 12);
    for (TestViewForm *f : {a, b, c})
        EXPECT_EQ(f->ReceivedCount(VmUpdateGrid), 1);

    // This call is narrower: only the windows with a row for the item update, here the first and
    // the third.
    a->UpdateViewsWithItem(item);
    EXPECT_EQ(a->Updates, 1);
    EXPECT_EQ(b->Updates, 0);
    EXPECT_EQ(c->Updates, 1);
    // After the update no pending mark may remain, or the window would count as still waiting for
    // one.
    EXPECT_FALSE(c->StateSet({vsSHOULDUPDATE}));
}

TEST_F(ReflexFormTest, ExportRecordIsFilledOnlyForItsSizeTag)
{
    TestViewForm *form = Open(m_manager.get(), 21);
    TExportInfoStruct info;
    // The record has not been through InitExportInfo, so the window answers -1 and leaves its
    // fields untouched.
    EXPECT_EQ(form->Perform(VmFillExportInfo, 0, reinterpret_cast<intptr_t>(&info)), -1);
    EXPECT_EQ(info.EIFormID, 0);
    // Sets the size tag that the window checks before it writes into the caller's memory.
    InitExportInfo(info);
    form->SetLandscape(true);
    EXPECT_EQ(form->Perform(VmFillExportInfo, 0, reinterpret_cast<intptr_t>(&info)), 0);
    EXPECT_EQ(info.EIFormID, 21);
    EXPECT_TRUE(info.EILandscape);
    EXPECT_EQ(info.EIColsOnPage, 9);
    EXPECT_EQ(info.EICaption, u"Окно 21"_s);
    EXPECT_EQ(info.EIEntName, u"Предприятие"_s);
    EXPECT_EQ(info.EIRange, 12);
    EXPECT_EQ(info.EIProject, m_manager->GetProject());
}

TEST_F(ReflexFormTest, ExpandRulesMarkItemsForTheirWindowKinds)
{
    RegisterStandardExpandRules();
    const int count = ExpandList().Count();
    // A rule equal to an existing one adds no entry, so the count stays at 29.
    RegisterExpandRule(23, {21, 2, 1});   // registered already
    EXPECT_EQ(count, 29);
    EXPECT_EQ(ExpandList().Count(), count);
    // The item numbers of a rule come in threes; a group of two is refused by an assertion.
    EXPECT_THROW(RegisterExpandRule(23, {21, 2}), EAssertionFailed);

    auto *item = new TestMatrixItem(Family21(), 2, 1);
    // A mark set beforehand, to show that the hook clears old marks before it applies the rules.
    item->SetExpandedIn(2, true);
    // Installing and removing the hook form a pair, so that it does not stay active for tests that
    // run later.
    InstallExpandHook();
    ItemExpandHook(item);
    RemoveExpandHook();
    EXPECT_TRUE(item->GetExpandedIn(23));
    EXPECT_TRUE(item->GetExpandedIn(327));
    EXPECT_FALSE(item->GetExpandedIn(2));   // earlier marks are forgotten
    EXPECT_FALSE(item->GetExpandedIn(26));

    TExpandList list;
    list.Add({5, 1, 2, 3});
    // Clearing an entry keeps its slot: index 0 is still valid and gives null, the search by view
    // passes over it, and index 1 is out of range.
    list.SetItems(0, nullptr);
    EXPECT_EQ(list.Items(0), nullptr);
    EXPECT_EQ(list.IndexOfView(5), -1);
    EXPECT_THROW(list.Items(1), EAssertionFailed);
}

TEST_F(ReflexFormTest, TextExportRunsThroughItsManager)
{
    RecordingExportServices exports;
    class TextManager final : public TTextExportManager
    {
    public:
        // The manager keeps a reference to the log, so the log must outlive it.
        explicit TextManager(QStringList &Log) : m_log(Log) {}
        void SetProject(TKvorObject *Project) override { m_log << (Project ? u"project"_s : u"none"_s); }
        // Logging the form number shows that the record was filled for the window doing the
        // export.
        void CreateParam(const TExportInfoStruct &Info) override { m_log << QString::number(Info.EIFormID); }
        void Init(const TExportInfoStruct *) override { m_log << u"init"_s; }
        void ExportToText() override { m_log << u"text"_s; }

    private:
        QStringList &m_log;
    };
    // The factory hands ownership of the new manager to its caller and notes the file name first.
    exports.Services.CreateTextExportManager = [&](const QString &FileName) -> std::unique_ptr<TTextExportManager> {
        exports.Log << FileName;
        return std::make_unique<TextManager>(exports.Log);
    };
    TestViewForm *form = Open(m_manager.get(), 22);
    form->DoExportToTextFile(u"out.txt"_s);
    // The order is part of the check: project, parameters and Init must all come before the text
    // is written.
    EXPECT_EQ(exports.Log, (QStringList{u"out.txt"_s, u"project"_s, u"22"_s, u"init"_s, u"text"_s}));
}

} // namespace
