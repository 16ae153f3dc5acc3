// Reported material rows: the stock balance with computed and with typed
// stocks and the problems each reports, the stock at the end of a look-up
// step, the sale setters, group sums, the edit rules, which rows may be
// joined into a union, and the heads older files stored.

#include "common/EcoFixtures.h"
#include "common/HandMadeItems.h"
#include "economics/FactMaterialItems.h"
#include "economics/SumMatExpensesItems.h"
#include "core/Families.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The value of data kind J in period I.
const auto Kind = &ItemData;

// A fact variant (monthly, 11 periods) whose costs family 1 holds the
// material group (2, 1) with reported material rows under it.
struct FactMaterials {
    // ComputedStocks picks between the two kinds of variant the tests compare: one whose Evaluate
    // fills the closing stocks and one that keeps the stocks typed into its rows.
    explicit FactMaterials(bool ComputedStocks)
    {
        if (ComputedStocks)
            v.Project->IncludeAddOption(TSysCharSet{'m'}, true);
        materials = v.Row<TSumMatExpensesItem>(1, 2, 1, {efSUBSUBTOTAL, efHASNATDATA});
        materials->SetInTotal(meINTOTAL);
        // Only the material group exists at this point. Rows come later from the tests, which is
        // why Row runs Init on each of them itself.
        v.Link();
    }
    // Builds a row the way a creation record does and hangs it under Parent, or under the group
    // (2, 1) when Parent is null. The default flags give the row quantities; pass {} for a group
    // that holds values only.
    TFactMaterialExpensesItem *Row(qint16 Ident, TKvorItem *Parent = nullptr, TEcoFlags Flags = {efHASNATDATA})
    {
        auto *row = new TFactMaterialExpensesItem(v.Family(1));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = Ident;
        record.ItemName = QStringLiteral("Ресурс %1").arg(Ident);
        record.ItemFlags = Flags;
        record.ItemInTotal = meINTOTAL;
        // The default has to be settled before the record is filled, because the record takes the
        // parent's group and ident numbers from this pointer.
        Parent = Parent ? Parent : materials;
        record.ItemParentGroupNo = Parent->GetGroupNo();
        record.ItemParentIdentNo = Parent->GetIdentNo();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        // The record names the parent by numbers only, so the parent row itself is handed over
        // here, before Init.
        row->SetParent(Parent);
        row->Init(nullptr);
        return row;
    }
    TFamily *Family() { return v.Family(1); }
    // Narrows the family's error list to one code, so a test can count a single kind of problem
    // whatever else the same pass reported.
    std::vector<EcoProblem> Errors(int Code) { return EcoProblems(Family()->ErrorList(), Code); }
    int Range() { return v.Project->GetRange(); }

    EcoVariant v{Fact};
    TSumMatExpensesItem *materials = nullptr;
};

TEST(FactMaterialStocks, ComputedStocksReportTheFirstShortageByWhatWasSold)
{
    struct Case {
        double Sold;
        int Code;
        double Closing;
    };
    // Kind 5 adds to the stock, kinds 1 and 11 take from it. Period 1 closes at 5 + 3 - 10 - 0 =
    // -2 when nothing is sold and at 5 + 3 - 10 - 1 = -3 when one unit is. The sale alone decides
    // which of the two codes is reported.
    for (const Case c : {Case{0, 14111, -2}, Case{1, 14101, -3}}) {
        FactMaterials m(true);
        TFactMaterialExpensesItem *row = m.Row(301);
        row->SetData(Cur(5), 0, 38);
        row->SetData(Cur(3), 1, 5);
        row->SetData(Cur(10), 1, 1);
        row->SetData(Cur(c.Sold), 1, 11);
        row->SetModified(true);
        row->Evaluate(1, m.Range());
        EXPECT_EQ(Kind(row, 1, 38), Cur(c.Closing)) << c.Code;
        // Period 2 has no movements, so it carries the shortage on unchanged.
        EXPECT_EQ(Kind(row, 2, 38), Cur(c.Closing)) << c.Code;
        const auto errors = m.Errors(c.Code);
        ASSERT_EQ(errors.size(), 1u) << c.Code;
        EXPECT_EQ(errors[0].Period, 1);
        EXPECT_EQ(errors[0].Ident, 301);
        // The next periods start short: nothing new is reported there.
        EXPECT_TRUE(m.Errors(c.Code == 14111 ? 14101 : 14111).empty());
        // The message for a shortage without sales quotes the 10 consumed, the 8 that were there
        // (5 opening + 3 received) and the 2 missing.
        if (c.Code == 14111) {
            EXPECT_TRUE(errors[0].Text.contains(u"(10"_s)) << errors[0].Text.toStdString();
            EXPECT_TRUE(errors[0].Text.contains(u"(8"_s)) << errors[0].Text.toStdString();
            EXPECT_TRUE(errors[0].Text.contains(u"на 2"_s)) << errors[0].Text.toStdString();
        }
    }
}

