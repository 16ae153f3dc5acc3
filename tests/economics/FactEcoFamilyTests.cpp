// The reported costing family: the rows it adds, the cost-to-cost rate and
// the direct costs it answers its rows, the checks of a period against the
// reported balance sheet and the income statement, and sections of older files.

#include "FactFamiliesFixtures.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "shell/FamilySets.h"

#include <array>

#include <gtest/gtest.h>

using namespace eco;
using namespace Qt::StringLiterals;

namespace {

// Drives the reported costing family through small variants built by FactCosts. The tests of a
// living tree link it first, then enter values per period, and read the outcome through GetInfo,
// the error list or the rows after Evaluate. The tests of older sections skip linking and call the
// upgrade directly or load a byte tail made by hand. Rows are addressed by their (group, ident)
// key throughout, since linking, loading and upgrading may add rows or replace the objects behind
// a key.
TEST(FactEcoFamily, LinkingAddsTheCostingRows)
{
    FactCosts f(etPRODUCTION, Costing);
    f.v.Link();
    auto *family = dynamic_cast<TFactEcoFamily *>(f.family);
    ASSERT_NE(family, nullptr);
    TKvorItem *rate = f.Find(0, 7);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate, family->CostToCost());
    // A negative index means the rate row stands outside the family's list although a search by
    // key finds it. Code that walks the list by index therefore never meets it.
    EXPECT_LT(family->IndexOf(rate), 0);
    // The rate has two sources: the computed total comes from the import row, the cost by report
    // from the second row (0, 4).
    EXPECT_EQ(family->CostToCost()->ImportRow(), f.root);
    EXPECT_EQ(family->CostToCost()->SecondRow(), f.Find(0, 4));

    TKvorItem *materials = f.Find(2, 91);
    ASSERT_NE(materials, nullptr);
    EXPECT_STREQ(materials->ClassName(), "TFactSumMatExpensesItem");
    EXPECT_EQ(materials->GetParent(), f.direct);
    for (qint16 ident : {1, 2, 3, 4, 5})
        EXPECT_EQ(f.Find(2, ident)->GetParent(), materials) << ident;
    // Deletion is a flag here: the row still exists and is found by its key.
    EXPECT_TRUE(f.Find(2, 2)->GetDeleted());
    for (qint16 ident : {32, 35})
        ASSERT_NE(f.Find(4, ident), nullptr) << ident;
    const TFamilyNumbers watched = family->GetWatchedFamilies();
    // quint8 is a character type to an output stream, so the number is cast to int to be readable
    // in a failure message.
    for (quint8 n : {2, 104, 105})
        EXPECT_TRUE(watched.Contains(n)) << int(n);
}

TEST(FactEcoFamily, DirectCostsCountMaterialsAndRowsEnteredPerProduct)
{
    FactCosts f(etPRODUCTION, Costing);
    f.v.Link();
    f.other->SetInTotal(meFORUNIT);
    f.salary->SetInTotal(meINTOTAL);
    f.other->RunInUpdate([&] { f.other->SetSValue(1, Cur(70)); });
    f.salary->RunInUpdate([&] { f.salary->SetSValue(1, Cur(500)); });
    const auto direct = [&] {
        // Starting from -1 shows that the answer was really written. Code 252 fills a raw 64-bit
        // amount and code 251 below a double, so the type of the destination has to match the
        // code.
        qint64 raw = -1;
        f.family->GetInfo(&raw, 252, 1, 0);
        return Currency::FromRaw(raw);
    };
    // Only the 70 of the group entered per product counts; adding the salary's 500 would give 570.
    EXPECT_EQ(direct(), Cur(70)) << "the salary entered as a total is no direct cost";
    f.other->SetDeleted(true);
    EXPECT_EQ(direct(), Currency()) << "a deleted group adds nothing";
    double rate = -1;
    f.family->GetInfo(&rate, 251, 1, 0);
    EXPECT_DOUBLE_EQ(rate, 0.0);
}

struct CheckCase {
    const char *Name;
    TProjectType Type;
    TDateTime From, To;
    double Indirect;     // S of (4, 0) in every period
    int RateErrors;      // periods with a rate error
    // The problem code to count: the cases use 14311 for ptFact and 14316 for ptFactMP.
    int Code;
    bool BalanceLines = true;
};

