/*
 * Exercises the input families of the financial statements through whole variants: a test builds
 * an InputWorld, opens an InputVariant on it from a recipe, enters figures, and in the checking
 * tests evaluates and reads the problems left on a family. Entries are addressed by family, group,
 * line, period and column, and are given in thousands. A problem can land on another family than
 * the one holding the entry, so it matters whose list is read. Further tests skip evaluation and
 * look at saving, options and line lookup. The last test writes files and is disabled by default.
 */
#include "InputFamilyFixtures.h"

#include "statements/FinAddFamilies.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tests reach these families by number (104 to 107 and 111), so a family dropped from this
// list disappears from the variants of the tests that call Fact.
const QStringList kFactStatements = {u"TFinBalanceInputFamily"_s, u"TFinReportInputFamily"_s,
                                     u"TFinReportAddInputFamily"_s, u"TFinStocksInputFamily"_s,
                                     u"TFinAddingInputFamily"_s};

InputVariantRecipe Fact(TTimeType TimeType, TDateTime From, TDateTime To)
{
    return {.TimeType = TimeType, .From = From, .To = To, .Families = kFactStatements};
}

// Quarterly 2011: periods 1..5 are dated 1.1.2011 .. 1.1.2012.
TEST(FinAddingInputFamily, NetProfitOfTheCompletedYearIsComparedWithTheIncomeStatementAtTheYearStart)
{
    InputWorld world;
    InputVariant v(world, Fact(ttQUARTER, EncodeDate(2011, 1, 1), EncodeDate(2012, 1, 1)));
    const int start = v.Project->IndexOfDate(EncodeDate(2011, 1, 1));
    const int april = v.Project->IndexOfDate(EncodeDate(2011, 4, 1));
    const int january = v.Project->IndexOfDate(EncodeDate(2012, 1, 1));
    v.Set(105, 1, 1900, start, 0, 100);
    v.Set(111, 4, 9480, april, 0, 100);
    v.Set(111, 4, 9480, january, 0, 90);
    v.Evaluate();
    std::vector<Problem> warnings = WithCode(v.Family(111)->WarningList(), 11801);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].Period, january);
    EXPECT_EQ(warnings[0].Text,
              u"Проверьте заполнение данных по статье \"Чистая прибыль по итогам завершенного финансового года (э)\" "
              u"на 01.01.2012 (см. \"Дополнительные данные по отчету\"). Возможно, допущена ошибка (значение не "
              u"соответствует данным Отчета (форма №2))."_s);
}

TEST(FinAddingInputFamily, OverdueReceivablesMayNotExceedTheReceivablesOfTheBalance)
{
    InputWorld world;
    struct Case {
        double Short, Total, ShortAndLong, Overdue;
        int Named; // 0: no error
    } cases[] = {
        {0, 1, 0, 10, 2400},   // receivables by term left empty, the term total filled
        {0, 0, 5, 10, 2390},   // only the total of all receivables
        {0, 0, 10, 10, 0},
        {0, 0, 0, 10, 0},      // nothing to compare with
        {5, 0, 0, 10, 2400},
        {20, 0, 0, 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Short << " " << c.Total << " " << c.ShortAndLong);
        InputVariant v(world, Fact(ttYEAR, EncodeDate(2013, 1, 1), EncodeDate(2014, 1, 1)));
        v.Set(104, 0, 2400, 1, 0, c.Short);
        v.Set(104, 0, 2300, 1, 0, c.Total);
        v.Set(104, 0, 2390, 1, 0, c.ShortAndLong);
        v.Set(111, 4, 9650, 1, 0, c.Overdue);
        v.Evaluate();
        std::vector<Problem> errors = WithCode(v.Family(111)->ErrorList(), 12081);
        // A case without an error has no element to index, so the checks of the message are
        // skipped.
        if (c.Named == 0) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].Ident, 9650);
        const QString name = c.Named == 2400 ? u"Строка"_s : u"Дебиторская задолженность"_s;
        EXPECT_EQ(errors[0].Text, u"Величина просроченной краткосрочной дебиторской задолженности на 31.12.2012 не "
                                  u"может быть больше значения показателя по строке %1 \"%2\" (см. \"Баланс (форма "
                                  u"№1)\" и \"Дополнительные данные по балансу\")."_s.arg(c.Named).arg(name));
    }
}

