#include "common/ItemFixtures.h"
#include "common/ScriptedMessageService.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/PeriodSums.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"

#include <climits>
#include <limits>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kItemProblem = 990500;
const bool kResourcesRegistered = RegisterStringResources({{kItemProblem, u"Проблема статьи %d"_s}});

Currency C(double v)
{
    return Currency::FromDouble(v);
}

// A variant of 12 monthly periods with one tree family (21) holding a parent
// item (1, 1) and two leaves (1, 2) and (1, 3) under it.
struct ItemTree : ::testing::Test {
    void SetUp() override { RegisterItemFixtureClasses(); }

    FakeProject project;
    TestTreeFamily *family = new TestTreeFamily(&project, 21);
    TestMatrixItem *parent = new TestMatrixItem(family, 1, 1);
    TestMatrixItem *a = new TestMatrixItem(family, 1, 2);
    TestMatrixItem *b = new TestMatrixItem(family, 1, 3);

    void Link()
    {
        a->SetParent(parent);
        b->SetParent(parent);
    }
};

// A reflector that records its own end.
class RecordingReflector : public TReflectorLink
{
public:
    RecordingReflector(TKvorItem *Item, TReflectorWindow *Window, int *Freed) : TReflectorLink(Item), m_freed(Freed)
    {
        SetWindow(Window);
        Item->AttachReflector(this);
    }
    ~RecordingReflector() override { ++*m_freed; }

private:
    int *m_freed;
};

class RecordingWindow : public TReflectorWindow
{
public:
    explicit RecordingWindow(int Kind, bool Graphic = false) : m_kind(Kind), m_graphic(Graphic) {}
    int GetViewType() override { return m_kind; }
    bool GetIsGraphicView() override { return m_graphic; }
    intptr_t PerformMessage(quint16 Msg, quint16, intptr_t) override
    {
        Messages.push_back(Msg);
        return 0;
    }
    std::vector<quint16> Messages;

private:
    int m_kind;
    bool m_graphic;
};

} // namespace

// ---- flags -----------------------------------------------------------------------------

TEST(ItemFlags, StandardBitsAndMembersConvertBothWays)
{
    EXPECT_EQ(EcoFlagToStd(efTOTAL), 0x1u);
    EXPECT_EQ(EcoFlagToStd(efDELETED), 0x80u);
    EXPECT_EQ(EcoFlagToStd(efNODATA), 0x01000000u);
    EXPECT_EQ(EcoFlagToStd(efINVISIBLE), 0x80000000u);
    EXPECT_EQ(EcoFlagToStd(efFOROLDINVESTPRJ), 0x80000000u);
    EXPECT_EQ(EcoFlagToStd(efNOADDSUBITEMS), 0u); // a member without a bit

    EXPECT_TRUE(FlagToEco(0x80000000u).IsEmpty());
    EXPECT_TRUE(FlagToEco(0x3u).IsEmpty()); // not a single bit
    EXPECT_EQ(FlagToEco(0x40u), TEcoFlags{efNODELETE});

    // Every bit below 31 survives the round trip; bit 31 is lost on the way back.
    EXPECT_EQ(ConvertEcoFlagsToStd(ConvertFlagsToEco(0x7FFFFFFFu)), 0x7FFFFFFFu);
    EXPECT_EQ(ConvertFlagsToEco(0x80000081u), (TEcoFlags{efTOTAL, efDELETED}));
    EXPECT_EQ(ConvertEcoFlagsToStd(TEcoFlags{efNOSUM, efINVISIBLE, efNOADDSUBITEMS}), 0x82000000u);
}

TEST_F(ItemTree, SetFlagsChangesOnlyWhatDiffersAndMarksTheFamilyDirty)
{
    a->SetFlags(0, true);
    a->SetFlags(0x10, false);
    EXPECT_FALSE(family->GetDirty());
    a->SetFlags(0x11, true);
    EXPECT_EQ(a->GetFlags(), 0x11u);
    EXPECT_TRUE(family->GetDirty());
    EXPECT_TRUE(a->FlagSet(0x100001));
    EXPECT_FALSE(a->FlagsSet(0x100001));
    a->SetFlags(0x1, false);
    EXPECT_EQ(a->GetFlags(), 0x10u);
    EXPECT_TRUE(a->EcoFlagSet(efNEGATIVE));
    EXPECT_FALSE(a->EcoFlagSet(efNOADDSUBITEMS)); // no bit: never set
    EXPECT_THROW(a->GetEcoFlags(), EDataObjError);
    EXPECT_THROW(a->EcoFlagsSet(TEcoFlags{efTOTAL}), EDataObjError);
}

// ---- tree ------------------------------------------------------------------------------

