// The automatic fitting of an agreement to the plan's money: receipts that
// cover a shortage, repayments from a surplus, equal repayments, and the two
// states in which the fitting of a column makes no progress.

#include "loans/LoanFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The money of the plan: row (48, 0) of family 41 holds, per period, a given
// base amount plus what the agreement receives minus what it repays.
class TestCashFamily : public TTreeFamily
{
public:
    explicit TestCashFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
    {
        FIdentNo = 41;
        FPriority = 50;
        Rest = new TestMatrixItem(this, 48, 0);
    }
    TestMatrixItem *Rest;
    TLoanItem *Loan = nullptr;
    std::vector<double> Base;
    // The money carried over from period to period instead of each period on its own.
    bool Cumulative = false;
    // Interest paid (accrued and of the interest debt) leaves the money too.
    bool PaysInterest = false;
    bool NeedsEvaluateInInput() override { return true; }
    void Evaluate(int, int) override
    {
        double carried = 0;
        for (int p = 0; p <= GetRange(); ++p) {
            const double base = size_t(p) < Base.size() ? Base[size_t(p)] : 0.0;
            Currency flow = Loan ? Loan->GetCreditObtain(p) - Loan->GetCreditReturn(p) : Currency();
            if (Loan && PaysInterest)
                flow = flow - Loan->GetPercentsToPay(p);
            const double rest = base + flow.ToDouble() + (Cumulative ? carried : 0.0);
            carried = rest;
            Rest->SetMatrix(p, 0, rest);
        }
    }
};

class LoanFitting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cash = new TestCashFamily(v.Project);
        v.Project->SortFamilies();
        cash->Base.assign(size_t(v.Project->GetRange() + 1), 0.0);
    }
    TLoanItem *Loan(const LoanTerms &Terms)
    {
        cash->Loan = v.Add(Terms);
        v.Project->RecalcProject(kLoansFamilyNo, 1, v.Project->GetRange());
        return cash->Loan;
    }

    LoanVariant v;
    TestCashFamily *cash = nullptr;
};

TEST_F(LoanFitting, ShortageIsCoveredByAReceiptAndSurplusRepaysTheDebt)
{
    cash->Base[3] = -100;
    cash->Base[5] = 40;
    TLoanItem *loan = Loan({.Begin = 1, .End = 12, .Rate = 0});
    EXPECT_EQ(loan->DoAutocalcLoan(3, 5, Currency()), -1);
    EXPECT_EQ(loan->GetCreditObtain(3), Cur(100));
    EXPECT_EQ(loan->GetCreditReturn(5), Cur(40));
    EXPECT_EQ(loan->GetCreditRest(5), Cur(60));
    EXPECT_EQ(loan->MoneyRest(3), Cur(0));
}

TEST_F(LoanFitting, ColumnsThatMakeNoProgressEndAtTheirColumn)
{
    // A shortage with a negative repayment: nothing the fitting does changes the column.
    cash->Base[3] = -100;
    TLoanItem *shortage = Loan({.Begin = 1, .End = 12, .Rate = 0});
    shortage->SetCreditReturn(3, Cur(-10));
    EXPECT_EQ(shortage->DoAutocalcLoan(3, 5, Currency()), 3);

    // A surplus without receipt on a negative debt with a negative repayment.
    LoanVariant w;
    auto *money = new TestCashFamily(w.Project);
    w.Project->SortFamilies();
    money->Base.assign(size_t(w.Project->GetRange() + 1), 0.0);
    money->Base[3] = 100;
    TLoanItem *surplus = w.Add({.Begin = 1, .End = 12, .Rate = 0});
    money->Loan = surplus;
    surplus->SetCreditReturn(2, Cur(50));
    surplus->SetCreditReturn(3, Cur(-10));
    w.Project->RecalcProject(kLoansFamilyNo, 1, w.Project->GetRange());
    ASSERT_LT(surplus->GetCreditRest(3), Cur(0));
    EXPECT_EQ(surplus->DoAutocalcLoan(3, 3, Currency()), 3);
}

TEST_F(LoanFitting, EqualRepaymentsShareTheDebtAndReportEachStep)
{
    TLoanItem *loan = Loan({.Begin = 1, .End = 12, .StartPay = 1, .Rate = 0, .Flags = kLoanNotSmart});
    loan->SetCreditObtain(1, Cur(1200));
    loan->SetCreditObtain(3, Cur(300));
    v.Project->RecalcProject(kLoansFamilyNo, 1, v.Project->GetRange());
    std::vector<int> steps;
    loan->SetProgressStep([&](int Step) { steps.push_back(Step); });
    loan->SetSelectionIndex(1);
    EXPECT_EQ(loan->DoAutocalcLoan(2, 5, Currency()), -1);
    // 1200 over 4 periods, and the receipt of period 3 over the two after it.
    EXPECT_EQ(loan->GetCreditReturn(2), Cur(300));
    EXPECT_EQ(loan->GetCreditReturn(4), Cur(450));
    EXPECT_EQ(loan->GetCreditRest(5), Cur(0));
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(loan->FlagSet(kLoanAutoCalcRunning));
}

