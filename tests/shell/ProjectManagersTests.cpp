// The project manager: its variants and their view managers, the global
// information file, settings, message routing and the window commands.
#include "common/FailingRename.h"
#include "common/HandMadeVariants.h"
#include "common/ManagerFixtures.h"

#include "core/AppConfig.h"
#include "core/ExportSettings.h"
#include "core/Families.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/ReferenceFolders.h"
#include "shell/ShellClasses.h"
#include "shell/UnitsGuideDrvs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A global list the way the statement catalogue stands in the manager: one
// family numbered above 10000 with a few lines. Lines of global lists carry
// no values by period: the calendar is read after them.
void FillGlobalInformation(TProjectManager &Manager)
{
    // The family manager owns the family and the family its lines, so nothing made here is deleted
    // by the caller.
    auto *family = new TTreeFamily(Manager.GetFamilyManager());
    family->SetIdentNo(10103);
    for (const auto &[group, ident] : {std::pair<qint16, qint16>{0, 1900}, {1, 2110}}) {
        auto *line = new TItemStub(family);
        line->SetGroupNo(group);
        line->SetIdentNo(ident);
    }
    // The dates go in ascending order with the identifiers 1 to 3. The loading test relies on
    // both: it finds the dates by index and shows that the identifiers are not kept.
    TFinCalendar *calendar = Manager.FinCalendar();
    calendar->AddDate(EncodeDate(2004, 1, 1), 1);
    calendar->AddDate(EncodeDate(2011, 2, 1), 2);
    calendar->AddDate(EncodeDate(2012, 1, 1), 3);
}

// A missing file gives an empty array too, so callers that compare contents first assert that
// something was read.
QByteArray ReadAll(const QString &FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// The service section: it records when it builds its rows without a stream
// (and by which file form) and when it is linked.
class TestServiceFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TestServiceFamily)

public:
    // Number 99 is the one by which the test later finds this section in the opened variant.
    explicit TestServiceFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
    {
        FIdentNo = 99;
        FPriority = 9;
    }
    QStringList Steps;
    // Notes the version at the moment of the call, which proves that the section is rebuilt while
    // the file's version is still set.
    void LoadFromNoStream() override { Steps << QStringLiteral("no stream, form %1").arg(StreamFormatVersion); }
    void Parse() override
    {
        // Records the step and then leaves the linking to the base class, so the section behaves
        // like an ordinary one in the rest of the load.
        Steps << QStringLiteral("parse");
        TTreeFamily::Parse();
    }
};
KVOR_DEFINE_OBJECT_CLASS(TestServiceFamily, TTreeFamily)

class ProjectManagerTest : public ::testing::Test
{
protected:
    // The templates folder is global and also holds the global information file, so it is pointed
    // at a directory of the test's own. The destructor clears it before that directory is removed.
    ProjectManagerTest()
    {
        RegisterShellClasses();
        SetTemplatesFolder(dir.path());
    }
    ~ProjectManagerTest() override { SetTemplatesFolder(QString()); }

    // These members outlive the managers made inside a test body, whose destructors still reach
    // the family sets, the message log and the scripted services.
    TestFamilySets sets;
    ScriptedMessageService messages;
    ScriptedManagerServices services;
    QTemporaryDir dir;
};

TEST_F(ProjectManagerTest, GlobalInformationFileLoadsAndSavesBackByteForByte)
{
    {
        // The writing manager lives in a block of its own. Nothing but the file can pass its data
        // to the manager that reads.
        TProjectManager written;
        FillGlobalInformation(written);
        SavePrjManagerInfo(&written);
    }
    const QByteArray original = ReadAll(dir.filePath(QStringLiteral("InputGlobalInfo.MNG")));
    ASSERT_FALSE(original.isEmpty());

    TProjectManager manager;
    LoadPrjManagerInfo(&manager);
    EXPECT_EQ(StreamFormatVersion, 0);
    EXPECT_FALSE(manager.GetUpdating());
    ASSERT_EQ(manager.GetRange(), 3);
    EXPECT_EQ(manager.DoGetDate(1), EncodeDate(2011, 2, 1));
    // A date between two entries belongs to the earlier one: 30 June 2011 lies after 1 February
    // 2011 and before 1 January 2012, hence index 1.
    EXPECT_EQ(manager.IndexOfDate(EncodeDate(2011, 6, 30)), 1);
    // Identifiers are not stored.
    EXPECT_EQ(manager.DoGetDateId(EncodeDate(2011, 6, 30)), kNoCalendarId);
    // Zero for the group and the line finds the family itself. Numbers above 10000 belong to the
    // manager's global lists.
    auto *family = dynamic_cast<TFamily *>(manager.SearchObject(10103, 0, 0));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->GetCount(), 2);

    TMemoryStream again;
    // Saving what was just read has to reproduce the file exactly, so a field that the reader
    // dropped or altered would show here.
    manager.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), original);
}

TEST_F(ProjectManagerTest, TruncatedGlobalInformationFileEndsInTheReadErrorWithTheVersionBackAtZero)
{
    {
        TProjectManager written;
        FillGlobalInformation(written);
        SavePrjManagerInfo(&written);
    }
    const QString fileName = dir.filePath(QStringLiteral("InputGlobalInfo.MNG"));
    const QByteArray whole = ReadAll(fileName);
    // The lengths cover an empty file, a cut near the start, one in the middle and one just before
    // the end. The file is written again from the full contents on each pass.
    for (const qsizetype length : {qsizetype(0), qsizetype(7), whole.size() / 2, whole.size() - 3}) {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(length));
        file.close();

        TProjectManager manager;
        EXPECT_THROW(LoadPrjManagerInfo(&manager), EStreamError) << length;
        // After the exception the global version must be zero and the updating state closed, or
        // the next load would start in the middle of the last one.
        EXPECT_EQ(StreamFormatVersion, 0) << length;
        EXPECT_FALSE(manager.GetUpdating()) << length;
    }
}

