// The builder of the global information file on tiny sources: where names
// and the other attributes of a line go, which editions a formula reaches,
// and the message that ends the build for each kind of broken source.
#include "GlobalInfoSources.h"
#include "VariantTemplates.h"

#include "core/DateSerials.h"
#include "core/FlagLetters.h"
#include "core/Streams.h"
#include "reported/FactFlowFamilies.h"
#include "shell/ProjectManagers.h"
#include "statements/FinGlobalItems.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Editions of the tiny calendar.
constexpr int e2000 = 0, e2004 = 1, e2011 = 2, e2012 = 3;

// A folder of sources: a calendar of four editions, a few balance lines and
// their formulas; a test replaces one file to break it.
class Sources
{
public:
    // Leaves a complete set that builds without error, so a test that replaces one file gets a
    // failure from that file alone. The cash flow, budget, tax and template sources are absent
    // here; tests that need one write it themselves.
    Sources()
    {
        // The four dates must stay in step with the constants e2000 to e2012, which are positions
        // in this list counted from 0 without the header.
        Write(u"catalogue/calendar.tsv"_s, u"date\n01.04.2000\n01.01.2004\n01.02.2011\n01.02.2012\n"_s);
        // The column "to" names the last edition a row covers, that edition included, and an empty
        // one leaves the row open to the end of the calendar. So 1100 changes its name in 2012,
        // 1300 ends with 2011, and no line exists in 2000.
        Write(u"catalogue/10103/group-000.tsv"_s,
              u"ident\tparent\tfrom\tto\tname\tcode\tflags\tlevel\torder\thelp\n"
              "1100\t\t01.01.2004\t01.02.2011\tНематериальные активы\t110\tE\t3\t10\t5\n"
              "1100\t\t01.02.2012\t\tНематериальные активы и разработки\t1110\tE+\t3\t10\t\n"
              "1200\t\t01.01.2004\t\tОсновные средства\t120\tE\t3\t20\t\n"
              "1300\t1200\t01.01.2004\t01.02.2011\tв том числе здания\t\tE\t4\t30\t\n"
              "1900\t\t01.01.2004\t\tИтого по разделу I\t190\tC\t3\t40\t\n"_s);
        Write(u"catalogue/formulas.tsv"_s,
              u"family\tgroup\tident\tfrom\tuse\tkind\targuments\n"
              "10103\t0\t1900\t01.01.2004\tcalc\t1\t0_1100 0_1200 0_1300\n"
              "10103\t0\t1900\t01.02.2012\tcalc\t1\t0_1100 0_1200\n"
              "10103\t0\t1200\t01.01.2004\tcheck\t1\t0_1300\n"
              "10103\t0\t1200\t01.02.2012\tcheck\t0\t\n"_s);
    }

    // Replaces the whole file, so a test that rewrites formulas.tsv loses the formulas of the
    // constructor as well. It has to return void because ASSERT_TRUE leaves the function with a
    // plain return; that ends this call but not the calling test.
    void Write(const QString &Path, const QString &Text)
    {
        const QString fileName = m_dir.filePath(Path);
        // QFile::open creates no folders, so the catalogue subfolders have to exist before the
        // file is opened.
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Text.toUtf8());
    }
    // Messages of SourceError begin with the full path of the file, so tests put this in front of
    // the text they expect.
    QString Path(const QString &Relative) const { return m_dir.filePath(Relative); }
    QString Folder() const { return m_dir.path(); }

private:
    // Removes the folder and its files when the object goes out of scope, so a Sources object has
    // to live until the build has read them. It also makes the class impossible to copy, hence the
    // reference taken by BuildError.
    QTemporaryDir m_dir;
};

// Looks a line up in family 10103 and gives nullptr in three cases: no such family, no such ident
// in the group, or an item of another class, such as a single-column line.
TFinGlobalInpItem *Line(TProjectManager &Manager, qint16 Group, qint16 Ident)
{
    auto *family = dynamic_cast<TFamily *>(Manager.SearchObject(10103, 0, 0));
    return family ? dynamic_cast<TFinGlobalInpItem *>(family->FindItemWord(Group, Ident)) : nullptr;
}