class FactEcoFamilyChecks : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(FactEcoFamilyChecks, AZeroRateWithIndirectCostsIsAnErrorOfThePeriod)
{
    // The income statement gets no value here, so indirect costs of 100 in a period have no cost
    // by report to set against them.
    const CheckCase &c = GetParam();
    TVariantRecipe recipe = EcoRecipe(Fact);
    recipe.PlanType = c.Type;
    recipe.From = c.From;
    recipe.To = c.To;
    FactCosts f(etPRODUCTION, Costing, recipe);
    // The lines are removed before Link, so linking already meets a balance sheet without them.
    if (!c.BalanceLines)
        for (auto [group, ident] : {std::pair{0, 2110}, std::pair{0, 2140}, std::pair{0, 2150}, std::pair{103, 2100}})
            delete f.Balance(qint16(group), qint16(ident));
    auto *overhead = f.Row(4, 300, {}, f.indirect);
    f.v.Link();
    const int range = f.v.Project->GetRange();
    for (int t = 1; t <= range; ++t)
        overhead->SetSValue(t, Cur(c.Indirect));
    f.v.Project->SetOnlyInput(true);  // the products' costing is not what is checked here
    // The flag is set by hand so that the evaluation does not depend on whether the setters above
    // marked the family.
    f.family->SetModified(true);
    f.family->Evaluate(1, range);
    // Only problems with the expected code are kept, so other findings of the same evaluation do
    // not disturb the count.
    const auto errors = EcoProblems(f.family->ErrorList(), c.Code);
    EXPECT_EQ(int(errors.size()), c.RateErrors);
    for (const EcoProblem &e : errors)
        EXPECT_TRUE(e.Text.startsWith(u"В "_s)) << e.Text.toStdString();
}

// The error counts follow from monthly periods. February to July 2012 gives six, one error each.
// March to October 1996 gives eight, of which March to July fall on or before the cut-off date,
// leaving August, September and October: three errors.
INSTANTIATE_TEST_SUITE_P(
    Periods, FactEcoFamilyChecks,
    ::testing::Values(
        CheckCase{"IndirectCosts", ptFact, EncodeDate(2012, 2, 1), EncodeDate(2012, 7, 1), 100, 6, 14311},
        CheckCase{"NoIndirectCosts", ptFact, EncodeDate(2012, 2, 1), EncodeDate(2012, 7, 1), 0, 0, 14311},
        CheckCase{"SmallEnterprise", ptFactMP, EncodeDate(2012, 2, 1), EncodeDate(2012, 7, 1), 100, 6, 14316},
        // Periods dated on or before 1 July 1996 are not checked.
        CheckCase{"Before1996", ptFact, EncodeDate(1996, 3, 1), EncodeDate(1996, 10, 1), 100, 3, 14311},
        // A balance sheet without the stock lines leaves out only the checks that read them.
        CheckCase{"NoBalanceLines", ptFact, EncodeDate(2012, 2, 1), EncodeDate(2012, 7, 1), 100, 6, 14311, false}),
    [](const auto &Info) { return std::string(Info.param.Name); });

TEST(FactEcoFamily, OlderSectionsGetTheirRowClassesAndMaterialFlags)
{
    // The versions stand on both sides of each change: 8 and 9 for the class of the user row, 13
    // and 15 for the transport tax row, 15 and 16 for the material flag.
    struct {
        int Version;
        bool Matres;           // (2, 3) becomes a material row
        const char *VarClass;  // class of the user row (2, 300) under (2, 51)
    } cases[] = {{8, true, "TFactVarExpenseItem"}, {9, true, "TFactExpensesItem"},
                 {13, true, "TFactExpensesItem"},  {15, true, "TFactExpensesItem"},
                 {16, false, "TFactExpensesItem"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Version);
        FactCosts f(etPRODUCTION, Costing);
        auto *row = f.Row(2, 300, {}, f.other);
        row->SetSValue(2, Cur(42));
        // The flag is cleared first, so finding it set afterwards proves that the upgrade did it;
        // at version 16 it must stay clear.
        f.Find(2, 3)->SetEcoFlags(TEcoFlags{efMATRES}, false);
        f.family->UpgradeFromVersion(c.Version);
        EXPECT_EQ(f.family->FindItemWord(2, 3)->EcoFlagSet(efMATRES), c.Matres);
        // An object cannot change its class, so a row with a new class is a new object. The row is
        // looked up again by key because the old pointer may no longer be valid.
        TKvorItem *upgraded = f.family->FindItemWord(2, 300);
        ASSERT_NE(upgraded, nullptr);
        EXPECT_STREQ(upgraded->ClassName(), c.VarClass);
        EXPECT_EQ(upgraded->GetSValue(2), Cur(42));
        EXPECT_EQ(f.family->FindItemWord(4, 25) != nullptr, c.Version < 14) << "the transport tax row";
    }
}

} // namespace