TEST_F(ProjectManagerTest, MissingTemplatesFolderIsNamedInTheError)
{
    SetTemplatesFolder(dir.filePath(QStringLiteral("nowhere")));
    TProjectManager manager;
    try {
        LoadPrjManagerInfo(&manager);
        FAIL() << "no error";
    } catch (const Exception &e) {
        // The same wording is used when a variant is created without a templates folder.
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при загрузке template-файла. Отсутствует директория %1.")
                                   .arg(dir.filePath(QStringLiteral("nowhere"))));
    }
}

TEST_F(ProjectManagerTest, VariantsAreEntriesTheLastIsCurrentAndTheyReachTheGlobalFamilies)
{
    // Held by pointer so that the manager can be destroyed inside the test while a variant is
    // still open.
    auto manager = std::make_unique<TProjectManager>();
    FillGlobalInformation(*manager);
    EXPECT_EQ(manager->DoGetCurrentProject(), nullptr);

    // Constructing a project with a manager is enough to make it an entry. The one added last is
    // the current one.
    auto *first = new TProject(manager.get());
    auto *second = new TProject(manager.get());
    ASSERT_EQ(manager->GetCount(), 2);
    EXPECT_EQ(manager->GetProjects(0), first);
    EXPECT_EQ(manager->CurrentProject(), second);
    // An index past the end gives null and raises nothing.
    EXPECT_EQ(manager->GetProjects(5), nullptr);
    // The variant passes the search on to its manager, so both answers are the same object. The
    // next check rules out that both are merely null.
    EXPECT_EQ(first->SearchObject(10103, 0, 0), manager->SearchObject(10103, 0, 0));
    EXPECT_NE(first->SearchObject(10103, 0, 0), nullptr);

    // Deleting a project removes its entry, and the one before it becomes current again.
    delete second;
    EXPECT_EQ(manager->CurrentProject(), first);
    // The manager frees what is still open.
    manager.reset();
}

TEST_F(ProjectManagerTest, WithNothingOpenTheManagerAnswersForItself)
{
    TProjectManager manager;
    manager.SetCurrentEnterprise(12);
    int changes = 0;
    // Counts change events, to show that window commands with no variant open pass without any
    // effect.
    manager.SetOnChange([&](TStreamable *) { ++changes; });

    manager.ShowView(2);
    manager.ShowBalance();
    manager.ShowProblems();
    manager.ShowNewResume();
    manager.ShowCattleData();
    EXPECT_EQ(changes, 0);
    // With no variant to ask, the enterprise number is the one chosen in the manager.
    EXPECT_EQ(manager.DoGetEntNum(), 12);
    EXPECT_EQ(manager.GetActivityType(), 0);
    EXPECT_EQ(manager.DoGetGuideID(), kProjectNone);
    EXPECT_EQ(manager.DoGetScaleID(), kProjectNone);
    EXPECT_TRUE(manager.DoGetScaledCurrencyName().isEmpty());
    EXPECT_FALSE(manager.CanStoreProject());
    EXPECT_FALSE(manager.CanStoreProjectAs());
    EXPECT_FALSE(manager.CanExportToWord());
    EXPECT_FALSE(manager.GetShowTotal(2));
    EXPECT_TRUE(manager.GetCanClose());
    EXPECT_TRUE(services.Log.isEmpty());
    // Without the units facade (made by Init) the unit codes answer as unknown.
    QString shortTitle = QStringLiteral("?");
    int basic = 0;
    double rate = 1;
    bool otherKind = true;
    // GetInfo returns the number of the request when it has dealt with it. The answer itself goes
    // through the pointer, whose type has to match what that request writes.
    EXPECT_EQ(manager.GetInfo(&shortTitle, 111, 0, 166), 111);
    EXPECT_EQ(manager.GetInfo(&basic, 112, 0, 166), 112);
    EXPECT_EQ(manager.GetInfo(&rate, 113, 168, 166), 113);
    EXPECT_EQ(manager.GetInfo(&otherKind, 623, 0, 0), 623);
    EXPECT_TRUE(shortTitle.isEmpty());
    // An unknown basic unit is -1, while an unknown rate is 0. A caller has to test for these
    // before calculating with them.
    EXPECT_EQ(basic, -1);
    EXPECT_EQ(rate, 0.0);
    EXPECT_FALSE(otherKind);
    // The variant-dependent commands need a variant.
    EXPECT_THROW(manager.ShowGain(), EAssertionFailed);
}