// The message that ends a build of the sources; empty when it went through.
QString BuildError(const Sources &S)
{
    TProjectManager manager;
    try {
        BuildGlobalInfo(S.Folder(), manager);
    } catch (const SourceError &e) {
        return e.Text();
    }
    return QString();
}

// Saves the head of an item to memory so that two items can be compared slot by slot without a
// getter for each attribute. Getters would hide the difference between a value stored at an
// edition and one carried over from an earlier edition.
QByteArray HeadBytes(TKvorObject *Item)
{
    TMemoryStream stream;
    Item->SaveHeadToStream(stream);
    // This constructor copies the bytes, which is needed because the stream and its memory are
    // gone once the function returns.
    return QByteArray(static_cast<const char *>(stream.Memory()), int(stream.Size()));
}

TEST(GlobalInfoSources, NamesSpreadOverTheirRangeAndTheOtherAttributesAreWrittenOnce)
{
    Sources sources;
    TProjectManager built;
    BuildGlobalInfo(sources.Folder(), built);
    ASSERT_EQ(built.FinCalendar()->Range(), 4);
    TFinGlobalInpItem *line = Line(built, 0, 1100);
    ASSERT_NE(line, nullptr);

    // The same line made by hand with exactly the slots the rows stand for:
    // a stream of any other slot (a code spread over the range, say) differs.
    TProjectManager byHand;
    // The second manager gets the same dates in the same order, so an edition index stands for the
    // same date on both sides of the comparison.
    for (int e = 0; e < 4; ++e)
        byHand.FinCalendar()->AddDate(built.FinCalendar()->GetDate(e), e + 1);
    auto *family = new TFinGlobalInFamily(byHand.GetFamilyManager());
    auto *expected = new TFinGlobalInpItem(family);
    expected->SetIdentNo(1100);
    // The first row covers two editions and its name is stored at both, while its code, flags,
    // level, order and help are stored at e2004 alone.
    for (int e : {e2004, e2011})
        expected->XSetName(e, u"Нематериальные активы"_s);
    expected->XSetName(e2012, u"Нематериальные активы и разработки"_s);
    expected->XSetCode(e2004, 110);
    expected->XSetCode(e2012, 1110);
    expected->LoadFlags(e2004, u"E"_s);
    expected->LoadFlags(e2012, u"E+"_s);
    expected->XSetLevel(e2004, 3);
    // The level is 3 in both rows, yet it is set again: each source row writes its attributes at
    // its first edition even when the value has not changed. The same goes for the order, 10 in
    // both.
    expected->XSetLevel(e2012, 3);
    expected->XSetOrder(e2004, 10);
    expected->XSetOrder(e2012, 10);
    expected->XSetHelpCtx(e2004, 5);
    // The empty help field of the second row is stored as 0. Without this slot the 5 of the first
    // row would remain in force in 2012.
    expected->XSetHelpCtx(e2012, 0);
    EXPECT_EQ(HeadBytes(line), HeadBytes(expected));

    // As the program reads it: no line before 2004, the code in force.
    EXPECT_EQ(line->XGetName(e2000), QString());
    // Nothing is stored for the code at e2011; 110 is carried on from e2004. Names are not carried
    // on like this, which is why an empty name can mark an edition without the line.
    EXPECT_EQ(line->XGetCode(e2011), 110);
    EXPECT_EQ(Line(built, 0, 1300)->GetParentIdentNo(), 1200);
    EXPECT_EQ(Line(built, 0, 1300)->XGetName(e2012), QString());
}

