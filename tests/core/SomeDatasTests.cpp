/*
 * Tests a sparse array of streamable values, where a lookup at an index without a value of its own
 * falls back to the nearest set slot below it, and the integer, string and flag holders that fill
 * such slots. Streams are checked from both sides: Saved gives the bytes an object writes, Tagged
 * builds the same format value by value, and Load feeds bytes back into an object. The fixture
 * registers the core classes first, because a stored slot names the class of its value and loading
 * has to build the object from that name.
 */
#include "core/CoreClasses.h"
#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"
#include "core/SomeDatas.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>
#include <memory>

namespace {

class SomeData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test in the same process, so registering the same classes again has to
        // be harmless.
        RegisterCoreClasses();
    }
};

// Gives -999 both when no value is in force and when the value is not an integer holder, so no
// test may store -999 as a real value.
qint32 IntAt(const TSomeData &d, int i)
{
    auto *v = dynamic_cast<TStreamableInteger *>(d.GetData(i));
    return v ? v->TheValue() : -999;
}

QByteArray Saved(TStreamable &s)
{
    TMemoryStream m;
    s.SaveToStream(m);
    return m.Bytes();
}

void Load(TStreamable &s, const QByteArray &bytes)
{
    TMemoryStream m(bytes);
    s.LoadFromStream(m);
}

// A tagged stream written value by value.
QByteArray Tagged(const std::function<void(TStream &)> &write)
{
    TMemoryStream m;
    write(m);
    return m.Bytes();
}

// An integer holder that reports its destruction.
class Tracked : public TStreamableInteger
{
public:
    // The flag is written from the destructor, so it must still exist when the object dies.
    Tracked(qint32 v, bool *destroyed) : TStreamableInteger(v), Destroyed(destroyed) {}
    ~Tracked() override { *Destroyed = true; }
    const char *ClassName() const override { return "Tracked"; }
    bool *Destroyed;
};

TEST_F(SomeData, TheValueInForceIsTheNearestSetSlotAtOrBelow)
{
    // Twenty slots make 0 to 19 the valid indexes. Index 19 still finds the 100 set at 10, while
    // 20 finds nothing instead of falling back.
    TSomeData d(20);
    ASSERT_TRUE(d.Add(3, std::make_unique<TStreamableInteger>(30)));
    ASSERT_TRUE(d.Add(10, std::make_unique<TStreamableInteger>(100)));

    const struct {
        int index;
        qint32 value; // -999: none
    } cases[] = {{-1, -999}, {0, -999}, {2, -999}, {3, 30}, {9, 30}, {10, 100}, {19, 100}, {20, -999}};
    for (const auto &c : cases)
        EXPECT_EQ(IntAt(d, c.index), c.value) << c.index;
    // GetFixData looks at the exact slot only: 5 is empty, although GetData would answer there
    // with the value from slot 3.
    EXPECT_EQ(d.GetFixData(5), nullptr);
    EXPECT_NE(d.GetFixData(3), nullptr);
    EXPECT_EQ(d.GetFixData(-1), nullptr);
    EXPECT_EQ(d.GetFixData(20), nullptr);
}

TEST_F(SomeData, AddRefusesIndexesOutsideTheSlotsAndFreesWhatItReplaces)
{
    TSomeData d(20);
    // These flags go out of scope before d does, which works because both tracked objects are
    // destroyed inside the Add calls below.
    bool first = false, refused = false;
    ASSERT_TRUE(d.Add(3, std::make_unique<Tracked>(1, &first)));
    EXPECT_TRUE(d.Add(3, std::make_unique<TStreamableInteger>(2)));
    EXPECT_TRUE(first);
    EXPECT_EQ(IntAt(d, 3), 2);

    EXPECT_FALSE(d.Add(20, std::make_unique<Tracked>(3, &refused)));
    EXPECT_TRUE(refused); // a refused value does not leak
    EXPECT_FALSE(d.Add(-1, std::make_unique<TStreamableInteger>(4)));
    // Default-constructed data has no slots, so even index 0 is refused.
    TSomeData none;
    EXPECT_FALSE(none.Add(0, std::make_unique<TStreamableInteger>(5)));
}