TEST_F(ProjectManagerTest, TheVariantOfTheLastEntryIsCurrentAndActivationBringsAnotherBack)
{
    TProjectManager manager;
    TProject *first = OpenVariant(manager, {}, QStringLiteral("Первый"));
    TProject *second = OpenVariant(manager, {.VarNum = 13, .EntNum = 4}, QStringLiteral("Второй"));
    EXPECT_EQ(manager.CurrentProject(), second);
    EXPECT_EQ(manager.DoGetEntNum(), 4);
    EXPECT_EQ(manager.GetCurrentViewManager(), ViewManagerOf(manager, second));
    EXPECT_TRUE(manager.CanStoreProject());

    // Activating a window of the first variant moves its entry to the end.
    int changes = 0;
    manager.SetOnChange([&](TStreamable *) { ++changes; });
    // Being current is a matter of position: moving entry 0 behind entry 1 makes the first variant
    // the last entry and so the current one.
    manager.Move(0, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(manager.CurrentProject(), first);
    EXPECT_EQ(manager.GetCurrentViewManager(), ViewManagerOf(manager, first));
    EXPECT_EQ(manager.GetMainCaption(), first->GetFullName());

    // Bringing the second forward asks its view manager and answers the one current before.
    EXPECT_EQ(manager.BringProjectToFront(0), first);
    ASSERT_EQ(ViewManagerOf(manager, second)->Of(VMMakeFirst).size(), 1u);
    // Only the view manager of the variant brought forward is asked.
    EXPECT_TRUE(ViewManagerOf(manager, first)->Of(VMMakeFirst).empty());
}

TEST_F(ProjectManagerTest, TheFirstRefusalToCloseEndsTheQuestions)
{
    TProjectManager manager;
    for (const char *name : {"Первый", "Второй", "Третий"})
        OpenVariant(manager, {}, QString::fromUtf8(name))->SetDirty(true);
    // The first variant is given up and the second is cancelled. Two messages in total prove that
    // the third variant was not asked about.
    messages.Answer(mrNo);
    messages.Answer(mrCancel);
    EXPECT_FALSE(manager.GetCanClose());
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_TRUE(messages.Last().Text.contains(QStringLiteral("Второй")));
    // A question without a prepared answer would be counted here, so this also covers questions
    // beyond the two scripted ones.
    EXPECT_EQ(messages.Unscripted(), 0);
}

TEST_F(ProjectManagerTest, ClosingAllByForceAsksNothingAndRaisesOneChangeEvent)
{
    TProjectManager manager;
    for (const char *name : {"Первый", "Второй", "Третий"})
        OpenVariant(manager, {}, QString::fromUtf8(name))->SetDirty(true);
    // Opening the variants has already left entries in the log. Clearing it leaves just the steps
    // of the closing.
    services.Log.clear();
    int changes = 0;
    manager.SetOnChange([&](TStreamable *) { ++changes; });

    // All three variants are dirty, yet closing by force must not ask about them.
    manager.CloseAllProjects(true);
    EXPECT_EQ(manager.GetCount(), 0);
    // The three closings are gathered into a single change event, raised for the whole command.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(services.Log,
              (QStringList{QStringLiteral("free Первый"), QStringLiteral("free Второй"), QStringLiteral("free Третий")}));
}

TEST_F(ProjectManagerTest, ClosingAVariantThatRefusesKeepsItOpen)
{
    TProjectManager manager;
    TProject *project = OpenVariant(manager);
    project->SetDirty(true);
    // Cancelling the question keeps the variant open and current.
    messages.Answer(mrCancel);
    manager.CloseCurrentProject();
    EXPECT_EQ(manager.CurrentProject(), project);
    // Closing null is accepted and changes nothing, as the count shows.
    manager.CloseProject(nullptr);
    EXPECT_EQ(manager.GetCount(), 1);

    // Answering no gives up the changes, and the variant closes without being saved.
    messages.Answer(mrNo);
    manager.CloseProject(project);
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(ProjectManagerTest, AnErrorWhileClosingIsShownAndTheVariantStaysOpen)
{
    TProjectManager manager;
    TProject *project = OpenVariant(manager);
    // The service is called with null when a closing variant is detached from the dialog. Throwing
    // just then makes the closing fail partway through.
    services.Services.BindWordExportDialog = [](TCmdTarget *ViewManager) {
        if (!ViewManager)
            throw Exception(QStringLiteral("окно занято"));
    };
    int changes = 0;
    manager.SetOnChange([&](TStreamable *) { ++changes; });
    manager.CloseProject(project);
    EXPECT_EQ(manager.CurrentProject(), project);
    ASSERT_EQ(messages.Count(), 1);
    // The error does not leave CloseProject. It is shown with the name of the step in front of the
    // original text.
    EXPECT_EQ(messages.Last().Text, QStringLiteral("Ошибка в DoCloseProject. окно занято"));
    // The update opened for the closing has to be ended on the error path too; otherwise later
    // change events would be held back.
    EXPECT_FALSE(manager.GetUpdating());
    EXPECT_EQ(changes, 1);
}

TEST_F(ProjectManagerTest, CommonSettingsFlagsSendTheirMessagesOnlyOnAChange)
{
    TProjectManager manager;
    TProject *first = OpenVariant(manager);
    TProject *second = OpenVariant(manager);
    // Adds the messages of both view managers, so 2 means one for each variant.
    auto sent = [&](quint16 Msg) {
        return ViewManagerOf(manager, first)->Of(Msg).size() + ViewManagerOf(manager, second)->Of(Msg).size();
    };

    // Bit 11 alone: the columns are re-initialised, the grids are not refreshed again.
    manager.SetCommonSettingsFlags(TCommSettingsFlags{csfFinByDynamic});
    EXPECT_TRUE(manager.GetFinByDynamic());
    EXPECT_EQ(sent(VmReinitColumns), 2u);
    EXPECT_EQ(ViewManagerOf(manager, first)->Of(VmReinitColumns).front().LParam, 2);
    EXPECT_EQ(sent(VmUpdateGrid), 0u);

    // Setting the same flags again must send nothing, so both counts stay where they were.
    manager.SetCommonSettingsFlags(TCommSettingsFlags{csfFinByDynamic});
    EXPECT_EQ(sent(VmReinitColumns), 2u);
    EXPECT_EQ(sent(VmUpdateGrid), 0u);

    // The flag added now concerns the grids and not the columns, so only the grid message goes
    // out, once to each variant.
    manager.SetCommonSettingsFlags(TCommSettingsFlags{csfFinByDynamic, csfZeroPlusNotX});
    EXPECT_EQ(sent(VmReinitColumns), 2u);
    EXPECT_EQ(sent(VmUpdateGrid), 2u);
    int flags = 0;
    EXPECT_EQ(manager.GetInfo(&flags, 626, 0, 0), 626);
    // Hexadecimal 802 is bit 11 for the dynamic flag, 800, together with bit 1, 002, for the
    // other.
    EXPECT_EQ(flags, 0x802);
    // The same request is answered into an integer and into a 16-bit word. A wrong assumption
    // about the width would damage the memory next to the smaller one.
    quint16 word = 0; // as the variant asks
    EXPECT_EQ(manager.GetInfo(&word, 626, 0, 0), 626);
    EXPECT_EQ(word, 0x802);
}

TEST_F(ProjectManagerTest, The360DayYearReachesTheManagerAndEveryVariant)
{
    TProjectManager manager;
    TProject *first = OpenVariant(manager);
    TProject *second = OpenVariant(manager);
    // The option is stored the other way round: a 360-day year switched off means that the 365-day
    // option is present.
    manager.SetFinYear_360(false);
    EXPECT_TRUE(manager.GetAddOptions().Contains(ProjectOptions::Year365));
    EXPECT_TRUE(first->GetAddOptions().Contains(ProjectOptions::Year365));

    manager.SetFinYear_360(true);
    EXPECT_TRUE(manager.GetFinYear_360());
    for (TProject *p : {first, second}) {
        EXPECT_FALSE(p->GetAddOptions().Contains(ProjectOptions::Year365));
        const auto received = ViewManagerOf(manager, p)->Of(VmFinYearChanged);
        // One message for switching off and one for switching back on. The size is asserted before
        // the last one is read, whose parameter of 1 means on.
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received.back().LParam, 1);
    }
    // Repeating the current setting must not send a third message.
    manager.SetFinYear_360(true);
    EXPECT_EQ(ViewManagerOf(manager, first)->Of(VmFinYearChanged).size(), 2u);
}

