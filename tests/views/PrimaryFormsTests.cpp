// Data windows, the view link and the view registry.
#include "ViewTestSupport.h"

#include "core/IniFiles.h"
#include "core/PeriodCaptions.h"
#include "core/ViewKinds.h"

using namespace Qt::StringLiterals;

namespace {

// Exercises data windows through the link that holds them: a view manager is built for a new
// project before each test, and windows are opened by kind and then driven through messages and
// direct calls. The link keeps their order and tells which is current; stored settings and the
// project's fields feed print options and captions. TearDown drops the manager before the base
// fixture is taken down, reversing SetUp. The registry tests need no window and stand outside the
// fixture.
class PrimaryFormTest : public ViewFixture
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
    // The cast is unchecked and holds because SetUp makes the manager from NewProject(); a manager
    // over another project type must not be put into this fixture.
    FakeProject *Project() { return static_cast<FakeProject *>(m_manager->GetProject()); }
    std::unique_ptr<TViewManager> m_manager;
};

TEST_F(PrimaryFormTest, LinkKeepsEachWindowOnceAndTheLastOneIsCurrent)
{
    TestViewForm *a = Open(m_manager.get(), 2);
    TestViewForm *b = Open(m_manager.get(), 21);
    EXPECT_FALSE(m_manager->Attach(a));
    EXPECT_EQ(m_manager->Count(), 2);
    EXPECT_EQ(m_manager->GetCurrentView(), b);
    m_manager->SetCurrentView(a);
    // Making a window current moves it to the end of the list, so the opening order 2, 21 becomes
    // 21, 2.
    EXPECT_EQ(Kinds(m_manager.get()), (std::vector<int>{21, 2}));
    EXPECT_EQ(m_manager->GetViewByDescriptor(21), b);

    EXPECT_TRUE(m_manager->Detach(b));
    EXPECT_EQ(b->ViewLink(), nullptr);
    EXPECT_FALSE(m_manager->Detach(b));
    EXPECT_TRUE(m_manager->Attach(b));
    // The only window left is closing: there is no current window.
    m_manager->Detach(b);
    a->SetViewState(vsCLOSING, true);
    EXPECT_EQ(m_manager->GetCurrentView(), nullptr);
    a->SetViewState(vsCLOSING, false);
    // Detached again above, b is no longer in the manager's list, so the test deletes it itself.
    delete b;
}

TEST_F(PrimaryFormTest, BareLinkIsAbstractButFansMessagesOut)
{
    class BareLink : public TViewLink
    {
    public:
        TKvorHostObject *DoGetProject() override { return nullptr; }
        bool DoGetUserReportMode() override { return false; }
    } link;
    EXPECT_THROW(link.UpdateViews(), EAbstractError);
    // Both windows are declared after the link and are therefore destroyed before it, while they
    // can still leave its list.
    std::unique_ptr<TestViewForm> first(MakeView<TestViewForm>(&link, 2));
    std::unique_ptr<TestViewForm> second(MakeView<TestViewForm>(&link, 21));
    link.Perform(VmUpdateGrid, 0, 0);
    EXPECT_EQ(first->ReceivedCount(VmUpdateGrid), 1);
    EXPECT_EQ(second->ReceivedCount(VmUpdateGrid), 1);
    // A dying window takes itself off the link: the count drops from 2 to 1 with no Detach call.
    second.reset();
    EXPECT_EQ(link.Count(), 1);
}

TEST_F(PrimaryFormTest, PrintSettingsComeFromTheViewParameters)
{
    TestViewForm *form = Open(m_manager.get(), 21);
    EXPECT_FALSE(form->Landscape());
    EXPECT_EQ(form->ColumnsPerPage(), 5);
    form->SetColumnsPerPage(0);
    form->SetLandscape(true);
    // A count of 0 is not returned as such: in landscape the window answers 9, against 5 in
    // portrait at opening. An explicit 7 then wins over both.
    EXPECT_EQ(form->ColumnsPerPage(), 9);
    form->SetColumnsPerPage(7);
    EXPECT_EQ(form->Perform(VmGetColumnsPerPage, 0, 0), 7);
    EXPECT_EQ(form->Perform(VmGetColumnsPerPage, 1, 0), 0);

    // Stored settings are read when the window is made.
    SaveVWParamsToSettings(form->VWParams());
    form->close();
    Flush();
    TestViewForm *again = Open(m_manager.get(), 21);
    EXPECT_TRUE(again->Landscape());
    EXPECT_EQ(again->ColumnsPerPage(), 7);
}

