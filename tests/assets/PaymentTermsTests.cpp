// Payment terms: the shares, advances, repayments and debts of the payment
// rows of the salary and the taxes, their checks and default terms, and the
// payment family's repayment modes, order and file form.
#include "assets/AssetFixtures.h"
#include "common/HandMadeItems.h"
#include "assets/OilTaxItems.h"
#include "assets/PayFamily.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"

#include <QTemporaryDir>

#include <bit>
#include <map>

#include <gtest/gtest.h>

namespace {

// A tax row as the payment rows see it: it gets its payment row when linked
// and keeps the amounts paid (kind 61) that the payment row writes back.
class TestTaxRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(TestTaxRow)

public:
    explicit TestTaxRow(TKvorHostObject *AOwner) : TPlanEcoItem(AOwner) {}
    std::map<int, Currency> Paid;
    TTaxPaymentItem *Payment = nullptr;
    void Init(void *P) override
    {
        TPlanEcoItem::Init(P);
        Payment = ProvidePaymentRow(this);
    }
    void SetData(Currency AData, int I, int J) override
    {
        if (J == 61)
            Paid[I] = AData;
        else
            TPlanEcoItem::SetData(AData, I, J);
    }
};
KVOR_DEFINE_OBJECT_CLASS(TestTaxRow, TPlanEcoItem)

struct PayRecipe {
    TTimeType TimeType = ttMONTH;
    TDateTime From = EncodeDate(2012, 2, 1);
    TDateTime To = EncodeDate(2013, 1, 1);
    double Scale = 1;
};

TVariantRecipe PayVariantRecipe(const PayRecipe &R)
{
    TVariantRecipe recipe = EcoRecipe(Plan);
    recipe.TimeType = R.TimeType;
    recipe.From = R.From;
    recipe.To = R.To;
    recipe.ScaleValue = R.Scale;
    return recipe;
}

// A plan with a salary row (21; 0, 2), the salary tax (23; 0, 15) and the
// payment family; tax rows are added by the test.
class PayVariant : public EcoVariant
{
public:
    explicit PayVariant(const PayRecipe &R = {}) : EcoVariant(PayVariantRecipe(R))
    {
        RegisterKvorClass(&TestTaxRow::ClassInfo);
        Salary = Find(21, 0, 2) ? Find(21, 0, 2) : Row(21, 0, 2);
        SalaryTax = Find(23, 0, 15) ? Find(23, 0, 15) : Row(23, 0, 15);
        Payments = dynamic_cast<TPaymentFamily *>(Project->GetFamilies(kPaymentFamilyNo));
        if (!Payments)
            Payments = new TPaymentFamily(Project);
        Project->SortFamilies();
        Link();
    }
    explicit PayVariant(const QString &FileName) : EcoVariant(FileName)
    {
        Payments = dynamic_cast<TPaymentFamily *>(Project->GetFamilies(kPaymentFamilyNo));
    }

    TestTaxRow *Tax(qint16 Group, qint16 Ident, qint32 Order = 0, TKvorItem *Parent = nullptr)
    {
        auto *row = Row<TestTaxRow>(23, Group, Ident, {efTAX}, Parent);
        row->SetOrder(Order);
        Link();
        return row;
    }
    TPaymentItem *PayOf(qint16 Group, qint16 Ident) { return Find<TPaymentItem>(kPaymentFamilyNo, Group, Ident); }
    std::vector<EcoProblem> Errors(int Code) const { return EcoProblems(Payments->ErrorList(), Code); }

    TKvorItem *Salary = nullptr;
    TKvorItem *SalaryTax = nullptr;
    TPaymentFamily *Payments = nullptr;
};

Currency Raw(qint64 Value)
{
    return Currency::FromRaw(Value);
}

// Shares of a period as the payment terms window writes them (kinds 75-77, 100 % = 1000000).
void SetShares(TPaymentItem *Row, int I, qint64 Paid, qint64 Advance, qint64 Deferred)
{
    Row->SetData(Raw(Paid), I, 75);
    Row->SetData(Raw(Advance), I, 76);
    Row->SetData(Raw(Deferred), I, 77);
}