TEST_F(ProjectManagerTest, ActivityTitlesByCode)
{
    TProjectManager manager;
    // The table mixes known codes with unknown ones. Both 0 and 9 give the same text for an
    // undefined kind, with a space at either end that belongs to the title.
    const struct {
        int Code;
        QString Title;
    } cases[] = {
        {100, QStringLiteral("Прочая деятельность")},
        {1, QStringLiteral("Производство")},
        {4, QStringLiteral("Сельское хозяйство")},
        {0, QStringLiteral(" Не определен ")},
        {9, QStringLiteral(" Не определен ")},
        {-1, QStringLiteral(" Не определен ")}, // the current kind: no variant, none
    };
    for (const auto &c : cases) {
        QString title;
        EXPECT_EQ(manager.GetInfo(&title, 622, 0, c.Code), 622);
        EXPECT_EQ(title, c.Title) << c.Code;
    }
    // Code -1 asks for the kind of the current variant. It was undefined in the table because
    // nothing was open and becomes trade as soon as such a variant is.
    OpenVariant(manager, {.Kind = etTRADE});
    QString title;
    manager.GetInfo(&title, 622, 0, -1);
    EXPECT_EQ(title, QStringLiteral("Торговля"));
}

TEST_F(ProjectManagerTest, MessagesFromAVariantReachItsOwnViewManagerOnly)
{
    TProjectManager manager;
    TProject *first = OpenVariant(manager);
    TProject *second = OpenVariant(manager);
    RecordingViewManager *vm1 = ViewManagerOf(manager, first);
    RecordingViewManager *vm2 = ViewManagerOf(manager, second);

    for (const quint16 msg : {VmRecalcOutput, VmFamilyViewsUpdate, VmPartnerChanged, VmNZPChanged, VmOwnUseChanged}) {
        // The variant travels as an integer, which loses its type. It is converted to TKvorObject
        // first, because the address of a base may differ from that of the whole object and the
        // receiver reads it as that base.
        manager.Perform(msg, 21, intptr_t(static_cast<TKvorObject *>(first)));
        ASSERT_EQ(vm1->Of(msg).size(), 1u) << std::hex << msg;
        EXPECT_EQ(vm1->Of(msg).front().WParam, 21u);
        EXPECT_TRUE(vm2->Of(msg).empty()) << std::hex << msg;
        // A message without its variant, or about a variant not open here, goes nowhere.
        manager.Perform(msg, 0, 0);
        // This variant belongs to another manager, so its address is valid but matches no entry
        // here.
        TestVariant elsewhere;
        manager.Perform(msg, 0, intptr_t(static_cast<TKvorObject *>(elsewhere.Project)));
        // The sum is still the single message from the first call, so neither the null nor the
        // foreign variant added one.
        EXPECT_EQ(vm1->Of(msg).size() + vm2->Of(msg).size(), 1u) << std::hex << msg;
    }

    for (const quint16 msg : {VmReinitColumns, VmProblemsChanged}) {
        // These messages concern all the variants. The number passed is no variant, and both view
        // managers still receive them.
        manager.Perform(msg, 0, 5);
        EXPECT_EQ(vm1->Of(msg).size(), 1u);
        EXPECT_EQ(vm2->Of(msg).size(), 1u);
    }
    // A change of precision is not passed on under its own number but reaches the view managers as
    // a grid refresh.
    manager.Perform(VmPrecisionChanged, 0, 0);
    EXPECT_EQ(vm1->Of(VmUpdateGrid).size(), 1u);
    EXPECT_EQ(vm2->Of(VmUpdateGrid).size(), 1u);
}