TEST(FinAddingInputFamily, DeferredIncomeIsCheckedFromDecember2014On)
{
    InputWorld world;
    // The same entries are evaluated twice, with the last period just before and exactly on
    // 1.12.2014, to pin the first date at which the check applies.
    for (TDateTime last : {EncodeDate(2014, 11, 1), EncodeDate(2014, 12, 1)}) {
        SCOPED_TRACE(KvorDateToStr(last).toStdString());
        InputVariant v(world, Fact(ttMONTH, EncodeDate(2014, 2, 1), last));
        // Each period gets the same 10, so the single error at the last period shows that the
        // date, not the amount, decides.
        for (int p = 1; p <= v.Project->GetRange(); ++p)
            v.Set(111, 4, 9680, p, 0, 10);
        v.Evaluate();
        std::vector<Problem> errors = WithCode(v.Family(104)->ErrorList(), 11811);
        if (last < EncodeDate(2014, 12, 1)) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].Period, v.Project->GetRange());
        EXPECT_EQ(errors[0].Ident, 6400);
        EXPECT_TRUE(errors[0].Text.startsWith(u"Значение показателя по строке \"Доходы будущих периодов\" на 30.11.2014 "
                                              u"не может быть меньше"_s));
    }
}

TEST(FinReportAddInputFamily, ItsLinesAreWrittenEvenWhenTheyNeedNotBe)
{
    InputWorld world;
    // Declared outside the block so that the saved bytes outlive the variant they came from; the
    // reload below cannot lean on its objects.
    QByteArray bytes;
    {
        InputVariant v(world, Fact(ttYEAR, EncodeDate(2014, 1, 1), EncodeDate(2016, 1, 1)));
        auto *additional = v.FamilyAs<TFinReportAddInputFamily>(106);
        ASSERT_TRUE(additional->ImportDepreciation());
        // The family says it has nothing that needs saving, yet the 42 entered below must survive
        // the round trip.
        EXPECT_FALSE(additional->NeedSaveDisk());
        EXPECT_FALSE(additional->CanJoin());
        v.Set(106, 2, 8010, 2, 0, 42);
        TMemoryStream stream;
        v.Project->SaveToStream(stream);
        bytes = stream.Bytes();
    }
    auto *again = new TProject(world.Manager.get());
    TMemoryStream stream(bytes);
    again->LoadFromStream(stream);
    again->SetInUse(false);
    auto *line = dynamic_cast<TFinLocalInpItem *>(again->SearchObject(106, 2, 8010));
    ASSERT_NE(line, nullptr);
    // 42 was entered in thousands, so the line reads 42 * 1000 = 42000 after loading.
    EXPECT_EQ(line->GetFinData(2, 0), Currency::FromInt(42000));
    delete again;
}

TEST(FinReportAddInputFamily, TheOptionOfImportedDepreciationDecidesWhatIsSaved)
{
    InputWorld world;
    InputVariant v(world, Fact(ttQUARTER, EncodeDate(2014, 4, 1), EncodeDate(2015, 1, 1)));
    auto *additional = v.FamilyAs<TFinReportAddInputFamily>(106);
    // Quarters from January: the depreciation of the plan is imported.
    EXPECT_FALSE(additional->NeedSaveDisk());
    QString text;
    // GetInfo returns 0 for 401 while depreciation is imported, and 401 with the text filled once
    // the option departs from that. The storage passed must fit the code: a QString for 401, a
    // bool for 908.
    EXPECT_EQ(additional->GetInfo(&text, 401, 0, 0), 0);
    bool imported = false;
    additional->GetInfo(&imported, 908, 1, 0);
    EXPECT_TRUE(imported);
    const bool no = false;
    // Cleared first, so that the dirty flag seen next can only come from SetInfo.
    v.Project->SetDirty(false);
    additional->SetInfo(&no, 908, 1, 0);
    EXPECT_TRUE(v.Project->GetDirty());
    EXPECT_TRUE(additional->NeedSaveDisk());
    EXPECT_EQ(additional->GetInfo(&text, 401, 0, 0), 401);
    EXPECT_EQ(text, u"NoImport"_s);
    const QString automatic = u"Auto"_s;
    // Codes 908 and 401 reach the same setting: import is switched off through the bool and back
    // on through the text.
    additional->SetInfo(&automatic, 401, 0, 0);
    EXPECT_TRUE(additional->ImportDepreciation());
}

