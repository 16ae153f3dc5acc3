// The program's version object: its caption, version and release date, and
// the version line of the splash window and the About box.
#include "shell/ProgramVersions.h"

#include "core/DateSerials.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The application title is shared by the whole process, so each test runs under a fixed title,
// which the expected captions contain, and the former one is put back afterwards.
class ProgramVersionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be read before the next call replaces it, or TearDown would restore the test title.
        m_title = ApplicationTitle();
        SetApplicationTitle(u"Дравент, финансовый анализ"_s);
        StampProgramVersion();
    }
    void TearDown() override { SetApplicationTitle(m_title); }
    QString m_title;
};

TEST_F(ProgramVersionTest, TheCaptionJoinsTheAskedPartsWithBlanks)
{
    // Reserved adds nothing to the caption: set beside Date alone, it still gives the bare date.
    // Parts not asked for leave no stray blank.
    struct Case {
        bool Title, Reserved, Version, Date;
        QString Caption;
    };
    const Case cases[] = {
        {true, false, true, true, u"Дравент, финансовый анализ 2.0 21.июнь.2018"_s},
        {false, false, false, false, QString()},
        {true, true, false, false, u"Дравент, финансовый анализ"_s},
        {false, false, true, false, u"2.0"_s},
        {false, true, false, true, u"21.июнь.2018"_s},
    };
    const TDemoInputVersion version;
    for (const Case &c : cases)
        EXPECT_EQ(version.BuildCaption(c.Title, c.Reserved, c.Version, c.Date), c.Caption)
            << c.Title << c.Reserved << c.Version << c.Date;
    EXPECT_EQ(version.GetProgramCaption(true, false, false), u"Дравент, финансовый анализ"_s);
}

TEST_F(ProgramVersionTest, AnswersTheVersionReleaseDateAndProductCode)
{
    const TDemoInputVersion version;
    EXPECT_EQ(version.GetProductCode(), 7);
    const qint32 packed = version.GetVersion();
    // The packed value is 0x01000002; its top byte, 1, does not show in the text 2.0.
    EXPECT_EQ(packed & 0xFFFF, 2);
    EXPECT_EQ((packed >> 16) & 0xFF, 0);
    EXPECT_EQ((packed >> 24) & 0xFF, 1);
    EXPECT_EQ(VersionToStr(packed), u"2.0"_s);
    EXPECT_EQ(version.GetReleaseDate(), EncodeDate(2018, 6, 21));

    InstallProgramVersion();
    // Stops the test on null, since the next line dereferences the pointer.
    ASSERT_NE(GetProgramVersionIntf(), nullptr);
    EXPECT_EQ(GetProgramVersionIntf()->GetProductCode(), 7);
    UninstallProgramVersion();
    EXPECT_EQ(GetProgramVersionIntf(), nullptr);
}

TEST_F(ProgramVersionTest, TheVersionLineHasTwoLinesAndTwoBlanksBeforeTheDate)
{
    // The decimal digits of 201 give version 2.0 and release 1; 180621 reads as year, month, day.
    EXPECT_EQ(VersionLineText(201, 180621), u"Версия 2.0\nРелиз 1  от 21.06.2018"_s);
    // Two-digit years count from 2000, so 99 becomes 2099, not 1999.
    EXPECT_EQ(VersionLineText(356, 991231), u"Версия 3.5\nРелиз 6  от 31.12.2099"_s);
}

} // namespace