// The value runs 100 through period 1 and becomes 100 + 4 - 150 = -46 in period 2. Later periods
// open at -46 already, so the error list holds period 2 alone.
TEST(FactMaterialStocks, ComputedStockValuesGoingNegativeAreReportedOnlyFromAPositiveOpening)
{
    FactMaterials m(true);
    TFactMaterialExpensesItem *row = m.Row(301);
    row->SetData(Cur(100), 0, 37);
    row->SetData(Cur(4), 2, 4);
    row->SetData(Cur(150), 2, 0);
    row->SetModified(true);
    row->Evaluate(1, m.Range());
    EXPECT_EQ(Kind(row, 2, 37), Cur(-46));
    const auto errors = m.Errors(14106);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 2);
}

TEST(FactMaterialStocks, TypedStocksAreCheckedAgainstTheMovementsBetweenTheStartAndTheLastPeriod)
{
    FactMaterials m(false);
    TFactMaterialExpensesItem *row = m.Row(301);
    const int last = m.Range();
    // Every period agrees with its movements but period 3 and the last.
    for (int t = 1; t <= last; ++t) {
        // Each period receives 2 units worth 10, so stocks of 2t and 10t agree with the movements
        // from an empty opening: period 2 closes at 2 + 2 = 4 and 10 + 10 = 20.
        row->SetData(Cur(2), t, 5);
        row->SetData(Cur(10), t, 4);
        row->SetData(Cur(2 * t), t, 38);
        row->SetData(Cur(10 * t), t, 37);
    }
    // One wrong stock breaks two periods. Period 3 should close at 4 + 2 = 6 but holds 7, and
    // period 4 should then close at 7 + 2 = 9 but holds 8. The values fail alike: 30 against 33,
    // then 43 against 40. Period 5 agrees again, since 8 + 2 = 10.
    row->SetData(Cur(7), 3, 38);
    row->SetData(Cur(33), 3, 37);
    // The movements would give 22 here, yet the last period is expected in neither list: typed
    // stocks are not checked there.
    row->SetData(Cur(99), last, 38);
    row->SetModified(true);
    row->Evaluate(1, last);
    std::vector<int> periods;
    for (const EcoProblem &e : m.Errors(14071))
        periods.push_back(e.Period);
    EXPECT_EQ(periods, (std::vector<int>{3, 4}));   // 4: its opening is the 7 typed
    periods.clear();
    for (const EcoProblem &e : m.Errors(14075))
        periods.push_back(e.Period);
    EXPECT_EQ(periods, (std::vector<int>{3, 4}));
    // The typed stocks stay as they were.
    EXPECT_EQ(Kind(row, 3, 38), Cur(7));
    EXPECT_EQ(Kind(row, last, 38), Cur(99));
}

TEST(FactMaterialStocks, TheStepEndStockWithTypedStocksIsTheStartStockMovedAlsoWhenNothingMoved)
{
    FactMaterials m(false);
    TFactMaterialExpensesItem *row = m.Row(301);
    row->SetData(Cur(5), 0, 38);
    row->SetData(Cur(50), 0, 37);
    // No movement has been entered yet, so the step ends with the opening stock, in quantity (287)
    // and in value (297), rather than with zero.
    EXPECT_EQ(Kind(row, 1, 287), Cur(5));
    EXPECT_EQ(Kind(row, 1, 297), Cur(50));
    row->SetData(Cur(3), 1, 5);
    row->SetData(Cur(1), 1, 11);
    // 5 opening + 3 received - 1 sold = 7. No Evaluate is needed in between: the kind is worked
    // out when it is read.
    EXPECT_EQ(Kind(row, 1, 287), Cur(7));

    FactMaterials computed(true);
    TFactMaterialExpensesItem *auto_ = computed.Row(302);
    auto_->SetData(Cur(5), 0, 38);
    auto_->SetModified(true);
    auto_->Evaluate(1, computed.Range());
    // With computed stocks the opening 5 must first be carried through the periods, hence the
    // Evaluate before this read.
    EXPECT_EQ(Kind(auto_, 4, 287), Cur(5));
}

