// Loan agreements: terms from the creation record, the schedule of interest
// by period, the rounding of each series, the data kinds other sections read,
// the check after evaluation and the stream head by file version.

#include "loans/LoanFixtures.h"

#include "core/StreamFormat.h"
#include "core/Streams.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// ---- the period rate ----------------------------------------------------------------------------

struct RateCase {
    TTimeType TimeType;
    double Annual;
    // Percent per period, not a fraction: 10 % a year by months is 10 / 12 = 0.8333.
    double PeriodRate;
};

class LoanPeriodRates : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(LoanPeriodRates, AnnualRateDividedByPeriodsOfAYearRoundedToFourDecimals)
{
    const RateCase &c = GetParam();
    LoanVariant v(LoanRecipe(c.TimeType));
    // The term runs to the last column, so both ends of the series can be checked. The year 2012
    // makes 12, 4 or 1 periods; by years, the two expectations below read the same column.
    TLoanItem *loan = v.Add({.Begin = 1, .End = v.Project->GetRange(), .Rate = c.Annual});
    v.Evaluate();
    EXPECT_EQ(loan->GetPercentRate(1), Cur(c.PeriodRate));
    EXPECT_EQ(loan->GetPercentRate(v.Project->GetRange()), Cur(c.PeriodRate));
}

// The divisor follows the time type: 12 for months, 4 for quarters, 1 for years. Only 10 / 12 has
// to be rounded; the other cases come out exact.
INSTANTIATE_TEST_SUITE_P(ByTimeType, LoanPeriodRates,
                         ::testing::Values(RateCase{ttMONTH, 12, 1.0}, RateCase{ttMONTH, 10, 0.8333},
                                           RateCase{ttQUARTER, 10, 2.5}, RateCase{ttYEAR, 10, 10.0}));

// ---- simple and compound interest -----------------------------------------------------------

TEST(LoanSchedule, ReceiptOfAMonthBearsAFullMonthOfInterestPaidAtOnce)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({.Begin = 1, .End = 12, .StartPay = 1, .Rate = 12});
    // With 1 % a month, the 1000 received in period 1 already bears 10 in that same period. As
    // payment starts in period 1 too, nothing is left unpaid.
    loan->SetCreditObtain(1, Cur(1000));
    loan->SetCreditReturn(3, Cur(400));
    v.Evaluate();
    EXPECT_EQ(loan->GetCreditRest(1), Cur(1000));
    EXPECT_EQ(loan->GetPercentValue(1), Cur(10));
    EXPECT_EQ(loan->GetPercentReturn(1), Cur(10));
    EXPECT_EQ(loan->GetPercentsRest(1), Cur(0));
    // The repayment of a period does not reduce that period's interest.
    EXPECT_EQ(loan->GetCreditRest(3), Cur(600));
    // The base is still the 1000 owed before the 400 is repaid, so 1000 x 1 % = 10. The lower debt
    // counts from the next period: 600 x 1 % = 6.
    EXPECT_EQ(loan->GetPercentValue(3), Cur(10));
    EXPECT_EQ(loan->GetPercentValue(4), Cur(6));
    EXPECT_EQ(loan->GetPercentsToPay(4), Cur(6));
    // The running sum of interest accrued so far: 10 + 10 + 10 + 6 = 36. It grows although each
    // period's interest is paid at once.
    EXPECT_EQ(loan->GetTI(4), Cur(36));
}

TEST(LoanSchedule, InterestBeforeThePaymentStartIsAccruedAndAccumulatesFromTheFirstColumn)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({.Begin = 2, .End = 12, .StartPay = 4, .Rate = 12});
    // A debt before the agreement begins does not carry into it.
    loan->SetPercentTotal(1, Cur(55));
    loan->SetCreditObtain(2, Cur(1000));
    v.Evaluate();
    // Outside the term the rate is zero, so column 1 bears no interest even though the agreement's
    // annual rate is 12.
    EXPECT_EQ(loan->GetPercentRate(1), Cur(0));
    EXPECT_EQ(loan->GetPercentReturn(2), Cur(0));
    EXPECT_EQ(loan->GetPercentTotal(2), Cur(10));
    EXPECT_EQ(loan->GetPercentTotal(3), Cur(20));
    // From the payment start on, each period pays its own 10. The 20 accrued in periods 2 and 3 is
    // not paid off with it, so the total stays at 20 instead of growing to 30.
    EXPECT_EQ(loan->GetPercentReturn(4), Cur(10));
    EXPECT_EQ(loan->GetPercentTotal(4), Cur(20));
}