TEST_F(ProjectManagerTest, WindowKindsFollowTheKindOfActivity)
{
    TProjectManager manager;
    // Collects the window kinds in the order in which they were opened, and checks on the way that
    // each message names the right variant.
    auto shown = [&](TProject *P) {
        std::vector<int> kinds;
        for (const TMessage &m : ViewManagerOf(manager, P)->Of(VmOpenView)) {
            kinds.push_back(int(m.WParam));
            EXPECT_EQ(m.LParam, intptr_t(static_cast<TKvorObject *>(P)));
        }
        return kinds;
    };

    TProject *trade = OpenVariant(manager, {.Kind = etTRADE});
    manager.ShowGain();
    manager.ShowCost();
    manager.ShowSalary();
    manager.ShowPlanGain();
    manager.ShowMatResource();
    // The five commands leave four open messages, so a command that has no window for this kind of
    // activity passes without a sound.
    EXPECT_EQ(shown(trade), (std::vector<int>{362, 363, 68, 0}));

    // A newly opened variant is the current one, so from here on the commands go to it. The lists
    // of the variants before it stay as they were checked.
    TProject *service = OpenVariant(manager, {.Kind = etSERVICE});
    manager.ShowFactSalary();
    manager.ShowPlanCost();
    manager.ShowMatResource();
    EXPECT_EQ(shown(service), (std::vector<int>{85, 324, 327}));

    TProject *agro = OpenVariant(manager, {.Kind = etAGRO});
    manager.ShowGain();
    manager.ShowCattleData();
    // Before this the view manager had not agreed to show agricultural windows, so the cattle data
    // stayed closed. With the answer 1 the cattle plan opens as 341.
    ViewManagerOf(manager, agro)->AgroAnswer = 1;
    manager.ShowCattlePlan();
    EXPECT_EQ(shown(agro), (std::vector<int>{15, 341}));
    // Both cattle commands asked, the refused one as well as the accepted one.
    EXPECT_EQ(ViewManagerOf(manager, agro)->Of(VmCanShowAgroView).size(), 2u);

    // A production variant is not agricultural: not even asked.
    TProject *production = OpenVariant(manager);
    manager.ShowCattleData();
    manager.ShowBalance();
    manager.ShowMoneyFlow();
    manager.ShowUnionTDP();
    EXPECT_EQ(shown(production), (std::vector<int>{2, 102, 131}));
    EXPECT_TRUE(ViewManagerOf(manager, production)->Of(VmCanShowAgroView).empty());
}

TEST_F(ProjectManagerTest, TheNewResumeLeavesNoHourglassBehind)
{
    TProjectManager manager;
    TProject *project = OpenVariant(manager);
    std::vector<bool> cursor;
    // The hook notes each switching of the wait cursor, so the expected pair shows that it is
    // turned on once and off again.
    ProjectHooks().WaitCursor = [&](bool Busy) { cursor.push_back(Busy); };
    manager.ShowNewResume();
    // The lambda refers to a local vector, so the global hook has to be cleared before the test
    // ends.
    ProjectHooks().WaitCursor = nullptr;
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
    ASSERT_EQ(ViewManagerOf(manager, project)->Of(VmOpenView).size(), 1u);
    EXPECT_EQ(ViewManagerOf(manager, project)->Of(VmOpenView).front().WParam, 700u);
}

TEST_F(ProjectManagerTest, SwitchingInputOnlyOnClosesTheAnalysisWindows)
{
    TProjectManager manager;
    TProject *project = OpenVariant(manager);
    services.Log.clear();
    manager.SetOnlyInput(true);
    // The setting reaches the open variant as well as the manager.
    EXPECT_TRUE(project->GetOnlyInput());
    EXPECT_TRUE(manager.GetOnlyInput());
    manager.SetOnlyInput(false);
    // The log holds one entry after two switches: the analysis windows are closed on switching on,
    // and switching off does nothing of the kind.
    EXPECT_EQ(services.Log, QStringList{QStringLiteral("close analysis views")});
}

