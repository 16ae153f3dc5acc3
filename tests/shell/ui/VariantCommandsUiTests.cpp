// The variant commands with the program's own dialogs and view managers:
// a new variant through the wizard, saved as a new variant under a name
// typed in the save-as dialog and then offered by the open dialog; and the
// windows of a variant moving to its copy after a change of period.
#include "mainwindow/ui/ProjectWindowServices.h"

#include "common/ManagerFixtures.h"
#include "common/ModalDrivers.h"
#include "shell/ProjectCommands.h"
#include "shell/ReferenceFolders.h"
#include "shell/ShellClasses.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"
#include "shell/ui/VariantDlgs.h"
#include "stubs/StubLibraries.h"
#include "views/ViewMgrs.h"
#include "views/ViewTestSupport.h"

#include "views/PostedMessages.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Runs the commands against a temporary folder, stub libraries and the real window services. The
// folders, the main form and the highest variant number are global, so TearDown resets each of
// them.
class VariantCommandsUiTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterShellClasses();
        SetMainForm(m_main.get());
        SetUserDataFolder(m_dir.path());
        SetTemplatesFolder(m_dir.path() + u"/Templates"_s);
        // A number left over from an earlier test would shift the next one given out, and the test
        // below expects exactly 8.
        SetMaxVariantNumber(-1);
        SetLibraryFolder(StubLibraryFolder("complete"));
        InstallProjectWindowServices();
        TOrvalenStub &stub = OrvalenStub();
        stub.EnterpriseCount = 1;
        stub.Enterprises[0].nSize = sizeof(TOrgManagerData);
        // Enterprise 3 is the one that variants made from a default recipe belong to.
        stub.Enterprises[0].iOrgID = 3;
        stub.Enterprises[0].szOrgName.Set(u"ООО \"Ромашка\"");
        manager = std::make_unique<TProjectManager>();
    }
    void TearDown() override
    {
        // The variants are closed and the manager destroyed while the window services are still
        // installed; Flush then handles what closing has posted, before the services go.
        if (manager)
            manager->CloseAllProjects(true);
        manager.reset();
        Flush();
        UninstallProjectWindowServices();
        SetLibraryFolder(QString());
        SetTemplatesFolder(QString());
        SetUserDataFolder(QString());
        SetMaxVariantNumber(-1);
        SetMainForm(nullptr);
        ViewFixture::TearDown();
    }
    // A variant written as a template (no enterprise card) or as a variant file.
    static void Write(const TVariantRecipe &Recipe, const QString &Name, const QString &Path, bool AsTemplate)
    {
        // Both objects live only for this call, so the fixture's manager never holds the variant
        // being written.
        ScriptedManagerServices other;
        TProjectManager scratch;
        TProject *p = OpenVariant(scratch, Recipe, Name);
        // The flag decides the form of the file, so it is on only around SaveToFile and is cleared
        // before the variant closes.
        p->SetIsCreateNewProject(AsTemplate);
        p->SaveToFile(Path);
        p->SetIsCreateNewProject(false);
        scratch.CloseAllProjects(true);
    }

    TestFamilySets sets;
    ScriptedMessageService messages;
    std::unique_ptr<TProjectManager> manager;
};