TEST(LoanSchedule, CompoundInterestBearsOnUnpaidInterest)
{
    LoanVariant v;
    // Payment starts only in period 4, so the interest of periods 1 to 3 stays unpaid and joins
    // the base of the next period.
    TLoanItem *loan = v.Add({.Begin = 1, .End = 12, .StartPay = 4, .Rate = 12, .Flags = kLoanComplexPercent});
    loan->SetCreditObtain(1, Cur(1000));
    v.Evaluate();
    EXPECT_EQ(loan->GetCalcPercentMode(), loComplex);
    EXPECT_EQ(loan->GetPercentValue(1), Cur(10));
    // The base is the debt plus the unpaid interest: (1000 + 10) x 1 % = 10.10. The next base is
    // then 1020.10.
    EXPECT_EQ(loan->GetPercentValue(2), Cur(10.10));
    EXPECT_EQ(loan->GetPercentValue(3), Cur(10.20));   // 1020.10 x 1 %, rounded to 2 decimals
    EXPECT_EQ(loan->GetPercentTotal(3), Cur(30.30));
    // The compound evaluator keeps no cumulative accrual.
    EXPECT_EQ(loan->GetTI(3), Cur(0));
}

TEST(LoanSchedule, ManuallyEditedRatesAndPaymentsAreKept)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({.Begin = 1, .End = 12, .Rate = 12, .Flags = kLoanManuallyEdited});
    // The annual rate of 12 would give 1 % a month. The flag makes the evaluation take the 2 and
    // the payment of 3 as entered, while the interest itself is still computed: 1000 x 2 % = 20,
    // leaving 20 - 3 = 17 unpaid.
    loan->SetPercentRate(1, Cur(2));
    loan->SetPercentReturn(1, Cur(3));
    loan->SetCreditObtain(1, Cur(1000));
    v.Evaluate();
    EXPECT_EQ(loan->GetPercentRate(1), Cur(2));
    EXPECT_EQ(loan->GetPercentValue(1), Cur(20));
    EXPECT_EQ(loan->GetPercentReturn(1), Cur(3));
    EXPECT_EQ(loan->GetPercentsRest(1), Cur(17));
}

TEST(LoanSchedule, OldAgreementRepaysItsOpeningDebt)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({.Group = loOldCredit});
    // Column 0 holds the debt at the start of the plan. An old agreement receives nothing in the
    // plan, so its later debts are counted down from here: 100 - 40 = 60, then 60 - 60 = 0.
    loan->SetCreditRest(0, Cur(100));
    loan->SetCreditReturn(1, Cur(40));
    loan->SetCreditReturn(5, Cur(60));
    v.Evaluate();
    EXPECT_EQ(loan->GetCreditRest(1), Cur(60));
    EXPECT_EQ(loan->GetCreditRest(4), Cur(60));
    EXPECT_EQ(loan->GetCreditRest(12), Cur(0));
    // The opening debt is repaid in full by the end, so the check has nothing to report.
    EXPECT_TRUE(v.Warnings().isEmpty());
}

// ---- rounding and ranges of the series -------------------------------------------------------

TEST(LoanSeries, InterestSeriesKeepThreeDecimalsInAVariantShownInThousands)
{
    for (double scale : {1.0, 1000.0}) {
        LoanVariant v(LoanRecipe(ttMONTH, scale));
        TLoanItem *loan = v.Add({});
        loan->SetData(Cur(1.23456), 1, lsPercentValue);
        loan->SetData(Cur(1.23456), 1, lsPercentReturn);
        loan->SetData(Cur(1.23456), 1, lsCreditObtain);
        // Of the three series written here, only the accrued interest gains a third decimal at a
        // scale of 1000. Interest paid and the sums received are rounded to two at either scale.
        EXPECT_EQ(loan->GetPercentValue(1), Cur(scale == 1 ? 1.23 : 1.235)) << scale;
        EXPECT_EQ(loan->GetPercentReturn(1), Cur(1.23)) << scale;
        EXPECT_EQ(loan->GetCreditObtain(1), Cur(1.23)) << scale;
    }
}

