// The loans family: its six total rows by kind of agreement, the info codes
// other sections ask, its evaluation protocol, the copy into another variant
// and the shift of the agreements' dates.

#include "loans/LoanFixtures.h"

#include "core/ErrorLists.h"
#include "core/PrivateMessages.h"
#include "core/Streams.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Currency Total(LoanVariant &v, int Ident, int I, int J)
{
    Currency value;
    v.Loans()->FindItemWord(0, qint16(Ident))->GetData(value, I, J);
    return value;
}

TEST(LoanTotals, OldCreditAndNewLoanAreSummedByKind)
{
    LoanVariant v;
    TLoanItem *credit = v.Add({.Group = loOldCredit, .Ident = 1});
    credit->SetCreditRest(0, Cur(100));
    credit->SetCreditReturn(1, Cur(40));
    credit->SetPercentReturn(1, Cur(3));
    TLoanItem *loan = v.Add({.Group = loNewLoan, .Ident = 2, .StartPay = 2, .Rate = 12});
    loan->SetCreditObtain(1, Cur(50));
    v.Evaluate();

    struct Row {
        int Ident;
        double Rest, Obtain, Return, Percents;
    };
    for (Row r : {Row{1, 60, 0, 40, 3}, Row{2, 50, 50, 0, 0}, Row{3, 60, 0, 40, 3}, Row{4, 50, 50, 0, 0},
                  Row{5, 0, 0, 0, 0}, Row{6, 110, 50, 40, 3}}) {
        EXPECT_EQ(Total(v, r.Ident, 1, 0), Cur(r.Rest)) << r.Ident;
        EXPECT_EQ(Total(v, r.Ident, 1, 4), Cur(r.Rest)) << r.Ident;
        EXPECT_EQ(Total(v, r.Ident, 1, 1), Cur(r.Obtain)) << r.Ident;
        EXPECT_EQ(Total(v, r.Ident, 1, 2), Cur(r.Return)) << r.Ident;
        EXPECT_EQ(Total(v, r.Ident, 1, 3), Cur(r.Percents)) << r.Ident;
    }
    // The new loan's interest paid counts with all its interest payments.
    EXPECT_EQ(Total(v, 2, 2, 3), Cur(0.5));
    // The opening debt is summed in column 0 too: the totals cover every column.
    EXPECT_EQ(Total(v, 1, 0, 0), Cur(100));
    EXPECT_EQ(v.Loans()->FindItemWord(0, 7), nullptr);
    TKvorObject *found = nullptr;
    v.Loans()->GetInfo(&found, 420, 5, 2);
    EXPECT_EQ(found, loan);
}

TEST(LoanTotals, InfoCodesSumTheAgreementsAndTheWeightedInterestSkipsAnAgreementWithoutDebt)
{
    LoanVariant v;
    // Rest 300, repaid 100 and paid 8 in period 2: weight 300 / 400.
    TLoanItem *a = v.Add({.Group = loNewCredit, .Ident = 1});
    a->SetCreditObtain(1, Cur(400));
    a->SetCreditReturn(2, Cur(100));
    a->SetManuallyEdited(true);
    a->SetPercentReturn(2, Cur(8));
    // Nothing at all in period 2.
    v.Add({.Group = loNewLoan, .Ident = 2, .Begin = 5});
    // Rest 100 and paid 2: weight 1.
    TLoanItem *c = v.Add({.Group = loNewLoan, .Ident = 3});
    c->SetCreditObtain(1, Cur(100));
    c->SetManuallyEdited(true);
    c->SetPercentReturn(2, Cur(2));
    v.Evaluate();
    const auto info = [&](quint16 Code, int I) {
        Currency value;
        EXPECT_EQ(v.Loans()->GetInfo(&value, Code, I, 0), Code);
        return value;
    };
    EXPECT_EQ(info(2302, 2), Cur(8.0 * 300 / 400 + 2));
    EXPECT_EQ(info(2301, 2), Cur(400));
    EXPECT_EQ(info(2303, 1), Cur(500));
    EXPECT_EQ(info(2304, 2), Cur(10));
}

// An agreement in a currency that the variant converts at 2 to 1.
class ForeignLoanItem : public TLoanItem
{
public:
    using TLoanItem::TLoanItem;
    double GetCurrRate(int, int, int, TDateTime) override { return 2.0; }
};

TEST(LoanTotals, TheWeightedInterestOfAForeignAgreementIsInTheVariantsCurrency)
{
    LoanVariant v;
    // Rest 300, repaid 100 and interest paid 8 in period 2, each worth twice as much in the variant.
    auto *a = new ForeignLoanItem(v.Loans());
    TLoanItemCreateStruct record = v.Record({.Group = loNewCredit, .Ident = 1});
    a->CreateParam(&record);
    a->Init(nullptr);
    a->SetModified(true);
    a->SetCreditObtain(1, Cur(400));
    a->SetCreditReturn(2, Cur(100));
    a->SetManuallyEdited(true);
    a->SetPercentReturn(2, Cur(8));
    v.Evaluate();
    Currency value;
    EXPECT_EQ(v.Loans()->GetInfo(&value, 2302, 2, 0), 2302);
    // (2 × 300) × (2 × 8) / (2 × 300 + 2 × 100)
    EXPECT_EQ(value, Cur(600.0 * 16 / 800));
    EXPECT_EQ(v.Loans()->GetInfo(&value, 2304, 2, 0), 2304);
    EXPECT_EQ(value, Cur(16));
}

