#pragma once
// Sparse date data: an attribute whose value is in force from a period index
// until the next change (a name, flags, a level, a formula of a statement
// line). One slot per period index is filled only where the value changes;
// the value in force at an index is the nearest set slot at or below it. The
// slots hold small streamable objects, recreated by class name when read, so
// every class stored in a slot registers a constructor here.

#include "core/FlagLetters.h"
#include "core/Streamables.h"

#include <QString>

#include <memory>
#include <vector>

// ---- constructors of streamable classes by name -------------------------------------

using TStreamableFactory = TStreamable *(*)();

// Registers the class in the class registry and its constructor here; the
// name is compared without regard to case. Registering the same pair again
// does nothing; a name taken by another constructor is a programming error.
void RegisterStreamableFactory(const QString &Name, TStreamableFactory Factory);
// Null for a name without a registered constructor.
TStreamableFactory FindStreamableFactory(const QString &Name);

// The constructor to register for a default-constructible class.
template <class T>
TStreamable *ConstructStreamable()
{
    return new T();
}

// ---- the sparse data ------------------------------------------------------------------

class TSomeData : public TStreamable
{
public:
    // Sparse data may stand in a slot of sparse data; a file nesting it deeper
    // than this is refused rather than read by unbounded recursion.
    static constexpr int kMaxNesting = 16;
    // The slots a variant's sparse data is made for: the base period and at
    // most 16380 periods after it. A variant of more periods cannot be held.
    static constexpr int kMostSlots = 16381;

    // `CreateSomeData`: RangeBase empty slots.
    explicit TSomeData(quint16 RangeBase = 0);
    const char *ClassName() const override { return "TSomeData"; }

    // `wRangeBase`: the number of slots.
    int RangeBase() const { return int(FData.size()); }
    // The value in force at I: slot I when set, else the nearest set slot
    // below it; null outside 0..RangeBase-1 or when none is set.
    TStreamable *GetData(int I) const;
    // Slot I exactly; null outside the slots.
    TStreamable *GetFixData(int I) const;
    // Stores Value in slot I, freeing what the slot held. False, and Value
    // freed, when I lies outside the slots.
    bool Add(int I, std::unique_ptr<TStreamable> Value);

    // From another sparse data: the same slot count and a new copy of every
    // value, made by the value's registered constructor and Assign; a value
    // that cannot be copied leaves its slot empty.
    void Assign(TStreamable *Source) override;
    // A slot index outside the slot count or a class without a registered
    // constructor is a corrupt stream (EReadError); so is sparse data nested in
    // slots deeper than kMaxNesting. The data is then left as it was.
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

private:
    // One entry per slot; the count never exceeds 65535.
    std::vector<std::unique_ptr<TStreamable>> FData;
};

// ---- scalar holders -----------------------------------------------------------------

class TStreamableString : public TStreamable
{
public:
    TStreamableString() = default;
    // `CreateNew`
    explicit TStreamableString(const QString &AValue) : FValue(AValue) {}
    const char *ClassName() const override { return "TStreamableString"; }

    const QString &TheValue() const { return FValue; }
    // Nothing when the value does not change; else one change batch.
    void SetTheValue(const QString &Value);

    void Assign(TStreamable *Source) override;
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

private:
    QString FValue;
};

class TStreamableInteger : public TStreamable
{
public:
    TStreamableInteger() = default;
    explicit TStreamableInteger(qint32 AValue) : FValue(AValue) {}
    const char *ClassName() const override { return "TStreamableInteger"; }

    qint32 TheValue() const { return FValue; }
    void SetTheValue(qint32 Value);

    void Assign(TStreamable *Source) override;
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

private:
    qint32 FValue = 0;
};

// A set of statement line flags, stored as its flag letters.
class TStreamableFlags : public TStreamable
{
public:
    TStreamableFlags() = default;
    explicit TStreamableFlags(const TFinFlags &AValue) : FValue(AValue) {}
    const char *ClassName() const override { return "TStreamableFlags"; }

    const TFinFlags &TheValue() const { return FValue; }
    void SetTheValue(const TFinFlags &Value);

    void Assign(TStreamable *Source) override;
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

private:
    TFinFlags FValue;
};
