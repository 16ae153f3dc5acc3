// The loan servicing section: the 37 rows made from the agreements, the
// deductible limit of interest before 2015, and the check of the old
// agreements' debts against the loan lines of the opening balance.

#include "loans/LoanFixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TSubLoansFamily *Servicing(LoanVariant &v)
{
    return dynamic_cast<TSubLoansFamily *>(v.Project->GetFamilies(kLoanServicingFamilyNo));
}

// The variant evaluated whole, as after opening it.
void EvaluateAll(LoanVariant &v)
{
    v.Project->SetInUse(true);
    v.Project->EvaluateAll();
    v.Project->SetInUse(false);
}

// An opening balance standing for family 104 with the given lines at the start.
void OpeningBalance(LoanVariant &v, std::initializer_list<std::pair<qint16, double>> Lines)
{
    delete v.Project->GetFamilies(104);
    auto *balance = new TestTreeFamily(v.Project, 104);
    for (auto [line, value] : Lines)
        (new TestMatrixItem(balance, 0, line))->SetMatrix(0, 0, value);
    v.Project->SortFamilies();
}

TEST(LoanServicing, WithoutAgreementsEveryRowIsZeroAndNothingIsReported)
{
    LoanVariant v;
    EvaluateAll(v);
    TSubLoansFamily *servicing = Servicing(v);
    ASSERT_NE(servicing, nullptr);
    EXPECT_EQ(servicing->GetCount(), 37);
    for (int ident = 1; ident <= 37; ++ident)
        for (int i = 0; i <= v.Project->GetRange(); ++i)
            ASSERT_EQ(servicing->Value(ident, i), Cur(0)) << ident << " " << i;
    EXPECT_EQ(servicing->GetErrorCount(), 0);
}

TEST(LoanServicing, RowsByKindTermAndBudgetLevel)
{
    LoanVariant v;
    TLoanItem *credit = v.Add({.Group = loNewCredit, .Ident = 1, .Begin = 1, .End = 12, .Rate = 12,
                               .Flags = kLoanInvestments});
    credit->SetCreditObtain(1, Cur(1000));
    credit->SetCreditReturn(2, Cur(100));
    TLoanItem *budget = v.Add({.Group = loNewBudget, .Ident = 2, .Begin = 1, .End = 6, .Rate = 0,
                               .Budget = u'R'});
    budget->SetCreditObtain(1, Cur(50));
    TLoanItem *old = v.Add({.Group = loOldLoan, .Ident = 3, .Flags = kLoanLongDuration});
    old->SetCreditRest(0, Cur(70));
    old->SetCreditReturn(2, Cur(30));
    old->SetPercentReturn(2, Cur(4));
    EvaluateAll(v);
    TSubLoansFamily *s = Servicing(v);
    // The credit lasts under a year: short-term; the budget loan too.
    EXPECT_EQ(s->Value(5, 1), Cur(1000));
    EXPECT_EQ(s->Value(7, 1), Cur(50));
    EXPECT_EQ(s->Value(8, 1), Cur(1050));
    EXPECT_EQ(s->Value(25, 1), Cur(50));
    EXPECT_EQ(s->Value(12, 2), Cur(100));
    EXPECT_EQ(s->Value(10, 2), Cur(30));
    EXPECT_EQ(s->Value(15, 2), Cur(130));
    // Interest paid: the credit's 10.00 of period 2 is for investments.
    EXPECT_EQ(s->Value(16, 2), Cur(14));
    EXPECT_EQ(s->Value(23, 2), Cur(10));
    EXPECT_EQ(s->Value(1, 2), Cur(10));
    EXPECT_EQ(s->Value(19, 2), Cur(10));
    EXPECT_EQ(s->Value(21, 2), Cur(4));
    // No foreign currency: no exchange difference.
    EXPECT_EQ(s->Value(33, 2), Cur(0));
}

TEST(LoanServicing, InterestIsLimitedInPeriodsNotAfterTheFirstOfJanuary2015)
{
    TVariantRecipe recipe = LoanRecipe(ttYEAR);
    recipe.From = EncodeDate(2014, 1, 1);
    recipe.To = EncodeDate(2016, 1, 1);
    LoanVariant v(recipe);
    TServiceFamily *service = ServiceOf(v.Project);
    TLoanItem *loan = v.Add({.Group = loNewLoan, .Begin = 1, .End = 3, .Rate = 20});
    loan->SetCreditObtain(1, Cur(1000));
    EvaluateAll(v);
    // A limit rate of 10 %: the first rate at 10 % times a coefficient of 1.
    for (int p = 1; p <= 3; ++p) {
        service->Row(1)->SetSValue(p, Cur(10));
        service->Row(30)->SetSValue(p, Cur(1));
    }
    EvaluateAll(v);
    TSubLoansFamily *s = Servicing(v);
    EXPECT_EQ(v.Project->GetDate(2), EncodeDate(2015, 1, 1));
    EXPECT_EQ(s->Value(21, 2), Cur(200));
    EXPECT_EQ(s->Value(17, 2), Cur(100));
    EXPECT_EQ(s->Value(17, 3), Cur(200));
}

struct BalanceCase {
    const char *Name;
    std::initializer_list<std::pair<qint16, double>> Lines;
    const char *Excess;    // empty: no error
};

TEST(LoanServicing, OldDebtsAreCheckedAgainstTheOpeningBalance)
{
    const BalanceCase cases[] = {
        {"total line when 5110 and 5120 are empty", {{5100, 800}}, "200,000"},
        {"5120 filled: the total is not looked at", {{5100, 800}, {5120, 500}}, "1\u00A0000,000"},
        {"5110 covers the debt", {{5110, 1000}}, ""},
        {"no line at all", {}, "1\u00A0000,000"},
    };
    for (const BalanceCase &c : cases) {
        LoanVariant v;
        OpeningBalance(v, c.Lines);
        TLoanItem *credit = v.Add({.Group = loOldCredit, .Flags = kLoanLongDuration});
        credit->SetCreditRest(0, Cur(1000));
        // A short-term loan of another line stays out of this check.
        TLoanItem *loan = v.Add({.Group = loOldLoan, .Ident = 2});
        loan->SetCreditRest(0, Cur(5));
        EvaluateAll(v);
        TSubLoansFamily *s = Servicing(v);
        QStringList errors;
        for (int k = 0; k < s->GetErrorCount(); ++k)
            errors << s->GetErrors(k);
        QStringList expected;
        if (*c.Excess)
            expected << u"Сумма задолженностей по всем долгосрочным кредитам и ссудам, полученным до начала "
                        u"планирования, превышает величину в исходном балансе на "_s +
                            QString::fromUtf8(c.Excess) + u' ' + v.Project->GetScaledCurrencyName().toLower() +
                            u" (см. \"Исходный баланс\", \"Погашение заемных средств\")."_s;
        expected << u"Сумма задолженностей по всем краткосрочным займам, полученным до начала планирования, "
                    u"превышает величину в исходном балансе на 5,000 "_s +
                        v.Project->GetScaledCurrencyName().toLower() +
                        u" (см. \"Исходный баланс\", \"Погашение заемных средств\")."_s;
        EXPECT_EQ(errors, expected) << c.Name;
        // The check runs again without repeating itself.
        s->SetModified(true);
        s->Evaluate(1, v.Project->GetRange());
        EXPECT_EQ(s->GetErrorCount(), expected.size()) << c.Name;
    }
}

} // namespace
