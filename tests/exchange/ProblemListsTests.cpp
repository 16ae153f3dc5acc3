// The problem list of a variant (periods, numbered lines, the range kept in
// Projects.ini, the forms list) and its export as a document through the
// problem export manager on a recording document.
#include "common/ProblemFixtures.h"
#include "common/ProjectFixtures.h"
#include "common/RecordingDocuments.h"
#include "common/SyntheticExports.h"
#include "core/AppConfig.h"
#include "core/IniFiles.h"
#include "core/PeriodCaptions.h"
#include "exchange/LinesImpex.h"
#include "exchange/ProblemLists.h"
#include "shell/ProjectOptions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives each test its own configuration folder. The folder is removed only when the fixture is
// destroyed, after TearDown, so AppConfig is finalized while its files still have a place to go.
class ProblemListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppConfig::InitApplicationData(m_dir.path());
    }
    void TearDown() override { AppConfig::Finalize(0); }
    TIniFile &Projects() { return *GetConfigIniFile(kProjectsIni); }

    TestFamilySets m_sets;
    QTemporaryDir m_dir;
};

// Start and Stop are indexes into the list from ProblemPeriods, both included, not the period
// numbers given to AddProblem. Hidden is a bit mask of comparisons to leave out; 0 leaves out
// none.
QStringList Lines(TestVariant &V, int Start, int Stop, quint8 Hidden = 0)
{
    const TProblemPeriods periods = ProblemPeriods(V.Project);
    return ProblemLines(V.Project, periods, Start, Stop, Hidden).Lines;
}

TEST_F(ProblemListTest, PeriodsStartAtTheBasePeriodUnlessAFactVariantBeginsItsYear)
{
    // The two fact cases show the same first caption and the same count for different reasons. The
    // February variant starts at its own From, while the March one starts a period earlier, at its
    // base. Only StartsAtFrom tells them apart. The plan also goes back one period, to January,
    // which gives 13 items up to January 2013.
    struct Case {
        const char *Name;
        TVariantRecipe Recipe;
        bool StartsAtFrom;
        int Count;
        QString First;
    };
    const Case cases[] = {
        {"fact from February", {true, etPRODUCTION, ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1)}, true, 12,
         u"  "_s + GetPeriodCaption(ttMONTH, false, EncodeDate(2012, 2, 1))},
        {"fact from March", {true, etPRODUCTION, ttMONTH, EncodeDate(2012, 3, 1), EncodeDate(2013, 1, 1)}, false, 12,
         u"  "_s + GetPeriodCaption(ttMONTH, false, EncodeDate(2012, 2, 1))},
        {"plan", {false, etPRODUCTION, ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1)}, false, 13,
         u"  "_s + GetPeriodCaption(ttMONTH, false, EncodeDate(2012, 1, 1))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TestVariant v(c.Recipe);
        const TProblemPeriods periods = ProblemPeriods(v.Project);
        EXPECT_EQ(periods.StartsAtFromTime, c.StartsAtFrom);
        ASSERT_EQ(int(periods.Items.size()), c.Count);
        EXPECT_EQ(periods.Items.front().Caption, c.First);
        // An item's Id is the day number of its date, and the list includes the variant's end date
        // itself.
        EXPECT_EQ(periods.Items.back().Id, int(EncodeDate(2013, 1, 1)));
    }
}

TEST_F(ProblemListTest, HeadingsNumbersAndWhatTheRangeHides)
{
    TestVariant v;
    // This line means that there is nothing to report at all; problems that exist but lie outside
    // the range get another message, checked below.
    EXPECT_EQ(Lines(v, 0, 11), QStringList{u"Нет проблем"_s});

    // The flag true makes a warning and false an error; the last number is the period the problem
    // belongs to.
    AddProblem(v.Input(), true, u"Запасы не сходятся"_s, 3);
    AddProblem(v.Sum(), true, u"Итог не сходится"_s, 5);
    // Warnings only: no error heading; the warning heading between empty lines.
    EXPECT_EQ(Lines(v, 0, 11), (QStringList{QString(), u"      НЕДОЧЕТЫ:"_s, QString(), u"     1. Запасы не сходятся"_s,
                                            u"     2. Итог не сходится"_s}));
    // A fact variant starting its year counts periods one ahead of the list.
    EXPECT_EQ(Lines(v, 2, 2), (QStringList{QString(), u"      НЕДОЧЕТЫ:"_s, QString(), u"     1. Запасы не сходятся"_s}));
    // Indexes 5 to 11 stand for periods 6 to 12, past both warnings, so the text says that this
    // range is free of them and not that there are none.
    EXPECT_EQ(Lines(v, 5, 11), QStringList{u"За выбранный период ошибки и недочеты отсутствуют"_s});

    AddProblem(v.Input(), false, u"Нет выручки"_s, 1);
    // Errors come before the warnings although this one was added last. Only the first four lines
    // are compared, which leaves out the warning part that follows.
    EXPECT_EQ(Lines(v, 0, 11).mid(0, 4),
              (QStringList{u"      ОШИБКИ:"_s, QString(), u"     1. Нет выручки"_s, QString()}));

    TestVariant plan(TVariantRecipe{false});
    AddProblem(plan.Input(), false, u"Нет цены"_s, 1);
    EXPECT_EQ(Lines(plan, 0, 12).first(), u"      В Бизнес-Плане имеются следующие ОШИБКИ:"_s);
}

