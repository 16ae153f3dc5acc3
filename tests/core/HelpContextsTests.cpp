/*
 * Checks how a view is matched to a help topic number, how a topic becomes a page on disk, and how
 * the folder for text exports is remembered. The page test puts in its own opener and creates a
 * page file, so that a successful call can be seen without a real viewer. The folder test keeps
 * its settings in a temporary directory between InitApplicationData and Finalize.
 */
#include "core/AppConfig.h"
#include "core/HelpContexts.h"
#include "common/QtPrinters.h"
#include "common/ScriptedMessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(HelpContexts, TopicsOfViewKinds)
{
    // One kind can lead to several topics: kind 2 gives 20001 with fact set and 70001 without, and
    // the union flag moves kind 600 with etTRADE from 70027 to 93227. The last rows sit on the
    // edges of the fallback ranges: 10000 gives 0 but 10001 gives 20021, and 20000 gives 39715 but
    // 20001 gives 39688.
    const struct {
        int kind;
        bool fact;
        TCalcType ent;
        bool unionVariant;
        int context;
    } cases[] = {
        {2, true, etTRADE, false, 20001},      {2, false, etTRADE, false, 70001},
        {2, false, etPRODUCTION, true, 70001}, {3, true, etNONE, false, 20002},
        {5, true, etTRADE, false, 80004},      {5, true, etSERVICE, false, 60006},
        {6, false, etPRODUCTION, true, 10295}, {6, true, etTRADE, true, 10295},
        {6, false, etAGRO, false, 60007},      {6, false, etSERVICE, false, 92493},
        {26, false, etAGRO, false, 70351},     {85, true, etTRADE, false, 92490},
        {324, false, etSERVICE, false, 92822}, {324, false, etTRADE, false, 92825},
        {600, false, etTRADE, true, 93227},    {600, false, etTRADE, false, 70027},
        {600, false, etNONE, false, 70025},    {603, false, etNONE, true, 93226},
        {800, true, etSIMPLE, false, 12002},   {800, true, etOTHER, false, 20023},
        {508, true, etNONE, false, 20005},     {509, false, etNONE, false, 39713},
        {4, true, etNONE, false, 60010},       {204, false, etNONE, false, 60010},
        {372, false, etNONE, false, 60008},    {97, false, etNONE, false, 90123},
        {1001, false, etNONE, false, 10114},   {1010, false, etTRADE, false, 92867},
        // Kinds without a row fall back to the topic of their range.
        {12000, false, etNONE, false, 20021},  {16000, false, etNONE, false, 39715},
        {15000, false, etNONE, false, 39715},  {20000, false, etNONE, false, 39715},
        {20001, false, etNONE, false, 39688},  {25000, false, etNONE, false, 39688},
        {10001, false, etNONE, false, 20021},  {10000, false, etNONE, false, 0},
        {9999, false, etNONE, false, 0},       {1, false, etNONE, false, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetViewHelpContext(c.kind, 0, c.fact, c.ent, c.unionVariant), c.context) << c.kind;
}

TEST(HelpContexts, MissingHelpPageIsReportedNotOpened)
{
    ScriptedMessageService messages;
    QStringList opened;
    // The lambda holds a reference to the local list, so the previous opener has to be back in
    // place before that list goes out of scope.
    const THelpPageOpener previous = SetHelpPageOpener([&](const QString &path) {
        opened.append(path);
        return true;
    });
    EXPECT_EQ(HelpPagePath(20001), QCoreApplication::applicationDirPath() + u"/help/20001.html"_s);
    EXPECT_FALSE(ShowHelpContext(987654));
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, HelpNotInstalledText());

    const QDir programFolder(QCoreApplication::applicationDirPath());
    // Remembered so that the cleanup removes the help folder only when this test made it.
    const bool hadHelpFolder = programFolder.exists(u"help"_s);
    programFolder.mkpath(u"help"_s);
    // An empty file will do: the page only has to exist for its path to reach the opener. The
    // message count then stays at 1.
    QFile page(HelpPagePath(987654));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_TRUE(ShowHelpContext(987654));
    EXPECT_EQ(opened, QStringList({HelpPagePath(987654)}));
    EXPECT_EQ(messages.Count(), 1);
    page.remove();
    if (!hadHelpFolder)
        programFolder.rmdir(u"help"_s);
    SetHelpPageOpener(previous);
}

TEST(HelpContexts, TextExportFolder)
{
    QTemporaryDir dir;
    AppConfig::InitApplicationData(dir.path());
    QStandardPaths::setTestModeEnabled(true);
    // Nothing stored: the documents folder, never a folder relative to the
    // current directory.
    EXPECT_EQ(GetTextExportFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_TRUE(QDir::isAbsolutePath(GetTextExportFolder()));

    // The call takes the path of a file, but what is kept is its folder, so Out/report.txt leads
    // to Out.
    RememberTextExportFile(dir.filePath(u"Out/report.txt"_s));
    EXPECT_EQ(GetTextExportFolder(), dir.filePath(u"Out"_s));
    EXPECT_EQ(TIniFile(GetConfigFileName(kSettingsIni))
                  .ReadString(u"Text Settings"_s, u"Default Text Directory"_s, QString()),
              dir.filePath(u"Out"_s));
    AppConfig::Finalize(0);
}

} // namespace
