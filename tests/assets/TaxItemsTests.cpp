// Tax rows: the amount, base and rate kept consistent by the edited value,
// the budget shares and their check, the period record, the default shares
// and the land tax rows of a plot.

#include "TaxFixtures.h"

#include "assets/PayFamily.h"
#include "assets/PayItems.h"
#include "core/ErrorLists.h"
#include "core/StreamFormat.h"

#include <gtest/gtest.h>

using namespace tax;

// Setting the rate or the base refigures the amount, while setting the amount refigures the rate
// over the base already there. What the rate means depends on the flags of the row: with
// efHASNATDATA it is money per unit, without it a percentage.
TEST(TaxRows, TheEditedValueDerivesTheOtherInTheRowsFormOfTheRate)
{
    TaxVariant v;
    auto *adValorem = v.Tax(0, 300, {efTAX});
    adValorem->SetCValue(1, Cur(20000));    // 20 %
    adValorem->SetNValue(1, Cur(1000));
    // The rate is held in thousandths of a percent, so the amount is 1000 x 20000 / 100000 = 200.
    EXPECT_EQ(ValueOf(adValorem, 1), 200);
    adValorem->SetSValue(1, Cur(300));
    EXPECT_EQ(ValueOf(adValorem, 1, 2), 30000);
    EXPECT_EQ(ValueOf(adValorem, 1, kKindRateFraction), 0.3);

    auto *perUnit = v.Tax(0, 301, {efTAX, efHASNATDATA});
    perUnit->SetCValue(1, Cur(12.5));
    perUnit->SetNValue(1, Cur(5));
    EXPECT_EQ(ValueOf(perUnit, 1), 62.5);

    // The VAT total (x, 1) only stores what it is given.
    auto *vat = v.Tax(0, 1, {efTAX});
    vat->SetCValue(1, Cur(20000));
    vat->SetNValue(1, Cur(1000));
    EXPECT_EQ(ValueOf(vat, 1), 0);
}