TEST_F(ItemTree, ParentLinksKeepTheirNumbersAndRefuseLoops)
{
    Link();
    EXPECT_EQ(parent->GetCount(), 2);
    EXPECT_EQ(a->GetParentGroupNo(), 1);
    EXPECT_EQ(a->GetParentIdentNo(), 1);
    a->SetParent(parent); // already there: listed once
    EXPECT_EQ(parent->GetCount(), 2);

    a->SetParent(nullptr);
    EXPECT_EQ(parent->GetCount(), 1);
    EXPECT_EQ(a->GetParentIdentNo(), 1); // kept for a later Parse

    EXPECT_THROW(parent->SetParent(b), EAssertionFailed); // b is below parent
    EXPECT_THROW(b->SetParent(b), EAssertionFailed);
    EXPECT_EQ(parent->GetParent(), nullptr);
}

TEST_F(ItemTree, DepthsLevelsAndCountsSkipDeletedItemsWhereSaid)
{
    Link();
    auto *leaf = new TestMatrixItem(family, 1, 4);
    leaf->SetParent(a);
    EXPECT_EQ(parent->GetTreeDepth(), 2);
    EXPECT_EQ(parent->GetMinLeafDepth(), 1); // b is a leaf right below
    EXPECT_EQ(a->GetMinLeafDepth(), 1);
    EXPECT_EQ(leaf->GetLevel(), 2);
    EXPECT_EQ(parent->GetLevel(), 0);

    b->SetFlags(kFlagDeleted, true);
    EXPECT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_TRUE(parent->GetHasChildren());
    EXPECT_TRUE(parent->GetNoEdit()); // deleted sub-items count here
    a->SetFlags(kFlagDeleted, true);
    EXPECT_FALSE(parent->GetHasChildren());
    EXPECT_EQ(parent->GetTreeDepth(), 2); // deleted ones included

    // A parent with ident 0 is a root: its children stand on level 1.
    auto *root = new TestMatrixItem(family, 2, 0);
    auto *child = new TestMatrixItem(family, 2, 5);
    child->SetParent(root);
    parent->SetParent(child);
    EXPECT_EQ(child->GetLevel(), 1);
    EXPECT_EQ(parent->GetLevel(), 2);
}

TEST_F(ItemTree, FreeingAParentFirstLeavesNoSubItemPointingAtIt)
{
    Link();
    delete parent;
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(family->GetCount(), 2);
}

// A total of another family names rows it does not own: whichever family
// goes first, no list is left naming a freed row and no row a freed total.
TEST_F(ItemTree, FamiliesFreedInEitherOrderLeaveNoMemberListNamingAFreedRow)
{
    for (const bool rowsFirst : {true, false}) {
        SCOPED_TRACE(rowsFirst);
        FakeProject variant;
        auto *rows = new TestTreeFamily(&variant, 21);
        auto *totals = new TestTreeFamily(&variant, 23);
        auto *group = new TestMatrixItem(rows, 4, 35);
        auto *tax = new TestMatrixItem(rows, 4, 300);
        auto *total = new TestMatrixItem(totals, 6, 35);
        tax->SetParent(group);
        total->Add(group);
        total->Add(tax);
        total->Move(1, 0);
        total->Add(tax);   // a list may name a row twice
        if (rowsFirst) {
            delete rows;
            EXPECT_EQ(total->GetCount(), 0);
        } else {
            delete totals;
            EXPECT_EQ(tax->GetParent(), group);
            EXPECT_EQ(group->IndexOf(tax), 0);
            delete tax;
            EXPECT_EQ(group->GetCount(), 0);
        }
    }
}

TEST(ItemOrder, CompareItemOrdersByOrderThenGroupThenIdent)
{
    RegisterItemFixtureClasses();
    FakeProject project;
    auto *family = new TestTreeFamily(&project, 1);
    auto *x = new TestMatrixItem(family);
    auto *y = new TestMatrixItem(family);
    struct Case {
        qint32 OrderX, OrderY;
        qint16 GroupX, GroupY, IdentX, IdentY;
        int Sign;
    } cases[] = {
        {1, 2, 9, 1, 9, 1, -1},  // a smaller order wins whatever the numbers
        {5, 5, 1, 2, 9, 1, -1},  // same order: group
        {5, 5, 2, 2, 7, 3, 1},   // same group: ident
        {5, 5, 2, 2, 3, 3, 0},
        {INT_MAX, INT_MIN, 0, 0, 0, 0, 1}, // no overflow in the difference
    };
    for (const Case &c : cases) {
        x->SetKey(c.GroupX, c.IdentX, 0, 0, c.OrderX);
        y->SetKey(c.GroupY, c.IdentY, 0, 0, c.OrderY);
        const int r = CompareItemOrders(x, y);
        EXPECT_EQ((r > 0) - (r < 0), c.Sign) << c.OrderX << " " << c.GroupX << " " << c.IdentX;
    }
    EXPECT_THROW(CompareItemOrders(x, family), EAssertionFailed);
}