TEST(FactMaterialItem, TheSaleQuantityKeepsAKnownPriceAndOtherwiseDerivesIt)
{
    FactMaterials m(true);
    TFactMaterialExpensesItem *row = m.Row(301);
    row->SetData(Cur(4), 1, 11);
    row->SetData(Cur(20), 1, 10);
    EXPECT_EQ(Kind(row, 1, 12), Cur(5));
    // The price 20 / 4 = 5 is known by now, so a new quantity keeps it and moves the sum to 6 x 5
    // = 30.
    row->SetData(Cur(6), 1, 11);
    EXPECT_EQ(Kind(row, 1, 12), Cur(5));
    EXPECT_EQ(Kind(row, 1, 10), Cur(30));

    row->SetData(Cur(12), 2, 10);   // no quantity yet: no price
    EXPECT_EQ(Kind(row, 2, 12), Cur(0));
    // Here the sum came first and there is no price to keep, so the quantity leaves the sum at 12
    // and yields the price 12 / 3 = 4.
    row->SetData(Cur(3), 2, 11);
    EXPECT_EQ(Kind(row, 2, 12), Cur(4));
    EXPECT_EQ(Kind(row, 2, 10), Cur(12));

    // Sum and price of the consumption follow each other over the quantity.
    row->SetData(Cur(2), 3, 1);
    // With the quantity at 2, the sum 9 gives the price 4.5; the price 5 entered next turns the
    // sum into 10.
    row->SetData(Cur(9), 3, 0);
    EXPECT_EQ(Kind(row, 3, 2), Cur(4.5));
    row->SetData(Cur(5), 3, 2);
    EXPECT_EQ(Kind(row, 3, 0), Cur(10));
}

// Both children hold quantities, 2 and 3, but the group is created without efHASNATDATA. It adds
// up the values, 10 + 30 = 40, and leaves quantities and price at zero.
TEST(FactMaterialItem, AGroupWithoutNaturalDataSumsOnlyValues)
{
    FactMaterials m(true);
    TFactMaterialExpensesItem *group = m.Row(300, nullptr, {});
    TFactMaterialExpensesItem *a = m.Row(301, group);
    TFactMaterialExpensesItem *b = m.Row(302, group);
    for (auto [row, n, s] : {std::tuple{a, 2, 10}, std::tuple{b, 3, 30}}) {
        row->SetData(Cur(n), 1, 1);
        row->SetData(Cur(s), 1, 0);
        row->SetData(Cur(n), 1, 5);
        row->SetData(Cur(s), 1, 4);
    }
    group->SetModified(true);
    group->Evaluate(0, m.Range());
    EXPECT_EQ(Kind(group, 1, 0), Cur(40));
    EXPECT_EQ(Kind(group, 1, 4), Cur(40));
    EXPECT_EQ(Kind(group, 1, 1), Cur(0));
    EXPECT_EQ(Kind(group, 1, 2), Cur(0));
    EXPECT_EQ(Kind(group, 1, 5), Cur(0));

    // The same group with the flag set sums 2 + 3 = 5 units, and its price is the average 40 / 5 =
    // 8, not a sum of the children's prices.
    group->SetEcoFlags(TEcoFlags{efHASNATDATA}, true);
    group->SetModified(true);
    group->Evaluate(0, m.Range());
    EXPECT_EQ(Kind(group, 1, 1), Cur(5));
    EXPECT_EQ(Kind(group, 1, 2), Cur(8));
}