TEST(FinReportAddInputFamily, GroupsAbove99AreLinesOfTheProductInput)
{
    InputWorld world;
    InputVariant v(world, Fact(ttYEAR, EncodeDate(2014, 1, 1), EncodeDate(2016, 1, 1)));
    auto *products = new TTreeFamily(v.Project); // stands for family 60
    products->SetIdentNo(60);
    auto *sales = new TestMatrixItem(products, 4, 33);
    auto *volume = new TestMatrixItem(products, 1, 12);
    TFamily *additional = v.Family(106);
    // Group 100 with 5 resolves to the item built with 4 and 33, group 101 with 125 to the one
    // built with 1 and 12. Group 102 finds nothing and gives null, while group 2 is still looked
    // up among the family's own lines.
    EXPECT_EQ(additional->FindItemWord(100, 5), sales);
    EXPECT_EQ(additional->FindItemWord(101, 125), volume);
    EXPECT_EQ(additional->FindItemWord(102, 125), nullptr);
    EXPECT_NE(additional->FindItemWord(2, 8000), nullptr);
}

TEST(FinStocksInputFamily, HoldsTheLinesOfTheSharesGroup)
{
    InputWorld world;
    InputVariant v(world, Fact(ttYEAR, EncodeDate(2014, 1, 1), EncodeDate(2016, 1, 1)));
    TFamily *shares = v.Family(107);
    ASSERT_NE(shares, nullptr);
    EXPECT_EQ(shares->GetCount(), 1);
    EXPECT_NE(shares->FindItemWord(5, 100), nullptr);
}

} // namespace

namespace {

// Not a check: writes variants holding the input statement families of each
// kind as seeds of the variant reader's fuzzer (set DRAVENT_SEED_DIR and run
// with --gtest_also_run_disabled_tests). The first byte of a seed picks the reader.
TEST(InputStatementFamilies, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    // Without a target directory the test fails at once instead of writing to an unintended place.
    ASSERT_FALSE(dir.isEmpty());
    InputWorld world;
    const std::pair<const char *, InputVariantRecipe> kinds[] = {
        {"fact", Fact(ttQUARTER, EncodeDate(2014, 4, 1), EncodeDate(2015, 1, 1))},
        {"plan",
         {.IsFact = false,
          .ProjectType = ptPlan,
          .Families = {u"TFinPlanBalanceInputFamily"_s, u"TFinReportInputFamily"_s, u"TFinReportAddInputFamily"_s}}},
        {"simple",
         {.Kind = etSIMPLE, .Families = {u"TFinLocalIncomeAndExpensesInFamily"_s, u"TFinLocalPropertyInFamily"_s}}},
    };
    for (const auto &[name, recipe] : kinds) {
        InputVariant v(world, recipe);
        // Both casts skip objects of other classes. The values count up from 1 within a family, so
        // the lines reached hold distinct, nonzero figures in period 1.
        for (int k = 0; k < v.Project->GetCount(); ++k)
            if (auto *family = dynamic_cast<TFamily *>(v.Project->GetItems(k)))
                for (int n = 0; n < family->GetCount(); ++n)
                    if (auto *line = dynamic_cast<TKvorItem *>(family->GetItems(n)))
                        line->SetData(Currency::FromInt(n + 1), 1, 0);
        TMemoryStream stream;
        v.Project->SaveToStream(stream);
        QFile file(dir + u"/input_statements_%1.bin"_s.arg(QLatin1StringView(name)));
        // QFile does not create missing directories, so the directory has to exist beforehand.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The zero byte goes in front of the saved variant, which therefore starts at offset 1 of
        // the file.
        file.write(QByteArray(1, '\0') + stream.Bytes());
    }
}

} // namespace