TEST(GlobalInfoSources, AFormulaRowReachesUpToTheNextRowOfItsUseOrTheLinesLastEdition)
{
    Sources sources;
    TProjectManager manager;
    BuildGlobalInfo(sources.Folder(), manager);
    TFinGlobalInpItem *total = Line(manager, 0, 1900);
    EXPECT_EQ(total->XGetImportList(e2000), nullptr);
    ASSERT_NE(total->XGetImportList(e2004), nullptr);
    EXPECT_EQ(total->XGetImportList(e2004)->Count(), 3);
    ASSERT_NE(total->XGetImportList(e2011), nullptr);
    EXPECT_EQ(total->XGetImportList(e2011)->Count(), 3);
    ASSERT_NE(total->XGetImportList(e2012), nullptr);
    EXPECT_EQ(total->XGetImportList(e2012)->Count(), 2);
    EXPECT_EQ(total->XGetCalcFormula(e2012), 1);
    // Checks follow their own rows, apart from the calculations; a row
    // without arguments ends the check.
    TFinGlobalInpItem *fixed = Line(manager, 0, 1200);
    ASSERT_NE(fixed->XGetCheckList(e2011), nullptr);
    EXPECT_EQ(fixed->XGetCheckList(e2011)->Items(0)->IdentNo, 1300);
    ASSERT_NE(fixed->XGetCheckList(e2012), nullptr);
    // A row without arguments leaves an empty list, whereas a line with no row for a use has a
    // null one, as the calculation of 1200 shows below. Code that reads these lists has to handle
    // both.
    EXPECT_EQ(fixed->XGetCheckList(e2012)->Count(), 0);
    EXPECT_EQ(fixed->XGetImportList(e2011), nullptr);
}

TEST(GlobalInfoSources, TheLastEditionOfAFormulasArgumentIsChecked)
{
    // 1300 ends with 2011, so a check of 1200 over it cannot go on into 2012.
    Sources sources;
    sources.Write(u"catalogue/formulas.tsv"_s,
                  u"family\tgroup\tident\tfrom\tuse\tkind\targuments\n"
                  "10103\t0\t1900\t01.02.2012\tcalc\t1\t0_1100 0_1300\n"_s);
    EXPECT_EQ(BuildError(sources), sources.Path(u"catalogue/formulas.tsv"_s) + u":2: argument 0_1300 names no line at 01.02.2012"_s);
}

TEST(GlobalInfoSources, OutputLinesKeepOneDescriptionTheirConstantsAndFormulasInForce)
{
    Sources sources;
    // Output lines have no "from" and "to" columns: one description serves every edition, and just
    // the formulas below are tied to dates. The first line leaves its unit empty, which is read as
    // -1.
    sources.Write(u"catalogue/10107/group-010.tsv"_s,
                  u"ident\tparent\tname\tenglish\tflags\tlevel\torder\thelp\tunit\n"
                  "100\t\tСтавка\tRate\tCк\t1\t10\t7\t\n"
                  "200\t\tВнеоборотные активы\tNon-current assets\tC\t1\t20\t\t383\n"_s);
    // The constant 12,5 is written with a decimal comma in the argument column of a row of kind
    // 58. The second row mixes three ways to name a line: with its family in front, by a group of
    // the entered statements, and by group 10 of the output catalogue itself. All three have to
    // arrive in the list.
    sources.Write(u"catalogue/formulas.tsv"_s,
                  u"family\tgroup\tident\tfrom\tuse\tkind\targuments\n"
                  "10107\t10\t100\t01.01.2004\tcalc\t58\t12,5\n"
                  "10107\t10\t200\t01.01.2004\tcalc\t1\t10103_0_1100_0 0_1200 10_100\n"_s);
    TProjectManager manager;
    BuildGlobalInfo(sources.Folder(), manager);
    auto *family = dynamic_cast<TFamily *>(manager.SearchObject(10107, 0, 0));
    ASSERT_NE(family, nullptr);
    auto *rate = dynamic_cast<TFinGlobalOutItem *>(family->FindItemWord(10, 100));
    auto *assets = dynamic_cast<TFinGlobalOutItem *>(family->FindItemWord(10, 200));
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(rate->XGetName(), u"Ставка"_s);
    EXPECT_EQ(rate->GetEnglishName(), u"Rate"_s);
    EXPECT_TRUE(rate->XGetFlags().Contains(ffConstSt));
    EXPECT_EQ(rate->XGetHelpCtx(), 7);
    EXPECT_EQ(rate->GetUnitCode(), -1);
    EXPECT_EQ(assets->GetUnitCode(), 383);
    EXPECT_EQ(rate->ConstValue(), Currency::FromDouble(12.5));
    EXPECT_EQ(rate->XGetCalcFormula(e2012), 58);
    ASSERT_NE(assets->XGetImportList(e2012), nullptr);
    EXPECT_EQ(assets->XGetImportList(e2012)->Count(), 3);
    EXPECT_EQ(assets->XGetImportList(e2000), nullptr);

    // A group the output catalogue does not hold is one of the entered
    // statements, whose lines must exist.
    sources.Write(u"catalogue/formulas.tsv"_s,
                  u"family\tgroup\tident\tfrom\tuse\tkind\targuments\n"
                  "10107\t10\t200\t01.01.2004\tcalc\t1\t0_1250\n"_s);
    EXPECT_EQ(BuildError(sources), sources.Path(u"catalogue/formulas.tsv"_s) + u":2: argument 0_1250 names no line of family 10103"_s);
}

