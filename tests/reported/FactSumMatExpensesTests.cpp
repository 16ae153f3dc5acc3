// The reported material total: what it sums of its material rows, its
// stock at the end of a look-up step and the material record it exchanges.
#include "common/EcoFixtures.h"
#include "core/RowValues.h"
#include "economics/FactMaterialItems.h"
#include "reported/FactSumMatExpensesItems.h"

#include <gtest/gtest.h>

namespace {

// Checks how a material total gets its numbers: by summing the rows below it, by moving a stock
// over a look-up step, and from a record. Materials builds the variant and the total; rows are
// added and filled before Link, and Evaluate then sums them. Numbers are mostly stored by period
// and kind with SetData and read back with KindOf. This flag bit, set on the total, makes it sum
// quantities as well as money.
constexpr quint32 kSumsQuantities = 0x4000000;

// A fact variant whose costs family holds a material total (2, 1) with, when
// asked, two material rows below it.
struct Materials {
    explicit Materials(bool ComputedStocks = false)
    {
        RegisterEcoFixtureClasses();
        // With this option on, the total gives the stock stored for the end of a step instead of
        // moving the opening one.
        if (ComputedStocks)
            v.Project->IncludeAddOption(TSysCharSet{'m'}, true);
        total = v.Row<TFactSumMatExpensesItem>(1, 2, 1, {efSUBSUBTOTAL, efHASNATDATA});
    }
    // The row gets group 2 and hangs under the total, whose numbers (2, 1) the record repeats; the
    // record and SetParent must name the same parent.
    TFactMaterialExpensesItem *Row(qint16 Ident)
    {
        auto *row = new TFactMaterialExpensesItem(v.Family(1));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = Ident;
        record.ItemFlags = {efHASNATDATA};
        record.ItemInTotal = meINTOTAL;
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = 1;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(total);
        row->Init(nullptr);
        return row;
    }
    EcoVariant v{Fact};
    TFactSumMatExpensesItem *total = nullptr;
};

} // namespace

TEST(FactSumMatExpenses, TotalSumsValuesAndQuantitiesOnlyWhenItSumsThem)
{
    for (bool quantities : {false, true}) {
        SCOPED_TRACE(quantities);
        Materials m;
        // The stock quantities are a tenth of the stock values, 10 and 2. The numbers are chosen
        // so that the total's three prices all come out as 10: purchases 100 / 10, sales 30 / 3,
        // stock 120 / 12.
        for (auto [ident, used, bought, boughtQ, sold, soldQ, stock] :
             {std::tuple{301, 30, 40, 4, 12, 2, 100}, std::tuple{302, 70, 60, 6, 18, 1, 20}}) {
            TFactMaterialExpensesItem *row = m.Row(qint16(ident));
            row->SetData(Cur(used), 2, 26);
            row->SetData(Cur(bought), 2, 4);
            row->SetData(Cur(boughtQ), 2, 5);
            row->SetData(Cur(sold), 2, 10);
            row->SetData(Cur(soldQ), 2, 11);
            row->SetData(Cur(stock), 0, 37);
            row->SetData(Cur(stock / 10), 0, 38);
        }
        m.total->SetFlags(kSumsQuantities, quantities);
        m.v.Link();
        // Starts at period 0, where the opening stocks are summed.
        m.total->Evaluate(0, m.v.Project->GetRange());
        EXPECT_EQ(KindOf(m.total, 2, 0), Cur(100));
        EXPECT_EQ(KindOf(m.total, 2, 4), Cur(100));
        EXPECT_EQ(KindOf(m.total, 2, 10), Cur(30));
        EXPECT_EQ(KindOf(m.total, 0, 37), Cur(120));
        // Without the flag the quantities stay 0, and so do the prices, which have nothing to be
        // divided by.
        EXPECT_EQ(KindOf(m.total, 2, 5), Cur(quantities ? 10 : 0));
        EXPECT_EQ(KindOf(m.total, 2, 6), Cur(quantities ? 10 : 0));
        EXPECT_EQ(KindOf(m.total, 2, 11), Cur(quantities ? 3 : 0));
        EXPECT_EQ(KindOf(m.total, 2, 12), Cur(quantities ? 10 : 0));
        EXPECT_EQ(KindOf(m.total, 0, 38), Cur(quantities ? 12 : 0));
        EXPECT_EQ(KindOf(m.total, 0, 39), Cur(quantities ? 10 : 0));
    }
}