TEST_F(ProjectManagerTest, AVariantBroughtInFromAnExchangeFileIsEvaluatedAndTakesTheChosenEnterprise)
{
    // The scripted file dialog answers with this path, first as the place the source is saved to
    // and then as the file to bring in.
    services.FileToOpen = dir.filePath(QStringLiteral("report.fct"));
    {
        TestVariant source;
        // Period 3, column 0 gets 120 and 30. The computed section has to show their sum, 150,
        // once the variant is open.
        source.Input()->AddItem(5)->SetMatrix(3, 0, 120.0);
        source.Input()->AddItem(6)->SetMatrix(3, 0, 30.0);
        source.Project->SaveToFile(services.FileToOpen);
    }
    TProjectManager manager;
    int changes = 0;
    manager.SetOnChange([&](TStreamable *) { ++changes; });

    manager.LoadProjectFromFile();
    ASSERT_EQ(manager.GetCount(), 1);
    TProject *project = manager.CurrentProject();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(StreamFormatVersion, 0);
    // A variant from an exchange file takes no number from it, and its enterprise is the one
    // chosen in the dialog, not the one stored in the file.
    EXPECT_EQ(project->GetVarNum(), kProjectNone);
    EXPECT_EQ(project->GetEntNum(), 7);
    EXPECT_EQ(project->GetEntName(), QStringLiteral("ЗАО \"Лютик\""));
    // The order matters: the enterprise is chosen before the first window opens, so that window
    // already belongs to the right one.
    EXPECT_EQ(services.Log, (QStringList{QStringLiteral("view manager"), QStringLiteral("warning"),
                                         QStringLiteral("choose enterprise"), QStringLiteral("first view")}));
    // The first window shows computed values: the variant was evaluated once it was linked.
    auto *sum = dynamic_cast<TestSumFamily *>(project->GetFamilies(108));
    ASSERT_NE(sum, nullptr);
    // One evaluation is expected. None would leave the first window without totals, and a second
    // would mean that work was repeated during the load.
    EXPECT_EQ(sum->Evaluations, 1);
    Currency total;
    dynamic_cast<TKvorItem *>(sum->FindItemWord(0, 1))->GetData(total, 3, 0);
    EXPECT_EQ(total, Currency::FromInt(150));
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(ProjectManagerTest, ACancelledEnterpriseChoiceLeavesNoExchangeVariantOpen)
{
    services.FileToOpen = dir.filePath(QStringLiteral("report.fct"));
    {
        TestVariant source;
        source.Project->SaveToFile(services.FileToOpen);
    }
    TProjectManager manager;
    manager.SetCurrentEnterprise(3);
    // The scripted dialog takes -1 as a cancelled choice.
    services.ChosenEnterprise = -1;
    manager.LoadProjectFromFile();
    EXPECT_EQ(manager.GetCount(), 0);
    // The enterprise selected in the manager before the command must still be selected after a
    // cancelled one.
    EXPECT_EQ(manager.GetCurrentEnterprise(), 3);
    // The file had been read by then, so the variant did exist and had to be freed. A cancellation
    // is no error and shows no message.
    EXPECT_TRUE(services.Log.contains(QStringLiteral("free Отчёт 2012")));
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(StreamFormatVersion, 0);
}

TEST_F(ProjectManagerTest, AnExchangeFileThatCannotBeReadIsReportedAndLeavesNothingOpen)
{
    TProjectManager manager;
    // Cancelled file dialog: nothing at all.
    manager.LoadProjectFromFile();
    // An empty path from the dialog ends the command before any service is called.
    EXPECT_TRUE(services.Log.isEmpty());

    services.FileToOpen = dir.filePath(QStringLiteral("broken.fct"));
    QFile file(services.FileToOpen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Nine bytes: the magic, version 36 and one byte more, after which the reader runs out of
    // data. The length is passed explicitly because the literal contains zero bytes.
    file.write("ZORV\x24\x00\x00\x00\x02", 9);
    file.close();
    int changes = 0;
    manager.SetOnChange([&](TStreamable *) { ++changes; });
    manager.LoadProjectFromFile();
    EXPECT_EQ(manager.GetCount(), 0);
    // The event is raised although nothing was opened, so listeners may be told of a change when
    // the list of variants is the same as before.
    EXPECT_EQ(changes, 1);
    // An unreadable file is reported by a message and does not escape as an exception.
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(StreamFormatVersion, 0);
    EXPECT_FALSE(manager.GetUpdating());
}

TEST_F(ProjectManagerTest, SavingToAnExchangeFileReportsSuccessAndWriteErrors)
{
    TProjectManager manager;
    TProject *project = OpenVariant(manager, {.IsFact = false});
    services.FileToSave = dir.filePath(QStringLiteral("plan.pln"));
    manager.SaveProjectToFile();
    EXPECT_TRUE(QFile::exists(services.FileToSave));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, QStringLiteral("Вариант успешно сохранен в файл."));
    EXPECT_EQ(messages.Last().Caption, QStringLiteral("Информация"));
    // The log names the plan dialog, so the kind of the variant decides which save dialog is
    // asked.
    EXPECT_TRUE(services.Log.contains(QStringLiteral("save plan")));

    // A folder that is not there, and a disk that takes the whole file but
    // refuses to put it in place of the one written before: the file, the
    // reason, the command's own words; the old file and the variant as they were.
    QFile written(services.FileToSave);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    // The variant is made dirty here, so that finding it dirty after each failed save shows that
    // the failure did not mark it as saved.
    project->SetModified(true);
    const QString plan = services.FileToSave;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/plan.pln"));
    struct Case {
        QString File;
        // The system error with which the renaming is refused. Zero lets it run as usual, for the
        // case that fails on the folder.
        int Refused;
        QString Reason;
    };
    for (const Case &c : {Case{missing, 0, QStringLiteral("папка не найдена.")},
                          Case{plan, ENOSPC, QStringLiteral("на диске нет места. Прежнее содержимое файла не изменено.")},
                          Case{plan, EROFS,
                               QStringLiteral("папка доступна только для чтения. Прежнее содержимое файла не изменено.")}}) {
        SCOPED_TRACE(c.Refused);
        // The success message and those of earlier cases have to go, as each case expects exactly
        // one.
        messages.Clear();
        services.FileToSave = c.File;
        {
            // The refusal is in force only while this object exists. It ends with the block,
            // before the files are examined again.
            std::optional<FailingRename> refused;
            if (c.Refused != 0)
                refused.emplace(c.Refused);
            manager.SaveProjectToFile();
        }
        ASSERT_EQ(messages.Count(), 1);
        // The path appears twice: with the separators of the system in front and exactly as it was
        // passed at the end.
        EXPECT_EQ(messages.Last().Text, QStringLiteral("Файл \"%1\" не записан: %2\nОшибка при записи в файл %3")
                                            .arg(QDir::toNativeSeparators(c.File), c.Reason, c.File));
        written.open(QIODevice::ReadOnly);
        // The old file is read again after each failure, the one about the missing folder
        // included, and must still hold the bytes of the successful save.
        EXPECT_EQ(written.readAll(), before);
        written.close();
        EXPECT_EQ(project->GetVarNum(), 12);
        EXPECT_TRUE(project->GetDirty());
    }
    // Hidden files are listed too, so a temporary file left behind by a refused renaming would be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*plan*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("plan.pln")});
}

// Settings.ini of a data folder of the test's own.
class ProjectManagerSettingsTest : public ProjectManagerTest
{
protected:
    ProjectManagerSettingsTest()
    {
        // The settings file is opened in a data folder of the test's own, so the settings of the
        // user who runs the tests are neither read nor changed.
        AppConfig::InitApplicationData(data.path());
        // The hidden families and checks are globals that Init fills. They are kept aside and
        // emptied, so the test starts from known values, and the destructor puts them back.
        savedFamilies = ProblemsHiddenFamilies;
        savedChecks = ProblemsHiddenPeriodChecks;
        ProblemsHiddenFamilies = TFamilyNumbers();
        ProblemsHiddenPeriodChecks = 0;
    }
    ~ProjectManagerSettingsTest() override
    {
        ProblemsHiddenFamilies = savedFamilies;
        ProblemsHiddenPeriodChecks = savedChecks;
        AppConfig::Finalize(0);
    }
    TIniFile &Ini() { return *GetConfigIniFile(kSettingsIni); }

    QTemporaryDir data;
    TFamilyNumbers savedFamilies;
    quint8 savedChecks = 0;
};

TEST_F(ProjectManagerSettingsTest, WithoutProblemsViewTheDefaultsStayAndAllEightKeysAreWrittenAtTheEnd)
{
    Ini().WriteInteger(QStringLiteral("RecentProjects"), QStringLiteral("0"), 15);
    {
        // The block ends the manager's life. The settings are written when it is destroyed, so
        // they can be checked only after it.
        TProjectManager manager;
        manager.Init(nullptr);
        EXPECT_EQ(manager.GetCurrentEnterprise(), kProjectNone);
        EXPECT_TRUE(ProblemsHiddenFamilies.IsEmpty());
        EXPECT_EQ(ProblemsHiddenPeriodChecks, 0);
        manager.SetCurrentEnterprise(5);
    }
    // The enterprise set during the manager's life was stored at its end, and the section of
    // recent projects written beforehand was removed.
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Enterprises"), QStringLiteral("LastEnterprise"), 0), 5);
    EXPECT_FALSE(Ini().SectionExists(QStringLiteral("RecentProjects")));
    // Nothing hidden: every form shown with its comparisons, the EVA problems too.
    EXPECT_EQ(Ini().ReadSection(QStringLiteral("ProblemsView")).size(), 8);
    // False is passed as the default, so a key that was not written fails just like one written as
    // false.
    for (const char *key : {"FactF1", "FactF1YearBeginAndPeriodEnd", "FactF2", "FactF2AnalogAndReportPeriod",
                            "FactF4", "FactF4YearBeginAndPeriodEnd", "FactEVA", "FactOther"})
        EXPECT_TRUE(Ini().ReadBool(QStringLiteral("ProblemsView"), QLatin1StringView(key), false)) << key;
}

TEST_F(ProjectManagerSettingsTest, ProblemsViewKeysHideFamiliesAndPeriodChecks)
{
    const QString section = QStringLiteral("ProblemsView");
    // Three of the eight keys are given. The others take their defaults, which differ from the
    // case without the section: there the EVA problems stay visible, here family 126 is hidden.
    Ini().WriteBool(section, QStringLiteral("FactF1"), false);
    Ini().WriteBool(section, QStringLiteral("FactF2AnalogAndReportPeriod"), true);
    Ini().WriteBool(section, QStringLiteral("FactOther"), false);
    Ini().WriteInteger(QStringLiteral("Enterprises"), QStringLiteral("LastEnterprise"), 9);
    {
        TProjectManager manager;
        manager.Init(nullptr);
        EXPECT_EQ(manager.GetCurrentEnterprise(), 9);
        // Form 1 hidden with its comparisons; form 2 shown with them; form 4
        // shown without; EVA off by default; the other problems hidden.
        for (const int n : {104, 126, 0})
            EXPECT_TRUE(ProblemsHiddenFamilies.Contains(quint8(n))) << n;
        for (const int n : {105, 8})
            EXPECT_FALSE(ProblemsHiddenFamilies.Contains(quint8(n))) << n;
        // Bit 0 hides the comparisons of form 1 and bit 2 those of form 4. Bit 1 is clear because
        // the key of form 2 was set.
        EXPECT_EQ(ProblemsHiddenPeriodChecks, 0x01 | 0x04);
        // Shows the EVA problems again while the manager lives. The key written at the end must
        // follow this state and not the one read at the start.
        ProblemsHiddenFamilies.Exclude(126);
    }
    const struct {
        const char *Key;
        bool Value;
    } written[] = {
        {"FactF1", false}, {"FactF1YearBeginAndPeriodEnd", false}, {"FactF2", true},
        {"FactF2AnalogAndReportPeriod", true}, {"FactF4", true}, {"FactF4YearBeginAndPeriodEnd", false},
        {"FactEVA", true}, {"FactOther", false},
    };
    // The default passed is the opposite of the expected value, so a missing key cannot pass for a
    // correct one.
    for (const auto &w : written)
        EXPECT_EQ(Ini().ReadBool(section, QLatin1StringView(w.Key), !w.Value), w.Value) << w.Key;
}

TEST_F(ProjectManagerTest, AnEnterpriseChoiceThatFailsLeavesNoExchangeVariantOpen)
{
    services.FileToOpen = dir.filePath(QStringLiteral("report.fct"));
    {
        TestVariant source;
        source.Project->SaveToFile(services.FileToOpen);
    }
    // Replaces the scripted choice with one that throws, at a point where the variant has been
    // read and is already an entry.
    services.Services.ChooseEnterpriseForVariant = [](TProjectManager *, TProjectCreateStruct &P) -> bool {
        // The variant's card went along for the library to fill.
        const void *card = P.Reserved;
        EXPECT_NE(card, nullptr);
        throw Exception(QStringLiteral("[Ошибка загрузки библиотеки libOrvalen.so]. Код: 2"));
    };
    TProjectManager manager;
    // In contrast to an unreadable file, this error leaves the command and reaches the caller. The
    // variant must be closed and the update ended all the same.
    EXPECT_THROW(manager.LoadProjectFromFile(), Exception);
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_FALSE(manager.GetUpdating());
    EXPECT_EQ(StreamFormatVersion, 0);
}

TEST_F(ProjectManagerTest, PlanExchangeFilesOfTheOldestFormsRebuildTheServiceSectionBeforeLinking)
{
    RegisterKvorClass(&TestServiceFamily::ClassInfo);
    // The name is added to every family set, so plan and fact variants alike have the section.
    for (int k = 0; k < kFamilySetCount; ++k)
        FamilySet(TFamilySetKind(k)) << QStringLiteral("TestServiceFamily");
    // The three cases mark the boundary: a plan of form 5 rebuilds the section, while a plan of
    // form 6 and a fact variant of form 5 only link it.
    const struct {
        qint32 Version;
        bool IsFact;
        QStringList Steps;
    } cases[] = {
        {5, false, {QStringLiteral("no stream, form 5"), QStringLiteral("parse")}},
        {6, false, {QStringLiteral("parse")}},
        {5, true, {QStringLiteral("parse")}},
    };
    for (const auto &c : cases) {
        services.FileToOpen = dir.filePath(QStringLiteral("old.pln"));
        QFile file(services.FileToOpen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(HandMadeVariant({.Version = c.Version, .IsFact = c.IsFact}));
        file.close();

        TProjectManager manager;
        manager.LoadProjectFromFile();
        ASSERT_EQ(manager.GetCount(), 1) << c.Version;
        auto *service = dynamic_cast<TestServiceFamily *>(manager.CurrentProject()->GetFamilies(99));
        ASSERT_NE(service, nullptr);
        // Whole lists are compared, so the order counts: the rows have to be there before the
        // linking, which works on them.
        EXPECT_EQ(service->Steps, c.Steps) << c.Version << c.IsFact;
        EXPECT_EQ(StreamFormatVersion, 0);
    }
}

// A picker that chooses the unit it is told to, or cancels.
class ScriptedUnitsPicker final : public IUnitsPicker
{
public:
    explicit ScriptedUnitsPicker(qint32 Choice) : m_choice(Choice) {}
    void SetOnlyLookup(bool) override {}
    bool Execute(TUnitDef *aUnitDef, qint32) override
    {
        // Zero plays the user who cancels. The unit is then left untouched and the answer is
        // false.
        if (m_choice == 0)
            return false;
        aUnitDef->Code = m_choice;
        aUnitDef->ShortTitle = QStringLiteral("т");
        return true;
    }

private:
    qint32 m_choice;
};

TEST_F(ProjectManagerSettingsTest, UnitsAreAnsweredThroughTheFacadeAndChosenWithThePicker)
{
    // The unit codes need the shipped folder, so the fixture's empty one is replaced. The
    // fixture's destructor clears the setting afterwards.
    SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
    qint32 choice = 168;
    // The lambda holds a reference to the choice, so changing the variable later changes what a
    // newly made picker answers. The earlier factory is kept, to be put back at the end.
    const TUnitsPickerFactory previous = SetUnitsPickerFactory(
        [&](const TUnitsDictionary &) { return std::make_unique<ScriptedUnitsPicker>(choice); });
    {
        TProjectManager manager;
        manager.Init(nullptr);
        QString shortTitle;
        int basic = 0;
        double rate = 0;
        manager.GetInfo(&shortTitle, 111, 0, 166);
        manager.GetInfo(&basic, 112, 0, 168);
        // The two codes have a direction: one unit of 168 is a thousand of 166, whose short title
        // is the kilogram.
        manager.GetInfo(&rate, 113, 166, 168);
        EXPECT_EQ(shortTitle, QStringLiteral("кг"));
        EXPECT_EQ(basic, 166);
        EXPECT_DOUBLE_EQ(rate, 1000.0);

        TUnitDef unit;
        // The request takes the address of a pointer, so it can fill the unit and also tell the
        // caller whether one was chosen.
        TUnitDef *asked = &unit;
        EXPECT_EQ(manager.GetInfo(&asked, 110, 0, 0), 110);
        // After a choice the pointer still leads to the caller's own unit, now filled in.
        EXPECT_EQ(asked, &unit);
        EXPECT_EQ(unit.Code, 168);
    }
    {
        // A new manager makes a new facade, whose picker cancels: the pointer goes to zero.
        choice = 0;
        TProjectManager manager;
        manager.Init(nullptr);
        TUnitDef unit;
        TUnitDef *asked = &unit;
        EXPECT_EQ(manager.GetInfo(&asked, 110, 0, 0), 110);
        // On cancelling the caller's pointer itself is set to null, so it has to be tested before
        // the unit is read through it.
        EXPECT_EQ(asked, nullptr);
    }
    // The factory in force refers to a local variable of this test and must not outlast it.
    SetUnitsPickerFactory(previous);
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(ProjectManagerSettingsTest, ExportSettingsAreReadAtInitAndWrittenAtTheEnd)
{
    Ini().WriteInteger(QStringLiteral("FIN_EXPORT"), QStringLiteral("Excel FinExport"), 2);
    Ini().WriteInteger(QStringLiteral("XL_EXPORT"), QStringLiteral("Excel Export Kind"), 0);
    {
        TProjectManager manager;
        manager.Init(nullptr);
        // The stored 2 is read as the dynamic kind, while the Word setting, for which nothing was
        // stored, takes its default.
        EXPECT_EQ(manager.GetExcelFinExportType(), feDynamic);
        EXPECT_EQ(manager.GetWordFinExportType(), feByTuning);
        EXPECT_EQ(ExportSettings().ExcelExportKind, 0);
        // The office export settings announce a new spreadsheet kind.
        Ini().WriteInteger(QStringLiteral("XL_EXPORT"), QStringLiteral("Excel Export Kind"), 1);
        // A new value in the settings file is not noticed by itself. This message makes the
        // manager read the kind again.
        manager.Perform(VmExcelExportKindChanged, 0, 0);
        EXPECT_EQ(ExportSettings().ExcelExportKind, 1);
        // Changed in memory alone; the key checked after the block shows that the manager writes
        // it out when it is destroyed.
        ExportSettings().SelectedFields = 5;
    }
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Header Fields"), QStringLiteral("Selected Fields"), 0), 5);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("FIN_EXPORT"), QStringLiteral("Excel FinExport"), 0), 2);
    // The export settings are shared by the whole program, so the selected fields are set back for
    // the tests that follow.
    ExportSettings().SelectedFields = kDefaultSelectedFields;
    ExportSettings().LoadHeaderFieldsSettings(QString());
}

} // namespace
