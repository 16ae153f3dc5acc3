// The organisation manager as the program installs it: the variant file's
// card refresh and the enterprise choice of the project manager reach the
// library, whose dialogs open over the main window.
#include "mainwindow/ui/ProjectWindowServices.h"

#include "common/ManagerFixtures.h"
#include "core/Cp1251.h"
#include "shell/ShellClasses.h"
#include "stubs/StubLibraries.h"
#include "views/PostedMessages.h"
#include "views/ViewTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks that the installed window services connect project code with the enterprise library, here
// a stub that records its calls. SetUp registers the shell classes, names the main window and the
// stub's folder, installs the services and only then creates the manager; TearDown goes back in
// the opposite order, so the manager is gone before its services are. The test fills the stub's
// records, acts through the project and the service table, and then reads what the stub saw.
class OrgManagerServicesTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterShellClasses();
        SetMainForm(m_main.get());
        SetLibraryFolder(StubLibraryFolder("complete"));
        InstallProjectWindowServices();
        manager = std::make_unique<TProjectManager>();
    }
    void TearDown() override
    {
        manager.reset();
        UninstallProjectWindowServices();
        SetLibraryFolder(QString());
        SetMainForm(nullptr);
        ViewFixture::TearDown();
    }

    TestFamilySets sets;
    std::unique_ptr<TProjectManager> manager;
};

TEST_F(OrgManagerServicesTest, TheCardRefreshAndTheEnterpriseChoiceGoToTheLibraryOverTheMainWindow)
{
    TOrvalenStub &stub = OrvalenStub();
    stub.EnterpriseCount = 1;
    stub.Enterprises[0].nSize = sizeof(TOrgManagerData);
    // The number must match the enterprise of the variant opened below, or the card would not
    // belong to it.
    stub.Enterprises[0].iOrgID = 3;
    stub.Enterprises[0].szOrgKPP.Set(u"770101001");
    InitAdditionalOrgManagerInfo(stub.Cards[0]);
    stub.Cards[0].szFullName.Set(u"Общество с ограниченной ответственностью \"Ромашка\"");

    TProject *project = OpenVariant(*manager); // enterprise 3
    project->SaveToFile(m_dir.filePath(u"000012.var"_s));
    // Opening and saving the variant together ask for the card once.
    EXPECT_EQ(stub.GetEnterpriseInfoCalls, 1);
    EXPECT_EQ(stub.Seen.hAppHandle, m_main.get());
    EXPECT_EQ(project->KPPCode(), u"770101001");
    ASSERT_NE(project->AddOrgInfo(), nullptr);
    EXPECT_EQ(project->AddOrgInfo()->szFullName.Get(), u"Общество с ограниченной ответственностью \"Ромашка\"");

    // A number other than 3, so that the change is visible in both the manager and the create
    // record.
    stub.Choice.iOrgID = 8;
    TProjectCreateStruct P = MakeCreateRecord({});
    ASSERT_TRUE(ProjectManagerServices().ChooseEnterpriseForVariant(manager.get(), P));
    EXPECT_EQ(Cp1251::Decode(QByteArrayView(stub.SeenCaption)), u"Выбор предприятия");
    EXPECT_EQ(stub.Seen.hAppHandle, m_main.get());
    EXPECT_EQ(manager->GetCurrentEnterprise(), 8);
    EXPECT_EQ(qint32(P.PrjEntNum), 8);

    // TearDown uninstalls a second time, so the call has to tolerate having nothing left to
    // remove.
    UninstallProjectWindowServices();
    EXPECT_FALSE(ProjectFileHooks().RefreshEnterpriseCard);
    EXPECT_EQ(LibraryParentWindow(), nullptr);
}

} // namespace
