/*
 * Checks that a unit list owns the units put into it, by counting the live ones after each change,
 * and that a unit's rate depends on its having a base.
 */
#include "shell/UnitLists.h"
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Unit descriptions that count how many of them are alive.
struct CountedUnit : TUnitInfo
{
    // The counter is held by reference, so it must outlive every unit; the test declares it before
    // the list.
    explicit CountedUnit(int &alive) : m_alive(alive) { ++m_alive; }
    ~CountedUnit() override { --m_alive; }
    int &m_alive;
};

TEST(UnitListTest, OwnsItsElementsThroughDeleteReplaceCountAndDestruction)
{
    int alive = 0;
    {
        TUnitList list;
        for (int code = 1; code <= 5; ++code) {
            auto *unit = new CountedUnit(alive);
            unit->IdentNo = code * 10;
            unit->SetCode(code);
            list.Add(unit);
        }
        EXPECT_EQ(list.FindByCode(3)->IdentNo, 30);
        EXPECT_EQ(list.FindByIdent(50)->GetCode(), 5);
        EXPECT_EQ(list.FindByCode(9), nullptr);
        list.Delete(0);
        EXPECT_EQ(alive, 4);
        // Putting over an occupied place deletes the unit there: 4 alive, one made, one destroyed,
        // 4 again.
        list.Put(0, new CountedUnit(alive));
        EXPECT_EQ(alive, 4);
        list.SetCount(2);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
}

TEST(UnitListTest, RateReadsZeroWithoutABase)
{
    TUnitInfo unit;
    unit.SetRate(1000);
    unit.SetBasicCode(0);
    EXPECT_EQ(unit.GetRate(), 0);
    // The missing base only hid the rate: it was kept, and reads 1000 again without being set
    // anew.
    unit.SetBasicCode(166);
    EXPECT_EQ(unit.GetRate(), 1000);
    TCustomUnitInfo group;
    EXPECT_EQ(group.GetGroupNo(), -1);
    EXPECT_EQ(group.GetBasicCode(), -1);
}

} // namespace
