#pragma once
// Per-column widths, per-row heights and per-column tab stops of a grid. A list
// is either absent (every entry reads the default) or holds one value for each
// column (row). Entry 0 of the block is the count, entries 1..n the values.

#include <cstddef>
#include <vector>

class TQivSizesList
{
public:
    // The count of a list is kept in 16 bits where grids are stored, so no list
    // (and no grid) may hold more entries than this.
    static constexpr int MaxCount = 65534;

    bool Exists() const { return !FData.empty(); }
    int Count() const { return FData.empty() ? 0 : FData[0]; }

    // Entry i, or Default when the list is absent or shorter.
    int Value(int i, int Default) const
    {
        return (i >= 0 && i < Count()) ? FData[static_cast<std::size_t>(i) + 1] : Default;
    }

    // Writes entry i of an existing list; i must lie below Count().
    void Set(int i, int AValue);

    // Creates the list with Count entries of Default (an empty list when 0).
    void Create(int ACount, int Default);
    void Clear() { FData.clear(); FData.shrink_to_fit(); }

    // Grows or shrinks the list by Amount entries; entries from position Index
    // up to the new count read Default afterwards. Raises "Grid index out of
    // range", "Too many rows or columns deleted" or "Grid too large for
    // operation"; the list is unchanged then.
    void Resize(int Index, int Amount, int Default);

    // Moves entry FromIndex to ToIndex, shifting the entries between by one.
    void Move(int FromIndex, int ToIndex);

    // Inserts (Amount > 0) or removes (Amount < 0) entries at Index.
    void Adjust(int Index, int Amount, int Default);

private:
    std::vector<int> FData;
};