TEST_F(LoanFitting, LargestRepaymentsKeepLaterColumnsAboveTheFloor)
{
    // 10000 received in period 1, 5000 more money in period 2 and 8050 spent
    // in period 4: period 2 can repay at most 6950 without period 4 falling
    // short; halving in steps of 100 settles on 6800, period 3 then has
    // nothing it may repay, and period 4 repays its 150 spare cut to 100.
    cash->Cumulative = true;
    cash->Base[2] = 5000;
    cash->Base[4] = -8050;
    TLoanItem *loan = Loan({.Begin = 1, .End = 12, .StartPay = 1, .Rate = 0, .Flags = kLoanNotSmart});
    loan->SetCreditObtain(1, Cur(10000));
    v.Project->RecalcProject(kLoansFamilyNo, 1, v.Project->GetRange());
    loan->SetOfSmartMainSum(true);
    loan->SetSelectionIndex(1);
    std::vector<int> steps;
    loan->SetProgressStep([&](int Step) { steps.push_back(Step); });
    EXPECT_EQ(loan->DoAutocalcLoan(1, 4, Currency()), -1);
    EXPECT_EQ(loan->GetCreditReturn(2), Cur(6800));
    EXPECT_EQ(loan->GetCreditReturn(3), Cur(0));
    EXPECT_EQ(loan->GetCreditReturn(4), Cur(100));
    EXPECT_EQ(loan->MoneyRest(4), Cur(50));
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(loan->FlagSet(kLoanAutoCalcRunning));

    // A floor the money never reaches stops at the first short column, with a warning.
    loan->SetCreditReturn(2, Cur(0));
    EXPECT_EQ(loan->AutocalcMainSumSG(1, 4, Cur(20000)), 2);
    EXPECT_TRUE(loan->FlagSet(kLoanShortage));
}

TEST_F(LoanFitting, LargestInterestRepaymentsStopWhenHundredsCannotNarrowFurther)
{
    // 20.00 of interest debt before period 3 (payment from period 3): paying
    // it there would leave period 4 short by 10.00. The halving between 0
    // and 20 moves in hundreds under a tolerance below one unit, so it must
    // end instead of trying 0 for ever; nothing is repaid.
    cash->Cumulative = true;
    cash->PaysInterest = true;
    cash->Base[3] = 200;
    cash->Base[4] = -1170;
    TLoanItem *loan = Loan({.Begin = 1, .End = 12, .StartPay = 3, .Rate = 12});
    loan->SetCreditObtain(1, Cur(1000));
    v.Project->RecalcProject(kLoansFamilyNo, 1, v.Project->GetRange());
    ASSERT_EQ(loan->GetPercentTotal(2), Cur(20));
    EXPECT_EQ(loan->AutocalcPercentsSG(3, 4, Currency()), -1);
    EXPECT_EQ(loan->GetPercentLiabilities(3), Cur(0));
    EXPECT_EQ(loan->MoneyRest(4), Cur(10));
    EXPECT_FALSE(loan->FlagSet(kLoanAutoCalcRunning));
}

TEST_F(LoanFitting, PlainFittingsShareTheAvailableMoney)
{
    // Interest of 10.00 a month accrues unpaid in periods 1 and 2 (payment
    // from period 3): 20.00 of interest debt and 1000 of principal stand
    // before period 3, whose own money is Base[3].
    struct Case {
        const char *Name;
        int (TLoanItem::*Fit)(int, int, Currency);
        double Money;
        int Result;
        double Repaid;
        double InterestDebtRepaid;
    };
    const Case cases[] = {
        {"both: interest debt first", &TLoanItem::DoAutocalcBoth, 500, -1, 480, 20},
        {"both: short of money", &TLoanItem::DoAutocalcBoth, -5, 3, 0, 0},
        {"principal alone", &TLoanItem::DoAutocalcMainSum, 500, -1, 500, 0},
        {"principal capped by the debt", &TLoanItem::DoAutocalcMainSum, 5000, -1, 1000, 0},
        {"interest debt alone", &TLoanItem::DoAutocalcPercents, 500, -1, 0, 20},
        {"interest debt: short of money", &TLoanItem::DoAutocalcPercents, -1, 3, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        LoanVariant w;
        auto *money = new TestCashFamily(w.Project);
        w.Project->SortFamilies();
        money->Base.assign(size_t(w.Project->GetRange() + 1), 0.0);
        money->Base[3] = c.Money;
        TLoanItem *loan = w.Add({.Begin = 1, .End = 12, .StartPay = 3, .Rate = 12});
        loan->SetCreditObtain(1, Cur(1000));
        money->Loan = loan;
        w.Project->RecalcProject(kLoansFamilyNo, 1, w.Project->GetRange());
        // Period 1's receipt stays out of period 3's money.
        EXPECT_EQ((loan->*c.Fit)(3, 3, Currency()), c.Result);
        EXPECT_EQ(loan->GetCreditReturn(3), Cur(c.Repaid));
        EXPECT_EQ(loan->GetPercentLiabilities(3), Cur(c.InterestDebtRepaid));
    }
}

} // namespace
