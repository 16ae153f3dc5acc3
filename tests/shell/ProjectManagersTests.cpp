// The project manager: its variants and their view managers, the global
// information file, settings, message routing and the window commands.
#include "common/ProjectFixtures.h"

#include "core/Families.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/ReferenceFolders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A global list the way the statement catalogue stands in the manager: one
// family numbered above 10000 with a few lines. Lines of global lists carry
// no values by period: the calendar is read after them.
void FillGlobalInformation(TProjectManager &Manager)
{
    auto *family = new TTreeFamily(Manager.GetFamilyManager());
    family->SetIdentNo(10103);
    for (const auto &[group, ident] : {std::pair<qint16, qint16>{0, 1900}, {1, 2110}}) {
        auto *line = new TItemStub(family);
        line->SetGroupNo(group);
        line->SetIdentNo(ident);
    }
    TFinCalendar *calendar = Manager.FinCalendar();
    calendar->AddDate(EncodeDate(2004, 1, 1), 1);
    calendar->AddDate(EncodeDate(2011, 2, 1), 2);
    calendar->AddDate(EncodeDate(2012, 1, 1), 3);
}

QByteArray ReadAll(const QString &FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProjectManagerTest : public ::testing::Test
{
protected:
    ProjectManagerTest()
    {
        RegisterProjectManagerClasses();
        SetTemplatesFolder(dir.path());
    }
    ~ProjectManagerTest() override { SetTemplatesFolder(QString()); }

    TestFamilySets sets;
    ScriptedMessageService messages;
    QTemporaryDir dir;
};

TEST_F(ProjectManagerTest, GlobalInformationFileLoadsAndSavesBackByteForByte)
{
    {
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
    EXPECT_EQ(manager.IndexOfDate(EncodeDate(2011, 6, 30)), 1);
    // Identifiers are not stored.
    EXPECT_EQ(manager.DoGetDateId(EncodeDate(2011, 6, 30)), kNoCalendarId);
    auto *family = dynamic_cast<TFamily *>(manager.SearchObject(10103, 0, 0));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->GetCount(), 2);

    TMemoryStream again;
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
    for (const qsizetype length : {qsizetype(0), qsizetype(7), whole.size() / 2, whole.size() - 3}) {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(length));
        file.close();

        TProjectManager manager;
        EXPECT_THROW(LoadPrjManagerInfo(&manager), EStreamError) << length;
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
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при загрузке template-файла. Отсутствует директория %1.")
                                   .arg(dir.filePath(QStringLiteral("nowhere"))));
    }
}

TEST_F(ProjectManagerTest, VariantsAreEntriesTheLastIsCurrentAndTheyReachTheGlobalFamilies)
{
    auto manager = std::make_unique<TProjectManager>();
    FillGlobalInformation(*manager);
    EXPECT_EQ(manager->DoGetCurrentProject(), nullptr);

    auto *first = new TProject(manager.get());
    auto *second = new TProject(manager.get());
    ASSERT_EQ(manager->GetCount(), 2);
    EXPECT_EQ(manager->GetProjects(0), first);
    EXPECT_EQ(manager->CurrentProject(), second);
    EXPECT_EQ(manager->GetProjects(5), nullptr);
    EXPECT_EQ(first->SearchObject(10103, 0, 0), manager->SearchObject(10103, 0, 0));
    EXPECT_NE(first->SearchObject(10103, 0, 0), nullptr);

    delete second;
    EXPECT_EQ(manager->CurrentProject(), first);
    // The manager frees what is still open.
    manager.reset();
}

} // namespace