// This header lacks the date, code and order columns, and the builder makes items of
// TFinGlobalInMonoItem from it. The formula starts at the first edition of the calendar and is
// still in force at the last.
TEST(GlobalInfoSources, SingleColumnLinesOfTheInputCatalogueKeepOneDescription)
{
    Sources sources;
    sources.Write(u"catalogue/10103/group-006.tsv"_s,
                  u"ident\tparent\tname\tflags\tlevel\thelp\n"
                  "1000\t\tДоходы\tC\t0\t\n"
                  "1100\t1000\tДоходы от реализации\tE+\t1\t\n"
                  "1200\t1000\tВнереализационные доходы\tEp\t1\t\n"_s);
    sources.Write(u"catalogue/formulas.tsv"_s,
                  u"family\tgroup\tident\tfrom\tuse\tkind\targuments\n"
                  "10103\t6\t1000\t01.04.2000\tcalc\t1\t6_1100 6_1200\n"_s);
    TProjectManager manager;
    BuildGlobalInfo(sources.Folder(), manager);
    auto *family = dynamic_cast<TFamily *>(manager.SearchObject(10103, 0, 0));
    auto *total = dynamic_cast<TFinGlobalInMonoItem *>(family->FindItemWord(6, 1000));
    auto *other = dynamic_cast<TFinGlobalInMonoItem *>(family->FindItemWord(6, 1200));
    ASSERT_NE(total, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->XGetFlags().Contains(ffPermanentUserSt));
    EXPECT_EQ(other->GetParentIdentNo(), 1000);
    EXPECT_EQ(other->XGetLevel(), 1);
    ASSERT_NE(total->XGetImportList(e2012), nullptr);
    EXPECT_EQ(total->XGetImportList(e2012)->Count(), 2);
}

// Each broken source ends the build with its file, line and reason.
struct BrokenSource {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char *Name;
    const char16_t *File;
    const char16_t *Text;
    const char16_t *Message;   // after "<path of File>"
};