TEST_F(SomeData, SavesCountAndSetSlotsInAscendingOrderAndReadsThemBack)
{
    TSomeData empty(20);
    // The slot count 20 (0x14, low byte first after its tag) is followed by a list that begins and
    // ends with no slots in it.
    EXPECT_EQ(Saved(empty).toHex(' '), "04 14 00 00 00 01 00");
    TSomeData loadedEmpty;
    Load(loadedEmpty, Saved(empty));
    EXPECT_EQ(loadedEmpty.RangeBase(), 20);
    EXPECT_EQ(loadedEmpty.GetData(19), nullptr);

    TSomeData one(2);
    one.Add(1, std::make_unique<TStreamableInteger>(7));
    EXPECT_EQ(Saved(one), Tagged([](TStream &s) {
                  TStreamable::WriteInteger(s, 2);
                  TStreamable::WriteListBegin(s);
                  TStreamable::WriteInteger(s, 1);
                  TStreamable::WriteString(s, "TStreamableInteger");
                  TStreamable::WriteInteger(s, 7);
                  TStreamable::WriteListEnd(s);
              }));

    // Slots are filled out of order, with three holder classes and a nested sparse object, so that
    // loading must recreate each by its class name.
    TSomeData d(12);
    d.Add(11, std::make_unique<TStreamableFlags>(TFinFlags{ffMainName, ffPercent}));
    d.Add(0, std::make_unique<TStreamableString>(u"Выручка"_qs));
    d.Add(4, std::make_unique<TStreamableInteger>(-5));
    auto nested = std::make_unique<TSomeData>(3);
    nested->Add(2, std::make_unique<TStreamableString>(u"в"_qs));
    d.Add(6, std::move(nested));

    TSomeData back;
    int changes = 0;
    back.SetOnChange([&](TStreamable *) { ++changes; });
    Load(back, Saved(d));
    // Loading four slots, one of them nested, reports a single change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(back.RangeBase(), 12);
    EXPECT_EQ(static_cast<TStreamableString *>(back.GetData(3))->TheValue(), u"Выручка");
    EXPECT_EQ(IntAt(back, 5), -5);
    EXPECT_EQ(static_cast<TStreamableFlags *>(back.GetData(11))->TheValue(), (TFinFlags{ffMainName, ffPercent}));
    auto *inner = dynamic_cast<TSomeData *>(back.GetFixData(6));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(static_cast<TStreamableString *>(inner->GetData(2))->TheValue(), u"в");
    EXPECT_EQ(Saved(back), Saved(d));
}

TEST_F(SomeData, TheSlotCountIsKeptInSixteenBits)
{
    TSomeData d;
    Load(d, Tagged([](TStream &s) {
             // 0x10003 & 0xFFFF is 3, so index 2 is the last slot that still fits.
             TStreamable::WriteInteger(s, 0x10003);
             TStreamable::WriteListBegin(s);
             TStreamable::WriteInteger(s, 2);
             TStreamable::WriteString(s, "TStreamableInteger");
             TStreamable::WriteInteger(s, 9);
             TStreamable::WriteListEnd(s);
         }));
    EXPECT_EQ(d.RangeBase(), 3);
    EXPECT_EQ(IntAt(d, 2), 9);
}

QByteArray OneSlot(qint32 count, qint32 index, const char *className)
{
    // The value written is the integer 1 whatever the class name, so a case varies only the count,
    // the index or the name.
    return Tagged([=](TStream &s) {
        TStreamable::WriteInteger(s, count);
        TStreamable::WriteListBegin(s);
        TStreamable::WriteInteger(s, index);
        TStreamable::WriteString(s, className);
        TStreamable::WriteInteger(s, 1);
        TStreamable::WriteListEnd(s);
    });
}

// Depth levels of sparse data, each holding the next in its only slot.
QByteArray Nested(int depth)
{
    return Tagged([=](TStream &s) {
        for (int level = 0; level < depth; ++level) {
            TStreamable::WriteInteger(s, 1);
            TStreamable::WriteListBegin(s);
            // The innermost level gets an empty list, so a depth of 2 writes two counts and two
            // list begins but only one slot.
            if (level + 1 < depth) {
                TStreamable::WriteInteger(s, 0);
                TStreamable::WriteString(s, "TSomeData");
            }
        }
        for (int level = 0; level < depth; ++level)
            TStreamable::WriteListEnd(s);
    });
}

