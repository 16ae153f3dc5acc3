// New variants made from the shipped templates: the template each kind
// reads, the families it brings, and what happens when there is none.
#include "ShippedTemplateFixtures.h"

#include "core/ErrorLists.h"
#include "core/FlagLetters.h"

#include "shell/FamilySets.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ReferenceFolders.h"
#include "statements/FinLocalItems.h"
#include "statements/FinOutItems.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// GoogleTest builds a new fixture object for each parameter, so the manager and the message log
// start afresh for every template and the counts checked below belong to one creation.
class EveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

TEST_P(EveryTemplate, MakesAVariantOfItsKindWithExactlyItsSetsFamilies)
{
    // The record is built from the parameter and drives the whole test: the template name, the
    // period and the kinds expected further down are all compared with it.
    const TemplateKind &k = GetParam();
    const TProjectCreateStruct record = NewVariantRecord(k);
    EXPECT_EQ(TemplateFileName(record), QString::fromLatin1(k.File));
    TProject *v = CreateProjectFromTemplate(&Manager, record);
    // When creation answers null, the last logged message becomes the failure text. The count is
    // asked first, so that Last is not called on an empty log.
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    EXPECT_EQ(Messages.Count(), 0);
    // This count has to be taken before the bare project below is made, because constructing a
    // project with a manager adds it to that manager's entries.
    EXPECT_EQ(Manager.GetCount(), 1);

    // Class names are collected as a list and not as a set, so a family created twice gives an
    // extra element and fails the comparison.
    QStringList families;
    for (int i = 0; i < v->GetCount(); ++i)
        families << QString::fromLatin1(v->GetItems(i)->ClassName());
    QStringList expected = FamilySet(CreationSetOf(v));
    // List equality depends on order. Sorting both sides leaves only the question of which
    // families are present and how many times.
    families.sort();
    expected.sort();
    EXPECT_EQ(families, expected);
    // Two empty lists would compare equal, so a creation set that is unknown or has no families
    // must fail here by itself.
    EXPECT_FALSE(expected.isEmpty());

    // The template itself holds every family of the set that files hold.
    QStringList streamed;
    // IsStreamed separates the families kept in files from those the creation adds by itself. This
    // part is compared below with what the template file really brings.
    for (int i = 0; i < v->GetCount(); ++i)
        if (v->GetItems(i)->IsStreamed())
            streamed << QString::fromLatin1(v->GetItems(i)->ClassName());
    // The project is given the address of the record and reading a template can write the flag
    // letters back into it, so it works on a copy and the const original stays usable for the
    // checks at the end.
    TProjectCreateStruct copy = record;
    // A plain project reads the same file without the creation command. As a local it is destroyed
    // before the fixture's manager, which would otherwise free it as an entry still open.
    TProject bare(&Manager);
    bare.SetCreateStruct(&copy);
    // The creation mark and the record must both be in place before LoadFromFile, which then reads
    // the file as a template and takes the description from the record.
    bare.SetIsCreateNewProject(true);
    bare.LoadFromFile(QStringLiteral(DRAVENT_TEMPLATES_DIR "/") + QString::fromLatin1(k.File));
    QStringList held;
    for (int i = 0; i < bare.GetCount(); ++i)
        held << QString::fromLatin1(bare.GetItems(i)->ClassName());
    held.sort();
    streamed.sort();
    EXPECT_EQ(held, streamed);

    // The record's period and kind, no number, clean, with its view manager.
    EXPECT_EQ(v->GetTimeType(), ttQUARTER);
    EXPECT_EQ(v->GetFromTime(), record.PrjFromTime);
    EXPECT_EQ(v->GetToTime(), record.PrjToTime);
    EXPECT_EQ(v->GetEntType(), k.Kind);
    EXPECT_EQ(v->GetProjectType(), k.Type);
    // A variant made from a template has no number of its own yet, and although it was just filled
    // it counts as unchanged and no longer as being created.
    EXPECT_EQ(v->GetVarNum(), kProjectNone);
    EXPECT_FALSE(v->GetDirty());
    EXPECT_FALSE(v->GetIsCreateNewProject());
    EXPECT_NE(ViewManagerOf(Manager, v), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, EveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);

TEST_F(ShippedTemplates, WithoutATemplatesFolderNothingIsCreatedAndTheFolderIsNamed)
{
    // The temporary folder exists, but the subfolder named next is not created. The path is
    // therefore certain to be absent on any machine.
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"Templates"_s);
    SetTemplatesFolder(missing);
    // The text has to be compared as well as the type, hence the explicit try. FAIL leaves the
    // test function at once, so the handler sees only what the command raised.
    try {
        CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6]));
        FAIL() << "a variant was made";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Ошибка при загрузке template-файла. Отсутствует директория %1."_s.arg(missing));
    }
    EXPECT_EQ(Manager.GetCount(), 0);
}