TEST_F(ItemTree, ReorderNumbersTheTreeDepthFirst)
{
    Link();
    auto *leaf = new TestMatrixItem(family, 1, 4);
    leaf->SetParent(a);
    int counter = 10;
    parent->Reorder(counter);
    EXPECT_EQ(parent->GetOrder(), 11);
    EXPECT_EQ(a->GetOrder(), 12);
    EXPECT_EQ(leaf->GetOrder(), 13);
    EXPECT_EQ(b->GetOrder(), 14);
    EXPECT_EQ(counter, 14);
}

// ---- matrix, sums and integrals ------------------------------------------------------------

TEST_F(ItemTree, TheMatrixIsFieldMajorWithTheBasePeriodFirst)
{
    ASSERT_TRUE(a->HasMatrix());
    EXPECT_EQ(a->MatrixFields(), 3);
    EXPECT_EQ(a->MatrixColumns(), 13);
    a->SetData(C(7), 5, 2);
    EXPECT_EQ(a->MatrixData()[2 * 13 + 5], C(7));
    // Outside the matrix nothing is read or written.
    a->SetData(C(1), 13, 0);
    a->SetData(C(1), 0, 3);
    Currency v = C(9);
    a->GetData(v, -1, 0);
    EXPECT_EQ(v, Currency());

    // A base item has no matrix and never asks for a range.
    TKvorItem plain(nullptr);
    EXPECT_FALSE(plain.HasMatrix());
    EXPECT_THROW(plain.GetData(v, 0, 0), EDataObjError);
}

// With running sums open, a sum from a first period already summed goes on
// from the periods it has seen, in any order of the last period, and gives
// what the plain sum gives; a write into the row is seen by the next sum,
// and a sum that overflows raises as the plain one does.
TEST_F(ItemTree, RunningSumsGiveThePlainSums)
{
    for (int p = 0; p <= 12; ++p)
        a->SetMatrix(p, 0, 0.0001 * (p * p + 3) + p);
    std::vector<Currency> plain;
    for (int t2 = 0; t2 <= 12; ++t2)
        plain.push_back(a->GetSumValue(0, -1234, t2));
    const Currency middle = a->GetSumValue(0, 4, 9);
    {
        const TPeriodSums sums;
        for (int t2 : {5, 6, 12, 0, 3, 12, 7})
            EXPECT_EQ(a->GetSumValue(0, -1234, t2), plain[size_t(t2)]) << t2;
        EXPECT_EQ(a->GetSumValue(0, 4, 9), middle);
        EXPECT_EQ(a->GetSumValue(0, 4, 9), plain[9] - plain[3]);
        a->SetMatrix(2, 0, 100);
        EXPECT_EQ(a->GetSumValue(0, 0, 6), plain[6] - plain[2] + plain[1] + C(100));
        EXPECT_EQ(a->GetSumValue(0, 0, 1), plain[1]);

        b->SetMatrix(3, 0, 0);
        b->SetMatrix(4, 0, 1);
        EXPECT_EQ(b->GetSumValue(0, 0, 4), C(1));
        b->SetMatrix(5, 0, 0);
        b->SetData(Currency::FromRaw(std::numeric_limits<qint64>::max()), 6, 0);
        EXPECT_EQ(b->GetSumValue(0, 0, 5), C(1));
        EXPECT_THROW(b->GetSumValue(0, 0, 6), EOverflow);
        EXPECT_EQ(b->GetSumValue(0, 0, 5), C(1));
    }
    EXPECT_THROW(b->GetSumValue(0, 0, 6), EOverflow);
}

TEST_F(ItemTree, SumsAndIntegralsClampTheirRanges)
{
    for (int p = 0; p <= 12; ++p)
        a->SetMatrix(p, 0, p + 1); // 1 .. 13
    EXPECT_EQ(a->GetSumValue(0, -3, 17), C(91));       // periods 0..12
    EXPECT_EQ(a->GetSumValue(0, 5, 4), Currency());
    EXPECT_EQ(a->GetIntegralValue(0, -1, 2), C(6));    // the base period counts
    EXPECT_EQ(a->GetIntegralSValue(-1, 2), C(5));      // never the base period

    project.LookUpScaleValue = 1000; // display in thousands
    EXPECT_EQ(a->GetIntegralValue(0, 1, 2), C(0.005));
    EXPECT_EQ(a->GetIntegralUnitValue(0, 1, 2), C(5)); // unscaled
    project.LookUpStep = 3;
    EXPECT_EQ(a->GetUValue(0, 2), C(5));               // raised to period 1
    EXPECT_EQ(a->GetULValue(0, 2), C(6));              // the base period takes part
    EXPECT_EQ(a->GetLValue(0, 6), C(0.018));           // periods 4..6 in thousands
}

