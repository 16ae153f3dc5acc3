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
    bool NeedsEvaluateInInput() override { return true; }
    void Evaluate(int, int) override
    {
        for (int p = 0; p <= GetRange(); ++p) {
            const double base = size_t(p) < Base.size() ? Base[size_t(p)] : 0.0;
            const Currency flow = Loan ? Loan->GetCreditObtain(p) - Loan->GetCreditReturn(p) : Currency();
            Rest->SetMatrix(p, 0, base + flow.ToDouble());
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

} // namespace
