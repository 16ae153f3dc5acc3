#pragma once
// A persistent list of 32-bit integers that can restrict its values to a range,
// refuse or ignore duplicates, search itself by halving once sorted and convert
// itself to and from comma-separated text.
//
// Stream form: integers Duplicates, Min, Max; Boolean Sorted; begin of list;
// each value as an integer; end of list.

#include "core/Streamables.h"

#include <QString>

#include <vector>

enum TDuplicates : qint32 { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TIntegerList : public TStreamable
{
public:
    TIntegerList() = default;
    const char *ClassName() const override { return "TIntegerList"; }

    void Assign(TStreamable *Source) override;
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

    virtual bool FindValue(qint32 Value, int &Index) const;
    // Checks the range (not duplicates), then overwrites the value at Index.
    virtual void SetItem(int Index, qint32 Value);
    virtual void SortValues();
    // Inserts at the end. Answers the index the value took or, when it was
    // ignored as a duplicate, the index of the value already there.
    virtual int Add(qint32 Value);
    virtual void AddIntegers(const TIntegerList *List);
    virtual void Clear();
    virtual void Delete(int Index);
    virtual void Exchange(int Index1, int Index2);
    virtual int IndexOf(qint32 N) const;
    // Checks the range, then duplicates, then inserts at Index (0..Count).
    virtual void Insert(int Index, qint32 Value);
    virtual void Move(int CurIndex, int NewIndex);

    qint32 GetItem(int Index) const;
    void Remove(qint32 N);
    bool Equals(const TIntegerList *List) const;
    int Count() const { return int(FList.size()); }
    const std::vector<qint32> &Values() const { return FList; }

    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    qint32 Min() const { return FMin; }
    qint32 Max() const { return FMax; }
    void SetMin(qint32 Value);
    void SetMax(qint32 Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    QString AsString() const;
    void SetAsString(const QString &Value);

protected:
    void CheckIndex(int Index) const;
    void CheckRange(qint32 Value) const;
    // Answers the index of Value when the duplicate rule refuses to insert it
    // again (ignored), -1 when it may be inserted; raises under dupError.
    int CheckDuplicate(qint32 Value) const;

    std::vector<qint32> FList;
    TDuplicates FDuplicates = dupIgnore;
    qint32 FMin = 0;
    qint32 FMax = 0;
    bool FSorted = false;
};