// The shares are raw currency units with four decimals, so 10000 is one percent and 1000000 the
// whole. The first case adds up to 99.99 % and passes, so a gap of exactly a hundredth is allowed;
// 99.98 % is too little and 100.0101 % too much.
TEST(TaxRows, SharesOffHundredPercentByMoreThanAHundredthAreAProblemOfThePeriod)
{
    struct Case {
        qint64 Federal, Regional, Local;
        const char16_t *Word;   // null: no problem
    } cases[] = {
        {500000, 300000, 199900, nullptr},
        {500000, 300000, 199800, u"меньше"},
        {500000, 300000, 200101, u"превышает"},
        {1000000, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        TaxVariant v;
        auto *row = v.Tax(0, 300, {efTAX});
        // Only period 2 gets the split. The other periods keep the shares the row was made with,
        // so a single problem naming period 2 is expected.
        row->SetData(Currency::FromRaw(c.Federal), 2, kKindFederal);
        row->SetData(Currency::FromRaw(c.Regional), 2, kKindRegional);
        row->SetData(Currency::FromRaw(c.Local), 2, kKindLocal);
        const auto problems = EcoProblems(v.Family(23)->ErrorList(), 15201);
        if (!c.Word) {
            EXPECT_TRUE(problems.empty()) << c.Local;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.Local;
        EXPECT_EQ(problems[0].Period, 2);
        EXPECT_EQ(problems[0].Ident, 300);
        EXPECT_TRUE(problems[0].Text.startsWith(u"В "_s)) << problems[0].Text.toStdString();
        EXPECT_TRUE(problems[0].Text.contains(u"распределение процентов в Федеральный, Региональный и Местный бюджеты по показателю \"Статья 300\" "_s +
                                              QString::fromUtf16(c.Word) + u" 100% (см. \"Распределение налогов по бюджетам\")."_s))
            << problems[0].Text.toStdString();
    }
}

// AssignData finds the period by the date of the record and writes into it; AskData reads the same
// period back. The three shares are taken together: with none given the stored ones stay, once one
// is given all three are replaced.
TEST(TaxRows, APeriodRecordWritesRateBaseSumAndPaidAndTheSharesOnlyWhenGiven)
{
    TaxVariant v;
    auto *row = v.Tax(0, 300, {efTAX});
    EXPECT_EQ(ValueOf(row, 3, kKindLocal), 100);   // a user's tax goes to the local budget

    TTaxItemDataStruct in;
    in.ItemDate = v.Project->GetDate(3);
    in.ItemRate = Cur(18000);
    in.ItemBase = Cur(500);
    in.ItemSum = Cur(90);
    in.ItemPaid = Cur(40);
    row->AssignData(&in);
    EXPECT_EQ(ValueOf(row, 3), 90);
    EXPECT_EQ(ValueOf(row, 3, 1), 500);
    EXPECT_EQ(ValueOf(row, 3, kKindStoredRate), 18000);
    EXPECT_EQ(ValueOf(row, 3, kKindPaid), 40);
    EXPECT_EQ(ValueOf(row, 3, kKindLocal), 100);

    in.ItemFederal = Cur(100);
    row->AssignData(&in);
    TTaxItemDataStruct out;
    out.ItemDate = in.ItemDate;
    row->AskData(&out);
    EXPECT_EQ(out.ItemFederal, Cur(100));
    EXPECT_EQ(out.ItemLocal, Currency());
    EXPECT_EQ(out.ItemSum, Cur(90));

    // Outside 1..Range a record is dropped on the way in and refused on the way out.
    TTaxItemDataStruct outside;
    outside.ItemDate = v.Project->GetDate(0);
    // A nonzero amount, so that a write that slipped through into period 0 would show in the check
    // below.
    outside.ItemSum = Cur(1);
    row->AssignData(&outside);
    EXPECT_EQ(ValueOf(row, 0), 0);
    EXPECT_THROW(row->AskData(&outside), EAssertionFailed);
}

// The split depends on the key and, for (6, 9), on the activity and the ECXN flag too, which give
// it three different splits here. In each case the raw shares add up to 1000000, as with 923077 +
// 76923.
TEST(TaxRows, NewRowsStartWithTheSharesOfTheirKeyAndActivity)
{
    struct Case {
        qint16 Group, Ident;
        TCalcType Kind;
        bool ECXN;
        qint64 Federal, Regional, Local;
    } cases[] = {
        {6, 9, etPRODUCTION, false, 923077, 0, 76923},
        {6, 9, etAGRO, true, 1000000, 0, 0},
        {6, 9, etAGRO, false, 940000, 0, 60000},
        {64, 1, etTRADE, false, 100000, 900000, 0},
        {64, 2, etTRADE, false, 0, 300000, 700000},
        {0, 15, etTRADE, false, 0, 700000, 300000},
        {48, 9, etPRODUCTION, false, 0, 1000000, 0},
        {6, 104, etPRODUCTION, false, 0, 0, 1000000},
    };
    for (const Case &c : cases) {
        qint64 shares[3] = {};
        ASSERT_TRUE(DefaultTaxShares(c.Group, c.Ident, c.Kind, c.ECXN, shares)) << c.Ident;
        EXPECT_EQ(shares[0], c.Federal) << c.Group << "," << c.Ident;
        EXPECT_EQ(shares[1], c.Regional) << c.Group << "," << c.Ident;
        EXPECT_EQ(shares[2], c.Local) << c.Group << "," << c.Ident;
    }
    qint64 shares[3] = {};
    EXPECT_FALSE(DefaultTaxShares(48, 7, etPRODUCTION, false, shares));
}

TEST(TaxRows, RateOnlyRowsAndCopyingFollowWhatMayBeEdited)
{
    TaxVariant v;
    auto *insurance = v.Tax(6, 9, {efTAX});
    EXPECT_TRUE(insurance->GetCanEdit(1, 2));
    EXPECT_FALSE(insurance->GetCanEdit(1, 1));
    EXPECT_TRUE(insurance->GetCanEdit(1, kKindLocal));

    auto *row = v.Tax(0, 300, {efTAX});
    row->SetNValue(1, Cur(100));
    for (int i = 2; i <= v.Range(); ++i)
        row->SetNValue(i, Cur(100));
    row->SetCValue(2, Cur(10000));
    // Copies the rate of period 2 forward up to period 5 and not beyond. The amounts follow:
    // period 5 has base 100 and now 10 %, which makes 10.
    row->CopyData(2, 2, 5);
    EXPECT_EQ(ValueOf(row, 5, 2), 10000);
    EXPECT_EQ(ValueOf(row, 5), 10);
    EXPECT_EQ(ValueOf(row, 6, 2), 0);
    // The range cleared is 3 to 4, so the neighbours 2 and 5 on either side must keep their rate.
    row->ClearData(2, 3, 4);
    EXPECT_EQ(ValueOf(row, 2, 2), 10000);
    EXPECT_EQ(ValueOf(row, 3, 2), 0);
    EXPECT_EQ(ValueOf(row, 5, 2), 10000);
}

TEST(LandTaxRows, APlotsBaseTypedInAYearsFirstPeriodHoldsForTheRestOfThePlan)
{
    // Periods are dated by the day after their end: 1 is April 2012, 4 is January 2013, 5 is April
    // 2013 and 8 is January 2014.
    TaxVariant v({.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2014, 1, 1)});
    auto *total = v.Tax<TLandTaxItem>(48, 12, {efTAX});
    auto *plot = v.Tax<TOneLandTaxItem>(8192, 101, {efTAX, efLAND}, total);
    // Period 5 is the first quarter of 2013: the period before it is dated January.
    EXPECT_FALSE(plot->GetCanEdit(3, 1));
    EXPECT_TRUE(plot->GetCanEdit(5, 1));
    EXPECT_FALSE(plot->GetCanEdit(5, 0));

    plot->SetData(Cur(1200), 5, 1);
    for (int i = 5; i <= v.Range(); ++i)
        EXPECT_EQ(ValueOf(plot, i, 1), 1200) << i;
    EXPECT_EQ(ValueOf(plot, 4, 1), 0);
    // Period 6 does not open a year, so an edit there touches that period alone and 7 keeps its
    // 1200.
    plot->SetData(Cur(0), 6, 1);
    EXPECT_EQ(ValueOf(plot, 6, 1), 0);
    EXPECT_EQ(ValueOf(plot, 7, 1), 1200);

    // A rate given to the total goes to the plots that have none.
    total->SetCValue(2, Cur(1500));
    EXPECT_EQ(ValueOf(plot, 2, 2), 1500);
}

TEST(LandTaxRows, AMonthlyTotalShowsItsBaseOnlyInTheMonthsThatCloseAQuarter)
{
    TaxVariant v;   // the months of 2012: period 2 is dated 1 March, period 3 1 April
    auto *total = v.Tax<TLandTaxItem>(48, 12, {efTAX});
    for (int i = 1; i <= v.Range(); ++i)
        total->SetNValue(i, Cur(10));
    EXPECT_EQ(ValueOf(total, 2, 1), 0);
    EXPECT_EQ(ValueOf(total, 3, 1), 10);
    // The base typed for February is still stored; only reading it as kind 1 hides it outside the
    // closing months.
    EXPECT_EQ(ValueOf(total, 2, kKindStoredRate), 10);
}

TEST(ExpenseTaxRows, EvaluationPassesTheAmountToThePaidRowWithoutPaymentTerms)
{
    TaxVariant v;
    // A row read from a file that kept no terms for it.
    TExpensesTaxItem *row = nullptr;
    {
        // The guard makes the constructor act as during a read, so no payment row is made; its
        // block ends before the edits, which run outside a read.
        TStreamFormatVersionGuard reading(kCurrentStreamFormatVersion);
        row = v.Row<TExpensesTaxItem>(21, 4, 301, {efTAX});
    }
    ASSERT_EQ(row->PaymentItem(), nullptr);
    EXPECT_EQ(ValueOf(row, 1, kKindLocal), 100);
    row->SetCValue(1, Cur(10000));
    row->SetNValue(1, Cur(700));
    EXPECT_EQ(ValueOf(row, 1), 70);
    row->Evaluate(0, v.Range());
    // With no payment row to spread the amount, 700 x 10 % = 70 becomes the paid value in the same
    // period, and the evaluation leaves the row unmarked as modified.
    EXPECT_EQ(ValueOf(row, 1, kKindPaid), 70);
    EXPECT_FALSE(row->GetModified());
}

TEST(ExpenseTaxRows, APeriodRecordRoundTripsAndKeepsTheSharesUnlessGiven)
{
    TaxVariant v;
    auto *row = v.Row<TExpensesTaxItem>(21, 4, 302, {efTAX});
    ASSERT_EQ(ValueOf(row, 2, kKindLocal), 100);

    TTaxItemDataStruct in;
    in.ItemDate = v.Project->GetDate(2);
    in.ItemRate = Cur(10000);
    in.ItemBase = Cur(700);
    in.ItemSum = Cur(70);
    in.ItemPaid = Cur(30);
    row->AssignData(&in);
    EXPECT_EQ(ValueOf(row, 2, kKindLocal), 100);
    // Two shares given, 40 and 60, replace all three, so the default local share of 100 must be
    // gone when the record is read back.
    in.ItemFederal = Cur(40);
    in.ItemRegional = Cur(60);
    row->AssignData(&in);

    TTaxItemDataStruct out;
    out.ItemDate = in.ItemDate;
    row->AskData(&out);
    EXPECT_EQ(out.ItemRate, Cur(10000));
    EXPECT_EQ(out.ItemBase, Cur(700));
    EXPECT_EQ(out.ItemSum, Cur(70));
    EXPECT_EQ(out.ItemPaid, Cur(30));
    EXPECT_EQ(out.ItemFederal, Cur(40));
    EXPECT_EQ(out.ItemRegional, Cur(60));
    EXPECT_EQ(out.ItemLocal, Currency());

    TTaxItemDataStruct outside;
    outside.ItemDate = v.Project->GetDate(0);
    EXPECT_THROW(row->AskData(&outside), EAssertionFailed);
}

TEST(TaxRows, ARowOfAPlanWithPaymentTermsGetsItsPaymentRowWhichFollowsItsDeletion)
{
    {
        // Every plan has the payment section: without it a new row is refused by name.
        TaxVariant bare;
        delete dynamic_cast<TFamily *>(bare.Project->GetFamilies(kPaymentFamilyNo));
        bare.Project->SortFamilies();
        EXPECT_THROW(bare.Tax(0, 300, {efTAX}), EDataObjError);
    }
    TaxVariant v;
    auto *row = v.Tax(0, 301, {efTAX});
    TPaymentItem *payment = PaymentRowOf(row);
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(row->PaymentItem(), payment);
    EXPECT_EQ(v.Tax(0, 1, {efTAX, efNDS})->PaymentItem(), nullptr);   // the VAT rows pay through their total
    // Only the mark is passed on to the payment row, which is not destroyed, so the same pointer
    // can be checked again after the row is restored.
    row->SetDeleted(true);
    EXPECT_TRUE(payment->FlagSet(kFlagDeleted));
    row->SetDeleted(false);
    EXPECT_FALSE(payment->FlagSet(kFlagDeleted));
}

// The head of tax row (48, 9) as files of versions 10 and 11 wrote it: up to
// 10 the amount, base and rate alone, from 11 all seven value rows (the
// shares 25/25/50 %) and the row's code.
static TBytes OldTaxHead(qint32 Version, int Range)
{
    // One value for each value row: the amount 45 is 1500 x 3 %, the rate being in thousandths of
    // a percent, and the shares are raw, 10000 to a percent.
    const qint64 values[tfCount] = {Cur(45).Raw(), Cur(1500).Raw(), Cur(3000).Raw(), Cur(45).Raw(), 250000, 250000,
                                    500000};
    TBytes b;
    b.ItemHead(48, 9, 0, 0, 1, 0);
    // Period 0 is written too, so each value row holds Range + 1 numbers, and only period 1 is
    // filled.
    for (int f = 0; f < (Version <= 10 ? 3 : int(tfCount)); ++f)
        for (int p = 0; p <= Range; ++p)
            b.Raw64(p == 1 ? values[f] : 0);
    b.Str(u"Налог на имущество"_s).Int(0);
    b.Int(0).Int(0).Int(0);   // no import
    if (Version >= 11)
        b.Str(u"T9"_s);
    return b;
}

TEST(TaxRows, HeadsOfVersions10And11KeepTheirValuesAndOnly10TakesTheDefaultShares)
{
    for (qint32 version : {10, 11}) {
        SCOPED_TRACE(version);
        TaxVariant v;
        TBytes b = OldTaxHead(version, v.Range());
        // The 77 shows that the head was read to its exact end: a reader taking a field too many
        // or too few would not find it next.
        b.Int(77);   // what follows the head stays unread
        auto *row = new TTaxesItem(v.Family(23));
        TMemoryStream stream(b.Bytes());
        {
            TStreamFormatVersionGuard reading(version);
            row->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(TStreamable::ReadInteger(stream), 77);
        EXPECT_EQ(ValueOf(row, 1, 0), 45);
        EXPECT_EQ(ValueOf(row, 1, 1), 1500);
        EXPECT_EQ(ValueOf(row, 1, 2), 3000);
        EXPECT_EQ(row->GetCharCode(), version >= 11 ? u"T9"_s : QString());
        qint64 expected[3] = {250000, 250000, 500000};
        // Version 10 has no shares in its bytes, so the expected ones are the defaults for this
        // key and the plan's activity; version 11 keeps the 25/25/50 of the file.
        if (version <= 10) {
            ASSERT_TRUE(DefaultTaxShares(48, 9, v.Project->GetEntType(), false, expected));
        }
        for (int k = 0; k < 3; ++k) {
            Currency share;
            row->GetData(share, 1, kKindFederal + k);
            EXPECT_EQ(share.Raw(), expected[k]) << k;
        }
    }
    // Cut inside the code of the row: a read error.
    TaxVariant v;
    const QByteArray bytes = OldTaxHead(11, v.Range()).Bytes();
    auto *row = new TTaxesItem(v.Family(23));
    TMemoryStream cut(bytes.left(bytes.size() - 2));
    // The code is read only from version 11 on, so the guard has to name it for the cut to be
    // reached.
    TStreamFormatVersionGuard reading(11);
    EXPECT_THROW(row->LoadHeadFromStream(cut), Exception);
}