// Line numbers count the header as 1 and include blank lines: OverlappingRowsOfALine has an empty
// third line and is reported at 4. Several texts also break sources read later, for instance a
// replaced group-000.tsv drops lines the formulas still name. Those cases therefore also fix the
// order of the checks: calendar, then catalogue, then formulas. A message that stops at "given at
// " leaves the rest of the text open.
const BrokenSource kBrokenSources[] = {
    {"UnknownFlagLetter", u"catalogue/10103/group-001.tsv",
     u"ident\tparent\tfrom\tto\tname\tcode\tflags\tlevel\torder\thelp\n"
     "100\t\t01.02.2011\t\tВыручка\t2110\tEЖ\t2\t10\t\n",
     u":2: unknown flag letter 'Ж'"},
    {"DateOutsideTheCalendar", u"catalogue/10103/group-001.tsv",
     u"ident\tparent\tfrom\tto\tname\tcode\tflags\tlevel\torder\thelp\n"
     "100\t\t01.02.2011\t\tВыручка\t2110\tE\t2\t10\t\n"
     "200\t\t01.03.2011\t\tСебестоимость\t2120\tE\t2\t20\t\n",
     u":3: from 01.03.2011 is no edition of the calendar"},
    {"OverlappingRowsOfALine", u"catalogue/10103/group-001.tsv",
     u"ident\tparent\tfrom\tto\tname\tcode\tflags\tlevel\torder\thelp\n"
     "100\t\t01.01.2004\t01.02.2011\tВыручка\t010\tE\t2\t10\t\n"
     "\n"
     "100\t\t01.02.2011\t\tВыручка\t2110\tE\t2\t10\t\n",
     u":4: duplicate key: line 1_100 already has a row for 01.02.2011"},
    {"AFormulaGivenTwice", u"catalogue/formulas.tsv",
     u"family\tgroup\tident\tfrom\tuse\tkind\targuments\n"
     "10103\t0\t1900\t01.01.2004\tcalc\t1\t0_1100\n"
     "10103\t0\t1900\t01.01.2004\tcalc\t1\t0_1200\n",
     u":3: duplicate key: the calc of line 0_1900 from 01.01.2004 is given at "},
    {"ArgumentNamingNoLine", u"catalogue/formulas.tsv",
     u"family\tgroup\tident\tfrom\tuse\tkind\targuments\n"
     "10103\t0\t1900\t01.01.2004\tcalc\t1\t0_1100 0_1250\n",
     u":2: argument 0_1250 names no line of family 10103"},
    {"ConstantArgument", u"catalogue/formulas.tsv",
     u"family\tgroup\tident\tfrom\tuse\tkind\targuments\n"
     "10103\t0\t1900\t01.01.2004\tcalc\t17\t0_1100 0.2\n",
     u":2: constant argument in \"0_1100 0.2\": a constant is an output line of kind 58"},
    {"FormulaOfNoLine", u"catalogue/formulas.tsv",
     u"family\tgroup\tident\tfrom\tuse\tkind\targuments\n"
     "10103\t0\t1950\t01.01.2004\tcalc\t1\t0_1100\n",
     u":2: family 10103 has no line 0_1950"},
    {"ParentThatChanges", u"catalogue/10103/group-000.tsv",
     u"ident\tparent\tfrom\tto\tname\tcode\tflags\tlevel\torder\thelp\n"
     "1100\t\t01.01.2004\t\tНематериальные активы\t110\tE\t3\t10\t\n"
     "1200\t\t01.01.2004\t01.02.2011\tОсновные средства\t120\tE\t3\t20\t\n"
     "1200\t1100\t01.02.2012\t\tОсновные средства\t1150\tE\t3\t20\t\n",
     u":4: line 0_1200 has the parent 0 at "},
    {"NotANumber", u"catalogue/10103/group-000.tsv",
     u"ident\tparent\tfrom\tto\tname\tcode\tflags\tlevel\torder\thelp\n"
     "1100\t\t01.01.2004\t\tНематериальные активы\tкод\tE\t3\t10\t\n",
     u":2: code must be an integer from 0 to 2147483647, not \"код\""},
    {"CalendarOutOfOrder", u"catalogue/calendar.tsv", u"date\n01.04.2000\n01.02.2011\n01.01.2004\n",
     u":4: the dates must ascend"},
    {"WrongHeader", u"catalogue/10103/group-000.tsv", u"ident\tname\n1100\tНематериальные активы\n",
     u":1: the header must be \"ident\tparent\tfrom\tto\tname\tcode\tflags\tlevel\torder\thelp\""},
    {"CashFlowLineOfAnUnknownClass", u"cashflow.tsv",
     u"group\tident\tparent\tclass\tname\tcode\tflags\n"
     "35\t200\t0\tTFlowLine\tот продажи продукции\t4111\td\n",
     u":2: unknown class \"TFlowLine\""},
    {"CashFlowLineUnderALaterLine", u"cashflow.tsv",
     u"group\tident\tparent\tclass\tname\tcode\tflags\n"
     "35\t200\t1200\tTInpFactFlowItem\tот продажи продукции\t4111\td\n"
     "35\t1200\t0\tTInpFactFlowItem\tПоступления - всего\t4110\t2d\n",
     u":2: parent 1200 is no earlier line of group 35"},
    {"CashFlowLineGivenTwice", u"cashflow.tsv",
     u"group\tident\tparent\tclass\tname\tcode\tflags\n"
     "35\t200\t0\tTInpFactFlowItem\tот продажи продукции\t4111\td\n"
     "35\t200\t0\tTSumFactFlowItem\tот продажи продукции\t4111\td\n",
     u":3: duplicate key: line 35_200 is given twice"},
    {"CashFlowFlagLetter", u"cashflow.tsv",
     u"group\tident\tparent\tclass\tname\tcode\tflags\n"
     "35\t200\t0\tTInpFactFlowItem\tот продажи продукции\t4111\tdQ\n",
     u":2: unknown flag letter 'Q'"},
    {"BudgetRowUnderALaterRow", u"budget.tsv",
     u"group\tident\tparent\tname\timport\n"
     "32\t10\t0\tНалог на прибыль\t\n"
     "32\t0\t\tПлатежи в бюджет\t\n",
     u":2: parent 0 is no earlier row of group 32"},
    {"BudgetRowGivenTwice", u"budget.tsv",
     u"group\tident\tparent\tname\timport\n"
     "32\t0\t\tПлатежи в бюджет\t\n"
     "32\t0\t\tПлатежи в бюджет\t\n",
     u":3: duplicate key: row 32_0 is given twice"},
    {"BudgetRowWithoutParent", u"budget.tsv",
     u"group\tident\tparent\tname\timport\n"
     "32\t10\t\tНалог на прибыль\t\n",
     u":2: only the root row of a group (ident 0) has no parent"},
    {"TaxFlagLetter", u"taxes.tsv",
     u"group\tident\tparent\tname\tflags\timport\n"
     "48\t9\t\tНалог на имущество организаций\tX@\t\n",
     u":2: unknown flag letter '@'"},
    {"TaxImportOfTwoNumbers", u"taxes.tsv",
     u"group\tident\tparent\tname\tflags\timport\n"
     "0\t15\t\tНалог на доходы физических лиц\tX\t21/6\n",
     u":2: import \"21/6\" is not family/group/ident"},
};