TEST(LoanSeries, ColumnsOutsideTheRangeReadZeroAndTheRateAsserts)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({});
    const int range = v.Project->GetRange();
    // Writing a sum past the last column neither throws nor stores a value that can be read back.
    loan->SetCreditObtain(range + 1, Cur(5));
    EXPECT_EQ(loan->GetCreditObtain(range + 1), Cur(0));
    EXPECT_EQ(loan->GetCreditObtain(-1), Cur(0));
    // The rate is stricter than the sums, but not evenly so: reading below column 0 gives zero,
    // while reading past the range or writing below column 0 throws.
    EXPECT_EQ(loan->GetPercentRate(-1), Cur(0));
    EXPECT_THROW(loan->GetPercentRate(range + 1), EAssertionFailed);
    EXPECT_THROW(loan->SetPercentRate(-1, Cur(1)), EAssertionFailed);
    EXPECT_THROW(loan->SetData(Cur(1), 1, 11), EAssertionFailed);
}

TEST(LoanSeries, DataKindsConvertAndHoldTheDebtAfterTheEnd)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({.Begin = 1, .End = 6, .Rate = 12});
    loan->SetCreditObtain(1, Cur(1000));
    v.Evaluate();
    // Takes the column first and the data kind second, in the order GetData expects them.
    const auto kind = [&](int I, int J) {
        Currency value;
        loan->GetData(value, I, J);
        return value;
    };
    EXPECT_EQ(kind(9, 0), Cur(0));          // the series itself stops at the end
    EXPECT_EQ(kind(9, 22), Cur(1000));      // the debt at the end
    EXPECT_EQ(kind(9, 33), Cur(1000));
    // Kind 12 gives what was received in the period itself, hence zero in period 3 and 1000 in
    // period 1. Kinds 22 and 33 give a debt that stays after the end.
    EXPECT_EQ(kind(3, 12), Cur(0));
    EXPECT_EQ(kind(1, 12), Cur(1000));      // received, in the variant's currency
    EXPECT_EQ(kind(1, 34), Cur(1000));
    EXPECT_EQ(kind(1, 17), Cur(0));         // the cumulative accrual is not given out
    EXPECT_EQ(kind(1, 6), Cur(0));
    EXPECT_EQ(kind(1, 32), Cur(0));
}

// ---- terms from the record ----------------------------------------------------------------------

TEST(LoanTerms, CreateParamCutsTheEndAndMarksWholeYears)
{
    LoanVariant v;
    TLoanItemCreateStruct record = v.Record({.Begin = 1});
    // The date lies beyond the variant, which ends with 2012, so CreateParam must cut it to the
    // variant's end.
    record.ItemEndDate = EncodeDate(2014, 6, 1);
    // The budget level comes in as a letter and is kept as a flag; AskParam turns the flag back
    // into the letter.
    record.ItemBudgetKind = u'L';
    auto *loan = new TLoanItem(v.Loans());
    loan->CreateParam(&record);
    EXPECT_EQ(loan->GetEndDate(), v.Project->GetToTime());
    EXPECT_TRUE(loan->GetOfLongDuration());
    EXPECT_TRUE(loan->FlagSet(kLoanLocalBudget));
    EXPECT_EQ(loan->GetPercentage(), Cur(12));
    // The record's ItemScaleID carries the currency code, not a scale id. The agreement's own
    // scale id therefore stays unset, and AskParam hands the rouble code back in the same field.
    EXPECT_EQ(loan->GetLoanScaleID(), kUnsetRecordValue);

    // Eleven months are no whole year; a flag already set stays.
    for (quint32 flags : {0u, kLoanLongDuration}) {
        // Period 12 begins on 1 December 2012, so the term from 1 January is eleven months.
        // CreateParam may set the long-term flag but must not clear one given in the record.
        TLoanItemCreateStruct shorter = v.Record({.Ident = 2, .Begin = 1, .End = 12, .Flags = flags});
        auto *other = new TLoanItem(v.Loans());
        other->CreateParam(&shorter);
        EXPECT_EQ(other->GetOfLongDuration(), flags != 0);
    }

    TLoanItemCreateStruct asked;
    KvorInitLoanItemCreateStruct(&asked);
    loan->AskParam(&asked);
    EXPECT_EQ(asked.ItemBudgetKind, u'L');
    EXPECT_EQ(asked.ItemPercentage, 12.0);
    EXPECT_EQ(asked.ItemScaleID, kRoubleCurrencyCode);

    TEcoItemCreateStruct wrong;
    // The creation record must be of the loan's own type; another one is refused by an assertion
    // rather than read as if it were a loan record.
    EXPECT_THROW(loan->CreateParam(&wrong), EAssertionFailed);
}