TEST(PaymentItems, KindsFollowTheSharesOfTheAccrual)
{
    PayVariant v;
    TPaymentItem *pay = v.Tax(48, 300)->Payment;
    ASSERT_NE(pay, nullptr);
    // A tax row made in an open variant starts with its default terms: paid at once.
    EXPECT_EQ(KindOf(pay, 2, 75), Raw(1000000));
    pay->SetData(Cur(1000), 1, 0);
    SetShares(pay, 1, 600000, 0, 400000);
    EXPECT_EQ(KindOf(pay, 1, 65), Cur(600));
    EXPECT_EQ(KindOf(pay, 1, 66), Currency());
    EXPECT_EQ(KindOf(pay, 1, 67), Cur(400));
    EXPECT_EQ(KindOf(pay, 1, 74), Raw(1000000));
    EXPECT_EQ(pay->GetShareValue(1, TPaymentItem::fDeferredShare), 40.0);
    // An amount typed into a kind sets the share it is of the accrual.
    pay->SetData(Cur(500), 1, 65);
    EXPECT_EQ(KindOf(pay, 1, 75), Raw(500000));
    // Without an accrual an amount has nothing to be a share of.
    pay->SetData(Cur(10), 2, 65);
    EXPECT_EQ(KindOf(pay, 2, 75), Raw(1000000));
    EXPECT_EQ(KindOf(pay, 2, 65), Currency());
    // The base period has no terms.
    EXPECT_EQ(KindOf(pay, 0, 75), Currency());
    EXPECT_FALSE(pay->GetCanEdit(0, 69));
    EXPECT_TRUE(pay->GetCanEdit(1, 69));
}

TEST(PaymentItems, SharesMustMakeAHundredPercent)
{
    struct Case {
        qint64 Paid;  // share paid at once; 40 % more is deferred
        bool Reported;
    };
    for (const Case &c : {Case{599990, false}, Case{599970, true}, Case{600010, false}, Case{600020, true}}) {
        PayVariant v;
        TPaymentItem *pay = v.Tax(48, 300)->Payment;
        pay->SetData(Cur(1000), 1, 0);
        SetShares(pay, 1, c.Paid, 0, 400000);
        // A period without accrual is not checked.
        SetShares(pay, 2, 0, 0, 0);
        pay->Evaluate(1, v.Project->GetRange());
        const auto errors = v.Errors(15215);
        ASSERT_EQ(errors.size(), c.Reported ? 1u : 0u) << c.Paid;
        if (!c.Reported)
            continue;
        EXPECT_EQ(errors[0].Period, 1);
        EXPECT_EQ(errors[0].Group, 48);
        EXPECT_EQ(errors[0].Ident, 300);
        EXPECT_EQ(errors[0].Text.toStdString(),
                  u"В январе 2012 г. сумма процентов по статьям \"начислено и выплачено\", \"начислено в счет уплаченного аванса\" и \"начислено для последующей оплаты\" для показателя \"Статья 300\" не составляет 100% (см. \"Условия оплаты. Налоги и начисления\")."_s
                      .toStdString());
    }
}

TEST(PaymentItems, DeferredAccrualsAreRepaidFromTheDebtPeriodAfterPeriod)
{
    PayVariant v;
    TestTaxRow *tax = v.Tax(48, 300);
    TPaymentItem *pay = tax->Payment;
    const int range = v.Project->GetRange();
    for (int i = 1; i <= range; ++i) {
        pay->SetData(Cur(100.0 * i), i, 0);
        SetShares(pay, i, 0, 0, 1000000);
        pay->SetData(Raw(1000000), i, 79);
    }
    pay->Evaluate(1, range);
    EXPECT_EQ(KindOf(pay, 1, 69), Currency());
    for (int i = 1; i <= range; ++i) {
        EXPECT_EQ(pay->GetDebtsValue(i), Cur(100.0 * i)) << i;
        if (i > 1) {
            EXPECT_EQ(KindOf(pay, i, 69), Cur(100.0 * (i - 1))) << i;
            EXPECT_EQ(tax->Paid[i], Cur(100.0 * (i - 1))) << i;
        }
    }
    // The last period's debt is left for after the plan.
    EXPECT_EQ(KindOf(pay, range, 73), Cur(100.0 * range));
    EXPECT_TRUE(v.Errors(15225).empty());
}