// Carries no fixture state; each case makes its own Sources in the test body.
class BrokenSources : public ::testing::TestWithParam<BrokenSource>
{
};

TEST_P(BrokenSources, EndTheBuildWithFileLineAndReason)
{
    const BrokenSource &c = GetParam();
    Sources sources;
    sources.Write(QString::fromUtf16(c.File), QString::fromUtf16(c.Text));
    const QString error = BuildError(sources);
    const QString expected = sources.Path(QString::fromUtf16(c.File)) + QString::fromUtf16(c.Message);
    // Compares the beginning, since some messages of the table are cut short. The streamed text
    // shows the real message on failure, or nothing when the build went through.
    EXPECT_TRUE(!error.isEmpty() && error.startsWith(expected)) << qPrintable(error);
}

// The last argument names each case after its Name field; without it the cases would be numbered,
// and inserting a row would shift the names after it.
INSTANTIATE_TEST_SUITE_P(GlobalInfoSources, BrokenSources, ::testing::ValuesIn(kBrokenSources),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Idents 1400 and 4300 show the two sides of the list: 1400 stands in both forms but gets a single
// data row in group 0, and 4300 stands in one form and gets a data row too. Five source lines thus
// give three data rows and five form lines.
TEST(GlobalInfoSources, CashFlowLinesGetOneDataRowPerIdentAndTheDefaultCalendar)
{
    Sources sources;
    sources.Write(u"cashflow.tsv"_s, u"group\tident\tparent\tclass\tname\tcode\tflags\n"
                                     "16\t1400\t0\tTInpFactFlowItem\tНаправлено\t120\td-\n"
                                     "16\t1500\t1400\tTInpFactFlowItem\tна оплату товаров\t150\t-\n"
                                     "35\t1400\t0\tTInpFactFlowItem\tПлатежи - всего\t4120\t2d-\n"
                                     "35\t4300\t0\tTSumFactFlowItem\tОстаток на конец\t4500\td\n"_s);
    TProjectManager manager;
    BuildGlobalInfo(sources.Folder(), manager);
    auto *list = dynamic_cast<TGlbFactInpFlowFamily *>(manager.SearchObject(kFactFlowGlobalNo, 0, 0));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Calendar().Count(), 2);
    // The entries are packed records: their fields are read by value.
    const qint32 firstGroup = list->Calendar().Entry(0).FIndex;
    const TDateTime secondDate = list->Calendar().Entry(1).FDate;
    EXPECT_EQ(firstGroup, 16);
    EXPECT_EQ(secondDate, EncodeDate(2011, 2, 1));
    std::vector<std::pair<int, int>> keys;
    for (int k = 0; k < list->GetCount(); ++k)
        if (auto *item = dynamic_cast<TKvorItem *>(list->GetItems(k)))
            keys.emplace_back(item->GetGroupNo(), item->GetIdentNo());
    // The list runs by group and then by ident, with the data rows of group 0 in front of the form
    // lines.
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{0, 1400}, {0, 1500}, {0, 4300}, {16, 1400}, {16, 1500},
                                                      {35, 1400}, {35, 4300}}));
    auto *row = dynamic_cast<TDataFactFlowItem *>(list->FindItemWord(0, 1400));
    ASSERT_NE(row, nullptr);
    // The data row takes its name from the line of group 16, the first with this ident, and not
    // from "Платежи - всего" of group 35.
    EXPECT_EQ(row->GetName(), u"Направлено"_s);
    EXPECT_EQ(row->GetEcoFlags(), TEcoFlags{efNEGATIVE});
    auto *line = dynamic_cast<TCustomFactFlowItem *>(list->FindItemWord(35, 1400));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Code(), 4120);
    EXPECT_EQ(line->GetEcoFlags(), (TEcoFlags{efSUBSUBTOTAL, efNODELETE, efNEGATIVE}));
    // The class column decides the type of the item made, so a sum line must not come out as an
    // input line.
    EXPECT_NE(dynamic_cast<TSumFactFlowItem *>(list->FindItemWord(35, 4300)), nullptr);
}

TEST(VariantTemplateSources, ARowWhoseFileIsNotTheOneItsKindReadsIsRefused)
{
    Sources sources;
    sources.Write(u"templates.tsv"_s, u"file\tfact\tactivity\ttype\n"
                                      "FactInput.FCT\tfact\tetPRODUCTION\tptFact\n"
                                      "FactTradeInput.FCT\tfact\tetSERVICE\tptFact\n"_s);
    try {
        ReadTemplateRows(sources.Folder());
        // Without this the test would pass when nothing is thrown, because the comparison stands
        // in the handler alone.
        FAIL() << "the rows were read";
    } catch (const SourceError &e) {
        EXPECT_EQ(e.Text(), sources.Path(u"templates.tsv"_s) +
                                u":3: a variant of this kind reads \"FactServiceInput.FCT\", not \"FactTradeInput.FCT\""_s);
    }
}

} // namespace
