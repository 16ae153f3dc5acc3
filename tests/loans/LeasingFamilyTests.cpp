// The leasing family: the payments to pay of all agreements reach the
// expense row (4, 55) and its all-zero flag, unchanged agreements are only
// checked, the family's rows are found by key and follow the agreement list.

#include "loans/LeasingFixtures.h"

#include "core/PrivateMessages.h"

#include <gtest/gtest.h>

namespace {

// An agreement that counts its evaluations and the checks its family sends.
class CountingAgreement : public TLeasingItem
{
public:
    explicit CountingAgreement(TKvorHostObject *AOwner) : TLeasingItem(AOwner) {}
    int Evaluations = 0;
    int Checks = 0;
    void Calc(int From, int To) override
    {
        ++Evaluations;
        TLeasingItem::Calc(From, To);
    }

protected:
    bool HandleMessage(TMessage &M) override
    {
        if (M.Msg == VmRecalcSchedule)
            ++Checks;
        return TLeasingItem::HandleMessage(M);
    }
};

TEST(LeasingFamily, PaymentsToPayReachTheExpenseRowWhoseFlagFollowsAllZero)
{
    LeasingVariant v;
    TLeasingItem *a = v.Add({.Group = 1});
    TLeasingItem *b = v.Add({.Group = 2, .Begin = 2});
    v.Evaluate();
    EXPECT_TRUE(v.Expense->FlagSet(128));
    v.Line(a, llPaymentsToPay)->SetValue(2, Cur(100));
    v.Line(b, llPaymentsToPay)->SetValue(2, Cur(30));
    v.Line(b, llPayValue)->SetValue(3, Cur(6));
    v.Evaluate();
    EXPECT_FALSE(v.Expense->FlagSet(128));
    Currency value;
    v.Expense->GetData(value, 2, 0);
    EXPECT_EQ(value, Cur(130));
    EXPECT_EQ(v.Value(38, 0, 1, 3, 1), Cur(6));
    // Payments with VAT over the family, and their running total.
    EXPECT_EQ(v.Value(38, 0, 2, 3), Cur(6));
    EXPECT_EQ(v.Value(38, 0, 3, 3), Cur(136));
    v.Line(a, llPaymentsToPay)->SetValue(2, Cur(0));
    v.Line(b, llPaymentsToPay)->SetValue(2, Cur(0));
    v.Evaluate();
    EXPECT_TRUE(v.Expense->FlagSet(128));
}

// The sum row answers the agreements' VAT to pay as a VAT to recover, but
// in an agricultural plan under the unified agricultural tax, which deducts
// no VAT (its costs bear it).
TEST(LeasingFamily, TheVatToPayIsToRecoverUnlessThePlanPaysTheUnifiedAgriculturalTax)
{
    const struct {
        TCalcType Kind;
        bool ECXN;
        double Recovered;
    } cases[] = {{etPRODUCTION, false, 6}, {etAGRO, false, 6}, {etAGRO, true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.Kind)) + (c.ECXN ? " with the unified tax" : ""));
        LeasingVariant v(LeasingRecipe(ttQUARTER, c.Kind));
        v.Project->SetAgroWithECXN(c.ECXN);
        TLeasingItem *a = v.Add({.Group = 1});
        v.Line(a, llPaymentsToPay)->SetValue(2, Cur(30));
        v.Line(a, llPayValue)->SetValue(2, Cur(6));
        v.Evaluate();
        EXPECT_EQ(v.Value(38, 0, 1, 2, kLeasingRootVAT), Cur(6));
        EXPECT_EQ(v.Value(38, 0, 1, 2, kLeasingRootVATToRecover), Cur(c.Recovered));
        EXPECT_EQ(v.Value(38, 0, 1, 3, kLeasingRootVATToRecover), Cur(0));
    }
}

TEST(LeasingFamily, AnUnchangedAgreementIsNotRecomputedButStillChecked)
{
    LeasingVariant v;
    auto *a = new CountingAgreement(v.Leasing());
    TLeasingItemCreateStruct record = v.Record({});
    a->CreateParam(&record);
    a->Init(nullptr);
    a->SetModified(true);
    v.Evaluate();
    EXPECT_EQ(a->Evaluations, 1);
    EXPECT_EQ(a->Checks, 1);
    v.Evaluate();
    EXPECT_EQ(a->Evaluations, 1);
    EXPECT_EQ(a->Checks, 2);
}

TEST(LeasingFamily, RowsAreFoundByGroupAndIdent)
{
    LeasingVariant v;
    TLeasingItem *a = v.Add({.Group = 3});
    TLeasingFamily *f = v.Leasing();
    EXPECT_EQ(f->FindItemWord(0, 1), f->RootItem());
    EXPECT_EQ(f->FindItemWord(0, 2), f->RootTotalWithNDS());
    EXPECT_EQ(f->FindItemWord(0, 3), f->RootGrandTotal());
    EXPECT_EQ(f->FindItemWord(0, 4), nullptr);
    EXPECT_EQ(f->FindItemWord(3, 0), a);
    EXPECT_EQ(f->FindItemWord(3, 12), a->FindSubItem(llNorm));
    EXPECT_EQ(f->FindItemWord(4, 12), nullptr);
    qint16 most = 0;
    f->GetInfo(&most, 701, 0, 0);
    EXPECT_EQ(most, 3);
}

TEST(LeasingFamily, TheTotalRowsListTheTotalsOfEveryAgreementAndLetGoOfDeletedOnes)
{
    LeasingVariant v;
    TLeasingItem *a = v.Add({.Group = 1});
    v.Add({.Group = 2});
    TLeasingFamily *f = v.Leasing();
    // A new agreement's totals are listed once the handler ran after it was built.
    EXPECT_EQ(f->RootTotalWithNDS()->GetCount(), 1);
    f->LeasingListChanged();
    ASSERT_EQ(f->RootTotalWithNDS()->GetCount(), 2);
    EXPECT_EQ(f->RootGrandTotal()->GetItems(0), a->FindSubItem(llGrandTotal));
    a->SetDeleted(true);
    delete a;
    EXPECT_EQ(f->RootTotalWithNDS()->GetCount(), 1);
    EXPECT_EQ(f->RootGrandTotal()->GetCount(), 1);
}

} // namespace