TEST(PaymentItems, ARepaymentAboveTheDebtNeverMakesItNegative)
{
    PayVariant v({.Scale = 1000});
    TPaymentItem *pay = v.Tax(48, 300)->Payment;
    v.Payments->Perform(VmSetPaymentPercent, 0, kPayTaxFlag);
    ASSERT_FALSE(pay->GetIsByPercentCalc());
    for (int i = 1; i <= 4; ++i) {
        SetShares(pay, i, 0, 0, 1000000);
        pay->SetData(Currency(), i, 69);
    }
    pay->SetData(Cur(1000), 1, 0);
    pay->SetData(Cur(500), 2, 0);
    pay->SetData(Cur(1001), 2, 69);    // 1 above the debt: 0.001 in thousands
    pay->SetData(Cur(500.9), 3, 69);   // 0.9 above: below 0.001 in thousands
    pay->Evaluate(1, v.Project->GetRange());
    EXPECT_EQ(pay->GetDebtsValue(2), Cur(500));
    EXPECT_EQ(pay->GetDebtsValue(3), Currency());
    // In amount mode the repayment's percentage follows the debt.
    EXPECT_EQ(KindOf(pay, 2, 79), Raw(1001000));
    const auto errors = v.Errors(15225);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 2);
    EXPECT_TRUE(errors[0].Text.startsWith(
        u"Сумма погашения кредиторской задолженности по статье \"Статья 300\" в феврале 2012 г. превысит имеющуюся задолженность на 0,001 "_s))
        << errors[0].Text.toStdString();
    // A debt that comes to nothing leaves no percentage to the next repayment.
    pay->SetData(Cur(200), 3, 0);
    pay->Evaluate(1, v.Project->GetRange());
    pay->SetData(Cur(50), 4, 69);
    EXPECT_EQ(KindOf(pay, 4, 79), Raw(250000));
    pay->SetData(Currency(), 3, 0);
    pay->Evaluate(1, v.Project->GetRange());
    EXPECT_EQ(KindOf(pay, 4, 79), Currency());
}

TEST(PaymentItems, AdvancesCoverOnlyWhatWasPaidBefore)
{
    PayVariant v;
    TPaymentItem *salary = v.Payments->SalaryPayItem();
    for (int i = 1; i <= 3; ++i)
        v.Salary->SetSValue(i, Cur(100));
    SetShares(salary, 1, 1000000, 0, 0);
    salary->SetData(Cur(30), 1, 68);
    SetShares(salary, 2, 800000, 200000, 0);    // 20 of the 30 paid in advance
    SetShares(salary, 3, 800000, 200000, 0);    // another 20: 10 more than is left
    v.Payments->SetModified(true);
    salary->SetModified(true);
    v.Payments->Evaluate(0, v.Project->GetRange());
    const auto errors = v.Errors(15231);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 3);
    EXPECT_TRUE(errors[0].Text.startsWith(
        u"Планируемая сумма начислений в счет авансов по статье \"Оплата труда\" превысит в марте 2012 г. величину выплаченных ранее авансов на 10,000"_s))
        << errors[0].Text.toStdString();
    // Salary is paid net of its tax: the accrual and what the salary row pays.
    EXPECT_EQ(salary->GetSValue(2), Cur(100));
    EXPECT_EQ(KindOf(salary, 1, 61), Cur(130));
}