TEST_F(ProblemListTest, SwitchedOffPeriodComparisonsArePassedOverWithoutCountingAsHidden)
{
    TestVariant v;
    AddProblem(v.Input(), true, u"Баланс на начало года"_s, 1, 21001);
    AddProblem(v.Input(), true, u"Отчет за аналог"_s, 1, 21011);
    // Bit 0x01 switches off the comparison with code 21001 and bit 0x02 the one with 21011. With
    // both set the result is the plain "no problems" line: had these two counted as hidden, the
    // message about the chosen range would appear instead.
    EXPECT_EQ(Lines(v, 0, 11, 0x01 | 0x02), QStringList{u"Нет проблем"_s});
    // The first three lines are the warning heading and the empty lines around it; what remains
    // must be the one warning whose bit is not set.
    EXPECT_EQ(Lines(v, 0, 11, 0x02).mid(3), QStringList{u"     1. Баланс на начало года"_s});
}

TEST_F(ProblemListTest, TheRangeIsKeptAsTwoDayNumbersOrNotAtAll)
{
    TestVariant v;
    const TProblemPeriods periods = ProblemPeriods(v.Project);
    // The section name is built from 12, which has to be the number of the fixture's project, as
    // StoreProblemRange works out the section from the project itself.
    const QString section = ProjectSettingsSection(12);
    ASSERT_EQ(section, u"Project 12"_s);

    StoreProblemRange(v.Project, periods, 2, 4);
    // The file holds the Ids of the periods, not the list indexes 2 and 4.
    EXPECT_EQ(Projects().ReadFloat(section, u"ProblemsFrom"_s, 0), periods.Items[2].Id);
    EXPECT_EQ(Projects().ReadFloat(section, u"ProblemsTo"_s, 0), periods.Items[4].Id);
    // Starting from -1, which is no index, shows that RestoreProblemRange sets both values itself.
    int start = -1, stop = -1;
    RestoreProblemRange(v.Project, periods, start, stop);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(stop, 4);

    // The full range is the default, so storing it removes both keys, including those written by
    // the call above.
    StoreProblemRange(v.Project, periods, 0, int(periods.Items.size()) - 1);
    EXPECT_FALSE(Projects().ValueExists(section, u"ProblemsFrom"_s));
    EXPECT_FALSE(Projects().ValueExists(section, u"ProblemsTo"_s));

    // A stored stop before the start (a damaged file) gives the start's period.
    Projects().WriteFloat(section, u"ProblemsFrom"_s, periods.Items[6].Id);
    Projects().WriteFloat(section, u"ProblemsTo"_s, periods.Items[3].Id);
    RestoreProblemRange(v.Project, periods, start, stop);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(stop, 6);
}

TEST(ProblemForms, AListOverThirtyEightCharactersIsWrapped)
{
    // Three names of 9 characters, "EVA" and three separators of 2 make 36, which stays a plain
    // list. Adding "Прочие" makes 44, past the limit of 38, so the list is put in brackets after
    // "Все".
    const QStringList four{u"Форма № 1"_s, u"Форма № 2"_s, u"Форма № 4"_s, u"EVA"_s};
    EXPECT_EQ(ProblemFormsList(four), u"Форма № 1, Форма № 2, Форма № 4, EVA"_s);
    EXPECT_EQ(ProblemFormsList(four + QStringList{u"Прочие"_s}), u"Все (Форма № 1, Форма № 2, Форма № 4, EVA, Прочие)"_s);
}

// ---- the document export ----