TEST(FactSumMatExpenses, StockAtTheEndOfAStepIsTheOpeningMovedAlsoWhenNothingMoved)
{
    Materials m;
    m.v.Link();
    // A step is now three months: the one ending at month 6 covers months 4 to 6 and opens with
    // the stock of month 3.
    m.v.Project->SetLookUpTimeType(ttQUARTER);
    ASSERT_EQ(m.total->GetLookUpStep(), 3);
    m.total->SetData(Cur(40), 3, 38);
    m.total->SetData(Cur(400), 3, 37);
    EXPECT_EQ(KindOf(m.total, 6, 287), Cur(40)) << "nothing moved: the stock of month 3 is still there";
    EXPECT_EQ(KindOf(m.total, 6, 297), Cur(400));
    m.total->SetData(Cur(10), 5, 5);    // purchases
    m.total->SetNValue(4, Cur(7));      // consumption
    m.total->SetData(Cur(2), 6, 11);    // sales
    m.total->SetData(Cur(999), 6, 38);  // typed, not taken while the option is off
    // 40 + 10 - 7 - 2 = 41: the movements count in whichever month of the step they fall.
    EXPECT_EQ(KindOf(m.total, 6, 287), Cur(41));

    Materials computed(true);
    computed.v.Link();
    computed.total->SetData(Cur(999), 6, 38);
    // The stored 999 comes back as it is, with no opening stock or movement behind it.
    EXPECT_EQ(KindOf(computed.total, 6, 287), Cur(999));
}

TEST(FactSumMatExpenses, MaterialRecordCarriesTheFieldsOfThePeriod)
{
    Materials m;
    m.v.Link();
    TMatResourceDataStruct in;
    KvorInitMatResourceDataStruct(&in);
    in.Date = m.total->GetDate(2);
    in.S = Cur(1); in.N = Cur(2); in.C = Cur(3);
    in.BuySum = Cur(4); in.BuyNat = Cur(5); in.BuyPrice = Cur(6);
    in.RestSum = Cur(7); in.RestNat = Cur(8);
    in.SaleCost = Cur(10); in.SaleNat = Cur(12);
    in.PayExcise = Cur(13); in.CustomsTax = Cur(14); in.RestExcise = Cur(18);
    m.total->AssignData(&in);
    TMatResourceDataStruct out;
    KvorInitMatResourceDataStruct(&out);
    out.Date = in.Date;
    // Preset so that the 0 expected below must have been written by AskData; the total does not
    // give back the excise and customs amounts assigned to it.
    out.PayExcise = Cur(77);
    m.total->AskData(&out);
    for (auto [got, want] : {std::pair{out.S, 1}, {out.N, 2}, {out.C, 3}, {out.BuySum, 4}, {out.BuyNat, 5},
                             {out.BuyPrice, 6}, {out.RestSum, 7}, {out.RestNat, 8}, {out.SaleCost, 10},
                             {out.SaleNat, 12}, {out.PayExcise, 0}, {out.CustomsTax, 0}, {out.RestExcise, 0}})
        EXPECT_EQ(got, Cur(want));

    // The opening period carries the stocks only.
    in.Date = m.total->GetDate(0);
    m.total->AssignData(&in);
    out.Date = in.Date;
    // The record still holds S 1 and BuySum 4 from period 2, so the zeros below show that AskData
    // overwrites them.
    m.total->AskData(&out);
    EXPECT_EQ(out.RestNat, Cur(8));
    EXPECT_EQ(out.S, Cur(0));
    EXPECT_EQ(out.BuySum, Cur(0));
}
