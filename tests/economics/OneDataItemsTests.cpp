// Rows with one value per period: what each class writes and ignores, the
// summing callbacks, the analysis-range rows and the cash-flow row titles.

#include "common/EcoFixtures.h"
#include "core/RowValues.h"
#include "economics/EcoConsts.h"
#include "core/Families.h"
#include "core/Streams.h"
#include "economics/OneDataItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Makes a bare row that has only its numbers. The qualified call runs TKvorItem's own CreateParam
// even where T overrides it, so an override that expects a larger record is not reached. No parent
// is set and Init is not called; a test that needs either does it itself.
template <class T>
T *Plain(TFamily *Family, qint16 Group, qint16 Ident)
{
    auto *row = new T(Family);
    TDataItemCreateStruct record;
    KvorInitDataItemCreateStruct(&record);
    record.GroupNo = Group;
    record.IdentNo = Ident;
    static_cast<TKvorItem *>(row)->TKvorItem::CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return row;
}

// The classes differ in what they drop: TOneDataEcoItem keeps the cost and ignores quantity and
// price, TStorageItem refuses period 0 through SetData but not through its setter, and
// TOneDataItem accepts period 0 and returns its value even for kind 99.
TEST(OneDataRows, EachClassWritesOnlyTheFieldsAndPeriodsItKeeps)
{
    EcoVariant v(Plan);
    auto *eco = v.Row<TOneDataEcoItem>(21, 4, 300);
    eco->SetNValue(1, Cur(3));
    eco->SetCValue(1, Cur(4));
    eco->SetData(Cur(5), 1, 0);
    EXPECT_EQ(eco->GetNValue(1), Currency());
    EXPECT_EQ(eco->GetCValue(1), Currency());
    EXPECT_EQ(eco->GetSValue(1), Cur(5));
    EXPECT_EQ(eco->GetDataType(100, 1), dtCost);
    EXPECT_EQ(eco->GetDataType(1, 1), dtNone);

    auto *storage = Plain<TStorageItem>(v.Family(21), 0, 20);
    storage->SetData(Cur(7), 0, 0);     // through SetData period 0 is refused
    EXPECT_EQ(storage->GetSValue(0), Currency());
    storage->SetSValue(0, Cur(7));      // the setter takes it
    EXPECT_EQ(storage->GetSValue(0), Cur(7));
    EXPECT_FALSE(storage->IsStreamed());
    // One past the last period is the first index outside the values, and it is stopped by an
    // assertion instead of being ignored.
    EXPECT_THROW(storage->SetSValue(v.Project->GetRange() + 1, Cur(1)), EAssertionFailed);

    auto *one = Plain<TOneDataItem>(v.Family(21), 0, 21);
    one->SetData(Cur(8), 0, 0);
    EXPECT_EQ(KindOf(one, 0, 99), Cur(8));
    EXPECT_FALSE(one->GetModified());   // a one-value row marks nothing
}

// The three records arrive through the same base type, so the row must recognise for itself which
// one it got. The first gives its Value, the second its S, and the third must change nothing.
TEST(OneDataRows, OneValueRowTakesOnlyRecordsWhoseFirstValueIsAValue)
{
    EcoVariant v(Plan);
    auto *one = Plain<TOneDataItem>(v.Family(21), 0, 21);
    TItemDataStruct value;
    KvorInitItemDataStruct(&value);
    value.Date = v.Project->GetDate(2);
    value.Value = Cur(11);
    one->AssignData(static_cast<TKvorCreateStruct *>(&value));
    TEcoItemDataStruct period;
    KvorInitEcoItemDataStruct(&period);
    period.Date = v.Project->GetDate(3);
    period.S = Cur(12);
    one->AssignData(static_cast<TKvorCreateStruct *>(&period));
    // A norm record holds a double after its date: never read as a value.
    TNormDataStruct norm;
    KvorInitNormDataStruct(&norm);
    norm.Date = v.Project->GetDate(4);
    norm.Value = 2.5;
    one->AssignData(static_cast<TKvorCreateStruct *>(&norm));
    EXPECT_EQ(one->GetSValue(2), Cur(11));
    EXPECT_EQ(one->GetSValue(3), Cur(12));
    EXPECT_EQ(one->GetSValue(4), Currency());
}