namespace {

TEST(FactEcoFamily, EvaluationScalesTheIndirectCostsToTheIncomeStatement)
{
    FactCosts f(etPRODUCTION, Costing);
    auto *overhead = f.Row(4, 300, {}, f.indirect);
    f.v.Link();
    overhead->SetSValue(1, Cur(400));
    f.Income()->SetSValue(1, Cur(300));
    f.family->SetModified(true);
    f.family->Evaluate(1, 1);
    auto *family = dynamic_cast<TFactEcoFamily *>(f.family);
    // The report gives 300 and the tree sums to 400. With no direct costs the rate is (300 - 0) /
    // (400 - 0) = 0.75, and the overhead row then reports 400 * 0.75 = 300.
    EXPECT_EQ(f.Find(0, 4)->GetSValue(1), Cur(300));
    EXPECT_EQ(f.root->GetSValue(1), Cur(400));
    EXPECT_DOUBLE_EQ(family->CostToCost()->GetRate(1), 0.75) << "no direct costs: 300 by report for 400 computed";
    EXPECT_EQ(overhead->GetSRValue(1), Cur(300));
    EXPECT_TRUE(EcoProblems(f.family->ErrorList(), 14311).empty());
}

} // namespace

namespace {

// The family sets with the reported families for one test; restored afterwards.
class FactSetsGuard
{
public:
    FactSetsGuard()
    {
        for (TFamilySetKind kind : {fsFactProduction, fsFactService, fsFactAgro, fsFactOther}) {
            // The copy must be taken before the names are appended below, or the destructor would
            // put back a set that still holds them.
            m_saved.push_back(FamilySet(kind));
            const bool costing = kind == fsFactProduction || kind == fsFactAgro;
            FamilySet(kind) << u"TFactGainFamily"_s << (costing ? u"TFactEcoFamily"_s : u"TFactExpensesFamily"_s)
                            << u"TFactProfitFamily"_s << u"IncomeStandIn"_s;
        }
    }
    // The kinds must come in the same order as in the constructor, because the saved sets are
    // matched by position only. As a destructor it also runs when a failed ASSERT leaves the test
    // early.
    ~FactSetsGuard()
    {
        int i = 0;
        for (TFamilySetKind kind : {fsFactProduction, fsFactService, fsFactAgro, fsFactOther})
            FamilySet(kind) = m_saved[size_t(i++)];
    }

private:
    std::vector<QStringList> m_saved;
};

TEST(FactEcoFamily, SavedFactVariantsOfTheFourKindsReopenWithTheirReportedCosts)
{
    RegisterFactFamilyStandIns();
    for (TCalcType kind : {etPRODUCTION, etSERVICE, etAGRO, etOTHER}) {
        SCOPED_TRACE(int(kind));
        const bool costing = kind == etPRODUCTION || kind == etAGRO;
        FactCosts f(kind, costing ? Costing : Plain, EcoRecipe(Fact), false);
        auto *overhead = f.Row(4, 300, {}, f.indirect);
        f.v.Link();
        overhead->SetSValue(2, Cur(77));
        TMemoryStream stream;
        f.v.Project->SaveToStream(stream);

        EcoVariant again(Fact, kind);
        // Going from the last index down keeps the remaining indices valid while the list shrinks.
        // The variant has to be empty so that every family found later comes from the stream.
        for (int i = again.Project->GetCount() - 1; i >= 0; --i)
            delete again.Project->GetItems(i);
        // Saving leaves the position at the end of the data, so the stream is rewound before it is
        // read.
        stream.SetPosition(0);
        FactSetsGuard sets;  // the variant is read with sets that name the families
        again.Project->LoadFromStream(stream);
        again.Project->SortFamilies();
        again.Link();
        TFamily *family = again.Project->GetFamilies(kFactCostsFamily);
        ASSERT_NE(family, nullptr);
        EXPECT_STREQ(family->ClassName(), costing ? "TFactEcoFamily" : "TFactExpensesFamily");
        EXPECT_EQ(family->GetCount(), f.family->GetCount()) << "the computed rows are not stored";
        TKvorItem *reopened = family->FindItemWord(4, 300);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->GetSValue(2), Cur(77));
        EXPECT_NE(family->FindItemWord(0, 4), nullptr);
        // Only the costing kinds, production and agriculture, have a rate row after reopening.
        EXPECT_EQ(family->FindItemWord(0, 7) != nullptr, costing);
    }
}

} // namespace