TEST_F(ShippedTemplates, AMissingTemplateIsReportedAndLeavesNoEntry)
{
    QTemporaryDir dir;
    // Here the folder exists and is empty. That case is answered with a null result and a logged
    // message, while a missing folder raises an exception.
    SetTemplatesFolder(dir.path());
    EXPECT_EQ(CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6])), nullptr);
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Text, u"Ошибка чтения файла \"%1\" (файл не найден) при создании нового варианта"_s.arg(
                                        QDir::toNativeSeparators(dir.filePath(u"FactInput.FCT"_s))));
    EXPECT_EQ(Messages.Last().Kind, mdtError);
    EXPECT_EQ(Manager.GetCount(), 0);
}

// A statement variant made from the shipped production fact template: its
// balance sheet lists the lines of the form, and its checks run over the
// shipped formulas.
TEST_F(ShippedTemplates, AQuarterlyFactVariantListsTheBalanceSheetOfTheFormAndChecksItsTotals)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6]));
    ASSERT_NE(v, nullptr);
    // The state at the end of 2012 is kept at the period dated 1 January 2013. The message texts
    // expected below call the same period 31.12.2012.
    const int r = v->IndexOfDate(EncodeDate(2013, 1, 1));
    ASSERT_TRUE(r > 0 && r <= v->GetRange());
    TFamily *balance = v->GetFamilies(104);
    TFamily *report = v->GetFamilies(105);
    ASSERT_NE(balance, nullptr);
    ASSERT_NE(report, nullptr);

    // The lines of the form at the end of 2012, in the order of the form.
    const std::vector<int> form = {1110, 1120, 1130, 1140, 1150, 1160, 1170, 1180, 1190, 1100, 1210, 1220, 1230,
                                   1240, 1250, 1260, 1200, 1600, 1310, 1320, 1340, 1350, 1360, 1370, 1300, 1410,
                                   1420, 1430, 1450, 1400, 1510, 1520, 1530, 1540, 1550, 1500, 1700};
    // Comparing whole vectors checks order as well as content: a line that is missing, added or
    // moved fails.
    EXPECT_EQ(FormCodes(balance, r), form);

    // Values are given in thousands and go to period r, the one whose problem lists are read
    // afterwards.
    const auto set = [&](qint16 Family, qint16 Group, qint16 Ident, double Thousands) {
        SetThousands(InputLine(v, Family, Group, Ident), r, 0, Thousands);
    };
    // Recalculates from period 0 to the end of the range. It is called after each batch of
    // entries, so the problem lists read next belong to the new values.
    const auto evaluate = [&] { v->RecalcProject(-1, 0, v->GetRange()); };

    // Fixed assets and capital of the same amount balance.
    set(104, 0, 1220, 100);
    set(104, 0, 4100, 100);
    set(105, 1, 100, 1000);
    set(105, 1, 200, 600);
    set(105, 1, 290, 400);
    evaluate();
    // With 100 against 100 the sheet balances, and 1000 less 600 gives exactly the 400 entered as
    // gross profit, so none of the three checks may speak.
    EXPECT_TRUE(ProblemsAt(balance->ErrorList(), r, 12151).empty());
    EXPECT_TRUE(ProblemsAt(balance->ErrorList(), r, 12153).empty());
    EXPECT_TRUE(ProblemsAt(report->WarningList(), r, 12221).empty());

    // More capital than assets; a gross profit that is not revenue less cost.
    set(104, 0, 4100, 150);
    set(105, 1, 290, 500);
    evaluate();
    // Capital is now 150 against assets of 100, which gives the 50 named in the text. The size is
    // asserted before the first element is read.
    const auto unbalanced = ProblemsAt(balance->ErrorList(), r, 12153);
    ASSERT_EQ(unbalanced.size(), 1u);
    EXPECT_TRUE(unbalanced[0].second.startsWith(u"Баланс (ф.№1) на 31.12.2012 не сходится. Пассив больше актива на 50"_s))
        << qPrintable(unbalanced[0].second);
    const auto grossProfit = ProblemsAt(report->WarningList(), r, 12221);
    ASSERT_EQ(grossProfit.size(), 1u);
    EXPECT_EQ(grossProfit[0].first, 290);
    EXPECT_EQ(grossProfit[0].second,
              u"Проверьте заполнение данных по статье \"Валовая прибыль (убыток)\" на 31.12.2012 (см. \"Отчет (форма №2), "
              "за отчетный период\"). Возможно, допущена ошибка (валовая прибыль не равна разности между выручкой и "
              "себестоимостью)."_s);
}