// The two sums start at different periods. The storage total covers period 0 as well, 10 - 4 = 6,
// since efNEGATIVE turns the sign of b. EcoSumEvaluate begins at period 1 although it is called
// with 0.
TEST(OneDataRows, SummingCallbacksStartWhereEachIsMeantTo)
{
    EcoVariant v(Plan);
    TFamily *family = v.Family(21);
    auto *total = Plain<TStorageItem>(family, 0, 30);
    auto *a = Plain<TStorageItem>(family, 0, 31);
    auto *b = Plain<TStorageItem>(family, 0, 32);
    a->SetParent(total);
    b->SetParent(total);
    b->SetFlags(EcoFlagToStd(efNEGATIVE), true);
    total->Init(nullptr);
    for (int t : {0, 1}) {
        a->SetSValue(t, Cur(10));
        b->SetSValue(t, Cur(4));
    }
    total->Evaluate(0, 1);
    EXPECT_EQ(total->GetSValue(0), Cur(6));   // period 0 included
    EXPECT_EQ(total->GetSValue(1), Cur(6));

    auto *gain = v.Row<TOneDataEcoItem>(21, 2, 300);
    auto *g1 = v.Row<TOneDataEcoItem>(21, 2, 301, {}, gain);
    // The child has nothing in period 0, so a sum that started there would replace this 99 by 0.
    gain->SetBaseSum(Cur(99));
    g1->SetData(Cur(5), 1, 0);
    EcoSumEvaluate(gain, 0, 1);
    EXPECT_EQ(gain->GetSValue(0), Cur(99));   // starts at period 1
    EXPECT_EQ(gain->GetSValue(1), Cur(5));
}

// The range comes from GetInfo, which writes to the address it is given. The stored 3 is then
// tried twice: an argument of 24 keeps it and an argument of 3 clears it. The keeping call must
// come first, as nothing is left to keep afterwards.
TEST(OneDataRows, AnalysisRowsFollowTheAnalysisRangeAndClearOnAShiftOfMonths)
{
    EcoVariant v(Plan);
    auto *row = new TAnlStorageItem(v.Family(21));
    int anlRange = 0;
    v.Project->GetInfo(&anlRange, eco::kInfoAnlRange, 0, 0);
    EXPECT_EQ(row->GetRange(), anlRange);
    row->SetSValue(1, Cur(3));
    row->ChangedTimeRange(24);
    EXPECT_EQ(row->GetSValue(1), Cur(3));
    row->ChangedTimeRange(3);
    EXPECT_EQ(row->GetSValue(1), Currency());
}

// SetMaster gives the row its identity: ident and title are taken from the master. Family 41 puts
// the activity before the name, while family 42, with 200 as the last argument, appends the words
// for a running total.
TEST(SimpleRows, FollowTheirMasterAndTitleTheCashFlowRows)
{
    EcoVariant v(Plan);
    auto *master41 = v.Row<TPlanEcoItem>(41, 0, 100);
    master41->SetName(u"Поступления"_s);
    auto *row41 = new TSimpleItem(v.Family(41));
    row41->SetMaster(master41);
    EXPECT_EQ(row41->GetIdentNo(), 100);
    QString title;
    row41->GetInfo(&title, eco::kInfoRowTitle, 0, 0);
    EXPECT_EQ(title, u"Текущая деятельность. Поступления"_s);

    auto *master42 = v.Row<TPlanEcoItem>(42, 48, 1);
    auto *row42 = new TSimpleItem(v.Family(42));
    row42->SetMaster(master42);
    row42->GetInfo(&title, eco::kInfoRowTitle, 0, 200);
    EXPECT_EQ(title, master42->GetName() + u" нарастающим итогом"_s);
    // A negative period is no period: 0, never a read outside the values.
    EXPECT_EQ(row42->GetSValue(-1), Currency());
}