TEST_F(ItemTree, PriceOfAZeroQuantityIsZero)
{
    a->SetMatrix(1, 1, 10); // cost
    EXPECT_EQ(a->GetIntegralPriceValue(0, 1, 1, 12), Currency());
    a->SetMatrix(1, 0, 4); // quantity
    a->SetMatrix(2, 0, 1);
    a->SetMatrix(2, 1, 5);
    a->SetMatrix(0, 1, 1000); // the base period never counts
    EXPECT_EQ(a->GetIntegralPriceValue(0, 1, 0, 12), C(3));
}

TEST_F(ItemTree, MinimumMaximumAndAverageOverTheStep)
{
    const double values[] = {0, 5, -2, 8, 8, 1, 3};
    for (int p = 0; p < 7; ++p)
        a->SetMatrix(p, 0, values[p]);
    EXPECT_EQ(a->GetMinValue(0, 1, 6), C(-2));
    EXPECT_EQ(a->GetMaxValue(0, 1, 6), C(8));
    project.LookUpStep = 2;
    EXPECT_EQ(a->GetMinLValue(0, 1, 6), C(1));  // periods 1, 3, 5
    EXPECT_EQ(a->GetMaxLValue(0, 2, 6), C(8));  // periods 2, 4, 6
    EXPECT_EQ(a->GetAverageLValue(0, 1, 6), C(4.6667)); // (5 + 8 + 1) / 3, rounded
    EXPECT_EQ(a->GetAverageLValue(0, 3, 3), C(8)); // one period: its value
    EXPECT_EQ(a->GetAverageLValue(0, 4, 3), Currency()); // none: 0
    project.LookUpStep = 0; // a step that would never advance
    EXPECT_EQ(a->GetMinLValue(0, 1, 6), C(-2));
}

TEST_F(ItemTree, RelativeChangeFollowsTheOptionBits)
{
    struct Case {
        double Data0, Data;
        quint8 Options;
        bool Answer;
        double Rel;
    } cases[] = {
        {0, 0, 0, true, 0},        {10, 15, 0, true, 50},     {0, 5, 0, false, 0},
        {0, 5, 0x02, true, 100},   {0, -5, 0x04, true, -100}, {0, -5, 0x02, false, 0},
        {-4, 0, 0x08, true, 100},  {-4, 2, 0x10, true, 150},  {-4, -2, 0x20, true, 50},
        {-4, -2, 0x10, false, 0},
    };
    for (const Case &c : cases) {
        project.RelativeValueOptions = c.Options;
        Currency rel = C(99);
        EXPECT_EQ(a->GetRelativeValue(C(c.Data0), C(c.Data), rel), c.Answer) << c.Data0 << " " << c.Data;
        EXPECT_EQ(rel, C(c.Rel)) << c.Data0 << " " << c.Data;
    }
}

TEST(ItemRounding, RoundCurrencyRoundsTheFractionHalfToEven)
{
    struct Case {
        qint64 Raw;
        int Digits;
        qint64 Expected;
    } cases[] = {
        {12345, 2, 12300}, {12350, 2, 12400}, {12250, 2, 12200}, {-12350, 2, -12400},
        // Only the fraction is rounded: half of it is 0 whatever the whole part.
        {25000, 0, 20000}, {35000, 0, 30000}, {-25000, 0, -20000}, {19999, 0, 20000}, {15001, 0, 20000},
        {12345, 4, 12345}, {12345, 3, 12340}, {12355, 3, 12360},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TKvorItem::RoundCurrency(Currency::FromRaw(c.Raw), c.Digits).Raw(), c.Expected)
            << c.Raw << " " << c.Digits;
}

TEST_F(ItemTree, PeriodDataAndPaintModes)
{
    for (int p = 0; p <= 12; ++p) {
        a->SetMatrix(p, 0, 1);
        a->SetMatrix(p, 1, 2);
    }
    // S = E - 1: the plain value of kind 200 (none here), not the integral of kind 100.
    EXPECT_EQ(a->GetPeriodData(200, 4, 5, nullptr), Currency());
    EXPECT_EQ(a->GetPeriodData(1, 2, 5, nullptr), C(6));
    EXPECT_EQ(a->GetPeriodData(200, 2, 5, nullptr), C(3)); // integral of kind 100
    a->SetFlags(kFlagNoSum, true);
    EXPECT_EQ(a->GetPeriodData(1, 2, 5, nullptr), C(2));
    a->SetFlags(kFlagNoSum, false);

    Currency v;
    project.LookUpStartIndex = 4;
    a->GetDataEx(v, 6, 1, nullptr, pmTotal); // periods 4..6
    EXPECT_EQ(v, C(6));
    project.LookUpStartIndex = 1;
    a->GetDataEx(v, 3, 1, nullptr, pmYearSum); // January..March 2012
    EXPECT_EQ(v, C(6));
    a->GetDataEx(v, 3, 1, nullptr, pmNormal);
    EXPECT_EQ(v, C(2));
}