// The steps build on one another: the row keeps the per-unit mode when the flag is added, and both
// when it gets a child, so the order of the checks matters.
TEST(FactMaterialItem, EditRulesFollowTheExpenseModeAndTheNaturalEditFlag)
{
    FactMaterials m(true);
    TFactMaterialExpensesItem *row = m.Row(301, nullptr, {efHASNATDATA, efLOCALTUNING});
    EXPECT_TRUE(row->GetCanEdit(1, 1));
    EXPECT_TRUE(row->GetCanEdit(1, 6));
    EXPECT_TRUE(row->GetCanEdit(1, 37));
    row->SetInTotal(meFORUNIT);
    EXPECT_FALSE(row->GetCanEdit(1, 1));
    EXPECT_FALSE(row->GetCanEdit(1, 34));
    // The flag closes the quantities 5 and 11 but leaves the value 4 open.
    row->SetEcoFlags(TEcoFlags{efNONATEDIT}, true);
    EXPECT_FALSE(row->GetCanEdit(1, 5));
    EXPECT_FALSE(row->GetCanEdit(1, 11));
    EXPECT_TRUE(row->GetCanEdit(1, 4));
    // Attaching a child makes the row a group, which closes even the value that was still open.
    TFactMaterialExpensesItem *child = m.Row(302, row);
    (void)child;
    EXPECT_FALSE(row->GetCanEdit(1, 4));
}

TEST(FactMaterialItem, JoiningExactlyNeedsTheSameModeAndLooselyAPerProductSourceOrAWholeRangeTarget)
{
    FactMaterials m(true);
    TFactMaterialExpensesItem *a = m.Row(301, nullptr, {efHASNATDATA, efLOCALTUNING});
    TFactMaterialExpensesItem *b = m.Row(302, nullptr, {efHASNATDATA, efLOCALTUNING});
    struct Case {
        TVarExpenses Mine, Other;
        bool Exactly, Loosely;
    };
    // Mine is the source and Other the target. The loose rule refuses only the third pair, where a
    // whole-range source meets a per-unit target.
    for (const Case c : {Case{meINTOTAL, meINTOTAL, true, true}, Case{meFORUNIT, meINTOTAL, false, true},
                         Case{meINTOTAL, meFORUNIT, false, false}, Case{meFOREACH, meFORUNIT, false, true}}) {
        a->SetInTotal(c.Mine);
        b->SetInTotal(c.Other);
        EXPECT_EQ(a->CanJoinData(b, true), c.Exactly) << int(c.Mine) << ' ' << int(c.Other);
        EXPECT_EQ(a->CanJoinData(b, false), c.Loosely) << int(c.Mine) << ' ' << int(c.Other);
    }
    // The material group is not a reported material row, and passing one is a broken precondition
    // that throws instead of returning false.
    EXPECT_THROW(a->CanJoinData(m.materials, false), EAssertionFailed);
}

TEST(FactMaterialJoin, LeavesCopyTheirPeriodsIntoTheUnionRowAndGroupsNothing)
{
    FactMaterials source(false), target(false);
    TFactMaterialExpensesItem *group = source.Row(300, nullptr, {});
    TFactMaterialExpensesItem *row = source.Row(301, group);
    TFactMaterialExpensesItem *unionRow = target.Row(301);
    TFactMaterialExpensesItem *unionGroup = target.Row(300);
    row->SetData(Cur(6), 0, 38);
    row->SetData(Cur(60), 0, 37);
    for (int t = 1; t <= source.Range(); ++t) {
        row->SetData(Cur(3), t, 5);
        row->SetData(Cur(30), t, 4);
        row->SetData(Cur(2), t, 1);
        row->SetData(Cur(20), t, 0);
    }
    // Clearing the mark here lets the last check show that JoinTo does not mark its source as
    // modified.
    row->SetModified(false);

    TDatedJoinStruct join;
    for (int t = 1; t <= target.Range(); ++t)
        join.Dates.push_back(target.v.Project->GetDate(t));
    // One join record serves both calls, so Dest must be pointed at the matching union row before
    // each JoinTo.
    join.Dest = unionGroup;
    group->JoinTo(&join);
    EXPECT_EQ(Kind(unionGroup, 2, 4), Cur(0));

    join.Dest = unionRow;
    row->JoinTo(&join);
    for (int t : {1, 4, target.Range()}) {
        EXPECT_EQ(Kind(unionRow, t, 5), Cur(3)) << t;
        EXPECT_EQ(Kind(unionRow, t, 4), Cur(30)) << t;
        EXPECT_EQ(Kind(unionRow, t, 1), Cur(2)) << t;
        EXPECT_EQ(Kind(unionRow, t, 0), Cur(20)) << t;
    }
    // Typed stocks in the union: each opening stock comes from the source.
    EXPECT_EQ(Kind(unionRow, 0, 38), Cur(6));
    EXPECT_EQ(Kind(unionRow, 0, 37), Cur(60));
    EXPECT_EQ(Kind(row, 2, 5), Cur(3));
    EXPECT_FALSE(row->GetModified());
}

} // namespace