TEST(PaymentItems, TheSalaryIsPaidNetOfItsTax)
{
    PayVariant v;
    TSalaryPaymentItem *salary = v.Payments->SalaryPayItem();
    ASSERT_NE(salary, nullptr);
    EXPECT_EQ(salary->Master(), v.Salary);
    EXPECT_EQ(salary->TaxSt(), v.SalaryTax);
    v.Salary->SetSValue(1, Cur(1000));
    v.SalaryTax->SetSValue(1, Cur(130));
    v.Salary->SetSValue(2, Cur(1000));
    v.SalaryTax->SetSValue(2, Cur(130));
    salary->SetModified(true);
    v.Payments->Evaluate(0, v.Project->GetRange());
    // Monthly salary-like terms: all deferred, repaid in full the next month.
    EXPECT_EQ(salary->GetSValue(1), Cur(870));
    EXPECT_EQ(KindOf(salary, 1, 67), Cur(870));
    EXPECT_EQ(KindOf(salary, 2, 69), Cur(870));
    EXPECT_EQ(KindOf(salary, 2, 61), Cur(870));
    EXPECT_EQ(salary->GetDebtsValue(2), Cur(870));
    EXPECT_TRUE(v.Errors(15211).empty());
}

TEST(PaymentItems, TermsOfTheSalaryTaxPassToItsSubTaxesFrom2010)
{
    // Monthly from December 2009: period 1 is dated 1 January 2010, period 2 1 February.
    PayVariant v({.From = EncodeDate(2010, 1, 1), .To = EncodeDate(2010, 6, 1)});
    TestTaxRow *fund = v.Tax(6, 9);
    TestTaxRow *pension = v.Tax(6, 101, 0, fund);
    TPaymentItem *own = pension->Payment;
    ASSERT_NE(own, nullptr);
    fund->Payment->SetData(Raw(300000), 1, 75);
    fund->Payment->SetData(Raw(300000), 2, 75);
    EXPECT_EQ(KindOf(own, 1, 75), Raw(1000000));
    EXPECT_EQ(KindOf(own, 2, 75), Raw(300000));
    // An amount of a share kind passes as the share it sets.
    fund->Payment->SetData(Cur(10), 3, 0);
    fund->Payment->SetData(Cur(5), 3, 67);
    EXPECT_EQ(KindOf(own, 3, 77), Raw(500000));

    // A sub-tax after a deleted one takes the terms too.
    TestTaxRow *social = v.Tax(6, 102, 0, fund);
    ASSERT_NE(social->Payment, nullptr);
    pension->SetFlags(128, true);
    ASSERT_EQ(fund->GetChildrenCount(), 1);
    fund->Payment->SetData(Raw(400000), 4, 75);
    EXPECT_EQ(KindOf(social->Payment, 4, 75), Raw(400000));
}

TEST(PaymentItems, DefaultTermsByKindOfTaxAndTimeType)
{
    struct Case {
        const char *Name;
        PayRecipe Recipe;
        qint16 Group, Ident;
        int Period;
        qint64 Paid, Deferred, Repaid;
    };
    const PayRecipe years{.TimeType = ttYEAR, .From = EncodeDate(2013, 1, 1), .To = EncodeDate(2015, 1, 1)};
    const PayRecipe quarters{.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)};
    const PayRecipe months{};   // periods dated 1 February 2012 .. 1 January 2013
    const Case cases[] = {
        {"salary-like, year", years, 6, 9, 1, 916667, 83333, 0},
        {"salary-like, year, later", years, 6, 9, 2, 916667, 83333, 1000000},
        {"salary-like, quarter", quarters, 4, 22, 2, 666667, 333333, 1000000},
        {"salary-like, month", months, 64, 1, 2, 0, 1000000, 1000000},
        {"quarterly, year", years, 48, 9, 2, 750000, 250000, 1000000},
        {"quarterly, month closing a quarter", months, 48, 12, 3, 0, 1000000, 0},
        {"quarterly, month after a quarter", months, 48, 12, 4, 0, 0, 1000000},
        {"quarterly, month inside a quarter", months, 4, 25, 5, 0, 0, 0},
        {"half-yearly, year", years, 64, 2, 2, 500000, 500000, 1000000},
        {"half-yearly, month closing June", months, 64, 2, 6, 0, 1000000, 0},
        {"half-yearly, month dated April", months, 64, 2, 3, 0, 0, 1000000},
        {"half-yearly, month dated August", months, 64, 2, 7, 0, 0, 1000000},
        {"half-yearly, quarter dated July", quarters, 64, 2, 2, 0, 1000000, 0},
        {"half-yearly, quarter dated October", quarters, 64, 2, 3, 0, 0, 1000000},
        {"paid at once", months, 48, 300, 4, 1000000, 0, 0},
    };
    for (const Case &c : cases) {
        PayVariant v(c.Recipe);
        TPaymentItem *pay = v.Tax(c.Group, c.Ident)->Payment;
        EXPECT_EQ(KindOf(pay, c.Period, 75), Raw(c.Paid)) << c.Name;
        EXPECT_EQ(KindOf(pay, c.Period, 77), Raw(c.Deferred)) << c.Name;
        EXPECT_EQ(KindOf(pay, c.Period, 79), Raw(c.Repaid)) << c.Name;
        EXPECT_EQ(KindOf(pay, c.Period, 76), Currency()) << c.Name;
    }
}

