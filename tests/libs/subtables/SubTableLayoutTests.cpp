// The page layout of wide tables: how periods are spread over sub-tables
// for the budgets the export managers use and for budgets too small for a
// period, the widths from weights, and the header merges and bold borders.
#include "subtables/SubTableLayout.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <sstream>

namespace {

TSubTableSettings Table(int Fixed, int Pre, int Post, int ColsPerPeriod, int Periods, int Budget)
{
    TSubTableSettings s;
    s.FixedCols = Fixed;
    s.PreCols = Pre;
    s.PostCols = Post;
    s.StoredColsPerPeriod = ColsPerPeriod;
    s.Periods = Periods;
    s.ColumnsOnPage = Budget;
    s.FixedWeights.assign(std::size_t(Fixed), 45);
    s.PreWeights.assign(std::size_t(Pre), 30);
    s.PostWeights.assign(std::size_t(Post), 30);
    s.StdWeights.assign(std::size_t(std::max(ColsPerPeriod, 1)), 30);
    s.PageWidth = 9355;
    return s;
}

TSubTableSettings Separate(TSubTableSettings S)
{
    S.SeparatePostCols = true;
    return S;
}

std::string Describe(const std::vector<TSubTable> &Subs)
{
    std::ostringstream out;
    for (const TSubTable &t : Subs)
        out << (t.Pre ? "pre+" : "") << t.FirstPeriod << ":" << t.PeriodCount << (t.Post ? "+post" : "") << " ";
    return out.str();
}

// Every column of the table is shown exactly once apart from the fixed
// columns, which every sub-table repeats.
void ExpectEveryColumnOnce(const TSubTableSettings &S, const TSubTableLayout &L)
{
    std::vector<int> seen(std::size_t(S.ColCount()), 0);
    for (const TSubTable &t : L.SubTables)
        for (const int col : SubTableColumns(S, t))
            ++seen[std::size_t(col)];
    for (int col = 0; col < S.ColCount(); ++col)
        EXPECT_EQ(seen[std::size_t(col)], col < S.FixedCols ? int(L.SubTables.size()) : 1)
            << "column " << col << " in " << Describe(L.SubTables);
}

} // namespace

TEST(SubTableLayout, PeriodsAreSpreadOverSubTablesEachShownOnce)
{
    const struct {
        const char *Case;
        TSubTableSettings Settings;
        int Budget, Middle, First, Last;
        std::string Subs;
    } cases[] = {
        {"thirty months on a budget of 14", Table(1, 0, 1, 1, 30, 14), 14, 13, 13, 12,
         "pre+0:13 13:13 26:4+post "},
        {"everything fits", Table(1, 1, 1, 1, 3, 14), 14, 13, 12, 12, "pre+0:3+post "},
        {"post columns do not fit beside the last period", Table(1, 0, 3, 1, 10, 13), 13, 12, 12, 9,
         "pre+0:10 10:0+post "},
        {"three columns a period grow the budget", Table(1, 0, 0, 3, 10, 12), 13, 4, 4, 4,
         "pre+0:4 4:4 8:2 "},
        {"separate post columns", Separate(Table(1, 0, 2, 1, 5, 4)), 4, 3, 3, 1, "pre+0:3 3:2 5:0+post "},
        {"a budget without room for a period", Table(1, 0, 0, 1, 3, 1), 1, 0, 0, 0, "pre+0:0 0:1 1:1 2:1 "},
        {"a budget below the fixed columns", Table(3, 1, 1, 2, 2, 2), 2, 0, -1, -1,
         "pre+0:0 0:1 1:1 2:0+post "},
        {"periods left over that do not fit beside wide post columns", Table(1, 0, 8, 1, 20, 14), 14, 13, 13, 5,
         "pre+0:13 13:7 20:0+post "},
        {"twenty-six months fill the middle exactly", Table(1, 0, 1, 1, 26, 14), 14, 13, 13, 12,
         "pre+0:13 13:13 26:0+post "},
        {"no periods", Table(1, 0, 0, 1, 0, 5), 5, 4, 4, 4, "pre+0:0 "},
    };
    for (const auto &c : cases) {
        const TSubTableLayout l = LayOutSubTables(c.Settings);
        EXPECT_EQ(l.Budget, c.Budget) << c.Case;
        EXPECT_EQ(l.PerMiddle, c.Middle) << c.Case;
        EXPECT_EQ(l.PerFirst, c.First) << c.Case;
        EXPECT_EQ(l.PerLast, c.Last) << c.Case;
        EXPECT_EQ(Describe(l.SubTables), c.Subs) << c.Case;
        ExpectEveryColumnOnce(c.Settings, l);
    }
}

