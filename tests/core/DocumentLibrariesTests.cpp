// The binding of the document libraries, on two stand-in libraries built
// into a folder of their own: which library a target goes to, what the
// entry point is handed and what the exporter is told, the failures shown,
// and that an exporter never outlives the binding that made it.
#include "common/ScriptedMessageService.h"
#include "stubs/DocumentStub.h"
#include "stubs/StubLibraries.h"

#include "core/AppConfig.h"
#include "core/DocumentLibraries.h"
#include "core/ExportSettings.h"

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

class DocumentLibrariesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLibraryFolder(StubLibraryFolder("complete"));
        m_tableNumbers = ExportSettings().TableNumbers;
        m_autoStart = ExportSettings().AutoStart;
    }
    void TearDown() override
    {
        FreeExportLibraries();
        SetLibraryFolder(QString());
        ExportSettings().TableNumbers = m_tableNumbers;
        ExportSettings().AutoStart = m_autoStart;
    }
    static QString Seen(const char16_t *Text) { return QString::fromUtf16(Text); }

    ScriptedMessageService messages;

private:
    bool m_tableNumbers = true;
    bool m_autoStart = true;
};

TEST(DocumentLibraryChoiceTest, TheTargetsExtensionPicksTheLibrary)
{
    const std::pair<QString, const char *> cases[] = {
        {u"report.HTM"_s, kRtfLibraryName},   {u"/home/u/report.rtf"_s, kRtfLibraryName},
        {QString(), kRtfLibraryName},         {u"report.docx"_s, kDocxLibraryName},
        {u"report"_s, kDocxLibraryName},      {u"report.html"_s, kDocxLibraryName},
        {u"rtf"_s, kDocxLibraryName},         {u"/tmp/a.htm/report.doc"_s, kDocxLibraryName},
    };
    for (const auto &[file, library] : cases)
        EXPECT_EQ(DocumentLibraryFor(file), QLatin1StringView(library)) << file.toStdString();
}

TEST_F(DocumentLibrariesTest, AnExporterIsMadeSetUpRunAndReleasedWithItsLibrary)
{
    TDocumentStub &rtf = DocumentStub(kRtfLibraryName);
    TDocumentStub &docx = DocumentStub(kDocxLibraryName);
    ExportSettings().TableNumbers = false;
    ExportSettings().AutoStart = false;

    TRTFPtr<IRTFExport> exporter = GetExportManager(ptAppend, u"/tmp/report.HTM"_s);
    ASSERT_TRUE(exporter);
    EXPECT_EQ(rtf.Calls, 1);
    EXPECT_EQ(docx.Calls, 0);
    EXPECT_EQ(BoundDocumentLibrary(), QLatin1StringView(kRtfLibraryName));
    EXPECT_EQ(CurrentDocumentTarget(), u"/tmp/report.HTM"_s);
    ASSERT_TRUE(rtf.SawFile);
    EXPECT_EQ(Seen(rtf.FileName), u"/tmp/report.HTM"_s);
    EXPECT_EQ(rtf.ShowAppend, -1);
    EXPECT_EQ(rtf.Permission, ptAppend);
    EXPECT_EQ(Seen(rtf.RegKey), AppConfig::RegistryRoot());
    EXPECT_EQ(rtf.UseHeader, 1);
    EXPECT_EQ(rtf.NotNumberedTables, 1) << "table numbers are off";

    FinishWordExport(exporter.Get());
    EXPECT_EQ(rtf.AutoStart, 0);
    EXPECT_EQ(rtf.Executes, 1);
    EXPECT_EQ(messages.Count(), 0);
    rtf.ExecuteResult = 1;
    FinishWordExport(exporter.Get());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Экспорт в Word закончился с ошибками"_s);
    FinishWordExport(nullptr);

    EXPECT_EQ(ReleaseExportManager(exporter), 0);
    EXPECT_FALSE(exporter);
    EXPECT_EQ(rtf.Alive, 0) << "the binding's own reference went with the library";
    EXPECT_TRUE(BoundDocumentLibrary().isEmpty());
    EXPECT_TRUE(CurrentDocumentTarget().isEmpty());
    EXPECT_TRUE(HeldDocumentLibraries().isEmpty());
    EXPECT_EQ(ReleaseExportManager(exporter), 0) << "nothing bound";

    // No file at all: the RTF library, asked without file parameters.
    exporter = GetExportManager(ptNone, QString());
    ASSERT_TRUE(exporter);
    EXPECT_FALSE(rtf.SawFile);
    EXPECT_EQ(rtf.Calls, 2);
    ReleaseExportManager(exporter);
    exporter = GetExportManager(ptOverWrite, u"report"_s);
    EXPECT_EQ(docx.Calls, 1);
    EXPECT_EQ(docx.Permission, ptOverWrite);
    ReleaseExportManager(exporter);
}