namespace {

// A reported costs section as a file of Version stored it: reported expense
// rows with 42 in S of period 3 (class name, item head, values, name, help
// context, import link and what the version adds).
QByteArray OldFactTail(int Version, int Range, std::initializer_list<std::array<qint16, 3>> Rows)
{
    TBytes b;
    b.Int(qint32(Rows.size())).Byte(1);
    // The parent is written with the row's own group: {2, 300, 51} is row (2, 300) under (2, 51).
    for (const auto &[group, ident, parent] : Rows) {
        b.Str(u"TFactExpensesItem"_s);
        b.ItemHead(group, ident, group, parent, 0, 0);
        // Fields are read by position, so one written for the wrong version would shift everything
        // after it. Version 8 has none of the optional fields, version 13 has one empty string
        // after the three integers, and version 30 also has this integer and the string after the
        // name.
        if (Version >= 27)
            b.Int(3);
        // The series follow one another, each with Range + 1 values starting at period 0, so index
        // 3 is period 3 of the first series, S. Amounts carry four decimals: raw 420'000 is 42.
        for (int k = 0; k < 3 * (Range + 1); ++k)
            b.Raw64(k == 3 ? 420'000 : 0);
        b.Str(u"Статья %1"_s.arg(ident)).Int(0);
        if (Version >= 26)
            b.Str(u""_s);
        b.Int(0).Int(0).Int(0);
        if (Version >= 11)
            b.Str(u""_s);
        if (Version >= 23 && Version <= 25)
            b.Str(u""_s);
        if (Version > 32)
            b.Int(0);
    }
    b.Byte(0);
    return b.Bytes();
}

TEST(FactEcoFamily, CraftedTailsOfOlderVersionsUpgradeAsTheyAreRead)
{
    struct {
        int Version;
        TCalcType Kind;
        std::vector<std::pair<std::array<qint16, 2>, const char *>> Rows;  // nullptr: no such row
        bool Matres, Transport;
    } cases[] = {
        {8, etPRODUCTION,
         {{{2, 3}, "TFactSumMatExpensesItem"}, {{2, 51}, "TFactSumVarExpenseItem"},
          {{2, 300}, "TFactVarExpenseItem"}, {{2, 301}, "TFactMaterialExpensesItem"}},
         true, true},
        {9, etPRODUCTION, {{{2, 3}, "TFactExpensesItem"}, {{2, 300}, "TFactExpensesItem"}}, true, true},
        {13, etPRODUCTION, {{{2, 300}, "TFactExpensesItem"}}, true, true},
        {15, etPRODUCTION, {{{2, 300}, "TFactExpensesItem"}}, true, false},
        {30, etAGRO,
         {{{2, 5}, "TFactSumMatExpensesItem"}, {{2, 1}, "TFactSumMatExpensesItem"},
          {{2, 51}, "TFactSumVarExpenseItem"}, {{2, 300}, "TFactVarExpenseItem"}},
         false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Version);
        FactCosts f(c.Kind, Costing);
        // The fixture's family is replaced by an empty one, so all rows come from the bytes or the
        // upgrade. From here on f.family is dangling and only the local pointer may be used.
        delete f.family;
        auto *family = new TFactEcoFamily(f.v.Project);
        const int range = f.v.Project->GetRange();
        // Parents stand before their children in this list: (2, 3) before (2, 301) and (2, 51)
        // before (2, 300).
        const QByteArray bytes =
            OldFactTail(c.Version, range,
                        {{6, 0, 0}, {2, 0, 0}, {2, 3, 0}, {2, 7, 0}, {2, 27, 0}, {2, 51, 0}, {2, 300, 51},
                         {2, 301, 3}, {4, 0, 0}, {4, 9, 0}, {4, 15, 0}, {4, 22, 0}, {4, 33, 0}});
        TMemoryStream stream(bytes);
        {
            // The format version applies only inside this block, for the one read that needs it.
            TStreamFormatVersionGuard guard(c.Version);
            family->LoadTailFromStream(stream);
        }
        // Nothing may be left over: a field skipped or misread for this version would show up
        // here.
        EXPECT_EQ(stream.Remaining(), 0);
        // Some expected rows, such as (2, 1) and (2, 5) of the version 30 case, are not in the
        // bytes, so the upgrade has to add them.
        for (const auto &[key, cls] : c.Rows) {
            TKvorItem *row = family->FindItemWord(key[0], key[1]);
            ASSERT_NE(row, nullptr) << key[0] << ":" << key[1];
            EXPECT_STREQ(row->ClassName(), cls) << key[0] << ":" << key[1];
        }
        EXPECT_EQ(family->FindItemWord(2, 300)->GetSValue(3), Cur(42)) << "the values go with the new class";
        // The material flag is compared for production only; the agricultural case passes over it.
        if (c.Kind == etPRODUCTION)
            EXPECT_EQ(family->FindItemWord(2, 3)->EcoFlagSet(efMATRES), c.Matres);
        EXPECT_EQ(family->FindItemWord(4, 25) != nullptr, c.Transport);
    }
}

} // namespace