TEST(PaymentItems, PeriodRecordsInBothRepaymentModes)
{
    PayVariant v;
    TPaymentItem *pay = v.Tax(48, 300)->Payment;
    TPayItemDataStruct r;
    KvorInitPayItemDataStruct(&r);
    ASSERT_EQ(r.Size, 56u);
    r.Date = v.Project->GetDate(2);
    r.PaidShare = 100.0 / 3;
    r.AdvanceShare = 0;
    r.DeferredShare = 200.0 / 3;
    r.AdvancePay = Cur(7);
    r.Repayment = 50;
    pay->AssignData(&r);
    TPayItemDataStruct back;
    back.Date = r.Date;
    pay->AskData(&back);
    EXPECT_EQ(std::bit_cast<quint64>(back.PaidShare), std::bit_cast<quint64>(100.0 / 3));
    EXPECT_EQ(back.DeferredShare, 200.0 / 3);
    EXPECT_EQ(back.AdvancePay, Cur(7));
    EXPECT_EQ(back.Repayment, 50.0);
    // In amount mode the repayment is an amount in units.
    pay->SetIsByPercentCalc(false);
    r.Repayment = 12.5;
    pay->AssignData(&r);
    EXPECT_EQ(KindOf(pay, 2, 69), Cur(12.5));
    // A record of another size or of the base period changes nothing.
    TItemDataStruct other;
    other.Date = r.Date;
    other.Value = Cur(99);
    pay->AssignData(&other);
    r.Date = v.Project->GetDate(0);
    r.AdvancePay = Cur(99);
    pay->AssignData(&r);
    EXPECT_EQ(KindOf(pay, 0, 68), Currency());
    EXPECT_EQ(KindOf(pay, 2, 68), Cur(7));
}

TEST(PaymentFamily, TaxesFirstByOrderThenTheSalary)
{
    PayVariant v;
    v.Tax(48, 7, 1);
    v.Tax(6, 9, 5);
    v.Tax(4, 22, 3);
    v.Tax(64, 1, 2);
    std::vector<std::pair<int, int>> keys;
    for (int k = 0; k < v.Payments->GetCount(); ++k)
        keys.emplace_back(v.Payments->GetItems(k)->GetGroupNo(), v.Payments->GetItems(k)->GetIdentNo());
    const std::vector<std::pair<int, int>> expected = {{4, 22}, {6, 9}, {48, 7}, {64, 1}, {0, 2}};
    EXPECT_EQ(keys, expected);
}