TEST_F(SomeData, ADamagedStreamIsAReadErrorAndLeavesTheDataAsItWas)
{
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"index equal to the count", OneSlot(5, 5, "TStreamableInteger")},
        {"negative index", OneSlot(5, -1, "TStreamableInteger")},
        {"index beyond the 16-bit count", OneSlot(0x10003, 3, "TStreamableInteger")},
        {"unknown class", OneSlot(5, 1, "TNoSuchClass")},
        {"data-model class", OneSlot(5, 1, "TKvorObject")},
        {"empty class name", OneSlot(5, 1, "")},
        {"truncated", OneSlot(5, 1, "TStreamableInteger").chopped(3)},
        {"no list begin", QByteArray::fromHex("04050000000400000000")},
        {"sparse data nested too deep", Nested(TSomeData::kMaxNesting + 1)},
    };
    // Each case starts from data that already holds a value, to show that a failed load replaces
    // neither the slot count nor the contents.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TSomeData d(4);
        d.Add(1, std::make_unique<TStreamableInteger>(11));
        EXPECT_THROW(Load(d, c.bytes), EReadError);
        EXPECT_EQ(d.RangeBase(), 4);
        EXPECT_EQ(IntAt(d, 3), 11);
        // The exception must not leave an update open on the object.
        EXPECT_FALSE(d.Updating());
    }

    // The nesting limit itself is still accepted; only one level more is an error.
    TSomeData deepest;
    Load(deepest, Nested(TSomeData::kMaxNesting));
    EXPECT_NE(deepest.GetFixData(0), nullptr);
}

TEST_F(SomeData, AssignCopiesEveryValueIntoNewObjects)
{
    bool destroyed = false; // outlives the data that holds the tracked value
    TSomeData source(8);
    source.Add(2, std::make_unique<TStreamableString>(u"a"_qs));
    source.Add(5, std::make_unique<TStreamableInteger>(5));
    source.Add(7, std::make_unique<Tracked>(7, &destroyed)); // no registered constructor

    TSomeData copy(3);
    copy.Add(0, std::make_unique<TStreamableInteger>(1));
    copy.Assign(&source);
    EXPECT_EQ(copy.RangeBase(), 8);
    EXPECT_EQ(copy.GetFixData(0), nullptr);
    ASSERT_NE(copy.GetFixData(2), nullptr);
    EXPECT_NE(copy.GetFixData(2), source.GetFixData(2));
    EXPECT_EQ(copy.GetFixData(7), nullptr); // the value that cannot be copied leaves its slot empty
    // With slot 7 left empty, the lookup falls back to the 5 in slot 5.
    EXPECT_EQ(IntAt(copy, 7), 5);

    static_cast<TStreamableString *>(copy.GetFixData(2))->SetTheValue(u"b"_qs);
    EXPECT_EQ(static_cast<TStreamableString *>(source.GetFixData(2))->TheValue(), u"a");

    // Assigning an object to itself must not clear it first: the tracked value could not be
    // recreated, so its survival shows that the slots were left alone.
    source.Assign(&source);
    EXPECT_EQ(IntAt(source, 6), 5);
    EXPECT_FALSE(destroyed);

    TStreamableInteger other(1);
    EXPECT_THROW(copy.Assign(&other), EConvertError);
}

TEST_F(SomeData, HoldersFireOneChangeOnlyWhenTheValueChanges)
{
    TStreamableString s(u"x"_qs);
    TStreamableInteger i(4);
    TStreamableFlags f(TFinFlags{ffCalc});
    int changes = 0;
    const auto count = [&](TStreamable *) { ++changes; };
    s.SetOnChange(count);
    i.SetOnChange(count);
    f.SetOnChange(count);

    s.SetTheValue(u"x"_qs);
    i.SetTheValue(4);
    f.SetTheValue(TFinFlags{ffCalc});
    EXPECT_EQ(changes, 0);

    s.SetTheValue(u"y"_qs);
    i.SetTheValue(5);
    f.SetTheValue(TFinFlags{});
    EXPECT_EQ(changes, 3);

    // j holds the 5 that i was given above, so this Assign changes nothing and the count stays at
    // 3.
    TStreamableInteger j(5);
    i.Assign(&j);
    EXPECT_EQ(changes, 3);
    EXPECT_THROW(i.Assign(&s), EConvertError);
    EXPECT_THROW(s.Assign(&f), EConvertError);
}

TEST_F(SomeData, FlagHolderIsStreamedAsTheLettersOfItsSet)
{
    TStreamableFlags f(TFinFlags{ffMainName, ffPercent});
    // The letters come in a fixed order, not the order in which the flags are listed in the set.
    EXPECT_EQ(Saved(f), Tagged([](TStream &s) { TStreamable::WriteString(s, "%M"); }));

    TStreamableFlags back;
    // Reading accepts the letters in any order and passes over a repeated one and one that stands
    // for no flag.
    Load(back, Tagged([](TStream &s) { TStreamable::WriteString(s, u"MЖ%M"_qs); }));
    EXPECT_EQ(back.TheValue(), (TFinFlags{ffMainName, ffPercent}));
}

} // namespace