TEST_F(ShippedTemplates, AFactVariantCrossChecksItsAdditionalDataAgainstTheStatements)
{
    TProjectCreateStruct record = NewVariantRecord(kTemplateKinds[6]);
    // The default period is replaced so that the variant contains both the end of 2014 and the
    // quarter after it, which the profit check compares.
    record.PrjFromTime = EncodeDate(2014, 1, 1);
    record.PrjToTime = EncodeDate(2015, 4, 1);
    TProject *v = CreateProjectFromTemplate(&Manager, record);
    ASSERT_NE(v, nullptr);
    TFamily *additional = v->GetFamilies(111);
    TFamily *balance = v->GetFamilies(104);
    ASSERT_NE(additional, nullptr);
    ASSERT_NE(balance, nullptr);
    // Both additional-data windows find every line they list.
    for (qint16 ident : {9100, 9600, 9650, 9200, 9300, 9680, 9460, 9470, 9480, 9700, 9800, 9900})
        EXPECT_NE(dynamic_cast<TFinLocalInpItem *>(additional->FindItemWord(4, ident)), nullptr) << ident;

    const int yearEnd = v->IndexOfDate(EncodeDate(2015, 1, 1));
    const int r = v->IndexOfDate(EncodeDate(2015, 4, 1));
    // The two dates must be neighbouring periods. With a period between them the profit entered at
    // yearEnd would not be the one the check at r looks back to.
    ASSERT_TRUE(yearEnd > 0 && r == yearEnd + 1 && r <= v->GetRange());
    const auto line = [&](qint16 Family, qint16 Group, qint16 Ident) {
        return dynamic_cast<TFinLocalInpItem *>(v->SearchObject(Family, Group, Ident));
    };
    // Unlike the setter of the previous test this one takes the period, because the profit of the
    // year and the additional data are entered at different dates.
    const auto set = [&](qint16 Family, qint16 Group, qint16 Ident, int Period, double Thousands) {
        SetThousands(line(Family, Group, Ident), Period, 0, Thousands);
    };
    const auto evaluate = [&] { v->RecalcProject(-1, 0, v->GetRange()); };

    // The year's net profit in the income statement (its totals are entered
    // in a new variant), and a different one in the additional data of the
    // next quarter.
    set(105, 1, 1900, yearEnd, 400);
    set(111, 4, 9480, r, 401);
    // Overdue receivables above the receivables, which are not split by term.
    set(104, 0, 2390, r, 30);
    set(111, 4, 9650, r, 50);
    // Deferred income from state aid above all deferred income.
    set(104, 0, 6400, r, 10);
    set(111, 4, 9680, r, 20);
    evaluate();

    // 401 in the additional data stands against 400 for the year, so a difference of one thousand
    // is enough for the warning.
    const auto profit = ProblemsAt(additional->WarningList(), r, 11801);
    ASSERT_EQ(profit.size(), 1u);
    EXPECT_EQ(profit[0].first, 9480);
    EXPECT_TRUE(profit[0].second.contains(u"на 01.04.2015"_s)) << qPrintable(profit[0].second);
    const auto overdue = ProblemsAt(additional->ErrorList(), r, 12081);
    ASSERT_EQ(overdue.size(), 1u);
    EXPECT_EQ(overdue[0].first, 9650);
    EXPECT_TRUE(overdue[0].second.contains(u"по строке 1230 \"Дебиторская задолженность\""_s)) << qPrintable(overdue[0].second);
    const auto deferred = ProblemsAt(balance->ErrorList(), r, 11811);
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred[0].first, 6400);

    // Corrected, every check is satisfied.
    set(111, 4, 9480, r, 400);
    set(104, 0, 2390, r, 50);
    set(104, 0, 6400, r, 20);
    // One side of each pair was changed, which makes the pairs equal: 400 and 400, 50 and 50, 20
    // and 20. A part equal to its total is accepted.
    evaluate();
    EXPECT_TRUE(ProblemsAt(additional->WarningList(), r, 11801).empty());
    EXPECT_TRUE(ProblemsAt(additional->ErrorList(), r, 12081).empty());
    EXPECT_TRUE(ProblemsAt(balance->ErrorList(), r, 11811).empty());
}