TEST(LoanTerms, ResetClearsTheColumnsOutsideTheTerm)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({.Begin = 3, .End = 5});
    loan->SetCreditObtain(2, Cur(7));
    loan->SetCreditObtain(3, Cur(100));
    loan->SetCreditReturn(5, Cur(100));
    loan->SetCreditRest(4, Cur(100));
    loan->Reset();
    EXPECT_EQ(loan->GetCreditObtain(2), Cur(0));
    // Both border columns, 3 and 5, belong to the term and keep their sums.
    EXPECT_EQ(loan->GetCreditObtain(3), Cur(100));
    EXPECT_EQ(loan->GetCreditReturn(5), Cur(100));
    // The debt is cleared even inside the term, unlike the sums received and repaid, so it has to
    // be evaluated again after a reset.
    EXPECT_EQ(loan->GetCreditRest(4), Cur(0));
}

TEST(LoanTerms, DeletingUsesItsOwnFlagAndClearsTheSeries)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({});
    loan->SetCreditObtain(1, Cur(5));
    loan->SetDeleted(true);
    EXPECT_TRUE(loan->FlagSet(kLoanDeleted));
    // Deletion is marked by kLoanDeleted alone; bit 0x80 must stay clear.
    EXPECT_FALSE(loan->FlagSet(0x80));
    EXPECT_EQ(loan->GetCreditObtain(1), Cur(0));
}

// ---- the check ------------------------------------------------------------------------------------

TEST(LoanCheck, NewAgreementRepaidExactlyIsSilentAndShortByACentWarnsAtItsEnd)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({.Begin = 1, .End = 6, .Name = u"Заем №1"_s});
    loan->SetCreditObtain(1, Cur(1000));
    loan->SetCreditReturn(6, Cur(1000));
    v.Evaluate();
    EXPECT_TRUE(v.Warnings().isEmpty());
    EXPECT_TRUE(v.Errors().isEmpty());

    loan->SetCreditReturn(6, Cur(999.99));
    v.Evaluate();
    ASSERT_EQ(v.Warnings().size(), 1);
    // The warning is tied to the column of the agreement's end, period 6.
    EXPECT_EQ(v.Loans()->WarningList()->GetDateIndices(0), 6);
    // Sums are printed with three decimals and a no-break space between thousands. The escape
    // takes just four hex digits, so the zeros after 00A0 belong to the number. The shortfall is
    // 1000 - 999.99 = 0.01.
    EXPECT_EQ(v.Warnings()[0], u"Сумма возврата по займу \"Заем №1\" (999,990 руб.) меньше полученной по заемному "
                               u"соглашению суммы (1\u00A0000,000 руб.) на 0,010 руб."_s);

    loan->SetCreditReturn(6, Cur(1000.5));
    v.Evaluate();
    EXPECT_TRUE(v.Warnings().isEmpty());
    // Repaying too much is an error, where repaying too little was a warning. The warning of the
    // evaluation before is gone.
    ASSERT_EQ(v.Errors().size(), 1);
    EXPECT_TRUE(v.Errors()[0].startsWith(u"Сумма возврата по займу \"Заем №1\" (1\u00A0000,500 руб.) превысила"_s));
}

TEST(LoanCheck, OldAgreementInThousandsComparesItsLastDebtWithHalfAThousandth)
{
    struct Case {
        double Debt;
        int Warnings;
        int Errors;
    };
    // Each case leaves its Debt unpaid after the repayment of 100. In thousands, 0.50 is 0.0005,
    // just on the tolerance and silent; 0.70 is 0.0007, which warns and is printed as 0,001; -0.70
    // is an overpayment and so an error.
    for (Case c : {Case{0.50, 0, 0}, Case{0.70, 1, 0}, Case{-0.70, 0, 1}}) {
        LoanVariant v(LoanRecipe(ttMONTH, 1000));
        TLoanItem *loan = v.Add({.Group = loOldLoan});
        loan->SetCreditRest(0, Cur(100) + Cur(c.Debt));
        loan->SetCreditReturn(2, Cur(100));
        v.Evaluate();
        EXPECT_EQ(v.Warnings().size(), c.Warnings) << c.Debt;
        EXPECT_EQ(v.Errors().size(), c.Errors) << c.Debt;
        if (c.Warnings)
            EXPECT_EQ(v.Warnings()[0], u"Сумма возврата по займу \"Заем\" меньше величины задолженности, имевшейся "
                                       u"на начало планирования, на 0,001 "_s +
                                           v.Project->GetScaledCurrencyName().toLower());
    }
}

