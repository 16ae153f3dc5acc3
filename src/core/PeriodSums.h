#pragma once
#include "core/Currency.h"

#include <QtGlobal>

#include <unordered_map>
#include <vector>

class TKvorItem;

// Running sums of the rows read during one evaluation pass that reads the
// same rows over and over without writing them (a statement family whose
// lines add up other sections' rows from the start of the plan, period after
// period). While one is open, TKvorItem's own sum of a field over T1..T2
// keeps its partial sums per row, field and first period, so that the next
// sum from the same first period adds only the periods it has not seen:
// the same additions in the same order, hence the same figures. A row whose
// matrix is written meanwhile starts its sums afresh; the values a sum adds
// are read with the running sums closed, as without them.
class TPeriodSums
{
public:
    TPeriodSums();
    ~TPeriodSums();
    TPeriodSums(const TPeriodSums &) = delete;
    TPeriodSums &operator=(const TPeriodSums &) = delete;

    // The open running sums of this thread, null when none is open.
    static TPeriodSums *Open();
    // The sum of field J of Item over T1..T2 (0 <= T1 <= T2 <= range).
    Currency Sum(TKvorItem *Item, int J, int T1, int T2);

private:
    struct TKey {
        const TKvorItem *Item;
        int J;
        int T1;
        bool operator==(const TKey &) const = default;
    };
    struct THash {
        size_t operator()(const TKey &K) const noexcept;
    };
    struct TRun {
        quint64 Version = 0;
        // Partial sums over T1..T1 + k.
        std::vector<Currency> Partial;
    };
    std::unordered_map<TKey, TRun, THash> FRuns;
    TPeriodSums *FOuter;
};