TEST_F(DocumentLibrariesTest, EachExportUsesTheLibraryOfItsTarget)
{
    TDocumentStub &rtf = DocumentStub(kRtfLibraryName);
    TDocumentStub &docx = DocumentStub(kDocxLibraryName);
    // An export to .docx that never let its library go, then one to .rtf.
    TRTFPtr<IRTFExport> first = GetExportManager(ptOverWrite, u"a.docx"_s);
    ASSERT_TRUE(first);
    first.Reset();
    EXPECT_EQ(docx.Alive, 1) << "the binding still holds it";
    TRTFPtr<IRTFExport> second = GetExportManager(ptOverWrite, u"b.rtf"_s);
    ASSERT_TRUE(second);
    EXPECT_EQ(docx.Calls, 1);
    EXPECT_EQ(rtf.Calls, 1);
    EXPECT_EQ(docx.Alive, 0) << "released before the DOCX library was let go";
    EXPECT_EQ(BoundDocumentLibrary(), QLatin1StringView(kRtfLibraryName));
    EXPECT_EQ(HeldDocumentLibraries(), QStringList{QString::fromLatin1(kRtfLibraryName)});
    // A second target of the same kind keeps the bound library.
    TRTFPtr<IRTFExport> third = GetExportManager(ptOverWrite, u"c.htm"_s);
    EXPECT_EQ(rtf.Calls, 2);
    EXPECT_EQ(rtf.Alive, 2);
    third.Reset();
    ReleaseExportManager(second);
    EXPECT_EQ(rtf.Alive, 0);
}

TEST_F(DocumentLibrariesTest, FailuresAreShownAndGiveNoExporter)
{
    TDocumentStub &rtf = DocumentStub(kRtfLibraryName);
    rtf.Answer = 1;
    rtf.MakeExporter = false;
    EXPECT_FALSE(GetExportManager(ptOverWrite, u"a.rtf"_s));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Ошибка получения менеджера экспорта"_s);
    // A failing answer with an exporter: the exporter is released, not handed out.
    rtf.MakeExporter = true;
    EXPECT_FALSE(GetExportManager(ptOverWrite, u"a.rtf"_s));
    EXPECT_EQ(rtf.Alive, 0);
    EXPECT_EQ(messages.Count(), 2);
    // Another failing answer is not told.
    rtf.Answer = 5;
    EXPECT_FALSE(GetExportManager(ptOverWrite, u"a.rtf"_s));
    EXPECT_EQ(rtf.Alive, 0);
    EXPECT_EQ(messages.Count(), 2);
    FreeExportLibraries();

    // The partial set has an RTF library without the entry and no DOCX library.
    SetLibraryFolder(StubLibraryFolder("partial"));
    EXPECT_FALSE(GetExportManager(ptOverWrite, u"a.rtf"_s));
    EXPECT_EQ(messages.Last().Text, u"Ошибка получения адреса процедуры получения менеджера экспорта"_s);
    EXPECT_FALSE(GetExportManager(ptOverWrite, u"a.docx"_s));
    EXPECT_EQ(messages.Last().Text, u"Ошибка загрузки библиотеки \"libPlessa.so\""_s);
    EXPECT_TRUE(BoundDocumentLibrary().isEmpty());
    EXPECT_TRUE(CurrentDocumentTarget().isEmpty());
    EXPECT_EQ(messages.Count(), 4);
}

} // namespace
