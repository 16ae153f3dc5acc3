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

int MinWidthAt(const TSubTableSettings &S, int Col)
{
    return Col >= 0 && Col < int(S.MinWidths.size()) ? std::max(S.MinWidths[std::size_t(Col)], 0) : 0;
}

// Takes up to Amount twips from the columns, in proportion to the room each
// has above its narrowest width (and above a width that still shows a
// figure, for columns without words); answers what it took.
long long ShrinkColumns(const TSubTableSettings &S, std::vector<int> &Widths, const std::vector<int> &Columns,
                        long long Amount)
{
    constexpr int kLeast = kCellPaddingTwips + 100;
    const auto spare = [&](int Col) {
        return std::max(Widths[std::size_t(Col)] - std::max(MinWidthAt(S, Col), kLeast), 0);
    };
    if (Amount <= 0)
        return 0;
    long long room = 0;
    for (const int col : Columns)
        room += spare(col);
    if (room <= 0)
        return 0;
    if (room <= Amount) {
        for (const int col : Columns)
            Widths[std::size_t(col)] -= spare(col);
        return room;
    }
    long long taken = 0;
    for (const int col : Columns) {
        const long long part = Amount * spare(col) / room;
        Widths[std::size_t(col)] -= int(part);
        taken += part;
    }
    // What the rounding left, a twip at a time from the columns with the most room.
    while (taken < Amount) {
        int best = -1;
        int bestRoom = 0;
        for (const int col : Columns)
            if (spare(col) > bestRoom) {
                best = col;
                bestRoom = spare(col);
            }
        if (best < 0)
            break;
        --Widths[std::size_t(best)];
        ++taken;
    }
    return taken;
}

// Widens the columns narrower than their words. The room comes first from
// the fixed columns, which every sub-table repeats, as much as the fullest
// sub-table needs, then from each sub-table's own columns. False when a
// sub-table still does not fit the page; the widths then stay widened.
bool FitWords(const TSubTableSettings &S, TSubTableLayout &L)
{
    const int count = int(L.Widths.size());
    bool narrow = false;
    for (int col = 0; col < count; ++col)
        if (L.Widths[std::size_t(col)] < MinWidthAt(S, col)) {
            L.Widths[std::size_t(col)] = MinWidthAt(S, col);
            narrow = true;
        }
    if (!narrow)
        return true;
    const long long page = std::max(S.PageWidth, 0);
    const auto over = [&](const TSubTable &Sub) {
        long long sum = 0;
        for (const int col : SubTableColumns(S, Sub))
            sum += L.Widths[std::size_t(col)];
        return sum - page;
    };
    long long worst = 0;
    for (const TSubTable &sub : L.SubTables)
        worst = std::max(worst, over(sub));
    std::vector<int> fixed;
    for (int col = 0; col < std::min(S.FixedCols, count); ++col)
        fixed.push_back(col);
    ShrinkColumns(S, L.Widths, fixed, worst);
    bool fits = true;
    for (const TSubTable &sub : L.SubTables) {
        const long long excess = over(sub);
        if (excess <= 0)
            continue;
        std::vector<int> own;
        for (const int col : SubTableColumns(S, sub))
            if (col >= S.FixedCols)
                own.push_back(col);
        if (ShrinkColumns(S, L.Widths, own, excess) < excess)
            fits = false;
    }
    return fits;
}

TSubTableLayout LayOutByWeights(const TSubTableSettings &S);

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
    TSubTableLayout L = LayOutByWeights(S);
    if (S.MinWidths.empty())
        return L;
    // Fewer periods a sub-table, one period less at a time, until the words fit.
    TSubTableSettings fewer = S;
    while (!FitWords(fewer, L) && L.PerMiddle > 1 && L.PerFirst > 1) {
        fewer.ColumnsOnPage = L.Budget - fewer.ColsPerPeriod();
        fewer.RoundBudget = false;
        L = LayOutByWeights(fewer);
    }
    return L;
}

namespace {

TSubTableLayout LayOutByWeights(const TSubTableSettings &S)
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

// The advance of a character in em: Arial's (Times New Roman's are the
// same or narrower), the wide letters rounded up.
double Advance(QChar C)
{
    const char16_t u = C.unicode();
    if (C.isDigit())
        return 0.556;
    switch (u) {
    case u'.': case u',': case u':': case u';': case u'!': case u'\'': case u'|': case u'i': case u'l': case u'j':
    case u'/': case u' ': case 0x00A0:
        return 0.278;
    case u'-': case u'(': case u')': case u'[': case u']': case u'"': case u'r': case u't': case u'f':
        return 0.333;
    case u'м':
        return 0.667;
    case u'ж': case u'ю': case u'ы': case u'w':
        return 0.75;
    case u'ш': case u'щ': case u'ф': case u'm': case u'M': case u'Ы': case u'М': case u'Ф':
        return 0.833;
    case u'%':
        return 0.889;
    case u'Ш': case u'Щ': case u'Ж': case u'Ю': case u'W': case u'@':
        return 1.0;
    default:
        break;
    }
    if (C.isUpper())
        return 0.722;
    if (C.isLower())
        return 0.556;
    return 0.6;
}

} // namespace

int UnbreakableWidth(const QString &Text, int PointSize, bool Bold)
{
    const double scale = std::max(PointSize, 1) * 20.0 * (Bold ? 1.08 : 1.0);
    double widest = 0;
    double piece = 0;
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == 0x2028) {
            piece = 0;
            continue;
        }
        piece += Advance(c);
        widest = std::max(widest, piece);
        if (u == u'-')
            piece = 0;
    }
    return int(std::ceil(widest * scale));
}

int CellWordWidth(int Col, int RunCount, const std::function<std::optional<TCellRun>(int Index)> &RunAt, int Indents)
{
    int words = 0;
    for (int i = 0; i < RunCount; ++i) {
        const std::optional<TCellRun> run = RunAt(i);
        if (!run)
            continue;
        int width = UnbreakableWidth(run->Text, run->PointSize, run->Bold);
        if (i == 0 && Col == 0) {
            qsizetype blanks = 0;
            while (blanks < run->Text.size() && run->Text[blanks] == u' ')
                ++blanks;
            width += int(blanks / 2) * run->PointSize * 8;
        }
        words = std::max(words, width);
    }
    return words > 0 ? words + Indents + kCellPaddingTwips : 0;
}

void RequireSpanWidth(std::vector<int> &MinWidths, int First, int Count, int Width)
{
    if (Count < 1 || First < 0 || Width <= 0)
        return;
    if (int(MinWidths.size()) < First + Count)
        MinWidths.resize(std::size_t(First + Count), 0);
    const int each = (Width + Count - 1) / Count;
    for (int col = First; col < First + Count; ++col)
        MinWidths[std::size_t(col)] = std::max(MinWidths[std::size_t(col)], each);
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

std::vector<int> ColumnWordWidths(int Rows, int Cols, const std::function<TRTFLinkRightType(int, int)> &MarkAt,
                                  const std::function<int(int, int)> &NeedAt)
{
    std::vector<int> widths(std::size_t(std::max(Cols, 0)), 0);
    std::vector<TRTFLinkRightType> marks;
    for (int row = 0; row < Rows; ++row) {
        marks.clear();
        for (int col = 0; col < Cols; ++col)
            marks.push_back(MarkAt(row, col));
        for (const TMergeSpan &span : MergeSpans(marks)) {
            int need = 0;
            for (int col = span.First; col < span.First + span.Count; ++col)
                need = std::max(need, NeedAt(row, col));
            RequireSpanWidth(widths, span.First, span.Count, need);
        }
    }
    return widths;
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