TEST_F(ItemTree, ClearingAllDataZeroFillsOnlyForTheWholeRange)
{
    Link();
    for (int p = 0; p <= 12; ++p)
        parent->SetMatrix(p, 0, 5);
    family->SetModified(false);
    parent->SetModified(false);
    // The whole range: straight into the matrix, although a parent cannot be edited.
    parent->ClearAllData(0, 12);
    EXPECT_EQ(parent->GetSumValue(0, 0, 12), Currency());
    EXPECT_FALSE(parent->GetModified());

    a->SetMatrix(3, 0, 5);
    a->SetMatrix(3, 2, 5);
    a->SetModified(false);
    a->ClearAllData(1, 12);
    EXPECT_EQ(a->GetSumValue(0, 0, 12), Currency());
    EXPECT_EQ(a->GetSumValue(2, 0, 12), Currency());
    EXPECT_TRUE(a->GetModified()); // through SetData
}

TEST_F(ItemTree, CopyDataGoesToTheLeavesAndSkipsDeletedItems)
{
    Link();
    a->SetMatrix(2, 0, 7);
    b->SetMatrix(2, 0, 9);
    b->SetFlags(kFlagDeleted, true);
    parent->CopyData(0, 2, 4);
    EXPECT_EQ(a->GetSumValue(0, 3, 4), C(14));
    EXPECT_EQ(b->GetSumValue(0, 3, 4), Currency());
    a->CopyData(0, 4, 4); // an empty range
    EXPECT_EQ(a->GetSumValue(0, 5, 12), Currency());

    parent->ClearData(0, 3, 3);
    EXPECT_EQ(a->GetSumValue(0, 3, 3), Currency());
    a->CopyAnyColToAnyCol(0, 2, 2, 6);
    EXPECT_EQ(a->GetSumValue(2, 6, 6), C(7));
    Currency sum;
    parent->GetSumItemData(sum, 4, 0); // b is deleted
    EXPECT_EQ(sum, C(7));
}

TEST_F(ItemTree, MoveDataAndFillDataStayWithinTheMatrix)
{
    a->SetMatrix(12, 2, 3);
    a->MoveData(b);
    EXPECT_EQ(b->GetSumValue(2, 0, 12), C(3));

    std::vector<Currency> block(3 * 13);
    a->FillData(block.data(), qint64(block.size() * 8), false);
    EXPECT_EQ(block[2 * 13 + 12], C(3));
    block[0] = C(4);
    a->FillData(block.data(), qint64(block.size() * 8) - 8, true); // wrong size: nothing
    EXPECT_EQ(a->GetSumValue(0, 0, 0), Currency());
    a->FillData(block.data(), qint64(block.size() * 8), true);
    EXPECT_EQ(a->GetSumValue(0, 0, 0), C(4));
}

// ---- information, values by type -----------------------------------------------------

TEST_F(ItemTree, InformationCodes)
{
    Link();
    a->SetMatrix(4, 1, 1234567);
    project.ScaleValue = 1000;
    Currency v;
    EXPECT_EQ(a->GetInfo(&v, 197, 4, 1), 197);
    EXPECT_EQ(v, C(1234.567));
    // No scale yet (a fresh description) or a damaged one: the value unscaled.
    for (double scale : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
        project.ScaleValue = scale;
        EXPECT_EQ(a->GetInfo(&v, 197, 4, 1), 197);
        EXPECT_EQ(v, C(1234567));
    }
    int depth = -1;
    EXPECT_EQ(parent->GetInfo(&depth, 184, 0, 0), 184);
    EXPECT_EQ(depth, 1);
    TTypeEcoData type = dtString;
    a->GetInfo(&type, 199, 1, 0);
    EXPECT_EQ(type, dtCost);
    a->SetFlags(kFlagNoData, true);
    a->GetInfo(&type, 199, 1, 0);
    EXPECT_EQ(type, dtNone);
    bool alive = false;
    a->GetInfo(&alive, 249, 0, 0);
    EXPECT_TRUE(alive);
    quint8 options = 0;
    project.RelativeValueOptions = 0x22;
    EXPECT_EQ(a->GetInfo(&options, 626, 0, 0), 626); // climbs to the variant
    EXPECT_EQ(options, 0x22);
    EXPECT_THROW(a->GetInfo(&v, 200, 0, 0), EDataObjError); // GetSLValue is not implemented here
}