TEST(PaymentFamily, RepaymentModesAndAutoFillByKindOfRow)
{
    PayVariant v;
    TPaymentItem *tax = v.Tax(48, 300)->Payment;
    TPaymentItem *salary = v.Payments->SalaryPayItem();
    v.Payments->Perform(VmSetPaymentPercent, 0, kPayTaxFlag);
    EXPECT_TRUE(v.Project->GetAddOptions().Contains(kTaxesInAmountsOption));
    EXPECT_FALSE(v.Project->GetAddOptions().Contains(kSalaryInAmountsOption));
    EXPECT_FALSE(tax->GetIsByPercentCalc());
    EXPECT_TRUE(salary->GetIsByPercentCalc());
    EXPECT_TRUE(v.Project->GetDirty());
    v.Payments->Perform(VmSetPaymentPercent, 0, kPaySalaryFlag);
    EXPECT_TRUE(v.Project->GetAddOptions().Contains(kSalaryInAmountsOption));
    EXPECT_FALSE(salary->GetIsByPercentCalc());
    // Auto-filling the taxes leaves the salary as it was and brings the taxes back to percentages.
    salary->SetData(Raw(123400), 2, 75);
    tax->SetData(Raw(10000), 2, 75);
    v.Payments->Perform(VmAutoPrognosis, 0, kPayTaxFlag);
    EXPECT_EQ(KindOf(salary, 2, 75), Raw(123400));
    EXPECT_EQ(KindOf(tax, 2, 75), Raw(1000000));
    EXPECT_TRUE(tax->GetIsByPercentCalc());
    EXPECT_FALSE(v.Project->GetAddOptions().Contains(kTaxesInAmountsOption));
    EXPECT_FALSE(salary->GetIsByPercentCalc());
}

TEST(PaymentFamily, TermsAndModesKeepThroughSavingAndReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000012.var"_s);
    const double third = 100.0 / 3;
    {
        PayVariant v;
        TPaymentItem *tax = v.Tax(48, 300)->Payment;
        tax->SetShareValue(2, TPaymentItem::fPaidShare, third);
        tax->SetData(Cur(44), 3, 68);
        v.Payments->Perform(VmSetPaymentPercent, 0, kPayTaxFlag);
        v.Project->SaveToFile(path);
    }
    PayVariant reopened(path);
    ASSERT_NE(reopened.Payments, nullptr);
    TPaymentItem *tax = reopened.PayOf(48, 300);
    ASSERT_NE(tax, nullptr);
    EXPECT_EQ(std::bit_cast<quint64>(tax->GetShareValue(2, TPaymentItem::fPaidShare)), std::bit_cast<quint64>(third));
    // Terms read from a file are not replaced by the defaults.
    EXPECT_EQ(KindOf(tax, 3, 68), Cur(44));
    EXPECT_EQ(KindOf(tax, 4, 75), Raw(1000000));
    EXPECT_FALSE(tax->GetIsByPercentCalc());
    EXPECT_TRUE(reopened.Payments->SalaryPayItem()->GetIsByPercentCalc());
    EXPECT_EQ(dynamic_cast<TPaymentItem *>(tax)->Master(), reopened.Find(23, 48, 300));
}

TEST(PaymentFamily, CopiesTermsIntoAnotherVariantDateByDate)
{
    PayVariant from;                                                                 // dated Feb 2012 .. Jan 2013
    PayVariant to({.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 3, 1)});   // dated Apr 2012 .. Mar 2013
    TPaymentItem *source = from.Tax(48, 300)->Payment;
    TPaymentItem *dest = to.Tax(48, 300)->Payment;
    from.Payments->Perform(VmSetPaymentPercent, 0, kPayTaxFlag);
    const int may = from.Project->IndexOfDate(EncodeDate(2012, 5, 1));
    source->SetData(Raw(250000), may, 75);
    source->SetData(Cur(12), may, 69);
    from.Payments->CloneItems(to.Payments);
    const int mayThere = to.Project->IndexOfDate(EncodeDate(2012, 5, 1));
    EXPECT_EQ(KindOf(dest, mayThere, 75), Raw(250000));
    EXPECT_EQ(KindOf(dest, mayThere, 69), Cur(12));
    EXPECT_FALSE(dest->GetIsByPercentCalc());
    // A date the source does not have keeps the destination's terms.
    EXPECT_EQ(KindOf(dest, to.Project->GetRange(), 75), Raw(1000000));
}

