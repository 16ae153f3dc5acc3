#include "subtables/SubTableLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int WeightAt(const std::vector<int> &Weights, int Index)
{
    // A negative weight counts as none.
    return Index >= 0 && Index < int(Weights.size()) ? std::max(Weights[std::size_t(Index)], 0) : 0;
}

// The weight of standard column Offset (counted from the first standard column).
int StdWeight(const TSubTableSettings &S, int Offset)
{
    if (S.StoredColsPerPeriod < 1)
        return WeightAt(S.StdWeights, Offset);
    return WeightAt(S.StdWeights, Offset % S.ColsPerPeriod());
}

// The weight of a column of the table by its group.
int ColumnWeight(const TSubTableSettings &S, int Col)
{
    if (Col < S.FixedCols)
        return WeightAt(S.FixedWeights, Col);
    if (Col < S.FirstStdCol())
        return WeightAt(S.PreWeights, Col - S.FixedCols);
    if (Col < S.FirstPostCol())
        return StdWeight(S, Col - S.FirstStdCol());
    return WeightAt(S.PostWeights, Col - S.FirstPostCol());
}

int MulDiv(long long A, long long B, long long C)
{
    // Rounded to the nearest, halves away from zero.
    const long long p = A * B;
    const long long q = (p >= 0 ? p + C / 2 : p - C / 2) / C;
    return int(std::clamp<long long>(q, INT_MIN, INT_MAX));
}

std::vector<TSubTable> PlanSubTables(const TSubTableSettings &S, const TSubTableLayout &L)
{
    const int q = std::max(S.Periods, 0);
    const int c = S.ColsPerPeriod();
    const int d = L.Budget - S.FixedCols;
    // However small the budget, every sub-table after the first takes a period.
    const int perMiddle = std::max(L.PerMiddle, 1);
    const int perLast = std::max(L.PerLast, 0);
    const bool hasPost = S.PostCols > 0;

    std::vector<TSubTable> subs;
    const int first = std::clamp(L.PerFirst, 0, q);
    subs.push_back({0, first, true, false});
    int at = first;
    if (S.SeparatePostCols && hasPost) {
        for (; at < q; at += perMiddle)
            subs.push_back({at, std::min(perMiddle, q - at), false, false});
        subs.push_back({q, 0, false, true});
        return subs;
    }
    if (at == q) {
        // Everything on the first sub-table: the post columns join it when
        // they still fit, else they get one of their own.
        if (hasPost && d - S.PreCols - c * q >= S.PostCols)
            subs.front().Post = true;
        else if (hasPost)
            subs.push_back({q, 0, false, true});
        return subs;
    }
    for (;;) {
        const int rest = q - at;
        // The periods left fit beside the post columns: the last sub-table.
        if (rest <= perLast) {
            if (rest > 0 || hasPost)
                subs.push_back({at, rest, false, hasPost});
            return subs;
        }
        const int take = std::min(perMiddle, rest);
        subs.push_back({at, take, false, false});
        at += take;
    }
}

} // namespace

int RoundHalfEven(double Value)
{
    if (!std::isfinite(Value))
        return 0;
    return int(std::clamp(std::nearbyint(Value), double(INT_MIN), double(INT_MAX)));
}

int TSubTableSettings::ColCount() const
{
    return ColsPerPeriod() * std::max(Periods, 0) + std::max(FixedCols, 0) + std::max(PreCols, 0) +
           std::max(PostCols, 0);
}

std::vector<int> SubTableColumns(const TSubTableSettings &S, const TSubTable &Sub)
{
    const int count = S.ColCount();
    std::vector<int> columns;
    const auto take = [&](int From, int To) {
        for (int col = std::max(From, 0); col < std::min(To, count); ++col)
            columns.push_back(col);
    };
    take(0, S.FixedCols);
    if (Sub.Pre)
        take(S.FixedCols, S.FirstStdCol());
    const int c = S.ColsPerPeriod();
    take(S.FirstStdCol() + c * Sub.FirstPeriod, S.FirstStdCol() + c * (Sub.FirstPeriod + Sub.PeriodCount));
    if (Sub.Post)
        take(S.FirstPostCol(), S.FirstPostCol() + S.PostCols);
    return columns;
}