TEST_F(VariantCommandsUiTest, NewVariantSavedAsANewOneUnderATypedNameIsOfferedForOpening)
{
    // The same record names the template file and is the wizard's answer. The two must agree for
    // the new variant to find its template.
    const TProjectCreateStruct defined = MakeCreateRecord({.VarNum = -1});
    QDir(m_dir.path()).mkpath(u"Templates"_s);
    QDir(m_dir.path()).mkpath(u"Variants"_s);
    Write({.VarNum = -1}, u"шаблон"_s, m_dir.path() + u"/Templates/"_s + TemplateFileName(defined), true);
    Write({.VarNum = 7}, u"седьмой"_s, m_dir.path() + u"/Variants/000007.var"_s, false);

    TTholmirStub &wizard = TholmirStub();
    wizard.Fill = true;
    wizard.Filled = defined;
    // The wizard's name field is a char buffer in code page 1251, so the text is encoded before it
    // is copied.
    std::strcpy(wizard.NewName, Cp1251::Encode(u"Новый вариант").constData());
    TProject *created = ::NewProject(manager.get());
    ASSERT_NE(created, nullptr) << (messages.Count() ? messages.Last().Text.toStdString() : std::string());
    EXPECT_EQ(manager->CurrentProject(), created);
    // A negative number marks a variant that has not been stored yet.
    EXPECT_LT(created->GetVarNum(), 0);
    EXPECT_EQ(ViewManagerOfProject(created)->Count(), 1); // its first window

    WhenModal<TReplaceRequestDlg>([](TReplaceRequestDlg *d) {
        // No number yet: only a new variant can be written.
        EXPECT_TRUE(d->rbAsNew->isChecked());
        EXPECT_FALSE(d->rbReplace->isEnabled());
        // The name field has the focus from the start, so the user can type and press Enter
        // straight away.
        EXPECT_EQ(QApplication::focusWidget(), d->edProject);
        TypeText(d->edProject, u"План продаж"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    SaveCurrentProjectAs(manager.get());
    // The highest number in the folder is 7, from 000007.var, so the new variant gets 8 and the
    // file 000008.var.
    EXPECT_EQ(created->GetVarNum(), 8);
    EXPECT_EQ(created->GetPrjName(), u"План продаж"_s);
    EXPECT_TRUE(QFileInfo::exists(m_dir.path() + u"/Variants/000008.var"_s));
    ASSERT_GE(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Вариант \"План продаж\" успешно сохранен."_s);

    QStringList offered;
    WhenModal<TVarOpenDlg>([&offered](TVarOpenDlg *d) {
        for (int i = 0; i < d->VarList->topLevelItemCount(); ++i)
            offered << d->VarList->topLevelItem(i)->text(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(OpenProject(manager.get()), nullptr);
    // The saved name appears in sorted order next to the seventh variant. The template lies in
    // another folder and is not offered.
    EXPECT_EQ(offered, (QStringList{u"План продаж"_s, u"седьмой"_s}));
    // Escape opened nothing, so the manager still holds just the created variant.
    EXPECT_EQ(manager->GetCount(), 1);
}

TEST_F(VariantCommandsUiTest, WindowsOfOneItemCloseAndTheOthersMoveToTheCopy)
{
    auto *from = new FakeProject;
    auto *to = new FakeProject;
    std::unique_ptr<TViewManager> fromVM(CreateViewManager(from));
    std::unique_ptr<TViewManager> toVM(CreateViewManager(to));
    TestViewForm *balance = Open(fromVM.get(), 2);
    TestViewForm *detail = Open(fromVM.get(), 5);
    TestViewForm *other = Open(fromVM.get(), 21);
    ASSERT_TRUE(balance && detail && other);
    // An answer to VmGetRootItem marks this window as showing one item. Such a window is tied to
    // the old variant and must close; the other two give no answer and move.
    detail->Answers.insert(VmGetRootItem, 1);

    ReattachViews(fromVM.get(), toVM.get());
    Flush();
    EXPECT_EQ(fromVM->Count(), 0);
    ASSERT_EQ(toVM->Count(), 2);
    // The moved windows are the same objects, in the order they had before.
    EXPECT_EQ(toVM->Views(0), balance);
    EXPECT_EQ(toVM->Views(1), other);
    EXPECT_EQ(balance->ViewLink(), toVM.get());
    // The relinking state lasts only for the move; afterwards each window has to behave normally
    // again.
    EXPECT_FALSE(balance->ViewState().Contains(vsRELINKING));
    // The window now shows another variant, so its caption and grid are each refreshed, and only
    // once.
    EXPECT_EQ(balance->ReceivedCount(VmUpdateCaption), 1);
    EXPECT_EQ(balance->ReceivedCount(VmUpdateGrid), 1);
    // Only the address is looked up in the log. The closed window may already be destroyed, so it
    // must not be dereferenced.
    EXPECT_NE(std::find(TestViewForm::Log().begin(), TestViewForm::Log().end(), detail), TestViewForm::Log().end());
}

} // namespace