TEST_F(ShippedTemplates, TheCalculatedStatementsOfAFactVariantTakeTheTotalsOfTheEnteredOnes)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6]));
    ASSERT_NE(v, nullptr);
    const int r = v->IndexOfDate(EncodeDate(2013, 1, 1));
    ASSERT_TRUE(r > 0 && r <= v->GetRange());
    const auto set = [&](qint16 Family, qint16 Group, qint16 Ident, double Thousands) {
        SetThousands(InputLine(v, Family, Group, Ident), r, 0, Thousands);
    };
    set(104, 0, 1220, 100);
    set(104, 0, 2390, 40);
    set(104, 0, 4100, 90);
    set(104, 0, 5100, 30);
    set(104, 0, 6100, 20);
    set(105, 1, 100, 1000);
    set(105, 1, 200, 600);
    v->RecalcProject(-1, 0, v->GetRange());

    const auto output = [&](qint16 Family, qint16 Group, qint16 Ident) {
        auto *line = dynamic_cast<TFinLocalOutItem *>(v->SearchObject(Family, Group, Ident));
        EXPECT_NE(line, nullptr) << Ident;
        // A line of another type or a missing one is reported and gives -1, which matches none of
        // the expected amounts, so the remaining lines are still checked.
        return line ? line->DynaData(0, r).ToDouble() / 1000 : -1.0;
    };
    // The balance by sections, as the forecast balance window jumps to them.
    const std::pair<qint16, double> balance[] = {{1900, 100}, {2800, 40}, {2960, 140}, {4870, 90},
                                                 {5900, 30},  {6800, 20}, {7000, 140}};
    // The totals follow from the entries: 100 and 40 make 140 on one side, and 90, 30 and 20 make
    // 140 on the other.
    for (const auto &[ident, thousands] : balance)
        EXPECT_EQ(output(108, 10, ident), thousands) << ident;
    // The income statement over the year that ends at the reporting date.
    const auto overYear = [&](qint16 Ident) {
        auto *line = dynamic_cast<TFinLocalOutItem *>(v->SearchObject(109, 11, Ident));
        EXPECT_NE(line, nullptr) << Ident;
        // The span from r - 4 to r is four quarters. Revenue and cost were entered at r alone, so
        // the year gives the same 1000 and 600.
        return line ? line->GetPeriodData(0, r - 4, r, nullptr).ToDouble() / 1000 : -1.0;
    };
    EXPECT_EQ(overYear(100), 1000);
    EXPECT_EQ(overYear(200), 600);
}

TEST_F(ShippedTemplates, EveryVariantMadeFromATemplateEvaluates)
{
    // One manager serves all the templates in turn, and the trace names the file that a failure
    // belongs to.
    for (const TemplateKind &k : kTemplateKinds) {
        SCOPED_TRACE(k.File);
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
        ASSERT_NE(v, nullptr);
        v->SetInUse(true);
        EXPECT_NO_THROW(v->EvaluateAll());
        v->SetInUse(false);
        // A recalculation evaluates every family, checks of the statements included.
        EXPECT_NO_THROW(v->RecalcProject(-1, 0, v->GetRange()));
        // Closing by force asks no questions about unsaved changes. The next template starts with
        // no open variant, and the message log can still be expected empty at the end.
        Manager.CloseAllProjects(true);
    }
    EXPECT_EQ(Messages.Count(), 0);
}

} // namespace