struct ProblemExport {
    // Runs the whole export, so a test only has to read the exporter's document afterwards. The
    // project, the forms list and the lines are set before CreateParam and Init, because
    // ExportToWord works from what the manager holds by then. March and May 2012 are the dates
    // that the title must name.
    explicit ProblemExport(TestVariant &V, RecExporter &Exporter, const QStringList &Lines)
    {
        TExportInfoStruct info;
        InitExportInfo(info);
        info.EIRTF = &Exporter;
        info.EICaption = u"Проблемы"_s;
        info.EIProject = V.Project;
        info.EIIsFact = V.Project->GetIsFact() ? -1 : 0;
        info.EITimeType = ttMONTH;
        info.EIFromTime = EncodeDate(2012, 3, 1);
        info.EIToTime = EncodeDate(2012, 5, 1);
        M.SetProject(V.Project);
        M.SetFormsList(u"Форма № 1, Форма № 2"_s);
        for (const QString &line : Lines)
            M.Lines().Add(line);
        M.CreateParam(info);
        M.Init(nullptr);
        M.ExportToWord();
    }
    TProblemExportManager M;
};

TEST_F(ProblemListTest, TheExportWritesTheTitleTheFormsAndJustifiedParagraphs)
{
    HeaderSettingsGuard settings(0, 0);
    TestVariant v;
    RecExporter exporter;
    ProblemExport e(v, exporter,
                    {u"      НЕДОЧЕТЫ:"_s, QString(), u"     1. Запасы"_s, u"не сходятся"_s, u"12."_s, u"12. Итог"_s, u" 7."_s});
    ASSERT_EQ(exporter.Docs.size(), 1u);
    const RecDocument *doc = exporter.Doc(0);
    const QStringList outline = doc->Outline();
    // The forms line is found by its text and serves as the anchor: the title is the next item and
    // the problem paragraphs follow, so whatever the header puts above does not disturb the
    // indexes.
    const qsizetype forms = outline.indexOf(u"Учитывать данные: \tФорма № 1, Форма № 2"_s);
    ASSERT_GE(forms, 0) << outline.join(u'|').toStdString();
    EXPECT_TRUE(doc->ParagraphAt(int(forms))->Texts[1]->Bold);
    const RecParagraph *title = doc->ParagraphAt(int(forms) + 1);
    EXPECT_EQ(title->Text(), u"Ошибки за период с %1 по %2"_s.arg(GetPeriodCaption(ttMONTH, false, EncodeDate(2012, 3, 1)),
                                                                  GetPeriodCaption(ttMONTH, false, EncodeDate(2012, 5, 1))));
    EXPECT_EQ(title->Font, u"Arial"_s);
    EXPECT_EQ(title->Size, 12);
    EXPECT_TRUE(title->Bold);
    EXPECT_EQ(title->Align, rhaCentered);
    // A line "12." alone continues the paragraph; "12. Итог" and " 7." start one.
    EXPECT_EQ(outline.mid(forms + 2),
              (QStringList{u"НЕДОЧЕТЫ:"_s, u"1. Запасыне сходятся12."_s, u"12. Итог"_s, u"7."_s}));
    const RecParagraph *body = doc->ParagraphAt(int(forms) + 3);
    // Each source line stays a text run of its own within the paragraph: the numbered line and the
    // two that continue it.
    EXPECT_EQ(body->Texts.size(), 3u);
    EXPECT_EQ(body->Font, u"Times New Roman"_s);
    EXPECT_EQ(body->Size, 10);
    EXPECT_EQ(body->Align, rhaJustified);
    EXPECT_DOUBLE_EQ(body->FirstLineIndent, 1.0);
    EXPECT_DOUBLE_EQ(body->SpaceAfter, 0.2);
}

TEST_F(ProblemListTest, LinesBeforeTheFirstParagraphMarkAreLeftOutAndAPlanNamesNoForms)
{
    HeaderSettingsGuard settings(0, 0);
    TestVariant plan(TVariantRecipe{false});
    RecExporter exporter;
    // The first two lines do not begin a paragraph: neither has a leading blank, and "1." has no
    // text after its number. ProblemExport sets a forms list for the plan too, so its absence from
    // the outline is the manager's choice.
    ProblemExport e(plan, exporter, {u"без отметки"_s, u"1."_s, u" Первый"_s});
    const QStringList outline = exporter.Doc(0)->Outline();
    EXPECT_FALSE(outline.join(u'|').contains(u"Учитывать данные"_s));
    EXPECT_FALSE(outline.join(u'|').contains(u"без отметки"_s));
    EXPECT_EQ(outline.last(), u"Первый"_s);
}

}  // namespace
