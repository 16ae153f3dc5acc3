/*
 * Edits lists of sizes kept in one vector, with the count in slot 0 and entry i in slot i + 1.
 * Each operation checks its arguments before it touches the vector, so a raised exception leaves
 * the list as it was. Count() trusts slot 0, so every change of length must store it again. A list
 * that shrinks to nothing is cleared and counts as absent.
 */
#include "views/QivGridSizes.h"

#include "views/QivGridTypes.h"

#include <algorithm>

void TQivSizesList::Set(int i, int AValue)
{
    if (i < 0 || i >= Count())
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    FData[static_cast<size_t>(i) + 1] = AValue;
}

void TQivSizesList::Create(int ACount, int Default)
{
    if (ACount < 0)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    if (ACount > MaxCount)
        throw EInvalidGridOperation(QivGridText::GridTooLarge());
    FData.clear();
    // A count of 0 leaves the vector empty, so Exists() is false afterwards.
    if (ACount == 0)
        return;
    FData.assign(static_cast<size_t>(ACount) + 1, Default);
    FData[0] = ACount;
}

void TQivSizesList::Resize(int Index, int Amount, int Default)
{
    if (Amount == 0)
        return;
    const int oldCount = Count();
    if (Index < 0 || Index > oldCount)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    // Summed in 64 bits, so that a large Amount cannot overflow before the checks.
    const long long newCount = static_cast<long long>(oldCount) + Amount;
    if (newCount < 0)
        throw EInvalidGridOperation(QivGridText::TooManyDeleted());
    // The stored count has 16 bits: a larger list would wrap silently.
    if (newCount > MaxCount)
        throw EInvalidGridOperation(QivGridText::GridTooLarge());
    if (newCount == 0) {
        Clear();
        return;
    }
    // Growing 5 entries by 2 at Index 5 writes slots 5 to 7, which are entries 4 to 6.
    FData.resize(static_cast<size_t>(newCount) + 1);
    // Positions are block entries: position Index holds column Index - 1, so a
    // list grown at its end also resets its last existing entry.
    for (long long p = Index; p <= newCount; ++p)
        FData[static_cast<size_t>(p)] = Default;
    // Must follow the loop, which overwrites slot 0 when Index is 0.
    FData[0] = static_cast<int>(newCount);
}

void TQivSizesList::Move(int FromIndex, int ToIndex)
{
    const int n = Count();
    if (FromIndex < 0 || FromIndex >= n || ToIndex < 0 || ToIndex >= n)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    // Moving 0 to 2 in A B C D gives B C A D; moving 2 to 0 gives C A B D. Equal indexes change
    // nothing.
    auto first = FData.begin() + 1;
    if (FromIndex < ToIndex)
        std::rotate(first + FromIndex, first + FromIndex + 1, first + ToIndex + 1);
    else if (FromIndex > ToIndex)
        std::rotate(first + ToIndex, first + FromIndex, first + FromIndex + 1);
}

void TQivSizesList::Adjust(int Index, int Amount, int Default)
{
    // An absent list stays absent, and Index is not checked then.
    if (Amount == 0 || !Exists())
        return;
    const int n = Count();
    if (Index < 0 || Index > n)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    if (Amount < 0) {
        const int removed = -Amount;
        if (removed > n - Index)
            throw EInvalidGridOperation(QivGridText::TooManyDeleted());
        if (removed == n) {
            Clear();
            return;
        }
        auto first = FData.begin() + 1 + Index;
        FData.erase(first, first + removed);
        FData[0] = n - removed;
        return;
    }
    if (static_cast<long long>(n) + Amount > MaxCount)
        throw EInvalidGridOperation(QivGridText::GridTooLarge());
    FData.insert(FData.begin() + 1 + Index, static_cast<size_t>(Amount), Default);
    FData[0] = n + Amount;
}