TEST(LoansFamily, EvaluatesModifiedAgreementsFromColumnOneAndKeepsOnlyTheLastProblems)
{
    LoanVariant v;
    TLoanItem *loan = v.Add({.Begin = 1, .End = 6});
    loan->SetCreditObtain(1, Cur(100));
    v.Loans()->Evaluate(0, v.Project->GetRange());
    EXPECT_EQ(loan->GetCreditRest(1), Cur(100));
    EXPECT_FALSE(loan->GetModified());
    EXPECT_FALSE(v.Loans()->GetModified());
    ASSERT_EQ(v.Warnings().size(), 1);

    // Evaluating again does not repeat the problem; repaying ends it.
    v.Evaluate();
    EXPECT_EQ(v.Warnings().size(), 1);
    loan->SetCreditReturn(6, Cur(100));
    v.Loans()->Evaluate(0, v.Project->GetRange());
    EXPECT_TRUE(v.Warnings().isEmpty());
    EXPECT_EQ(Total(v, 2, 6, 0), Cur(0));
}

TEST(LoansFamily, CopyLeavesOutNewAgreementsOutsideTheDestinationAndKeepsTheSource)
{
    LoanVariant source;
    TLoanItem *old = source.Add({.Group = loOldLoan, .Ident = 1});
    old->SetCreditRest(0, Cur(70));
    old->SetCreditReturn(2, Cur(20));
    TLoanItem *late = source.Add({.Group = loNewCredit, .Ident = 2, .Begin = 10, .End = 12});
    late->SetCreditObtain(10, Cur(5));
    TLoanItem *early = source.Add({.Group = loNewLoan, .Ident = 3, .Begin = 1, .End = 12});
    early->SetCreditObtain(2, Cur(9));
    source.Evaluate();

    TVariantRecipe shorter = LoanRecipe();
    shorter.To = EncodeDate(2012, 7, 1);
    LoanVariant dest(shorter);
    source.Loans()->CloneItems(dest.Loans());
    EXPECT_EQ(source.Loans()->GetCount(), 3);
    ASSERT_EQ(dest.Loans()->GetCount(), 2);
    auto *copiedOld = dynamic_cast<TLoanItem *>(dest.Loans()->FindItemWord(loOldLoan, 1));
    auto *copiedEarly = dynamic_cast<TLoanItem *>(dest.Loans()->FindItemWord(loNewLoan, 3));
    ASSERT_TRUE(copiedOld && copiedEarly);
    EXPECT_EQ(dest.Loans()->FindItemWord(loNewCredit, 2), nullptr);
    EXPECT_EQ(copiedOld->GetCreditRest(0), Cur(70));
    EXPECT_EQ(copiedOld->GetCreditReturn(2), Cur(20));
    EXPECT_EQ(copiedEarly->GetCreditObtain(2), Cur(9));
    EXPECT_EQ(copiedEarly->GetEndDate(), dest.Project->GetToTime());
}

TEST(LoansFamily, TimeRangeShiftMovesOnlyNewAgreements)
{
    LoanVariant v;
    TLoanItem *old = v.Add({.Group = loOldCredit, .Ident = 1, .Begin = 2});
    TLoanItem *fresh = v.Add({.Group = loNewCredit, .Ident = 2, .Begin = 2, .End = 5, .StartPay = 3});
    const TDateTime oldBegin = old->GetBeginDate();
    v.Loans()->ChangedTimeRange(2);
    EXPECT_EQ(old->GetBeginDate(), oldBegin);
    EXPECT_EQ(fresh->GetBeginDate(), TruncDays(v.Project->GetDate(4)));
    EXPECT_EQ(fresh->GetEndDate(), TruncDays(v.Project->GetDate(7)));
    EXPECT_EQ(fresh->GetStartPayDate(), TruncDays(v.Project->GetDate(5)));
}

} // namespace

namespace {

// Not a check: writes a plan variant with agreements of every kind (simple and
// compound interest, a budget loan, an old credit), the service family and the
// loan servicing as a seed of the variant reader's fuzzer (set DRAVENT_SEED_DIR
// and run with --gtest_also_run_disabled_tests). The first byte of a seed picks
// the reader.
TEST(LoanVariants, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    ASSERT_FALSE(dir.isEmpty());
    TVariantRecipe recipe = LoanRecipe(ttQUARTER, 1000);
    recipe.To = EncodeDate(2013, 1, 1);
    LoanVariant v(recipe);
    const int range = v.Project->GetRange();
    TLoanItem *credit = v.Add({.Group = loNewCredit, .Ident = 1, .Begin = 1, .End = range, .StartPay = 2,
                               .Rate = 14, .Flags = kLoanComplexPercent, .Scale = 1000});
    credit->SetCreditObtain(1, Cur(500000));
    credit->SetCreditReturn(range, Cur(500000));
    TLoanItem *budget = v.Add({.Group = loNewBudget, .Ident = 2, .Begin = 2, .End = range, .Rate = 5,
                               .CurrencyCode = 840, .Budget = u'L'});
    budget->SetCreditObtain(2, Cur(1000));
    TLoanItem *old = v.Add({.Group = loOldCredit, .Ident = 3, .Flags = kLoanLongDuration});
    old->SetCreditRest(0, Cur(300));
    old->SetCreditReturn(2, Cur(100));
    ServiceOf(v.Project)->Row(1)->SetSValue(1, Cur(8.25));
    v.Project->RecalcProject(kLoansFamilyNo, 1, range);
    TMemoryStream stream;
    v.Project->SaveToStream(stream);
    QFile file(dir + u"/loans_plan.bin"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1, '\0') + stream.Bytes());
}

} // namespace