TEST_F(ItemTree, ValuesByTypeRoundAndSwallowErrors)
{
    a->SetValueAsInteger(1, 0, 7);
    EXPECT_EQ(a->GetValueAsCurrency(1, 0), C(7));
    a->SetMatrix(2, 0, 2.5);
    a->SetMatrix(3, 0, 3.5);
    EXPECT_EQ(a->GetValueAsInteger(2, 0), 2);
    EXPECT_EQ(a->GetValueAsInteger(3, 0), 4);
    EXPECT_DOUBLE_EQ(a->GetValueAsDouble(2, 0), 2.5);
    a->SetValueAsDouble(2, 0, 9); // not a double kind: ignored
    EXPECT_EQ(a->GetValueAsCurrency(2, 0), C(2.5));
    Currency v = C(1);
    a->SetValue(&v, 2, 0);
    EXPECT_EQ(a->GetValueAsCurrency(2, 0), C(1));

    TKvorItem plain(family);
    EXPECT_EQ(plain.GetValueAsInteger(1, 0), 0); // GetData fails: 0
}

// ---- modification --------------------------------------------------------------------------

TEST_F(ItemTree, AnEditReachesTheVariantAndTheWatchingFamiliesOnce)
{
    auto *watcher = new TestTreeFamily(&project, 22);
    watcher->Watched.Include(21);
    auto *bystander = new TestTreeFamily(&project, 23);
    Link();

    a->SetData(C(5), 3, 0);

    EXPECT_TRUE(a->GetModified());
    EXPECT_TRUE(parent->GetModified());
    EXPECT_FALSE(b->GetModified());
    EXPECT_TRUE(family->GetModified());
    EXPECT_TRUE(family->GetDirty());
    EXPECT_TRUE(project.Modified);
    EXPECT_TRUE(watcher->GetModified());
    EXPECT_TRUE(watcher->GetDirty());
    EXPECT_FALSE(bystander->GetModified());
    // $B0DA from 21, then from the watcher it set off.
    ASSERT_EQ(project.Received.size(), 2u);
    EXPECT_EQ(project.Received[0].Msg, VmFamilyModified);
    EXPECT_EQ(project.Received[0].WParam, 21u);
    EXPECT_EQ(project.Received[0].LParam, intptr_t(family));
    EXPECT_EQ(project.Received[1].WParam, 22u);

    // Later edits find the family modified already: no further message.
    b->SetData(C(1), 3, 0);
    EXPECT_EQ(project.Received.size(), 2u);

    // Evaluation clears the item's mark only.
    int calls = 0;
    a->SetOnEvaluate([&](TKvorItem *, int from, int to) { calls += to - from; });
    a->Evaluate(1, 4);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(a->GetModified());
    EXPECT_TRUE(family->GetModified());
}

TEST(ItemModification, NumbersAbove255AreNeverWatched)
{
    RegisterItemFixtureClasses();
    FakeProject project;
    auto *big = new TestTreeFamily(&project, 300);
    auto *watcher = new TestTreeFamily(&project, 44);
    watcher->Watched.Include(quint8(300 & 0xFF)); // 44: the low byte of 300
    auto *item = new TestMatrixItem(big, 1, 1);
    item->SetData(C(1), 1, 0);
    EXPECT_TRUE(big->GetModified());
    EXPECT_FALSE(watcher->GetModified());
}

TEST(ItemModification, AnItemWithoutOwnerCannotBeMarked)
{
    TKvorItem item(nullptr);
    EXPECT_THROW(item.SetModified(true), EAssertionFailed);
}

// ---- errors, reflectors, expand marks ----------------------------------------------------

TEST_F(ItemTree, ErrorsCarryTheItemKeyAndLeaveWithTheItem)
{
    a->AddError(kItemProblem, 3, {2});
    b->AddError(kItemProblem, 4, {3});
    a->AddWarning(kItemProblem, 5, {2});
    ASSERT_EQ(family->ErrorList()->Count(), 2);
    EXPECT_EQ(family->ErrorList()->Items(0).FIdentNo, 2);
    EXPECT_EQ(family->ErrorList()->Items(0).FDate, 3);
    delete a;
    EXPECT_EQ(family->ErrorList()->Count(), 1);
    EXPECT_EQ(family->ErrorList()->Items(0).FIdentNo, 3);
    EXPECT_EQ(family->WarningList()->Count(), 0);
}

TEST_F(ItemTree, ReflectorsChainNewestFirstAndDieWithTheItem)
{
    RecordingWindow grid(7), chart(1001, true);
    int freed = 0;
    auto *r1 = new RecordingReflector(a, &grid, &freed);
    auto *r2 = new RecordingReflector(a, &chart, &freed);
    a->AttachReflector(r1); // already there
    EXPECT_EQ(a->GetRootReflector(), r2);
    EXPECT_EQ(r2->Next(), r1);
    EXPECT_EQ(a->FindReflectorByForm(&grid), r1);
    EXPECT_TRUE(a->GetUsedInGraphics());

    a->SendMessage(7, 0xB0E0, 0, 0);
    a->SendMessage(9, 0xB0E0, 0, 0);
    EXPECT_EQ(grid.Messages, std::vector<quint16>{0xB0E0});
    EXPECT_TRUE(chart.Messages.empty());

    delete r2; // leaves the chain by itself
    EXPECT_EQ(a->GetRootReflector(), r1);
    EXPECT_FALSE(a->GetUsedInGraphics());
    delete a;
    EXPECT_EQ(freed, 2);
}

