/*
 * Totals the loan agreements into the rows of the loan servicing family, period by period: money
 * received, debt repaid, interest-type payments and exchange differences. Parse makes the rows
 * first, since Add expects to find the row it posts a non-zero amount to. Evaluate then checks the
 * old debts against the opening balance when the range starts at the beginning, clears the rows
 * for the requested periods and posts each agreement through Add. Rows overlap on purpose: one
 * amount goes to a detail row and to its totals.
 */
#include "assets/LoanServFamily.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/OneDataItems.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Must reach the highest ident Evaluate posts to (37, a short-term exchange row); Parse creates
// and Evaluate clears only idents up to this count.
constexpr int kRowCount = 37;

const QString kBeforePlanning = u" планирования, превышает величину в исходном балансе на %.3n %s"_s;
const QString kSee = u" (см. \"Исходный баланс\", \"Погашение заемных средств\")."_s;

// Each message is one sentence cut into three consecutive codes. The middle piece holds the
// placeholders for the excess and the currency name, the two arguments CheckOldLoans passes.
const bool kLoanServFamilyTexts = RegisterStringResources({
    {11401, u"Сумма задолженностей по всем долгосрочным кредитам и ссудам, полученным до начала"_s},
    {11402, kBeforePlanning},
    {11403, kSee},
    {11411, u"Сумма задолженностей по всем долгосрочным займам, полученным до начала"_s},
    {11412, kBeforePlanning},
    {11413, kSee},
    {11421, u"Сумма задолженностей по всем краткосрочным кредитам и ссудам, полученным до начала"_s},
    {11422, kBeforePlanning},
    {11423, kSee},
    {11431, u"Сумма задолженностей по всем краткосрочным займам, полученным до начала"_s},
    {11432, kBeforePlanning},
    {11433, kSee},
});

Currency Kind(TLoanItem *Loan, int I, int J)
{
    Currency value;
    Loan->GetData(value, I, J);
    return value;
}

// The row of a group pair (credits 0, loans 1, budget loans 2) by term: the
// first of three long-term idents, three further for short-term.
int ByGroupAndTerm(int First, TLoanItem *Loan)
{
    // Group numbers three apart share a row, so old and new agreements of one sort fall together.
    // Numbers must start at 1. With First 9, a short-term loan of group 2 gives 9 + 1 + 3 = 13.
    const int pair = (Loan->GetGroupNo() - 1) % 3;
    return First + pair + (Loan->GetOfLongDuration() ? 0 : 3);
}

} // namespace

TSubLoansFamily::TSubLoansFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kLoanServicingFamilyNo;
    FPriority = 11;
}

// Evaluate reads both families: the agreements from one, the opening balance lines from the other.
TFamilyNumbers TSubLoansFamily::GetWatchedFamilies()
{
    TFamilyNumbers watched;
    watched.Include(quint8(kLoansFamilyNo));
    watched.Include(quint8(eco::kBalanceFamily));
    return watched;
}

// Adds only the idents not found, so existing rows keep their values and the call can be repeated.
void TSubLoansFamily::Parse()
{
    RunInUpdate([&] {
        for (int ident = 1; ident <= kRowCount; ++ident) {
            if (FindItemWord(0, qint16(ident)))
                continue;
            auto *row = new TStorageItem(this);
            row->SetIdentNo(qint16(ident));
            row->SetOrder(ident);
            KVOR_ASSERT(FindItemWord(0, qint16(ident)) == row, "TSubLoansFamily.Parse");
        }
    });
}

Currency TSubLoansFamily::Value(int Ident, int I)
{
    TKvorItem *row = FindItemWord(0, qint16(Ident));
    return row ? row->GetSValue(I) : Currency();
}