TSubTableLayout LayOutSubTables(const TSubTableSettings &S)
{
    TSubTableLayout L;
    const int c = S.ColsPerPeriod();
    L.Budget = S.ColumnsOnPage;
    if (S.RoundBudget && c >= 2) {
        const int avail = L.Budget - S.FixedCols - S.PreCols;
        const int r = avail % c;
        if (r > 0 && MulDiv(r, 10, c) > 4)
            L.Budget = (avail / c + 1) * c + S.FixedCols + S.PreCols;
    }
    const int d = L.Budget - S.FixedCols;
    L.PerMiddle = d / c;
    L.PerFirst = (d - S.PreCols) / c;
    L.PerLast = (d - S.PostCols) / c;
    L.SubTables = PlanSubTables(S, L);

    // Widths: the weights of the first sub-table's columns share the page.
    const int count = S.ColCount();
    L.Widths.assign(std::size_t(count), 0);
    const std::vector<int> first = SubTableColumns(S, L.SubTables.front());
    long long sum = 0;
    for (const int col : first)
        sum += ColumnWeight(S, col);
    // Weights that sum to nothing share the page evenly.
    const bool even = sum <= 0;
    const auto weight = [&](int Col) { return even ? 1 : ColumnWeight(S, Col); };
    if (even)
        sum = std::max<long long>(first.size(), 1);
    const long long width = std::max(S.PageWidth, 0);
    const long long unit = width / sum;
    const long long rest = width % sum;
    for (int col = 0; col < count; ++col)
        L.Widths[std::size_t(col)] = int(unit * weight(col));
    // The rest goes to the widest fixed column (the first of equals), or,
    // without fixed columns, to the first standard column.
    if (S.FixedCols > 0) {
        int widest = 0;
        for (int col = 1; col < std::min(S.FixedCols, count); ++col)
            if (weight(col) > weight(widest))
                widest = col;
        if (count > 0)
            L.Widths[std::size_t(widest)] += int(rest);
    } else if (S.StoredColsPerPeriod != 0 && S.FirstStdCol() < S.FirstPostCol()) {
        L.Widths[std::size_t(S.FirstStdCol())] += int(rest);
    }
    long long fixedWidth = 0;
    for (int col = 0; col < std::min(S.FixedCols, count); ++col)
        fixedWidth += L.Widths[std::size_t(col)];
    if (S.SeparatePostCols && S.PostCols >= S.OwnPostUnitFrom && S.PostCols > 0) {
        long long postSum = 0;
        for (int col = S.FirstPostCol(); col < count; ++col)
            postSum += weight(col);
        if (postSum > 0) {
            const long long postUnit = std::max<long long>(width - fixedWidth, 0) / postSum;
            for (int col = S.FirstPostCol(); col < count; ++col)
                L.Widths[std::size_t(col)] = int(postUnit * weight(col));
        }
    }

    // A middle sub-table carries more periods than the first (it has no pre
    // columns): its standard columns shrink so that it fits the page too.
    if (S.PreCols > 0 && S.StoredColsPerPeriod != 1 && S.Periods >= L.PerFirst) {
        long long middle = 0;
        const int end = std::min(S.FirstStdCol() + c * L.PerMiddle, S.FirstPostCol());
        for (int col = S.FirstStdCol(); col < end; ++col)
            middle += L.Widths[std::size_t(col)];
        if (middle > 0) {
            const double x = double(width - fixedWidth) / double(middle);
            if (x < 1)
                for (int col = S.FirstStdCol(); col < S.FirstPostCol(); ++col)
                    L.Widths[std::size_t(col)] = RoundHalfEven(L.Widths[std::size_t(col)] * std::max(x, 0.0));
        }
    }
    return L;
}

TBoldSides BoldBorderSides(const TSubTableSettings &S, int FixedRows, int BodyRows, int FooterRows, int Row, int Col)
{
    const int rows = FixedRows + BodyRows + FooterRows;
    TBoldSides b;
    if (Row < FixedRows || Col < S.FixedCols || Row >= FixedRows + BodyRows)
        b = {true, true, true, true};
    if (Row == rows - 1)
        b.Bottom = true;
    if (Col == S.ColCount() - 1)
        b.Right = true;
    return b;
}

std::optional<TRTFLinkRightType> AutoLinkRight(const TSubTableSettings &S, int FixedRows, int Row, int Col)
{
    const int c = S.ColsPerPeriod();
    if (FixedRows <= 1 || c <= 1 || Row != 0 || Col < S.FirstStdCol() || Col >= S.FirstPostCol())
        return std::nullopt;
    return (Col - S.FirstStdCol()) % c == 0 ? lrRoot : lrMerge;
}

std::optional<TRTFLinkUpType> AutoLinkUp(const TSubTableSettings &S, int FixedRows, int Row, int Col)
{
    if (FixedRows < 2 || Row >= FixedRows)
        return std::nullopt;
    const bool standard = Col >= S.FirstStdCol() && Col < S.FirstPostCol();
    if (standard && S.ColsPerPeriod() > 1)
        return std::nullopt;
    return Row == 0 ? luRoot : luMerge;
}

std::vector<TMergeSpan> MergeSpans(const std::vector<TRTFLinkRightType> &Marks)
{
    std::vector<TMergeSpan> spans;
    const int n = int(Marks.size());
    int i = 0;
    while (i < n) {
        const TRTFLinkRightType mark = Marks[std::size_t(i)];
        if (mark == lrRoot) {
            int j = i + 1;
            while (j < n && Marks[std::size_t(j)] == lrMerge)
                ++j;
            spans.push_back({i, j - i, i});
            i = j;
        } else if (mark == lrMerge) {
            int j = i;
            while (j < n && Marks[std::size_t(j)] == lrMerge)
                ++j;
            if (j < n && Marks[std::size_t(j)] == lrRoot) {
                // Merge cells ahead of their root: they and the root become
                // one cell, which takes the root's alignment.
                spans.push_back({i, j - i + 1, j});
                i = j + 1;
            } else {
                // No root to join: each is written as it is.
                for (; i < j; ++i)
                    spans.push_back({i, 1, i});
            }
        } else {
            spans.push_back({i, 1, i});
            ++i;
        }
    }
    return spans;
}