TEST_F(ItemTree, ExpandMarksLiveOnlyWhileOneIsSet)
{
    a->SetExpandedIn(23, true);
    a->SetExpandedIn(23, true);
    a->SetExpandedIn(327, true);
    EXPECT_TRUE(a->GetExpandedIn(327));
    a->SetExpandedIn(23, false);
    a->SetExpandedIn(327, false);
    EXPECT_FALSE(a->GetExpandedIn(23));
    a->SetExpandedIn(5, false);
    EXPECT_FALSE(a->GetExpandedIn(5));
}

// ---- creation record, cloning ------------------------------------------------------------

TEST_F(ItemTree, CreationRecordOfSixteenBytes)
{
    TDataItemCreateStruct record;
    record.GroupNo = 4;
    record.IdentNo = 300;
    record.Flags = 0x21;
    a->CreateParam(&record);
    EXPECT_EQ(a->GetGroupNo(), 4);
    EXPECT_EQ(a->GetIdentNo(), 300);
    EXPECT_EQ(a->GetFlags(), 0x21u);
    TDataItemCreateStruct back;
    b->SetKey(9, 9, 0, 0, 0);
    b->AskParam(&back);
    EXPECT_EQ(back.GroupNo, 9);

    TEcoItemCreateStruct other; // another kind of record
    EXPECT_THROW(a->CreateParam(static_cast<TKvorCreateStruct *>(&other)), EAssertionFailed);
    EXPECT_THROW(a->CreateParam(nullptr), EAssertionFailed);
}

TEST_F(ItemTree, CloningAcrossClassesIsRefused)
{
    TKvorItem plain(family);
    EXPECT_THROW(a->CloneTo(&plain), EInvalidCast);
    EXPECT_THROW(a->CloneTo(family), EInvalidCast);
}

// ---- the head in the object stream ------------------------------------------------------------

namespace {

QByteArray SaveHead(TKvorItem &item)
{
    TMemoryStream s;
    item.SaveHeadToStream(s);
    return s.Bytes();
}

void LoadHead(TKvorItem &item, const QByteArray &bytes, qint32 version)
{
    TStreamFormatVersionGuard guard(version);
    TMemoryStream s(bytes);
    item.LoadHeadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
}

} // namespace

TEST_F(ItemTree, HeadBytesOfItemsWithAndWithoutMatrix)
{
    project.Range = 2;
    auto *small = new TestMatrixItem(new TestTreeFamily(&project, 30), 3, 4);
    small->SetKey(3, 4, 1, 1, 6);
    small->SetFlags(0x80, true);
    small->SetMatrix(0, 0, 1);
    small->SetMatrix(2, 2, -1);
    TBytes expected;
    expected.ItemHead(3, 4, 1, 1, 6, 0x80).Int(3);
    const qint64 raw[3][3] = {{10000, 0, 0}, {0, 0, 0}, {0, 0, -10000}};
    for (const auto &row : raw)
        for (qint64 v : row)
            expected.Raw64(v);
    EXPECT_EQ(SaveHead(*small), expected.Bytes());

    // A class without a matrix writes rows 1 to 7 only.
    TKvorItem plain(family);
    EXPECT_EQ(SaveHead(plain), TBytes().ItemHead(0, 0, 0, 0, 0, 0).Bytes());

    // Range 0 and a variant under creation write no matrix either.
    project.IsCreateNewProject = true;
    EXPECT_EQ(SaveHead(*small), TBytes().ItemHead(3, 4, 1, 1, 6, 0x80).Bytes());
}