// The length depends on the master: under 48, 0 in family 42 the row has one period more than the
// project, while a row in family 41 asserts at that index. SetMaster must therefore come before
// the extra period is written.
TEST(SimpleRows, ProfitDistributionRowsKeepOnePeriodAfterTheFamilysLast)
{
    EcoVariant v(Plan);
    const int range = v.Project->GetRange();
    auto *master = v.Row<TPlanEcoItem>(42, 48, 0);
    auto *row = new TSimpleItem(v.Family(42));
    row->SetMaster(master);
    ASSERT_EQ(row->GetRange(), range + 1);
    row->SetSValue(range + 1, Cur(7.5));
    EXPECT_EQ(row->GetSValue(range + 1), Cur(7.5));

    TMemoryStream stream;
    row->SaveHeadToStream(stream);
    // The copy is given no master before loading, so the head alone must bring the extra period
    // back. Cut to the usual length, it would lose the 7.5.
    auto *copy = new TSimpleItem(v.Family(42));
    stream.SetPosition(0);
    copy->LoadHeadFromStream(stream);
    EXPECT_EQ(copy->GetSValue(range + 1), Cur(7.5));
    EXPECT_EQ(stream.Remaining(), 0);

    auto *row41 = new TSimpleItem(v.Family(41));
    row41->SetMaster(v.Row<TPlanEcoItem>(41, 0, 100));
    EXPECT_EQ(row41->GetRange(), range);
    EXPECT_THROW(row41->SetSValue(range + 1, Cur(1)), EAssertionFailed);
}

// Kind 100 rounds on reading, and kind 0 still returns the stored value. Exact halves go to the
// even neighbour, 2.5 to 2 and 3.5 to 4, while 0.5001 is already above the half and gives 1.
TEST(SimpleRows, TheRoundedKindRoundsToWholeUnitsHalvesToEven)
{
    EcoVariant v(Plan);
    auto *row = new TSimpleItem(v.Family(41));
    row->SetMaster(v.Row<TPlanEcoItem>(41, 0, 100));
    const struct {
        double Stored, Rounded;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {1234.4999, 1234}, {0.5001, 1}};
    for (const auto &c : cases) {
        row->SetSValue(1, Cur(c.Stored));
        EXPECT_EQ(KindOf(row, 1, 100), Cur(c.Rounded)) << c.Stored;
        EXPECT_EQ(KindOf(row, 1, 0), Cur(c.Stored));
    }
}

// JoinTo copies from the row it is called on into join.Dest, for the listed dates. Period 3 holds
// 9 in the source, but its date is not in the list, so the target stays empty there.
TEST(OneDataRows, AFactUnionCopiesTheSumsOfTheRecordsDates)
{
    EcoVariant source(Fact), union_(Fact), plan(Plan);
    auto *from = source.Row<TOneDataEcoItem>(1, 4, 300);
    auto *to = union_.Row<TOneDataEcoItem>(1, 4, 300);
    from->SetData(Cur(5), 1, 0);
    from->SetData(Cur(6), 2, 0);
    from->SetData(Cur(9), 3, 0);
    TDatedJoinStruct join;
    join.Dest = to;
    // Dates come as whole days; a time of day is dropped.
    join.Dates = {union_.Project->GetDate(1) + 0.25, union_.Project->GetDate(2)};
    from->JoinTo(&join);
    EXPECT_EQ(to->GetSValue(1), Cur(5));
    EXPECT_EQ(to->GetSValue(2), Cur(6));
    EXPECT_EQ(to->GetSValue(3), Currency());

    // A deleted target takes nothing; a plan row joins nothing.
    auto *deleted = union_.Row<TOneDataEcoItem>(1, 4, 301);
    deleted->SetDeleted(true);
    // Confirms that the row really is marked as deleted; otherwise the zero checked afterwards
    // could have another cause.
    ASSERT_TRUE(deleted->GetDeleted());
    join.Dest = deleted;
    from->JoinTo(&join);
    EXPECT_EQ(deleted->GetSValue(1), Currency());
    auto *planRow = plan.Row<TOneDataEcoItem>(21, 4, 300);
    planRow->SetData(Cur(5), 1, 0);
    join.Dest = to;
    // The target is reset from 5 to 1, because the plan row also holds 5 and a copy made by
    // mistake would otherwise go unnoticed.
    to->SetData(Cur(1), 1, 0);
    planRow->JoinTo(&join);
    EXPECT_EQ(to->GetSValue(1), Cur(1));
    // A record without dates is a programming error.
    TJoinStruct plain;
    plain.Dest = to;
    EXPECT_THROW(from->JoinTo(&plain), EAssertionFailed);
}

} // namespace