TEST(PaymentFamily, ASectionTheFileDidNotHoldGetsItsSalaryRow)
{
    EcoVariant v(Plan);
    v.Row(21, 0, 2);
    v.Row(23, 0, 15);
    TPaymentFamily *made = nullptr;
    TMemoryStream stored;
    {
        // Opening a file of the current form that lacks the section makes it while the file is read.
        const TStreamFormatVersionGuard reading(kCurrentStreamFormatVersion);
        made = new TPaymentFamily(v.Project);
        EXPECT_EQ(made->GetCount(), 0);
        made->SaveToStream(stored);
    }
    v.Link();
    ASSERT_NE(made->SalaryPayItem(), nullptr);
    EXPECT_EQ(made->SalaryPayItem()->Master(), v.Find(21, 0, 2));
    // A section read from a file without its salary row is damaged.
    delete made;
    stored.SetPosition(0);
    const TStreamFormatVersionGuard reading(kCurrentStreamFormatVersion);
    auto *read = new TPaymentFamily(v.Project);
    read->LoadFromStream(stored);
    try {
        read->Parse();
        FAIL() << "a section without its salary row linked";
    } catch (const EDataObjError &e) {
        EXPECT_EQ(e.Message().toStdString(), u"Раздел \"Условия оплаты\" варианта поврежден: нет строки \"Оплата труда\"."_s.toStdString());
    }
}

TEST(PaymentFamily, MissingRowsAreReportedByName)
{
    {
        PayVariant v;
        delete v.SalaryTax;
        try {
            v.Payments->SalaryPayItem()->Init(v.Payments);
            FAIL() << "a salary row without its tax linked";
        } catch (const EDataObjError &e) {
            EXPECT_EQ(e.Message().toStdString(),
                      u"Раздел \"Условия оплаты\" не может быть связан: в варианте нет строки (23; 0, 15)."_s.toStdString());
        }
    }
    EcoVariant v(Plan);
    RegisterKvorClass(&TestTaxRow::ClassInfo);
    auto *tax = v.Row<TestTaxRow>(23, 48, 300);
    try {
        ProvidePaymentRow(tax);
        FAIL() << "a payment row without the payment family";
    } catch (const EDataObjError &e) {
        EXPECT_EQ(e.Message().toStdString(),
                  u"Налог \"Статья 300\" не может получить условия оплаты: в варианте нет раздела \"Условия оплаты\"."_s.toStdString());
    }
    // The oil extraction tax shows the rate line of the service section.
    delete v.Find(99, 16384, 21);
    auto *oil = v.Row<TOilTaxItem>(21, 4, 300);
    try {
        oil->Init(nullptr);
        FAIL() << "an oil tax without its rate line";
    } catch (const EDataObjError &e) {
        EXPECT_EQ(e.Message().toStdString(),
                  u"Налог на добычу нефти \"Статья 300\" не может быть связан: в разделе ставок варианта нет строки (99; 16384, 21)."_s
                      .toStdString());
    }
}

} // namespace

TEST(PaymentItems, FlagWordsBeforeVersion16AreUnpackedTheOldWay)
{
    // The old word held the salary mark (8192 today) in bit 6, the tax mark
    // ($10000) in bit 7 and the deleted mark ($80) in bit 30; from version 16
    // the word is today's.
    struct Case {
        int Version;
        quint32 Stored;
        quint32 Read;
    };
    for (const Case &c : {Case{15, 0x40u, 0x2000u}, Case{15, 0x40000080u, 0x10080u}, Case{16, 0x2000u, 0x2000u},
                          Case{36, 0x40u, 0x40u}}) {
        PayVariant v;
        auto *row = new TSalaryPaymentItem(v.Payments);
        TStreamFormatVersionGuard guard(c.Version);
        OldRow r{.Ident = 9, .Flags = c.Stored, .Fields = row->GetDefaultFieldsCount(),
                 .Columns = v.Project->GetRange() + 1, .Values = {{{0, 3}, 25.0}}};
        HandMadeFile f;
        ItemHead(f, c.Version, r);
        f.Int(21).Bool(true);
        TMemoryStream stream;
        FillStream(stream, f.Result());
        row->LoadHeadFromStream(stream);
        EXPECT_EQ(stream.Remaining(), 0) << c.Version;
        EXPECT_EQ(row->GetFlags(), c.Read) << c.Version << " " << c.Stored;
        EXPECT_EQ(StoredValue(row, 0, 3), Cur(25)) << c.Version;
    }
}