TEST(FactMaterialStreams, OldHeadsReadAsTheirVersionWrote)
{
    // Below version 5 a reported row stored three fields and no options;
    // below 8 its norm list carried a modified Boolean; version 8 put the
    // char code before the unit, versions 9 and 10 after the item code; the
    // expense mode is stored after version 18 (before, the
    // row takes its parent's).
    struct Case {
        int Version;
        int Fields;
        const char16_t *CharCode;
        qint16 Unit;
        TVarExpenses Mode;
    };
    // The versions stand on both sides of each change in the format: 4 and 5, 7 and 8, 8 and 9, 18
    // and 19.
    for (const Case &c : {Case{4, 3, u"", -1, veNONE}, Case{5, 11, u"", -1, veNONE},
                          Case{7, 11, u"", -1, veNONE}, Case{8, 11, u"М8", 796, veNONE},
                          Case{9, 11, u"М9", 796, veNONE}, Case{18, 11, u"", 796, veNONE},
                          Case{19, 11, u"", 796, meFORUNIT}, Case{36, 11, u"", 796, meFORUNIT}}) {
        FactMaterials m(false);
        // Columns counts the opening column 0 besides the periods. The value in field 5 lies
        // beyond the three fields of version 4, so that version must read it back as zero.
        OldRow r{.Group = 2, .Ident = 300, .ParentGroup = 2, .Parent = 1, .Fields = c.Fields,
                 .Columns = m.Range() + 1, .Values = {{{2, 1}, 12.0}, {{5, 1}, 55.0}}, .Name = u"Мука"_s};
        HandMadeFile f;
        // The code М9 is handed over for every version, but of these cases only version 9 is
        // expected to read it back.
        ExpensesItemHead(f, c.Version, r, u"М9"_s);
        EmptyLinkList(f, c.Version);
        if (c.Version > 18)
            f.Int(meFORUNIT);
        if (c.Version >= 5)
            f.Str(ItemFlagsToStr(TItemOptions{pioCustoms}));
        if (c.Version == 8)
            f.Str(u"М8"_s);
        if (c.Version >= 8)
            f.Int(796);
        auto *row = new TFactMaterialExpensesItem(m.Family());
        TMemoryStream stream;
        FillStream(stream, f.Result());
        {
            // The inner scope limits the old format version to the read itself.
            TStreamFormatVersionGuard guard(c.Version);
            row->LoadHeadFromStream(stream);
        }
        // An empty remainder shows that the reader took exactly the fields this version wrote; a
        // skipped field would leave bytes behind.
        EXPECT_EQ(stream.Remaining(), 0) << c.Version;
        EXPECT_EQ(row->GetIdentNo(), 300) << c.Version;
        // StoredValue takes the field before the period, the reverse of Kind.
        EXPECT_EQ(StoredValue(row, 2, 1), Cur(12)) << c.Version;
        EXPECT_EQ(StoredValue(row, 5, 1), c.Fields > 3 ? Cur(55) : Currency()) << c.Version;
        EXPECT_EQ(row->Options().Contains(pioCustoms), c.Version >= 5) << c.Version;
        EXPECT_EQ(row->GetCharCode(), QString::fromUtf16(c.CharCode)) << c.Version;
        EXPECT_EQ(row->GetUnitCode(), c.Unit) << c.Version;
        // The row gets no SetParent here, so heads without a stored mode are expected to leave
        // veNONE.
        EXPECT_EQ(row->GetInTotal(), c.Mode) << c.Version;
        EXPECT_EQ(row->GetMasterList()->GetModified(), c.Version < 8) << c.Version;
    }
}