TEST(SubTableLayout, ColumnsOfASubTableInTableOrder)
{
    TSubTableSettings s = Table(2, 1, 2, 3, 4, 20);
    // fixed 0-1, pre 2, periods 3-14, post 15-16
    EXPECT_EQ(SubTableColumns(s, {1, 2, false, true}), (std::vector<int>{0, 1, 6, 7, 8, 9, 10, 11, 15, 16}));
    EXPECT_EQ(SubTableColumns(s, {0, 1, true, false}), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(SubTableLayout, WidthsShareThePageByWeight)
{
    // The rest of the division goes to the widest fixed column.
    TSubTableSettings s = Table(1, 0, 0, 1, 2, 5);
    s.PageWidth = 9354;
    EXPECT_EQ(LayOutSubTables(s).Widths, (std::vector<int>{4014, 2670, 2670}));

    // Without fixed columns the first standard column takes the rest.
    TSubTableSettings noFixed = Table(0, 0, 0, 1, 2, 5);
    noFixed.PageWidth = 100;
    noFixed.StdWeights = {30};
    EXPECT_EQ(LayOutSubTables(noFixed).Widths, (std::vector<int>{70, 30}));

    // Weights that sum to nothing share the page evenly.
    TSubTableSettings zero = Table(1, 0, 0, 1, 2, 5);
    zero.FixedWeights = {0};
    zero.StdWeights = {0};
    zero.PageWidth = 9000;
    EXPECT_EQ(LayOutSubTables(zero).Widths, (std::vector<int>{3000, 3000, 3000}));

    // Three separate post columns share what the fixed column leaves.
    TSubTableSettings post = Table(1, 0, 3, 1, 2, 5);
    post.SeparatePostCols = true;
    post.PageWidth = 9355;
    const std::vector<int> w = LayOutSubTables(post).Widths;
    EXPECT_EQ(w[0], 4015);
    EXPECT_EQ(w[3], (9355 - 4015) / 90 * 30);
}

TEST(SubTableLayout, MiddleSubTablesShrinkTheirPeriodsWhenTheyCarryMore)
{
    // Two narrow pre columns: the first sub-table holds 2 periods, a middle
    // one 3, whose columns shrink so that it fits beside the fixed column.
    TSubTableSettings s = Table(1, 2, 0, 2, 6, 7);
    s.PreWeights = {10, 10};
    s.PageWidth = 9250;
    const TSubTableLayout l = LayOutSubTables(s);
    ASSERT_EQ(l.PerFirst, 2);
    ASSERT_EQ(l.PerMiddle, 3);
    EXPECT_EQ(l.Widths[0], 2250);
    EXPECT_EQ(l.Widths[1], 500);
    for (int col = 3; col < 15; ++col)
        EXPECT_EQ(l.Widths[std::size_t(col)], 1167) << col;
}

TEST(SubTableLayout, HeaderMergesAndBoldBorders)
{
    // Three header rows, four columns a period, one fixed column.
    const TSubTableSettings s = Table(1, 0, 1, 4, 2, 20);
    EXPECT_EQ(AutoLinkRight(s, 3, 0, 1), lrRoot);
    EXPECT_EQ(AutoLinkRight(s, 3, 0, 2), lrMerge);
    EXPECT_EQ(AutoLinkRight(s, 3, 0, 4), lrMerge);
    EXPECT_EQ(AutoLinkRight(s, 3, 0, 5), lrRoot);
    EXPECT_EQ(AutoLinkRight(s, 3, 0, 0), std::nullopt);
    EXPECT_EQ(AutoLinkRight(s, 3, 0, 9), std::nullopt);   // the post column
    EXPECT_EQ(AutoLinkRight(s, 3, 1, 1), std::nullopt);
    EXPECT_EQ(AutoLinkRight(s, 1, 0, 1), std::nullopt);   // one header row
    EXPECT_EQ(AutoLinkUp(s, 3, 0, 0), luRoot);
    EXPECT_EQ(AutoLinkUp(s, 3, 1, 0), luMerge);
    EXPECT_EQ(AutoLinkUp(s, 3, 2, 9), luMerge);
    EXPECT_EQ(AutoLinkUp(s, 3, 1, 1), std::nullopt);      // a period column
    EXPECT_EQ(AutoLinkUp(s, 3, 3, 0), std::nullopt);      // a body row
    EXPECT_EQ(AutoLinkUp(s, 1, 0, 0), std::nullopt);

    // One header row, two body rows, one footer row.
    using B = TBoldSides;
    EXPECT_EQ(BoldBorderSides(s, 1, 2, 1, 0, 3), (B{true, true, true, true}));
    EXPECT_EQ(BoldBorderSides(s, 1, 2, 1, 1, 0), (B{true, true, true, true}));
    EXPECT_EQ(BoldBorderSides(s, 1, 2, 1, 1, 3), (B{}));
    EXPECT_EQ(BoldBorderSides(s, 1, 2, 1, 2, 9), (B{false, false, false, true}));
    EXPECT_EQ(BoldBorderSides(s, 1, 2, 0, 2, 3), (B{false, false, true, false}));
}

TEST(SubTableLayout, MergeSpansOfARow)
{
    const struct {
        std::vector<TRTFLinkRightType> Marks;
        std::vector<TMergeSpan> Spans;
    } cases[] = {
        {{lrNone, lrRoot, lrMerge, lrMerge, lrNone}, {{0, 1, 0}, {1, 3, 1}, {4, 1, 4}}},
        // Merge cells ahead of their root take the root's alignment.
        {{lrMerge, lrMerge, lrRoot, lrMerge, lrMerge, lrRoot}, {{0, 3, 2}, {3, 3, 5}}},
        // Without a root after them they stay single.
        {{lrNone, lrMerge, lrMerge, lrNone}, {{0, 1, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}}},
        {{lrRoot, lrMerge, lrMerge}, {{0, 3, 0}}},
        {{lrMerge}, {{0, 1, 0}}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MergeSpans(c.Marks), c.Spans);
}

// No word is split: a column the weights make narrower than its widest word
// is widened from the room of the others, and when a page cannot hold the
// words a sub-table takes fewer periods.
TEST(SubTableLayout, ColumnsHoldTheirWidestWord)
{
    // Without words to keep, the weights alone decide.
    TSubTableSettings plain = Table(1, 0, 0, 1, 12, 13);
    const TSubTableLayout byWeights = LayOutSubTables(plain);
    plain.MinWidths.assign(std::size_t(plain.ColCount()), 300);
    EXPECT_EQ(LayOutSubTables(plain).Widths, byWeights.Widths);

    // Twelve month headers that need 1 500 twips on a 9 355-twip page, where
    // the weights give each 690 (23 twips a weight unit), beside a caption
    // column that needs 2 000.
    TSubTableSettings months = Table(1, 0, 0, 1, 12, 13);
    months.MinWidths.assign(std::size_t(months.ColCount()), 1500);
    months.MinWidths[0] = 2000;
    const TSubTableLayout L = LayOutSubTables(months);
    // (9355 - 2000) / 1500 = 4 periods a sub-table.
    EXPECT_EQ(Describe(L.SubTables), "pre+0:4 4:4 8:4 ");
    ExpectEveryColumnOnce(months, L);
    for (const TSubTable &sub : L.SubTables) {
        long long sum = 0;
        for (const int col : SubTableColumns(months, sub)) {
            EXPECT_GE(L.Widths[std::size_t(col)], months.MinWidths[std::size_t(col)]) << col;
            sum += L.Widths[std::size_t(col)];
        }
        EXPECT_LE(sum, months.PageWidth);
    }

    // A code column of weight 210 among 2 230 (840 twips) with a code that
    // needs 933: the other fixed columns give the difference, the periods
    // keep their widths.
    TSubTableSettings form = Table(3, 0, 0, 1, 3, 6);
    form.FixedWeights = {210, 820, 210};
    form.StdWeights = {330};
    const TSubTableLayout before = LayOutSubTables(form);
    ASSERT_LT(before.Widths[2], 933);
    form.MinWidths = {0, 0, 933};
    const TSubTableLayout after = LayOutSubTables(form);
    EXPECT_EQ(after.Widths[2], 933);
    EXPECT_EQ(after.Widths[0] + after.Widths[1], before.Widths[0] + before.Widths[1] - (933 - before.Widths[2]));
    EXPECT_EQ(after.Widths[3], before.Widths[3]);
    EXPECT_EQ(Describe(after.SubTables), Describe(before.SubTables));
}

TEST(SubTableLayout, UnbreakablePiecesOfATextAndMergedSpans)
{
    // A figure with its separators is one piece; a no-break space joins "г.".
    const int date = UnbreakableWidth(QStringLiteral("31.01.2026"), 10, false);
    EXPECT_EQ(date, int(std::ceil((8 * 0.556 + 2 * 0.278) * 200)));
    EXPECT_GT(UnbreakableWidth(QStringLiteral("на 31.01.2026\u00a0г."), 10, false), date);
    EXPECT_EQ(UnbreakableWidth(QStringLiteral("на 31.01.2026 г."), 10, false), date);
    EXPECT_GT(UnbreakableWidth(QStringLiteral("31.01.2026"), 10, true), date);
    EXPECT_EQ(UnbreakableWidth(QStringLiteral("1210.1"), 11, false), int(std::ceil((5 * 0.556 + 0.278) * 220)));
    // Lines break after a hyphen and at line feeds.
    EXPECT_EQ(UnbreakableWidth(QStringLiteral("финансово-\nхозяйственной"), 10, false),
              UnbreakableWidth(QStringLiteral("хозяйственной"), 10, false));
    EXPECT_EQ(UnbreakableWidth(QString(), 10, false), 0);

    // A period caption merged over its two columns asks half its width of
    // each; single cells ask theirs.
    const std::vector<std::vector<int>> needs{{900, 2000, 0}, {500, 700, 800}};
    const std::vector<std::vector<TRTFLinkRightType>> marks{{lrNone, lrRoot, lrMerge}, {lrNone, lrNone, lrNone}};
    const std::vector<int> widths = ColumnWordWidths(
        2, 3, [&](int R, int C) { return marks[std::size_t(R)][std::size_t(C)]; },
        [&](int R, int C) { return needs[std::size_t(R)][std::size_t(C)]; });
    EXPECT_EQ(widths, (std::vector<int>{900, 1000, 1000}));
}