TEST_F(ItemTree, HeadThresholdsOfTheFieldCount)
{
    project.Range = 1;
    auto *item = new TestMatrixItem(new TestTreeFamily(&project, 30));
    // Version 26: no field count, the class's three rows of two values.
    TBytes v26;
    v26.ItemHead(1, 2, 0, 0, 3, 0x4);
    for (int i = 0; i < 6; ++i)
        v26.Raw64(i * 10000);
    LoadHead(*item, v26.Bytes(), 26);
    EXPECT_EQ(item->GetIdentNo(), 2);
    EXPECT_EQ(item->GetFlags(), 0x4u);
    EXPECT_EQ(item->GetSumValue(2, 0, 1), C(9));

    // Version 27: a count of two rows, read into the first two.
    TBytes v27;
    v27.ItemHead(1, 2, 0, 0, 3, 0).Int(2);
    for (int i = 0; i < 4; ++i)
        v27.Raw64(10000);
    LoadHead(*item, v27.Bytes(), 27);
    EXPECT_EQ(item->GetSumValue(1, 0, 1), C(2));
    EXPECT_EQ(item->GetSumValue(2, 0, 1), C(9)); // untouched

    // A count larger than the matrix is a read error, never a write past it.
    for (qint32 count : {4, -1, 1 << 28}) {
        TBytes bad;
        bad.ItemHead(1, 2, 0, 0, 3, 0).Int(count);
        for (int i = 0; i < 8; ++i)
            bad.Raw64(1);
        TStreamFormatVersionGuard guard(36);
        TMemoryStream s(bad.Bytes());
        EXPECT_THROW(item->LoadHeadFromStream(s), EReadError) << count;
    }
    // A truncated matrix is a read error too.
    TBytes cut;
    cut.ItemHead(1, 2, 0, 0, 3, 0).Int(3).Raw64(1);
    TStreamFormatVersionGuard guard(36);
    TMemoryStream s(cut.Bytes());
    EXPECT_THROW(item->LoadHeadFromStream(s), EReadError);
}

namespace {

// A row whose class takes three or four fields, as a cost row that gained a
// field does: it resizes to a stored count it can take.
class TestGrowingItem : public TestMatrixItem
{
    KVOR_OBJECT_CLASS(TestGrowingItem)

public:
    using TestMatrixItem::TestMatrixItem;
    void SetFieldsCount(int Value) override
    {
        if (Value == 3 || Value == 4)
            ResizeMatrix(Value);
    }
};

KVOR_DEFINE_OBJECT_CLASS(TestGrowingItem, TestMatrixItem)

} // namespace

TEST_F(ItemTree, ADerivedClassResizesItsMatrixAndKeepsTheCommonFields)
{
    RegisterKvorClass(&TestGrowingItem::ClassInfo);
    auto *grown = new TestGrowingItem(family, 1, 7);
    for (int f = 0; f < 3; ++f)
        grown->SetMatrix(12, f, f + 1);
    grown->SetFieldsCount(4);
    ASSERT_EQ(grown->MatrixFields(), 4);
    EXPECT_EQ(grown->MatrixColumns(), 13);
    EXPECT_EQ(grown->GetFieldsCount(), 4);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(grown->GetSumValue(f, 0, 12), C(f + 1)) << f;
    EXPECT_EQ(grown->GetSumValue(3, 0, 12), C(0));
    grown->SetMatrix(12, 3, 4);

    // Saved and reopened: the new row is created with three fields, takes the
    // stored four and keeps every value.
    TMemoryStream stream;
    family->SaveToStream(stream);
    FakeProject other;
    other.Range = 12;
    auto *copy = new TestTreeFamily(&other);
    stream.SetPosition(0);
    {
        TStreamFormatVersionGuard version(36);
        copy->LoadFromStream(stream);
    }
    auto *back = dynamic_cast<TestGrowingItem *>(copy->FindItem(1, 7));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->MatrixFields(), 4);
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(back->GetSumValue(f, 0, 12), C(f + 1)) << f;

    // Shrinking keeps the rows both sizes share.
    back->SetFieldsCount(3);
    EXPECT_EQ(back->MatrixFields(), 3);
    EXPECT_EQ(back->GetSumValue(2, 0, 12), C(3));

    // A count the class cannot take is still a read error.
    TBytes five;
    five.ItemHead(1, 7, 0, 0, 3, 0).Int(5);
    for (int i = 0; i < 5 * 13; ++i)
        five.Raw64(1);
    TStreamFormatVersionGuard guard(36);
    TMemoryStream s(five.Bytes());
    TestGrowingItem fresh(family);
    EXPECT_THROW(fresh.LoadHeadFromStream(s), EReadError);
}

TEST_F(ItemTree, HeadRoundTripAndAStreamThatClaimsToOwnSubItems)
{
    a->SetKey(1, 2, 1, 1, 9);
    a->SetMatrix(12, 1, 42);
    const QByteArray bytes = SaveHead(*a);
    LoadHead(*b, bytes, 0);
    EXPECT_EQ(b->GetOrder(), 9);
    EXPECT_EQ(b->GetSumValue(1, 0, 12), C(42));

    // ShouldDelete true in an item head would let the child list free the family's items.
    TBytes owning;
    owning.Int(0).Bool(false).Bool(true).Int(1).Int(5).Int(0).Int(0).Int(0).Int(0);
    TKvorItem plain(family);
    LoadHead(plain, owning.Bytes(), 36);
    EXPECT_FALSE(plain.ShouldDelete());
}