TEST_F(PrimaryFormTest, CaptionNamesTheVariantShortenedToItsWidth)
{
    TestViewForm *form = Open(m_manager.get(), 21);
    form->showNormal();
    EXPECT_EQ(form->BuildCaption(), u"Окно 21 [Вариант]"_s);
    Project()->PrjName = QString(200, u'Ж');
    const QString caption = form->BuildCaption();
    EXPECT_TRUE(caption.startsWith(u"Окно 21 [ЖЖ"_s));
    EXPECT_TRUE(caption.endsWith(u"...]"_s));
    // The prefix up to and including the bracket is 9 characters, and the closing bracket is 1
    // more, hence size() - 10. What is measured is the shortened name with its dots, in pixels and
    // not in characters.
    EXPECT_LE(QFontMetrics(form->font()).horizontalAdvance(caption.mid(9, caption.size() - 10)), 200);
    form->Perform(VmUpdateCaption, 0, 0);
    EXPECT_EQ(form->windowTitle(), caption);
    form->showMaximized();
    EXPECT_EQ(form->BuildCaption(), u"Окно 21"_s);
}

TEST_F(PrimaryFormTest, ColumnCaptions)
{
    TestViewForm *form = Open(m_manager.get(), 21);
    // Monthly fact variant from 1 January 2012: period 3 is dated 1 April (March).
    const TDateTime april = EncodeDate(2012, 4, 1);
    EXPECT_EQ(form->FormatLookUpDate(april, false), GetForPeriodCaption(ttMONTH, false, april));
    // Three months a column: a whole column is named by its period, the first
    // column cut by the look-up start by its range (February and March).
    Project()->LookUpStep = 3;
    Project()->LookUpStartIndex = 6;
    const TDateTime july = EncodeDate(2012, 7, 1);
    EXPECT_EQ(form->FormatLookUpDate(july, false), GetForPeriodCaption(ttMONTH, false, july));
    Project()->LookUpStartIndex = 4;
    // Both bounds are period dates, one month past the month they name: 1 March stands for
    // February and 1 April for March.
    EXPECT_EQ(form->FormatLookUpDate(april, false),
              GetPeriodRangeCaption(ttMONTH, true, false, EncodeDate(2012, 3, 1), april));
    Project()->IsFact = false;
    EXPECT_EQ(form->FormatLookUpDate(april, false),
              GetPeriodRangeCaption(ttMONTH, false, false, EncodeDate(2012, 3, 1), april));
    // The handler replaces the text with the bare day number, which shows exactly which date the
    // window passes on: 1 January 2014 arrives as 1 January 2013.
    form->OnGetFormattedDate = [](TPrimaryForm *, TTimeType, QString &Text, TDateTime Date) {
        Text = QString::number(int(Date));
    };
    // The date is clipped to the variant's last date.
    EXPECT_EQ(form->FormatLookUpDate(EncodeDate(2014, 1, 1), false), QString::number(int(EncodeDate(2013, 1, 1))));
}

TEST(ViewRegistryTest, KindsAndNames)
{
    ScriptedMessageService messages;
    RegisterTestViews();
    // Names come back in upper case whatever case they were registered in.
    EXPECT_EQ(GetViewClass(VkPrimary).Name, u"TPRIMARYFORM"_s);
    EXPECT_EQ(GetViewClass(VkPlanProduct).Name, u"TTESTVIEWFORM21"_s);
    // The kinds are the numbers kept in users' open-window lists.
    for (auto [kind, stored] : {std::pair{VkPrimary, 0}, {VkBalance, 2}, {VkPlanProduct, 21}, {VkTaxBase, 33},
                                {VkProblems, 401}, {VkBalancePlan, 600}, {VkFinProperty, 607}, {VkChart, 1001}})
        EXPECT_EQ(int(kind), stored);
    try {
        GetViewClass(VkTaxBase);
        ADD_FAILURE();
    } catch (const EViewRegistrationError &E) {
        EXPECT_EQ(E.Message(), u"Класс просмотра с дескриптором 33 не зарегистрирован"_s);
    }
    // The name is already taken, so registration fails although kind 77 is free; the next check
    // shows that the failed call left nothing under 77.
    EXPECT_THROW(RegisterView(u"TTestViewForm21"_s, &CreateViewInstance<TestViewForm>, 77), EStringListError);
    EXPECT_THROW(GetViewClass(77), EViewRegistrationError);
    // A second class under a kind never wins over the first.
    RegisterView(u"TSecondForm21"_s, &CreateViewInstance<TestViewForm>, 21);
    EXPECT_EQ(GetViewClass(21).Name, u"TTESTVIEWFORM21"_s);
    EXPECT_EQ(messages.Count(), 0);
}

} // namespace