// Accumulates, so the periods must be cleared before a new pass or amounts would count twice. A
// zero returns before the row is looked up.
void TSubLoansFamily::Add(int Ident, int I, Currency Value)
{
    if (Value.IsZero())
        return;
    TKvorItem *row = FindItemWord(0, qint16(Ident));
    KVOR_ASSERT(row != nullptr, "TSubLoansFamily: a row is missing");
    row->SetSValue(I, row->GetSValue(I) + Value);
}

Currency TSubLoansFamily::BalanceLine(int Line)
{
    // Our balance forms do not hold every loan line: a missing line reads as an empty one.
    auto *line = dynamic_cast<TKvorItem *>(SearchObject(eco::kBalanceFamily, 0, qint16(Line)));
    if (!line)
        return Currency();
    Currency value;
    line->GetData(value, 0, 0);
    return value;
}

// Sums the debt at index 0 over agreements of the given groups and term, and reports it only when
// it exceeds the balance line; a smaller debt passes. The loans family is used unchecked here, so
// the caller must have made sure it exists.
void TSubLoansFamily::CheckOldLoans(std::initializer_list<int> Groups, int Code, int Line, bool LongTerm)
{
    auto *loans = dynamic_cast<TLoansFamily *>(SearchObject(kLoansFamilyNo, 0, 0));
    Currency debt;
    for (int k = 0; k < loans->GetCount(); ++k) {
        TLoanItem *loan = loans->Agreement(k);
        if (!loan || std::find(Groups.begin(), Groups.end(), loan->GetGroupNo()) == Groups.end() ||
            loan->GetOfLongDuration() != LongTerm)
            continue;
        debt += Kind(loan, 0, 22);
    }
    if (debt.IsZero())
        return;
    Currency balance = BalanceLine(Line);
    // The line ten lower stands in only when both detail lines are empty: 5100 replaces 5110 if
    // 5120 is zero too. If 5120 holds an amount, 5110 stays zero and the whole debt counts as
    // excess.
    if (balance.IsZero() && (Line == 5110 || Line == 6110) && BalanceLine(Line + 10).IsZero())
        balance = BalanceLine(Line - 10);
    const double scale = GetScaleValue() != 0 ? GetScaleValue() : 1.0;
    // Both sides are brought to the display scale before subtracting, so the tolerance of 5 raw
    // units applies to the scaled figures.
    const Currency excess = debt / scale - balance / scale;
    if (excess.Raw() > 5)
        AddError(Code, 0, {excess, GetScaledCurrencyName().toLower()});
}

void TSubLoansFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!(GetModified() || GetInUse()) || ToIndex == 0)
        return;
    RunInUpdate([&] {
        auto *loans = dynamic_cast<TLoansFamily *>(SearchObject(kLoansFamilyNo, 0, 0));
        KVOR_ASSERT(loans != nullptr, "TSubLoansFamily.Evaluate: the loans family");
        // Old debts depend on the opening balance alone, so later ranges skip the check and keep
        // its errors.
        if (FromIndex == 0 || FromIndex == 1) {
            ClearErrorsIn(0, 0, 0, 0);
            CheckOldLoans({loOldCredit, loOldBudget}, 11401, 5110, true);
            CheckOldLoans({loOldLoan}, 11411, 5120, true);
            CheckOldLoans({loOldCredit, loOldBudget}, 11421, 6110, false);
            CheckOldLoans({loOldLoan}, 11431, 6120, false);
        }
        FromIndex = std::max(FromIndex, 1);
        ToIndex = std::min(ToIndex, GetRange());
        // Add builds on what a row holds, so every row starts from zero in the range.
        for (int ident = 1; ident <= kRowCount; ++ident)
            if (TKvorItem *row = FindItemWord(0, qint16(ident)))
                for (int i = FromIndex; i <= ToIndex; ++i)
                    row->SetSValue(i, Currency());
        const bool roubleVariant = GetCurrencyIsRouble();
        for (int k = 0; k < loans->GetCount(); ++k) {
            TLoanItem *loan = loans->Agreement(k);
            if (!loan)
                continue;
            const bool isNew = loan->IsNewAgreement();
            const bool rouble = loan->DoGetCurrencyIsRouble();
            const bool investments = loan->GetOfInvestments();
            const int group = loan->GetGroupNo();
            const bool budget = group == loOldBudget || group == loNewBudget;
            // The regional flag wins if both are set; with neither, the level is 0.
            const int level = loan->FlagSet(kLoanRegionalBudget) ? 1 : loan->FlagSet(kLoanLocalBudget) ? 2 : 0;
            for (int i = FromIndex; i <= ToIndex; ++i) {
                const Currency received = Kind(loan, i, 34);
                const Currency repaid = Kind(loan, i, 35);
                const Currency paid = Kind(loan, i, 37) + Kind(loan, i, 41);
                if (isNew) {
                    Add(ByGroupAndTerm(2, loan), i, received);
                    Add(8, i, received);
                }
                Add(ByGroupAndTerm(9, loan), i, repaid);
                Add(15, i, repaid);
                Add(16, i, paid);
                if (investments) {
                    Add(23, i, paid);
                    if (isNew)
                        Add(1, i, paid);
                }
                // Each payment lands in exactly one of rows 19 to 22, so together they equal row
                // 16. Rows 1 and 23 repeat the investment part.
                if (isNew && investments)
                    Add(rouble ? 19 : 20, i, paid);
                else
                    Add(rouble ? 21 : 22, i, paid);
                Currency deductible = paid;
                // Up to and including the key date the deductible part is capped at rate percent
                // of kind 33 with the period's repayment added back. With 1000 + 200 at 10 percent
                // the limit is 120, so a payment of 150 counts as 120. Later periods take the
                // payment whole.
                if (GetDate(i) <= KeyDate20150101) {
                    double rate = 0;
                    loan->GetInfo(&rate, rouble ? 2102 : 2103, i, 0);
                    const Currency limit =
                        Currency::FromLongDouble((Kind(loan, i, 33) + repaid).ToLongDouble() * rate / 100);
                    deductible = std::min(paid, limit);
                }
                Add(rouble ? 17 : 18, i, deductible);
                if (budget) {
                    Add(24 + level, i, received);
                    Add(27 + level, i, repaid);
                    Add(30 + level, i, paid);
                }
                // Exchange differences arise only for new foreign-currency agreements in a rouble
                // plan, from the first period dated after the agreement begins, on the principal
                // of the period before.
                if (roubleVariant && !rouble && isNew && GetDate(i) > loan->GetBeginDate()) {
                    const Currency principal = Kind(loan, i - 1, 22);
                    // Moves on to the next period, so any posting added below this block would be
                    // missed for a zero principal.
                    if (principal.IsZero())
                        continue;
                    const auto rateAt = [&](int P) {
                        return RoundHalfEvenToInt64(
                            static_cast<long double>(
                                GetCurrRate(GetGuideID(), loan->GetLoanScaleID(), GetScaleID(), GetDate(P))) *
                            10000);
                    };
                    // Rates are whole ten-thousandths. A principal of 1000 with the rate going
                    // from 60 to 62.5 gives 1000 * 25000 / 10000 = 2500, posted as -2500: a rising
                    // rate lowers the rows.
                    const Currency difference =
                        Currency::FromLongDouble(principal.ToLongDouble() * (rateAt(i) - rateAt(i - 1)) / 10000);
                    // Only group loNewLoan uses rows 35 and 37; other new agreements, budget ones
                    // included, use 34 and 36. Row 33 totals all four.
                    const int exchangeRow = group == loNewLoan ? (loan->GetOfLongDuration() ? 35 : 37)
                                                               : (loan->GetOfLongDuration() ? 34 : 36);
                    Add(exchangeRow, i, -difference);
                    Add(33, i, -difference);
                }
            }
        }
    });
    SetModified(false);
}

KVOR_DEFINE_OBJECT_CLASS(TSubLoansFamily, TFamily)