// ---- the stream head ---------------------------------------------------------------------------

// The head of an agreement as a file of format Version holds it, written by hand.
TBytes LoanHead(qint32 Version, int Range, const QString &Creditor, qint32 Currency)
{
    TBytes b;
    b.ItemHead(loNewCredit, 3, 0, 0, 0, kLoanLongDuration);
    // Files from format 27 on state the number of series before the values; in older ones the
    // values follow the item head directly.
    if (Version >= 27)
        b.Int(TLoanItem::DefaultFieldsCount());
    // The series lie one after another, each with columns 0 to Range. Index Range + 2 is thus
    // column 1 of the second series: for 12 periods, 14 - 13 = 1. Values are integers in
    // ten-thousandths, so 5000000 is 500.
    for (int k = 0; k < TLoanItem::DefaultFieldsCount() * (Range + 1); ++k)
        b.Raw64(k == Range + 2 ? 5000000 : 0);   // 500.00 received in column 1
    b.Str(u"Кредит"_s).Int(0);
    // Creditor, begin, end, start of payment, usage, scale, scale id, currency, rate, mode.
    b.Str(Creditor).Int(40940).Int(41275).Int(40940).Int(loOther).Int(1).Int(kUnsetRecordValue).Int(Currency);
    b.Int(15).Int(loComplex);
    return b;
}

TEST(LoanHead, CurrencyNumbersOfFilesBeforeVersion24BecomeCodes)
{
    for (qint32 version : {23, 24}) {
        LoanVariant v;
        TBytes b = LoanHead(version, v.Project->GetRange(), u"Сбербанк"_s, 1);
        // A marker behind the head: reading 77 after the load proves that exactly the head's bytes
        // were consumed.
        b.Int(77);
        auto *loan = new TLoanItem(v.Loans());
        TMemoryStream stream(b.Bytes());
        {
            // The version must match the one the bytes were laid out for. The guard's scope covers
            // the load alone.
            TStreamFormatVersionGuard guard(version);
            loan->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(TStreamable::ReadInteger(stream), 77);
        // The same stored 1 is a currency number in version 23 and becomes code 840; in version 24
        // it is already a code and stays as it is.
        EXPECT_EQ(loan->GetLoanCurrencyCode(), version == 23 ? 840 : 1);
        EXPECT_EQ(loan->GetCreditor(), u"Сбербанк"_s);
        EXPECT_EQ(loan->GetPercentage(), Cur(15));
        EXPECT_EQ(loan->GetCalcPercentMode(), loComplex);
        EXPECT_EQ(loan->GetUsage(), loOther);
        EXPECT_EQ(loan->GetCreditObtain(1), Cur(500));
    }
}

TEST(LoanHead, HeadCutInsideTheCreditorIsAReadErrorAndWrittenHeadReadsBack)
{
    LoanVariant v;
    const QByteArray whole = LoanHead(36, v.Project->GetRange(), u"Сбербанк России"_s, 978).Bytes();
    const QByteArray creditor = TBytes().Str(u"Сбербанк России"_s).Bytes();
    // The creditor is written alone to find where it starts in the head. Its 15 characters take
    // more than 10 bytes, so the cut falls inside the string.
    const qsizetype cut = whole.indexOf(creditor) + 10;
    auto *loan = new TLoanItem(v.Loans());
    TMemoryStream broken(whole.left(cut));
    EXPECT_THROW(loan->LoadHeadFromStream(broken), Exception);

    TMemoryStream good(whole);
    // The agreement whose load failed is used again, so a broken read must not keep it from
    // loading a whole head.
    loan->LoadHeadFromStream(good);
    TMemoryStream written;
    loan->SaveHeadToStream(written);
    auto *copy = new TLoanItem(v.Loans());
    // Saving leaves the position at the end of the stream; without the rewind there would be
    // nothing to read.
    written.SetPosition(0);
    copy->LoadHeadFromStream(written);
    EXPECT_EQ(copy->GetCreditor(), u"Сбербанк России"_s);
    EXPECT_EQ(copy->GetLoanCurrencyCode(), 978);
    EXPECT_EQ(copy->GetBeginDate(), 40940);
    EXPECT_EQ(copy->GetPercentage(), Cur(15));
    EXPECT_EQ(copy->GetCreditObtain(1), Cur(500));
}

} // namespace
